#pragma once
// The two password rules of the account pages (the sheet's stricter one, the settings form's
// own) and which roles sign in again after a change.
#include <QString>
#include <optional>

namespace kavrel::account {

std::optional<QString> newPasswordProblem(const QString &current, const QString &next, const QString &confirm);
std::optional<QString> passwordChangeProblem(const QString &current, const QString &next, const QString &confirm);
bool signsOutAfterPasswordChange(const QString &role);

} // namespace kavrel::account
