/*
 * Draws the hub's tiles and lays them out in a grid, along with the small badge and caption used
 * around them. A tile has no child labels: labelFont() picks the size, shownLines() breaks the
 * name with that font, and iconSquare() centres the icon and those lines as one block. Painting,
 * the tooltip and the unread badge all ask these same functions, so they agree at any width.
 * TileGrid places its tiles by hand, and heightForWidth() and resizeEvent() must use the same
 * formula.
 */
#include "features/shell/hub_widgets.h"

#include "core/values/kv.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/messages_unread.h"
#include "features/common/plain_text.h"
#include "features/shell/hub_model.h"

#include <QPainter>
#include <algorithm>
#include <QTextLayout>
#include <cmath>

namespace kavrel {

namespace {
// The 22 px icon sits in the middle of the 44 px square, 11 px from each side; `pad` is the least
// space kept at the tile's edges.
constexpr int square = 44;
constexpr int glyph = 22;
constexpr int pad = 6;

QFont tileFont() { return kvFont(12.5, 600); }

Argb tierColour(ModuleTier t) {
  switch (t) {
  case ModuleTier::native: return Kv::brand;
  case ModuleTier::portal: return opaque(0x7C3AED);
  case ModuleTier::platform: return opaque(0x059669);
  case ModuleTier::soon: return opaque(0xD97706);
  }
  // Reached only by a value outside the enum; the switch has no default, so compilers can warn
  // when a new tier is left out.
  return Kv::brand;
}
} // namespace

HubTile::HubTile(HubTileArgs args, QWidget *parent) : QAbstractButton(parent), args_(std::move(args)) {
  setObjectName(u"hubTile"_s);
  // the name is never set as button text: an "&" in it stays a character, not a shortcut
  setAccessibleName(args_.label);
  setProperty("label", args_.label);
  setProperty("iconKey", args_.icon);
  setProperty("dimmed", args_.dimmed);
  setProperty("unread", args_.unread);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFont(tileFont());
  if (args_.onTap) connect(this, &QAbstractButton::clicked, this, [this] { args_.onTap(); });
  // The badge gets a function instead of a rectangle, because the square moves when the tile's
  // size or the number of lines changes.
  if (args_.unread) new UnreadBadge(this, false, [this] { return iconSquare(); });
}

// A word wider than the line is set smaller, down to 10.5 points, before it is broken over the
// two lines; the whole name is then read, and only what two lines cannot hold is cut.
QFont HubTile::labelFont() const {
  // At least 1, so a tile that has not been laid out yet does not measure against a negative
  // width.
  const double width = std::max(1, this->width() - 2 * pad);
  const QStringList words = args_.label.split(u' ', Qt::SkipEmptyParts);
  const auto fits = [&](const QFont &font) {
    const QFontMetricsF fm(font);
    return std::all_of(words.begin(), words.end(), [&](const QString &w) { return fm.horizontalAdvance(w) <= width; });
  };
  QFont font = tileFont();
  // Tries 12, 11.5, 11 and 10.5 after the starting 12.5 and stops at the first size where each
  // word fits. When none does, 10.5 is kept and shownLines() breaks the word.
  for (double size = 12; !fits(font) && size >= 10.5; size -= 0.5) font = kvFont(size, 600);
  return font;
}

QRect HubTile::iconSquare() const {
  const QFontMetricsF fm(labelFont());
  // The block is the square, a gap of 8 and the lines. In a tile 120 high with lines of 16, two
  // lines make 44 + 8 + 32 = 84, so the square starts at 18; with one line it starts at 26. In a
  // low tile it never rises above `pad`.
  const double block = square + 8 + fm.height() * shownLines().size();
  const double top = std::max(double(pad), (height() - block) / 2);
  return QRectF((width() - square) / 2.0, top, square, square).toRect();
}

QStringList HubTile::shownLines() const {
  const QFont font = labelFont();
  const QFontMetricsF fm(font);
  const double width = std::max(1, this->width() - 2 * pad);
  QTextLayout layout(args_.label, font);
  QTextOption option(Qt::AlignHCenter);
  // Breaks between words where it can, and inside a word only when that word alone is wider than
  // the line.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    if (lines.size() == 1) {
      // the second line takes the rest, cut with an ellipsis
      const QString rest = args_.label.mid(line.textStart()).trimmed();
      lines << fm.elidedText(rest, Qt::ElideRight, width);
      break;
    }
    lines << fm.elidedText(args_.label.mid(line.textStart(), line.textLength()).trimmed(), Qt::ElideRight, width);
  }
  layout.endLayout();
  return lines;
}

