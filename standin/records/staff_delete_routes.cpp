// "Delete employee" on the staff roll: the record goes with its leave, payslips and loans, and its
// login leaves the school; the sections, periods and work the employee was on stay, with the
// teacher unassigned. The school's books (a salary paid, a ledger entry) and its history (an exit,
// a transfer, feedback, the registers) keep what they hold.
#include "access/accounts.h"
#include "college/college_desk.h"
#include "college/college_store.h"
#include "records/desk_rows.h"
#include "records/meeting_store.h"
#include "service/routes.h"

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// The employee's own rows of the desk, which go with the record.
const char *const kErasedKinds[] = {"staff_leave", "payslip", "staff_loan"};

// Rows of the desk that name a teacher, and the member that names it: kept, the member cleared.
const std::pair<const char *, const char *> kTeacherMembers[] = {
    {"timetable", "teacher_id"}, {"homework", "teacher_id"},        {"course", "teacher_id"},
    {"course_material", "teacher_id"}, {"online_class", "teacher_id"},
    {"transport_route", "driver_staff_id"}};

bool namesStaff(const Json &row, const char *key, const std::string &staffId) {
  const auto it = row.find(key);
  return it != row.end() && it->is_string() && it->get<std::string>() == staffId;
}

void unassignDeskRows(Service &s, const QString &school, const QString &staffId) {
  const std::string id = str(staffId);
  for (const auto &[kind, key] : kTeacherMembers)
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
  // a subject of a section the employee taught is left with no teacher, as the grid's unassign leaves it
  for (const DeskRow &row : deskRows(s.db, school, "assignment"))
    if (namesStaff(row.data, "staff_id", id))
      s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND id = ?"_s, {school, row.id});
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

Reply deleteStaffRecord(Service &s, const Request &r) {
  const Claims &who = r.who();
  const QString school = *who.schoolId;
  const QString id = r.params[0];
  // the platform administrator in the school deletes as the platform does: the record stays, inactive
  if (who.role == u"superadmin"_s) return {200, platformDeleteStaff(s, who, id)};
  if (!s.db.scalar(u"SELECT 1 FROM staff WHERE school_id = ? AND id = ?"_s, {school, id}).isValid())
    fail(404, u"No such staff member."_s);
  // weighed before anything goes: a refusal leaves all as it was
  const QString login = requireStaffDeleteWithinOwn(s, who, school, id);

  for (const char *kind : kErasedKinds)
    s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND kind = ? AND (owner = ? OR json_extract(data, '$.staff_id') = ?)"_s,
             {school, QString::fromLatin1(kind), id, id});
  for (const char *column : {"class_teacher_id", "assistant_teacher_id"})
    s.db.run(u"UPDATE sections SET "_s + QString::fromLatin1(column) + u" = NULL WHERE school_id = ? AND "_s +
                 QString::fromLatin1(column) + u" = ?"_s,
             {school, id});
  unassignDeskRows(s, school, id);
  unassignMeetings(s.db, school, id);
  unassignExams(s, school, id);
  unassignCollege(s, school, id);
  // no one's next Add Employee step picks up a record that is gone
  s.db.run(u"DELETE FROM added_staff WHERE school_id = ? AND staff_id = ?"_s, {school, id});
  s.db.run(u"DELETE FROM staff WHERE school_id = ? AND id = ?"_s, {school, id});
  const bool erased = removeStaffLogin(s, login, school);
  return {200, Json{{"id", str(id)}, {"deleted", true}, {"login_removed", !login.isEmpty()}, {"login_erased", erased}}};
}

} // namespace

void addStaffDeleteRoute(Router &router, Service &s) {
  router.add("DELETE", u"/api/erp/staff/{}"_s, office("employee", "/staff"),
             [&s](const Request &r) { return deleteStaffRecord(s, r); });
}

} // namespace kavrel::standin
