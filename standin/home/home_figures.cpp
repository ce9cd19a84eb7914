/*
 * Creates the home tables, seeds the demo school once, and computes the dashboard, fee, exam and
 * early-warning figures along with the notices a reader may see. ensureHomeData has to run before
 * the rest, since the other functions read or write the tables it makes. The seed writes its bell
 * and trail rows directly with back-dated times, while ringDisplayedNotices goes through
 * bell::ring. The figures are computed afresh from the students, fees, marks and attendance on
 * each call; a college's students, classes and fees come from its own records instead. Amounts are
 * carried in paise and become rupee text only on the way out.
 */
#include "home/home_figures.h"

#include "home/audit_trail.h"
#include "home/bell.h"

#include "college/college_store.h"
#include "core/values/month_names.h"
#include "fees/fee_store.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <cmath>

namespace kavrel::standin::home {

using namespace Qt::StringLiterals;

namespace {

// Each statement is IF NOT EXISTS, so an existing table is left exactly as it is. A column added
// to one of these texts therefore also needs an entry in the ALTER loop of ensureHomeData, or
// older stores will lack it.
const char *const tables[] = {
    R"(CREATE TABLE IF NOT EXISTS home_notifications (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, user_id TEXT NOT NULL, title TEXT NOT NULL,
         body TEXT NOT NULL, kind TEXT NOT NULL, created_at TEXT NOT NULL, read_at TEXT, reference_id TEXT))",
    R"(CREATE TABLE IF NOT EXISTS home_notices (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, title TEXT NOT NULL, body_text TEXT NOT NULL,
         created_at TEXT NOT NULL, is_pinned INTEGER NOT NULL DEFAULT 0, audience_type TEXT NOT NULL DEFAULT 'school'))",
    // which posted notice has rung which reader: each rings once, when it is first displayed to them
    R"(CREATE TABLE IF NOT EXISTS home_notice_bells (
         notice_id TEXT NOT NULL, user_id TEXT NOT NULL, PRIMARY KEY (notice_id, user_id)))",
    R"(CREATE TABLE IF NOT EXISTS home_audit (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, action TEXT NOT NULL, summary TEXT, actor_email TEXT,
         created_at TEXT NOT NULL, entity_type TEXT, entity_id TEXT))",
    R"(CREATE TABLE IF NOT EXISTS home_exams (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, title TEXT NOT NULL, avg_pct REAL NOT NULL, sort_order INTEGER NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS home_homework (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, section_id TEXT NOT NULL, title TEXT NOT NULL,
         subject TEXT NOT NULL, due_date TEXT NOT NULL, status TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS home_leave (
         id TEXT PRIMARY KEY, school_id TEXT NOT NULL, staff_id TEXT NOT NULL, staff_name TEXT NOT NULL,
         leave_type TEXT NOT NULL, from_date TEXT NOT NULL, to_date TEXT NOT NULL, days INTEGER NOT NULL,
         status TEXT NOT NULL, reason TEXT))",
};

// A UTC time to the second, that many minutes back: at 10:00:00Z, stampAgo(90) is 08:30:00Z. Times
// in this one form sort correctly as plain text.
QString stampAgo(qint64 minutes) {
  return QDateTime::currentDateTimeUtc().addSecs(-minutes * 60).toString(Qt::ISODate);
}

struct NoticeSeed {
  const char *title, *body;
  // Turned into minutes when seeded, so 3 days become 4320 minutes before the moment of seeding.
  int daysAgo;
  bool pinned;
};

// The last notice has an empty body. It is stored as an empty string, which the NOT NULL column
// body_text accepts where NULL would be refused.
const NoticeSeed notices[] = {
    {"Annual day on 14 February", "The annual day celebration will be held in the school auditorium. Parents are warmly invited.", 1, true},
    {"Unit test 2 from next Monday", "Unit test 2 for classes 1 to 10 begins next Monday. The timetable is on the exam page.", 3, false},
    {"Winter uniform", "Students may wear the winter uniform with the school sweater until the end of February.", 8, false},
    {"Science exhibition", "Entries for the inter-house science exhibition close this Friday. Speak to your science teacher.", 12, false},
    {"Library week", "", 20, false},
};

struct ExamSeed {
  const char *title;
  double avg;
};

// Their order here becomes sort_order, counted from 1. The dashboard's average does not use these
// rows, it comes from the papers' marks; but their presence tells ensureHomeData that the demo is
// already seeded.
const ExamSeed exams[] = {{"Unit Test 1", 71.4}, {"Half-Yearly Examination", 64.2}, {"Unit Test 2", 58.9}, {"Pre-Board", 47.5}};

// A null that still carries the string type, bound as SQL NULL. An unread bell row needs a real
// NULL in read_at, because that is what bell::withdraw tests for.
QVariant none() { return QVariant(QMetaType::fromType<QString>()); }

// A stored time as the home tables keep theirs, to the second.
QString stampOf(const QString &at) {
  // Milliseconds are dropped and the time is moved to UTC: 2026-02-03T10:15:30.250Z becomes
  // 2026-02-03T10:15:30Z. Text that does not parse is handed back unchanged.
  const QDateTime t = QDateTime::fromString(at, Qt::ISODateWithMs);
  return t.isValid() ? t.toUTC().toString(Qt::ISODate) : at;
}

// The seed's own way to write a bell row, apart from bell::ring: it finds the demo login by role,
// takes the time and the read state from the caller, and looks at neither membership nor
// preferences. Without such a login it writes nothing. A row seeded as read gets its creation time
// as read_at.
void ring(Db &db, const QString &school, const char *role, const char *kind, const QString &title, const QString &body,
          const QString &at, bool read, const QString &referenceId = {}) {
  const QVariant user = db.scalar(u"SELECT id FROM users WHERE email = ?"_s, {QVariant(QString::fromLatin1(role) + u"@demo.kavrel.example"_s)});
  if (!user.isValid()) return;
  db.run(u"INSERT INTO home_notifications (id, school_id, user_id, title, body, kind, created_at, read_at, reference_id) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
         QVariantList{newId(), school, user, title, body, QString::fromLatin1(kind), at, read ? QVariant(at) : none(),
                      referenceId.isEmpty() ? none() : QVariant(referenceId)});
}

