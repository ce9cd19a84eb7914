/*
 * Shows the guardian's children with totals above them and the school week below. read() loads the
 * children, schedules a draw, then runs one task per child side by side. Those tasks put counts
 * and dues into figures_ through figure(), which schedules another draw, so rows fill in as
 * replies land. Week rows gather in lists that belong to that one read and reach week_ after the
 * last task ends. The ticket taken at the start tells whether the read is still current; if not,
 * its results are dropped.
 */
#include "features/portals/children_overview_screen.h"

#include "core/academic/exam_phase.h"
#include "core/api/kavrel_api.h"
#include "core/academic/json_read.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/family_bits.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/home/family_panels.h"
#include "features/portals/child_detail_screen.h"
#include "features/portals/portal_panels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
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
struct NextExam {
  QString name, date, title;
};
} // namespace

// Keeps the first two of three or more parts: "Half Yearly — 2025 — Class 7" becomes "Half Yearly
// — 2025". Names with one or two parts come back as they are.
QString shortExamTitle(const QString &name) {
  const QString sep = u" \u2014 "_s;
  const QStringList parts = name.split(sep);
  return parts.size() > 2 ? parts[0] + sep + parts[1] : name;
}

// Within one month the first date shrinks to its day number, so 3 to 8 March starts "3–". From 30
// March to 4 April both dates are written out. The year is compared too, as the month alone could
// match across years.
QString weekRangeText(const QDate &first, const QDate &last) {
  const QString lastText = platformShortDate(isoDate(last));
  if (first.month() == last.month() && first.year() == last.year()) return QString::number(first.day()) + u"\u2013"_s + lastText;
  return platformShortDate(isoDate(first)) + u" \u2013 "_s + lastText;
}

// A figure not read yet is left out, not shown as zero. With 2 pending, 1 exam and 0 due, the line
// ends "2 pending · 1 exam ahead · fees clear". Empty parts are removed before joining, so a child
// with no line of its own gets no stray dot.
QString childLine(const ChildInfo &child, const ChildFigures &f) {
  QStringList parts{child.line()};
  if (f.pending) parts << QString::number(*f.pending) + u" pending"_s;
  if (f.exams) parts << QString::number(*f.exams) + (*f.exams == 1 ? u" exam"_s : u" exams"_s) + u" ahead"_s;
  if (f.due) parts << (*f.due > 0 ? platformInr(*f.due) + u" due"_s : u"fees clear"_s);
  parts.removeAll(QString());
  return parts.join(u" \u00B7 "_s);
}

ParentChildrenScreen::ParentChildrenScreen(QWidget *parent) : FamilyPage(u"parentChildren"_s, 880, u"Children"_s, parent) {
  body()->setLoadingText(u"Loading your children"_s);
}

// Only the values given are replaced; an empty one keeps what was there. That lets the homework,
// exam and fee reads fill the same entry in whatever order they finish.
void ParentChildrenScreen::figure(const QString &childId, std::optional<double> due, std::optional<qint64> exams,
                                  std::optional<qint64> pending) {
  ChildFigures &f = figures_[childId];
  if (due) f.due = due;
  if (exams) f.exams = exams;
  if (pending) f.pending = pending;
  scheduleDraw();
}

