// The home pages' reads: analytics figures, today's attendance, notifications and notices,
// the audit trail, and the family's own records.
#include "college/college_desk.h"
#include "college/college_store.h"
#include "home/home_figures.h"
#include "service/list_query.h"
#include "service/routes.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Needs a caller whose claims hold a school id: the optional is dereferenced as it stands. The
// handlers below bind this value as the school in their SQL, which keeps one school's rows out of
// another's replies.
const QString &schoolHome(const Request &r) { return *r.who().schoolId; }

// Reads the "limit" argument: an absent one gives the fallback, while one that doesn't parse or
// lies out of range is refused instead of being clamped. With most = 100, "100" passes, while "0",
// "101" and "ten" each end in the 422. The code relies on invalid() not returning, since the bad
// value would otherwise reach the return below.
qint64 limitOf(const Request &r, qint64 fallback, qint64 most) {
  const std::optional<QString> text = r.arg(u"limit"_s);
  if (!text) return fallback;
  bool ok = false;
  const qint64 v = text->toLongLong(&ok);
  if (!ok || v < 1 || v > most)
    invalid(422, u"limit must be a whole number from 1 to "_s + QString::number(most) + u"."_s, u"invalid_query"_s,
            Json{{"field", "limit"}});
  return v;
}

// The staff on the roll now, teaching and not: a leaver is counted no more.
Reply staffSummary(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT designation FROM staff WHERE school_id = ? AND status = 'active'"_s, {schoolHome(r)});
  qint64 total = 0, teaching = 0;
  while (q.next()) ++total, teaching += teachingStaff(q.value(0).toString());
  // Non-teaching is the remainder, so the two parts add up to the total. Active staff designated
  // "Teacher", "HOD" and "Clerk" give teaching 2, non_teaching 1, total 3.
  return {200, Json{{"teaching", teaching}, {"non_teaching", total - teaching}, {"total", total}}};
}

// ---- notifications and notices --------------------------------------------------------

Reply notifications(Service &s, const Request &r) {
  // The limit is checked before the bell is rung, so a request with a bad limit is refused without
  // writing notifications.
  const qint64 limit = limitOf(r, 100, 100);
  // Ringing comes before the SELECT so that a notice which has just started is already in this
  // reply.
  home::ringDisplayedNotices(s, r.who());
  Json rows = Json::array();
  QSqlQuery q = s.db.run(u"SELECT id, title, body, kind, created_at, read_at, reference_id FROM home_notifications WHERE school_id = ? "
                         "AND user_id = ? ORDER BY created_at DESC LIMIT ?"_s,
                         {schoolHome(r), r.who().userId, limit});
  while (q.next())
    rows.push_back(Json{{"id", str(q.value(0).toString())},
                        {"title", str(q.value(1).toString())},
                        {"body", str(q.value(2).toString())},
                        {"kind", str(q.value(3).toString())},
                        {"created_at", str(q.value(4).toString())},
                        {"read_at", textOrNull(q.value(5))},
                        {"reference_id", textOrNull(q.value(6))}});
  return {200, Json{{"items", rows}}};
}

// The current time as UTC text in ISO form, to the whole second. The two handlers that mark
// notifications read store it in read_at.
QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

// Rings due notices first, as the list does. Without that the count could lag behind the list,
// which would show a notification the badge had not counted.
Reply unreadCount(Service &s, const Request &r) {
  home::ringDisplayedNotices(s, r.who());
  return {200, Json{{"unread", s.db.scalar(u"SELECT COUNT(*) FROM home_notifications WHERE school_id = ? AND user_id = ? "
                                           "AND read_at IS NULL"_s,
                                           {schoolHome(r), r.who().userId})
                                   .toLongLong()}}};
}

// Marks one notification read after checking that it belongs to this caller and school. The UPDATE
// relies on that check, as it selects by id alone.
Reply markRead(Service &s, const Request &r) {
  // only the caller's own notification; another user's id reads as unknown
  if (!s.db.scalar(u"SELECT 1 FROM home_notifications WHERE id = ? AND school_id = ? AND user_id = ?"_s,
                   {r.params[0], schoolHome(r), r.who().userId})
           .isValid())
    fail(404, u"Notification not found."_s);
  // COALESCE keeps the first reading time: a repeated request still answers read = true but leaves
  // the stored read_at unchanged.
  s.db.run(u"UPDATE home_notifications SET read_at = COALESCE(read_at, ?) WHERE id = ?"_s, {now(), r.params[0]});
  return {200, Json{{"id", str(r.params[0])}, {"read", true}}};
}

