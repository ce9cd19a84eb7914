#pragma once
// What the exam-wide result screens share: a member as an optional value, and the read of one
// JSON object whose failure becomes the screen's sentence.
#include "core/values/json.h"

#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {
class ApiClient;
}

class QWidget;

namespace kavrel::results {

// The member, or nothing when it is missing or null.
std::optional<Json> optAt(const Json &row, const char *key);

struct ObjectRead {
  std::optional<Json> reply;
  std::optional<QString> problem; // the service's message, else `fallback`
};
// GET `path` (skipping the GET cache when `fresh`); a reply that is no object is a failure.
QCoro::Task<ObjectRead> readObject(ApiClient &client, QString path, bool fresh, QString fallback);

// The exam a screen reads one object for (a merit list, an analysis) and what it holds of it.
struct ExamObject {
  std::optional<QString> examId;
  std::optional<Json> object; // kept while a reload runs
  std::optional<QString> error;
  bool busy = false;
};
// Reads `path` for the chosen exam into `state`, which `screen` owns; `redraw` runs before and
// after. A reply for an exam no longer chosen, or for a screen that has closed, is dropped.
QCoro::Task<void> loadExamObject(QWidget *screen, ExamObject *state, QString path, bool fresh, QString fallback,
                                 std::function<void()> redraw);

} // namespace kavrel::results
