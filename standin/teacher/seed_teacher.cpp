// The teacher desk's share of the demo school: who leads each section, a week's timetable for
// every section (no teacher in two rooms at once), what each teacher teaches, notices and
// notifications, homework, student leave, parent-teacher meetings, staff leave, payslips,
// exams with their papers, the school calendar, the syllabus bank and courses.
#include "payroll/pay_calculator.h"
#include "records/meeting_store.h"
#include "service/seed_parts.h"

#include <QHash>
#include <QSqlQuery>
#include <QSet>
#include <algorithm>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// A staff row whose designation contains "Teacher". The id is the staff id, and it is the value
// every seeded row stores as its teacher; userId is the login account and never stands in for it.
struct Teacher {
  QString id, userId, department, name;
};
// A section joined with its class. The grade is the class's sort_order, so the tests on grade
// further down rely on sort_order matching the class number.
struct SectionInfo {
  QString id, classId, className, name;
  int grade;
};
struct Subject {
  QString id, name, classId; // classId empty: every class
};

// Shared by every addRow call, so rows of all kinds sit in one running order. seedTeacherDesk sets
// it back to zero, which makes each seeding start numbering at 1.
int seq = 0;
// Writes one desk row. When data carries an "id", the row takes the same id, so the column and the
// JSON agree and other rows can refer to it; otherwise a new id is made, as for the syllabus rows.
// The owner is whatever the kind is looked up by: a teacher, a section, a course, or null for rows
// that belong to nobody.
void addRow(School &s, const char *kind, const QVariant &owner, const Json &data) {
  s.db.run(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {data.contains("id") ? QVariant(qstr(data["id"].get<std::string>())) : QVariant(newId()), s.id,
            QString::fromLatin1(kind), owner, jsonText(data), ++seq});
}

QString isoDay(const QDate &d) { return d.toString(Qt::ISODate); }

// Picks the department whose teachers may take a subject. Up to grade 5 the three core subjects go
// to Primary teachers, so Mathematics gives "Primary" in grade 4 but "Mathematics" in grade 8. The
// returned text has to equal staff.department letter for letter, because it is the key into
// byDepartment.
const char *departmentOf(const QString &subject, int grade) {
  if (grade <= 5 && (subject == u"English" || subject == u"Mathematics" || subject == u"Environmental Studies"))
    return "Primary";
  static const QHash<QString, const char *> map{
      {u"English"_s, "English"},       {u"Hindi"_s, "Hindi"},
      {u"Mathematics"_s, "Mathematics"}, {u"Computer Science"_s, "Computer Science"},
      {u"Physical Education"_s, "Sports"}, {u"Science"_s, "Science"},
      {u"Social Science"_s, "Social Science"}, {u"Sanskrit"_s, "Sanskrit"},
      {u"Physics"_s, "Physics"},       {u"Chemistry"_s, "Chemistry"},
      {u"Biology"_s, "Biology"},       {u"Accountancy"_s, "Commerce"},
      {u"Economics"_s, "Commerce"},    {u"Environmental Studies"_s, "Primary"}};
  // A subject that is not in the map falls to the Primary teachers rather than to no one.
  return map.value(subject, "Primary");
}

struct Slot {
  int day, period;
};
// Indexed by period number minus one, in step with ends. Period 4 ends at 11:10 and period 5
// starts at 11:30; the gap is the lunch break, which has its own timetable rows.
const char *const starts[] = {"08:30:00", "09:10:00", "09:50:00", "10:30:00", "11:30:00", "12:10:00", "12:50:00", "13:30:00"};
const char *const ends[] = {"09:10:00", "09:50:00", "10:30:00", "11:10:00", "12:10:00", "12:50:00", "13:30:00", "14:10:00"};

} // namespace

