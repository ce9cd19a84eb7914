/*
 * Loads one child's published portfolio and documents, shows them as a page that can be printed,
 * and opens a document when its row is tapped. fetch() doesn't return the data: it leaves it in
 * read_, marked with the child it was read for, and hands back an empty object. present() then
 * moves it into portfolio_ and documents_ if that child is still the active one, and redraw()
 * rebuilds the page from those two fields. A change of child empties both fields before the next
 * load begins.
 */
#include "features/admissions/parent_portfolio_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/admissions/ar_common.h"
#include "features/common/app_scope.h"
#include "features/common/family_bits.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/platform_glue.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/tap_frame.h"
#include "features/portals/child_scope.h"
#include "features/print/print_button.h"
#include "features/students/student_portfolio_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::admissions_records {

namespace {

QString childPath(const QString &child) {
  return u"/api/erp/guardians/me/children/"_s + encodeComponent(child);
}

// Any status other than verified or rejected, an empty one included, gets the warn tone, so an
// unknown status never looks settled.
KvTone statusTone(const QString &status) {
  if (status == u"verified"_s) return KvTone::ok;
  if (status == u"rejected"_s) return KvTone::danger;
  return KvTone::warn;
}

} // namespace

QString documentStatusLabel(const QString &status) {
  if (status == u"pending"_s) return u"Being checked"_s;
  if (status == u"verified"_s) return u"Verified"_s;
  if (status == u"rejected"_s) return u"Please send again"_s;
  return status;
}

QString documentLine(const Json &document, bool failedToOpen) {
  QStringList parts;
  if (const QString type = fieldText(document, "type_label"); !type.isEmpty()) parts << type;
  // The note is shown for a rejected document only. With type "Birth certificate", note "Blurred"
  // and a failed opening, the line reads "Birth certificate · Blurred · could not open"; the same
  // document while pending leaves the note out.
  if (fieldText(document, "status") == u"rejected"_s)
    if (const QString note = fieldText(document, "note"); !note.isEmpty()) parts << note;
  if (failedToOpen) parts << u"could not open"_s;
  return parts.join(u" · "_s);
}

ParentPortfolioScreen::ParentPortfolioScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"parentPortfolioScreen"_s);
  setRetry(u"Try again"_s);
  // The scope gets two separate hooks: the callback drops the shown record and loads again, while
  // the changed signal just rebuilds the strip above the page.
  scope_ = new portals::ChildScope(this, [this]() { return onChildChanged(); });
  connect(scope_, &portals::ChildScope::changed, this, [this] { redrawTop(); });
  // The portfolio is looked up when the button is pressed, so the printout is of the record held
  // at that moment; without one, nothing happens.
  auto *print = new PrintButton(u"Print"_s, [this] {
    AppScope *app = AppScope::of(this);
    if (portfolio_)
      students::printStudentPortfolio(this, app && app->session ? &app->session->client : nullptr, *portfolio_,
                                      students::PortfolioReader::family);
  });
  print->setObjectName(u"portfolioPrint"_s);
  print->hide();
  print_ = print;
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Portfolio"_s, .actions = {refreshButton(), print}}, this));
  // the line and the child switcher stay above a failed or empty read
  setContent(barAndPage(this, top_, page_, {16, 12, 16, 24}));
  // After a failed load the button still follows portfolio_: it stays while an earlier record is
  // held, and hides when a change of child has emptied it.
  connect(this, &LoadingScreen::failed, this, [this] { print_->setVisible(portfolio_.has_value()); });
  redrawTop();
}

QCoro::Task<void> ParentPortfolioScreen::onChildChanged() {
  // While fetch() is still finding out which children there are, a change of child belongs to that
  // load; reloading here would start a second one.
  if (readingKids_) co_return;
  // what is shown always belongs to the child named in the switcher
  portfolio_.reset();
  documents_.clear();
  co_await reload();
}

QCoro::Task<Json> ParentPortfolioScreen::fetch() {
  QPointer self(this);
  const std::optional<QString> child = co_await scope_->childForLoad(readingKids_, kidsFailed_);
  // With no child to read for, read_ stays empty and present() chooses what to show from the
  // scope's list.
  if (!child) co_return Json::object();
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) throw std::runtime_error("You are signed out.");
  // Both requests below use the client picked here, so a fresh read is fresh for the documents as
  // well as the portfolio.
  ApiClient &client = freshRead() ? app->session->client.fresh() : app->session->client;
  const QString base = childPath(*child);
  Json portfolio;
  bool unreadable = false;
  try {
    portfolio = co_await client.get(base + u"/portfolio"_s);
  } catch (const ApiError &) {
    // An ApiError goes on unchanged, so its own message can reach the parent. Any other exception,
    // like a reply that isn't an object, ends in the one plain sentence thrown below.
    throw;
  } catch (const std::exception &) {
    unreadable = true;
  }
  if (unreadable || !portfolio.is_object()) throw std::runtime_error("Couldn't load the portfolio.");
  std::function<QCoro::Task<Json>()> docsRead = [&client, base]() { return client.get(base + u"/documents"_s); };
  // The documents are optional: if this read fails, docs is empty and the portfolio is still
  // shown, just without the documents card.
  const std::optional<Json> docs = co_await tryLoad<Json>(docsRead);
  Read read{*child, students::publishedPortfolio(std::move(portfolio)), {}};
  if (docs) read.documents = ApiClient::items(*docs);
  // self is null if the screen was destroyed during the awaits, and the result is then dropped.
  if (self) self->read_ = std::move(read);
  co_return Json::object();
}

