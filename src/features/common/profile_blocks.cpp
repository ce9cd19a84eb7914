/*
 * Builds the cards, rows, tiles and tabs of the profile pages from values given at construction.
 * Constructors lay out the child labels, while the paintEvent methods draw the boxes behind them,
 * so margins in a constructor and offsets in its paintEvent have to change together.
 * ProfileStatGrid has no layout and places its tiles itself, with the same helpers that work out
 * its height. ProfileTile is the one piece that changes later by itself: it starts with initials
 * or an icon and repaints when a fetched picture arrives.
 */
#include "features/common/profile_blocks.h"

#include "features/common/clamp_text.h"
#include "features/common/image_rules.h"
#include "features/common/kv_theme.h"
#include "features/common/net_image.h"
#include "features/common/plain_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kavrel {

namespace {

constexpr Argb kInk = opaque(0x0B1220);
constexpr int kGap = 8;

QLabel *text(const QString &t, double size, int weight, Argb color, QWidget *parent) {
  auto *l = plainLabel(t, parent);
  l->setFont(kvFont(size, weight));
  setTextColor(l, color);
  return l;
}

QLabel *iconLabel(KvIcon icon, Argb color, int size, QWidget *parent) {
  auto *l = new QLabel(parent);
  l->setPixmap(kvPixmap(icon, color, size, parent->devicePixelRatioF()));
  l->setFixedSize(size, size);
  return l;
}


} // namespace

// Trimming and skipping empty parts keep stray blanks from counting as words: "  ada  lovelace
// king " gives "AL", and a single word gives one letter. ProfileTile relies on the empty result to
// choose its person icon.
QString profileInitials(const QString &name) {
  static const QRegularExpression blanks(u"\\s+"_s);
  const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
  QString out;
  for (int i = 0; i < std::min<qsizetype>(2, words.size()); ++i) out += words[i].left(1);
  return out.toUpper();
}

// Three tiles get a line of their own so that no fourth place stays empty; other counts use four,
// so five tiles make lines of 4 and 1. The limit is exclusive: a width of exactly 520 still gives
// two per line.
int profileTilesPerLine(int tiles, double width) {
  if (width > 520) return tiles == 3 ? 3 : 4;
  return 2;
}

ProfilePanel::ProfilePanel(QWidget *body, std::optional<QString> title, std::optional<KvIcon> icon,
                           std::optional<Action> action, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"profilePanel"_s);
  auto *col = new QVBoxLayout(this);
  // The lower 12 pixels are the gap that paintEvent leaves unpainted under the card; the other 3
  // lie inside its border.
  col->setContentsMargins(0, 0, 0, 12 + 3);
  col->setSpacing(0);
  // The header exists only with a title: an icon or action passed without one is not shown, and
  // header_ stays null, which also tells paintEvent to leave out the dividing line.
  if (title) {
    header_ = new QWidget(this);
    auto *row = new QHBoxLayout(header_);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(0);
    if (icon) {
      row->addWidget(iconLabel(*icon, Kv::brand, 18, header_));
      row->addSpacing(8);
    }
    auto *t = new ClampText(*title, 2, header_); // the action beside it keeps its room on a phone
    t->setObjectName(u"profilePanelTitle"_s);
    applyHead(t, Kv::head(15.5));
    row->addWidget(t, 1);
    if (action) {
      auto *b = new QPushButton(action->label, header_);
      b->setObjectName(u"profilePanelAction"_s);
      b->setFlat(true);
      // The callback is copied into the connection because `action` is a parameter that ends with
      // the constructor. An empty function is allowed and makes the button do nothing.
      connect(b, &QPushButton::clicked, this, [f = action->onPressed] {
        if (f) f();
      });
      row->addWidget(b);
    }
    col->addWidget(header_);
  }
  auto *holder = new QWidget(this);
  auto *inner = new QVBoxLayout(holder);
  inner->setContentsMargins(14, 8, 14, 10);
  inner->addWidget(body);
  col->addWidget(holder);
}

