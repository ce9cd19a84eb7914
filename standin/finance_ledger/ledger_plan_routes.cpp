// The school's yearly budget with its monthly plan (/api/erp/budget) and the capital
// expenditure proposals (/api/erp/capex). Every figure of the budget report is worked out
// here: the actual amounts come from the ledger's entries.
#include "fees/fee_store.h"
#include "finance_ledger/ledger_plan_store.h"
#include "service/list_query.h"
#include "service/routes.h"

#include <QDateTime>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Fixed width and always UTC, so sorting these texts sorts them by time; capexList orders by
// created_at this way.
QString stamp() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }
QVariant noText() { return QVariant(QMetaType::fromType<QString>()); }
QVariant textOrNone(const QString &t) { return t.isEmpty() ? noText() : QVariant(t); }

// Only the principal decides on budgets and proposals.
void requirePrincipal(const Claims &who, const QString &what) {
  // Handlers carry on after this call as if the role were right, so fail must not return.
  // budgetJson and readProposal rely on the same when they read a row after their check.
  if (who.role != u"principal"_s) fail(403, u"Only the principal may "_s + what + u"."_s);
}

// The year named by "fy" (the current one when absent); 422 for anything but a year's first day.
QDate yearOf(const Request &r) {
  const auto fy = r.arg(u"fy"_s);
  if (!fy || fy->isEmpty()) return fyStartContaining(QDate::currentDate());
  const auto start = fyStartOf(*fy);
  if (!start) invalid(422, u"fy must be the first day of a financial year, like 2026-04-01."_s, u"invalid_field"_s, Json{{"field", "fy"}});
  return *start;
}

QDate yearIn(const Json &body) {
  const auto start = fyStartOf(requiredText(body, "fy_start"));
  if (!start)
    invalid(422, u"fy_start must be the first day of a financial year, like 2026-04-01."_s, u"invalid_field"_s, Json{{"field", "fy_start"}});
  return *start;
}

// Rounding is needed: 19.99 * 100.0 comes out as 1998.9999999999998 in a double, and a plain cast
// would give 1998 paise where 1999 are meant.
qint64 paiseOf(double rupees) { return std::llround(rupees * 100.0); }
// Whether an amount is whole paise (at most two decimals).
bool inPaise(double rupees) { return std::fabs(rupees * 100.0 - std::round(rupees * 100.0)) < 1e-6; }

// An amount of the body in paise: a number or numeric text, at least 0; nothing when absent.
std::optional<qint64> amountIn(const Json &body, const char *key, bool positive) {
  const auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  const auto v = valueNumber(*it);
  // The ceiling of 1e12 rupees is 1e14 paise, far inside qint64 and still exact in a double.
  // isfinite keeps out NaN, which would slip past the comparisons that follow it.
  if (!v || !std::isfinite(*v) || *v < 0 || (positive && *v <= 0) || *v > 1e12)
    invalid(422, QString::fromLatin1(key) + (positive ? u" must be an amount above 0."_s : u" must be an amount of 0 or more."_s),
            u"invalid_field"_s, Json{{"field", key}});
  // 10.005 rupees are 1000.5 paise, half a paisa from a whole one, and are refused before paiseOf
  // could round them.
  if (!inPaise(*v)) invalid(422, u"Amounts can have at most two decimals."_s, u"invalid_field"_s, Json{{"field", key}});
  return paiseOf(*v);
}

// ---- the budget ----

struct Figures {
  // All in paise. The first two cover the whole year, the ytd pair the months begun so far.
  // budgetReport fills the surplus by position, so the order of declaration matters.
  qint64 budget = 0, actual = 0, ytdBudget = 0, ytdActual = 0;
  Json json() const {
    return Json{{"budget", rupeesJson(budget)}, {"actual", rupeesJson(actual)}, {"ytd_budget", rupeesJson(ytdBudget)},
                {"ytd_actual", rupeesJson(ytdActual)}};
  }
};

// upTo counts months from April: 3 adds April to June, 0 gives 0. Adding whole paise keeps the
// totals exact.
qint64 sumOf(const MonthPaise &m, int upTo = 12) {
  qint64 t = 0;
  for (int i = 0; i < upTo && i < 12; ++i) t += m[i];
  return t;
}

Json monthsJson(const MonthPaise &m) {
  Json out = Json::array();
  for (qint64 v : m) out.push_back(rupeesJson(v));
  return out;
}

