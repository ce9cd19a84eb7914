/*
 * Builds the tiles, switch rows, bottom bar and page scaffold that configuration screens are put
 * together from, and reads and writes the document behind them. The widgets keep no settings: a
 * tile reports a click and waits for setSelected(), and a switch row passes on its check box's
 * signal. ActionBar and TileGrid work out their arrangement again on each resize and stop when it
 * has not changed. The coroutines take their client from the screen's session; reads throw their
 * failures, while writeOverStored() hands them back as a sentence.
 */
#include "features/school_config/config_tiles.h"

#include "core/net/api_client.h"
#include "core/records/settings_document.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_icons.h"
#include "features/common/readable_scroll.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/setup/setup_kit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <algorithm>
#include <stdexcept>
#include <QPainter>
#include <QVBoxLayout>

namespace kavrel::school_config {

// A click alone does not select the tile, since nextCheckState() is empty: the owner answers
// clicked() by calling setSelected().
ChoiceTile::ChoiceTile(ChoiceTileArgs args, QWidget *parent) : QAbstractButton(parent), args_(std::move(args)) {
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setAccessibleName(args_.title);
  if (!args_.subtitle.isEmpty()) setAccessibleDescription(args_.subtitle);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  if (!args_.leadingIcon.isEmpty()) {
    lead_ = new QLabel(this);
    lead_->setFixedSize(22, 22);
    row->addWidget(lead_, 0, Qt::AlignTop);
  }
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = setup::textLine(args_.title, this, Kv::ink, 13.5, 700);
  title_->setObjectName(u"tileTitle"_s);
  texts->addWidget(title_);
  if (!args_.subtitle.isEmpty()) {
    subtitle_ = setup::textLine(args_.subtitle, this, Kv::muted, 12);
    subtitle_->setObjectName(u"tileLine"_s);
    texts->addWidget(subtitle_);
  }
  row->addLayout(texts, 1);
  trail_ = new QLabel(this);
  trail_->setFixedSize(22, 22);
  row->addWidget(trail_, 0, Qt::AlignVCenter);
  // The labels let the mouse through, so a press on the text or an icon lands on the button
  // itself. This has to follow the last label, as findChildren() sees only those already made.
  for (QLabel *l : findChildren<QLabel *>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  restyle();
}

void ChoiceTile::setSelected(bool on) {
  // An unchanged state costs nothing, so a screen may call this for every tile on every redraw
  // without rendering the icons again.
  if (isChecked() == on) return;
  setChecked(on);
  restyle();
}

void ChoiceTile::restyle() {
  const bool on = isChecked();
  const qreal dpr = devicePixelRatioF();
  if (lead_) lead_->setPixmap(kvKeyPixmap(args_.leadingIcon, kvColor(on ? Kv::brand : Kv::muted), 22, dpr));
  // colours by style sheet: a button's palette reaches the labels inside it
  title_->setStyleSheet(u"color: %1;"_s.arg(kvCss(on ? Kv::brand : Kv::ink)));
  if (subtitle_) subtitle_->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::muted)));
  const QString end = on ? args_.selectedIcon : args_.idleIcon;
  trail_->setPixmap(end.isEmpty() ? QPixmap() : kvKeyPixmap(end, kvColor(on ? Kv::brand : Kv::muted), 22, dpr));
  trail_->setVisible(!end.isEmpty());
  update();
}

// The height depends on the width the text gets, so the hint assumes a width of 320 and asks for
// the height that goes with it.
QSize ChoiceTile::sizeHint() const { return {320, heightForWidth(320)}; }
QSize ChoiceTile::minimumSizeHint() const { return {160, layout()->minimumSize().height()}; }
int ChoiceTile::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

void ChoiceTile::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const bool on = isChecked();
  // Focus alone colours the border; only selection also tints the box and thickens the line, so
  // the two stay distinguishable.
  paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, on ? Kv::brandTint : Kv::white,
                  on || hasFocus() ? Kv::brand : Kv::rim, on ? 1.5 : 1);
}

void ChoiceTile::keyPressEvent(QKeyEvent *e) {
  // Space is left to the base class; click() sends Enter down the same clicked() path as the
  // mouse.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(e);
}