void ProfilePanel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half-pixel insets put a one-pixel border on pixel centres, so it stays sharp with
  // antialiasing. At a height of 100 the box runs from 0.5 to 87.5, leaving the gap under the card
  // blank.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -12 - 0.5);
  paintCardBox(p, box, Kv::cardBox(), 12);
  if (header_) {
    // QRect::bottom() is the last row inside the header, so a header 44 high at the top gives 43 +
    // 0.5: the line runs through the middle of that last row.
    const double y = header_->geometry().bottom() + 0.5;
    p.setPen(QPen(kvColor(Kv::rim), 1));
    p.drawLine(QPointF(box.left() + 1, y), QPointF(box.right() - 1, y));
  }
}

ProfileKeyValue::ProfileKeyValue(const QString &label, const QString &value, QWidget *valueControl, QWidget *parent)
    : QWidget(parent) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 7, 0, 7);
  row->setSpacing(16);
  row->addWidget(text(label, 13, 400, Kv::muted, this), 0, Qt::AlignTop);
  row->addStretch(1);
  // A control takes the place of the text: `value` is then ignored and value_ stays null. The
  // control is reparented here, so it is deleted with this row.
  if (valueControl) {
    valueControl->setParent(this);
    row->addWidget(valueControl, 0, Qt::AlignTop | Qt::AlignRight);
  } else {
    value_ = text(value.isEmpty() ? u"—"_s : value, 13.5, 600, kInk, this);
    value_->setObjectName(u"profileValue"_s);
    value_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    value_->setWordWrap(true);
    row->addWidget(value_, 0, Qt::AlignTop | Qt::AlignRight);
  }
}

ProfileIconRow::ProfileIconRow(KvIcon icon, const QString &label, const QString &value, bool wrap, QWidget *parent)
    : QWidget(parent) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 6, 0, 6);
  row->setSpacing(12);
  auto *square = new QLabel(this);
  square->setFixedSize(38, 38);
  square->setAlignment(Qt::AlignCenter);
  square->setPixmap(kvPixmap(icon, Kv::muted, 17, devicePixelRatioF()));
  square->setStyleSheet(u"QLabel { background: %1; border: 1px solid %2; border-radius: 10px; }"_s.arg(
      kvCss(Kv::page), kvCss(Kv::rim)));
  row->addWidget(square, 0, Qt::AlignTop);
  auto *col = new QVBoxLayout;
  col->setSpacing(2);
  col->addWidget(text(label, 11.5, 400, Kv::muted, this));
  // With `wrap` the value may take as many lines as it needs; otherwise it is held to two.
  QLabel *v = wrap ? plainLabel(value, this) : new ClampText(value, 2, this);
  v->setWordWrap(true);
  v->setObjectName(u"profileIconValue"_s);
  v->setFont(kvFont(13.5, 600));
  setTextColor(v, kInk);
  col->addWidget(v);
  row->addLayout(col, 1);
}

ProfileStatTile::ProfileStatTile(const QString &label, const QString &value, KvIcon icon, Argb iconBackground,
                                 const QString &note, bool alert, QWidget *parent)
    : QWidget(parent), icon_(icon), iconBackground_(iconBackground) {
  setObjectName(u"profileStatTile"_s);
  auto *col = new QVBoxLayout(this);
  // The right margin keeps text clear of the icon square that paintEvent draws: 12 from the edge,
  // 34 for the square and 6 of air, 52 in all.
  col->setContentsMargins(12, 12, 12 + 34 + 6, 12);
  col->setSpacing(0);
  auto *l = new ClampText(label, 2, this);
  l->setFont(kvFont(11.5));
  setTextColor(l, Kv::muted);
  col->addWidget(l);
  col->addSpacing(4);
  // a word value ("Computer Science") takes a second line on a narrow tile before "…"
  auto *v = new ClampText(value, 2, this);
  applyHead(v, Kv::head(18));
  v->setObjectName(u"profileStatValue"_s);
  col->addWidget(v);
  if (!note.isEmpty()) {
    note_ = new ClampText(note, 2, this);
    note_->setObjectName(u"profileStatNote"_s);
    note_->setFont(kvFont(11, alert ? 600 : 400));
    setTextColor(note_, alert ? Kv::danger : Kv::muted);
    col->addWidget(note_);
  }
  col->addStretch(1);
}

