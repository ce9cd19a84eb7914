// A school's announcements as staff post, edit, pin and delete them: audience, the day they go
// out and the day they end (the list itself is served with the home figures).
#include "home/bell.h"
#include "home/home_figures.h"
#include "service/routes.h"

#include <QDate>
#include <QDateTime>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Gives the current UTC time as ISO text with milliseconds.
QString stamp() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

bool hasColumn(Db &db, const QString &column) {
  QSqlQuery q = db.run(u"PRAGMA table_info(home_notices)"_s);
  while (q.next())
    if (q.value(1).toString() == column) return true;
  return false;
}

// SQLite's ADD COLUMN fails on a column that already exists, so each one is looked up first and a
// second start changes nothing. Rows already in the table read NULL in the new columns.
void ensureColumns(Db &db) {
  for (const QString column : {u"audience_value"_s, u"starts_on"_s, u"ends_on"_s, u"created_by"_s})
    if (!hasColumn(db, column)) db.run(u"ALTER TABLE home_notices ADD COLUMN "_s + column + u" TEXT"_s);
}

// One queued and one ended announcement beside the ones already out, so every phase has rows.
void seedPhases(Db &db) {
  // One notice with a start or end day, in any school, is enough to skip the seeding for all of
  // them.
  if (db.scalar(u"SELECT 1 FROM home_notices WHERE starts_on IS NOT NULL OR ends_on IS NOT NULL"_s).isValid()) return;
  QSqlQuery schools = db.run(u"SELECT DISTINCT school_id FROM home_notices"_s);
  // The ids are gathered before the first insert, so the loop below doesn't add rows to the table
  // while a query is still reading it. A school with no notices isn't in the list and gets no
  // samples.
  QStringList ids;
  while (schools.next()) ids << schools.value(0).toString();
  const QDate today = QDate::currentDate();
  // Counts from today: if today is the 10th of a 31-day month, day(5) is the 15th and day(19) the
  // 29th.
  const auto day = [&](int offset) { return today.addDays(offset).toString(u"yyyy-MM-dd"_s); };
  for (const QString &school : ids) {
    db.run(u"INSERT INTO home_notices (id, school_id, title, body_text, created_at, is_pinned, audience_type, "
           "audience_value, starts_on, ends_on) VALUES (?, ?, ?, ?, ?, 0, 'role', 'student', ?, ?)"_s,
           {newId(), school, u"Sports day registrations"_s,
            u"Registrations for the inter-house sports day open at the games room. Each student may enter two events."_s,
            stamp(), day(5), day(19)});
    // The ended sample: created and started 30 days ago, with its last day nine days back.
    db.run(u"INSERT INTO home_notices (id, school_id, title, body_text, created_at, is_pinned, audience_type, "
           "audience_value, starts_on, ends_on) VALUES (?, ?, ?, ?, ?, 0, 'role', 'parent', ?, ?)"_s,
           {newId(), school, u"Fee counter hours"_s,
            u"The fee counter stayed open until 6 pm on the last three days of the fee week."_s,
            QDateTime::currentDateTimeUtc().addDays(-30).toString(Qt::ISODateWithMs), day(-30), day(-9)});
    // This one has no days at all, so it doesn't count for the check at the top; the two dated
    // samples do.
    db.run(u"INSERT INTO home_notices (id, school_id, title, body_text, created_at, is_pinned, audience_type, "
           "audience_value, starts_on, ends_on) VALUES (?, ?, ?, ?, ?, 0, 'role', 'staff', NULL, NULL)"_s,
           {newId(), school, u"Staff meeting on Friday"_s,
            u"All teaching staff meet in the conference room at 3:30 pm to plan the term's assessments."_s,
            QDateTime::currentDateTimeUtc().addDays(-2).toString(Qt::ISODateWithMs)});
  }
}

