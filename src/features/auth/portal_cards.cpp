/*
 * Draws the portal cards and arranges them in a grid that switches between one and two columns. A
 * fixed table supplies role, texts, icon and colour, and its order is the order on screen. A click
 * or key on a card emits its role, and the grid passes that signal on without marking anything
 * itself. The mark comes back from outside through setMarked(), which the grid remembers so that
 * it survives a rebuild of the cards.
 */
#include "portal_cards.h"

#include "features/common/kv_theme.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace kavrel::auth {

using namespace Qt::StringLiterals;

// Built on the first call and kept for the program's life, so references into it stay valid. The
// role is the key the lookups compare, so it must be unique and match the texts used for the
// offered demo roles.
const std::vector<Portal> &portals() {
  static const std::vector<Portal> table{
      {u"principal"_s, u"Principal Portal"_s, u"For School Admins"_s, AuthIcon::crown, QColor(0xE0, 0x8A, 0x0B)},
      {u"teacher"_s, u"Staff Portal"_s, u"For All Staff"_s, AuthIcon::users, QColor(0x2B, 0x8F, 0xD6)},
      {u"student"_s, u"Student Portal"_s, u"For Students"_s, AuthIcon::graduationCap, QColor(0x6D, 0x4A, 0xE0)},
      {u"parent"_s, u"Parent Portal"_s, u"For Parents"_s, AuthIcon::usersRound, QColor(0x2F, 0x9E, 0x44)},
  };
  return table;
}

QString portalNameOf(const QString &role) {
  for (const auto &p : portals())
    if (p.role == role) return p.title;
  return role;
}

// Moves each channel from 255 towards the colour: 43 at 0.34 gives 255 - 212 * 0.34 = 182.92,
// rounded to 183. The result is opaque, so the card's body covers the lip painted before it, where
// a translucent colour would let it show.
QColor wash(const QColor &color, double opacity) {
  auto mix = [opacity](int c) { return int(std::lround(255 + (c - 255) * opacity)); };
  return QColor(mix(color.red()), mix(color.green()), mix(color.blue()));
}

PortalCard::PortalCard(const Portal &portal, QWidget *parent)
    : QWidget(parent), portal_(portal), anim_(new QVariantAnimation(this)) {
  setObjectName(u"portal-"_s + portal.role);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(portal.title);
  setAccessibleDescription(portal.subtitle);
  setMinimumHeight(74);
  anim_->setDuration(140);
  connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    markLevel_ = v.toDouble();
    update();
  });
}

// An unchanged value returns at once, so repeated calls do not restart a running animation.
void PortalCard::setMarked(bool marked) {
  if (marked == marked_) return;
  marked_ = marked;
  anim_->stop();
  // A card not on screen jumps to its final look, which also covers the new cards setRoles() marks
  // before they are shown.
  if (!isVisible()) {
    markLevel_ = marked ? 1.0 : 0.0;
    update();
    return;
  }
  // Starts from the level now on screen: a mark taken back at 0.4 fades from 0.4 to 0 instead of
  // flashing to 1 first.
  anim_->setStartValue(markLevel_);
  anim_->setEndValue(marked ? 1.0 : 0.0);
  anim_->start();
}

