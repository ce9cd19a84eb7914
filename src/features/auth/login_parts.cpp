/*
 * Draws and lays out the widgets of the sign-in form. The tabs, the button and the link paint
 * themselves from a few state fields; the setters of the tabs and the button change those fields
 * and ask for a repaint. The link and the two-widget row answer height-for-width, so a narrow
 * window makes them taller instead of cutting them. No sign-in logic lives here: a click on a tab
 * only emits chosen, and the highlight moves when the owner calls setDemo. Messages are optional
 * strings, where no value hides the label or box.
 */
#include "login_parts.h"

#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kavrel::auth {

using namespace Qt::StringLiterals;

Wordmark::Wordmark(int width, QWidget *parent) : QWidget(parent), width_(width) {
  setObjectName(u"wordmark"_s);
  setAccessibleName(u"Kavrel Bot"_s);
  // Five to one in whole pixels, the same as sizeHint: a width of 203 gives a height of 40.
  setFixedSize(width, width / 5);
}

void Wordmark::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintLockup(p, QRectF(rect()).adjusted(0, 4, 0, -4));
}

WrapLink::WrapLink(const QString &text, Qt::Alignment align, QMargins padding, QWidget *parent)
    : QPushButton(text, parent), align_(align), padding_(padding) {
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  // A font sized in pixels reports a point size of -1, hence the fallback to 13.
  setFont(kvFont(font().pointSizeF() > 0 ? font().pointSizeF() : 13, 600));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QString WrapLink::shown() const {
  QString out;
  const QString t = text();
  for (qsizetype i = 0; i < t.size(); ++i) {
    // The character after a mark is taken as it is: "R&&D" gives "R&D", "&Help" gives "Help", and
    // a single "&" at the very end stays.
    if (t[i] == u'&' && i + 1 < t.size()) ++i; // "&&" is a literal "&"; "&x" marks a mnemonic
    out += t[i];
  }
  return out;
}

const WrapLink::Measured &WrapLink::measured() const {
  const QString t = shown();
  // An empty hint means nothing has been measured yet. Otherwise the sizes hold as long as both
  // the shown text and the font are the same.
  if (!measured_.hint.isEmpty() && measured_.text == t && measured_.font == font()) return measured_;
  const QFontMetrics fm(font());
  measured_.text = t;
  measured_.font = font();
  // These heights were worked out for the old text and font, so they must go with them.
  measured_.heights.clear();
  measured_.hint = QSize(fm.horizontalAdvance(t) + 1, fm.height()).grownBy(padding_);
  // the widest word, so nothing is ever cut
  int widest = 0;
  for (const QString &word : t.split(u' ', Qt::SkipEmptyParts)) widest = std::max(widest, fm.horizontalAdvance(word) + 1);
  // One line high on purpose of the width alone: how tall the text gets at this width is answered
  // by heightForWidth.
  measured_.minimum = QSize(widest, fm.height()).grownBy(padding_);
  return measured_;
}

QSize WrapLink::sizeHint() const { return measured().hint; }

QSize WrapLink::minimumSizeHint() const { return measured().minimum; }

int WrapLink::heightForWidth(int width) const {
  const Measured &m = measured();
  for (const auto &[w, h] : m.heights)
    if (w == width) return h;
  // The padding lies outside the text, so it comes off before wrapping, and its top and bottom are
  // added back below. With 10 on the left and right, a width of 200 wraps at 180. The lower bound
  // keeps the box at least one pixel wide.
  const int inner = std::max(1, width - padding_.left() - padding_.right());
  const QRect box = QFontMetrics(font()).boundingRect(QRect(0, 0, inner, 100000), Qt::TextWordWrap | int(align_), m.text);
  const int h = box.height() + padding_.top() + padding_.bottom();
  // At most eight widths are remembered, the oldest going first. The reference m is const, so the
  // change goes through the mutable member it refers to.
  if (m.heights.size() >= 8) measured_.heights.removeFirst();
  measured_.heights.append({width, h});
  return h;
}

void WrapLink::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(kvColor(isEnabled() ? Kv::brand : Kv::muted));
  // The font, padding and word wrap must match those in heightForWidth, or the text could need
  // more lines than the layout reserved.
  p.drawText(rect().marginsRemoved(padding_), Qt::TextWordWrap | int(align_ | Qt::AlignVCenter), shown());
  if (hasFocus()) {
    QPen focus(kvColor(Kv::brand), 1, Qt::DotLine);
    p.setPen(focus);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

SplitRowLayout::SplitRowLayout(QWidget *left, QWidget *right, int gap)
    // the items that keep their widget's sizes until it changes, as a box layout's do
    : left_(new QWidgetItemV2(left)), right_(new QWidgetItemV2(right)), gap_(gap) {
  setContentsMargins(0, 0, 0, 0);
}

// Deletes the layout items, not the widgets they wrap. An item handed out by takeAt has left a
// null here, which delete ignores.
SplitRowLayout::~SplitRowLayout() {
  delete left_;
  delete right_;
}

// The caller gives up ownership with this call, so an item that is not kept has to be deleted.
void SplitRowLayout::addItem(QLayoutItem *item) { delete item; } // holds exactly its two widgets

int SplitRowLayout::count() const { return (left_ ? 1 : 0) + (right_ ? 1 : 0); }

// The index counts the items still present, not the sides: once the left one is taken, the right
// one answers to 0. Loops that take item 0 until they get null rely on this.
QLayoutItem *SplitRowLayout::itemAt(int index) const {
  if (index == 0) return left_ ? left_ : right_;
  if (index == 1 && left_) return right_;
  return nullptr;
}

// Ownership passes to the caller, so the slot is cleared and the destructor will not delete the
// item again.
QLayoutItem *SplitRowLayout::takeAt(int index) {
  QLayoutItem *item = itemAt(index);
  if (item == left_) left_ = nullptr;
  else if (item == right_) right_ = nullptr;
  return item;
}

QSize SplitRowLayout::sizeHint() const {
  const QSize l = left_ ? left_->sizeHint() : QSize();
  const QSize r = right_ ? right_->sizeHint() : QSize();
  return {l.width() + gap_ + r.width(), std::max(l.height(), r.height())};
}

QSize SplitRowLayout::minimumSize() const {
  const QSize l = left_ ? left_->minimumSize() : QSize();
  const QSize r = right_ ? right_->minimumSize() : QSize();
  // The widgets can be stacked, so the wider one sets the minimum width. The extra height of
  // stacking comes from heightForWidth.
  return {std::max(l.width(), r.width()), std::max(l.height(), r.height())};
}

int SplitRowLayout::heightForWidth(int width) const { return place(QRect(0, 0, width, 0), false); }

void SplitRowLayout::setGeometry(const QRect &rect) {
  QLayout::setGeometry(rect);
  place(rect, true);
}

// Measures and places with the same arithmetic, so the height promised by heightForWidth is the
// one setGeometry uses. With hints of 100x20 and 80x30 and a gap of 8, a width of 188 puts both on
// one line, 30 high, with the left one 5 lower; at 187 they are stacked, 20 + 2 + 30 = 52 high.
int SplitRowLayout::place(const QRect &rect, bool apply) const {
  if (!left_ || !right_) return 0;
  const QSize l = left_->sizeHint();
  const QSize r = right_->sizeHint();
  if (rect.width() >= sizeHint().width()) { // both on one line
    const int h = std::max(l.height(), r.height());
    if (apply) {
      left_->setGeometry(QRect(rect.left(), rect.top() + (h - l.height()) / 2, l.width(), l.height()));
      // QRect::right() is left + width - 1, so the + 1 is needed to bring the right edges
      // together.
      right_->setGeometry(QRect(rect.right() - r.width() + 1, rect.top() + (h - r.height()) / 2, r.width(), r.height()));
    }
    return h;
  }
  const int lw = std::min(l.width(), rect.width());
  const int rw = std::min(r.width(), rect.width());
  if (apply) {
    left_->setGeometry(QRect(rect.left(), rect.top(), lw, l.height()));
    right_->setGeometry(QRect(rect.right() - rw + 1, rect.top() + l.height() + 2, rw, r.height()));
  }
  return l.height() + 2 + r.height();
}

TopTab::TopTab(const QString &label, AuthIcon icon, QColor color, QWidget *parent)
    : QPushButton(label, parent), label_(label), icon_(icon), color_(color), anim_(new QVariantAnimation(this)) {
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(46);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // may narrow to its minimum
  anim_->setDuration(160);
  // The animation only moves level_ between 0 and 1; painting reads that value and knows nothing
  // of the animation.
  connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    level_ = v.toDouble();
    update();
  });
}