// Lets the seed reuse the wording of the bell's note builders. The temporary Latin-1 copy of the
// kind lives until the call returns, so the pointer passed on stays valid.
void ring(Db &db, const QString &school, const char *role, const bell::Note &note, const QString &at, bool read) {
  ring(db, school, role, note.kind.toLatin1().constData(), note.title, note.body, at, read, note.referenceId);
}

// Writes a trail row with a time of the caller's choosing, for events set in the past. A null
// actor is stored as NULL.
void trail(Db &db, const QString &school, const QString &action, const QString &summary, const char *actor, const QString &at,
           const QString &entityType, const QString &entityId) {
  db.run(u"INSERT INTO home_audit (id, school_id, action, summary, actor_email, created_at, entity_type, entity_id) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
         {newId(), school, action, summary, actor ? QVariant(QString::fromLatin1(actor)) : none(), at, entityType, entityId});
}

// The bell rows and trail events that speak of the school's own records: its latest payments with
// their receipts, an online one, the marks entered, the fee a family and a pupil still owe and the
// bills due this week, each from the seeded rows and left out when the demo holds none.
void seedFromRecords(Db &db, const QString &school, const QDate &today) {
  // Newest first. The loop does two jobs over one result: a trail event for the three latest
  // payments and a bell row for the latest online one. If the online payment is the tenth row, the
  // trail is done after three and the loop runs on to the tenth; the limit of 40 bounds that
  // search.
  QSqlQuery paid = db.run(u"SELECT p.receipt_no, p.amount, p.method, p.created_at, p.invoice_id, "
                          "TRIM(s.first_name || ' ' || COALESCE(s.last_name, '')) FROM payments p JOIN students s ON s.id = p.student_id "
                          "WHERE p.school_id = ? AND p.status = 'success' ORDER BY p.created_at DESC LIMIT 40"_s,
                          {school});
  int counted = 0;
  bool online = false;
  while (paid.next()) {
    const QString receipt = paid.value(0).toString(), method = paid.value(2).toString(), at = stampOf(paid.value(3).toString());
    const QString amount = audit::rupees(paid.value(1).toLongLong()), pupil = paid.value(5).toString();
    if (counted < 3) {
      trail(db, school, u"fee.pay"_s, amount + u" for "_s + pupil + u", receipt "_s + receipt, "accountant@demo.kavrel.example", at,
            u"invoice"_s, paid.value(4).toString());
      ++counted;
    }
    if (!online && (method == u"upi" || method == u"card" || method == u"online" || method == u"netbanking")) {
      ring(db, school, "accountant", "payment", u"Online payment received"_s,
           u"A payment of "_s + amount + u" for "_s + pupil + u" reached the school account, receipt "_s + receipt + u"."_s, at, false);
      online = true;
    }
    if (counted == 3 && online) break;
  }
  // two papers whose marks are in, as their teacher entered them
  QSqlQuery marked = db.run(u"SELECT json_extract(e.data, '$.name'), json_extract(p.data, '$.subject_name'), c.name || ' ' || se.name, p.id "
                            "FROM exam_papers p JOIN exams e ON e.id = p.exam_id JOIN sections se ON se.id = e.section_id "
                            "JOIN classes c ON c.id = se.class_id WHERE p.school_id = ? AND EXISTS (SELECT 1 FROM paper_marks m "
                            "WHERE m.paper_id = p.id AND m.marks_obtained IS NOT NULL) ORDER BY c.sort_order DESC, se.name, "
                            "json_extract(p.data, '$.paper_date') DESC LIMIT 2"_s,
                            {school});
  // The first paper is stamped 5 hours back and the second 30. With only one marked paper the loop
  // ends after the first.
  for (const int hours : {5, 30}) {
    if (!marked.next()) break;
    trail(db, school, u"grade.record"_s,
          marked.value(0).toString() + u" marks, "_s + marked.value(1).toString() + u", "_s + marked.value(2).toString(),
          "teacher@demo.kavrel.example", stampAgo(qint64(hours) * 60), u"exam_paper"_s, marked.value(3).toString());
  }
  // what a demo family and the demo pupil still owe: the oldest open bill of each
  const auto owed = [&](const char *role, const QString &join) {
    // The caller supplies the join, because a parent reaches pupils through the guardian links and
    // a pupil through their own login; either must name the student row s. Only one bill is told,
    // the earliest by due date and then by seq, even for a parent of several children. What is
    // owed is the amount less what was paid, in paise.
    QSqlQuery q = db.run(u"SELECT i.title, i.amount - i.amount_paid, i.due_date, s.first_name, TRIM(s.first_name || ' ' || COALESCE(s.last_name, '')) "
                         "FROM users u "_s + join + u" JOIN invoices i ON i.student_id = s.id AND i.school_id = s.school_id "
                         "WHERE u.email = ? AND s.school_id = ? AND i.status IN ('pending', 'partial') AND i.amount > i.amount_paid "
                         "ORDER BY i.due_date, i.seq LIMIT 1"_s,
                         {QVariant(QString::fromLatin1(role) + u"@demo.kavrel.example"_s), school});
    if (!q.next()) return;
    // The first ten characters are the date even when a time follows. No readable date leaves the
    // sentence at "is still to be paid"; a bill due today counts as falling due, not as overdue.
    const QDate due = QDate::fromString(q.value(2).toString().left(10), Qt::ISODate);
    const QString when = !due.isValid() ? u"is still to be paid"_s
                         : due < today ? u"was due on "_s + dayMonthYear(due, true)
                                       : u"falls due on "_s + dayMonthYear(due, true);
    const QString sentence = q.value(0).toString() + u": "_s + audit::rupees(q.value(1).toLongLong()) + u" for "_s +
                             q.value(4).toString() + u" "_s + when + u"."_s;
    // Compared through QByteArray because == on two char pointers would compare addresses, not
    // letters.
    if (QByteArray(role) == "parent")
      ring(db, school, role, "fee", u"Fee due for "_s + q.value(3).toString(), sentence, stampAgo(90), false);
    else
      ring(db, school, role, "fee", u"Term fee reminder"_s, sentence, stampAgo(60 * 24 * 3), true);
  };
  owed("parent", u"JOIN guardians g ON g.user_id = u.id JOIN student_guardians sg ON sg.guardian_id = g.id "
                 "JOIN students s ON s.id = sg.student_id"_s);
  owed("student", u"JOIN students s ON s.user_id = u.id"_s);
  // BETWEEN includes both ends, so today and the six days after it make seven: on the 2nd it
  // covers the 2nd to the 8th. ISO dates compare correctly as text.
  const qint64 dueThisWeek = db.scalar(u"SELECT COUNT(*) FROM invoices WHERE school_id = ? AND status IN ('pending', 'partial') "
                                       "AND substr(due_date, 1, 10) BETWEEN ? AND ?"_s,
                                       {school, today.toString(Qt::ISODate), today.addDays(6).toString(Qt::ISODate)})
                                 .toLongLong();
  if (dueThisWeek > 0)
    ring(db, school, "accountant", "fee", u"Invoices due this week"_s,
         QString::number(dueThisWeek) + (dueThisWeek == 1 ? u" invoice falls due this week."_s : u" invoices fall due this week."_s),
         stampAgo(60 * 22), true);
}

