/*
 * Paints a navigation button by hand: a pill, the icon on it and the label below, in tones that
 * follow the checked, hover, pressed and focus states. The block of pill, gap and label is centred
 * in the height. iconRect() and paintEvent() each work out that position from the same constants
 * and font, so a change to one must be made in the other, or the unread badge leaves the icon.
 */
#include "features/shell/nav_destination.h"

#include "core/values/kv.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/messages_unread.h"
#include "features/common/plain_text.h"

#include <QFontMetrics>
#include <QPainter>

namespace kavrel {

namespace {
constexpr int pillWidth = 56;
constexpr int pillHeight = 32;
constexpr int labelGap = 4;

QFont labelFont() { return kvFont(Kv::navigationLabel, 600); }
} // namespace

NavDestination::NavDestination(const ShellTab &tab, bool chosen, bool rail, QWidget *parent)
    : QAbstractButton(parent), tab_(tab), rail_(rail) {
  setObjectName(u"shellDestination"_s);
  setText(tab.label);
  setCheckable(true);
  setChecked(chosen);
  setAccessibleName(tab.label);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setProperty("iconKey", tab.icon);
  setFont(labelFont());
  setSizePolicy(rail ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Fixed); // one width down the rail
  // The badge gets a function and not a fixed rectangle, because the icon moves when the button is
  // resized.
  if (tab.href == u"/messages") new UnreadBadge(this, false, [this] { return iconRect(); });
}

// With a height of 64 and a label 16 high, the block is 32 + 4 + 16 = 52, its top 6 and the pill's
// centre 22. Halving 23 in whole numbers gives 11, so the icon's top is 11.
QRect NavDestination::iconRect() const {
  const int block = pillHeight + labelGap + QFontMetrics(labelFont()).height();
  const int top = (height() - block) / 2;
  const QPoint centre(width() / 2, top + pillHeight / 2);
  return {centre.x() - iconSize / 2, centre.y() - iconSize / 2, iconSize, iconSize};
}

QSize NavDestination::sizeHint() const {
  const int label = QFontMetrics(labelFont()).height();
  const int height = rail_ ? pillHeight + labelGap + label + 12 : Kv::navigationBarHeight;
  // At least 80 on the rail and 64 in the bar; a label 90 wide asks for 102.
  const int width = std::max(rail_ ? 80 : pillWidth + 8, QFontMetrics(labelFont()).horizontalAdvance(text()) + 12);
  return {width, height};
}

// Narrower than a long label needs, so a crowded bar can shrink its buttons and the label is
// elided.
QSize NavDestination::minimumSizeHint() const { return {pillWidth + 8, sizeHint().height()}; }

void NavDestination::resizeEvent(QResizeEvent *e) {
  QAbstractButton::resizeEvent(e);
  // a label cut short is still readable in full
  const bool cut = QFontMetrics(labelFont()).horizontalAdvance(text()) > width() - 4;
  // The empty text removes the tooltip once the label fits again.
  setToolTip(plainToolTip(cut ? text() : QString()));
}

void NavDestination::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFontMetrics fm(labelFont());
  const int block = pillHeight + labelGap + fm.height();
  const int top = (height() - block) / 2;
  const QRectF pill((width() - pillWidth) / 2.0, top, pillWidth, pillHeight);
  const bool on = isChecked();
  if (on) {
    p.setPen(Qt::NoPen);
    p.setBrush(kvColor(Kv::brandTint));
    p.drawRoundedRect(pill, pillHeight / 2.0, pillHeight / 2.0);
  } else if (underMouse() || isDown()) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(11, 18, 32, isDown() ? 20 : 10));
    p.drawRoundedRect(pill, pillHeight / 2.0, pillHeight / 2.0);
  }
  if (hasFocus()) {
    p.setPen(QPen(kvColor(Kv::brand), 1.5));
    p.setBrush(Qt::NoBrush);
    // The ring lies 2 outside the pill, and its radius grows by the same 2 so the round ends stay
    // parallel.
    p.drawRoundedRect(pill.adjusted(-2, -2, 2, 2), pillHeight / 2.0 + 2, pillHeight / 2.0 + 2);
  }
  const QColor tone = kvColor(on ? Kv::brand : Kv::muted);
  const QRectF icon(pill.center().x() - iconSize / 2.0, pill.center().y() - iconSize / 2.0, iconSize, iconSize);
  kvPaintIcon(p, tab_.icon, icon, tone);
  p.setFont(labelFont());
  p.setPen(on ? kvColor(Kv::ink) : tone);
  const QRect label(0, int(pill.bottom()) + labelGap, width(), fm.height());
  // The width less 4 must match the test in resizeEvent(), or a cut label could lack its tooltip.
  p.drawText(label, Qt::AlignHCenter | Qt::AlignTop, fm.elidedText(text(), Qt::ElideRight, width() - 4));
}

} // namespace kavrel
