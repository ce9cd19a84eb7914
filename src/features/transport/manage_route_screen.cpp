/*
 * Lists the transport routes and lets the office search, add, edit and delete them. draw()
 * rebuilds the rows from `data_` and the search text, and a row's actions lead to openForm() or
 * deleteRoute(). openForm() gives the sheet copies of the route and the driver records, waits for
 * it to close and reloads after an accepted save. Inside the sheet, body() turns the fields into
 * the request, and both the check before a save and the save itself go through it.
 */
#include "features/transport/manage_route_screen.h"

#include "core/api/erp_api.h"
#include "core/api/ops_api.h"
#include "core/values/bounded_number.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/transport/transport_kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::transport {

using namespace Qt::StringLiterals;

namespace {

QString atManageRoute(const Json &map, const char *key) { return txtAt(map, key); }
Json dataOf(const Json &row) { return recordData(row); }

// The options of a pick: "" first, the names without repeats, and the current one when the
// records no longer hold it, so an edited route keeps its bus.
QComboBox *pick(const QString &name, QStringList options, const QString &current, const QString &none) {
  // Repeats go first, so two records with the same name give a single choice. With options B1, B1
  // and a current B2, the box offers "Select…", B1, B2 and stands on B2.
  options.removeDuplicates();
  if (!current.isEmpty() && !options.contains(current)) options << current;
  auto *box = new QComboBox;
  box->setObjectName(name);
  // This item's value is empty, which is how an unpicked box reaches the form check. `none`
  // appears only when there are neither records nor a current value to offer.
  box->addItem(options.isEmpty() ? none : u"Select…"_s, QString());
  for (const QString &o : options) box->addItem(o, o);
  // findData() gives -1 for a value it cannot find; the lower bound of 0 turns that into the
  // first, empty item.
  box->setCurrentIndex(std::max(0, box->findData(current)));
  return box;
}

QLineEdit *line(const QString &name, const QString &hint, const QString &text) {
  auto *e = new QLineEdit(text);
  e->setObjectName(name);
  e->setPlaceholderText(hint);
  e->setAccessibleName(hint);
  return e;
}

} // namespace

QStringList recordTexts(const std::vector<Json> &rows, const char *key) {
  QStringList out;
  for (const Json &r : rows)
    if (const QString t = atManageRoute(dataOf(r), key); !t.isEmpty()) out << t;
  return out;
}

