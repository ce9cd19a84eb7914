/*
 * Works out the order of the top-level menu pages and the position changes that move one of them.
 * The plan swaps two entries of that order, then compares every index with the stored position, so
 * it only returns changes and sends nothing.
 */
#include "core/forms/site_menu_plan.h"

#include "core/academic/json_read.h"
#include "core/values/whole_or_zero.h"

#include <algorithm>
#include <cmath>

namespace kavrel::site {

namespace {

qint64 sortOrderOf(const Json &page) { return wholeOrZero(academic::member(page, "sort_order")); }

} // namespace

std::vector<Json> menuOrder(const std::vector<Json> &pages) {
  std::vector<Json> top;
  for (const Json &p : pages)
    if (academic::textAt(p, "parent_id").isEmpty()) top.push_back(p);
  std::stable_sort(top.begin(), top.end(),
                   [](const Json &a, const Json &b) { return sortOrderOf(a) < sortOrderOf(b); });
  return top;
}

std::optional<std::vector<MenuMove>> menuMovePlan(const std::vector<Json> &pages, const QString &id, int offset) {
  std::vector<Json> order = menuOrder(pages);
  const auto found =
      std::find_if(order.begin(), order.end(), [&](const Json &p) { return academic::textAt(p, "id") == id; });
  if (found == order.end()) return std::nullopt;
  const qsizetype a = found - order.begin();
  const qsizetype b = a + offset;
  if (b < 0 || b >= qsizetype(order.size())) return std::nullopt;
  std::swap(order[size_t(a)], order[size_t(b)]);
  std::vector<MenuMove> plan;
  // With stored positions 0, 5 and 9, moving the last page by -1 leaves the first page alone,
  // gives the moved page 1 and the one it passed 2.
  for (size_t i = 0; i < order.size(); ++i)
    if (sortOrderOf(order[i]) != qint64(i)) plan.push_back({academic::textAt(order[i], "id"), int(i)});
  return plan;
}

} // namespace kavrel::site
