/*
 * Filters and orders the exams, then cuts a list into numbered pages. Searching and sorting return
 * a new array, which can be passed to the paging step; its page record supplies the numbers for
 * the "Showing" text.
 */
#include "core/academic/exam_list.h"

#include "core/academic/exam_mgmt.h"
#include "core/academic/json_read.h"

#include <algorithm>

namespace kavrel::academic {

// With 35 items, size 10 and page 9, there are 4 pages, page becomes 4, and items 31 to 35 are
// returned. A size below 1 counts as 1, which avoids dividing by zero.
ListPage pageOf(const Json &items, int page, int pageSize) {
  const Json &list = listOr(items);
  const qint64 n = qint64(list.size());
  const qint64 s = std::max(pageSize, 1);
  ListPage out;
  // An empty list still has one page, because the clamp below needs an upper bound of at least 1.
  out.pages = n == 0 ? 1 : int((n + s - 1) / s);
  out.page = std::clamp(page, 1, out.pages);
  const qint64 from = std::clamp<qint64>((out.page - 1) * s, 0, n);
  const qint64 to = std::clamp<qint64>(out.page * s, 0, n);
  for (qint64 i = from; i < to; ++i)
    out.rows.push_back(list[size_t(i)]);
  out.first = n == 0 ? 0 : int((out.page - 1) * s + 1);
  out.end = int(to);
  return out;
}

QString showingText(const ListPage &page, int total) {
  return u"Showing "_s + QString::number(page.first) + u" to "_s + QString::number(page.end) + u" of "_s +
         QString::number(total) + u" entries"_s;
}

Json searchSortExams(const Json &exams, bool ascending, const QString &search, const QString &sortKey) {
  // Text keys leave the number 0, number keys leave the text empty.
  struct SortValue {
    qint64 n = 0;
    QString t;
    bool operator<(const SortValue &o) const { return n != o.n ? n < o.n : t < o.t; }
  };
  const QString needle = search.trimmed().toLower();
  const std::string key = ss(sortKey);
  std::vector<std::pair<SortValue, const Json *>> kept;
  for (const Json &e : listOr(exams)) {
    const QString type = examTypeLabel(member(e, "exam_type")).toLower();
    // A row stays if any of the three texts contains the search. The type is matched by its label,
    // so "half yearly" finds the code half_yearly.
    if (!needle.isEmpty() && !textAt(e, "name").toLower().contains(needle) && !type.contains(needle) &&
        !textAt(e, "exam_term").toLower().contains(needle))
      continue;
    SortValue value;
    if (sortKey == u"name" || sortKey == u"exam_term")
      value.t = textAt(e, key.c_str()).toLower();
    else if (sortKey == u"exam_type")
      value.t = type;
    else if (sortKey == u"marks_include" || sortKey == u"is_enabled")
      value.n = isTrueAt(e, key.c_str()) ? 1 : 0;
    else {
      auto when = parseIsoDateTime(textAt(e, key.c_str()));
      // Unreadable dates count as 0, the 1970 epoch, and so come before later dates in ascending
      // order.
      value.n = when ? when->toMSecsSinceEpoch() : 0;
    }
    kept.emplace_back(std::move(value), &e);
  }
  std::stable_sort(kept.begin(), kept.end(), [ascending](const auto &a, const auto &b) {
    // Descending swaps the operands; negating the result would call equal values "less", which
    // breaks the sort's ordering contract.
    return ascending ? a.first < b.first : b.first < a.first;
  });
  Json out = Json::array();
  for (const auto &k : kept)
    out.push_back(*k.second);
  return out;
}

} // namespace kavrel::academic
