/*
 * Draws the office page that lists routes and vehicles, and runs the two sheets that add or edit
 * them. In each sheet body() turns the inputs into either a payload or a sentence naming the
 * problem; firstProblem() reports the sentence and submit() sends the payload. The page's draw()
 * rebuilds its widgets from data_, and the rows lead from there to a form, a toggle or a removal.
 * An accepted form reloads the page itself, while toggles and removals pass a request and a
 * success text to write().
 */
#include "features/transport/transport_setup_screen.h"

#include "core/api/erp_api.h"
#include "core/api/ops_api.h"
#include "core/finance/money_text.h"
#include "core/session/session.h"
#include "core/values/bounded_number.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/platform_widgets.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/transport/manage_route_screen.h"
#include "features/transport/transport_kit.h"
#include "features/transport/transport_rules.h"

#include <QComboBox>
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

// Create, update and delete of vehicles all pass this kind, so a vehicle saved here can be found
// again only while the three calls agree on it.
const QString kVehicleKind = u"transport-vehicle"_s;

// The caption becomes only the accessible name; the visible caption comes from the FieldLabel that
// each caller wraps around the returned edit. The edit is created without a parent.
QLineEdit *field(const QString &name, const QString &caption, const QString &hint, const QString &text) {
  auto *e = new QLineEdit(text);
  e->setObjectName(name);
  e->setPlaceholderText(hint);
  e->setAccessibleName(caption);
  return e;
}

} // namespace

// The base class is initialised before row_, so the title and button text are read from `row`
// while it still holds its value, ahead of the move. An object means edit and anything else means
// add, and submit() applies the same test.
VehicleFormSheet::VehicleFormSheet(Json row, QWidget *parent)
    : FormSheet(row.is_object() ? u"Edit Vehicle"_s : u"Add Vehicle"_s, row.is_object() ? u"Save"_s : u"Add Vehicle"_s, parent),
      row_(std::move(row)) {
  setObjectName(u"vehicleFormSheet"_s);
  setFailureInSheet(true);
  const Json data = recordData(row_);
  const QString model = txtAt(data, "model");
  number_ = field(u"vehicleNumber"_s, u"Vehicle Number"_s, u"e.g. MH12 AB 1234"_s, txtAt(data, "number"));
  addField(u"number"_s, new FieldLabel(u"Vehicle Number *"_s, number_), [this] { return Json(number_->text().toStdString()); });
  // "N/A" is what body() stores for a blank model, so it is shown as an empty input here. Opening
  // and saving such a vehicle therefore gives "N/A" again instead of leaving the user to delete
  // the placeholder.
  model_ = field(u"vehicleModel"_s, u"Model"_s, u"e.g. Tata Starbus 40"_s, model == u"N/A"_s ? QString() : model);
  addField(u"model"_s, new FieldLabel(u"Model"_s, model_), [this] { return Json(model_->text().toStdString()); });
  seats_ = field(u"vehicleSeats"_s, u"Capacity"_s, u"e.g. 40"_s, txtAt(data, "seats"));
  // The hint only steers on-screen keyboards and rejects nothing typed or pasted, which is why
  // body() still passes the text through typedCapacity.
  seats_->setInputMethodHints(Qt::ImhDigitsOnly);
  addField(u"seats"_s, new FieldLabel(u"Capacity *"_s, seats_), [this] { return Json(seats_->text().toStdString()); });
  name_ = field(u"vehicleName"_s, u"Display Name"_s, u"Defaults to the number"_s, txtAt(data, "name"));
  addField(u"name"_s, new FieldLabel(u"Display Name"_s, name_), [this] { return Json(name_->text().toStdString()); });
  for (QLineEdit *e : {number_, model_, seats_, name_}) connect(e, &QLineEdit::returnPressed, this, [this] { submitForm(); });
}

