/*
 * Guides the office through the transport set-up step by step, with a bar of steps on top, one
 * stage widget below it and back and next buttons. fetch() reads five lists, present() copies them
 * into the screen, and draw() derives steps, position and stage from them. Moves from the bar, the
 * buttons or a stage end in go(), which fixes the position and draws again. The final stage is a
 * checklist that links back to unfinished steps and opens live tracking.
 */
#include "features/transport/transport_wizard_screen.h"

#include "core/api/erp_api.h"
#include "core/api/ops_api.h"
#include "core/hostel/ht_values.h"
#include "core/net/api_error.h"
#include "features/common/app_scope.h"
#include "features/common/field_parts.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/transport/ht_common.h"
#include "features/transport/wizard_gps_stage.h"
#include "features/transport/wizard_master_stage.h"
#include "features/transport/wizard_routes_stage.h"
#include "features/transport/wizard_students_stage.h"
#include "features/transport/fleet_tracking_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

// ---- path bar --------------------------------------------------------------------------------

WizardPathBar::WizardPathBar(std::function<void(int)> onGo, QWidget *parent) : QWidget(parent), onGo_(std::move(onGo)) {
  setObjectName(u"wizardPathBar"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *scroll = scroll_ = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto *strip = new QWidget;
  row_ = new QHBoxLayout(strip);
  row_->setContentsMargins(0, 2, 0, 10);
  row_->setSpacing(4);
  scroll->setWidget(strip);
  scroll->setFixedHeight(74);
  scroll->setProperty("sideways", true); // the steps scroll sideways on a narrow window
  outer->addWidget(scroll);
}

// An index outside the built chips gives null, which setSteps relies on when there is nothing to
// scroll to.
QPushButton *WizardPathBar::chip(int index) const {
  return index >= 0 && index < int(chips_.size()) ? chips_[std::size_t(index)] : nullptr;
}

// Rebuilds the whole bar on each call. While `loading` is true the chips carry no status line,
// since nothing is known yet about what is done.
void WizardPathBar::setSteps(const std::vector<WizardStep> &steps, int at, bool ready, bool loading) {
  clearLayout(row_);
  // The list holds plain pointers to the buttons just cleared from the layout, so it must be
  // emptied with them.
  chips_.clear();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const WizardStep &s = steps[i];
    if (i > 0) {
      auto *chev = new QLabel;
      chev->setPixmap(kvKeyPixmap(u"chevron"_s, kvColor(Kv::muted), 14, devicePixelRatioF()));
      row_->addWidget(chev);
    }
    const bool current = int(i) == at;
    const bool golive = s.key == u"golive"_s;
    // The last step has no work of its own to finish, so its tick can also come from `ready`, the
    // state of the set-up as a whole.
    const bool ticked = s.done || (golive && ready);
    QString status;
    if (!loading) {
      // The order of the tests matters: done wins over current, and current over optional. An
      // optional step that is open and unfinished reads "In progress", and "Optional" only once
      // the user is elsewhere.
      if (golive) status = ready ? u"Ready"_s : u"Review"_s;
      else status = s.done ? u"Done"_s : current ? u"In progress"_s : s.optional ? u"Optional"_s : u"To do"_s;
    }
    const QString label = QString::number(i + 1) + u". "_s + s.label;
    // Numbers shown start at 1, so the finished step at index 2 reads "3." with its label and
    // "Done" on a second line. The accessible name joins the two with a comma instead of a line
    // break.
    auto *b = new QPushButton(status.isEmpty() ? label : label + u'\n' + status);
    b->setObjectName(u"wizardStep_"_s + s.key);
    b->setAccessibleName(status.isEmpty() ? label : label + u", "_s + status);
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("ticked", ticked);
    b->setProperty("current", current);
    const char *fill = current ? "#0A55EB" : ticked ? "#E7EEFE" : "#FFFFFF";
    const char *ink = current ? "#FFFFFF" : "#0B1220";
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px;"
                                    " padding: 6px 12px; text-align: left; font-weight: 600; }")
                         .arg(QString::fromLatin1(fill), QString::fromLatin1(ink),
                              QString::fromLatin1(current ? "#0A55EB" : "#E3EAF8")));
    // The current chip is already filled with the strong colour, so it shows no tick even when its
    // step is done.
    if (ticked && !current) b->setIcon(kvKeyIcon(u"check"_s, Kv::brand));
    const int index = int(i);
    connect(b, &QPushButton::clicked, this, [this, index] { onGo_(index); });
    chips_.push_back(b);
    row_->addWidget(b);
  }
  row_->addStretch(1);
  // on a narrow window the current step is scrolled into view once laid out
  if (QPushButton *now = chip(at)) {
    // The scroll happens later, and another setSteps call may have removed this chip by then; the
    // QPointer turns that case into nothing to do.
    QPointer<QPushButton> target(now);
    htLater(this, [this, target] {
      if (target) scroll_->ensureWidgetVisible(target, 24, 0);
    });
  }
}