// Any object as `route` means editing and anything else a new route; submit() repeats that test to
// choose its call. The title and button label read the parameter before it is moved into `route_`,
// which works because the base class is constructed ahead of the members.
RouteFormSheet::RouteFormSheet(Json route, QStringList vehicles, QStringList driverNames, std::vector<Json> drivers,
                               QWidget *parent)
    : FormSheet(route.is_object() ? u"Edit Route — "_s + atManageRoute(route, "name") : u"Add Transport Route"_s,
                route.is_object() ? u"Save Changes"_s : u"Submit"_s, parent),
      route_(std::move(route)), drivers_(std::move(drivers)) {
  setObjectName(u"routeFormSheet"_s);
  setFailureInSheet(true);
  const bool edit = route_.is_object();
  // The ends are derived from the stops, so an edited route without stops starts with both boxes
  // blank.
  const bool hasStops = edit && !routeStops(route_).empty();
  name_ = line(u"routeName"_s, u"Enter Name"_s, edit ? atManageRoute(route_, "name") : QString());
  addField(u"name"_s, new FieldLabel(u"Route Name *"_s, name_), [this] { return Json(name_->text().toStdString()); });
  from_ = line(u"routeFrom"_s, u"Route From"_s, hasStops ? routeFrom(route_) : QString());
  to_ = line(u"routeTo"_s, u"Route To"_s, hasStops ? routeTo(route_) : QString());
  auto *ends = new QWidget;
  auto *endsRow = new QHBoxLayout(ends);
  endsRow->setContentsMargins(0, 0, 0, 0);
  endsRow->setSpacing(10);
  endsRow->addWidget(new FieldLabel(u"Route From *"_s, from_), 1);
  endsRow->addWidget(new FieldLabel(u"Route To *"_s, to_), 1);
  // The two ends are added as a plain widget, not as named fields, because the request has no such
  // keys. body() reads the boxes itself and folds them into `stops`.
  addWidget(ends);
  vehicle_ = pick(u"routeVehicle"_s, vehicles, edit ? atManageRoute(route_, "vehicle_no") : QString(), u"No vehicles yet"_s);
  vehicle_->setAccessibleName(u"Select Vehicle"_s);
  addField(u"vehicle_no"_s, new FieldLabel(u"Select Vehicle *"_s, vehicle_),
           [this] { return Json(vehicle_->currentData().toString().toStdString()); });
  driver_ = pick(u"routeDriver"_s, driverNames, edit ? atManageRoute(route_, "driver_name") : QString(), u"No drivers yet"_s);
  driver_->setAccessibleName(u"Select Driver"_s);
  addField(u"driver_name"_s, new FieldLabel(u"Select Driver *"_s, driver_),
           [this] { return Json(driver_->currentData().toString().toStdString()); });
  // value() with a null default covers a route that has no fare key. It throws on anything but an
  // object, hence the `edit` test before it.
  fare_ = line(u"routeFare"_s, u"e.g. 1200"_s, edit ? fareField(route_.value("fare", Json())) : QString());
  fare_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  addField(u"fare"_s, new FieldLabel(u"Monthly Fare (₹)"_s, fare_), [this] { return Json(fare_->text().toStdString()); });
  enabled_ = new QCheckBox(u"Enabled"_s);
  enabled_->setObjectName(u"routeEnabled"_s);
  // A new route starts enabled.
  enabled_->setChecked(!edit || routeActive(route_));
  addField(u"is_active"_s, enabled_, [this] { return Json(enabled_->isChecked()); });
  // Enter in any of the four text boxes submits the form, the same as pressing the main button.
  for (QLineEdit *e : {name_, from_, to_, fare_}) connect(e, &QLineEdit::returnPressed, this, [this] { submitForm(); });
}

// Builds the request from the widgets as they stand at the call. The result holds either `json` or
// `problem`, never both.
RouteFormSheet::Body RouteFormSheet::body() const {
  // The stored fare goes in beside the typed text, and null stands in its place for a new route.
  const FareReading fare = readFare(fare_->text(), route_.is_object() ? route_.value("fare", Json()) : Json(), u"Monthly Fare"_s);
  if (fare.problem) return {std::nullopt, fare.problem};
  const QString driver = driver_->currentData().toString();
  QString phone;
  // The phone is not on the form; it is looked up from the picked driver's name. The first record
  // with that name wins. A name found in no record, such as one pick() kept from the edited route,
  // leaves the phone empty.
  for (const Json &d : drivers_)
    if (atManageRoute(dataOf(d), "name") == driver) {
      phone = atManageRoute(dataOf(d), "phone");
      break;
    }
  // A phone recorded as "N/A" counts as none, so the request carries null and not that text.
  if (phone == u"N/A"_s) phone.clear();
  // An edited route passes on the stops it already has together with the two typed ends, while a
  // new one starts from an empty list.
  const std::vector<RouteStop> stops = route_.is_object() ? routeStops(route_) : std::vector<RouteStop>{};
  // The fare is dereferenced here without a further test, which rests on readFare() giving a fare
  // whenever it reports no problem.
  Json body{{"name", name_->text().trimmed().toStdString()},
            {"vehicle_no", vehicle_->currentData().toString().toStdString()},
            {"driver_name", driver.toStdString()},
            {"driver_phone", phone.isEmpty() ? Json(nullptr) : Json(phone.toStdString())},
            {"stops", stopsJson(stopsWithEnds(stops, from_->text(), to_->text()))},
            {"fare", *fare.fare},
            {"is_active", enabled_->isChecked()}};
  return {body, std::nullopt};
}