// Checks run in order and the first failure wins, so a sheet with neither number nor capacity
// reports the number. The result holds either data or a problem, never both, and callers rely on
// that.
VehicleFormSheet::Body VehicleFormSheet::body() const {
  const QString number = number_->text().trimmed();
  if (number.isEmpty()) return {std::nullopt, u"Vehicle number is required."_s};
  const std::optional<int> seats = typedCapacity(seats_->text());
  if (!seats) return {std::nullopt, u"Enter a valid capacity."_s};
  // For an edit this is the stored map. It supplies the values the sheet has no input for, gpsId
  // and enabled, so that a save does not reset them.
  const Json current = recordData(row_);
  const QString name = name_->text().trimmed(), model = model_->text().trimmed(), gps = txtAt(current, "gpsId");
  // Only an explicit boolean false keeps a vehicle disabled. A missing key, or a value of another
  // type such as the text "false", counts as enabled, and so does a new vehicle. draw() counts
  // active vehicles by the same rule, so change both together.
  const bool enabled = !(current.contains("enabled") && current["enabled"].is_boolean() && !current["enabled"].get<bool>());
  // A blank display name falls back to the trimmed number: number "MH12 AB 1234" with an empty
  // name stores "MH12 AB 1234" in both keys.
  Json body{{"name", (name.isEmpty() ? number : name).toStdString()},
            {"number", number.toStdString()},
            {"model", model.isEmpty() ? "N/A" : model.toStdString()},
            {"gpsId", gps.isEmpty() ? "N/A" : gps.toStdString()},
            {"seats", *seats},
            {"enabled", enabled}};
  // an edit writes over the stored map key by key, so keys the sheet does not know stay
  Json data = row_.is_object() ? current : Json::object();
  // With a stored map of number "A" and colour "red", and "B" typed as the number, the result has
  // number "B" and still colour "red". A new vehicle starts from an empty object and gets just the
  // six keys of the body.
  for (auto it = body.begin(); it != body.end(); ++it) data[it.key()] = it.value();
  return {data, std::nullopt};
}

// The collected values are ignored and the inputs are read again through body(), so the check and
// the payload in submit() follow one set of rules.
std::optional<QString> VehicleFormSheet::firstProblem(const Json &) const { return body().problem; }

// Precondition: body() reports no problem for the current inputs, because its data is dereferenced
// without a test. With no session client the exception is thrown before any request is made.
QCoro::Task<void> VehicleFormSheet::submit(Json) {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  // The payload is built before the first suspension, so typing while the request runs cannot
  // change what is sent.
  const Json data = *body().data;
  const QString id = txtAt(row_, "id");
  ApiClient &writer = sheetWrites(*client);
  if (row_.is_object()) co_await OpsApi(writer).updateModuleRecord(kVehicleKind, id, data);
  else co_await OpsApi(writer).createModuleRecord(kVehicleKind, data);
}

QString VehicleFormSheet::failureText(const QString &message) const { return message; }

// The numbers are taken by value because the list is edited here: duplicates go, and the route's
// own bus may be appended.
SetupRouteSheet::SetupRouteSheet(Json route, QStringList vehicleNumbers, QWidget *parent)
    : FormSheet(route.is_object() ? u"Edit Route"_s : u"Add Route"_s, route.is_object() ? u"Save"_s : u"Add Route"_s, parent),
      route_(std::move(route)) {
  setObjectName(u"setupRouteSheet"_s);
  setFailureInSheet(true);
  const bool edit = route_.is_object();
  name_ = field(u"setupRouteName"_s, u"Route Name"_s, u"e.g. Central Line"_s, txtAt(route_, "name"));
  addField(u"name"_s, new FieldLabel(u"Route Name *"_s, name_), [this] { return Json(name_->text().toStdString()); });
  fee_ = field(u"setupRouteFee"_s, u"Fee per month in rupees"_s, u"e.g. 1200"_s, edit ? fareField(route_.value("fare", Json())) : QString());
  fee_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  addField(u"fare"_s, new FieldLabel(u"Fee / Month (₹) *"_s, fee_), [this] { return Json(fee_->text().toStdString()); });
  // "Unassigned", each number once, and the route's own bus when the records no longer hold it
  vehicleNumbers.removeDuplicates();
  // A new route proposes the first vehicle, while an edit starts on the bus the route already has.
  // With numbers A, B, A and a route on C, the choices become Unassigned, A, B, C and C is
  // selected. Without the append, saving an unrelated change would drop C from the route.
  const QString own = txtAt(route_, "vehicle_no");
  const QString start = edit ? own : vehicleNumbers.value(0);
  if (!own.isEmpty() && !vehicleNumbers.contains(own)) vehicleNumbers << own;
  vehicle_ = new QComboBox;
  vehicle_->setObjectName(u"setupRouteVehicle"_s);
  vehicle_->setAccessibleName(u"Vehicle"_s);
  // The empty item data, not the visible word, is what body() reads as "no bus", so the text can
  // change freely but the data must stay empty.
  vehicle_->addItem(u"Unassigned"_s, QString());
  for (const QString &n : vehicleNumbers) vehicle_->addItem(n, n);
  // findData gives -1 when nothing matches, and max turns that into index 0, "Unassigned". An add
  // with no vehicles on record ends there too.
  vehicle_->setCurrentIndex(std::max(0, vehicle_->findData(start)));
  addField(u"vehicle_no"_s, new FieldLabel(u"Vehicle"_s, vehicle_),
           [this] { return Json(vehicle_->currentData().toString().toStdString()); });
  for (QLineEdit *e : {name_, fee_}) connect(e, &QLineEdit::returnPressed, this, [this] { submitForm(); });
}

