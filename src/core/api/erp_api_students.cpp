// Students and their logins, guardians, student records, the admissions register, ratings.
#include "core/api/erp_api.h"

#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

// One request for up to the given number of rows. The limit already opens the query, so the
// section is joined with '&': limit 50 and section s1 give "?limit=50&section_id=s1".
QCoro::Task<std::vector<StudentRecord>> ErpApi::students(int limit, std::optional<QString> sectionId) {
  QString path = u"/api/erp/students?limit="_s + QString::number(limit);
  if (sectionId) path += u"&section_id="_s + enc(*sectionId);
  co_return asModels<StudentRecord>(co_await client_.get(path));
}

// No limit is set here, as allPages does the paging. The section is then the first parameter and
// must open the query with '?', not '&' as in students.
QCoro::Task<std::vector<StudentRecord>> ErpApi::allStudents(std::optional<QString> sectionId) {
  QString path = u"/api/erp/students"_s;
  if (sectionId) path += u"?section_id="_s + enc(*sectionId);
  co_return asModels<StudentRecord>(co_await allPages(path));
}

// The text is trimmed before encoding, so " ana " with a limit of 20 asks for "?limit=20&q=ana". A
// blank text is still sent, as an empty q, so callers that want no search must check before
// calling.
QCoro::Task<std::vector<StudentRecord>> ErpApi::searchStudents(QString query, int limit) {
  const QString path =
      u"/api/erp/students?limit="_s + QString::number(limit) + u"&q="_s + encodeForm(query.trimmed());
  co_return asModels<StudentRecord>(co_await client_.get(path));
}

QCoro::Task<Json> ErpApi::student(QString studentId) { co_return co_await map(u"/api/erp/students/"_s + idPart(studentId)); }

// The source goes into the query and not into the body, so the body holds only what the caller put
// there. Without a source the query is left out.
QCoro::Task<Json> ErpApi::createStudent(Json body, std::optional<QString> source) {
  QString path = u"/api/erp/students"_s;
  if (source) path += u"?source="_s + enc(*source);
  return mapOf(client_.post(path, body));
}

QCoro::Task<Json> ErpApi::updateStudent(QString studentId, Json body) {
  co_return co_await client_.patch(u"/api/erp/students/"_s + idPart(studentId), body);
}

QCoro::Task<Json> ErpApi::deleteStudent(QString studentId) {
  co_return co_await client_.del(u"/api/erp/students/"_s + idPart(studentId));
}

// An empty string means the server offered no number: the reply was not an object, or the key was
// missing or null. A failed request is not caught here and still throws, unlike in
// myGuardianProfile.
QCoro::Task<QString> ErpApi::nextAdmissionNo() {
  const Json reply = co_await client_.get(u"/api/erp/students/next-admission-no"_s);
  if (!reply.is_object()) co_return QString();
  auto it = reply.find("admission_no");
  if (it == reply.end() || it->is_null()) co_return QString();
  // textOf gives the value as text, so the result is used as a label and not as a number to count
  // with.
  co_return textOf(*it);
}

// The student id is sent in the body when a login is created, but as part of the path in
// resetStudentPassword.
QCoro::Task<Json> ErpApi::createStudentLogin(QString studentId) {
  return mapOf(client_.post(u"/api/erp/student-logins"_s, Json{{"student_id", ss(studentId)}}));
}

// No body is passed; the student id in the path is the whole request. The reply is awaited through
// mapOf, as for a new login.
QCoro::Task<Json> ErpApi::resetStudentPassword(QString studentId) {
  co_return co_await mapOf(client_.post(u"/api/erp/student-logins/"_s + idPart(studentId) + u"/reset-password"_s));
}

QCoro::Task<Json> ErpApi::myStudentProfile() { return map(u"/api/erp/students/me/profile"_s); }
// The student's own view and childTeachers differ only in their path. Both replies are read by
// MyTeachers::fromJson, so a change to that shape affects both.
QCoro::Task<MyTeachers> ErpApi::myTeachers() {
  const QString path = u"/api/erp/students/me/teachers"_s;
  co_return MyTeachers::fromJson(co_await map(path));
}

// The path comes from child, the same helper that childRatings and the child reads in FamilyApi
// use, so the child id is passed raw.
QCoro::Task<MyTeachers> ErpApi::childTeachers(QString childId) {
  const QString path = child(childId, u"teachers"_s);
  co_return MyTeachers::fromJson(co_await map(path));
}

// ---- guardians ------------------------------------------------------------------------

QCoro::Task<std::vector<StudentRecord>> ErpApi::myChildren() {
  co_return asModels<StudentRecord>(co_await client_.get(u"/api/erp/guardians/me/children"_s));
}

// A failed request and a reply that asMapOrNull refuses both end as nullopt. Callers get no
// reason, so they should treat nothing as "profile not available" and not as proof that none
// exists.
QCoro::Task<std::optional<Json>> ErpApi::myGuardianProfile() {
  try {
    co_return asMapOrNull(co_await client_.get(u"/api/erp/guardians/me"_s));
  } catch (const std::exception &) {
  }
  co_return std::nullopt;
}