// A login's own record of `table` (staff, students), by the demo account of `role`.
QVariant ownRecord(Db &db, const QString &school, const char *table, const char *role) {
  // A placeholder cannot stand for a table name, so it is joined into the SQL; pass only a fixed
  // name from the code, never input.
  return db.scalar(u"SELECT t.id FROM "_s + QLatin1String(table) + u" t JOIN users u ON u.id = t.user_id "
                   "WHERE t.school_id = ? AND u.email = ?"_s,
                   {school, QVariant(QString::fromLatin1(role) + u"@demo.kavrel.example"_s)});
}

// Class name, a space, then section name: "7" and "B" give "7 B". An unknown section gives an
// empty string.
QString sectionLabel(Db &db, const QString &section) {
  return db.scalar(u"SELECT c.name || ' ' || se.name FROM sections se JOIN classes c ON c.id = se.class_id WHERE se.id = ?"_s, {section})
      .toString();
}

// The phrase ends in its verb so that the caller can go straight on with " waiting for your
// decision."; the verb and the opening change together between one day and several.
QString leaveDays(const QString &type, const QDate &from, qint64 days) {
  if (days == 1) return u"A day of "_s + type + u" leave on "_s + dayMonthYear(from, true) + u" is"_s;
  return QString::number(days) + u" days of "_s + type + u" leave from "_s + dayMonthYear(from, true) + u" are"_s;
}