// Used share in tenths of a per cent, as a number; null when nothing was planned.
Json usedPct(qint64 actual, qint64 planned) {
  if (planned <= 0) return nullptr;
  // 2500 spent of 20000 planned: 2500 * 1000 / 20000 = 125 tenths, sent as 12.5.
  const double tenths = std::round(double(actual) * 1000.0 / double(planned));
  // 5000 of 20000 gives 250 tenths, a whole per cent, so it goes out as the integer 25 and not as
  // 25.0.
  if (std::fmod(tenths, 10.0) == 0) return Json(qint64(tenths / 10));
  return Json(tenths / 10.0);
}

// The school is part of the match, so another school's id ends in the same 404 as an unknown one.
// approveBudget and reopenBudget depend on this, because their updates match on the id alone.
Json budgetJson(Db &db, const QString &school, const QString &id) {
  QSqlQuery q = db.run(u"SELECT id, fy_start, status, approved_at, notes FROM ledger_budgets WHERE school_id = ? AND id = ?"_s, {school, id});
  if (!q.next()) fail(404, u"Budget not found."_s);
  return Json{{"id", str(q.value(0).toString())}, {"fy_start", str(q.value(1).toString())}, {"status", str(q.value(2).toString())},
              {"approved_at", textOrNull(q.value(3))}, {"notes", textOrNull(q.value(4))}};
}

// Approved, spent and awaiting amounts of the year's capital expenditure.
Json capexTotals(Db &db, const QString &school, const QDate &fy) {
  // A CASE without ELSE gives NULL, which SUM skips, and COALESCE turns a year without matching
  // rows into 0. A completed item counts twice: estimated at 50000 and finished for 48000, it adds
  // 50000 to approved and 48000 to spent. capexList repeats these status rules, so change both
  // together.
  QSqlQuery q = db.run(u"SELECT "
                       "COALESCE(SUM(CASE WHEN status IN ('approved', 'ordered', 'completed') THEN est_cost END), 0), "
                       "COALESCE(SUM(CASE WHEN status = 'completed' THEN actual_cost END), 0), "
                       "COALESCE(SUM(CASE WHEN status = 'proposed' THEN est_cost END), 0) "
                       "FROM ledger_capex WHERE school_id = ? AND fy_start = ?"_s,
                       {school, fy.toString(Qt::ISODate)});
  // An aggregate without GROUP BY returns exactly one row, even over no data, so next() needs no
  // test.
  q.next();
  return Json{{"approved", rupeesJson(q.value(0).toLongLong())}, {"spent", rupeesJson(q.value(1).toLongLong())},
              {"proposed", rupeesJson(q.value(2).toLongLong())}};
}

