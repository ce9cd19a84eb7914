#include "features/shell/feature_groups.h"

#include "core/registry/module_rows.h"
#include "features/shell/deferred_screen.h"

namespace kavrel {

namespace {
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

void clearFeatureGroupsForTest() { groups().clear(); }

RouteTable groupNativesFor(const QString &roleKey) {
  RouteTable out;
  const auto tables = registry::extraTables();
  for (size_t i = 0; i < tables.size() && i < size_t(featureGroupUnits().size()); ++i) {
    auto it = groups().find(featureGroupUnits()[qsizetype(i)]);
    if (it == groups().end()) continue;
    const FeatureGroup group = it->second;
    for (const registry::RoleRows &role : tables[i]) {
      if (QStringView(role.roleKey) != roleKey) continue;
      for (const registry::ModuleRow &row : role.rows) {
        const QString href = QString::fromUtf16(row.href);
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
