#pragma once
// The share of an exam's pupils with a result who passed every paper they sat, the exam ranked
// with the same exam of every section of its class, as its analysis gives it; nothing while no
// pupil has a result.
#include "service/routes.h"

#include <optional>

namespace kavrel::standin {

std::optional<double> classExamPassPct(Service &s, const Request &r, const QString &examId);

} // namespace kavrel::standin
