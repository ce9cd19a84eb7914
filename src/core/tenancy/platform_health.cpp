/*
 * Derives two views from one health reply: a fixed set of service rows, and a list of things
 * needing attention that also draws on the schools. Both read the failures through failedOf, so a
 * malformed reply yields no failures instead of an error. Nothing is stored between calls.
 */
#include "core/tenancy/platform_health.h"

#include "core/values/field_read.h"
#include "core/values/platform_format.h"

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// The key is looked up in the probe's `failed` and `loaded`; the label is what the row shows.
struct Service {
  const char *key;
  const char16_t *label;
};
constexpr Service kServices[] = {{"auth-service", u"Auth"},          {"tenancy-service", u"Tenancy"},
                                 {"erp-service", u"ERP"},            {"payment-service", u"Payments"},
                                 {"comm-service", u"Communication"}, {"analytics-service", u"Analytics"},
                                 {"ai-service", u"AI Engine"}};

// A reply whose `failed` is no object, or whose `loaded` is no list, reads as if the key were missing.
Json failedOf(const Json &health) {
  const Json f = health.is_object() ? health.value("failed", Json()) : Json();
  return f.is_object() ? f : Json::object();
}

} // namespace

std::vector<ServiceState> platformHealthRows(const Json &health, bool probeFailed, bool busy) {
  const Json failed = failedOf(health);
  QStringList loaded;
  if (health.is_object())
    if (const Json l = health.value("loaded", Json()); l.is_array())
      for (const Json &k : l) loaded << textOf(k);
  const bool empty = !health.is_object() || health.empty();
  std::vector<ServiceState> out;
  for (const Service &s : kServices) {
    QString state;
    // The order of these tests sets the precedence. A failed probe makes every row "Unknown",
    // whatever an earlier reply held. The "…" appears only while there is no reply yet, so a
    // repeated probe keeps showing the previous states. A service in both `failed` and `loaded`
    // reads "Down".
    if (probeFailed) state = u"Unknown"_s;
    else if (busy && empty) state = u"…"_s;
    else if (failed.contains(s.key)) state = u"Down"_s;
    else if (!loaded.contains(QString::fromLatin1(s.key))) state = u"Not loaded"_s;
    else state = u"Online"_s;
    out.push_back({QString::fromUtf16(s.label), state});
  }
  return out;
}

std::vector<AttentionItem> platformAttention(const Json &health, const std::vector<Json> &schools) {
  std::vector<AttentionItem> out;
  const Json failed = failedOf(health);
  // Every failed key is listed under its raw name, including one that has no row in kServices.
  for (const auto &[key, error] : failed.items())
    out.push_back({.service = true, .title = qs(key), .subtitle = textOf(error), .status = u"Down"_s,
                   .tone = KvTone::danger});
  for (const Json &s : schools) {
    const QString status = fieldText(s, "status");
    // Archived schools raise nothing, even without a principal.
    if (status == u"archived") continue;
    // A missing status is treated as active and goes on to the principal check. A school that is
    // not active gets this one item only, even if it has no principal either.
    if (!status.isEmpty() && status != u"active") {
      out.push_back({.title = fieldText(s, "name"),
                     .subtitle = u"Plan "_s + platformTitleCase(fieldText(s, "plan")),
                     .status = platformTitleCase(status),
                     .tone = status == u"suspended" ? KvTone::danger : KvTone::warn,
                     .school = s});
    } else if (s.is_object() && s.contains("owner_email") && s["owner_email"].is_null()) {
      // Reached only when `owner_email` is present and null; a record without that key is not
      // flagged.
      out.push_back({.title = fieldText(s, "name"),
                     .subtitle = u"No principal has been added yet"_s,
                     .status = u"Setup"_s,
                     .tone = KvTone::warn,
                     .school = s});
    }
  }
  return out;
}

} // namespace kavrel