// As in the vehicle sheet, the first failing check decides the sentence and only one member of the
// result is set. The name is checked before the fee.
SetupRouteSheet::Body SetupRouteSheet::body() const {
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) return {std::nullopt, u"Route name is required."_s};
  // An edit passes the stored fare to readFare beside the typed text; a new route has none and
  // passes null.
  const Json stored = route_.is_object() ? route_.value("fare", Json()) : Json();
  const FareReading fee = readFare(fee_->text(), stored, u"Fee / Month"_s, u"Enter a valid monthly fee."_s);
  if (fee.problem) return {std::nullopt, fee.problem};
  const QString vehicle = vehicle_->currentData().toString();
  // The sheet has no input for the state: a new route starts active and an edit sends back the
  // state it had. The page's pill and menu are where it changes.
  const bool active = !route_.is_object() || routeActive(route_);
  Json body{{"name", name.toStdString()},
            {"fare", *fee.fare},
            {"vehicle_no", vehicle.isEmpty() ? Json(nullptr) : Json(vehicle.toStdString())},
            {"is_active", active}};
  // Only a new route sends a stop list, and it is empty. An edit leaves the key out, so a change
  // of name or fee says nothing about the stops.
  if (!route_.is_object()) body["stops"] = Json::array();
  return {body, std::nullopt};
}

std::optional<QString> SetupRouteSheet::firstProblem(const Json &) const { return body().problem; }

// The same precondition as for vehicles holds: body() must have no problem. An update goes through
// OpsApi and a creation through ErpApi, so a change to one request does not reach the other.
QCoro::Task<void> SetupRouteSheet::submit(Json) {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  const Json json = *body().json;
  const QString id = txtAt(route_, "id");
  ApiClient &writer = sheetWrites(*client);
  if (route_.is_object()) co_await OpsApi(writer).updateTransportRoute(id, json);
  else co_await ErpApi(writer).createTransportRoute(json);
}

QString SetupRouteSheet::failureText(const QString &message) const { return message; }

// draw() clears and refills list_, so the layout has to exist before the first draw.
TransportSetupScreen::TransportSetupScreen(QWidget *parent) : TransportOfficeScreen({.vehicles = true}, parent) {
  setObjectName(u"transportSetupScreen"_s);
  list_ = listPage(u"Transport Setup"_s, 880);
}

// Scope, session and membership can each be absent. The result is then empty, and draw() leaves
// out the sentence that would name the school.
QString TransportSetupScreen::schoolName() const {
  AppScope *scope = AppScope::of(this);
  if (scope && scope->session && scope->session->membership()) return scope->session->membership()->schoolName.trimmed();
  return {};
}

