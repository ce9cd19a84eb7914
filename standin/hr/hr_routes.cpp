// The office's side of HR: the month's payslips (generated, released, paid one by one,
// deleted while pending), every staff leave request and its decision, and staff loans. Payslips
// and leave share the teacher desk's rows, so a teacher's own lists show what the office did.
#include "finance_ledger/ledger_store.h"
#include "hr/leave_figures.h"
#include "payroll/leaver_pay.h"
#include "payroll/pay_calculator.h"
#include "records/desk_rows.h"
#include "service/paging.h"
#include "home/audit_trail.h"
#include "home/bell.h"
#include "service/routes.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// The school id is an optional that is read here without a check, so a handler may call this only
// for a signed-in user who belongs to a school. The functions below that take a parameter or keep
// a local called schoolHr hide this helper inside their own bodies.
QString schoolHr(const Request &r) { return *r.who().schoolId; }

// Reads a field as text whatever its JSON type: a missing or null field gives an empty string, a
// string gives its content, and anything else its JSON form, so a stored number 5 reads as "5".
// Callers can compare the result without first testing that the field exists.
QString textHr(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? qstr(it->get<std::string>()) : qstr(it->dump());
}

// Missing fields and values that don't read as a number count as 0, so a sum over payslip fields
// needs no checks of its own.
double number(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end()) return 0;
  return valueNumber(*it).value_or(0);
}

// A sum of rupees as sent back: whole amounts as integers.
// The staff records' names as they are now: a row that names its employee reads the record's
// current name, so a correction reaches the rows made before it.
QHash<QString, QString> currentStaffNames(Db &db, const QString &school) {
  // The whole staff list is read in one query, keyed by staff id, so a listing looks names up in
  // memory instead of asking the database once per row.
  QHash<QString, QString> out;
  for (QSqlQuery q = db.run(u"SELECT id, TRIM(first_name || ' ' || COALESCE(last_name, '')) FROM staff WHERE school_id = ?"_s, {school});
       q.next();)
    out.insert(q.value(0).toString(), q.value(1).toString());
  return out;
}

// Works on its own copy of the row, so the stored row keeps the name it was written with. A row
// whose employee is no longer in the staff table, or whose current name is blank, goes out with
// that stored name.
Json namedNow(Json row, const QHash<QString, QString> &names) {
  if (const auto it = names.constFind(textHr(row, "staff_id")); it != names.constEnd() && !it->isEmpty()) row["staff_name"] = str(*it);
  return row;
}

// 1200.0 goes out as 1200 and 1200.5 stays a real. The 1e15 limit keeps the cast well inside the
// range of qint64, where an oversized double would be undefined behaviour; larger values stay
// doubles.
Json wholeOrReal(double v) { return v == std::floor(v) && std::fabs(v) < 1e15 ? Json(qint64(v)) : Json(v); }

// Cuts one page out of rows that are already filtered and sorted. The reply carries the full row
// count beside the slice, so a client can tell how many pages there are; an offset past the end
// gives an empty slice, not an error.
Json paged(const Request &r, const Json &rows) {
  const Page page = pageOf(r);
  Json slice = Json::array();
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i)
    slice.push_back(rows[size_t(i)]);
  return pagedReply(slice, qint64(rows.size()), page);
}

// Anything but a string is treated as empty text and so ends in the same 422 as a bad month: a
// missing field, "2025-4" and "2025-13" are all refused. The zero-padded year-first form matters
// further on, where months are compared as plain text.
QString checkedMonth(const Json &v) {
  static const QRegularExpression re(u"^\\d{4}-(0[1-9]|1[0-2])$"_s);
  const QString m = v.is_string() ? qstr(v.get<std::string>()) : QString();
  if (!re.match(m).hasMatch())
    invalid(422, u"month must be YYYY-MM."_s, u"invalid_field"_s, Json{{"field", "month"}});
  return m;
}

// "2025-04" becomes "Apr-2025" for use in messages. Text that doesn't make a date comes back
// unchanged.
QString monthLabel(const QString &month) {
  const QDate d = QDate::fromString(month + u"-01"_s, u"yyyy-MM-dd"_s);
  return d.isValid() ? d.toString(u"MMM-yyyy"_s) : month;
}

// A payslip row with the employee it belongs to (the desk keeps that as the row's owner).
struct Slip {
  QString id;
  QString staff;
  Json data;
};

// The month lives inside the JSON and not in a column, so the school's payslips are all read and
// then filtered here. Without a month they are all returned.
std::vector<Slip> slips(Service &s, const QString &schoolHr,
                        const std::optional<QString> &month = std::nullopt) {
  QSqlQuery q = s.db.run(
      u"SELECT id, owner, data FROM desk_rows WHERE school_id = ? AND kind = 'payslip' ORDER BY seq"_s,
      {schoolHr});
  std::vector<Slip> out;
  while (q.next()) {
    Slip slip{q.value(0).toString(), q.value(1).toString(), jsonColumn(q.value(2))};
    if (month && textHr(slip.data, "month") != *month) continue;
    // The owner column is the authority on whose payslip it is, and it is copied into the data so
    // that replies name the employee. Code that saves this data back has to drop the field again,
    // as payMonth does.
    slip.data["staff_id"] = str(slip.staff);
    out.push_back(std::move(slip));
  }
  return out;
}

// One employee as the payroll and summary code needs them. The profile is the parsed JSON column
// and may be something other than an object, so readers test it before looking for the payroll
// part.
struct Member {
  QString id, name, status;
  Json profile;
};

// Returns employees of every status, in order of employee number. Callers that want only those in
// service filter on status themselves, as runPayroll does.
std::vector<Member> staffOf(Service &s, const QString &schoolHr) {
  QSqlQuery q = s.db.run(u"SELECT id, first_name || ' ' || COALESCE(last_name, ''), status, profile FROM "
                         u"staff WHERE school_id = ? "
                         "ORDER BY employee_no"_s,
                         {schoolHr});
  std::vector<Member> out;
  while (q.next())
    out.push_back({q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString(),
                   jsonColumn(q.value(3))});
  return out;
}

