/*
 * Reads a settings document as an object and rewrites it through a caller's change function.
 */
#include "core/records/settings_document.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"

namespace kavrel {

QCoro::Task<Json> readSettingsDocument(ApiClient &client, QString path) {
  try {
    const Json reply = co_await client.get(path);
    const Json value = reply.is_object() ? reply.value("value", Json()) : Json();
    co_return value.is_object() ? value : Json::object();
  } catch (const ApiError &e) {
    if (e.status != 404) throw;
  }
  co_return Json::object();
}

QCoro::Task<Json> rewriteSettingsDocument(ApiClient &client, QString path, std::function<Json(Json)> change) {
  Json fresh = co_await readSettingsDocument(client.fresh(), path);
  // If the change throws, the put is not reached and nothing is written.
  Json next = change(std::move(fresh));
  Json body = Json::object();
  // Copied, not moved, because next is still returned after the write.
  body["value"] = next;
  co_await client.put(path, std::move(body));
  co_return next;
}

} // namespace kavrel
