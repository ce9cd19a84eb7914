/*
 * Shows a parent's landing page, rebuilt whole from member state whenever something changes.
 * read() starts the shared reads and the children's load side by side; once the children are in,
 * onChildChanged() clears figures_ and fetches six figures for the active child. Their replies
 * pass through apply(), which drops those for a child no longer shown, and scheduleDraw() then
 * asks for a new draw(). An empty optional in that state means not loaded, which the tiles show as
 * a dash, so it must stay distinct from a real zero.
 */
#include "features/portals/parent_home_screen.h"

#include "core/records/student_profile_data.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/family_bits.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/home/family_panels.h"
#include "features/home/home_hero.h"
#include "features/portals/child_detail_screen.h"
#include "features/portals/child_scope.h"
#include "features/portals/home_rules.h"
#include "features/portals/portal_panels.h"
#include "features/shell/open_by_href.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace kavrel::portals {

using namespace Qt::StringLiterals;

// The order matters here: scope_ comes first because the panel's callbacks and draw() read it, and
// draw() comes last because childrenBlock() needs both kidsPanel_ and kidsHolder_.
ParentHomeScreen::ParentHomeScreen(QWidget *parent) : FamilyPage(u"parentHome"_s, 880, std::nullopt, parent) {
  scope_ = new ChildScope(this, [this]() { return onChildChanged(); });
  connect(scope_, &ChildScope::changed, this, &ParentHomeScreen::scheduleDraw);
  // kept across redraws, as the children's load is
  kidsPanel_ = new LoadingPanel([this] { return fetchKids(); }, [this](LoadingPanel &, const Json &) { (void)onChildChanged(); }, this);
  kidsPanel_->setObjectName(u"childrenPanel"_s);
  kidsPanel_->setFailureSentence(ChildScope::loadFailure);
  kidsPanel_->setRetry(u"Pull down to try again"_s, RetryShape::line);
  kidsPanel_->setLoadingText(u"Loading your children"_s);
  kidsHolder_ = new QWidget;
  auto *holder = new QVBoxLayout(kidsHolder_);
  holder->setContentsMargins(0, 0, 0, 0);
  holder->setSpacing(8);
  kidsPanel_->setContent(kidsHolder_);
  draw();
}

// QCoro tasks start running when called, so the shared reads are already under way while the
// children load. The active child's figures are not awaited here, since the panel's callback
// discards that task; busy() covers them through figuresBusy_.
QCoro::Task<void> ParentHomeScreen::read(bool) {
  QPointer<ParentHomeScreen> self(this);
  auto shared = loadShared();
  co_await kidsPanel_->reload();
  if (!self) co_return;
  co_await std::move(shared);
}

// The scope keeps both the list and the error, so its failure is turned into an exception for the
// panel to show. The returned Json is empty because childrenBlock() takes the children from
// scope_.
QCoro::Task<Json> ParentHomeScreen::fetchKids() {
  QPointer<ParentHomeScreen> self(this);
  co_await scope_->readKids();
  if (self && scope_->kidsError()) throw std::runtime_error(scope_->kidsError()->toStdString());
  co_return Json();
}

// Runs its two reads in turn. A failed announcements read leaves the earlier list in place and
// still lets the unread count be fetched, and each reply asks for its own redraw.
QCoro::Task<void> ParentHomeScreen::loadShared() {
  QPointer<ParentHomeScreen> self(this);
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  KavrelApi &api = app->session->api;
  try {
    std::vector<Announcement> list = co_await api.comm.announcements(20);
    if (!self) co_return;
    announcements_ = std::move(list);
    scheduleDraw();
  } catch (...) {
  }
  if (!self) co_return;
  const qint64 count = co_await api.comm.unreadCount();
  if (!self) co_return;
  unread_ = count;
  scheduleDraw();
}

// The id is compared when the reply arrives, not when it was asked for. If child A's fees arrive
// after a switch to B, they are dropped and B's figures_ stay untouched.
void ParentHomeScreen::apply(const QString &childId, const std::function<void(Figures &)> &change) {
  if (scope_->activeId() != childId) return; // a reply for a child no longer shown
  change(figures_);
  scheduleDraw();
}