// The month's slip of one employee, worked out by the payroll calculator: the pay in force at
// the month's end, else the last payslip's (no salary structure, no pay); the payroll rules on
// top of it, loss of pay among them; and the arrears of a revision still owed.
Json slipFor(Service &s, const QString &schoolHr, const Member &m, const QString &month, const PayrollRules &rules) {
  PayInForce pay;
  const Json payroll = m.profile.is_object() ? m.profile.value("payroll", Json::object()) : Json::object();
  if (payroll.is_object()) pay = payInForce(payroll, month);
  // No positive basic means the profile gives no usable pay for this month, so the employee's most
  // recent earlier payslip stands in for it.
  if (pay.basic <= 0) {
    const std::vector<DeskRow> earlier = deskRows(s.db, schoolHr, "payslip", m.id);
    const DeskRow *latest = nullptr;
    for (const DeskRow &row : earlier)
      if (textHr(row.data, "month") < month &&
          (!latest || textHr(row.data, "month") > textHr(latest->data, "month")))
        latest = &row;
    // Whatever the profile gave is cleared first, so no allowance or deduction from it mixes with
    // the earlier payslip's figures. With no earlier payslip the pay stays at its defaults.
    pay = {};
    if (latest) {
      pay.basic = number(latest->data, "basic");
      // The arrears on the earlier payslip sit inside its allowances and must not be repeated
      // every month. With allowances of 5000 of which 1200 were arrears, 3800 is carried forward.
      pay.allowances = number(latest->data, "allowances") - number(latest->data, "arrears"); // paid once
      pay.deductions = number(latest->data, "deductions");
    }
  }
  SlipBasis basis{month};
  double lop = 0;
  if (rules.lop) {
    basis.basisDays = basisDays(rules, month);
    // Loss of pay is capped at the month's basis days so that the paid days can't go below zero.
    // On a basis of 30 days, 2 lost days leave 28 paid; 32 lost days count as 30 and leave 0.
    lop = std::min(basis.basisDays, monthLop(s.db, schoolHr, leaveSettings(s.db, schoolHr), m.id, month).lop());
    basis.paidDays = basis.basisDays - lop;
  }
  // The basis has to be complete before this call, since the calculator works the amounts from it.
  // When the loss of pay rule is off, it carries just the month and its defaults.
  Json slip = workedSlip(pay, m.profile, rules, basis);
  slip["id"] = str(newId());
  slip["status"] = "pending";
  // The day counts are put on the payslip only when the loss of pay rule is on, so a reader of
  // payslips must expect these three fields to be absent.
  if (rules.lop) {
    slip["lop_days"] = wholeOrReal(lop);
    slip["paid_days"] = wholeOrReal(basis.paidDays);
    slip["working_days"] = wholeOrReal(basis.basisDays);
  }
  // Arrears go on last, on top of a payslip that already has its id, status and worked amounts.
  addArrears(s.db, schoolHr, m.id, m.profile, slip);
  return slip;
}

// A missing month argument is passed on as empty text, so it gets the same 422 as a malformed one.
// The reason for a hold is added to the reply alone; the stored payslip is not touched.
Reply monthSlips(Service &s, const Request &r) {
  const QString month = checkedMonth(Json(str(r.arg(u"month"_s).value_or(QString()))));
  const QHash<QString, LeaverHold> held = heldLeavers(s.db, schoolHr(r), month);
  Json rows = Json::array();
  for (Slip &slip : slips(s, schoolHr(r), month)) {
    // a leaver's payslip that payroll does not pay says why
    if (heldSlip(held, slip.staff, slip.data)) slip.data["held"] = str(held.value(slip.staff).sentence);
    rows.push_back(slip.data);
  }
  return {200, paged(r, rows)};
}

// Makes pending payslips for a month, for one employee or for the active staff. The existing
// payslips are compared with the chosen staff first, and then deletes, arrears and inserts run in
// a single transaction, so a failure midway doesn't leave some employees without a payslip.
Reply runPayroll(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  const QString month = checkedMonth(body.value("month", Json()));
  const std::optional<QString> only = optionalText(body, "staff_id");
  const bool replace = optionalFlag(body, "replace", false);
  std::vector<Member> staff;
  // Naming an employee bypasses the status filter: a payslip can be made for somebody who is not
  // active, while a run for the whole school takes active staff only.
  for (const Member &m : staffOf(s, schoolHr(r)))
    if ((only ? m.id == *only : m.status == u"active")) staff.push_back(m);
  if (only && staff.empty()) fail(404, u"No such employee."_s);
  const std::vector<Slip> existing = slips(s, schoolHr(r), month);
  const auto has = [&](const QString &id) {
    return std::any_of(existing.begin(), existing.end(), [&](const Slip &x) { return x.staff == id; });
  };
  // Only the chosen employees count for the conflict. If one employee already has a payslip for
  // the month, a run for another still goes through without the replace flag, but a run for the
  // whole school is refused with 409.
  const bool any = std::any_of(staff.begin(), staff.end(), [&](const Member &m) { return has(m.id); });
  if (any && !replace)
    invalid(409,
            u"Payslips for "_s + monthLabel(month) +
                u" already exist. Regenerating replaces the pending ones; paid ones stay."_s,
            u"already_generated"_s);
  qint64 made = 0;
  const PayrollRules rules = payrollRules(s.db, schoolHr(r));
  s.db.atomically([&] {
    for (const Member &m : staff) {
      bool paid = false;
      // All of the employee's payslips for the month are looked at, without stopping at the first:
      // pending ones are deleted, and a paid one is kept and blocks a new payslip. Without replace
      // this loop finds nothing, because the check above has already refused.
      for (const Slip &x : existing)
        if (x.staff == m.id) {
          if (textHr(x.data, "status") == u"paid")
            paid = true;
          else {
            s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND id = ?"_s, {schoolHr(r), x.id});
            // made again at the revised pay: the month is owed no arrears
            leaveOutOfArrears(s.db, schoolHr(r), m.id, month);
          }
        }
      if (paid) continue;
      insertDeskRow(s.db, schoolHr(r), "payslip", m.id, slipFor(s, schoolHr(r), m, month, rules));
      // Counts the payslips actually made. Employees skipped because they are already paid are not
      // in the reply's figure.
      ++made;
    }
  });
  return {201, Json{{"month", str(month)}, {"generated", made}}};
}

