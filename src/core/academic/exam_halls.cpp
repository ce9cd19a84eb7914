/*
 * Validates a hall's capacity and tallies the seats that sitting plans assign to each hall. The
 * tally is built once from all plans, then looked up by hall id, and the result, null included,
 * goes straight to the text builder.
 */
#include "core/academic/exam_halls.h"

#include "core/academic/exam_counts.h"
#include "core/academic/json_read.h"

namespace kavrel::academic {

std::optional<QString> hallCapacityError(const Json &capacity) {
  const QString text = textOr(capacity).trimmed();
  if (text.isEmpty()) return u"Sitting capacity is required"_s;
  auto v = readNumber(text);
  if (!v || *v <= 0) return u"Sitting capacity must be a positive number"_s;
  return std::nullopt;
}

HallAllocation hallAllocation(const Json &sittingPlans) {
  HallAllocation out;
  for (const Json &record : listOr(sittingPlans)) {
    const Json &data = member(record, "data");
    // A plan may sit inside the record's "data" object or be the record itself.
    const Json &plan = data.is_object() ? data : record;
    const QString label = textAt(plan, "exam_name") + u" ("_s + textAt(plan, "section_label") + u')';
    for (const Json &seat : listOr(member(plan, "allocations"))) {
      if (!seat.is_object()) continue;
      const QString hall = textAt(seat, "hall_id");
      auto it = std::find_if(out.begin(), out.end(), [&](const auto &e) { return e.first == hall; });
      // `insert` returns an iterator to the new entry, so `it` stays valid even when the vector
      // reallocates.
      if (it == out.end()) it = out.insert(out.end(), {hall, HallSeats{}});
      it->second.seats += 1;
      if (!it->second.exams.contains(label)) it->second.exams.append(label);
    }
  }
  return out;
}

// The pointer refers into `allocation` and is valid only while that list lives unchanged.
const HallSeats *hallSeatsFor(const HallAllocation &allocation, const QString &hallId) {
  for (const auto &[id, seats] : allocation)
    if (id == hallId) return &seats;
  return nullptr;
}

QString hallAllocationText(const HallSeats *seats, const Json &capacity) {
  if (!seats) return u"No sitting plan yet"_s;
  const qint64 cap = countOf(capacity);
  QString text = QString::number(seats->seats) + u" / "_s + QString::number(cap) + u" seats"_s;
  // An unreadable capacity counts as 0, so 30 seats then read "30 / 0 seats (over capacity)".
  if (cap < seats->seats) text += u" (over capacity)"_s;
  return text + u" — "_s + seats->exams.join(u"; "_s);
}

} // namespace kavrel::academic