void PortalCard::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) p.setOpacity(0.6);
  const QColor c = portal_.color;
  // The bottom gives up 4, 1 for the border and 3 for the lip: at a height of 74 the box ends at
  // 70 and the lip at 73.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -4);
  // the lip under the card: its colour washed to 34%, 3 high
  p.setPen(Qt::NoPen);
  p.setBrush(wash(c, 0.34));
  p.drawRoundedRect(box.translated(0, 3), 16, 16);
  // One level drives fill, border opacity and border width together; at 0.5 they are 0.09, 0.6 and
  // 1.3.
  const double m = markLevel_;
  p.setBrush(wash(c, 0.04 + 0.10 * m));
  QColor border = c;
  border.setAlphaF(float(0.2 + 0.8 * m));
  p.setPen(QPen(border, 1 + 0.6 * m));
  p.drawRoundedRect(box, 16, 16);
  // half a phone's width: the portal's name has the icon's room, since the name is what tells
  // the cards apart
  const bool narrow = box.width() < 200;
  // A narrow card gets a tile of no width, so its text starts 14 from the box's edge instead of
  // 64.
  const QRectF tile(box.left() + 12, box.center().y() - 20, narrow ? 0 : 40, 40);
  if (!narrow) {
    p.setPen(Qt::NoPen);
    p.setBrush(wash(c, 0.16));
    p.drawRoundedRect(tile, 12, 12);
    paintAuthIcon(p, portal_.icon, tile.adjusted(9, 9, -9, -9), c);
  }
  const double textLeft = narrow ? tile.left() + 2 : tile.right() + 12;
  // The 30 kept free on the right holds the chevron, which is 18 wide and starts 28 from the edge.
  const QRectF textBox(textLeft, box.top(), box.right() - 30 - textLeft, box.height());
  QFont title = kvFont(14.5, 700);
  p.setFont(title);
  p.setPen(c.darker(115));
  const QFontMetricsF tm(title);
  p.drawText(QRectF(textBox.left(), box.center().y() - tm.height() - 1, textBox.width(), tm.height()),
             Qt::AlignLeft | Qt::AlignBottom, tm.elidedText(portal_.title, Qt::ElideRight, textBox.width()));
  QFont sub = kvFont(12);
  p.setFont(sub);
  p.setPen(kvColor(Kv::muted));
  const QFontMetricsF sm(sub);
  p.drawText(QRectF(textBox.left(), box.center().y() + 2, textBox.width(), sm.height()), Qt::AlignLeft | Qt::AlignTop,
             sm.elidedText(portal_.subtitle, Qt::ElideRight, textBox.width()));
  paintAuthIcon(p, AuthIcon::chevron, QRectF(box.right() - 28, box.center().y() - 9, 18, 18), kvColor(Kv::muted));
  if (hasFocus()) {
    p.setPen(QPen(c, 1.2, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(3, 3, -3, -3), 13, 13);
  }
}

// The release must fall inside the card, so dragging off it before letting go cancels the pick.
void PortalCard::mouseReleaseEvent(QMouseEvent *e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && isEnabled())
    Q_EMIT picked(portal_.role);
}

void PortalCard::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    Q_EMIT picked(portal_.role);
    return;
  }
  QWidget::keyPressEvent(e);
}

// paintEvent() dims a disabled card, so the change needs a repaint. Disabling the whole grid
// reaches its cards through this event as well.
void PortalCard::changeEvent(QEvent *e) {
  if (e->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(e);
}

PortalCards::PortalCards(const QStringList &roles, QWidget *parent) : QWidget(parent), grid_(new QGridLayout(this)) {
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(10);
  setRoles(roles);
}

PortalCard *PortalCards::card(const QString &role) const {
  for (auto *c : cards_)
    if (c->portal().role == role) return c;
  return nullptr;
}

// Goes through the table, so order and duplicates in the argument have no effect and unknown roles
// get no card. Old cards are deleted later, which keeps a card alive if this runs from its own
// picked signal.
void PortalCards::setRoles(const QStringList &roles) {
  for (auto *c : cards_) c->deleteLater();
  cards_.clear();
  for (const auto &portal : portals()) {
    if (!roles.contains(portal.role)) continue;
    auto *card = new PortalCard(portal, this);
    card->setMarked(marked_ == portal.role);
    connect(card, &PortalCard::picked, this, &PortalCards::picked);
    cards_.append(card);
  }
  // No real layout has 0 columns, so relayout() cannot take its early return and the new cards get
  // placed.
  columns_ = 0;
  relayout();
}

// A role without a card is remembered too, and takes effect when a later setRoles() creates that
// card.
void PortalCards::setMarked(const std::optional<QString> &role) {
  marked_ = role;
  for (auto *c : cards_) c->setMarked(role == c->portal().role);
}

void PortalCards::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  relayout();
}

void PortalCards::relayout() {
  // two to a row when the window leaves 320 beside its 36 of margin
  const int windowWidth = window() ? window()->width() : width();
  // A window 356 wide leaves exactly 320 and gets two columns; at 355 there is one.
  const int columns = windowWidth - 36 >= 320 ? 2 : 1;
  if (columns == columns_) return;
  columns_ = columns;
  for (auto *c : cards_) grid_->removeWidget(c);
  // With two columns, card 3 lands in row 1, column 1; with one column it lands in row 3.
  for (int i = 0; i < cards_.size(); ++i) grid_->addWidget(cards_[i], i / columns, i % columns);
  // Resets the second column's stretch to 0 in the single-column case, or it would go on claiming
  // half the width while empty.
  for (int col = 0; col < 2; ++col) grid_->setColumnStretch(col, col < columns ? 1 : 0);
}

} // namespace kavrel::auth