// Joins three sources by account id: the heads, the ledger's monthly amounts and the stored plan.
// Without a plan the report still goes out, with a null budget, no lines and the actual figures.
Reply budgetReport(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const QDate fy = yearOf(r);
  // A past year gives 12, so its ytd figures equal the full year's; a year not yet begun gives 0
  // and ytd figures of 0.
  const int elapsed = fyElapsed(fy, QDate::currentDate());
  const QList<PlanHead> heads = planHeads(s.db, school);
  QHash<QString, PlanHead> byId;
  for (const PlanHead &h : heads) byId.insert(h.id, h);
  const QHash<QString, MonthPaise> actuals = monthlyActuals(s.db, school, fy);
  const auto stored = storedBudget(s.db, school, fy);

  Json out = Json::object();
  out["fy_start"] = str(fy.toString(Qt::ISODate));
  out["fy_label"] = str(fyLabelOf(fy));
  out["budget"] = stored ? budgetJson(s.db, school, stored->id) : Json(nullptr);
  Json labels = Json::array();
  for (const QString &m : fyMonthLabels(fy)) labels.push_back(str(m));
  out["months"] = labels;
  out["elapsed"] = elapsed;

  Figures income, expense;
  // The written return type is needed: without "-> Figures &" the lambda would return a copy, and
  // the additions below would never reach income or expense.
  const auto totalsOf = [&](const QString &type) -> Figures & { return type == u"income"_s ? income : expense; };
  // Actual totals take in heads without a plan line too. The loop over the plan lines therefore
  // adds the budget side alone; adding actuals there would count them twice.
  for (auto it = actuals.begin(); it != actuals.end(); ++it) {
    const auto head = byId.find(it.key());
    if (head == byId.end()) continue;
    Figures &f = totalsOf(head->type);
    f.actual += sumOf(*it);
    f.ytdActual += sumOf(*it, elapsed);
  }

  Json lines = Json::array();
  QSet<QString> budgeted;
  for (const StoredBudget::Line &l : stored ? stored->lines : QList<StoredBudget::Line>{}) {
    budgeted.insert(l.accountId);
    // An account that is no longer an income or expense head yields a default PlanHead. Its line
    // is still shown, without code and name, but the test on head.type below keeps it out of the
    // totals.
    const PlanHead head = byId.value(l.accountId);
    const MonthPaise actual = actuals.value(l.accountId, MonthPaise{});
    const qint64 annual = sumOf(l.months), act = sumOf(actual);
    const qint64 ytdBudget = sumOf(l.months, elapsed), ytdActual = sumOf(actual, elapsed);
    // positive when income is ahead of plan or spending below it
    const bool isIncome = head.type == u"income"_s;
    // Income of 90000 against 100000 planned gives -10000; spending of 40000 against 50000 planned
    // gives +10000.
    const qint64 variance = isIncome ? act - annual : annual - act;
    const qint64 ytdVariance = isIncome ? ytdActual - ytdBudget : ytdBudget - ytdActual;
    if (!head.type.isEmpty()) {
      Figures &f = totalsOf(head.type);
      f.budget += annual;
      f.ytdBudget += ytdBudget;
    }
    lines.push_back(Json{{"account_id", str(l.accountId)},
                         {"code", str(head.code)},
                         {"name", str(head.name)},
                         {"acc_type", str(head.type)},
                         {"note", l.note.isEmpty() ? Json(nullptr) : Json(str(l.note))},
                         {"annual", rupeesJson(annual)},
                         {"actual", rupeesJson(act)},
                         {"used_pct", usedPct(act, annual)},
                         {"ytd_budget", rupeesJson(ytdBudget)},
                         {"ytd_actual", rupeesJson(ytdActual)},
                         {"ytd_variance", rupeesJson(ytdVariance)},
                         {"variance", rupeesJson(variance)},
                         {"months", monthsJson(l.months)},
                         {"actual_months", monthsJson(actual)}});
  }
  out["income"] = income.json();
  out["expense"] = expense.json();
  // Filled by position; a negative value means that spending exceeds income.
  Figures surplus{income.budget - expense.budget, income.actual - expense.actual, income.ytdBudget - expense.ytdBudget,
                  income.ytdActual - expense.ytdActual};
  out["surplus"] = surplus.json();
  out["capex"] = capexTotals(s.db, school, fy);
  out["lines"] = lines;

  Json unbudgeted = Json::array(), accounts = Json::array();
  for (const PlanHead &h : heads) {
    const auto a = actuals.find(h.id);
    // A head whose entries cancel out over the year, such as 500 posted and 500 reversed, sums to
    // 0 and is left out; a negative sum is listed.
    if (a != actuals.end() && !budgeted.contains(h.id) && sumOf(*a) != 0)
      unbudgeted.push_back(Json{{"name", str(h.name)}, {"code", str(h.code)}, {"acc_type", str(h.type)}, {"actual", rupeesJson(sumOf(*a))}});
    if (h.active) accounts.push_back(Json{{"account_id", str(h.id)}, {"code", str(h.code)}, {"name", str(h.name)}, {"acc_type", str(h.type)}});
  }
  out["unbudgeted"] = unbudgeted;
  out["accounts"] = accounts;
  return {200, out};
}