SwitchRow::SwitchRow(const QString &name, const QString &title, const QString &subtitle, bool on,
                     const QString &icon, QWidget *parent)
    : QWidget(parent) {
  setObjectName(name + u"Row"_s);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 6, 0, 6);
  row->setSpacing(10);
  if (!icon.isEmpty()) {
    auto *glyph = new QLabel(this);
    glyph->setPixmap(kvKeyPixmap(icon, kvColor(Kv::brand), 20, devicePixelRatioF()));
    glyph->setFixedSize(22, 22);
    row->addWidget(glyph, 0, Qt::AlignVCenter);
  }
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(setup::textLine(title, this, Kv::ink, 13, subtitle.isEmpty() ? 600 : 700));
  if (!subtitle.isEmpty()) texts->addWidget(setup::textLine(subtitle, this, Kv::muted, 12));
  row->addLayout(texts, 1);
  toggle_ = new QCheckBox(this);
  toggle_->setObjectName(name);
  toggle_->setChecked(on);
  toggle_->setAccessibleName(title);
  if (!subtitle.isEmpty()) toggle_->setAccessibleDescription(subtitle);
  row->addWidget(toggle_, 0, Qt::AlignVCenter);
  // Connected after the initial setChecked(), so building a row does not emit toggled().
  connect(toggle_, &QCheckBox::toggled, this, &SwitchRow::toggled);
}

void SwitchRow::mouseReleaseEvent(QMouseEvent *e) {
  // A release outside the row cancels the click, and a disabled switch stays as it is. The check
  // box takes clicks on itself, so those do not flip it twice.
  if (rect().contains(e->position().toPoint()) && toggle_->isEnabled()) toggle_->toggle();
  QWidget::mouseReleaseEvent(e);
}

ActionBar::ActionBar(const QList<QWidget *> &items, int maxWidth, QWidget *parent) : QWidget(parent) {
  setObjectName(u"actionBar"_s);
  auto *outer = new QHBoxLayout(this);
  outer->setContentsMargins(16, 8, 16, 12);
  auto *inner = new QWidget(this);
  inner->setMaximumWidth(maxWidth);
  line_ = new QBoxLayout(QBoxLayout::LeftToRight, inner);
  line_->setContentsMargins(0, 0, 0, 0);
  line_->setSpacing(10);
  // Starts from the outer margins, 16 on each side, then adds each item's hint and a gap of 10.
  // Items of 120 and 150 give 32 + 130 + 160 = 322, so a bar 321 wide stacks them. The hints are
  // measured once, with the labels the items have now.
  int wanted = 32;
  for (QWidget *w : items) {
    w->setParent(inner);
    line_->addWidget(w, 1);
    wanted += w->sizeHint().width() + 10;
  }
  narrowBelow_ = wanted;
  outer->addWidget(inner);
}

void ActionBar::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  const auto direction = width() < narrowBelow_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
  // A new direction changes the height and so brings another resize; stopping here ends that
  // chain.
  if (line_->direction() == direction) return;
  line_->setDirection(direction);
  // the bar's height changes with it: its parent lays it out again
  line_->activate();
  setMinimumHeight(layout()->totalSizeHint().height());
  updateGeometry();
}

ConfigPage configPage(QWidget *screen, const QString &name, int maxWidth) {
  ConfigPage p;
  p.content = new QWidget;
  p.content->setObjectName(name);
  // The rule names the content widget, so the page colour is not inherited by the controls inside
  // it. It replaces any style sheet the screen had before.
  screen->setStyleSheet(u"#%1 { background: %2; }"_s.arg(name, kvCss(Kv::page)));
  p.outer = new QVBoxLayout(p.content);
  p.outer->setContentsMargins(0, 0, 0, 0);
  p.outer->setSpacing(0);
  p.page = new QWidget;
  p.column = new QVBoxLayout(p.page);
  p.column->setContentsMargins(16, 14, 16, 16);
  p.column->setSpacing(10);
  p.page->hide(); // until the first load ends
  p.outer->addWidget(readableScroll(p.page, maxWidth), 1);
  return p;
}

QWidget *columnBox(QWidget *parent, int spacing) {
  auto *w = new QWidget(parent);
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(spacing);
  return w;
}

// The text is taken by value because the coroutine sleeps until the dialog is answered, when a
// caller's string may be gone.
QCoro::Task<bool> askToDiscard(QWidget *screen, QString text) {
  const ConfirmArgs args{.title = u"Discard changes?"_s, .text = text, .confirm = u"Discard"_s, .cancel = u"Keep editing"_s};
  QCoro::Task<bool> ask = confirmDialog(screen, args);
  co_return co_await std::move(ask);
}

