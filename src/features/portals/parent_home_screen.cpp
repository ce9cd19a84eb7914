#include "features/portals/parent_home_screen.h"

#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/family_bits.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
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

ParentHomeScreen::ParentHomeScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"parentHome"_s);
  scope_ = new ChildScope(this, [this]() { return onChildChanged(); });
  connect(scope_, &ChildScope::changed, this, &ParentHomeScreen::scheduleDraw);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  page_ = new QWidget;
  auto *holder = new QVBoxLayout(page_);
  holder->setContentsMargins(0, 0, 0, 0);
  scroll_ = readableScroll(page_, 880);
  column->addWidget(scroll_);
  auto *f5 = new QShortcut(QKeySequence::Refresh, this);
  connect(f5, &QShortcut::activated, this, [this] { (void)refresh(); });
  draw();
}

void ParentHomeScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  (void)scope_->loadKids();
  (void)loadShared();
}

QCoro::Task<void> ParentHomeScreen::refresh() {
  QPointer<ParentHomeScreen> self(this);
  auto kids = scope_->loadKids();
  auto shared = loadShared();
  co_await std::move(kids);
  if (!self) co_return;
  co_await std::move(shared);
}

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

void ParentHomeScreen::apply(const QString &childId, const std::function<void(Figures &)> &change) {
  if (scope_->activeId() != childId) return; // a reply for a child no longer shown
  change(figures_);
  scheduleDraw();
}

QCoro::Task<void> ParentHomeScreen::onChildChanged() {
  QPointer<ParentHomeScreen> self(this);
  const std::optional<QString> id = scope_->activeId();
  busy_ = true;
  figures_ = {};
  scheduleDraw();
  if (!id || id->isEmpty()) {
    busy_ = false;
    co_return;
  }
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  ErpApi &erp = app->session->api.erp;
  const QString child = *id;
  // each read settles on its own; a failure only leaves its figure empty
  const auto guarded = [self, child, this](auto read, auto set) -> QCoro::Task<void> {
    try {
      auto value = co_await std::move(read);
      if (self) this->apply(child, [&](Figures &f) { set(f, std::move(value)); });
    } catch (...) {
    }
  };
  auto a = guarded(erp.childAttendance(child), [](Figures &f, std::vector<Json> rows) { f.attendance = attendancePercent(rows); });
  auto b = guarded(erp.childTimetable(child), [](Figures &f, std::vector<Json> rows) { f.timetable = std::move(rows); });
  auto c = guarded(erp.childHomework(child), [](Figures &f, std::vector<Json> rows) { f.homework = std::move(rows); });
  auto d = guarded(erp.childExams(child), [](Figures &f, std::vector<Json> rows) { f.exams = std::move(rows); });
  auto e = guarded(erp.childGrades(child), [](Figures &f, std::vector<Json> rows) {
    std::vector<Json> kept;
    for (Json &r : rows)
      if (!(r.is_object() && r.value("published", Json()) == Json(false))) kept.push_back(std::move(r));
    f.grades = std::move(kept);
  });
  auto g = guarded(erp.childFees(child), [](Figures &f, Json reply) {
    if (reply.is_object()) f.fees = std::move(reply);
  });
  co_await std::move(a);
  co_await std::move(b);
  co_await std::move(c);
  co_await std::move(d);
  co_await std::move(e);
  co_await std::move(g);
  if (!self) co_return;
  busy_ = false;
  scheduleDraw();
}

void ParentHomeScreen::openChild(const ChildInfo &child) {
  AppScope *app = AppScope::of(this);
  if (app && app->navigator) app->navigator->push(new ChildDetailScreen(child));
}

void ParentHomeScreen::scheduleDraw() {
  if (drawPending_) return;
  drawPending_ = true;
  // drawn on the next turn: a redraw must not delete the switcher whose click caused it
  QTimer::singleShot(0, this, [this] {
    drawPending_ = false;
    draw();
  });
}