Reply markAllRead(Service &s, const Request &r) {
  // The read_at IS NULL test spares the times of notifications read earlier and keeps them out of
  // the count. With 5 notifications of which 2 are read, the reply is updated = 3, and an
  // immediate second call gives 0.
  QSqlQuery q = s.db.run(u"UPDATE home_notifications SET read_at = ? WHERE school_id = ? AND user_id = ? AND read_at IS NULL"_s,
                         {now(), schoolHome(r), r.who().userId});
  return {200, Json{{"updated", q.numRowsAffected()}}};
}

// Lists the notices within the reader's reach, a page at a time. The count and the page share one
// condition, so the total agrees with what paging can show.
Reply announcements(Service &s, const Request &r) {
  const home::NoticeReach reach = home::noticeReach(s, r.who());
  // The binds must follow the order of the placeholders: the school first, then those of
  // reach.where. LIMIT and OFFSET are absent here, so pagedRows has to supply them after these,
  // and they must stay last in the page's SQL.
  QVariantList binds{schoolHome(r)};
  binds << reach.binds;
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM home_notices WHERE school_id = ? AND "_s + reach.where,
                          u"SELECT id, title, body_text, created_at, is_pinned, audience_type, audience_value, "
                          "starts_on, ends_on FROM home_notices WHERE school_id = ? AND "_s + reach.where +
                              u" ORDER BY is_pinned DESC, created_at DESC LIMIT ? OFFSET ?"_s,
                          binds},
                         [](QSqlQuery &q) {
                           Json row = Json::object();
                           row["id"] = str(q.value(0).toString());
                           row["title"] = str(q.value(1).toString());
                           row["body_text"] = str(q.value(2).toString());
                           row["created_at"] = str(q.value(3).toString());
                           row["is_pinned"] = q.value(4).toInt() != 0;
                           row["audience_type"] = str(q.value(5).toString());
                           // These three columns may be NULL and then go out as JSON null, not as
                           // empty text. The indexes are positions in the SELECT above, so a
                           // column inserted there shifts them.
                           for (int i : {6, 7, 8})
                             row[i == 6 ? "audience_value" : i == 7 ? "starts_on" : "ends_on"] =
                                 q.value(i).isNull() ? Json() : Json(str(q.value(i).toString()));
                           return row;
                         })};
}

Reply auditEvents(Service &s, const Request &r) {
  // The route is registered with the default school rule, so the narrowing to staff happens here,
  // before anything is read.
  requireStaff(r.who());
  // Bound twice below: a null action makes "? IS NULL" true and lets all the school's events
  // through, while a given one must equal the row's action. Events with equal created_at are
  // ordered by rowid, highest first.
  const QVariant action = nullable(r.arg(u"action"_s));
  Json rows = Json::array();
  QSqlQuery q = s.db.run(u"SELECT id, action, summary, actor_email, created_at, entity_type, entity_id FROM home_audit WHERE school_id = ? "
                         "AND (? IS NULL OR action = ?) ORDER BY created_at DESC, rowid DESC"_s,
                         {schoolHome(r), action, action});
  while (q.next())
    rows.push_back(Json{{"id", str(q.value(0).toString())},
                        {"action", str(q.value(1).toString())},
                        {"summary", textOrNull(q.value(2))},
                        {"actor_email", textOrNull(q.value(3))},
                        {"created_at", str(q.value(4).toString())},
                        {"entity_type", textOrNull(q.value(5))},
                        {"entity_id", textOrNull(q.value(6))}});
  return {200, rows};
}

// ---- the family's own records -------------------------------------------------------------

