#pragma once
// The plain rules of the notice and calendar forms and the homework checks.
#include "core/api/comm_api.h"
#include "core/values/json.h"

#include <optional>

namespace kavrel::forms {

// Checks of "/homework/create" before its section is looked up.
std::optional<QString> homeworkProblem(const Json &values);

// The announcement of "/communication/notice-board/new", or the sentence for its first problem.
struct NoticeDraft {
  std::optional<AnnouncementDraft> draft;
  std::optional<QString> problem;
};
NoticeDraft noticeDraft(const Json &values);

// The entry of "/planner/new": name, date, end_date (the start when empty), type.
struct HolidayDraft {
  std::optional<Json> body;
  std::optional<QString> problem;
};
HolidayDraft holidayDraft(const Json &values);

} // namespace kavrel::forms
