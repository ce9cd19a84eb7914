// What the imports write that no other area serves (an employee added from a staff list), and
// the payment transactions the receipt reports read: every successful payment of a window,
// newest first, with its student and fee head.
#include "fees/fee_store.h"
#include "service/db.h"
#include "service/list_query.h"
#include "service/routes.h"

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

Reply transactions(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const QVariant student = nullable(r.arg(u"student_id"_s));
  const QVariant from = nullable(r.arg(u"date_from"_s));
  const QVariant to = nullable(r.arg(u"date_to"_s));
  const QString where = u" FROM payments p LEFT JOIN invoices i ON i.id = p.invoice_id WHERE p.school_id = ? AND p.status = 'success' "
                        "AND (? IS NULL OR p.student_id = ?) "
                        "AND (? IS NULL OR substr(p.created_at, 1, 10) >= ?) AND (? IS NULL OR substr(p.created_at, 1, 10) <= ?)"_s;
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*)"_s + where,
                          u"SELECT p.id, p.invoice_id, p.receipt_no, p.amount, p.method, p.reference, p.created_at, p.student_id, "
                          "i.student_name, i.title"_s +
                              where + u" ORDER BY p.created_at DESC, p.rowid DESC LIMIT ? OFFSET ?"_s,
                          {school, student, student, from, from, to, to}},
                         [](QSqlQuery &q) {
                           Json row = Json::object();
                           row["id"] = str(q.value(0).toString());
                           row["invoice_id"] = str(q.value(1).toString());
                           row["receipt_no"] = str(q.value(2).toString());
                           row["amount"] = rupeesJson(q.value(3).toLongLong());
                           row["method"] = str(q.value(4).toString());
                           row["reference"] = textOrNull(q.value(5));
                           row["status"] = "success";
                           row["created_at"] = str(q.value(6).toString());
                           row["student_id"] = textOrNull(q.value(7));
                           row["student_name"] = textOrNull(q.value(8));
                           row["invoice_title"] = textOrNull(q.value(9));
                           return row;
                         })};
}

// One employee; the employee code is the school's own, so a second one with the same code is refused.
Reply createStaff(Service &s, const Request &r) {
  requireHrOffice(s, r.who(), u"/staff/add"_s);
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString code = requiredText(body, "employee_no").trimmed();
  const QString first = requiredText(body, "first_name").trimmed();
  if (code.isEmpty()) invalid(422, u"employee_no is required."_s, u"missing_field"_s, Json{{"field", "employee_no"}});
  if (first.isEmpty()) invalid(422, u"first_name is required."_s, u"missing_field"_s, Json{{"field", "first_name"}});
  if (s.db.scalar(u"SELECT COUNT(*) FROM staff WHERE school_id = ? AND employee_no = ?"_s, {school, code}).toInt() > 0)
    invalid(409, u"Employee code "_s + code + u" is already taken."_s, u"duplicate"_s, Json{{"field", "employee_no"}});
  const Json profile = body.contains("profile") && body["profile"].is_object() ? body["profile"] : Json::object();
  const QString department = profile.contains("department") && profile["department"].is_string() ? qstr(profile["department"].get<std::string>()) : QString();
  const QString id = newId();
  const QString designation = optionalText(body, "designation").value_or(u"Teacher"_s);
  s.db.run(u"INSERT INTO staff (id, school_id, employee_no, first_name, last_name, email, phone, designation, department, status, profile) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
           {id, school, code, first, nullable(optionalText(body, "last_name")), nullable(optionalText(body, "email")),
            nullable(optionalText(body, "phone")), designation, department.isEmpty() ? QVariant() : QVariant(department),
            optionalText(body, "status").value_or(u"active"_s), jsonText(profile)});
  return {201, Json{{"id", str(id)}, {"employee_no", str(code)}, {"first_name", str(first)}, {"designation", str(designation)}}};
}

} // namespace

void addImportReportRoutes(Router &router, Service &s) {
  router.add("POST", u"/api/erp/staff"_s, office("employee", "/staff/add"),
             [&s](const Request &r) { return createStaff(s, r); });
  router.add("GET", u"/api/payments/transactions"_s, office("fees"), [&s](const Request &r) { return transactions(s, r); });
}

} // namespace kavrel::standin