void ProfileStatTile::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, Kv::white, Kv::rim, 1);
  // The square is painted, not a child widget, so its place follows the current width. The
  // 17-pixel icon is centred by an offset of (34 - 17) / 2 = 8.5.
  const QRectF square(width() - 12 - 34, 12, 34, 34);
  paintRoundedBox(p, square, 10, iconBackground_, iconBackground_, 0);
  p.drawPixmap(QPointF(square.x() + 8.5, square.y() + 8.5), kvPixmap(icon_, Kv::white, 17, devicePixelRatioF()));
}

// Takes the tiles as children but gives them no layout; resizeEvent sets their geometry. The
// height-for-width policy lets a surrounding layout ask heightForWidth for the room the lines
// need.
ProfileStatGrid::ProfileStatGrid(QList<QWidget *> tiles, QWidget *parent) : QWidget(parent), tiles_(std::move(tiles)) {
  setObjectName(u"profileStatGrid"_s);
  for (QWidget *t : tiles_) t->setParent(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

namespace {
// Height of the tallest tile in the half-open range from..to at width w, so that a line's tiles
// can share one height. A tile's minimum size hint is a floor, even where its height for that
// width is smaller.
int lineHeight(const QList<QWidget *> &tiles, int from, int to, int w) {
  int h = 0;
  for (int i = from; i < to; ++i) {
    const int th = tiles[i]->hasHeightForWidth() ? tiles[i]->heightForWidth(w) : tiles[i]->sizeHint().height();
    h = std::max({h, th, tiles[i]->minimumSizeHint().height()});
  }
  return h;
}
} // namespace

// Must break lines and measure tiles as resizeEvent does, or the last line is cut off or followed
// by a blank. Five tiles at 600 give four per line, each (600 - 24) / 4 = 144 wide; the two line
// heights are joined by one gap of 8, and 12 is added below the last line.
int ProfileStatGrid::heightForWidth(int width) const {
  if (tiles_.isEmpty()) return 0;
  const int per = profileTilesPerLine(static_cast<int>(tiles_.size()), width);
  const int w = static_cast<int>((width - (per - 1) * kGap) / static_cast<double>(per));
  int h = 0;
  for (int i = 0; i < tiles_.size(); i += per)
    h += lineHeight(tiles_, i, std::min<int>(i + per, static_cast<int>(tiles_.size())), w) + kGap;
  return h - kGap + 12;
}

void ProfileStatGrid::resizeEvent(QResizeEvent *) {
  if (tiles_.isEmpty()) return;
  const int per = profileTilesPerLine(static_cast<int>(tiles_.size()), width());
  const double w = (width() - (per - 1) * kGap) / static_cast<double>(per);
  int y = 0;
  for (int i = 0; i < tiles_.size(); i += per) {
    const int end = std::min<int>(i + per, static_cast<int>(tiles_.size()));
    const int h = lineHeight(tiles_, i, end, static_cast<int>(w));
    for (int j = i; j < end; ++j) {
      const int col = j - i;
      // Both edges are rounded from the exact position rather than adding up rounded widths, so
      // errors do not pile up. Four tiles in 601 pixels are 144.25 wide: they start at 0, 152, 305
      // and 457, and the last ends exactly at 601.
      const int x = static_cast<int>(std::round(col * (w + kGap)));
      const int x2 = static_cast<int>(std::round(col * (w + kGap) + w));
      tiles_[j]->setGeometry(x, y, x2 - x, h);
    }
    y += h + kGap;
  }
}

// Shows `selected` as it stood at construction and does not move the selection itself: a click
// only reports the key through onChoose. A `selected` that matches no key leaves every tab
// unmarked.
ProfileTabs::ProfileTabs(QList<ProfileTab> tabs, const QString &selected, std::function<void(QString)> onChoose,
                         QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"profileTabs"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(1, 1, 1, 12 + 1);
  auto *scroll = new QScrollArea(this);
  scroll->setProperty("sideways", true); // the tabs scroll sideways where they do not fit
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
  auto *strip = new QWidget;
  strip->setObjectName(u"profileTabStrip"_s);
  strip->setAttribute(Qt::WA_StyledBackground);
  strip->setStyleSheet(u"#profileTabStrip { background: white; }"_s);
  scroll->viewport()->setStyleSheet(u"background: white;"_s);
  auto *row = new QHBoxLayout(strip);
  row->setContentsMargins(6, 0, 6, 0);
  row->setSpacing(0);
  for (const ProfileTab &t : tabs) {
    const bool on = t.key == selected;
    QString label = t.label;
    auto *b = new QPushButton(strip);
    b->setObjectName(u"profile-tab-"_s + t.key);
    b->setCheckable(true);
    b->setChecked(on);
    b->setAccessibleName(t.label);
    b->setCursor(Qt::PointingHandCursor);
    auto *inner = new QHBoxLayout(b);
    inner->setContentsMargins(12, 13, 12, 13);
    inner->setSpacing(5);
    auto *name = text(t.label, 13, 600, on ? Kv::brand : Kv::secondary, b);
    // The label covers the button it sits on; letting the mouse through makes presses and hovering
    // reach the button.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(name);
    // An absent count and a count of 0 both show no pill.
    if (t.count && *t.count > 0) {
      auto *pill = text(QString::number(*t.count), 10.5, 700, on ? Kv::brand : Kv::muted, b);
      pill->setObjectName(u"profileTabCount"_s);
      pill->setAttribute(Qt::WA_TransparentForMouseEvents);
      pill->setStyleSheet(pill->styleSheet() + u" QLabel { background: %1; border-radius: 8px; padding: 1px 6px; }"_s.arg(
                                                   kvCss(on ? Kv::brandTint : opaque(0xF1F5F9))));
      inner->addWidget(pill);
    }
    // The button has no text of its own, so its size hint knows nothing of the labels in its inner
    // layout. Without this minimum the strip would squeeze them.
    b->setMinimumSize(inner->sizeHint());
    b->setStyleSheet(on ? u"QPushButton { background: transparent; border: none; border-bottom: 2px solid %1; border-radius: 0; }"_s.arg(kvCss(Kv::brand))
                        : u"QPushButton { background: transparent; border: none; border-radius: 0; }"_s);
    // A checkable button flips itself on a click, so its state is put back first. That happens
    // before the callback, so `b` is not touched after onChoose has run.
    connect(b, &QPushButton::clicked, this, [b, on, onChoose, key = t.key] {
      b->setChecked(on); // the screen passes the new selection back in
      if (onChoose) onChoose(key);
    });
    row->addWidget(b);
  }
  row->addStretch(1);
  scroll->setWidget(strip);
  // a thin bar under the tabs on a narrow window, in place of the platform's arrows and trough
  scroll->horizontalScrollBar()->setStyleSheet(
      u"QScrollBar:horizontal { height: 4px; background: transparent; margin: 0; }"
      u"QScrollBar::handle:horizontal { background: #CBD5E1; border-radius: 2px; min-width: 32px; }"
      u"QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; border: none; }"
      u"QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }"_s);
  // The extra 4 pixels are the height of the scroll bar styled above, which would otherwise cover
  // the foot of the tabs.
  scroll->setFixedHeight(strip->sizeHint().height() + 4);
  scroll->setMinimumWidth(0); // the tabs scroll; they never widen the page
  scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  outer->addWidget(scroll);
}

QPushButton *ProfileTabs::tab(const QString &key) const { return findChild<QPushButton *>(u"profile-tab-"_s + key); }

void ProfileTabs::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintCardBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -12 - 0.5), Kv::cardBox(), 12);
}

