/*
 * Holds the wizard's decisions without any widgets: how far setup has come, what each form must
 * contain, and how form text and stored JSON turn into each other. wizardSteps() derives progress
 * from the loaded lists, and wizardReady() and firstOpenStep() read its result. For buses, drivers
 * and stops, masterForm() fills a form, masterProblem() checks it and masterData() turns it back
 * into a record, so the three must agree on the keys given by masterKind(). Routes and GPS have
 * builders that return either a body or a problem text. The functions change none of their inputs.
 */
#include "features/transport/wizard_rules.h"

#include "core/values/count_text.h"
#include "core/hostel/ht_values.h"
#include "core/records/record_module_hooks.h"
#include "core/values/bounded_number.h"
#include "features/transport/transport_rules.h"

#include <QRegularExpression>
#include <QStringList>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;
using transport::recordData;
using transport::routeActive;

namespace {

// The position in this list is the step's index, so the order has to match the order in which
// wizardSteps() pushes its steps.
const QStringList &stepKeys() {
  static const QStringList keys{u"buses"_s, u"drivers"_s, u"stops"_s, u"routes"_s, u"students"_s, u"gps"_s, u"golive"_s};
  return keys;
}

// A key stored as null counts as not present.
bool present(const Json &map, const char *key) {
  const Json &v = htAt(map, key);
  return !v.is_null();
}

QString typed(const FormValues &form, const char *key) { return form.value(QString::fromLatin1(key)); }

Json text(const QString &s) { return Json(s.toStdString()); }

// The stored value of a key the form does not show, or its default when adding or missing.
Json storedOr(const std::optional<Json> &stored, const char *key, Json fallback) {
  // The fallback covers a new record, a stored value that is not an object and a key that is
  // absent. A key that exists is returned as it stands, even when it holds null.
  if (!stored || !stored->is_object() || !stored->contains(key)) return fallback;
  return (*stored)[key];
}

// A blank optional field is stored as "N/A"; masterForm() and masterLine() read the same fields
// through storedBlank().
Json orNA(const QString &s) { return text(s.isEmpty() ? u"N/A"_s : s); }

} // namespace

// Computes each step's summary and done flag from the lists alone. Routes that are switched off
// are dropped first, so they neither hold up the routes step nor count towards GPS.
std::vector<WizardStep> wizardSteps(const WizardLists &l) {
  std::vector<Json> active;
  for (const Json &r : l.routes)
    if (routeActive(r)) active.push_back(r);
  int ready = 0, tracked = 0, stops = 0, placed = 0;
  for (const Json &r : active) {
    const std::vector<Json> s = htMaps(htAt(r, "stops"));
    // A route is ready once it has a bus, a driver and at least two stops, the same minimum
    // wizardRouteProblem() asks for.
    if (!htTxt(htAt(r, "vehicle_no")).isEmpty() && !htTxt(htAt(r, "driver_name")).isEmpty() && s.size() >= 2) ++ready;
    if (!htTxt(htAt(r, "gps_device_id")).isEmpty()) ++tracked;
    stops += int(s.size());
    placed += placedStops(s);
  }
  const int n = int(active.size());
  std::vector<WizardStep> out;
  out.push_back({u"buses"_s, u"Buses"_s, countText(qint64(l.vehicles.size()), u"bus"_s, u"buses"_s), !l.vehicles.empty()});
  out.push_back({u"drivers"_s, u"Drivers"_s, countText(qint64(l.drivers.size()), u"driver"_s), !l.drivers.empty()});
  out.push_back({u"stops"_s, u"Stops"_s, countText(qint64(l.stoppages.size()), u"stop"_s), !l.stoppages.empty()});
  // With three active routes of which one is ready, this reads "2 of 3 routes need a bus, a driver
  // or two stops".
  QString routes = n == 0       ? u"No routes yet"_s
                   : ready == n ? countText(n, u"route"_s)
                                : QString::number(n - ready) + u" of "_s + QString::number(n) +
                                      u" routes need a bus, a driver or two stops"_s;
  out.push_back({u"routes"_s, u"Routes"_s, routes, n > 0 && ready == n});
  out.push_back({u"students"_s, u"Students"_s,
                 countText(qint64(l.assignments.size()), u"child"_s, u"children"_s) + u" on a bus"_s, !l.assignments.empty()});
  // With two active routes, one tracked, and five of their six stops placed, this reads "1 of 2
  // buses have a tracker · 5 of 6 stops on the map".
  QString gps = n == 0 ? u"Add routes first"_s
                       : QString::number(tracked) + u" of "_s + QString::number(n) + u" buses have a tracker · "_s +
                             QString::number(placed) + u" of "_s + QString::number(stops) + u" stops on the map"_s;
  // n > 0 is needed because with no routes the other two tests compare 0 with 0 and would pass.
  // The last value marks the step optional, so missing trackers do not block going live.
  out.push_back({u"gps"_s, u"GPS"_s, gps, n > 0 && tracked == n && placed == stops, true});
  // This step is never marked done; wizardReady() and firstOpenStep() skip it by its key, as it
  // would otherwise wait for itself.
  out.push_back({u"golive"_s, u"Go live"_s, QString(), false});
  return out;
}

