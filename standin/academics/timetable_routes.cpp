// The principal's timetable: one period of a section created, changed or cleared, and a whole
// week laid out from the section's subjects and the teachers mapped to them. The school-wide
// breaks are not changed here. A teacher never teaches two sections in the same period. A
// college's week is its batches' with their courses, each taught by the course's teachers.
#include "college/college_desk.h"
#include "service/routes.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// One timetable row: the table's id, by which it is updated or deleted, and its JSON, which holds
// everything else about the period.
struct Slot {
  QString id;
  Json data;
};

// Indexed by day_of_week without a check, so the list has to match the 0 to 5 that applyPeriod
// accepts.
const char *const dayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// A missing member and a null one both read as empty text, so "no teacher" or "no time" needs a
// single isEmpty() test.
QString textTimetable(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return valueText(*it);
}

// Copies the whole school's rows, breaks included, before returning, so a caller may delete or
// insert rows while it walks the list.
std::vector<Slot> slotsOf(Service &s, const QString &school) {
  QSqlQuery q = s.db.run(u"SELECT id, data FROM desk_rows WHERE school_id = ? AND kind = 'timetable' ORDER BY seq"_s, {school});
  std::vector<Slot> out;
  while (q.next()) out.push_back({q.value(0).toString(), jsonColumn(q.value(1))});
  return out;
}

// Only a JSON true counts; a missing member, null or 1 makes it an ordinary period.
bool isBreak(const Json &row) { return row.value("is_break", Json(false)) == Json(true); }

// Empty when the school has no such staff member, which applyPeriod uses as its test that the
// teacher exists.
QString staffNameTimetable(Service &s, const QString &school, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT first_name, last_name FROM staff WHERE school_id = ? AND id = ?"_s, {school, id});
  if (!q.next()) return {};
  return QString(q.value(0).toString() + u' ' + q.value(1).toString()).trimmed();
}

// The section's class id and its label ("Class 5 B"), or 422 when the school has no such section;
// a college's running batch, with no class above it, by its name.
std::pair<QString, QString> sectionOf(Service &s, const QString &school, const QString &id) {
  // A batch has no class, so the first of the pair is empty here; generate does not use it on its
  // college path.
  if (college::isCollegeSchool(s.db, school)) {
    const QString name = college::runningBatchName(s.db, school, id);
    if (name.isEmpty()) invalid(422, u"No such batch in this college."_s, u"invalid_field"_s, Json{{"field", "section_id"}});
    return {QString(), name};
  }
  QSqlQuery q = s.db.run(u"SELECT se.class_id, c.name, se.name FROM sections se JOIN classes c ON c.id = se.class_id "
                         "WHERE se.school_id = ? AND se.id = ?"_s,
                         {school, id});
  if (!q.next()) invalid(422, u"No such section in this school."_s, u"invalid_field"_s, Json{{"field", "section_id"}});
  return {q.value(0).toString(), QString(q.value(1).toString() + u' ' + q.value(2).toString()).trimmed()};
}

int wholeIn(const Json &body, const char *key, int low, int high, const QString &message) {
  auto it = body.find(key);
  // A number in quotes or with a fraction part, such as 3.0, is refused, and both bounds are
  // allowed values. The range is tested at 64 bits before the cast, so 4294967297 is refused
  // instead of shrinking to 1.
  if (it == body.end() || !it->is_number_integer() || it->get<qint64>() < low || it->get<qint64>() > high)
    invalid(422, message, u"invalid_field"_s, Json{{"field", key}});
  return int(it->get<qint64>());
}

// "HH:MM" or "HH:MM:SS", kept with seconds as the rest of the timetable is.
std::optional<QString> timeIn(const Json &body, const char *key) {
  auto it = body.find(key);
  // Missing and null both give nothing, which callers take as "leave the time as it is".
  if (it == body.end() || it->is_null()) return std::nullopt;
  static const QRegularExpression shape(u"^([01]?\\d|2[0-3]):([0-5]\\d)(:[0-5]\\d)?$"_s);
  // Anything but a string becomes empty text, which fails the pattern and is refused like a badly
  // written time.
  const QString t = it->is_string() ? qstr(it->get<std::string>()).trimmed() : QString();
  const auto m = shape.match(t);
  if (!m.hasMatch())
    invalid(422, u"Times are hours and minutes, such as 09:00."_s, u"invalid_field"_s, Json{{"field", key}});
  // "9:05" becomes "09:05:00". The padding matters because times are compared as text elsewhere:
  // "9:00:00" would sort after "10:00:00". The third capture brings its own colon.
  return m.captured(1).rightJustified(2, u'0') + u':' + m.captured(2) + (m.captured(3).isEmpty() ? u":00"_s : m.captured(3));
}

