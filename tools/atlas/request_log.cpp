/*
 * Records, in state shared by the whole program, what each signed-in account requested and what
 * the replies named, counted or refused, then judges those records for contradictions. account()
 * opens a recording and onPage() moves it along; note(), reply() and probe() file their data under
 * the account and page shown at that moment, and drop it while no account is shown. lines()
 * flattens the records into tab-separated text, turning request paths into route patterns where a
 * route matches. replyFaults() and oracleFaults() see only such lines and never the containers, so
 * the field order written by lines(), account() and probe() must change together with the indices
 * they read.
 */
#include "request_log.h"

#include "core/net/api_client.h"

#include <QHash>
#include <QUrl>
#include <QUrlQuery>
#include <QRegularExpression>
#include <map>
#include <set>

namespace kavrel::atlas {

using namespace Qt::StringLiterals;

// Keeps the table's order, which matters because routeOf() and oracleFaults() both let the first
// matching row win. A table that is not an array gives no rows, and a missing or non-string field
// becomes an empty string.
std::vector<RouteRow> routeRows(const Json &table) {
  std::vector<RouteRow> out;
  if (!table.is_array()) return out;
  const auto text = [](const Json &row, const char *key) {
    const Json v = row.value(key, Json(""));
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
  };
  // Entries that are not objects are skipped before text() sees them, because value() throws on
  // any other JSON type.
  for (const Json &r : table)
    if (r.is_object())
      out.push_back(
          {text(r, "method"), text(r, "pattern"), text(r, "rule"), text(r, "page"), text(r, "who")});
  return out;
}

// Compares segment by segment, with "{}" standing for any one segment: "/sections/12/students"
// matches "/sections/{}/students" but not "/sections/{}". Leading, trailing and doubled slashes do
// not count. The method must match in case, and an empty result means that no route fits.
QString routeOf(const std::vector<RouteRow> &routes, const QString &method, const QString &path) {
  const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
  for (const RouteRow &r : routes) {
    if (r.method != method) continue;
    const QStringList want = r.pattern.split(u'/', Qt::SkipEmptyParts);
    if (want.size() != segments.size()) continue;
    bool same = true;
    for (qsizetype i = 0; same && i < want.size(); ++i)
      same = want[i] == u"{}" ? !segments[i].isEmpty() : want[i] == segments[i];
    if (same) return r.pattern;
  }
  return {};
}

// Collects the path segments that stand where the pattern has "{}", so "/a/{}/b/{}" with
// "/a/4/b/17" gives "4,17". An empty pattern, as routeOf() returns for no match, gives an empty
// row.
QString rowOf(const QString &pattern, const QString &path) {
  const QStringList want = pattern.split(u'/', Qt::SkipEmptyParts), got = path.split(u'/', Qt::SkipEmptyParts);
  QStringList ids;
  for (qsizetype i = 0; i < want.size() && i < got.size(); ++i)
    if (want[i] == u"{}") ids << got[i];
  return ids.join(u',');
}

// A 404 counts as a refusal here, since a probed row may be kept from an account by denying that
// it exists. The check of page requests in oracleFaults() is narrower and takes 401 and 403 only.
bool refusal(const QString &answer) { return answer == u"401" || answer == u"403" || answer == u"404"; }

namespace {

struct Noted {
  QString account, page, method, path;
  // Zero is written as "held" by lines() instead of a number.
  int status;
  // All five fields take part: the set treats two entries that differ only in a field left out
  // here as equal, and would drop the second.
  bool operator<(const Noted &o) const {
    return std::tie(account, page, method, path, status) <
           std::tie(o.account, o.page, o.method, o.path, o.status);
  }
};

// An empty account is the signal that nothing is being recorded.
QString shownAccount, shownPage;
// Holds the requests of every account so far, with exact repeats stored once.
std::set<Noted> noted;
QStringList accounts;
// Lines already in their final form, like those in accounts; lines() copies both unchanged.
QStringList probes;

// Where a reply came from: the page shown, and the request.
struct Source {
  QString page, method, path;
};
std::map<std::tuple<QString, QString, QString>, Source> named; // (account, kind, id) → the first read naming it
// One refused request: the kind its refusal speaks of, every value in the request that could be
// the id, and the answer as text.
struct Lookup {
  QString account, kind;
  QStringList ids;
  Source source;
  QString answer;
};
std::vector<Lookup> lookups;
std::map<std::pair<QString, QString>, std::pair<qint64, Source>> counts; // (account, "roll" or "figure") → the most, and where
QSet<QString> meetingTimes; // the times of the meetings the account shown read

} // namespace

// Must come before the requests of an account, as it sets what they are filed under and resets the
// page to "home". Absent grants are written as "*", meaning everything, while an empty list leaves
// the last field empty, meaning nothing; oracleFaults() relies on that difference.
void RequestLog::account(const QString &name, QChar letter, const std::optional<QStringList> &grants) {
  shownAccount = name;
  shownPage = u"home"_s;
  meetingTimes.clear();
  accounts << u"account\t"_s + name + u'\t' + letter + u'\t' + (grants ? grants->join(u',') : u"*"_s);
}

// Stops recording but keeps what was gathered, so lines() still reports the accounts that have
// left. The page can stay as it is because account() resets it.
void RequestLog::leave() {
  shownAccount.clear();
  meetingTimes.clear();
}

void RequestLog::onPage(const QString &page) { shownPage = page; }

QStringList RequestLog::meetingTimesNow() { return meetingTimes.values(); }

void RequestLog::note(const QByteArray &method, const QString &path, int status) {
  if (shownAccount.isEmpty()) return; // before any sign-in: no account's page
  noted.insert({shownAccount, shownPage, QString::fromLatin1(method), path, status});
}

// Takes the route as a pattern, not a path: unlike a noted request it is not resolved in lines(),
// and oracleFaults() looks it up as method, space, route.
void RequestLog::probe(const QString &method, const QString &route, const QString &row, const QString &answer) {
  if (shownAccount.isEmpty()) return;
  probes << u"probe\t"_s + shownAccount + u'\t' + method + u'\t' + route + u'\t' + row + u'\t' + answer;
}

// Splits replies two ways: a successful GET feeds the named ids, meeting times and counts, while
// an answer of 400 or more to any method may become a lookup. Other replies leave no trace. The
// request body matters only for lookups, where it may carry the refused id.
void RequestLog::reply(const QByteArray &method, const QString &path, const QByteArray &requestBody, int status,
                       const QByteArray &replyBody) {
  if (shownAccount.isEmpty() || replyBody.isEmpty()) return;
  // Parsing with exceptions turned off yields a discarded value for a body that is not JSON, and
  // such a reply is ignored.
  const Json body = Json::parse(replyBody.toStdString(), nullptr, false);
  if (body.is_discarded()) return;
  // The query is cut here so that lines() can match the path to a route. namedIds(), countOf() and
  // idsOfRequest() still get the full path, because they read the query.
  const Source source{shownPage, QString::fromLatin1(method), path.section(u'?', 0, 0)};
  if (method == "GET" && status >= 200 && status < 300) {
    for (const auto &[id, kind] : namedIds(path, body)) named.try_emplace({shownAccount, kind, id}, source);
    if (path.section(u'?', 0, 0).split(u'/').contains(u"meetings"_s))
      for (const Json &row : ApiClient::items(body))
        if (row.is_object() && row.value("scheduled_at", Json()).is_string()) meetingTimes.insert(qs(row["scheduled_at"]));
    // the most each kind of read gave: a roll's rows and a figure's count of students
    if (const auto count = countOf(path, body)) {
      // Keeps the largest count with the place it came from: 40 followed by 25 stays 40, and a
      // later 40 does not replace the earlier source.
      auto [at, fresh] = counts.try_emplace({shownAccount, count->first}, count->second, source);
      if (!fresh && count->second > at->second.first) at->second = {count->second, source};
    }
    return;
  }
  if (status < 400) return;
  // A refusal whose wording names no known kind is dropped, as it could not be set against any
  // named id.
  const std::optional<QString> kind = refusedKind(body);
  if (!kind) return;
  // An empty or unreadable request body becomes null, which adds no ids; the path and query still
  // supply theirs.
  Json sent = Json::parse(requestBody.toStdString(), nullptr, false);
  if (sent.is_discarded()) sent = Json();
  // Prefers "detail" to "message". When the one chosen is missing or not text, the answer falls
  // back to the first 160 characters of the whole body.
  const Json detail = body.is_object() ? body.value("detail", body.value("message", Json())) : Json();
  lookups.push_back({shownAccount, *kind, idsOfRequest(path, sent), source,
                     QString::number(status) + u' ' + (detail.is_string() ? qs(detail) : QString::fromStdString(body.dump()).left(160))});
}

// Kind to ids, for the shown account only. The ids come out sorted as text, because the key of the
// map they are read from ends with the id.
std::map<QString, QStringList> RequestLog::namedNow() {
  std::map<QString, QStringList> out;
  for (const auto &[key, source] : named)
    if (std::get<0>(key) == shownAccount) out[std::get<1>(key)] << std::get<2>(key);
  return out;
}

// Lists only pages on which at least one request was noted. "hidden:" pages are left out, and the
// seven characters of "office:" are cut, so "office:fees" becomes "fees".
QSet<QString> RequestLog::pagesNow() {
  QSet<QString> out;
  for (const Noted &n : noted)
    if (n.account == shownAccount && !n.page.startsWith(u"hidden:"_s)) out.insert(n.page.startsWith(u"office:"_s) ? n.page.mid(7) : n.page);
  return out;
}

// The query is removed before matching, since routeOf() would otherwise compare it as part of the
// last segment. Paths that fit no route are left out.
QSet<QString> RequestLog::readsNow(const std::vector<RouteRow> &routes) {
  QSet<QString> out;
  for (const Noted &n : noted)
    if (n.account == shownAccount && n.method == u"GET" && n.status >= 200 && n.status < 300 && !n.page.startsWith(u"hidden:"_s))
      if (const QString route = routeOf(routes, n.method, n.path.section(u'?', 0, 0)); !route.isEmpty()) out.insert(route);
  return out;
}

QStringList RequestLog::lines(const std::vector<RouteRow> &routes) {
  QStringList out = accounts;
  // Parts are joined by spaces, not tabs, so that the whole place stays one field for the readers
  // of the line.
  const auto where = [&](const Source &s) -> QString {
    const QString route = routeOf(routes, s.method, s.path);
    return s.page + u' ' + s.method + u' ' + (route.isEmpty() ? s.path : route);
  };
  for (const auto &[key, source] : named)
    out << u"named\t"_s + std::get<0>(key) + u'\t' + std::get<1>(key) + u'\t' + std::get<2>(key) + u'\t' + where(source);
  for (const Lookup &l : lookups) {
    // Server text may hold tabs or line breaks, and either would shift or split the fields read
    // back later.
    QString answer = l.answer;
    answer.replace(u'\t', u' ').replace(u'\n', u' ');
    out << u"lookup\t"_s + l.account + u'\t' + l.kind + u'\t' + l.ids.join(u',') + u'\t' + where(l.source) + u'\t' + answer;
  }
  for (const auto &[key, count] : counts)
    out << u"count\t"_s + key.first + u'\t' + key.second + u'\t' + QString::number(count.first) + u'\t' + where(count.second);
  // Distinct entries can give one line, for instance two paths that differ only in a trailing
  // slash and so share a route and row; the line is then written once.
  QSet<QString> seen;
  for (const Noted &n : noted) {
    const QString route = routeOf(routes, n.method, n.path);
    const QString line = u"request\t"_s + n.account + u'\t' + n.page + u'\t' + n.method + u'\t' +
                         (route.isEmpty() ? u"no route: "_s + n.path : route) + u'\t' +
                         (n.status == 0 ? u"held"_s : QString::number(n.status)) + u'\t' + rowOf(route, n.path);
    if (!seen.contains(line)) out << line;
    seen.insert(line);
  }
  return out + probes;
}

namespace {

// Numbers and strings end up alike, so an id sent as 17 in one reply and "17" in another is the
// same id. Null, fractions, booleans and nested values give an empty string, which callers take as
// no id.
QString idOf(const Json &v) {
  if (v.is_string()) return qs(v);
  if (v.is_number_integer()) return QString::number(v.get<qint64>());
  return {};
}

// The kind of the rows a list of this name holds.
std::optional<QString> kindOfList(QStringView name) {
  if (name == u"students" || name == u"pupils") return u"pupil"_s;
  if (name == u"sections") return u"section"_s;
  if (name == u"courses") return u"course"_s;
  if (name == u"subjects") return u"subject"_s;
  if (name == u"invoices") return u"invoice"_s;
  return std::nullopt;
}

// A lone student_id gives "student", never "pupil": it does not show that the student is on the
// account's own list, so it cannot support a refusal fault about a pupil.
std::optional<QString> kindOfKey(QStringView key) {
  if (key == u"student_id") return u"student"_s;
  if (key == u"section_id" || key == u"batch_id") return u"section"_s;
  if (key == u"course_id") return u"course"_s;
  if (key == u"subject_id") return u"subject"_s;
  if (key == u"invoice_id") return u"invoice"_s;
  return std::nullopt;
}

void nameRows(const Json &rows, const QString &kind, std::set<std::pair<QString, QString>> &out) {
  if (!rows.is_array()) return;
  for (const Json &row : rows)
    if (row.is_object())
      if (const QString id = idOf(row.value("id", Json())); !id.isEmpty()) out.insert({id, kind});
}

// Walks the whole reply at any depth, reading both id keys and named lists. {"section_id": 4,
// "students": [{"id": 17}]} gives 4 as a section and 17 as a pupil.
void nameWithin(const Json &v, std::set<std::pair<QString, QString>> &out) {
  if (v.is_array()) {
    for (const Json &e : v) nameWithin(e, out);
    return;
  }
  if (!v.is_object()) return;
  for (const auto &[key, value] : v.items()) {
    const QString name = QString::fromStdString(key);
    if (const std::optional<QString> kind = kindOfKey(name))
      if (const QString id = idOf(value); !id.isEmpty()) out.insert({id, *kind});
    if (const std::optional<QString> kind = kindOfList(name)) nameRows(value, *kind, out);
    // Descends even into a list whose rows were just named, because those rows can carry id keys
    // of other kinds.
    nameWithin(value, out);
  }
}

// Takes values without regard to their keys, as any of them may be the refused id. Those shorter
// than three characters are dropped, so 117 is kept and 17 is not.
void idsWithin(const Json &v, QStringList &out) {
  if (v.is_array() || v.is_object()) {
    for (const auto &e : v) idsWithin(e, out);
    return;
  }
  if (const QString id = idOf(v); id.size() >= 3) out << id;
}

} // namespace

// Gathers (id, kind) pairs from three places: the rows of the list the path ends in, the single
// record it points to, and the keys and lists inside the reply.
std::set<std::pair<QString, QString>> namedIds(const QString &path, const Json &reply) {
  std::set<std::pair<QString, QString>> out;
  const QStringList segments = path.section(u'?', 0, 0).split(u'/', Qt::SkipEmptyParts);
  // the alumni register names those who have left, and batches that have ended
  if (segments.contains(u"alumni"_s)) return out;
  // a list of students read for a class (by a query of its id, or under its row) is of the
  // account's own pupils; the whole school's is of students
  static const QRegularExpression ofClass(u"[?&](section|batch|class)_id=|[?&]section="_s);
  // value() gives an empty string for an index out of range, so a path of one segment needs no
  // check. In "/sections/12/students" this is "12", whose digits mark the list as one class's; in
  // "/school/students" it is not.
  const QString before = segments.value(segments.size() - 2);
  const bool own = ofClass.match(path).hasMatch() || std::any_of(before.begin(), before.end(), [](QChar c) { return c.isDigit(); });
  // the rows of a list of the kind its path names, or the record of one
  if (std::optional<QString> kind = kindOfList(segments.value(segments.size() - 1))) {
    if (*kind == u"pupil" && !own) kind = u"student"_s;
    nameRows(Json(ApiClient::items(reply)), *kind, out);
  } else if (const std::optional<QString> of = kindOfList(segments.value(segments.size() - 2)); of && reply.is_object()) {
    // The record counts only if its own id equals the last segment, so a reply about something
    // else under the same path names nothing here. A student read this way is a "student", whoever
    // asked.
    if (const QString id = idOf(reply.value("id", Json())); id == segments.last())
      out.insert({id, *of == u"pupil" ? u"student"_s : *of});
  }
  nameWithin(reply, out);
  return out;
}

// Works only for patterns with exactly one "{}", taking the kind from the segment before it:
// "/invoices/{}/lines" gives "invoice". With two placeholders it would be unclear which one a
// refusal is about.
std::optional<QString> kindOfLookup(const QString &pattern) {
  const QStringList segments = pattern.split(u'/', Qt::SkipEmptyParts);
  if (segments.count(u"{}"_s) != 1) return std::nullopt;
  const std::optional<QString> kind = kindOfList(segments.value(segments.indexOf(u"{}"_s) - 1));
  if (kind == u"pupil") return u"student"_s;
  return kind;
}

// Returns a "figure" when another page's reply has an integer "students" field, or a "roll" for
// the list of students itself. replyFaults() sets the two against each other, so a partial roll
// must give nothing instead of a low number.
std::optional<std::pair<QString, qint64>> countOf(const QString &path, const Json &reply) {
  const QString route = path.section(u'?', 0, 0);
  const QString last = route.section(u'/', -1);
  if (last != u"students") {
    if (!reply.is_object() || !reply.value("students", Json()).is_number_integer()) return std::nullopt;
    return std::pair(u"figure"_s, reply["students"].get<qint64>());
  }
  // the whole roll: a search, a filter or a class's list is of some students only
  qint64 limit = -1;
  for (const auto &[key, value] : QUrlQuery(path.section(u'?', 1)).queryItems(QUrl::FullyDecoded)) {
    if (key == u"limit" || key == u"page_size") limit = value.toLongLong();
    else if (key != u"offset" && key != u"page") return std::nullopt;
  }
  // A stated total is preferred to counting rows, which may be one page of many. The body is
  // searched before its "meta", and "total" before "count"; the first integer found wins.
  if (reply.is_object())
    for (const Json &at : {reply, reply.value("meta", Json())})
      for (const char *key : {"total", "count"})
        if (const Json n = at.is_object() ? at.value(key, Json()) : Json(); n.is_number_integer()) return std::pair(u"roll"_s, n.get<qint64>());
  const qint64 rows = qint64(ApiClient::items(reply).size());
  // With a limit of 50, 50 rows give no count because more may follow, while 49 give 49. Without a
  // limit it stays -1 and the rows are counted as they are.
  if (limit > 0 && rows >= limit) return std::nullopt; // a page of more
  return std::pair(u"roll"_s, rows);
}

// Searches the whole reply as text, so the sentence may sit in any field. The replace handler
// keeps dump() from throwing on invalid UTF-8.
std::optional<QString> refusedKind(const Json &reply) {
  const QString text = QString::fromStdString(reply.dump(-1, ' ', false, Json::error_handler_t::replace));
  // The match is exact, including case, and the first sentence found decides the kind. These must
  // follow the server's wording, or its refusals are no longer recorded as lookups.
  static const std::pair<const char16_t *, const char16_t *> sentences[] = {
      {u"No such student", u"student"},
      {u"not in one of your classes", u"pupil"},
      {u"No such section", u"section"},
      {u"No such batch", u"section"},
      {u"No such course", u"course"},
      {u"No such subject", u"subject"},
      {u"Student not found", u"student"},
      {u"Invoice not found", u"invoice"},
  };
  for (const auto &[sentence, kind] : sentences)
    if (text.contains(QStringView(sentence))) return QString::fromUtf16(kind);
  return std::nullopt;
}

// Gathers every candidate without knowing which is the id. Plain words such as "students" get in
// too, but replyFaults() acts only on a value that an earlier reply named for the same account.
QStringList idsOfRequest(const QString &path, const Json &body) {
  QStringList out;
  // Segments are percent-decoded so that they compare equal to the plain ids found in JSON
  // replies.
  for (const QString &segment : path.section(u'?', 0, 0).split(u'/', Qt::SkipEmptyParts))
    if (segment.size() >= 3) out << QUrl::fromPercentEncoding(segment.toUtf8());
  if (path.contains(u'?'))
    for (const auto &[key, value] : QUrlQuery(path.section(u'?', 1)).queryItems(QUrl::FullyDecoded))
      if (value.size() >= 3) out << value;
  idsWithin(body, out);
  out.removeDuplicates();
  return out;
}

// Finds two contradictions within one account: a roll shorter than a figure, and an id that one
// reply named and another refused. If a section list named 117 and a request with 117 then got "No
// such section", that is a fault.
QStringList replyFaults(const QStringList &lines) {
  std::map<std::tuple<QString, QString, QString>, QString> namedBy; // (account, kind, id) → where
  QSet<QString> teachers; // whose own lists of a class are of the classes it teaches
  for (const QString &line : lines) {
    const QStringList f = line.split(u'\t');
    if (f.value(0) == u"named" && f.size() >= 5) namedBy.try_emplace({f[1], f[2], f[3]}, f[4]);
    if (f.value(0) == u"account" && f.value(2) == u"T") teachers.insert(f[1]);
  }
  // Which namings contradict a refusal of each kind. A pupil is also a student, but a student need
  // not be a pupil of the account, so the relation runs one way. "pupil" stands first because the
  // search stops at the first match and the message then uses the narrower wording.
  static const std::map<QString, QStringList> findsOf{
      {u"student"_s, {u"pupil"_s, u"student"_s}}, {u"pupil"_s, {u"pupil"_s}}, {u"section"_s, {u"section"_s}},
      {u"course"_s, {u"course"_s}}, {u"subject"_s, {u"subject"_s}}, {u"invoice"_s, {u"invoice"_s}}};
  static const std::map<QString, QString> said{{u"pupil"_s, u"a pupil of its own lists"_s}, {u"student"_s, u"a student"_s},
                                               {u"section"_s, u"a section"_s}, {u"course"_s, u"a course"_s},
                                               {u"subject"_s, u"a subject"_s}, {u"invoice"_s, u"an invoice"_s}};
  QStringList faults;
  // a roll that lists fewer students than a figure of the same account counts
  std::map<QString, std::map<QString, std::pair<qint64, QString>>> countsOf; // account → "roll"/"figure" → count, where
  for (const QString &line : lines) {
    const QStringList f = line.split(u'\t');
    if (f.value(0) == u"count" && f.size() >= 5) countsOf[f[1]][f[2]] = {f[3].toLongLong(), f[4]};
  }
  // Needs both counts: a roll of 40 against a figure of 42 is a fault, a roll of 45 is not.
  for (const auto &[account, of] : countsOf)
    if (of.count(u"roll"_s) && of.count(u"figure"_s) && of.at(u"roll"_s).first < of.at(u"figure"_s).first)
      faults << account + u": "_s + of.at(u"roll"_s).second + u" lists "_s + QString::number(of.at(u"roll"_s).first) +
                    u" students at most, while "_s + of.at(u"figure"_s).second + u" counts "_s + QString::number(of.at(u"figure"_s).first);
  QSet<QString> seen;
  for (const QString &line : lines) {
    const QStringList f = line.split(u'\t');
    if (f.value(0) != u"lookup" || f.size() < 6) continue;
    const QString &account = f[1], &kind = f[2], &refusedAt = f[4], &answer = f[5];
    // the office reads any class's roll: only a teacher's are the classes it teaches
    if (kind == u"pupil" && !teachers.contains(account)) continue;
    for (const QString &id : f[3].split(u',', Qt::SkipEmptyParts))
      for (const QString &as : findsOf.count(kind) ? findsOf.at(kind) : QStringList{}) {
        const auto by = namedBy.find({account, as, id});
        if (by == namedBy.end()) continue;
        const QString fault = account + u": "_s + refusedAt + u" refused "_s + id + u" ("_s + answer + u"), which "_s + by->second +
                              u" named as "_s + said.at(as);
        if (!seen.contains(fault)) faults << fault;
        seen.insert(fault);
        // One fault per id is enough, even when it was named under both kinds.
        break;
      }
  }
  return faults;
}

namespace {

// Whose writes are compared: a role of the school, or office staff by the account and its grants.
QString groupOf(QChar letter, const QString &account) {
  switch (letter.unicode()) {
  case u'T':
    return u"teacher"_s;
  case u'S':
    return u"student"_s;
  case u'G':
    return u"parent"_s;
  case u'P':
    return u"principal"_s;
  // Office accounts, with the letter O, land here along with any unlisted letter: their grants
  // differ, so each account is a group of its own.
  default:
    return account;
  }
}

} // namespace

// Runs in a fixed order. Request lines fill the writes each group's pages sent, probe lines are
// then judged against that complete record, and the unused exceptions come last, once both passes
// have marked the ones they needed. The untried list may be null, in which case probes that prove
// nothing are just skipped.
QStringList oracleFaults(const std::vector<RouteRow> &routes, const QStringList &lines, const QStringList &exceptions,
                         QStringList *untried) {
  QStringList faults;
  std::map<QString, QChar> letterOf;                    // account → its role letter
  std::map<QString, std::optional<QStringList>> grantsOf; // account → its office grants (none: everything)
  for (const QString &line : lines) {
    const QStringList f = line.split(u'\t');
    if (f.value(0) != u"account" || f.size() < 4 || f[2].size() != 1) continue;
    letterOf[f[1]] = f[2][0];
    grantsOf[f[1]] = f[3] == u"*" ? std::nullopt : std::optional(f[3].split(u',', Qt::SkipEmptyParts));
  }
  // an office's write is offered to whom the office's page that sends it is given: its tree whole,
  // or that page of it (what the stand-in then answers is the judge)
  const auto officeOffers = [&](const RouteRow &r, const QString &account) {
    if (r.rule.section(u' ', 1, 1) != u"office") return false;
    // Indexing a map adds a missing account with no grants value, which would read as everything.
    // The caller therefore first checks letterOf, which is filled together with this map.
    const std::optional<QStringList> &grants = grantsOf[account];
    if (!grants) return true;
    for (const QString &item : r.page.split(u',', Qt::SkipEmptyParts)) {
      const QString tree = item.section(u"::"_s, 0, 0);
      // An item "fees::refunds" is offered to a grant of "fees" or of "fees::refunds", but not to
      // one of "fees::other". Items that begin with a slash are never matched against grants.
      if (!item.startsWith(u'/') && (grants->contains(tree) || (item.contains(u"::"_s) && grants->contains(item)))) return true;
    }
    return false;
  };
  // Holds pointers into the caller's routes, which must stay unchanged while this function runs.
  QHash<QString, const RouteRow *> byName;
  // the first route of a name answers it (a platform route of the same path follows a school's)
  for (const RouteRow &r : routes)
    if (!byName.contains(r.name())) byName.insert(r.name(), &r);

  std::map<QString, QString> excused; // "group METHOD pattern" or "group refused METHOD pattern" → its line
  for (const QString &raw : exceptions) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
    const bool refused = f.value(1) == u"refused";
    // At least one word of reason is required: "teacher POST /notes why" has the four words
    // needed, and the "refused" form needs five.
    if (f.size() < (refused ? 5 : 4)) {
      faults << u"the exception \""_s + line + u"\" needs a group, a method, a route and its reason"_s;
      continue;
    }
    // The key is the line without its reason, joined by single spaces so that extra spacing does
    // not matter. A later line with the same key replaces the earlier one.
    excused[refused ? f.mid(0, 4).join(u' ') : f.mid(0, 3).join(u' ')] = line;
  }
  std::set<QString> needed;
  // Asking also marks the exception as needed, so it must be asked only where nothing else settles
  // the matter; otherwise a stale exception would go unreported.
  const auto excuse = [&](const QString &key) {
    if (!excused.count(key)) return false;
    needed.insert(key);
    return true;
  };
  // "staff" names every member of the staff: a page every staff role is offered, whoever its
  // run draws it for
  const auto excuses = [&](QChar letter, const QString &group, const QString &what) {
    // The group's own exception is tried first, and a "staff" one is marked as needed only when
    // that is absent.
    return excuse(group + u' ' + what) || ((letter == u'T' || letter == u'O') && excuse(u"staff "_s + what));
  };