bool wizardReady(const std::vector<WizardStep> &steps) {
  for (const WizardStep &s : steps)
    if (!s.optional && s.key != u"golive"_s && !s.done) return false;
  return true;
}

// Gives the index of the first required step still to be done, or kWizardLast when none is left.
int firstOpenStep(const std::vector<WizardStep> &steps) {
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (!steps[i].optional && steps[i].key != u"golive"_s && !steps[i].done) return int(i);
  return kWizardLast;
}

int clampStep(int index) { return std::clamp(index, 0, kWizardLast); }
// An unknown key gives -1 from indexOf(), which the clamp turns into 0, the buses step.
int stepIndexOf(const QString &key) { return clampStep(int(stepKeys().indexOf(key))); }

// ---- the three master kinds ----------------------------------------------------------------

const MasterKindInfo &masterKind(MasterKind kind) {
  // The three descriptions are function statics handed out by const reference, so callers can hold
  // on to them. The flags after each hint are positional and must follow the order of MasterField.
  static const MasterKindInfo buses{
      u"Your buses"_s, u"bus"_s, u"transport-vehicle"_s,
      u"Every bus the school runs. The vehicle number is how a route names its bus; seats cap how many children it takes."_s,
      {{u"name"_s, u"Name"_s, u"Bus 1"_s},
       {u"number"_s, u"Vehicle number"_s, u"KA01-AB-1234"_s},
       {u"seats"_s, u"Seats"_s, u"40"_s, true, false, false, true},
       {u"model"_s, u"Model"_s, u"Tata Starbus 40"_s, false, true}}};
  static const MasterKindInfo drivers{
      u"Your drivers"_s, u"driver"_s, u"transport-driver"_s,
      u"Every driver. Parents see the driver's name and phone on their Bus Tracker."_s,
      {{u"name"_s, u"Name"_s, u"Ravi Kumar"_s},
       {u"phone"_s, u"Phone"_s, u"10-digit mobile number"_s, false, true, true},
       {u"license"_s, u"Driving licence no."_s, u"KA0120190012345"_s},
       {u"aadhaar"_s, u"Aadhaar no."_s, u"12 digits"_s, true},
       {u"age"_s, u"Age"_s, u"42"_s, true, false, false, true}}};
  static const MasterKindInfo stops{
      u"Your stops"_s, u"stop"_s, u"transport-stoppage"_s,
      u"Every pickup and drop point, by name. You put them in order on each route next, and on the map in the GPS step."_s,
      {{u"name"_s, u"Stop name"_s, u"Green Park"_s}}};
  switch (kind) {
  case MasterKind::buses: return buses;
  case MasterKind::drivers: return drivers;
  default: return stops;
  }
}