Reply myStudentProfile(Service &s, const Request &r) {
  // The LEFT JOINs keep a student who has no section, or whose section has no class; those names
  // then come back NULL. The query must stay on its row to the end of the lookups, since value(11)
  // is read again for the class teacher.
  QSqlQuery q = s.db.run(u"SELECT st.id, st.admission_no, st.gender, st.date_of_birth, st.roll_no, st.status, st.profile, "
                         "c.name, se.name, st.first_name, st.last_name, st.section_id FROM students st "
                         "LEFT JOIN sections se ON se.id = st.section_id LEFT JOIN classes c ON c.id = se.class_id "
                         "WHERE st.school_id = ? AND st.user_id = ?"_s,
                         {schoolHome(r), r.who().userId});
  if (!q.next()) fail(404, u"No student record for this account."_s);
  const QString id = q.value(0).toString();
  const Json profile = jsonColumn(q.value(6));
  Json student = Json::object();
  student["id"] = str(id);
  student["admission_no"] = str(q.value(1).toString());
  student["first_name"] = str(q.value(9).toString());
  student["last_name"] = textOrNull(q.value(10));
  student["gender"] = textOrNull(q.value(2));
  student["date_of_birth"] = textOrNull(q.value(3));
  student["roll_no"] = textOrNull(q.value(4));
  student["status"] = str(q.value(5).toString());
  student["section_id"] = textOrNull(q.value(11));
  student["profile"] = profile;
  // NULL names become empty strings here, which the class label at the end tests for.
  QString className = q.value(7).toString(), sectionName = q.value(8).toString();
  // a college student's batch stands for the section, as every other read of the college tells it
  if (const auto placed = college::deskStudent(s.db, schoolHome(r), id)) {
    student["section_id"] = placed->value("section_id", Json());
    className = college::text(*placed, "class_name");
  }
  Json guardians = Json::array();
  // COALESCE is needed because joining text to NULL gives NULL in SQL, which would lose the whole
  // name of a guardian with no last name. The space left at the end is trimmed below.
  QSqlQuery g = s.db.run(u"SELECT g.first_name || ' ' || COALESCE(g.last_name, ''), g.relation, g.phone, g.is_primary FROM guardians g "
                         "JOIN student_guardians sg ON sg.guardian_id = g.id WHERE sg.student_id = ? ORDER BY "_s + guardianOrder(),
                         {id});
  while (g.next())
    guardians.push_back(Json{{"name", str(g.value(0).toString().trimmed())},
                             {"relation", str(g.value(1).toString())},
                             {"phone", textOrNull(g.value(2))},
                             {"is_primary", g.value(3).toInt() != 0}});
  // the class teacher her own section names; a section that names none has none
  const QVariant teacher = s.db.scalar(u"SELECT t.first_name || ' ' || COALESCE(t.last_name, '') FROM sections se "
                                       "JOIN staff t ON t.id = se.class_teacher_id AND t.school_id = se.school_id "
                                       "WHERE se.school_id = ? AND se.id = ?"_s,
                                       {schoolHome(r), q.value(11)});
  const QVariant year = s.db.scalar(u"SELECT name FROM academic_years WHERE school_id = ? AND is_current = 1"_s, {schoolHome(r)});
  const QVariant email = s.db.scalar(u"SELECT email FROM users WHERE id = ?"_s, {r.who().userId});
  Json reply = Json::object();
  reply["student"] = student;
  reply["guardians"] = guardians;
  // Phone comes from the student's profile JSON, not from a column. value() needs that profile to
  // be an object; a missing key gives null.
  reply["phone"] = profile.value("phone", Json(nullptr));
  reply["email"] = textOrNull(email);
  reply["class_name"] = str(className);
  reply["section_name"] = str(sectionName);
  reply["academic_year"] = textOrNull(year);
  // An invalid QVariant means no teacher row matched, which is told as null and not as an empty
  // name.
  reply["class_teacher"] = teacher.isValid() ? Json(str(teacher.toString().trimmed())) : Json(nullptr);
  // Class "Grade 5" with section "B" gives "Grade 5 · Section B"; with no section name the label
  // is just "Grade 5".
  reply["class_label"] = str(sectionName.isEmpty() ? className : className + u" · Section "_s + sectionName);
  return {200, reply};
}

// The students linked to a guardian account, by admission number. DISTINCT matters because one
// account may match a student through several guardian rows or links, and the child should still
// be listed once. The rows are shaped by studentBasics, so the SELECT must keep fitting what it
// reads.
Json childrenOf(Service &s, const QString &schoolId, const QString &guardianUser) {
  Json rows = Json::array();
  QSqlQuery q = s.db.run(u"SELECT DISTINCT st.id, st.admission_no, st.first_name, st.last_name, st.gender, st.date_of_birth, "
                         "st.roll_no, st.section_id, st.status, st.user_id, st.profile FROM students st "
                         "JOIN student_guardians sg ON sg.student_id = st.id JOIN guardians g ON g.id = sg.guardian_id "
                         "WHERE st.school_id = ? AND g.user_id = ? ORDER BY st.admission_no"_s,
                         {schoolId, guardianUser});
  while (q.next()) {
    Json row = studentBasics(q);
    rows.push_back(row);
  }
  return rows;
}