void TopTab::setSelected(bool selected) {
  // Setting the same state again must not restart a running animation.
  if (selected == selected_) return;
  selected_ = selected;
  anim_->stop();
  if (!isVisible()) { // nothing to watch: take the end state at once
    level_ = selected ? 1.0 : 0.0;
    update();
    return;
  }
  // Starts from the level now on screen, so switching back halfway does not make the fill jump.
  anim_->setStartValue(level_);
  anim_->setEndValue(selected ? 1.0 : 0.0);
  anim_->start();
}

void TopTab::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) p.setOpacity(0.6);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  QColor fill = color_;
  fill.setAlphaF(float(level_));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  // Mixes each colour channel by level_: the resting colour at 0, white at 1. A channel of 100 at
  // level 0.5 gives int(100 + 155 * 0.5) = 177.
  auto blend = [this](QColor off) {
    const QColor on = Qt::white;
    auto mix = [this](int a, int b) { return int(a + (b - a) * level_); };
    return QColor(mix(off.red(), on.red()), mix(off.green(), on.green()), mix(off.blue(), on.blue()));
  };
  const QColor ink = blend(kvColor(Kv::secondary));
  const QFont font = kvFont(15, 700);
  const double textWidth = QFontMetricsF(font).horizontalAdvance(label_);
  // The icon (18), the space (8) and the text are centred as one group. For a text 54 wide the
  // total is 80, so the icon starts 40 left of the centre and the text 26 after that.
  const double total = 18 + 8 + textWidth;
  const double left = box.center().x() - total / 2;
  paintAuthIcon(p, icon_, QRectF(left, box.center().y() - 9, 18, 18), ink);
  p.setFont(font);
  p.setPen(ink);
  p.drawText(QRectF(left + 26, box.top(), textWidth + 2, box.height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
}

TopTabs::TopTabs(QWidget *parent) : QWidget(parent) {
  setObjectName(u"loginTabs"_s);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(5, 5, 5, 5);
  row->setSpacing(6);
  // Both tabs are made without a parent; adding them to the row makes them children of this
  // widget.
  login_ = new TopTab(u"Login"_s, AuthIcon::lock, QColor(0x0A, 0x55, 0xEB));
  login_->setObjectName(u"login-tab-login"_s);
  demo_ = new TopTab(u"Demo"_s, AuthIcon::play, QColor(0xF2, 0x65, 0x22));
  demo_->setObjectName(u"login-tab-demo"_s);
  row->addWidget(login_, 1);
  row->addWidget(demo_, 1);
  // Nothing is visible yet, so the tab is filled at once, without an animation.
  login_->setSelected(true);
  connect(login_, &QPushButton::clicked, this, [this] { Q_EMIT chosen(false); });
  connect(demo_, &QPushButton::clicked, this, [this] { Q_EMIT chosen(true); });
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#loginTabs { background: white; border: 1px solid %1; border-radius: 28px; }"_s.arg(kvCss(Kv::rim)));
}

void TopTabs::setDemo(bool demo) {
  login_->setSelected(!demo);
  demo_->setSelected(demo);
}

QWidget *groupLabel(const QString &text, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 14, 0, 10);
  auto line = [w] {
    auto *f = new QFrame(w);
    f->setFrameShape(QFrame::HLine);
    f->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::rim)));
    return f;
  };
  auto *label = plainLabel(text, w);
  label->setObjectName(u"groupLabel"_s);
  applyHead(label, Kv::head(13.5, {.color = Kv::secondary, .weight = 700}));
  // Both lines stretch equally and the label not at all, which keeps the label centred at its own
  // width.
  row->addWidget(line(), 1);
  row->addWidget(label);
  row->addWidget(line(), 1);
  return w;
}

