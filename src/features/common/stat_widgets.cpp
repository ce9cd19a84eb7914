#include "features/common/stat_widgets.h"

#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include <QGridLayout>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel {

namespace {

constexpr int kPad = 12;
constexpr int kIconBox = 42;
constexpr int kIconGap = 11;
constexpr int kNoteGap = 10;
constexpr int kNoteBand = 26;
constexpr Argb kFigureInk = opaque(0x0B1220);
constexpr Argb kLabelInk = opaque(0x4B5A75);

// Figures and short labels of Latin text: glyphs straight from the character map, without
// the OpenType pass, which costs more than the rest of a card's paint.
QFont cardFont(double size, int weight = 400) {
  QFont f = kvFont(size, weight);
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

QFont figureFont() { return cardFont(21, 800); }

} // namespace

StatCard::StatCard(Stat stat, QWidget *parent) : QWidget(parent), stat_(std::move(stat)), shown_(stat_.display()) {
  setObjectName(u"statCard"_s);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setAccessibleName(stat_.label + u": "_s + shown_);
  if (tappable()) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
  }
}

void StatCard::setBackdrop(Argb colour) {
  backdrop_ = colour;
  update();
}

int StatCard::textLeft() const { return kPad + (stat_.icon ? kIconBox + kIconGap : 0); }

QSize StatCard::sizeHint() const {
  int h = kPad + kIconBox + kPad;
  if (stat_.note) h += kNoteGap + kNoteBand;
  return {180, h};
}

void StatCard::tap() {
  if (stat_.href) Q_EMIT openHref(*stat_.href);
}

void StatCard::mouseReleaseEvent(QMouseEvent *e) {
  if (tappable() && rect().contains(e->position().toPoint())) tap();
}

void StatCard::keyPressEvent(QKeyEvent *e) {
  if (tappable() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
    tap();
    return;
  }
  QWidget::keyPressEvent(e);
}

void StatCard::enterEvent(QEnterEvent *) {
  hover_ = tappable();
  update();
}

void StatCard::leaveEvent(QEvent *) {
  hover_ = false;
  update();
}

namespace {

// One line of text, left-aligned and centred in `box`, cut with "…" when longer: drawn at its
// baseline, without the line layout that a rectangle's text goes through.
// A label too long for a narrow card first takes a type down to `leastShare` of its size, so a
// short label ("Teaching staff") is read whole; only a longer one is cut.
void drawLine(QPainter &p, const QRectF &box, const QString &text, const QFont &font, qreal advance = -1,
              qreal leastShare = 1) {
  QFont f = font;
  if (advance < 0) advance = QFontMetricsF(f).horizontalAdvance(text);
  if (advance > box.width() && leastShare < 1 && f.pointSizeF() > 0) {
    f.setPointSizeF(f.pointSizeF() * std::max(leastShare, box.width() / advance));
    advance = QFontMetricsF(f).horizontalAdvance(text);
  }
  const QFontMetricsF fm(f);
  const QString shown = advance > box.width() ? fm.elidedText(text, Qt::ElideRight, box.width()) : text;
  p.setFont(f);
  p.drawText(QPointF(box.left(), box.top() + (box.height() - fm.height()) / 2 + fm.ascent()), shown);
}

// The figure in its line from `left`; it shrinks to fit rather than being cut.
void paintFigure(QPainter &p, const QString &figure, int left, int cardWidth) {
  const int textWidth = std::max(10, cardWidth - left - kPad);
  QFont ff = figureFont();
  const qreal natural = QFontMetricsF(ff).horizontalAdvance(figure);
  const bool shrunk = natural > textWidth;
  if (shrunk) ff.setPointSizeF(std::max(8.0, ff.pointSizeF() * textWidth / natural));
  p.setPen(kvColor(kFigureInk));
  drawLine(p, QRectF(left, kPad + 1, textWidth, 23), figure, ff, shrunk ? -1 : natural);
}

} // namespace

