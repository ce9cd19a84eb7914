#pragma once
// The submit callbacks, defaults and row actions of the four exam forms.
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"

#include <vector>

namespace kavrel::forms {

QCoro::Task<QString> scheduleFormalExam(KavrelApi &api, FormValues values);   // "/exams/schedule"
QCoro::Task<QString> editFormalExam(KavrelApi &api, FormValues values);       // "/exams/edit"
QCoro::Task<QString> createClassYearExam(KavrelApi &api, FormValues values);  // manage-exam/new
QCoro::Task<QString> updateClassYearExam(KavrelApi &api, FormValues values);  // manage-exam/edit

// {"gradingScheme": the default scheme's name}
QCoro::Task<Json> examDefaults(KavrelApi &api);

// Row actions of "Manage Exams".
QCoro::Task<QString> disableExam(KavrelApi &api, Json row);
QCoro::Task<QString> enableExam(KavrelApi &api, Json row);

std::vector<EntityForm> examForms();

} // namespace kavrel::forms
