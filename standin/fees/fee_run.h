#pragma once
// A fee run's arithmetic as one plain function over indexed rows: which price of each fee
// component applies to each student (a section price over a class price over a school-wide
// one), how often it falls due in the period, and what the student's approved concessions
// take off. Money is in paise. The routes map ids to indexes and rows to replies.
#include <cstdint>
#include <vector>

namespace kavrel::standin {

enum class RunFrequency { monthly, quarterly, halfYearly, yearly, oneTime };

struct RunStudent {
  int classIndex = -1;
  int sectionIndex = -1;
};

struct RunPrice {
  int component = 0;
  int classIndex = -1;   // -1: every class
  int sectionIndex = -1; // -1: every section
  std::int64_t amount = 0;
  RunFrequency frequency = RunFrequency::monthly;
};

struct RunConcession {
  int student = 0;
  int component = -1; // -1: every component
  bool percent = true;
  std::int64_t value = 0; // hundredths of a percent, or paise
  std::int64_t cap = 0;   // paise; 0: none
};

struct RunPeriod {
  // 0 = April … 11 = March; -1 for the whole session
  int monthOfYear = -1;
};

// Plain, so a reply's rows are laid out with one fill.
struct RunInvoice {
  int student;
  std::int64_t amount; // after the discount
  std::int64_t discount;
};

struct FeeRunTrial {
  std::vector<RunInvoice> invoices;
  std::vector<int> skipped; // students with nothing to bill
  std::int64_t total = 0;
};

// How many times a fee of `f` falls due in `period`.
int dueCount(RunFrequency f, RunPeriod period);

FeeRunTrial computeFeeRun(const std::vector<RunStudent> &students, const std::vector<RunPrice> &prices, int components,
                          int classes, int sections, const std::vector<RunConcession> &concessions, RunPeriod period);

} // namespace kavrel::standin
