#pragma once
// Seating a section in exam halls: the free seats a hall offers for an exam, the seating order
// of the students and the seats handed out hall by hall.
#include "core/values/json.h"

#include <optional>
#include <vector>

namespace kavrel::academic {

struct HallOffer {
  QString id, name;
  qint64 free = 0;
};

struct SeatingResult {
  std::optional<QString> message;       // a refusal
  std::optional<Json> allocations;      // the seats, when seated
};

// The seats in the ticked halls, in the given order; exactly one of message and allocations.
SeatingResult allocateSeats(const std::vector<HallOffer> &halls, const std::vector<Json> &students);

// The hall's capacity less the seats that other sections' stored plans of the same exam hold.
qint64 hallFreeSeats(const Json &hall, const std::vector<Json> &storedPlans, const QString &examId,
                     const QString &sectionId);

// Student rows (student_id, student_name, roll_no, admission_no) in the seating order.
std::vector<Json> seatingOrder(std::vector<Json> students, const QString &order);

// The first stored plan of the exam and section, or null.
const Json *storedPlanOf(const std::vector<Json> &storedPlans, const QString &examId, const QString &sectionId);

// The halls of the school that can be seated in: named and not switched off, by name.
std::vector<Json> seatingHalls(const std::vector<Json> &records);
// Named records as their data with the record id under `id`, in the order received.
std::vector<Json> namedRecords(const std::vector<Json> &records);

// `halls` entry of a stored plan: the ticked halls with the number seated in each.
Json seatedHalls(const QStringList &ticked, const std::vector<Json> &halls, const Json &allocations);

} // namespace kavrel::academic