// Everything below is built anew from data_ on each call, so no widget made here may be kept for
// later use, and no state may live in the widgets alone.
void TransportSetupScreen::draw() {
  clearLayout(list_);
  showContent();
  // The callbacks run long after this function returns, some from a menu that may still be open
  // when the page goes. They reach the page through this pointer and test it first.
  QPointer<TransportSetupScreen> self(this);
  if (const QString school = schoolName(); !school.isEmpty())
    list_->addWidget(plainLine(u"Manage routes, vehicles and fleet configuration for "_s + school + u"."_s, nullptr, Kv::muted, 13, 500));

  const TransportKpis k = transportKpis(data_.routes, data_.assignments);
  int enabled = 0;
  for (const Json &v : data_.vehicles) {
    const Json d = recordData(v);
    // Three vehicles with enabled true, false and missing count as 2 active, matching what
    // VehicleFormSheet::body() would save for them.
    enabled += d.contains("enabled") && d["enabled"].is_boolean() && !d["enabled"].get<bool>() ? 0 : 1;
  }
  auto *routes = new KpiTile(u"Routes · "_s + QString::number(k.activeRoutes) + u" active"_s, QString::number(k.routes), KvIcon::layers);
  routes->setObjectName(u"kpiRoutes"_s);
  auto *vehicles = new KpiTile(u"Vehicles · "_s + QString::number(enabled) + u" active"_s, QString::number(data_.vehicles.size()),
                               KvIcon::swap, Kv::okText);
  vehicles->setObjectName(u"kpiVehicles"_s);
  auto *stops = new KpiTile(u"Total Stops"_s, QString::number(k.stops), KvIcon::school, Kv::warnText);
  stops->setObjectName(u"kpiStops"_s);
  auto *opted = new KpiTile(u"Students Opted"_s, QString::number(k.assigned), KvIcon::users);
  opted->setObjectName(u"kpiOpted"_s);
  list_->addWidget(new KpiRow(QList<QWidget *>{routes, vehicles, stops, opted}));

  // A null Json is the signal for "add"; passing a row object to the same method opens it for
  // editing.
  list_->addWidget(new PlatformSection(u"Routes"_s, u"Add Route"_s, [self] {
    if (self) self->openRouteForm(Json());
  }));
  if (data_.routes.empty()) list_->addWidget(new Note(u"No routes yet."_s));
  for (const Json &r : data_.routes) {
    // A fare that boundedValue cannot give reads as 0, so the row still draws. Then 1200 equals
    // its floor and is shown by platformInr, while 1200.5 does not and goes to inrExact.
    const double fare = boundedValue(r.value("fare", Json()), amountRule()).value_or(0);
    const QString vehicle = txtAt(r, "vehicle_no");
    // a fee with paise shows them rather than a rounded rupee
    const QString fee = fare == std::floor(fare) ? platformInr(fare) : inrExact(fare);
    const QString subtitle = QString::number(routeStops(r).size()) + u" stops · "_s + fee + u"/month · "_s +
                             (vehicle.isEmpty() ? u"Unassigned"_s : vehicle);
    const bool active = routeActive(r);
    // The route is captured by value here and in the menu below. A reference would point into
    // data_, which need not be the same list by the time of the tap.
    QWidget *pill = activePill(active, [self, r] {
      if (self) self->toggleRoute(r);
    });
    auto *row = new PlatformRow({.icon = KvIcon::layers,
                                 .title = txtAt(r, "name"),
                                 .subtitle = subtitle,
                                 .trailing = pill,
                                 .onTap = [self, r, active] {
                                   if (!self) return;
                                   QList<PlatformAction> actions{
                                       {.icon = KvIcon::document, .label = u"Edit route"_s, .onTap = [self, r] {
                                          if (self) self->openRouteForm(r);
                                        }},
                                       {.icon = KvIcon::checkCircle, .label = active ? u"Mark inactive"_s : u"Mark active"_s, .onTap = [self, r] {
                                          if (self) self->toggleRoute(r);
                                        }},
                                       {.danger = true, .icon = KvIcon::trash, .label = u"Remove route"_s, .onTap = [self, r] {
                                          if (self) self->removeRoute(r);
                                        }}};
                                   showPlatformActions(self, actions, txtAt(r, "name"));
                                 }});
    row->setObjectName(u"setupRouteRow"_s);
    list_->addWidget(row);
  }

  list_->addWidget(new PlatformSection(u"Vehicles"_s, u"Add Vehicle"_s, [self] {
    if (self) self->openVehicleForm(Json());
  }));
  if (data_.vehicles.empty()) list_->addWidget(new Note(u"No vehicles yet."_s));
  for (const Json &v : data_.vehicles) {
    const Json d = recordData(v);
    const QString number = txtAt(d, "number"), model = txtAt(d, "model");
    // The result points into data_.routes or is null, so it is used only within this pass of the
    // loop and is not captured by a callback.
    const Json *on = routeOfVehicle(number, data_.routes);
    const QString onName = on ? txtAt(*on, "name") : QString();
    // An empty model shows the same "N/A" that the form stores. A vehicle counts as "Unassigned"
    // both when no route holds it and when the route that does has no name.
    const QString subtitle = (model.isEmpty() ? u"N/A"_s : model) + u" · "_s + txtAt(d, "seats") + u" seats · "_s +
                             (onName.isEmpty() ? u"Unassigned"_s : u"On "_s + onName);
    auto *row = new PlatformRow({.icon = KvIcon::swap,
                                 .title = number,
                                 .subtitle = subtitle,
                                 .onTap = [self, v, number] {
                                   if (!self) return;
                                   QList<PlatformAction> actions{
                                       {.icon = KvIcon::document, .label = u"Edit vehicle"_s, .onTap = [self, v] {
                                          if (self) self->openVehicleForm(v);
                                        }},
                                       {.danger = true, .icon = KvIcon::trash, .label = u"Remove vehicle"_s, .onTap = [self, v] {
                                          if (self) self->removeVehicle(v);
                                        }}};
                                   showPlatformActions(self, actions, number);
                                 }});
    row->setObjectName(u"setupVehicleRow"_s);
    list_->addWidget(row);
  }
  list_->addWidget(new PlatformHint(u"Fee per month is billed to each student assigned to the route, and a vehicle's capacity is what stops a route taking more children than it has seats."_s,
                                    KvIcon::warning));
}

