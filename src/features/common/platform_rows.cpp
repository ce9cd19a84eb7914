// Scaffold, add button, icon box, rows, figures, sections, stat strip, hints, share bars and
// dashboard tiles.
#include "features/common/text_label.h"
#include "features/common/clamp_text.h"
#include "features/common/floating_button.h"
#include "features/common/kv_app_bar.h"
#include "features/common/plain_text.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel {

namespace {
// Return and Enter are separate key codes in Qt, the second being the keypad's, so both are
// listed.
bool activatesPlatformRows(QKeyEvent *e) {
  return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
}
} // namespace

// Adding `body` to the layout makes the scaffold its parent and therefore its owner. The body
// takes all the height the bar leaves.
PlatformScaffold::PlatformScaffold(const QString &title, QWidget *body, std::function<void()> onAdd,
                                   const QString &addTooltip, QWidget *parent)
    : QWidget(parent), body_(body) {
  setObjectName(u"platformScaffold"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = new KvAppBar({.title = title}, this);
  column->addWidget(bar_);
  if (body_) column->addWidget(body_, 1);
  if (onAdd) {
    // Kept out of the column, so the button takes no room from the body.
    add_ = new PlatformAddButton(std::move(onAdd), addTooltip, this);
    keepFloating(this, add_);
  }
}

void PlatformScaffold::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), kvColor(Kv::page));
}

PlatformAddButton::PlatformAddButton(std::function<void()> onPressed, const QString &tooltip, QWidget *parent)
    : QWidget(parent), onPressed_(std::move(onPressed)) {
  setObjectName(u"add"_s);
  setToolTip(plainToolTip(tooltip));
  // The button shows only a painted plus, so the tooltip text also serves as the name for screen
  // readers.
  setAccessibleName(tooltip);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // The scaffold puts this button in no layout, so nothing else would apply the size hint.
  resize(sizeHint());
}

// Mouse, keys and outside callers all come through here; an empty callback does nothing.
void PlatformAddButton::click() {
  if (onPressed_) onPressed_();
}

void PlatformAddButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The insets leave room for the shadow, drawn 2 lower. At 56 by 56 the disc spans y 1 to 53 and
  // its shadow 3 to 55, still inside the widget.
  const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -3);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x0B, 0x12, 0x20, 0x30)); // elevation 3
  p.drawEllipse(r.translated(0, 2));
  p.setBrush(kvColor(Kv::brand));
  p.drawEllipse(r);
  p.drawPixmap(QPointF(r.center().x() - 14, r.center().y() - 14),
               kvPixmap(KvIcon::plus, Kv::white, 28, devicePixelRatioF()));
}

void PlatformAddButton::mouseReleaseEvent(QMouseEvent *e) {
  // Letting go outside the button cancels the press.
  if (rect().contains(e->position().toPoint())) click();
}

// Unused keys go to the base class, which ignores them so that a parent widget can handle them.
void PlatformAddButton::keyPressEvent(QKeyEvent *e) {
  if (activatesPlatformRows(e))
    click();
  else
    QWidget::keyPressEvent(e);
}

PlatformIconBox::PlatformIconBox(KvIcon icon, int size, QWidget *parent)
    : PlatformIconBox(kvIconKey(icon), size, parent) {}

PlatformIconBox::PlatformIconBox(QString iconKey, int size, QWidget *parent) : QWidget(parent), icon_(std::move(iconKey)) {
  setFixedSize(size, size);
  // The dynamic property makes the key readable through QObject::property, without knowing this
  // type.
  setProperty("iconKey", icon_);
}

void PlatformIconBox::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintRoundedBox(p, rect(), 12, Kv::brandTint, Kv::brandTint, 0);
  // Integer arithmetic: a 44 box draws a 22 glyph 11 from each edge, while a 46 box draws a 23
  // glyph at 11, leaving 12 on the far side.
  const int glyph = width() / 2;
  kvPaintIcon(p, icon_, QRectF((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph), kvColor(Kv::brand));
}

