/*
 * Turns settings replies and raw leave requests into typed day counts and balance rows.
 * leaveTypeDefs and allotmentOf pick their parts out of the replies, and leaveBalance joins those
 * with the requests. Day counts pass through readLeaveDays, which remembers whether the figure was
 * whole or decimal, so that sums and balances print in the same manner.
 */
#include "features/hr/leave_balance.h"

#include "core/values/field_read.h"

#include <cmath>

namespace kavrel::hr {

namespace {

std::vector<LeaveTypeDef> builtInTypes() {
  const auto t = [](const char *code, const char *name, bool paid, double days) {
    LeaveTypeDef d;
    d.code = QString::fromLatin1(code);
    d.name = QString::fromLatin1(name);
    d.paid = paid;
    d.defaultDays = {days, false};
    return d;
  };
  return {t("casual", "Casual Leave", true, 6), t("sick", "Sick Leave", true, 6),
          t("earned", "Earned Leave", true, 10), t("unpaid", "Unpaid Leave", false, 20)};
}

} // namespace

QString LeaveDays::text() const {
  if (!std::isfinite(value)) return u"0"_s;
  // Without the decimal flag 6 prints as "6"; a value that a whole number cannot hold exactly
  // falls back to realText.
  if (!decimal) {
    if (const auto whole = wholeNumber(value); whole && double(*whole) == value)
      return QString::number(*whole);
    return realText(value);
  }
  const QString t = realText(value);
  return t;
}

LeaveDays readLeaveDays(const Json &v) {
  if (v.is_null()) return {};
  if (v.is_number_integer()) return {double(v.get<qint64>()), false};
  if (v.is_number()) {
    const double d = v.get<double>();
    return std::isfinite(d) ? LeaveDays{d, true} : LeaveDays{};
  }
  const QString t = (v.is_string() ? qs(v.get<std::string>()) : textOf(v)).trimmed();
  bool ok = false;
  // Whole text is tried first so that "12" stays whole; "12.0" fails here and comes back below as
  // 12 with the decimal flag set.
  const qlonglong whole = t.toLongLong(&ok);
  if (ok) return {double(whole), false};
  // only plain decimal text: "Infinity", "NaN" and exponents read as nothing
  const std::optional<double> d = readNumber(t);
  if (d && std::isfinite(*d) && !t.contains(u'e', Qt::CaseInsensitive)) return {*d, true};
  return {};
}

std::vector<LeaveTypeDef> leaveTypeDefs(const std::optional<Json> &reply) {
  Json list;
  if (reply && reply->is_object()) {
    const Json value = reply->value("value", Json());
    list = value.is_object() ? value.value("types", Json()) : reply->value("types", Json());
  }
  // The built-in types stand in for a missing or empty list only. A list whose entries are all
  // unusable gives an empty result.
  if (!list.is_array() || list.empty()) return builtInTypes();
  std::vector<LeaveTypeDef> out;
  for (const Json &e : list) {
    if (!e.is_object()) continue;
    LeaveTypeDef d;
    d.name = fieldText(e, "name").trimmed();
    if (d.name.isEmpty()) continue;
    d.code = fieldText(e, "code");
    if (e.contains("validity") && !e["validity"].is_null()) d.validity = fieldText(e, "validity");
    // A literal false is needed to switch this off; a missing key or null leaves the type paid
    // and, on the next line, enabled.
    d.paid = e.value("paid", Json(true)) != Json(false);
    d.enabled = e.value("enabled", Json(true)) != Json(false);
    d.defaultDays = readLeaveDays(e.value("default_days", Json()));
    out.push_back(std::move(d));
  }
  return out;
}

// May go below zero: 6 assigned and 7.5 applied give -1.5, marked decimal because one side was.
LeaveDays LeaveBalanceRow::balance() const {
  return {assigned.value - applied.value, assigned.decimal || applied.decimal};
}

std::vector<LeaveBalanceRow> leaveBalance(const std::vector<LeaveTypeDef> &types, const Json &allotment,
                                          const std::vector<Json> &requests) {
  std::vector<LeaveBalanceRow> out;
  for (const LeaveTypeDef &t : types) {
    if (!t.enabled) continue;
    LeaveBalanceRow row;
    row.code = t.code;
    row.name = t.name;
    row.validity = t.validity;
    row.type = t.paid ? u"Paid"_s : u"Unpaid"_s;
    row.assigned = t.defaultDays;
    if (allotment.is_object() && allotment.contains(ss(t.name))) {
      const Json &v = allotment[ss(t.name)];
      const QString text = (v.is_string() ? qs(v.get<std::string>()) : textOf(v)).trimmed();
      // A stored 0 replaces the default days, while null, blank or non-numeric text keeps them.
      if (!v.is_null() && !text.isEmpty() && (readNumber(text) || v.is_number()))
        row.assigned = readLeaveDays(v);
    }
    for (const Json &r : requests) {
      // Requests match by the type's code, whereas the allotment above is keyed by its name. A
      // pending request already counts as applied.
      if (fieldText(r, "leave_type") != t.code || fieldText(r, "status") == u"rejected") continue;
      const LeaveDays d = readLeaveDays(r.is_object() ? r.value("days", Json()) : Json());
      row.applied.value += d.value;
      row.applied.decimal = row.applied.decimal || d.decimal;
    }
    out.push_back(row);
  }
  return out;
}

Json allotmentOf(const std::optional<Json> &reply, const QString &staffId) {
  if (!reply || !reply->is_object()) return Json::object();
  const Json value = reply->value("value", Json());
  if (!value.is_object()) return Json::object();
  const Json all = value.value("allotments", Json());
  if (!all.is_object()) return Json::object();
  const Json mine = all.value(ss(staffId), Json());
  return mine.is_object() ? mine : Json::object();
}

} // namespace kavrel::hr
