#include "features/results/results_kit.h"

#include "core/academic/json_read.h"
#include "core/net/api_client.h"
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

QCoro::Task<void> loadExamObject(QWidget *screen, ExamObject *state, QString path, bool fresh, QString fallback,
                                 std::function<void()> redraw) {
  if (!state->examId) co_return;
  Session *session = attendance::sessionOf(screen);
  if (!session) co_return;
  QPointer<QWidget> self(screen);
  const QString exam = *state->examId;
  state->busy = true;
  state->error.reset();
  redraw();
  ObjectRead read = co_await readObject(session->client, path, fresh, fallback);
  if (!self || state->examId != exam) co_return;
  if (read.reply) state->object = std::move(read.reply);
  state->error = read.problem;
  state->busy = false;
  redraw();
}

} // namespace kavrel::results
