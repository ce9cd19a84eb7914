/*
 * Shows one weekday's periods at a time, for the signed-in student or, in family mode, for the
 * active child. read() fetches the weekly rows and, for a family, the school calendar and exams;
 * draw() rebuilds the controls and page from those stored replies. Picking a day or moving a week
 * changes only selected_ or monday_ and schedules a redraw, with no new request. The rows repeat
 * each week, so the shown week affects just the dates, holidays and exams. scope_ exists in family
 * mode only, and each use of it is guarded by family_.
 */
#include "features/portals/student_timetable_screen.h"

#include "core/academic/timetable_week.h"
#include "core/api/kavrel_api.h"
#include "core/academic/json_read.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "features/common/app_scope.h"
#include "features/common/family_bits.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/portals/child_scope.h"
#include "features/portals/home_rules.h"
#include "features/portals/portal_panels.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace kavrel::portals {

using namespace Qt::StringLiterals;

namespace {
// Indexed by the same day number as selected_ and the keys of the week notes: 0 is Monday, 6 is
// Sunday.
const QStringList weekdays{u"Monday"_s, u"Tuesday"_s, u"Wednesday"_s, u"Thursday"_s, u"Friday"_s, u"Saturday"_s, u"Sunday"_s};

QWidget *banner(const QString &icon, const QString &title, const QString &detail, Argb background, Argb accent) {
  auto *box = new QWidget;
  box->setObjectName(u"dayBanner"_s);
  box->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the background on the box itself, so the labels inside do not pick it
  // up; it depends on the object name set above.
  box->setStyleSheet(u"#dayBanner { background: %1; border-radius: 12px; }"_s.arg(kvCss(background)));
  auto *row = new QHBoxLayout(box);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  auto *mark = new QLabel;
  mark->setPixmap(kvKeyPixmap(icon, QColor::fromRgba(accent), 18, 2.0));
  row->addWidget(mark, 0, Qt::AlignTop);
  auto *words = new QVBoxLayout;
  words->setSpacing(2);
  words->addWidget(plainLabel(title, 13, 700, accent));
  words->addWidget(plainLabel(detail, 12, 400, Kv::muted));
  row->addLayout(words, 1);
  box->setAccessibleName(title);
  box->setAccessibleDescription(detail);
  return box;
}

// Builds the row of one lesson or break. A period counts as a break only if is_break is a JSON
// true; a missing flag makes it a lesson.
QWidget *periodRow(const Json &p) {
  const bool isBreak = p.is_object() && p.value("is_break", Json()) == Json(true);
  QString title, subtitle;
  if (isBreak) {
    // The subject stands in only for a missing or null label. A label that is present but empty
    // gives "Break", even if there is a subject.
    title = p.contains("label") && !p["label"].is_null() ? academic::textAt(p, "label") : academic::textAt(p, "subject");
    if (title.isEmpty()) title = u"Break"_s;
  } else {
    title = academic::textAt(p, "subject");
    // Without a subject the number names the lesson, such as "Period 3".
    if (!p.contains("subject") || p["subject"].is_null()) title = u"Period "_s + academic::textAt(p, "period_no");
    subtitle = academic::textAt(p, "teacher");
  }
  return new PlatformRow({.title = title,
                          .subtitle = subtitle,
                          .trailing = platformFigure(hhmm(p.value("start_time", Json()))),
                          .leading = new PlatformIconBox(isBreak ? u"leave"_s : u"clock"_s, 36)});
}
} // namespace

// The C locale keeps the month name English whatever the device's language.
QString dayMonth(const QDate &d) { return QString::number(d.day()) + u' ' + QLocale::c().monthName(d.month(), QLocale::ShortFormat); }

StudentTimetableScreen::StudentTimetableScreen(bool family, QWidget *parent)
    : FamilyPage(family ? u"childTimetable"_s : u"studentTimetable"_s, 760, u"Timetable"_s, parent), family_(family) {
  monday_ = mondayOf(Clock::today());
  // No rows are loaded yet, so the first choice is held to six days, Monday to Saturday: an index
  // of 6 becomes 5.
  selected_ = std::clamp(todayIndex(), 0, 5);
  if (family_) {
    // The scope gets a way to reload this screen, while its changed signal only redraws what is
    // already stored.
    scope_ = new ChildScope(this, [this]() { return load(false); });
    connect(scope_, &ChildScope::changed, this, &StudentTimetableScreen::scheduleDraw);
  }
  body()->setLoadingText(u"Loading the timetable"_s);
}

