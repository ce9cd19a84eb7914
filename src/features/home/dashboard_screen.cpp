/*
 * Fills the dashboard's state from cache and network and draws the page from it. The constructor
 * takes cached replies with hydrate() and calls paint(); fetch() then runs readAll(), where each
 * reply updates its own part of the state and paints again. A paint replaces the whole body:
 * body() makes the top at once, and a zero timer lets fillRest() add the lower panels. Reads can
 * outlast the screen, so after a wait the state is touched only behind a QPointer check.
 * hasAnyPanel() helps decide whether the page or the loading or failure page stands.
 */
#include "features/home/dashboard_screen.h"

#include "core/net/swr.h"
#include "core/session/session.h"
#include "core/values/stat.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/stat_widgets.h"
#include "features/home/dashboard_config.h"
#include "features/home/dashboard_panels.h"
#include "features/home/early_warning_screen.h"
#include "features/home/home_bits.h"
#include "features/home/home_hero.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kavrel::home {

namespace {

// Runs one read; a failure gives none. `apply` puts the value on the page and may reject
// a reply of the wrong shape, which `reject` reports.
template <typename T>
QCoro::Task<void> softly(QCoro::Task<T> read, std::function<void(std::optional<T>)> apply,
                         std::function<void(QString)> reject) {
  // Declared outside the try so that a failed read leaves it empty and `apply` still runs; each
  // caller then decides whether to keep or clear its old figure.
  std::optional<T> value;
  try {
    // The task and both callbacks are taken by value, so they live in this coroutine's frame
    // across the wait. References would dangle once the caller's temporaries are gone.
    value = co_await std::move(read);
  } catch (...) {
  }
  try {
    apply(std::move(value));
  } catch (const std::exception &e) {
    // The text is handed on, not thrown, so awaiting this task does not cut short the wait for the
    // others.
    reject(QString::fromUtf8(e.what()));
  }
}

// Two reads in sequence, because the summary is asked for by the latest date the server reports,
// not by the clock. A missing date or summary throws, which softly() turns into no value. The date
// travels with the summary to title the panel. `erp` is a reference and must outlive both waits;
// readAll() holds it in its own frame.
QCoro::Task<std::pair<AttendanceSummary, QString>> attendanceToday(ErpApi &erp) {
  const std::optional<QString> date = co_await erp.attendanceLatestDate(u"student"_s);
  if (!date) throw std::runtime_error("no attendance date");
  const std::optional<AttendanceSummary> summary = co_await erp.attendanceSummary(*date);
  if (!summary) throw std::runtime_error("no attendance summary");
  co_return std::pair{*summary, *date};
}

// A staff list without teachers gives 0, a real figure for the card; a failed read throws and so
// gives no figure.
QCoro::Task<qint64> teacherCount(ErpApi &erp) {
  const std::vector<StaffRecord> staff = co_await erp.allStaff();
  qint64 n = 0;
  // the teachers on the staff now: a leaver's record stays, inactive
  for (const StaffRecord &s : staff)
    if (s.onStaff() && countsAsTeacher(s.designation)) ++n;
  co_return n;
}

QCoro::Task<Json> jsonOf(QCoro::Task<Json> read) { co_return co_await std::move(read); }

// A reply that is no object, or lacks the member, means no exams; a member of another type throws.
// softly() passes that text to `reject`, while hydrate() drops it and starts without exams.
std::vector<Json> examsOf(const Json &academic) {
  if (!academic.is_object() || !academic.contains("exam_performance")) return {};
  const Json &list = academic["exam_performance"];
  if (!list.is_array()) throw std::runtime_error("The exam performance is not a list.");
  return std::vector<Json>(list.begin(), list.end());
}

std::vector<Announcement> noticesOf(const std::vector<Announcement> &n) { return n; }

} // namespace

// The finance reply is taken in whatever shape it has, but the overview's fees must be an object.
// Callers get a copy, which a later reply does not change.
std::optional<Json> DashboardState::fees() const {
  if (finance) return finance;
  if (overview && overview->is_object() && overview->contains("fees") && (*overview)["fees"].is_object())
    return (*overview)["fees"];
  return std::nullopt;
}