QWidget *ParentHomeScreen::childrenBlock() {
  auto *block = new QWidget;
  auto *col = new QVBoxLayout(block);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  if (!scope_->kidsLoaded()) {
    auto *bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setFixedHeight(4);
    bar->setTextVisible(false);
    bar->setAccessibleName(u"Loading your children"_s);
    col->addWidget(bar);
  } else if (scope_->kidsError()) {
    auto *retry = new QPushButton(u"Retry"_s);
    retry->setObjectName(u"childrenRetry"_s);
    retry->setAccessibleName(u"Retry loading your children"_s);
    connect(retry, &QPushButton::clicked, this, [this] { (void)refresh(); });
    col->addWidget(new PlatformRow({.icon = KvIcon::cloudOff,
                                    .title = *scope_->kidsError(),
                                    .subtitle = u"Pull down to try again"_s,
                                    .trailing = retry}));
  } else if (scope_->kids().empty()) {
    col->addWidget(new PlatformRow(
        {.icon = KvIcon::users, .title = u"No children linked yet"_s, .subtitle = u"Ask the school office to link your child"_s}));
  } else {
    col->addWidget(scope_->childSwitcher());
    for (const ChildInfo &kid : scope_->kids()) {
      const bool active = scope_->activeId() == kid.id();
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
  return block;
}

QWidget *ParentHomeScreen::tiles() {
  const ChildInfo *kid = scope_->child();
  const Figures &f = figures_;
  const auto open = [this](const char16_t *href) { return [this, href] { openModuleByHref(this, QString::fromUtf16(href)); }; };
  const QString dash = u"\u2014"_s;
  const std::vector<Json> today = f.timetable ? classesOn(*f.timetable, todayIndex()) : std::vector<Json>{};
  const std::optional<Performance> summary = f.grades ? performance(*f.grades, true) : std::nullopt;
  const double outstanding = f.fees ? feeNumber(*f.fees, "outstanding") : 0;
  QList<DashTile> list{
      {KvIcon::checkCircle, f.attendance ? QString::number(*f.attendance) + u'%' : dash, u"Attendance"_s,
       kid ? kid->firstName() : u"Marked to date"_s, open(u"/attendance")},
      {KvIcon::layers, f.timetable ? QString::number(today.size()) : dash, u"Classes today"_s, u"Timetable"_s, open(u"/timetable")},
      {KvIcon::document, f.homework ? QString::number(pendingWork(*f.homework).size()) : dash, u"Pending work"_s,
       f.homework ? pendingWorkLine(*f.homework) : u"Assignments"_s, open(u"/assignments")},
      {KvIcon::award, summary ? QString::number(summary->overall) + u'%' : dash, u"Avg score"_s, u"Grades"_s, open(u"/grades")},
      {KvIcon::wallet, f.fees ? platformInr(outstanding) : dash, u"Fees due"_s,
       outstanding > 0 ? u"Pay now"_s : u"Nothing outstanding"_s, open(u"/fees")},
      {KvIcon::mail, unread_ ? QString::number(*unread_) : dash, u"Unread"_s, u"Messages"_s, open(u"/messages")},
  };
  auto *grid = new DashTileGrid(list);
  // on a phone the two columns share 390 points: a long link gives way (its text in the tooltip)
  for (QPushButton *link : grid->findChildren<QPushButton *>()) {
    link->setMinimumWidth(1);
    link->setSizePolicy(QSizePolicy::Ignored, link->sizePolicy().verticalPolicy());
    link->setToolTip(link->text());
  }
  for (QLabel *label : grid->findChildren<QLabel *>()) {
    label->setMinimumWidth(1);
    label->setWordWrap(true);
  }
  return grid;
}

void ParentHomeScreen::draw() {
  const int scrolled = scroll_->verticalScrollBar()->value();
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
  QString subtitle;
  if (kid) {
    subtitle = u"Here's how "_s + kid->firstName() + u" is doing"_s;
  } else {
    QStringList parts;
    if (session && session->membership() && !session->membership()->schoolName.isEmpty()) parts << session->membership()->schoolName;
    parts << u"parent"_s;
    subtitle = parts.join(u" \u00B7 "_s);
  }
  col->addWidget(new PortalHero(title, subtitle));

  col->addWidget(new PlatformSection(u"Your children"_s, u"See all"_s, [this] { openModuleByHref(this, u"/my-children"_s); }));
  col->addWidget(childrenBlock());
  if (busy_ && kid) {
    auto *bar = new QProgressBar;
    bar->setObjectName(u"childBusy"_s);
    bar->setRange(0, 0);
    bar->setFixedHeight(3);
    bar->setTextVisible(false);
    bar->setAccessibleName(u"Loading "_s + kid->firstName() + u"'s figures"_s);
    col->addWidget(bar);
  }
  col->addWidget(tiles());

  const QDate today = Clock::today();
  const auto more = [this](const char16_t *href) { return [this, href] { openModuleByHref(this, QString::fromUtf16(href)); }; };
  const std::optional<Performance> summary = figures_.grades ? performance(*figures_.grades, true) : std::nullopt;
  if (kid) {
    QList<QWidget *> rows;
    if (figures_.timetable) {
      const std::vector<Json> classes = classesOn(*figures_.timetable, todayIndex());
      for (const Json &c : classes) rows << scheduleRow(c);
      if (classes.empty()) rows << new PlatformRow({.icon = KvIcon::layers, .title = u"No classes today"_s});
    }
    col->addWidget(new PortalPanel(kid->firstName() + u"'s schedule today"_s, rows, more(u"/timetable")));
    std::vector<Json> ahead = figures_.exams ? examsAhead(*figures_.exams, today) : std::vector<Json>{};
    ahead.resize(std::min<std::size_t>(4, ahead.size()));
    col->addWidget(new PortalPanel(u"Upcoming exams"_s, examRows(ahead, today, more(u"/exams")), more(u"/exams")));
  }
  col->addWidget(new PortalPanel(u"Announcements"_s, announcementRows(announcements_.value_or(std::vector<Announcement>{})),
                                 more(u"/announcements")));
  if (kid) {
    col->addWidget(new PortalPanel(u"Performance"_s, {new PortalPerformanceCard(summary)}, more(u"/grades")));
    const Json fees = figures_.fees.value_or(Json::object());
    const Json invoices = fees.value("invoices", Json());
    col->addWidget(new PortalPanel(u"Fee status"_s,
                                   {new PortalFeeCard(feeNumber(fees, "billed"), feeNumber(fees, "paid"),
                                                      invoices.is_array() ? qint64(invoices.size()) : 0)},
                                   more(u"/fees")));
    if (summary) col->addWidget(new PortalPanel(u"Latest results"_s, resultRows(summary->recent, 4), more(u"/grades")));
  }
  col->addStretch(1);

  if (content_) {
    content_->setParent(nullptr);
    content_->deleteLater();
  }
  content_ = page;
  page_->layout()->addWidget(page);
  scroll_->verticalScrollBar()->setValue(scrolled);
  // the atlas waits for this before taking its picture
  setProperty("loading", !scope_->kidsLoaded() || (busy_ && kid));
  Q_EMIT drawn();
}

} // namespace kavrel::portals
