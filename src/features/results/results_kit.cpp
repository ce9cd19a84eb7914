#include "features/results/results_kit.h"

#include "core/academic/json_read.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/attendance/ae_common.h"
#include "features/attendance/attendance_parts.h"

#include <QPointer>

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

QCoro::Task<Json> fetchExamObject(const QWidget *screen, QString exam, QString path, bool fresh, QString fallback) {
  Session *session = attendance::sessionOf(screen);
  if (!session) throw ApiError(0, u"Not signed in."_s);
  ObjectRead read = co_await readObject(session->client, path, fresh, fallback);
  if (read.problem) throw ApiError(0, *read.problem);
  co_return Json{{"exam", ss(exam)}, {"object", read.reply.value_or(Json::object())}};
}

void takeExamObject(ExamObject &state, const Json &data) {
  if (state.examId == textOf(data.at("exam"))) state.object = data.at("object");
}

} // namespace kavrel::results
