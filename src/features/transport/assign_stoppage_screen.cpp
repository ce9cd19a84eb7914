/*
 * Keeps an editable copy of one route's stops in stops_ and rebuilds the whole page from its
 * members after each change. Handlers call the public methods, which change the state and then
 * call draw, so no widget holds state that has to survive. loaded() copies the stored stops in
 * when a route is picked or the data is read again; addStop, move and removeAt change only the
 * copy. save() sends the full sequence and then reloads, which puts the stored order back on
 * screen.
 */
#include "features/transport/assign_stoppage_screen.h"

#include "core/values/month_names.h"
#include "core/api/ops_api.h"
#include "features/common/date_pick.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/save_failure.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::transport {

using namespace Qt::StringLiterals;

// Two records with the same name both stay in the list; as the box finds its entry by name, the
// first of them is then shown as chosen.
QStringList stoppageNames(const std::vector<Json> &records) {
  QStringList out;
  for (const Json &r : records)
    if (const QString n = txtAt(recordData(r), "name"); !n.isEmpty()) out << n;
  return out;
}

AssignStoppageScreen::AssignStoppageScreen(QWidget *parent) : TransportOfficeScreen({.vehicles = false, .stoppages = true}, parent) {
  setObjectName(u"assignStoppageScreen"_s);
  list_ = listPage(u"Assign Stoppage To Route"_s, 760);
}

// The pointer leads into data_.routes, so use it at once and never keep it across a co_await,
// where a reload may replace the routes. It is null when no route is picked or the picked id is
// not among those loaded.
const Json *AssignStoppageScreen::route() const {
  if (routeId_.isEmpty()) return nullptr;
  for (const Json &r : data_.routes)
    if (txtAt(r, "id") == routeId_) return &r;
  return nullptr;
}

// a reload drops unsaved edits: the stops become the stored ones
void AssignStoppageScreen::loaded() {
  // A picked route that is no longer among the loaded ones leaves an empty sequence.
  const Json *r = route();
  stops_ = r ? routeStops(*r) : std::vector<RouteStop>{};
}

// routeId_ must be set before loaded(), which looks the route up by it. Edits to the former route
// that were not saved are dropped here.
void AssignStoppageScreen::selectRoute(const QString &routeId) {
  routeId_ = routeId;
  loaded();
  problem_.reset();
  draw();
}

void AssignStoppageScreen::chooseStoppage(const QString &name) {
  stoppage_ = name;
  problem_.reset();
  draw();
}

void AssignStoppageScreen::chooseTime(const QString &time) {
  time_ = time;
  draw();
}

// A refused stop leaves the picked name and time in place, so the user can correct them; an
// accepted one clears both for the next entry. An empty time is stored as no value, and draw then
// shows no time line.
void AssignStoppageScreen::addStop() {
  problem_ = addStopProblem(stops_, routeId_, stoppage_);
  if (!problem_) {
    stops_.push_back({stoppage_, time_.isEmpty() ? std::nullopt : std::optional<QString>(time_)});
    stoppage_.clear();
    time_.clear();
  }
  draw();
}

// The buttons pass -1 or +1 and are disabled where the step would leave the list, at the first
// row's up and the last row's down.
void AssignStoppageScreen::move(int index, int by) {
  stops_ = moveStop(stops_, index, by);
  draw();
}

void AssignStoppageScreen::removeAt(int index) {
  // The index is checked here because erase past the end is undefined behaviour.
  if (index < 0 || index >= int(stops_.size())) return;
  stops_.erase(stops_.begin() + index);
  draw();
}

// The member hides the free function of the same name, hence the kavrel:: in the call. The dialog
// starts at 7:30, whatever time was chosen before.
QCoro::Task<void> AssignStoppageScreen::pickTime() {
  QPointer<AssignStoppageScreen> self(this);
  const QTime start(7, 30);
  const std::optional<QTime> picked = co_await kavrel::pickTime(this, start, u"Pickup Time"_s);
  if (self && picked) self->chooseTime(clockText(*picked));
}

