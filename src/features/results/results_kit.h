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
};
// The load panel's read of `path` for `exam`: {"exam": the id, "object": the reply}; a failure
// throws the service's message, else `fallback`.
QCoro::Task<Json> fetchExamObject(const QWidget *screen, QString exam, QString path, bool fresh, QString fallback);
// A reply for the exam still chosen goes into `state`; one for another exam is dropped.
void takeExamObject(ExamObject &state, const Json &data);

} // namespace kavrel::results
