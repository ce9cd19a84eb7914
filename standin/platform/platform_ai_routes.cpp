// The control plane's AI: the models on offer with their prices, each provider's key (kept
// only as its last four characters and a digest: no reply ever carries a whole key), which
// model answers each feature, and the gateway's record of every call for the usage figures.
#include "service/routes.h"

#include <QCryptographicHash>
#include <QSqlRecord>
#include <functional>
#include <QDateTime>
#include <QUrl>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// setKey refuses a provider that is not listed here, and the key list follows this order.
const QStringList kProviders{u"openai"_s, u"gemini"_s, u"anthropic"_s, u"sarvam"_s};
// The provider whose key the server's own environment holds.
const QString kEnvironmentProvider = u"gemini"_s;

// The flag is read from the database on each request, so a right that is withdrawn stops working
// at the next call. A user without a row reads as 0 and is refused. The routes themselves ask only
// for an account, so each handler has to call this first.
void requireSuperadmin(Service &s, const Request &r) {
  if (s.db.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {r.who().userId}).toInt() == 0)
    fail(403, u"Only platform administrators manage the AI."_s);
}

Json parsed(const QVariant &text) {
  // Parsing without exceptions turns damaged text into a null value, so one bad row does not make
  // a whole listing fail.
  Json j = Json::parse(text.toString().toStdString(), nullptr, false);
  return j.is_discarded() ? Json() : j;
}

std::optional<Json> modelById(Service &s, const QString &id) {
  // No value means there is no such row. A row whose text cannot be parsed still counts as found
  // and comes back as null JSON.
  const QVariant body = s.db.scalar(u"SELECT body FROM cp_ai_models WHERE id = ?"_s, {id});
  if (!body.isValid()) return std::nullopt;
  return parsed(body);
}

std::vector<Json> allModels(Service &s) {
  std::vector<Json> out;
  // Rows that share a sort value fall back to the order they were inserted in.
  QSqlQuery q = s.db.run(u"SELECT body FROM cp_ai_models ORDER BY sort, rowid"_s);
  while (q.next()) out.push_back(parsed(q.value(0)));
  return out;
}

// Only a literal true counts as on; an absent member, a string or a 1 counts as off.
bool enabled(const Json &m) { return m.is_object() && m.value("enabled", Json(false)) == Json(true); }

// A key is held when the console saved one, or for the provider the environment supplies.
Json keyRow(Service &s, const QString &provider) {
  // A row saved from the console takes precedence over the environment's key. Deleting it makes
  // that one provider fall back to the environment, while the others become unconfigured.
  QSqlQuery q = s.db.run(u"SELECT last4, base_url FROM cp_ai_keys WHERE provider = ?"_s, {provider});
  Json row = Json::object();
  row["provider"] = str(provider);
  if (q.next()) {
    row["configured"] = true;
    row["last4"] = str(q.value(0).toString());
    row["source"] = "console";
    row["base_url"] = q.value(1).isNull() ? Json() : Json(str(q.value(1).toString()));
  } else if (provider == kEnvironmentProvider) {
    row["configured"] = true;
    row["last4"] = "9QxT";
    row["source"] = "env";
    row["base_url"] = nullptr;
  } else {
    row["configured"] = false;
    row["last4"] = nullptr;
    row["source"] = nullptr;
    row["base_url"] = nullptr;
  }
  return row;
}

// Goes through keyRow so that the test call, the status and the key list share one rule for when a
// provider has a key.
bool keyHeld(Service &s, const QString &provider) { return keyRow(s, provider)["configured"] == Json(true); }

// Reads by position, so each query passed in must select feature, label, primary id and fallback
// id in this order.
Json routeRow(QSqlQuery &q) {
  Json row = Json::object();
  row["feature"] = str(q.value(0).toString());
  row["label"] = str(q.value(1).toString());
  row["primary_model_id"] = q.value(2).isNull() ? Json() : Json(str(q.value(2).toString()));
  row["fallback_model_id"] = q.value(3).isNull() ? Json() : Json(str(q.value(3).toString()));
  return row;
}

std::optional<double> price(const Json &body, const char *key) {
  // A price left out or null counts as 0; an empty result is kept for values that must be refused.
  // The caller can therefore tell "free" from "not acceptable".
  if (!body.contains(key) || body[key].is_null()) return 0.0;
  const std::optional<double> v = valueNumber(body[key]);
  if (!v || *v < 0 || *v > 1e6) return std::nullopt;
  return v;
}

