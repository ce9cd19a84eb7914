#pragma once
// Where an exam stands in time, from its papers or else its own dates, against the device's
// local date.
#include "core/values/json.h"

#include <optional>

namespace kavrel::academic {

enum class ExamPhase { unscheduled, upcoming, ongoing, completed };

struct ExamSpan {
  std::optional<QString> first; // "yyyy-MM-dd"
  std::optional<QString> last;
};

ExamSpan examSpan(const Json &exam);
ExamPhase examPhase(const Json &exam);
bool examIsAhead(const Json &exam);
// The first paper day on or after today; the exam's own dates are not used.
std::optional<QString> nextPaperDate(const Json &exam);

} // namespace kavrel::academic
