// Attendance per timetable period: the periods of a day (a teacher's own or one section's), the
// sheet of one period read and written, a section's subject-wise report over a range, and a
// child's subject figures. Each period's marks are one row of the desk store, kept per section; a
// college's batches stand for its sections and its courses for subjects, and a period of theirs
// is marked on the class its course holds then.
#include "attendance/period_marks.h"
#include "college/college_desk.h"
#include "service/list_query.h"
#include "service/routes.h"
#include "service/row_rules.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// writeSheet refuses a mark outside this list. Wherever a percentage is worked out, present and
// late both count as attended, while absent counts as held only.
const QStringList statuses{u"present"_s, u"late"_s, u"absent"_s};

// Reads a field as text whatever its JSON type: a missing or null field gives an empty string, a
// string its content, and other values their JSON text, so the number 7 gives "7". Ids and dates
// can then be compared as plain strings.
QString textPeriod(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? qstr(it->get<std::string>()) : qstr(it->dump());
}

// Two checks work together: the pattern fixes the written form and the parse checks the calendar,
// so 2024-02-30 has the right shape but is still refused. A missing argument becomes an empty
// string and gets the same 422.
QDate dayArg(const Request &r, const QString &name) {
  static const QRegularExpression shape(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
  const QString value = r.arg(name).value_or(QString());
  const QDate d = QDate::fromString(value, Qt::ISODate);
  if (!shape.match(value).hasMatch() || !d.isValid())
    invalid(422, name + u" must be a date written yyyy-MM-dd."_s, u"invalid_query"_s, Json{{"field", str(name)}});
  return d;
}

bool collegePeriods(Service &s, const QString &school) { return college::isCollegeSchool(s.db, school); }

// Returns the id unchanged once it is known to belong to the school. A section of another school
// gets the same 404 as one that doesn't exist, and at a college a batch with no running name is
// treated that way too. Later queries by section id alone rely on this check having run first.
QString schoolSection(Service &s, const QString &school, const QString &section) {
  if (collegePeriods(s, school)) {
    if (college::runningBatchName(s.db, school, section).isEmpty()) fail(404, u"No such batch in this college."_s);
    return section;
  }
  if (!s.db.scalar(u"SELECT 1 FROM sections WHERE id = ? AND school_id = ?"_s, {section, school}).isValid())
    fail(404, u"No such section in this school."_s);
  return section;
}

// The school's timetable periods (breaks left out) on the day of the week of `day`.
std::vector<Json> periodsOn(Service &s, const QString &school, const QDate &day) {
  std::vector<Json> out;
  QSqlQuery q = s.db.run(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = 'timetable' ORDER BY seq"_s, {school});
  // Qt counts Monday as 1 and Sunday as 7, while the timetable rows use 0 to 6. A row without
  // day_of_week reads as -1 and so falls on no day.
  const int weekday = day.dayOfWeek() - 1; // Monday is 0
  while (q.next()) {
    Json row = jsonColumn(q.value(0));
    if (row.value("is_break", false) || row.value("day_of_week", -1) != weekday) continue;
    out.push_back(std::move(row));
  }
  // The sort is stable, so periods sharing a number, as different sections' do, keep their seq
  // order from the query.
  std::stable_sort(out.begin(), out.end(),
                   [](const Json &a, const Json &b) { return a.value("period_no", 0) < b.value("period_no", 0); });
  return out;
}

struct StoredPeriod {
  QString id;
  Json data; // date, period_no, subject, marks {student_id: status}
};

// Both stores are brought to one shape here, so that storedAt, report and childSubjects can read
// date, subject and marks without asking which kind of school it is.
std::vector<StoredPeriod> storedOf(Service &s, const QString &school, const QString &section) {
  std::vector<StoredPeriod> out;
  if (collegePeriods(s, school)) {
    // The id is read before held is moved away, which holds because braced initialisers are
    // evaluated left to right. Keep id ahead of data in StoredPeriod.
    for (Json &held : college::periodsHeld(s.db, school, section)) out.push_back({valueText(held["id"]), std::move(held)});
    return out;
  }
  QSqlQuery q = s.db.run(u"SELECT id, data FROM desk_rows WHERE school_id = ? AND kind = 'period-mark' AND owner = ? ORDER BY seq"_s,
                         {school, section});
  while (q.next()) out.push_back({q.value(0).toString(), jsonColumn(q.value(1))});
  return out;
}

// The marks kept for the period of the timetable (one of `day`'s rows) on `date`: a school's by
// its number, a college's on its course's class of the day.
std::optional<StoredPeriod> storedAt(Service &s, const QString &school, const QString &section, const QString &date,
                                     const std::vector<Json> &day, const Json &period) {
  // The timetable's period_no is not the key at a college: classOfTheDay derives the number from
  // the day's whole list, so callers must pass the unfiltered result of periodsOn. The course is
  // compared as well, since a number alone doesn't tell two courses' classes apart.
  const bool college = collegePeriods(s, school);
  const int no = college ? college::classOfTheDay(day, period) : period.value("period_no", -1);
  for (StoredPeriod &p : storedOf(s, school, section))
    if (textPeriod(p.data, "date") == date && p.data.value("period_no", -1) == no &&
        (!college || textPeriod(p.data, "course_id") == textPeriod(period, "subject_id")))
      return std::move(p);
  return std::nullopt;
}

// Counts students with a mark, not periods. No stored row and a row with an empty marks object
// both give 0, which sheet reports as not marked.
qint64 markedIn(const std::optional<StoredPeriod> &stored) {
  return stored && stored->data.contains("marks") ? qint64(stored->data["marks"].size()) : 0;
}

// The table name is joined into the SQL text because a table name can't be bound as a parameter,
// so pass only a fixed literal here, as the callers do. Staff have their name in two columns;
// coalesce keeps a null last name from turning the whole result null.
QString nameOf(Service &s, const char *table, const QString &id) {
  if (id.isEmpty()) return {};
  if (QString::fromLatin1(table) == u"staff")
    return s.db.scalar(u"SELECT first_name || coalesce(' ' || last_name, '') FROM staff WHERE id = ?"_s, {id}).toString();
  return s.db.scalar(u"SELECT name FROM "_s + QString::fromLatin1(table) + u" WHERE id = ?"_s, {id}).toString();
}

// A subject's name; at a college, the course's title.
QString subjectName(Service &s, const QString &school, const QString &id) {
  if (collegePeriods(s, school)) return college::courseTitle(s.db, school, id);
  return nameOf(s, "subjects", id);
}

using Pupil = college::PeriodPupil;

// The section's pupils; a college batch's students, those registered for `course` when named.
std::vector<Pupil> pupilsOf(Service &s, const QString &school, const QString &section, const std::optional<QString> &course = {}) {
  if (collegePeriods(s, school)) return college::periodPupils(s.db, school, section, course);
  std::vector<Pupil> out;
  QSqlQuery q = s.db.run(u"SELECT id, first_name || coalesce(' ' || last_name, ''), roll_no, admission_no FROM students "
                         "WHERE school_id = ? AND section_id = ? AND status = 'active' "
                         "ORDER BY CAST(roll_no AS INTEGER), first_name"_s,
                         {school, section});
  while (q.next()) out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
  return out;
}

// Accepts 1 to 20. A missing argument becomes an empty string, which fails the conversion and gets
// the same 422 as text or a number out of range.
int periodArg(const Request &r) {
  bool ok = false;
  const int n = r.arg(u"period_no"_s).value_or(QString()).toInt(&ok);
  if (!ok || n < 1 || n > 20) invalid(422, u"period_no must be a period number."_s, u"invalid_query"_s, Json{{"field", "period_no"}});
  return n;
}

// Lists one day's periods in one of two modes. With mine=true the rows are filtered by the
// caller's own staff id and section_id is ignored; otherwise section_id is required and checked
// against the school.
Reply periods(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const QDate day = dayArg(r, u"date"_s);
  const bool mine = r.arg(u"mine"_s).value_or(QString()) == u"true"_s;
  std::optional<QString> section = r.arg(u"section_id"_s);
  std::optional<QString> teacher;
  if (mine) {
    teacher = ownStaffId(s, r);
    // A staff account with no staff record teaches nothing, so it gets an empty list rather than
    // an error.
    if (!teacher) return {200, Json{{"items", Json::array()}}};
  } else if (!section || section->isEmpty()) {
    invalid(422, u"section_id or mine=true is required."_s, u"missing_field"_s, Json{{"field", "section_id"}});
  } else {
    schoolSection(s, school, *section);
  }
  const QString date = day.toString(Qt::ISODate);
  const bool college = collegePeriods(s, school);
  // Caches the head count, so a section with eight periods is counted once. At a college the key
  // also holds the course, because two courses of one batch can have different students
  // registered.
  QHash<QString, qint64> strength;
  Json items = Json::array();
  const std::vector<Json> today = periodsOn(s, school, day);
  for (const Json &p : today) {
    const QString sec = textPeriod(p, "section_id");
    if (teacher && textPeriod(p, "teacher_id") != *teacher) continue;
    if (section && !mine && sec != *section) continue;
    // a college's period is the class of its course, taken by those registered for it
    const QString counted = college ? sec + u'|' + textPeriod(p, "subject_id") : sec;
    if (!strength.contains(counted))
      strength.insert(counted, college ? qint64(pupilsOf(s, school, sec, textPeriod(p, "subject_id")).size())
                                       : s.db.scalar(u"SELECT COUNT(*) FROM students WHERE section_id = ? AND status = 'active'"_s, {sec})
                                             .toLongLong());
    const int no = p.value("period_no", 0);
    // today goes in whole, including the periods skipped by the filters above, because a college's
    // class number is worked out from the full day.
    const auto stored = storedAt(s, school, sec, date, today, p);
    Json row = Json::object();
    row["section_id"] = str(sec);
    row["period_no"] = no;
    row["subject"] = str(subjectName(s, school, textPeriod(p, "subject_id")));
    // Cuts the time to hours and minutes: "09:30:00" becomes "09:30".
    row["start_time"] = str(textPeriod(p, "start_time").left(5));
    row["end_time"] = str(textPeriod(p, "end_time").left(5));
    if (college) {
      row["class_name"] = str(college::runningBatchName(s.db, school, sec));
      row["section_name"] = nullptr;
    } else {
      const QString classId = s.db.scalar(u"SELECT class_id FROM sections WHERE id = ?"_s, {sec}).toString();
      row["class_name"] = str(nameOf(s, "classes", classId));
      row["section_name"] = str(nameOf(s, "sections", sec));
    }
    row["teacher"] = str(nameOf(s, "staff", textPeriod(p, "teacher_id")));
    row["marked"] = markedIn(stored);
    row["strength"] = strength.value(counted);
    items.push_back(std::move(row));
  }
  return {200, Json{{"items", std::move(items)}}};
}

// The timetable period of the section at that number on that day, or 404; beside the day's periods.
std::pair<Json, std::vector<Json>> periodOf(Service &s, const QString &school, const QString &section, const QDate &day, int no) {
  // The day's whole list is returned with the period because storedAt and classOfTheDay need both.
  // The period is a copy, so it doesn't depend on the list it came from.
  std::vector<Json> today = periodsOn(s, school, day);
  for (const Json &p : today)
    if (textPeriod(p, "section_id") == section && p.value("period_no", 0) == no) return {p, std::move(today)};
  fail(404, u"No such period on the timetable for this day."_s);
}

Reply sheet(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  // A missing section_id becomes an empty id and ends in the 404 of schoolSection, not in a 422.
  const QString section = schoolSection(s, school, r.arg(u"section_id"_s).value_or(QString()));
  const QDate day = dayArg(r, u"date"_s);
  const int no = periodArg(r);
  const auto [period, today] = periodOf(s, school, section, day, no);
  const QString date = day.toString(Qt::ISODate);
  const auto stored = storedAt(s, school, section, date, today, period);
  const Json marks = stored && stored->data.contains("marks") ? stored->data["marks"] : Json::object();
  // The day's own attendance, read separately from the period's marks. It is sent as day_status
  // for comparison and never fills in a missing period status.
  QHash<QString, QString> dayMarks;
  QSqlQuery q = s.db.run(u"SELECT person_id, status FROM attendance WHERE school_id = ? AND person_type = 'student' "
                         "AND date = ? AND section_id = ?"_s,
                         {school, date, section});
  while (q.next()) dayMarks.insert(q.value(0).toString(), q.value(1).toString());
  Json students = Json::array();
  for (const Pupil &p : pupilsOf(s, school, section, textPeriod(period, "subject_id"))) {
    Json row{{"student_id", str(p.id)}, {"roll_no", str(p.roll)}, {"name", str(p.name)}};
    row["day_status"] = dayMarks.contains(p.id) ? Json(str(dayMarks.value(p.id))) : Json(nullptr);
    // A student without a mark for this period gets no status key at all, whereas day_status is
    // present and null when there is none.
    if (marks.contains(p.id.toStdString())) row["status"] = marks[p.id.toStdString()];
    students.push_back(std::move(row));
  }
  return {200, Json{{"subject", str(subjectName(s, school, textPeriod(period, "subject_id")))},
                    {"marked", markedIn(stored) > 0},
                    {"students", std::move(students)}}};
}

// Checks the whole request before anything is written, so one bad record leaves the stored marks
// as they were. The order is section, date, timetable period, the caller's right to mark it, then
// the records. The reply counts the marks as they stand after the write.
Reply writeSheet(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString section = schoolSection(s, school, textPeriod(body, "section_id"));
  const QDate day = QDate::fromString(textPeriod(body, "date"), Qt::ISODate);
  if (!day.isValid() || textPeriod(body, "date").size() != 10)
    invalid(422, u"date must be a date written yyyy-MM-dd."_s, u"invalid_field"_s, Json{{"field", "date"}});
  if (day > QDate::currentDate()) invalid(422, u"Periods can't be marked for a future day."_s, u"future_date"_s);
  if (!body.contains("period_no") || !body["period_no"].is_number_integer())
    invalid(422, u"period_no must be a period number."_s, u"invalid_field"_s, Json{{"field", "period_no"}});
  const int no = body["period_no"].get<int>();
  const bool college = collegePeriods(s, school);
  const auto [period, today] = periodOf(s, school, section, day, no);
  const QString course = textPeriod(period, "subject_id");
  // a teacher marks the periods they teach, or any period of a section they lead (at a college,
  // of a course they teach the batch)
  if (heldToOwnWork(s, r.who())) {
    // A caller held to their own work needs a staff record, and then either to be the period's
    // teacher on the timetable or to lead the section. Without a staff record both ways are closed
    // and the answer is 403.
    const auto me = ownStaffId(s, r);
    const bool leads = me && (college ? college::teachesCourse(s.db, school, *me, course, section)
                                      : s.db.scalar(u"SELECT class_teacher_id FROM sections WHERE id = ?"_s, {section}).toString() == *me);
    if (!me || (textPeriod(period, "teacher_id") != *me && !leads)) fail(403, u"This period is not one of yours."_s);
  }
  const auto records = body.find("records");
  if (records == body.end() || !records->is_array())
    invalid(422, u"records must be a list."_s, u"missing_field"_s, Json{{"field", "records"}});
  // The set of allowed ids comes from the same query as the sheet, so a record is accepted only
  // for a student the sheet would list.
  QSet<QString> pupils;
  for (const Pupil &p : pupilsOf(s, school, section, course)) pupils.insert(p.id);
  Json marks = Json::object();
  qint64 present = 0, late = 0, absent = 0;
  for (qsizetype i = 0; i < qsizetype(records->size()); ++i) {
    const Json &rec = (*records)[i];
    // A record that isn't an object gives an empty id and is refused by the membership test below,
    // so it needs no error of its own. The message counts from 1 and the index from 0: the third
    // record is "Record 3" with index 2.
    const QString id = rec.is_object() ? textPeriod(rec, "student_id") : QString();
    const QString status = rec.is_object() ? textPeriod(rec, "status") : QString();
    if (!pupils.contains(id))
      invalid(422, u"Record "_s + QString::number(i + 1) +
                       (college ? u": the student is not registered for this course in this batch."_s
                                : u": the student is not in this section."_s),
              u"invalid_record"_s,
              Json{{"index", i}, {"field", "student_id"}});
    if (!statuses.contains(status))
      invalid(422, u"Record "_s + QString::number(i + 1) + u": status must be present, late or absent."_s, u"invalid_record"_s,
              Json{{"index", i}, {"field", "status"}});
    // If a student appears twice in the records, the later status wins.
    marks[id.toStdString()] = str(status);
  }
  const QString subject = subjectName(s, school, course);
  const QString date = day.toString(Qt::ISODate);
  if (college) {
    // on the class its course holds: a late is present there and reads late here
    QHash<QString, QString> kept;
    for (const auto &[id, st] : marks.items()) kept.insert(qstr(id), qstr(st.get<std::string>()));
    college::markPeriod(s.db, school, section, course, date, college::classOfTheDay(today, period), college::periodHours(period), kept);
    // The marks are read back so that the counts below come from what the college's store holds,
    // not from what was sent.
    marks = storedAt(s, school, section, date, today, period)->data["marks"];
  }
  for (const auto &[id, st] : marks.items()) {
    const QString v = qstr(st.get<std::string>());
    present += v == u"present"_s;
    late += v == u"late"_s;
    absent += v == u"absent"_s;
  }
  if (college) return {200, Json{{"subject", str(subject)}, {"present", present}, {"late", late}, {"absent", absent}}};
  // The new object replaces the stored one whole, so a student left out of the records loses an
  // earlier mark, and an empty list makes the period unmarked again. The subject is kept as its
  // name at the time of marking, and report groups by that text.
  Json data{{"date", str(date)}, {"period_no", no}, {"subject", str(subject)}, {"marks", marks}};
  if (auto stored = storedAt(s, school, section, date, today, period)) {
    s.db.run(u"UPDATE desk_rows SET data = ? WHERE id = ?"_s, {jsonText(data), stored->id});
  } else {
    // Sequence numbers run across all of the school's desk rows, whatever their kind, and the
    // first row gets 1.
    const qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM desk_rows WHERE school_id = ?"_s, {school}).toLongLong();
    s.db.run(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, 'period-mark', ?, ?, ?)"_s,
             {newId(), school, section, jsonText(data), seq});
  }
  return {200, Json{{"subject", str(subject)}, {"present", present}, {"late", late}, {"absent", absent}}};
}

// Scaling by 1000 before rounding and dividing by 10 after leaves one decimal: 2 of 3 gives
// 666.67, then 667, then 66.7. With nothing held the result is 0.0, which avoids a division by
// zero.
double pct(qint64 attended, qint64 held) { return held ? std::round(attended * 1000.0 / double(held)) / 10.0 : 0.0; }

Reply report(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const QString section = schoolSection(s, school, r.arg(u"section_id"_s).value_or(QString()));
  // Dates stay as yyyy-MM-dd text because that form sorts in calendar order, so plain string
  // comparison works below. Both ends are included, and a from later than to matches nothing.
  const QString from = dayArg(r, u"from"_s).toString(Qt::ISODate), to = dayArg(r, u"to"_s).toString(Qt::ISODate);
  bool ok = false;
  const double below = r.arg(u"below"_s).value_or(u"75"_s).toDouble(&ok);
  // Conversion to a number can succeed for "nan" or "inf", hence the separate test for a finite
  // value.
  if (!ok || !std::isfinite(below)) invalid(422, u"below must be a number."_s, u"invalid_query"_s, Json{{"field", "below"}});
  QStringList subjects;
  // Two different totals: this one counts the section's stored periods per subject, while the
  // second number in per counts only periods where that student has a mark. With 10 periods stored
  // and a pupil marked in 6 of them, the pupil's percentage is out of 6.
  QHash<QString, qint64> held;
  QHash<QString, QHash<QString, std::pair<qint64, qint64>>> per; // student -> subject -> (attended, held)
  for (const StoredPeriod &p : storedOf(s, school, section)) {
    const QString date = textPeriod(p.data, "date");
    if (date < from || date > to) continue;
    const QString subject = textPeriod(p.data, "subject");
    if (!subjects.contains(subject)) subjects << subject;
    held[subject] += 1;
    for (const auto &[id, st] : p.data["marks"].items()) {
      auto &cell = per[qstr(id)][subject];
      const QString v = qstr(st.get<std::string>());
      cell.first += v == u"present"_s || v == u"late"_s;
      cell.second += 1;
    }
  }
  std::sort(subjects.begin(), subjects.end());
  Json students = Json::array(), shortList = Json::array();
  // With no stored period in the range the pupil query is skipped and the student list is empty,
  // even if the section has pupils.
  if (!subjects.isEmpty())
    for (const Pupil &p : pupilsOf(s, school, section)) {
      Json row{{"name", str(p.name)}, {"roll_no", p.roll.isEmpty() ? Json(nullptr) : Json(str(p.roll))},
               {"admission_no", str(p.admission)}};
      Json subs = Json::object();
      qint64 attended = 0, total = 0;
      for (const QString &subject : subjects) {
        // A subject in which the pupil has no mark is left out, not shown as 0 percent, so it
        // can't put them on the short list.
        if (!per.value(p.id).contains(subject)) continue;
        const auto [a, h] = per.value(p.id).value(subject);
        attended += a;
        total += h;
        const double pc = pct(a, h);
        subs[subject.toStdString()] = Json{{"percent", pc}, {"attended", a}, {"held", h}};
        // The rounded figure is compared, strictly: at the default of 75, 3 of 4 gives 75.0 and is
        // not short, while 2 of 3 gives 66.7 and is.
        if (pc < below)
          shortList.push_back(Json{{"name", str(p.name)}, {"subject", str(subject)}, {"percent", pc}, {"attended", a}, {"held", h}});
      }
      // Taken from the summed counts, not as an average of the subject figures: 9 of 10 and 1 of 2
      // make 10 of 12, or 83.3, where the average would be 70. A pupil without marks keeps a row
      // with null.
      row["percent"] = total ? Json(pct(attended, total)) : Json(nullptr);
      row["subjects"] = std::move(subs);
      students.push_back(std::move(row));
    }
  Json heldJson = Json::object(), names = Json::array();
  for (const QString &subject : subjects) {
    names.push_back(str(subject));
    heldJson[subject.toStdString()] = held.value(subject);
  }
  return {200, Json{{"subjects", std::move(names)}, {"periods_held", std::move(heldJson)}, {"students", std::move(students)},
                    {"short", std::move(shortList)}}};
}

// The child's periods of the last 30 days, per subject: at a school, every section's periods
// that marked the child, so a move to another section keeps the periods attended before it.
Reply childSubjects(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  const QString child = ownChild(s, r, r.params[0]);
  // This first day is included, so on 31 March the count starts at 1 March.
  const QString from = QDate::currentDate().addDays(-30).toString(Qt::ISODate);
  QMap<QString, std::pair<qint64, qint64>> bySubject;
  const auto count = [&](const QString &date, const QString &subject, const QString &v) {
    if (date < from) return;
    auto &cell = bySubject[subject];
    cell.first += v == u"present"_s || v == u"late"_s;
    cell.second += 1;
  };
  if (collegePeriods(s, school)) {
    QString section = s.db.scalar(u"SELECT section_id FROM students WHERE id = ?"_s, {child}).toString();
    // The section in the college's own student record, when there is one, takes the place of the
    // one in the students table.
    if (const auto college = college::deskStudent(s.db, school, child)) section = textPeriod(*college, "section_id");
    for (const StoredPeriod &p : storedOf(s, school, section)) {
      const Json marks = p.data.value("marks", Json::object());
      const auto it = marks.find(child.toStdString());
      // Periods with no mark for this child are passed over, so they count neither as held nor as
      // missed.
      if (it != marks.end() && it->is_string()) count(textPeriod(p.data, "date"), textPeriod(p.data, "subject"), qstr(it->get<std::string>()));
    }
  } else {
    for (const attendance::PeriodMark &p : attendance::pupilPeriodMarks(s.db, school, child)) count(p.date, p.subjectText(), p.status);
  }
  Json subjects = Json::array();
  for (auto it = bySubject.cbegin(); it != bySubject.cend(); ++it)
    subjects.push_back(Json{{"subject", str(it.key())}, {"held", it->second}, {"attended", it->first},
                            {"percent", pct(it->first, it->second)}});
  return {200, Json{{"subjects", std::move(subjects)}}};
}

} // namespace

// The handlers keep a reference to the Service, so it must outlive the router. The four staff
// routes narrow their access further by calling requireStaff themselves; the child route is open
// to members and depends on ownChild, which receives the path's {} as params[0].
void addPeriodRoutes(Router &router, Service &s) {
  router.add("GET", u"/api/erp/period-attendance/periods"_s, Access::school, [&s](const Request &r) { return periods(s, r); });
  router.add("GET", u"/api/erp/period-attendance/sheet"_s, Access::school, [&s](const Request &r) { return sheet(s, r); });
  router.add("PUT", u"/api/erp/period-attendance/sheet"_s, Access::school, [&s](const Request &r) { return writeSheet(s, r); });
  router.add("GET", u"/api/erp/period-attendance/report"_s, Access::school, [&s](const Request &r) { return report(s, r); });
  router.add("GET", u"/api/erp/period-attendance/child/{}"_s, members,
             [&s](const Request &r) { return childSubjects(s, r); });
}

} // namespace kavrel::standin
