#include "features/common/family_bits.h"

#include "core/session/active_child.h"
#include "core/values/family_format.h"
#include "features/common/kv_theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

namespace kavrel {

namespace {

constexpr int kTileHeight = 66;
constexpr int kTileGap = 8;

class CountTileWidget : public QWidget {
public:
  CountTileWidget(CountTile tile, bool selected, std::function<void()> onTap, QWidget *parent)
      : QWidget(parent), tile_(std::move(tile)), selected_(selected), onTap_(std::move(onTap)) {
    setObjectName(u"countTile"_s);
    setAccessibleName(tile_.label + u": "_s + textOf(tile_.value));
    if (onTap_) setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool ring = selected_ && onTap_;
    const double bw = ring ? 1.6 : 1;
    paintRoundedBox(p, QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 16, Kv::white,
                    ring ? tile_.color : Kv::rim, bw);
    const QRectF square(12, (height() - 34) / 2.0, 34, 34);
    const Argb tint = withAlpha(tile_.color, 0x1A);
    paintRoundedBox(p, square, 10, tint, tint, 0);
    p.drawPixmap(QPointF(square.x() + 8, square.y() + 8), kvPixmap(tile_.icon, tile_.color, 18, devicePixelRatioF()));
    const double left = square.right() + 10;
    const double w = std::max(10.0, width() - left - 10);
    QFont vf = kvHeadFont(Kv::head(18));
    const QString value = textOf(tile_.value);
    const int natural = QFontMetrics(vf).horizontalAdvance(value);
    if (natural > w) vf.setPointSizeF(std::max(8.0, vf.pointSizeF() * w / natural));
    p.setFont(vf);
    p.setPen(kvColor(Kv::head(18).color));
    p.drawText(QRectF(left, height() / 2.0 - 22, w, 24), Qt::AlignLeft | Qt::AlignBottom, value);
    const QFont lf = kvFont(12);
    p.setFont(lf);
    p.setPen(kvColor(Kv::secondary));
    p.drawText(QRectF(left, height() / 2.0 + 2, w, 18), Qt::AlignLeft | Qt::AlignTop,
               QFontMetrics(lf).elidedText(tile_.label, Qt::ElideRight, static_cast<int>(w)));
  }
  void mouseReleaseEvent(QMouseEvent *e) override {
    if (onTap_ && rect().contains(e->position().toPoint())) onTap_();
  }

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
  if (children_.size() < 2) {
    setFixedHeight(0);
    hide();
    return;
  }
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 12);
  auto *scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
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
    connect(chip, &QPushButton::clicked, this, [this, id = child.id] { choose(id); });
    chips_.append(chip);
    row->addWidget(chip);
  }
  row->addStretch(1);
  scroll->setWidget(strip);
  outer->addWidget(scroll);
  setFixedHeight(36 + 12);
  restyle();
}

void ChildSwitcher::choose(const QString &id) {
  if (activeId_ == id) {
    restyle(); // a click on the selected chip must not uncheck it
    return;
  }
  activeId_ = id;
  restyle();
  ActiveChild::set(id);
  if (onChanged_) onChanged_(id);
}

void ChildSwitcher::restyle() {
  for (QPushButton *chip : chips_) {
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
    if (onSelect) tap = [onSelect, i] { onSelect(i); };
    tiles_.append(new CountTileWidget(tiles[i], selected && *selected == i, tap, this));
  }
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int CountTiles::heightForWidth(int width) const {
  if (tiles_.isEmpty()) return 0;
  const int perLine = countTilesPerLine(static_cast<int>(tiles_.size()), width);
  const int lines = static_cast<int>((tiles_.size() + perLine - 1) / perLine);
  return lines * kTileHeight + (lines - 1) * kTileGap;
}

void CountTiles::resizeEvent(QResizeEvent *) {
  if (tiles_.isEmpty()) return;
  const int perLine = countTilesPerLine(static_cast<int>(tiles_.size()), width());
  const double w = (width() - (perLine - 1) * kTileGap) / static_cast<double>(perLine);
  for (int i = 0; i < tiles_.size(); ++i) {
    const int line = i / perLine, col = i % perLine;
    const int x = static_cast<int>(std::round(col * (w + kTileGap)));
    const int x2 = static_cast<int>(std::round(col * (w + kTileGap) + w));
    tiles_[i]->setGeometry(x, line * (kTileHeight + kTileGap), x2 - x, kTileHeight);
  }
}

} // namespace kavrel