void insertSlot(Service &s, const QString &school, const Json &data) {
  const qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM desk_rows WHERE school_id = ?"_s, {school}).toLongLong();
  // The owner column repeats the teacher_id of the JSON, as a null when there is no teacher;
  // saveSlot keeps the two in step in the same way.
  const QString teacher = textTimetable(data, "teacher_id");
  s.db.run(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, 'timetable', ?, ?, ?)"_s,
           {textTimetable(data, "id"), school, teacher.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(teacher),
            jsonText(data), seq});
}

// Leaves seq alone, so a changed period keeps its place in the order slotsOf reads.
void saveSlot(Service &s, const QString &school, const Slot &slot) {
  const QString teacher = textTimetable(slot.data, "teacher_id");
  s.db.run(u"UPDATE desk_rows SET data = ?, owner = ? WHERE school_id = ? AND id = ?"_s,
           {jsonText(slot.data), teacher.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(teacher), school, slot.id});
}

// Whether two periods of one day meet at once: their hours overlap, or, for a period without its
// hours, they have the same number. A college's batches keep their own hours under one numbering.
bool sameHour(const Json &a, const Json &b) {
  // The two defaults differ on purpose: rows that both lack a day do not count as the same day.
  // The period numbers below work the same way.
  if (a.value("day_of_week", Json(-1)) != b.value("day_of_week", Json(-2))) return false;
  const QString aFrom = textTimetable(a, "start_time"), aTo = textTimetable(a, "end_time");
  const QString bFrom = textTimetable(b, "start_time"), bTo = textTimetable(b, "end_time");
  // One missing time out of the four is enough to fall back to comparing period numbers.
  if (aFrom.isEmpty() || aTo.isEmpty() || bFrom.isEmpty() || bTo.isEmpty())
    return a.value("period_no", Json(-1)) == b.value("period_no", Json(-2));
  // Strict on both sides, so 09:00 to 09:40 and 09:40 to 10:20 do not meet and a teacher may go
  // straight from one to the next.
  return aFrom < bTo && bFrom < aTo; // "HH:MM:SS" texts order as the times do
}

// Refuses a period that puts a teacher in two sections at once, or two periods in one cell.
void checkPlace(Service &s, const QString &school, const Json &row, const QString &exceptId) {
  const QString section = textTimetable(row, "section_id"), teacher = textTimetable(row, "teacher_id");
  const int day = row.value("day_of_week", 0), period = row.value("period_no", 0);
  for (const Slot &other : slotsOf(s, school)) {
    // `exceptId` is the row being changed, which would otherwise clash with itself; a new period
    // passes an empty id. Breaks block nobody.
    if (other.id == exceptId || isBreak(other.data)) continue;
    if (other.data.value("day_of_week", Json(-1)) != Json(day)) continue;
    // Within a section the period number decides, whatever the hours.
    if (textTimetable(other.data, "section_id") == section && other.data.value("period_no", Json(-1)) == Json(period))
      fail(409, u"This section already has period "_s + QString::number(period) + u" on "_s +
                    QString::fromLatin1(dayNames[day]) + u"; open that period to change it."_s);
    // For a teacher the hours decide: period 2 at 09:40 to 10:20 in one section clashes with
    // period 3 at 10:00 to 10:40 in another, though the numbers differ.
    if (!teacher.isEmpty() && textTimetable(other.data, "teacher_id") == teacher && sameHour(row, other.data))
      fail(409, staffNameTimetable(s, school, teacher) + u" already teaches "_s +
                    sectionOf(s, school, textTimetable(other.data, "section_id")).second + u" in period "_s +
                    valueText(other.data.value("period_no", Json(period))) + u" on "_s + QString::fromLatin1(dayNames[day]) + u"."_s);
  }
}

