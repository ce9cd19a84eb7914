/*
 * Tests the fields of a password change and gives back the text of the first problem found, or
 * std::nullopt when there is none. The checks run in the order written, so an empty current
 * password is reported before a length, and a length before a mismatch.
 */
#include "features/account/password_rules.h"

namespace kavrel::account {

using namespace Qt::StringLiterals;

std::optional<QString> newPasswordProblem(const QString &current, const QString &next, const QString &confirm) {
  if (current.isEmpty() || next.isEmpty() || confirm.isEmpty()) return u"Fill in all password fields."_s;
  // size() counts UTF-16 units, so a character outside the basic plane counts as two.
  if (next.size() < 8) return u"The new password needs at least 8 characters."_s;
  if (next.size() > 128) return u"The new password can be at most 128 characters."_s;
  if (next == current) return u"The new password must be different from the current one."_s;
  if (next != confirm) return u"New passwords do not match."_s;
  return std::nullopt;
}

std::optional<QString> passwordChangeProblem(const QString &current, const QString &next, const QString &confirm) {
  if (current.isEmpty()) return u"Enter your current password."_s;
  if (next.size() < 8) return u"New password must be at least 8 characters."_s;
  if (next != confirm) return u"New passwords don't match."_s;
  return std::nullopt;
}

bool signsOutAfterPasswordChange(const QString &role) {
  return role == u"parent" || role == u"teacher" || role == u"staff" || role == u"hr" || role == u"accountant" ||
         role == u"librarian";
}

} // namespace kavrel::account