KvChip *profileChip(const QString &text, QWidget *parent) {
  auto *chip = new KvChip(text, KvToneColors{Kv::page, Kv::secondary}, parent);
  chip->setObjectName(u"profileChip"_s);
  chip->setCornerRadius(6);
  chip->setRim(Kv::rim);
  return chip;
}

KvChip *profileStatusPill(const QString &text, bool active, QWidget *parent) {
  auto *chip = new KvChip(text, active ? KvToneColors{Kv::okFill, Kv::okText} : KvToneColors{opaque(0xF1F5F9), Kv::secondary},
                          parent);
  chip->setObjectName(u"profileStatusPill"_s);
  chip->setCornerRadius(6);
  chip->setDot(active ? opaque(0x10B981) : Kv::muted);
  return chip;
}

// Accepts a web address, which is fetched, or an embedded data:image address, which is decoded at
// once. Other text, or bytes that do not decode, leave picture_ null and so fall back to the
// initials or the icon.
ProfileTile::ProfileTile(const QString &name, const QString &photo, int size, QWidget *parent)
    : QWidget(parent), size_(size), initials_(profileInitials(name)) {
  setObjectName(u"profileTile"_s);
  setFixedSize(size, size);
  setAccessibleName(name);
  const QString src = photo.trimmed();
  if (src.startsWith(u"http"_s)) {
    fetching_ = src;
    fetch(src);
  } else if (src.startsWith(u"data:image"_s) && src.contains(u',')) {
    const QString payload = src.mid(src.indexOf(u',') + 1);
    // Only the part after the first comma is kept, and it is passed on with an empty header before
    // the comma. A payload with a second comma is refused.
    if (auto bytes = payload.contains(u',') ? std::nullopt : dataUrlBytes(u","_s + payload)) {
      QImage image;
      if (image.loadFromData(*bytes)) picture_ = image;
    }
  }
}

