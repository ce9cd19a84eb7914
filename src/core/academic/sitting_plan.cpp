/*
 * Turns hall records, stored plans and student rows into a numbered seating for one section.
 * hallFreeSeats works out what a hall has left, seatingOrder sorts the students, and allocateSeats
 * then walks halls and students exactly in the order it is given, so free counts and sorting must
 * be settled before it runs. The functions share no state; they read JSON rows and hand back new
 * values, except storedPlanOf, which points into its argument.
 */
#include "core/academic/sitting_plan.h"

#include "core/academic/json_read.h"

#include <algorithm>
#include <cmath>

namespace kavrel::academic {

SeatingResult allocateSeats(const std::vector<HallOffer> &halls, const std::vector<Json> &students) {
  if (halls.empty()) return {u"Tick at least one exam hall to seat the section in."_s, std::nullopt};
  if (students.empty()) return {u"This section has no students to seat."_s, std::nullopt};
  // Summed in 64 bits, and checked before any seat is handed out, so a section is seated whole or
  // not at all.
  qint64 total = 0;
  for (const HallOffer &h : halls) total += h.free;
  const qint64 count = qint64(students.size());
  if (total < count)
    return {u"The selected halls have "_s + QString::number(total) + u" free seat"_s + (total == 1 ? u""_s : u"s"_s) +
                u" but the section has "_s + QString::number(count) + u" students — add another hall."_s,
            std::nullopt};
  Json seats = Json::array();
  // One cursor runs through the students across all halls. With free counts of 2 and 3 and four
  // students, the first two go to the first hall and the other two to the second.
  size_t next = 0;
  for (const HallOffer &h : halls) {
    for (qint64 seat = 1; seat <= h.free && next < students.size(); ++seat, ++next) {
      Json a = Json::object();
      a["hall_id"] = ss(h.id);
      a["hall_name"] = ss(h.name);
      a["seat_no"] = seat;
      const Json &st = students[next];
      // A field the student row lacks stays absent from the seat instead of being stored as null.
      for (const char *key : {"student_id", "student_name", "roll_no", "admission_no"})
        if (st.contains(key)) a[key] = st[key];
      seats.push_back(std::move(a));
    }
  }
  return {std::nullopt, std::move(seats)};
}

qint64 hallFreeSeats(const Json &hall, const std::vector<Json> &storedPlans, const QString &examId,
                     const QString &sectionId) {
  qint64 taken = 0;
  const QString hallId = textAt(hall, "id");
  for (const Json &plan : storedPlans) {
    const Json &data = member(plan, "data");
    // The section's own stored plan is skipped, so seating it again does not count its present
    // seats against it.
    if (textAt(data, "exam_id") != examId || textAt(data, "section_id") == sectionId) continue;
    for (const Json &a : listOr(member(data, "allocations")))
      if (textAt(a, "hall_id") == hallId) ++taken;
  }
  const Json &cap = member(hall, "capacity");
  double capacity = 0;
  if (cap.is_number()) capacity = cap.get<double>();
  else if (const auto n = readNumber(textOr(cap))) capacity = *n;
  // NaN fails the comparison and becomes 0, as does minus infinity; plus infinity becomes a large
  // finite capacity.
  if (!std::isfinite(capacity)) capacity = capacity > 0 ? double(1LL << 30) : 0;
  // Clamped while still a double, because casting an out-of-range double to an integer is
  // undefined. A capacity of 40.9 with 12 seats taken gives 40 - 12 = 28; more taken than capacity
  // gives 0.
  const qint64 whole = qint64(std::clamp(std::trunc(capacity), -double(1LL << 31), double(1LL << 31)));
  return std::clamp<qint64>(whole - taken, 0, qint64(1) << 30);
}

std::vector<Json> seatingOrder(std::vector<Json> students, const QString &order) {
  if (order == u"Roll No") {
    // Compared as numbers, so 9 comes before 10. A roll number that cannot be read counts as 1e9
    // and sorts behind ordinary ones, and the stable sort keeps ties as received.
    auto roll = [](const Json &s) { return readNumber(textAt(s, "roll_no").trimmed()).value_or(1e9); };
    std::stable_sort(students.begin(), students.end(), [&](const Json &a, const Json &b) { return roll(a) < roll(b); });
  } else {
    // Any order other than the two named ones sorts by student name. Both keys compare as text, so
    // admission number "10" precedes "9".
    const char *key = order == u"Admission No" ? "admission_no" : "student_name";
    std::stable_sort(students.begin(), students.end(),
                     [&](const Json &a, const Json &b) { return textAt(a, key) < textAt(b, key); });
  }
  return students;
}

// The pointer refers to an element of `storedPlans` and holds only while that vector lives and is
// not changed.
const Json *storedPlanOf(const std::vector<Json> &storedPlans, const QString &examId, const QString &sectionId) {
  for (const Json &plan : storedPlans) {
    const Json &data = member(plan, "data");
    if (textAt(data, "exam_id") == examId && textAt(data, "section_id") == sectionId) return &plan;
  }
  return nullptr;
}

std::vector<Json> namedRecords(const std::vector<Json> &records) {
  std::vector<Json> out;
  for (const Json &r : records) {
    // A copy, so writing `id` leaves the caller's record alone; an `id` already inside the data is
    // replaced by the record's.
    Json data = member(r, "data");
    if (!data.is_object() || textAt(data, "name").isEmpty()) continue;
    data["id"] = ss(textAt(r, "id"));
    out.push_back(std::move(data));
  }
  return out;
}

std::vector<Json> seatingHalls(const std::vector<Json> &records) {
  std::vector<Json> halls;
  for (Json &h : namedRecords(records))
    if (!isFalseAt(h, "enabled")) halls.push_back(std::move(h));
  std::stable_sort(halls.begin(), halls.end(),
                   [](const Json &a, const Json &b) { return textAt(a, "name") < textAt(b, "name"); });
  return halls;
}

// Follows the order of the ticks. A ticked id with no matching hall is dropped, while a matching
// hall with nobody in it is listed with 0 seated.
Json seatedHalls(const QStringList &ticked, const std::vector<Json> &halls, const Json &allocations) {
  Json out = Json::array();
  for (const QString &id : ticked)
    for (const Json &h : halls) {
      if (textAt(h, "id") != id) continue;
      qint64 seated = 0;
      for (const Json &a : listOr(allocations))
        if (textAt(a, "hall_id") == id) ++seated;
      out.push_back(Json{{"id", ss(id)}, {"name", member(h, "name")}, {"capacity", member(h, "capacity")}, {"seated", seated}});
    }
  return out;
}

} // namespace kavrel::academic
