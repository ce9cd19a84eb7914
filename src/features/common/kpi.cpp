/*
 * Draws figure tiles and arranges them in a grid whose height follows from its width. KpiRow puts
 * its tiles into a KpiLayout, which measures and places them with the same function. The size a
 * tile receives then triggers its resizeEvent(), where fitFigure() adapts the figure to the new
 * width.
 */
#include "features/common/kpi.h"

#include "core/values/kv_rules.h"
#include "features/common/kv_theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel {

KpiTile::KpiTile(const QString &label, const QString &value, std::optional<KvIcon> icon, Argb color,
                 QWidget *parent)
    : QWidget(parent), fullValue_(value) {
  setObjectName(u"kpiTile"_s);
  setAccessibleName(label + u": "_s + value);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(12, 12, 12, 12);
  box->setSpacing(0);
  if (icon) {
    auto *glyph = new QLabel(this);
    glyph->setPixmap(kvPixmap(*icon, color, 18, devicePixelRatioF()));
    box->addWidget(glyph);
    box->addSpacing(6);
  }
  value_ = new QLabel(value, this);
  value_->setObjectName(u"kpiValue"_s);
  value_->setTextFormat(Qt::PlainText);
  applyHead(value_, Kv::head(19));
  // Without this the label would insist on the full width of its text, and the tile could not
  // become narrow enough for fitFigure() to matter.
  value_->setMinimumWidth(1);
  box->addWidget(value_);
  label_ = new QLabel(label, this);
  label_->setObjectName(u"kpiLabel"_s);
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  label_->setFont(kvFont(11.5));
  setTextColor(label_, Kv::muted);
  // at most two lines
  label_->setMaximumHeight(QFontMetrics(label_->font()).lineSpacing() * 2);
  box->addWidget(label_);
  box->addStretch(1);
}

void fitFigure(QLabel *label, const QFont &base, const QString &full, int room) {
  // a long figure ("₹3,21,82,000") takes a smaller type before it is cut with "…", since its
  // last digits are what tell two tiles apart
  QFont font = base;
  for (const double scale : {1.0, 0.88, 0.76, 0.66}) {
    font = base;
    // A QFont is sized in pixels or in points, and pixelSize() is -1 for the latter. A base of 19
    // pixels is tried at 19, 17, 14 and 13; if none fits, the last stays and the text is cut.
    if (base.pixelSize() > 0) font.setPixelSize(int(std::lround(base.pixelSize() * scale)));
    else font.setPointSizeF(base.pointSizeF() * scale);
    if (QFontMetrics(font).horizontalAdvance(full) <= room) break;
  }
  if (label->font() != font) label->setFont(font);
  label->setText(QFontMetrics(font).elidedText(full, Qt::ElideRight, room));
}

void KpiTile::resizeEvent(QResizeEvent *) {
  // Kept from the first resize, before any shrinking. Scaling the current font instead would make
  // it smaller with every resize and never let it grow back. fullValue_ does the same for a text
  // that has been cut.
  if (!baseFont_) baseFont_ = value_->font();
  fitFigure(value_, *baseFont_, fullValue_, std::max(0, width() - 24));
}

void KpiTile::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintRoundedBox(p, rect(), 18, Kv::white, Kv::rim);
}

KpiLayout::~KpiLayout() {
  // A QLayout does not delete its items itself, so the class that stores them must.
  while (!items_.isEmpty())
    delete items_.takeFirst();
}

// With apply false it only measures, which is how heightForWidth() uses it; both uses must share
// the same sums or the row's height would not match its tiles.
int KpiLayout::place(const QRect &r, bool apply) const {
  if (items_.isEmpty()) return 0;
  const int perLine = kpiTilesPerLine(r.width());
  const double cell = kpiTileWidth(r.width());
  int y = r.y(), total = 0;
  for (int start = 0; start < items_.size(); start += perLine) {
    int lineHeight = 0;
    const int end = std::min<int>(start + perLine, static_cast<int>(items_.size()));
    for (int i = start; i < end; ++i) {
      const int w = static_cast<int>(std::floor(cell));
      const int h =
          items_[i]->hasHeightForWidth() ? items_[i]->heightForWidth(w) : items_[i]->sizeHint().height();
      lineHeight = std::max(lineHeight, h);
    }
    for (int i = start; apply && i < end; ++i) {
      const int col = i - start;
      // The position comes from the unrounded cell, so fractions do not add up along the line.
      // With a cell of 96.5, the columns start at 0, 105 and 209 and are 96 wide.
      const int x = r.x() + static_cast<int>(std::round(col * (cell + 8)));
      items_[i]->setGeometry(QRect(x, y, static_cast<int>(std::floor(cell)), lineHeight));
    }
    y += lineHeight + 8;
    // The gap counts only before a further line: lines of 60 and 50 give 60 + 58 = 118, with
    // nothing after the last.
    total += lineHeight + (start > 0 ? 8 : 0);
  }
  return total;
}

void KpiLayout::setGeometry(const QRect &r) {
  QLayout::setGeometry(r);
  place(r, true);
}

// Asks for two of the widest item side by side with the gap between them.
QSize KpiLayout::sizeHint() const {
  int w = 0;
  for (QLayoutItem *item : items_)
    w = std::max(w, item->sizeHint().width());
  return {w * 2 + 8, heightForWidth(w * 2 + 8)};
}

// Lets the row become narrower than its tiles would ask for.
QSize KpiLayout::minimumSize() const { return {0, 0}; }

KpiRow::KpiRow(const QList<QWidget *> &tiles, QWidget *parent) : QWidget(parent) {
  setObjectName(u"kpiRow"_s);
  auto *layout = new KpiLayout(this);
  for (QWidget *t : tiles)
    layout->addWidget(t);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

} // namespace kavrel
