#pragma once
// The submit callbacks of the course, homework, notice and calendar forms, and the calendar row
// action.
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"

#include <vector>

namespace kavrel::forms {

QCoro::Task<QString> createCourse(KavrelApi &api, FormValues values);   // "/courses/new"
QCoro::Task<QString> createHomework(KavrelApi &api, FormValues values); // "/homework/create"
QCoro::Task<QString> postNotice(KavrelApi &api, FormValues values);     // "/communication/notice-board/new"
QCoro::Task<QString> createHoliday(KavrelApi &api, FormValues values);  // "/planner/new"
QCoro::Task<QString> deleteHoliday(KavrelApi &api, Json row);           // "Planner" row action

std::vector<EntityForm> courseForms();

} // namespace kavrel::forms
