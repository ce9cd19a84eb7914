#include "features/results/results_kit.h"

#include "core/academic/json_read.h"
#include "core/net/api_client.h"
#include "features/attendance/ae_common.h"

namespace kavrel::results {

std::optional<Json> optAt(const Json &row, const char *key) {
  const Json &v = academic::member(row, key);
  if (v.is_null()) return std::nullopt;
  return v;
}

QCoro::Task<ObjectRead> readObject(ApiClient &client, QString path, bool fresh, QString fallback) {
  ObjectRead out;
  try {
    ApiClient &via = fresh ? client.fresh() : client;
    Json got = co_await via.get(path);
    if (got.is_object()) out.reply = std::move(got);
    else out.problem = fallback;
  } catch (...) {
    out.problem = attendance::errorText(std::current_exception(), fallback);
  }
  co_return out;
}

} // namespace kavrel::results