QCoro::Task<void> ParentChildrenScreen::read(bool fresh) {
  QPointer<ParentChildrenScreen> self(this);
  const auto ticket = this->ticket();
  // The outcome leaves the try block in this optional, so the check that the screen and ticket
  // still stand comes before a failure is reported.
  std::optional<std::vector<ChildInfo>> read;
  auto api = apiFor(fresh);
  try {
    if (!api) throw std::runtime_error("no session");
    std::vector<ChildInfo> kids = co_await loadChildren(*api);
    read = std::move(kids);
  } catch (...) {
  }
  if (!self || !current(ticket)) co_return;
  if (!read) fail(u"Could not load your children."_s);
  {
    children_ = std::move(*read);
    scheduleDraw();
    const auto [monday, saturday] = schoolWeek();
    // Dates stay as year-month-day text, which sorts in date order, so plain < and > compare them.
    const QString first = ymd(monday), last = ymd(saturday), today = isoDate(Clock::today());
    // One slot per child, filled by position, so rows follow the order of the children and not of
    // the replies. A slot left empty by a failed read adds no row.
    auto attendance = std::make_shared<std::vector<std::optional<WeekRow>>>(children_.size());
    auto homework = std::make_shared<std::vector<std::optional<WeekRow>>>(children_.size());
    auto next = std::make_shared<std::optional<NextExam>>();
    // The captures live in this lambda object, not in the coroutines it starts, so `task` must
    // outlast them. Awaiting all of `running` below before read() returns takes care of that. The
    // index and child are passed by value, so each run has its own.
    const auto task = [self, ticket, api, first, last, today, attendance, homework, next](std::size_t i,
                                                                                         ChildInfo kid) -> QCoro::Task<void> {
      const QString id = kid.id(), given = kid.firstName();
      try {
        const std::vector<Json> rows = co_await api->erp.childAttendance(id);
        qint64 marked = 0, present = 0;
        for (const Json &r : rows) {
          const QString d = academic::textAt(r, "date");
          // Both ends of the week count; other days are skipped.
          if (d < first || d > last) continue;
          ++marked;
          const QString st = academic::textAt(r, "status");
          // Late counts as present. With 5 days marked, 3 present and 1 late, the row says "4 of 5
          // days" and "1 absent".
          if (st == u"present" || st == u"late") ++present;
        }
        WeekRow row{u"attendance"_s, u"Attendance"_s, {}, {}, KvTone::neutral};
        if (marked > 0) {
          row.subtitle = given + u" \u00B7 "_s + QString::number(present) + u" of "_s + QString::number(marked) + u" days"_s;
          row.status = present == marked ? u"Full"_s : QString::number(marked - present) + u" absent"_s;
          row.tone = present == marked ? KvTone::ok : KvTone::warn;
        } else {
          row.subtitle = given + u" \u00B7 not marked yet"_s;
          row.status = u"None yet"_s;
        }
        (*attendance)[i] = row;
      } catch (...) {
      }
      // Each read has its own try block, so a failed one does not stop those after it.
      if (!self) co_return;
      try {
        const std::vector<Json> rows = co_await api->erp.childHomework(id);
        // figure() writes to the screen, so an outdated read has to stop here. The attendance step
        // above needs no ticket check, as it fills only this read's own list.
        if (!self || !self->current(ticket)) co_return;
        const qint64 n = qint64(pendingWork(rows).size());
        self->figure(id, std::nullopt, std::nullopt, n);
        (*homework)[i] = WeekRow{u"homework"_s, u"Homework"_s, given + u" \u00B7 "_s + QString::number(n) + u" pending"_s,
                                 n > 0 ? QString::number(n) + u" due"_s : u"Done"_s, n > 0 ? KvTone::warn : KvTone::ok};
      } catch (...) {
      }
      if (!self) co_return;
      try {
        const std::vector<Json> rows = co_await api->erp.childExams(id);
        if (!self || !self->current(ticket)) co_return;
        const std::vector<Json> ahead = home::examsAhead(rows);
        self->figure(id, std::nullopt, qint64(ahead.size()), std::nullopt);
        for (const Json &e : ahead) {
          // The next paper's date is preferred, with the start of the exam as fallback. An exam
          // with neither, or with a date before today, still counts in the figure above but cannot
          // become the week's exam row.
          QString date = academic::nextPaperDate(e).value_or(QString());
          if (date.isEmpty()) date = academic::examSpan(e).first.value_or(QString());
          if (date.isEmpty() || date < today) continue;
          // One exam is kept across all the children, the earliest. If 12 March is held, 10 March
          // replaces it, and a second exam on 10 March does not, so on a tie the first to arrive
          // stays.
          if (*next && (*next)->date <= date) continue;
          QString title = academic::textAt(e, "name");
          if (title.isEmpty()) title = u"Exam"_s;
          *next = NextExam{given, date, shortExamTitle(title)};
        }
      } catch (...) {
      }
      if (!self) co_return;
      try {
        const Json fees = co_await api->erp.childFees(id);
        if (!self || !self->current(ticket)) co_return;
        // A missing or unreadable amount gives nothing, and figure() then leaves the dues as they
        // were. It is not taken as zero, which would show as "fees clear".
        const std::optional<double> due =
            fees.is_object() && fees.contains("outstanding") ? readNumber(academic::textAt(fees, "outstanding").trimmed()) : std::nullopt;
        self->figure(id, due, std::nullopt, std::nullopt);
      } catch (...) {
      }
    };
    std::vector<QCoro::Task<void>> running;
    // Each call starts its task, so the children are read at the same time; the awaits that follow
    // just wait for them to end.
    for (std::size_t i = 0; i < children_.size(); ++i) running.push_back(task(i, children_[i]));
    for (auto &t : running) co_await std::move(t);
    if (!self || !current(ticket)) co_return;
    std::vector<WeekRow> week;
    // With two children the rows run: both attendance rows, both homework rows, then a single exam
    // row for the family.
    for (const auto &r : *attendance)
      if (r) week.push_back(*r);
    for (const auto &r : *homework)
      if (r) week.push_back(*r);
    if (*next)
      week.push_back({u"exam"_s, (*next)->title, (*next)->name + u" \u00B7 from "_s + platformShortDate((*next)->date), u"Upcoming"_s,
                      KvTone::brand});
    else
      week.push_back({u"exam"_s, u"Exams"_s, u"Nothing scheduled"_s, u"None"_s, KvTone::neutral});
    week_ = std::move(week);
  }
}

