/*
 * Lays out a scrolling page of section cards and rebuilds those cards whenever redraw() runs. The
 * page holds no profile data of its own: it calls sections_ for the current sections, so the owner
 * can change its data and then call redraw(). The edit button hands control to the caller's edit_
 * coroutine, and a true answer leads to a redraw and a short notice.
 */
#include "features/account/profile_details.h"

#include "features/account/account_scroll.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/shell/open_by_href.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::account {

namespace {
QLabel *plain(const QString &text, QWidget *parent) {
  auto *l = new QLabel(text, parent);
  // Record values are shown as typed; with automatic format detection, a value that looks like
  // HTML would be rendered as markup.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}
} // namespace

QWidget *profileSectionCard(const ProfileSection &section, QWidget *parent) {
  auto *inner = new QWidget;
  auto *grid = new QGridLayout(inner);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(8);
  grid->setColumnMinimumWidth(0, 128);
  grid->setColumnStretch(1, 1);
  int at = 0;
  for (const ProfileRow &row : section.rows) {
    QLabel *label = plain(row.first, inner);
    label->setFixedWidth(128);
    label->setFont(kvFont(13));
    setTextColor(label, Kv::muted);
    QLabel *value = plain(row.second, inner);
    value->setFont(kvFont(14, 500));
    // The value takes its label's text as accessible name, which ties the two separate widgets of
    // a line together for a screen reader.
    value->setAccessibleName(row.first);
    grid->addWidget(label, at, 0, Qt::AlignTop);
    grid->addWidget(value, at, 1, Qt::AlignTop);
    ++at;
  }
  auto *card = new KvCard(inner, section.title, {14, 14, 14, 14}, parent);
  card->setAccessibleName(section.title);
  return card;
}

// `parent` says that the viewer has the parent role and adds the note to the office; the Qt parent
// is `parentWidget`. sections must hold a callable, because the constructor already calls it
// through redraw().
ProfileDetailsScreen::ProfileDetailsScreen(Sections sections, Edit onEdit, bool parent, QWidget *parentWidget)
    : QWidget(parentWidget), sections_(std::move(sections)), edit_(std::move(onEdit)), forParent_(parent) {
  setObjectName(u"profileDetailsScreen"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new KvAppBar({.title = u"Personal details"_s, .actions = {}}, this));
  auto *page = new QWidget;
  auto *box = new QVBoxLayout(page);
  box->setContentsMargins(16, 12, 16, 24);
  box->setSpacing(12);
  if (edit_) {
    auto *button = new QPushButton(kvKeyIcon(u"setup"_s, QColor::fromRgba(Kv::brand)), u"Edit Profile"_s, page);
    button->setObjectName(u"editProfile"_s);
    button->setProperty("kind", u"outlined"_s);
    box->addWidget(button, 0, Qt::AlignRight);
    connect(button, &QPushButton::clicked, this, [this] { edit(); });
  }
  // The cards get a layout of their own, so redraw() can empty it without touching the edit button
  // above or the office note below.
  cards_ = new QVBoxLayout;
  cards_->setSpacing(12);
  box->addLayout(cards_);
  if (forParent_) {
    auto *noteBox = new QWidget(page);
    auto *noteLine = new QVBoxLayout(noteBox);
    auto *text = new QLabel(u"The school office keeps these details. Something wrong?"_s, noteBox);
    text->setWordWrap(true);
    noteLine->addWidget(text);
    auto *ask = new QPushButton(kvIcon(KvIcon::mail, Kv::brand), u"Ask the office to correct them"_s, noteBox);
    ask->setObjectName(u"askOffice"_s);
    ask->setProperty("kind", u"outlined"_s);
    noteLine->addWidget(ask, 0, Qt::AlignLeft);
    connect(ask, &QPushButton::clicked, this, [this] { openModuleByHref(this, u"/messages"_s); });
    box->addWidget(new KvCard(noteBox));
  }
  box->addStretch(1);
  QScrollArea *scroll = readableScroll(page, 720);
  column->addWidget(scroll, 1);
  redraw();
}

void ProfileDetailsScreen::redraw() {
  while (QLayoutItem *item = cards_->takeAt(0)) {
    // Deleting a layout item does not delete its widget, so the card is disposed of separately.
    // deleteLater() puts that off until control is back in the event loop, in case the redraw was
    // started from an event the card is still handling.
    if (QWidget *w = item->widget()) w->deleteLater();
    delete item;
  }
  for (const ProfileSection &s : sections_()) cards_->addWidget(profileSectionCard(s));
}

QCoro::Task<void> ProfileDetailsScreen::edit() {
  QPointer self(this);
  const bool saved = co_await edit_(this);
  // The page may have been closed during the edit, so self is tested before redraw() uses any
  // member.
  if (!self || !saved) co_return;
  redraw();
  showSnack(this, u"Profile updated ✓"_s);
}

} // namespace kavrel::account
