#pragma once
// The sign-in form's field rules and the sentences the screen builds.
#include <QString>
#include <optional>

namespace kavrel::auth {

enum class LoginMode { email, id };

std::optional<QString> checkEmail(const QString &text);
std::optional<QString> checkSchoolCode(const QString &text);
std::optional<QString> checkIdNumber(const QString &text);
std::optional<QString> checkPassword(const QString &text);

// The line shown after a portal card was picked on the sign-in tab.
QString portalNotice(const QString &portalTitle, LoginMode mode, bool demoOffered);

} // namespace kavrel::auth