// A missing key and an explicit null both come back as no day. A value that isn't a string is
// turned into empty text, which fails the date parse and is refused just like an impossible day
// such as 30 February.
std::optional<QString> dayOf(const Json &body, const char *key) {
  const auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  const QString text = it->is_string() ? qstr(it->get<std::string>()).trimmed() : QString();
  if (!QDate::fromString(text, u"yyyy-MM-dd"_s).isValid())
    invalid(422, QString::fromLatin1(key) + u" must be a day (yyyy-MM-dd)."_s, u"invalid_field"_s, Json{{"field", key}});
  return text;
}

struct Audience {
  QString type;
  QVariant value;
};

// Without an audience_type the notice goes to the whole school, and any audience_value sent along
// is dropped. For a role the value must be one of the three accepted words; a missing one becomes
// empty text and is refused.
Audience audienceOf(const Json &body) {
  const QString type = optionalText(body, "audience_type").value_or(u"school"_s);
  if (type == u"school") return {type, QVariant()};
  if (type != u"role") invalid(422, u"audience_type is school or role."_s, u"invalid_field"_s, Json{{"field", "audience_type"}});
  const QString value = optionalText(body, "audience_value").value_or(QString());
  if (value != u"student" && value != u"parent" && value != u"staff")
    invalid(422, u"audience_value is student, parent or staff."_s, u"invalid_field"_s, Json{{"field", "audience_value"}});
  return {type, value};
}

// Reads the notice back from the table, so create and update answer with what was stored rather
// than what was sent. The school is part of the lookup, and an id from another school gives the
// same 404 as an unknown one.
Json rowOf(Service &s, const QString &school, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT id, title, body_text, created_at, is_pinned, audience_type, audience_value, starts_on, "
                         "ends_on FROM home_notices WHERE school_id = ? AND id = ?"_s,
                         {school, id});
  if (!q.next()) fail(404, u"Announcement not found."_s);
  // Keeps NULL as JSON null; toString alone would turn it into empty text, and an open-ended
  // notice would no longer look different from one with a blank day.
  const auto text = [&q](int i) { return q.value(i).isNull() ? Json() : Json(str(q.value(i).toString())); };
  return Json{{"id", str(q.value(0).toString())}, {"title", str(q.value(1).toString())},
              {"body_text", str(q.value(2).toString())}, {"created_at", str(q.value(3).toString())},
              {"is_pinned", q.value(4).toInt() != 0}, {"audience_type", str(q.value(5).toString())},
              {"audience_value", text(6)}, {"starts_on", text(7)}, {"ends_on", text(8)}};
}

// An empty QVariant binds as SQL NULL, which is how "no day" is stored.
QVariant dayValue(const std::optional<QString> &d) { return d ? QVariant(*d) : QVariant(); }

// Staff change only the notices their own list shows them; one kept from them is not there for them.
void requireShown(Service &s, const Request &r, const QString &school, const QString &id) {
  // The reach is an SQL condition with its own binds, placed after the school and id, so its
  // values must follow theirs. AND binds tighter than OR, so a condition containing OR has to
  // bring its own parentheses.
  const home::NoticeReach reach = home::noticeReach(s, r.who());
  if (!s.db.scalar(u"SELECT 1 FROM home_notices WHERE school_id = ? AND id = ? AND "_s + reach.where,
                   QVariantList{school, id} + reach.binds)
           .isValid())
    fail(404, u"Announcement not found."_s);
}

Reply create(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString title = optionalText(body, "title").value_or(QString()).trimmed();
  const QString text = optionalText(body, "body").value_or(QString()).trimmed();
  if (title.isEmpty() || text.isEmpty())
    invalid(422, u"An announcement needs a title and a body."_s, u"missing_field"_s, Json{{"field", "title"}});
  // The audience is checked before the insert, and the days while its arguments are being built,
  // so a refused field leaves no row behind.
  const Audience audience = audienceOf(body);
  const QString id = newId();
  // the one who posts it keeps it on their own list, whoever it is displayed to
  s.db.run(u"INSERT INTO home_notices (id, school_id, title, body_text, created_at, is_pinned, audience_type, "
           "audience_value, starts_on, ends_on, created_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
           {id, school, title, text, stamp(), body.value("is_pinned", Json(false)) == Json(true) ? 1 : 0, audience.type,
            audience.value, dayValue(dayOf(body, "starts_on")), dayValue(dayOf(body, "ends_on")), r.who().userId});
  return {201, rowOf(s, school, id)};
}