  // the first: no request a page offered was refused the account
  std::map<QString, std::set<QString>> sent; // group → "METHOD pattern" of the writes its pages sent
  std::set<QString> said;
  for (const QString &line : lines) {
    const QStringList f = line.split(u'\t');
    if (f.value(0) != u"request" || f.size() < 6) continue;
    const QString &account = f[1], &page = f[2], &method = f[3], &route = f[4], &answer = f[5];
    if (page.startsWith(u"hidden:"_s)) continue; // a page the account's hub does not offer it
    const QString at = account + u" on "_s + page + u": "_s + method + u' ' + route;
    const auto letter = letterOf.find(account);
    if (letter == letterOf.end()) {
      faults << at + u": an account the run did not name"_s;
      continue;
    }
    // A request that lines() could not match carries "no route: " in this field and so finds no
    // row here.
    const RouteRow *row = byName.value(method + u' ' + route);
    if (!row) {
      if (said.insert(at).second) faults << at + u": no route of the stand-in serves it"_s;
      continue;
    }
    const QString group = groupOf(letter->second, account);
    // Recorded whatever the answer was, since the second check asks whether a page sends the
    // write, not whether it succeeded.
    if (row->write()) sent[group].insert(row->name());
    // an open route's refusal is of what was sent (a password), not of who sent it
    if ((answer == u"401" || answer == u"403") && !row->rule.startsWith(u"open"_s) &&
        !excuses(letter->second, group, u"refused "_s + row->name()) && said.insert(at + answer).second)
      faults << at + (f.size() > 6 && !f[6].isEmpty() ? u" on row "_s + f[6] : QString()) + u": the stand-in answered "_s + answer;
  }

