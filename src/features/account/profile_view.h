#pragma once
// What the profile page shows, computed from the read records and the session: the display
// name, the role line and the titled sections of label and value.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace kavrel {
class Session;
}

namespace kavrel::account {

using namespace Qt::StringLiterals;

using ProfileRow = QPair<QString, QString>;
struct ProfileSection {
  QString title;
  QList<ProfileRow> rows;
};

// What the page has read for the signed-in role.
struct ProfileData {
  std::optional<StaffRecord> staff;
  Json staffProfile = Json::object();
  std::optional<Json> student;
  std::optional<Json> guardian;
};

// What the session gives the page.
struct ProfileSessionFacts {
  QString role;
  std::optional<QString> fullName;
  std::optional<QString> email;
  QString schoolName;
  int memberships = 0;
  static ProfileSessionFacts of(const Session &session);
};

struct ProfileView {
  QString name;
  QString roleLabel;
  QList<ProfileSection> sections;
};

// "—" for a missing, null or blank value, else its text trimmed.
QString profileDash(const Json *value);
// "05 Mar 2019" for a date (its own day, no zone change); other text unchanged; "—" when empty.
QString profileDate(const Json *value);
// A non-empty list joined by ", ", else "—".
QString profileList(const Json *value);
QString profileRoleLabel(const QString &role);

ProfileView profileView(const ProfileData &data, const ProfileSessionFacts &session);
QString profileRoleLine(const ProfileData &data, const ProfileSessionFacts &session);

} // namespace kavrel::account
