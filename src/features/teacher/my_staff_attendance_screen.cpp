/*
 * Draws one month of attendance out of a reply that is kept whole. fetch reads it, present checks
 * and stores it, and redraw rebuilds the entire column from reply_ and month_. The month buttons
 * change month_ alone and redraw without a request. month_ always holds the first day of a month,
 * which the comparison in canGoNext relies on.
 */
#include "features/teacher/my_staff_attendance_screen.h"

#include "core/api/teacher_ops.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/teacher_desk_rules.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::teacher {

namespace {
// Day 1 exists in every month, so addMonths never has to shorten the date, as it would from 31
// January to February.
QDate firstOf(const QDate &d) { return QDate(d.year(), d.month(), 1); }

// A status outside the three known ones is shown as it came, and an empty one as a dash, both in
// the neutral tone.
KvChip *dayChip(const QString &status) {
  if (status == u"present") return new KvChip(u"Present"_s, KvTone::ok);
  if (status == u"late") return new KvChip(u"Late"_s, KvTone::warn);
  if (status == u"absent") return new KvChip(u"Absent"_s, KvTone::neutral);
  return new KvChip(status.isEmpty() ? u"—"_s : status, KvTone::neutral);
}
} // namespace

MyStaffAttendanceScreen::MyStaffAttendanceScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"myStaffAttendanceScreen"_s);
  month_ = firstOf(Clock::today());
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"My Attendance"_s, .actions = {refreshButton()}}, this));
  // deskScroll supplies column_, which redraw uses at once, so the content has to be set first.
  setContent(deskScroll(column_, 820));
  redraw();
}

QCoro::Task<Json> MyStaffAttendanceScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) co_return Json::object();
  // api stays in the coroutine's frame until the awaited reply has arrived.
  TeacherApi api(readClient(*session, readOnce_));
  co_return co_await api.myStaffAttendance();
}

// The trial parse comes before the assignment, so a reply that throws leaves the earlier reply_
// and the drawn month as they were.
void MyStaffAttendanceScreen::present(const Json &data) {
  (void)staffAttendanceMonth(data, monthKeyOf(month_)); // a reply of the wrong shape fails here, as a load
  reply_ = data;
  redraw();
}

// On 14 March a month_ of 1 February may move on, but 1 March may not.
bool MyStaffAttendanceScreen::canGoNext() const { return month_ < firstOf(Clock::today()); }

void MyStaffAttendanceScreen::previousMonth() {
  month_ = month_.addMonths(-1);
  redraw();
}

void MyStaffAttendanceScreen::nextMonth() {
  // Tested again here because the method is public and the button's enabled state dates from the
  // last redraw.
  if (!canGoNext()) return;
  month_ = month_.addMonths(1);
  redraw();
}

