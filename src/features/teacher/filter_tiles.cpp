/*
 * Paints clickable figure tiles and lays them out four or two to a line depending on the width.
 * FilterTiles creates one button per tile, and resizeEvent() picks the column count while
 * heightForWidth() predicts the height for the same rule. The 520 limit, the tile height of 96 and
 * the gaps of 8 must therefore agree between them.
 */
#include "features/teacher/filter_tiles.h"

#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include <QGridLayout>
#include <QPainter>

namespace kavrel::teacher {

using namespace Qt::StringLiterals;

// The tile is copied and has no setter, so a changed value or selection needs a new button.
FilterTileButton::FilterTileButton(const FilterTile &tile, QWidget *parent) : QAbstractButton(parent), tile_(tile) {
  setObjectName(u"filterTile"_s);
  // A click must not toggle anything by itself; the selected look comes from tile_.selected.
  setCheckable(false);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(tile_.label + u": "_s + tile_.value + (tile_.selected ? u", selected"_s : QString()));
  setToolTip(plainToolTip(tile_.label));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(this, &QAbstractButton::clicked, this, [this] {
    // Calling an empty std::function would throw, so a tile without an action simply ignores the
    // click.
    if (tile_.onTap) tile_.onTap();
  });
}

QSize FilterTileButton::sizeHint() const { return {120, 96}; }

void FilterTileButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset leaves room for the outline, up to 1.6 wide, inside the widget.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  paintRoundedBox(p, box, 16, tile_.selected ? Kv::brandTint : Kv::white, tile_.selected ? Kv::brand : Kv::rim,
                  tile_.selected ? 1.6 : 1);
  if (hasFocus()) {
    p.setPen(QPen(kvColor(Kv::brand), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(3, 3, -3, -3), 13, 13);
  }
  kvPaintIcon(p, tile_.iconKey, QRectF(14, 12, 20, 20), kvColor(Kv::brand));
  p.setPen(kvColor(Kv::ink));
  p.setFont(kvFont(20, 700));
  // Icon, value and label stack within the 96 height: 12 to 32, 36 to 64 and 64 to 92. A long
  // value is cut with an ellipsis, while the label wraps.
  const QRectF valueBox(14, 36, width() - 28, 28);
  p.drawText(valueBox, Qt::AlignLeft | Qt::AlignVCenter,
             p.fontMetrics().elidedText(tile_.value, Qt::ElideRight, int(valueBox.width())));
  p.setPen(kvColor(Kv::secondary));
  p.setFont(kvFont(12, 500));
  const QRectF labelBox(14, 64, width() - 28, 28);
  p.drawText(labelBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, tile_.label);
}

FilterTiles::FilterTiles(const QList<FilterTile> &tiles, QWidget *parent) : QWidget(parent) {
  setObjectName(u"filterTiles"_s);
  inner_ = new QWidget(this); // the parent layout asks this widget, not the grid, for its height
  grid_ = new QGridLayout(inner_);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(8);
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred); // the given width decides the columns
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  for (const FilterTile &t : tiles) buttons_ << new FilterTileButton(t, inner_);
  // perLine_ starts at 0, so this first call gets past the early return and fills the grid.
  place(4);
}

void FilterTiles::place(int perLine) {
  // Stops repeated work on each resize, and ends the cycle in which updateGeometry() leads to
  // another resize.
  if (perLine == perLine_) return;
  perLine_ = perLine;
  for (FilterTileButton *b : buttons_) grid_->removeWidget(b);
  // Going from four columns to two, the unused ones must lose their stretch or they would keep
  // taking half the width.
  for (int c = 0; c < 4; ++c) grid_->setColumnStretch(c, c < perLine ? 1 : 0);
  // The fifth tile (i = 4) lands in row 1, column 0 with four to a line, and in row 2, column 0
  // with two.
  for (int i = 0; i < buttons_.size(); ++i) grid_->addWidget(buttons_[i], i / perLine, i % perLine);
  updateGeometry();
}

int FilterTiles::heightForWidth(int width) const {
  const int per = width > 520 ? 4 : 2;
  // Rounds up. Five tiles at width 600 make 2 lines and 2 × 96 + 8 + 8 = 208; at width 400 they
  // make 3 lines and 312.
  const int lines = int((buttons_.size() + per - 1) / per);
  return lines * 96 + std::max(0, lines - 1) * 8 + 8;
}

QSize FilterTiles::sizeHint() const { return {520, heightForWidth(600)}; }

void FilterTiles::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  place(width() > 520 ? 4 : 2);
  // inner_ is in no layout, so it is placed by hand; the 8 left below it is the last 8 that
  // heightForWidth() adds.
  inner_->setGeometry(0, 0, width(), std::max(0, height() - 8));
}

} // namespace kavrel::teacher