LoginField::LoginField(const QString &name, const QString &hint, AuthIcon icon, QWidget *parent)
    : QWidget(parent), edit_(new QLineEdit), message_(plainLabel()) {
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 12);
  col->setSpacing(4);
  edit_->setObjectName(name);
  edit_->setPlaceholderText(hint);
  edit_->setAccessibleName(hint);
  edit_->setMinimumHeight(50);
  edit_->addAction(authIcon(icon, kvColor(Kv::muted), 20), QLineEdit::LeadingPosition);
  // The label's object name is derived from the field's: a field named "email" gets
  // "emailMessage".
  message_->setObjectName(name + u"Message"_s);
  message_->setWordWrap(true);
  message_->setStyleSheet(u"color: %1; font-size: 12px; padding-left: 12px;"_s.arg(kvCss(Kv::danger)));
  // While hidden, the label takes no room in the column.
  message_->hide();
  col->addWidget(edit_);
  col->addWidget(message_);
}

void LoginField::setMessage(const std::optional<QString> &text) {
  message_->setText(text.value_or(QString()));
  message_->setVisible(text.has_value());
  // Gives assistive tools the message together with the field; no value clears it again.
  edit_->setAccessibleDescription(text.value_or(QString()));
}

SignInButton::SignInButton(const QString &label, int height, QWidget *parent) : QPushButton(label, parent) {
  setFixedHeight(height);
  setCursor(Qt::PointingHandCursor);
}

