/*
 * Loads the website settings, shows their flash news as a strip preview and an editable list, and
 * saves changes back. fetch() reads the document, present() takes the items out of it, and draw()
 * refills the preview and the rows. Adding, toggling and deleting build a changed copy of items_
 * and give it to persist(), which replaces the members only after the write succeeds. Publishing
 * is a separate request with its own flag, publishing_, while saving_ covers the item edits. Both
 * flags feed draw(), which turns them into enabled or disabled controls.
 */
#include "features/website/flash_news_screen.h"

#include "core/academic/json_read.h"
#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/clamp_text.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::website {

using academic::member;
using academic::textAt;

namespace {

// Null when the widget has no scope. fetch() turns that into an error to show, while persist() and
// publish() simply stop.
Session *sessionOf(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

QString failureOf(const std::exception &e) { return QString::fromUtf8(e.what()); }

// The content object of a document; a content that is not a map cannot be read or saved over.
Json contentOf(const Json &doc) {
  const Json &c = member(doc, "content");
  // Null passes and counts as having no content yet; a list, text or number throws. In persist()
  // this happens before the write, so such content is never replaced.
  if (!c.is_null() && !c.is_object()) throw std::runtime_error("The website's content could not be read.");
  return c;
}

QWidget *card(const QString &title, QLayout *inner) {
  auto *box = new QWidget;
  box->setLayout(inner);
  return new KvCard(box, title);
}

} // namespace

// The widgets made here last as long as the screen. draw() empties only strip_ and list_, so text
// typed in the two fields survives a redraw.
FlashNewsScreen::FlashNewsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"flashNewsScreen"_s);
  publish_ = new QPushButton(u"Publish"_s);
  publish_->setObjectName(u"publishFlash"_s);
  publish_->setProperty("kind", u"text"_s);
  publish_->setIcon(kvKeyIcon(u"upload"_s, kvColor(Kv::brand)));
  // Stays off until present() has run once and set loaded_.
  publish_->setEnabled(false);
  connect(publish_, &QPushButton::clicked, this, [this] { publish(); });
  setHeader(new KvAppBar({.title = u"Flash News"_s, .actions = {publish_, refreshButton()}}, this));
  setRetry(u"Retry"_s);
  setLoadingText(u"Loading the flash news"_s);

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  col->addWidget(plainLine(u"Short lines that scroll across the top of your public website."_s, nullptr, Kv::secondary, 13));
  strip_ = new QVBoxLayout;
  strip_->setContentsMargins(0, 0, 0, 0);
  strip_->setSpacing(8);
  col->addWidget(card(u"Strip preview"_s, strip_));

  auto *add = new QVBoxLayout;
  add->setContentsMargins(0, 0, 0, 0);
  add->setSpacing(10);
  text_ = new QLineEdit;
  text_->setObjectName(u"flashText"_s);
  text_->setPlaceholderText(u"Admissions for 2027-28 are open"_s);
  add->addWidget(new FieldLabel(u"Text *"_s, text_));
  link_ = new QLineEdit;
  link_->setObjectName(u"flashLink"_s);
  link_->setPlaceholderText(u"/admissions"_s);
  link_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
  add->addWidget(new FieldLabel(u"Link (optional)"_s, link_));
  addButton_ = new QPushButton(u"Add item"_s);
  addButton_->setObjectName(u"addFlash"_s);
  addButton_->setProperty("kind", u"filled"_s);
  // The local layout named add hides the method, hence the explicit this.
  connect(addButton_, &QPushButton::clicked, this, [this] { this->add(); });
  // Enter goes through the button's click(), which does nothing while the button is disabled, so
  // it cannot start an add during a save.
  for (QLineEdit *f : {text_, link_}) connect(f, &QLineEdit::returnPressed, addButton_, &QPushButton::click);
  add->addWidget(addButton_);
  col->addWidget(card(u"Add a flash news item"_s, add));

  list_ = new QVBoxLayout;
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(6);
  col->addWidget(card(u"Flash news items"_s, list_));
  col->addStretch(1);
  setContent(readableScroll(page, 880));
}

// Any status other than exactly "published" counts as not live.
bool FlashNewsScreen::live() const { return textAt(settings_, "status") == u"published"; }

QCoro::Task<Json> FlashNewsScreen::fetch() {
  Session *s = sessionOf(this);
  if (!s) throw std::runtime_error("Sign in to keep the flash news.");
  // The exchange must stay on the left: it then runs on each fetch and uses up the flag. On the
  // right it would be skipped whenever freshRead() is true, and fresh_ would remain set for a
  // later load.
  const bool fresh = std::exchange(fresh_, false) || freshRead();
  ErpApi erp(fresh ? s->client.fresh() : s->client);
  Json doc = co_await erp.siteSettings();
  // Called just for its exception, so unreadable content fails the load and never reaches
  // present().
  contentOf(doc);
  co_return doc;
}

