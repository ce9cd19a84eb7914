/*
 * Shows every loaded route as a card and lets the office add and delete routes and put students on
 * or off them. The inherited screen holds the loaded set in `data_`; `draw` rebuilds the whole
 * list from it, and `routeCard` works out riders and seats with the functions of transport_rules.
 * No action here edits `data_`: deleting and unassigning go through the inherited `write`, while
 * assigning a student and adding a route reload the set afterwards. Several actions can outlast
 * the screen, so they hold it in a `QPointer` and test that before using it again.
 */
#include "features/transport/transport_routes_screen.h"

#include "core/api/erp_api.h"
#include "core/api/ops_api.h"
#include "core/forms/entity_form.h"
#include "core/net/api_error.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/confirm_dialog.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/shell/engine_form_screen.h"
#include "features/shell/open_by_href.h"
#include "features/transport/assign_sheet.h"
#include "features/transport/transport_rules.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::transport {

using namespace Qt::StringLiterals;

namespace {

// An icon and a text side by side. The right margin keeps neighbouring facts apart when the flow
// layout puts them on one line. The object name is optional; only the fare passes one.
QWidget *fact(const QString &icon, const QString &text, const QString &name = {}) {
  auto *w = new QWidget;
  if (!name.isEmpty()) w->setObjectName(name);
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 12, 0);
  row->setSpacing(4);
  auto *glyph = new QLabel;
  glyph->setPixmap(kvKeyPixmap(icon, QColor::fromRgba(Kv::muted), 14, w->devicePixelRatioF()));
  row->addWidget(glyph);
  row->addWidget(plainLine(text, nullptr, Kv::secondary, 12.5, 500));
  return w;
}

// The id as text, so the number 7 and the string "7" name the same route; "" when the route has no
// id.
QString routeIdOf(const Json &route) { return txt(route.value("id", Json())); }

} // namespace

