/*
 * Checks the sign-in fields one at a time and words the notice for a chosen portal. Each check
 * returns the sentence to show, or no value when the text passes, so the result can go straight to
 * the field's message.
 */
#include "login_rules.h"

namespace kavrel::auth {

using namespace Qt::StringLiterals;

std::optional<QString> checkEmail(const QString &text) {
  // Only the "@" is required; "a@b" passes, and whether such an account exists is for the sign-in
  // to find out.
  if (!text.contains(u'@')) return u"Enter the email your school registered."_s;
  return std::nullopt;
}

std::optional<QString> checkSchoolCode(const QString &text) {
  if (text.trimmed().isEmpty()) return u"Your school code is on your ID card."_s;
  return std::nullopt;
}

std::optional<QString> checkIdNumber(const QString &text) {
  if (text.trimmed().isEmpty()) return u"Enter your ID number."_s;
  return std::nullopt;
}

std::optional<QString> checkPassword(const QString &text) {
  // not trimmed: a password of spaces is the user's to try
  if (text.isEmpty()) return u"Enter your password."_s;
  return std::nullopt;
}

QString portalNotice(const QString &portalTitle, LoginMode mode, bool demoOffered) {
  QString out = portalTitle + u" selected. "_s +
                (mode == LoginMode::email ? u"Sign in with your registered email."_s
                                          : u"Sign in with your school code and ID number."_s);
  if (demoOffered) out += u" To try it without an account, use the Demo tab."_s;
  return out;
}

} // namespace kavrel::auth