// A figure still unknown adds zero, so the totals grow as replies arrive. The child count comes
// from children_ and is right from the first draw.
QWidget *ParentChildrenScreen::totals() const {
  qint64 pending = 0, exams = 0;
  double due = 0;
  for (const auto &[id, f] : figures_) {
    pending += f.pending.value_or(0);
    exams += f.exams.value_or(0);
    due += f.due.value_or(0);
  }
  return new CountTiles({{u"Children"_s, Json(qint64(children_.size())), KvIcon::users, Kv::brand},
                         {u"Pending work"_s, Json(pending), KvIcon::document, Kv::warnText},
                         {u"Upcoming exams"_s, Json(exams), KvIcon::graduationCap, Kv::brand},
                         {u"Outstanding fees"_s, Json(platformInr(due).toStdString()), KvIcon::wallet, Kv::danger}});
}

void ParentChildrenScreen::draw() {
  auto *page = new QWidget;
  page->setObjectName(u"childrenPage"_s);
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  if (children_.empty()) {
    setEmpty(EmptyState{.text = u"Ask the school office to link your child"_s, .title = u"No children linked yet"_s, .icon = KvIcon::users});
  } else {
    // Clears the empty notice an earlier draw may have set.
    setEmpty(std::nullopt);
    col->addWidget(totals());
    for (const ChildInfo &kid : children_) {
      // find() is used because operator[] would add an entry for a child with no figures yet.
      const auto it = figures_.find(kid.id());
      auto *row = new PlatformRow({.title = kid.name(),
                                   .subtitle = childLine(kid, it == figures_.end() ? ChildFigures{} : it->second),
                                   .trailing = chevronMark(),
                                   .onTap =
                                       [this, kid] {
                                         // The tap handler holds its own copy of the child, since
                                         // a later read replaces children_. The navigator is
                                         // looked up at the tap.
                                         AppScope *app = AppScope::of(this);
                                         if (app && app->navigator) app->navigator->push(new ChildDetailScreen(kid));
                                       },
                                   .leading = personMark(false)});
      row->setObjectName(u"childRow"_s);
      row->setAccessibleName(kid.name());
      col->addWidget(row);
    }
    const auto [monday, saturday] = schoolWeek();
    auto *heading = new QHBoxLayout;
    heading->addWidget(new PlatformSection(u"This week"_s), 1);
    QLabel *range = plainLabel(weekRangeText(monday.date(), saturday.date()), 12.5, 600, Kv::muted);
    range->setObjectName(u"weekRange"_s);
    range->setWordWrap(false);
    heading->addWidget(range);
    col->addLayout(heading);
    // week_ is not cleared when a new read starts, so on a refresh the previous rows stay under
    // the bar until the new ones are ready.
    if (busy()) col->addWidget(familyBusyBar(u"childrenBusy"_s, u"Loading this week"_s));
    for (const WeekRow &w : week_)
      col->addWidget(new PlatformRow({.title = w.title,
                                      .subtitle = w.subtitle,
                                      .trailing = new KvChip(w.status, w.tone),
                                      .leading = new PlatformIconBox(w.icon, 36)}));
  }
  col->addStretch(1);
  setPage(page, false);
}

} // namespace kavrel::portals
