// The control plane's servers: where each school runs, their keys (issued once, the last four
// characters kept), status, answer checks and school syncs.
#include "service/routes.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// The flag is read from the users table on each call, not from the request's claims, so a change
// to it counts from the next request. A NULL flag reads as 0 and is refused.
void requirePlatformAdmin(Service &s, const Request &r) {
  if (s.db.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {r.who().userId}).toInt() == 0)
    fail(403, u"Only platform administrators manage servers."_s);
}

// UTC text to the second; `ago` writes the same form, so seeded and later times compare alike as
// text.
QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }
QString ago(qint64 seconds) { return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODate); }

// An existing table is left as it stands, so a column added here does not reach a database that
// already has the table. `seed` inserts by position and depends on this column order.
void ensureTable(Db &db) {
  db.run(u"CREATE TABLE IF NOT EXISTS cp_deployments (id TEXT PRIMARY KEY, code TEXT NOT NULL UNIQUE, name TEXT, "
         "kind TEXT NOT NULL, region TEXT, status TEXT NOT NULL, is_primary INTEGER NOT NULL DEFAULT 0, "
         "schools INTEGER NOT NULL DEFAULT 0, api_url TEXT NOT NULL, portal_domain TEXT, secret_last4 TEXT, "
         "last_seen_at TEXT, health TEXT, sort INTEGER NOT NULL)"_s);
}

// `sync` filters schools by the same condition when it fills cp_schools; change the two together
// or its counts drift apart.
qint64 liveSchools(Db &db) { return db.scalar(u"SELECT COUNT(*) FROM schools WHERE status <> 'archived'"_s).toLongLong(); }

void seed(Db &db) {
  // Seeds only an empty table, so a restart neither duplicates the rows nor undoes changes to
  // them.
  if (db.scalar(u"SELECT COUNT(*) FROM cp_deployments"_s).toInt() > 0) return;
  const QString ok = u"{\"ok\":true,\"error\":null}"_s;
  // The bound values fill schools, last_seen_at and health, in that order.
  db.run(u"INSERT INTO cp_deployments VALUES ('dep-main', 'main', 'Main server', 'shared', 'ap-south-1', 'active', 1, ?, "
         "'http://127.0.0.1:8000', 'kavrel.example', '7f3a', ?, ?, 1)"_s,
         {liveSchools(db), ago(5 * 60), ok});
  db.run(u"INSERT INTO cp_deployments VALUES ('dep-mumbai-2', 'mumbai-2', 'Mumbai shared 2', 'shared', 'ap-south-1', "
         "'draining', 0, 3, 'http://10.0.4.12:8000', 'mumbai2.kavrel.example', 'c91e', ?, ?, 2)"_s,
         {ago(2 * 3600), ok});
  db.run(u"INSERT INTO cp_deployments VALUES ('dep-riverside', 'riverside', 'Riverside Convent', 'dedicated', NULL, "
         "'active', 0, 1, 'https://erp.riverside.example', NULL, NULL, ?, ?, 3)"_s,
         {ago(26 * 3600), u"{\"ok\":false,\"error\":\"Connection timed out after 10 s\"}"_s});
}

// `rowJson` reads these by index, so the order here and the numbers there must change together.
// sort is left out because it only orders the list.
const QString kColumns = u"id, code, name, kind, region, status, is_primary, schools, api_url, portal_domain, "
                         "secret_last4, last_seen_at, health"_s;

// Keeps NULL apart from empty text: NULL becomes JSON null, an empty string stays "".
Json orNull(const QVariant &v) { return v.isNull() ? Json() : Json(str(v.toString())); }

// The query must already stand on a row: callers call next() first.
Json rowJson(QSqlQuery &q) {
  Json d = Json::object();
  d["id"] = str(q.value(0).toString());
  d["code"] = str(q.value(1).toString());
  d["name"] = orNull(q.value(2));
  d["kind"] = str(q.value(3).toString());
  d["region"] = orNull(q.value(4));
  d["status"] = str(q.value(5).toString());
  d["is_primary"] = q.value(6).toInt() != 0;
  d["schools"] = q.value(7).toLongLong();
  d["api_url"] = str(q.value(8).toString());
  const QString domain = q.value(9).toString();
  Json portals = Json::object();
  if (!domain.isEmpty()) {
    for (const char *p : {"student", "staff", "parent"})
      portals[p] = str(u"https://"_s + QString::fromLatin1(p) + u"."_s + domain);
    // The principal's host is "app", not the role's name, hence outside the loop.
    portals["principal"] = str(u"https://app."_s + domain);
  }
  d["portal_urls"] = std::move(portals);
  d["secret_last4"] = orNull(q.value(10));
  d["last_seen_at"] = orNull(q.value(11));
  // Parsing runs with exceptions off, so malformed text gives a discarded value instead of a
  // throw. A server just added has NULL here and shows null.
  d["health"] = q.value(12).isNull() ? Json() : Json::parse(q.value(12).toString().toStdString(), nullptr, false);
  return d;
}

