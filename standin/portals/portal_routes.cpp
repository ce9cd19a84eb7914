// What a guardian reads of each linked child, and a student of themselves: attendance, the
// week's timetable, homework, exams, marks and fees. Attendance comes from the register, the week
// from the school's timetable, exams from the section's own exams and their date sheets, marks
// from the exams' mark sheets and fees from the invoices.
#include "college/college_desk.h"
#include "college/college_store.h"
#include "fees/fee_store.h"
#include "service/routes.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

struct Child {
  QString id, sectionId, classId, className;
  int grade = 0;
  QString admissionNo, sectionName;
};

const QString childColumns = u"SELECT st.id, st.section_id, se.class_id, c.name, c.sort_order, st.admission_no, se.name "_s;

Child childFrom(QSqlQuery &q) {
  return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toInt(),
          q.value(5).toString(), q.value(6).toString()};
}

// A linked child of the signed-in guardian, or 404: a guardian never reads another family's child.
Child linkedChild(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(childColumns + u"FROM guardians g "
                         "JOIN student_guardians sg ON sg.guardian_id = g.id JOIN students st ON st.id = sg.student_id "
                         "LEFT JOIN sections se ON se.id = st.section_id LEFT JOIN classes c ON c.id = se.class_id "
                         "WHERE g.school_id = ? AND g.user_id = ? AND st.id = ? LIMIT 1"_s,
                         {*r.who().schoolId, r.who().userId, r.params[0]});
  if (!q.next()) fail(404, u"Child not found."_s);
  return childFrom(q);
}

// The signed-in student's own record, or 404.
Child ownRecord(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(childColumns + u"FROM students st LEFT JOIN sections se ON se.id = st.section_id "
                                        "LEFT JOIN classes c ON c.id = se.class_id WHERE st.school_id = ? AND st.user_id = ? LIMIT 1"_s,
                         {*r.who().schoolId, r.who().userId});
  if (!q.next()) fail(404, u"No student record for this account."_s);
  return childFrom(q);
}

// A college's child attended the hours of its classes, the ones the child's own home counts.
Reply attendance(Service &s, const Request &r, const Child &c) {
  if (auto college = college::studentClassHours(s.db, *r.who().schoolId, c.id)) return {200, Json{{"items", *college}}};
  QSqlQuery q = s.db.run(u"SELECT date, status FROM attendance WHERE school_id = ? AND person_type = 'student' AND person_id = ? "
                         "ORDER BY date"_s,
                         {*r.who().schoolId, c.id});
  Json items = Json::array();
  while (q.next()) items.push_back(Json{{"date", str(q.value(0).toString())}, {"status", str(q.value(1).toString())}});
  return {200, Json{{"items", items}}};
}

