#include "core/forms/service_calls.h"

#include <algorithm>
#include <cmath>

namespace kavrel::forms {

namespace {

QString enc(const QString &id) { return encodeComponent(id); }

QCoro::Task<Rows> listOf(ApiClient &client, QString path) {
  co_return ApiClient::items(co_await client.get(path));
}

// A map reply as it stands; anything else as an empty map.
QCoro::Task<Json> mapOf(QCoro::Task<Json> call) {
  Json reply = co_await std::move(call);
  co_return reply.is_object() ? reply : Json::object();
}

qint64 pageCount(const Json &reply) {
  if (!reply.is_object()) return 1;
  const Json meta = reply.value("meta", Json());
  if (!meta.is_object()) return 1;
  const Json pages = meta.value("pages", Json());
  if (!pages.is_number()) return 1;
  const double n = std::trunc(pages.get<double>());
  return std::isfinite(n) ? qint64(std::clamp(n, 1.0, 30.0)) : 1;
}

} // namespace

QCoro::Task<Rows> allPages(ApiClient &client, QString path) {
  const QString joiner = path.contains(u'?') ? u"&"_s : u"?"_s;
  const QString first = path + joiner + u"limit=100&offset=0"_s;
  const Json reply = co_await client.get(first);
  Rows rows = ApiClient::items(reply);
  const qint64 pages = pageCount(reply);
  for (qint64 i = 1; i < pages; ++i) {
    const QString next = path + joiner + u"limit=100&offset="_s + QString::number(i * 100);
    Rows more = ApiClient::items(co_await client.get(next));
    rows.insert(rows.end(), more.begin(), more.end());
  }
  co_return rows;
}

QCoro::Task<Rows> classes(ApiClient &client) { return listOf(client, u"/api/erp/classes?limit=100"_s); }
QCoro::Task<Rows> sections(ApiClient &client) { return allPages(client, u"/api/erp/sections"_s); }
QCoro::Task<Rows> sectionsOfClass(ApiClient &client, QString classId) {
  return allPages(client, u"/api/erp/sections?class_id="_s + enc(classId));
}
QCoro::Task<Rows> academicYears(ApiClient &client) { return listOf(client, u"/api/erp/academic-years"_s); }
QCoro::Task<Rows> subjects(ApiClient &client) { return listOf(client, u"/api/erp/subjects?limit=100"_s); }
QCoro::Task<Rows> allStaff(ApiClient &client) { return allPages(client, u"/api/erp/staff"_s); }
QCoro::Task<Rows> allStudents(ApiClient &client, std::optional<QString> sectionId) {
  QString path = u"/api/erp/students"_s;
  if (sectionId) path += u"?section_id="_s + enc(*sectionId);
  return allPages(client, path);
}
QCoro::Task<Rows> sitePages(ApiClient &client) { return listOf(client, u"/api/erp/site/pages"_s); }
QCoro::Task<Rows> formalExams(ApiClient &client) { return listOf(client, u"/api/erp/exams?limit=100"_s); }
QCoro::Task<Rows> gradingSchemes(ApiClient &client) { return listOf(client, u"/api/erp/grading-schemes"_s); }
QCoro::Task<Rows> houses(ApiClient &client) { return listOf(client, u"/api/erp/houses"_s); }
QCoro::Task<Rows> transportRoutes(ApiClient &client) {
  return listOf(client, u"/api/erp/transport/routes"_s);
}

QCoro::Task<std::optional<Json>> setting(ApiClient &client, QString key) {
  try {
    Json reply = co_await client.get(u"/api/erp/settings/"_s + enc(key));
    if (reply.is_object()) co_return reply;
  } catch (const std::exception &) {
  }
  co_return std::nullopt;
}

QCoro::Task<Json> createStaff(ApiClient &client, Json body) {
  return mapOf(client.post(u"/api/erp/staff"_s, body));
}
QCoro::Task<Json> updateStaff(ApiClient &client, QString staffId, Json body) {
  return client.patch(u"/api/erp/staff/"_s + enc(staffId), body);
}
QCoro::Task<Json> deleteStaff(ApiClient &client, QString staffId) {
  return client.del(u"/api/erp/staff/"_s + enc(staffId));
}
QCoro::Task<Json> createStudent(ApiClient &client, Json body) {
  return mapOf(client.post(u"/api/erp/students"_s, body));
}
QCoro::Task<Json> updateStudent(ApiClient &client, QString studentId, Json body) {
  return client.patch(u"/api/erp/students/"_s + enc(studentId), body);
}
QCoro::Task<Json> deleteStudent(ApiClient &client, QString studentId) {
  return client.del(u"/api/erp/students/"_s + enc(studentId));
}
QCoro::Task<Json> deleteStudentRecord(ApiClient &client, QString recordId) {
  return client.del(u"/api/erp/student-records/"_s + enc(recordId));
}
QCoro::Task<Json> createAdmission(ApiClient &client, Json body) {
  return client.post(u"/api/erp/admissions"_s, body);
}
QCoro::Task<Json> createStudentLogin(ApiClient &client, QString studentId) {
  Json body{{"student_id", ss(studentId)}};
  return mapOf(client.post(u"/api/erp/student-logins"_s, body));
}
QCoro::Task<Json> resetStudentPassword(ApiClient &client, QString studentId) {
  return mapOf(client.post(u"/api/erp/student-logins/"_s + enc(studentId) + u"/reset-password"_s));
}
QCoro::Task<Rows> studentGuardians(ApiClient &client, QString studentId) {
  return listOf(client, u"/api/erp/students/"_s + enc(studentId) + u"/guardians"_s);
}
QCoro::Task<Json> addGuardian(ApiClient &client, QString studentId, Json body) {
  return client.post(u"/api/erp/students/"_s + enc(studentId) + u"/guardians"_s, body);
}

QCoro::Task<Json> addMember(ApiClient &client, Json body) {
  return mapOf(client.post(u"/api/tenancy/schools/me/members"_s, body));
}
QCoro::Task<Json> updateMemberRole(ApiClient &client, QString email, QString role) {
  Json body{{"email", ss(email)}, {"role", ss(role)}};
  return mapOf(client.patch(u"/api/tenancy/schools/me/members/role"_s, body));
}
QCoro::Task<Json> setMemberPassword(ApiClient &client, Json body) {
  return mapOf(client.post(u"/api/tenancy/schools/me/members/password"_s, body));
}
QCoro::Task<Json> forgotPassword(ApiClient &client, QString email) {
  Json body{{"email", ss(email)}};
  return client.post(u"/api/auth/forgot-password"_s, body);
}

} // namespace kavrel::forms