// The vehicles are asked for because `routeCard` looks up the seats in `data_.vehicles`. Only the
// fixed parts are built here; tiles and cards come with `draw`.
TransportRoutesScreen::TransportRoutesScreen(QWidget *parent) : TransportOfficeScreen({.vehicles = true}, parent) {
  setObjectName(u"transportRoutesScreen"_s);
  refreshButton()->show();
  auto *add = new QPushButton(u"Add"_s);
  add->setObjectName(u"addRoute"_s);
  add->setAccessibleName(u"Add a route"_s);
  add->setProperty("kind", u"filled"_s);
  connect(add, &QPushButton::clicked, this, [this] { newRoute(); });
  setHeader(new KvAppBar({.title = u"Routes & Assignments"_s, .actions = {add, refreshButton()}}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  // the page that keeps the fleet: vehicles with their seats, and each route's fee and bus
  auto *setup = new QPushButton(kvIcon(KvIcon::settings, Kv::brand, 18), u"Transport Setup"_s);
  setup->setObjectName(u"openTransportSetup"_s);
  setup->setAccessibleName(u"Open Transport Setup"_s);
  setup->setProperty("kind", u"text"_s);
  connect(setup, &QPushButton::clicked, this, [this] { openModuleByHref(this, u"/setup/transport"_s); });
  col->addWidget(setup, 0, Qt::AlignRight);
  // A layout of its own for the tiles and cards: `draw` clears this one only, so the setup button
  // above it stays.
  list_ = new QVBoxLayout;
  list_->setSpacing(10);
  col->addLayout(list_);
  col->addStretch(1);
  setContent(readableScroll(page, 880));
}

void TransportRoutesScreen::draw() {
  // What the last draw added goes first, otherwise each redraw would append a second set of tiles
  // and cards.
  clearLayout(list_);
  // The tiles count every route, also one switched off, and every assignment row. `activeRoutes`
  // is worked out too but not shown here.
  const TransportKpis k = transportKpis(data_.routes, data_.assignments);
  auto *routes = new KpiTile(u"Routes"_s, QString::number(k.routes), KvIcon::layers);
  routes->setObjectName(u"kpiRoutes"_s);
  auto *assigned = new KpiTile(u"Students assigned"_s, QString::number(k.assigned), KvIcon::users, Kv::okText);
  assigned->setObjectName(u"kpiAssigned"_s);
  auto *stops = new KpiTile(u"Total stops"_s, QString::number(k.stops), KvIcon::school, Kv::warnText);
  stops->setObjectName(u"kpiStops"_s);
  list_->addWidget(new KpiRow(QList<QWidget *>{routes, assigned, stops}));
  // Without routes the message offers the same action as the Add button, and the method ends
  // before `showContent`.
  if (data_.routes.empty()) {
    showEmpty({.text = u"Create your first bus route to start assigning students."_s,
               .title = u"No routes yet"_s,
               .icon = KvIcon::layers,
               .actionLabel = u"Add a route"_s,
               .action = [this] { newRoute(); }});
    return;
  }
  showContent();
  for (const Json &route : data_.routes) list_->addWidget(routeCard(route));
}

// Builds one card from the route and the counts over `data_`. The card is a snapshot: the rider
// count, the seats and the state of the delete button change only when `draw` builds a new one.
QWidget *TransportRoutesScreen::routeCard(const Json &route) {
  const QString id = routeIdOf(route);
  const std::vector<RouteStop> stops = routeStops(route);
  const int riders = assignedTo(id, data_.assignments);
  const std::optional<int> seats = seatsFor(route.value("vehicle_no", Json()), data_.vehicles);
  QPointer<TransportRoutesScreen> self(this);

  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto *top = new QHBoxLayout;
  auto *who = new QVBoxLayout;
  who->setSpacing(2);
  const QString name = txt(route.value("name", Json()));
  who->addWidget(plainLine(name, nullptr, Kv::ink, 14.5, 700));
  const QString vehicle = txt(route.value("vehicle_no", Json()));
  // With a known vehicle this reads "Bus 4 · 12 student(s) of 40 seats"; the seats part is left
  // out when `seatsFor` finds none.
  QString line = (vehicle.isEmpty() ? u"No vehicle"_s : vehicle) + u" · "_s + QString::number(riders) + u" student(s)"_s;
  if (seats) line += u" of "_s + QString::number(*seats) + u" seats"_s;
  QLabel *sub = plainLine(line, nullptr, Kv::muted, 12.5, 400);
  sub->setObjectName(u"routeLine"_s);
  who->addWidget(sub);
  top->addLayout(who, 1);
  auto *del = new QToolButton;
  del->setObjectName(u"deleteRoute"_s);
  del->setIcon(kvIcon(KvIcon::trash, Kv::danger));
  del->setToolTip(u"Delete route"_s);
  del->setAccessibleName(u"Delete route "_s + name);
  del->setEnabled(!acting());
  // The route is captured by value, because a reload may replace `data_` while the action is still
  // running. The returned task is not awaited: a QCoro task starts at once and runs on by itself.
  connect(del, &QToolButton::clicked, this, [self, route] {
    if (self) self->deleteRoute(route);
  });
  top->addWidget(del, 0, Qt::AlignTop);
  col->addLayout(top);

  auto *factsBox = new QWidget;
  auto *facts = new FlowLayout(factsBox, 6);
  const QString driver = txt(route.value("driver_name", Json()));
  const QString phone = txt(route.value("driver_phone", Json()));
  facts->addWidget(fact(kvIconKey(KvIcon::person), driver.isEmpty() ? u"—"_s : driver));
  facts->addWidget(fact(u"phone"_s, phone.isEmpty() ? u"—"_s : phone));
  facts->addWidget(fact(u"place"_s, QString::number(stops.size()) + u" stops"_s));
  // `money` gives a dash for a fare that is missing, 0 or not readable as a number.
  facts->addWidget(fact(kvIconKey(KvIcon::wallet), money(route.value("fare", Json())), u"routeFare"_s));
  col->addWidget(factsBox);

  // A stop with a time reads "Main Gate · 07:30", one without shows its name alone. A route
  // without stops gets no box at all, so no gap is left on the card.
  if (!stops.empty()) {
    auto *chipsBox = new QWidget;
    auto *chips = new FlowLayout(chipsBox, 6);
    for (const RouteStop &s : stops)
      chips->addWidget(new KvChip(s.time ? s.name + u" · "_s + *s.time : s.name, KvTone::neutral));
    col->addWidget(chipsBox);
  }

  auto *rule = new QFrame;
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: #E5E7EB;"_s);
  col->addWidget(rule);
  // the two actions wrap onto two lines in a narrow window
  auto *buttonsBox = new QWidget;
  auto *buttons = new FlowLayout(buttonsBox, 6);
  auto *assign = new QPushButton(u"Assign a student"_s);
  assign->setObjectName(u"assignStudent"_s);
  assign->setProperty("kind", u"text"_s);
  assign->setAccessibleName(u"Assign a student to "_s + name);
  connect(assign, &QPushButton::clicked, this, [self, route] {
    if (self) self->assignStudent(route);
  });
  buttons->addWidget(assign);
  auto *students = new QPushButton(u"Students ("_s + QString::number(riders) + u")"_s);
  students->setObjectName(u"routeStudents"_s);
  students->setProperty("kind", u"text"_s);
  connect(students, &QPushButton::clicked, this, [self, route] {
    if (self) self->showStudents(route);
  });
  buttons->addWidget(students);
  col->addWidget(buttonsBox);
  auto *card = new KvCard(w);
  card->setObjectName(u"routeCard"_s);
  card->setAccessibleName(name);
  return card;
}

// Lists the riders of one route in a sheet. The sheet's parent is the window, not this screen, so
// either may go before the other; `self` and `guard` watch one each.
void TransportRoutesScreen::showStudents(const Json &route) {
  const QString id = routeIdOf(route);
  auto *sheet = new BottomSheet(window(), 0.8);
  sheet->setObjectName(u"routeStudentsSheet"_s);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  auto *col = new QVBoxLayout(sheet->body());
  col->setContentsMargins(18, 18, 18, 18);
  QPointer<TransportRoutesScreen> self(this);
  QPointer<BottomSheet> guard(sheet);
  auto *rows = new QVBoxLayout;
  col->addLayout(rows);
  col->addStretch(1);
  // redrawn from the reloaded assignments after each unassign
  auto fill = std::make_shared<std::function<void()>>();
  *fill = [self, guard, rows, id, route, fill] {
    // `rows` is a plain pointer to a layout that the sheet owns, so `guard` has to be tested
    // before it is touched.
    if (!self || !guard) return;
    clearLayout(rows);
    std::vector<Json> mine;
    // Filtered from `data_` on each fill rather than once at opening, so a student taken off by a
    // reload is missing from the next list and from its count.
    for (const Json &a : self->data_.assignments)
      if (txt(a.value("route_id", Json())) == id) mine.push_back(a);
    rows->addWidget(plainLine(txt(route.value("name", Json())) + u" · "_s + QString::number(mine.size()) +
                                  u" student(s)"_s,
                              nullptr, Kv::ink, 15, 700));
    if (mine.empty()) {
      QLabel *none = plainLine(u"No student is assigned to this route."_s, nullptr, Kv::muted, 13, 400);
      none->setObjectName(u"noRiders"_s);
      rows->addWidget(none);
      return;
    }
    for (const Json &a : mine) {
      auto *line = new QHBoxLayout;
      auto *text = new QVBoxLayout;
      text->setSpacing(2);
      text->addWidget(plainLine(txt(a.value("student_name", Json())), nullptr, Kv::ink, 13.5, 600));
      QStringList bits;
      // An empty admission number is dropped, but a missing stop is spelled out, as in "A-17 ·
      // Stop: N/A".
      if (!txt(a.value("admission_no", Json())).isEmpty()) bits << txt(a.value("admission_no", Json()));
      const QString stop = txt(a.value("stop_name", Json()));
      bits << u"Stop: "_s + (stop.isEmpty() ? u"N/A"_s : stop);
      text->addWidget(plainLine(bits.join(u" · "_s), nullptr, Kv::muted, 12, 400));
      line->addLayout(text, 1);
      auto *drop = new QToolButton;
      drop->setObjectName(u"unassign"_s);
      drop->setIcon(kvIcon(KvIcon::personRemove, Kv::danger));
      drop->setToolTip(u"Unassign"_s);
      drop->setAccessibleName(u"Unassign "_s + txt(a.value("student_name", Json())));
      // The redraw waits for `unassign`; done earlier, it would still list the student. The
      // assignment is captured by value, as `mine` ends with this fill.
      QObject::connect(drop, &QToolButton::clicked, self, [self, a, fill]() -> QCoro::Task<void> {
        if (!self) co_return;
        co_await self->unassign(a);
        if (self) (*fill)();
      });
      line->addWidget(drop);
      auto *holder = new QWidget;
      holder->setLayout(line);
      rows->addWidget(holder);
    }
  };
  (*fill)();
  // The stored function captures the shared pointer that holds it. Emptying it when the sheet
  // finishes breaks that cycle; otherwise neither would ever be freed.
  connect(sheet, &QDialog::finished, sheet, [fill] { *fill = nullptr; });
  sheet->open();
}

// Asks first, then deletes by id. The route comes by value so that the coroutine owns its copy
// across the waits; a reference into `data_` could dangle after a reload.
QCoro::Task<void> TransportRoutesScreen::deleteRoute(Json route) {
  QPointer<TransportRoutesScreen> self(this);
  // a named argument: GCC 12 destroys a braced temporary in a co_await expression twice
  ConfirmArgs ask{.title = u"Delete route \""_s + txt(route.value("name", Json())) + u"\"?"_s,
                  .text = u"This unassigns its students."_s,
                  .confirm = u"Delete"_s,
                  .danger = true};
  const bool go = co_await confirmDialog(this, std::move(ask));
  // The screen may be gone by the time the dialog is answered, so `self` is tested before any
  // member is used.
  if (!self || !go) co_return;
  const QString id = routeIdOf(route);
  auto action = [id](ApiClient &c) -> QCoro::Task<Json> { co_return co_await ErpApi(c).deleteTransportRoute(id); };
  QString done = u"Route deleted ✓"_s;
  co_await write(std::move(action), std::move(done));
}

// Only the student's id goes into the request, neither the route nor an id of the assignment
// itself. Unlike `deleteRoute` it asks no question first.
QCoro::Task<void> TransportRoutesScreen::unassign(Json assignment) {
  const QString student = txt(assignment.value("student_id", Json()));
  auto action = [student](ApiClient &c) -> QCoro::Task<Json> { co_return co_await OpsApi(c).unassignTransport(student); };
  QString done = u"Mapping removed ✓"_s;
  co_await write(std::move(action), std::move(done));
}

QCoro::Task<void> TransportRoutesScreen::assignStudent(Json route) {
  QPointer<TransportRoutesScreen> self(this);
  auto *sheet = new AssignSheet(route, data(), window());
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  const int result = co_await openAndWait(sheet);
  // Any result but Accepted ends here, with no message and no reload.
  if (!self || result != QDialog::Accepted) co_return;
  showSnack(self, u"Student assigned ✓"_s);
  co_await self->reload();
}

// Opens the entity form found under the new-route path as a page. Nothing happens when there is no
// such form, no scope, no navigator or no page.
void TransportRoutesScreen::newRoute() {
  const EntityForm *form = entityFormFor(u"/transport/route/new"_s);
  AppScope *scope = AppScope::of(this);
  if (!form || !scope || !scope->navigator) return;
  QWidget *page = entityFormBuilder(*form)(this);
  if (!page) return;
  QPointer<TransportRoutesScreen> self(this);
  // The form hands back no result here. Its destruction is the signal, so the list is reloaded
  // whether a route was saved or the page was just left.
  connect(page, &QObject::destroyed, this, [self] {
    if (self) self->reload();
  });
  scope->navigator->push(page);
}

} // namespace kavrel::transport
