#pragma once
// What the platform's AI console reads from the control plane: provider names, prices, the
// choices of a feature's route, a model test's answer, and the figures of AI usage.
#include "core/values/json.h"

#include <QString>
#include <optional>
#include <vector>

namespace kavrel {

// "openai" -> "OpenAI"; an id outside the four providers comes back unchanged.
QString aiProviderName(const QString &provider);
// The four providers in the order the console offers them.
const std::vector<QString> &aiProviders();

// Only a JSON true counts.
bool isTrue(const Json &map, const char *key);

// A price as the console reads it: a number, or text holding one; 0 otherwise.
double aiPrice(const Json &value);
// A model tile's price: "—" for 0, else the shortest decimal keeping one zero (3.0, 0.15).
QString aiPriceShown(const Json &value);
// A price field's text: "0", a whole price without decimals (12), else the shortest decimal.
QString aiPriceField(const Json &value);
// An enabled model with both prices at 0 is costed at $0 in the usage figures.
bool aiModelUnpriced(const Json &model);

// "Set …1234 (saved here)", "Set …1234 (from the server's environment)" or "No key". Only the
// last four characters of a key ever reach the client.
QString aiKeyLine(const Json &keyRow);
// The reply of a model test as one line.
QString aiTestLine(const Json &reply);

struct AiStatusWords {
  bool ok = false;
  QString title;
  QString message; // empty for none
};
AiStatusWords aiStatusWords(const Json &status);

struct AiChoice {
  QString id; // empty for "Same as default" / "No fallback"
  QString label;
  bool operator==(const AiChoice &) const = default;
};
// The label of the first enabled model with this id; empty when none is offered.
QString aiOfferedLabel(const std::vector<Json> &models, const QString &id);
std::vector<AiChoice> aiPrimaryChoices(const std::vector<Json> &models, const QString &feature);
std::vector<AiChoice> aiFallbackChoices(const std::vector<Json> &models, const std::optional<QString> &primary);
// What a route select shows for a value.
QString aiRouteShown(const std::optional<QString> &value, const QString &offeredLabel, const QString &placeholder);

// A route's model id: text of a non-null, non-empty value; nothing otherwise.
std::optional<QString> aiRouteId(const Json &row, const char *key);
struct AiRoutePick {
  std::optional<QString> primary;
  std::optional<QString> fallback;
  bool operator==(const AiRoutePick &) const = default;
};
// Picking a primary keeps the fallback, except that going back to the default clears it.
AiRoutePick aiPickPrimary(const Json &row, const QString &picked);
AiRoutePick aiPickFallback(const Json &row, const QString &picked);

// ---- usage ----
// A usage figure: a number, or text holding one; 0 otherwise.
double usageNumber(const Json &value);
double usageFigure(const Json &map, const char *key);
// The feature's name ("tutor" -> "Student tutor"); unknown keys unchanged, none "—".
QString aiFeatureName(const Json &key);
// The largest `tokens` of the rows, at least 1.
double usageScale(const std::vector<Json> &rows);
// A bar's share of its scale, clamped to [low, 1].
double usageShare(const Json &row, double scale, double low);
// "2026-12-03: 1.5K tokens, 12 calls, $0.04"
QString usageDayTip(const Json &row);
QString usagePersonLabel(const Json &row);
QString usagePersonSecond(const Json &row, bool schoolChosen);

struct CallPill {
  QString text;
  QString tone; // "ok", "warn" or "danger"
};
CallPill callPill(const Json &call);
QString callTitle(const Json &call);
QString callLine(const Json &call);

} // namespace kavrel