// The members a period may carry, checked, laid over `row`; a teacher_id of null clears it.
void applyPeriod(Service &s, const QString &school, const Json &body, Json &row) {
  // Goes first because the course check further down reads the section from `row`, which must
  // already be the new one. All changes are made in memory, so a refusal part way leaves the
  // stored period as it was.
  if (body.contains("section_id")) {
    sectionOf(s, school, requiredText(body, "section_id"));
    row["section_id"] = str(requiredText(body, "section_id"));
  }
  if (body.contains("day_of_week"))
    row["day_of_week"] = wholeIn(body, "day_of_week", 0, 5, u"The day must be 0 (Monday) to 5 (Saturday)."_s);
  if (body.contains("period_no")) row["period_no"] = wholeIn(body, "period_no", 1, 20, u"The period must be 1 to 20."_s);
  if (body.contains("subject_id")) {
    const QString subject = requiredText(body, "subject_id");
    if (college::isCollegeSchool(s.db, school)) {
      // a batch's period is one of the courses its students take this semester
      if (!college::batchCourse(s.db, school, textTimetable(row, "section_id"), subject))
        invalid(422, u"That course is not one this batch takes this semester."_s, u"invalid_field"_s, Json{{"field", "subject_id"}});
    } else if (s.db.scalar(u"SELECT COUNT(*) FROM subjects WHERE school_id = ? AND id = ?"_s, {school, subject}).toInt() == 0) {
      invalid(422, u"No such subject in this school."_s, u"invalid_field"_s, Json{{"field", "subject_id"}});
    }
    row["subject_id"] = str(subject);
  }
  if (auto it = body.find("teacher_id"); it != body.end()) {
    // Null takes the teacher off, while leaving the member out keeps the present one.
    if (it->is_null()) {
      row["teacher_id"] = nullptr;
    } else {
      const QString teacher = requiredText(body, "teacher_id");
      if (staffNameTimetable(s, school, teacher).isEmpty())
        invalid(422, u"No such staff member in this school."_s, u"invalid_field"_s, Json{{"field", "teacher_id"}});
      row["teacher_id"] = str(teacher);
    }
  }
  // Unlike the teacher, a time cannot be cleared with null: timeIn returns nothing and the old
  // value stays.
  if (auto t = timeIn(body, "start_time")) row["start_time"] = str(*t);
  if (auto t = timeIn(body, "end_time")) row["end_time"] = str(*t);
  const QString start = textTimetable(row, "start_time"), end = textTimetable(row, "end_time");
  // Checked on the merged row, so a request that moves only the start is held against the stored
  // end. A row with just one of the times passes.
  if (!start.isEmpty() && !end.isEmpty() && end <= start)
    invalid(422, u"A period must end after it starts."_s, u"invalid_field"_s, Json{{"field", "end_time"}});
}

Slot findSlot(Service &s, const QString &school, const QString &id) {
  for (Slot &slot : slotsOf(s, school))
    if (slot.id == id) {
      // A break with no section is the whole school's. One that names a section passes and can be
      // changed or deleted like a period.
      if (isBreak(slot.data) && textTimetable(slot.data, "section_id").isEmpty())
        fail(409, u"The lunch break belongs to the whole school's day; it is not changed from one section's timetable."_s);
      return std::move(slot);
    }
  fail(404, u"No such period on the timetable."_s);
}

Reply createTimetable(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  // Tests only that the members are there; applyPeriod then judges their values.
  for (const char *key : {"section_id", "day_of_week", "period_no", "subject_id"})
    if (!body.contains(key)) invalid(422, QString::fromLatin1(key) + u" is required."_s, u"missing_field"_s, Json{{"field", key}});
  // Starts with the full set of members, so those the request leaves out are stored as null or
  // false rather than missing.
  Json row{{"id", str(newId())}, {"day_of_week", 0}, {"period_no", 1}, {"start_time", nullptr}, {"end_time", nullptr},
           {"section_id", nullptr}, {"subject_id", nullptr}, {"teacher_id", nullptr}, {"is_break", false}, {"label", nullptr}};
  applyPeriod(s, school, body, row);
  // Must follow applyPeriod, since it compares the final day, number, teacher and hours, and come
  // before the insert, which does no check of its own.
  checkPlace(s, school, row, QString());
  insertSlot(s, school, row);
  return {201, row};
}

Reply updateTimetable(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  Slot slot = findSlot(s, school, r.params[0]);
  // Lays the request over the stored data, so members it does not name keep their values. The
  // clash check then runs on the result, even if only a time changed.
  applyPeriod(s, school, requiredObject(r.body), slot.data);
  checkPlace(s, school, slot.data, slot.id);
  saveSlot(s, school, slot);
  return {200, slot.data};
}

