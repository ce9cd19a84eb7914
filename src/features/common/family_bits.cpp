/*
 * Draws a strip of chips for choosing the active child and a wrapping grid of count tiles. A click
 * on a chip runs through choose(), which keeps the new id, restyles the chips, hands the id to
 * ActiveChild and then calls the owner's callback. A tile paints itself and reports a tap by its
 * index, while its parent decides its place and whether it uses the wide or the narrow layout.
 * heightForWidth() and resizeEvent() work out that layout separately from the same inputs, so a
 * change to one must be made in the other.
 */
#include "features/common/family_bits.h"

#include "core/session/active_child.h"
#include "core/values/family_format.h"
#include "features/common/kv_theme.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

namespace kavrel {

namespace {

constexpr int kTileHeight = 66;
constexpr int kTileGap = 8;
constexpr int kNarrowTile = 200;      // narrower tiles take the narrow layout
constexpr int kNarrowTileHeight = 84; // icon and value, then two lines of label

// The wide layout gives the label one line beside the icon; a label longer than that takes
// the narrow layout's two lines under the value rather than being cut.
bool wideFits(const QString &label, double tileWidth) {
  // The 66 is what paintEvent() takes from the label's line: 12 before the icon, 34 of icon, 10
  // after it and 10 at the right edge. A 200 px tile thus leaves 134 px for the label.
  return tileWidth >= kNarrowTile && QFontMetrics(kvFont(12)).horizontalAdvance(label) <= tileWidth - 66;
}

// A single label that is too long turns the whole grid narrow.
bool wideTiles(const QList<CountTile> &tiles, double tileWidth) {
  return std::all_of(tiles.cbegin(), tiles.cend(), [&](const CountTile &t) { return wideFits(t.label, tileWidth); });
}

int tileHeight(bool wide) { return wide ? kTileHeight : kNarrowTileHeight; }

// One tile, painted by hand without child widgets. CountTiles sets `wide` before it is shown in a
// new geometry.
class CountTileWidget : public QWidget {
public:
  CountTileWidget(CountTile tile, bool selected, std::function<void()> onTap, QWidget *parent)
      : QWidget(parent), tile_(std::move(tile)), selected_(selected), onTap_(std::move(onTap)) {
    setObjectName(u"countTile"_s);
    // The texts are only painted, so assistive tools can read them only from this name.
    setAccessibleName(tile_.label + u": "_s + textOf(tile_.value));
    if (onTap_) setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A selected tile without a tap handler gets no ring, since nothing can be chosen there.
    const bool ring = selected_ && onTap_;
    const double bw = ring ? 1.6 : 1;
    // The box is inset by half the border, 0.8 px for a ring of 1.6, because the pen straddles the
    // outline and its outer half would be clipped.
    paintRoundedBox(p, QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 16, Kv::white,
                    ring ? tile_.color : Kv::rim, bw);
    if (!wide) return paintNarrow(p);
    const QRectF square(12, (height() - 34) / 2.0, 34, 34);
    paintIcon(p, square, 18);
    const double left = square.right() + 10;
    // The floor of 10 keeps the text box from getting a zero or negative width in a very small
    // tile.
    const double w = std::max(10.0, width() - left - 10);
    // Value and label meet 2 px below the middle: at a height of 66 the value takes 11 to 35,
    // standing on its bottom edge, and the label 35 to 53.
    paintValue(p, QRectF(left, height() / 2.0 - 22, w, 24), Qt::AlignBottom);
    const QFont lf = kvFont(12);
    p.setFont(lf);
    p.setPen(kvColor(Kv::secondary));
    p.drawText(QRectF(left, height() / 2.0 + 2, w, 18), Qt::AlignLeft | Qt::AlignTop,
               QFontMetrics(lf).elidedText(tile_.label, Qt::ElideRight, static_cast<int>(w)));
  }
  void mouseReleaseEvent(QMouseEvent *e) override {
    // A release outside the tile does nothing, so a press can be abandoned by moving away. A
    // release that ends a drag scroll is swallowed by the DragScroller filter, once installed, and
    // never arrives here.
    if (onTap_ && rect().contains(e->position().toPoint())) onTap_();
  }

private:
  void paintIcon(QPainter &p, const QRectF &square, int glyph) {
    const Argb tint = withAlpha(tile_.color, 0x1A);
    paintRoundedBox(p, square, square.width() > 30 ? 10 : 9, tint, tint, 0);
    // Centres the glyph: 8 px each side for 18 in 34, 6 px for 16 in 28.
    const double inset = (square.width() - glyph) / 2;
    p.drawPixmap(QPointF(square.x() + inset, square.y() + inset), kvPixmap(tile_.icon, tile_.color, glyph, devicePixelRatioF()));
  }
  // The value on one line of `box`, in a smaller type when it would not fit.
  void paintValue(QPainter &p, const QRectF &box, Qt::Alignment vertical) {
    QFont vf = kvHeadFont(Kv::head(18));
    const QString value = textOf(tile_.value);
    const int natural = QFontMetrics(vf).horizontalAdvance(value);
    // Shrinks in proportion to the overflow, but not below 8 points: a value 120 px wide in a box
    // of 90 gets three quarters of the size.
    if (natural > box.width()) vf.setPointSizeF(std::max(8.0, vf.pointSizeF() * box.width() / natural));
    p.setFont(vf);
    p.setPen(kvColor(Kv::head(18).color));
    p.drawText(box, Qt::AlignLeft | vertical, value);
  }
  // A third of a phone: the icon beside the value, the label under both on up to two lines,
  // since the label is what tells the tiles apart.
  void paintNarrow(QPainter &p) {
    const QRectF square(10, 10, 28, 28);
    paintIcon(p, square, 16);
    const double left = square.right() + 8;
    paintValue(p, QRectF(left, square.top(), std::max(10.0, width() - left - 10), square.height()), Qt::AlignVCenter);
    const QFont lf = kvFont(12);
    const QFontMetrics fm(lf);
    const int room = std::max(10, width() - 20);
    // the first line takes the words that fit, the second the rest, cut with "…"
    QString first = tile_.label, rest;
    if (fm.horizontalAdvance(first) > room) {
      // Steps back from the last space until the words before it fit. If no such space is found,
      // `rest` stays empty and the whole label is cut on one line.
      qsizetype cut = first.lastIndexOf(u' ');
      while (cut > 0 && fm.horizontalAdvance(first.left(cut)) > room) cut = first.lastIndexOf(u' ', cut - 1);
      if (cut > 0) {
        rest = first.mid(cut + 1);
        first = first.left(cut);
      }
    }
    p.setFont(lf);
    p.setPen(kvColor(Kv::secondary));
    const double top = square.bottom() + 6;
    p.drawText(QRectF(10, top, room, fm.height()), Qt::AlignLeft | Qt::AlignTop, fm.elidedText(first, Qt::ElideRight, room));
    if (!rest.isEmpty())
      p.drawText(QRectF(10, top + fm.lineSpacing(), room, fm.height()), Qt::AlignLeft | Qt::AlignTop,
                 fm.elidedText(rest, Qt::ElideRight, room));
  }

public:
  bool wide = true;

private:
  CountTile tile_;
  bool selected_;
  std::function<void()> onTap_;
};

} // namespace

ChildSwitcher::ChildSwitcher(QList<ChildEntry> children, std::optional<QString> activeId,
                             std::function<void(QString)> onChanged, QWidget *parent)
    : QWidget(parent), children_(std::move(children)), activeId_(std::move(activeId)),
      onChanged_(std::move(onChanged)) {
  setObjectName(u"childSwitcher"_s);
  // With one child or none there is nothing to choose: no chips are built and the widget takes no
  // height.
  if (children_.size() < 2) {
    setFixedHeight(0);
    hide();
    return;
  }
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 12);
  auto *scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setProperty("sideways", true); // many children scroll sideways
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setFixedHeight(36);
  scroll->setWidgetResizable(true);
  auto *strip = new QWidget;
  auto *row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  for (const ChildEntry &child : children_) {
    auto *chip = new QPushButton(child.name, strip);
    chip->setObjectName(u"childChip"_s);
    chip->setProperty("childId", child.id);
    chip->setCheckable(true);
    chip->setFont(kvFont(12.5));
    chip->setIconSize({16, 16});
    chip->setFixedHeight(32);
    // The id is captured by copy, as `child` is gone by the time of the click.
    connect(chip, &QPushButton::clicked, this, [this, id = child.id] { choose(id); });
    chips_.append(chip);
    row->addWidget(chip);
  }
  row->addStretch(1);
  // The strip gets its chips and layout before this call, which also makes the scroll area its
  // owner.
  scroll->setWidget(strip);
  outer->addWidget(scroll);
  // The scroll area's 36 plus the bottom margin of 12 set above; keep the three in step.
  setFixedHeight(36 + 12);
  restyle();
}