// A teacher count of 0 is enough, as is an empty overview or finance reply. Notices and the high
// and watch counts are left out, so they alone do not bring up the page while reads run or an
// error stands.
bool DashboardState::hasAnyPanel() const {
  return overview || finance || !exams.empty() || teachers || attendance || !atRisk.empty();
}

// Order matters at the end: the scroll area must exist before paint(), and hydrate() must run
// first so that the first paint has the cached figures. Without them `busy` still has its initial
// true, and paint() returns without making a body.
DashboardScreen::DashboardScreen(bool embedded, QWidget *parent) : LoadingScreen(parent), embedded_(embedded) {
  setObjectName(u"dashboardScreen"_s);
  setAttribute(Qt::WA_OpaquePaintEvent); // paintEvent() covers it in the page colour
  if (!embedded_) {
    setHeader(new KvAppBar({.title = u"Dashboard"_s, .actions = {refreshButton()}}, this));
  } else {
    // the home tab has the shell's bar, not one of its own: its Refresh sits alone above the banner
    auto *actions = new QWidget(this);
    actions->setObjectName(u"dashboardActions"_s);
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(16, 6, 10, 0);
    row->addStretch();
    row->addWidget(refreshButton());
    setHeader(actions);
  }
  refreshButton()->show();
  setRetry(u"Try again"_s);

  scroll_ = new QScrollArea;
  scroll_->setObjectName(u"dashboardScroll"_s);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // the screen paints the page colour once; the viewport and the body show it through
  scroll_->viewport()->setAutoFillBackground(false);
  setContent(scroll_);

  // only a visit without cached figures waits on the loading page
  const bool kept = hydrate();
  if (!kept) setLoadingText(u"Loading the dashboard"_s);
  paint();
  if (kept) showingKept();
}

// The page colour is painted here rather than set in the palette, which every child would take a
// copy of before the first frame.
void DashboardScreen::paintEvent(QPaintEvent *e) { QPainter(this).fillRect(e->rect(), kvColor(Kv::page)); }

QString DashboardScreen::failureText(const QString &message) const {
  return u"Could not load the dashboard\n"_s + message;
}

// One cached reply of the three is enough for a warm start. Teachers, attendance, risk, settings
// and notices are not taken from the cache here and wait for their reads.
bool DashboardScreen::hydrate() {
  const std::optional<Json> overview = Swr::peek(QString::fromLatin1(overviewKey));
  const std::optional<Json> finance = Swr::peek(QString::fromLatin1(financeKey));
  const std::optional<Json> academic = Swr::peek(QString::fromLatin1(academicKey));
  if (!overview && !finance && !academic) return false;
  state_.overview = overview;
  state_.finance = finance;
  try {
    state_.exams = academic ? examsOf(*academic) : std::vector<Json>{};
  } catch (const std::exception &) {
    state_.exams.clear();
  }
  // paint() draws no empty page while `busy` is true. A cached reply counts as loaded even if its
  // exams were unusable.
  state_.busy = false;
  return true;
}

// The item is the text that the setting's rows are matched by. body() also uses it as the card's
// label, so rewording a label there changes the lookup too.
bool DashboardScreen::shows(const char *item) const {
  return dashboardShows(state_.configRows, QString::fromLatin1(item));
}

// Judges by what is held, not by which read failed. If the overview fails first on an empty page,
// the error is set but no page is drawn; when finance then arrives, the error is cleared and the
// page appears.
void DashboardScreen::refreshError() {
  if (!state_.overview && !state_.finance && state_.exams.empty())
    state_.error = u"Could not reach the analytics service."_s;
  else
    state_.error.reset();
}