// The bell rows of the demo's office, teacher, pupil and family, each telling of a record the demo
// holds (a leave asked for, a report, a paper's marks, a hand-in, a mark of the register, a
// meeting) with that record's own names and figures; a row whose record the demo lacks is left out.
// Runs once the home tables' own leave requests are written.
void seedNotes(Db &db, const QString &school, const QDate &today) {
  // ISO text, so that the queries below can compare it with the dates held inside the JSON rows.
  const QString day = today.toString(Qt::ISODate);
  // the principal: the first leave waiting, the fee collected so far, an open report, the marks coming in
  QSqlQuery leave = db.run(u"SELECT id, staff_name, leave_type, from_date, days FROM home_leave WHERE school_id = ? AND status = 'pending' "
                           "ORDER BY from_date, staff_name LIMIT 1"_s,
                           {school});
  if (leave.next())
    ring(db, school, "principal", "leave", u"Leave request from "_s + leave.value(1).toString(),
         leaveDays(leave.value(2).toString(), QDate::fromString(leave.value(3).toString(), Qt::ISODate), leave.value(4).toLongLong()) +
             u" waiting for your decision."_s,
         stampAgo(25), false, leave.value(0).toString());
  const FeeTotals fees = feeTotals(db, school);
  // Whole per cent, rounded down, then down again to a full ten for the title. With 7,340
  // collected of 10,000 billed the share is 73: the title says 70% and the body 73%. Nothing
  // billed gives a share of 0, which avoids the division, and below 10 there is no note.
  if (const qint64 share = fees.billed > 0 ? fees.collected * 100 / fees.billed : 0; share >= 10)
    ring(db, school, "principal", "fee", u"Fee collection crossed "_s + QString::number(share / 10 * 10) + u"%"_s,
         u"The school has collected "_s + audit::rupees(fees.collected) + u" of the "_s + audit::rupees(fees.billed) + u" billed ("_s +
             QString::number(share) + u"%)."_s,
         stampAgo(180), false);
  QSqlQuery report = db.run(u"SELECT id, json_extract(data, '$.reporter_name'), json_extract(data, '$.reported_name'), "
                            "json_extract(data, '$.reason'), created_at FROM records WHERE school_id = ? AND kind = 'message-report' "
                            "AND json_extract(data, '$.status') = 'open' ORDER BY created_at DESC LIMIT 1"_s,
                            {school});
  if (report.next())
    ring(db, school, "principal",
         bell::messageReported(report.value(1).toString(), report.value(2).toString(), report.value(3).toString(), report.value(0).toString()),
         stampOf(report.value(4).toString()), false);
  // the exam still being marked: how many of its papers, over every section, have their marks in
  QSqlQuery marking = db.run(u"SELECT json_extract(e.data, '$.name'), COUNT(*), SUM(EXISTS (SELECT 1 FROM paper_marks m "
                             "WHERE m.paper_id = p.id AND m.marks_obtained IS NOT NULL)) FROM exam_papers p JOIN exams e ON e.id = p.exam_id "
                             "WHERE p.school_id = ? AND COALESCE(json_extract(e.data, '$.results_published'), 0) = 0 "
                             "GROUP BY json_extract(e.data, '$.name') HAVING SUM(EXISTS (SELECT 1 FROM paper_marks m "
                             "WHERE m.paper_id = p.id AND m.marks_obtained IS NOT NULL)) > 0 ORDER BY MIN(e.created_at) DESC LIMIT 1"_s,
                             {school});
  // The query groups by exam name, so the same exam held for several sections counts as one. Each
  // EXISTS yields 1 or 0 and their sum is the number of papers with marks; a paper counts from its
  // first mark, not when its whole class is entered. An exam with no marked paper is dropped by
  // HAVING.
  if (marking.next()) {
    const QString exam = marking.value(0).toString();
    const qint64 papers = marking.value(1).toLongLong(), marked = marking.value(2).toLongLong();
    // With 12 papers and 9 of them marked the principal reads "9 of 12"; only when the two counts
    // match is the exam called ready.
    if (marked == papers)
      ring(db, school, "principal", "exam", exam + u" results are ready"_s,
           u"All sections have entered their "_s + exam + u" marks. The results can be published."_s, stampAgo(60 * 50), true);
    else
      ring(db, school, "principal", "exam", exam + u" marks are coming in"_s,
           QString::number(marked) + u" of "_s + QString::number(papers) + u" papers of the "_s + exam + u" have their marks in."_s,
           stampAgo(60 * 50), true);
  }
  // the teacher: the hand-ins of their latest work now due, and their latest leave approved
  const QVariant teacher = ownRecord(db, school, "staff", "teacher");
  // work out to its class, as the homework pages hold it
  const QString published = u" FROM desk_rows d WHERE d.school_id = ? AND d.kind = 'homework' "
                            "AND json_extract(d.data, '$.publish_status') = 'published' AND substr(json_extract(d.data, '$.due_date'), 1, 10) "_s;
  // The shared piece `published` stops right after the due date expression, so each query must go
  // on with its own comparison: "<=" here for work that has fallen due, ">=" in the pupil's query
  // below. It also fixes the binding order as school, then day, then the last filter.
  QSqlQuery work = db.run(u"SELECT d.id, json_extract(d.data, '$.title'), json_extract(d.data, '$.section_id'), "
                          "json_extract(d.data, '$.total_students'), (SELECT COUNT(*) FROM desk_rows h WHERE h.school_id = d.school_id "
                          "AND h.kind = 'hw_submission' AND h.owner = d.id)"_s + published +
                              u"<= ? AND json_extract(d.data, '$.teacher_id') = ? ORDER BY json_extract(d.data, '$.due_date') DESC, d.seq LIMIT 1"_s,
                          {school, day, teacher});
  // Work that nobody has handed in makes no note, since the text reports how many did.
  if (work.next() && work.value(4).toLongLong() > 0)
    ring(db, school, "teacher", "homework", u"Homework submissions are in"_s,
         work.value(4).toString() + u" of "_s + work.value(3).toString() + u" students of "_s + sectionLabel(db, work.value(2).toString()) +
             u" have handed in "_s + work.value(1).toString() + u"."_s,
         stampAgo(40), false, work.value(0).toString());
  // Latest by the day the leave begins, not by when it was decided.
  QSqlQuery approved = db.run(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = 'staff_leave' AND owner = ? "
                              "AND json_extract(data, '$.status') = 'approved' ORDER BY json_extract(data, '$.from_date') DESC LIMIT 1"_s,
                              {school, teacher});
  if (approved.next()) {
    const Json row = jsonColumn(approved.value(0));
    // told a few days before the leave began
    const QDate from = QDate::fromString(qstr(row.value("from_date", std::string())), Qt::ISODate);
    // The stamp is three days before the first day, at 05:30 UTC, which is 11:00 in India: a leave
    // from the 10th was told on the 7th. It is seeded as already read.
    ring(db, school, "teacher", bell::leaveDecided(row, u"Your leave"_s),
         QDateTime(from.addDays(-3), QTime(5, 30), Qt::UTC).toString(Qt::ISODate), true);
  }
  // the pupil: the latest work set for their class and not yet due, and their next exam
  const QVariant pupil = ownRecord(db, school, "students", "student");
  // The pupil's section selects both the homework and the exam that follow.
  const QVariant section = db.scalar(u"SELECT section_id FROM students WHERE id = ?"_s, {pupil});
  // The date told is the last submission date where one is set, otherwise the due date, while the
  // filter goes by the due date alone. A subject that is not found comes back as NULL, and
  // homeworkSet then leaves it out of the title.
  QSqlQuery set = db.run(u"SELECT d.id, json_extract(d.data, '$.title'), COALESCE(json_extract(d.data, '$.last_submission_date'), "
                         "json_extract(d.data, '$.due_date')), (SELECT name FROM subjects WHERE id = json_extract(d.data, '$.subject_id'))"_s +
                             published + u">= ? AND json_extract(d.data, '$.section_id') = ? ORDER BY json_extract(d.data, '$.assigned_date') DESC, "
                                         "d.seq LIMIT 1"_s,
                         {school, day, section});
  if (set.next())
    ring(db, school, "student", bell::homeworkSet(set.value(3).toString(), set.value(1).toString(), set.value(2).toString().left(10), set.value(0).toString()),
         stampAgo(35), false);
  // One row per paper of the exams that start today or later. Sorting by the exam's start, then
  // the paper's date and position, makes the single row kept the first paper of the next exam, so
  // the date and subject in the note belong together. An exam already under way is passed over.
  QSqlQuery exam = db.run(u"SELECT e.id, json_extract(e.data, '$.name'), json_extract(p.data, '$.paper_date'), json_extract(p.data, '$.subject_name') "
                          "FROM exams e JOIN exam_papers p ON p.exam_id = e.id WHERE e.school_id = ? AND e.section_id = ? "
                          "AND json_extract(e.data, '$.start_date') >= ? ORDER BY json_extract(e.data, '$.start_date'), "
                          "json_extract(p.data, '$.paper_date'), p.position LIMIT 1"_s,
                          {school, section, day});
  if (exam.next())
    ring(db, school, "student", "exam", exam.value(1).toString() + u" timetable"_s,
         exam.value(1).toString() + u" begins on "_s + dayMonthYear(QDate::fromString(exam.value(2).toString(), Qt::ISODate), true) +
             u" with "_s + exam.value(3).toString() + u". See the exam page for the full timetable."_s,
         stampAgo(60 * 20), false, exam.value(0).toString());
  // the family: a child's latest late mark, and a meeting booked ahead
  const QString children = u"SELECT sg.student_id FROM student_guardians sg JOIN guardians g ON g.id = sg.guardian_id "
                           "JOIN users u ON u.id = g.user_id WHERE u.email = 'parent@demo.kavrel.example'"_s;
  // The query for the demo parent's children is set inside this one and the meeting's. It has no
  // placeholder of its own, so the bound values stay school and date. Two children late on the
  // same day are settled by admission number.
  QSqlQuery late = db.run(u"SELECT st.id, st.first_name, TRIM(st.first_name || ' ' || COALESCE(st.last_name, '')), a.date FROM attendance a "
                          "JOIN students st ON st.id = a.person_id WHERE a.school_id = ? AND a.person_type = 'student' AND a.status = 'late' "
                          "AND a.date <= ? AND a.person_id IN ("_s + children + u") ORDER BY a.date DESC, st.admission_no LIMIT 1"_s,
                          {school, day});
  if (late.next()) {
    const QDate on = QDate::fromString(late.value(3).toString(), Qt::ISODate);
    // A late mark of today is stamped seven hours back and left unread. An older one is stamped
    // 03:30 UTC on its own day, 09:00 in India, and counts as read.
    ring(db, school, "parent", "attendance", late.value(1).toString() + u" was marked late"_s,
         late.value(2).toString() + u" reached school after the first bell "_s + (on == today ? u"today"_s : u"on "_s + dayMonthYear(on, true)) +
             u"."_s,
         on == today ? stampAgo(60 * 7) : QDateTime(on, QTime(3, 30), Qt::UTC).toString(Qt::ISODate), on != today, late.value(0).toString());
  }
  QSqlQuery meeting = db.run(u"SELECT id, COALESCE(NULLIF(json_extract(data, '$.title'), ''), 'Parent-teacher meeting'), "
                             "json_extract(data, '$.scheduled_at') FROM records WHERE school_id = ? AND kind = 'ptm-meeting' "
                             "AND json_extract(data, '$.status') = 'scheduled' AND json_extract(data, '$.scheduled_at') >= ? "
                             "AND json_extract(data, '$.student_id') IN ("_s + children + u") ORDER BY json_extract(data, '$.scheduled_at') LIMIT 1"_s,
                             {school, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
  // An empty title was replaced in the query: NULLIF turns it into NULL and COALESCE then supplies
  // the general name. The start is compared with the current time as text, which holds only for
  // times kept in UTC in the same ISO form.
  if (meeting.next())
    ring(db, school, "parent", "meeting", u"Meeting booked: "_s + meeting.value(1).toString(),
         u"A meeting is set for "_s + bell::onSchoolClock(db, school, meeting.value(2).toString()) + u"."_s, stampAgo(60 * 24 * 2), true,
         meeting.value(0).toString());
  // the trail: the school's hours as the school keeps them
  QSqlQuery hours = db.run(u"SELECT start, \"end\" FROM school_hours WHERE school_id = ?"_s, {school});
  // The column name "end" is quoted in the query because END is an SQL keyword.
  if (hours.next())
    trail(db, school, u"settings.update"_s, u"School hours changed to "_s + hours.value(0).toString() + u"–"_s + hours.value(1).toString(),
          "principal@demo.kavrel.example", stampAgo(72 * 60), u"setting"_s, u"school_hours"_s);
}

// The order matters at the end: seedNotes reads the leave requests inserted just before it. The
// payments, marks, invoices and homework records it tells of must already be in the store.
void seed(Db &db, const QString &school) {
  seedFromRecords(db, school, QDate::currentDate());
  // These rows name no poster, so created_by stays NULL where the column exists and
  // ringDisplayedNotices passes them over. The audience is left to its default, the whole school.
  for (const NoticeSeed &n : notices)
    db.run(u"INSERT INTO home_notices (id, school_id, title, body_text, created_at, is_pinned) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {newId(), school, QString::fromUtf8(n.title), QString::fromUtf8(n.body), stampAgo(qint64(n.daysAgo) * 1440),
            n.pinned ? 1 : 0});
  int order = 0;
  for (const ExamSeed &e : exams)
    db.run(u"INSERT INTO home_exams (id, school_id, title, avg_pct, sort_order) VALUES (?, ?, ?, ?, ?)"_s,
           {newId(), school, QString::fromLatin1(e.title), e.avg, ++order});
  // homework for every section: two set this week, one due next week, one already graded
  const QDate today = QDate::currentDate();
  QSqlQuery sections = db.run(u"SELECT id FROM sections WHERE school_id = ?"_s, {school});
  // Gathered first and inserted in one go: 10 sections with 4 items each make 40 rows.
  QList<QVariantList> work;
  // The number is the due day counted from today; the negative one puts the graded item three days
  // in the past.
  const std::tuple<const char *, const char *, int, const char *> items[] = {
      {"Algebra worksheet 4", "Mathematics", 2, "assigned"},
      {"Essay: My favourite festival", "English", 4, "assigned"},
      {"Plant cell diagram", "Science", 9, "assigned"},
      {"Map work: rivers of India", "Social Science", -3, "graded"},
  };
  while (sections.next())
    for (const auto &[title, subject, due, status] : items)
      work.push_back({newId(), school, sections.value(0), QString::fromLatin1(title), QString::fromLatin1(subject),
                      today.addDays(due).toString(Qt::ISODate), QString::fromLatin1(status)});
  db.runMany(u"INSERT INTO home_homework (id, school_id, section_id, title, subject, due_date, status) VALUES (?, ?, ?, ?, ?, ?, ?)"_s, work);
  QSqlQuery teachers = db.run(u"SELECT id, first_name || ' ' || COALESCE(last_name, '') FROM staff WHERE school_id = ? "
                              "AND designation = 'Teacher' ORDER BY employee_no LIMIT 3"_s,
                              {school});
  int n = 0;
  while (teachers.next()) {
    // The leaves begin 3, 7 and 11 days ahead and last two days each, so they never overlap. The
    // second teacher, where n is 1, gets the sick leave and the others casual ones.
    const QDate from = today.addDays(3 + n * 4);
    // The 2 stored as days counts both ends, from_date and the day after it, so the two must be
    // changed together. A missing last name leaves a trailing space, which trimmed() removes.
    db.run(u"INSERT INTO home_leave (id, school_id, staff_id, staff_name, leave_type, from_date, to_date, days, status, reason) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'pending', ?)"_s,
           {newId(), school, teachers.value(0), teachers.value(1).toString().trimmed(), n == 1 ? u"sick"_s : u"casual"_s,
            from.toString(Qt::ISODate), from.addDays(1).toString(Qt::ISODate), 2,
            n == 1 ? u"Fever"_s : u"Family function"_s});
    ++n;
  }
  seedNotes(db, school, today);
}

// The SQL must have exactly one placeholder, the school's id.
qint64 count(Db &db, const QString &sql, const QString &school) { return db.scalar(sql, {school}).toLongLong(); }

// Billed fees per student by grade, and what has come in: the demo has collected about
// seven in ten rupees billed, paid whole by about six in ten students.
QString money(double v) { return QString::number(v, 'f', 2); }

// A college keeps its roll, its classes and its fees in its own records: the students of its
// running batches, those batches, and its semester invoices. None for a school.
std::optional<Json> collegeFigures(Db &db, const QString &school) {
  // The empty answer is how finance and overview learn that the ordinary school tables apply.
  if (db.scalar(u"SELECT institution_type FROM schools WHERE id = ?"_s, {school}).toString() != u"college") return std::nullopt;
  const Json doc = college::load(db, school);
  qint64 running = 0;
  // The comparison is added as 1 or 0, so only batches whose status is "active" are counted.
  for (const Json &b : doc.value("batches", Json::array()))
    running += college::text(b, "status") == u"active";
  const FeeTotals f = semesterTotals(db, school);
  // The keys and the text form must match what finance builds for a school, because finance
  // returns this object as it stands.
  Json fees{{"total_billed", str(money(f.billed / 100.0))},
            {"total_collected", str(money(f.collected / 100.0))},
            {"outstanding", str(money(f.outstanding / 100.0))},
            {"paid_count", f.paid},
            {"pending_count", f.pending}};
  return Json{{"students", college::collegeStudents(doc)}, {"classes", running}, {"fees", fees}};
}

} // namespace