void HubTile::resizeEvent(QResizeEvent *e) {
  QAbstractButton::resizeEvent(e);
  // a word broken over the lines still reads whole: only a cut name needs its tooltip
  const QStringList lines = shownLines();
  // A name that itself ends in an ellipsis would look cut even when shown whole, so it is left
  // out.
  const bool cut = !lines.isEmpty() && lines.back().endsWith(u'…') && !args_.label.trimmed().endsWith(u'…');
  setToolTip(plainToolTip(cut ? args_.label : QString()));
  update();
}

void HubTile::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (args_.dimmed) p.setOpacity(0.5); // still tappable
  // Moved in by half a pixel, so a 1 px border falls on whole pixels instead of being smeared over
  // two.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  paintRoundedBox(p, box, 16, underMouse() ? Kv::page : Kv::white, hasFocus() ? Kv::brand : Kv::rim,
                  hasFocus() ? 1.5 : 1);
  const QFont font = labelFont();
  const QFontMetricsF fm(font);
  const QStringList lines = shownLines();
  const QRectF sq(iconSquare());
  paintRoundedBox(p, sq, 12, Kv::brandTint, Kv::brandTint, 0);
  kvPaintIcon(p, args_.icon, QRectF(sq.center() - QPointF(glyph / 2.0, glyph / 2.0), QSizeF(glyph, glyph)),
              kvColor(Kv::brand));
  p.setFont(font);
  p.setPen(kvColor(Kv::ink));
  // The same gap of 8 that iconSquare() counts in its block; change one and the text is no longer
  // centred with the icon.
  double y = sq.bottom() + 8;
  for (const QString &line : lines) {
    p.drawText(QRectF(pad, y, width() - 2 * pad, fm.height()), Qt::AlignHCenter | Qt::AlignTop, line);
    y += fm.height();
  }
}

TileGrid::TileGrid(const std::vector<HubTileArgs> &tiles, QWidget *parent) : QWidget(parent) {
  setObjectName(u"tileGrid"_s);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  for (const HubTileArgs &t : tiles) tiles_ << new HubTile(t, this);
}

// n columns hold n tiles and n - 1 gaps: the fewest for which a tile stays within maxTile
int TileGrid::columnsFor(int width) { return std::max(1, int(std::ceil(double(width + gap) / (maxTile + gap)))); }

namespace {
double tileWidth(int width, int columns) { return (width - TileGrid::gap * (columns - 1)) / double(columns); }
} // namespace

int TileGrid::heightForWidth(int width) const {
  if (tiles_.isEmpty()) return 0;
  const int cols = columnsFor(width);
  // Rounds up: 9 tiles in 4 columns need (9 + 3) / 4 = 3 rows.
  const int rows = int((tiles_.size() + cols - 1) / cols);
  // Tiles are slightly taller than wide: 98 wide gives 100 high.
  const double h = tileWidth(width, cols) / 0.98;
  return int(std::ceil(rows * h + (rows - 1) * gap));
}

QSize TileGrid::sizeHint() const {
  // Exactly four tiles of full width with their gaps, for which columnsFor() gives 4.
  const int w = 4 * maxTile + 3 * gap;
  return {w, heightForWidth(w)};
}

void TileGrid::resizeEvent(QResizeEvent *) {
  const int cols = columns();
  const double w = tileWidth(width(), cols);
  const double h = w / 0.98;
  for (qsizetype i = 0; i < tiles_.size(); ++i) {
    const int row = int(i / cols);
    const int col = int(i % cols);
    // Each place is worked out from the fractional size and rounded only here, so rounding errors
    // do not add up along a row.
    tiles_[i]->setGeometry(QRectF(col * (w + gap), row * (h + gap), w, h).toRect());
  }
}

// Made without a parent, as is the caption below: the caller has to place it in a layout or give
// it one. Text and background share the tier's colour, the background with a low alpha.
KvChip *tierBadge(ModuleTier t) {
  const Argb c = tierColour(t);
  auto *b = new KvChip(tierLabel(t), KvToneColors{withAlpha(c, 26), c});
  b->setObjectName(u"tierBadge"_s);
  b->setType(7.5, 700); // the 10 px of the hub's small print
  b->setCornerRadius(8);
  return b;
}

// The first caption has no space above it; later ones get 8 px to set them off from the tiles
// before.
QLabel *hubCaption(const QString &text, bool first) {
  auto *c = new QLabel(text.toUpper());
  c->setObjectName(u"hubCaption"_s);
  c->setTextFormat(Qt::PlainText);
  c->setStyleSheet(u"color: %1; font-size: 11px; font-weight: 700; letter-spacing: 0.8px; margin-top: %2px;"_s
                       .arg(kvColor(Kv::muted).name())
                       .arg(first ? 0 : 8));
  return c;
}

} // namespace kavrel
