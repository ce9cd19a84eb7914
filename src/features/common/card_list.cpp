/*
 * Shows rows as rounded cards that are painted by a delegate rather than built from widgets. The
 * model keeps only a count and a build function; the delegate fetches a row's CardData through
 * cardDataRole whenever it measures, paints, hit-tests or explains a card. All of these, and
 * buttonRects, take their geometry from place(), so what is drawn and what reacts to the mouse
 * stay in step. Clicks, keys and trigger() all end in the view's action signal, with the row and
 * either a button's key or "open".
 */
#include "features/common/card_list.h"

#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace kavrel {

// Joins the texts into one sentence-like string for screen readers: title "Maths", pill "Due" and
// line "Room 4" give "Maths. Due. Room 4". Button labels are left out.
QString CardData::spoken() const {
  QStringList parts{title};
  if (!pill.isEmpty()) parts << pill;
  parts << lines << mutedLines;
  for (const CardChip &c : chips) parts << c.text;
  return parts.join(u". "_s);
}

// Stores the function without calling it. Rows are built afresh at every request and nothing is
// cached, so whatever `build` captures must stay valid until the next reset, and it should be
// cheap.
void CardModel::reset(int count, Build build) {
  beginResetModel();
  count_ = count;
  build_ = std::move(build);
  endResetModel();
}

QVariant CardModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= count_ || !build_) return {};
  if (role == cardDataRole) return QVariant::fromValue(build_(index.row()));
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return build_(index.row()).spoken();
  return {};
}

namespace {

constexpr int pad = 14;
constexpr int gap = 6;
constexpr int outer = 5; // above and below each card
constexpr int chipH = 24;
constexpr int buttonH = 34;

QFont titleFont() { return kvFont(15, 700); }
QFont lineFont() { return kvFont(13); }
QFont mutedFont() { return kvFont(12); }
QFont pillFont() { return kvFont(11, 700); }
QFont buttonFont() { return kvFont(13, 600); }

// A title that does not fit takes a second line, broken between words; only what is left past
// that ends in "…". A narrow window so keeps a long heading readable.
QStringList titleLines(const QString &text, const QFont &font, int width) {
  const QFontMetrics fm(font);
  if (fm.horizontalAdvance(text) <= width) return {text};
  int cut = -1;
  // Remembers the last space whose left part still fits. With room for "Annual sports" but not
  // "Annual sports day", the cut falls after "sports" and the rest goes to the second line.
  for (int i = text.indexOf(u' '); i > 0; i = text.indexOf(u' ', i + 1)) {
    if (fm.horizontalAdvance(text.left(i)) > width) break;
    cut = i;
  }
  // Not even the first word fits, so breaking at a space would not help: one shortened line.
  if (cut < 0) return {fm.elidedText(text, Qt::ElideRight, width)};
  return {text.left(cut), fm.elidedText(text.mid(cut + 1), Qt::ElideRight, width)};
}

// Where each part of a card lies, in the coordinates of the rectangle given to place(). The lists
// run parallel to those of CardData, so index i means the same item in both. `height` is the whole
// row's, outer margins included.
struct Placed {
  QRect title, pill;
  QStringList titleLines;
  QList<QRect> lines, muted, chips, buttons;
  int height = 0;
};

int buttonWidth(const CardButton &b, const QFontMetrics &fm) {
  return b.kind == CardButton::icon ? buttonH : fm.horizontalAdvance(b.label) + 28;
}

// Lays items of the given widths into lines from (x, y) within `width`; gives the rectangles and
// moves y below them.
QList<QRect> flow(const QList<int> &widths, int h, int x0, int width, int &y) {
  QList<QRect> out;
  int x = x0;
  for (int w : widths) {
    w = std::min(w, width);
    // An item wraps only when something already stands on its line, so a full-width item never
    // leaves an empty line before it. In width 200, items of 90, 90 and 60 start at 0, 96 and,
    // since 192 + 60 passes 200, at 0 on the next line.
    if (x > x0 && x + w > x0 + width) {
      x = x0;
      y += h + gap;
    }
    out << QRect(x, y, w, h);
    x += w + gap;
  }
  if (!widths.isEmpty()) y += h;
  return out;
}

// The one source of card geometry. It reads only the left, top and width of `r`, never its height,
// so sizeHint can call it before the height is known. Any new part of a card must be added here as
// well as in paint().
Placed place(const CardData &c, const QRect &r) {
  Placed p;
  const QRect box = r.adjusted(0, outer, 0, -outer);
  const int x0 = box.left() + pad;
  const int width = std::max(40, box.width() - 2 * pad);
  int y = box.top() + pad;
  const QFontMetrics tf(titleFont()), lf(lineFont()), mf(mutedFont()), pf(pillFont()), bf(buttonFont());
  int pillW = 0;
  if (!c.pill.isEmpty()) {
    // A long pill takes at most half the width so the title keeps room. At width 300 a pill text
    // of 60 gives a pill of 84 and leaves the title 300 - 84 - 8 = 208.
    pillW = std::min(pf.horizontalAdvance(c.pill) + 24, width / 2);
    p.pill = QRect(x0 + width - pillW, y + (tf.height() - 22) / 2, pillW, 22);
  }
  const int titleW = width - (pillW ? pillW + 8 : 0);
  p.titleLines = titleLines(c.title, titleFont(), titleW);
  p.title = QRect(x0, y, titleW, tf.height() * int(p.titleLines.size()));
  // The pill is 22 high, so a shorter title still pushes the lines below it.
  y += std::max(p.title.height(), 22);
  for (int i = 0; i < c.lines.size(); ++i) {
    y += 4;
    p.lines << QRect(x0, y, width, lf.height());
    y += lf.height();
  }
  for (int i = 0; i < c.mutedLines.size(); ++i) {
    y += 3;
    p.muted << QRect(x0, y, width, mf.height());
    y += mf.height();
  }
  if (!c.chips.isEmpty()) {
    y += gap + 2;
    QList<int> widths;
    for (const CardChip &chip : c.chips) widths << mf.horizontalAdvance(chip.text) + 20;
    p.chips = flow(widths, chipH, x0, width, y);
  }
  if (!c.buttons.isEmpty()) {
    y += gap + 4;
    QList<int> widths;
    for (const CardButton &b : c.buttons) widths << buttonWidth(b, bf);
    p.buttons = flow(widths, buttonH, x0, width, y);
  }
  y += pad;
  // `y` already counts the upper margin; this adds the lower one. A card with just a title 20 high
  // comes to 5 + 14 + 22 + 14 + 5 = 60.
  p.height = y - r.top() + outer;
  return p;
}

// Each call runs the model's build function again, so callers fetch the card once and keep it.
CardData cardOf(const QModelIndex &index) { return index.data(cardDataRole).value<CardData>(); }

void drawElided(QPainter &p, const QRect &r, const QString &text, const QFont &font, Argb color) {
  p.setFont(font);
  p.setPen(kvColor(color));
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(text, Qt::ElideRight, r.width()));
}

