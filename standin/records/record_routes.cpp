// Generic school records: rows {id, data} kept per record kind.
#include "fees/fee_structure_records.h"
#include "service/list_query.h"
#include "service/routes.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

QString checkedKind(const QString &kind) {
  static const QRegularExpression allowed(u"^[a-z0-9][a-z0-9_-]{0,63}$"_s);
  if (!allowed.match(kind).hasMatch())
    invalid(422, u"A record kind uses lower-case letters, digits, '-' and '_' only."_s, u"invalid_kind"_s);
  return kind;
}

Json rowJson(QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  row["data"] = jsonColumn(q.value(1));
  row["created_at"] = str(q.value(2).toString());
  row["updated_at"] = str(q.value(3).toString());
  return row;
}

Json readRow(Service &s, const QString &school, const QString &kind, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT id, data, created_at, updated_at FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s,
                         {school, kind, id});
  if (!q.next()) fail(404, u"Record not found."_s);
  return rowJson(q);
}

QString stampRecord() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// The school of the token; the platform's own support desk for a platform administrator who
// holds none (the tickets schools raise with the platform).
QString scopeOf(Service &s, const Request &r, const QString &kind) {
  if (r.who().schoolId) return *r.who().schoolId;
  if (kind == u"support-ticket" &&
      s.db.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {r.who().userId}).toInt() != 0)
    return u"platform"_s;
  fail(403, u"Choose a school first."_s);
}

Reply list(Service &s, const Request &r) {
  const QString kind = checkedKind(r.params[0]);
  if (kind == QLatin1String(fee_structure_records::kind)) return fee_structure_records::list(s, r);
  // rows made in the same millisecond keep the order they were added in, not their random ids'
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM records WHERE school_id = ? AND kind = ?"_s,
                          u"SELECT id, data, created_at, updated_at FROM records WHERE school_id = ? AND kind = ? "
                          "ORDER BY created_at, rowid LIMIT ? OFFSET ?"_s,
                          {scopeOf(s, r, kind), kind}},
                         rowJson)};
}

Reply one(Service &s, const Request &r) {
  const QString kind = checkedKind(r.params[0]);
  if (kind == QLatin1String(fee_structure_records::kind)) return fee_structure_records::one(s, r);
  return {200, readRow(s, scopeOf(s, r, kind), kind, r.params[1])};
}

Reply create(Service &s, const Request &r) {
  const QString kind = checkedKind(r.params[0]);
  if (kind == QLatin1String(fee_structure_records::kind)) return fee_structure_records::create(s, r);
  const QString school = scopeOf(s, r, kind);
  const Json &data = requiredData(r.body);
  const QString id = newId();
  const QString now = stampRecord();
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, school, kind, jsonText(data), now, now});
  return {201, readRow(s, school, kind, id)};
}

Reply update(Service &s, const Request &r) {
  const QString kind = checkedKind(r.params[0]);
  if (kind == QLatin1String(fee_structure_records::kind)) return fee_structure_records::update(s, r);
  const QString school = scopeOf(s, r, kind);
  const Json &patch = requiredData(r.body);
  return s.db.atomically([&] {
    Json row = readRow(s, school, kind, r.params[1]);
    // members not sent keep their values; a member sent as null is removed
    row["data"].merge_patch(patch);
    s.db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE school_id = ? AND kind = ? AND id = ?"_s,
             {jsonText(row["data"]), stampRecord(), school, kind, r.params[1]});
    return Reply{200, readRow(s, school, kind, r.params[1])};
  });
}

Reply remove(Service &s, const Request &r) {
  const QString kind = checkedKind(r.params[0]);
  if (kind == QLatin1String(fee_structure_records::kind)) return fee_structure_records::remove(s, r);
  QSqlQuery q = s.db.run(u"DELETE FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s,
                         {scopeOf(s, r, kind), kind, r.params[1]});
  if (q.numRowsAffected() < 1) fail(404, u"Record not found."_s);
  return {200, Json{{"deleted", true}, {"id", str(r.params[1])}}};
}

// Tickets the demo schools raised with the platform, in their several states.
void seedSupportDesk(Db &db) {
  if (db.scalar(u"SELECT 1 FROM records WHERE school_id = 'platform' AND kind = 'support-ticket'"_s).isValid()) return;
  struct Ticket {
    const char *subject, *school, *raisedBy, *category, *priority, *status, *details;
    int daysAgo;
  };
  const Ticket tickets[] = {
      {"Report cards show last term's attendance", "Green Valley Public School", "Anita Rao", "Bug", "High", "In progress",
       "The Term 2 report cards print the attendance of Term 1 for every class.", 2},
      {"How do we add a second section to Class 6?", "Sunrise Academy", "Vikram Sethi", "How do I", "Normal", "Open",
       "We admitted 30 more students and need a Class 6 B.", 1},
      {"Fee receipts missing the GST number", "Hill View School", "Karan Bhatia", "Billing", "Urgent", "Waiting on school",
       "Parents asked for the school's GST number on every receipt.", 5},
      {"Import of last year's marks", "St. Xavier's High School", "Joseph D'Souza", "Data", "Normal", "Resolved",
       "Please bring in the 2024-25 marks from our old software's export.", 12},
      {"Bus tracking for the parent app", "Riverside Convent School", "Sister Mary Thomas", "Feature request", "Low",
       "Closed", "Parents would like to see the school bus on a map.", 30},
  };
  for (const Ticket &t : tickets) {
    const QDateTime at = QDateTime::currentDateTimeUtc().addDays(-t.daysAgo);
    const QString when = at.toString(Qt::ISODateWithMs);
    // as the desk's form writes it: "05 Mar, 2026 14:07"
    const QString shown = QLocale::c().toString(at.toLocalTime(), u"dd MMM, yyyy HH:mm"_s);
    const Json data{{"subject", t.subject}, {"school", t.school}, {"raisedBy", t.raisedBy}, {"category", t.category},
                    {"priority", t.priority}, {"status", t.status}, {"details", t.details},
                    {"raisedOn", str(shown)}};
    db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, 'platform', 'support-ticket', ?, ?, ?)"_s,
           {newId(), jsonText(data), when, when});
  }
}

} // namespace

void addRecordRoutes(Router &router, Service &s) {
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &)) {
    // the platform's support desk is read without a school; every other kind needs one
    // every member reaches the engine; each kind keeps who reads and changes what
    router.add(method, QString::fromLatin1(path), Rule{Access::account, Roles::members}, [&s, fn](const Request &r) { return fn(s, r); });
  };
  seedSupportDesk(s.db);
  on("GET", "/api/erp/records/{}", list);
  on("POST", "/api/erp/records/{}", create);
  on("GET", "/api/erp/records/{}/{}", one);
  on("PATCH", "/api/erp/records/{}/{}", update);
  on("DELETE", "/api/erp/records/{}/{}", remove);
}

} // namespace kavrel::standin
