// The demo school's classes and subjects, its academic year with terms and holidays, and a
// year of attendance.
#include "service/seed_parts.h"

#include <QLocale>
#include <algorithm>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

// Both ends of the year belong to it. seedAttendance starts at the first and may include the last.
QDate yearStart() { return {2026, 4, 1}; }
QDate yearEnd() { return {2027, 3, 31}; }

namespace {

QString latin(const char *text) { return QString::fromLatin1(text); }

// The locale is fixed, so month names do not follow the machine's settings: the first day of the
// year reads "1 Apr 2026".
QString dayText(const QDate &d) { return QLocale(QLocale::English).toString(d, u"d MMM yyyy"_s); }

// The order is added as seconds to midnight UTC on the first day of the year: order 3 is stamped
// 00:00:03 on 1 April 2026. Rows that must keep their sequence need different numbers.
void addRecord(School &s, const char *kind, const Json &data, int order) {
  // created_at orders the rows the way the school entered them
  const QString stamp = yearStart().startOfDay(Qt::UTC).addSecs(order).toString(Qt::ISODateWithMs);
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {newId(), s.id, latin(kind), jsonText(data), stamp, stamp});
}

// Both dates are inclusive, and a single day off has first equal to last.
struct Holiday {
  const char *name, *type;
  QDate first, last;
  const char *note = nullptr; // what the calendar says beside a day off
};

// The office's holiday list names four kinds: national days are public holidays, breaks of
// several days vacations, and single school days off restricted holidays.
QString holidayTypeOf(const Holiday &h) {
  // The view compares the characters; == on two plain char pointers would compare addresses. Holi,
  // a single day, becomes Restricted, and Diwali Break, 7 to 11 November, becomes Vacation.
  if (QByteArrayView(h.type) == "National Holiday") return u"Public Holiday"_s;
  return h.first == h.last ? u"Restricted"_s : u"Vacation"_s;
}

} // namespace

// Collects all rows first and writes them in three batches at the end. It also leaves each
// section's id and grade in s.sections.
void seedClasses(School &s) {
  QList<QVariantList> classes, sections, subjects;
  for (int grade = 1; grade <= 12; ++grade) {
    const QString classId = newId();
    classes.push_back(QVariantList{classId, s.id, QString(u"Class "_s + QString::number(grade)), grade});
    // the lower classes are the larger ones
    const int count = grade <= 8 ? 2 + (s.draw.chance(60) ? 1 : 0) : 2;
    // Names sections by letter: A and B in every class, and in classes 1 to 8 sometimes a C.
    for (int i = 0; i < count; ++i) {
      const QString sectionId = newId();
      sections.push_back(QVariantList{sectionId, s.id, classId, QString(QChar(u'A' + i))});
      s.sections.push_back({sectionId, grade});
    }
    QList<std::pair<const char *, const char *>> own;
    if (grade <= 5) own = {{"Environmental Studies", "EVS"}};
    else if (grade <= 10) own = {{"Science", "SCI"}, {"Social Science", "SST"}, {"Sanskrit", "SKT"}};
    else own = {{"Physics", "PHY"}, {"Chemistry", "CHE"}, {"Biology", "BIO"}, {"Accountancy", "ACC"}, {"Economics", "ECO"}};
    for (const auto &[name, code] : own) subjects.push_back(QVariantList{newId(), s.id, classId, latin(name), latin(code)});
  }
  // taught in every class
  for (const auto &[name, code] : {std::pair{"English", "ENG"}, {"Hindi", "HIN"}, {"Mathematics", "MATH"},
                                   {"Computer Science", "CS"}, {"Physical Education", "PE"}})
    subjects.push_back(QVariantList{newId(), s.id, QVariant(QMetaType::fromType<QString>()), latin(name), latin(code)});
  // Classes go in first, since sections and most subjects carry a class id. Subjects taught in
  // every class carry a null one instead of being repeated twelve times.
  s.db.runMany(u"INSERT INTO classes (id, school_id, name, sort_order) VALUES (?, ?, ?, ?)"_s, classes);
  s.db.runMany(u"INSERT INTO sections (id, school_id, class_id, name) VALUES (?, ?, ?, ?)"_s, sections);
  s.db.runMany(u"INSERT INTO subjects (id, school_id, class_id, name, code) VALUES (?, ?, ?, ?, ?)"_s, subjects);
}

