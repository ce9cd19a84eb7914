#pragma once
// The plain rules of the website page forms: addresses, the edit prefill and the page body.
#include "core/values/json.h"

#include <vector>

namespace kavrel::forms {

// Lower case, runs of other characters as one "-", no "-" at the edges, at most 120 characters.
QString slugify(const QString &text);

// `base`, or base-2, base-3 … until no top-level page (null `parent_id`) has it.
QString uniqueTopLevelSlug(const QString &base, const std::vector<Json> &pages);

Json websitePageEditPrefill(const Json &page);

// A copy of `_content` with `hero` = {heading, sub} and `body` as entered.
Json pageContent(const Json &values);

// True when the row's `parent_id` is missing or empty text.
bool isTopLevelPage(const Json &row);

// The row's `key`, else its `id`, as trimmed text.
QString templateKey(const Json &row);

// "\"About\" moved up the menu — publish to make it live"
QString pageMovedText(const Json &row, int offset);

} // namespace kavrel::forms