// The sheet belongs to the window, not to this page, so the page can be destroyed while the sheet
// is open. That is why `self` is tested after the wait, before any member is touched.
QCoro::Task<void> TransportSetupScreen::openVehicleForm(Json row) {
  QPointer<TransportSetupScreen> self(this);
  // Read before the row is moved into the sheet, since the success text still needs it afterwards.
  const bool edit = row.is_object();
  auto *sheet = new VehicleFormSheet(std::move(row), window());
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  const int result = co_await openAndWait(sheet);
  // A dismissed sheet ends here with no message and no reload.
  if (!self || result != QDialog::Accepted) co_return;
  showSnack(self, edit ? u"Vehicle updated"_s : u"Vehicle added"_s);
  co_await self->reload();
}

QCoro::Task<void> TransportSetupScreen::openRouteForm(Json route) {
  QPointer<TransportSetupScreen> self(this);
  const bool edit = route.is_object();
  // The sheet gets the vehicle numbers as they stand at opening; a vehicle added later appears the
  // next time the form opens.
  auto *sheet = new SetupRouteSheet(std::move(route), recordTexts(data_.vehicles, "number"), window());
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  const int result = co_await openAndWait(sheet);
  if (!self || result != QDialog::Accepted) co_return;
  showSnack(self, edit ? u"Route updated"_s : u"Route added"_s);
  co_await self->reload();
}

// Sends only is_active, as the opposite of the state in the row passed in: an active route sends
// false, and name, fee, bus and stops are not in the request.
QCoro::Task<void> TransportSetupScreen::toggleRoute(Json route) {
  const QString id = txtAt(route, "id");
  const Json body{{"is_active", !routeActive(route)}};
  // A coroutine lambda keeps its captures in the closure, not in the coroutine frame, so the
  // closure must outlive the task it returns. It is moved into write() for that reason, and
  // captures by value because nothing here may be borrowed.
  auto action = [id, body](ApiClient &c) -> QCoro::Task<Json> { co_return co_await OpsApi(c).updateTransportRoute(id, body); };
  QString done = u"Status updated"_s;
  co_await write(std::move(action), std::move(done));
}

QCoro::Task<void> TransportSetupScreen::removeRoute(Json route) {
  const QString id = txtAt(route, "id");
  auto action = [id](ApiClient &c) -> QCoro::Task<Json> { co_return co_await ErpApi(c).deleteTransportRoute(id); };
  QString done = u"Route removed"_s;
  co_await write(std::move(action), std::move(done));
}

// The request names only the vehicle record. If a route still carries the removed number,
// SetupRouteSheet adds that number back to its choices, so editing the route does not lose it.
QCoro::Task<void> TransportSetupScreen::removeVehicle(Json row) {
  const QString id = txtAt(row, "id");
  auto action = [id](ApiClient &c) -> QCoro::Task<Json> { co_return co_await OpsApi(c).deleteModuleRecord(kVehicleKind, id); };
  QString done = u"Vehicle removed"_s;
  co_await write(std::move(action), std::move(done));
}

} // namespace kavrel::transport
