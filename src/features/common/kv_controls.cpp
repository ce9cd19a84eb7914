/*
 * Supplies small widgets, several of which paint their own boxes and text. Cards, tiles and field
 * labels reserve margins in the constructor and paint into them later, so the numbers in both
 * places must agree. A chip has no children: its setters change fields from which sizeHint()
 * measures and paintEvent() draws, both with the font from type(). Starred captions are split once
 * by parseStarred(), and the result feeds the visible text and the spoken name alike. Children
 * passed in are reparented, so the wrapping widget owns them.
 */
#include "features/common/kv_controls.h"

#include "core/values/kv_rules.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kavrel {

namespace {
// Used twice for each card: added to the bottom margin and taken off the painted box. With the
// default padding the margin is 14 + 12 = 26, and the box ends 12 above the widget's edge, which
// leaves 14 inside it.
constexpr int cardGap = 12;
} // namespace

KvCard::KvCard(QWidget *child, const QString &title, QMargins padding, QWidget *parent) : QWidget(parent) {
  setObjectName(u"card"_s);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(padding.left(), padding.top(), padding.right(), padding.bottom() + cardGap);
  box->setSpacing(10);
  if (!title.isEmpty()) {
    title_ = new QLabel(title, this);
    title_->setObjectName(u"cardTitle"_s);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(kvFont(13.5, 800));
    title_->setWordWrap(true); // a long title takes a second line on a phone
    setTextColor(title_, Kv::ink);
    box->addWidget(title_);
  }
  if (child) box->addWidget(child);
}

void KvCard::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintCardBox(p, QRectF(rect()).adjusted(0, 0, 0, -cardGap), Kv::cardBox(), cardGap);
}

KvTile::KvTile(QWidget *child, QMargins margin, QWidget *parent) : QWidget(parent), margin_(margin) {
  setObjectName(u"tile"_s);
  auto *box = new QVBoxLayout(this);
  // One more point on each side keeps the child off the border line. The default margin gives 1,
  // 1, 1 and 9 at the bottom, while the box is painted inside margin_ alone.
  box->setContentsMargins(margin + QMargins(1, 1, 1, 1));
  box->setSpacing(0);
  if (child) box->addWidget(child);
}

void KvTile::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintRoundedBox(p, QRectF(rect().marginsRemoved(margin_)), 18, Kv::white, Kv::rim);
}

// Delegating turns the tone into colours, and the other constructor marks the chip neutral, so the
// real tone is stored afterwards. A later setColors() leaves tone() as it was.
KvChip::KvChip(const QString &label, KvTone tone, QWidget *parent) : KvChip(label, Kv::tone(tone), parent) {
  tone_ = tone;
}