namespace {

// Returns nothing both when adding and when the edited id is no longer among the rows, so callers
// cannot tell those cases apart by the result alone.
std::optional<Json> storedRow(const std::vector<Json> &rows, const std::optional<QString> &editing) {
  if (!editing) return std::nullopt;
  for (const Json &row : rows)
    if (htTxt(htAt(row, "id")) == *editing) return recordData(row);
  return std::nullopt;
}

// Reports the first problem found, in order: name, number, seats, then a number already in use.
std::optional<QString> busProblem(const FormValues &f, const std::vector<Json> &rows, const std::optional<QString> &editing) {
  if (typed(f, "name").trimmed().isEmpty()) return u"Name is required."_s;
  const QString number = typed(f, "number").trimmed();
  if (number.isEmpty()) return u"Vehicle number is required."_s;
  const BoundedNumber seats = readBounded(typed(f, "seats"), u"Seats"_s, countRule(kMaxCount, 1));
  // A count above the limit has its own message from readBounded(); other rejected input, such as
  // 0, gets the general sentence below.
  if (seats.fault == NumberFault::aboveMax) return seats.problem;
  if (!seats.ok()) return u"Seats must be a whole number greater than zero."_s;
  // duplicateName() yields a label for the clashing record, which the message shows in brackets so
  // the user can find it.
  if (const auto other = duplicateName(rows, "number", number, editing))
    return u"Vehicle number \""_s + number + u"\" already exists ("_s + *other + u")."_s;
  return std::nullopt;
}

// Checks a driver from the top down. Licence and age are tested only when new or changed, so an
// older record that would fail those checks can still have its phone corrected.
std::optional<QString> driverProblem(const FormValues &f, const std::vector<Json> &rows, const std::optional<QString> &editing) {
  const std::optional<Json> stored = storedRow(rows, editing);
  if (typed(f, "name").trimmed().isEmpty()) return u"Name is required."_s;
  const QString licence = typed(f, "license");
  const QString storedLicence = stored ? htTxt(htAt(*stored, "license")) : QString();
  // Both sides are normalised, so a licence that differs only in spacing or case counts as
  // unchanged and is not checked again.
  if (!stored || records::normLicence(licence) != records::normLicence(storedLicence))
    if (auto p = records::licenceProblem(licence)) return p;
  const QString aadhaar = typed(f, "aadhaar");
  // A new driver must pass the Aadhaar check; when editing, a blank field is let through and typed
  // text is checked.
  if (!editing || !aadhaar.trimmed().isEmpty())
    if (auto p = records::aadhaarProblem(aadhaar)) return p;
  const QString age = typed(f, "age").trimmed();
  if (age.isEmpty()) return u"Age is required."_s;
  if (!stored || age != htTxt(htAt(*stored, "age")))
    if (auto p = records::driverAgeProblem(age)) return p;
  // one licence however it is spaced or cased: "ka 01 2019 0012345" is KA0120190012345
  const QString key = records::normLicence(licence);
  // Without a key there is nothing to compare, and an empty key would match each record that has
  // no licence.
  if (!key.isEmpty())
    for (const Json &row : rows) {
      // The edited driver's own row has to be skipped, or keeping the same licence would be
      // reported as a duplicate.
      if (editing && htTxt(htAt(row, "id")) == *editing) continue;
      const Json data = recordData(row);
      if (records::normLicence(htTxt(htAt(data, "license"))) == key)
        return u"Licence \""_s + licence.trimmed() + u"\" is already on file for "_s + htTxt(htAt(data, "name")) + u"."_s;
    }
  return std::nullopt;
}

std::optional<QString> stopProblem(const FormValues &f, const std::vector<Json> &rows, const std::optional<QString> &editing) {
  const QString name = typed(f, "name").trimmed();
  if (name.isEmpty()) return u"Stop name is required."_s;
  if (duplicateName(rows, "name", name, editing)) return u"A stop called \""_s + name + u"\" already exists."_s;
  return std::nullopt;
}

} // namespace

// Returns the text to show, or nothing when the form may be saved. rows must be the records of the
// same kind, since duplicates are searched there.
std::optional<QString> masterProblem(MasterKind kind, const FormValues &form, const std::vector<Json> &rows,
                                     const std::optional<QString> &editing) {
  switch (kind) {
  case MasterKind::buses: return busProblem(form, rows, editing);
  case MasterKind::drivers: return driverProblem(form, rows, editing);
  default: return stopProblem(form, rows, editing);
  }
}

