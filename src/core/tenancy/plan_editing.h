#pragma once
// Editing one subscription plan: the working map, the form's first texts, the checks before a
// save with the body it sends, and the module and AI feature choices.
#include "core/values/json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel {

// The defaults of a new plan with every key of `given` written over them, so keys the editor
// does not know go back unchanged.
Json planWorkingMap(const std::optional<Json> &given);
// price_monthly in currency units without a trailing ".0" (149950 → "1499.5"); "" for no price.
QString planPriceField(const Json &plan);
// `modules` as texts; nothing for a missing or null list (every module).
std::optional<QStringList> planModuleKeys(const Json &plan);
QStringList planFeatureKeys(const Json &plan);

struct PlanFormTexts {
  QString code, name, description, price, currency, tokens, userTokens, trialChats;
  std::optional<QStringList> modules;
  QStringList features;
};

struct PlanSave {
  std::optional<QString> problem;
  Json body; // the plan to send when there is no problem
};
// Checks in the form's order (code, price, currency, AI numbers, free chats, name); the first
// failure is the problem and nothing is to be sent.
PlanSave planSaveBody(const Json &working, const PlanFormTexts &form);
// A new plan's refusal when one of `plans` already has its code: a save by the code would write
// over that plan, which is changed through its own edit.
std::optional<QString> takenPlanCode(const std::vector<Json> &plans, const QString &code);

struct ModuleGroup {
  QString category;
  std::vector<Json> modules; // catalogue order
};
// Grouped by category ("Other" when missing), groups in the order of their first module.
std::vector<ModuleGroup> moduleGroups(const std::vector<Json> &catalogue);

enum class GroupTick { none, some, all };
GroupTick groupTick(const ModuleGroup &group, const QStringList &chosen);
// All ticked: removes the group's keys; otherwise appends the missing ones in group order.
void toggleGroup(QStringList &chosen, const ModuleGroup &group);
// Removes the key, or appends it at the end.
void toggleKey(QStringList &chosen, const QString &key);
// Each entry's `key` as text, in order.
QStringList keysOf(const std::vector<Json> &entries);

} // namespace kavrel
