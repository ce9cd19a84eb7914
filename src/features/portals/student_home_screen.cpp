/*
 * Gathers a student's attendance, homework, exams, grades, invoices, notices, courses and
 * timetable and draws them as one scrolling page. read() starts eight independent reads; as each
 * succeeds, its callback changes state_ through showChange(), which schedules a redraw. draw()
 * then builds a whole new page from state_, with tiles(), todayRows() and dueRows() supplying
 * parts of it. Most items in state_ are optional, so "not read" (a dash on a tile) stays distinct
 * from "read and zero". The profile chip is the exception: it loads its own data and is moved from
 * page to page instead of being rebuilt.
 */
#include "features/portals/student_home_screen.h"
#include "core/records/student_profile_data.h"
#include "core/values/clock.h"
#include "core/values/invoice_due.h"

#include "core/api/kavrel_api.h"
#include "core/academic/json_read.h"
#include "core/finance/money_text.h"
#include "core/session/session.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/home/family_panels.h"
#include "features/home/home_hero.h"
#include "features/portals/home_rules.h"
#include "features/portals/parent_data.h"
#include "features/portals/student_profile_chip.h"
#include "features/shell/open_by_href.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace kavrel::portals {

using namespace Qt::StringLiterals;

namespace {
// Blank or unreadable amounts count as 0, so one odd invoice doesn't stop the totals from being
// summed.
double amountOf(const QString &text) { return readNumber(text.trimmed()).value_or(0); }

// One read of the load: a failure, at its start or while it runs, leaves its item as it was.
template <typename T, typename Store>
QCoro::Task<void> one(QPointer<QWidget> self, QCoro::Task<T> task, Store store) {
  // The task is awaited inside the try, so an exception it stored before this point is rethrown
  // here and swallowed too. The store callbacks capture the bare screen pointer, which makes the
  // check of self after the await essential: the screen may be gone by the time the reply arrives.
  try {
    T value = co_await std::move(task);
    if (self) store(std::move(value));
  } catch (...) {
  }
}
} // namespace

// The chip has no parent yet; the first draw() gives it one. It therefore has to exist before
// draw() runs, and that first page is drawn from an empty state_.
StudentHomeScreen::StudentHomeScreen(QWidget *parent) : FamilyPage(u"studentHome"_s, 880, std::nullopt, parent) {
  // the chip loads once and is kept across redraws
  chip_ = new StudentProfileChip;
  draw();
}

// The change runs before this method returns, which is why callers may pass lambdas that capture
// their locals by reference and move out of them. Drawing is only scheduled, so the callbacks need
// no draw call of their own.
void StudentHomeScreen::showChange(const std::function<void(State &)> &change) {
  change(state_);
  scheduleDraw();
}

