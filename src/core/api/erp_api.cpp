// The facade core: paging, the memo, reference lists, settings and the school hours.
#include "core/api/erp_api.h"
#include "core/values/class_order.h"

#include "core/values/clock.h"

#include "core/api/paging.h"
#include "core/api/shapes.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kavrel {

using namespace shapes;
using namespace std::chrono_literals;

namespace {

// Shared by every ErpApi for the whole run; emptied on every change of signed-in context.
struct Memo {
  std::map<QString, ErpApi::List> lists;
  std::optional<SchoolHoursValue> hours;
  std::optional<QFuture<SchoolHoursValue>> hoursLoad;
  quint64 generation = 0;
};

Memo &memo() {
  static Memo m;
  return m;
}

SchoolHoursValue schoolHoursFrom(const Json &report) { return SchoolHours::fromJson(report, Clock::now()); }

QCoro::Task<SchoolHoursValue> loadSchoolHours(ApiClient &client) {
  const quint64 generation = memo().generation;
  std::optional<SchoolHoursValue> value;
  try {
    const QByteArray bytes = co_await client.getBytes(u"/api/erp/school-hours"_s, 6s);
    Json report = ApiClient::decode(200, bytes);
    if (report.is_object()) value = schoolHoursFrom(report);
  } catch (const std::exception &) {
  }
  // a clear since the start means another school: hand the value over, keep nothing
  if (memo().generation == generation) {
    if (value) memo().hours = value;
    memo().hoursLoad.reset();
  }
  co_return value ? *value : ErpApi::defaultSchoolHours();
}

} // namespace

SchoolHoursValue ErpApi::defaultSchoolHours() { return SchoolHours(); }

std::optional<SchoolHoursValue> ErpApi::keptSchoolHours() { return memo().hours; }

void ErpApi::clearCache() {
  Memo &m = memo();
  m.lists.clear();
  m.hours.reset();
  m.hoursLoad.reset();
  ++m.generation;
}

QString ErpApi::child(const QString &childId, const QString &rest) {
  return u"/api/erp/guardians/me/children/"_s + idPart(childId) + u'/' + rest;
}

QCoro::Task<Json> ErpApi::examWrite(ApiClient &client, QCoro::Task<Json> write) {
  Json reply = co_await std::move(write);
  client.clearCache();
  co_return reply;
}

QCoro::Task<ErpApi::List> ErpApi::list(QString path) {
  co_return ApiClient::items(co_await client_.get(path));
}

QCoro::Task<Json> ErpApi::map(QString path) { return mapOf(client_.get(path)); }

QCoro::Task<ErpApi::List> ErpApi::allPages(QString path) {
  return readWholeList(client_, {limitOffsetAfter(std::move(path)), PageEnd::announced});
}

QCoro::Task<ErpApi::List> ErpApi::cached(QString key, QString path) {
  {
    auto it = memo().lists.find(key);
    // a copy: QCoro moves from the expression of co_return, which would empty the memo
    if (it != memo().lists.end()) co_return List(it->second);
  }
  const quint64 generation = memo().generation;
  List rows = co_await list(path);
  // a load that began before clearCache belongs to the previous school: don't keep it
  if (memo().generation == generation) memo().lists[key] = rows;
  co_return rows;
}

QCoro::Task<ErpApi::List> ErpApi::classes() { return cached(u"classes"_s, u"/api/erp/classes?limit=100"_s); }
QCoro::Task<ErpApi::List> ErpApi::subjects() {
  return cached(u"subjects"_s, u"/api/erp/subjects?limit=100"_s);
}
QCoro::Task<ErpApi::List> ErpApi::sections() { return allPages(u"/api/erp/sections"_s); }

QCoro::Task<ErpApi::List> ErpApi::sectionsOfClass(QString classId) {
  return allPages(u"/api/erp/sections?class_id="_s + enc(classId));
}

QCoro::Task<ErpApi::List> ErpApi::subjectsOfClass(QString classId) {
  return allPages(u"/api/erp/subjects?class_id="_s + enc(classId));
}

QCoro::Task<ErpApi::List> ErpApi::academicYears() { return list(u"/api/erp/academic-years"_s); }
QCoro::Task<ErpApi::List> ErpApi::houses() { return list(u"/api/erp/houses"_s); }
QCoro::Task<ErpApi::List> ErpApi::holidays() { return list(u"/api/erp/holidays?limit=100"_s); }

QCoro::Task<ErpApi::List> ErpApi::classDetails(QString classId, std::optional<QString> academicYearId) {
  // a college's batches stand under their programme's name, not a class of the school
  const std::optional<QString> named = namedClassName(classId);
  QString path = named ? u"/api/erp/class-details?class_name="_s + enc(*named)
                       : u"/api/erp/class-details?class_id="_s + enc(classId);
  if (academicYearId) path += u"&academic_year_id="_s + enc(*academicYearId);
  return list(path);
}

QCoro::Task<Json> ErpApi::saveClassDetails(Json body) {
  return client_.put(u"/api/erp/class-details"_s, body);
}

QCoro::Task<std::optional<Json>> ErpApi::setting(QString key) {
  co_return co_await storedDocument(u"/api/erp/settings/"_s + idPart(key));
}

QCoro::Task<std::optional<Json>> ErpApi::storedDocument(QString path) {
  auto read = client_.get(path); // made outside the try: GCC 12 and co_await temporaries
  Json reply;
  try {
    reply = co_await std::move(read);
  } catch (const ApiError &e) {
    if (e.status != 404) throw;
  }
  if (reply.is_null()) co_return std::nullopt;
  co_return asMap(std::move(reply));
}

QCoro::Task<Json> ErpApi::putSetting(QString key, Json document) {
  const Json body{{"value", document}};
  co_return co_await client_.put(u"/api/erp/settings/"_s + idPart(key), body);
}

QCoro::Task<Json> ErpApi::preference() { return map(u"/api/erp/preferences/notifications"_s); }

QCoro::Task<Json> ErpApi::putPreference(Json document) {
  return client_.put(u"/api/erp/preferences/notifications"_s, Json{{"value", document}});
}

QCoro::Task<SchoolHoursValue> ErpApi::schoolHours() {
  Memo &m = memo();
  if (m.hours) co_return SchoolHoursValue(*m.hours); // a copy: co_return moves from its operand
  if (!m.hoursLoad) {
    const quint64 generation = m.generation;
    QFuture<SchoolHoursValue> load = share(loadSchoolHours(client_));
    // the load may already have ended (and cleared itself) on a synchronous transport
    if (m.generation == generation && !m.hours && !load.isFinished()) m.hoursLoad = load;
    co_return co_await awaitShared(load);
  }
  co_return co_await awaitShared(*m.hoursLoad);
}

QCoro::Task<Json> ErpApi::myOfficeAccess() {
  return client_.fresh().get(u"/api/erp/staff/me/office-access"_s);
}

} // namespace kavrel
