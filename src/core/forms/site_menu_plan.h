#pragma once
// Moving a top-level website page within the site menu: which pages get which position.
#include "core/values/json.h"

#include <optional>
#include <vector>

namespace kavrel::site {

struct MenuMove {
  QString id;
  int sortOrder = 0;
};

// The top-level pages (empty `parent_id`) by `sort_order`, ties in list order.
std::vector<Json> menuOrder(const std::vector<Json> &pages);

// Swaps the page with the one `offset` places away and renumbers every top-level page whose
// stored position differs; nothing when the page is not top-level or the target is outside.
std::optional<std::vector<MenuMove>> menuMovePlan(const std::vector<Json> &pages, const QString &id, int offset);

} // namespace kavrel::site