// Starts the reads, lets each one fill its own item, and ends when the last has ended. After the
// calls are launched, the screen is touched only through the callbacks guarded by self.
QCoro::Task<void> StudentHomeScreen::read(bool fresh) {
  QPointer<QWidget> self(this);
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  // a refresh reads past the GET cache; the facades live as long as this load
  auto api = std::make_shared<KavrelApi>(fresh ? app->session->client.fresh() : app->session->client);
  // A QCoro task begins running when its function is called, so this line already sends the
  // attendance request. The same holds for the calls below: all are under way before the first
  // co_await of this method.
  auto attendance = one(self, api->erp.myAttendance(), [this](std::vector<Json> rows) {
    showChange([&](State &s) { s.attendance = attendancePercent(rows); });
  });
  auto homework = one(self, api->erp.myHomework(), [this](std::vector<Json> rows) {
    showChange([&](State &s) { s.homework = std::move(rows); });
  });
  auto exams = one(self, api->erp.myFormalExams(), [this](std::vector<Json> rows) {
    showChange([&](State &s) { s.exams = std::move(rows); });
  });
  // The rows are filtered before they are stored, so the score tile, the performance card and the
  // latest results all work from the same published set.
  auto grades = one(self, api->lms.myGrades(), [this](std::vector<Json> rows) {
    std::vector<Json> kept = publishedResults(rows);
    showChange([&](State &s) { s.grades = std::move(kept); });
  });
  auto invoices = one(self, api->payments.myInvoices(), [this](std::vector<Invoice> list) {
    showChange([&](State &s) { s.invoices = std::move(list); });
  });
  auto notices = one(self, api->comm.announcements(20), [this](std::vector<Announcement> list) {
    showChange([&](State &s) { s.announcements = std::move(list); });
  });
  // Two reads in sequence, since the courses call needs the section from the profile. If either
  // throws, the subject count keeps its earlier value. The lambda is a named local because its
  // coroutine body uses the captured api through the closure, which must outlive the run; it stays
  // in this frame until courses has been awaited below.
  const auto countCourses = [api]() -> QCoro::Task<qint64> {
    const Json profile = co_await api->erp.myStudentProfile();
    const Json student = profile.is_object() ? profile.value("student", Json()) : Json();
    const QString section = academic::textAt(student, "section_id");
    // A profile without a section asks for courses with no section given, not with an empty one.
    std::optional<QString> asked;
    if (!section.isEmpty()) asked = section;
    const std::vector<Json> courses = co_await api->lms.courses(asked);
    co_return qint64(courses.size());
  };
  auto courses = one(self, countCourses(), [this](qint64 n) { showChange([&](State &s) { s.subjects = n; }); });
  auto timetable = one(self, api->erp.myTimetable(), [this](std::vector<Json> rows) {
    // The section shown in the greeting is taken from the first timetable row. An empty timetable
    // gives an empty section, which draw() leaves out.
    const QString section = rows.empty() ? QString() : academic::textAt(rows.front(), "section");
    std::vector<Json> today = periodsOn(rows, todayIndex(), false);
    showChange([&](State &s) {
      s.section = section;
      s.today = std::move(today);
    });
  });
  // Awaiting in a fixed order doesn't put the reads in sequence, as they are already running. If
  // one takes 1 second and another 3, the wait is 3 seconds, not 4, and each figure still appears
  // as soon as its own reply is in.
  co_await std::move(attendance);
  co_await std::move(homework);
  co_await std::move(exams);
  co_await std::move(grades);
  co_await std::move(invoices);
  co_await std::move(notices);
  co_await std::move(courses);
  co_await std::move(timetable);
}