// A partial edit: each key present in the body gets its own UPDATE, and an absent key leaves its
// column alone. Those statements match on id only, so requireShown has to run first to tie the id
// to the caller's school.
Reply update(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const QString id = r.params[0];
  requireShown(s, r, school, id);
  const Json &body = requiredObject(r.body);
  if (body.contains("is_pinned"))
    s.db.run(u"UPDATE home_notices SET is_pinned = ? WHERE id = ?"_s, {body["is_pinned"] == Json(true) ? 1 : 0, id});
  if (body.contains("title")) {
    const QString title = optionalText(body, "title").value_or(QString()).trimmed();
    // The length is taken after trimming, so " A " counts as one character and is refused.
    if (title.size() < 2) invalid(422, u"Give it a title."_s, u"invalid_field"_s, Json{{"field", "title"}});
    s.db.run(u"UPDATE home_notices SET title = ? WHERE id = ?"_s, {title, id});
  }
  if (body.contains("body"))
    s.db.run(u"UPDATE home_notices SET body_text = ? WHERE id = ?"_s, {optionalText(body, "body").value_or(QString()).trimmed(), id});
  if (body.contains("audience_type")) {
    // Type and value are written together, so moving from a role to the whole school also clears
    // the old role. An audience_value sent without audience_type changes nothing.
    const Audience audience = audienceOf(body);
    s.db.run(u"UPDATE home_notices SET audience_type = ?, audience_value = ? WHERE id = ?"_s, {audience.type, audience.value, id});
  }
  // Each name serves as both JSON key and column, and can be joined into the SQL because it comes
  // from this fixed pair. Sending null clears the day: {"ends_on": null} stores NULL.
  for (const char *key : {"starts_on", "ends_on"})
    if (body.contains(key))
      s.db.run(u"UPDATE home_notices SET "_s + QString::fromLatin1(key) + u" = ? WHERE id = ?"_s, {dayValue(dayOf(body, key)), id});
  return {200, rowOf(s, school, id)};
}

Reply remove(Service &s, const Request &r) {
  requireStaff(r.who());
  requireShown(s, r, *r.who().schoolId, r.params[0]);
  QSqlQuery q = s.db.run(u"DELETE FROM home_notices WHERE school_id = ? AND id = ?"_s, {*r.who().schoolId, r.params[0]});
  // Catches a notice that went away between the check above and the delete.
  if (q.numRowsAffected() < 1) fail(404, u"Announcement not found."_s);
  // a notice taken down is no longer there to open from a bell
  bell::withdraw(s.db, *r.who().schoolId, u"announcement"_s, r.params[0]);
  s.db.run(u"DELETE FROM home_notice_bells WHERE notice_id = ?"_s, {r.params[0]});
  return {200, Json{{"id", str(r.params[0])}, {"deleted", true}}};
}

} // namespace

// The columns must exist before seeding, which filters on starts_on and ends_on, and before create
// can write created_by.
void addAnnouncementRoutes(Router &router, Service &s) {
  ensureColumns(s.db);
  seedPhases(s.db);
  // Each handler keeps a reference to the service, not a copy, so the service must outlive the
  // router's use of these routes.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &)) {
    router.add(method, QString::fromLatin1(path), Access::school, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("POST", "/api/comm/announcements", create);
  // The {} segment reaches the handler as params[0], the notice id.
  on("PATCH", "/api/comm/announcements/{}", update);
  on("DELETE", "/api/comm/announcements/{}", remove);
}

} // namespace kavrel::standin
