/*
 * Turns the control plane's JSON into the texts, choices and figures of the AI console. Small
 * readers sit underneath: isTrue for flags, aiPrice for numbers and presentText for optional text,
 * each giving a plain default for missing or null values, so the functions above them can build a
 * line from an incomplete row. The route functions use an empty id for "no model" in the choices
 * and an unset optional for it in the resulting pick. The bar figures take two steps: usageScale
 * over all rows, then usageShare for each row against that scale.
 */
#include "core/tenancy/ai_console.h"

#include "core/values/status_words.h"
#include "core/tenancy/plan_figures.h"
#include "core/values/field_read.h"

#include <algorithm>
#include <cmath>

namespace kavrel {

using namespace Qt::StringLiterals;

const std::vector<QString> &aiProviders() {
  static const std::vector<QString> ids{u"openai"_s, u"gemini"_s, u"anthropic"_s, u"sarvam"_s};
  return ids;
}

QString aiProviderName(const QString &provider) {
  if (provider == u"openai") return u"OpenAI"_s;
  if (provider == u"gemini") return u"Google Gemini"_s;
  if (provider == u"anthropic") return u"Anthropic Claude"_s;
  if (provider == u"sarvam") return u"Sarvam (voice)"_s;
  return provider;
}

// The map test comes first because value() throws on other JSON types. A true result therefore
// also tells callers that the value is a map they can read by key.
bool isTrue(const Json &map, const char *key) { return map.is_object() && map.value(key, Json()) == Json(true); }

double aiPrice(const Json &value) {
  if (value.is_null()) return 0;
  // Text that holds no number, and types such as lists or booleans, end up as 0, the same as a
  // price of zero.
  const std::optional<double> d = value.is_number() || value.is_string() ? readNumber(value) : std::nullopt;
  return d.value_or(0);
}

QString aiPriceShown(const Json &value) {
  const double d = aiPrice(value);
  return d == 0 ? u"—"_s : realText(d);
}

QString aiPriceField(const Json &value) {
  const double d = aiPrice(value);
  if (d == 0) return u"0"_s;
  // The size limit keeps the cast within 64 bits. 12.0 becomes "12", while 0.15 goes on to
  // realText.
  if (std::floor(d) == d && std::fabs(d) < 1e15) return QString::number(qint64(d));
  return realText(d);
}

bool aiModelUnpriced(const Json &model) {
  // isTrue has to stand first: it stops the value() calls from running on something that is not a
  // map.
  return isTrue(model, "enabled") && aiPrice(model.value("input_price_per_m", Json())) == 0 &&
         aiPrice(model.value("output_price_per_m", Json())) == 0;
}

QString aiKeyLine(const Json &row) {
  if (!isTrue(row, "configured")) return u"No key"_s;
  const QString where = fieldText(row, "source") == u"console" ? u"saved here"_s : u"from the server's environment"_s;
  // a server that sent more than four characters still shows only the last four
  return u"Set …"_s + fieldText(row, "last4").right(4) + u" ("_s + where + u")"_s;
}

QString aiTestLine(const Json &reply) {
  if (isTrue(reply, "ok")) {
    // The key is checked before the lookup because reading a missing key of a const map with [] is
    // not allowed. A missing or null latency shows as "?".
    const QString ms = reply.contains("latency_ms") && !reply["latency_ms"].is_null() ? fieldText(reply, "latency_ms") : u"?"_s;
    return u"Answered in "_s + ms + u" ms"_s;
  }
  const QString error = reply.is_object() && reply.contains("error") && !reply["error"].is_null() ? fieldText(reply, "error")
                                                                                                  : u"no answer"_s;
  return u"Failed: "_s + error;
}

AiStatusWords aiStatusWords(const Json &status) {
  AiStatusWords w;
  w.ok = isTrue(status, "ready");
  if (w.ok) {
    w.title = u"AI is ready — default model "_s + fieldText(status, "default_model") + u"."_s;
  } else {
    const bool known = status.is_object() && status.contains("reason") && !status["reason"].is_null();
    w.title = u"AI is not ready: "_s + (known ? fieldText(status, "reason") : u"unknown"_s);
  }
  // Independent of readiness, so a ready status can carry this message too. Only an explicit false
  // sets it; a missing key does not.
  if (status.is_object() && status.value("cell_secret_set", Json()) == Json(false))
    w.message = u"This server has no CELL_SECRET, so its own schools call a provider directly and are not metered here. "
                "Set it and restart."_s;
  return w;
}

QString aiOfferedLabel(const std::vector<Json> &models, const QString &id) {
  for (const Json &m : models)
    if (isTrue(m, "enabled") && fieldText(m, "id") == id) return fieldText(m, "label");
  return {};
}

std::vector<AiChoice> aiPrimaryChoices(const std::vector<Json> &models, const QString &feature) {
  std::vector<AiChoice> out;
  // The "default" feature has no other default to follow, so its list holds models only.
  if (feature != u"default") out.push_back({QString(), u"Same as default"_s});
  for (const Json &m : models)
    if (isTrue(m, "enabled")) out.push_back({fieldText(m, "id"), fieldText(m, "label")});
  return out;
}

std::vector<AiChoice> aiFallbackChoices(const std::vector<Json> &models, const std::optional<QString> &primary) {
  std::vector<AiChoice> out{{QString(), u"No fallback"_s}};
  for (const Json &m : models) {
    if (!isTrue(m, "enabled")) continue;
    const QString id = fieldText(m, "id");
    // The primary is left out, so a model cannot be offered as its own fallback.
    if (primary && id == *primary) continue;
    out.push_back({id, fieldText(m, "label")});
  }
  return out;
}

// Three cases: no value shows the placeholder, a value whose label was found shows that label, and
// a value without a label is reported as no longer offered.
QString aiRouteShown(const std::optional<QString> &value, const QString &offeredLabel, const QString &placeholder) {
  if (!value || value->isEmpty()) return placeholder;
  return offeredLabel.isEmpty() ? u"A model no longer offered"_s : offeredLabel;
}

std::optional<QString> aiRouteId(const Json &row, const char *key) {
  const QString id = fieldText(row, key);
  if (id.isEmpty()) return std::nullopt;
  return id;
}

AiRoutePick aiPickPrimary(const Json &row, const QString &picked) {
  // Going back to the default unsets both routes, not just the primary.
  if (picked.isEmpty()) return {};
  return {picked, aiRouteId(row, "fallback_model_id")};
}

AiRoutePick aiPickFallback(const Json &row, const QString &picked) {
  // The primary is carried over from the row, so the pick holds the whole route and not only the
  // changed half.
  return {aiRouteId(row, "primary_model_id"), picked.isEmpty() ? std::nullopt : std::optional<QString>(picked)};
}

double usageNumber(const Json &value) { return aiPrice(value); }

double usageFigure(const Json &map, const char *key) {
  return map.is_object() ? usageNumber(map.value(key, Json())) : 0;
}

QString aiFeatureName(const Json &key) {
  // Null is handled before textOf, so a call without a feature gets the dash and not a name.
  if (key.is_null()) return u"—"_s;
  const QString k = textOf(key);
  static const std::pair<const char16_t *, const char16_t *> names[] = {
      {u"assistant", u"Portal assistant"}, {u"tutor", u"Student tutor"}, {u"quiz", u"Quiz builder"},
      {u"assignment", u"Assignment writer"}, {u"grading", u"Assignment check"}, {u"notes", u"Notes"},
      {u"board", u"Smart board"}, {u"reports", u"Reports"}, {u"other", u"Other"}};
  for (const auto &[id, name] : names)
    if (k == QStringView(id)) return QString::fromUtf16(name);
  return k;
}

double usageScale(const std::vector<Json> &rows) {
  // Starting at 1 keeps usageShare from dividing by zero when there are no rows or all have 0
  // tokens.
  double top = 1;
  for (const Json &r : rows) top = std::max(top, usageFigure(r, "tokens"));
  return top;
}

double usageShare(const Json &row, double scale, double low) {
  // With a scale of 1000 and low 0.02, 250 tokens give 0.25 and 0 tokens give 0.02, so an empty
  // bar keeps its least size. low must not exceed 1, as std::clamp requires.
  return std::clamp(usageFigure(row, "tokens") / scale, low, 1.0);
}

namespace {
// Clamped before rounding because a larger value might not fit in 64 bits. Doubles up to 9e15
// still hold every whole number exactly.
QString whole(double v) { return QString::number(qint64(std::llround(std::clamp(v, -9e15, 9e15)))); }
QString presentText(const Json &map, const char *key) {
  // Null, a missing key and a value that is not a map all read as empty text, so callers test
  // isEmpty() alone.
  return map.is_object() && map.contains(key) && !map[key].is_null() ? fieldText(map, key) : QString();
}
} // namespace

QString usageDayTip(const Json &row) {
  return fieldText(row, "key") + u": "_s + fmtTokens(usageFigure(row, "tokens")) + u" tokens, "_s +
         whole(usageFigure(row, "calls")) + u" calls, "_s + fmtUsd(usageFigure(row, "cost_micros"));
}

QString usagePersonLabel(const Json &row) {
  // The first non-empty text wins, in this order: a person without a name is shown by email, then
  // by key.
  for (const char *key : {"name", "email", "key"}) {
    const QString t = presentText(row, key);
    if (!t.isEmpty()) return t;
  }
  return u"—"_s;
}

QString usagePersonSecond(const Json &row, bool schoolChosen) {
  QStringList parts;
  if (const QString role = presentText(row, "role"); !role.isEmpty()) parts << statusWords(role);
  // The list holds one key, picked by the argument: the email when a school is chosen, else the
  // school.
  for (const char *key : {schoolChosen ? "email" : "school"}) {
    const QString t = presentText(row, key);
    if (!t.isEmpty()) parts << t;
  }
  return parts.join(u" · "_s);
}

// Only "ok" shows the latency, which reads "0 ms" when it is missing. A status other than "ok" and
// "refused" is shown as received in the danger tone, even when empty.
CallPill callPill(const Json &call) {
  const QString status = presentText(call, "status");
  if (status == u"ok") return {whole(usageFigure(call, "latency_ms")) + u" ms"_s, u"ok"_s};
  if (status == u"refused") return {u"refused"_s, u"warn"_s};
  return {status, u"danger"_s};
}

QString callTitle(const Json &call) {
  QString email = presentText(call, "user_email");
  if (email.isEmpty()) email = u"—"_s;
  const QString role = presentText(call, "role");
  // The separator is added only with a role, so a call without one shows just the email or the
  // dash.
  return role.isEmpty() ? email : email + u" · "_s + statusWords(role);
}

QString callLine(const Json &call) {
  const QString at = presentText(call, "at");
  QString model = presentText(call, "model");
  if (model.isEmpty()) model = u"—"_s;
  // A missing time goes to fmtWhen as an unset optional and not as empty text. The feature is
  // looked up only on a map; otherwise null is passed and aiFeatureName gives the dash.
  return fmtWhen(at.isEmpty() ? std::nullopt : std::optional<QString>(at)) + u" · "_s + aiFeatureName(call.is_object() ? call.value("feature", Json()) : Json()) +
         u" · "_s + model + u" · "_s + fmtTokens(usageFigure(call, "tokens")) + u" tokens"_s;
}

} // namespace kavrel
