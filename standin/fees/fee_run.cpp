#include "fees/fee_run.h"

#include <algorithm>
#include <memory>

namespace kavrel::standin {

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

namespace {

// A row of charges: a section price over a class price over a school-wide one; its total.
// Apart from the student loop, which runs it once per row, so that loop keeps its values in
// registers.
[[gnu::noinline]] std::int64_t fillRow(std::int64_t *row, size_t n, const std::int64_t *sec, const std::int64_t *cls,
                                       const std::int64_t *school) {
  std::int64_t total = 0;
  for (size_t c = 0; c < n; ++c) {
    const std::int64_t v = sec && sec[c] >= 0 ? sec[c] : cls && cls[c] >= 0 ? cls[c] : school[c];
    row[c] = v < 0 ? 0 : v;
    total += row[c];
  }
  return total;
}

// What a student's approved concessions take off, at most the amount.
[[gnu::noinline]] std::int64_t discountOf(const std::vector<RunConcession> &concessions, int first, const int *next,
                                          const std::int64_t *row, int components, std::int64_t amount) {
  std::int64_t discount = 0;
  for (int k = first; k >= 0; k = next[k]) {
    const RunConcession &c = concessions[static_cast<size_t>(k)];
    const std::int64_t base = c.component >= 0 && c.component < components ? row[static_cast<size_t>(c.component)] : amount;
    std::int64_t off = c.percent ? (base * c.value + 5000) / 10000 : std::min(c.value, base);
    if (c.cap > 0) off = std::min(off, c.cap);
    discount += off;
  }
  return std::min(discount, amount);
}

} // namespace

FeeRunTrial computeFeeRun(const std::vector<RunStudent> &students, const std::vector<RunPrice> &prices, int components,
                          int classes, int sections, const std::vector<RunConcession> &concessions, RunPeriod period) {
  // one block holds the price tables (-1 = none), the rows and their totals: the price of each
  // component per section, per class and school-wide, due count folded in
  const auto n = static_cast<size_t>(components);
  const size_t classCount = static_cast<size_t>(std::max(classes, 0)), sectionCount = static_cast<size_t>(std::max(sections, 0));
  const size_t slots = sectionCount + classCount + 1;
  // left unfilled: a price table's row is filled the first time a price lands in it, and a
  // row of charges is written whole before it is read
  const std::unique_ptr<std::int64_t[]> block(new std::int64_t[n * (1 + classCount + sectionCount) + slots * n + slots]);
  std::int64_t *school = block.get();
  std::int64_t *byClass = school + n;
  std::int64_t *bySection = byClass + n * classCount;
  std::int64_t *rows = bySection + n * sectionCount;
  std::int64_t *rowTotal = rows + slots * n;
  std::fill(school, school + n, -1);
  std::fill(rowTotal, rowTotal + slots, -1);
  std::vector<unsigned char> priced(classCount + sectionCount, 0); // classes, then sections
  const auto tableRow = [&](std::int64_t *table, size_t index, size_t flag) {
    std::int64_t *row = table + index * n;
    if (!priced[flag]) {
      std::fill(row, row + n, -1);
      priced[flag] = 1;
    }
    return row;
  };
  for (const RunPrice &p : prices) {
    if (p.component < 0 || p.component >= components) continue;
    const std::int64_t due = p.amount * dueCount(p.frequency, period);
    const auto c = static_cast<size_t>(p.component);
    if (p.sectionIndex >= 0 && p.sectionIndex < sections)
      tableRow(bySection, static_cast<size_t>(p.sectionIndex), classCount + static_cast<size_t>(p.sectionIndex))[c] = due;
    else if (p.classIndex >= 0 && p.classIndex < classes)
      tableRow(byClass, static_cast<size_t>(p.classIndex), static_cast<size_t>(p.classIndex))[c] = due;
    else
      school[c] = due;
  }
  // concessions by student, in their order
  std::vector<int> links(students.size() + concessions.size(), -1);
  int *firstConcession = links.data();
  int *nextConcession = firstConcession + students.size();
  for (int i = static_cast<int>(concessions.size()) - 1; i >= 0; --i) {
    const int s = concessions[static_cast<size_t>(i)].student;
    if (s < 0 || static_cast<size_t>(s) >= students.size()) continue;
    nextConcession[i] = firstConcession[s];
    firstConcession[s] = i;
  }
  // every student of one section (or of one class without a section) pays the same row, so
  // each row and its total are worked out once, the first time a student needs it
  const auto slotOf = [&](const RunStudent &st) -> size_t {
    if (st.sectionIndex >= 0 && st.sectionIndex < sections) return static_cast<size_t>(st.sectionIndex);
    if (st.classIndex >= 0 && st.classIndex < classes) return sectionCount + static_cast<size_t>(st.classIndex);
    return slots - 1;
  };
  FeeRunTrial out;
  // written through a plain pointer and summed in a local, both kept in registers
  out.invoices.resize(students.size());
  RunInvoice *next = out.invoices.data();
  std::int64_t runTotal = 0;
  const RunStudent *all = students.data();
  const size_t count = students.size();
  for (size_t s = 0; s < count; ++s) {
    const RunStudent &st = all[s];
    const size_t slot = slotOf(st);
    std::int64_t *row = rows + slot * n;
    if (rowTotal[slot] < 0) {
      const bool hasSection = st.sectionIndex >= 0 && st.sectionIndex < sections &&
                              priced[classCount + static_cast<size_t>(st.sectionIndex)];
      const bool hasClass = st.classIndex >= 0 && st.classIndex < classes && priced[static_cast<size_t>(st.classIndex)];
      rowTotal[slot] = fillRow(row, n, hasSection ? bySection + static_cast<size_t>(st.sectionIndex) * n : nullptr,
                               hasClass ? byClass + static_cast<size_t>(st.classIndex) * n : nullptr, school);
    }
    const std::int64_t amount = rowTotal[slot];
    if (amount <= 0) {
      out.skipped.push_back(static_cast<int>(s));
      continue;
    }
    const std::int64_t discount =
        firstConcession[s] < 0 ? 0 : discountOf(concessions, firstConcession[s], nextConcession, row, components, amount);
    *next++ = RunInvoice{static_cast<int>(s), amount - discount, discount};
    runTotal += amount - discount;
  }
  out.invoices.resize(static_cast<size_t>(next - out.invoices.data()));
  out.total = runTotal;
  return out;
}

} // namespace kavrel::standin