// In family mode the count comes from the loaded rows, so it can change with each read. It has to
// stay between 1 and 7, since callers clamp to count - 1 and index the weekday names.
int StudentTimetableScreen::dayCount() const { return family_ ? timetableDayCount(rows_) : 6; }

// Out-of-range days are pulled in rather than refused: with six days, 9 selects 5.
void StudentTimetableScreen::selectDay(int day) {
  selected_ = std::clamp(day, 0, dayCount() - 1);
  scheduleDraw();
}

// Negative values go back. Whole weeks are added, so monday_ stays a Monday, and the selected
// weekday is kept.
void StudentTimetableScreen::moveWeek(int weeks) {
  monday_ = monday_.addDays(7 * weeks);
  scheduleDraw();
}

void StudentTimetableScreen::thisWeek() {
  monday_ = mondayOf(Clock::today());
  scheduleDraw();
}

// Collects the replies in locals and stores them together at the end, so a dropped or failed load
// leaves the earlier timetable whole. Each await is followed by a check of self before members are
// used again.
QCoro::Task<void> StudentTimetableScreen::read(bool fresh) {
  QPointer<StudentTimetableScreen> self(this);
  const auto ticket = this->ticket();
  const QString failure = u"Could not load your timetable."_s;
  auto api = apiFor(fresh);
  if (!api) fail(failure);
  // family mode: the children first, and without them no child read goes out
  if (family_ && (!scope_->kidsLoaded() || scope_->kidsError())) {
    co_await scope_->readKids();
    if (!self) co_return;
    if (scope_->kidsError()) fail(*scope_->kidsError());
  }
  // Remembers whose data is requested, because the active child can change during the awaits
  // below. With no active child the rows and exams stay empty, but the calendar is still read.
  const std::optional<QString> child = family_ ? scope_->activeId() : std::nullopt;
  bool failed = false;
  std::vector<Json> rows, calendar, exams;
  if (family_) {
    try {
      if (child) rows = co_await api->erp.childTimetable(*child, true);
    } catch (...) {
      // Only noted here and reported after the check for an outdated load, so a reply nobody waits
      // for raises no error. Calendar or exam failures are swallowed: the periods are still shown,
      // just without those notes.
      failed = true;
    }
    if (!self) co_return;
    try {
      calendar = co_await api->family.academicCalendar();
    } catch (...) {
    }
    if (!self) co_return;
    try {
      if (child) exams = co_await api->erp.childExams(*child);
    } catch (...) {
    }
  } else {
    try {
      rows = co_await api->erp.myTimetable();
    } catch (...) {
      failed = true;
    }
  }
  // a reply for a child no longer shown, or of a voided load, is dropped
  if (!self || !current(ticket) || (family_ && scope_->activeId() != child)) co_return;
  if (failed) fail(failure);
  rows_ = std::move(rows);
  calendar_ = std::move(calendar);
  exams_ = std::move(exams);
  // The new rows may cover fewer days than the old ones, so a selected day past the end moves to
  // the last one.
  selected_ = std::clamp(selected_, 0, dayCount() - 1);
}

// Builds the part above the periods. day must be a valid index into labels, and days sets the end
// of the week range.
QWidget *StudentTimetableScreen::controls(int days, int day, const QStringList &labels) {
  auto *box = new QWidget;
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(16, 12, 16, 0);
  col->setSpacing(10);
  if (family_) {
    col->addWidget(scope_->childSwitcher());
    const QDate last = monday_.addDays(days - 1);
    // The year is taken from the last day, so a six-day week starting 29 Dec reads "29 Dec – 3
    // Jan" followed by the new year.
    QLabel *range = plainLabel(dayMonth(monday_) + u" \u2013 "_s + dayMonth(last) + u' ' + QString::number(last.year()), 13, 700,
                               Kv::ink);
    range->setObjectName(u"weekRange"_s);
    range->setAlignment(Qt::AlignCenter);
    col->addWidget(range);
    auto *week = new QHBoxLayout;
    week->setSpacing(8);
    auto *prev = new QPushButton(u"Previous week"_s);
    prev->setObjectName(u"previousWeek"_s);
    connect(prev, &QPushButton::clicked, this, [this] { moveWeek(-1); });
    week->addWidget(prev);
    week->addStretch(1);
    // The way back appears only when another week is shown; its extra stretch keeps it between the
    // two outer buttons.
    if (monday_ != mondayOf(Clock::today())) {
      auto *back = new QPushButton(u"This week"_s);
      back->setObjectName(u"thisWeek"_s);
      connect(back, &QPushButton::clicked, this, [this] { thisWeek(); });
      week->addWidget(back);
      week->addStretch(1);
    }
    auto *next = new QPushButton(u"Next week"_s);
    next->setObjectName(u"nextWeek"_s);
    connect(next, &QPushButton::clicked, this, [this] { moveWeek(1); });
    week->addWidget(next);
    col->addLayout(week);
  }
  auto *picker = new PlatformSelect(labels[day], labels, day, [this](int i) { selectDay(i); });
  picker->setObjectName(u"dayPicker"_s);
  picker->setAccessibleName(u"Day"_s);
  col->addWidget(picker);
  return box;
}