// The model as the console sends it, checked; unknown members are kept.
Json checkedModel(const Json &body) {
  requiredObject(body);
  // Starting from a copy keeps members this code does not know. The checked ones are written over
  // it below, so what is stored is the trimmed text, numeric prices and plain booleans.
  Json m = body;
  const QString provider = requiredText(body, "provider").trimmed();
  if (provider.isEmpty()) invalid(422, u"A model needs a provider."_s, u"invalid_field"_s, Json{{"field", "provider"}});
  const QString model = requiredText(body, "model").trimmed();
  if (model.isEmpty()) invalid(422, u"A model needs its provider's name for it."_s, u"invalid_field"_s, Json{{"field", "model"}});
  const QString label = requiredText(body, "label").trimmed();
  if (label.isEmpty()) invalid(422, u"A model needs a label."_s, u"invalid_field"_s, Json{{"field", "label"}});
  for (const char *key : {"input_price_per_m", "output_price_per_m"}) {
    const std::optional<double> p = price(body, key);
    if (!p) invalid(422, u"Prices are numbers of zero or more (USD per million)."_s, u"invalid_field"_s, Json{{"field", key}});
    m[key] = *p;
  }
  m["provider"] = str(provider);
  m["model"] = str(model);
  m["label"] = str(label);
  // Left out, both flags default to true; a value other than true switches them off.
  m["vision"] = body.value("vision", Json(true)) == Json(true);
  m["enabled"] = body.value("enabled", Json(true)) == Json(true);
  return m;
}

Reply models(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  return {200, Json{{"items", allModels(s)}}};
}

Reply addModel(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  Json m = checkedModel(r.body);
  // The new id is set first and an id in the body is skipped, so a caller cannot choose one or
  // take over an existing model's.
  Json stored = Json{{"id", str(newId())}};
  for (auto it = m.begin(); it != m.end(); ++it)
    if (it.key() != "id") stored[it.key()] = it.value();
  // A new model goes to the end of the list: after a highest sort of 30 it gets 40, and in an
  // empty table 10.
  const int sort = s.db.scalar(u"SELECT COALESCE(MAX(sort), 0) + 10 FROM cp_ai_models"_s).toInt();
  s.db.run(u"INSERT INTO cp_ai_models (id, sort, body) VALUES (?, ?, ?)"_s,
           {qstr(stored["id"].get<std::string>()), sort, qstr(stored.dump())});
  return {201, stored};
}

Reply updateModel(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const QString id = r.params[0];
  if (!modelById(s, id)) fail(404, u"No such model."_s);
  Json m = checkedModel(r.body);
  // Set after the body is checked, so an id sent in the body cannot make the stored JSON disagree
  // with its row. The sort value is untouched and the model keeps its place.
  m["id"] = str(id);
  s.db.run(u"UPDATE cp_ai_models SET body = ? WHERE id = ?"_s, {qstr(m.dump()), id});
  return {200, m};
}

Reply deleteModel(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const QString id = r.params[0];
  if (!modelById(s, id)) fail(404, u"No such model."_s);
  // The routes table has no foreign key to the models, so this query is what keeps a route from
  // pointing at a deleted model. Both the primary and the fallback column are searched.
  if (s.db.scalar(u"SELECT 1 FROM cp_ai_routes WHERE primary_model_id = ? OR fallback_model_id = ?"_s, {id, id}).isValid())
    fail(409, u"A feature is routed to this model. Route it elsewhere or switch the model off."_s);
  s.db.run(u"DELETE FROM cp_ai_models WHERE id = ?"_s, {id});
  return {200, Json{{"id", str(id)}, {"removed", true}}};
}

Reply testModel(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const std::optional<Json> m = modelById(s, r.params[0]);
  if (!m) fail(404, u"No such model."_s);
  const QString provider = qstr(m->value("provider", Json("")).get<std::string>());
  // A provider without a key is an outcome of the test and not a failed request, so it is reported
  // with status 200 and ok set to false.
  if (!keyHeld(s, provider)) return {200, Json{{"ok", false}, {"latency_ms", nullptr}, {"error", str(u"No API key for "_s + provider + u"."_s)}}};
  // a steady answer time per model, so the demo reads the same each run
  const QByteArray digest = QCryptographicHash::hash(r.params[0].toUtf8(), QCryptographicHash::Sha256);
  // No call is made to the provider. The first digest byte, 0 to 255, gives a time from 320 to
  // 1085 ms; a byte of 100 gives 620.
  return {200, Json{{"ok", true}, {"latency_ms", 320 + int(quint8(digest[0])) * 3}, {"error", nullptr}}};
}