PlatformRow::PlatformRow(PlatformRowArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
  setObjectName(u"platformRow"_s);
  // Carries the full texts, even where the labels below cut theirs with "…". It reads args_,
  // because `args` has already been moved from.
  setAccessibleName(args_.subtitle.isEmpty() ? args_.title : args_.title + u", "_s + args_.subtitle);
  // Without an action the row keeps Qt's default of no focus, so the Tab key passes it by.
  if (args_.onTap) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
  }
  auto *line = new QHBoxLayout(this);
  // The extra 10 lies below the card: paintEvent ends the card 10 above the widget's edge, which
  // gives stacked rows their gap. The two numbers must change together.
  line->setContentsMargins(14, 12, 14, 12 + 10);
  line->setSpacing(12);
  // `leading` wins over `icon`; with neither, the forward icon is shown. Neither widget needs a
  // parent here, since addWidget gives it this row.
  QWidget *lead =
      args_.leading ? args_.leading : new PlatformIconBox(args_.icon.value_or(KvIcon::forward), 44);
  line->addWidget(lead, 0, Qt::AlignVCenter);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  // two lines each before "…": "Tuition Fee — Term 1" and "… Term 2" differ at their ends
  title_ = new ClampText(args_.title, 2, this);
  title_->setObjectName(u"rowTitle"_s);
  applyHead(title_, Kv::head(15.5, {.weight = 600}));
  // An explicit minimum overrides the label's minimum size hint, so a long title cannot force the
  // row wider.
  title_->setMinimumWidth(1);
  texts->addWidget(title_);
  if (!args_.subtitle.isEmpty()) {
    subtitle_ = new ClampText(args_.subtitle, 2, this);
    subtitle_->setFont(kvFont(13));
    setTextColor(subtitle_, Kv::secondary);
    subtitle_->setObjectName(u"rowSubtitle"_s);
    subtitle_->setMinimumWidth(1);
    texts->addWidget(subtitle_);
  }
  line->addLayout(texts, 1);
  if (args_.trailing) line->addWidget(args_.trailing, 0, Qt::AlignVCenter);
}

void PlatformRow::resizeEvent(QResizeEvent *) {} // the texts cut themselves

// Checks for the action itself, so mouseReleaseEvent can call it on a row that has none.
void PlatformRow::click() {
  if (args_.onTap) args_.onTap();
}

void PlatformRow::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintCardBox(p, QRectF(rect()).adjusted(0, 0, 0, -10), Kv::cardBox({.radius = 18}), 10);
}

void PlatformRow::mouseReleaseEvent(QMouseEvent *e) {
  if (rect().contains(e->position().toPoint())) click();
}

void PlatformRow::keyPressEvent(QKeyEvent *e) {
  // A row without an action passes these keys on, so it does not swallow a Return meant for its
  // parent.
  if (args_.onTap && activatesPlatformRows(e))
    click();
  else
    QWidget::keyPressEvent(e);
}

QLabel *platformFigure(const QString &text, QWidget *parent) {
  QLabel *l = textLabel(text, 14.5, 700, Kv::ink, parent);
  l->setObjectName(u"figure"_s);
  return l;
}

PlatformSection::PlatformSection(const QString &title, const QString &action, std::function<void()> onAction,
                                 QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"section"_s);
  auto *line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 10);
  auto *heading = new QLabel(title, this);
  heading->setObjectName(u"sectionTitle"_s);
  // QLabel's automatic format would render a title that looks like HTML as rich text.
  heading->setTextFormat(Qt::PlainText);
  applyHead(heading, Kv::head(19));
  heading->setWordWrap(true); // a long heading takes two lines on a narrow window
  line->addWidget(heading, 1);
  // The text decides: an empty `action` gives no button, even when onAction is set.
  if (!action.isEmpty()) {
    auto *button = new QPushButton(action, this);
    button->setObjectName(u"sectionAction"_s);
    button->setFont(kvFont(14.5, 600));
    // The callback is copied into the connection, which ends when the button or this section is
    // destroyed.
    connect(button, &QPushButton::clicked, this, [onAction] {
      if (onAction) onAction();
    });
    line->addWidget(button);
  }
}

PlatformStatStrip::PlatformStatStrip(const QList<StripItem> &items, QWidget *parent) : QWidget(parent) {
  setObjectName(u"statStrip"_s);
  auto *line = new QHBoxLayout(this);
  // The second 12 at the bottom is the gap under the card that paintEvent leaves unpainted.
  line->setContentsMargins(14, 12, 14, 12 + 12);
  line->setSpacing(8);
  for (const StripItem &item : items) {
    auto *cell = new QWidget(this);
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    auto *dot = new QLabel(cell);
    QPixmap pm(7, 7);
    // A new pixmap has undefined contents; clearing it lets the card show around the round dot.
    pm.fill(Qt::transparent);
    {
      // The inner block ends the painter before the pixmap is handed to the label.
      QPainter p(&pm);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(kvColor(item.dot));
      p.drawEllipse(0, 0, 7, 7);
    }
    dot->setPixmap(pm);
    top->addWidget(dot);
    QLabel *value = textLabel(item.value, 18, 700, Kv::ink, cell);
    value->setObjectName(u"stripValue"_s);
    top->addWidget(value, 1);
    column->addLayout(top);
    QLabel *label = textLabel(item.label, 12, 400, Kv::secondary, cell);
    label->setObjectName(u"stripLabel"_s);
    column->addWidget(label);
    // Equal stretch factors share the width of the strip among the cells.
    line->addWidget(cell, 1);
  }
}