QCoro::Task<Json> DashboardScreen::fetch() {
  const bool fresh = freshRead();
  state_.busy = true;
  state_.error.reset();
  // Counts overlapping runs. With two under way, the first to end brings 2 to 1 and leaves `busy`
  // set; the second brings it to 0 and clears it.
  ++running_;
  // The screen can be deleted during the wait below, so members are used after it only once this
  // guard has been checked.
  QPointer<DashboardScreen> self(this);
  AppScope *scope = AppScope::of(this);
  Session *session = scope ? scope->session : nullptr;
  if (session) {
    try {
      co_await readAll(session, fresh);
    } catch (const std::exception &e) {
      if (self) self->state_.error = QString::fromUtf8(e.what());
    }
  } else {
    state_.error = u"Not signed in."_s;
  }
  if (!self) co_return Json();
  if (--running_ == 0) state_.busy = false;
  // with any figure at hand the page stays, whatever failed
  if (state_.error && !state_.hasAnyPanel()) throw std::runtime_error(state_.error->toStdString());
  // The figures are already in state_, so the result carries none and only marks the run as a
  // success.
  co_return Json::object();
}

void DashboardScreen::present(const Json &) {
  // Replies paint as they arrive; this builds a page only where none has been set yet.
  if (!scroll_->widget()) paint();
}

QCoro::Task<void> DashboardScreen::readAll(Session *session, bool fresh) {
  ApiClient &client = fresh ? session->client.fresh() : session->client;
  AnalyticsApi analytics(client);
  ErpApi erp(client);
  CommApi comm(client);
  QPointer<DashboardScreen> self(this);
  // The tasks write here by reference, so this frame must outlive them. A later rejection replaces
  // an earlier one, and the last text is the one thrown.
  std::optional<QString> rejected;
  const auto reject = [self, &rejected](QString text) { rejected = std::move(text); };
  const auto paintIf = [self] {
    if (self) self->paint();
  };

  // A QCoro task starts running when it is created, so all eight reads are under way before the
  // first co_await below.
  auto overview = softly<Json>(
      analytics.overview(),
      [self, paintIf](std::optional<Json> v) {
        if (!self) return;
        // Without a reply, both the cache and the figure already on the page stay as they were.
        if (v) {
          Swr::put(QString::fromLatin1(overviewKey), *v);
          self->state_.overview = v;
        }
        self->refreshError();
        paintIf();
      },
      reject);
  auto finance = softly<Json>(
      analytics.finance(),
      [self, paintIf](std::optional<Json> v) {
        if (!self) return;
        if (v) {
          Swr::put(QString::fromLatin1(financeKey), *v);
          self->state_.finance = v;
        }
        self->refreshError();
        paintIf();
      },
      reject);
  auto academic = softly<Json>(
      analytics.academic(),
      [self, paintIf](std::optional<Json> v) {
        if (!self) return;
        if (v) {
          // Checked before anything is stored: a wrong shape throws here, so the cache and the
          // shown exams keep their old content, and the steps below are skipped.
          std::vector<Json> exams = examsOf(*v);
          Swr::put(QString::fromLatin1(academicKey), *v);
          self->state_.exams = std::move(exams);
        }
        self->refreshError();
        paintIf();
      },
      reject);
  auto staff = softly<qint64>(
      teacherCount(erp),
      [self, paintIf](std::optional<qint64> v) {
        if (!self) return;
        // Unlike the three figures above, the last count is dropped when the read fails.
        self->state_.teachers = v;
        paintIf();
      },
      reject);
  auto risk = softly<EarlyWarning>(
      analytics.earlyWarning(5),
      [self, paintIf](std::optional<EarlyWarning> v) {
        if (!self) return;
        // List and counts are cleared together on failure, so fillRest() leaves the panel out
        // instead of showing old flags.
        self->state_.atRisk = v ? v->students : std::vector<AtRiskStudent>{};
        self->state_.high = v ? v->high : 0;
        self->state_.watch = v ? v->watch : 0;
        paintIf();
      },
      reject);
  auto attendance = softly<std::pair<AttendanceSummary, QString>>(
      attendanceToday(erp),
      [self, paintIf](std::optional<std::pair<AttendanceSummary, QString>> v) {
        if (!self) return;
        if (v) {
          self->state_.attendance = v->first;
          self->state_.attendanceDate = v->second;
        } else {
          self->state_.attendance.reset();
          self->state_.attendanceDate.reset();
        }
        paintIf();
      },
      reject);
  auto config = softly<std::optional<Json>>(
      erp.setting(u"dashboard-config"_s),
      [self, paintIf](std::optional<std::optional<Json>> v) {
        if (!self) return;
        // The outer optional is empty when the read failed, the inner one when the setting has no
        // value. Both are passed on as none.
        self->state_.configRows = dashboardConfigRows(v ? *v : std::nullopt);
        paintIf();
      },
      reject);
  auto notices = softly<std::vector<Announcement>>(
      comm.announcements(),
      [self, paintIf](std::optional<std::vector<Announcement>> v) {
        if (!self) return;
        // No value means no answer yet; an empty list means an answer without notices. A failure
        // keeps earlier notices, or stores the empty list if there were none.
        if (v) self->state_.notices = noticesOf(*v);
        else if (!self->state_.notices) self->state_.notices = std::vector<Announcement>{};
        paintIf();
      },
      reject);
  // The order of these waits does not slow the reads. Each task must end before this returns,
  // because the tasks use the API objects and `rejected` in this frame.
  co_await std::move(overview);
  co_await std::move(finance);
  co_await std::move(academic);
  co_await std::move(staff);
  co_await std::move(risk);
  co_await std::move(attendance);
  co_await std::move(config);
  co_await std::move(notices);
  // Thrown after the last wait, so one malformed reply does not keep the other panels from
  // painting.
  if (rejected) throw std::runtime_error(rejected->toStdString());
}