// Also runs from the constructor, before there is a reply; then only the introductory line is
// drawn, without month buttons.
void MyStaffAttendanceScreen::redraw() {
  clearColumn(column_);
  QWidget *host = column_->parentWidget();
  column_->addWidget(deskText(
      u"Your days as the school marked them, and any late arrival or early departure it logged."_s, 13.5, 400,
      Kv::secondary, host));
  if (!reply_) {
    column_->addStretch(1);
    return;
  }
  QPointer self(this);
  const QString key = monthKeyOf(month_);
  const QString label = monthKeyLabel(key);
  const StaffMonth m = staffAttendanceMonth(reply_, key);

  auto *nav = new QWidget;
  auto *line = new QHBoxLayout(nav);
  line->setContentsMargins(0, 0, 0, 0);
  auto *prev = new QToolButton(nav);
  prev->setObjectName(u"previousMonth"_s);
  prev->setIcon(kvIcon(KvIcon::back, Kv::ink, 20));
  prev->setToolTip(u"Previous month"_s);
  prev->setAccessibleName(u"Previous month"_s);
  prev->setAutoRaise(true);
  connect(prev, &QToolButton::clicked, this, [self] {
    if (self) self->previousMonth();
  });
  auto *next = new QToolButton(nav);
  next->setObjectName(u"nextMonth"_s);
  next->setIcon(kvIcon(KvIcon::forward, Kv::ink, 20));
  next->setToolTip(u"Next month"_s);
  next->setAccessibleName(u"Next month"_s);
  next->setAutoRaise(true);
  // The buttons are made anew at each redraw, so this follows every change of month.
  next->setEnabled(canGoNext());
  connect(next, &QToolButton::clicked, this, [self] {
    if (self) self->nextMonth();
  });
  QLabel *name = deskText(label, 16, 700, Kv::ink, nav);
  name->setObjectName(u"monthLabel"_s);
  name->setAlignment(Qt::AlignCenter);
  line->addWidget(prev);
  line->addWidget(name, 1);
  line->addWidget(next);
  column_->addWidget(new KvCard(nav, QString(), {8, 6, 8, 6}, host));

  // The figure after the slash is the number of day rows listed below, not the length of the
  // month: 20 rows with 18 attended show "18 / 20".
  auto *tiles = new DashTileGrid(
      {DashTile{KvIcon::checkCircle, QString::number(m.attended) + u" / "_s + QString::number(m.days.size()),
                u"Days attended in "_s + label, std::nullopt, {}},
       DashTile{KvIcon::warning, QString::number(m.late), u"Late days"_s, std::nullopt, {}},
       DashTile{KvIcon::personRemove, QString::number(m.absent), u"Absent days"_s, std::nullopt, {}}},
      host);
  tiles->setObjectName(u"monthTiles"_s);
  column_->addWidget(tiles);

  column_->addWidget(deskHeading(u"Days"_s, host));
  if (m.days.empty())
    column_->addWidget(deskNoteRow(u"calendar"_s, u"Nothing marked this month"_s,
                                   u"Days appear here once the office marks staff attendance."_s, host));
  for (const Json &d : m.days) {
    auto *row = new PlatformRow({.title = staffDayLabel(textAt(d, "date")),
                                 .trailing = dayChip(textAt(d, "status")),
                                 .leading = new PlatformIconBox(u"calendar"_s, 40)},
                                host);
    row->setObjectName(u"dayRow"_s);
    column_->addWidget(row);
  }
  column_->addWidget(deskHeading(u"Late arrivals and early departures"_s, host));
  if (m.lateEarly.empty())
    column_->addWidget(deskNoteRow(u"check-circle"_s, u"None this month"_s,
                                   u"Late arrivals and early departures logged by the office show here."_s, host));
  for (const Json &e : m.lateEarly) {
    const QString time = textAt(e, "time"), type = textAt(e, "type");
    // Missing parts are left out, so the subtitle may be a reason, "day marked late", both joined
    // by a dot, or empty.
    QStringList parts;
    if (const QString reason = textAt(e, "reason"); !reason.isEmpty()) parts << reason;
    if (const QString marked = textAt(e, "marked"); !marked.isEmpty()) parts << u"day marked "_s + marked;
    // Only the exact type "Late In" gets the warning tone; every other type, a missing one
    // included, gets the brand tone.
    auto *row = new PlatformRow({.title = staffDayLabel(textAt(e, "date")) + u" · "_s + (time.isEmpty() ? u"—"_s : time),
                                 .subtitle = parts.join(u" · "_s),
                                 .trailing = new KvChip(type.isEmpty() ? u"—"_s : type,
                                                        type == u"Late In" ? KvTone::warn : KvTone::brand),
                                 .leading = new PlatformIconBox(u"time-table"_s, 40)},
                                host);
    row->setObjectName(u"lateEarlyRow"_s);
    column_->addWidget(row);
  }
  // Takes up the spare height, so a short month stays at the top.
  column_->addStretch(1);
}

} // namespace kavrel::teacher