void StudentTimetableScreen::draw() {
  auto *page = new QWidget;
  page->setObjectName(u"timetablePage"_s);
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 10, 16, 24);
  col->setSpacing(10);

  const int days = dayCount();
  const int day = std::clamp(selected_, 0, days - 1);
  const QDate today = Clock::today();
  // Empty for a student's own timetable, so the holiday and exam branches below do nothing there.
  const std::map<int, DayNote> notes = family_ ? weekNotes(monday_, calendar_, exams_) : std::map<int, DayNote>{};
  // The returned pointer refers into notes and is valid only during this draw; null means the day
  // has no note.
  const auto noteOf = [&](int i) -> const DayNote * {
    const auto it = notes.find(i);
    return it == notes.end() ? nullptr : &it->second;
  };

  QStringList labels;
  // A family's labels carry dates, so "today" shows only in the week that contains it, while a
  // student's go by weekday alone. A holiday hides the exam mark in the label, as in "Monday 6 Jan
  // · holiday", though both banners can appear below.
  for (int i = 0; i < days; ++i) {
    QString label = weekdays[i];
    if (family_) {
      const QDate d = monday_.addDays(i);
      label += u' ' + dayMonth(d);
      if (d == today) label += u" \u00B7 today"_s;
      if (const DayNote *n = noteOf(i); n && n->holiday) label += u" \u00B7 holiday"_s;
      else if (n && !n->exams.isEmpty()) label += u" \u00B7 exam"_s;
    } else if (i == todayIndex()) {
      label += u" \u00B7 today"_s;
    }
    labels << label;
  }
  // the switcher, the week and the day stay above the periods, whatever they show
  setControls(controls(days, day, labels));

  const DayNote *note = noteOf(day);
  if (note && note->holiday)
    col->addWidget(banner(u"holiday"_s, u"Holiday: "_s + *note->holiday, u"The school is closed; these periods do not run."_s,
                          opaque(0xE7EEFE), opaque(0x0A55EB)));
  if (note && !note->exams.isEmpty())
    col->addWidget(banner(u"file-text"_s, u"Exam: "_s + note->exams.join(u", "_s),
                          u"Regular periods may not run at exam times; the datesheet comes first."_s, opaque(0xFFFBEB),
                          opaque(0xB45309)));

  const std::vector<Json> periods = periodsOn(rows_, day, true);
  if (!periods.empty()) {
    // The rows share one parent so that a single opacity effect can dim them all on a holiday; the
    // widget takes ownership of the effect.
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    for (const Json &p : periods) rows->addWidget(periodRow(p));
    if (note && note->holiday) {
      auto *dim = new QGraphicsOpacityEffect(list);
      dim->setOpacity(0.45);
      list->setGraphicsEffect(dim);
    }
    col->addWidget(list);
  } else {
    col->addWidget(new PlatformRow({.title = u"No classes on "_s + weekdays[day], .leading = new PlatformIconBox(u"leave"_s, 36)}));
  }

  if (family_) {
    // Gathers the exams of the whole shown week, not just the selected day, one line each, such as
    // "Mon 6 Jan: Maths". With none, the section heading is left out too.
    QStringList lines;
    for (int i = 0; i < days; ++i)
      if (const DayNote *n = noteOf(i))
        for (const QString &exam : n->exams) lines << weekdays[i].left(3) + u' ' + dayMonth(monday_.addDays(i)) + u": "_s + exam;
    if (!lines.isEmpty()) {
      col->addWidget(new PlatformSection(u"Exams this week"_s));
      for (const QString &line : lines) col->addWidget(new PlatformRow({.title = line, .leading = new PlatformIconBox(u"exam"_s, 36)}));
    }
  }
  col->addStretch(1);

  setPage(page, false);
}

} // namespace kavrel::portals
