// The staff roll, the signed-in member's own record, leave, loans and payroll.
#include "core/api/erp_api.h"

#include "core/api/shapes.h"

#include <QHash>
#include <cmath>

namespace kavrel {

using namespace shapes;

// One request with a limit of 100, so it suits a quick list. Use allStaff where the whole roll
// matters, as leaveRequests does when it looks up names.
QCoro::Task<std::vector<StaffRecord>> ErpApi::staff() {
  co_return asModels<StaffRecord>(co_await client_.get(u"/api/erp/staff?limit=100"_s));
}

QCoro::Task<std::vector<StaffRecord>> ErpApi::allStaff() {
  co_return asModels<StaffRecord>(co_await allPages(u"/api/erp/staff"_s));
}

// Nothing is returned both when the request fails and when fromJson rejects the reply, so a caller
// can't tell a member without a record from a failed call.
QCoro::Task<std::optional<StaffRecord>> ErpApi::myStaffRecord() {
  try {
    co_return StaffRecord::fromJson(co_await client_.get(u"/api/erp/staff/me"_s));
  } catch (const std::exception &) {
  }
  co_return std::nullopt;
}

// The phone is trimmed before sending: " 555 " goes out as "555", and a field of only spaces goes
// out as JSON null, not as an empty string.
QCoro::Task<StaffRecord> ErpApi::updateMyStaffRecord(QString phone) {
  const QString trimmed = phone.trimmed();
  const Json body{{"phone", trimmed.isEmpty() ? Json(nullptr) : Json(ss(trimmed))}};
  co_return StaffRecord::fromJson(co_await client_.patch(u"/api/erp/staff/me"_s, body));
}

QCoro::Task<Json> ErpApi::createStaff(Json body) { return mapOf(client_.post(u"/api/erp/staff"_s, body)); }

QCoro::Task<Json> ErpApi::staffMember(QString staffId) {
  co_return co_await client_.get(u"/api/erp/staff/"_s + idPart(staffId));
}

QCoro::Task<Json> ErpApi::updateStaff(QString staffId, Json body) {
  co_return co_await client_.patch(u"/api/erp/staff/"_s + idPart(staffId), body);
}

QCoro::Task<Json> ErpApi::deleteStaff(QString staffId) {
  co_return co_await client_.del(u"/api/erp/staff/"_s + idPart(staffId));
}

// Turns the reply into counts by name. A reply of {"a": 12, "b": null} gives a = 12 and b = 0,
// while a text value such as "12" throws a ModelError carrying the key. One bad entry therefore
// fails the whole summary.
QCoro::Task<QMap<QString, qint64>> ErpApi::staffSummary() {
  const Json reply = asMap(co_await client_.get(u"/api/erp/staff/summary"_s));
  QMap<QString, qint64> out;
  for (auto it = reply.begin(); it != reply.end(); ++it) {
    const QString name = qs(it.key());
    if (it->is_null())
      out.insert(name, 0);
    else if (it->is_number() && readWhole(*it))
      out.insert(name, *readWhole(*it));
    else
      throw ModelError(name);
  }
  co_return out;
}

QCoro::Task<Json> ErpApi::hrSummary(std::optional<QString> month) {
  QString path = u"/api/erp/hr/summary"_s;
  // Only an absent month leaves the query out; a month that is present but empty would still add
  // "?month=".
  if (month) path += u"?month="_s + enc(*month);
  return map(path);
}

// ---- leave ----------------------------------------------------------------------------

QCoro::Task<std::vector<LeaveRequest>> ErpApi::myLeave() {
  co_return asModels<LeaveRequest>(co_await client_.get(u"/api/erp/hr/leave/mine"_s));
}

// Fetches the requests, then fills in missing staff names from the roll before building the
// models. The roll is read only if at least one row lacks a name, which spares the extra paged
// requests otherwise.
QCoro::Task<std::vector<LeaveRequest>> ErpApi::leaveRequests(std::optional<QString> status) {
  QString path = u"/api/erp/hr/leave"_s;
  if (status) path += u"?status="_s + enc(*status);
  List rows = ApiClient::items(co_await client_.get(path));

  // A missing key and a null both count as unnamed; an empty string counts as a name and is left
  // alone.
  const auto unnamed = [](const Json &row) {
    auto it = row.find("staff_name");
    return it == row.end() || it->is_null();
  };
  if (std::any_of(rows.begin(), rows.end(), unnamed)) {
    // a failed roll only leaves the names empty
    try {
      // The roll is awaited before any row is changed, so a failed fetch leaves the rows just as
      // they came.
      QHash<QString, QString> names;
      for (const StaffRecord &s : co_await allStaff())
        names.insert(s.id, s.name());
      for (Json &row : rows) {
        // A row that is not an object has no fields to set, so it is skipped here and left for
        // asModels to deal with.
        if (!row.is_object() || !unnamed(row)) continue;
        auto id = row.find("staff_id");
        // The end iterator stands for both a row without a staff id and an id that is not on the
        // roll. Either way the name is written as null, so the key is present afterwards.
        auto found = id == row.end() || id->is_null() ? names.end() : names.find(textOf(*id));
        row["staff_name"] = found == names.end() ? Json(nullptr) : Json(ss(*found));
      }
    } catch (const std::exception &) {
    }
  }
  // This sits outside the try block, so an error raised while building the models reaches the
  // caller and is not swallowed with the roll's errors.
  co_return asModels<LeaveRequest>(rows);
}

QCoro::Task<Json> ErpApi::applyLeave(Json body) { return client_.post(u"/api/erp/hr/leave/mine"_s, body); }

// Sends the status alone, exactly as given; the choice of valid values is left to the caller.
QCoro::Task<Json> ErpApi::decideLeave(QString leaveId, QString status) {
  const Json body{{"status", ss(status)}};
  co_return co_await client_.patch(u"/api/erp/hr/leave/"_s + idPart(leaveId), body);
}

QCoro::Task<Json> ErpApi::deleteLeave(QString leaveId) {
  co_return co_await client_.del(u"/api/erp/hr/leave/"_s + idPart(leaveId));
}

QCoro::Task<ErpApi::List> ErpApi::myStudentLeave() { return list(u"/api/erp/student-leave/mine"_s); }

QCoro::Task<Json> ErpApi::applyStudentLeave(Json body) {
  return client_.post(u"/api/erp/student-leave/mine"_s, body);
}

// ---- loans and payroll ----------------------------------------------------------------

QCoro::Task<ErpApi::List> ErpApi::staffLoans(QString statusFilter) {
  QString path = u"/api/erp/hr/loans"_s;
  // Here an empty string means no filter, whereas leaveRequests uses an absent optional. The query
  // key also differs: "status_filter" here, "status" there.
  if (!statusFilter.isEmpty()) path += u"?status_filter="_s + enc(statusFilter);
  return allPages(path);
}

QCoro::Task<Json> ErpApi::createStaffLoan(Json body) { return client_.post(u"/api/erp/hr/loans"_s, body); }

QCoro::Task<Json> ErpApi::updateStaffLoan(QString loanId, Json body) {
  co_return co_await client_.patch(u"/api/erp/hr/loans/"_s + idPart(loanId), body);
}

QCoro::Task<ErpApi::List> ErpApi::payrollRuns() { return list(u"/api/erp/hr/payroll/runs"_s); }

QCoro::Task<ErpApi::List> ErpApi::payslips(QString month) {
  // a large staff outgrows one page; the payroll reports total every slip
  return allPages(u"/api/erp/hr/payroll/payslips?month="_s + enc(month));
}

// The payslip id in the path is all the request says; the PATCH carries an empty object as its
// body.
QCoro::Task<Json> ErpApi::markPayslipPaid(QString payslipId) {
  co_return co_await client_.patch(u"/api/erp/hr/payroll/payslips/"_s + idPart(payslipId) + u"/pay"_s, Json::object());
}

} // namespace kavrel
