/*
 * Works out a trial fee run in memory: what each student owes for a month or a whole year, less
 * concessions. Prices are first multiplied by how often they fall due and sorted into section,
 * class and school tables. Students then share cached rows built from those tables, and their
 * concessions are taken off the row or its total. The result lists invoices and skipped students
 * by their index in the input.
 */
#include "fee_run.h"

#include <algorithm>

namespace kavrel::standin {

// A negative month means the whole year. Otherwise months count from 0, so quarterly fees fall due
// in months 0, 3, 6 and 9, and half-yearly ones in 0 and 6.
int dueCount(RunFrequency f, RunPeriod p) {
  const bool whole = p.monthOfYear < 0;
  switch (f) {
  case RunFrequency::monthly: return whole ? 12 : 1;
  case RunFrequency::quarterly: return whole ? 4 : (p.monthOfYear % 3 == 0 ? 1 : 0);
  case RunFrequency::halfYearly: return whole ? 2 : (p.monthOfYear % 6 == 0 ? 1 : 0);
  case RunFrequency::yearly:
  case RunFrequency::oneTime: return whole || p.monthOfYear == 0 ? 1 : 0;
  }
  return 0;
}

FeeRunTrial computeFeeRun(const std::vector<RunStudent> &students, const std::vector<RunPrice> &prices, int components,
                          int classes, int sections, const std::vector<RunConcession> &concessions, RunPeriod period) {
  // the price of each component per section, per class and school-wide, due count folded in; -1 = none
  const auto n = static_cast<size_t>(components);
  // -1 has to differ from 0, because a price that is free or not due this month is stored as 0 and
  // still overrides the wider ones.
  std::vector<std::int64_t> school(n, -1);
  std::vector<std::int64_t> byClass(n * static_cast<size_t>(std::max(classes, 1)), -1);
  std::vector<std::int64_t> bySection(n * static_cast<size_t>(std::max(sections, 1)), -1);
  for (const RunPrice &p : prices) {
    if (p.component < 0 || p.component >= components) continue;
    const std::int64_t due = p.amount * dueCount(p.frequency, period);
    if (p.sectionIndex >= 0 && p.sectionIndex < sections)
      bySection[static_cast<size_t>(p.sectionIndex) * n + static_cast<size_t>(p.component)] = due;
    else if (p.classIndex >= 0 && p.classIndex < classes)
      byClass[static_cast<size_t>(p.classIndex) * n + static_cast<size_t>(p.component)] = due;
    else
      school[static_cast<size_t>(p.component)] = due;
  }
  // concessions by student, in their order
  std::vector<int> firstConcession(students.size(), -1);
  std::vector<int> nextConcession(concessions.size(), -1);
  // Walking backwards keeps each chain in input order: for entries 0 and 2 of one student, 2 is
  // linked first and 0 is then put before it.
  for (int i = static_cast<int>(concessions.size()) - 1; i >= 0; --i) {
    const int s = concessions[static_cast<size_t>(i)].student;
    if (s < 0 || static_cast<size_t>(s) >= students.size()) continue;
    nextConcession[static_cast<size_t>(i)] = firstConcession[static_cast<size_t>(s)];
    firstConcession[static_cast<size_t>(s)] = i;
  }
  // every student of one section (or of one class without a section) pays the same row, so
  // each row and its total are worked out once, the first time a student needs it
  const size_t slots = static_cast<size_t>(std::max(sections, 0) + std::max(classes, 0) + 1);
  std::vector<std::int64_t> rows(slots * n, 0);
  std::vector<std::int64_t> rowTotal(slots, -1);
  // Sections come first, then classes, then one last slot for students with neither. A section's
  // row uses the class of its first student, so a section must belong to one class.
  const auto slotOf = [&](const RunStudent &st) -> size_t {
    if (st.sectionIndex >= 0 && st.sectionIndex < sections) return static_cast<size_t>(st.sectionIndex);
    if (st.classIndex >= 0 && st.classIndex < classes) return static_cast<size_t>(sections + st.classIndex);
    return slots - 1;
  };
  FeeRunTrial out;
  out.invoices.reserve(students.size());
  for (size_t s = 0; s < students.size(); ++s) {
    const RunStudent &st = students[s];
    const size_t slot = slotOf(st);
    std::int64_t *row = &rows[slot * n];
    if (rowTotal[slot] < 0) {
      const std::int64_t *sec = st.sectionIndex >= 0 && st.sectionIndex < sections ? &bySection[static_cast<size_t>(st.sectionIndex) * n] : nullptr;
      const std::int64_t *cls = st.classIndex >= 0 && st.classIndex < classes ? &byClass[static_cast<size_t>(st.classIndex) * n] : nullptr;
      std::int64_t total = 0;
      for (size_t c = 0; c < n; ++c) {
        const std::int64_t v = sec && sec[c] >= 0 ? sec[c] : cls && cls[c] >= 0 ? cls[c] : school[c];
        row[c] = v < 0 ? 0 : v;
        total += row[c];
      }
      rowTotal[slot] = total;
    }
    const std::int64_t amount = rowTotal[slot];
    if (amount <= 0) {
      out.skipped.push_back(static_cast<int>(s));
      continue;
    }
    std::int64_t discount = 0;
    for (int k = firstConcession[s]; k >= 0; k = nextConcession[static_cast<size_t>(k)]) {
      const RunConcession &c = concessions[static_cast<size_t>(k)];
      const std::int64_t base = c.component >= 0 && c.component < components ? row[static_cast<size_t>(c.component)] : amount;
      // Percentages are in hundredths, and adding 5000 rounds halves up: 10 % is 1000, and on
      // 12345 it gives 1235. A fixed sum stops at its base.
      std::int64_t off = c.percent ? (base * c.value + 5000) / 10000 : std::min(c.value, base);
      if (c.cap > 0) off = std::min(off, c.cap);
      discount += off;
    }
    // Concessions are each taken from the full base, so together they can exceed the amount. This
    // limit keeps the invoice from going below 0; a fully discounted student still gets one.
    discount = std::min(discount, amount);
    out.invoices.push_back({static_cast<int>(s), amount - discount, discount});
    out.total += amount - discount;
  }
  return out;
}

} // namespace kavrel::standin