void leavePage(QWidget *screen) {
  if (AppScope *scope = AppScope::of(screen); scope && scope->navigator) scope->navigator->pop(screen);
}

QCoro::Task<Json> readScreenDocument(const QWidget *screen, bool fresh, QString path) {
  ApiClient *client = setup::sessionClient(screen);
  if (!client) throw std::runtime_error("You are signed out.");
  ApiClient &reader = fresh ? client->fresh() : *client;
  QCoro::Task<Json> read = readStoredDocument(reader, std::move(path));
  co_return co_await std::move(read);
}

// The change is applied to what is stored now, not to a cached copy, so it can keep fields the
// screen does not know. An exception from the read, the change or the write becomes the returned
// sentence. Nothing is returned both after a successful write and when the screen closed first, so
// callers check their own screen before reporting success.
QCoro::Task<std::optional<QString>> writeOverStored(QWidget *screen, QString path, std::function<Json(Json)> change) {
  QPointer<QWidget> alive(screen);
  std::optional<QString> failure;
  try {
    ApiClient *client = setup::sessionClient(screen);
    if (!client) throw std::runtime_error("You are signed out.");
    QCoro::Task<Json> read = readSettingsDocument(client->fresh(), path);
    Json stored = co_await std::move(read);
    if (!alive) co_return std::nullopt; // nothing is written for a screen that has closed
    Json body = Json::object();
    body["value"] = change(std::move(stored));
    QCoro::Task<Json> write = once(screen, *client).put(path, std::move(body));
    co_await std::move(write);
  } catch (const std::exception &e) {
    failure = setup::failureText(e);
  }
  co_return failure;
}

TileGrid::TileGrid(int cellWidth, QWidget *parent) : QWidget(parent), cellWidth_(cellWidth) {
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(8);
  // the columns follow the width, so the width may not follow the columns: without this a
  // grid laid out wide could never narrow again
  grid_->setSizeConstraint(QLayout::SetNoConstraint);
}

QSize TileGrid::minimumSizeHint() const {
  int height = 0;
  for (const QPointer<QWidget> &w : tiles_)
    if (w) height += w->minimumSizeHint().height() + 8;
  // In one column the height is the sum of the tiles: three of 50 give 3 * 58 - 8 = 166, and no
  // tiles give 0 rather than -8. The width never asks for more than 160, so the grid can shrink
  // below one cell.
  return {std::min(cellWidth_, 160), columns_ > 1 ? grid_->minimumSize().height() : std::max(0, height - 8)};
}

void TileGrid::setTiles(const QList<QWidget *> &tiles) {
  for (QWidget *w : tiles_)
    if (w) {
      grid_->removeWidget(w);
      w->hide();
      // Deletion waits for the event loop, so a tile may cause its own replacement from its click
      // handler; hiding it first keeps it from showing until then.
      w->deleteLater();
    }
  tiles_.clear();
  for (QWidget *w : tiles) tiles_ << w;
  // Zero matches no real column count, so place() lays out the new tiles even when the width is
  // the same.
  columns_ = 0;
  place();
}

void TileGrid::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  place();
}

void TileGrid::place() {
  // The last column needs no gap after it, hence the 8 added to the width. With cells of 240, a
  // width of 488 gives 496 / 248 = 2 columns and 487 gives 1.
  const int columns = std::max(1, (width() + 8) / (cellWidth_ + 8));
  if (columns == columns_) return;
  for (const QPointer<QWidget> &w : tiles_)
    if (w) grid_->removeWidget(w);
  // Going from three columns to two also visits the third and sets its stretch to 0; otherwise it
  // would keep taking a share of the width.
  for (int c = 0; c < std::max(columns, columns_); ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
  columns_ = columns;
  int i = 0;
  for (const QPointer<QWidget> &w : tiles_)
    if (w) {
      w->setParent(this);
      // The index counts only tiles that still exist, so a deleted one leaves no hole. In three
      // columns, index 4 goes to row 1, column 1.
      grid_->addWidget(w, i / columns, i % columns);
      w->show();
      ++i;
    }
}

QCoro::Task<Json> readStoredDocument(ApiClient &client, QString path) {
  Json reply;
  try {
    reply = co_await client.get(path);
  } catch (const ApiError &e) {
    // After a 404 the reply stays null and falls through to the null result below.
    if (e.status != 404) throw;
  }
  const Json value = reply.is_object() ? reply.value("value", Json()) : Json();
  co_return value.is_object() ? value : Json();
}

} // namespace kavrel::school_config
