#pragma once
// The exams summary of one section, and several sections' summaries combined with their
// pass-rate weights.
#include "core/values/json.h"

#include <utility>
#include <vector>

namespace kavrel::academic {

// Keys total, results_published, pending_marks, avg_pass_rate, scheduled, ongoing, published,
// pending_review, results (upcoming, draft, not_published, published).
Json normaliseExamsSummary(const Json &summary);

// Exams of the section that carry a pass percentage: the section's weight.
int sectionPassCount(const Json &exams, const QString &sectionId);

struct SectionSummary {
  int passCount = 0;
  Json summary;
};

// The seven counts, then avg_pass_rate (weighted, one decimal, null without weight), then results.
Json combineExamSummaries(const std::vector<SectionSummary> &sections);

} // namespace kavrel::academic
