/*
 * Keeps a registry of feature groups by unit name and turns it into route rows. A group from
 * registerLoadedGroup() consists of two closures over one shared router pointer: `load` finds the
 * library and fills the pointer, and `buildModuleScreen` calls through it. groupNativesFor() walks
 * the registry's extra tables and gives each module a DeferredScreen that receives both closures,
 * so laying down the routes loads no library. Groups have to be registered before the routes are
 * built, because a unit without one is skipped.
 */
#include "features/shell/feature_groups.h"

#include "core/registry/module_rows.h"
#include "features/shell/deferred_screen.h"
#include "platform/lazy_plugins.h"

#include <QLibrary>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGroups, "kavrel.groups")

namespace kavrel {

namespace {
// Built on first use, so a registration made during static initialisation already finds the map.
std::map<QString, FeatureGroup> &groups() {
  static std::map<QString, FeatureGroup> g;
  return g;
}
} // namespace

const QStringList &featureGroupUnits() {
  // the order of the registry's extra-module tables
  static const QStringList units{u"college_core"_s,     u"admissions_records"_s, u"college_extra"_s,
                                 u"finance_ledger"_s,   u"hostel_transport"_s,   u"fees_extra"_s,
                                 u"payroll_hr"_s,       u"attendance_exams"_s};
  return units;
}

void registerFeatureGroup(const QString &unit, FeatureGroup group) { groups()[unit] = std::move(group); }

void registerLoadedGroup(const QString &unit, const QString &library) {
  // shared by the loader and the router; filled by the first load that succeeds
  auto router = std::make_shared<GroupRouter>(nullptr);
  FeatureGroup group;
  group.load = [router, unit, library]() -> QFuture<void> {
    // A router that is already there means an earlier open did the work, so the future is finished
    // at once.
    if (*router) return QtFuture::makeReadyFuture();
    const QString path = findHeavyLibrary(library);
    if (path.isEmpty()) {
      qCWarning(lcGroups) << "the library of feature group" << unit << "is missing:" << library;
      return QFuture<void>(); // cancelled: the page says it could not be loaded, and a later open tries again
    }
    QLibrary code(path);
    // `router` keeps an address inside the library long after `code` is gone, so the library has
    // to stay mapped.
    code.setLoadHints(QLibrary::PreventUnloadHint);
    const QByteArray entry = "kavrel_group_" + unit.toLatin1();
    if (!code.load()) {
      qCWarning(lcGroups) << "feature group" << unit << "did not load:" << code.errorString();
      return QFuture<void>();
    }
    *router = reinterpret_cast<GroupRouter>(code.resolve(entry.constData()));
    if (!*router) {
      qCWarning(lcGroups) << "feature group" << unit << "has no" << entry;
      return QFuture<void>();
    }
    return QtFuture::makeReadyFuture();
  };
  group.buildModuleScreen = [router](const QString &roleKey, const QString &href) -> QWidget * {
    // Null until a load has succeeded, so the order is `load` first, then this.
    return *router ? (*router)(roleKey, href) : nullptr;
  };
  registerFeatureGroup(unit, std::move(group));
}

void clearFeatureGroupsForTest() { groups().clear(); }

RouteTable groupNativesFor(const QString &roleKey) {
  RouteTable out;
  const auto tables = registry::extraTables();
  // Units and tables are paired by position alone: table 2 belongs to "college_extra". Reordering
  // either list would hand modules to the wrong group; the shorter list ends the loop.
  for (size_t i = 0; i < tables.size() && i < size_t(featureGroupUnits().size()); ++i) {
    auto it = groups().find(featureGroupUnits()[qsizetype(i)]);
    if (it == groups().end()) continue;
    const FeatureGroup group = it->second;
    for (const registry::RoleRows &role : tables[i]) {
      if (QStringView(role.roleKey) != roleKey) continue;
      for (const registry::ModuleRow &row : role.rows) {
        if (row.tier == ModuleTier::soon) continue; // no screen yet: the hub says so itself
        const QString href = QString::fromUtf16(row.href);
        // The group is captured by value, so a finished route table keeps working when the unit is
        // registered again or the registry is cleared.
        out[href] = [group, roleKey, href](QWidget *) -> QWidget * {
          auto router = group.buildModuleScreen;
          return new DeferredScreen(group.load, [router, roleKey, href]() -> QWidget * {
            return router ? router(roleKey, href) : nullptr;
          });
        };
      }
    }
  }
  return out;
}

} // namespace kavrel
