// What the imports write that no other area serves (an employee added from a staff list), and
// the payment transactions the receipt reports read: every successful payment of a window,
// newest first, with its student and fee head.
#include "access/accounts.h"
#include "fees/fee_store.h"
#include "service/db.h"
#include "service/list_query.h"
#include "service/paging.h"
#include "service/routes.h"

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Newest first; a college's semester receipts with the desk's.
Reply transactions(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const std::vector<FeePayment> paid = feePayments(s.db, school,
                                                   {{},
                                                    r.arg(u"student_id"_s).value_or(QString()),
                                                    r.arg(u"date_from"_s).value_or(QString()),
                                                    r.arg(u"date_to"_s).value_or(QString())});
  const auto orNull = [](const QString &t) { return t.isEmpty() ? Json() : Json(str(t)); };
  Json rows = Json::array();
  for (auto it = paid.rbegin(); it != paid.rend(); ++it)
    rows.push_back(Json{{"id", str(it->id)},
                        {"invoice_id", str(it->invoiceId)},
                        {"receipt_no", str(it->receiptNo)},
                        {"amount", rupeesJson(it->amount)},
                        {"method", str(it->method)},
                        {"reference", orNull(it->reference)},
                        {"status", "success"},
                        {"created_at", str(it->createdAt)},
                        {"student_id", orNull(it->studentId)},
                        {"student_name", orNull(it->studentName)},
                        {"invoice_title", orNull(it->title)}});
  return {200, pageOfAll(rows, pageOf(r))};
}

// One employee; the employee code and the e-mail are the school's own, so a second one with either is refused.
Reply createStaff(Service &s, const Request &r) {
  requireHrOffice(s, r.who(), u"/staff/add"_s);
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  requireStaffTextsBound(body);
  const QString code = requiredText(body, "employee_no").trimmed();
  const QString first = requiredText(body, "first_name").trimmed();
  if (code.isEmpty()) invalid(422, u"The employee code is required."_s, u"missing_field"_s, Json{{"field", "employee_no"}});
  if (first.isEmpty()) invalid(422, u"The first name is required."_s, u"missing_field"_s, Json{{"field", "first_name"}});
  requireFreeEmployeeCode(s, school, code);
  if (const std::optional<QString> email = optionalText(body, "email")) requireFreeStaffEmail(s, school, *email);
  const Json profile = body.contains("profile") && body["profile"].is_object() ? body["profile"] : Json::object();
  const QString department = profile.contains("department") && profile["department"].is_string() ? qstr(profile["department"].get<std::string>()) : QString();
  const QString id = newId();
  const QString designation = optionalText(body, "designation").value_or(u"Teacher"_s);
  // a record with no login yet gives its pages to the next login made for it: weighed now. Not a
  // 409, which the staff import reads as a taken code or e-mail
  if (!officeWithinOwn(s, r.who(), StaffMatch{id, designation, profile}))
    invalid(422,
            u"That designation or role opens office pages your own access does not, so only the principal adds this "
            "employee. Nothing was saved."_s,
            u"principal_grants"_s, Json{{"field", "designation"}});
  // Add Employee's "Enable login" names the login it has just made: the record becomes that login's
  const QString userId = optionalText(body, "user_id").value_or(QString()).trimmed();
  if (!userId.isEmpty()) requireLoginToLink(s, r.who(), userId, StaffMatch{id, designation, profile});
  s.db.run(u"INSERT INTO staff (id, school_id, employee_no, first_name, last_name, email, phone, designation, department, status, "
           "profile, user_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
           {id, school, code, first, nullable(optionalText(body, "last_name")), nullable(optionalText(body, "email")),
            nullable(optionalText(body, "phone")), designation, department.isEmpty() ? QVariant() : QVariant(department),
            optionalText(body, "status").value_or(u"active"_s), jsonText(profile),
            userId.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(userId)});
  s.db.run(u"INSERT OR REPLACE INTO added_staff (school_id, user_id, staff_id) VALUES (?, ?, ?)"_s, {school, r.who().userId, id});
  return {201, Json{{"id", str(id)}, {"employee_no", str(code)}, {"first_name", str(first)}, {"designation", str(designation)}}};
}

} // namespace

void addImportReportRoutes(Router &router, Service &s) {
  router.add("POST", u"/api/erp/staff"_s, office("employee", "/staff/add"),
             [&s](const Request &r) { return createStaff(s, r); });
  router.add("GET", u"/api/payments/transactions"_s, office("fees"), [&s](const Request &r) { return transactions(s, r); });
}

} // namespace kavrel::standin
