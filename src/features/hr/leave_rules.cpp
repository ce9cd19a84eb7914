/*
 * Prepares what the leave screens show and save: type labels, search results, the assignable
 * types, days used and the allotments document. The functions work on their arguments alone,
 * except leaveUsedByCode, which also asks the clock for the current year. A reply that is absent
 * or of another shape leads to the built-in types or to an empty document.
 */
#include "features/hr/leave_rules.h"

#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "core/values/platform_format.h"

#include <algorithm>
#include <cmath>

namespace kavrel::hr {

QString leaveTypeLabel(const std::vector<LeaveTypeDef> &types, const QString &code) {
  for (const LeaveTypeDef &t : types)
    if (t.code == code) return t.name;
  // a code no type names is still read as words ("comp_off" -> "Comp off")
  return platformTitleCase(code);
}

std::vector<Json> filterOwnLeave(const std::vector<Json> &requests, const std::vector<LeaveTypeDef> &types,
                                 const QString &search) {
  const QString q = search.trimmed().toLower();
  std::vector<Json> out;
  for (const Json &r : requests) {
    if (!q.isEmpty()) {
      // The type's label is searched rather than its code, so a user finds the words on screen;
      // one matching text out of the five is enough.
      const QString all[] = {leaveTypeLabel(types, fieldText(r, "leave_type")), fieldText(r, "reason"),
                             fieldText(r, "status"), fieldText(r, "from_date"), fieldText(r, "to_date")};
      if (std::none_of(std::begin(all), std::end(all),
                       [&](const QString &t) { return t.toLower().contains(q); }))
        continue;
    }
    out.push_back(r);
  }
  return out;
}

std::vector<Json> assignLeaveTypes(const std::optional<Json> &reply) {
  Json list;
  if (reply && reply->is_object() && reply->value("value", Json()).is_object())
    list = (*reply)["value"].value("types", Json());
  if (!list.is_array() || list.empty()) {
    list = Json::array();
    // The built-in types are turned back into raw entries, with days as integers so that 6 is not
    // written as 6.0.
    for (const LeaveTypeDef &t : leaveTypeDefs(std::nullopt))
      list.push_back(Json{{"code", ss(t.code)},
                          {"name", ss(t.name)},
                          {"paid", t.paid},
                          {"default_days", qint64(t.defaultDays.value)}});
  }
  std::vector<Json> out;
  for (const Json &e : list) {
    if (!e.is_object() || e.value("enabled", Json(true)) == Json(false) ||
        fieldText(e, "name").trimmed().isEmpty())
      continue;
    out.push_back(e);
  }
  return out;
}

Json leaveUsedByCode(const std::vector<LeaveRequest> &requests, const QString &staffId) {
  const int year = Clock::today().year();
  Json out = Json::object();
  for (const LeaveRequest &r : requests) {
    if (r.staffId != staffId || r.status == u"rejected") continue;
    const auto from = parseIsoDate(r.fromDate);
    // A leave belongs wholly to the year it starts in: one from 30 December to 2 January adds
    // nothing to the new year. An unreadable start date is skipped.
    if (!from || from->year() != year) continue;
    const std::string code = ss(r.leaveType);
    // The first request of a code starts from 0, so requests of 2 and 3 days give 5.
    out[code] = out.value(code, qint64(0)) + r.days;
  }
  return out;
}

Json allotmentsWith(const std::optional<Json> &freshReply, const QString &staffId, const Json &days) {
  // Other employees' entries survive only through this reply; without one the result holds this
  // employee alone.
  Json doc = freshReply && freshReply->is_object() && freshReply->value("value", Json()).is_object()
                 ? (*freshReply)["value"]
                 : Json::object();
  Json all = doc.value("allotments", Json()).is_object() ? doc["allotments"] : Json::object();
  all[ss(staffId)] = days;
  doc["allotments"] = std::move(all);
  return doc;
}

QString capFirst(const QString &text) { return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1); }

QString dayCount(qint64 days) { return QString::number(days) + (days == 1 ? u" day"_s : u" days"_s); }

} // namespace kavrel::hr