// Starts by emptying the figures and drawing, so the previous child's numbers never stand under
// the new child's name while the reads run.
QCoro::Task<void> ParentHomeScreen::onChildChanged() {
  QPointer<ParentHomeScreen> self(this);
  const std::optional<QString> id = scope_->activeId();
  figuresBusy_ = true;
  figures_ = {};
  scheduleDraw();
  if (!id || id->isEmpty()) {
    figuresBusy_ = false;
    co_return;
  }
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  ErpApi &erp = app->session->api.erp;
  // Copied because the active child can change during the waits below, while apply() needs the id
  // these reads were made for.
  const QString child = *id;
  // each read settles on its own; a failure only leaves its figure empty
  const auto guarded = [self, child, this](auto read, auto set) -> QCoro::Task<void> {
    try {
      auto value = co_await std::move(read);
      if (self) this->apply(child, [&](Figures &f) { set(f, std::move(value)); });
    } catch (...) {
    }
  };
  // The six reads start together and are awaited afterwards, so the wait is about as long as the
  // slowest one and not the sum of them. Each figure appears as soon as its own reply is in.
  auto a = guarded(erp.childAttendance(child), [](Figures &f, std::vector<Json> rows) { f.attendance = attendancePercent(rows); });
  auto b = guarded(erp.childTimetable(child), [](Figures &f, std::vector<Json> rows) { f.timetable = std::move(rows); });
  auto c = guarded(erp.childHomework(child), [](Figures &f, std::vector<Json> rows) { f.homework = std::move(rows); });
  auto d = guarded(erp.childExams(child), [](Figures &f, std::vector<Json> rows) { f.exams = std::move(rows); });
  auto e = guarded(erp.childGrades(child), [](Figures &f, std::vector<Json> rows) {
    f.grades = publishedResults(rows);
  });
  // A reply that is not an object is ignored, which leaves fees empty and its tile on the dash;
  // the later field lookups expect an object.
  auto g = guarded(erp.childFees(child), [](Figures &f, Json reply) {
    if (reply.is_object()) f.fees = std::move(reply);
  });
  // Every task has to finish before this function returns, because they use self and child from
  // the captures of guarded, which lives in this coroutine's frame.
  co_await std::move(a);
  co_await std::move(b);
  co_await std::move(c);
  co_await std::move(d);
  co_await std::move(e);
  co_await std::move(g);
  if (!self) co_return;
  figuresBusy_ = false;
  scheduleDraw();
}

void ParentHomeScreen::openChild(const ChildInfo &child) {
  AppScope *app = AppScope::of(this);
  if (app && app->navigator) app->navigator->push(new ChildDetailScreen(child));
}

// Refills the one lasting holder instead of building a new block. takeAt() hands over the layout
// item but not its widget, so the two are disposed of separately.
QWidget *ParentHomeScreen::childrenBlock() {
  QLayout *col = kidsHolder_->layout();
  while (QLayoutItem *item = col->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      w->hide(); // gone at once, not when the deferred delete runs
      w->deleteLater();
    }
    delete item;
  }
  // The empty message needs a finished load without an error; an empty list alone could also mean
  // that the children are still loading or that the load failed.
  if (scope_->kidsLoaded() && !scope_->kidsError() && scope_->kids().empty()) {
    kidsPanel_->showEmpty(
        {.text = u"Ask the school office to link your child"_s, .title = u"No children linked yet"_s, .icon = KvIcon::users});
  } else {
    kidsPanel_->showContent();
    col->addWidget(scope_->childSwitcher());
    for (const ChildInfo &kid : scope_->kids()) {
      const bool active = scope_->activeId() == kid.id();
      // The tap handler holds its own copy of the child, so it does not depend on the scope's list
      // staying unchanged after this row is built.
      auto *row = new PlatformRow({.title = kid.name(),
                                   .subtitle = kid.line(),
                                   .trailing = chevronMark(),
                                   .onTap = [this, kid] { openChild(kid); },
                                   .leading = personMark(active)});
      row->setObjectName(u"childRow"_s);
      row->setAccessibleName(kid.name());
      row->setAccessibleDescription(active ? u"Active child. "_s + kid.line() : kid.line());
      col->addWidget(row);
    }
  }
  return kidsPanel_;
}

QWidget *ParentHomeScreen::tiles() {
  const ChildInfo *kid = scope_->child();
  const Figures &f = figures_;
  // Only the pointer to the address text is captured, so callers must pass string literals, which
  // last for the whole run; a temporary buffer would be gone by the time of the tap.
  const auto open = [this](const char16_t *href) { return [this, href] { openModuleByHref(this, QString::fromUtf16(href)); }; };
  const QString dash = u"\u2014"_s;
  // Once the timetable is loaded, a day without lessons shows 0; before that the tile shows the
  // dash. The same test on the optional decides the other tiles' values.
  const std::vector<Json> today = f.timetable ? classesOn(*f.timetable, todayIndex()) : std::vector<Json>{};
  const std::optional<home::ResultsSummary> summary = f.grades ? home::performance(*f.grades, true) : std::nullopt;
  const double outstanding = f.fees ? feeNumber(*f.fees, "outstanding") : 0;
  QList<DashTile> list{
      {KvIcon::checkCircle, f.attendance ? QString::number(*f.attendance) + u'%' : dash, u"Attendance"_s,
       kid ? kid->firstName() : u"Marked to date"_s, open(u"/attendance")},
      {KvIcon::layers, f.timetable ? QString::number(today.size()) : dash, u"Classes today"_s, u"Timetable"_s, open(u"/timetable")},
      {KvIcon::document, f.homework ? QString::number(pendingWork(*f.homework).size()) : dash, u"Pending work"_s,
       f.homework ? pendingWorkLine(*f.homework) : u"Assignments"_s, open(u"/assignments")},
      {KvIcon::award, summary ? QString::number(summary->overallPct) + u'%' : dash, u"Avg score"_s, u"Grades"_s, open(u"/grades")},
      {KvIcon::wallet, f.fees ? platformInr(outstanding) : dash, u"Fees due"_s,
       outstanding > 0 ? u"Pay now"_s : u"Nothing outstanding"_s, open(u"/fees")},
      {KvIcon::mail, unread_ ? QString::number(*unread_) : dash, u"Unread"_s, u"Messages"_s, open(u"/messages")},
  };
  return phoneFitTiles(new DashTileGrid(list));
}