// Can be called again on a store already set up: tables are made only if absent, columns added
// only if missing, and the seed is skipped once done.
void ensureHomeData(Db &db) {
  for (const char *sql : tables) db.run(QString::fromLatin1(sql));
  // a store written before notes said what they are about and events what they changed
  for (const auto &[table, column] : {std::pair{u"home_notifications"_s, u"reference_id"_s}, std::pair{u"home_audit"_s, u"entity_type"_s},
                                      std::pair{u"home_audit"_s, u"entity_id"_s}})
    if (!db.scalar(u"SELECT 1 FROM pragma_table_info(?) WHERE name = ?"_s, {table, column}).isValid())
      db.run(u"ALTER TABLE "_s + table + u" ADD COLUMN "_s + column + u" TEXT"_s);
  // The columns added above have to be in place by now, since the seed's inserts name them.
  // Without the demo school the work ends with the tables.
  QSqlQuery q = db.run(u"SELECT id FROM schools WHERE slug = 'kavreldemo'"_s);
  if (!q.next()) return;
  const QString school = q.value(0).toString();
  // One home_exams row is the sign that the seed has run; deleting those rows would make the next
  // call seed everything a second time.
  if (db.scalar(u"SELECT 1 FROM home_exams WHERE school_id = ?"_s, {school}).isValid()) return;
  // Run as one unit, because home_exams is written partway through: if a broken seed left those
  // rows behind, the check above would take the demo as complete.
  db.atomically([&] { seed(db, school); });
}

