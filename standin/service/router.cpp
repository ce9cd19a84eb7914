#include "service/router.h"

#include "auth/school_status.h"
#include "service/row_rules.h"
#include "service/body_limits.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

QStringList splitPath(const QString &encodedPath) {
  QStringList out;
  for (const QString &part : encodedPath.split(u'/', Qt::SkipEmptyParts))
    out.append(QUrl::fromPercentEncoding(part.toUtf8()));
  return out;
}

QString Rule::text() const {
  static const char *const tokens[] = {"open", "account", "school"};
  static const char *const classes[] = {"anyone", "members", "staff", "desk", "office"};
  QString out = QString::fromLatin1(tokens[int(access)]) + u' ' + QString::fromLatin1(classes[int(roles)]);
  if (!tree.isEmpty()) out += u' ' + tree;
  if (!path.isEmpty()) out += u' ' + path;
  return listBody ? out + u" list"_s : out;
}

QString Rule::page() const {
  if (tree.isEmpty()) return path;
  return path.isEmpty() ? tree : tree + u"::"_s + path;
}

QString Rule::who() const {
  if (access == Access::open) return {};
  switch (roles) {
  case Roles::anyone: return {};
  case Roles::members: return u"POTSG"_s;
  case Roles::staff:
  case Roles::desk: return u"POT"_s;
  case Roles::office: return u"PO"_s;
  }
  return {};
}

void Router::add(const QByteArray &method, const QString &pattern, Rule rule, Handler handler) {
  // a route its registration leaves to the staff takes the page the route table names for it
  // (the platform's own route of a school's path keeps its account rule)
  const std::optional<Rule> named = rule.roles == Roles::anyone ? std::nullopt : pageRule(method, pattern);
  if (named && rule.roles != Roles::staff)
    qFatal("stand-in: %s %s has a rule of its own and one in the route table", method.constData(), qPrintable(pattern));
  if (named) {
    rule.roles = named->roles;
    rule.tree = named->tree;
    rule.path = named->path;
  }
  // nothing is changed by every member of the staff: a write names the page whose screen sends it
  if (rule.roles == Roles::staff && method != "GET")
    qFatal("stand-in: %s %s is a write open to all staff; name its page in the route table", method.constData(),
           qPrintable(pattern));
  QStringList segments = pattern.split(u'/', Qt::SkipEmptyParts);
  // the first route of a path answers, so a second one would be dead code that looks served;
  // only a platform route after a school's one of the same path answers the tokens without a school
  for (const Route &r : routes_)
    if (r.method == method && r.segments == segments && !(r.rule.access == Access::school && rule.access == Access::account))
      qFatal("stand-in: %s %s is added twice", method.constData(), qPrintable(pattern));
  if (rule.access == Access::open && rule.roles != Roles::anyone)
    qFatal("stand-in: %s %s has a role rule but needs no token", method.constData(), qPrintable(pattern));
  std::optional<RowRule> rows = rowRule(method, pattern);
  const qint64 maxBody = bodyLimitOf(method, pattern);
  routes_.push_back({method, std::move(segments), std::move(rule), std::move(handler), rows ? std::move(*rows) : RowRule(), maxBody});
}

Json Router::table() const {
  Json out = Json::array();
  for (const Route &r : routes_)
    out.push_back(Json{{"method", r.method.toStdString()},
                       {"pattern", str(u'/' + r.segments.join(u'/'))},
                       {"rule", str(r.rule.text())},
                       {"page", str(r.rule.page())},
                       {"who", str(r.rule.who())}});
  return out;
}