void DashboardScreen::paint() {
  // without a figure the load screen's loading or failure page stands
  if (!state_.hasAnyPanel() && (state_.busy || state_.error)) return;
  const int at = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
  // takeWidget() gives up ownership, so the old body has to be deleted here; deleteLater() lets an
  // event handler still running in it finish.
  QWidget *old = scroll_->takeWidget();
  if (old) old->deleteLater();
  QWidget *content = body();
  scroll_->setWidget(content);
  // Must follow setWidget(), which turns this property on; otherwise the body would cover the page
  // colour.
  content->setAutoFillBackground(false);
  scroll_->verticalScrollBar()->setValue(at);
  showContent();
  // Sent before the lower panels exist; restFilled() follows once the timer has added them.
  Q_EMIT painted();
}

QWidget *DashboardScreen::body() {
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, embedded_ ? 16 : 12, 16, 32);
  col->setSpacing(0);
  const auto gap = [col](int h = 18) { col->addSpacing(h); };
  if (embedded_) {
    AppScope *scope = AppScope::of(this);
    col->addWidget(sessionHero(scope ? scope->session : nullptr, page));
    gap(14);
  }
  const std::optional<Json> fees = state_.fees();
  if (state_.overview) {
    const Json &o = *state_.overview;
    // A missing member becomes null, so its card stays in the grid without a figure.
    const auto member = [&o](const char *key) { return o.is_object() && o.contains(key) ? o[key] : Json(nullptr); };
    QList<Stat> stats;
    const auto add = [&](const char *item, Json value, const char *suffix, bool money, const char *icon, StatTone tone,
                         const char *note, const char *href) {
      if (!shows(item)) return;
      stats << Stat{.label = QString::fromLatin1(item), .value = std::move(value), .suffix = QString::fromLatin1(suffix),
                    .money = money, .icon = QString::fromLatin1(icon), .tone = tone,
                    .href = QString::fromLatin1(href), .note = QString::fromLatin1(note)};
    };
    add("Students", member("students"), "", false, "users-round", StatTone::violet, "Enrolled", "/students");
    add("Teachers", state_.teachers ? Json(*state_.teachers) : Json(nullptr), "", false, "graduation-cap", StatTone::sky,
        "Teaching staff", "/staff");
    add("Classes", member("classes"), "", false, "layers", StatTone::violet, "Configured", "/academics/class");
    add("Staff", member("staff"), "", false, "users", StatTone::emerald, "Total on roll", "/staff");
    add("Exam Avg", member("exam_avg_pct"), "%", false, "award", StatTone::amber, "Across assessments", "/exams");
    if (fees) // a school without fees has no card, not a "—"
      add("Fee Collected", fees->contains("total_collected") ? (*fees)["total_collected"] : Json(nullptr), "", true,
          "wallet", StatTone::rose, "To date", "/billing");
    col->addWidget(new SectionTitle(u"The school"_s, std::nullopt, page));
    auto *grid = new StatGrid(stats, page);
    grid->setBackdrop(Kv::page); // the screen paints the page colour behind a transparent body
    for (StatCard *card : grid->cards())
      connect(card, &StatCard::openHref, this, [this](const QString &href) { openHref(this, href); });
    col->addWidget(grid);
    gap(10);
  }
  // the panels below the first screenful follow on the next turn of the event loop, so a
  // warm visit paints its figures at once
  auto *rest = new QWidget(page);
  rest->setObjectName(u"dashboardRest"_s);
  auto *restBox = new QVBoxLayout(rest);
  restBox->setContentsMargins(0, 0, 0, 0);
  restBox->setSpacing(0);
  col->addWidget(rest);
  // the panel may outlive this screen (a page is built before it is shown, and can be dropped
  // first): the screen is asked for by a guard, not assumed
  QTimer::singleShot(0, rest, [self = QPointer<DashboardScreen>(this), rest] {
    if (self) self->fillRest(rest);
  });
  col->addStretch(1);
  return centredColumn(page, 1100);
}