// Replaces the year's whole plan with the one in the body. The checks all come before
// storeBudgetPlan, so a refused request leaves the stored plan as it was.
Reply saveBudget(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QDate fy = yearIn(body);
  const auto stored = storedBudget(s.db, school, fy);
  if (stored && stored->status == u"approved"_s) fail(409, u"This budget is approved. Reopen it to change it."_s);
  std::optional<QString> notes = optionalText(body, "notes");
  if (notes) {
    *notes = notes->trimmed();
    if (notes->size() > 2000) invalid(422, u"Notes can be at most 2000 characters."_s, u"invalid_field"_s, Json{{"field", "notes"}});
    // storeBudgetPlan writes nullopt as NULL, so a save with blank notes, or with none, erases the
    // notes stored before.
    if (notes->isEmpty()) notes.reset();
  }
  const auto lines = body.find("lines");
  // An empty list is accepted and empties the plan; approveBudget then refuses such a budget.
  if (lines == body.end() || !lines->is_array()) invalid(422, u"lines must be a list."_s, u"invalid_field"_s, Json{{"field", "lines"}});
  QHash<QString, PlanHead> byId;
  for (const PlanHead &h : planHeads(s.db, school)) byId.insert(h.id, h);
  QList<StoredBudget::Line> plan;
  QSet<QString> seen;
  for (const Json &l : *lines) {
    if (!l.is_object()) invalid(422, u"Each line must be an object."_s, u"invalid_field"_s, Json{{"field", "lines"}});
    StoredBudget::Line line;
    line.accountId = valueText(l.value("account_id", Json()));
    if (!byId.contains(line.accountId))
      invalid(422, u"A line names a head that is not an income or expense account of the school."_s, u"invalid_field"_s,
              Json{{"field", "account_id"}});
    // A head named twice would show its full actual amounts on two report lines, each compared
    // with just a part of its plan.
    if (seen.contains(line.accountId))
      invalid(422, byId[line.accountId].name + u" appears twice in the plan."_s, u"duplicate"_s, Json{{"field", "account_id"}});
    seen.insert(line.accountId);
    const auto months = l.find("months");
    // The upper limit also protects the write to line.months[i] below, which has twelve places. A
    // shorter list passes and fills the months from April on.
    if (months == l.end() || !months->is_array() || months->size() > 12)
      invalid(422, u"Each line needs its twelve monthly amounts."_s, u"invalid_field"_s, Json{{"field", "months"}});
    for (size_t i = 0; i < months->size(); ++i) {
      const auto v = valueNumber((*months)[i]);
      if (!v || !std::isfinite(*v) || *v < 0 || *v > 1e12)
        invalid(422, u"Monthly amounts must be numbers of 0 or more."_s, u"invalid_field"_s, Json{{"field", "months"}});
      if (!inPaise(*v)) invalid(422, u"Monthly amounts can have at most two decimals."_s, u"invalid_field"_s, Json{{"field", "months"}});
      line.months[i] = paiseOf(*v);
    }
    const auto note = l.find("note");
    // A note that is not text is dropped and a long one is cut at 500 characters, while overlong
    // budget notes are refused.
    if (note != l.end() && note->is_string()) line.note = qstr(note->get<std::string>()).trimmed().left(500);
    plan << line;
  }
  // The transaction spans deleting the old lines and inserting the new ones, so a failure in
  // between cannot leave the budget without its plan.
  const QString id = s.db.atomically([&] { return storeBudgetPlan(s.db, school, fy, notes, plan); });
  Json out = budgetJson(s.db, school, id);
  // Here "lines" is the number of stored lines; in budgetReport the same key holds the list
  // itself.
  out["lines"] = qint64(plan.size());
  return {200, out};
}

Reply approveBudget(Service &s, const Request &r) {
  requirePrincipal(r.who(), u"approve the budget"_s);
  const QString school = *r.who().schoolId;
  Json budget = budgetJson(s.db, school, r.params[0]);
  if (budget["status"] == "approved") fail(409, u"This budget is already approved."_s);
  // scalar gives an invalid QVariant when no row matches. One line is enough, even one of twelve
  // zeros.
  if (!s.db.scalar(u"SELECT 1 FROM ledger_budget_lines WHERE budget_id = ?"_s, {r.params[0]}).isValid())
    fail(409, u"Add at least one head to the plan before approving it."_s);
  s.db.run(u"UPDATE ledger_budgets SET status = 'approved', approved_at = ?, updated_at = ? WHERE id = ?"_s, {stamp(), stamp(), r.params[0]});
  return {200, budgetJson(s.db, school, r.params[0])};
}

Reply reopenBudget(Service &s, const Request &r) {
  requirePrincipal(r.who(), u"reopen the budget"_s);
  const QString school = *r.who().schoolId;
  const QString reason = optionalText(requiredObject(r.body), "reason").value_or(QString()).trimmed();
  if (reason.size() < 3 || reason.size() > 300)
    invalid(422, u"Give a reason of 3 to 300 characters."_s, u"invalid_field"_s, Json{{"field", "reason"}});
  Json budget = budgetJson(s.db, school, r.params[0]);
  if (budget["status"] != "approved") fail(409, u"Only an approved budget can be reopened."_s);
  // Back in draft, the budget can be saved again; its plan lines are untouched. The reason is
  // stored but is not part of the reply.
  s.db.run(u"UPDATE ledger_budgets SET status = 'draft', approved_at = NULL, reopen_reason = ?, updated_at = ? WHERE id = ?"_s,
           {reason, stamp(), r.params[0]});
  return {200, budgetJson(s.db, school, r.params[0])};
}

