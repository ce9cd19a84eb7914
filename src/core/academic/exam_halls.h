#pragma once
// Exam halls: the capacity check of the hall form and the seat tally from sitting plans.
#include "core/values/json.h"

#include <optional>
#include <utility>
#include <vector>

namespace kavrel::academic {

struct HallSeats {
  QStringList exams; // "Exam (Section)", no repeats, first seen first
  int seats = 0;
};

// Hall id -> its seats, halls in the order first met.
using HallAllocation = std::vector<std::pair<QString, HallSeats>>;

std::optional<QString> hallCapacityError(const Json &capacity);
HallAllocation hallAllocation(const Json &sittingPlans);
const HallSeats *hallSeatsFor(const HallAllocation &allocation, const QString &hallId);
// "30 / 25 seats (over capacity) — Exam (Section)", or "No sitting plan yet".
QString hallAllocationText(const HallSeats *seats, const Json &capacity);

} // namespace kavrel::academic
