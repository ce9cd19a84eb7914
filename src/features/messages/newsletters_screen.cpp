/*
 * Loads the school's newsletters and draws a card for each, with the body unfolded on the open
 * one. What fetch returns comes to present, which keeps the object entries in reply order and
 * calls draw; a tap goes through toggle, which ends in draw as well. Both paths share newsletters_
 * and openId_, and openId_ outlives a reload, so the reader's choice holds while that id is still
 * listed.
 */
#include "features/messages/newsletters_screen.h"

#include "core/academic/json_read.h"
#include "core/messaging/newsletters.h"
#include "core/net/api_error.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/tap_frame.h"
#include "features/teacher/desk_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::messages {

using namespace Qt::StringLiterals;

namespace {

// A string id is used as it is and a null one becomes empty; anything else is compared by its JSON
// text, so the number 7 gives "7".
QString idOf(const Json &n) {
  const Json &v = academic::member(n, "id");
  return v.is_string() ? textOf(v) : v.is_null() ? QString() : QString::fromStdString(v.dump());
}

} // namespace

NewslettersScreen::NewslettersScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"newslettersScreen"_s);
  setHeader(new KvAppBar({.title = u"Newsletter"_s, .actions = {refreshButton()}}, this));
  setFailureSentence(u"Couldn't load the newsletters. Please try again."_s);
  setRetry(u"Try again"_s);
  auto *top = new QWidget;
  auto *tl = new QVBoxLayout(top);
  tl->setContentsMargins(16, 16, 16, 0);
  tl->addWidget(teacher::deskText(u"Newsletters from your school, newest first."_s, 13, 400, Kv::muted, top));
  setToolbar(readableBand(top, 880));
  // deskScroll sets column_, which draw dereferences, so this has to come before the first draw.
  setContent(teacher::deskScroll(column_, 880));
}

QCoro::Task<Json> NewslettersScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw ApiError(0, u"you are not signed in"_s);
  co_return Json(co_await schoolNewsletters(*client));
}

void NewslettersScreen::present(const Json &data) {
  newsletters_.clear();
  for (const Json &n : academic::listOr(data))
    if (n.is_object()) newsletters_.push_back(n);
  draw();
}

// Until something is chosen the first newsletter counts as open; after that an empty openId_ means
// all are closed and matches nothing.
bool NewslettersScreen::isOpen(const Json &newsletter) const {
  if (!openId_) return !newsletters_.empty() && idOf(newsletters_.front()) == idOf(newsletter);
  return !openId_->isEmpty() && *openId_ == idOf(newsletter);
}

void NewslettersScreen::toggle(const Json &newsletter) {
  // Closing stores an empty string and not nullopt, which would open the first card again. With
  // nothing chosen yet, a tap on the first card finds it open, stores the empty string, and all
  // are closed.
  openId_ = isOpen(newsletter) ? QString() : idOf(newsletter);
  draw();
}

void NewslettersScreen::draw() {
  teacher::clearColumn(column_);
  if (newsletters_.empty()) {
    showEmpty({.text = u"When the school publishes a newsletter it appears here, and your bell rings."_s,
               .title = u"No newsletters yet"_s,
               .icon = KvIcon::document});
    return;
  }
  showContent();
  QWidget *host = column_->parentWidget();
  for (const Json &n : newsletters_) {
    const bool open = isOpen(n);
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *glyph = new QLabel(box);
    glyph->setPixmap(kvPixmap(KvIcon::document, Kv::brand, 20));
    glyph->setFixedSize(34, 34);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setStyleSheet(u"background: %1; border-radius: 8px;"_s.arg(kvCss(Kv::brandTint)));
    head->addWidget(glyph, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = teacher::deskText(academic::textAt(n, "title"), 14.5, 600, Kv::ink, box);
    // Without wrapping and with its width hint ignored, a long title is cut at the card's edge
    // instead of forcing the card wider.
    title->setWordWrap(false);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    const QString day = newsletterDay(n);
    if (!day.isEmpty()) texts->addWidget(teacher::deskText(day, 12, 400, Kv::muted, box));
    head->addLayout(texts, 1);
    auto *arrow = new QLabel(box);
    arrow->setPixmap(kvPixmap(KvIcon::chevron, Kv::muted, 20).transformed(QTransform().rotate(open ? -90 : 90)));
    head->addWidget(arrow, 0, Qt::AlignVCenter);
    col->addLayout(head);
    if (open) {
      auto *rule = new QFrame(box);
      rule->setFrameShape(QFrame::HLine);
      rule->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::rim)));
      col->addWidget(rule);
      QLabel *body = plainLine(academic::textAt(n, "body"), box, Kv::ink, 13.5);
      body->setObjectName(u"newsletterBody"_s);
      col->addWidget(body);
    }
    // The handler needs its own copy, since present can refill newsletters_ while the card is
    // still there.
    const Json held = n;
    // The toggle waits for the next turn of the event loop because draw clears the column, the
    // tapped card included, while its handler would still be running. With this as context the
    // timer is dropped if the screen goes first.
    auto *card = new TapFrame(box, [this, held] { QTimer::singleShot(0, this, [this, held] { toggle(held); }); });
    card->setObjectName(u"newsletterCard"_s);
    card->setAccessibleName(academic::textAt(n, "title") + (open ? u", open"_s : u", closed"_s));
    column_->addWidget(card);
  }
  column_->addStretch(1);
}

} // namespace kavrel::messages
