/*
 * Paints ledger entries as rounded tiles in a list that is as tall as all its tiles, leaving the
 * scrolling to the page around it. place() works out the rectangles of one tile, and both
 * measuring and painting go through it, so text wraps alike in both at the same width. refit()
 * adds up the tile heights, fixes the list's height and remembers the width it did this for. It
 * runs again when the width changes or when the model is reset or gains or loses rows.
 */
#include "features/finance_ledger/book_tile_list.h"

#include "features/common/kv_theme.h"
#include "features/finance_ledger/ledger_common.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace kavrel::finance_ledger {

namespace {

constexpr int pad = 14;
constexpr int outer = 4; // above and below each tile
constexpr int tagH = 22;
constexpr int rightGap = 12;

QFont whenFont() { return kvFont(13, 500); }
QFont tagFont() { return kvFont(11, 600); }
QFont titleFont() { return kvFont(14, 600); }
QFont lineFont() { return kvFont(13); }
QFont noteFont(bool italic) {
  QFont f = kvFont(12);
  f.setItalic(italic);
  return f;
}
// Amounts are right-aligned so they line up at their last digit.
QFont amountFont() { return kvFont(13, 500); }
QFont balanceFont() { return kvFont(12, 700); }

QString tagText(const BookTile &t) {
  const QString label = voucherTypeLabel(t.voucherType);
  // A voucher type without a label is shown as received.
  return label.isEmpty() ? t.voucherType : label;
}

int wrappedHeight(const QFont &font, int width, const QString &text) {
  if (text.isEmpty()) return 0;
  // The very tall rectangle leaves the text free to wrap, so the result is its full height. The
  // floor of 20 keeps the width positive in a narrow tile.
  return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(20, width), 100000), Qt::TextWordWrap, text).height();
}

// The rectangles use the coordinates of the rectangle given to place(). lines and right follow the
// order of the tile's own lists, and paint() pairs them by index. Parts without text keep an empty
// rectangle.
struct Placed {
  int rightW = 0;
  QRect when, tag, title, note;
  std::vector<std::pair<QRect, QRect>> lines; // left text, right amount
  std::vector<QRect> right;
  QRect balance;
  int height = 0;
};

// Only the position and width of r are used, so tileHeight() can pass a height of 0.
Placed place(const BookTile &t, const QRect &r) {
  Placed p;
  const QRect box = r.adjusted(0, outer, 0, -outer);
  const int x0 = box.left() + pad;
  const int width = std::max(60, box.width() - 2 * pad);
  const QFontMetrics af(amountFont()), bf(balanceFont()), wf(whenFont()), tf(tagFont()), lf(lineFont());
  for (const QString &a : t.right) p.rightW = std::max(p.rightW, af.horizontalAdvance(a) + 2);
  if (!t.rightBold.isEmpty()) p.rightW = std::max(p.rightW, bf.horizontalAdvance(t.rightBold) + 2);
  // The right column takes at most half the width; longer amounts are cut with an ellipsis when
  // drawn.
  p.rightW = std::min(p.rightW, width / 2);
  // For a tile 400 wide, width is 372; a right column of 82 leaves 372 - 82 - 12 = 278 for the
  // text. Without amounts the text gets all 372.
  const int leftW = p.rightW ? width - p.rightW - rightGap : width;
  int y = box.top() + pad;
  // The date and number, and the voucher tag beside them or on the next line.
  const int whenW = std::min(wf.horizontalAdvance(t.when), leftW);
  const int tagW = std::min(tf.horizontalAdvance(tagText(t)) + 16, leftW);
  p.when = QRect(x0, y, whenW, std::max(wf.height(), tagH));
  // With leftW 278 and a tag of 90, a date part of 150 needs 248 and keeps the tag beside it; one
  // of 190 needs 288 and sends the tag below.
  if (whenW + 8 + tagW <= leftW) {
    p.tag = QRect(x0 + whenW + 8, y + (p.when.height() - tagH) / 2, tagW, tagH);
    y += p.when.height();
  } else {
    y += p.when.height() + 4;
    p.tag = QRect(x0, y, tagW, tagH);
    y += tagH;
  }
  if (!t.title.isEmpty()) {
    y += 4;
    const int h = wrappedHeight(titleFont(), leftW, t.title);
    p.title = QRect(x0, y, leftW, h);
    y += h;
  }
  for (const BookLineText &l : t.lines) {
    y += 4;
    const int aw = std::min(af.horizontalAdvance(l.right) + 2, width / 2);
    // A line shares the tile's full width with its own amount. With width 372, indent 16 and an
    // amount of 72, the text gets 372 - 16 - 72 - 12 = 272.
    const int lw = std::max(20, width - l.indent - aw - rightGap);
    // At least one row high, so the amount has room even when the left text is empty.
    const int h = std::max(wrappedHeight(lineFont(), lw, l.left), lf.height());
    p.lines.emplace_back(QRect(x0 + l.indent, y, lw, h), QRect(x0 + width - aw, y, aw, lf.height()));
    y += h;
  }
  if (!t.note.isEmpty()) {
    y += 4;
    const int h = wrappedHeight(noteFont(t.noteItalic), leftW, t.note);
    p.note = QRect(x0, y, leftW, h);
    y += h;
  }
  // The right column: amounts, then the balance.
  int ry = box.top() + pad;
  const int rx = x0 + width - p.rightW;
  for (std::size_t i = 0; i < std::size_t(t.right.size()); ++i) {
    p.right.emplace_back(rx, ry, p.rightW, af.height());
    ry += af.height() + 2;
  }
  if (!t.rightBold.isEmpty()) {
    p.balance = QRect(rx, ry + 2, p.rightW, bf.height());
    ry += bf.height() + 2;
  }
  // The taller column decides. Taking off r.top() makes the height independent of where the tile
  // lies, and the outer margin is counted above and below.
  p.height = std::max(y, ry) + pad + outer - r.top();
  return p;
}