// Must run before seedAttendance, which skips the days gathered here in s.closed. It also sets
// s.yearId, which the term records carry.
void seedCalendar(School &s) {
  s.yearId = newId();
  s.db.run(u"INSERT INTO academic_years (id, school_id, name, start_date, end_date, is_current) VALUES (?, ?, ?, ?, ?, 1)"_s,
           {s.yearId, s.id, u"2026-27"_s, yearStart().toString(Qt::ISODate), yearEnd().toString(Qt::ISODate)});

  const struct {
    const char *name, *status;
    QDate first, last;
    int days;
    const char *exams, *results, *promotion;
  } terms[] = {
      {"Term 1", "Completed", {2026, 4, 1}, {2026, 9, 30}, 118, "21 Sep 2026 – 30 Sep 2026", "10 Oct 2026", "TBD"},
      {"Term 2", "Active", {2026, 10, 1}, {2027, 3, 31}, 124, "1 Mar 2027 – 15 Mar 2027", "25 Mar 2027",
       "26 Mar 2027 – 31 Mar 2027"},
  };
  // One counter runs through terms and holidays: the terms take 0 and 1, and the first holiday
  // starts at 2.
  int order = 0;
  // The week count includes both end days. Term 2 lasts 182 days, so 182 / 7 gives 26; without the
  // + 1 it would be 181 / 7, cut down to 25. The school days are written in by hand and do not
  // follow from the dates.
  for (const auto &t : terms)
    addRecord(s, "academic-term",
              Json{{"yearId", str(s.yearId)},
                   {"name", t.name},
                   {"status", t.status},
                   {"range", str(dayText(t.first) + u" – "_s + dayText(t.last))},
                   {"weeks", int(t.first.daysTo(t.last) + 1) / 7},
                   {"days", t.days},
                   {"exams", t.exams},
                   {"results", t.results},
                   {"promotion", t.promotion}},
              order++);

  const Holiday holidays[] = {
      {"Summer Vacation", "School Holiday", {2026, 5, 16}, {2026, 6, 30}},
      {"Independence Day", "National Holiday", {2026, 8, 15}, {2026, 8, 15}, "Flag hoisting at 8 AM"},
      {"Raksha Bandhan", "School Holiday", {2026, 8, 28}, {2026, 8, 28}},
      {"Janmashtami", "School Holiday", {2026, 9, 4}, {2026, 9, 4}},
      {"Half-Yearly Examinations", "Exam Break", {2026, 9, 21}, {2026, 9, 30}},
      {"Gandhi Jayanti", "National Holiday", {2026, 10, 2}, {2026, 10, 2}},
      {"Dussehra", "School Holiday", {2026, 10, 19}, {2026, 10, 21}},
      {"Diwali Break", "School Holiday", {2026, 11, 7}, {2026, 11, 11}},
      {"Guru Nanak Jayanti", "School Holiday", {2026, 11, 24}, {2026, 11, 24}},
      {"Winter Break", "School Holiday", {2026, 12, 25}, {2027, 1, 1}},
      {"Republic Day", "National Holiday", {2027, 1, 26}, {2027, 1, 26}},
      {"Annual Examinations", "Exam Break", {2027, 3, 1}, {2027, 3, 15}},
      {"Holi", "School Holiday", {2027, 3, 22}, {2027, 3, 22}},
  };
  // A real holiday goes to three places: the holidays table, an academic-holiday record and
  // s.closed. An exam break gets only the record.
  for (const Holiday &h : holidays) {
    const QString date = h.first == h.last ? dayText(h.first) : dayText(h.first) + u" – "_s + dayText(h.last);
    // Exam breaks use up a number without a row here, so sort_order has gaps: Janmashtami is 5 and
    // Gandhi Jayanti 7. A single day is stored with a null end_date, whereas createHoliday repeats
    // the date, so readers meet both forms.
    if (QByteArrayView(h.type) != "Exam Break")
      s.db.run(u"INSERT INTO holidays (school_id, date, end_date, name, sort_order, id, type, description) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
               {s.id, h.first.toString(Qt::ISODate),
                h.first == h.last ? QVariant(QMetaType::fromType<QString>()) : QVariant(h.last.toString(Qt::ISODate)),
                QString::fromUtf8(h.name), order, newId(), holidayTypeOf(h),
                h.note ? QString::fromUtf8(h.note) : h.first == h.last ? QString() : u"School closed"_s});
    // The counter moves on only here, after the holidays row has used it, so that the row and the
    // record of one holiday share a number.
    addRecord(s, "academic-holiday", Json{{"name", h.name}, {"type", h.type}, {"date", str(date)}}, order++);
    // exam days are school days; only the holidays close the school
    if (QByteArrayView(h.type) != "Exam Break") s.closed.append({h.first, h.last});
  }
}