KvChip::KvChip(const QString &label, KvToneColors colors, QWidget *parent)
    : QWidget(parent), label_(label), tone_(KvTone::neutral), colors_(colors) {
  setObjectName(u"chip"_s);
  setFont(type());
  setAccessibleName(label);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont KvChip::type() const { return kvFont(pointSize_, weight_); }

void KvChip::setLabel(const QString &label) {
  label_ = label;
  setAccessibleName(label);
  updateGeometry();
  update();
}

void KvChip::setColors(KvToneColors colors) {
  colors_ = colors;
  update();
}

void KvChip::setType(double pointSize, int weight) {
  pointSize_ = pointSize;
  weight_ = weight;
  setFont(type());
  updateGeometry();
}

void KvChip::setCornerRadius(double radius) {
  radius_ = radius;
  update();
}

void KvChip::setRim(Argb rim) {
  rim_ = rim;
  update();
}

void KvChip::setDot(Argb dot) {
  dot_ = dot;
  updateGeometry();
}

void KvChip::setElided(bool elided) {
  elided_ = elided;
  // Maximum lets a layout shrink the chip down to minimumSizeHint() but not stretch it past its
  // hint; Fixed would hold it at the full label width.
  setSizePolicy(elided ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
  updateGeometry();
}

namespace {
constexpr int chipPad = 10;
constexpr int dotRoom = 11; // the dot and the gap after it
} // namespace

// A label 60 wide with a dot gives 60 + 20 + 11 = 91, or 97 when elided. Type of 16 pixels gives a
// height of 20 + 8 = 28, as 19.2 is rounded up.
QSize KvChip::sizeHint() const {
  // measured in the chip's own type, whatever a style sheet gives the widget when it is polished
  const QFont f = type();
  const QFontMetrics fm(f);
  // line height 1.2, 4 points above and below; an elided chip keeps a little slack so its
  // label, measured again when painted, is not cut
  return {fm.horizontalAdvance(label_) + 2 * chipPad + (dot_ ? dotRoom : 0) + (elided_ ? 6 : 0),
          static_cast<int>(std::ceil(QFontInfo(f).pixelSize() * 1.2)) + 8};
}

QSize KvChip::minimumSizeHint() const {
  const QSize s = sizeHint();
  if (!elided_) return s;
  // An ellipsis 10 wide gives a minimum of 50. std::min keeps a short chip, say 45 wide, from
  // having a minimum above its own hint.
  return {std::min(s.width(), QFontMetrics(type()).horizontalAdvance(u"…"_s) + 4 * chipPad), s.height()};
}

void KvChip::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double radius = radius_.value_or(height() / 2.0);
  // The half-pixel inset keeps the hairline inside the widget and on whole pixels; without a rim
  // the box may fill the full rectangle.
  if (rim_) paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, colors_.background, *rim_);
  else paintRoundedBox(p, rect(), radius, colors_.background, colors_.background, 0);
  QRect inner = rect();
  if (dot_) {
    p.setPen(Qt::NoPen);
    p.setBrush(kvColor(*dot_));
    p.drawEllipse(QRectF(chipPad, height() / 2.0 - 3, 6, 6));
    inner.setLeft(chipPad + dotRoom);
    inner.setRight(width() - chipPad);
  }
  const QFont f = type();
  p.setPen(kvColor(colors_.text));
  p.setFont(f);
  if (elided_) {
    // With a dot both sides were already trimmed above, so padding is taken off here just for a
    // chip without one. Trimming twice would cut labels that fit.
    inner = inner.adjusted(dot_ ? 0 : chipPad, 0, dot_ ? 0 : -chipPad, 0);
    p.drawText(inner, Qt::AlignCenter, QFontMetrics(f).elidedText(label_, Qt::ElideRight, inner.width()));
  } else {
    p.drawText(inner, Qt::AlignCenter, label_);
  }
}

KvReadable::KvReadable(QWidget *child, int maxWidth, QWidget *parent)
    : QWidget(parent), child_(child), maxWidth_(maxWidth) {
  if (child_) child_->setParent(this);
}

QSize KvReadable::sizeHint() const {
  if (!child_) return {0, 0};
  const QSize s = child_->sizeHint();
  return {std::min(s.width(), maxWidth_), s.height()};
}

void KvReadable::resizeEvent(QResizeEvent *) {
  if (!child_) return;
  // There is no layout, so the child is placed by hand on each resize. At a width of 1200 and a
  // cap of 960 it sits at x = 120; at 600 it fills the width from x = 0.
  const int w = std::min(width(), maxWidth_);
  child_->setGeometry((width() - w) / 2, 0, w, height());
}

KvCopyText::KvCopyText(const QString &text, const QString &semanticsLabel, QWidget *parent) : QLabel(parent) {
  setObjectName(u"copyText"_s);
  setTextFormat(Qt::PlainText);
  setText(text);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  setAccessibleName(semanticsLabel.isEmpty() ? text : semanticsLabel);
}