void Router::checkPages() const {
  std::vector<std::pair<QByteArray, QString>> registered;
  for (const Route &r : routes_) registered.emplace_back(r.method, u'/' + r.segments.join(u'/'));
  if (const QStringList stray = strayPageRules(registered); !stray.isEmpty())
    qFatal("stand-in: the route table names routes that are not served: %s", qPrintable(stray.join(u", "_s)));
  if (const QStringList stray = strayRowRules(registered); !stray.isEmpty())
    qFatal("stand-in: the row table names routes that are not served: %s", qPrintable(stray.join(u", "_s)));
  if (const QStringList stray = strayBodyLimits(registered); !stray.isEmpty())
    qFatal("stand-in: the body table names routes that are not served: %s", qPrintable(stray.join(u", "_s)));
}

qint64 Router::bodyLimit(const QByteArray &method, const QString &encodedPath) const {
  const QStringList segments = splitPath(encodedPath);
  QStringList params;
  for (const Route &route : routes_)
    if (route.method == method && matches(route, segments, params)) return route.maxBody;
  return formBodyBytes;
}

namespace {

// The office a privilege tree opens, as the refusal names it.
QString treeTitle(const QString &tree) {
  static const QHash<QString, QString> titles{{u"employee"_s, u"HR"_s},           {u"fees"_s, u"fee office"_s},
                                              {u"payments"_s, u"accounts"_s},     {u"admission"_s, u"admissions"_s},
                                              {u"configuration"_s, u"settings"_s}, {u"operations"_s, u"operations"_s},
                                              {u"transport"_s, u"transport"_s}};
  QStringList out;
  for (const QString &item : tree.split(u',')) {
    const QString one = item.section(u"::"_s, 0, 0);
    if (const QString title = titles.value(one, one); !out.contains(title)) out.append(title);
  }
  return out.join(u" or "_s);
}

} // namespace

void requireRoles(const Rule &rule, const Claims &who, const Granted &granted) {
  const bool principal = actsAsPrincipal(who);
  switch (rule.roles) {
  case Roles::anyone:
  case Roles::members: return;
  case Roles::staff:
    if (isFamily(who)) fail(403, u"Only the school's staff may see or change this."_s);
    return;
  case Roles::desk:
    if (isFamily(who)) fail(403, u"Only the school's staff may see or change this."_s);
    // a teacher's own desk: the row table keeps every member of the staff to its own classes and
    // work; its grants, as the client reads them, say which desk pages it has, whatever its role
    if (principal || rule.tree.isEmpty()) return;
    if (granted && granted(who, rule.tree, rule.path)) return;
    fail(403, u"Only the teachers and the staff given this page may see or change this."_s);
  case Roles::office:
    if (principal) return;
    if (!isFamily(who) && granted && granted(who, rule.tree, rule.path)) return;
    if (rule.tree.isEmpty()) fail(403, u"Only the principal may see or change this."_s);
    fail(403, u"Only the principal and the office staff given "_s + treeTitle(rule.tree) + u" access may see or change this."_s);
  }
}

// The role rule of a school's token, and the school's standing, before any handler.
void Router::admit(const Rule &rule, const Request &request) const {
  if (rule.roles == Roles::anyone || !request.auth || !request.auth->schoolId) return;
  const Claims &who = *request.auth;
  // a suspension takes hold at once: a token issued before it is refused as well
  if (gate_.closed)
    if (const QString sentence = gate_.closed(*who.schoolId); !sentence.isEmpty()) fail(schoolRefusedStatus, sentence);
  requireRoles(rule, who, gate_.granted);
}


bool Router::matches(const Route &route, const QStringList &segments, QStringList &params) {
  if (route.segments.size() != segments.size()) return false;
  QStringList captured;
  for (qsizetype i = 0; i < segments.size(); ++i) {
    if (route.segments[i] == u"{}"_s) {
      if (segments[i].isEmpty()) return false;
      captured.append(segments[i]);
    } else if (route.segments[i] != segments[i]) {
      return false;
    }
  }
  params = std::move(captured);
  return true;
}

