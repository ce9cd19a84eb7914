/*
 * Shows one day or month and lets the user change it, a day through a picker and a month through
 * two chevrons. A pick, step or clear ends in offer(), which keeps the value only when holdsPick
 * is set, then emits changed and runs the callbacks. setValue() and setRange() are the owner's way
 * in and report nothing. Whatever alters the value or the range goes through redraw(), which
 * brings the face, its accessible name and the buttons in line. The range control puts two such
 * controls side by side and forwards their signals.
 */
#include "features/common/date_control.h"

#include "core/values/clock.h"
#include "core/values/json.h"
#include "core/values/month_names.h"
#include "features/common/date_pick.h"
#include "features/common/field_parts.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel {

using namespace Qt::StringLiterals;

QString writtenDay(const QDate &day, DayWriting writing) {
  if (!day.isValid()) return {};
  switch (writing) {
  case DayWriting::plain: return dayMonthYear(day, false);
  case DayWriting::twoDigit: return dayMonthYear(day, true);
  case DayWriting::iso: return isoDate(day);
  }
  return {};
}

namespace {

// Month values are kept as the first of the month, so they compare and step cleanly; an invalid
// date passes through as empty.
QDate monthStart(const QDate &d) { return d.isValid() ? QDate(d.year(), d.month(), 1) : d; }

// The pressable face. Enter opens the picker as Space and a click do. In the box look it draws
// its caption and day inside a rounded box; when it elides, a narrow column takes the calendar
// icon first and only then cuts the day with "…" (the whole day stays its text and tooltip).
class DateFace : public QPushButton {
public:
  DateFace(DateLook look, bool elides, QWidget *parent) : QPushButton(parent), look_(look), elides_(elides) {}
  // Read only by paintBox(); in the button look the caption sits outside the face or within its
  // text.
  QString caption;
  // the box paints its day itself: as the button's text a digits-only day would pass for a number
  QString shown;
  bool empty = true;

  // The box look paints itself and leaves the button's text empty, so the size can't come from the
  // text and is fixed here.
  QSize sizeHint() const override { return look_ == DateLook::box ? QSize(180, 52) : QPushButton::sizeHint(); }
  QSize minimumSizeHint() const override { return look_ == DateLook::box ? QSize(60, 52) : QPushButton::minimumSizeHint(); }

protected:
  void keyPressEvent(QKeyEvent *e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      click();
      return;
    }
    QPushButton::keyPressEvent(e);
  }

  void paintEvent(QPaintEvent *e) override {
    if (look_ == DateLook::box) {
      paintBox();
      return;
    }
    if (!elides_) {
      QPushButton::paintEvent(e);
      return;
    }
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The room inside the style's padding. With 100 of it and an icon of 16 + 4, a text of 90
    // doesn't fit the remaining 80, so the icon goes and the text is drawn whole; past 100 it is
    // cut as well.
    const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    const int iconRoom = option.icon.isNull() ? 0 : option.iconSize.width() + 4;
    if (fontMetrics().horizontalAdvance(option.text) > room - iconRoom) option.icon = QIcon();
    option.text = fontMetrics().elidedText(option.text, Qt::ElideRight,
                                           std::max(room - (option.icon.isNull() ? 0 : iconRoom), 0));
    p.drawControl(QStyle::CE_PushButton, option);
  }

private:
  void paintBox() {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, Kv::white, hasFocus() ? Kv::brand : Kv::rim,
                    hasFocus() ? 1.6 : 1);
    // Leaves 12 at the left and 32 at the right for the icon: at a width of 180 the text has 136
    // and ends at 148, just where the icon begins.
    const int room = width() - 44;
    p.setFont(kvFont(11.5, 500));
    p.setPen(kvColor(Kv::muted));
    p.drawText(QRect(12, 6, room, 16), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(caption, Qt::ElideRight, room));
    p.setFont(kvFont(14.5, 500));
    p.setPen(kvColor(empty ? Kv::muted : Kv::ink));
    p.drawText(QRect(12, 22, room, height() - 28), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(shown, Qt::ElideRight, room));
    kvPaintIcon(p, u"calendar"_s, QRectF(width() - 32, height() / 2.0 - 10, 20, 20), kvColor(Kv::brand));
  }

  DateLook look_;
  bool elides_;
};

} // namespace

