#pragma once
// Hooks of the managed record modules: voucher numbering, salary heads, SMS and e-mail
// templates, exam halls and the transport masters.
#include "core/records/record_module.h"

namespace kavrel::records {

// The next voucher number over the given vouchers (from 1001), or the edited one's own.
Json expenseVoucherPrepare(const Json &values, const RecordRows &rows, const std::optional<Json> &stored);
// Numbers a new voucher over every stored voucher, every page, not just the listed first page.
QCoro::Task<Json> expenseVoucherBeforeAdd(KavrelApi &api, Json values, RecordRows rows);
Json incomeVoucherPrepare(const Json &values, const RecordRows &rows, const std::optional<Json> &stored);

QCoro::Task<Json> salaryHeadBeforeAdd(KavrelApi &api, Json values, RecordRows rows);
Json salaryHeadChecked(const Json &values, const RecordRows &rows); // throws FormProblem
Json systemSmsPrepare(const Json &values);

QString emailTemplateFileName(const Json &name);
QString emailTemplateHtml(const Json &data);

// Exam halls: row id -> {allocated}, from the first page of sitting plans.
Json hallAllocationValues(const RecordRows &halls, const Json &sittingPlans);
QCoro::Task<Json> hallAllocations(KavrelApi &api, RecordRows rows);
QCoro::Task<Json> checkHallCapacity(KavrelApi &api, Json values, RecordRows rows);
std::optional<Json> hallCapacityOnEdit(const Json &values, const RecordRows &rows, const std::optional<Json> &stored);

// Transport masters: the first problem, or nothing.
std::optional<QString> vehicleProblem(const Json &values, const RecordRows &rows, const std::optional<Json> &editing);
Json vehiclePrepare(const Json &values);
std::optional<QString> driverProblem(const Json &values, const RecordRows &rows, const std::optional<Json> &editing);
Json driverPrepare(const Json &values);
std::optional<QString> stoppageProblem(const Json &values, const RecordRows &rows, const std::optional<Json> &editing);
// A driver's licence compared and checked without case, blanks, points, slashes or hyphens;
// an Aadhaar number without blanks or hyphens.
QString normLicence(const QString &text);
QString normAadhaar(const QString &text);
// The sentence of a missing or misshapen licence, Aadhaar number or age, or nothing.
std::optional<QString> licenceProblem(const QString &text);
std::optional<QString> aadhaarProblem(const QString &text);
std::optional<QString> driverAgeProblem(const QString &text);

// Notice templates print `perPage` to a page: the integer it reads as, 1 when missing or not one.
int noticesPerPage(const Json &data);

} // namespace kavrel::records
