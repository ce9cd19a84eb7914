// The principal's list of reported messages, each with the copy of the chat kept when it was
// made, and the status changes of a report.
#include "service/paging.h"
#include "service/routes.h"

#include <QDateTime>
#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Lets the principal page through reported messages and set a report's status. Both handlers read
// the school's reports from the records table and answer through shown, which adds roles and a
// count of earlier reports to the stored data. That count needs the full set of reports, so the
// list loads all of them before cutting out the page, and a status change loads them again after
// its update.
const QString reportKind = u"message-report"_s;

QString textInMessageReport(const Json &j, const char *key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? qstr(it->get<std::string>()) : QString();
}

void requirePrincipal(const Request &r) {
  if (r.who().role != u"principal") fail(403, u"Only the principal reviews message reports."_s);
}

QString roleIn(Service &s, const QString &school, const QString &userId) {
  return s.db.scalar(u"SELECT role FROM memberships WHERE school_id = ? AND user_id = ? LIMIT 1"_s, {school, userId}).toString();
}

// The stored report as the list gives it: the kept messages as evidence, the people's roles and
// how often the reported person was reported before.
Json shown(Service &s, const QString &school, Json report, const std::vector<Json> &all) {
  // The reply renames kept fields: id becomes message_id and sender_user_id becomes sender_id.
  // report is a copy, so erasing messages below leaves the stored report whole.
  Json evidence = Json::array();
  for (const Json &m : report.value("messages", Json::array()))
    if (m.is_object())
      evidence.push_back(Json{{"message_id", m.value("id", Json())}, {"sender_id", m.value("sender_user_id", Json())},
                              {"body", m.value("body", Json(""))}, {"created_at", m.value("created_at", Json())}});
  report.erase("messages");
  report["evidence"] = evidence;
  report["reporter_role"] = str(roleIn(s, school, textInMessageReport(report, "reporter_id")));
  report["reported_role"] = str(roleIn(s, school, textInMessageReport(report, "reported_user_id")));
  const QString who = textInMessageReport(report, "reported_user_id"), when = textInMessageReport(report, "created_at");
  // Only strictly earlier reports count, so a report does not count itself. For a person reported
  // 300 and 20 hours ago, the older report shows 0 and the newer one 1.
  report["prior_reports"] = std::count_if(all.begin(), all.end(), [&](const Json &o) {
    return textInMessageReport(o, "reported_user_id") == who && textInMessageReport(o, "created_at") < when;
  });
  return report;
}

std::vector<Json> storedReports(Service &s, const QString &school) {
  std::vector<Json> out;
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? ORDER BY created_at DESC, rowid DESC"_s,
                         {school, reportKind});
  while (q.next()) out.push_back(jsonColumn(q.value(0)));
  return out;
}

Reply listMessageReport(Service &s, const Request &r) {
  requirePrincipal(r);
  const QString school = *r.who().schoolId;
  const std::vector<Json> all = storedReports(s, school);
  const Page page = pageOf(r);
  Json items = Json::array();
  // An offset past the end gives an empty list, still with the full total. With 45 reports, offset
  // 40 and limit 20, the loop ends after the five at 40 to 44.
  for (qint64 i = page.offset; i < qint64(all.size()) && i < page.offset + page.limit; ++i)
    items.push_back(shown(s, school, all[size_t(i)], all));
  return {200, pagedReply(std::move(items), qint64(all.size()), page)};
}

Reply resolve(Service &s, const Request &r) {
  requirePrincipal(r);
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString status = textInMessageReport(body, "status");
  if (!QStringList{u"open"_s, u"reviewed"_s, u"dismissed"_s}.contains(status))
    invalid(422, u"Choose open, reviewed or dismissed."_s, u"invalid_field"_s, Json{{"field", "status"}});
  // A missing note, or one that is not a string, reads as empty and is stored as null, so a status
  // change without a note clears the earlier one.
  const QString note = textInMessageReport(body, "resolution_note").trimmed();
  if (note.size() > 1000) invalid(422, u"The note can be at most 1000 characters."_s, u"invalid_field"_s, Json{{"field", "resolution_note"}});
  return s.db.atomically([&] {
    QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s, {school, reportKind, r.params[0]});
    if (!q.next()) fail(404, u"Report not found."_s);
    Json report = jsonColumn(q.value(0));
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    report["status"] = str(status);
    report["resolution_note"] = note.isEmpty() ? Json(nullptr) : Json(str(note));
    if (status == u"open") {
      // An open report carries no resolver, so reopening removes both fields. Going from reviewed
      // to dismissed sets them anew, to the time and person of the latest change.
      report.erase("resolved_at");
      report.erase("resolved_by");
    } else {
      report["resolved_at"] = str(now);
      report["resolved_by"] = str(r.who().userId);
    }
    s.db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE school_id = ? AND kind = ? AND id = ?"_s,
             {jsonText(report), now, school, reportKind, r.params[0]});
    return Reply{200, shown(s, school, report, storedReports(s, school))};
  });
}

} // namespace

void addMessageReportRoutes(Router &router, Service &s) {
  router.add("GET", u"/api/comm/message-reports"_s, Access::school, [&s](const Request &r) { return listMessageReport(s, r); });
  router.add("PATCH", u"/api/comm/message-reports/{}"_s, Access::school, [&s](const Request &r) { return resolve(s, r); });
}

} // namespace kavrel::standin