void FlashNewsScreen::present(const Json &data) {
  // The settings go in first, since the items are read out of them and draw() asks live() for the
  // status.
  settings_ = data;
  loaded_ = true;
  items_ = site::readFlashItems(member(settings_, "content"));
  draw();
}

// The redraw is what applies the flag: it rebuilds the rows with their check boxes and delete
// buttons enabled or disabled to match.
void FlashNewsScreen::setSaving(bool on) {
  saving_ = on;
  draw();
}

void FlashNewsScreen::draw() {
  publish_->setText(live() ? u"Publish changes"_s : u"Publish"_s);
  // Publishing depends on its own flag and on loaded_, whereas the add button and the rows follow
  // saving_.
  publish_->setEnabled(!publishing_ && loaded_);
  addButton_->setEnabled(!saving_);

  clearLayout(strip_);
  QLabel *status = plainLine(live() ? u"Site is live"_s : u"Not published"_s, nullptr, live() ? Kv::okText : Kv::muted, 12.5, 600);
  status->setObjectName(u"stripStatus"_s);
  strip_->addWidget(status);
  auto *band = new QWidget;
  band->setObjectName(u"stripBand"_s);
  band->setAutoFillBackground(true);
  QPalette pal = band->palette();
  pal.setColor(QPalette::Window, QColor(0xF2, 0x65, 0x22));
  band->setPalette(pal);
  auto *bl = new QHBoxLayout(band);
  bl->setContentsMargins(10, 8, 10, 8);
  bl->setSpacing(10);
  bl->addWidget(plainLine(u"LATEST"_s, nullptr, Kv::white, 10.5, 800));
  const QString ticker = site::flashTicker(items_);
  auto *words = new ClampText(ticker.isEmpty() ? u"Nothing to show yet"_s : ticker, 1);
  words->setObjectName(u"stripText"_s);
  setTextColor(words, Kv::white);
  // The tooltip takes the ticker itself, so the "Nothing to show yet" placeholder is not repeated
  // in it.
  words->setToolTip(plainToolTip(ticker));
  bl->addWidget(words, 1);
  strip_->addWidget(band);

  // The old rows must go before the early return below, or deleting the last item would leave its
  // row on screen.
  clearLayout(list_);
  if (items_.empty()) {
    list_->addWidget(plainLine(u"No flash news yet."_s, nullptr, Kv::muted, 13));
    return;
  }
  QPointer<FlashNewsScreen> self(this);
  for (const site::FlashItem &item : items_) {
    auto *row = new QWidget;
    row->setObjectName(u"flashItem"_s);
    auto *rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 4, 0, 4);
    rl->setSpacing(8);
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(plainLine(item.text, nullptr, item.enabled ? Kv::ink : Kv::muted, 13.5, 600));
    words->addWidget(plainLine(item.link.isEmpty() ? u"—"_s : item.link, nullptr, Kv::muted, 12));
    rl->addLayout(words, 1);
    auto *shown = new QCheckBox;
    shown->setObjectName(u"flashShown"_s);
    shown->setChecked(item.enabled);
    shown->setEnabled(!saving_);
    // The tip gives the present state and what a tap will do. The accessible name adds the item's
    // text, so the check boxes of different rows can be told apart.
    const QString tip = item.enabled ? u"Shown — tap to hide"_s : u"Hidden — tap to show"_s;
    shown->setToolTip(tip);
    shown->setAccessibleName(tip + u": "_s + item.text);
    // The handler keeps its own copy of the item, because items_ may be replaced while the row
    // exists. A click flips the box at once, but items_ changes only after a successful save, so
    // the redraws in persist() put the box back to the saved state if the write fails.
    connect(shown, &QCheckBox::clicked, this, [self, item] {
      if (self) self->toggle(item);
    });
    rl->addWidget(shown);
    auto *del = new QToolButton;
    del->setObjectName(u"flashDelete"_s);
    del->setIcon(kvKeyIcon(u"trash"_s, kvColor(Kv::danger)));
    del->setAutoRaise(true);
    del->setToolTip(u"Delete"_s);
    del->setAccessibleName(u"Delete: "_s + item.text);
    del->setEnabled(!saving_);
    connect(del, &QToolButton::clicked, this, [self, item] {
      if (self) self->remove(item);
    });
    rl->addWidget(del);
    list_->addWidget(row);
  }
  list_->addWidget(plainLine(u"Saved items go live the next time you publish the website."_s, nullptr, Kv::muted, 12));
}

