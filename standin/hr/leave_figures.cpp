/*
 * Turns a school's leave settings and an employee's stored requests into balances, a month's paid
 * and unpaid leave days, and the days lost from pay. A caller loads the settings once with
 * leaveSettings and hands them to the other functions for each employee. monthLop builds on
 * monthLeave: the set of covered dates it returns keeps an absence mark on a leave day from being
 * counted a second time. The code here only reads from the database.
 */
#include "hr/leave_figures.h"

#include "records/desk_rows.h"
#include "service/routes.h"

#include <QDate>
#include <QSqlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

std::optional<Json> settingReply(Db &db, const QString &school, const QString &key) {
  const QVariant v = db.scalar(u"SELECT value FROM settings WHERE school_id = ? AND key = ?"_s, {school, key});
  if (!v.isValid()) return std::nullopt;
  return Json{{"value", jsonColumn(v)}};
}

// Returns requests of every status, so a caller that needs only approved ones has to filter them
// itself, as monthLeave does.
std::vector<Json> requestsOf(Db &db, const QString &school, const QString &staffId) {
  std::vector<Json> out;
  for (DeskRow &row : deskRows(db, school, "staff_leave", staffId)) out.push_back(std::move(row.data));
  return out;
}

} // namespace

LeaveSettings leaveSettings(Db &db, const QString &school) {
  return {hr::leaveTypeDefs(settingReply(db, school, u"leave_types"_s)), settingReply(db, school, u"leave_allotments"_s)};
}

LeaveStanding leaveStanding(Db &db, const QString &school, const LeaveSettings &settings, const QString &staffId) {
  LeaveStanding out;
  for (const hr::LeaveBalanceRow &row :
       hr::leaveBalance(settings.types, hr::allotmentOf(settings.allotments, staffId), requestsOf(db, school, staffId))) {
    out.allotted += row.assigned.value;
    out.left += row.balance().value;
  }
  return out;
}

MonthLeave monthLeave(Db &db, const QString &school, const LeaveSettings &settings, const QString &staffId, const QString &month) {
  const QDate first = QDate::fromString(month + u"-01"_s, Qt::ISODate);
  MonthLeave out;
  // A month text that doesn't form a date gives zero days and an empty covered set, not an error.
  if (!first.isValid()) return out;
  // Stepping to the next month and back one day finds the month's end whatever its length: 2024-02
  // gives 2024-02-29.
  const QDate last = first.addMonths(1).addDays(-1);
  for (const Json &row : requestsOf(db, school, staffId)) {
    if (valueText(row.value("status", Json())) != u"approved") continue;
    const QString code = valueText(row.value("leave_type", Json()));
    // a type is paid unless it says otherwise; the built-in unpaid leave is never paid, whatever its entry says
    bool paid = code != u"unpaid";
    // A code that matches no type in the settings stays paid, unless it is the unpaid code itself.
    for (const hr::LeaveTypeDef &t : settings.types)
      if (t.code == code) paid = paid && t.paid;
    const QDate from = QDate::fromString(valueText(row.value("from_date", Json())).left(10), Qt::ISODate);
    const QDate to = QDate::fromString(valueText(row.value("to_date", Json())).left(10), Qt::ISODate);
    forEachDayWithin(from, to, first, last, [&](const QDate &d) {
      // a day two requests cover is one day
      const QString day = d.toString(Qt::ISODate);
      // The first request to reach a date decides whether it is paid, so where a paid and an
      // unpaid request overlap, row order settles it.
      if (out.covered.contains(day)) return;
      out.covered.insert(day);
      (paid ? out.paid : out.unpaid) += 1;
    });
  }
  return out;
}

MonthLop monthLop(Db &db, const QString &school, const LeaveSettings &settings, const QString &staffId, const QString &month) {
  const MonthLeave taken = monthLeave(db, school, settings, staffId, month);
  MonthLop out{0, taken.paid, taken.unpaid};
  // DISTINCT makes repeated absent marks with the same date text count once, and the pattern
  // selects the month by its prefix, such as 2024-02-%.
  QSqlQuery q = db.run(u"SELECT DISTINCT date FROM attendance WHERE school_id = ? AND person_type = 'staff' AND person_id = ? "
                       "AND status = 'absent' AND date LIKE ?"_s,
                       {school, staffId, QString(month + u"-%"_s)});
  // With absences on the 5th, 6th and 7th and approved unpaid leave on the 6th, absent is 2 and
  // unpaidLeave 1, so lop() is 3.
  while (q.next())
    if (!taken.covered.contains(q.value(0).toString().left(10))) ++out.absent;
  return out;
}

} // namespace kavrel::standin
