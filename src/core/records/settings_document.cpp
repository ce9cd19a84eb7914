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
  // Named before the await: g++ 12 mishandles lambda temporaries in a co_await's arguments.
  auto read = [&client, path]() { return readSettingsDocument(client, path); };
  Json fresh = co_await ApiClient::fresh(read);
  Json next = change(std::move(fresh));
  Json body = Json::object();
  body["value"] = next;
  co_await client.put(path, std::move(body));
  co_return next;
}

} // namespace kavrel