// args is moved from first, so the other members read args_, which has to be declared before them.
// The month form is finished early and has no picker, clear button or outer caption.
DateControl::DateControl(DateControlArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), value_(args_.month ? monthStart(args_.value) : args_.value),
      unread_(args_.unread) {
  setObjectName(args_.month ? u"monthControl"_s : u"dateControl"_s);
  auto *face = new DateFace(args_.month ? DateLook::button : args_.look, args_.elides, this);
  face_ = face;
  face_->setObjectName(args_.faceName);
  face_->setCursor(Qt::PointingHandCursor);
  QPointer<DateControl> self(this);

  if (args_.month) {
    // a month steps with its chevrons; its face is its name and no button frame
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    previous_ = iconButton(KvIcon::back, Kv::ink, u"Previous month"_s, this);
    previous_->setObjectName(u"previousMonth"_s);
    next_ = iconButton(KvIcon::forward, Kv::ink, u"Next month"_s, this);
    next_->setObjectName(u"nextMonth"_s);
    face_->setFlat(true);
    face_->setFont(kvFont(15, 700));
    face_->setFocusPolicy(Qt::NoFocus);
    face_->setCursor(Qt::ArrowCursor);
    // The month's face is only a label: it takes neither focus nor clicks, and the chevrons do the
    // work.
    face_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(previous_);
    row->addWidget(face_, 1);
    row->addWidget(next_);
    connect(previous_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { step(1); });
    redraw();
    return;
  }

  face_->setFocusPolicy(Qt::StrongFocus);
  if (args_.look == DateLook::button) {
    face_->setProperty("kind", u"outlined"_s);
    face_->setIcon(kvKeyIcon(u"calendar"_s, kvColor(Kv::brand)));
    // Reversing the direction moves the icon behind the text.
    if (args_.iconAtEnd) face_->setLayoutDirection(Qt::RightToLeft);
    if (args_.elides) {
      face_->setProperty("elides", true);
      // less side room than other outlined buttons, so a whole date fits two to a row at 390
      face_->setStyleSheet(u"QPushButton { padding: 0 10px; }"_s);
      // Ignoring the size hint lets a layout squeeze the face below its text, which the eliding
      // paint then handles; 60 is the floor.
      face_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
      face_->setMinimumWidth(60);
    } else {
      face_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    if (args_.compact) {
      face_->setFont(kvFont(13, 600));
      face_->setIconSize(QSize(14, 14));
      // Comes after the eliding branch on purpose, as it lifts the floor of 60 set there.
      face_->setMinimumWidth(0);
    }
    face_->setMinimumHeight(40);
  } else {
    face_->setMinimumHeight(52);
    face_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    face->caption = args_.label;
  }

  // Holds the face and its clear button as one unit, so a caption stands above both.
  auto *holder = new QWidget;
  auto *row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addWidget(face_, 1);
  if (args_.clearable) {
    clear_ = new QToolButton(holder);
    clear_->setObjectName(args_.clearName);
    clear_->setIcon(kvIcon(KvIcon::close, Kv::muted, 18));
    clear_->setAutoRaise(true);
    clear_->setToolTip(u"Clear"_s);
    clear_->setAccessibleName(u"Clear "_s + args_.label);
    row->addWidget(clear_);
    connect(clear_, &QToolButton::clicked, this, [this] { clear(); });
  }

  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  // Only the button look gets a caption from outside, since the box draws its own. For a field
  // caption the holder is handed to the FieldLabel and not added to the column here.
  if (args_.caption == DateCaption::field && args_.look == DateLook::button) {
    col->addWidget(new FieldLabel(args_.label, holder));
  } else {
    if (args_.caption == DateCaption::line && args_.look == DateLook::button)
      col->addWidget(plainLine(args_.label, this, Kv::secondary, 12.5, 600));
    col->addWidget(holder);
  }
  // The task is dropped: a QCoro coroutine starts at once and runs on without its handle, so
  // pick() must look after itself when the control goes away.
  connect(face_, &QPushButton::clicked, this, [self] {
    if (self) self->pick();
  });
  redraw();
}

QString DateControl::isoValue() const { return isoOf(value_); }

QString DateControl::isoOf(const QDate &value) const {
  if (!value.isValid()) return {};
  return args_.month ? isoMonth(value) : isoDate(value);
}

QString DateControl::text() const {
  // An unread text, when there is one, wins over the usual empty text.
  if (!value_.isValid()) return unread_.isEmpty() ? args_.emptyText : unread_;
  if (args_.month) return monthYear(isoMonth(value_));
  const QString day = writtenDay(value_, args_.writing);
  return args_.caption == DateCaption::inText && !args_.label.isEmpty() ? args_.label + u' ' + day : day;
}

// Emits nothing, so an owner can call it from a changed handler without a loop. The unread text
// survives only beside an invalid date; a real day wipes it.
void DateControl::setValue(const QDate &value, const QString &unread) {
  value_ = args_.month ? monthStart(value) : value;
  unread_ = value_.isValid() ? QString() : unread;
  redraw();
}

// Leaves the value alone even when it now lies outside the range; opensOn() pulls the picker's
// start back in.
void DateControl::setRange(const QDate &first, const QDate &last) {
  args_.first = first;
  args_.last = last;
  redraw();
}

// The callback is asked afresh on each call, so a limit that moves is current when the picker
// opens. An invalid answer falls back to the fixed first day.
QDate DateControl::firstNow() const {
  const QDate now = args_.firstNow ? args_.firstNow() : QDate();
  return now.isValid() ? now : args_.first;
}

// Takes the value, else the suggested day, else today, and pulls it into the range. With first on
// 10 March and a value of 3 March the picker opens on the 10th. The upper limit is applied last
// and so wins if the two cross.
QDate DateControl::opensOn() const {
  QDate d = value_.isValid() ? value_ : args_.opensOn.isValid() ? args_.opensOn : Clock::today();
  const QDate first = firstNow();
  if (first.isValid() && d < first) d = first;
  if (args_.last.isValid() && d > args_.last) d = args_.last;
  return d;
}

QCoro::Task<void> DateControl::pick() {
  QPointer<DateControl> self(this);
  const DatePickArgs asked = dateArgs(opensOn(), firstNow(), args_.last, args_.heading);
  const std::optional<QDate> picked = co_await pickDate(this, asked);
  // The control may be destroyed while the picker is open, so self is checked before any member is
  // touched. Cancelling reports nothing.
  if (!self || !picked) co_return;
  self->offer(*picked);
}

// Limits work by whole months because the target is always a first. With a range from 10 March to
// 15 June, 1 March and 1 June are allowed, 1 February and 1 July are not. With no value, stepping
// counts from the current month, so "next" gives the month after it.
void DateControl::step(int months) {
  const QDate from = value_.isValid() ? value_ : monthStart(Clock::today());
  QDate to = from.addMonths(months);
  if (args_.first.isValid() && to < monthStart(args_.first)) return;
  if (args_.last.isValid() && to > args_.last) return;
  offer(to);
}

// Reported like a pick: changed carries an invalid date and the ISO callback gets an empty string.
void DateControl::clear() { offer(QDate()); }

// There is no check for an unchanged day, so picking the same one reports again.
void DateControl::offer(const QDate &value) {
  // Without holdsPick the face keeps the old value until the owner calls setValue().
  if (args_.holdsPick) setValue(value);
  // the owner may draw its screen again, this control with it, so nothing here is read after
  const auto onChanged = args_.onChanged;
  const auto onIsoChanged = args_.onIsoChanged;
  // Worked out before the signal because isoOf() reads args_. The value itself stays readable,
  // since pick(), step() and clear() pass a local or a temporary and not a member.
  const QString iso = isoOf(value);
  Q_EMIT changed(value);
  if (onChanged) onChanged(value);
  if (onIsoChanged) onIsoChanged(iso);
}

void DateControl::redraw() {
  const QString shown = text();
  // Sound because the constructor puts nothing but a DateFace into face_.
  auto *face = static_cast<DateFace *>(face_);
  face->empty = !value_.isValid();
  face->shown = shown;
  face_->setText(args_.look == DateLook::box && !args_.month ? QString() : shown);
  if (args_.month) {
    face_->setAccessibleName(shown);
    // The same limits as in step(), but with no value both chevrons stay enabled and step() alone
    // refuses.
    if (previous_) previous_->setEnabled(!args_.first.isValid() || value_.isValid() == false || value_ > monthStart(args_.first));
    if (next_) next_->setEnabled(!args_.last.isValid() || !value_.isValid() || value_.addMonths(1) <= args_.last);
    face_->update();
    return;
  }
  face_->setToolTip(args_.elides ? plainToolTip(shown) : QString());
  // Sets the style sheet afresh on each redraw, replacing what the last value left behind.
  if (args_.look == DateLook::button)
    face_->setStyleSheet(args_.elides ? u"QPushButton { padding: 0 10px; }"_s
                         : args_.compact ? u"padding-left:4px; padding-right:4px;"_s
                                         : QString());
  if (args_.look == DateLook::button && !value_.isValid())
    face_->setStyleSheet(face_->styleSheet() + u" QPushButton { color: "_s + kvCss(Kv::muted) + u"; }"_s);
  const QString name = args_.label.isEmpty() ? u"Date"_s : args_.label;
  face_->setAccessibleName(args_.caption == DateCaption::inText && !args_.label.isEmpty() ? shown : name + u", "_s + shown);
  // With nothing chosen there is nothing to clear, so the button hides and the face takes its
  // room.
  if (clear_) clear_->setVisible(value_.isValid());
  face_->update();
}

void DateControl::paintEvent(QPaintEvent *) {
  // Only a month is framed by the control itself; a day's frame belongs to its face.
  if (!args_.month) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, Kv::white, Kv::rim);
}

DateRangeControl::DateRangeControl(DateRangeArgs args, QWidget *parent) : QWidget(parent) {
  setObjectName(u"dateRange"_s);
  // The defaults must be in place before the move below, as each control reads its label while it
  // is built.
  if (args.from.label.isEmpty()) args.from.label = u"From"_s;
  if (args.to.label.isEmpty()) args.to.label = u"To"_s;
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(args.spacing);
  from_ = new DateControl(std::move(args.from), this);
  to_ = new DateControl(std::move(args.to), this);
  // Set after construction, because the DateControl constructor gives itself a name of its own.
  from_->setObjectName(u"dateRangeFrom"_s);
  to_->setObjectName(u"dateRangeTo"_s);
  row->addWidget(from_, 1);
  row->addWidget(to_, 1);
  // Signals are passed on as they come. Neither day limits the other here, so a "from" later than
  // the "to" gets through.
  connect(from_, &DateControl::changed, this, &DateRangeControl::fromChanged);
  connect(to_, &DateControl::changed, this, &DateRangeControl::toChanged);
}

} // namespace kavrel