// Turns state_ into the six figures. Each value is worked out here on every draw and nothing is
// cached, so the tiles follow state_ without further bookkeeping.
QWidget *StudentHomeScreen::tiles() {
  const State &s = state_;
  // The lambda keeps only the pointer to the text, not a copy. That holds because the callers pass
  // string literals, which live as long as the program; a temporary buffer would not do.
  const auto open = [this](const char16_t *href) { return [this, href] { openModuleByHref(this, QString::fromUtf16(href)); }; };
  const QString dash = u"\u2014"_s;
  const std::optional<std::vector<Json>> pending =
      s.homework ? std::optional(home::pendingHomework(*s.homework)) : std::nullopt;
  const std::optional<home::ResultsSummary> summary = s.grades ? home::performance(*s.grades, false) : std::nullopt;
  std::optional<Json> next;
  if (s.exams) {
    // The exams ahead are sorted by start date as text and the first one fills the tile. An exam
    // without a date sorts under the word "null", which comes after text starting with a digit, so
    // it is picked only when no dated exam is ahead.
    std::vector<Json> ahead = home::examsAhead(*s.exams);
    const auto start = [](const Json &e) {
      return e.is_object() && e.contains("start_date") && !e["start_date"].is_null() ? textOf(e["start_date"]) : u"null"_s;
    };
    std::stable_sort(ahead.begin(), ahead.end(), [&](const Json &a, const Json &b) { return start(a) < start(b); });
    if (!ahead.empty()) next = ahead.front();
  }
  // The caption under the next exam has three cases: "Schedule" with no exam ahead, the exam's
  // name if it has one, else "Details".
  QString nextLink = u"Schedule"_s;
  if (next) nextLink = academic::textAt(*next, "name").isEmpty() ? u"Details"_s : academic::textAt(*next, "name");
  // summed in paise, so a settled account reads 0 due, not a fraction of a paisa
  qint64 billed = 0, paid = 0;
  // Invoices billed at 1000 and 500 with 750.50 paid in total give 150000 - 75050 = 74950 paise,
  // shown as 749.50. draw() sums the same way for the fee panel, so a change to one sum belongs in
  // both or the two figures will disagree.
  for (const Invoice &i : s.invoices.value_or(std::vector<Invoice>{})) {
    billed += paiseOf(amountOf(i.amount));
    paid += paiseOf(amountOf(i.amountPaid));
  }
  const double outstanding = rupeesOf(billed - paid);
  // A dash means that the figure could not be worked out from what has been read, while 0 is a
  // real result. The caption and the figure of a tile are chosen separately, so both need a look
  // when a case is added.
  const QList<DashTile> list{
      {KvIcon::checkCircle, s.attendance ? QString::number(*s.attendance) + u'%' : dash, u"Attendance"_s, u"Marked to date"_s,
       open(u"/attendance")},
      {KvIcon::document, pending ? QString::number(pending->size()) : dash, u"Pending assignments"_s,
       !pending || pending->empty() ? u"All caught up"_s : u"Due soon"_s, open(u"/assignments")},
      {KvIcon::award, summary ? QString::number(summary->overallPct) + u'%' : dash, u"Avg score"_s, u"Grades"_s, open(u"/grades")},
      {KvIcon::layers, s.subjects ? QString::number(*s.subjects) : dash, u"Enrolled subjects"_s, u"This session"_s, open(u"/courses")},
      {KvIcon::graduationCap, !s.exams ? dash : (next ? platformShortDate(academic::textAt(*next, "start_date")) : dash), u"Next exam"_s,
       nextLink, open(u"/exams")},
      {KvIcon::wallet, s.invoices ? platformInr(outstanding) : dash, u"Fees due"_s, outstanding > 0 ? u"View"_s : u"All paid"_s,
       open(u"/fees")},
  };
  return phoneFitTiles(new DashTileGrid(list));
}

// Builds one row for each of today's periods. While the load is busy and no period is known, the
// list stays empty, so the page doesn't announce a day off before the timetable has had its chance
// to arrive.
QList<QWidget *> StudentHomeScreen::todayRows() const {
  QList<QWidget *> rows;
  if (busy() || !state_.today.empty()) {
    for (const Json &p : state_.today) {
      // The title falls back from the subject to the label and then to the number, so period_no 3
      // with neither reads "Period 3".
      QString title = academic::textAt(p, "subject");
      if (title.isEmpty()) title = academic::textAt(p, "label");
      if (title.isEmpty()) title = u"Period "_s + academic::textAt(p, "period_no");
      rows << new PlatformRow({.icon = KvIcon::layers,
                               .title = title,
                               .subtitle = academic::textAt(p, "teacher"),
                               .trailing = platformFigure(hhmm(p.value("start_time", Json())))});
    }
  } else {
    rows << new PlatformRow({.icon = KvIcon::layers, .title = u"No classes today"_s, .subtitle = u"Enjoy the day off"_s});
  }
  return rows;
}

// Until the homework has been read there are no rows at all. Once it has, an empty selection gets
// the "caught up" row, so that message rests on an actual reply.
QList<QWidget *> StudentHomeScreen::dueRows() const {
  QList<QWidget *> rows;
  if (!state_.homework) return rows;
  const std::vector<Json> soon = home::dueSoon(*state_.homework);
  for (const Json &h : soon) {
    QString title = academic::textAt(h, "title");
    if (title.isEmpty()) title = u"Untitled"_s;
    QString subtitle = academic::textAt(h, "subject");
    if (subtitle.isEmpty()) subtitle = academic::textAt(h, "task_type");
    const QString due = academic::textAt(h, "due_date");
    rows << new PlatformRow({.icon = KvIcon::document,
                             .title = title,
                             .subtitle = subtitle,
                             .trailing = platformFigure(due.isEmpty() ? u"\u2014"_s : u"Due "_s + platformShortDate(due))});
  }
  if (soon.empty())
    rows << new PlatformRow({.icon = KvIcon::checkCircle, .title = u"Nothing pending \u2014 you're all caught up"_s});
  return rows;
}

