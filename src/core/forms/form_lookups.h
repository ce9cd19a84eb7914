#pragma once
// Turning names chosen in select fields back into records, against freshly read lists, the
// way the school-operations forms do it.
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"

#include <optional>

namespace kavrel::forms {

// Raises the sentence the form screen shows unchanged.
[[noreturn]] inline void raise(const QString &sentence) { throw FormProblem(sentence); }

// The first member of staff whose full name is `name`; nothing for an empty name or none.
QCoro::Task<std::optional<StaffRecord>> staffNamed(KavrelApi &api, QString name);
// The same, raising "That employee is no longer on the roll." when there is none.
QCoro::Task<StaffRecord> staffOnRoll(KavrelApi &api, QString name);

// The name, then " · " and the admission number when there is one.
QString studentChoiceText(const StudentRecord &student);
// The first student whose choice label is `choice`, raising "That student was not found.".
QCoro::Task<StudentRecord> studentChosen(KavrelApi &api, QString choice);

// The id of the first row whose `name` text equals `name`; nothing for an empty name.
std::optional<QString> idOfNamed(const std::vector<Json> &rows, const QString &name);

} // namespace kavrel::forms