void drawLine(QPainter &p, const QRect &r, const QString &text, const QFont &font, Argb colour, int align) {
  p.setFont(font);
  p.setPen(kvColor(colour));
  const QFontMetrics fm(font);
  p.drawText(r, align, fm.horizontalAdvance(text) > r.width() ? fm.elidedText(text, Qt::ElideRight, r.width()) : text);
}

void drawWrapped(QPainter &p, const QRect &r, const QString &text, const QFont &font, Argb colour) {
  p.setFont(font);
  p.setPen(kvColor(colour));
  p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

BookTile tileOf(const QModelIndex &index) { return index.data(bookTileRole).value<BookTile>(); }

class TileDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    auto *view = qobject_cast<const QListView *>(parent());
    // Uses the same floor of 200 as refit(). Without a frame or scroll bars the viewport is as
    // wide as the list, so both measure at one width.
    const int w = std::max(200, view ? view->viewport()->width() : option.rect.width());
    return {w, BookTileList::tileHeight(tileOf(index), w)};
  }

  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const BookTile t = tileOf(index);
    const Placed at = place(t, option.rect);
    // The view paints its items with one painter, so the font, pen and hints set here must be
    // undone.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool focused = option.state & QStyle::State_HasFocus;
    paintRoundedBox(*p, option.rect.adjusted(0, outer, 0, -outer), 16, Kv::white, focused ? Kv::brand : Kv::rim,
                    focused ? 2 : 1);
    drawLine(*p, at.when, t.when, whenFont(), Kv::ink, Qt::AlignLeft | Qt::AlignVCenter);
    const ToneColours tone = toneColours(voucherTone(t.voucherType));
    paintRoundedBox(*p, at.tag, 6, tone.fill, tone.fill, 0);
    // The inset of 8 on each side is the 16 that place() added to the tag's width.
    drawLine(*p, at.tag.adjusted(8, 0, -8, 0), tagText(t), tagFont(), tone.text, Qt::AlignCenter);
    if (!t.title.isEmpty()) drawWrapped(*p, at.title, t.title, titleFont(), Kv::ink);
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
      drawWrapped(*p, at.lines[i].first, t.lines[i].left, lineFont(), Kv::ink);
      drawLine(*p, at.lines[i].second, t.lines[i].right, amountFont(), Kv::ink, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (!t.note.isEmpty()) drawWrapped(*p, at.note, t.note, noteFont(t.noteItalic), Kv::muted);
    for (std::size_t i = 0; i < at.right.size(); ++i)
      drawLine(*p, at.right[i], t.right[qsizetype(i)], amountFont(), Kv::ink, Qt::AlignRight | Qt::AlignVCenter);
    if (!t.rightBold.isEmpty())
      drawLine(*p, at.balance, t.rightBold, balanceFont(), Kv::ink, Qt::AlignRight | Qt::AlignVCenter);
    p->restore();
  }
};

} // namespace

int BookTileList::tileHeight(const BookTile &tile, int width) { return place(tile, QRect(0, 0, width, 0)).height; }

BookTileList::BookTileList(QAbstractItemModel *model, QWidget *parent) : QListView(parent) {
  setObjectName(u"bookTiles"_s);
  setModel(model);
  setItemDelegate(new TileDelegate(this));
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionMode(QAbstractItemView::NoSelection);
  setResizeMode(QListView::Adjust);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(u"QListView { background: transparent; }"_s);
  auto again = [this] {
    // No real width equals -1, so refit() measures again although the width has not changed.
    fittedWidth_ = -1;
    refit();
  };
  connect(model, &QAbstractItemModel::modelReset, this, again);
  connect(model, &QAbstractItemModel::rowsInserted, this, again);
  connect(model, &QAbstractItemModel::rowsRemoved, this, again);
  refit();
}

QSize BookTileList::sizeHint() const { return {QListView::sizeHint().width(), height_}; }

void BookTileList::resizeEvent(QResizeEvent *e) {
  QListView::resizeEvent(e);
  // refit() changes the height itself, which brings another resize event; reacting to width alone
  // keeps that from repeating the work.
  if (e->size().width() != e->oldSize().width()) refit();
}

// The list takes the height of all its tiles at its width, so the page scrolls it.
void BookTileList::refit() {
  const int w = std::max(200, width());
  if (w == fittedWidth_) return;
  fittedWidth_ = w;
  int h = 0;
  const int rows = model() ? model()->rowCount() : 0;
  for (int i = 0; i < rows; ++i) h += tileHeight(tileOf(model()->index(i, 0)), w);
  // Kept for sizeHint(), which the layout asks again after updateGeometry().
  height_ = h;
  setFixedHeight(h);
  updateGeometry();
}

} // namespace kavrel::finance_ledger
