// The demo school's budgets and capital expenditure: last year's approved plan, this year's
// plan approved in April, and a year of proposals in every state. No draws: the figures
// follow the books seeded before.
#include "finance_ledger/ledger_plan_store.h"
#include "service/seed_parts.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// A head's plan for the year: what the books show so far, a steady month for the rest,
// rounded to hundreds of rupees and nudged a little by the head's code.
MonthPaise planFromBooks(const MonthPaise &actual, int elapsed, int nudgePercent) {
  qint64 sofar = 0;
  for (int i = 0; i < elapsed; ++i) sofar += actual[i];
  const qint64 steady = elapsed > 0 ? sofar / elapsed : 0;
  MonthPaise plan{};
  for (int i = 0; i < 12; ++i) {
    const qint64 base = i < elapsed && actual[i] > 0 ? actual[i] : steady;
    const double nudged = double(base) * (100.0 + nudgePercent) / 100.0;
    plan[i] = std::max<qint64>(0, std::llround(nudged / 10000.0) * 10000);
  }
  return plan;
}

struct Proposal {
  const char *title, *category, *department, *priority;
  qint64 estimate; // rupees
  int month;       // months after April; -1 for none
  const char *funding, *justification, *status, *note, *vendor;
  qint64 actual; // rupees; -1 for none
  int completedDay; // days after the planned month's first day
};

const Proposal proposals[] = {
    {"Smart boards for classes 6 to 10", "it", "Academics", "high", 450000, 2, "own_funds",
     "Ten classrooms still teach from chalk boards; the boards let teachers use the content library in class.", "completed",
     "Approved in the April meeting", "EduTech Systems", 462000, 24},
    {"Chemistry lab fume hoods", "lab", "Science", "high", 280000, 4, "grant",
     "Needed for the board practicals; the inspection asked for them.", "ordered", "From the state science grant", "LabServe India", -1, 0},
    {"Library reading tables and chairs", "library", "Library", "medium", 120000, 7, "own_funds",
     "Seating for forty readers in the new reading room.", "completed", nullptr, "Woodcraft Furnishers", 108500, 12},
    {"School bus (32 seater)", "vehicle", "Transport", "medium", 2400000, 9, "loan",
     "Route 4 has grown past one bus; students stand on the way.", "approved", "Bank loan sanctioned", nullptr, -1, 0},
    {"Staff room furniture", "furniture", "Administration", "low", 65000, 8, "own_funds", nullptr, "approved", nullptr, nullptr, -1, 0},
    {"Basketball court resurfacing", "sports", "Sports", "low", 175000, 10, "donation",
     "The surface has cracked; the alumni association offered to pay.", "proposed", nullptr, nullptr, -1, 0},
    {"Computer lab: 30 desktops", "it", "Computer Science", "high", 1050000, 11, "fee_reserve",
     "The lab's machines are eight years old and cannot run the new curriculum's software.", "proposed", nullptr, nullptr, -1, 0},
    {"New classroom block, first floor", "building", "Administration", "high", 3800000, 11, "loan",
     "Admissions for next year need four more classrooms.", "deferred", "Wait for the municipal approval", nullptr, -1, 0},
    {"CCTV upgrade", "equipment", "Administration", "medium", 95000, 5, "own_funds", nullptr, "rejected",
     "Covered by the annual maintenance contract", nullptr, -1, 0},
};

QVariant textOrNone(const char *t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(QMetaType::fromType<QString>()); }

