#pragma once
// Row actions and tests of the employee list and the principal's student list: status changes,
// deletions and the sign-in account actions. Each returns the sentence the list shows.
#include "core/values/json.h"

#include <QString>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

class KavrelApi;

using RowTest = bool (*)(const Json &row);
using RowAction = std::function<QCoro::Task<QString>(KavrelApi &, Json row)>;

bool rowIsActive(const Json &row);
bool rowIsInactive(const Json &row);
bool staffHasLogin(const Json &row);
bool studentHasLogin(const Json &row);
bool studentHasNoLogin(const Json &row);

QString staffLoginEmail(const Json &row);
QString loginDetailsText(const Json &row, bool student);
QString credentialsText(const Json &reply, const QString &name);

QCoro::Task<QString> staffMarkActive(KavrelApi &api, Json row);
QCoro::Task<QString> staffMarkInactive(KavrelApi &api, Json row);
QCoro::Task<QString> staffDelete(KavrelApi &api, Json row);
QCoro::Task<QString> staffLogin(KavrelApi &api, Json row);
QCoro::Task<QString> staffResetEmail(KavrelApi &api, Json row);
QCoro::Task<QString> staffNewPassword(KavrelApi &api, Json row);
QCoro::Task<QString> studentMarkActive(KavrelApi &api, Json row);
QCoro::Task<QString> studentMarkInactive(KavrelApi &api, Json row);
QCoro::Task<QString> studentDelete(KavrelApi &api, Json row);
QCoro::Task<QString> studentLogin(KavrelApi &api, Json row);
QCoro::Task<QString> studentCreateLogin(KavrelApi &api, Json row);
QCoro::Task<QString> studentNewPassword(KavrelApi &api, Json row);
QCoro::Task<QString> deleteStudentRecordRow(KavrelApi &api, Json row);

// "Copy contact": the text to copy (empty when there is nothing) and the sentence to show.
// The screen puts `copied` on the clipboard when it is not empty.
struct ContactCopy {
  QString copied;
  QString message;
};
ContactCopy staffContactCopy(const Json &row);

} // namespace kavrel