// saving_ is set before the first co_await, so a second press during the write returns at once. A
// failure leaves stops_ as edited and skips the reload, so nothing the user arranged is lost.
QCoro::Task<void> AssignStoppageScreen::save() {
  ApiClient *client = sessionClientOf(this);
  if (saving_ || !client || routeId_.isEmpty()) co_return;
  QPointer<AssignStoppageScreen> self(this);
  saving_ = true;
  problem_.reset();
  draw();
  // Name, id and body are taken as copies before the write, since the user may pick another route
  // while it runs and the pointer r may not outlive a reload.
  const Json *r = route();
  const QString name = r ? txtAt(*r, "name") : QString();
  const QString id = routeId_;
  const Json body{{"stops", stopsJson(stops_)}};
  std::optional<QString> failure;
  try {
    ApiClient &writer = once(this, *client);
    co_await OpsApi(writer).updateTransportRoute(id, body);
  } catch (...) {
    failure = failureMessage(std::current_exception());
  }
  // The page may have been closed during the write; no member may be touched before this check.
  if (!self) co_return;
  saving_ = false;
  if (failure) {
    problem_ = failure;
    draw();
    co_return;
  }
  showSnack(this, u"Stoppages saved to "_s + (name.isEmpty() ? u"the route"_s : name) + u" ✓"_s);
  co_await reload();
}

