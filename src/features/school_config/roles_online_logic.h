#pragma once
// Plain rules of two school-wide settings documents: the staff roles with their permission
// matrices ("roles_permissions") and the online-class service ("online-class-integration").
// Plain values in, new values out; nothing here calls the server or changes its arguments.
#include "core/values/json.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kavrel::school_config {

using namespace Qt::StringLiterals;

// ---- roles and permissions ----

const QStringList &permModules();
const QStringList &permActions();

using GrantRule = std::function<bool(const QString &module, const QString &action)>;
// Every known module and action, each cell the rule's answer.
Json makeMatrix(const GrantRule &rule);
// The eight built-in roles, used while the document holds no role list.
Json seedRoles();
// Their matrices, keyed by role name in the same order.
Json seedPerms();
Json normaliseMatrix(const Json &value);
// The seeded matrices with every stored matrix laid over them (null: nothing stored).
Json hydratePerms(const Json &stored);
Json hydrateRoles(const Json &stored);
QString rolesSnapshot(const Json &roles, const Json &perms);

QString roleName(const Json &role);
qint64 roleStaff(const Json &role);
bool roleCustom(const Json &role);
// The stored matrix of the role, else a fresh one granting nothing (not added to perms).
Json matrixFor(const Json &perms, const QString &role);
Json togglePerm(const Json &perms, const QString &role, const QString &module, const QString &action);
int fullAccessCount(const Json &matrix);
int restrictedCount(const Json &matrix);
Json mergeRolesDoc(const Json &stored, const Json &roles, const Json &perms);
qint64 nextRoleId(const Json &roles);

struct RolesAndPerms {
  Json roles;
  Json perms;
};
RolesAndPerms addRole(const Json &roles, const Json &perms, const QString &name, const QString &baseRole);
// Nothing when the copy's name is already a role's.
std::optional<RolesAndPerms> cloneRole(const Json &roles, const Json &perms, const QString &role);
std::optional<QString> validateRoleName(const Json &roles, const QString &typed);

// ---- online class integration ----

struct OnlineProvider {
  QString key;
  QString name;
  QString desc;
};
const std::vector<OnlineProvider> &onlineProviders();

struct MeetingOption {
  QString key;
  QString label;
  QString desc;
};
const std::vector<MeetingOption> &meetingOptions();
Json defaultMeetingOptions();

struct IntegrationForm {
  QString accountEmail;
  QString apiKey;
  Json options = Json::object();
  QString provider = u"zoom"_s;
  QString secretLast4;
};

IntegrationForm parseIntegration(const Json &stored);
QString integrationSnapshot(const IntegrationForm &form, bool secretTyped);
// The service of the key, else Zoom.
const OnlineProvider &providerInfo(const QString &key);
// The web application's own origin, which the meeting services call back.
QString integrationsOrigin();
QString integrationRedirectUrl(const QString &key);
// The six keys to write. The typed secret itself goes nowhere: only whether one was given and
// its last four characters.
Json buildIntegrationDoc(const QString &accountEmail, const QString &apiKey, const Json &options,
                         const QString &provider, const QString &keptLast4, const QString &typedSecret);
Json mergeIntegrationDoc(const Json &stored, const Json &built);

// The last four characters of a secret (all of it when shorter).
QString lastFour(const QString &secret);

} // namespace kavrel::school_config
