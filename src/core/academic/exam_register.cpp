/*
 * Reorders a JSON list of candidates, cuts it into pages and turns one candidate into a row of
 * display strings. Sorting and paging copy candidates into new values and leave the input as it
 * was. Pages carry no serial numbers, so the caller must keep the count going from one page to the
 * next.
 */
#include "core/academic/exam_register.h"

#include "core/academic/json_read.h"

#include <algorithm>
#include <limits>

namespace kavrel::academic {

QStringList registerColumns() {
  return {u"#"_s, u"Roll No"_s, u"Admission No"_s, u"Student"_s, u"Signature"_s, u"Remarks"_s};
}

QStringList registerRow(const Json &candidate, int serial) {
  return {QString::number(serial),
          textAt(candidate, "roll_no", u"—"_s),
          textAt(candidate, "admission_no", u"—"_s),
          textAt(candidate, "student_name", u"—"_s),
          QString(),
          QString()};
}

std::vector<Json> paginateRegister(const Json &candidates, int firstSize, int laterSize) {
  std::vector<Json> pages;
  const Json &rows = listOr(candidates);
  // A size below 1 becomes 1, so each pass moves `at` forward and the loop ends. With sizes 2 and
  // 3, seven rows give pages of 2, 3 and 2; no rows give no page.
  const size_t first = size_t(std::max(firstSize, 1)), later = size_t(std::max(laterSize, 1));
  size_t at = 0;
  while (at < rows.size()) {
    const size_t size = pages.empty() ? first : later;
    Json page = Json::array();
    for (size_t i = at; i < std::min(rows.size(), at + size); ++i)
      page.push_back(rows[i]);
    at += page.size();
    pages.push_back(std::move(page));
  }
  return pages;
}

Json sortCandidates(const Json &candidates, const QString &order) {
  std::vector<const Json *> rows;
  for (const Json &c : listOr(candidates))
    rows.push_back(&c);
  if (order == u"Roll No") {
    // Compared as numbers, 9 comes before 10, which text order would reverse. The stable sort
    // keeps ties in input order.
    auto roll = [](const Json *c) {
      auto v = readNumber(textAt(*c, "roll_no"));
      return v ? *v : std::numeric_limits<double>::infinity();
    };
    std::stable_sort(rows.begin(), rows.end(), [&](auto a, auto b) { return roll(a) < roll(b); });
  } else {
    const char *key = order == u"Admission No" ? "admission_no" : "student_name";
    std::stable_sort(rows.begin(), rows.end(),
                     [&](auto a, auto b) { return textAt(*a, key) < textAt(*b, key); });
  }
  Json out = Json::array();
  for (const Json *c : rows)
    out.push_back(*c);
  return out;
}

} // namespace kavrel::academic