void StatCard::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const StatColours c = stat_.colours();
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -2.5);
  const int top = kPad;
  const QRectF square(kPad, top, kIconBox, kIconBox);
  const QRectF band(kPad, top + kIconBox + kNoteGap, width() - 2 * kPad, kNoteBand);
  // The box with its layered shadow, the icon's square and the note's band are the costly part
  // and the same on every card of one size and tone: they are drawn once and shared.
  static QHash<QString, QImage> boxes;
  const qreal dpr = devicePixelRatioF();
  // the pictures' names change only with the card's size, its screen or its backdrop
  const int dpi = logicalDpiY();
  if (keys_.size != size() || keys_.dpr != dpr || keys_.dpi != dpi || keys_.backdrop != backdrop_) {
    keys_ = {.size = size(), .dpr = dpr, .dpi = dpi, .backdrop = backdrop_};
    keys_.box = QString::number(width()) + u'x' + QString::number(height()) + u'|' + QString::number(c.rim, 16) +
                u'|' + QString::number(c.fill, 16) + u'|' + QString::number(c.strong, 16) + u'|' +
                QString::number(dpr) + (stat_.icon ? u"|i"_s : u"|"_s) + (stat_.note ? u"n"_s : u""_s) +
                (showsArrow() ? u"a"_s : u""_s) +
                (backdrop_ ? u"|b"_s + QString::number(*backdrop_, 16) : QString());
    keys_.face = keys_.box + u'|' + QString::number(dpi) + u'|' + stat_.icon.value_or(QString()) + u'|' +
                 stat_.label + u'|' + stat_.note.value_or(QString()) + u'|' + shown_;
  }
  const QString &id = keys_.box;
  auto it = boxes.constFind(id);
  if (it == boxes.cend()) {
    if (boxes.size() >= 128) boxes.clear();
    QImage img((size() * dpr), backdrop_ ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(backdrop_ ? kvColor(*backdrop_) : QColor(Qt::transparent));
    QPainter bp(&img);
    bp.setRenderHint(QPainter::Antialiasing);
    paintCardBox(bp, box, Kv::cardBox({.radius = 22, .rim = c.rim}), 2);
    if (stat_.icon) paintRoundedBox(bp, square, 14, c.fill, c.fill, 0);
    if (stat_.note) {
      paintRoundedBox(bp, band, 11, c.fill, c.fill, 0);
      if (stat_.href)
        bp.drawPixmap(QPointF(band.right() - 10 - 14, band.center().y() - 7), kvPixmap(KvIcon::forward, c.strong, 14, dpr));
    }
    bp.end();
    it = boxes.insert(id, img);
  }
  // The icon, the label, the note and the figure never change on a card either: unless the
  // pointer is over it (its tint goes between the box and them), they are drawn once onto its
  // box and kept, so a card's paint is one copy.
  if (hover_) {
    p.drawImage(QPointF(0, 0), *it);
    QPainterPath clip;
    clip.addRoundedRect(box, 22, 22);
    p.fillPath(clip, QColor::fromRgba(withAlpha(c.strong, 0x0C)));
    paintLabels(p, c, dpr);
    paintFigure(p, shown_, textLeft(), width());
    return;
  }
  static QHash<QString, QImage> faces;
  const QString &faceId = keys_.face;
  auto face = faces.constFind(faceId);
  if (face == faces.cend()) {
    if (faces.size() >= 64) faces.clear();
    QImage img = it->copy();
    img.setDevicePixelRatio(dpr);
    // text on the picture takes the sizes it would take on the card
    img.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    img.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    QPainter fp(&img);
    fp.setRenderHint(QPainter::Antialiasing);
    paintLabels(fp, c, dpr);
    paintFigure(fp, shown_, textLeft(), width());
    fp.end();
    face = faces.insert(faceId, img);
  }
  p.drawImage(QPointF(0, 0), *face);
}

