#pragma once
// The eight feature groups whose code becomes available through an asynchronous first load.
// Each group offers a loader and a router; only registered groups give route rows.
#include "features/shell/route_table.h"

#include <QFuture>

namespace kavrel {

struct FeatureGroup {
  // Starts the load or joins it; completes when the code is there (at once once loaded).
  std::function<QFuture<void>()> load;
  // The group's screen for (role key, href), or null.
  std::function<QWidget *(const QString &roleKey, const QString &href)> buildModuleScreen;
};

// Load units in the order their routes are laid down.
const QStringList &featureGroupUnits();
// `unit` is one of featureGroupUnits(); a unit registered again replaces the earlier one.
void registerFeatureGroup(const QString &unit, FeatureGroup group);
// Registers a group whose code is a library of its own (`library`, e.g.
// "kavrel_group_fee_administration"), loaded when one of its screens is first opened. The library
// answers its screens through the C function "kavrel_group_<unit>", a `GroupRouter`.
using GroupRouter = QWidget *(*)(const QString &roleKey, const QString &href);
void registerLoadedGroup(const QString &unit, const QString &library);
void clearFeatureGroupsForTest();

// One row per module of every registered group under `roleKey`, each opening a DeferredScreen.
RouteTable groupNativesFor(const QString &roleKey);

} // namespace kavrel