// The fee screens' own totals, so the dashboard and the reports never tell another figure.
Json finance(Db &db, const QString &school) {
  // A college returns here with the totals of its semester invoices.
  if (const auto college = collegeFigures(db, school)) return (*college)["fees"];
  const FeeTotals f = feeTotals(db, school);
  Json j = Json::object();
  // Paise to rupees as text with two decimals: 1850050 becomes "18500.50". The two counts below
  // stay numbers.
  j["total_billed"] = str(money(f.billed / 100.0));
  j["total_collected"] = str(money(f.collected / 100.0));
  j["outstanding"] = str(money(f.outstanding / 100.0));
  j["paid_count"] = f.paid;
  j["pending_count"] = f.pending;
  return j;
}

namespace {

// The papers' marks as the exams hold them: a mark over its paper's maximum (100 unless set).
const QString kMarked = u"FROM paper_marks m JOIN exam_papers p ON p.id = m.paper_id AND p.school_id = m.school_id "
                        "JOIN exams e ON e.id = p.exam_id AND e.school_id = m.school_id "
                        "WHERE m.school_id = ? AND m.marks_obtained IS NOT NULL "_s;
// Goes with kMarked, which names the paper p. kMarked already holds the WHERE and its one
// placeholder, the school, so a query may only add further conditions or a GROUP BY after it.
const QString kMax = u"COALESCE(CAST(json_extract(p.data, '$.max_marks') AS REAL), 100)"_s;

// One decimal: 71.46 becomes 714.6, then 715, then 71.5.
double round1(double v) { return std::round(v * 10) / 10; }

// Each exam of the school (the same exam of every section together, by name) with the share of
// the marks its students got and how many students have marks in it, oldest first.
Json examPerformance(Db &db, const QString &school) {
  // The average is all marks obtained over all marks possible, so a bigger paper weighs more: 40
  // of 50 and 60 of 100 make 100 of 150, 66.7, not the 70 that averaging the two shares would
  // give. An exam whose maxima add up to 0 is left out, which also avoids the division.
  QSqlQuery q = db.run(u"SELECT json_extract(e.data, '$.name'), SUM(m.marks_obtained), SUM("_s + kMax +
                           u"), COUNT(DISTINCT m.student_id), MIN(e.created_at) "_s + kMarked +
                           u"GROUP BY json_extract(e.data, '$.name') ORDER BY MIN(e.created_at)"_s,
                       {school});
  Json list = Json::array();
  while (q.next())
    if (q.value(2).toDouble() > 0)
      list.push_back(Json{{"title", str(q.value(0).toString())},
                          {"avg_pct", round1(100.0 * q.value(1).toDouble() / q.value(2).toDouble())},
                          {"results", q.value(3).toLongLong()}});
  return list;
}

// Each student's share of the marks of every paper marked, in per cent.
QHash<QString, double> markShares(Db &db, const QString &school) {
  // Not rounded here. A student with no marks is absent from the result rather than given 0, and
  // earlyWarning relies on that difference.
  QHash<QString, double> out;
  QSqlQuery q = db.run(u"SELECT m.student_id, SUM(m.marks_obtained), SUM("_s + kMax + u") "_s + kMarked + u"GROUP BY m.student_id"_s, {school});
  while (q.next())
    if (q.value(2).toDouble() > 0) out.insert(q.value(0).toString(), 100.0 * q.value(1).toDouble() / q.value(2).toDouble());
  return out;
}

// What each student owes on invoices past their due date, in paise.
QHash<QString, qint64> overdueOf(Db &db, const QString &school) {
  QHash<QString, qint64> out;
  // Compared as ISO text and strictly earlier, so a bill due today is not yet overdue and one
  // without a due date never is. Several late bills of one student add up.
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  for (const FeeInvoice &i : feeInvoices(db, school))
    if (i.owed() > 0 && !i.dueDate.isEmpty() && i.dueDate.left(10) < today) out[i.studentId] += i.owed();
  return out;
}

} // namespace

