// The office's holiday list: adding, changing and removing the days the school is closed.
#include "service/list_query.h"
#include "service/routes.h"

#include <QDate>
#include <QSqlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// holidayIn falls back to Public Holiday when no type is sent, so that entry must stay in the
// list.
const QStringList holidayTypes{u"Public Holiday"_s, u"Restricted"_s, u"School Function"_s, u"Vacation"_s};

QString dayOf(const Json &body, const char *key) {
  const QString text = requiredText(body, key).trimmed();
  // ISO parsing also accepts text that goes on after the date, such as a time. The length check
  // holds it to ten characters, which the text comparison in holidayIn relies on.
  if (!QDate::fromString(text, Qt::ISODate).isValid() || text.size() != 10)
    invalid(422, QString::fromLatin1(key) + u" must be a date written yyyy-MM-dd."_s, u"invalid_field"_s,
            Json{{"field", key}});
  return text;
}

struct HolidayIn {
  QString name, date, endDate, type, description;
};

// Reads a complete holiday for both creating and updating. Any failed check ends the request
// before something is written.
HolidayIn holidayIn(const Json &body) {
  requiredObject(body);
  HolidayIn h;
  h.name = requiredText(body, "name").trimmed();
  if (h.name.isEmpty()) invalid(422, u"name is required."_s, u"missing_field"_s, Json{{"field", "name"}});
  h.date = dayOf(body, "date");
  // A missing or null end_date makes a one-day holiday that ends on its own date.
  h.endDate = body.contains("end_date") && !body["end_date"].is_null() ? dayOf(body, "end_date") : h.date;
  // Comparing text is enough because year, month and day have fixed widths and stand in that
  // order: "2026-09-30" sorts before "2026-10-02".
  if (h.endDate < h.date)
    invalid(422, u"end_date cannot be before date."_s, u"invalid_field"_s, Json{{"field", "end_date"}});
  h.type = optionalText(body, "type").value_or(u"Public Holiday"_s);
  if (!holidayTypes.contains(h.type)) invalid(422, u"Unknown holiday type."_s, u"invalid_field"_s, Json{{"field", "type"}});
  h.description = optionalText(body, "description").value_or(QString()).trimmed();
  return h;
}

Json holidayJson(Service &s, const QString &school, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT "_s + holidayColumns + u" FROM holidays WHERE school_id = ? AND id = ?"_s, {school, id});
  if (!q.next()) fail(404, u"Holiday not found."_s);
  return holidayOf(q);
}

// Needed before an UPDATE or DELETE, which would match no row for an unknown id and still count as
// done. A holiday of another school is reported as not found.
void requireHoliday(Service &s, const QString &school, const QString &id) {
  if (!s.db.scalar(u"SELECT 1 FROM holidays WHERE school_id = ? AND id = ?"_s, {school, id}).isValid())
    fail(404, u"Holiday not found."_s);
}

Reply createHoliday(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const HolidayIn h = holidayIn(r.body);
  const QString id = newId();
  // Puts the new holiday at the end of the list whatever its date: after a highest order of 14 it
  // gets 15, and the first one of a school gets 1.
  const qint64 order = s.db.scalar(u"SELECT COALESCE(MAX(sort_order), 0) + 1 FROM holidays WHERE school_id = ?"_s, {school})
                           .toLongLong();
  s.db.run(u"INSERT INTO holidays (school_id, date, end_date, name, sort_order, id, type, description) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
           {school, h.date, h.endDate, h.name, order, id, h.type, h.description});
  return {201, holidayJson(s, school, id)};
}

Reply updateHoliday(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  requireHoliday(s, school, r.params[0]);
  // The body replaces the whole holiday, it is not merged: name and date must be sent again, and
  // leaving out type, description or end_date resets them to their defaults. The sort order is
  // kept.
  const HolidayIn h = holidayIn(r.body);
  s.db.run(u"UPDATE holidays SET name = ?, date = ?, end_date = ?, type = ?, description = ? WHERE school_id = ? AND id = ?"_s,
           {h.name, h.date, h.endDate, h.type, h.description, school, r.params[0]});
  return {200, holidayJson(s, school, r.params[0])};
}

Reply deleteHoliday(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  requireHoliday(s, school, r.params[0]);
  s.db.run(u"DELETE FROM holidays WHERE school_id = ? AND id = ?"_s, {school, r.params[0]});
  return {200, Json{{"deleted", true}}};
}

} // namespace

// holidayOf reads these by position, so a change in their order or number has to be made in both
// places.
const QString holidayColumns = u"id, name, date, end_date, type, description"_s;

Json holidayOf(const QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = textOrNull(q.value(0));
  row["name"] = str(q.value(1).toString());
  row["date"] = str(q.value(2).toString());
  row["end_date"] = textOrNull(q.value(3));
  row["type"] = textOrNull(q.value(4));
  row["description"] = textOrNull(q.value(5));
  return row;
}

// Follows sort_order, the order of entry, and not the dates.
Json schoolHolidays(Service &s, const QString &school) {
  Json rows = Json::array();
  QSqlQuery q = s.db.run(u"SELECT "_s + holidayColumns + u" FROM holidays WHERE school_id = ? ORDER BY sort_order"_s, {school});
  while (q.next()) rows.push_back(holidayOf(q));
  return rows;
}

void addCalendarRoutes(Router &router, Service &s) {
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &)) {
    // fn is captured by value because it is a parameter of this lambda and is gone when the call
    // returns; s is a reference to the service, which must outlive the router.
    router.add(method, QString::fromLatin1(path), Access::school, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("POST", "/api/erp/holidays", createHoliday);
  on("PATCH", "/api/erp/holidays/{}", updateHoliday);
  on("DELETE", "/api/erp/holidays/{}", deleteHoliday);
}

} // namespace kavrel::standin