// Pays the month's pending payslips, or one employee's, in one go. The status changes, the arrears
// marks, the ledger posting and the audit entry share a transaction, so the books and the payslips
// can't disagree after a failure. What wasn't paid is counted by reason in the reply.
Reply payMonth(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  const QString month = checkedMonth(body.value("month", Json()));
  const std::optional<QString> only = optionalText(body, "staff_id");
  qint64 updated = 0, skipped = 0, settled = 0, left = 0;
  s.db.atomically([&] {
    const QHash<QString, LeaverHold> held = heldLeavers(s.db, schoolHr(r), month);
    QStringList paid;
    for (Slip &slip : slips(s, schoolHr(r), month)) {
      // Payslips already paid are passed over without being counted, so repeating the request pays
      // nobody twice and reports 0 updated.
      if ((only && slip.staff != *only) || textHr(slip.data, "status") == u"paid") continue;
      // Written as a negated comparison so that a missing net, which reads as 0, a negative one
      // and a NaN are all skipped.
      if (!(number(slip.data, "net") > 0)) {
        ++skipped;
        continue;
      }
      // the leaver's full and final settlement pays this month already, or the month is after the leaving
      if (heldSlip(held, slip.staff, slip.data)) {
        // The conditional picks which of the two counters to raise: settled when the leaver's
        // settlement covers the month, left when the month lies after the leaving.
        ++(held.value(slip.staff).settled ? settled : left);
        continue;
      }
      slip.data["status"] = "paid";
      slip.data["paid_at"] = str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
      // slips() put this field in for the reader. The employee is already held in the row's owner
      // column, so the field is taken out before the data is stored.
      slip.data.erase("staff_id");
      saveDeskRow(s.db, schoolHr(r), slip.id, slip.data);
      markArrearsPaid(s.db, schoolHr(r), slip.data);
      // The ids are gathered so that the ledger is given the whole batch in one call after the
      // loop, when every payslip in it has been saved as paid.
      paid << slip.id;
      ++updated;
    }
    ledger::postPayslips(s.db, schoolHr(r), paid, QDate::currentDate());
    // A request that paid nothing leaves no audit entry. Otherwise one entry covers the batch, for
    // example "1 payslip of 2025-04 paid" or "12 payslips of 2025-04 paid".
    if (updated > 0)
      audit::record(s.db, schoolHr(r), r.who(),
                    {u"payroll.pay"_s, QString::number(updated) + (updated == 1 ? u" payslip"_s : u" payslips"_s) + u" of "_s + month + u" paid"_s,
                     u"payroll_month"_s, month});
  });
  return {200, Json{{"updated", updated}, {"skipped_zero", skipped}, {"skipped_settled", settled}, {"skipped_left", left}}};
}

// Pays one payslip by its id. Unlike payMonth, which counts and skips, it answers with an error
// when the payslip is already paid or the employee is held as a leaver, since the caller asked for
// exactly this one.
Reply paySlip(Service &s, const Request &r) {
  auto row = deskRowById(s.db, schoolHr(r), "payslip", r.params[0]);
  if (!row) fail(404, u"No such payslip."_s);
  if (textHr(row->data, "status") == u"paid")
    invalid(409, u"This payslip is already paid."_s, u"already_paid"_s);
  // The employee is read from the owner column, as the payslip's own data need not name them. The
  // row has already been found in this school, so its id alone is enough here.
  const QString staff = s.db.scalar(u"SELECT owner FROM desk_rows WHERE id = ?"_s, {row->id}).toString();
  const QHash<QString, LeaverHold> held = heldLeavers(s.db, schoolHr(r), textHr(row->data, "month"));
  // The error code separates the two kinds of hold: "settled" when the final settlement pays the
  // month, "after_leaving" when the month comes after the leaving. The sentence is the same one
  // that monthSlips shows.
  if (held.contains(staff))
    invalid(409, held.value(staff).sentence, held.value(staff).settled ? u"settled"_s : u"after_leaving"_s);
  row->data["status"] = "paid";
  row->data["paid_at"] = str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  // Saving the payslip, marking the arrears, posting to the ledger and recording the audit entry
  // belong together: if one of them fails, the payslip must not stay marked as paid.
  s.db.atomically([&] {
    saveDeskRow(s.db, schoolHr(r), row->id, row->data);
    markArrearsPaid(s.db, schoolHr(r), row->data);
    ledger::postPayslips(s.db, schoolHr(r), {row->id}, QDate::currentDate());
    const QString name = s.db.scalar(u"SELECT TRIM(first_name || ' ' || COALESCE(last_name, '')) FROM staff WHERE school_id = ? AND id = ?"_s,
                                     {schoolHr(r), staff}).toString();
    audit::record(s.db, schoolHr(r), r.who(),
                  {u"payroll.pay"_s, u"Payslip of "_s + (name.isEmpty() ? u"a staff member"_s : name) + u" for "_s + textHr(row->data, "month") + u" paid"_s,
                   u"payslip"_s, row->id});
  });
  return {200, row->data};
}

// A paid payslip stays because its payment has been posted to the ledger. One still pending has no
// posting, so its row can simply go, and a later run can make it again.
Reply deleteSlip(Service &s, const Request &r) {
  auto row = deskRowById(s.db, schoolHr(r), "payslip", r.params[0]);
  if (!row) fail(404, u"No such payslip."_s);
  if (textHr(row->data, "status") == u"paid")
    invalid(409, u"A paid salary can't be deleted."_s, u"already_paid"_s);
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND id = ?"_s, {schoolHr(r), row->id});
  return {200, Json{{"deleted", true}}};
}