Json academic(Db &db, const QString &school) { return Json{{"exam_performance", examPerformance(db, school)}}; }

namespace {

// A principal passes at once, a family login never does, and for other staff the notice board
// grant decides. noticeReach and ringDisplayedNotices both ask here, so the board and the bell
// agree on who counts as the office.
bool readsEveryNotice(Service &s, const Claims &who) {
  return actsAsPrincipal(who) || (!isFamily(who) && grantedTree(s, who, QString(), u"/communication/notice-board"_s));
}

// The notices displayed to a reader who is not the office: the school's, or their role's, while they run.
NoticeReach displayedTo(const Claims &who) {
  // Parents and pupils are matched by their own role, while everyone else shares the one audience
  // "staff", whatever their role is.
  const QString role = isFamily(who) ? who.role : u"staff"_s;
  // The binds follow the order of the placeholders: role, then today twice. Both ends of the run
  // are included and a NULL end is open: a notice from the 3rd to the 5th still shows on the 5th
  // and is gone on the 6th.
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  return {u"(audience_type = 'school' OR (audience_type = 'role' AND audience_value = ?)) "
          "AND (starts_on IS NULL OR substr(starts_on, 1, 10) <= ?) AND (ends_on IS NULL OR substr(ends_on, 1, 10) >= ?)"_s,
          {role, today, today}};
}

} // namespace

NoticeReach noticeReach(Service &s, const Claims &who) {
  // A full reader gets the default NoticeReach. overview sets its condition straight after an AND,
  // so that default has to be a condition that stands there by itself.
  if (readsEveryNotice(s, who)) return {};
  NoticeReach shown = displayedTo(who);
  // A poster also sees their own notices outside the dates or audience. The outer brackets keep
  // the OR from escaping the school filter it is joined to, and the poster's id is bound last
  // because its placeholder comes last.
  shown.where = u"("_s + shown.where + u" OR created_by = ?)"_s;
  shown.binds << who.userId;
  return shown;
}

// Rings for one reader at a time, when called for them, rather than for the whole audience when a
// notice is posted. A notice whose first day is still ahead therefore rings only once it has
// begun.
void ringDisplayedNotices(Service &s, const Claims &who) {
  // the office keeps the board and reads every notice: its bell is not rung for them
  if (!who.schoolId || readsEveryNotice(s, who)) return;
  const QString school = *who.schoolId;
  const NoticeReach shown = displayedTo(who);
  // the seed's board stands as it is; a notice posted rings each reader once, never its poster
  QSqlQuery q = s.db.run(u"SELECT id, title, body_text FROM home_notices n WHERE school_id = ? AND created_by IS NOT NULL "
                         "AND created_by <> ? AND "_s + shown.where +
                             u" AND NOT EXISTS (SELECT 1 FROM home_notice_bells b WHERE b.notice_id = n.id AND b.user_id = ?) "
                             "ORDER BY created_at"_s,
                         QVariantList{school, who.userId} + shown.binds + QVariantList{who.userId});
  // The notes are gathered first, so the query has been read to its end before home_notice_bells,
  // which it looks at, is written. Each body is reduced to single spaces and cut to 280
  // characters.
  std::vector<bell::Note> due;
  while (q.next())
    due.push_back({u"announcement"_s, q.value(1).toString(), q.value(2).toString().simplified().left(280), q.value(0).toString()});
  for (const bell::Note &note : due) {
    bell::ring(s.db, school, {who.userId}, note);
    // Recorded even when ring made no row because the reader has announcements switched off, so
    // switching them on later does not bring back old notices. The pair is the primary key, and OR
    // IGNORE lets a second attempt pass quietly.
    s.db.run(u"INSERT OR IGNORE INTO home_notice_bells (notice_id, user_id) VALUES (?, ?)"_s, {note.referenceId, who.userId});
  }
}