// ---- go live ---------------------------------------------------------------------------------

GoLiveStage::GoLiveStage(const WizardLists &lists, WizardGo onGo, std::function<void()> openTracking, QWidget *parent)
    : WizardStage(parent), onGo_(std::move(onGo)), openTracking_(std::move(openTracking)) {
  // The layout must exist before setLists runs at the end, because that call clears and fills it.
  setObjectName(u"goLiveStage"_s);
  col_ = new QVBoxLayout(this);
  col_->setContentsMargins(0, 0, 0, 0);
  col_->setSpacing(12);
  setLists(lists);
}

// Serves both the first build and each later refresh, so the checklist follows the lists without a
// new stage.
void GoLiveStage::setLists(const WizardLists &lists) {
  clearLayout(col_);
  std::vector<WizardStep> steps = wizardSteps(lists);
  // Relies on the go-live step being the last one wizardSteps returns. If the order there changes,
  // this would drop a real step and list go-live within its own checklist.
  steps.pop_back(); // the checklist is of the other steps
  int left = 0;
  // Only required, unfinished steps count. Two of those plus an unfinished optional step give 2
  // and the text "2 required steps left"; with 0 left the ready notice is shown even if optional
  // steps remain open.
  for (const WizardStep &s : steps) left += !s.optional && !s.done ? 1 : 0;
  col_->addWidget(left > 0 ? new WizardNotice(QString::number(left) + u" required step"_s + (left == 1 ? u""_s : u"s"_s) +
                                                  u" left before transport is ready."_s,
                                              KvTone::brand)
                           : new WizardNotice(u"Transport is set up. Parents can follow their child's bus on the Bus Tracker, "
                                              u"and you can watch every bus from Tracking."_s,
                                              KvTone::ok));
  auto *list = new QWidget;
  auto *rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(4);
  for (const WizardStep &s : steps) {
    auto *glyph = new QLabel;
    glyph->setPixmap(kvKeyPixmap(s.done ? u"check-circle"_s : u"circle"_s, kvColor(s.done ? Kv::brand : Kv::muted), 22,
                                 devicePixelRatioF()));
    glyph->setAccessibleName(s.done ? u"Done"_s : u"Not done"_s);
    // Stays null for a finished step, whose row then has no button at its end.
    QPushButton *setUp = nullptr;
    if (!s.done) {
      setUp = new QPushButton(u"Set up"_s);
      setUp->setObjectName(u"goLiveSetUp_"_s + s.key);
      setUp->setProperty("kind", u"text"_s);
      setUp->setAccessibleName(u"Set up "_s + s.label);
      // Copied because `s` belongs to a vector that is gone when this function returns, long
      // before a click.
      const QString key = s.key;
      connect(setUp, &QPushButton::clicked, this, [this, key] { onGo_(key); });
    }
    auto *row = new PlatformRow(
        {.title = s.label + (s.optional ? u" (optional)"_s : QString()), .subtitle = s.detail, .trailing = setUp, .leading = glyph});
    row->setObjectName(u"checklistRow"_s);
    rows->addWidget(row);
  }
  col_->addWidget(new KvCard(list, u"Checklist"_s));
  auto *live = new QPushButton(u"Open live tracking"_s);
  live->setObjectName(u"openLiveTracking"_s);
  live->setProperty("kind", u"filled"_s);
  live->setIcon(kvKeyIcon(u"tracking"_s, Kv::white));
  connect(live, &QPushButton::clicked, this, [this] { openTracking_(); });
  col_->addWidget(live);
}