void PlatformStatStrip::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintCardBox(p, QRectF(rect()).adjusted(0, 0, 0, -12), Kv::cardBox({.radius = 18}), 12);
}

PlatformHint::PlatformHint(const QString &text, KvIcon icon, QWidget *parent) : QWidget(parent) {
  setObjectName(u"hint"_s);
  auto *line = new QHBoxLayout(this);
  line->setContentsMargins(12, 10, 12, 10);
  line->setSpacing(8);
  auto *glyph = new QLabel(this);
  glyph->setPixmap(kvPixmap(icon, Kv::muted, 16, devicePixelRatioF()));
  // Top alignment keeps the icon beside the first line when the text wraps.
  line->addWidget(glyph, 0, Qt::AlignTop);
  QLabel *body = textLabel(text, 12.5, 400, Kv::secondary, this);
  body->setObjectName(u"hintText"_s);
  body->setWordWrap(true);
  line->addWidget(body, 1);
}

void PlatformHint::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintRoundedBox(p, rect(), 12, Kv::page, Kv::page, 0);
}

PlatformShareBar::PlatformShareBar(const QString &label, int percent, Argb color, QWidget *parent)
    : QWidget(parent), percent_(percent), color_(color) {
  setObjectName(u"shareBar"_s);
  auto *column = new QVBoxLayout(this);
  // Reserves the place of the painted bar: 12 below it, 8 for the bar and 6 between bar and text.
  // paintEvent measures the same 12 and 8 up from the bottom edge.
  column->setContentsMargins(0, 0, 0, 12 + 8 + 6);
  auto *line = new QHBoxLayout;
  line->addWidget(textLabel(label, 13.5, 600, Kv::ink, this), 1);
  QLabel *pct = textLabel(QString::number(percent) + u'%', 13.5, 600, Kv::ink, this);
  pct->setObjectName(u"sharePercent"_s);
  line->addWidget(pct);
  column->addLayout(line);
}

// Only the bar is clamped: 120 fills it completely while the label reads "120%", and a negative
// percent fills nothing.
double PlatformShareBar::filled() const { return std::clamp(percent_, 0, 100) / 100.0; }

void PlatformShareBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  // In a widget 50 high the track runs from y 30 to 38. With 25 percent, a track 200 wide is
  // filled for 50.
  const QRectF track(0, height() - 12 - 8, width(), 8);
  paintRoundedBox(p, track, 4, Kv::rim, Kv::rim, 0);
  if (filled() > 0)
    paintRoundedBox(p, QRectF(track.topLeft(), QSizeF(track.width() * filled(), 8)), 4, color_, color_, 0);
}