// Fills the teacher desk for one school. Staff, sections and subjects must already be in the
// database, and so must students, guardians and attendance for the parts that read them. Dates are
// mostly offsets from today, so the data looks current on whichever day it is seeded. The order of
// the steps matters: the timetable decides who teaches what, and the students, courses and
// hand-ins below are drawn from that.
void seedTeacherDesk(School &s, const QDate &today) {
  seq = 0;
  // ---- people and places ----
  QList<Teacher> teachers;
  // Holds the staff id, found by matching the user id of the school's "teacher" role.
  QString demoTeacher;
  {
    // Ordering by employee number fixes each teacher's position in the list, and the round robins
    // below depend on that position.
    QSqlQuery q = s.db.run(u"SELECT id, user_id, department, designation, first_name, last_name FROM staff WHERE school_id = ? "
                           "ORDER BY employee_no"_s,
                           {s.id});
    while (q.next()) {
      if (!q.value(3).toString().contains(u"Teacher"_s)) continue;
      teachers.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(4).toString() + u' ' + q.value(5).toString()});
      if (q.value(1).toString() == s.userOfRole.value(u"teacher"_s)) demoTeacher = q.value(0).toString();
    }
  }
  // The list must not change once it is filled: demoSection and the assignments keep pointers to
  // its elements, and growing it could move them.
  QList<SectionInfo> sections;
  {
    QSqlQuery q = s.db.run(u"SELECT se.id, se.class_id, c.name, se.name, c.sort_order FROM sections se JOIN classes c ON c.id = se.class_id "
                           "WHERE se.school_id = ? ORDER BY c.sort_order, se.name"_s,
                           {s.id});
    while (q.next())
      sections.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toInt()});
  }
  // Assignments point into this list too, so it also stays as loaded.
  QList<Subject> subjects;
  {
    QSqlQuery q = s.db.run(u"SELECT id, name, class_id FROM subjects WHERE school_id = ? ORDER BY name"_s, {s.id});
    while (q.next()) subjects.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
  }
  // Positions in teachers, grouped by department and kept in employee order.
  QHash<QString, QList<int>> byDepartment;
  for (int i = 0; i < teachers.size(); ++i) byDepartment[teachers[i].department].push_back(i);

  // ---- class teachers: the demo teacher leads the demo student's section ----
  const SectionInfo *demoSection = nullptr;
  // Sections arrive sorted by class and then name, so this finds the first section of grade 8. If
  // there is none, demoSection stays null and the steps that depend on it are passed over.
  for (const SectionInfo &se : sections)
    if (se.grade == 8) {
      demoSection = &se;
      break;
    }
  int lead = 0;
  for (const SectionInfo &se : sections) {
    // Hands out class teachers in roll order, starting over when the roll is used up. The roll
    // must hold at least one teacher, as its size is the divisor.
    QString classTeacher = teachers[lead++ % teachers.size()].id;
    // The demo teacher is kept for the demo section. When the turn falls on that teacher for
    // another section, the next one on the roll steps in; the teacher whose turn fell on the demo
    // section is passed over for that round.
    if (&se == demoSection) classTeacher = demoTeacher;
    else if (classTeacher == demoTeacher) classTeacher = teachers[lead++ % teachers.size()].id;
    // By now lead has moved past the class teacher, so the assistant is normally eight places
    // further on: teacher 0 gets assistant 8. With eight teachers that wraps round to the class
    // teacher, and the column is then set to null.
    const QString assistant = teachers[(lead + 7) % teachers.size()].id;
    s.db.run(u"UPDATE sections SET class_teacher_id = ?, assistant_teacher_id = ? WHERE id = ?"_s,
             {classTeacher, assistant == classTeacher ? QVariant(QMetaType::fromType<QString>()) : QVariant(assistant), se.id});
  }

  // ---- the timetable ----
  QSet<QString> busy; // teacher|day|period
  // Keeps a teacher to six periods a day, leaving at least two of the eight free.
  QHash<QString, int> load; // teacher|day -> periods that day
  QHash<QString, int> nextOf; // department -> round robin
  // Remembers the choice for each subject of a section, so that one teacher keeps it all week. The
  // demo section's courses read it again further down.
  QHash<QString, QString> teacherOf; // section|subject -> teacher
  // One teacher taking one subject in one section. The pointers refer to elements of sections and
  // subjects.
  struct Assignment {
    QString teacher;
    const SectionInfo *section;
    const Subject *subject;
  };
  QList<Assignment> assignments;
  QSet<QString> assigned;
  // One break row for each of the six days. Section and teacher are null because the break is the
  // same for the whole school.
  for (int day = 0; day < 6; ++day)
    addRow(s, "timetable", QVariant(QMetaType::fromType<QString>()),
           Json{{"id", str(newId())}, {"day_of_week", day}, {"period_no", nullptr}, {"start_time", "11:10:00"},
                {"end_time", "11:30:00"}, {"section_id", nullptr}, {"subject_id", nullptr}, {"teacher_id", nullptr},
                {"is_break", true}, {"label", "Lunch break"}});
  for (int si = 0; si < sections.size(); ++si) {
    const SectionInfo &se = sections[si];
    QList<const Subject *> own;
    for (const Subject &sub : subjects)
      if (sub.classId.isEmpty() || sub.classId == se.classId) own.push_back(&sub);
    // Returns the teacher of a subject in this section, choosing on the first call and repeating
    // that answer afterwards. An empty result means the department has nobody, and that is
    // remembered as well.
    const auto teacherFor = [&](const Subject *sub) {
      const QString key = se.id + u'|' + sub->id;
      if (auto it = teacherOf.find(key); it != teacherOf.end()) return *it;
      const QString dept = QString::fromLatin1(departmentOf(sub->name, se.grade));
      QString chosen;
      // The demo teacher takes Mathematics in the demo section whatever their department, so the
      // demo student and the demo teacher always share a class.
      if (&se == demoSection && sub->name == u"Mathematics") {
        chosen = demoTeacher;
      } else {
        const QList<int> pool = byDepartment.value(dept);
        // Each department has its own turn counter, which carries on from section to section. A
        // pool of three teachers is used in the order 0, 1, 2, 0. An empty pool is never used as a
        // divisor.
        if (!pool.isEmpty()) chosen = teachers[pool[nextOf[dept]++ % pool.size()]].id;
      }
      teacherOf.insert(key, chosen);
      return chosen;
    };
    for (int day = 0; day < 6; ++day)
      for (int p = 0; p < 8; ++p) {
        // Tries each subject of the section at most once for this period. If none fits, the period
        // gets no row; a section without subjects skips the loop and so never divides by zero.
        for (int tries = 0; tries < own.size(); ++tries) {
          // Shifts the starting subject by day, period and section, so that sections do not all
          // ask for the same subject at once. With 7 subjects, day 1, p 2 and section 3 give 13 %
          // 7 = 6; if that subject cannot be placed, the next try is 14 % 7 = 0.
          const Subject *sub = own[(day * 8 + p + si + tries) % own.size()];
          const QString teacher = teacherFor(sub);
          if (teacher.isEmpty()) continue;
          const QString slot = teacher + u'|' + QString::number(day) + u'|' + QString::number(p);
          const QString dayLoad = teacher + u'|' + QString::number(day);
          // The teacher is already in another room at this hour, or has reached six periods today.
          // Sections placed earlier therefore have first claim on a teacher.
          if (busy.contains(slot) || load.value(dayLoad) >= 6) continue;
          busy.insert(slot);
          load[dayLoad] += 1;
          addRow(s, "timetable", teacher,
                 Json{{"id", str(newId())}, {"day_of_week", day}, {"period_no", p + 1}, {"start_time", starts[p]},
                      {"end_time", ends[p]}, {"section_id", str(se.id)}, {"subject_id", str(sub->id)},
                      {"teacher_id", str(teacher)}, {"is_break", false}, {"label", nullptr}});
          // The subject recurs through the week but is listed once. A subject that never found a
          // free period gets no assignment.
          if (!assigned.contains(teacher + u'|' + se.id + u'|' + sub->id)) {
            assigned.insert(teacher + u'|' + se.id + u'|' + sub->id);
            assignments.push_back({teacher, &se, sub});
          }
          break;
        }
      }
  }
  for (const Assignment &a : assignments)
    addRow(s, "assignment", a.teacher,
           Json{{"id", str(newId())}, {"staff_id", str(a.teacher)}, {"section_id", str(a.section->id)},
                {"section", str(a.section->name)}, {"class_id", str(a.section->classId)},
                {"class_name", str(a.section->className)}, {"subject_id", str(a.subject->id)},
                {"subject", str(a.subject->name)}});

  // ---- the demo teacher's students (for meetings, homework and leave) ----
  QList<std::tuple<QString, QString, QString>> myStudents; // id, name, section
  {
    // Sections the demo teacher was actually timetabled in, not merely the one they lead.
    QSet<QString> mine;
    for (const Assignment &a : assignments)
      if (a.teacher == demoTeacher) mine.insert(a.section->id);
    QSqlQuery q = s.db.run(u"SELECT id, first_name, last_name, section_id, profile FROM students WHERE school_id = ? ORDER BY admission_no"_s,
                           {s.id});
    while (q.next())
      if (mine.contains(q.value(3).toString()))
        myStudents.push_back({q.value(0).toString(), q.value(1).toString() + u' ' + q.value(2).toString(), q.value(3).toString()});
  }
  // Wraps round the list, so any non-negative index works when there are students. The max only
  // keeps the divisor above zero; with an empty list there is nothing to return, so callers check
  // for that first.
  const auto student = [&](int i) { return myStudents[i % std::max<qsizetype>(1, myStudents.size())]; };
  // Gives the name of a guardian who has a login, or an empty string when the student has none.
  const auto parentOf = [&](const QString &studentId) {
    QSqlQuery q = s.db.run(u"SELECT g.first_name, g.last_name FROM guardians g JOIN student_guardians sg ON sg.guardian_id = g.id "
                           "WHERE sg.student_id = ? AND g.user_id IS NOT NULL"_s,
                           {studentId});
    return q.next() ? q.value(0).toString() + u' ' + q.value(1).toString() : QString();
  };

  // ---- parent-teacher meetings ----
  if (!myStudents.isEmpty()) {
    // For example, 10:00 at the school is stored as 04:30 UTC on the same day.
    const auto at = [&](int days, int hour, int minute) {
      // school wall-clock time (UTC+5:30) as a UTC instant
      return QDateTime(today.addDays(days), QTime(hour, minute), Qt::UTC).addSecs(-19800).toString(Qt::ISODateWithMs);
    };
    // Days count from today, and negative ones lie in the past, which is why only those are
    // completed or cancelled. An empty url is stored as null.
    struct M {
      int days, hour, minute;
      const char *status, *mode, *title, *topic, *url;
    } meetings[] = {
        {2, 10, 0, "requested", "in_person", "Progress in algebra", "The family would like to talk about the last unit test.", ""},
        {3, 12, 30, "requested", "online", "Homework routine", "", ""},
        {1, 11, 0, "scheduled", "online", "Term review", "Marks, attendance and the next term's goals.", ""},
        {4, 9, 30, "scheduled", "phone", "Attendance follow-up", "Several late arrivals this month.", ""},
        {6, 13, 0, "scheduled", "online", "Maths olympiad preparation", "", "https://meet.example.org/olympiad-prep"},
        {-12, 10, 0, "completed", "in_person", "Half-yearly results", "Discussed the half-yearly paper.", ""},
        {-20, 12, 0, "completed", "phone", "Class behaviour", "", ""},
        {-5, 11, 30, "cancelled", "in_person", "Sports day consent", "", ""},
    };
    int i = 0;
    for (const M &m : meetings) {
      // Steps of five spread the meetings over the students: 3, 8, 13 and so on. With 12 students
      // these wrap to 3, 8, 1, 6, 11, 4, 9, 2, which are still all different.
      const auto [sid, sname, sec] = student(i * 5 + 3);
      Json row{{"id", str(newId())}, {"teacher_id", str(demoTeacher)}, {"title", m.title}, {"topic", m.topic},
               {"student_id", str(sid)}, {"student_name", str(sname)}, {"parent_name", str(parentOf(sid))},
               {"scheduled_at", str(at(m.days, m.hour, m.minute))}, {"duration_mins", 30}, {"mode", m.mode},
               {"meeting_url", *m.url ? Json(m.url) : Json(nullptr)}, {"status", m.status},
               {"cancelled_reason", QByteArrayView(m.status) == "cancelled" ? Json("The family could not come") : Json(nullptr)}};
      insertMeeting(s.db, s.id, row);
      ++i;
    }
  }

  // ---- student leave (homework: seed_homework) ----
  {
    const char *reasons[] = {"Fever", "Family function", "Medical appointment", "Travelling to a wedding", "Sports meet"};
    for (int i = 0; i < 6 && !myStudents.isEmpty(); ++i) {
      const auto [sid, sname, sec] = student(i * 7 + 1);
      // The section owns the row. Each leave covers two days and starts a day later than the one
      // before: the first runs from yesterday to today, the sixth from four to five days ahead.
      // The first four wait for a decision.
      addRow(s, "student_leave", sec,
             Json{{"id", str(newId())}, {"student_id", str(sid)}, {"student_name", str(sname)}, {"section_id", str(sec)},
                  {"from_date", str(isoDay(today.addDays(i - 1)))}, {"to_date", str(isoDay(today.addDays(i)))},
                  {"reason", reasons[i % 5]}, {"status", i < 4 ? "pending" : "approved"}});
    }
  }

  // ---- staff leave of the demo teacher ----
  const QDate yearFirst = yearStart();
  for (int ti = 0; ti < teachers.size(); ++ti) {
    const Teacher &t = teachers[ti];
    if (t.id == demoTeacher) {
      // Both offsets are days from today and both ends count, so -20 to -18 is three days and 9 to
      // 9 is one.
      struct L {
        const char *type;
        int from, to;
        const char *status, *reason;
      } leaves[] = {{"casual", -60, -59, "approved", "Family function"},
                    {"sick", -34, -34, "approved", "Fever"},
                    {"earned", -20, -18, "rejected", "Travel; exams were on"},
                    {"casual", 9, 9, "pending", "Personal work at the bank"}};
      for (const L &l : leaves)
        addRow(s, "staff_leave", t.id,
               Json{{"id", str(newId())}, {"staff_id", str(t.id)}, {"staff_name", str(t.name)}, {"leave_type", l.type},
                    {"from_date", str(isoDay(today.addDays(l.from)))}, {"to_date", str(isoDay(today.addDays(l.to)))},
                    {"days", l.to - l.from + 1}, {"reason", l.reason}, {"status", l.status}});
    }
  }
  // ---- every employee's salary structure, and the payslips of the year's months before this one ----
  {
    // the structure each profile keeps is what every seeded month pays: the principal's, a
    // teacher's by place on the roll, the other staff's
    QSqlQuery q = s.db.run(u"SELECT id, designation, status, profile FROM staff WHERE school_id = ? ORDER BY employee_no"_s, {s.id});
    // Collected first and written in one go after the loop, once the query has been read to its
    // end.
    QList<QVariantList> profiles;
    // Only active staff get payslips, though every profile gets a salary structure.
    std::vector<std::pair<QString, Json>> paid;
    int n = 0;
    while (q.next()) {
      const QString id = q.value(0).toString(), designation = q.value(1).toString();
      // Here n is the place among all staff, not only teachers. A teacher at n = 10 gets 32000 +
      // 1500 * 1 = 33500; another employee at n = 7 gets 18000 + 1000 * 2 = 20000.
      const double basic = designation == u"Principal"          ? 85000
                           : designation.contains(u"Teacher"_s) ? 32000 + 1500 * (n % 9)
                                                                : 18000 + 1000 * (n % 5);
      ++n;
      Json profile = jsonColumn(q.value(3));
      // A profile that is not a JSON object is replaced by an empty one, since keys are set on it
      // below and again when the office details are added.
      if (!profile.is_object()) profile = Json::object();
      Json payroll = profile.value("payroll", Json()).is_object() ? profile["payroll"] : Json::object();
      // Components already in the profile are kept, as are other payroll keys. Otherwise they
      // follow from the basic: 32000 gives da 3840, hra 6400 and deductions 3840 + 200 = 4040.
      if (!payroll.value("components", Json()).is_object())
        payroll["components"] = Json{{"basic", basic},
                                     {"da", std::round(basic * 0.12)},
                                     {"hra", std::round(basic * 0.2)},
                                     {"otherAllowances", 1600},
                                     {"deductions", std::round(basic * 0.12) + 200}};
      profile["payroll"] = payroll;
      profiles.push_back({jsonText(profile), id});
      if (q.value(2).toString() == u"active") paid.push_back({id, profile});
    }
    s.db.runMany(u"UPDATE staff SET profile = ? WHERE id = ?"_s, profiles);
    for (const auto &[id, profile] : paid) {
      QList<Json> slips;
      // Takes a month only once it is over, that is, when the first of the next month has come. On
      // 10 July the last slip is for June; if the year's first month is still running there are
      // none.
      for (QDate m = yearFirst; QDate(m.year(), m.month(), 1).addMonths(1) <= today; m = m.addMonths(1)) {
        const QString month = m.toString(u"yyyy-MM"_s);
        Json slip = workedSlip(payInForce(profile["payroll"], month), profile, PayrollRules{}, SlipBasis{month});
        // True for the last finished month alone. On 10 July, June plus two months is 1 August,
        // still ahead, so June awaits approval; May gives 1 July, already past, so May is paid.
        const bool latest = QDate(m.year(), m.month(), 1).addMonths(2) > today;
        // 25 days in March, June, September and December, and 24 in the others. Paid days are set
        // to the same number, so no slip shows an unpaid day.
        const int working = 24 + (m.month() % 3 == 0 ? 1 : 0);
        slip["id"] = str(newId());
        slip["status"] = latest ? "pending_approval" : "paid";
        slip["paid_days"] = working;
        slip["working_days"] = working;
        // Puts the newest month first, so it also receives the lowest seq when the rows are
        // written.
        slips.push_front(slip);
      }
      for (const Json &slip : slips) addRow(s, "payslip", id, slip);
    }
  }
  {
    // late arrivals and early departures the office logged for the demo teacher, in the office's log
    QString name, employeeNo;
    // A null last name would make the whole joined name null in SQL, hence COALESCE; trimming then
    // removes the space left at the end.
    QSqlQuery who = s.db.run(u"SELECT first_name || ' ' || COALESCE(last_name, ''), employee_no FROM staff WHERE id = ?"_s, {demoTeacher});
    if (who.next()) name = who.value(0).toString().trimmed(), employeeNo = who.value(1).toString();
    // Adds one entry to the records table rather than desk_rows. It is stamped 11:00 UTC on the
    // day it describes, so the log reads as if it had been kept day by day.
    const auto logged = [&](const QString &date, const QString &time, const char *type, const char *reason, const char *marked,
                            const char *threshold) {
      const QString stamp = QDateTime(QDate::fromString(date, Qt::ISODate), QTime(11, 0), Qt::UTC).toString(Qt::ISODateWithMs);
      s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, 'attendance-late-early', ?, ?, ?)"_s,
               {newId(), s.id,
                jsonText(Json{{"person", str(name)}, {"person_id", str(demoTeacher)}, {"employee_no", str(employeeNo)},
                              {"date", str(date)}, {"type", type}, {"time", str(time)}, {"reason", reason}, {"marked", marked},
                              {"threshold", threshold}}),
                stamp, stamp});
    };
    QSqlQuery q = s.db.run(u"SELECT date, status FROM attendance WHERE school_id = ? AND person_type = 'staff' AND person_id = ? "
                           "ORDER BY date"_s,
                           {s.id, demoTeacher});
    QList<std::pair<QString, QString>> days;
    while (q.next()) days.append({q.value(0).toString(), q.value(1).toString()});
    // Counts present days only; a late day uses the current value without raising it.
    int k = 0;
    for (const auto &[date, status] : days) {
      // The minutes run from 20 to 34, so the time always has two digits there and falls after the
      // 09:15 threshold. After 7 present days it is 09:27, and as 7 is odd a reason is given.
      if (status == u"late")
        logged(date, u"09:"_s + QString::number(20 + k % 15), "Late In", k % 2 ? "Traffic on the ring road" : "", "Late", "09:15");
      else if (status == u"present" && ++k % 29 == 0)
        logged(date, u"13:15"_s, "Early Out", "Doctor's appointment", "Present", "15:30");
    }
  }

  // ---- the syllabus bank: chapters of mathematics and science for Classes 6 to 10 ----
  const char *mathChapters[] = {"Number Systems", "Algebraic Expressions", "Linear Equations", "Ratio and Proportion",
                                "Geometry: Lines and Angles", "Mensuration", "Data Handling", "Probability"};
  const char *scienceChapters[] = {"Matter and Its Nature", "Cells and Tissues", "Force and Motion", "Light",
                                   "Electricity", "Our Environment"};
  // Inside the tuples the arrays become plain pointers and lose their length, so the counts 8 and
  // 6 must be kept equal to the number of chapters in each list.
  for (int grade = 6; grade <= 10; ++grade)
    for (const auto &[subject, list, count] :
         {std::tuple{"mathematics", mathChapters, 8}, std::tuple{"science", scienceChapters, 6}}) {
      // The key of a subject in a class, such as cbse-6-mathematics. It is both the row's owner
      // and a field in its data.
      const QString offering = u"cbse-"_s + QString::number(grade) + u'-' + QString::fromLatin1(subject);
      Json chapters = Json::array();
      for (int c = 0; c < count; ++c) {
        Json topics = Json::array();
        for (int t = 1; t <= 3; ++t)
          topics.push_back(Json{{"position", t}, {"title", str(QString::fromLatin1(list[c]) + u": part "_s + QString::number(t))}});
        // Weightage stays between 6 and 13 and periods between 8 and 12. The fourth chapter, c =
        // 3, gets 6 + 9 % 8 = 7 and 8 + 3 = 11.
        chapters.push_back(Json{{"position", c + 1}, {"title", list[c]}, {"weightage", 6 + (c * 3) % 8},
                                {"periods", 8 + c % 5},
                                {"summary", str(u"What Class "_s + QString::number(grade) + u" learns in "_s +
                                                QString::fromLatin1(list[c]).toLower() + u'.')},
                                {"topics", topics}});
      }
      addRow(s, "syllabus", offering, Json{{"offering", str(offering)}, {"class_level", grade}, {"chapters", chapters}});
    }

  // ---- courses of the demo teacher ----
  const SectionInfo *mathsCourseSection = nullptr;
  // Uses the first Mathematics assignment of the demo teacher and then leaves the loop, so at most
  // one such course is made.
  for (const Assignment &a : assignments) {
    if (a.teacher != demoTeacher || a.subject->name != u"Mathematics") continue;
    // The id is made before the course row itself, because the lessons and the practice set are
    // stored under it.
    const QString courseId = newId();
    addRow(s, "lesson", courseId,
           Json{{"id", str(newId())}, {"course_id", str(courseId)}, {"title", "Integers on the number line"},
                {"body", "Where negative numbers sit, and how to add and subtract them by moving along the line."},
                {"is_published", true}, {"content_type", "text"}});
    addRow(s, "lesson", courseId,
           Json{{"id", str(newId())}, {"course_id", str(courseId)}, {"title", "Fractions and decimals"}, {"body", ""},
                {"is_published", false}, {"content_type", "video"}});
    const QString practiceId = newId();
    addRow(s, "course_assignment", courseId,
           Json{{"id", str(practiceId)}, {"course_id", str(courseId)}, {"title", "Practice set 1"}, {"max_points", 20},
                {"description", "Questions 1 to 15 of the exercise"}, {"due_date", str(isoDay(today.addDays(5)))}});
    // hand-ins of the practice set: two waiting for points, one graded
    {
      const char *answers[] = {"Answers 1–15 attached: https://drive.example.in/practice-set-1-asha",
                               "Q1 −7, Q2 12, Q3 ¾ … worked on the number line", "All fifteen done; Q9 unsure"};
      // Numbers the hand-ins and also indexes answers, so the loop has to stop at three. A section
      // with fewer students simply has fewer hand-ins.
      int k = 0;
      for (const auto &[studentId, name, section] : myStudents) {
        if (section != a.section->id) continue;
        Json hand{{"id", str(newId())}, {"assignment_id", str(practiceId)}, {"student_id", str(studentId)},
                  {"content", answers[k]}, {"status", k == 2 ? "graded" : "submitted"}};
        if (k == 2) {
          hand["points"] = 16;
          hand["feedback"] = "Graded via portal";
        }
        addRow(s, "submission", practiceId, hand);
        if (++k == 3) break;
      }
    }
    // mid(6) drops the leading "Class ", so "Class 8" with section A gives the ending "Class 8-A".
    addRow(s, "course", demoTeacher,
           Json{{"id", str(courseId)}, {"title", str(u"Mathematics — Class "_s + a.section->className.mid(6) + u'-' + a.section->name)},
                {"description", "Weekly practice sets and revision notes"}, {"status", "published"},
                {"section_id", str(a.section->id)}, {"subject_id", str(a.subject->id)}, {"teacher_id", str(demoTeacher)}});
    // Remembered so that the next step does not give the demo section a second Mathematics course.
    mathsCourseSection = a.section;
    break;
  }
  // the demo student's section has a course for each subject of its class, so the student's
  // "Enrolled subjects" counts what the timetable and subject lists show
  if (demoSection)
    for (const Subject &sub : subjects) {
      // Passes over subjects of other classes, and Mathematics if the course above was already
      // made for this very section.
      if ((!sub.classId.isEmpty() && sub.classId != demoSection->classId) || (sub.name == u"Mathematics" && mathsCourseSection == demoSection)) continue;
      // The teacher chosen while the timetable was built. It is empty when the department had
      // nobody or the subject was never tried; the course is still made, with a null teacher.
      const QString teacher = teacherOf.value(demoSection->id + u'|' + sub.id);
      const QString classCourse = newId();
      // a lesson and an assignment of each, so the student has work to hand in
      addRow(s, "lesson", classCourse,
             Json{{"id", str(newId())}, {"course_id", str(classCourse)}, {"title", str(sub.name + u": notes for the term"_s)},
                  {"body", "Read the chapter summary before each class."}, {"is_published", true}, {"content_type", "text"}});
      addRow(s, "course_assignment", classCourse,
             Json{{"id", str(newId())}, {"course_id", str(classCourse)}, {"title", str(sub.name + u" worksheet 1"_s)},
                  {"max_points", 10}, {"description", "Answer in your own words; a link to a photo of your work is fine."},
                  {"due_date", str(isoDay(today.addDays(7)))}});
      addRow(s, "course", teacher.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(teacher),
             Json{{"id", str(classCourse)},
                  {"title", str(sub.name + u" — Class "_s + demoSection->className.mid(6) + u'-' + demoSection->name)},
                  {"description", "Notes and practice for the term"}, {"status", "published"},
                  {"section_id", str(demoSection->id)}, {"subject_id", str(sub.id)},
                  {"teacher_id", teacher.isEmpty() ? Json() : Json(str(teacher))}});
    }

  // ---- what the office keeps in each staff profile ----
  {
    const char *qualifications[] = {"M.Sc., B.Ed.", "M.A., B.Ed.", "B.Sc., B.Ed.", "M.Com., B.Ed.", "Ph.D."};
    const char *relations[] = {"Spouse", "Father", "Mother", "Brother", "Sister"};
    const char *groups[] = {"A+", "B+", "O+", "AB+", "O-"};
    const char *employers[] = {"Delhi Public School", "Kendriya Vidyalaya No. 2", "St. Joseph's High School",
                               "DAV Public School", "Ryan International School", "Sacred Heart Convent"};
    // Reads the profiles afresh, after the payroll step has saved them, so writing them back keeps
    // the salary structure.
    QSqlQuery q = s.db.run(u"SELECT id, profile, phone, designation FROM staff WHERE school_id = ?"_s, {s.id});
    QList<QVariantList> rows;
    int k = 0;
    while (q.next()) {
      Json profile = jsonColumn(q.value(1));
      // Looking up a key with a default needs a JSON object, which the payroll step has ensured
      // for every employee of the school. The joining date is copied under a second key and
      // joined_on stays.
      const QString joined = qstr(profile.value("joined_on", std::string("2015-06-01")));
      profile["joiningDate"] = str(joined);
      // Days stop at 28, so the date is valid in any month. For k = 26 it is 1973-03-15.
      profile["dob"] = str(QDate(1972 + k % 25, 1 + k % 12, 1 + (k * 7) % 28).toString(Qt::ISODate));
      profile["qualification"] = qualifications[k % 5];
      profile["bloodGroup"] = groups[k % 5];
      // The remainder is taken before the addition, so the last part always has eight digits: k =
      // 2 gives 10015838.
      profile["emergencyContact"] = str(u"+91 98"_s + QString::number(10000000 + k * 7919 % 89999999));
      profile["emergencyRelation"] = relations[k % 5];
      // in the shape Add Employee writes it: employer, role and years, each as typed
      profile["workExperience"] = Json::array({Json{{"employer", employers[k % 6]},
                                                    {"role", str(q.value(3).toString())},
                                                    {"years", str(QString::number(2 + k % 6))}}});
      // The values follow the order of the placeholders in the UPDATE: profile first, then id.
      rows.push_back({jsonText(profile), q.value(0)});
      ++k;
    }
    s.db.runMany(u"UPDATE staff SET profile = ? WHERE id = ?"_s, rows);
  }

  // ---- the leave types of the school ----
  s.db.run(u"INSERT INTO settings (school_id, key, value, updated_at) VALUES (?, 'leave_types', ?, ?)"_s,
           {s.id,
            jsonText(Json{{"types", Json::array({Json{{"code", "casual"}, {"name", "Casual Leave"}, {"default_days", 12}, {"enabled", true}},
                                                 Json{{"code", "sick"}, {"name", "Sick Leave"}, {"default_days", 10}, {"enabled", true}},
                                                 Json{{"code", "earned"}, {"name", "Earned Leave"}, {"default_days", 15}, {"enabled", true}},
                                                 Json{{"code", "unpaid"}, {"name", "Unpaid Leave"}, {"paid", false}, {"default_days", 30}, {"enabled", false}}})}}),
            QDateTime(yearFirst, QTime(9, 0), Qt::UTC).toString(Qt::ISODateWithMs)});
}

} // namespace kavrel::standin::seeding