namespace {

Reply serverProblem() { return {500, Json{{"detail", "The server met an unexpected problem."}}}; }

Reply missingObject() {
  try {
    requiredObject(Json());
  } catch (const HttpError &e) {
    return {e.status, e.body};
  }
  return serverProblem();
}

} // namespace

Reply Router::dispatch(Request request) const {
  const QStringList segments = splitPath(request.path);
  const Route *found = nullptr;
  bool pathKnown = false;
  // A token without a school passes over a school's route to a platform route of the same path
  // that follows it (the platform administrator's roll); with none, the school's route refuses it.
  const Route *schoolRoute = nullptr;
  QStringList schoolParams;
  std::optional<bool> withoutSchool;
  for (const Route &route : routes_) {
    QStringList params;
    if (!matches(route, segments, params)) continue;
    pathKnown = true;
    if (route.method != request.method) continue;
    if (route.rule.access == Access::school && !schoolRoute) {
      if (!withoutSchool) {
        const QByteArray header = request.header("Authorization");
        const std::optional<Claims> claims =
            header.startsWith("Bearer ") ? gate_.verify(header.mid(7).trimmed()) : std::optional<Claims>();
        withoutSchool = claims && !claims->schoolId;
      }
      if (*withoutSchool) {
        schoolRoute = &route;
        schoolParams = std::move(params);
        continue;
      }
    }
    request.params = std::move(params);
    found = &route;
    break;
  }
  if (!found && schoolRoute) {
    found = schoolRoute;
    request.params = std::move(schoolParams);
  }
  try {
    if (const QByteArray trial = request.header(trialHeader); !trial.isEmpty()) {
      if (!trials_) fail(400, u"This service does not take trial requests."_s);
      if (trial.trimmed() != "1") fail(400, u"The trial header takes the value 1."_s);
    }
    if (!found && request.method == "POST" && request.path == QLatin1String(trialStepsPath) &&
        !request.header(trialHeader).isEmpty())
      return trialSteps(request);
    if (!found) {
      if (pathKnown) fail(405, u"Method not allowed."_s);
      fail(404, u"Not found."_s);
    }
    if (found->rule.access != Access::open) {
      const QByteArray header = request.header("Authorization");
      if (!header.startsWith("Bearer ")) fail(401, u"Not authenticated."_s);
      request.auth = gate_.verify(header.mid(7).trimmed());
      if (!request.auth) fail(401, u"The access token is invalid or has expired."_s);
      if (found->rule.access == Access::school && !request.auth->schoolId)
        fail(403, u"Choose a school first."_s);
    }
    admit(found->rule, request);
    // a write's body, when it has one, is an object; no handler is handed anything else
    if (request.method != "GET" && !request.body.is_null() && !request.body.is_object() &&
        !(found->rule.listBody && request.body.is_array()))
      fail(400, u"The request body must be a JSON object."_s);
    // whose row the write touches, after the page let the role in
    if (found->rows) found->rows(db_, request, gate_.granted);
    return once(*found, request);
  } catch (const HttpError &e) {
    return {e.status, e.body};
  } catch (const Json::type_error &) {
    // a handler reading members of a body it was not sent (none, or a list) fails in the JSON
    // library: that is the sender's missing object, answered as requiredObject answers it
    if (request.method != "GET" && !request.body.is_object()) return missingObject();
    return serverProblem();
  } catch (const std::exception &) {
    return serverProblem();
  }
}

namespace {

// How long an answered key is kept. The client's outbox keeps a write that got no answer, or a
// server error, with its key and replays it at each sign-in and each tap of its banner, with no
// age limit; a write failing five times waits for the user. Ninety days outlasts a device left
// off over the longest holidays; a key older than that is let go.
constexpr qint64 keyKeptSecs = 90LL * 24 * 3600;
constexpr qint64 pruneEverySecs = 3600;

QString bodyDigest(const Json &body) {
  const std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  return QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex());
}