// The url is taken by value so that the suspended coroutine owns its copy. After the await the
// tile may be gone, so `alive` has to be tested before a member is touched. A failed fetch changes
// nothing on screen.
QCoro::Task<void> ProfileTile::fetch(QString url) {
  QPointer<QObject> alive(&fetches_); // a widget's own pointer still reads alive in its destruction
  auto image = co_await fetchImage(QUrl(url), &fetches_);
  if (!alive || !image) co_return;
  picture_ = *image;
  update();
}

// The picture wins over the initials, so the same tile shows its initials while a fetch runs and
// the picture afterwards.
ProfileTile::Shows ProfileTile::shows() const {
  if (!picture_.isNull()) return Shows::picture;
  return initials_.isEmpty() ? Shows::personIcon : Shows::initials;
}

void ProfileTile::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Sizes scale with the tile: at 64 the corner radius is 16, the initials are 19.2 high and the
  // icon is 28.8 rounded to 29, placed 17.5 from each edge.
  const double radius = size_ / 4.0;
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, size_, size_), radius, radius);
  p.setClipPath(clip);
  if (shows() == Shows::picture) {
    p.drawPixmap(0, 0, coverSquare(picture_, size_, radius, devicePixelRatioF()));
    return;
  }
  QLinearGradient g(0, 0, size_, size_);
  g.setColorAt(0, kvColor(Kv::brand));
  g.setColorAt(1, kvColor(opaque(0x0842B8)));
  p.fillRect(rect(), g);
  if (shows() == Shows::initials) {
    p.setFont(kvHeadFont(Kv::head(size_ * 0.3)));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, initials_);
  } else {
    const int icon = static_cast<int>(std::round(size_ * 0.45));
    p.drawPixmap(QPointF((size_ - icon) / 2.0, (size_ - icon) / 2.0),
                 kvPixmap(KvIcon::person, Kv::white, icon, devicePixelRatioF()));
  }
}

ProfileEmpty::ProfileEmpty(const QString &t, QWidget *parent) : QLabel(parent) {
  setPlainText(this, t);
  setObjectName(u"profileEmpty"_s);
  setFont(kvFont(13));
  setTextColor(this, Kv::muted);
  setContentsMargins(0, 6, 0, 6);
  setWordWrap(true);
}

} // namespace kavrel
