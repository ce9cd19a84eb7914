/*
 * Turns transport fee records into the lists and text the screen shows, and turns the sheet's
 * typed values back into a record. Rows arrive as raw JSON; transportFeeData unwraps them and the
 * row functions read their fields from that map. On the way back transportFeeProblem judges a
 * TransportFeeInput and transportFeeRowData builds the data to save, both reading numbers through
 * typedNumber. Nothing here keeps state or talks to the server.
 */
#include "core/finance/money_text.h"
#include "core/values/rupee_text.h"
#include "core/values/bounded_number.h"
#include "core/values/field_read.h"
#include "features/fees/transport_fee_screen.h"

namespace kavrel::fees {

namespace {

QString dataText(const Json &data, const char *key) { return fieldText(data, key); }

// The sheet reads the trimmed text as it is: "1,500" and "₹1500" are no numbers here.
std::optional<double> typedNumber(const QString &text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // Letters are refused too, so an exponent such as "1e5" never reaches readNumber; signs pass,
  // and the range checks judge them.
  for (const QChar c : t)
    if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+')) return std::nullopt;
  return readNumber(t);
}

// Whole values are stored as integers: 1500.0 becomes 1500, while 12.5 stays a fraction. Below
// 9e15 a double holds whole numbers exactly and they fit a qint64, so the cast loses nothing.
Json numberJson(double v) {
  if (std::floor(v) == v && std::fabs(v) < 9e15) return Json(qint64(v));
  return Json(v);
}

QString storedText(const Json &data, const char *key) {
  if (!data.is_object() || !data.contains(key) || data.at(key).is_null()) return {};
  return textOf(data.at(key));
}

} // namespace

// The result is always an object, which callers rely on, since value() throws on other kinds of
// JSON.
Json transportFeeData(const Json &row) {
  if (row.is_object() && row.contains("data") && row.at("data").is_object()) return row.at("data");
  return Json::object();
}

QStringList transportFeeTypes(const std::vector<Json> &typeRows) {
  QStringList out;
  for (const Json &row : typeRows) {
    const Json data = transportFeeData(row);
    // Only a stored false drops a type; a missing "enabled" reads as null and the type stays.
    if (data.value("enabled", Json()) == Json(false)) continue;
    const QString name = dataText(data, "name");
    if (!name.isEmpty() && !out.contains(name)) out << name;
  }
  for (const QString &fixed : {u"Bus Fee"_s, u"Van Fee"_s})
    if (!out.contains(fixed)) out << fixed;
  return out;
}

std::vector<Json> shownTransportFees(const std::vector<Json> &rows, const QString &session, const QString &search) {
  const QString query = search.trimmed().toLower();
  std::vector<Json> out;
  for (const Json &row : rows) {
    const Json data = transportFeeData(row);
    const QString own = dataText(data, "session");
    // A row without a session shows under every session, and an empty session turns this filter
    // off.
    if (!session.isEmpty() && !own.isEmpty() && own != session) continue;
    if (!query.isEmpty() && !dataText(data, "route").toLower().contains(query) &&
        !dataText(data, "stoppage").toLower().contains(query) && !dataText(data, "feeType").toLower().contains(query))
      continue;
    out.push_back(row);
  }
  return out;
}

QString transportFeeItemName(const Json &data) {
  return dataText(data, "feeType") + u" — "_s + dataText(data, "route") + u" / "_s + dataText(data, "stoppage");
}

QString transportFeeDetail(const Json &data) {
  QStringList parts;
  if (const QString t = dataText(data, "feeType"); !t.isEmpty()) parts << t;
  const QString amount = storedText(data, "amount");
  parts << inrFigure(amount.isEmpty() ? u"0"_s : amount);
  // A blank distance is saved as 0, so zero is left out instead of showing as "0 km".
  if (fieldNumber(data, "distance").value_or(0) > 0) parts << storedText(data, "distance") + u" km"_s;
  parts << (data.value("enabled", Json()) == Json(false) ? u"Disabled"_s : u"Enabled"_s);
  if (!dataText(data, "feeItemId").isEmpty()) parts << u"Applied"_s;
  return parts.join(u" · "_s);
}

QStringList transportRouteNames(const std::vector<Json> &routes) {
  QStringList out;
  for (const Json &r : routes) {
    const QString name = fieldText(r, "name");
    if (!out.contains(name)) out << name;
  }
  return out;
}

QStringList transportStops(const std::vector<Json> &routes, const QString &route) {
  QStringList out;
  for (const Json &r : routes) {
    if (fieldText(r, "name") != route) continue;
    const Json stops = r.is_object() ? r.value("stops", Json::array()) : Json::array();
    if (stops.is_array())
      for (const Json &stop : stops) {
        const QString name = fieldText(stop, "name");
        if (!out.contains(name)) out << name;
      }
    // Ends at the first route of this name even if it has no stops; transportFeeRowData takes its
    // routeId from that same route.
    break;
  }
  return out;
}

std::optional<QString> transportFeeProblem(const TransportFeeInput &in) {
  if (in.feeType.isEmpty()) return u"Fee type is required"_s;
  if (in.route.isEmpty()) return u"Route is required"_s;
  if (in.stoppage.trimmed().isEmpty()) return u"Stoppage / area is required"_s;
  // Distance may be left blank, but amount below has no such way out and must be above zero.
  if (!in.distance.trimmed().isEmpty()) {
    const auto d = typedNumber(in.distance);
    if (!d || *d < 0) return u"Distance must be a positive number"_s;
    if (!isMoneyAmount(*d)) return u"Distance is too large"_s;
  }
  const auto a = typedNumber(in.amount);
  if (!a || *a <= 0) return u"Enter a valid amount"_s;
  if (!isMoneyAmount(*a)) return amountTooLarge(u"Amount"_s);
  return std::nullopt;
}

// Starting from a copy of the old data keeps keys the sheet doesn't know. The session is
// overwritten as well, so saving a row that had none ties it to the given one. routeId stays empty
// when no route has the chosen name. Numbers that can't be read become 0, so the input must have
// passed transportFeeProblem first.
Json transportFeeRowData(const Json &old, const TransportFeeInput &in, const QString &session,
                         const std::vector<Json> &routes) {
  Json data = old.is_object() ? old : Json::object();
  QString routeId;
  for (const Json &r : routes)
    if (fieldText(r, "name") == in.route) {
      routeId = fieldText(r, "id");
      break;
    }
  data["session"] = ss(session);
  data["feeType"] = ss(in.feeType);
  data["route"] = ss(in.route);
  data["routeId"] = ss(routeId);
  data["stoppage"] = ss(in.stoppage.trimmed());
  data["distance"] = numberJson(in.distance.trimmed().isEmpty() ? 0 : typedNumber(in.distance).value_or(0));
  data["amount"] = numberJson(typedNumber(in.amount).value_or(0));
  data["enabled"] = in.enabled;
  return data;
}

} // namespace kavrel::fees