// Rebuilds the page from scratch. The new page is filled completely before setPage() receives it
// at the end.
void StudentHomeScreen::draw() {
  auto *page = new QWidget;
  page->setObjectName(u"studentHomePage"_s);
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 16, 16, 24);
  col->setSpacing(12);

  AppScope *app = AppScope::of(this);
  const Session *session = app ? app->session : nullptr;
  // Scope, session, user and membership may each be absent, so each is tested before it is used.
  // The greeting then gets no name, and the line below it keeps only the parts that are known.
  const std::optional<QString> fullName = session && session->user() ? session->user()->fullName : std::nullopt;
  QStringList sub;
  if (session && session->membership() && !session->membership()->schoolName.isEmpty()) sub << session->membership()->schoolName;
  if (!state_.section.isEmpty()) sub << state_.section;
  col->addWidget(new home::HomeHero(greetingFor(fullName), sub.join(u" \u00B7 "_s)));
  // Adding the chip to this layout takes it out of the page drawn before. Qt hides a widget when
  // its parent changes, hence the explicit show() that follows. The chip's own guard keeps that
  // repeated showing from loading the profile again.
  col->addWidget(chip_, 0, Qt::AlignLeft);
  chip_->show();
  col->addWidget(tiles());

  const auto more = [this](const char16_t *href) { return [this, href] { openModuleByHref(this, QString::fromUtf16(href)); }; };
  col->addWidget(new PlatformSection(u"Today's classes"_s, u"Full timetable"_s, more(u"/timetable")));
  for (QWidget *row : todayRows()) col->addWidget(row);
  col->addWidget(new home::FamilyPanel(u"Assignments due"_s, dueRows(), more(u"/assignments")));
  std::vector<Json> ahead = state_.exams ? home::examsAhead(*state_.exams) : std::vector<Json>{};
  // Cuts the list to three: five exams become three, two stay two. The min matters, because
  // resize(3) on a shorter list would pad it with null entries that would then be drawn as exams.
  ahead.resize(std::min<std::size_t>(3, ahead.size()));
  col->addWidget(new home::FamilyPanel(u"Upcoming exams"_s, home::examRows(ahead, more(u"/exams")), more(u"/exams")));
  col->addWidget(new home::FamilyPanel(u"Recent announcements"_s,
                                       home::announcementRows(state_.announcements.value_or(std::vector<Announcement>{})),
                                       more(u"/announcements")));
  // The snapshot card is added even without a summary, whereas the "Latest results" panel appears
  // only when there is one, since its rows come out of it.
  const std::optional<home::ResultsSummary> summary = state_.grades ? home::performance(*state_.grades, false) : std::nullopt;
  col->addWidget(new home::FamilyPanel(u"Performance snapshot"_s, {new home::PerformanceCard(summary)}, more(u"/grades")));
  if (summary) col->addWidget(new home::FamilyPanel(u"Latest results"_s, home::resultRows(summary->recent, 3), more(u"/grades")));
  // Collects the totals, the number of invoices and the next due date for the fee card. Invoices
  // not yet read count as an empty list here, giving zero totals.
  home::FeeStatus fees;
  qint64 billed = 0, paid = 0;
  const std::vector<Invoice> invoices = state_.invoices.value_or(std::vector<Invoice>{});
  for (const Invoice &i : invoices) {
    billed += paiseOf(amountOf(i.amount));
    paid += paiseOf(amountOf(i.amountPaid));
    ++fees.invoices;
  }
  fees.billed = rupeesOf(billed);
  fees.paid = rupeesOf(paid);
  fees.nextDue = nextDueDate(invoices, Clock::today());
  col->addWidget(new home::FamilyPanel(u"Fee status"_s, {new home::FeeStatusCard(fees)}, more(u"/fees")));
  col->addStretch(1);

  setPage(page, busy());
}

} // namespace kavrel::portals