Json readRow(Service &s, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT "_s + kColumns + u" FROM cp_deployments WHERE id = ?"_s, {id});
  if (!q.next()) fail(404, u"No such server."_s);
  return rowJson(q);
}

// A new key: its whole text goes out once in the environment block; only its last four stay.
Json issued(Service &s, const QString &id) {
  QString secret;
  // The bound of 36 is the length of the alphabet; the two must change together.
  for (int i = 0; i < 40; ++i) secret += QChar(u"abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::system()->bounded(36)]);
  s.db.run(u"UPDATE cp_deployments SET secret_last4 = ? WHERE id = ?"_s, {secret.right(4), id});
  // Read after the update, so the row in the reply shows the last four of the key sent beside it.
  const Json row = readRow(s, id);
  const QString env = u"CELL_ID="_s + id + u"\nCELL_CODE="_s + qstr(row["code"].get<std::string>()) +
                      u"\nCELL_SECRET="_s + secret + u"\nCONTROL_PLANE_URL=http://127.0.0.1:8000\n"_s;
  return Json{{"deployment", row}, {"env", str(env)}};
}

Reply list(Service &s, const Request &r) {
  requirePlatformAdmin(s, r);
  // Only the primary's count is refreshed from the schools table; other servers show their stored
  // number.
  s.db.run(u"UPDATE cp_deployments SET schools = ? WHERE is_primary = 1"_s, {liveSchools(s.db)});
  QSqlQuery q = s.db.run(u"SELECT "_s + kColumns + u" FROM cp_deployments ORDER BY sort, code"_s);
  Json items = Json::array();
  while (q.next()) items.push_back(rowJson(q));
  return {200, Json{{"items", std::move(items)}}};
}

// A missing member and one that is not a string both come back empty, so a name of 5 is refused
// just as no name is.
QString trimmedText(const Json &body, const char *key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_string() ? qstr(it->get<std::string>()).trimmed() : QString();
}

Reply add(Service &s, const Request &r) {
  requirePlatformAdmin(s, r);
  const Json &body = requiredObject(r.body);
  // Lower-cased before the check, so "Pune-1" is accepted and stored as "pune-1".
  const QString code = trimmedText(body, "code").toLower();
  // One letter or digit, then 1 to 39 more characters, makes 2 to 40; a leading dash is refused.
  static const QRegularExpression codeShape(u"^[a-z0-9][a-z0-9-]{1,39}$"_s);
  if (!codeShape.match(code).hasMatch())
    invalid(422, u"The code is 2–40 lowercase letters, digits or dashes."_s, u"invalid_field"_s, Json{{"field", "code"}});
  // Asked first so that a duplicate gets a 409 with a sentence instead of running into the UNIQUE
  // constraint.
  if (s.db.scalar(u"SELECT 1 FROM cp_deployments WHERE code = ?"_s, {code}).isValid())
    fail(409, u"A server with the code \""_s + code + u"\" is already registered."_s);
  const QString name = trimmedText(body, "name");
  if (name.isEmpty()) invalid(422, u"A server needs a name."_s, u"invalid_field"_s, Json{{"field", "name"}});
  const QString url = trimmedText(body, "api_url");
  static const QRegularExpression scheme(u"^https?://"_s);
  if (!scheme.match(url).hasMatch())
    invalid(422, u"The backend address must start with http:// or https://"_s, u"invalid_field"_s, Json{{"field", "api_url"}});
  // Anything but exactly "dedicated", a missing kind included, is stored as shared.
  const QString kind = trimmedText(body, "kind") == u"dedicated" ? u"dedicated"_s : u"shared"_s;
  const QString region = trimmedText(body, "region");
  const QString domain = trimmedText(body, "portal_domain");
  const QString id = u"dep-"_s + code;
  // New servers go last: after the three seeded rows the next gets 4, and an empty table starts at
  // 1.
  const int sort = s.db.scalar(u"SELECT COALESCE(MAX(sort), 0) + 1 FROM cp_deployments"_s).toInt();
  // The key's last four, last_seen_at and health start as NULL; blank region and domain are stored
  // as NULL too.
  s.db.run(u"INSERT INTO cp_deployments (id, code, name, kind, region, status, is_primary, schools, api_url, "
           "portal_domain, sort) VALUES (?, ?, ?, ?, ?, 'active', 0, 0, ?, ?, ?)"_s,
           {id, code, name, kind, region.isEmpty() ? QVariant() : region, url, domain.isEmpty() ? QVariant() : domain, sort});
  // The row must exist by now, since `issued` updates it and reads it back.
  return {201, issued(s, id)};
}

Reply update(Service &s, const Request &r) {
  requirePlatformAdmin(s, r);
  // Called for its 404: an UPDATE on an unknown id would match no row and raise nothing.
  readRow(s, r.params[0]);
  const Json &body = requiredObject(r.body);
  // Only the status can change here; a body without it writes nothing and gets the current row
  // with 200.
  if (body.contains("status")) {
    const QString status = trimmedText(body, "status");
    if (status != u"active" && status != u"draining" && status != u"disabled")
      invalid(422, u"status is one of active, draining, disabled."_s, u"invalid_field"_s, Json{{"field", "status"}});
    s.db.run(u"UPDATE cp_deployments SET status = ? WHERE id = ?"_s, {status, r.params[0]});
  }
  return {200, readRow(s, r.params[0])};
}

Reply rotate(Service &s, const Request &r) {
  requirePlatformAdmin(s, r);
  const Json row = readRow(s, r.params[0]);
  // Refused before `issued` runs, so the primary's stored last four stay as they are.
  if (row["is_primary"] == Json(true)) fail(409, u"The primary server's key is its CELL_SECRET; change it there."_s);
  return {200, issued(s, r.params[0])};
}

// A dedicated server far away stays silent; every other one answers.
Reply check(Service &s, const Request &r) {
  requirePlatformAdmin(s, r);
  const Json row = readRow(s, r.params[0]);
  // The outcome comes from the stored address and status alone; no request is sent.
  const bool answers = row["api_url"].get<std::string>().find("riverside") == std::string::npos &&
                       row["status"] != Json("disabled");
  const Json health = answers ? Json{{"ok", true}, {"error", nullptr}}
                              : Json{{"ok", false}, {"error", row["status"] == Json("disabled")
                                                                  ? "The server is disabled."
                                                                  : "Connection timed out after 10 s"}};
  // A failed check leaves last_seen_at alone, so it still tells when the server last answered.
  if (answers)
    s.db.run(u"UPDATE cp_deployments SET last_seen_at = ?, health = ? WHERE id = ?"_s, {now(), qstr(health.dump()), r.params[0]});
  else
    s.db.run(u"UPDATE cp_deployments SET health = ? WHERE id = ?"_s, {qstr(health.dump()), r.params[0]});
  return {200, health};
}

Reply sync(Service &s, const Request &r) {
  requirePlatformAdmin(s, r);
  const Json row = readRow(s, r.params[0]);
  // Stops before any write, so a failed sync leaves health and last_seen_at as they were.
  if (row["api_url"].get<std::string>().find("riverside") != std::string::npos)
    fail(502, u"The server did not answer: Connection timed out after 10 s"_s);
  // A server that is not primary reports its stored count and 0 added.
  qint64 schools = row["schools"].get<qint64>();
  qint64 added = 0;
  if (row["is_primary"] == Json(true)) {
    // Schools already in cp_schools are ignored by the insert, so the difference of the two counts
    // is what was new: 5 before and 7 after gives 2 added.
    const qint64 before = s.db.scalar(u"SELECT COUNT(*) FROM cp_schools"_s).toLongLong();
    s.db.run(u"INSERT OR IGNORE INTO cp_schools (school_id, subscription_status) "
             "SELECT id, 'trialing' FROM schools WHERE status <> 'archived'"_s);
    added = s.db.scalar(u"SELECT COUNT(*) FROM cp_schools"_s).toLongLong() - before;
    schools = liveSchools(s.db);
  }
  s.db.run(u"UPDATE cp_deployments SET last_seen_at = ?, health = ? WHERE id = ?"_s,
           {now(), u"{\"ok\":true,\"error\":null}"_s, r.params[0]});
  return {200, Json{{"schools", schools}, {"added", added}, {"pushed", schools}}};
}

} // namespace

// The table must exist before `seed` counts and fills it, and the schools table too, as the main
// server's row takes its count from there.
void addServerRoutes(Router &router, Service &s) {
  ensurePlatformTables(s.db);
  ensureTable(s.db);
  seed(s.db);
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &)) {
    // The handler keeps a reference to the service, which must outlive the router. Access::account
    // does not stand in for the administrator check, which each handler makes first.
    router.add(method, QString::fromLatin1(path), Access::account, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/cp/deployments", list);
  on("POST", "/api/cp/deployments", add);
  on("PATCH", "/api/cp/deployments/{}", update);
  on("POST", "/api/cp/deployments/{}/rotate-key", rotate);
  on("POST", "/api/cp/deployments/{}/sync", sync);
  on("POST", "/api/cp/deployments/{}/check", check);
}

} // namespace kavrel::standin
