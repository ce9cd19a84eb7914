#pragma once
// The office menu of office staff: the office pages of the privilege tree that the server's
// office access reply allows, filtered by grants, the school's plan and the kind of institution.
#include "core/access/privilege_tree.h"

#include <QSet>

namespace kavrel {

// The module keys of the school's plan (the membership's `modules`), or none: every plan.
using PlanModules = std::optional<QStringList>;

struct OfficeAccessInfo {
  QSet<QString> modules;
  GrantList grants = QStringList();
  bool tokenCurrent = true;
  static OfficeAccessInfo fromJson(const Json &reply);
};

struct OfficeModule {
  QString key;
  QString title;
  QStringList prefixes;
};

const std::vector<OfficeModule> &officeModules();

std::vector<TreeGroup> officeMenuGroups();
QStringList officeMenuPages();
std::optional<QString> officeModuleForPath(const QString &path);
bool isPrincipalOnlyPage(const QString &path);
bool principalPageInPlan(const QString &path, const PlanModules &plan);
bool officePageAllowed(const GrantList &grants, const QString &path, const QStringList &officePaths);
std::vector<TreeGroup> officeLinkGroups(const OfficeAccessInfo &info, bool college, const PlanModules &plan);

} // namespace kavrel