// Builds the complete record, not just the changes. Keys the form does not show, such as gpsId,
// email or lat, therefore have to be carried over from stored, or an edit would set them back to
// their defaults.
Json masterData(MasterKind kind, const FormValues &f, const std::optional<Json> &stored) {
  const auto t = [&](const char *key) { return typed(f, key).trimmed(); };
  if (kind == MasterKind::buses) {
    // Uses the same rule as busProblem(), so after a passed check the count is there; the 0 below
    // applies only to text that was not checked first.
    const BoundedNumber seats = readBounded(t("seats"), u"Seats"_s, countRule(kMaxCount, 1));
    return Json{{"name", text(t("name"))},
                {"number", text(t("number"))},
                {"model", orNA(t("model"))},
                {"gpsId", storedOr(stored, "gpsId", "N/A")},
                {"seats", seats.whole().value_or(0)},
                {"enabled", storedOr(stored, "enabled", true)}};
  }
  // Age is stored as text, unlike a bus's seats, which are a number. The licence keeps its typed
  // form apart from outer spaces, while Aadhaar is stored normalised.
  if (kind == MasterKind::drivers)
    return Json{{"name", text(t("name"))},
                {"license", text(t("license"))},
                {"phone", orNA(t("phone"))},
                {"email", storedOr(stored, "email", "N/A")},
                {"age", text(t("age"))},
                {"address", storedOr(stored, "address", "")},
                {"aadhaar", text(records::normAadhaar(typed(f, "aadhaar")))}};
  // Stops show only a name here. The coordinates and the enabled flag are taken from the stored
  // record when there is one.
  return Json{{"name", text(t("name"))},
              {"lat", storedOr(stored, "lat", "N/A")},
              {"lng", storedOr(stored, "lng", "N/A")},
              {"enabled", storedOr(stored, "enabled", true)}};
}

// The reverse of masterData() for the keys the form shows. The optional fields, model and phone,
// are passed with blank set, because those are the ones orNA() fills in.
FormValues masterForm(MasterKind kind, const Json &d) {
  FormValues f;
  const auto put = [&](const char *key, bool blank) {
    f.insert(QString::fromLatin1(key), blank ? storedBlank(htAt(d, key)) : htTxt(htAt(d, key)));
  };
  if (kind == MasterKind::buses) {
    put("name", false), put("number", false), put("seats", false), put("model", true);
  } else if (kind == MasterKind::drivers) {
    put("name", false), put("license", false), put("aadhaar", false), put("age", false), put("phone", true);
  } else {
    put("name", false);
  }
  return f;
}

// Returns title and subtitle for a list row. A bus gives "Bus 1 · KA01-AB-1234" and "40 seats ·
// Tata Starbus 40"; without a model the subtitle ends after the seats.
std::pair<QString, QString> masterLine(MasterKind kind, const Json &d) {
  if (kind == MasterKind::buses) {
    QString sub = htTxt(htAt(d, "seats")) + u" seats"_s;
    if (const QString model = storedBlank(htAt(d, "model")); !model.isEmpty()) sub += u" · "_s + model;
    return {htTxt(htAt(d, "name")) + u" · "_s + htTxt(htAt(d, "number")), sub};
  }
  if (kind == MasterKind::drivers) {
    QStringList parts;
    if (const QString phone = storedBlank(htAt(d, "phone")); !phone.isEmpty()) parts << phone;
    if (const QString licence = htTxt(htAt(d, "license")); !licence.isEmpty()) parts << u"Licence "_s + licence;
    return {htTxt(htAt(d, "name")), parts.join(u" · "_s)};
  }
  return {htTxt(htAt(d, "name")), QString()};
}

// ---- routes ----------------------------------------------------------------------------------

std::optional<QString> wizardRouteProblem(const WizardRouteForm &f) {
  // The bus and driver are tested untrimmed because they come from pickers, whereas the name is
  // typed and may be just spaces.
  if (f.name.trimmed().isEmpty()) return u"Give the route a name."_s;
  if (f.bus.isEmpty()) return u"Choose the bus that runs this route."_s;
  if (f.driver.isEmpty()) return u"Choose the driver."_s;
  if (f.stops.size() < 2) return u"A route needs at least two stops: where it starts and where it ends."_s;
  return std::nullopt;
}

// Takes the first driver with exactly this name. The result is null both when that driver has no
// phone and when nobody matches, so it can go straight into the route body.
Json driverPhoneOf(const std::vector<Json> &drivers, const QString &driver) {
  for (const Json &row : drivers) {
    const Json d = recordData(row);
    if (htTxt(htAt(d, "name")) != driver) continue;
    const QString phone = storedBlank(htAt(d, "phone"));
    return phone.isEmpty() ? Json(nullptr) : text(phone);
  }
  return nullptr;
}