// Runs for every change of state, so the widgets are locals and are found again by object name.
// The handlers read the value out of their box before calling the method, because that call comes
// back here and clears the box.
void AssignStoppageScreen::draw() {
  clearLayout(list_);
  showContent();
  QPointer<AssignStoppageScreen> self(this);
  const Json *chosen = route();

  auto *routes = new QComboBox;
  routes->setObjectName(u"stoppageRoute"_s);
  routes->setAccessibleName(u"Route Name"_s);
  // The first entry carries an empty id, so choosing it sets routeId_ to empty and closes the
  // sequence part. It is also what max(0, -1) selects when the id is not found.
  routes->addItem(data_.routes.empty() ? u"No routes yet"_s : u"Select…"_s, QString());
  for (const Json &r : data_.routes) routes->addItem(txtAt(r, "name"), txtAt(r, "id"));
  routes->setCurrentIndex(std::max(0, routes->findData(routeId_)));
  connect(routes, &QComboBox::activated, this, [self, routes](int i) {
    if (self) self->selectRoute(routes->itemData(i).toString());
  });
  list_->addWidget(new FieldLabel(u"Route Name *"_s, routes));

  const QStringList names = stoppageNames(data_.stoppages);
  // While busy() an empty list may only mean that the stoppages have not arrived, so the hint
  // waits.
  if (!busy() && names.isEmpty())
    list_->addWidget(new PlatformHint(u"No stoppages on file — add them on Manage Stoppage first."_s, KvIcon::warning));
  if (!chosen) return;

  list_->addWidget(new PlatformSection(u"Stoppage Sequence · "_s + txtAt(*chosen, "name")));
  auto *pick = new QComboBox;
  pick->setObjectName(u"stoppagePick"_s);
  pick->setAccessibleName(u"Add Stoppage"_s);
  pick->addItem(u"Select…"_s, QString());
  for (const QString &n : names) pick->addItem(n, n);
  pick->setCurrentIndex(std::max(0, pick->findData(stoppage_)));
  connect(pick, &QComboBox::activated, this, [self, pick](int i) {
    if (self) self->chooseStoppage(pick->itemData(i).toString());
  });
  list_->addWidget(new FieldLabel(u"Add Stoppage"_s, pick));

  auto *timeRow = new QHBoxLayout;
  timeRow->setSpacing(10);
  auto *time = new PlatformTapField(time_.isEmpty() ? u"Optional"_s : time_, [self] {
    if (self) self->pickTime();
  }, KvIcon::dropDown);
  time->setObjectName(u"stoppageTime"_s);
  time->setAccessibleName(u"Pickup Time"_s);
  timeRow->addWidget(new FieldLabel(u"Pickup Time"_s, time), 1);
  auto *add = new QPushButton(kvIcon(KvIcon::plus, Kv::brand, 18), u"Add"_s);
  add->setObjectName(u"stoppageAdd"_s);
  add->setAccessibleName(u"Add the stoppage"_s);
  add->setProperty("kind", u"outlined"_s);
  connect(add, &QPushButton::clicked, this, [self] {
    if (self) self->addStop();
  });
  timeRow->addWidget(add, 0, Qt::AlignBottom);
  list_->addLayout(timeRow);

  if (stops_.empty()) list_->addWidget(new Note(u"No stoppages on this route yet."_s));
  const int n = int(stops_.size());
  // The badge counts from 1 and the handlers use i from 0: the row marked 3 removes index 2. The
  // captured i stays right because each change to stops_ draws the rows anew.
  for (int i = 0; i < n; ++i) {
    const RouteStop &stop = stops_[size_t(i)];
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(10, 6, 6, 6);
    row->setSpacing(8);
    QLabel *badge = plainLine(QString::number(i + 1), nullptr, Kv::brand, 12.5, 700);
    badge->setObjectName(u"stopBadge"_s);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(26, 26);
    badge->setStyleSheet(u"QLabel { background: #E8EEFF; border-radius: 13px; }"_s);
    row->addWidget(badge);
    auto *who = new QVBoxLayout;
    who->setSpacing(0);
    QLabel *name = plainLine(stop.name, nullptr, Kv::ink, 13.5, 600);
    name->setObjectName(u"stopName"_s);
    who->addWidget(name);
    if (stop.time) who->addWidget(plainLine(*stop.time, nullptr, Kv::muted, 12, 500));
    row->addLayout(who, 1);
    // Captures by reference, so it may be used only within this pass of the loop; run is moved
    // into the connection because it has to outlive the pass.
    const auto button = [&](const QString &text, const QString &tip, bool on, std::function<void()> run) {
      auto *b = new QToolButton;
      b->setText(text);
      b->setToolTip(plainToolTip(tip));
      b->setAccessibleName(tip);
      b->setEnabled(on);
      connect(b, &QToolButton::clicked, this, [run = std::move(run)] { run(); });
      row->addWidget(b);
      return b;
    };
    // With three stops, up is off at i = 0 and down is off at i = 2. A single stop has both off.
    button(u"↑"_s, u"Move "_s + stop.name + u" up"_s, i > 0, [self, i] {
      if (self) self->move(i, -1);
    })->setObjectName(u"stopUp"_s);
    button(u"↓"_s, u"Move "_s + stop.name + u" down"_s, i < n - 1, [self, i] {
      if (self) self->move(i, +1);
    })->setObjectName(u"stopDown"_s);
    QToolButton *remove = button(u"✕"_s, u"Remove "_s + stop.name, true, [self, i] {
      if (self) self->removeAt(i);
    });
    remove->setObjectName(u"stopRemove"_s);
    remove->setStyleSheet(u"QToolButton { color: %1; }"_s.arg(kvCss(Kv::danger)));
    list_->addWidget(new KvTile(line));
  }
  if (problem_) {
    QLabel *p = plainLine(*problem_, nullptr, Kv::danger, 13, 700);
    p->setObjectName(u"stoppageProblem"_s);
    list_->addWidget(p);
  }
  auto *save = new QPushButton(saving_ ? u"Saving…"_s : u"Save Stoppage"_s);
  save->setObjectName(u"stoppageSave"_s);
  save->setProperty("kind", u"filled"_s);
  save->setEnabled(!saving_);
  connect(save, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  list_->addWidget(save);
  // Tab order follows the reading order of the upper fields. It can be set only here, once all
  // four widgets are in the page.
  setTabOrder(routes, pick);
  setTabOrder(pick, time);
  setTabOrder(time, add);
}

} // namespace kavrel::transport