Note::Note(const QString &text, std::optional<KvIcon> icon, QWidget *parent) : QWidget(parent) {
  setObjectName(u"note"_s);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(16, 34, 16, 34);
  box->setSpacing(10);
  if (icon) {
    auto *glyph = new QLabel(this);
    glyph->setPixmap(kvPixmap(*icon, Kv::muted, 30, devicePixelRatioF()));
    glyph->setAlignment(Qt::AlignCenter);
    box->addWidget(glyph);
  }
  text_ = new QLabel(text, this);
  text_->setObjectName(u"noteText"_s);
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  text_->setAlignment(Qt::AlignCenter);
  text_->setFont(kvFont(13));
  setTextColor(text_, Kv::muted);
  box->addWidget(text_);
}

QString Note::text() const { return text_->text(); }

QLabel *starredLabel(const QString &text, bool required, QWidget *parent) {
  auto *label = new QLabel(parent);
  if (required) {
    label->setTextFormat(Qt::RichText);
    // The star's colour needs rich text, so the caption is escaped first; otherwise a "<" in it
    // would be read as markup. The plain branch must not escape, or the user would see "&lt;".
    label->setText(text.toHtmlEscaped() + u"<span style=\"color:%1\"> *</span>"_s.arg(kvCss(Kv::danger)));
  } else {
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
  }
  label->setAccessibleName(Starred{text, required}.spoken());
  return label;
}

QLabel *starredCaption(const QString &caption, QWidget *parent) {
  const Starred s = parseStarred(caption);
  return starredLabel(s.text, s.required, parent);
}

FieldLabel::FieldLabel(const QString &label, QWidget *child, QWidget *parent)
    : QWidget(parent), child_(child) {
  const Starred s = parseStarred(label);
  caption_ = s.text;
  required_ = s.required;
  setObjectName(u"fieldLabel"_s);
  setFont(kvFont(13.5, 600));
  // the caption is painted, not a label of its own, so it is heard once: as the control's name
  setAccessibleName(s.spoken());
  auto *box = new QVBoxLayout(this);
  // The top margin is the strip that paintEvent() draws the caption in: one line of the label's
  // font and a gap of 7 above the control.
  box->setContentsMargins(0, QFontMetrics(font()).height() + 7, 0, 0);
  box->setSpacing(0);
  if (child_) {
    child_->setAccessibleName(s.spoken());
    box->addWidget(child_);
  }
}

QSize FieldLabel::sizeHint() const {
  const QFontMetrics fm(font());
  // The 4 covers the 2 points before the text and as many after it. A caption 80 wide with a star
  // of 10 asks for 94, even over a narrower control.
  const int caption = 4 + fm.horizontalAdvance(caption_) + (required_ ? fm.horizontalAdvance(u" *"_s) : 0);
  const QSize own = QWidget::sizeHint();
  return {std::max(own.width(), caption), own.height()};
}

void FieldLabel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setFont(font());
  const QFontMetrics fm(font());
  p.setPen(kvColor(Kv::secondary));
  // a caption wider than a narrow window ends in "…" and is read whole from its tooltip
  const int room = width() - 2 - (required_ ? fm.horizontalAdvance(u" *"_s) : 0);
  const QString shown = fm.elidedText(caption_, Qt::ElideRight, std::max(room, 0));
  const QString tip = shown == caption_ ? QString() : plainToolTip(caption_);
  // The elision is known only while painting, so the tooltip is set here; comparing first spares a
  // tooltip change on each repaint.
  if (toolTip() != tip) setToolTip(tip);
  p.drawText(QPointF(2, fm.ascent()), shown);
  if (required_) {
    p.setPen(kvColor(Kv::danger));
    p.drawText(QPointF(2 + fm.horizontalAdvance(shown), fm.ascent()), u" *"_s);
  }
}

// The cap follows the top-level window, not the width of `context` itself; a null `context` is
// looked up as width 0.
std::optional<int> formMaxWidth(const QWidget *context) {
  return formMaxWidthFor(context ? context->window()->width() : 0);
}

std::optional<int> contentMaxWidth(const QWidget *context) {
  return contentMaxWidthFor(context ? context->window()->width() : 0);
}

} // namespace kavrel