// ---- leave -------------------------------------------------------------------------------

Reply leaveList(Service &s, const Request &r) {
  const auto status = r.arg(u"status"_s);
  Json rows = Json::array();
  const QHash<QString, QString> names = currentStaffNames(s.db, schoolHr(r));
  for (const DeskRow &row : deskRows(s.db, schoolHr(r), "staff_leave"))
    if (!status || textHr(row.data, "status") == *status) rows.push_back(namedNow(row.data, names));
  // The order is by first day of leave. ISO dates compare correctly as text, and the stable sort
  // leaves requests starting on the same day in the order they were read.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Json &a, const Json &b) { return textHr(a, "from_date") < textHr(b, "from_date"); });
  return {200, paged(r, rows)};
}

// Leave the office records for a member of staff ("Add Leave"): it stands as the member's own
// request does, to be decided. The days go in order, whichever was entered first.
Reply addStaffLeave(Service &s, const Request &r) {
  const QString school = schoolHr(r);
  const Json &body = requiredObject(r.body);
  const QString staff = requiredText(body, "staff_id");
  const QString type = requiredText(body, "leave_type").trimmed();
  QString from = requiredText(body, "from_date"), to = requiredText(body, "to_date");
  const QString reason = optionalText(body, "reason").value_or(QString()).trimmed();
  // The length test goes with the parse because the ISO parser can accept text with a time after
  // the date. Exactly ten characters makes both dates comparable as text, which the swap below
  // relies on.
  const auto day = [](const QString &text) { return text.size() == 10 && QDate::fromString(text, Qt::ISODate).isValid(); };
  if (!day(from)) invalid(422, u"from_date must be a date."_s, u"invalid_field"_s, Json{{"field", "from_date"}});
  if (!day(to)) invalid(422, u"to_date must be a date."_s, u"invalid_field"_s, Json{{"field", "to_date"}});
  // Dates entered in reverse are exchanged, not refused: from 2025-04-09 to 2025-04-07 is stored
  // as the 7th to the 9th. It has to happen before the overlap check and the day count, which both
  // expect the earlier date first.
  if (to < from) std::swap(from, to);
  // requiredText has run before the trim, so this catches a leave type made up of blanks.
  if (type.isEmpty()) invalid(422, u"leave_type is required."_s, u"missing_field"_s, Json{{"field", "leave_type"}});
  // Looking the employee up within the school keeps a request from being recorded for another
  // school's staff, and it supplies the name for the row and for the overlap message.
  QSqlQuery q = s.db.run(u"SELECT first_name, last_name FROM staff WHERE id = ? AND school_id = ?"_s, {staff, school});
  if (!q.next()) invalid(422, u"No such member of staff in this school."_s, u"invalid_field"_s, Json{{"field", "staff_id"}});
  const QString name = QString(q.value(0).toString() + u' ' + q.value(1).toString()).trimmed();
  // Leave already standing over any of these days blocks the new request. The message tells
  // approved leave from leave merely requested and names its days, so the office can see which row
  // is in the way.
  if (const auto standing = standingLeaveOver(s.db, school, "staff_leave", "staff_id", staff, from, to))
    invalid(422,
            name + u" already has leave "_s +
                (textHr(standing->data, "status").toLower() == u"approved" ? u"approved"_s : u"requested"_s) + u" for "_s +
                leaveDaysText(standing->data) + u", which overlaps these days."_s,
            u"leave_overlap"_s, Json{{"field", "from_date"}});
  Json row{{"id", str(newId())}, {"staff_id", str(staff)}, {"staff_name", str(name)}, {"leave_type", str(type)},
           {"from_date", str(from)}, {"to_date", str(to)},
           {"days", QDate::fromString(from, Qt::ISODate).daysTo(QDate::fromString(to, Qt::ISODate)) + 1},
           {"reason", str(reason)}, {"status", "pending"}};
  insertDeskRow(s.db, school, "staff_leave", staff, row);
  return {201, row};
}

