#pragma once
// A family's leave request for one child: what the chosen days cover (closed days, exam papers,
// school days) and the first problem of the form, judged by the school's clock.
#include "core/academic/school_hours.h"
#include "core/values/json.h"

#include <QDate>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel {

struct LeaveClash {
  QStringList closedDays;
  QStringList examDays;
  int schoolDays = 0;
};

std::optional<LeaveClash> leaveClash(const std::optional<QDate> &first, const std::optional<QDate> &last,
                                     const std::vector<Json> &calendar, const std::vector<Json> &exams);

std::optional<QString> leaveFormProblem(const std::optional<QString> &childId,
                                        const std::optional<QDate> &first, const SchoolHours &hours,
                                        int schoolDays, const std::optional<QDate> &last);

} // namespace kavrel