QCoro::Task<void> FlashNewsScreen::add() {
  if (saving_) co_return;
  if (text_->text().trimmed().isEmpty()) {
    showSnack(this, u"Enter the flash news text"_s);
    co_return;
  }
  // The change is made on a copy, so a failed save leaves items_ and the list as they were.
  std::vector<site::FlashItem> next = items_;
  next.push_back(site::newFlashItem(text_->text(), link_->text()));
  QPointer<FlashNewsScreen> self(this);
  const bool saved = co_await persist(std::move(next), u"Flash news added — publish to put it on the website"_s);
  // The fields are cleared only after a save, so a failure leaves the typed text ready for another
  // try.
  if (!self || !saved) co_return;
  text_->clear();
  link_->clear();
}

// The item is taken by value because persist() redraws the list and so discards the row whose
// handler passed it in.
QCoro::Task<void> FlashNewsScreen::toggle(site::FlashItem item) {
  if (saving_) co_return;
  std::vector<site::FlashItem> next = items_;
  // Items are matched by id, not by text, so two lines with the same words stay separate.
  for (site::FlashItem &i : next)
    if (i.id == item.id) i.enabled = !i.enabled;
  // item still holds the state before the flip, so enabled here means the item is now being
  // hidden.
  const QString done = item.enabled ? u"Item hidden from the strip"_s : u"Item shown on the strip"_s;
  co_await persist(std::move(next), done);
}

QCoro::Task<void> FlashNewsScreen::remove(site::FlashItem item) {
  if (saving_) co_return;
  QPointer<FlashNewsScreen> self(this);
  ConfirmArgs ask{.title = u"Delete flash news"_s,
                  .text = u"This removes the item from the strip."_s,
                  .confirm = u"Delete"_s,
                  .danger = true};
  const bool yes = co_await confirmDialog(this, std::move(ask));
  if (!self || !yes) co_return;
  // The remaining list is built after the dialog closes, from items_ as it stands then, since a
  // reload may have replaced it while the question was open.
  std::vector<site::FlashItem> next;
  for (const site::FlashItem &i : items_)
    if (i.id != item.id) next.push_back(i);
  co_await persist(std::move(next), u"Flash news deleted"_s);
}

// Gives true only when the write went through; add() relies on this to decide whether to clear its
// fields. The caller passes the complete new list, not just the changed item.
QCoro::Task<bool> FlashNewsScreen::persist(std::vector<site::FlashItem> items, QString message) {
  Session *s = sessionOf(this);
  if (!s) co_return false;
  QPointer<FlashNewsScreen> self(this);
  setSaving(true);
  try {
    // the content is read afresh, so what another screen changed meanwhile survives
    ErpApi reads(s->client.fresh());
    Json doc = co_await reads.siteSettings();
    // The coroutine can resume after the screen is gone, so self is tested after each wait and
    // again in the catch before a member is touched.
    if (!self) co_return false;
    // The fresh content is the base and the given items are worked into it.
    const Json content = site::flashNewsContent(contentOf(doc), items);
    const Json body{{"content", content}};
    ErpApi writes(once(this, s->client));
    co_await writes.updateSiteSettings(body);
    if (!self) co_return false;
    // The reread document, with the new content put in, becomes settings_, so the status shown is
    // also as fresh as this read. Both members must be set before setSaving(false), because that
    // call draws from them.
    doc["content"] = content;
    settings_ = std::move(doc);
    items_ = std::move(items);
    showSnack(this, message);
    setSaving(false);
    co_return true;
  } catch (const std::exception &e) {
    if (!self) co_return false;
    showSnack(this, failureOf(e));
    // Without this the controls would stay disabled after a failure. The redraw shows the
    // unchanged items_.
    setSaving(false);
    co_return false;
  }
}

// Sends no items of its own: text still sitting in the add fields is not part of what gets
// published.
QCoro::Task<void> FlashNewsScreen::publish() {
  Session *s = sessionOf(this);
  if (!s || publishing_) co_return;
  QPointer<FlashNewsScreen> self(this);
  // Set before the first wait, so a second click returns at the guard while draw() disables the
  // button.
  publishing_ = true;
  draw();
  try {
    ErpApi erp(once(this, s->client));
    co_await erp.publishSite();
    if (!self) co_return;
    showSnack(this, u"Website published — the flash news strip is live"_s);
    // Cleared before the reload so that the draw() run by present() already enables the button
    // again.
    publishing_ = false;
    // Makes the coming fetch() use the fresh client, so the new status is read rather than an
    // earlier copy.
    fresh_ = true;
    co_await reload();
  } catch (const std::exception &e) {
    if (!self) co_return;
    showSnack(this, failureOf(e));
  }
  // Reached after a failure and after the reload, which is another wait the screen may not have
  // outlived. For a failure, the lines below are what bring the Publish button back.
  if (!self) co_return;
  publishing_ = false;
  draw();
}

} // namespace kavrel::website
