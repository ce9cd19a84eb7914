/*
 * Sends report requests to /api/reports and shapes the replies. Running and exporting a report,
 * the catalogue and starting a schedule must yield an object, and the list reads yield rows.
 * Saving or deleting a template and creating or deleting a schedule return the reply unchecked, so
 * their callers must cope with whatever shape comes back.
 */
#include "core/api/reports_api.h"

#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

namespace {
QString schedule(const QString &id) { return u"/api/reports/schedules/"_s + idPart(id); }
} // namespace

QCoro::Task<Json> ReportsApi::catalog() { co_return asMap(co_await client_.get(u"/api/reports/catalog"_s)); }

// The service names the report `reportKey`, in camel case, unlike its other members.
QCoro::Task<Json> ReportsApi::run(QString reportKey, std::optional<Json> filters) {
  Json body = {{"reportKey", ss(reportKey)}};
  // Without filters the member is missing from the body altogether, whereas exportReport always
  // sends one.
  if (filters) body["filters"] = std::move(*filters);
  co_return asMap(co_await client_.post(u"/api/reports/generate"_s, body));
}

QCoro::Task<Json> ReportsApi::exportReport(QString reportKey, Json filters, QString format) {
  // Null filters become an empty object, so the export body carries {"filters": {}} and not null.
  if (filters.is_null()) filters = Json::object();
  Json body = {{"reportKey", ss(reportKey)}, {"format", ss(format)}, {"filters", std::move(filters)}};
  co_return asMap(co_await client_.post(u"/api/reports/export"_s, body));
}

QCoro::Task<std::vector<Json>> ReportsApi::templates() { co_return asList(co_await client_.get(u"/api/reports/templates"_s)); }

QCoro::Task<Json> ReportsApi::saveTemplate(Json body) {
  co_return co_await client_.post(u"/api/reports/templates"_s, std::move(body));
}

QCoro::Task<Json> ReportsApi::deleteTemplate(QString id) {
  co_return co_await client_.del(u"/api/reports/templates/"_s + idPart(id));
}

QCoro::Task<std::vector<Json>> ReportsApi::schedules() { co_return asList(co_await client_.get(u"/api/reports/schedules"_s)); }

// Created at the singular path; read, deleted and run at the plural one.
QCoro::Task<Json> ReportsApi::createSchedule(Json body) {
  co_return co_await client_.post(u"/api/reports/schedule"_s, std::move(body));
}

QCoro::Task<Json> ReportsApi::deleteSchedule(QString id) { co_return co_await client_.del(schedule(id)); }

QCoro::Task<Json> ReportsApi::runScheduleNow(QString id) {
  // Goes through schedule, so a missing id throws here and "/run" is never added to the bare
  // collection path.
  co_return asMap(co_await client_.post(schedule(id) + u"/run"_s, Json::object()));
}

QCoro::Task<std::vector<Json>> ReportsApi::auditTrail() {
  std::vector<Json> rows = asList(co_await client_.get(u"/api/reports/audit?limit=20"_s));
  // The cap holds even if the reply has more rows than the limit asked for: 25 rows are cut to the
  // first 20, and a shorter list is left alone.
  if (rows.size() > 20) rows.resize(20);
  co_return rows;
}

} // namespace kavrel