void ChildSwitcher::choose(const QString &id) {
  if (activeId_ == id) {
    restyle(); // a click on the selected chip must not uncheck it
    return;
  }
  // The new id is stored and shown before anyone is told, so a callback that looks at this widget
  // finds the new state.
  activeId_ = id;
  restyle();
  ActiveChild::set(id);
  if (onChanged_) onChanged_(id);
}

void ChildSwitcher::restyle() {
  for (QPushButton *chip : chips_) {
    // Without an active id, or with one that matches no child, every chip is drawn unselected.
    const bool on = activeId_ && chip->property("childId").toString() == *activeId_;
    chip->setChecked(on);
    chip->setIcon(kvIcon(KvIcon::person, on ? Kv::brand : Kv::muted, 16));
    chip->setStyleSheet(on ? u"QPushButton { background: %1; color: %2; border: 1px solid %2; border-radius: 16px; padding: 0 12px; }"_s
                                 .arg(kvCss(Kv::brandTint), kvCss(Kv::brand))
                           : u"QPushButton { background: white; color: %1; border: 1px solid %2; border-radius: 16px; padding: 0 12px; }"_s
                                 .arg(kvCss(Kv::ink), kvCss(Kv::rim)));
  }
}

CountTiles::CountTiles(QList<CountTile> tiles, std::optional<int> selected, std::function<void(int)> onSelect,
                       QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"countTiles"_s);
  for (int i = 0; i < tiles.size(); ++i) {
    std::function<void()> tap;
    // An empty `onSelect` leaves `tap` empty too, which gives the tile neither hand cursor nor
    // ring.
    if (onSelect) tap = [onSelect, i] { onSelect(i); };
    tiles_.append(new CountTileWidget(tiles[i], selected && *selected == i, tap, this));
  }
  // Moved only after the loop, which still reads `tiles`. The entries are kept for measuring
  // labels at each new width.
  entries_ = std::move(tiles);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Without this flag a layout would not ask heightForWidth(), and wrapped lines would get no
  // room.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int CountTiles::heightForWidth(int width) const {
  if (tiles_.isEmpty()) return 0;
  const int perLine = countTilesPerLine(static_cast<int>(tiles_.size()), width);
  // Rounds up: 5 tiles at 2 per line make 3 lines, which in the wide layout is 3 * 66 + 2 * 8 =
  // 214 px.
  const int lines = static_cast<int>((tiles_.size() + perLine - 1) / perLine);
  const int h = tileHeight(wideTiles(entries_, (width - (perLine - 1) * kTileGap) / static_cast<double>(perLine)));
  return lines * h + (lines - 1) * kTileGap;
}

void CountTiles::resizeEvent(QResizeEvent *) {
  if (tiles_.isEmpty()) return;
  const int perLine = countTilesPerLine(static_cast<int>(tiles_.size()), width());
  const double w = (width() - (perLine - 1) * kTileGap) / static_cast<double>(perLine);
  // one layout for the row, so that the tiles stand as high as each other
  const bool wide = wideTiles(entries_, w);
  for (int i = 0; i < tiles_.size(); ++i) {
    static_cast<CountTileWidget *>(tiles_[i])->wide = wide;
    const int line = i / perLine, col = i % perLine;
    const int x = static_cast<int>(std::round(col * (w + kTileGap)));
    // Rounding both edges, not the width, spreads the odd pixels and keeps the last tile flush. At
    // 401 px with 3 per line the tiles span 0 to 128, 136 to 265 and 273 to 401.
    const int x2 = static_cast<int>(std::round(col * (w + kTileGap) + w));
    tiles_[i]->setGeometry(x, line * (tileHeight(wide) + kTileGap), x2 - x, tileHeight(wide));
    // Setting `wide` alone asks for no repaint, and neither does an unchanged geometry.
    tiles_[i]->update();
  }
}

} // namespace kavrel
