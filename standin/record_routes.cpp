// Generic school records: rows {id, data} kept per record kind.
#include "list_query.h"
#include "routes.h"

#include <QDateTime>
#include <QRegularExpression>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Answers the kind unchanged when it passes: a first letter or digit, then up to 63 more
// characters. "late-early" passes, while "Events" and "-late" end in a 422. Each handler below
// calls it before its first query.
QString checkedKind(const QString &kind) {
  static const QRegularExpression allowed(u"^[a-z0-9][a-z0-9_-]{0,63}$"_s);
  if (!allowed.match(kind).hasMatch())
    invalid(422, u"A record kind uses lower-case letters, digits, '-' and '_' only."_s, u"invalid_kind"_s);
  return kind;
}

// Answers a reference, not a copy, so it must not be kept beyond the request. An empty object
// passes; null, a list or a missing "data" is a 422.
const Json &dataOf(const Request &r) {
  const Json &body = requiredObject(r.body);
  const auto data = body.find("data");
  if (data == body.end() || !data->is_object())
    invalid(422, u"data must be an object."_s, u"missing_field"_s, Json{{"field", "data"}});
  return *data;
}

// Reads the columns by position, so every SELECT handed to it must keep the order id, data,
// created_at, updated_at, and the query must already stand on a row.
Json rowJson(QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  row["data"] = jsonColumn(q.value(1));
  row["created_at"] = str(q.value(2).toString());
  row["updated_at"] = str(q.value(3).toString());
  return row;
}

// School and kind are matched along with the id, so a record of another school or kind gives the
// same 404 as an unknown id.
Json readRow(Service &s, const QString &school, const QString &kind, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT id, data, created_at, updated_at FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s,
                         {school, kind, id});
  if (!q.next()) fail(404, u"Record not found."_s);
  return rowJson(q);
}

// UTC text of a fixed width sorts in time order, which the ORDER BY created_at in list relies on.
QString stamp() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

Reply list(Service &s, const Request &r) {
  const QString kind = checkedKind(r.params[0]);
  // rows made in the same millisecond keep the order they were added in, not their random ids'
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM records WHERE school_id = ? AND kind = ?"_s,
                          u"SELECT id, data, created_at, updated_at FROM records WHERE school_id = ? AND kind = ? "
                          "ORDER BY created_at, rowid LIMIT ? OFFSET ?"_s,
                          {*r.who().schoolId, kind}},
                         rowJson)};
}

Reply one(Service &s, const Request &r) {
  return {200, readRow(s, *r.who().schoolId, checkedKind(r.params[0]), r.params[1])};
}

Reply create(Service &s, const Request &r) {
  const QString kind = checkedKind(r.params[0]);
  const Json &data = dataOf(r);
  const QString id = newId();
  // Taken once, so both stamps of a new record are equal.
  const QString now = stamp();
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, *r.who().schoolId, kind, jsonText(data), now, now});
  return {201, readRow(s, *r.who().schoolId, kind, id)};
}

Reply update(Service &s, const Request &r) {
  const QString kind = checkedKind(r.params[0]);
  const QString school = *r.who().schoolId;
  const Json &patch = dataOf(r);
  // Reading, merging and writing run as one unit, so a change saved in between is not overwritten
  // with older members.
  return s.db.atomically([&] {
    // An unknown id ends here with a 404, before anything is written. The merge then follows JSON
    // Merge Patch: {"a":1,"b":2} patched with {"b":null,"c":3} becomes {"a":1,"c":3}. Nested
    // objects merge the same way, but a list is replaced whole.
    Json row = readRow(s, school, kind, r.params[1]);
    // members not sent keep their values; a member sent as null is removed
    row["data"].merge_patch(patch);
    s.db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE school_id = ? AND kind = ? AND id = ?"_s,
             {jsonText(row["data"]), stamp(), school, kind, r.params[1]});
    return Reply{200, readRow(s, school, kind, r.params[1])};
  });
}

Reply remove(Service &s, const Request &r) {
  const QString kind = checkedKind(r.params[0]);
  QSqlQuery q = s.db.run(u"DELETE FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s,
                         {*r.who().schoolId, kind, r.params[1]});
  // The count of deleted rows stands in for a lookup beforehand, so deleting the same record twice
  // gives 404 the second time.
  if (q.numRowsAffected() < 1) fail(404, u"Record not found."_s);
  return {200, Json{{"deleted", true}, {"id", str(r.params[1])}}};
}

} // namespace

void addRecordRoutes(Router &router, Service &s) {
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &)) {
    // The handler keeps a reference to the service, which must outlive the router; fn is copied
    // because it is gone once `on` returns.
    router.add(method, QString::fromLatin1(path), Access::school, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/erp/records/{}", list);
  on("POST", "/api/erp/records/{}", create);
  on("GET", "/api/erp/records/{}/{}", one);
  on("PATCH", "/api/erp/records/{}/{}", update);
  on("DELETE", "/api/erp/records/{}/{}", remove);
}

} // namespace kavrel::standin