Json overview(Db &db, const QString &school, const NoticeReach &notices) {
  Json j = Json::object();
  j["students"] = count(db, u"SELECT COUNT(*) FROM students WHERE school_id = ? AND status = 'active'"_s, school);
  j["classes"] = count(db, u"SELECT COUNT(*) FROM classes WHERE school_id = ?"_s, school);
  j["staff"] = count(db, u"SELECT COUNT(*) FROM staff WHERE school_id = ? AND status = 'active'"_s, school);
  // the exams' average, as the academic figures list them
  double sum = 0;
  const Json exams = examPerformance(db, school);
  // A plain mean of the exams' averages, each exam weighing the same however many sat it: 70.0 and
  // 65.5 give 67.75, shown as 67.8. With no exams the answer is 0, not a division by zero.
  for (const Json &e : exams) sum += e["avg_pct"].get<double>();
  j["exam_avg_pct"] = exams.empty() ? 0.0 : round1(sum / double(exams.size()));
  // The reader's condition follows the school's, so its values must be bound after the school id.
  j["announcements"] = db.scalar(u"SELECT COUNT(*) FROM home_notices WHERE school_id = ? AND "_s + notices.where,
                                 QVariantList{school} + notices.binds)
                          .toLongLong();
  j["fees"] = finance(db, school);
  // Replaces the two counts taken from the school tables above. The fees need no such step, as
  // finance has already chosen the college's.
  if (const auto college = collegeFigures(db, school)) {
    j["students"] = (*college)["students"];
    j["classes"] = (*college)["classes"];
  }
  return j;
}

// Late counts as attended and any other status does not: 18 present, 1 late and 1 absent give 19
// of 20, 95 per cent. A student with no attendance rows is absent from the result.
QHash<QString, double> attendanceShares(Db &db, const QString &school) {
  QHash<QString, double> out;
  QSqlQuery q = db.run(u"SELECT person_id, SUM(CASE WHEN status IN ('present', 'late') THEN 1 ELSE 0 END), COUNT(*) "
                       "FROM attendance WHERE school_id = ? AND person_type = 'student' GROUP BY person_id"_s,
                       {school});
  while (q.next())
    if (q.value(2).toLongLong() > 0) out.insert(q.value(0).toString(), 100.0 * q.value(1).toDouble() / q.value(2).toDouble());
  return out;
}

// Joins three separate measures by student id (attendance, marks, overdue fees), turns each into
// points and lists those with two or more. `limit` caps how many students are examined, not how
// many are returned.
Json earlyWarning(Db &db, const QString &school, qint64 limit) {
  const QHash<QString, double> shares = attendanceShares(db, school);
  const QHash<QString, double> scores = markShares(db, school);
  const QHash<QString, qint64> overdue = overdueOf(db, school);
  // Counts active students with or without a section, whereas the roll below takes only those
  // whose section exists.
  const qint64 roster = count(db, u"SELECT COUNT(*) FROM students WHERE school_id = ? AND status = 'active'"_s, school);
  // the live scan takes the students with the weakest scores first (those without marks last)
  struct Row {
    QString id, name, admission;
  };
  QList<Row> roll;
  QSqlQuery q = db.run(u"SELECT st.id, st.first_name || ' ' || COALESCE(st.last_name, ''), st.admission_no "
                       "FROM students st JOIN sections se ON se.id = st.section_id "
                       "WHERE st.school_id = ? AND st.status = 'active' ORDER BY st.admission_no"_s,
                       {school});
  while (q.next()) roll.append({q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString()});
  // A student without marks is sorted as 101, above a full 100, and so comes last. The sort is
  // stable, so equal scores keep the admission number order of the query.
  std::stable_sort(roll.begin(), roll.end(),
                   [&](const Row &a, const Row &b) { return scores.value(a.id, 101.0) < scores.value(b.id, 101.0); });
  // Has to come after the sort; cutting first would pick students by admission number and could
  // miss the weakest.
  if (roll.size() > limit) roll.resize(limit);
  Json rows = Json::array();
  qint64 scanned = 0, high = 0, watch = 0;
  for (const Row &r : roll) {
    ++scanned;
    // No record is kept apart from a share of 0: a student without attendance rows or marks gets
    // no flag for them. The score is rounded before it is tested, so 49.96 counts as 50.0 and
    // raises none, while attendance is tested unrounded.
    const std::optional<double> share = shares.contains(r.id) ? std::optional(shares.value(r.id)) : std::nullopt;
    const std::optional<double> score = scores.contains(r.id) ? std::optional(round1(scores.value(r.id))) : std::nullopt;
    const qint64 owed = overdue.value(r.id);
    Json flags = Json::array();
    int weight = 0;
    // 85 and above is no sign, 75 up to 85 gives one point and below 75 gives two.
    if (share && *share < 85) {
      flags.push_back(str(u"Attendance "_s + QString::number(qRound(*share)) + u"%"_s));
      weight += *share < 75 ? 2 : 1;
    }
    // The same steps at 50 and 40: a score of 45 gives one point, 39.9 gives two.
    if (score && *score < 50) {
      flags.push_back("Low exam scores");
      weight += *score < 40 ? 2 : 1;
    }
    if (owed > 0) {
      flags.push_back("Fees overdue");
      weight += 1;
    }
    // One mild sign alone, such as only an overdue bill, does not list a student.
    if (weight < 2) continue;
    // Points run to 5 at the highest. Attendance of 72 (2) with an overdue bill (1) makes 3,
    // "high"; attendance of 80 (1) with a score of 45 (1) makes 2, "watch".
    const QString risk = weight >= 3 ? u"high"_s : u"watch"_s;
    (risk == u"high" ? high : watch) += 1;
    Json row = Json::object();
    row["student_id"] = str(r.id);
    row["identity"] = Json{{"name", str(r.name)}, {"admission_no", str(r.admission)}};
    row["risk"] = str(risk);
    // An empty object means nothing was recorded, so a reader of the reply can tell it from 0 per
    // cent.
    row["attendance"] = share ? Json{{"percent", std::round(*share * 10) / 10}} : Json::object();
    row["academics"] = score ? Json{{"avg_score", *score}} : Json::object();
    // Only the part past its due date, in rupees, not all that the student owes; "0.00" when
    // nothing is late.
    row["finance"] = Json{{"outstanding", str(money(double(owed) / 100.0))}};
    row["flags"] = flags;
    rows.push_back(row);
  }
  Json j = Json::object();
  j["at_risk"] = rows;
  // Covers the students examined, so with a small limit these are not the totals of the whole
  // school.
  j["counts"] = Json{{"high", high}, {"watch", watch}};
  j["scanned"] = scanned;
  j["roster_total"] = roster;
  // Tells the page that some active students were not examined.
  j["capped"] = scanned < roster;
  return j;
}

} // namespace kavrel::standin::home