Reply keys(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  Json items = Json::array();
  for (const QString &p : kProviders) items.push_back(keyRow(s, p));
  return {200, Json{{"items", std::move(items)}}};
}

Reply setKey(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const QString provider = r.params[0];
  if (!kProviders.contains(provider)) fail(404, u"No such provider."_s);
  const Json &body = requiredObject(r.body);
  const QString key = requiredText(body, "api_key").trimmed();
  // With at least eight characters, the four that are kept and shown are at most half of the key.
  if (key.size() < 8) invalid(422, u"That key is too short to be a provider's key."_s, u"invalid_field"_s, Json{{"field", "api_key"}});
  // Stays a null value when no endpoint is sent, which is stored as NULL and shown as null.
  QVariant base;
  if (const std::optional<QString> url = optionalText(body, "base_url"); url && !url->trimmed().isEmpty()) {
    // Strict parsing refuses malformed addresses instead of repairing them. The scheme and host
    // are tested as well, because a relative path is also a valid QUrl.
    const QUrl u(url->trimmed(), QUrl::StrictMode);
    if (!u.isValid() || (u.scheme() != u"https" && u.scheme() != u"http") || u.host().isEmpty())
      invalid(422, u"The endpoint must be a web address (https://…)."_s, u"invalid_field"_s, Json{{"field", "base_url"}});
    base = url->trimmed();
  }
  // the key itself is not kept: its digest and its last four characters are
  const QString digest = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
  // The provider is the primary key, so saving again replaces the earlier row instead of adding a
  // second. The endpoint is replaced along with the key: a save without one clears the endpoint
  // stored before.
  s.db.run(u"INSERT INTO cp_ai_keys (provider, last4, digest, base_url, updated_at) VALUES (?, ?, ?, ?, ?) "
           "ON CONFLICT(provider) DO UPDATE SET last4 = excluded.last4, digest = excluded.digest, "
           "base_url = excluded.base_url, updated_at = excluded.updated_at"_s,
           {provider, key.right(4), digest, base, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
  return {200, keyRow(s, provider)};
}

Reply clearKey(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const QString provider = r.params[0];
  // Only a saved row can be cleared. A key that comes from the environment has no row here, so
  // trying to clear it gives this 404.
  if (!s.db.scalar(u"SELECT 1 FROM cp_ai_keys WHERE provider = ?"_s, {provider}).isValid())
    fail(404, u"No key saved here for that provider."_s);
  s.db.run(u"DELETE FROM cp_ai_keys WHERE provider = ?"_s, {provider});
  // Read again after the delete, because the environment may still supply a key for this provider;
  // the reply then shows it as configured with another source.
  return {200, keyRow(s, provider)};
}

Reply routes(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  QSqlQuery q = s.db.run(u"SELECT feature, label, primary_model_id, fallback_model_id FROM cp_ai_routes ORDER BY sort"_s);
  Json items = Json::array();
  while (q.next()) items.push_back(routeRow(q));
  return {200, Json{{"items", std::move(items)}}};
}

// An absent, null or empty id means "no model" and is not an error. setRoute turns that into NULL
// in the column.
std::optional<QString> routedModel(Service &s, const Json &body, const char *key) {
  if (!body.contains(key) || body[key].is_null()) return std::nullopt;
  const std::optional<QString> id = optionalText(body, key);
  if (!id || id->isEmpty()) return std::nullopt;
  const std::optional<Json> m = modelById(s, *id);
  // An unknown model and one that is switched off are refused alike. This is checked only when the
  // route is set, so platformAiStatus tests the flag again for itself.
  if (!m || !enabled(*m)) invalid(422, u"Only a model that is switched on can answer a feature."_s, u"invalid_field"_s, Json{{"field", key}});
  return id;
}

Reply setRoute(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const QString feature = r.params[0];
  if (!s.db.scalar(u"SELECT 1 FROM cp_ai_routes WHERE feature = ?"_s, {feature}).isValid()) fail(404, u"No such feature."_s);
  const Json &body = requiredObject(r.body);
  const std::optional<QString> primary = routedModel(s, body, "primary_model_id");
  const std::optional<QString> fallback = routedModel(s, body, "fallback_model_id");
  // With this settled, the comparison below has both ids set when there is a fallback.
  if (fallback && !primary) invalid(422, u"A fallback needs a model to fall back from."_s, u"invalid_field"_s, Json{{"field", "fallback_model_id"}});
  if (fallback && fallback == primary)
    invalid(422, u"A model cannot be its own fallback."_s, u"invalid_field"_s, Json{{"field", "fallback_model_id"}});
  // Both columns are written each time, so leaving the fallback out of the request removes it from
  // the route.
  s.db.run(u"UPDATE cp_ai_routes SET primary_model_id = ?, fallback_model_id = ? WHERE feature = ?"_s,
           {primary ? QVariant(*primary) : QVariant(), fallback ? QVariant(*fallback) : QVariant(), feature});
  QSqlQuery q = s.db.run(u"SELECT feature, label, primary_model_id, fallback_model_id FROM cp_ai_routes WHERE feature = ?"_s, {feature});
  q.next();
  return {200, routeRow(q)};
}

// The calls of the period (days as "YYYY-MM-DD", both included), of one school when named.
struct Filter {
  QString where;
  QVariantList args;
};
// The condition that is always true lets each later one begin with AND. The columns are prefixed
// with c, so a query using this must name cp_ai_calls that way. Period limits are compared as text
// on the first ten characters of the time, so a call made late on the end day is still included.
Filter filterOf(const Request &r, bool period) {
  Filter f{u" WHERE 1 = 1"_s, {}};
  if (period) {
    if (const auto start = r.arg(u"start"_s); start && !start->isEmpty()) {
      f.where += u" AND substr(c.at, 1, 10) >= ?"_s;
      f.args << *start;
    }
    if (const auto end = r.arg(u"end"_s); end && !end->isEmpty()) {
      f.where += u" AND substr(c.at, 1, 10) <= ?"_s;
      f.args << *end;
    }
  }
  if (const auto school = r.arg(u"school_id"_s); school && !school->isEmpty()) {
    f.where += u" AND c.school_id = ?"_s;
    f.args << *school;
  }
  return f;
}

// Expects the three sums of kSums side by side, beginning at the given column.
Json figures(QSqlQuery &q, int from) {
  return Json{{"tokens", q.value(from).toLongLong()}, {"calls", q.value(from + 1).toLongLong()}, {"cost_micros", q.value(from + 2).toLongLong()}};
}

// The order must match what figures reads. COALESCE is needed because SUM over no rows gives NULL,
// while COUNT already gives 0.
const char *kSums = "COALESCE(SUM(c.tokens), 0), COUNT(*), COALESCE(SUM(c.cost_micros), 0)";

Reply usage(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  const Filter f = filterOf(r, true);
  const QString from = u" FROM cp_ai_calls c"_s;
  Json reply = Json::object();
  // A comparison is 1 or 0 in SQLite, so summing it counts the calls that match. Whatever status
  // is neither ok nor refused counts as an error.
  QSqlQuery t = s.db.run(u"SELECT "_s + QString::fromLatin1(kSums) +
                             u", COALESCE(SUM(c.status = 'refused'), 0), COALESCE(SUM(c.status NOT IN ('ok', 'refused')), 0)"_s + from + f.where,
                         f.args);
  t.next();
  Json totals = figures(t, 0);
  totals["refused"] = t.value(3).toLongLong();
  totals["errors"] = t.value(4).toLongLong();
  reply["totals"] = totals;
  bool priced = false;
  // One enabled model with an input price above 0 is enough. A model that is switched off does not
  // count, whatever its price.
  for (const Json &m : allModels(s))
    if (enabled(m) && (valueNumber(m.value("input_price_per_m", Json(0))).value_or(0) > 0)) priced = true;
  reply["prices_configured"] = priced;
  // Runs one breakdown with the same filter as the totals. The first selected column becomes the
  // row's key, the sums are appended last, and a callback can pick further columns from between
  // them.
  const auto grouped = [&](const QString &select, const QString &join, const QString &group, const QString &order,
                           const std::function<void(QSqlQuery &, Json &)> &more) {
    QSqlQuery q = s.db.run(u"SELECT "_s + select + u", "_s + QString::fromLatin1(kSums) + from + join + f.where + u" GROUP BY "_s + group +
                               u" ORDER BY "_s + order,
                           f.args);
    Json rows = Json::array();
    while (q.next()) {
      // The number of columns differs by breakdown, so the sums are found from the end: with six
      // columns they start at index 3.
      const int n = q.record().count();
      Json row = Json{{"key", str(q.value(0).toString())}};
      const Json sums = figures(q, n - 3);
      for (auto it = sums.begin(); it != sums.end(); ++it) row[it.key()] = it.value();
      if (more) more(q, row);
      rows.push_back(std::move(row));
    }
    return rows;
  };
  // Ordered by the first column, the day, so the earliest comes first. Days without calls have no
  // row.
  reply["daily"] = grouped(u"substr(c.at, 1, 10)"_s, QString(), u"substr(c.at, 1, 10)"_s, u"1"_s, {});
  // Three columns are selected before the sums, so column 4 is the tokens and the schools with the
  // most come first. The callback's indexes count from 0, while the SQL order counts from 1.
  reply["by_school"] = grouped(u"c.school_id, sc.name, sc.slug"_s, u" JOIN schools sc ON sc.id = c.school_id"_s, u"c.school_id"_s,
                               u"4 DESC"_s, [](QSqlQuery &q, Json &row) {
                                 row["name"] = str(q.value(1).toString());
                                 row["slug"] = str(q.value(2).toString());
                               });
  // Someone who made calls in two schools gets a row for each. The role is not part of the
  // grouping, so it is that of one of the calls in the group. Five columns come before the sums,
  // which makes column 6 the tokens; changing the selection means changing that number.
  reply["by_user"] = grouped(u"c.user_id, u.full_name, u.email, c.role, sc.name"_s,
                             u" JOIN users u ON u.id = c.user_id JOIN schools sc ON sc.id = c.school_id"_s, u"c.user_id, c.school_id"_s,
                             u"6 DESC LIMIT 20"_s, [](QSqlQuery &q, Json &row) {
                               row["name"] = q.value(1).isNull() ? Json() : Json(str(q.value(1).toString()));
                               row["email"] = str(q.value(2).toString());
                               row["role"] = str(q.value(3).toString());
                               row["school"] = str(q.value(4).toString());
                             });
  reply["by_feature"] = grouped(u"c.feature"_s, QString(), u"c.feature"_s, u"2 DESC"_s, {});
  reply["by_model"] = grouped(u"c.model"_s, QString(), u"c.model"_s, u"2 DESC"_s, {});
  return {200, reply};
}

Reply recent(Service &s, const Request &r) {
  requireSuperadmin(s, r);
  // Passing false leaves out start and end, so this list shows the latest calls whatever period is
  // asked for; only the school narrows it.
  const Filter f = filterOf(r, false);
  QSqlQuery q = s.db.run(u"SELECT c.status, u.email, c.role, c.at, c.feature, c.model, c.tokens, c.latency_ms, c.error "
                         "FROM cp_ai_calls c JOIN users u ON u.id = c.user_id"_s + f.where + u" ORDER BY c.at DESC LIMIT 20"_s,
                         f.args);
  Json items = Json::array();
  // The indexes follow the order of the SELECT above, so a column added there belongs at its end
  // or shifts the ones after it.
  while (q.next())
    items.push_back(Json{{"status", str(q.value(0).toString())}, {"user_email", str(q.value(1).toString())},
                         {"role", str(q.value(2).toString())},   {"at", str(q.value(3).toString())},
                         {"feature", str(q.value(4).toString())}, {"model", str(q.value(5).toString())},
                         {"tokens", q.value(6).toLongLong()},    {"latency_ms", q.value(7).toLongLong()},
                         {"error", q.value(8).isNull() ? Json() : Json(str(q.value(8).toString()))}});
  return {200, Json{{"items", std::move(items)}}};
}

} // namespace

void ensurePlatformAiTables(Db &db) {
  // A model is kept as JSON text with only its id and sort as columns, which is why members
  // unknown to checkedModel can be stored without a change to the table. Running this again leaves
  // existing tables as they are.
  db.run(u"CREATE TABLE IF NOT EXISTS cp_ai_models (id TEXT PRIMARY KEY, sort INTEGER NOT NULL DEFAULT 10, body TEXT NOT NULL)"_s);
  db.run(u"CREATE TABLE IF NOT EXISTS cp_ai_keys (provider TEXT PRIMARY KEY, last4 TEXT NOT NULL, digest TEXT NOT NULL, "
         "base_url TEXT, updated_at TEXT NOT NULL)"_s);
  db.run(u"CREATE TABLE IF NOT EXISTS cp_ai_routes (feature TEXT PRIMARY KEY, label TEXT NOT NULL, sort INTEGER NOT NULL, "
         "primary_model_id TEXT, fallback_model_id TEXT)"_s);
  db.run(u"CREATE TABLE IF NOT EXISTS cp_ai_calls (id TEXT PRIMARY KEY, school_id TEXT NOT NULL, user_id TEXT NOT NULL, "
         "role TEXT, feature TEXT, model TEXT, tokens INTEGER NOT NULL, cost_micros INTEGER NOT NULL, status TEXT NOT NULL, "
         "latency_ms INTEGER, error TEXT, at TEXT NOT NULL)"_s);
}

Json platformAiStatus(Service &s) {
  QSqlQuery q = s.db.run(u"SELECT primary_model_id FROM cp_ai_routes WHERE feature = 'default'"_s);
  // An unrouted default, stored as NULL, gives an empty id and so ends the same way as having no
  // default row at all.
  const QString id = q.next() ? q.value(0).toString() : QString();
  const std::optional<Json> m = id.isEmpty() ? std::nullopt : modelById(s, id);
  Json status{{"ready", false}, {"default_model", nullptr}, {"reason", nullptr}, {"cell_secret_set", true}};
  // A default model that was switched off after it was routed is caught here and reported as if
  // none were routed.
  if (!m || !enabled(*m)) {
    status["reason"] = "no default model is routed";
    return status;
  }
  // Filled in before the key is checked, so a reply that reports no key still names the model
  // concerned.
  status["default_model"] = (*m)["model"];
  const QString provider = qstr(m->value("provider", Json("")).get<std::string>());
  if (!keyHeld(s, provider)) {
    status["reason"] = str(u"no API key for "_s + provider);
    return status;
  }
  status["ready"] = true;
  status["reason"] = "";
  return status;
}

void addPlatformAiRoutes(Router &router, Service &s) {
  // The tables must exist before a request can reach a handler, so they are created ahead of the
  // routes.
  ensurePlatformAiTables(s.db);
  router.add("GET", u"/api/cp/ai/models"_s, Access::account, [&s](const Request &r) { return models(s, r); });
  router.add("POST", u"/api/cp/ai/models"_s, Access::account, [&s](const Request &r) { return addModel(s, r); });
  router.add("PUT", u"/api/cp/ai/models/{}"_s, Access::account, [&s](const Request &r) { return updateModel(s, r); });
  router.add("DELETE", u"/api/cp/ai/models/{}"_s, Access::account, [&s](const Request &r) { return deleteModel(s, r); });
  router.add("POST", u"/api/cp/ai/models/{}/test"_s, Access::account, [&s](const Request &r) { return testModel(s, r); });
  router.add("GET", u"/api/cp/ai/keys"_s, Access::account, [&s](const Request &r) { return keys(s, r); });
  router.add("PUT", u"/api/cp/ai/keys/{}"_s, Access::account, [&s](const Request &r) { return setKey(s, r); });
  router.add("DELETE", u"/api/cp/ai/keys/{}"_s, Access::account, [&s](const Request &r) { return clearKey(s, r); });
  router.add("GET", u"/api/cp/ai/routes"_s, Access::account, [&s](const Request &r) { return routes(s, r); });
  router.add("PUT", u"/api/cp/ai/routes/{}"_s, Access::account, [&s](const Request &r) { return setRoute(s, r); });
  router.add("GET", u"/api/cp/ai/usage"_s, Access::account, [&s](const Request &r) { return usage(s, r); });
  router.add("GET", u"/api/cp/ai/usage/recent"_s, Access::account, [&s](const Request &r) { return recent(s, r); });
}

} // namespace kavrel::standin