bool elided(const QString &text, const QFont &font, int width) { return QFontMetrics(font).horizontalAdvance(text) > width; }

// Its parent must be the view: sizeHint takes the width from it, and clicks are sent through its
// signal.
class CardDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    auto *view = qobject_cast<const QListView *>(parent());
    const int w = std::max(200, view ? view->viewport()->width() : option.rect.width());
    return {w, place(cardOf(index), QRect(0, 0, w, 0)).height};
  }

  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const CardData c = cardOf(index);
    const Placed at = place(c, option.rect);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect box = option.rect.adjusted(0, outer, 0, -outer);
    const bool focused = option.state & QStyle::State_HasFocus;
    paintRoundedBox(*p, box, 16, Kv::white, focused ? Kv::brand : Kv::rim, focused ? 2 : 1);
    for (int i = 0; i < at.titleLines.size(); ++i) {
      const int h = at.title.height() / int(at.titleLines.size());
      drawElided(*p, QRect(at.title.left(), at.title.top() + i * h, at.title.width(), h), at.titleLines[i], titleFont(), Kv::ink);
    }
    if (!c.pill.isEmpty()) {
      // Explicit colours on the card win over its tone.
      const KvToneColors tone = c.pillColors.value_or(Kv::tone(c.pillTone));
      paintRoundedBox(*p, at.pill, 11, tone.background, tone.background, 0);
      drawElided(*p, at.pill.adjusted(9, 0, -9, 0), c.pill, pillFont(), tone.text);
    }
    for (int i = 0; i < c.lines.size(); ++i) drawElided(*p, at.lines[i], c.lines[i], lineFont(), c.lineColor.value_or(Kv::ink));
    for (int i = 0; i < c.mutedLines.size(); ++i) drawElided(*p, at.muted[i], c.mutedLines[i], mutedFont(), Kv::muted);
    for (int i = 0; i < c.chips.size(); ++i) {
      const KvToneColors tone = Kv::tone(c.chips[i].tone);
      paintRoundedBox(*p, at.chips[i], 12, tone.background, tone.background, 0);
      // A chip is its text plus 20 wide and the insets take 16, so the text is shortened only when
      // flow() had to cut the chip to the card's width. helpEvent uses the same insets.
      drawElided(*p, at.chips[i].adjusted(10, 0, -6, 0), c.chips[i].text, mutedFont(), tone.text);
    }
    for (int i = 0; i < c.buttons.size(); ++i) {
      const CardButton &b = c.buttons[i];
      const QRect r = at.buttons[i];
      // Being disabled outweighs the kind: the label or icon turns muted even on a filled button.
      const Argb ink = b.enabled ? (b.kind == CardButton::filled ? Kv::white : Kv::brand) : Kv::muted;
      if (b.kind == CardButton::filled)
        paintRoundedBox(*p, r, 12, b.enabled ? Kv::brand : Kv::neutralFill, b.enabled ? Kv::brand : Kv::neutralFill, 0);
      else if (b.kind == CardButton::outlined)
        paintRoundedBox(*p, r, 12, Kv::white, b.enabled ? Kv::outlineBorder : Kv::rim);
      if (b.kind == CardButton::icon) {
        kvPaintIcon(*p, b.iconKey, QRectF(r).adjusted(7, 7, -7, -7), kvColor(ink));
      } else {
        p->setFont(buttonFont());
        p->setPen(kvColor(ink));
        p->drawText(r, Qt::AlignCenter, QFontMetrics(buttonFont()).elidedText(b.label, Qt::ElideRight, r.width() - 8));
      }
    }
    p->restore();
  }

  bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override {
    // Only the release acts; other events return false so the view goes on handling them.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto *me = static_cast<QMouseEvent *>(event);
    if (me->button() != Qt::LeftButton) return false;
    const CardData c = cardOf(index);
    const Placed at = place(c, option.rect);
    const QPoint pos = me->position().toPoint();
    // The strips above and below the box belong to the row but not to the card, so a click there
    // does nothing.
    if (!option.rect.adjusted(0, outer, 0, -outer).contains(pos)) return false;
    auto *view = qobject_cast<CardListView *>(parent());
    for (int i = 0; i < c.buttons.size(); ++i)
      if (at.buttons[i].contains(pos)) {
        // A disabled button still swallows the click; otherwise pressing it would open the card.
        if (c.buttons[i].enabled && view) Q_EMIT view->action(index.row(), c.buttons[i].key);
        return true;
      }
    if (view) Q_EMIT view->action(index.row(), u"open"_s);
    return true;
  }

  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override {
    const CardData c = cardOf(index);
    const Placed at = place(c, option.rect);
    const QPoint pos = event->pos();
    QString tip;
    // A button's label is its tip even when it fits, since an icon button shows no text.
    for (int i = 0; i < c.buttons.size(); ++i)
      if (at.buttons[i].contains(pos)) tip = c.buttons[i].label;
    const auto check = [&](const QRect &r, const QString &text, const QFont &font) {
      if (r.contains(pos) && elided(text, font, r.width())) tip = text;
    };
    // The title was split at a space, so joining its lines with one gives back the full text
    // unless part was replaced by "…". A title that merely wraps gets no tip.
    if (at.title.contains(pos) && at.titleLines.join(u' ') != c.title) tip = c.title;
    for (int i = 0; i < c.lines.size(); ++i) check(at.lines[i], c.lines[i], lineFont());
    for (int i = 0; i < c.mutedLines.size(); ++i) check(at.muted[i], c.mutedLines[i], mutedFont());
    for (int i = 0; i < c.chips.size(); ++i) check(at.chips[i].adjusted(10, 0, -6, 0), c.chips[i].text, mutedFont());
    if (tip.isEmpty()) {
      QToolTip::hideText();
      return true;
    }
    QToolTip::showText(event->globalPos(), plainToolTip(tip), view);
    return true;
  }
};

} // namespace

