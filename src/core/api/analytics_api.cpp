/*
 * Fetches figures that the server has already worked out. The overviews are passed on as JSON
 * maps, while the early-warning reply is read into a typed EarlyWarning. Absent or null members
 * take a default there, but a wrong type stops the reading instead of passing for zero.
 */
#include "core/api/analytics_api.h"

#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

namespace {
// Absent and null both give nullptr. The pointer leads into `j` and is valid only while `j` lives.
const Json *presentAnalytics(const Json &j, const char *key) {
  auto it = j.find(key);
  return it == j.end() || it->is_null() ? nullptr : &*it;
}
// 12 is accepted, 12.5 and "12" are type errors, and null gives the fallback.
qint64 wholeOr(const Json &j, const char *key, qint64 fallback) {
  const Json *v = presentAnalytics(j, key);
  if (!v) return fallback;
  if (!v->is_number_integer()) typeError();
  return v->get<qint64>();
}
} // namespace

EarlyWarning EarlyWarning::fromJson(const Json &reply) {
  const Json j = asMap(reply);
  EarlyWarning r;
  if (const Json *rows = presentAnalytics(j, "at_risk")) {
    if (!rows->is_array()) typeError();
    for (const Json &row : *rows) {
      if (!row.is_object()) typeError();
      r.students.push_back(AtRiskStudent::fromJson(row));
    }
  }
  Json counts = Json::object();
  if (const Json *c = presentAnalytics(j, "counts")) {
    if (!c->is_object()) typeError();
    counts = *c;
  }
  r.high = wholeOr(counts, "high", 0);
  r.watch = wholeOr(counts, "watch", 0);
  // Needs the rows read first: a reply with three students and no "scanned" counts three.
  r.scanned = wholeOr(j, "scanned", qint64(r.students.size()));
  r.rosterTotal = wholeOr(j, "roster_total", 0);
  if (const Json *c = presentAnalytics(j, "capped")) {
    if (!c->is_boolean()) typeError();
    r.capped = c->get<bool>();
  }
  return r;
}

QCoro::Task<Json> AnalyticsApi::overview() { co_return asMap(co_await client_.get(u"/api/analytics/overview"_s)); }
QCoro::Task<Json> AnalyticsApi::academic() { co_return asMap(co_await client_.get(u"/api/analytics/academic"_s)); }
QCoro::Task<Json> AnalyticsApi::finance() { co_return asMap(co_await client_.get(u"/api/analytics/finance"_s)); }
QCoro::Task<Json> AnalyticsApi::platformOverview() { co_return asMap(co_await client_.get(u"/api/analytics/platform"_s)); }

QCoro::Task<EarlyWarning> AnalyticsApi::earlyWarning(int limit) {
  co_return EarlyWarning::fromJson(
      co_await client_.get(u"/api/analytics/early-warning?live=1&limit="_s + QString::number(limit)));
}

} // namespace kavrel
