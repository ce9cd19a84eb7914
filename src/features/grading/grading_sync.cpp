/*
 * Brings the exam grade scale in line with saved bands: it builds the payload, lists the existing
 * schemes, picks one, then updates it or creates a new one. A second function words the outcome
 * for the user.
 */
#include "features/grading/grading_sync.h"
#include "features/common/once_writes.h"

#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "features/grading/grading_config.h"

namespace kavrel::grading {

QCoro::Task<void> syncGradingScheme(ApiClient &client, Json grades) {
  const Json bands = schemeBandsPayload(grades);
  // Leaving before the list is requested means an empty payload never overwrites an existing
  // scale.
  if (bands.empty()) co_return;
  ErpApi fresh(client.fresh());
  const ErpApi::List schemes = co_await fresh.gradingSchemes();
  const std::optional<Json> picked = pickGradingScheme(schemes);
  ErpApi erp(once(&client, client));
  if (!picked) {
    co_await erp.createGradingScheme(newGradingSchemeBody(bands));
    co_return;
  }
  const QString id = textOf(picked->value("id", Json("")));
  co_await erp.updateGradingScheme(id, updateGradingSchemeBody(bands));
}

// The failure text goes between the two sentences exactly as given; no full stop is added after
// it.
QString savedText(const std::optional<QString> &schemeError) {
  if (!schemeError) return u"Grading setup saved"_s;
  // the document is written by now: only the exam grade scale is behind
  return u"Grading setup saved, but the exam grading scheme was not updated: "_s + *schemeError +
         u" Save again to update it."_s;
}

} // namespace kavrel::grading