// The month's HR figures: the payroll total and state, the leave waiting, and per employee
// the month's attendance, the year's leave left and the month's net pay.
Reply hrSummary(Service &s, const Request &r) {
  const auto asked = r.arg(u"month"_s);
  const QString month = asked ? checkedMonth(Json(str(*asked)))
                              : QDate::currentDate().toString(u"yyyy-MM"_s);
  Json reply = Json::object();
  reply["month"] = str(month);
  const std::vector<Slip> monthSlips = slips(s, schoolHr(r), month);
  QHash<QString, Json> slipOf;
  if (!monthSlips.empty()) {
    // a leaver's held payslip counts neither as pending nor as paid out
    const QHash<QString, LeaverHold> held = heldLeavers(s.db, schoolHr(r), month);
    double total = 0;
    bool allPaid = true;
    for (const Slip &slip : monthSlips) {
      Json shown = slip.data;
      if (heldSlip(held, slip.staff, slip.data)) {
        // The copy for the employee's line is altered, not the payslip itself. Dropping net means
        // that the line further down shows no net pay for a held payslip.
        shown["status"] = "settled";
        shown.erase("net");
      } else {
        total += number(slip.data, "net");
        allPaid = allPaid && textHr(slip.data, "status") == u"paid";
      }
      // Keyed by employee, so if somebody had two payslips for the month, the later one read would
      // be shown.
      slipOf.insert(slip.staff, shown);
    }
    reply["payroll_total"] = wholeOrReal(total);
    reply["payroll_status"] = allPaid ? "paid" : "pending";
  }
  // Counts the pending staff requests of the whole school, whatever their dates; the chosen month
  // does not limit this figure.
  qint64 pending = 0;
  for (const DeskRow &row : deskRows(s.db, schoolHr(r), "staff_leave"))
    if (textHr(row.data, "status") == u"pending") ++pending;
  reply["pending_leave"] = pending;
  // the balance Apply Leave shows each employee, from the days Leave Assign gave them
  const LeaveSettings leave = leaveSettings(s.db, schoolHr(r));
  Json rows = Json::array();
  for (const Member &m : staffOf(s, schoolHr(r))) {
    const LeaveStanding standing = leaveStanding(s.db, schoolHr(r), leave, m.id);
    Json line{{"staff_id", str(m.id)},
              {"leave_balance", wholeOrReal(standing.left)},
              {"leave_allotment", wholeOrReal(standing.allotted)}};
    // The comparison yields 0 or 1 in SQL, so the sum counts the days marked present or late.
    // Dates are matched by their beginning, such as "2025-04-%".
    QSqlQuery q = s.db.run(u"SELECT COUNT(*), SUM(status = 'present' OR status = 'late') FROM attendance "
                           u"WHERE school_id = ? AND person_type = 'staff' AND person_id = ? AND date LIKE ?"_s,
                           {QVariant(schoolHr(r)), QVariant(m.id), QVariant(month + u"-%"_s)});
    // With no attendance marked, SUM is null and the percentage would divide by zero, so the three
    // attendance fields are left out. Otherwise 18 of 22 days gives 81.8, sent as 82.
    if (q.next() && q.value(0).toLongLong() > 0) {
      const qint64 total = q.value(0).toLongLong(), present = q.value(1).toLongLong();
      line["attendance_pct"] = qint64(std::lround(100.0 * double(present) / double(total)));
      line["attendance_present"] = present;
      line["attendance_total"] = total;
    }
    if (auto slip = slipOf.find(m.id); slip != slipOf.end()) {
      line["payroll_status"] = (*slip)["status"];
      if (slip->contains("net")) line["net_pay"] = (*slip)["net"];
    }
    rows.push_back(std::move(line));
  }
  reply["rows"] = std::move(rows);
  return {200, reply};
}

// A leave decided tells the one who asked: the employee, or the pupil and their parents.
void tellLeave(Service &s, const Request &r, const QStringList &to, const Json &leave, const QString &whose) {
  bell::ring(s.db, schoolHr(r), to, bell::leaveDecided(leave, whose), r.who().userId);
}

// Sets a staff request to approved, rejected or back to pending. Reopening clears the decision
// time and notifies nobody.
Reply decideLeave(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  const QString status = requiredText(body, "status");
  if (status != u"approved" && status != u"rejected" && status != u"pending")
    invalid(422, u"status must be approved, rejected or pending."_s, u"invalid_field"_s,
            Json{{"field", "status"}});
  auto row = deskRowById(s.db, schoolHr(r), "staff_leave", r.params[0]);
  if (!row) fail(404, u"No such leave request."_s);
  // Must be worked out before the status is overwritten below. Approving a request that is already
  // approved saves it again with a new decision time but doesn't ring the employee's bell a second
  // time.
  const bool decided = status != u"pending" && valueText(row->data.value("status", Json())) != status;
  row->data["status"] = str(status);
  row->data["decided_at"] =
      status == u"pending" ? Json(nullptr) : Json(str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)));
  saveDeskRow(s.db, schoolHr(r), row->id, row->data);
  if (decided) tellLeave(s, r, bell::staffLogins(s.db, schoolHr(r), {valueText(row->data.value("staff_id", Json()))}), row->data, u"Your leave"_s);
  return {200, row->data};
}

Reply deleteLeave(Service &s, const Request &r) {
  // The lookup also checks the kind, which the DELETE does not. Without it, the id of another sort
  // of desk row, a payslip for instance, could be removed through this route. The status plays no
  // part, so a decided request can be deleted too.
  if (!deskRowById(s.db, schoolHr(r), "staff_leave", r.params[0])) fail(404, u"No such leave request."_s);
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND id = ?"_s, {schoolHr(r), r.params[0]});
  return {200, Json{{"deleted", true}}};
}

// Works like decideLeave but can't put a request back to pending and writes no decision time. The
// bell goes to the pupil's family, and only when the status really changes.
Reply decideStudentLeave(Service &s, const Request &r) {
  // class teachers decide their students' leave too
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString status = requiredText(body, "status");
  if (status != u"approved" && status != u"rejected")
    invalid(422, u"status must be approved or rejected."_s, u"invalid_field"_s, Json{{"field", "status"}});
  auto row = deskRowById(s.db, schoolHr(r), "student_leave", r.params[0]);
  if (!row) fail(404, u"No such leave request."_s);
  const bool decided = valueText(row->data.value("status", Json())) != status;
  row->data["status"] = str(status);
  saveDeskRow(s.db, schoolHr(r), row->id, row->data);
  if (decided) {
    const QString pupil = valueText(row->data.value("student_name", Json())).trimmed();
    tellLeave(s, r, bell::pupilFamily(s.db, schoolHr(r), valueText(row->data.value("student_id", Json()))), row->data,
              pupil.isEmpty() ? u"The leave"_s : pupil + u"'s leave"_s);
  }
  return {200, row->data};
}

// ---- loans -------------------------------------------------------------------------------

Reply loans(Service &s, const Request &r) {
  const auto status = r.arg(u"status_filter"_s);
  Json rows = Json::array();
  const QHash<QString, QString> names = currentStaffNames(s.db, schoolHr(r));
  for (const DeskRow &row : deskRows(s.db, schoolHr(r), "staff_loan"))
    if (!status || status->isEmpty() || textHr(row.data, "status") == *status) rows.push_back(namedNow(row.data, names));
  return {200, paged(r, rows)};
}