// The previous year's actual figures or budget of each head, raised by a percentage and
// rounded to whole rupees.
Reply suggestBudget(Service &s, const Request &r) {
  // Nothing is stored here: the amounts count only once they come back through saveBudget.
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  // "fy" names the year being planned: 2026-04-01 reads the figures of the year from 2025-04-01.
  const QDate last = yearOf(r).addYears(-1);
  const QString basis = r.arg(u"basis"_s).value_or(u"actuals"_s);
  if (basis != u"actuals"_s && basis != u"budget"_s)
    invalid(422, u"basis must be actuals or budget."_s, u"invalid_field"_s, Json{{"field", "basis"}});
  bool ok = true;
  const QString upliftText = r.arg(u"uplift_pct"_s).value_or(u"0"_s);
  const double uplift = upliftText.isEmpty() ? 0 : upliftText.toDouble(&ok);
  if (!ok || !std::isfinite(uplift) || uplift < -100 || uplift > 1000)
    invalid(422, u"uplift_pct must be a percentage from -100 to 1000."_s, u"invalid_field"_s, Json{{"field", "uplift_pct"}});
  const double factor = 1.0 + uplift / 100.0;
  QList<std::pair<QString, MonthPaise>> from;
  const QList<PlanHead> heads = planHeads(s.db, school);
  if (basis == u"actuals"_s) {
    const auto actuals = monthlyActuals(s.db, school, last);
    for (const PlanHead &h : heads)
      if (h.active && actuals.contains(h.id) && sumOf(actuals[h.id]) > 0) from.append({h.id, actuals[h.id]});
  } else if (const auto b = storedBudget(s.db, school, last)) {
    // This basis takes the lines as stored, from a draft as well as an approved budget, and does
    // not leave out inactive heads.
    for (const auto &l : b->lines) from.append({l.accountId, l.months});
  }
  Json out = Json::array();
  for (const auto &[id, months] : from) {
    Json m = Json::array();
    // Dividing by 100 gives the rupees that saveBudget expects: 1234567 paise raised by 10 per
    // cent are 13580.237 rupees, suggested as 13580. A month can be negative in the ledger, for
    // instance after refunds; it becomes 0 because saveBudget refuses negative amounts.
    for (qint64 paise : months) m.push_back(std::max<qint64>(0, std::llround(double(paise) * factor / 100.0)));
    out.push_back(Json{{"account_id", str(id)}, {"months", m}});
  }
  return {200, out};
}

// ---- capital expenditure ----

const QStringList categories{u"building"_s, u"furniture"_s, u"it"_s, u"lab"_s, u"vehicle"_s, u"sports"_s, u"library"_s, u"equipment"_s, u"other"_s};
const QStringList fundings{u"own_funds"_s, u"loan"_s, u"grant"_s, u"donation"_s, u"fee_reserve"_s};
const QStringList priorities{u"high"_s, u"medium"_s, u"low"_s};

// proposalJson reads these columns by number, from 0 for id to 15 for created_at. Add a new column
// at the end, or renumber there as well.
const QString capexSelect =
    u"SELECT id, fy_start, title, category, department, priority, est_cost, planned_month, funding, justification, status, "
    "decision_note, vendor, actual_cost, completed_on, created_at FROM ledger_capex "_s;

Json proposalJson(QSqlQuery &q) {
  Json p = Json::object();
  p["id"] = str(q.value(0).toString());
  p["fy_start"] = str(q.value(1).toString());
  p["title"] = str(q.value(2).toString());
  p["category"] = str(q.value(3).toString());
  p["department"] = textOrNull(q.value(4));
  p["priority"] = str(q.value(5).toString());
  p["est_cost"] = rupeesJson(q.value(6).toLongLong());
  p["planned_month"] = textOrNull(q.value(7));
  p["funding"] = str(q.value(8).toString());
  p["justification"] = textOrNull(q.value(9));
  p["status"] = str(q.value(10).toString());
  p["decision_note"] = textOrNull(q.value(11));
  p["vendor"] = textOrNull(q.value(12));
  // Both keys are missing, not null, until a cost is stored. An estimate of 50000 and a cost of
  // 52500 give an over_by of 2500; a cheaper item gives a negative one.
  if (!q.value(13).isNull()) {
    p["actual_cost"] = rupeesJson(q.value(13).toLongLong());
    p["over_by"] = rupeesJson(q.value(13).toLongLong() - q.value(6).toLongLong());
  }
  p["completed_on"] = textOrNull(q.value(14));
  p["created_at"] = str(q.value(15).toString());
  return p;
}

Json readProposal(Db &db, const QString &school, const QString &id) {
  QSqlQuery q = db.run(capexSelect + u"WHERE school_id = ? AND id = ?"_s, {school, id});
  if (!q.next()) fail(404, u"Proposal not found."_s);
  return proposalJson(q);
}

