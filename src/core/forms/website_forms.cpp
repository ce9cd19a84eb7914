/*
 * Carries out the website page forms and the row actions on pages and templates. Creating and
 * moving start from a fresh page list, since a free address and a menu position depend on the
 * other pages; editing reads that list only when a parent was chosen by title. Each action checks
 * first, raising a sentence on a problem, then writes and returns the sentence to show. The edit
 * submit relies on the hidden values _id, _parent_id and _content that the prefill put into the
 * form.
 */
#include "core/forms/website_forms.h"

#include "core/academic/json_read.h"
#include "core/forms/form_lookups.h"
#include "core/forms/site_menu_plan.h"
#include "core/forms/website_form_rules.h"

namespace kavrel::forms {

using academic::textAt;

namespace {

const QString noAddress = u"Give the page an address made of letters or numbers."_s;
// Compared with the chosen parent as exact text, so it must equal the option the user picks.
const QString topLevel = u"— Top level —"_s;

// The parent to send: the stored one unless another page or the top level was chosen.
QCoro::Task<Json> parentFor(KavrelApi &api, const FormValues &values) {
  const QString storedParent = formText(values, "_parent_id");
  const QString choice = formText(values, "parent");
  // No choice keeps the stored parent, passed on as the JSON value it came as and not as text.
  if (choice.isEmpty()) co_return storedParent.isEmpty() ? Json(nullptr) : academic::member(values, "_parent_id");
  if (choice == topLevel) co_return Json(nullptr);
  for (const Json &page : co_await api.erp.sitePages()) {
    // Pages are matched by exact title, and the first match in list order wins.
    if (textAt(page, "title") != choice) continue;
    if (textAt(page, "id") == formText(values, "_id")) raise(u"A page cannot be its own parent."_s);
    co_return academic::member(page, "id");
  }
  raise(u"Page \""_s + choice + u"\" was not found."_s);
}

} // namespace

QCoro::Task<QString> createSitePage(KavrelApi &api, FormValues values) {
  QString title = formText(values, "title");
  if (title.isEmpty()) title = u"New page"_s;
  const auto pages = co_await api.erp.sitePages();
  const QString typed = formText(values, "slug");
  const QString base = slugify(typed.isEmpty() ? title : typed);
  // Must come before the search for a free address, which would otherwise work from an empty base.
  // A title of symbols only, such as "!!!", ends here.
  if (base.isEmpty()) raise(noAddress);
  Json body = Json::object();
  body["title"] = ss(title);
  body["slug"] = ss(uniqueTopLevelSlug(base, pages));
  // With three pages in the list the new one gets 3, counting pages below other pages too.
  body["sort_order"] = qint64(pages.size()); // the end of the menu
  co_await api.erp.createSitePage(body);
  co_return u"Page added"_s;
}

QCoro::Task<QString> updateSitePage(KavrelApi &api, FormValues values) {
  const QString title = formText(values, "title");
  if (title.isEmpty()) raise(u"Give the page a title."_s);
  const QString typed = formText(values, "slug");
  const QString slug = slugify(typed.isEmpty() ? title : typed);
  if (slug.isEmpty()) raise(noAddress);
  // Runs after the title and address checks, as it may fetch the page list, and before any write,
  // so an unknown parent leaves the page as it was.
  const Json parent = co_await parentFor(api, values);
  const QString navLabel = formText(values, "nav_label");
  Json body = Json::object();
  body["title"] = ss(title);
  body["slug"] = ss(slug);
  // An emptied label is sent as null and not left out, so the request says outright that there is
  // none.
  body["nav_label"] = navLabel.isEmpty() ? Json(nullptr) : Json(ss(navLabel));
  body["parent_id"] = parent;
  body["is_home"] = formFlag(values, "is_home");
  body["show_in_nav"] = formFlag(values, "show_in_nav");
  body["content"] = pageContent(values);
  co_await api.erp.updateSitePage(formText(values, "_id"), body);
  co_return u"Saved — publish to make it live"_s;
}

QCoro::Task<QString> moveSitePage(KavrelApi &api, Json row, int offset) {
  const auto pages = co_await api.erp.sitePages();
  const auto plan = site::menuMovePlan(pages, textAt(row, "id"), offset);
  // No plan means no move. The row tells which sentence fits: a page below another page is named
  // first, and otherwise the direction decides.
  if (!plan) {
    if (!isTopLevelPage(row)) raise(u"Only top-level pages are ordered in the menu."_s);
    raise(offset < 0 ? u"It is already first in the menu."_s : u"It is already last in the menu."_s);
  }
  // One page at a time; a failure leaves the positions already written.
  for (const site::MenuMove &move : *plan) {
    Json body{{"sort_order", move.sortOrder}};
    co_await api.erp.updateSitePage(move.id, body);
  }
  co_return pageMovedText(row, offset);
}

// Passes on the task of moveSitePage, which takes the row by value, so the row lives in that
// coroutine across its awaits. The api is held by reference and has to outlive the task.
QCoro::Task<QString> moveSitePageUp(KavrelApi &api, Json row) { return moveSitePage(api, std::move(row), -1); }
QCoro::Task<QString> moveSitePageDown(KavrelApi &api, Json row) { return moveSitePage(api, std::move(row), 1); }

QCoro::Task<QString> deleteSitePage(KavrelApi &api, Json row) {
  co_await api.erp.deleteSitePage(textAt(row, "id"));
  co_return u"Page deleted"_s;
}

QCoro::Task<QString> useTemplate(KavrelApi &api, Json row) {
  Json body{{"template_key", ss(templateKey(row))}};
  co_await api.erp.updateSiteSettings(body);
  co_return textAt(row, "name") + u" selected — publish to make it live"_s;
}

} // namespace kavrel::forms
