// The period register and the week's editor of a college (college_desk.h): its batches stand
// for sections, its courses for subjects, and a period marked is the class its course holds then.
#include "college/college_desk.h"
#include "college/college_store.h"
#include "college/desk_lists.h"

#include <QTime>
#include <algorithm>

namespace kavrel::standin::college {

using namespace Qt::StringLiterals;

namespace {

// Who teaches each course of each batch: "course|batch" to staff ids.
Json courseTeachersOf(const Json &doc) {
  // The result is a copy. A register with no such entry, or one that isn't an object, gives an
  // empty object, so callers can loop over it or ask contains() without a test of their own.
  const auto it = doc.find("course_teachers");
  return it != doc.end() && it->is_object() ? *it : Json::object();
}

// Ids keep the order of the list, with blanks and repeats dropped; anything but an array gives an
// empty list.
QStringList staffIn(const Json &list) {
  QStringList out;
  if (list.is_array())
    for (const Json &id : list)
      if (const QString t = valueText(id); !t.isEmpty() && !out.contains(t)) out << t;
  return out;
}

// A registration's mark in a class's marks; empty when it has none.
QString markOf(const Json &marks, const std::string &registration) {
  const auto it = marks.is_object() ? marks.find(registration) : marks.end();
  return it != marks.end() ? valueText(*it) : QString();
}

// The registrations of a class that the period register marked late: its own marks keep them
// present, so every count of the college's reads a late as there.
constexpr const char *lateKey = "late";

// The registration is compared as a JSON string, so an entry stored as a number would not match. A
// class without the list has no lates.
bool lateAt(const Json &cls, const std::string &registration) {
  const auto it = cls.find(lateKey);
  return it != cls.end() && it->is_array() && std::find(it->begin(), it->end(), Json(registration)) != it->end();
}

// The registration is erased before it is added, so it stands in the list at most once however
// often a period is marked again. The call may add a key to the class, so references taken into
// the class earlier must not be used after it.
void setLate(Json &cls, const std::string &registration, bool late) {
  if (!cls.contains(lateKey) || !cls[lateKey].is_array()) cls[lateKey] = Json::array();
  Json &list = cls[lateKey];
  list.erase(std::remove(list.begin(), list.end(), Json(registration)), list.end());
  if (late) list.push_back(registration);
}

// A mark of the college kept as a period mark reads: duty leave counts as present, and a present
// the period register took as a late reads late.
QString periodMarkOf(const Json &cls, const std::string &registration) {
  const auto marks = cls.find("marks");
  const QString m = marks != cls.end() ? markOf(*marks, registration) : QString();
  // Duty is tested before the late list, so a duty registration that is still listed there reads
  // present. Absent and other marks pass through unchanged, and a late entry alone never makes a
  // mark.
  if (m == u"duty") return u"present"_s;
  return m == u"present" && lateAt(cls, registration) ? u"late"_s : m;
}

} // namespace

// One more than the number of rows of the same batch and course with a lower period number, held
// to 6. With the course in periods 2, 5 and 7, period 5 is its second class. No date is compared,
// so the rows given must belong to a single day.
int classOfTheDay(const std::vector<Json> &dayRows, const Json &period) {
  const QString course = text(period, "subject_id"), batch = text(period, "section_id");
  const int no = int(number(period, "period_no"));
  int place = 1;
  for (const Json &row : dayRows)
    if (text(row, "section_id") == batch && text(row, "subject_id") == course && int(number(row, "period_no")) < no) ++place;
  return std::min(place, 6);
}

int periodHours(const Json &period) {
  const QTime from = QTime::fromString(text(period, "start_time"), Qt::ISODate);
  const QTime to = QTime::fromString(text(period, "end_time"), Qt::ISODate);
  // Whole hours are counted and the rest is dropped, then the result is held between 1 and 4.
  // 09:00 to 09:50 is 3000 seconds, which divides to 0 and becomes 1; 09:00 to 11:30 gives 2. An
  // end before the start also comes out as 1, as does a time that can't be read.
  return from.isValid() && to.isValid() ? std::clamp(int(from.secsTo(to) / 3600), 1, 4) : 1;
}

QString runningBatchName(Db &db, const QString &schoolId, const QString &batchId) {
  const Json doc = load(db, schoolId);
  // The pointer leads into doc, so the name has to be read before doc goes out of scope. A batch
  // that isn't found as running gives an empty name.
  const Json *batch = desk::runningBatchOf(doc, batchId);
  return batch ? text(*batch, "name") : QString();
}

QString courseTitle(Db &db, const QString &schoolId, const QString &courseId) {
  const Json doc = load(db, schoolId);
  const Json *course = findById(doc["courses"], courseId);
  return course ? text(*course, "title") : QString();
}

std::vector<PeriodPupil> periodPupils(Db &db, const QString &schoolId, const QString &batchId,
                                      const std::optional<QString> &courseId) {
  const Json doc = load(db, schoolId);
  // These point into doc and are turned into plain values before it is gone.
  std::vector<const Json *> students;
  if (courseId)
    for (const auto &[st, reg] : registered(doc, *courseId, batchId)) {
      // A student with two registrations for the course is listed once, at the place of the first.
      if (std::find(students.begin(), students.end(), st) == students.end()) students.push_back(st);
    }
  else
    students = studying(doc, batchId);
  std::vector<PeriodPupil> out;
  for (const Json *st : students)
    out.push_back({text(*st, "id"), text(*st, "name"), text(*st, "roll_no"), text(*st, "admission_no")});
  return out;
}

std::vector<Json> periodsHeld(Db &db, const QString &schoolId, const QString &batchId) {
  const Json doc = load(db, schoolId);
  // Classes keep their marks by registration id while the period register wants them by student
  // id; this table translates. A mark whose registration is unknown is left out of the reply.
  QHash<QString, QString> studentOfRegistration;
  for (const Json &reg : desk::listIn(doc, "registrations")) studentOfRegistration.insert(text(reg, "id"), text(reg, "student_id"));
  std::vector<Json> out;
  for (const Json &c : desk::listIn(doc, "classes")) {
    if (text(c, "batch_id") != batchId) continue;
    const Json *course = findById(doc["courses"], text(c, "course_id"));
    Json marks = Json::object();
    if (c.contains("marks") && c["marks"].is_object())
      for (auto it = c["marks"].begin(); it != c["marks"].end(); ++it)
        if (const QString st = studentOfRegistration.value(qstr(it.key())); !st.isEmpty())
          marks[str(st)] = str(periodMarkOf(c, it.key()));
    out.push_back(Json{{"id", c["id"]}, {"date", c["held_on"]}, {"period_no", int(number(c, "slot"))}, {"course_id", c["course_id"]},
                       {"subject", course ? (*course)["title"] : Json("")}, {"marks", std::move(marks)}});
  }
  return out;
}

// Marks one period by finding the class with the same course, batch, day and slot, or adding it.
// The hours are used for a new class only; a class already held keeps its own. Registrations whose
// student is not in marks keep the mark they had.
void markPeriod(Db &db, const QString &schoolId, const QString &batchId, const QString &courseId, const QString &date,
                int slot, int hours, const QHash<QString, QString> &marks) {
  Json doc = load(db, schoolId);
  Json *held = nullptr;
  for (Json &c : doc["classes"])
    if (text(c, "course_id") == courseId && text(c, "batch_id") == batchId && text(c, "held_on") == date &&
        int(number(c, "slot")) == slot)
      held = &c;
  if (!held) {
    doc["classes"].push_back(Json{{"id", str(nextDocId(doc, "cls"))}, {"course_id", str(courseId)}, {"batch_id", str(batchId)},
                                  {"held_on", str(date)}, {"slot", slot}, {"hours", hours}, {"topic", nullptr},
                                  {"marks", Json::object()}});
    // Taken again from the array, since the new class is a copy stored there and later changes
    // must reach that one.
    held = &doc["classes"].back();
  }
  // Settled before the reference below is taken, because replacing marks afterwards would leave it
  // pointing at the old value.
  if (!held->contains("marks") || !(*held)["marks"].is_object()) (*held)["marks"] = Json::object();
  Json &kept = (*held)["marks"];
  std::vector<std::pair<std::string, bool>> lates; // set after the marks: a key added to the class moves them
  for (const auto &[st, reg] : registered(doc, courseId, batchId)) {
    const auto mark = marks.constFind(text(*st, "id"));
    if (mark == marks.cend()) continue;
    const std::string key = str(text(*reg, "id"));
    // The period register has no word for duty leave, which it reads as present. A duty mark
    // therefore survives present and late, and only absent replaces it. A late on a student
    // without duty is stored as present plus an entry in the late list.
    const bool duty = kept.contains(key) && valueText(kept[key]) == u"duty";
    kept[key] = *mark == u"absent" ? "absent" : duty ? "duty" : "present";
    lates.emplace_back(key, *mark == u"late" && !duty);
  }
  for (const auto &[key, late] : lates) setLate(*held, key, late);
  save(db, schoolId, doc);
}

// For use after a class's marks were changed elsewhere: marksBefore must be copied before that
// change. A late stays only when the registration was present both before and now, so present to
// duty drops it, and so does absent to present.
void keepLates(Json &cls, const Json &marksBefore) {
  if (!cls.contains(lateKey) || !cls[lateKey].is_array()) return;
  const Json now = cls.value("marks", Json::object());
  Json kept = Json::array();
  for (const Json &reg : cls[lateKey]) {
    const std::string key = valueText(reg).toStdString();
    if (markOf(marksBefore, key) == u"present" && markOf(now, key) == u"present") kept.push_back(reg);
  }
  cls[lateKey] = std::move(kept);
}

bool teachesCourse(Db &db, const QString &schoolId, const QString &staffId, const QString &courseId,
                   const QString &batchId) {
  const Json taught = courseTeachersOf(load(db, schoolId));
  // The course comes first in the key, so course "c1" in batch "b2" is looked up as "c1|b2".
  const std::string key = str(courseId + u'|' + batchId);
  return taught.contains(key) && staffIn(taught[key]).contains(staffId);
}

bool batchCourse(Db &db, const QString &schoolId, const QString &batchId, const QString &courseId) {
  const Json doc = load(db, schoolId);
  const Json *batch = desk::runningBatchOf(doc, batchId);
  if (!batch) return false;
  // Only the batch's current courses count, so a course of the college outside them is answered
  // with false.
  const auto courses = desk::currentCoursesOf(doc, *batch);
  return std::any_of(courses.begin(), courses.end(), [&](const Json *c) { return text(*c, "id") == courseId; });
}

// For each current course, own holds its teachers in this batch and anywhere its teachers in
// whichever batch, those of own included. A batch that isn't running gives an empty list.
std::vector<WeekCourse> weekCourses(Db &db, const QString &schoolId, const QString &batchId) {
  const Json doc = load(db, schoolId);
  const Json *batch = desk::runningBatchOf(doc, batchId);
  std::vector<WeekCourse> out;
  if (!batch) return out;
  const Json taught = courseTeachersOf(doc);
  for (const Json *c : desk::currentCoursesOf(doc, *batch)) {
    WeekCourse week{text(*c, "id"), text(*c, "title"), {}, {}};
    const std::string own = str(week.id + u'|' + batchId);
    if (taught.contains(own)) week.own = staffIn(taught[own]);
    // The part before the first bar is the course id, so "c1|b2" and "c1|b7" both add to course
    // c1.
    for (auto it = taught.begin(); it != taught.end(); ++it)
      if (qstr(it.key()).section(u'|', 0, 0) == week.id)
        for (const QString &t : staffIn(it.value()))
          if (!week.anywhere.contains(t)) week.anywhere << t;
    out.push_back(std::move(week));
  }
  return out;
}

// No set at all means every batch, while an empty set matches none and returns no teachers.
QSet<QString> collegeTeachers(Db &db, const QString &schoolId, const std::optional<QSet<QString>> &batchIds) {
  QSet<QString> out;
  const Json taught = courseTeachersOf(load(db, schoolId));
  for (auto it = taught.begin(); it != taught.end(); ++it)
    if (!batchIds || batchIds->contains(qstr(it.key()).section(u'|', 1)))
      for (const QString &t : staffIn(it.value())) out.insert(t);
  return out;
}

} // namespace kavrel::standin::college
