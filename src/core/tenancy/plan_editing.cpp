/*
 * Carries a plan from its stored form into an editor and back into a save body. planWorkingMap
 * supplies the base object, and the price, module and feature readers give the form its first
 * contents. The toggles then change lists of chosen keys in place. planSaveBody checks the typed
 * texts and lays them over the base, so keys the form does not cover survive the round trip. A
 * null module list means every module, which is different from an empty list, and that distinction
 * has to hold in both directions.
 */
#include "core/tenancy/plan_editing.h"

#include "core/tenancy/plan_figures.h"
#include "core/values/bounded_number.h"
#include "core/values/field_read.h"

#include <QRegularExpression>
#include <cmath>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

const QString kAllowances = u"Allowances and free chats are whole numbers of zero or more."_s;
// A price past this many currency units is refused before it is multiplied into hundredths.
constexpr double kMaxPrice = 1e12;

// Anything that is not a list gives an empty list.
QStringList textsOf(const Json &list) {
  QStringList out;
  if (list.is_array())
    for (const Json &item : list) out << textOf(item);
  return out;
}

Json textList(const QStringList &texts) {
  Json list = Json::array();
  for (const QString &t : texts) list.push_back(ss(t));
  return list;
}

// A whole number of zero or more, or the sentence that refuses the text.
struct Whole {
  // Set exactly when the text was accepted; otherwise `problem` holds the sentence to show.
  std::optional<qint64> value;
  QString problem;
};
Whole wholeOf(const QString &typed) {
  // A blank field counts as 0 rather than as an error.
  const QString t = typed.trimmed().isEmpty() ? u"0"_s : typed.trimmed();
  const BoundedNumber n = readBounded(t, u"An allowance"_s, countRule());
  // Only a number that is too large keeps the reader's own sentence; the other faults share
  // kAllowances.
  if (n.fault == NumberFault::aboveMax) return {std::nullopt, *n.problem};
  if (!n.ok()) return {std::nullopt, kAllowances};
  return {n.whole(), {}};
}

} // namespace

Json planWorkingMap(const std::optional<Json> &given) {
  Json p{{"code", ""},
         {"name", ""},
         {"description", ""},
         {"price_monthly", 0},
         {"currency", "INR"},
         {"modules", nullptr},
         {"ai_enabled", true},
         {"ai_features", Json::array()},
         {"ai_monthly_tokens", 0},
         {"ai_user_monthly_tokens", 0},
         {"ai_trial_chats", 0},
         {"active", true},
         {"sort", 10},
         {"schools", 0}};
  if (given && given->is_object())
    for (auto it = given->begin(); it != given->end(); ++it) p[it.key()] = *it;
  return p;
}

QString planPriceField(const Json &plan) {
  const qint64 price = planNumber(plan, "price_monthly");
  // A free plan shows an empty field, which planSaveBody reads back as 0.
  if (price == 0) return {};
  QString t = realText(double(price) / 100.0);
  // 150000 hundredths become "1500.0" and then "1500".
  if (t.endsWith(u".0"_s)) t.chop(2);
  return t;
}

std::optional<QStringList> planModuleKeys(const Json &plan) {
  // A null must be caught before textsOf, which would turn it into an empty list and so lose the
  // meaning of "every module".
  if (!plan.is_object() || !plan.contains("modules") || plan["modules"].is_null()) return std::nullopt;
  return textsOf(plan["modules"]);
}

QStringList planFeatureKeys(const Json &plan) {
  return plan.is_object() ? textsOf(plan.value("ai_features", Json())) : QStringList();
}

std::optional<QString> takenPlanCode(const std::vector<Json> &plans, const QString &code) {
  for (const Json &plan : plans) {
    // Spaces and case are ignored because planSaveBody trims and lowercases the code: "Gold " and
    // "gold" would be saved as the same one.
    if (!plan.is_object() || textOf(plan.value("code", Json())).trimmed().compare(code.trimmed(), Qt::CaseInsensitive) != 0) continue;
    const QString name = textOf(plan.value("name", Json())).trimmed();
    return u"The plan "_s + (name.isEmpty() ? code : name + u" ("_s + code + u")"_s) +
           u" already has this code. Choose another code, or open that plan to change it."_s;
  }
  return std::nullopt;
}