Reply capexList(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const QDate fy = yearOf(r);
  const QString year = fy.toString(Qt::ISODate);
  // Months are stored as yyyy-MM, so text order is time order: 2026-07, 2026-11, then the items
  // without a month, which sort as '9999'. created_at and rowid settle ties.
  QSqlQuery q = s.db.run(capexSelect + u"WHERE school_id = ? AND fy_start = ? ORDER BY COALESCE(planned_month, '9999'), created_at, rowid"_s,
                         {school, year});
  Json items = Json::array();
  while (q.next()) items.push_back(proposalJson(q));
  // With one item approved at 100 and another estimated at 200 and completed for 180, approved is
  // 300, committed 100 and spent 180.
  QSqlQuery t = s.db.run(u"SELECT "
                         "COALESCE(SUM(CASE WHEN status = 'proposed' THEN est_cost END), 0), "
                         "COALESCE(SUM(CASE WHEN status IN ('approved', 'ordered', 'completed') THEN est_cost END), 0), "
                         "COALESCE(SUM(CASE WHEN status IN ('approved', 'ordered') THEN est_cost END), 0), "
                         "COALESCE(SUM(CASE WHEN status = 'completed' THEN actual_cost END), 0) "
                         "FROM ledger_capex WHERE school_id = ? AND fy_start = ?"_s,
                         {school, year});
  t.next();
  // what was spent on completed items, what is set aside for the others
  QSqlQuery c = s.db.run(u"SELECT category, SUM(CASE WHEN status = 'completed' THEN COALESCE(actual_cost, est_cost) ELSE est_cost END) AS amount "
                         "FROM ledger_capex WHERE school_id = ? AND fy_start = ? AND status IN ('approved', 'ordered', 'completed') "
                         "GROUP BY category HAVING amount > 0 ORDER BY amount DESC, category"_s,
                         {school, year});
  Json byCategory = Json::array();
  while (c.next()) byCategory.push_back(Json{{"category", str(c.value(0).toString())}, {"amount", rupeesJson(c.value(1).toLongLong())}});
  Json out = Json::object();
  out["items"] = items;
  out["summary"] = Json{{"proposed", rupeesJson(t.value(0).toLongLong())}, {"approved", rupeesJson(t.value(1).toLongLong())},
                        {"committed", rupeesJson(t.value(2).toLongLong())}, {"spent", rupeesJson(t.value(3).toLongLong())}};
  out["by_category"] = byCategory;
  out["fy_start"] = str(year);
  out["fy_label"] = str(fyLabelOf(fy));
  return {200, out};
}

// The proposal's fields as the form sends them, checked.
struct ProposalFields {
  QDate fy;
  QString title, category, priority, funding;
  std::optional<QString> department, justification, month;
  qint64 estimate = 0;
};

// `words` names the field in the refusal.
std::optional<QString> trimmedOrNone(const Json &body, const char *key, int longest, const QString &words) {
  // Blank text and an absent field give the same result, so in updateProposal either one clears
  // the stored value.
  auto v = optionalText(body, key);
  if (!v) return std::nullopt;
  *v = v->trimmed();
  if (v->size() > longest)
    invalid(422, words + u" can be at most "_s + QString::number(longest) + u" characters."_s, u"invalid_field"_s,
            Json{{"field", key}});
  if (v->isEmpty()) return std::nullopt;
  return v;
}

QString oneOf(const Json &body, const char *key, const QStringList &allowed) {
  const QString v = requiredText(body, key);
  if (!allowed.contains(v))
    invalid(422, QString::fromLatin1(key) + u" must be one of "_s + allowed.join(u", "_s) + u"."_s, u"invalid_field"_s, Json{{"field", key}});
  return v;
}

