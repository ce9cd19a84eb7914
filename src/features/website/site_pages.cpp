/*
 * Words a page's status and runs the sheet that adds a page. askAndAddPage opens the sheet and
 * waits for it; the sheet checks the values, sends the new page and notes success in added_, which
 * the coroutine reads afterwards. An empty title works as a cancel: it passes the check, sends
 * nothing and leaves added_ false.
 */
#include "features/website/site_pages.h"

#include "core/academic/json_read.h"
#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/site/site_logic.h"
#include "features/common/form_sheet.h"
#include "features/common/kv_controls.h"
#include "platform/dialog_wait.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace kavrel::website {

using academic::isTrueAt;
using academic::textAt;

QString pageStatusWord(const Json &page) {
  // Any status other than "published" reads as Draft, whatever the unpublished changes flag says.
  if (textAt(page, "status") != u"published") return u"Draft"_s;
  return isTrueAt(page, "has_unpublished_changes") ? u"Live · edited"_s : u"Live"_s;
}

namespace {

class AddPageSheet : public FormSheet {
public:
  AddPageSheet(ApiClient &client, QWidget *parent) : FormSheet(u"Add page"_s, u"Add"_s, parent), client_(client) {
    setObjectName(u"addPageSheet"_s);
    title_ = addTextField(u"title"_s, u"Title"_s);
    title_->setObjectName(u"pageTitle"_s);
    title_->setPlaceholderText(u"e.g. Admissions"_s);
    slug_ = addTextField(u"slug"_s, u"Address"_s);
    slug_->setObjectName(u"pageSlug"_s);
    slug_->setPlaceholderText(u"admissions"_s);
  }
  bool added() const { return added_; }

protected:
  std::optional<QString> firstProblem(const Json &values) const override {
    // without a title the sheet just closes
    if (textAt(values, "title").isEmpty()) return std::nullopt;
    // The title goes along because an address left empty will be derived from it in submit.
    return site::newPageAddressProblem(textAt(values, "slug"), textAt(values, "title"));
  }
  QCoro::Task<void> submit(Json values) override {
    if (textAt(values, "title").isEmpty()) co_return;
    const Json body{{"title", ss(textAt(values, "title"))}, {"slug", ss(slugFor(values))}};
    ErpApi erp(sheetWrites(client_));
    co_await erp.createSitePage(body);
    // Reached only when the request did not throw, so a failure leaves the result false.
    added_ = true;
  }
  QString failureText(const QString &message) const override { return u"Could not add that page: "_s + message; }
  void showEvent(QShowEvent *e) override {
    FormSheet::showEvent(e);
    title_->setFocus();
  }

private:
  // An empty address is made from the title.
  static QString slugFor(const Json &values) {
    const QString typed = textAt(values, "slug");
    return typed.isEmpty() ? site::pageSlugFromTitle(textAt(values, "title")) : typed;
  }

  // Held by reference: the client must outlive the sheet and any request it has running.
  ApiClient &client_;
  QLineEdit *title_;
  QLineEdit *slug_;
  bool added_ = false;
};

} // namespace

QCoro::Task<bool> askAndAddPage(QWidget *context, ApiClient &client) {
  // The sheet is a child of context and may be deleted with it during the wait; the pointer then
  // turns null and the answer is false.
  QPointer<AddPageSheet> sheet = new AddPageSheet(client, context);
  co_await openAndWait(sheet);
  if (!sheet) co_return false;
  const bool added = sheet->added();
  sheet->deleteLater();
  co_return added;
}

} // namespace kavrel::website
