#pragma once
// Sign-in records read from the service, and the school-lock sentences.
#include "core/values/json.h"
#include "core/values/model_fields.h"

#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

namespace kavrel {

struct TokenPair {
  QString accessToken;
  QString refreshToken;
  static TokenPair fromJson(const Json &j);
};

struct ScopedToken {
  QString accessToken;
  QString role;
  static ScopedToken fromJson(const Json &j);
};

struct UserOut {
  QString id;
  QString email;
  std::optional<QString> fullName;
  bool isSuperadmin = false;
  static UserOut fromJson(const Json &j);
};

struct Membership {
  QString schoolId;
  QString schoolName = u"School"_s;
  QString schoolSlug;
  QString role;
  QString status;
  QString institutionType = u"school"_s;
  std::optional<QStringList> modules;
  static Membership fromJson(const Json &j);
  bool operator==(const Membership &) const = default;
};

QString normalizeSchoolSlug(const QString &slug);
QString unknownSchoolMessage(const QString &slug);
QString notMemberMessage(const QString &slug, const std::optional<QString> &role);
bool sameRole(const QString &membershipRole, const QString &preferred);

// A membership, a sentence, or neither (several fit and none is preferred).
using LockChoice = std::variant<std::monostate, Membership, QString>;
LockChoice preferLockedSchool(const std::vector<Membership> &memberships, const QString &slug,
                              const std::optional<QString> &preferredRole);

} // namespace kavrel