// createProposal and updateProposal share these checks. The first field that fails ends the
// request, and the year is read first because the planned month is tested against it.
ProposalFields proposalFields(const Json &body) {
  ProposalFields f;
  f.fy = yearIn(body);
  f.title = trimmedOrNone(body, "title", 200, u"The title"_s).value_or(QString());
  if (f.title.size() < 3) invalid(422, u"Name the item in at least 3 characters."_s, u"invalid_field"_s, Json{{"field", "title"}});
  f.category = oneOf(body, "category", categories);
  f.priority = oneOf(body, "priority", priorities);
  f.funding = oneOf(body, "funding", fundings);
  f.department = trimmedOrNone(body, "department", 80, u"The department"_s);
  f.justification = trimmedOrNone(body, "justification", 2000, u"The justification"_s);
  // amountIn checks the range; the test below it catches a cost that is absent or null.
  const auto cost = amountIn(body, "est_cost", true);
  if (!cost) invalid(422, u"est_cost must be an amount above 0."_s, u"invalid_field"_s, Json{{"field", "est_cost"}});
  f.estimate = *cost;
  if (const auto month = optionalText(body, "planned_month")) {
    // Needs a full date but allows a time behind it: of 2026-07-15T00:00 the first ten characters
    // are parsed. A bare 2026-07 is refused.
    const QDate d = QDate::fromString(month->left(10), u"yyyy-MM-dd"_s);
    // For 2026-04-01 the range ends on 2027-03-31, with both days included.
    if (!d.isValid() || d < f.fy || d > f.fy.addYears(1).addDays(-1))
      invalid(422, u"The planned month must fall within the financial year."_s, u"invalid_field"_s, Json{{"field", "planned_month"}});
    f.month = d.toString(u"yyyy-MM"_s);
  }
  return f;
}

// Nine values in the order in which both the INSERT and the UPDATE name their columns. Each
// statement appends its own values behind them, which is why id and school_id follow justification
// in the INSERT.
QVariantList fieldBinds(const ProposalFields &f) {
  return {f.fy.toString(Qt::ISODate), f.title, f.category, nullable(f.department), f.priority, f.estimate, nullable(f.month), f.funding,
          nullable(f.justification)};
}

Reply createProposal(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const ProposalFields f = proposalFields(requiredObject(r.body));
  const QString id = newId();
  s.db.run(u"INSERT INTO ledger_capex (fy_start, title, category, department, priority, est_cost, planned_month, funding, justification, "
           "id, school_id, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'proposed', ?)"_s,
           fieldBinds(f) + QVariantList{id, school, stamp()});
  return {201, readProposal(s.db, school, id)};
}

Reply updateProposal(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  Json current = readProposal(s.db, school, r.params[0]);
  if (current["status"] != "proposed") fail(409, u"Only a proposal that waits for a decision can be changed."_s);
  // The body replaces all nine fields: an optional one left out becomes NULL, and a new year moves
  // the item to that year's list.
  const ProposalFields f = proposalFields(requiredObject(r.body));
  s.db.run(u"UPDATE ledger_capex SET fy_start = ?, title = ?, category = ?, department = ?, priority = ?, est_cost = ?, planned_month = ?, "
           "funding = ?, justification = ? WHERE school_id = ? AND id = ?"_s,
           fieldBinds(f) + QVariantList{school, r.params[0]});
  return {200, readProposal(s.db, school, r.params[0])};
}

Reply decideProposal(Service &s, const Request &r) {
  requirePrincipal(r.who(), u"decide on a proposal"_s);
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString decision = oneOf(body, "decision", {u"approve"_s, u"reject"_s, u"defer"_s});
  const auto note = trimmedOrNone(body, "note", 500, u"The note"_s);
  if (decision != u"approve"_s && (!note || note->size() < 2))
    invalid(422, u"Give a reason to reject or defer."_s, u"invalid_field"_s, Json{{"field", "note"}});
  Json current = readProposal(s.db, school, r.params[0]);
  // A decision is taken once. Approved items move on through progressProposal; rejected and
  // deferred ones have no further step.
  if (current["status"] != "proposed") fail(409, u"This proposal has already been decided."_s);
  const QString status = decision == u"approve"_s ? u"approved"_s : decision == u"reject"_s ? u"rejected"_s : u"deferred"_s;
  // Marking the item deferred and writing its copy belong together: the first alone would drop it
  // from planning, the second alone would leave it waiting twice.
  s.db.atomically([&] {
    s.db.run(u"UPDATE ledger_capex SET status = ?, decision_note = ? WHERE school_id = ? AND id = ?"_s,
             {status, nullable(note), school, r.params[0]});
    if (status != u"deferred"_s) return;
    // a deferred item waits again in next year's plan, a year later
    const QString month = valueText(current["planned_month"]);
    // The stored month has no day, so one is added for parsing. When no valid date comes out, the
    // copy gets no month.
    const QDate next = QDate::fromString(month + u"-01"_s, u"yyyy-MM-dd"_s);
    // Copies the row under a new id: year 2026-04-01 with month 2026-07 becomes 2027-04-01 with
    // 2027-07. Vendor and decision note are not carried over. The old row stays as deferred and is
    // the one in the reply.
    s.db.run(u"INSERT INTO ledger_capex (id, school_id, fy_start, title, category, department, priority, est_cost, planned_month, funding, "
             "justification, status, created_at) SELECT ?, school_id, ?, title, category, department, priority, est_cost, ?, funding, "
             "justification, 'proposed', ? FROM ledger_capex WHERE school_id = ? AND id = ?"_s,
             {newId(), QDate::fromString(valueText(current["fy_start"]), Qt::ISODate).addYears(1).toString(Qt::ISODate),
              next.isValid() ? QVariant(next.addYears(1).toString(u"yyyy-MM"_s)) : noText(), stamp(), school, r.params[0]});
  });
  return {200, readProposal(s.db, school, r.params[0])};
}

