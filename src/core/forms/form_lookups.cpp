/*
 * Finds staff, students and rows by exact comparison of their display text, so the text a select
 * offers has to be built the same way as the text compared here. The first match wins, which
 * leaves later namesakes out of reach.
 */
#include "core/forms/form_lookups.h"

#include "core/academic/json_read.h"

namespace kavrel::forms {

QCoro::Task<std::optional<StaffRecord>> staffNamed(KavrelApi &api, QString name) {
  if (name.isEmpty()) co_return std::nullopt;
  for (const StaffRecord &s : co_await api.erp.allStaff())
    if (s.name() == name) co_return s;
  co_return std::nullopt;
}

QCoro::Task<StaffRecord> staffOnRoll(KavrelApi &api, QString name) {
  std::optional<StaffRecord> found = co_await staffNamed(api, name);
  if (!found) raise(u"That employee is no longer on the roll."_s);
  co_return *found;
}

// studentChosen compares against this same text, so a change here affects both. The admission
// number tells namesakes apart: "Asha Rao" with number 12 gives "Asha Rao · 12".
QString studentChoiceText(const StudentRecord &student) {
  const QString name = student.name();
  return student.admissionNo.isEmpty() ? name : name + u" · "_s + student.admissionNo;
}

QCoro::Task<StudentRecord> studentChosen(KavrelApi &api, QString choice) {
  for (const StudentRecord &s : co_await api.erp.allStudents())
    if (studentChoiceText(s) == choice) co_return s;
  raise(u"That student was not found."_s);
}

std::optional<QString> idOfNamed(const std::vector<Json> &rows, const QString &name) {
  if (name.isEmpty()) return std::nullopt;
  for (const Json &row : rows)
    if (academic::textAt(row, "name") == name) return academic::textAt(row, "id");
  return std::nullopt;
}

} // namespace kavrel::forms