Reply myGuardian(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT id, first_name, last_name, email, phone, relation FROM guardians WHERE school_id = ? "
                         "AND user_id = ?"_s,
                         {schoolHome(r), r.who().userId});
  if (!q.next()) fail(404, u"No guardian record for this account."_s);
  Json children = Json::array();
  // Children are found by the account, not by the guardian row read above, so a child linked
  // through another guardian row of the same account is included.
  for (const Json &c : childrenOf(s, schoolHome(r), r.who().userId)) {
    // A null last name must be tested first, since get<std::string>() throws on JSON null. The
    // name is then the first name plus a space, which trimmed() removes.
    const QString last = c["last_name"].is_string() ? qstr(c["last_name"].get<std::string>()) : QString();
    children.push_back(Json{{"id", c["id"]},
                            {"name", str(QString(qstr(c["first_name"].get<std::string>()) + u" "_s + last).trimmed())},
                            {"admission_no", c["admission_no"]}});
  }
  return {200, Json{{"id", str(q.value(0).toString())},
                    {"first_name", str(q.value(1).toString())},
                    {"last_name", textOrNull(q.value(2))},
                    {"email", textOrNull(q.value(3))},
                    {"phone", textOrNull(q.value(4))},
                    {"relation", str(q.value(5).toString())},
                    {"children", children}}};
}


} // namespace

// The pattern is unanchored and ignores case, so a designation counts when it contains one of the
// words anywhere: "Vice Principal" and "SENIOR LECTURER" match, "Accountant" does not. The
// expression is static, so it is built once.
bool teachingStaff(const QString &designation) {
  static const QRegularExpression pattern(u"teacher|faculty|hod|principal|professor|lecturer"_s, QRegularExpression::CaseInsensitiveOption);
  return pattern.match(designation).hasMatch();
}

// Sets up the home tables before adding the routes, whose handlers query them. The handlers keep a
// reference to s, so the service must outlive the router.
void addHomeRoutes(Router &router, Service &s) {
  home::ensureHomeData(s.db);
  // Adapts a plain handler function to the router. fn is captured by value because it is a
  // parameter that ends with this call, while the route lives on. A route that names no rule gets
  // Access::school.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  // The analytics functions take a database and a school, not a request, so these routes have
  // their own lambdas to unpack the caller.
  router.add("GET", u"/api/analytics/overview"_s, Access::school,
             [&s](const Request &r) { return Reply{200, home::overview(s.db, schoolHome(r), home::noticeReach(s, r.who()))}; });
  router.add("GET", u"/api/analytics/finance"_s, office("payments"),
             [&s](const Request &r) { return Reply{200, home::finance(s.db, schoolHome(r))}; });
  router.add("GET", u"/api/analytics/academic"_s, Access::school,
             [&s](const Request &r) { return Reply{200, home::academic(s.db, schoolHome(r))}; });
  router.add("GET", u"/api/analytics/early-warning"_s, Access::school, [&s](const Request &r) {
    // Staff are checked before the limit is parsed, so another caller is refused whatever limit
    // they send.
    requireStaff(r.who());
    return Reply{200, home::earlyWarning(s.db, schoolHome(r), limitOf(r, 30, 100000))};
  });
  on("GET", "/api/erp/staff/summary", staffSummary);
  on("GET", "/api/comm/notifications", notifications, members);
  on("GET", "/api/comm/notifications/unread-count", unreadCount, members);
  // The {} segment reaches markRead as r.params[0], the notification's id.
  on("PATCH", "/api/comm/notifications/{}/read", markRead, members);
  on("POST", "/api/comm/notifications/read-all", markAllRead, members);
  on("GET", "/api/comm/announcements", announcements, members);
  on("GET", "/api/erp/audit", auditEvents);
  on("GET", "/api/erp/students/me/profile", myStudentProfile, members);
  on("GET", "/api/erp/guardians/me", myGuardian, members);
}

} // namespace kavrel::standin