// Records a pending loan request. No money moves at this point; the ledger is first touched when
// updateLoan approves it.
Reply createLoan(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  const QString staff = requiredText(body, "staff_id");
  const double amount = body.contains("amount") ? valueNumber(body["amount"]).value_or(0) : 0;
  // The negated test catches a missing amount, which was read as 0, along with negative values and
  // NaN. Amounts from 1e13 upwards are refused too.
  if (!(amount > 0) || amount >= 1e13)
    invalid(422, u"Enter the loan amount."_s, u"invalid_field"_s, Json{{"field", "amount"}});
  // One instalment is assumed when the field is missing or isn't an integer, so such a loan is due
  // in a single payment.
  const qint64 installments = body.contains("installments") && body["installments"].is_number_integer()
                                  ? body["installments"].get<qint64>()
                                  : 1;
  if (installments < 1 || installments > 120)
    invalid(422, u"Instalments must be between 1 and 120."_s, u"invalid_field"_s,
            Json{{"field", "installments"}});
  QSqlQuery q = s.db.run(
      u"SELECT first_name || ' ' || COALESCE(last_name, ''), employee_no FROM staff WHERE school_id = ? AND id = ?"_s,
      {schoolHr(r), staff});
  if (!q.next()) fail(404, u"No such employee."_s);
  Json row{{"id", str(newId())},
           {"staff_id", str(staff)},
           {"staff_name", str(q.value(0).toString().trimmed())},
           {"employee_no", str(q.value(1).toString())},
           {"amount", wholeOrReal(amount)},
           {"installments", installments},
           {"monthly_emi", wholeOrReal(std::round(amount / double(installments)))},
           {"reason", body.contains("reason") && body["reason"].is_string() ? body["reason"] : Json(nullptr)},
           {"status", "pending"},
           {"requested_at", str(QDate::currentDate().toString(Qt::ISODate))},
           {"approved_at", nullptr}};
  insertDeskRow(s.db, schoolHr(r), "staff_loan", staff, row);
  return {201, row};
}

Reply updateLoan(Service &s, const Request &r) {
  const Json &body = requiredObject(r.body);
  const QString status = requiredText(body, "status");
  auto row = deskRowById(s.db, schoolHr(r), "staff_loan", r.params[0]);
  if (!row) fail(404, u"No such loan."_s);
  const QString now = textHr(row->data, "status");
  // The permitted steps are pending to approved or rejected, and approved to closed. Rejected and
  // closed are final, and approving an approved loan again is refused, which keeps the same loan
  // from being posted to the ledger by a repeated request.
  const bool allowed = (now == u"pending" && (status == u"approved" || status == u"rejected")) ||
                       (now == u"approved" && status == u"closed");
  if (!allowed)
    invalid(409, u"A "_s + now + u" loan can't become "_s + status + u'.', u"invalid_transition"_s);
  row->data["status"] = str(status);
  // Closing or rejecting leaves this date alone, so a closed loan still shows when it was
  // approved.
  if (status == u"approved") row->data["approved_at"] = str(QDate::currentDate().toString(Qt::ISODate));
  s.db.atomically([&] {
    // The row is saved first because the posting is handed only the loan's id. Sharing the
    // transaction means a failed posting also undoes the approval.
    saveDeskRow(s.db, schoolHr(r), row->id, row->data);
    // the money lent leaves the salary account as an advance to the employee
    if (status == u"approved") ledger::postStaffLoan(s.db, schoolHr(r), row->id);
  });
  return {200, row->data};
}

// ---- the demo school's HR rows -------------------------------------------------------------