void ParentPortfolioScreen::present(const Json &) {
  // Taking the result out leaves read_ empty, so one read is applied at most once and a later call
  // can't bring it back.
  std::optional<Read> read = std::exchange(read_, std::nullopt);
  if (scope_->kids().empty()) {
    portfolio_.reset();
    print_->hide();
    showEmpty({.text = u"No child is linked to your account yet."_s, .icon = KvIcon::personRemove});
    return;
  }
  // a reply for a child who is no longer shown is dropped
  if (read && scope_->activeId() == read->child) {
    portfolio_ = std::move(read->portfolio);
    documents_ = std::move(read->documents);
  }
  redraw();
}

// When the list of children was what failed, the scope's own error is shown, or its standard
// sentence if it has none.
QString ParentPortfolioScreen::failureText(const QString &message) const {
  return kidsFailed_ ? scope_->kidsError().value_or(portals::ChildScope::loadFailure) : message;
}

// The strip is emptied first because this runs again on each changed signal. The switcher appears
// only once the children are loaded and there is at least one.
void ParentPortfolioScreen::redrawTop() {
  clearLayout(top_);
  QWidget *host = top_->parentWidget();
  top_->addWidget(plainLine(u"Your child's results, attendance, achievements and activities over the years."_s, host));
  if (scope_->kidsLoaded() && !scope_->kids().empty()) top_->addWidget(scope_->childSwitcher(host));
}

void ParentPortfolioScreen::redraw() {
  auto *box = static_cast<QVBoxLayout *>(page_->layout());
  clearLayout(box);
  // The button is set before the early return, so it also hides when there is no portfolio to
  // draw.
  print_->setVisible(portfolio_.has_value());
  if (!portfolio_) return;
  box->addWidget(students::studentPortfolioView(*portfolio_, students::PortfolioReader::family));
  if (!documents_.empty()) box->addWidget(documentsCard());
  box->addStretch(1);
}

QWidget *ParentPortfolioScreen::documentsCard() {
  auto *body = new QWidget;
  auto *column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto *head = new QHBoxLayout;
  auto *glyph = new QLabel(body);
  glyph->setPixmap(kvPixmap(KvIcon::document, Kv::brand, 18));
  head->addWidget(glyph);
  head->addWidget(plainLine(u"Documents with the school"_s, body, Kv::ink, 15, 700), 1);
  column->addLayout(head);
  for (const Json &doc : documents_) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString title = fieldText(doc, "title");
    texts->addWidget(plainLine(title, row, Kv::brand, 14, 600));
    // The check for an empty failedDocument_ matters: without it, a document with no id would
    // match the empty text and be marked as failed before anything was opened.
    const QString sub = documentLine(doc, !failedDocument_.isEmpty() && fieldText(doc, "id") == failedDocument_);
    if (!sub.isEmpty()) texts->addWidget(plainLine(sub, row, Kv::muted, 12));
    line->addLayout(texts, 1);
    const QString status = fieldText(doc, "status");
    line->addWidget(new KvChip(documentStatusLabel(status), statusTone(status), row), 0, Qt::AlignVCenter);
    // The tap handler keeps its own copy, because documents_ can be replaced by a later load while
    // the row still exists.
    const Json picked = doc;
    auto *tap = new TapFrame(row, [this, picked] { open(picked); }, QMargins());
    tap->setAccessibleName(title);
    column->addWidget(tap);
  }
  return new KvCard(body);
}

// The document is taken by value, since the coroutine goes on after the caller's argument may be
// gone. The path is built from the child active at the time of the tap.
QCoro::Task<void> ParentPortfolioScreen::open(Json document) {
  const std::optional<QString> child = scope_->activeId();
  if (!child) co_return;
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  QPointer self(this);
  const QString path = childPath(*child) + u"/documents/"_s +
                       encodeComponent(fieldText(document, "id")) + u"/file"_s;
  Json reply;
  bool failed = false;
  try {
    reply = co_await app->session->client.get(path);
  } catch (const std::exception &) {
    failed = true;
  }
  // The screen may have been closed during the request, so no member is touched before this check.
  if (!self) co_return;
  if (failed || !reply.is_object()) {
    // Remembering the id and redrawing puts "could not open" under that document's title.
    failedDocument_ = fieldText(document, "id");
    redraw();
    co_return;
  }
  QString type = fieldText(reply, "file_type");
  if (type.isEmpty()) type = u"application/octet-stream"_s;
  QString name = fieldText(reply, "file_name");
  if (name.isEmpty()) name = fieldText(document, "title");
  // The file's content arrives as base64 text inside the reply, so it is passed on as a data URL,
  // such as "data:application/pdf;base64," followed by that text.
  const QString url = u"data:"_s + type + u";base64,"_s + fieldText(reply, "file_data");
  co_await openExternal(this, url, name);
}

} // namespace kavrel::admissions_records