Reply removeTimetable(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  // The lookup comes before the delete so that an unknown id gives 404 and the school-wide lunch
  // break is refused.
  const Slot slot = findSlot(s, school, r.params[0]);
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND id = ?"_s, {school, slot.id});
  return {200, Json{{"deleted", true}, {"id", str(slot.id)}}};
}

// Minutes since midnight as the stored form of a time: 580 gives "09:40:00". Nothing wraps at 24
// hours; the 20:00 limit in generate keeps the values below that.
QString clock(int minutes) {
  return QString::number(minutes / 60).rightJustified(2, u'0') + u':' + QString::number(minutes % 60).rightJustified(2, u'0') + u":00"_s;
}

Reply generate(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString section = requiredText(body, "section_id");
  const QString classId = sectionOf(s, school, section).first;
  const int days = wholeIn(body, "days", 1, 6, u"Days a week must be 1 to 6."_s);
  const int periods = wholeIn(body, "periods_per_day", 1, 12, u"Periods a day must be 1 to 12."_s);
  const int minutes = wholeIn(body, "period_minutes", 10, 120, u"Minutes each must be 10 to 120."_s);
  const int startHour = wholeIn(body, "start_hour", 5, 14, u"The day must start between 5 and 14 o'clock."_s);
  // Needs `periods` read first, as lunch can come at the latest after the last period.
  const int lunchAfter = wholeIn(body, "lunch_after", 0, periods, u"Lunch must come after one of the day's periods (0 for none)."_s);
  const int lunch = wholeIn(body, "lunch_minutes", 0, 120, u"Lunch length must be 0 to 120 minutes."_s);
  // Eight periods of 40 minutes from 8 o'clock with 30 for lunch end at 480 + 320 + 30 = 830, or
  // 13:50, well within the limit of 1200.
  if (startHour * 60 + periods * minutes + lunch > 20 * 60)
    invalid(422, u"That day would run past 20:00; use fewer or shorter periods."_s, u"invalid_field"_s, Json{{"field", "periods_per_day"}});
  const bool overwrite = body.value("overwrite", Json(false)) == Json(true);

  QList<QPair<QString, QString>> subjects; // id, name
  QHash<QString, QString> mine;           // subject -> teacher mapped for this section
  QHash<QString, QStringList> experts;    // subject -> teachers mapped to it anywhere
  // Only counted for the reply; the choice of teachers uses `mine` and `experts`.
  QSet<QString> mapped;
  if (college::isCollegeSchool(s.db, school)) {
    // a batch's week is laid out from its courses this semester and the teachers of each
    for (const college::WeekCourse &c : college::weekCourses(s.db, school, section)) {
      subjects.push_back({c.id, c.title});
      if (!c.own.isEmpty()) mine.insert(c.id, c.own.front());
      experts.insert(c.id, c.anywhere);
    }
    mapped = college::collegeTeachers(s.db, school);
    if (subjects.isEmpty())
      invalid(422, u"This batch has no courses this semester yet. Register its students for their courses first."_s,
              u"no_subjects"_s);
  } else {
    QSqlQuery q = s.db.run(u"SELECT id, name FROM subjects WHERE school_id = ? AND (class_id IS NULL OR class_id = '' OR class_id = ?) "
                           "ORDER BY name"_s,
                           {school, classId});
    while (q.next()) subjects.push_back({q.value(0).toString(), q.value(1).toString()});
    // An empty list has to stop here, as on the college path: the layout below takes a remainder
    // by the number of subjects.
    if (subjects.isEmpty())
      invalid(422, u"This section's class has no subjects yet. Add its subjects first."_s, u"no_subjects"_s);
    QSqlQuery assigned = s.db.run(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = 'assignment' ORDER BY seq"_s, {school});
    while (assigned.next()) {
      const Json a = jsonColumn(assigned.value(0));
      const QString staff = textTimetable(a, "staff_id"), subject = textTimetable(a, "subject_id");
      if (staff.isEmpty() || subject.isEmpty()) continue;
      mapped.insert(staff);
      // Kept in the order of the assignments, without repeats. That order decides which free
      // teacher is tried first.
      if (!experts[subject].contains(staff)) experts[subject].push_back(staff);
      // The first assignment for the section wins when a subject has several teachers.
      if (textTimetable(a, "section_id") == section && !mine.contains(subject)) mine.insert(subject, staff);
    }
  }

  QSet<QString> taken;                 // "day|period" of this section
  QHash<QString, std::vector<Json>> busy; // teacher -> the periods they teach
  for (const Slot &slot : slotsOf(s, school)) {
    if (isBreak(slot.data)) continue;
    const QString at = valueText(slot.data.value("day_of_week", Json(0))) + u'|' + valueText(slot.data.value("period_no", Json(0)));
    if (textTimetable(slot.data, "section_id") == section) {
      // A deleted period is left out of both `taken` and `busy`, so its cell and its teacher are
      // free for the new week. Without overwrite the section's periods stay and only the gaps are
      // filled.
      if (overwrite) {
        s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND id = ?"_s, {school, slot.id});
        continue;
      }
      taken.insert(at);
    }
    if (const QString t = textTimetable(slot.data, "teacher_id"); !t.isEmpty()) busy[t].push_back(slot.data);
  }

  // Each new period raises either expertMatched or unstaffed, so the two add up to `created`.
  int created = 0, classMatched = 0, expertMatched = 0, unstaffed = 0;
  QSet<QString> used;
  for (int day = 0; day < days; ++day)
    for (int p = 1; p <= periods; ++p) {
      const QString at = QString::number(day) + u'|' + QString::number(p);
      if (taken.contains(at)) continue;
      // Walks through the subjects cell by cell, with one extra step a day so that days differ
      // when the periods are a multiple of the subjects. With 6 periods and 3 subjects, first
      // periods take index 0, then 7 % 3 = 1, then 14 % 3 = 2. Cells skipped as taken still use up
      // their turn.
      const auto &subject = subjects[(day * periods + p - 1 + day) % subjects.size()];
      // Lunch only pushes back the periods after it; no break row is written. From 8:00 with
      // 40-minute periods and 30 minutes after period 4, period 5 starts at 480 + 160 + 30 = 670,
      // or 11:10.
      const int start = startHour * 60 + (p - 1) * minutes + (lunchAfter > 0 && p > lunchAfter ? lunch : 0);
      Json row{{"id", str(newId())}, {"day_of_week", day}, {"period_no", p}, {"start_time", str(clock(start))},
               {"end_time", str(clock(start + minutes))}, {"section_id", str(section)}, {"subject_id", str(subject.first)},
               {"teacher_id", nullptr}, {"is_break", false}, {"label", nullptr}};
      QString teacher;
      // Compares `row` by its hours, so it must already hold its day and times. An empty id,
      // meaning no teacher is mapped, is not free.
      const auto free = [&](const QString &t) {
        const std::vector<Json> &theirs = busy.value(t);
        return !t.isEmpty() && std::none_of(theirs.begin(), theirs.end(), [&](const Json &o) { return sameHour(row, o); });
      };
      // The section's own teacher comes first and counts in both totals, so expert_matched less
      // class_matched is the number covered by other teachers of the subject.
      if (free(mine.value(subject.first))) {
        teacher = mine.value(subject.first);
        ++classMatched;
        ++expertMatched;
      } else {
        for (const QString &t : experts.value(subject.first))
          if (free(t)) {
            teacher = t;
            ++expertMatched;
            break;
          }
      }
      // With nobody free the period is still created, with a null teacher, and reported as
      // unstaffed.
      if (teacher.isEmpty()) {
        ++unstaffed;
      } else {
        row["teacher_id"] = str(teacher);
        busy[teacher].push_back(row);
      }
      insertSlot(s, school, row);
      used.insert(subject.first);
      ++created;
    }
  return {200, Json{{"created", created},
                    {"subjects_used", used.size()},
                    {"mapped_teachers", mapped.size()},
                    {"class_matched", classMatched},
                    {"expert_matched", expertMatched},
                    {"unstaffed", unstaffed}}};
}

} // namespace

void addTimetableRoutes(Router &router, Service &s) {
  // The stored handler keeps a reference to `s`, so the service must outlive the router. The
  // handlers read schoolId without testing it, so they depend on the access level given here to
  // supply one.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &)) {
    router.add(method, QString::fromLatin1(path), Access::school, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("POST", "/api/erp/timetable", createTimetable);
  on("POST", "/api/erp/timetable/generate", generate);
  on("PATCH", "/api/erp/timetable/{}", updateTimetable);
  on("DELETE", "/api/erp/timetable/{}", removeTimetable);
}

} // namespace kavrel::standin