QCoro::Task<ErpApi::List> ErpApi::allGuardians() { return allPages(u"/api/erp/guardians"_s); }

// Guardians are listed and added below their student's path, but updateGuardian addresses one by
// its own id, without the student.
QCoro::Task<ErpApi::List> ErpApi::studentGuardians(QString studentId) {
  co_return co_await list(u"/api/erp/students/"_s + idPart(studentId) + u"/guardians"_s);
}

QCoro::Task<Json> ErpApi::addGuardian(QString studentId, Json body) {
  co_return co_await client_.post(u"/api/erp/students/"_s + idPart(studentId) + u"/guardians"_s, body);
}

QCoro::Task<Json> ErpApi::updateGuardian(QString guardianId, Json body) {
  co_return co_await client_.patch(u"/api/erp/guardians/"_s + idPart(guardianId), body);
}

// ---- student records ------------------------------------------------------------------

QCoro::Task<ErpApi::List> ErpApi::studentRecordsOfKind(QString kind) {
  // The kind is required and goes into the query encoded. Creating, changing and deleting records
  // use the same base path without it.
  return list(u"/api/erp/student-records?kind="_s + enc(kind));
}

QCoro::Task<Json> ErpApi::createStudentRecord(Json body) {
  return client_.post(u"/api/erp/student-records"_s, body);
}

QCoro::Task<Json> ErpApi::updateStudentRecord(QString recordId, Json body) {
  co_return co_await client_.patch(u"/api/erp/student-records/"_s + idPart(recordId), body);
}

QCoro::Task<Json> ErpApi::deleteStudentRecord(QString recordId) {
  co_return co_await client_.del(u"/api/erp/student-records/"_s + idPart(recordId));
}

// ---- admissions -----------------------------------------------------------------------

QCoro::Task<Json> ErpApi::admission(QString admissionId) {
  co_return co_await map(u"/api/erp/admissions/"_s + idPart(admissionId));
}

// Without a stage the whole register is read. With one, the filter is part of the path handed to
// allPages, so paging runs over the filtered list.
QCoro::Task<ErpApi::List> ErpApi::admissionsWhere(std::optional<QString> stage) {
  QString path = u"/api/erp/admissions"_s;
  if (stage) path += u"?stage="_s + encodeForm(*stage);
  return allPages(path);
}

// An absent year leaves the query out, so the server decides what the summary covers.
QCoro::Task<Json> ErpApi::admissionsSummary(std::optional<QString> academicYear) {
  QString path = u"/api/erp/admissions/summary"_s;
  if (academicYear) path += u"?academic_year="_s + encodeForm(*academicYear);
  return map(path);
}

QCoro::Task<Json> ErpApi::createAdmission(Json body) { return client_.post(u"/api/erp/admissions"_s, body); }

QCoro::Task<Json> ErpApi::updateAdmission(QString admissionId, Json body) {
  co_return co_await client_.patch(u"/api/erp/admissions/"_s + idPart(admissionId), body);
}

QCoro::Task<Json> ErpApi::deleteAdmission(QString admissionId) {
  co_return co_await client_.del(u"/api/erp/admissions/"_s + idPart(admissionId));
}

// Posts to the admission's own "/enroll" path, not to the students path, so the admission id must
// be that of an existing entry. The body is passed on unchanged.
QCoro::Task<Json> ErpApi::enrollAdmission(QString admissionId, Json body) {
  co_return co_await mapOf(client_.post(u"/api/erp/admissions/"_s + idPart(admissionId) + u"/enroll"_s, body));
}

// ---- ratings --------------------------------------------------------------------------

QCoro::Task<ErpApi::List> ErpApi::sectionRatings(QString sectionId) {
  co_return co_await list(u"/api/erp/student-ratings/section/"_s + idPart(sectionId));
}

// The id is a query value here, so it goes through enc; sectionRatings puts its id in the path and
// uses idPart instead.
QCoro::Task<Json> ErpApi::studentRatingCard(QString studentId) {
  return map(u"/api/erp/student-ratings?student_id="_s + enc(studentId));
}

// The rows are wrapped under "ratings" and sent in a single PUT, so one call can cover several
// students. Callers pass the bare rows.
QCoro::Task<Json> ErpApi::saveStudentRatings(Json rows) {
  return client_.put(u"/api/erp/student-ratings"_s, Json{{"ratings", rows}});
}

QCoro::Task<Json> ErpApi::myRatings() { return map(u"/api/erp/student-ratings/mine"_s); }
// The path is built from childId inside the coroutine, and the reply goes through map just as in
// myRatings.
QCoro::Task<Json> ErpApi::childRatings(QString childId) { co_return co_await map(child(childId, u"ratings"_s)); }

} // namespace kavrel