void seedProposals(School &s, const QDate &fy, const QDate &today) {
  const QString created = QDateTime(fy.addDays(5), QTime(10, 0), QTimeZone::utc()).toString(Qt::ISODateWithMs);
  QList<QVariantList> rows;
  for (const Proposal &p : proposals) {
    const QDate month = fy.addMonths(std::max(0, p.month));
    // early in the year a proposal planned for later was completed ahead of its month, not in days to come
    const QVariant done = p.actual >= 0 ? QVariant(std::min(month.addDays(p.completedDay), today).toString(Qt::ISODate))
                                        : QVariant(QMetaType::fromType<QString>());
    rows << QVariantList{newId(), s.id, fy.toString(Qt::ISODate), QString::fromUtf8(p.title), QString::fromLatin1(p.category),
                         textOrNone(p.department), QString::fromLatin1(p.priority), p.estimate * 100,
                         p.month >= 0 ? QVariant(month.toString(u"yyyy-MM"_s)) : QVariant(QMetaType::fromType<QString>()),
                         QString::fromLatin1(p.funding), textOrNone(p.justification), QString::fromLatin1(p.status), textOrNone(p.note),
                         textOrNone(p.vendor), p.actual >= 0 ? QVariant(p.actual * 100) : QVariant(QMetaType::fromType<qint64>()), done,
                         created};
  }
  s.db.runMany(u"INSERT INTO ledger_capex (id, school_id, fy_start, title, category, department, priority, est_cost, planned_month, "
               "funding, justification, status, decision_note, vendor, actual_cost, completed_on, created_at) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
               rows);
}

qint64 total(const MonthPaise &m) {
  qint64 t = 0;
  for (qint64 v : m) t += v;
  return t;
}

void seedBudgets(School &s, const QDate &fy, const QDate &today) {
  const QHash<QString, MonthPaise> actuals = monthlyActuals(s.db, s.id, fy);
  const int elapsed = fyElapsed(fy, today);
  const QList<PlanHead> heads = planHeads(s.db, s.id);
  // the smallest expense head stays out of the plan, so the report has a head "not in the budget"
  QString leftOut;
  qint64 smallest = 0;
  for (const PlanHead &h : heads)
    if (h.type == u"expense"_s && actuals.contains(h.id) && total(actuals[h.id]) > 0 && (leftOut.isEmpty() || total(actuals[h.id]) < smallest)) {
      leftOut = h.id;
      smallest = total(actuals[h.id]);
    }
  QList<StoredBudget::Line> lines, lastYear;
  bool unspent = false;
  for (const PlanHead &h : heads) {
    if (!h.active || h.id == leftOut) continue;
    StoredBudget::Line line;
    line.accountId = h.id;
    if (actuals.contains(h.id)) {
      const int nudge = int(h.code.right(1).toInt() % 5) * 2 - 4; // -4 % … +4 %
      line.months = planFromBooks(actuals[h.id], elapsed, nudge);
      if (h.type == u"income"_s && nudge > 0) line.note = u"Fee revision of April"_s;
    } else if (h.type == u"expense"_s && !unspent) {
      // a head planned for the year's second half that the books have not reached yet
      unspent = true;
      for (int i = 6; i < 12; ++i) line.months[i] = 25000 * 100;
      line.note = u"From October"_s;
    } else {
      continue;
    }
    if (total(line.months) == 0) continue;
    lines << line;
    StoredBudget::Line before = line;
    for (qint64 &m : before.months) m = std::llround(double(m) / 1.08 / 10000.0) * 10000;
    before.note.clear();
    lastYear << before;
  }
  if (lines.isEmpty()) return;
  const auto approve = [&](const QString &id, const QDate &on) {
    s.db.run(u"UPDATE ledger_budgets SET status = 'approved', approved_at = ? WHERE id = ?"_s,
             {QDateTime(on, QTime(11, 30), QTimeZone::utc()).toString(Qt::ISODateWithMs), id});
  };
  approve(storeBudgetPlan(s.db, s.id, fy.addYears(-1), u"Fees unchanged; one new bus route"_s, lastYear), fy.addYears(-1).addDays(12));
  approve(storeBudgetPlan(s.db, s.id, fy, u"8% fee rise from April; two new teachers from June"_s, lines), fy.addDays(9));
}

} // namespace

void seedLedgerPlan(School &s, const QDate &today) {
  ensureLedgerPlanTables(s.db);
  const QDate fy = fyStartContaining(today);
  seedBudgets(s, fy, today);
  seedProposals(s, fy, today);
}

} // namespace kavrel::standin::seeding