namespace {
// One tile: an icon box beside the value and its label, with a link button or an equal space
// beneath. The value is set in a large font, and resizeEvent shrinks that font to the width the
// layout gives; fullValue_ is the text it measures. The class declares no signals, slots or
// properties, so it does without Q_OBJECT.
class DashTileCard : public QWidget {
public:
  DashTileCard(const DashTile &tile, QWidget *parent) : QWidget(parent) {
    setObjectName(u"dashTile"_s);
    setAccessibleName(tile.label + u": "_s + tile.value);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new PlatformIconBox(tile.icon, 46, this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *value = new QLabel(tile.value, this);
    value->setObjectName(u"dashValue"_s);
    value->setTextFormat(Qt::PlainText);
    applyHead(value, Kv::head(26));
    // scaled down to fit one line
    value->setMinimumWidth(1);
    texts->addWidget(value);
    QLabel *label = textLabel(tile.label, 13.5, 400, Kv::secondary, this);
    label->setObjectName(u"dashLabel"_s);
    label->setWordWrap(true); // "Days attended in December 2026" on a narrow tile
    texts->addWidget(label);
    top->addLayout(texts, 1);
    column->addLayout(top);
    if (tile.link) {
      auto *link = new QPushButton(*tile.link, this);
      link->setObjectName(u"dashLink"_s);
      link->setIcon(kvIcon(KvIcon::forward, Kv::brand, 16));
      // A button puts its icon before the text; the reversed direction puts the arrow after it.
      link->setLayoutDirection(Qt::RightToLeft);
      link->setFont(kvFont(13.5, 600));
      link->setFixedHeight(40);
      link->setStyleSheet(u"QPushButton { background: %1; border-radius: 10px; color: %2; }"_s.arg(
          kvCss(Kv::brandTint), kvCss(Kv::brand)));
      // Copied because `tile` refers to the caller's data, which may be gone by the time of a
      // click.
      auto onTap = tile.onTap;
      connect(link, &QPushButton::clicked, this, [onTap] {
        if (onTap) onTap();
      });
      column->addWidget(link);
    } else {
      // Equals the fixed height of the link button above, so the two change together.
      column->addSpacing(40); // tiles of a line stay level
    }
    valueLabel_ = value;
    fullValue_ = tile.value;
  }

protected:
  void resizeEvent(QResizeEvent *) override {
    // Starts from the full size each time, so the value grows back when the tile widens.
    QFont f = kvHeadFont(Kv::head(26));
    // Qt updates a widget's layout before delivering its resizeEvent, so this is already the
    // label's new width. The floor of 1 keeps the scale above zero.
    const int room = std::max(1, valueLabel_->width());
    const int need = QFontMetrics(f).horizontalAdvance(fullValue_);
    // Text width follows the point size closely, so a value 200 wide in a room of 150 gets three
    // quarters of the size. Below 8 points it stops shrinking, and a longer value is cut.
    if (need > room) f.setPointSizeF(std::max(8.0, f.pointSizeF() * room / need));
    valueLabel_->setFont(f);
  }
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    paintCardBox(p, QRectF(rect()).adjusted(0, 0, 0, -4), Kv::cardBox({.radius = 18}), 4);
  }

private:
  QLabel *valueLabel_;
  QString fullValue_;
};
} // namespace

DashTileGrid::DashTileGrid(const QList<DashTile> &tiles, QWidget *parent) : QWidget(parent) {
  setObjectName(u"dashGrid"_s);
  // the grid lives on an inner widget, so the parent layout asks this one for its height
  inner_ = new QWidget(this);
  auto *grid = new QGridLayout(inner_);
  // the grid is given its width: its cards' wish for more would push the inner widget past it
  grid->setSizeConstraint(QLayout::SetNoConstraint);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(12);
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred); // the given width decides the columns
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  for (const DashTile &t : tiles) cards_ << new DashTileCard(t, inner_);
  // perLine_ is still 0, so this first call is not taken for an unchanged count. The cards must
  // exist by now, because place() adds what cards_ holds.
  place(2);
}

// Deals the cards into lines of `perLine`. resizeEvent calls this on every size change, so the
// early return spares a regrouping, and the new layout pass that updateGeometry asks for, while
// the count stays the same.
void DashTileGrid::place(int perLine) {
  if (perLine == perLine_) return;
  perLine_ = perLine;
  auto *grid = static_cast<QGridLayout *>(inner_->layout());
  // removeWidget only detaches a card from the layout; the card keeps its parent and its place in
  // cards_.
  for (QWidget *c : cards_) grid->removeWidget(c);
  grid->setColumnStretch(0, 1);
  // A QGridLayout does not drop columns it has once used. With stretch left on it, the empty
  // second column would still claim a share of the width.
  grid->setColumnStretch(1, perLine > 1 ? 1 : 0);
  for (int i = 0; i < cards_.size(); ++i) grid->addWidget(cards_[i], i / perLine, i % perLine);
  updateGeometry();
}

// Works from the width asked about, not from perLine_, because a layout may ask before it resizes
// the grid. The limit of 420 has to match the one in resizeEvent.
int DashTileGrid::heightForWidth(int width) const {
  const int per = width < 420 ? 1 : 2;
  int card = 0;
  for (const QWidget *c : cards_) card = std::max(card, c->sizeHint().height());
  // Rounds up: 5 cards at two per line make 3 lines. With the tallest card 100 high the result is
  // 300 + 24 + 12 = 336; no cards give 12.
  const int lines = int((cards_.size() + per - 1) / per);
  return lines * card + std::max(0, lines - 1) * 12 + 12; // 12 below the last line as below the others
}

QSize DashTileGrid::sizeHint() const {
  const int w = inner_->layout()->sizeHint().width();
  return {w, heightForWidth(w)};
}

void DashTileGrid::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  // The columns are settled before the inner widget gets its size. The 12 taken off the height is
  // the strip that heightForWidth adds below the last line.
  place(width() < 420 ? 1 : 2);
  inner_->setGeometry(0, 0, width(), std::max(0, height() - 12));
}

} // namespace kavrel