Reply progressProposal(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  const QString status = oneOf(body, "status", {u"ordered"_s, u"completed"_s});
  Json current = readProposal(s.db, school, r.params[0]);
  const QString now = valueText(current["status"]);
  // The allowed steps are approved to ordered, ordered to completed, and approved straight to
  // completed. A completed item goes no further, so its cost is written once.
  if (status == u"ordered"_s && now != u"approved"_s) fail(409, u"Only an approved proposal can be ordered."_s);
  if (status == u"completed"_s && now != u"approved"_s && now != u"ordered"_s)
    fail(409, u"Only an approved or ordered proposal can be completed."_s);
  const auto vendor = trimmedOrNone(body, "vendor", 160, u"The vendor"_s);
  // A vendor left out or blank keeps the one stored before, for instance when the item was
  // ordered.
  const QVariant vendorValue = textOrNone(vendor.value_or(valueText(current["vendor"])));
  if (status == u"ordered"_s) {
    s.db.run(u"UPDATE ledger_capex SET status = 'ordered', vendor = ? WHERE school_id = ? AND id = ?"_s, {vendorValue, school, r.params[0]});
  } else {
    // Zero is accepted here, for an item that cost nothing.
    const auto cost = amountIn(body, "actual_cost", false);
    if (!cost) invalid(422, u"actual_cost is required to complete a proposal."_s, u"missing_field"_s, Json{{"field", "actual_cost"}});
    const QDate on = QDate::fromString(optionalText(body, "completed_on").value_or(QString()), u"yyyy-MM-dd"_s);
    if (!on.isValid()) invalid(422, u"completed_on must be a date."_s, u"invalid_field"_s, Json{{"field", "completed_on"}});
    if (on > QDate::currentDate()) invalid(422, u"The completion date cannot be in the future."_s, u"invalid_field"_s, Json{{"field", "completed_on"}});
    s.db.run(u"UPDATE ledger_capex SET status = 'completed', vendor = ?, actual_cost = ?, completed_on = ? WHERE school_id = ? AND id = ?"_s,
             {vendorValue, *cost, on.toString(Qt::ISODate), school, r.params[0]});
  }
  return {200, readProposal(s.db, school, r.params[0])};
}

} // namespace

void addLedgerPlanRoutes(Router &router, Service &s) {
  // Comes first because the handlers query these tables without checking that they exist.
  ensureLedgerPlanTables(s.db);
  // fn is captured by value, as it is a parameter that is gone once this lambda returns. s is
  // captured by reference, so the Service must outlive the router's handlers.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/erp/budget", budgetReport, office("payments", "/finance/budget"));
  on("PUT", "/api/erp/budget", saveBudget, office("payments", "/finance/budget"));
  on("GET", "/api/erp/budget/suggest", suggestBudget, office("payments", "/finance/budget"));
  // the year's budget and the capital plan are decided by the principal alone
  on("POST", "/api/erp/budget/{}/approve", approveBudget, office("", "/finance/budget"));
  // The {} part of a path reaches the handler as r.params[0].
  on("POST", "/api/erp/budget/{}/reopen", reopenBudget, office("", "/finance/budget"));
  // the budget's capital tile opens the capital plan: its page works it too
  const Rule capexPages = officePages("payments", {"/finance/capex", "/finance/budget"});
  on("GET", "/api/erp/capex", capexList, capexPages);
  on("POST", "/api/erp/capex", createProposal, capexPages);
  on("PUT", "/api/erp/capex/{}", updateProposal, capexPages);
  // decideProposal also checks the role itself, through requirePrincipal.
  on("POST", "/api/erp/capex/{}/decide", decideProposal, office("", "/finance/capex"));
  on("POST", "/api/erp/capex/{}/progress", progressProposal, capexPages);
}

} // namespace kavrel::standin
