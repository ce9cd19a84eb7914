/*
 * Builds a role's home page: a hero, a grid of figures and a hint. RoleHome::fetch calls
 * roleHomeTiles, which starts a small coroutine per figure; each turns its read into a text or
 * into nothing, and nothing means no tile. The list does not travel in the Json reply but through
 * fetched_, which present copies to tiles_ before redraw shows it. One failed read therefore costs
 * one tile, and a notice replaces the grid only when no tile is left.
 */
#include "features/home/role_home.h"

#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_theme.h"
#include "features/common/stat_widgets.h"
#include "features/home/home_bits.h"
#include "features/home/home_hero.h"
#include "features/common/screen_kit.h"

#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::home {

namespace {

using Value = std::function<QCoro::Task<std::optional<QString>>()>;

struct Tile {
  QString label, note, icon;
  StatTone tone;
  QString href;
};

// The parameters are taken by value, so they live in the coroutine's frame while the read is
// pending. A failed read and an unknown value end the same way: nothing is appended.
QCoro::Task<void> addTile(std::shared_ptr<QList<Stat>> into, Tile t, QCoro::Task<std::optional<QString>> value) {
  std::optional<QString> v;
  try {
    v = co_await std::move(value);
  } catch (...) {
  }
  if (!v) co_return;
  into->append(Stat{.label = t.label, .value = v->toStdString(), .icon = t.icon, .tone = t.tone, .href = t.href,
                    .note = t.note});
}

QString count(std::size_t n) { return QString::number(n); }

// Wraps a value already at hand as a task, so that add can treat it like a read.
QCoro::Task<std::optional<QString>> known(std::optional<QString> v) { co_return v; }

template <typename T> QCoro::Task<std::optional<QString>> sizeOf(QCoro::Task<T> read) {
  const T rows = co_await std::move(read);
  co_return count(rows.size());
}

QCoro::Task<std::optional<QString>> unread(CommApi &comm) { co_return QString::number(co_await comm.unreadCount()); }

QCoro::Task<std::optional<QString>> attendanceShare(ErpApi &erp) { co_return presentShare(co_await erp.myAttendance()); }

// An overview of {"students": 420, "staff": null} gives a text for students and nothing for staff.
// A missing overview, or one that is not an object, gives nothing for any key.
std::optional<QString> memberText(const std::optional<Json> &overview, const char *key) {
  if (!overview || !overview->is_object() || !overview->contains(key) || (*overview)[key].is_null()) return std::nullopt;
  return textOf((*overview)[key]);
}

// Turns a failure into nullopt. roleHomeTiles awaits this outside addTile, so an exception here
// would lose the whole list and not just one tile.
QCoro::Task<std::optional<Json>> softOverview(AnalyticsApi &a) {
  auto read = a.overview();
  try {
    co_return co_await std::move(read);
  } catch (...) {
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> softTeaching(ErpApi &erp) {
  auto read = erp.staffSummary();
  try {
    const QMap<QString, qint64> summary = co_await std::move(read);
    // A summary without "teaching" yields nothing rather than 0, so the tile is left out instead
    // of showing a false zero.
    if (summary.contains(u"teaching"_s)) co_return summary.value(u"teaching"_s);
  } catch (...) {
  }
  co_return std::nullopt;
}

} // namespace

// Only the exact status "present" counts as present, while each row counts in the total. With 2 of
// 3 rows present, 66.67 rounds to "67%". No rows gives nothing, which also avoids a division by
// zero.
std::optional<QString> presentShare(const std::vector<Json> &rows) {
  if (rows.empty()) return std::nullopt;
  std::size_t present = 0;
  for (const Json &r : rows)
    if (r.is_object() && r.contains("status") && r["status"].is_string() && r["status"].get<std::string>() == "present")
      ++present;
  return QString::number(wholeNumber(std::round(100.0 * double(present) / double(rows.size()))).value_or(0)) + u'%';
}

// api is held by reference across suspensions, so the caller must keep it alive until the task is
// done; role is copied into the frame.
QCoro::Task<QList<Stat>> roleHomeTiles(KavrelApi &api, QString role) {
  auto tiles = std::make_shared<QList<Stat>>();
  std::vector<QCoro::Task<void>> started;
  const auto add = [&](Tile t, QCoro::Task<std::optional<QString>> value) {
    started.push_back(addTile(tiles, std::move(t), std::move(value)));
  };
  if (role == u"principal") {
    // Both reads are started before either is awaited, so they run side by side.
    auto overviewRead = softOverview(api.analytics);
    auto teachingRead = softTeaching(api.erp);
    const std::optional<Json> overview = co_await std::move(overviewRead);
    const std::optional<qint64> teaching = co_await std::move(teachingRead);
    const std::optional<QString> students = memberText(overview, "students");
    const std::optional<QString> staff = memberText(overview, "staff");
    // The student list is read only if the overview lacks the figure. The test is for presence, so
    // a known 0 stays 0 and starts no second read. Staff below works alike.
    add({u"Students"_s, u"Enrolled"_s, u"student"_s, StatTone::violet, u"/students"_s},
        students ? known(students) : sizeOf(api.erp.students()));
    add({u"Teachers"_s, u"Teaching staff"_s, u"employee"_s, StatTone::sky, u"/staff"_s},
        known(teaching ? std::optional<QString>(QString::number(*teaching)) : std::nullopt));
    add({u"Classes"_s, u"Configured"_s, u"class-management"_s, StatTone::violet, u"/academics/class"_s},
        known(memberText(overview, "classes")));
    add({u"Staff"_s, u"Total on roll"_s, u"members"_s, StatTone::emerald, u"/staff"_s},
        staff ? known(staff) : sizeOf(api.erp.staff()));
    add({u"Leave to decide"_s, u"Waiting on you"_s, u"leave"_s, StatTone::amber, u"/employee-leave/approve-leave"_s},
        sizeOf(api.erp.leaveRequests(u"pending"_s)));
    add({u"Unread"_s, u"Notifications"_s, u"communication"_s, StatTone::rose, u"/notifications"_s}, unread(api.comm));
  } else if (role == u"student") {
    add({u"Homework due"_s, u"To hand in"_s, u"homework"_s, StatTone::violet, u"/assignments"_s},
        sizeOf(api.erp.myHomework()));
    add({u"My attendance"_s, u"This year"_s, u"attendance"_s, StatTone::emerald, u"/attendance"_s},
        attendanceShare(api.erp));
    add({u"Unread"_s, u"Notifications"_s, u"communication"_s, StatTone::rose, u"/notifications"_s}, unread(api.comm));
  } else if (role == u"parent") {
    add({u"Children"_s, u"On your account"_s, u"members"_s, StatTone::emerald, u"/my-children"_s},
        sizeOf(api.erp.myChildren()));
    add({u"Unread"_s, u"Notifications"_s, u"communication"_s, StatTone::rose, u"/notifications"_s}, unread(api.comm));
  } else {
    add({u"My periods"_s, u"A week"_s, u"time-table"_s, StatTone::violet, u"/timetable"_s}, sizeOf(api.erp.myPeriods()));
    add({u"Homework set"_s, u"Assigned"_s, u"homework"_s, StatTone::emerald, u"/assignments"_s},
        sizeOf(api.erp.homework()));
    add({u"Unread"_s, u"Notifications"_s, u"communication"_s, StatTone::rose, u"/notifications"_s}, unread(api.comm));
  }
  // The tasks are already running, so this takes about as long as the slowest read, not the sum.
  // It must finish before the list is copied out, as pending tasks would still be adding to it.
  for (auto &t : started) co_await std::move(t);
  co_return *tiles;
}

namespace {
// A boxed hint line: an icon and a text on a light blue box.
class HintNote : public QWidget {
public:
  HintNote(const QString &icon, const QString &text, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);
    auto *glyph = new QLabel(this);
    glyph->setPixmap(kvKeyPixmap(icon, kvColor(Kv::brand), 18, devicePixelRatioF()));
    row->addWidget(glyph, 0, Qt::AlignTop);
    QLabel *t = homeText(text, 13, 400, Kv::secondary, this);
    t->setObjectName(u"roleHomeNote"_s);
    row->addWidget(t, 1);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel on each side so that an outline along the edge is not cut off: a
    // width of 100 is drawn from 0.5 to 99.5.
    paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, withAlpha(0xE7EEFE, 0x8C),
                    withAlpha(0xE7EEFE, 0x8C));
  }
};
} // namespace

