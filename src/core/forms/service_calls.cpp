/*
 * Offers the service calls of the forms as free functions that need only an ApiClient. Each call
 * builds a short-lived facade over that client, awaits one of its methods and hands back the
 * result; errors pass through to the caller. Staff and student lists are also reshaped from typed
 * records into Json rows. The client is held by reference, so it must outlive the returned task,
 * whereas ids, paths and bodies are taken by value and live in the coroutine frame.
 */
#include "core/forms/service_calls.h"

#include "core/api/auth_api.h"
#include "core/api/tenancy_api.h"

#include "core/api/erp_api.h"
#include "core/values/models.h"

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

} // namespace

// The facade is a local of this coroutine, so its task is awaited here. Returning that task
// directly would destroy the facade while the task might still be using it.
QCoro::Task<Rows> allPages(ApiClient &client, QString path) {
  ErpApi erp(client);
  co_return co_await erp.allPages(path);
}

// The ERP reads and writes go through the facade (its memo of classes and subjects included).
#define KAVREL_ERP(call)                                                                                     \
  ErpApi erp(client);                                                                                        \
  co_return co_await erp.call

// The macro makes up the whole body: it declares `erp` from a parameter that must be called
// `client`, then awaits the call. Being two statements, it can't stand under an unbraced if, nor
// twice in one scope.
QCoro::Task<Rows> classes(ApiClient &client) { KAVREL_ERP(classes()); }
QCoro::Task<Rows> sections(ApiClient &client) { KAVREL_ERP(sections()); }
QCoro::Task<Rows> sectionsOfClass(ApiClient &client, QString classId) {
  KAVREL_ERP(sectionsOfClass(classId));
}
QCoro::Task<Rows> academicYears(ApiClient &client) { KAVREL_ERP(academicYears()); }
QCoro::Task<Rows> subjects(ApiClient &client) { KAVREL_ERP(subjects()); }
QCoro::Task<Rows> sitePages(ApiClient &client) { KAVREL_ERP(sitePages()); }
QCoro::Task<Rows> formalExams(ApiClient &client) { KAVREL_ERP(formalExams()); }
QCoro::Task<Rows> gradingSchemes(ApiClient &client) { KAVREL_ERP(gradingSchemes()); }
QCoro::Task<Rows> houses(ApiClient &client) { KAVREL_ERP(houses()); }
QCoro::Task<Rows> transportRoutes(ApiClient &client) { KAVREL_ERP(transportRoutes()); }
// The optional is passed on as it comes, so callers have to handle an empty result themselves.
QCoro::Task<std::optional<Json>> setting(ApiClient &client, QString key) { KAVREL_ERP(setting(key)); }
QCoro::Task<Json> createStaff(ApiClient &client, Json body) { KAVREL_ERP(createStaff(body)); }
// The arguments named inside the macro are this function's own parameters; they stay alive in its
// frame until the awaited call is done.
QCoro::Task<Json> updateStaff(ApiClient &client, QString staffId, Json body) {
  KAVREL_ERP(updateStaff(staffId, body));
}
QCoro::Task<Json> deleteStaff(ApiClient &client, QString staffId) { KAVREL_ERP(deleteStaff(staffId)); }
QCoro::Task<Json> createStudent(ApiClient &client, Json body) { KAVREL_ERP(createStudent(body)); }
QCoro::Task<Json> updateStudent(ApiClient &client, QString studentId, Json body) {
  KAVREL_ERP(updateStudent(studentId, body));
}
QCoro::Task<Json> deleteStudent(ApiClient &client, QString studentId) {
  KAVREL_ERP(deleteStudent(studentId));
}
QCoro::Task<Json> deleteStudentRecord(ApiClient &client, QString recordId) {
  KAVREL_ERP(deleteStudentRecord(recordId));
}
QCoro::Task<Json> createAdmission(ApiClient &client, Json body) { KAVREL_ERP(createAdmission(body)); }
QCoro::Task<Json> createStudentLogin(ApiClient &client, QString studentId) {
  KAVREL_ERP(createStudentLogin(studentId));
}
QCoro::Task<Json> resetStudentPassword(ApiClient &client, QString studentId) {
  KAVREL_ERP(resetStudentPassword(studentId));
}
QCoro::Task<Rows> studentGuardians(ApiClient &client, QString studentId) {
  KAVREL_ERP(studentGuardians(studentId));
}
QCoro::Task<Json> addGuardian(ApiClient &client, QString studentId, Json body) {
  KAVREL_ERP(addGuardian(studentId, body));
}
QCoro::Task<Json> updateGuardian(ApiClient &client, QString guardianId, Json body) {
  KAVREL_ERP(updateGuardian(guardianId, body));
}

#undef KAVREL_ERP

// Rows of the fields the forms and option lists read.
QCoro::Task<Rows> allStaff(ApiClient &client) {
  ErpApi erp(client);
  Rows rows;
  // A missing last name is written as null, so the key is there in each row. The key names are
  // those recordPersonName reads, and it takes null as no last name.
  for (const StaffRecord &s : co_await erp.allStaff())
    rows.push_back(Json{{"id", ss(s.id)},
                        {"first_name", ss(s.firstName)},
                        {"last_name", s.lastName ? Json(ss(*s.lastName)) : Json(nullptr)}});
  co_return rows;
}

// `sectionId` goes to the facade unchanged, empty or not; no filtering is done here.
QCoro::Task<Rows> allStudents(ApiClient &client, std::optional<QString> sectionId) {
  ErpApi erp(client);
  Rows rows;
  // Only these five fields are copied. The rows hold no `status`, `user_id` or `profile`, so
  // rowIsActive and studentHasLogin are false for each of them; row actions that need those fields
  // must be given fuller rows.
  for (const StudentRecord &s : co_await erp.allStudents(sectionId))
    rows.push_back(Json{{"id", ss(s.id)},
                        {"admission_no", ss(s.admissionNo)},
                        {"first_name", ss(s.firstName)},
                        {"last_name", s.lastName ? Json(ss(*s.lastName)) : Json(nullptr)},
                        {"roll_no", s.rollNo ? Json(ss(*s.rollNo)) : Json(nullptr)}});
  co_return rows;
}

// The account facades, held in each call's own frame.
QCoro::Task<Json> addMember(ApiClient &client, Json body) {
  TenancyApi tenancy(client);
  co_return co_await tenancy.addMember(body);
}
// The member is found by e-mail, not by a staff id, so the address has to be the one the account
// was made with.
QCoro::Task<Json> updateMemberRole(ApiClient &client, QString email, QString role) {
  TenancyApi tenancy(client);
  co_return co_await tenancy.updateMemberRole(email, role);
}
// The reply is handed back whole, since staffNewPassword reads both the password and the e-mail it
// was given to from it.
QCoro::Task<Json> setMemberPassword(ApiClient &client, Json body) {
  TenancyApi tenancy(client);
  co_return co_await tenancy.setMemberPassword(body);
}
// Goes through the sign-in facade, not the tenancy one, and needs just the address.
QCoro::Task<Json> forgotPassword(ApiClient &client, QString email) {
  AuthApi auth(client);
  co_return co_await auth.forgotPassword(email);
}

} // namespace kavrel::forms
