#pragma once
// The one date control: a day (optionally clearable) or a month, opened with the toolkit's
// date picker, plus a From/To pair of them. Screens differ in how a day is written, which
// days may be picked and whether the control keeps a pick itself; those are its options.
#include <QDate>
#include <QPushButton>
#include <QString>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QToolButton;

namespace kavrel {

// How the day is written: "5 Apr 2024", "05 Apr 2024" or "2024-04-05".
enum class DayWriting { plain, twoDigit, iso };
// An outlined button with a calendar icon, or a tinted box with its caption inside.
enum class DateLook { button, box };
// Where the label goes: a field caption above (heard with the control), a grey line above,
// in front of the day on the button ("From 3 Aug 2024"), or inside the box look.
enum class DateCaption { field, line, inText };

struct DateControlArgs {
  QString label;
  QDate value;      // invalid while empty
  QString unread;   // shown while empty when the owner's value was there but not a day
  QString emptyText = QStringLiteral("Not set");
  DayWriting writing = DayWriting::plain;
  DateLook look = DateLook::button;
  DateCaption caption = DateCaption::field;
  QDate first = QDate(2000, 1, 1);
  QDate last = QDate(2100, 1, 1);
  QDate opensOn;     // the picker's day while empty; today when invalid
  // The first day asked anew each time the picker opens, where it follows another field;
  // `first` stands when it gives an invalid day.
  std::function<QDate()> firstNow;
  bool month = false; // a month between two chevrons; `value` is any day of it
  bool clearable = false;
  // false: the owner shows the new value itself (it may refuse it or draw the screen again)
  bool holdsPick = true;
  bool iconAtEnd = false;
  bool elides = false;  // in a narrow column the icon goes first, then the text ends in "…"
  bool compact = false; // smaller text and icon, so a period bar holds "30 Dec 2026"
  QString heading;      // the picker's heading
  // Told each change after `changed`: as a day (invalid when cleared), or as "yyyy-MM-dd"
  // ("yyyy-MM" for a month, "" when cleared).
  std::function<void(QDate)> onChanged;
  std::function<void(QString)> onIsoChanged;
  QString faceName = QStringLiteral("dateFace");
  QString clearName = QStringLiteral("dateClear");
};

class DateControl : public QWidget {
  Q_OBJECT
public:
  explicit DateControl(DateControlArgs args, QWidget *parent = nullptr);
  QDate value() const { return value_; }
  // "yyyy-MM-dd" ("yyyy-MM" for a month), "" while empty.
  QString isoValue() const;
  void setValue(const QDate &value, const QString &unread = {});
  // What the face shows.
  QString text() const;
  QString label() const { return args_.label; }
  // The first day the picker offers now.
  QDate firstNow() const;
  QDate last() const { return args_.last; }
  void setRange(const QDate &first, const QDate &last);
  // The day the picker opens on: the value (or the empty day) held inside first..last.
  QDate opensOn() const;
  QPushButton *face() const { return face_; }
  // Null unless clearable; hidden while empty.
  QToolButton *clearButton() const { return clear_; }
  QToolButton *previousButton() const { return previous_; }
  QToolButton *nextButton() const { return next_; }
  // Opens the picker as pressing the face does.
  QCoro::Task<void> pick();
  // A month control moves by months, never outside first..last.
  void step(int months);
  void clear();

Q_SIGNALS:
  // A pick, a step or a clear (an invalid day), after the control has shown it when it holds picks.
  void changed(QDate value);

protected:
  void paintEvent(QPaintEvent *) override;

private:
  void offer(const QDate &value);
  QString isoOf(const QDate &value) const;
  void redraw();

  DateControlArgs args_;
  QDate value_;
  QString unread_;
  QPushButton *face_ = nullptr;
  QToolButton *clear_ = nullptr;
  QToolButton *previous_ = nullptr;
  QToolButton *next_ = nullptr;
};

// The day as the control writes it; "" for an invalid day.
QString writtenDay(const QDate &day, DayWriting writing);

struct DateRangeArgs {
  DateControlArgs from; // its label defaults to "From"
  DateControlArgs to;   // its label defaults to "To"
  int spacing = 10;
};

// Two day controls side by side, From and To.
class DateRangeControl : public QWidget {
  Q_OBJECT
public:
  explicit DateRangeControl(DateRangeArgs args, QWidget *parent = nullptr);
  DateControl *fromControl() const { return from_; }
  DateControl *toControl() const { return to_; }

Q_SIGNALS:
  void fromChanged(QDate from);
  void toChanged(QDate to);

private:
  DateControl *from_;
  DateControl *to_;
};

} // namespace kavrel