RoleHome::RoleHome(QString role, QWidget *parent) : LoadingScreen(parent), role_(std::move(role)) {
  setObjectName(u"roleHome"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Home"_s, .actions = {refreshButton()}}, this));
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  page_ = new QWidget;
  auto *col = new QVBoxLayout(page_);
  col->setContentsMargins(16, 20, 16, 32);
  col->setSpacing(14);
  AppScope *scope = AppScope::of(parent);
  col->addWidget(sessionHero(scope ? scope->session : nullptr, page_));
  figures_ = new QVBoxLayout;
  col->addLayout(figures_);
  col->addWidget(new HintNote(u"menu"_s, u"Everything else your portal has is under Modules — the same list, the same permissions."_s, page_));
  col->addStretch(1);
  scroll->setWidget(centredColumn(page_, 1100));
  setContent(scroll);
  // Comes last because it needs page_ and figures_; the busy bar it adds stays until the next
  // redraw.
  redraw(true);
}

QCoro::Task<Json> RoleHome::fetch() {
  AppScope *scope = AppScope::of(this);
  Session *session = scope ? scope->session : nullptr;
  if (!session) co_return Json::object();
  // out points at the same list as fetched_, so the result can be stored after the await without
  // touching this, which may be gone by then.
  auto out = fetched_;
  QPointer self(this);
  if (readOnce_) {
    // fresh lives in this coroutine's frame, which keeps it valid for roleHomeTiles until the
    // await is over.
    KavrelApi fresh(session->client.fresh());
    *out = co_await roleHomeTiles(fresh, role_);
  } else {
    *out = co_await roleHomeTiles(session->api, role_);
  }
  // Set only once a read has run to its end, and only if the page still exists.
  if (self) readOnce_ = true;
  co_return Json::object();
}

void RoleHome::present(const Json &) {
  tiles_ = *fetched_;
  redraw(false);
}

void RoleHome::redraw(bool loading) {
  clearLayout(figures_);
  if (loading) {
    auto *wait = new QProgressBar(page_);
    wait->setRange(0, 0);
    wait->setTextVisible(false);
    wait->setFixedSize(160, 4);
    wait->setAccessibleName(u"Loading"_s);
    figures_->addSpacing(40);
    figures_->addWidget(wait, 0, Qt::AlignHCenter);
    figures_->addSpacing(40);
    return;
  }
  // The reads fail independently of one another, so an empty list means that none of them gave a
  // value.
  if (tiles_.isEmpty()) {
    figures_->addWidget(new HintNote(u"cloud-off"_s,
                                     u"Could not reach the school server just now. Pull down to try again — everything else still opens."_s,
                                     page_));
    return;
  }
  auto *grid = new StatGrid(tiles_, page_);
  for (StatCard *card : grid->cards())
    connect(card, &StatCard::openHref, this, [this](const QString &href) { openHref(this, href); });
  figures_->addWidget(grid);
}

} // namespace kavrel::home
