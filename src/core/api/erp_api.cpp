// The facade core: paging, the memo, reference lists, settings and the school hours.
#include "core/api/erp_api.h"

#include "core/values/clock.h"

#include "core/api/erp_shapes.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kavrel {

using namespace erp;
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

constexpr int kPageSize = 100;
constexpr qint64 kMaxPages = 30;

// meta.pages of a first page; 1 when absent. A meta or pages of the wrong type fails.
qint64 pageCount(const Json &reply) {
  if (!reply.is_object()) return 1;
  auto meta = reply.find("meta");
  if (meta == reply.end() || meta->is_null()) return 1;
  if (!meta->is_object()) throw ModelError(u"meta"_s);
  auto pages = meta->find("pages");
  if (pages == meta->end() || pages->is_null()) return 1;
  if (!pages->is_number()) throw ModelError(u"pages"_s);
  const double n = std::trunc(pages->get<double>());
  if (!std::isfinite(n)) throw ModelError(u"pages"_s);
  return qint64(std::clamp(n, -1.0, double(kMaxPages) + 1));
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

void ErpApi::clearCache() {
  Memo &m = memo();
  m.lists.clear();
  m.hours.reset();
  m.hoursLoad.reset();
  ++m.generation;
}

QString ErpApi::child(const QString &childId, const QString &rest) {
  return u"/api/erp/guardians/me/children/"_s + enc(childId) + u'/' + rest;
}

QCoro::Task<ErpApi::List> ErpApi::list(QString path) {
  co_return ApiClient::items(co_await client_.get(path));
}

QCoro::Task<Json> ErpApi::map(QString path) { return mapOf(client_.get(path)); }

QCoro::Task<ErpApi::List> ErpApi::allPages(QString path) {
  const QString joiner = path.contains(u'?') ? u"&"_s : u"?"_s;
  const auto pageAt = [&](qint64 index) -> QString {
    return path + joiner + u"limit=100&offset="_s + QString::number(index * kPageSize);
  };
  const Json first = co_await client_.get(pageAt(0));
  List rows = ApiClient::items(first);
  const qint64 pages = pageCount(first);
  if (pages <= 1) co_return rows;

  const qint64 bound = std::clamp<qint64>(pages, 1, kMaxPages);
  std::vector<QCoro::Task<Json>> pending; // all started before any is awaited
  for (qint64 i = 1; i < bound; ++i)
    pending.push_back(client_.get(pageAt(i)));
  std::vector<Json> replies;
  std::exception_ptr failure;
  for (auto &task : pending) {
    try {
      replies.push_back(co_await std::move(task));
    } catch (...) {
      if (!failure) failure = std::current_exception();
      replies.emplace_back();
    }
  }
  if (failure) std::rethrow_exception(failure);
  for (const Json &reply : replies) {
    List more = ApiClient::items(reply);
    rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  co_return rows;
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
  QString path = u"/api/erp/class-details?class_id="_s + enc(classId);
  if (academicYearId) path += u"&academic_year_id="_s + enc(*academicYearId);
  return list(path);
}

QCoro::Task<Json> ErpApi::saveClassDetails(Json body) {
  return client_.put(u"/api/erp/class-details"_s, body);
}

QCoro::Task<std::optional<Json>> ErpApi::setting(QString key) {
  try {
    Json reply = co_await client_.get(u"/api/erp/settings/"_s + enc(key));
    if (reply.is_object()) co_return reply;
  } catch (const std::exception &) {
  }
  co_return std::nullopt;
}

QCoro::Task<Json> ErpApi::putSetting(QString key, Json document) {
  return client_.put(u"/api/erp/settings/"_s + enc(key), Json{{"value", document}});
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
