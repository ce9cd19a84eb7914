#pragma once
// The shell's tabs: a fixed set per raw role, trimmed and reordered for staff by module access.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace kavrel {

using namespace Qt::StringLiterals;

struct ShellTab {
  std::optional<QString> href; // none: the role's home page
  QString icon;                // key of "assets/icons/<key>.svg"
  QString label;
  bool operator==(const ShellTab &) const = default;
};

// allowed(tree id, page href): ModuleAccess::allowed of the current access state.
using AccessTest = std::function<bool(const std::optional<QString> &, const std::optional<QString> &)>;

std::vector<ShellTab> tabsFor(const QString &rawRole);
std::vector<ShellTab> tabsForAccess(const QString &rawRole, const AccessTest &allowed);
// The first module of the teacher list a staff role may open, else "/account".
QString teacherFirstOpenHref(const AccessTest &allowed);
// The tab shown: the remembered href's tab once one was chosen, else the first.
int chosenTabIndex(const std::vector<ShellTab> &tabs, const std::optional<QString> &remembered, bool chosen);

} // namespace kavrel
