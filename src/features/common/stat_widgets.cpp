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

QFont figureFont() { return kvFont(21, 800); }

} // namespace

StatCard::StatCard(Stat stat, QWidget *parent) : QWidget(parent), stat_(std::move(stat)) {
  setObjectName(u"statCard"_s);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setAccessibleName(stat_.label + u": "_s + stat_.display());
  if (tappable()) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
  }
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

void StatCard::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const StatColours c = stat_.colours();
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -2.5);
  // the box with its layered shadow is the costly part; cards of one size and tone share it
  static QHash<QString, QImage> boxes;
  const qreal dpr = devicePixelRatioF();
  const QString id = QString::number(width()) + u'x' + QString::number(height()) + u'|' + QString::number(c.rim, 16) +
                     u'|' + QString::number(dpr);
  auto it = boxes.constFind(id);
  if (it == boxes.cend()) {
    if (boxes.size() >= 128) boxes.clear();
    QImage img((size() * dpr), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    QPainter bp(&img);
    bp.setRenderHint(QPainter::Antialiasing);
    paintCardBox(bp, box, Kv::cardBox({.radius = 22, .rim = c.rim}), 2);
    bp.end();
    it = boxes.insert(id, img);
  }
  p.drawImage(QPointF(0, 0), *it);
  if (hover_) {
    QPainterPath clip;
    clip.addRoundedRect(box, 22, 22);
    p.fillPath(clip, QColor::fromRgba(withAlpha(c.strong, 0x0C)));
  }

  const int top = kPad;
  if (stat_.icon) {
    const QRectF square(kPad, top, kIconBox, kIconBox);
    paintRoundedBox(p, square, 14, c.fill, c.fill, 0);
    if (auto icon = kvIconNamed(*stat_.icon))
      p.drawPixmap(QPointF(square.x() + 10.5, square.y() + 10.5), kvPixmap(*icon, c.strong, 21, devicePixelRatioF()));
    else if (kvIconExists(*stat_.icon)) // any other drawing of the set by its file name
      kvPaintIcon(p, *stat_.icon, QRectF(square.x() + 10.5, square.y() + 10.5, 21, 21), kvColor(c.strong));
  }
  const int left = textLeft();
  const int textWidth = std::max(10, width() - left - kPad);

  // The figure shrinks to fit its line rather than being cut.
  QFont ff = figureFont();
  const QString figure = stat_.display();
  const int natural = QFontMetrics(ff).horizontalAdvance(figure);
  if (natural > textWidth) ff.setPointSizeF(std::max(8.0, ff.pointSizeF() * textWidth / natural));
  p.setFont(ff);
  p.setPen(kvColor(kFigureInk));
  p.drawText(QRectF(left, top + 1, textWidth, 23), Qt::AlignLeft | Qt::AlignVCenter, figure);

  const QFont lf = kvFont(12);
  p.setFont(lf);
  p.setPen(kvColor(kLabelInk));
  p.drawText(QRectF(left, top + 26, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(lf).elidedText(stat_.label, Qt::ElideRight, textWidth));

  if (stat_.note) {
    const QRectF band(kPad, top + kIconBox + kNoteGap, width() - 2 * kPad, kNoteBand);
    paintRoundedBox(p, band, 11, c.fill, c.fill, 0);
    const int arrow = stat_.href ? 14 + 6 : 0;
    const QFont nf = kvFont(11, 700);
    p.setFont(nf);
    p.setPen(kvColor(c.strong));
    const int noteWidth = static_cast<int>(band.width()) - 20 - arrow;
    p.drawText(band.adjusted(10, 0, -10 - arrow, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(nf).elidedText(*stat_.note, Qt::ElideRight, std::max(0, noteWidth)));
    if (stat_.href)
      p.drawPixmap(QPointF(band.right() - 10 - 14, band.center().y() - 7),
                   kvPixmap(KvIcon::forward, c.strong, 14, devicePixelRatioF()));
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

SectionTitle::SectionTitle(const QString &title, const std::optional<QString> &note, QWidget *parent)
    : QWidget(parent) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 9);
  auto *t = plainLabel(title, this);
  t->setObjectName(u"sectionTitle"_s);
  t->setFont(kvFont(13.5, 800));
  setTextColor(t, opaque(0x0B1220));
  row->addWidget(t, 1);
  if (note) {
    auto *n = plainLabel(*note, this);
    n->setObjectName(u"sectionNote"_s);
    n->setFont(kvFont(12));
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