// ---- the screen ------------------------------------------------------------------------------

TransportWizardScreen::TransportWizardScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"transportWizardScreen"_s);
  refreshButton()->show();
  // The icon passed here is only a starting value; the next line replaces it with the tracking
  // glyph.
  QToolButton *tracking = iconButton(KvIcon::refresh, Kv::ink, u"Open tracking"_s, nullptr);
  tracking->setIcon(kvKeyIcon(u"tracking"_s, Kv::ink));
  tracking->setObjectName(u"wizardOpenTracking"_s);
  connect(tracking, &QToolButton::clicked, this, [this] { openTracking(); });
  setHeader(new KvAppBar({.title = u"Transport Setup"_s, .actions = {tracking, refreshButton()}}, this));
  setRetry(u"Pull down to try again."_s, RetryShape::line);

  auto *top = new QWidget;
  auto *t = new QVBoxLayout(top);
  t->setContentsMargins(16, 10, 16, 0);
  t->setSpacing(8);
  t->addWidget(plainLine(u"Buses, drivers, stops, routes, children and GPS, one step at a time."_s, nullptr, Kv::secondary, 13));
  bar_ = new WizardPathBar([this](int i) { go(i); });
  t->addWidget(bar_);
  setToolbar(top);

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 4, 16, 24);
  col->setSpacing(12);
  holder_ = new QVBoxLayout;
  holder_->setContentsMargins(0, 0, 0, 0);
  col->addLayout(holder_);
  auto *nav = new QHBoxLayout;
  back_ = new QPushButton;
  back_->setObjectName(u"wizardBack"_s);
  back_->setProperty("kind", u"outlined"_s);
  back_->setIcon(kvIcon(KvIcon::back, Kv::brand));
  connect(back_, &QPushButton::clicked, this, [this] { go(current() - 1); });
  next_ = new QPushButton;
  next_->setObjectName(u"wizardNext"_s);
  next_->setProperty("kind", u"filled"_s);
  next_->setIcon(kvIcon(KvIcon::forward, Kv::white));
  // Reversing the direction puts the forward arrow after the label rather than before it.
  next_->setLayoutDirection(Qt::RightToLeft);
  connect(next_, &QPushButton::clicked, this, [this] { go(current() + 1); });
  nav->addWidget(back_);
  nav->addStretch(1);
  nav->addWidget(next_);
  col->addLayout(nav);
  col->addStretch(1);
  setContent(readableScroll(page, 960));
  // Draws the bar before any data is there: the lists are still empty, and the loading flag keeps
  // the chips free of a status.
  bar_->setSteps(steps(), current(), false, true);
}

// Until the user has moved, the position is worked out from the lists on each call, so finishing
// the first open step carries the screen on to the next. After go() has set at_, a reload leaves
// the user on the chosen step.
int TransportWizardScreen::current() const { return at_ ? *at_ : firstOpenStep(steps()); }

// The back and next buttons pass current() minus or plus 1 unchecked, and the clamp handles the
// ends. A move made before the lists have loaded is kept and takes effect at the first full draw.
void TransportWizardScreen::go(int index) {
  at_ = clampStep(index);
  draw();
}

void TransportWizardScreen::goKey(const QString &key) { go(stepIndexOf(key)); }

// With no scope or navigator nothing happens.
void TransportWizardScreen::openTracking() {
  AppScope *scope = AppScope::of(this);
  if (scope && scope->navigator) scope->navigator->push(new transport::FleetTrackingScreen(std::chrono::seconds(30)));
}