// Needs s.closed from seedCalendar, and the students and staff already in their tables, because
// the marks are selected from those rows.
void seedAttendance(School &s, const QDate &today) {
  QList<QVariantList> days;
  // Today itself is left out. With today on Monday 6 April 2026 the list holds 1 to 4 April, as
  // the 5th is a Sunday. A date on or before the start of the year gives no days and so no marks.
  for (QDate d = yearStart(); d < today && d <= yearEnd(); d = d.addDays(1)) {
    if (d.dayOfWeek() == Qt::Sunday) continue;
    const bool closed =
        std::any_of(s.closed.cbegin(), s.closed.cend(), [&](const auto &range) { return d >= range.first && d <= range.second; });
    if (!closed) days.push_back(QVariantList{d.toString(Qt::ISODate)});
  }
  // Holds the school days so that the database can pair them with people by itself. Its row
  // numbers also feed the formula for the marks.
  s.db.run(u"CREATE TEMP TABLE seed_days (date TEXT NOT NULL)"_s);
  s.db.runMany(u"INSERT INTO seed_days (date) VALUES (?)"_s, days);
  // One statement per register keeps a year of marks well under a second. The status comes
  // from a fixed mix of row numbers: about 92 in 100 present, 5 absent, 3 late.
  const QString mark = u"CASE WHEN (p.rowid * 7919 + d.rowid * 104729 + p.rowid * d.rowid * 31) % 100 < 92 THEN 'present' "
                       "WHEN (p.rowid * 7919 + d.rowid * 104729 + p.rowid * d.rowid * 31) % 100 < 97 THEN 'absent' "
                       "ELSE 'late' END"_s;
  const QVariant teacher = s.userOfRole.value(u"teacher"_s), principal = s.userOfRole.value(u"principal"_s);
  // Gives each active student one row per school day: 300 students over 100 days make 30,000 rows.
  // The mark depends on row numbers alone, so equal rows give equal marks. Student row 1 on day
  // row 3 gives 7919 + 314187 + 93 = 322199, remainder 99, which is late; on day row 1 the
  // remainder is 79, present. The formula names the aliases p and d, so both queries must keep
  // them.
  s.db.run(u"INSERT INTO attendance (school_id, person_type, person_id, date, status, section_id, marked_by) "
           "SELECT ?, 'student', p.id, d.date, "_s + mark +
               u", p.section_id, ? FROM students p CROSS JOIN seed_days d WHERE p.school_id = ? AND p.status = 'active'"_s,
           {s.id, teacher, s.id});
  // Staff are marked by the principal and belong to no section, hence the NULL.
  s.db.run(u"INSERT INTO attendance (school_id, person_type, person_id, date, status, section_id, marked_by) "
           "SELECT ?, 'staff', p.id, d.date, "_s + mark +
               u", NULL, ? FROM staff p CROSS JOIN seed_days d WHERE p.school_id = ? AND p.status = 'active'"_s,
           {s.id, principal, s.id});
  // A temporary table lasts as long as the connection, and a second run on it would fail at CREATE
  // if this one were still there.
  s.db.run(u"DROP TABLE seed_days"_s);
}

} // namespace kavrel::standin::seeding