// The button is disabled while busy, so it cannot be clicked twice. The timer is started only
// without a busy label, since a label is drawn as still text. A timer_ of 0 means none is running,
// so repeated calls start just one.
void SignInButton::setBusy(bool busy, const QString &busyLabel) {
  busy_ = busy;
  busyLabel_ = busyLabel;
  setEnabled(!busy);
  if (busy && busyLabel.isEmpty() && !timer_) timer_ = startTimer(80);
  if (!busy && timer_) {
    killTimer(timer_);
    timer_ = 0;
  }
  update();
}

void SignInButton::timerEvent(QTimerEvent *e) {
  // The base class has timers of its own, and their events must still reach it.
  if (e->timerId() != timer_) return QPushButton::timerEvent(e);
  // Twelve steps of 30 degrees, 80 ms apart, make one turn in about a second.
  spin_ = (spin_ + 30) % 360;
  update();
}

void SignInButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) p.setOpacity(0.65);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  QLinearGradient g(box.topLeft(), box.topRight());
  g.setColorAt(0, QColor(0xFF, 0x8A, 0x3D));
  g.setColorAt(1, QColor(0xF2, 0x65, 0x22));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  if (busy_ && busyLabel_.isEmpty()) {
    QPen pen(Qt::white, 2.4);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign makes
    // the spinner turn clockwise. The arc spans 270 degrees and leaves a quarter open.
    p.drawArc(QRectF(box.center() - QPointF(10, 10), QSizeF(20, 20)), -spin_ * 16, 270 * 16);
    return;
  }
  const QString label = busy_ ? busyLabel_ : text();
  const QFont font = kvFont(16, 700);
  p.setFont(font);
  p.setPen(Qt::white);
  // A label that already ends in an arrow gets no second one. Where the icon is drawn, its 28 is a
  // space of 8 plus a width of 20.
  const bool arrow = !busy_ && !label.endsWith(u'→');
  const double tw = QFontMetricsF(font).horizontalAdvance(label);
  const double total = tw + (arrow ? 28 : 0);
  const double left = box.center().x() - total / 2;
  p.drawText(QRectF(left, box.top(), tw + 2, box.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
  if (arrow) paintAuthIcon(p, AuthIcon::arrowForward, QRectF(left + tw + 8, box.center().y() - 10, 20, 20), Qt::white);
}

ErrorBox::ErrorBox(QWidget *parent) : QWidget(parent), label_(plainLabel()) {
  setObjectName(u"loginError"_s);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  auto *icon = new QLabel;
  icon->setPixmap(authPixmap(AuthIcon::error, kvColor(Kv::danger), 18));
  icon->setFixedSize(18, 18);
  label_->setObjectName(u"loginErrorText"_s);
  label_->setWordWrap(true);
  label_->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::danger)));
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addWidget(label_, 1);
  hide();
}

void ErrorBox::setText(const std::optional<QString> &text) {
  // The label is emptied as well as hidden, so text() does not go on returning an old error.
  label_->setText(text.value_or(QString()));
  setVisible(text.has_value());
}

void ErrorBox::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xE1, 0x1D, 0x48, 60), 1));
  p.setBrush(kvColor(Kv::dangerFill));
  // The half-pixel inset centres the one-pixel border on whole pixels, so it is sharp and stays
  // inside the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace kavrel::auth
