#pragma once
// Copying the active grade bands into the school's grading scheme, which is how the exam
// screens receive the grade scale, and the sentence a save ends with.
#include "core/values/json.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {
class ApiClient;
}

namespace kavrel::grading {

// Nothing is sent without an active band; otherwise the picked scheme is updated, or a new one
// made. Failures reach the caller.
QCoro::Task<void> syncGradingScheme(ApiClient &client, Json grades);

// What the user is told once the document is written: `schemeError` is the failure of the copy
// that follows, when it failed.
QString savedText(const std::optional<QString> &schemeError);

} // namespace kavrel::grading