// Results go out through fetched_ rather than the return value. The pointer is copied first, so
// the code after the waits does not go through `this` to store them.
QCoro::Task<Json> TransportWizardScreen::fetch() {
  auto out = fetched_;
  // The failure is kept and handled after the catch block, where it becomes one ApiError with a
  // sentence for the user. One failed read is enough to fail the whole load.
  std::exception_ptr failure;
  try {
    ApiClient &base = htApi(this);
    ApiClient &c = freshRead() ? base.fresh() : base;
    OpsApi ops(c);
    ErpApi erp(c);
    // the five reads go out together
    auto vehicles = ops.moduleRecords(u"transport-vehicle"_s);
    auto drivers = ops.moduleRecords(u"transport-driver"_s);
    auto stoppages = ops.moduleRecords(u"transport-stoppage"_s);
    auto routes = erp.transportRoutes();
    auto assignments = ops.transportAssignments();
    // The lists are gathered in a local and stored only when all five have arrived, so a failure
    // halfway leaves the earlier set whole instead of mixing old and new.
    WizardLists got;
    // Waiting one after another does not queue the requests: each task began when it was created
    // above, so the total wait is about that of the slowest.
    got.vehicles = co_await std::move(vehicles);
    got.drivers = co_await std::move(drivers);
    got.stoppages = co_await std::move(stoppages);
    got.routes = co_await std::move(routes);
    got.assignments = co_await std::move(assignments);
    *out = std::move(got);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throw ApiError(0, QString(u"Could not read the transport set-up. "_s + htErr(failure, QString())).trimmed());
  // Only a marker that the read succeeded; present() ignores it and takes the lists from fetched_.
  co_return Json{{"read", true}};
}

// loaded_ must be set before draw(), which otherwise stops after the bar and shows no stage.
void TransportWizardScreen::present(const Json &) {
  lists_ = *fetched_;
  loaded_ = true;
  draw();
}

// The three master stages get just their own list, while the others get all lists and a way to
// jump to another step. A key that matches none of the tests gives the go-live stage.
WizardStage *TransportWizardScreen::makeStage(const QString &key) {
  // a stage's reload is the plain load (its write has cleared the GET cache)
  WizardReload again = [this] { return LoadingScreen::reload(); };
  WizardGo onGo = [this](QString k) { goKey(k); };
  if (key == u"buses"_s) return new MasterStage(MasterKind::buses, lists_.vehicles, again);
  if (key == u"drivers"_s) return new MasterStage(MasterKind::drivers, lists_.drivers, again);
  if (key == u"stops"_s) return new MasterStage(MasterKind::stops, lists_.stoppages, again);
  if (key == u"routes"_s) return new RoutesStage(lists_, onGo, again);
  if (key == u"students"_s) return new StudentsStage(lists_, onGo, again);
  if (key == u"gps"_s) return new GpsStage(lists_, onGo, again);
  return new GoLiveStage(lists_, onGo, [this] { openTracking(); });
}

void TransportWizardScreen::draw() {
  const std::vector<WizardStep> s = steps();
  const int at = current();
  // The bar is updated before the early return, so a click on a step shows there even while the
  // lists are loading.
  bar_->setSteps(s, at, wizardReady(s), !loaded_);
  if (!loaded_) return;
  const QString key = s[std::size_t(at)].key;
  // The stage is replaced only when the step changes. A reload on the same step keeps the widget
  // and hands it the new lists.
  if (key != stageKey_ || !stage_) {
    // another step: its stage starts afresh, the old one's form goes with it
    if (stage_) {
      stage_->hide();
      // A button inside the old stage can be what led here, as with "Set up" in the checklist, so
      // deleting it at once would destroy the sender during its own click. Hiding it first keeps
      // two stages from showing together.
      stage_->deleteLater();
    }
    stageKey_ = key;
    stage_ = makeStage(key);
    holder_->addWidget(stage_);
  } else {
    stage_->setLists(lists_);
  }
  // At the first step there is no back button and at the last no next button. The two tests below
  // repeat these limits so that neither neighbour is read outside the vector: at index 0, only the
  // label of step 1 is used.
  back_->setVisible(at > 0);
  next_->setVisible(at < kWizardLast);
  if (at > 0) back_->setText(s[std::size_t(at - 1)].label);
  if (at < kWizardLast) next_->setText(s[std::size_t(at + 1)].label);
  // Set after the texts, since each accessible name is built from the label the button shows now.
  back_->setAccessibleName(u"Back to "_s + back_->text());
  next_->setAccessibleName(u"Next: "_s + next_->text());
  showContent();
}

} // namespace kavrel::hostel