  // the second: what no page of the group sends, the stand-in refuses it on a real row
  std::set<QString> groups;
  // The groups these runs covered, used only to decide which unused exceptions can be judged. The
  // principal is left out because its probes are not compared.
  for (const auto &[account, letter] : letterOf) {
    if (letter != u'P') groups.insert(groupOf(letter, account));
    if (letter == u'T' || letter == u'O') groups.insert(u"staff"_s);
  }
  for (const QString &line : lines) {
    const QStringList f = line.split(u'\t');
    if (f.value(0) != u"probe" || f.size() < 6) continue;
    const QString &account = f[1], &method = f[2], &route = f[3], &row = f[4], &answer = f[5];
    const auto letter = letterOf.find(account);
    if (letter == letterOf.end() || letter->second == u'P') continue;
    const QString group = groupOf(letter->second, account), name = method + u' ' + route;
    const QString on = row.isEmpty() ? QString() : u" on row "_s + row;
    // Comes before any exception is looked up, so no exception can excuse a trial that changed
    // something.
    if (answer.startsWith(u"changed"_s)) {
      faults << account + u": "_s + name + on + u" tried as a trial "_s + answer;
      continue;
    }
    if (answer.startsWith(u"untried"_s)) {
      if (untried) *untried << account + u": "_s + name + u": "_s + answer;
      continue;
    }
    const RouteRow *r = byName.value(name);
    // a desk's write that names its row in its body is not tried on one by an empty body
    if (r && row.isEmpty() && r->rule.section(u' ', 1, 1) == u"desk" && (answer == u"400" || answer == u"422")) {
      if (untried) *untried << account + u": "_s + name + u": untried: its row is named in its body"_s;
      continue;
    }
    // A write sent by one account's page counts for its whole group. The order matters: excuses()
    // runs last, so an exception is marked as needed only if neither a page, a refusal nor an
    // office grant explains the answer.
    if (sent[group].count(name) || refusal(answer) || (r && officeOffers(*r, account)) || excuses(letter->second, group, name)) continue;
    faults << name + u" is open to the "_s + group + u" (" + (r ? r->rule : QString()) + u"), whose pages never send it: it answered "_s +
                  answer + on;
  }
  for (const auto &[key, line] : excused) {
    if (needed.count(key)) continue;
    const QString group = key.section(u' ', 0, 0);
    if (!groups.count(group)) continue; // one these runs did not sign in
    faults << u"the exception \""_s + line + u"\" is not needed: a page sends it, or the stand-in refuses it the "_s + group;
  }
  return faults;
}

} // namespace kavrel::atlas
