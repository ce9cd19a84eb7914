// The work a member of staff held, unassigned, for Delete employee and the end of a leaving.
#include "records/staff_unassign.h"

#include "college/college_desk.h"
#include "college/college_store.h"
#include "records/desk_rows.h"
#include "records/meeting_store.h"

#include <QSqlQuery>
#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Rows of the desk that name a teacher, and the member that names it: kept, the member cleared.
// The work the teacher holds...
const std::pair<const char *, const char *> kHeldMembers[] = {
    {"timetable", "teacher_id"}, {"course", "teacher_id"}, {"transport_route", "driver_staff_id"}};
// ...and what they set, which names them as its author.
const std::pair<const char *, const char *> kAuthorMembers[] = {
    {"homework", "teacher_id"}, {"course_material", "teacher_id"}, {"online_class", "teacher_id"}};

bool namesStaff(const Json &row, const char *key, const std::string &staffId) {
  const auto it = row.find(key);
  return it != row.end() && it->is_string() && it->get<std::string>() == staffId;
}

template <size_t N>
void unassignDeskRows(Service &s, const QString &school, const QString &staffId, const std::pair<const char *, const char *> (&members)[N]) {
  const std::string id = str(staffId);
  for (const auto &[kind, key] : members)
    for (DeskRow &row : deskRows(s.db, school, kind)) {
      bool changed = namesStaff(row.data, key, id);
      if (changed) row.data[key] = nullptr;
      // a course's other teachers stay on it
      if (auto many = row.data.find("teacher_ids"); many != row.data.end() && many->is_array()) {
        const size_t before = many->size();
        many->erase(std::remove(many->begin(), many->end(), Json(id)), many->end());
        changed = changed || many->size() != before;
      }
      if (changed) saveDeskRow(s.db, school, row.id, row.data);
    }
}

// An exam the employee coordinated keeps its papers and marks, with no coordinator.
void unassignExams(Service &s, const QString &school, const QString &staffId) {
  QSqlQuery q = s.db.run(u"SELECT id, data FROM exams WHERE school_id = ? AND json_extract(data, '$.coordinator_id') = ?"_s,
                         {school, staffId});
  QList<std::pair<QString, Json>> held;
  while (q.next()) held.append({q.value(0).toString(), jsonColumn(q.value(1))});
  for (auto &[id, data] : held) {
    data["coordinator_id"] = nullptr;
    s.db.run(u"UPDATE exams SET data = ? WHERE school_id = ? AND id = ?"_s, {jsonText(data), school, id});
  }
}

// A college keeps its course teachers and its grievance committee in its own document.
void unassignCollege(Service &s, const QString &school, const QString &staffId) {
  if (!college::isCollegeSchool(s.db, school)) return;
  Json doc = college::load(s.db, school);
  const Json id(str(staffId));
  bool changed = false;
  const auto drop = [&](Json &list) {
    if (!list.is_array()) return;
    const size_t before = list.size();
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
    changed = changed || list.size() != before;
  };
  if (auto taught = doc.find("course_teachers"); taught != doc.end() && taught->is_object())
    for (Json &list : *taught) drop(list);
  if (auto settings = doc.find("grievance_settings"); settings != doc.end() && settings->is_object())
    if (auto committee = settings->find("committee_staff_ids"); committee != settings->end()) drop(*committee);
  if (changed) college::save(s.db, school, doc);
}

} // namespace

void unassignStaffWork(Service &s, const QString &school, const QString &staffId) {
  for (const char *column : {"class_teacher_id", "assistant_teacher_id"})
    s.db.run(u"UPDATE sections SET "_s + QString::fromLatin1(column) + u" = NULL WHERE school_id = ? AND "_s +
                 QString::fromLatin1(column) + u" = ?"_s,
             {school, staffId});
  unassignDeskRows(s, school, staffId, kHeldMembers);
  // a subject of a section the employee taught is left with no teacher, as the grid's unassign leaves it
  const std::string id = str(staffId);
  for (const DeskRow &row : deskRows(s.db, school, "assignment"))
    if (namesStaff(row.data, "staff_id", id)) s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND id = ?"_s, {school, row.id});
  unassignExams(s, school, staffId);
  unassignCollege(s, school, staffId);
}

void unassignStaffAuthorship(Service &s, const QString &school, const QString &staffId) {
  unassignDeskRows(s, school, staffId, kAuthorMembers);
  unassignMeetings(s.db, school, staffId);
}

} // namespace kavrel::standin
