/*
 * Joins two reads into one object, letting both finish before raising any failure.
 */
#include "features/website/site_reads.h"

#include <exception>

namespace kavrel::website {

QCoro::Task<Json> withSiteSettings(ErpApi &erp, const char *key, QCoro::Task<ErpApi::List> list) {
  // Called before the first await so this read does not wait for the list.
  auto settingsRead = erp.siteSettings();
  Json out = Json::object();
  std::exception_ptr failure;
  try {
    out[key] = Json(co_await std::move(list));
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    out["settings"] = co_await std::move(settingsRead);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  co_return out;
}

} // namespace kavrel::website