CardListView::CardListView(QWidget *parent) : QListView(parent) {
  setItemDelegate(new CardDelegate(this));
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setResizeMode(QListView::Adjust);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFrameShape(QFrame::NoFrame);
  setMouseTracking(true);
  setStyleSheet(u"QListView { background: transparent; } QListView::item { background: transparent; }"_s);
  viewport()->setAutoFillBackground(false);
}

// Pass the row's full item rectangle, outer margins included, to get the places paint() uses, in
// the order of the card's buttons.
QList<QRect> CardListView::buttonRects(const CardData &card, const QRect &rect, const QFont &) {
  return place(card, rect).buttons;
}

// Does by key what a click does and tells whether it emitted. A bad row, an unknown key or a
// disabled button gives false. Buttons are looked up first, so one whose key is "open" decides
// before the card's own "open" does.
bool CardListView::trigger(int row, const QString &key) {
  if (!model() || row < 0 || row >= model()->rowCount()) return false;
  const CardData c = cardOf(model()->index(row, 0));
  for (const CardButton &b : c.buttons)
    if (b.key == key) {
      if (!b.enabled) return false;
      Q_EMIT action(row, key);
      return true;
    }
  if (key == u"open"_s) {
    Q_EMIT action(row, key);
    return true;
  }
  return false;
}

void CardListView::keyPressEvent(QKeyEvent *e) {
  // Without a current row these keys go on to the base class, as all others do.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && currentIndex().isValid()) {
    Q_EMIT action(currentIndex().row(), u"open"_s);
    return;
  }
  QListView::keyPressEvent(e);
}

void CardListView::resizeEvent(QResizeEvent *e) {
  QListView::resizeEvent(e);
  // card heights follow the width (buttons and chips wrap)
  doItemsLayout();
}

} // namespace kavrel