PlanSave planSaveBody(const Json &working, const PlanFormTexts &form) {
  // One leading letter or digit plus 1 to 15 more characters gives the 2 to 16 of the message; a
  // dash or underscore cannot come first.
  static const QRegularExpression codeRule(u"^[a-z0-9][a-z0-9_-]{1,15}$"_s);
  static const QRegularExpression currencyRule(u"^[A-Z]{3}$"_s);
  const QString code = form.code.trimmed().toLower();
  if (!codeRule.match(code).hasMatch()) return {u"The code is 2–16 lowercase letters, digits, dashes or underscores."_s, {}};

  const QString priceText = form.price.trimmed().isEmpty() ? u"0"_s : form.price.trimmed();
  const BoundedNumber price = readBounded(priceText, u"The price"_s, NumberRule{NumberKind::Mark, 0, kMaxPrice, false});
  std::optional<double> units = price.value;
  // more than two decimals is still a price: it is rounded to hundredths below
  if (price.fault == NumberFault::decimals) units = readNumber(priceText);
  if (price.fault == NumberFault::aboveMax) return {*price.problem, {}};
  // The range is checked again because a price with extra decimals was read a second time without
  // the bounds.
  if (!units || *units < 0 || !std::isfinite(*units) || *units > kMaxPrice)
    return {u"The price is a number of zero or more."_s, {}};

  const QString currency = form.currency.trimmed().toUpper();
  if (!currencyRule.match(currency).hasMatch()) return {u"The currency is a three-letter code, e.g. INR."_s, {}};

  const Whole tokens = wholeOf(form.tokens), userTokens = wholeOf(form.userTokens), chats = wholeOf(form.trialChats);
  // The first refused field in this order supplies the message; past this loop all three values
  // are set and can be dereferenced.
  for (const Whole *w : {&tokens, &userTokens, &chats})
    if (!w->value) return {w->problem, {}};
  if (*chats.value > 100) return {u"Free chats can be at most 100."_s, {}};

  const QString name = form.name.trimmed();
  if (name.size() < 2) return {u"The name needs at least two characters."_s, {}};

  // Starting from the working map keeps entries such as `active` and `sort`, as well as keys
  // unknown to the editor.
  Json body = working;
  body["code"] = ss(code);
  body["name"] = ss(name);
  const QString description = form.description.trimmed();
  // An emptied description goes as null, not as an empty text.
  body["description"] = description.isEmpty() ? Json() : Json(ss(description));
  // Rounding matters: 19.99 × 100 is slightly below 1999 in a double, and a plain cast would store
  // 1998. A typed 19.999 becomes 2000.
  body["price_monthly"] = qint64(std::llround(*units * 100.0));
  body["currency"] = ss(currency);
  body["modules"] = form.modules ? textList(*form.modules) : Json();
  body["ai_features"] = textList(form.features);
  body["ai_monthly_tokens"] = *tokens.value;
  body["ai_user_monthly_tokens"] = *userTokens.value;
  body["ai_trial_chats"] = *chats.value;
  return {std::nullopt, body};
}

std::vector<ModuleGroup> moduleGroups(const std::vector<Json> &catalogue) {
  std::vector<ModuleGroup> groups;
  for (const Json &m : catalogue) {
    if (!m.is_object()) continue;
    QString category = fieldText(m, "category");
    if (category.isEmpty()) category = u"Other"_s;
    // The linear search keeps categories in order of first appearance, which a sorted map would
    // not.
    auto it = std::find_if(groups.begin(), groups.end(), [&](const ModuleGroup &g) { return g.category == category; });
    // The iterator is taken from insert because growing the vector invalidates the old one.
    if (it == groups.end()) it = groups.insert(groups.end(), ModuleGroup{category, {}});
    it->modules.push_back(m);
  }
  return groups;
}

GroupTick groupTick(const ModuleGroup &group, const QStringList &chosen) {
  int ticked = 0;
  for (const Json &m : group.modules) ticked += chosen.contains(fieldText(m, "key"));
  // Tested before the full count, so a group without modules reads as none rather than all.
  if (ticked == 0) return GroupTick::none;
  return ticked == int(group.modules.size()) ? GroupTick::all : GroupTick::some;
}

void toggleGroup(QStringList &chosen, const ModuleGroup &group) {
  // Decided once before the loop, since the loop changes `chosen`. For modules a and b with only a
  // chosen, the first toggle gives a, b and the second removes both.
  const bool all = groupTick(group, chosen) == GroupTick::all;
  for (const Json &m : group.modules) {
    const QString key = fieldText(m, "key");
    if (all) chosen.removeAll(key);
    else if (!chosen.contains(key)) chosen << key;
  }
}

void toggleKey(QStringList &chosen, const QString &key) {
  // removeAll also clears any repeats of the key.
  if (chosen.contains(key)) chosen.removeAll(key);
  else chosen << key;
}

QStringList keysOf(const std::vector<Json> &entries) {
  QStringList keys;
  // One text is added per entry, so positions match those of `entries`.
  for (const Json &e : entries) keys << fieldText(e, "key");
  return keys;
}

} // namespace kavrel