// Reads the state as it is when the timer fires, which may be newer than what the top was built
// from. The cast relies on body() having given `rest` a QVBoxLayout. A panel that is hidden or has
// no data adds neither title nor gap.
void DashboardScreen::fillRest(QWidget *rest) {
  auto *col = static_cast<QVBoxLayout *>(rest->layout());
  QWidget *page = rest;
  const auto gap = [col](int h = 18) { col->addSpacing(h); };
  const std::optional<Json> fees = state_.fees();
  if (state_.attendance && state_.attendance->total > 0 && shows("Attendance Overview")) {
    const QString date = state_.attendanceDate.value_or(QString());
    // A date that dayMonthYear() cannot turn into text is shown as it came.
    col->addWidget(new SectionTitle(u"Attendance"_s, dayMonthYear(date).value_or(date), page));
    col->addWidget(attendancePanel(*state_.attendance, page));
    gap();
  }
  if (fees && shows("Fee Collection")) {
    col->addWidget(new SectionTitle(u"Fee collection"_s, std::nullopt, page));
    col->addWidget(feePanel(*fees, page));
    gap();
  }
  // Counts and list are tested apart: with high 0, watch 2 and no students listed, 0 + 2 > 0 still
  // shows the panel.
  if ((state_.high + state_.watch > 0 || !state_.atRisk.empty()) && shows("At-Risk Students")) {
    col->addWidget(new SectionTitle(u"At-risk students"_s, u"Early warning"_s, page));
    col->addWidget(riskPanel(state_.high, state_.watch, state_.atRisk,
                             [this] { pushPageOrDrop(this, new EarlyWarningScreen); }, page));
    gap();
  }
  if (!state_.exams.empty() && shows("Exam Performance")) {
    col->addWidget(new SectionTitle(u"Exam performance"_s, QString::number(state_.exams.size()), page));
    for (const Json &exam : sortedExams(state_.exams)) {
      col->addWidget(examRow(exam, page));
      col->addSpacing(8);
    }
    // The 8 after the last row plus these 10 make the 18 that gap() leaves after other panels.
    gap(10);
  }
  if (shows("Quick Actions")) {
    col->addWidget(new SectionTitle(u"Quick actions"_s, std::nullopt, page));
    col->addWidget(new DashboardQuickActions(page));
    gap();
  }
  if (shows("Recent Notices")) {
    col->addWidget(new SectionTitle(u"Recent notices"_s, std::nullopt, page));
    col->addWidget(new RecentNoticesPanel(state_.notices, page));
    gap();
  }
  if (state_.overview && shows("Communication Summary")) {
    col->addWidget(new SectionTitle(u"Communication summary"_s, std::nullopt, page));
    col->addWidget(new CommunicationSummaryPanel(*state_.overview, qint64(state_.exams.size()), page));
  }
  Q_EMIT restFilled();
}

} // namespace kavrel::home
