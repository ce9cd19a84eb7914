#pragma once
// The service requests the forms, option lists and row actions send, on the shared client:
// the ERP ones through ErpApi, the tenancy and sign-in ones by their paths.
#include "core/net/api_client.h"

#include <optional>
#include <vector>

namespace kavrel::forms {

using Rows = std::vector<Json>;

// Every page of a listing: the first page, then the pages its `meta` announces (30 at most).
QCoro::Task<Rows> allPages(ApiClient &client, QString path);

QCoro::Task<Rows> classes(ApiClient &client);
QCoro::Task<Rows> sections(ApiClient &client);
QCoro::Task<Rows> sectionsOfClass(ApiClient &client, QString classId);
QCoro::Task<Rows> academicYears(ApiClient &client);
QCoro::Task<Rows> subjects(ApiClient &client);
QCoro::Task<Rows> allStaff(ApiClient &client);
QCoro::Task<Rows> allStudents(ApiClient &client, std::optional<QString> sectionId = std::nullopt);
QCoro::Task<Rows> sitePages(ApiClient &client);
QCoro::Task<Rows> formalExams(ApiClient &client);
QCoro::Task<Rows> gradingSchemes(ApiClient &client);
QCoro::Task<Rows> houses(ApiClient &client);
QCoro::Task<Rows> transportRoutes(ApiClient &client);
// The stored settings object, or nothing on any failure.
QCoro::Task<std::optional<Json>> setting(ApiClient &client, QString key);

QCoro::Task<Json> createStaff(ApiClient &client, Json body);
QCoro::Task<Json> updateStaff(ApiClient &client, QString staffId, Json body);
QCoro::Task<Json> deleteStaff(ApiClient &client, QString staffId);
QCoro::Task<Json> createStudent(ApiClient &client, Json body);
QCoro::Task<Json> updateStudent(ApiClient &client, QString studentId, Json body);
QCoro::Task<Json> deleteStudent(ApiClient &client, QString studentId);
QCoro::Task<Json> deleteStudentRecord(ApiClient &client, QString recordId);
QCoro::Task<Json> createAdmission(ApiClient &client, Json body);
QCoro::Task<Json> createStudentLogin(ApiClient &client, QString studentId);
QCoro::Task<Json> resetStudentPassword(ApiClient &client, QString studentId);
QCoro::Task<Rows> studentGuardians(ApiClient &client, QString studentId);
QCoro::Task<Json> addGuardian(ApiClient &client, QString studentId, Json body);
QCoro::Task<Json> updateGuardian(ApiClient &client, QString guardianId, Json body);

// Tenancy and sign-in.
QCoro::Task<Json> addMember(ApiClient &client, Json body);
QCoro::Task<Json> updateMemberRole(ApiClient &client, QString email, QString role);
QCoro::Task<Json> setMemberPassword(ApiClient &client, Json body);
QCoro::Task<Json> forgotPassword(ApiClient &client, QString email);

} // namespace kavrel::forms