// Returns a body or a problem, never both; the caller has to test problem before it reads body.
RouteBody wizardRouteBody(const WizardRouteForm &f, const Json &driverPhone, bool creating) {
  const transport::FareReading fare = transport::readFare(f.fare, f.storedFare, u"Monthly fare"_s);
  if (fare.problem) return {std::nullopt, fare.problem};
  Json stops = Json::array();
  for (const Json &s : f.stops) stops.push_back(s);
  Json body{{"name", text(f.name.trimmed())},
            {"vehicle_no", text(f.bus)},
            {"driver_name", text(f.driver)},
            {"driver_phone", driverPhone},
            {"stops", stops},
            {"fare", *fare.fare}};
  // Set only for a new route. An update leaves the key out, so saving an edit to a switched-off
  // route does not ask for it to be switched on.
  if (creating) body["is_active"] = true;
  return {body, std::nullopt};
}

// Splits a stored time into a start for the clock. "07:45" gives 7 and 45, "25:10" gives 7 and 10,
// and text without a colon gives 7 and 0.
std::pair<int, int> timeStart(const std::optional<QString> &text) {
  const QStringList parts = text.value_or(QString()).split(u':');
  if (parts.size() < 2) return {7, 0};
  // Hour and minute have separate flags, so one unreadable half does not discard the other: "8:xx"
  // still starts at 8:00.
  bool okH = false, okM = false;
  const int h = parts[0].trimmed().toInt(&okH), m = parts[1].trimmed().toInt(&okM);
  return {okH && h >= 0 && h < 24 ? h : 7, okM && m >= 0 && m < 60 ? m : 0};
}

// Pads both parts to two digits, so 7 and 5 become "07:05", a form timeStart() reads back.
QString timeText(int hour, int minute) {
  return u"%1:%2"_s.arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

// ---- GPS -------------------------------------------------------------------------------------

namespace {

// A signed decimal typed by hand: digits with at most one point, no exponent.
std::optional<double> coordinate(const QString &text, double bound) {
  static const QRegularExpression shape(u"^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"_s);
  if (!shape.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || v < -bound || v > bound) return std::nullopt;
  // Rounds to six decimals, so 12.97159876 becomes 12.971599.
  return fixedText(v, 6).toDouble();
}

} // namespace

// Pairs each stop with the position of the same index and stops at the first bad pair, returning a
// message that names the stop and no body.
GpsBody gpsBody(const QString &device, const std::vector<Json> &stops, const std::vector<std::pair<QString, QString>> &positions) {
  Json out = Json::array();
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const Json &stop = stops[i];
    // positions may be shorter than stops; the stops beyond its end count as left blank.
    const QString lat = i < positions.size() ? positions[i].first.trimmed() : QString();
    const QString lng = i < positions.size() ? positions[i].second.trimmed() : QString();
    // Starts with no position, so blanking both fields clears one that was stored. Only these four
    // keys are sent for a stop.
    Json at{{"name", htAt(stop, "name")}, {"time", htAt(stop, "time")}, {"lat", nullptr}, {"lng", nullptr}};
    // One filled field is enough to require both: "12.97" with an empty longitude is refused,
    // because coordinate() rejects the empty text.
    if (!lat.isEmpty() || !lng.isEmpty()) {
      const std::optional<double> la = coordinate(lat, 90), ln = coordinate(lng, 180);
      if (!la || !ln)
        return {std::nullopt, u"Give \""_s + htTxt(htAt(stop, "name")) +
                                  u"\" a latitude (-90 to 90) and a longitude (-180 to 180), or leave both blank."_s};
      at["lat"] = *la;
      at["lng"] = *ln;
    }
    out.push_back(at);
  }
  // A blank tracker is sent as null, which removes the device from the route instead of storing an
  // empty id.
  const QString tracker = device.trimmed();
  return {Json{{"gps_device_id", tracker.isEmpty() ? Json(nullptr) : text(tracker)}, {"stops", out}}, std::nullopt};
}

// Counts a stop only when it has both coordinates; wizardSteps() compares this count with the
// number of stops.
int placedStops(const std::vector<Json> &stops) {
  int n = 0;
  for (const Json &s : stops)
    if (present(s, "lat") && present(s, "lng")) ++n;
  return n;
}

} // namespace kavrel::hostel