// Once per database: the office's leave requests join the desk's rows, every employee on the
// roll gets a payslip of the current month (pending) and a few loans are on the books.
void seedHr(Db &db) {
  QSqlQuery q = db.run(u"SELECT id FROM schools WHERE slug = 'kavreldemo'"_s);
  if (!q.next()) return;
  const QString schoolHr = q.value(0).toString();
  if (!deskRows(db, schoolHr, "hr_seeded").empty()) return;
  db.atomically([&] {
    const QDate today = QDate::currentDate();
    QSqlQuery leave = db.run(u"SELECT id, staff_id, staff_name, leave_type, from_date, to_date, days, "
                             u"status, reason FROM home_leave "
                             "WHERE school_id = ?"_s,
                             {schoolHr});
    // The requests move rather than being copied: each becomes a desk row under its old id, and
    // the source rows are deleted afterwards. Within the one transaction a request is never lost
    // between the two tables.
    while (leave.next())
      insertDeskRow(db, schoolHr, "staff_leave", leave.value(1).toString(),
                    Json{{"id", str(leave.value(0).toString())},
                         {"staff_id", str(leave.value(1).toString())},
                         {"staff_name", str(leave.value(2).toString())},
                         {"leave_type", str(leave.value(3).toString())},
                         {"from_date", str(leave.value(4).toString())},
                         {"to_date", str(leave.value(5).toString())},
                         {"days", leave.value(6).toLongLong()},
                         {"reason", str(leave.value(8).toString())},
                         {"status", str(leave.value(7).toString())},
                         {"decided_at", nullptr}});
    db.run(u"DELETE FROM home_leave WHERE school_id = ?"_s, {schoolHr});
    // the parents' requests name their type, length and who asked
    for (DeskRow &row : deskRows(db, schoolHr, "student_leave")) {
      const QDate from = QDate::fromString(textHr(row.data, "from_date"), Qt::ISODate),
                  to = QDate::fromString(textHr(row.data, "to_date"), Qt::ISODate);
      const QString reason = textHr(row.data, "reason");
      if (!row.data.contains("leave_type"))
        row.data["leave_type"] =
            reason.contains(u"Fever"_s) || reason.contains(u"Medical"_s) ? "sick" : "casual";
      if (!row.data.contains("days") && from.isValid() && to.isValid())
        row.data["days"] = from.daysTo(to) + 1;
      if (!row.data.contains("requested_by_name")) {
        QSqlQuery g = db.run(u"SELECT g.first_name || ' ' || COALESCE(g.last_name, '') FROM guardians g JOIN "
                             u"student_guardians sg "
                             "ON sg.guardian_id = g.id WHERE sg.student_id = ? LIMIT 1"_s,
                             {textHr(row.data, "student_id")});
        // A pupil with no guardian on record gets an explicit null, so the field is present either
        // way.
        row.data["requested_by_name"] = g.next() ? Json(str(g.value(0).toString().trimmed())) : Json(nullptr);
      }
      saveDeskRow(db, schoolHr, row.id, row.data);
    }
    // the demo parent has reported one absence of the first child already, decided by the teacher
    QSqlQuery kid = db.run(u"SELECT st.id, st.first_name || ' ' || COALESCE(st.last_name, ''), st.section_id, "
                           u"g.first_name || ' ' || COALESCE(g.last_name, '') FROM guardians g "
                           u"JOIN student_guardians sg ON sg.guardian_id = g.id JOIN students st ON st.id = sg.student_id "
                           u"WHERE g.school_id = ? AND g.email = 'parent@demo.kavrel.example' ORDER BY st.admission_no LIMIT 1"_s,
                           {schoolHr});
    if (kid.next())
      insertDeskRow(db, schoolHr, "student_leave", kid.value(2).toString(),
                    Json{{"id", str(newId())},
                         {"student_id", str(kid.value(0).toString())},
                         {"student_name", str(kid.value(1).toString().trimmed())},
                         {"section_id", str(kid.value(2).toString())},
                         {"leave_type", "sick"},
                         {"from_date", str(today.addDays(-16).toString(Qt::ISODate))},
                         {"to_date", str(today.addDays(-15).toString(Qt::ISODate))},
                         {"days", 2},
                         {"reason", "Fever and a doctor's rest advice"},
                         {"requested_by_name", str(kid.value(3).toString().trimmed())},
                         {"status", "approved"}});
    QSqlQuery staff = db.run(u"SELECT id, first_name || ' ' || COALESCE(last_name, ''), employee_no, "
                             u"designation, user_id FROM staff "
                             "WHERE school_id = ? ORDER BY employee_no"_s,
                             {schoolHr});
    const QString month = today.toString(u"yyyy-MM"_s);
    // Counts employees in order of employee number, starting at 0. It decides below who gets a
    // loan, so changing the query's order would hand the loans to other people.
    int n = 0;
    while (staff.next()) {
      const QString id = staff.value(0).toString(), name = staff.value(1).toString().trimmed();
      const QString designation = staff.value(3).toString();
      bool hasMonth = false;
      // An employee who already has a payslip for this month keeps it, and no second one is added.
      for (const DeskRow &row : deskRows(db, schoolHr, "payslip", id))
        if (textHr(row.data, "month") == month) hasMonth = true;
      // this month's, pending, at the structure the profile keeps, as the run would make it
      if (!hasMonth) {
        const Json profile = jsonColumn(db.scalar(u"SELECT profile FROM staff WHERE id = ?"_s, {id}));
        const PayInForce pay = payInForce(profile.is_object() ? profile.value("payroll", Json::object()) : Json::object(), month);
        // Simpler than slipFor: default payroll rules, no arrears and no look back at earlier
        // payslips. An employee whose profile gives no basic pay gets no payslip here.
        if (pay.basic > 0) {
          Json slip = workedSlip(pay, profile, PayrollRules{}, SlipBasis{month});
          slip["id"] = str(newId());
          slip["status"] = "pending";
          insertDeskRow(db, schoolHr, "payslip", id, slip);
        }
      }
      // the principal's own requests, so the apply form opens on a history and a balance
      if (designation == u"Principal") {
        // The dates are offsets in days from today, so the history stays recent whenever the
        // database is seeded. From -45 to -44 is 2 days, from -12 to -12 is 1, and each is shown
        // as decided two days before it begins.
        const struct {
          const char *type;
          int from, to;
          const char *status, *reason;
        } own[] = {{"casual", -45, -44, "approved", "Board meeting in Delhi"},
                   {"sick", -12, -12, "rejected", "Dental appointment"}};
        for (const auto &l : own)
          insertDeskRow(db, schoolHr, "staff_leave", id,
                        Json{{"id", str(newId())},
                             {"staff_id", str(id)},
                             {"staff_name", str(name)},
                             {"leave_type", l.type},
                             {"from_date", str(today.addDays(l.from).toString(Qt::ISODate))},
                             {"to_date", str(today.addDays(l.to).toString(Qt::ISODate))},
                             {"days", l.to - l.from + 1},
                             {"reason", l.reason},
                             {"status", l.status},
                             {"decided_at", str(today.addDays(l.from - 2).toString(Qt::ISODate))}});
      }
      // The seventh, twelfth and eighteenth employees get a loan; a shorter staff list simply gets
      // fewer. The instalments come to 5000 (50000 over 10), 2000 (24000 over 12) and 3000 (15000
      // over 5).
      if (n == 6 || n == 11 || n == 17) {
        const qint64 amount = n == 6 ? 50000 : n == 11 ? 24000 : 15000;
        const int installments = n == 6 ? 10 : n == 11 ? 12 : 5;
        // The id is kept in a variable because the ledger posting below has to name the same loan
        // as the row.
        const QString loanId = newId();
        insertDeskRow(db, schoolHr, "staff_loan", id,
                      Json{{"id", str(loanId)},
                           {"staff_id", str(id)},
                           {"staff_name", str(name)},
                           {"employee_no", str(staff.value(2).toString())},
                           {"amount", amount},
                           {"installments", installments},
                           {"monthly_emi", qint64(std::llround(double(amount) / installments))},
                           {"reason", n == 6    ? "Medical treatment"
                                      : n == 11 ? "Two-wheeler"
                                                : "Child's admission"},
                           {"status", n == 17 ? "approved" : "pending"},
                           {"requested_at", str(today.addDays(-3 - n).toString(Qt::ISODate))},
                           {"approved_at",
                            n == 17 ? Json(str(today.addDays(-2).toString(Qt::ISODate))) : Json(nullptr)}});
        // the approved one was lent out of the salary account, as approving it books it
        if (n == 17) ledger::postStaffLoan(db, schoolHr, loanId);
      }
      ++n;
    }
    // the salary heads and two templates built from them, unless the school keeps its own
    if (!db.scalar(
               u"SELECT 1 FROM records WHERE school_id = ? AND kind IN ('hr-salary-head', 'hr-salary-structure')"_s,
               {schoolHr})
             .isValid()) {
      const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
      // Shares one timestamp between the created and updated columns and across all the records
      // written here.
      const auto record = [&](const char *kind, const Json &data) {
        db.run(
            u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
            {newId(), schoolHr, QString::fromLatin1(kind), jsonText(data), now, now});
      };
      const struct {
        const char *name, *code, *type;
      } heads[] = {{"BASIC SALARY", "001", "Earning"},       {"HOUSE RENT ALLOWANCE", "002", "Earning"},
                   {"DEARNESS ALLOWANCE", "003", "Earning"}, {"TRAVEL ALLOWANCE", "004", "Earning"},
                   {"PROVIDENT FUND", "005", "Deduction"},   {"PROFESSIONAL TAX", "006", "Deduction"}};
      for (const auto &h : heads)
        record("hr-salary-head",
               Json{{"name", h.name}, {"code", h.code}, {"type", h.type}, {"enabled", true}});
      const QString date = today.toString(u"dd MMM, yyyy"_s);
      // A head is referred to by a label made of its name, code and type, as in "BASIC SALARY
      // [001] (Earning)". The same label stands in the list and as the key of its amount, so a
      // change to a head above has to be repeated in both places in both templates.
      record("hr-salary-structure",
             Json{{"name", "Teaching staff"},
                  {"heads",
                   Json::array({"BASIC SALARY [001] (Earning)", "HOUSE RENT ALLOWANCE [002] (Earning)",
                                "DEARNESS ALLOWANCE [003] (Earning)", "TRAVEL ALLOWANCE [004] (Earning)",
                                "PROVIDENT FUND [005] (Deduction)", "PROFESSIONAL TAX [006] (Deduction)"})},
                  {"amounts",
                   {{"BASIC SALARY [001] (Earning)", {{"mode", "amount"}, {"value", 32000}}},
                    {"HOUSE RENT ALLOWANCE [002] (Earning)", {{"mode", "percent"}, {"value", 20}}},
                    {"DEARNESS ALLOWANCE [003] (Earning)", {{"mode", "percent"}, {"value", 12}}},
                    {"TRAVEL ALLOWANCE [004] (Earning)", {{"mode", "amount"}, {"value", 1600}}},
                    {"PROVIDENT FUND [005] (Deduction)", {{"mode", "percent"}, {"value", 12}}},
                    {"PROFESSIONAL TAX [006] (Deduction)", {{"mode", "amount"}, {"value", 200}}}}},
                  {"date", str(date)},
                  {"enabled", true}});
      record(
          "hr-salary-structure",
          Json{{"name", "Support staff"},
               {"heads", Json::array({"BASIC SALARY [001] (Earning)", "HOUSE RENT ALLOWANCE [002] (Earning)",
                                      "PROFESSIONAL TAX [006] (Deduction)"})},
               {"amounts",
                {{"BASIC SALARY [001] (Earning)", {{"mode", "amount"}, {"value", 18000}}},
                 {"HOUSE RENT ALLOWANCE [002] (Earning)", {{"mode", "percent"}, {"value", 10}}},
                 {"PROFESSIONAL TAX [006] (Deduction)", {{"mode", "amount"}, {"value", 200}}}}},
               {"date", str(date)},
               {"enabled", true}});
    }
    // The marker that the check at the top looks for. It belongs to no employee, so its owner is
    // empty.
    insertDeskRow(db, schoolHr, "hr_seeded", QString(), Json{{"id", str(newId())}});
  });
}

} // namespace