QString replyText(const Reply &reply) {
  Json out{{"body", reply.body}, {"headers", Json::array()}};
  for (const auto &[name, value] : reply.headers) out["headers"].push_back(Json::array({name.toStdString(), value.toStdString()}));
  if (reply.raw)
    out["raw"] = Json{{"type", reply.raw->second.toStdString()}, {"data", reply.raw->first.toBase64().toStdString()}};
  return qstr(out.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Reply replyOf(int status, const QVariant &text) {
  const Json stored = jsonColumn(text);
  Reply reply{status, stored.value("body", Json())};
  for (const Json &h : stored.value("headers", Json::array()))
    if (h.is_array() && h.size() == 2 && h[0].is_string() && h[1].is_string())
      reply.headers.append({QByteArray::fromStdString(h[0].get<std::string>()), QByteArray::fromStdString(h[1].get<std::string>())});
  if (const Json raw = stored.value("raw", Json()); raw.is_object())
    reply.raw = std::pair{QByteArray::fromBase64(QByteArray::fromStdString(raw.value("data", std::string()))),
                          QByteArray::fromStdString(raw.value("type", std::string()))};
  return reply;
}

} // namespace

void Router::madeIsOwn(const Route &route, const Request &request, Reply &reply) const {
  // one's own work is what one made: the route that removes a row a trial just made must admit
  // its maker, or the maker is left with a row it cannot take back
  if (route.method != "POST" || !reply.body.is_object() || !reply.body.contains("id")) return;
  const Json &id = reply.body["id"];
  if (!id.is_string() && !id.is_number_integer()) return;
  QStringList segments = route.segments;
  segments.append(u"{}"_s);
  for (const Route &remover : routes_) {
    if (remover.method != "DELETE" || remover.segments != segments || !remover.rows) continue;
    Request asked = request;
    asked.method = "DELETE";
    asked.body = Json();
    asked.params.append(id.is_string() ? qstr(id.get<std::string>()) : QString::number(id.get<qint64>()));
    try {
      remover.rows(db_, asked, gate_.granted);
    } catch (const HttpError &e) {
      if (e.status != 403) return;
      const Json why = e.body.contains("detail") ? e.body["detail"] : Json();
      reply = {403, Json{{"detail", "The row this request made is not its maker's to remove (DELETE /" +
                                        segments.join(u'/').toStdString() + ")" +
                                        (why.is_string() ? ": " + why.get<std::string>() : std::string())}}};
    }
    return;
  }
}

namespace {

// What a reply holds at a dotted key: members by name, list entries by their index; null when none.
const Json *atKey(const Json &body, const QString &key) {
  const Json *at = &body;
  for (const QString &part : key.split(u'.')) {
    bool index = false;
    const qulonglong n = part.toULongLong(&index);
    const std::string name = part.toStdString();
    if (at->is_array() && index && n < at->size()) at = &(*at)[n];
    else if (at->is_object() && at->contains(name)) at = &(*at)[name];
    else return nullptr;
  }
  return at;
}

// A step's text with each "{{N.key}}" (or "{{N.key.0.key}}") given what step N answered.
QString withAnswers(const QString &text, const Json &answers) {
  static const QRegularExpression named(u"\\{\\{(\\d+)\\.([A-Za-z0-9_]+(?:\\.[A-Za-z0-9_]+)*)\\}\\}"_s);
  QString out;
  qsizetype from = 0;
  for (auto it = named.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += text.mid(from, m.capturedStart() - from);
    const size_t step = m.captured(1).toULongLong();
    const Json body = step < answers.size() ? answers[step].value("body", Json()) : Json();
    if (const Json *value = atKey(body, m.captured(2)); value && value->is_string()) out += qstr(value->get<std::string>());
    else if (value && value->is_number()) out += QString::fromStdString(value->dump());
    from = m.capturedEnd();
  }
  return out + text.mid(from);
}

Json withAnswers(const Json &body, const Json &answers) {
  if (body.is_string()) return str(withAnswers(qstr(body.get<std::string>()), answers));
  if (!body.is_structured()) return body;
  Json out = body;
  for (auto &[key, value] : out.items()) value = withAnswers(value, answers);
  return out;
}

} // namespace

Reply Router::trialSteps(const Request &request) const {
  const Json steps = request.body.is_object() ? request.body.value("steps", Json()) : Json();
  if (!steps.is_array() || steps.empty() || steps.size() > 64)
    invalid(422, u"A trial of steps takes {\"steps\": [...]}, 1 to 64 requests."_s, u"invalid_body"_s);
  Db::Work all(db_); // never kept: what the steps wrote is undone as it ends
  Json answers = Json::array();
  for (const Json &step : steps) {
    if (!step.is_object() || !step.value("path", Json()).is_string())
      invalid(422, u"Each step of a trial names its method and path."_s, u"invalid_body"_s);
    Request one;
    one.method = QByteArray::fromStdString(step.value("method", std::string("GET")));
    const QString target = withAnswers(qstr(step["path"].get<std::string>()), answers);
    const qsizetype query = target.indexOf(u'?');
    one.path = query < 0 ? target : target.left(query);
    if (query >= 0) one.query = QUrlQuery(target.mid(query + 1));
    if (step.contains("body")) one.body = withAnswers(step["body"], answers);
    if (const Json token = step.value("token", Json()); token.is_string())
      if (const QString bearer = withAnswers(qstr(token.get<std::string>()), answers); !bearer.isEmpty())
        one.headers.append({QByteArray("Authorization"), "Bearer " + bearer.toLatin1()});
    const Reply reply = dispatch(std::move(one));
    answers.push_back(Json{{"status", reply.status}, {"body", reply.body}});
  }
  return {200, Json{{"steps", std::move(answers)}}};
}

Reply Router::once(const Route &route, const Request &request) const {
  // the request's own transaction: what the handler writes, inside atomically() too, is kept
  // only with a 2xx answer; a throw or an error answer undoes all of it
  Db::Work work(db_);
  const QByteArray key = request.header("Idempotency-Key").trimmed();
  const bool keyed = !key.isEmpty() && request.auth && request.method != "GET";
  const QString digest = keyed ? bodyDigest(request.body) : QString();
  if (keyed) {
    QSqlQuery q = db_.run(u"SELECT method, path, body_hash, status, reply FROM idempotency_keys WHERE user_id = ? AND key = ?"_s,
                          {request.auth->userId, QString::fromLatin1(key)});
    if (q.next()) {
      if (q.value(0).toString() != QString::fromLatin1(request.method) || q.value(1).toString() != request.path ||
          q.value(2).toString() != digest)
        invalid(422, u"This Idempotency-Key was used for another request."_s, u"idempotency_key_reused"_s);
      return replyOf(q.value(3).toInt(), q.value(4));
    }
  }
  Reply reply = route.handler(request);
  if (reply.status < 200 || reply.status >= 300) return reply; // undone as `work` ends
  if (trials_ && !request.header(trialHeader).isEmpty()) {
    // answered as it would be, then undone with its key; a stream it would hold is not held
    reply.held.reset();
    madeIsOwn(route, request, reply);
    return reply;
  }
  if (keyed) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now - prunedAt_ >= pruneEverySecs) {
      db_.run(u"DELETE FROM idempotency_keys WHERE created_at < ?"_s, {now - keyKeptSecs});
      prunedAt_ = now;
    }
    // in the write's own transaction: the write and its key land together or not at all
    db_.run(u"INSERT INTO idempotency_keys (user_id, key, method, path, body_hash, status, reply, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {request.auth->userId, QString::fromLatin1(key), QString::fromLatin1(request.method), request.path, digest,
             reply.status, replyText(reply), now});
  }
  work.keep();
  return reply;
}

} // namespace kavrel::standin
