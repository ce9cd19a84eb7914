/*
 * Brings a loosely shaped summary into one fixed shape and adds several such summaries together.
 * Combining passes each section through normaliseExamsSummary first, and can therefore read the
 * counts and result rows without checking for missing keys. Counts add up, while pass rates are
 * averaged by each section's pass count, so a section with more graded exams weighs more.
 */
#include "core/academic/exam_summary.h"

#include "core/academic/exam_counts.h"
#include "core/academic/json_read.h"

#include <array>

namespace kavrel::academic {

namespace {

// combineExamSummaries reads each of these keys from a normalised summary, so a key added here
// must be written there as well.
constexpr std::array<const char *, 7> kCounts = {"total",   "results_published", "pending_marks", "scheduled",
                                                 "ongoing", "published",         "pending_review"};
// The position in this list is the index into every `values` array and into the `results` rows.
constexpr std::array<const char *, 4> kStatuses = {"upcoming", "draft", "not_published", "published"};

Json resultRows(const std::array<qint64, 4> &values) {
  Json rows = Json::array();
  for (size_t i = 0; i < kStatuses.size(); ++i)
    rows.push_back(Json{{"status", kStatuses[i]}, {"value", values[i]}});
  return rows;
}

// A number passes through unchanged, and text is parsed. Null or unreadable text gives null rather
// than 0, which keeps it out of the weighted average.
Json passRate(const Json &v) {
  if (v.is_number()) return v;
  if (v.is_null()) return nullptr;
  auto n = readNumber(textOf(v));
  return n ? Json(*n) : Json(nullptr);
}

} // namespace

Json normaliseExamsSummary(const Json &summary) {
  std::array<qint64, 4> values{};
  for (const Json &row : listOr(member(summary, "results"))) {
    if (!row.is_object()) continue;
    const QString status = textAt(row, "status");
    // Statuses not in the list are ignored, and if one appears twice the later row replaces the
    // earlier. Statuses that never appear stay 0.
    for (size_t i = 0; i < kStatuses.size(); ++i)
      if (status == QLatin1String(kStatuses[i])) values[i] = countOf(member(row, "value"));
  }
  Json out = Json::object();
  auto count = [&](const char *key) { out[key] = countOf(member(summary, key)); };
  count("total");
  count("results_published");
  count("pending_marks");
  out["avg_pass_rate"] = passRate(member(summary, "avg_pass_rate"));
  count("scheduled");
  count("ongoing");
  count("published");
  count("pending_review");
  out["results"] = resultRows(values);
  return out;
}

int sectionPassCount(const Json &exams, const QString &sectionId) {
  int n = 0;
  for (const Json &e : listOr(exams))
    if (textAt(e, "section_id") == sectionId && !textAt(e, "pass_pct").isEmpty()) ++n;
  return n;
}

Json combineExamSummaries(const std::vector<SectionSummary> &sections) {
  std::array<qint64, 7> counts{};
  std::array<qint64, 4> values{};
  double weighted = 0, weight = 0;
  for (const SectionSummary &s : sections) {
    const Json one = normaliseExamsSummary(s.summary);
    for (size_t i = 0; i < kCounts.size(); ++i)
      counts[i] += one[kCounts[i]].get<qint64>();
    // Reading by index works because resultRows writes one row per status in kStatuses order.
    for (size_t i = 0; i < kStatuses.size(); ++i)
      values[i] += one["results"][i]["value"].get<qint64>();
    const Json &rate = one["avg_pass_rate"];
    // A section without a rate or a weight adds nothing to either sum, but its counts above are
    // still included.
    if (rate.is_number() && s.passCount > 0) {
      weighted += rate.get<double>() * s.passCount;
      weight += s.passCount;
    }
  }
  Json out = Json::object();
  for (size_t i = 0; i < kCounts.size(); ++i)
    out[kCounts[i]] = counts[i];
  // Rates of 80 with weight 3 and 60 with weight 1 give 300 / 4 = 75. The weight test also
  // prevents a division by zero.
  out["avg_pass_rate"] = weight > 0 ? Json(roundHalfAway(weighted / weight * 10) / 10) : Json(nullptr);
  out["results"] = resultRows(values);
  return out;
}

} // namespace kavrel::academic