// Seeds the demo rows before any route is added, so the first request already finds them.
void addHrRoutes(Router &router, Service &s) {
  seedHr(s.db);
  // Binds a handler to its path. The function pointer is copied, but the service is captured by
  // reference, so it has to outlive the router. The {} in a path is what the handlers read as
  // params[0].
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule,
               [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/erp/hr/payroll/payslips", monthSlips, office("employee", "/hr"));
  on("POST", "/api/erp/hr/payroll/runs", runPayroll, office("employee", "/hr"));
  on("POST", "/api/erp/hr/payroll/payslips/pay", payMonth, office("employee", "/hr"));
  on("PATCH", "/api/erp/hr/payroll/payslips/{}/pay", paySlip, office("employee", "/hr"));
  on("DELETE", "/api/erp/hr/payroll/payslips/{}", deleteSlip, office("employee", "/hr"));
  on("GET", "/api/erp/hr/leave", leaveList, office("employee", "/hr"));
  // the principal's "Add Leave" records leave on behalf of a member of staff, as the HR office decides it
  on("POST", "/api/erp/hr/leave", addStaffLeave, office("employee", "/hr"));
  on("GET", "/api/erp/hr/summary", hrSummary, office("employee", "/hr"));
  on("PATCH", "/api/erp/hr/leave/{}", decideLeave, office("employee", "/hr"));
  on("DELETE", "/api/erp/hr/leave/{}", deleteLeave, office("employee", "/hr"));
  // The one route here under the plain school rule and not the office's, because class teachers
  // use it too. That is why the handler itself checks that the caller is staff; removing that
  // check would open the decision to others in the school.
  on("PATCH", "/api/erp/student-leave/{}", decideStudentLeave);
  on("GET", "/api/erp/hr/loans", loans, office("employee", "/hr"));
  on("POST", "/api/erp/hr/loans", createLoan, office("employee", "/hr"));
  on("PATCH", "/api/erp/hr/loans/{}", updateLoan, office("employee", "/hr"));
}

} // namespace kavrel::standin