// The collected values are ignored and the widgets read directly, since the two ends are not among
// those values. The route's own rules are asked first, so a fare that cannot be read is reported
// only once they have no complaint.
std::optional<QString> RouteFormSheet::firstProblem(const Json &) const {
  if (auto p = routeFormProblem({name_->text(), from_->text(), to_->text(), vehicle_->currentData().toString(),
                                 driver_->currentData().toString()}))
    return p;
  return body().problem;
}

QCoro::Task<void> RouteFormSheet::submit(Json) {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  // Relies on firstProblem() having found nothing: with a fare problem `json` is empty and must
  // not be dereferenced. The copy is taken before the first wait, so typing during the save does
  // not change what is sent.
  const Json json = *body().json;
  ApiClient &writer = sheetWrites(*client);
  // The temporary API object lives until the whole awaited expression is finished, so it outlasts
  // the request.
  if (route_.is_object()) co_await OpsApi(writer).updateTransportRoute(atManageRoute(route_, "id"), json);
  else co_await ErpApi(writer).createTransportRoute(json);
}

QString RouteFormSheet::failureText(const QString &message) const { return message; }

// Asks the base screen for vehicles and drivers as well as routes, because draw() checks that both
// exist and openForm() offers them as choices.
ManageRouteScreen::ManageRouteScreen(QWidget *parent) : TransportOfficeScreen({.vehicles = true, .drivers = true}, parent) {
  setObjectName(u"manageRouteScreen"_s);
  refreshButton()->show();
  auto *add = new QPushButton(u"Add"_s);
  add->setObjectName(u"addRoute"_s);
  add->setAccessibleName(u"Add a route"_s);
  add->setProperty("kind", u"filled"_s);
  QPointer<ManageRouteScreen> self(this);
  connect(add, &QPushButton::clicked, this, [self] {
    // A null route means a new one. The returned task is dropped on purpose: a QCoro coroutine
    // runs on without a holder, and openForm() checks for itself that the screen still exists.
    if (self) self->openForm(Json());
  });
  setHeader(new KvAppBar({.title = u"Manage Transport Route"_s, .actions = {add, refreshButton()}}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  searchBox_ = new PlatformSearch(u"Search name, from, to, vehicle, driver"_s, [self](const QString &t) {
    if (self) self->setSearch(t);
  });
  searchBox_->setObjectName(u"routeSearch"_s);
  searchBox_->setAccessibleName(u"Search routes"_s);
  col->addWidget(searchBox_);
  // The rows have a layout of their own, so draw() can clear them without destroying the search
  // box the user is typing in.
  list_ = new QVBoxLayout;
  list_->setSpacing(6);
  col->addLayout(list_);
  col->addStretch(1);
  setContent(readableScroll(page, 880));
}

void ManageRouteScreen::setSearch(const QString &text) {
  search_ = text;
  // When the call comes from the box itself the texts already match and the box is left alone; a
  // call from code brings it into line.
  if (searchBox_->text() != text) searchBox_->setText(text);
  // Filters the routes already loaded; a search sends no request.
  draw();
}

void ManageRouteScreen::draw() {
  // draw() runs again for each search change, so the old rows, count and hints have to go first or
  // they would pile up.
  clearLayout(list_);
  showContent();
  // Records with an empty number or name are dropped by recordTexts(), so a list made up only of
  // those still brings up the hint. It appears above the routes even when there are some.
  if (recordTexts(data_.vehicles, "number").isEmpty() || recordTexts(data_.drivers, "name").isEmpty())
    list_->addWidget(new PlatformHint(u"Add a bus on Manage Vehicle Detail and a driver on Manage Driver Detail first — a route picks from those lists."_s,
                                      KvIcon::warning));
  std::vector<Json> shown;
  for (const Json &r : data_.routes)
    if (routeMatches(r, search_)) shown.push_back(r);
  // Counts the matches, not all routes: "1 route", but "0 routes" and "2 routes".
  QLabel *count = plainLine(QString::number(shown.size()) + (shown.size() == 1 ? u" route"_s : u" routes"_s), nullptr, Kv::muted, 12.5, 600);
  count->setObjectName(u"routeCount"_s);
  list_->addWidget(count);
  // Reached both when there are no routes at all and when the search matches none.
  if (shown.empty()) {
    QLabel *none = plainLine(u"No data available in table"_s, nullptr, Kv::muted, 13, 500);
    none->setObjectName(u"noRoutes"_s);
    list_->addWidget(none);
    return;
  }
  QPointer<ManageRouteScreen> self(this);
  for (const Json &r : shown) {
    const QString vehicle = atManageRoute(r, "vehicle_no"), driver = atManageRoute(r, "driver_name");
    const QString subtitle = routeFrom(r) + u" → "_s + routeTo(r) + u" · "_s + (vehicle.isEmpty() ? u"N/A"_s : vehicle) + u" · "_s +
                             (driver.isEmpty() ? u"N/A"_s : driver) + u" · "_s + money(r.value("fare", Json()));
    auto *row = new PlatformRow({.icon = KvIcon::layers,
                                 .title = atManageRoute(r, "name"),
                                 .subtitle = subtitle,
                                 .trailing = activePill(routeActive(r)),
                                 .onTap = [self, r] {
                                   // `r` is captured by copy here and again in each action. The
                                   // vector it comes from ends with draw(), and the row itself may
                                   // be rebuilt while the action menu is open.
                                   if (!self) return;
                                   QList<PlatformAction> actions{
                                       {.icon = KvIcon::document, .label = u"Edit route"_s, .onTap = [self, r] {
                                          if (self) self->openForm(r);
                                        }},
                                       {.danger = true, .icon = KvIcon::trash, .label = u"Delete route"_s, .onTap = [self, r] {
                                          if (self) self->deleteRoute(r);
                                        }}};
                                   showPlatformActions(self, actions, atManageRoute(r, "name"), routeFrom(r) + u" → "_s + routeTo(r));
                                 }});
    row->setObjectName(u"manageRouteRow"_s);
    list_->addWidget(row);
  }
}

// The route is taken by value so that it lives in the coroutine's frame; a reference to a row's
// copy could dangle once a redraw removes that row.
QCoro::Task<void> ManageRouteScreen::openForm(Json route) {
  QPointer<ManageRouteScreen> self(this);
  const bool edit = route.is_object();
  auto *sheet = new RouteFormSheet(route, recordTexts(data_.vehicles, "number"), recordTexts(data_.drivers, "name"),
                                   data_.drivers, window());
  // The sheet frees itself on closing, so after the wait only the result code is used, never
  // `sheet`.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  const int result = co_await openAndWait(sheet);
  // The screen may have been destroyed while the sheet was open, so `self` is tested before any
  // member is touched. A dismissed sheet ends here too, without a reload.
  if (!self || result != QDialog::Accepted) co_return;
  showSnack(self, edit ? u"Route updated ✓"_s : u"Route saved ✓"_s);
  co_await self->reload();
}

QCoro::Task<void> ManageRouteScreen::deleteRoute(Json route) {
  QPointer<ManageRouteScreen> self(this);
  ConfirmArgs ask{.title = u"Delete this route?"_s,
                  .text = u"“"_s + atManageRoute(route, "name") + u"” will be removed and every student assigned to it loses their seat."_s,
                  .confirm = u"Delete"_s,
                  .danger = true};
  const bool go = co_await confirmDialog(this, std::move(ask));
  // As in openForm(), the screen can vanish during the question, and a refusal leaves everything
  // as it was.
  if (!self || !go) co_return;
  const QString id = atManageRoute(route, "id");
  // Captures only the id, by value, so the action does not depend on the screen. A coroutine
  // lambda keeps its captures in the closure and not in its frame, so whoever runs it must hold
  // the closure until the task ends; that is why it is moved into write().
  auto action = [id](ApiClient &c) -> QCoro::Task<Json> { co_return co_await ErpApi(c).deleteTransportRoute(id); };
  QString done = u"Route deleted ✓"_s;
  co_await write(std::move(action), std::move(done));
}

} // namespace kavrel::transport