// The child's section's periods as the school's timetable holds them (the rows the principal's
// timetable edits), with the school's breaks when asked for, in the order of the day.
Reply week(Service &s, const Request &r, const Child &c, bool breaks) {
  const QString school = *r.who().schoolId;
  if (auto college = college::studentWeek(s.db, school, c.id, breaks)) return {200, *college};
  // a student in no section (a college's) has no week of periods
  if (c.sectionId.isEmpty()) return {200, Json{{"items", Json::array()}}};
  QString section = c.className;
  if (!section.isEmpty() && section[0].isDigit()) section.prepend(u"Class "_s);
  if (!c.sectionName.isEmpty()) section += (section.isEmpty() ? QString() : u"-"_s) + c.sectionName;
  QHash<QString, QString> subjects, teachers;
  for (QSqlQuery q = s.db.run(u"SELECT id, name FROM subjects WHERE school_id = ?"_s, {school}); q.next();)
    subjects.insert(q.value(0).toString(), q.value(1).toString());
  for (QSqlQuery q = s.db.run(u"SELECT id, first_name, last_name FROM staff WHERE school_id = ?"_s, {school}); q.next();)
    teachers.insert(q.value(0).toString(), QString(q.value(1).toString() + u' ' + q.value(2).toString()).trimmed());
  const auto member = [](const Json &row, const char *key) {
    const auto it = row.find(key);
    return it == row.end() || it->is_null() ? QString() : valueText(*it);
  };
  Json items = Json::array();
  QSqlQuery q = s.db.run(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = 'timetable' ORDER BY seq"_s, {school});
  while (q.next()) {
    const Json row = jsonColumn(q.value(0));
    const bool isBreak = row.value("is_break", Json(false)) == Json(true);
    const QString at = member(row, "section_id");
    // a break of the whole school's day belongs to every section's week
    if (isBreak ? !breaks || (!at.isEmpty() && at != c.sectionId) : at != c.sectionId) continue;
    const QString label = member(row, "label");
    const QString teacher = teachers.value(member(row, "teacher_id"));
    items.push_back(Json{{"section", str(section)},
                         {"day_of_week", row.value("day_of_week", Json(0))},
                         {"period_no", row.value("period_no", Json())},
                         {"is_break", isBreak},
                         {"label", label.isEmpty() ? Json() : Json(str(label))},
                         {"subject", str(isBreak ? (label.isEmpty() ? u"Break"_s : label) : subjects.value(member(row, "subject_id")))},
                         {"teacher", teacher.isEmpty() ? Json() : Json(str(teacher))},
                         {"start_time", row.value("start_time", Json())},
                         {"end_time", row.value("end_time", Json())}});
  }
  std::stable_sort(items.begin(), items.end(), [](const Json &a, const Json &b) {
    return std::pair(a.value("day_of_week", 0), a.value("start_time", Json()).dump()) <
           std::pair(b.value("day_of_week", 0), b.value("start_time", Json()).dump());
  });
  return {200, Json{{"items", items}}};
}

// A guardian asks for the breaks; the student's own week always holds them.
Reply timetable(Service &s, const Request &r, const Child &c) {
  return week(s, r, c, r.arg(u"breaks"_s).value_or(QString()) == u"true");
}
Reply ownTimetable(Service &s, const Request &r, const Child &c) { return week(s, r, c, true); }

// The school's exams the child sits, as the principal's exam screens keep them.
Reply exams(Service &s, const Request &r, const Child &c) {
  const QString school = *r.who().schoolId;
  Json items = Json::array();
  QString section = c.sectionId;
  if (auto college = college::studentExams(s.db, school, c.id)) {
    items = (*college)["items"];
    // the exams the office sets on the student's batch stand beside the college's own
    section = college::pupilSection(s.db, school, c.id);
  }
  for (Json &exam : familyExamRows(s, school, section, c.id)) items.push_back(std::move(exam));
  return {200, Json{{"items", items}}};
}

// The marks the exams hold, so the results page and the report card beside it tell one figure.
Reply grades(Service &s, const Request &r, const Child &c) {
  if (auto college = college::studentGrades(s.db, *r.who().schoolId, c.id)) return {200, *college};
  Json items = Json::array();
  for (const Json &row : studentResultRows(s, *r.who().schoolId, c.id, isFamily(r.who())))
    items.push_back(row);
  return {200, Json{{"items", items}}};
}

// The child's own invoices, the ones the fee pages list, so the home's figures and the fee
// pages tell one amount and one status: the bills raised at the desk and, for a college's child,
// the semester invoices after them. A cancelled invoice asks for nothing and is left out.
Reply fees(Service &s, const Request &r, const Child &c) {
  QSqlQuery q = s.db.run(u"SELECT id, title, amount, amount_paid, status, due_date FROM invoices "
                         "WHERE school_id = ? AND student_id = ? AND status <> 'cancelled' ORDER BY seq"_s,
                         {*r.who().schoolId, c.id});
  // amounts as text with paise, as this reply has always written them
  const auto money = [](qint64 paise) { return str(QString::number(double(paise) / 100.0, 'f', 2)); };
  qint64 billed = 0, paid = 0;
  Json invoices = Json::array();
  const auto add = [&](const Json &id, const Json &title, qint64 amount, qint64 amountPaid, const QString &status, const Json &due) {
    billed += amount;
    paid += amountPaid;
    invoices.push_back(Json{{"id", id}, {"title", title}, {"amount", money(amount)}, {"amount_paid", money(amountPaid)},
                            {"status", str(status)}, {"due_date", due}});
  };
  const QDate today = QDate::currentDate();
  while (q.next())
    add(str(q.value(0).toString()), str(q.value(1).toString()), q.value(2).toLongLong(), q.value(3).toLongLong(),
        shownInvoiceStatus(q.value(4).toString(), q.value(5).toString(), today),
        q.value(5).isNull() ? Json() : Json(str(q.value(5).toString())));
  const auto paiseOf = [](const Json &row, const char *key) { return qint64(std::llround(college::number(row, key) * 100)); };
  for (const Json &row : college::semesterInvoices(s.db, *r.who().schoolId, c.id).value_or(Json::array()))
    if (college::text(row, "status") != u"cancelled")
      add(row["id"], row["title"], paiseOf(row, "amount"), paiseOf(row, "amount_paid"), college::text(row, "status"), row["due_date"]);
  return {200, Json{{"billed", money(billed)}, {"paid", money(paid)}, {"outstanding", money(billed - paid)}, {"invoices", invoices}}};
}

// The student portal's class-ten maths page, which the app shows in its web view: one page,
// nothing loaded from elsewhere.
Reply maths10Page() {
  static const char *const chapters[] = {"Real Numbers", "Polynomials", "Pair of Linear Equations in Two Variables",
                                         "Quadratic Equations", "Arithmetic Progressions", "Triangles",
                                         "Coordinate Geometry", "Introduction to Trigonometry",
                                         "Some Applications of Trigonometry", "Circles", "Areas Related to Circles",
                                         "Surface Areas and Volumes", "Statistics", "Probability"};
  QByteArray html =
      "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>Maths 10</title><style>"
      "body{font-family:Inter,sans-serif;margin:0;background:#F5F8FF;color:#0B1220}"
      "main{max-width:720px;margin:0 auto;padding:20px 16px}h1{font-size:22px;margin:0 0 4px}"
      "p{color:#475569;margin:0 0 16px}ol{list-style:none;padding:0;margin:0}"
      "li{background:#fff;border:1px solid #E3EAF8;border-radius:14px;padding:12px 14px;margin:0 0 8px;"
      "display:flex;gap:12px;align-items:center}b{color:#0A55EB;min-width:24px}"
      "</style></head><body><main><h1>Maths 10</h1>"
      "<p>Class 10 mathematics: the chapters of the year, with practice for each.</p><ol>";
  int n = 0;
  for (const char *c : chapters)
    html += "<li><b>" + QByteArray::number(++n) + "</b><span>" + QByteArray(c) + "</span></li>";
  html += "</ol></main></body></html>";
  Reply reply;
  reply.raw = std::pair{html, QByteArray("text/html; charset=utf-8")};
  return reply;
}

} // namespace

void addPortalRoutes(Router &router, Service &s) {
  router.add("GET", u"/maths-10"_s, Access::open, [](const Request &) { return maths10Page(); });
  using Read = Reply (*)(Service &, const Request &, const Child &);
  const auto child = [&](const char *path, Read fn) {
    router.add("GET", QString::fromLatin1(path), members,
               [&s, fn](const Request &r) { return fn(s, r, linkedChild(s, r)); });
  };
  child("/api/erp/guardians/me/children/{}/attendance", attendance);
  child("/api/erp/guardians/me/children/{}/timetable", timetable);
  child("/api/erp/guardians/me/children/{}/exams", exams);
  child("/api/erp/guardians/me/children/{}/grades", grades);
  child("/api/erp/guardians/me/children/{}/fees", fees);
  // the student's own reads lay out the same figures as a guardian sees of them
  const auto own = [&](const char *path, Read fn) {
    router.add("GET", QString::fromLatin1(path), members, [&s, fn](const Request &r) { return fn(s, r, ownRecord(s, r)); });
  };
  own("/api/erp/timetable/mine", ownTimetable);
  own("/api/erp/exams/mine", exams);
  own("/api/lms/my-grades", grades);
}

} // namespace kavrel::standin