void StatCard::paintLabels(QPainter &p, const StatColours &c, qreal dpr) const {
  const QRectF square(kPad, kPad, kIconBox, kIconBox);
  if (stat_.icon) {
    if (auto icon = kvIconNamed(*stat_.icon))
      p.drawPixmap(QPointF(square.x() + 10.5, square.y() + 10.5), kvPixmap(*icon, c.strong, 21, dpr));
    else if (kvIconExists(*stat_.icon)) // any other drawing of the set by its file name
      kvPaintIcon(p, *stat_.icon, QRectF(square.x() + 10.5, square.y() + 10.5, 21, 21), kvColor(c.strong));
  }
  const int left = textLeft();
  const int textWidth = std::max(10, width() - left - kPad);
  p.setPen(kvColor(kLabelInk));
  drawLine(p, QRectF(left, kPad + 26, textWidth, 16), stat_.label, cardFont(12), -1, 0.8);
  if (stat_.note) {
    const QRectF band(kPad, kPad + kIconBox + kNoteGap, width() - 2 * kPad, kNoteBand);
    const int arrow = stat_.href ? 14 + 6 : 0;
    p.setPen(kvColor(c.strong));
    drawLine(p, band.adjusted(10, 0, -10 - arrow, 0), *stat_.note, cardFont(11, 700), -1, 0.8);
  }
}

StatGrid::StatGrid(QList<Stat> stats, QWidget *parent) : QWidget(parent) {
  setObjectName(u"statGrid"_s);
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 8);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  for (int i = 0; i < stats.size(); ++i) {
    auto *card = new StatCard(stats[i], this);
    cards_.append(card);
    grid->addWidget(card, i / 2, i % 2);
  }
}

void StatGrid::setBackdrop(Argb colour) {
  for (StatCard *card : cards_) card->setBackdrop(colour);
}

SectionTitle::SectionTitle(const QString &title, const std::optional<QString> &note, QWidget *parent)
    : QWidget(parent) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 9);
  auto *t = plainLabel(title, this);
  t->setObjectName(u"sectionTitle"_s);
  t->setFont(cardFont(13.5, 800));
  setTextColor(t, opaque(0x0B1220));
  row->addWidget(t, 1);
  if (note) {
    auto *n = plainLabel(*note, this);
    n->setObjectName(u"sectionNote"_s);
    n->setFont(cardFont(12));
    setTextColor(n, Kv::muted);
    row->addWidget(n);
  }
}

StatMessage::StatMessage(KvIcon icon, const QString &title, const std::optional<QString> &message,
                         std::optional<Action> action, QWidget *parent)
    : QWidget(parent) {
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto *body = new QWidget;
  body->setAutoFillBackground(false);
  auto *col = new QVBoxLayout(body);
  col->setContentsMargins(32, 70, 32, 32);
  col->setSpacing(0);
  auto *pic = new QLabel(body);
  pic->setPixmap(kvPixmap(icon, Kv::muted, 38, devicePixelRatioF()));
  pic->setAlignment(Qt::AlignCenter);
  col->addWidget(pic);
  col->addSpacing(12);
  auto *t = plainLabel(title, body);
  t->setObjectName(u"statMessageTitle"_s);
  t->setFont(kvFont(15, 700));
  t->setAlignment(Qt::AlignCenter);
  t->setWordWrap(true);
  col->addWidget(t);
  if (message) {
    col->addSpacing(6);
    auto *m = plainLabel(*message, body);
    m->setObjectName(u"statMessageText"_s);
    m->setFont(kvFont(13));
    setTextColor(m, Kv::muted);
    m->setAlignment(Qt::AlignCenter);
    m->setWordWrap(true);
    col->addWidget(m);
  }
  if (action) {
    col->addSpacing(16);
    button_ = new QPushButton(action->label, body);
    button_->setObjectName(u"statMessageAction"_s);
    connect(button_, &QPushButton::clicked, this, [f = action->onPressed] {
      if (f) f();
    });
    col->addWidget(button_, 0, Qt::AlignHCenter);
  }
  col->addStretch(1);
  scroll->setWidget(body);
}

} // namespace kavrel