void ParentHomeScreen::draw() {
  auto *page = new QWidget;
  page->setObjectName(u"parentHomePage"_s);
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 16, 16, 24);
  col->setSpacing(12);

  const ChildInfo *kid = scope_->child();
  AppScope *app = AppScope::of(this);
  const Session *session = app ? app->session : nullptr;
  QString title = u"Welcome"_s;
  if (session && session->user() && session->user()->fullName && !session->user()->fullName->trimmed().isEmpty())
    title = u"Hello, "_s + session->user()->fullName->trimmed();
  // With a child the line reads "Here's how Asha is doing"; without one it gives the school and
  // the role, or just "parent" when the school's name is unknown.
  QString subtitle;
  if (kid) {
    subtitle = u"Here's how "_s + kid->firstName() + u" is doing"_s;
  } else {
    QStringList parts;
    if (session && session->membership() && !session->membership()->schoolName.isEmpty()) parts << session->membership()->schoolName;
    parts << u"parent"_s;
    subtitle = parts.join(u" \u00B7 "_s);
  }
  col->addWidget(new home::HomeHero(title, subtitle));

  col->addWidget(new PlatformSection(u"Your children"_s, u"See all"_s, [this] { openModuleByHref(this, u"/my-children"_s); }));
  // Adding the lasting panel to the new layout moves it out of the old page, so this must happen
  // before setPage() replaces that page.
  col->addWidget(childrenBlock());
  if (figuresBusy_ && kid) {
    auto *bar = new QProgressBar;
    bar->setObjectName(u"childBusy"_s);
    // Equal minimum and maximum make Qt show a moving bar without a percentage, as there is no
    // measure of progress.
    bar->setRange(0, 0);
    bar->setFixedHeight(3);
    bar->setTextVisible(false);
    bar->setAccessibleName(u"Loading "_s + kid->firstName() + u"'s figures"_s);
    col->addWidget(bar);
  }
  col->addWidget(tiles());

  const auto more = [this](const char16_t *href) { return [this, href] { openModuleByHref(this, QString::fromUtf16(href)); }; };
  const std::optional<home::ResultsSummary> summary = figures_.grades ? home::performance(*figures_.grades, true) : std::nullopt;
  if (kid) {
    QList<QWidget *> rows;
    // A timetable that has not arrived gives the panel no rows at all; "No classes today" is said
    // only once it is loaded and holds nothing for today.
    if (figures_.timetable) {
      const std::vector<Json> classes = classesOn(*figures_.timetable, todayIndex());
      for (const Json &c : classes) rows << scheduleRow(c);
      if (classes.empty()) rows << new PlatformRow({.icon = KvIcon::layers, .title = u"No classes today"_s});
    }
    col->addWidget(new home::FamilyPanel(kid->firstName() + u"'s schedule today"_s, rows, more(u"/timetable")));
    std::vector<Json> ahead = figures_.exams ? home::examsAhead(*figures_.exams) : std::vector<Json>{};
    // The minimum keeps resize() from growing a short list with null entries: seven exams are cut
    // to four, while two stay two.
    ahead.resize(std::min<std::size_t>(4, ahead.size()));
    col->addWidget(new home::FamilyPanel(u"Upcoming exams"_s, home::examRows(ahead, more(u"/exams")), more(u"/exams")));
  }
  col->addWidget(new home::FamilyPanel(u"Announcements"_s,
                                       home::announcementRows(announcements_.value_or(std::vector<Announcement>{})),
                                       more(u"/announcements")));
  if (kid) {
    col->addWidget(new home::FamilyPanel(u"Performance"_s, {new home::PerformanceCard(summary)}, more(u"/grades")));
    // With no fees loaded an empty object stands in, so the lookups below still have an object to
    // read; invoices count as 0 unless the reply holds an array of them.
    const Json fees = figures_.fees.value_or(Json::object());
    const Json invoices = fees.value("invoices", Json());
    const home::FeeStatus status{.billed = feeNumber(fees, "billed"),
                                 .paid = feeNumber(fees, "paid"),
                                 .invoices = invoices.is_array() ? qint64(invoices.size()) : 0,
                                 .showBilled = true};
    col->addWidget(new home::FamilyPanel(u"Fee status"_s, {new home::FeeStatusCard(status)}, more(u"/fees")));
    if (summary) col->addWidget(new home::FamilyPanel(u"Latest results"_s, home::resultRows(summary->recent, 4), more(u"/grades")));
  }
  col->addStretch(1);

  // the atlas waits for this before taking its picture
  setPage(page, !scope_->kidsLoaded() || (figuresBusy_ && kid));
}

} // namespace kavrel::portals
