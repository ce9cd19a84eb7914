// Fee administration under /api/payments: fee components and their prices (structures), the
// fee run and the late-fee run with their trials, concession types and a student's awards,
// cheques, advance deposits (imprest), and the day book, GST and group reports.
#include "admissions/admission_receipts.h"
#include "admissions/number_series.h"
#include "college/college_store.h"
#include "core/values/rupee_text.h"
#include "home/audit_trail.h"
#include "fees/fee_run.h"
#include "fees/fee_store.h"
#include "finance_ledger/ledger_store.h"
#include "service/clock.h"
#include "service/list_query.h"
#include "service/routes.h"

#include <QDateTime>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Runs the fee office: components and their prices, the fee run billed from them, late fees,
// cheques, advance accounts and the reports drawn from it all. Prices and approved concessions go
// through computeFeeRun to become invoices; cheques turn into payments when they clear, and
// advance entries are posted to the ledger. Handlers share little beyond the database, so the
// stored status of a row decides what may happen to it next. The two runs default to a trial that
// writes nothing. Stored amounts are integer paise, apart from late-fee values and caps, and turn
// into rupees when the JSON is built.
QString stampFeeAdmin() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }
QString todayFeeAdmin() { return QDate::currentDate().toString(Qt::ISODate); }
// A typed null for text columns.
QVariant none() { return QVariant(QMetaType::fromType<QString>()); }

// Whole values leave as integers, so a rate of 18.0 reads 18 while 12.5 stays a double. The 1e15
// limit keeps the cast exact and sends infinities past it.
Json numberJson(double v) {
  if (std::floor(v) == v && std::fabs(v) < 1e15) return Json(qint64(v));
  return Json(v);
}

// A missing or null key gives the fallback, while a value that is present but not numeric is an
// error. createStructure passes -1 as fallback to tell a missing amount from a price of 0.
double numberIn(const Json &body, const char *key, double fallback = 0) {
  const auto it = body.find(key);
  if (it == body.end() || it->is_null()) return fallback;
  const auto v = valueNumber(*it);
  if (!v || !std::isfinite(*v)) invalid(422, QString::fromLatin1(key) + u" must be a number."_s, u"invalid_field"_s, Json{{"field", key}});
  return *v;
}

// Rounding is essential: 19.99 * 100 lies just below 1999, and a plain cast would lose a paisa.
// Unlike paiseIn, it rounds further decimals away, so 10.006 becomes 1001.
qint64 paiseOf(double rupees) { return qint64(std::llround(rupees * 100)); }

// Only a real JSON boolean counts; the text "false" or the number 0 yields the fallback. For
// dry_run, whose fallback is true, such input leaves the run a trial.
bool flag(const Json &body, const char *key, bool fallback) {
  const auto it = body.find(key);
  return it != body.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Missing, null and empty all become nullopt, so callers have one form for "not limited".
// createStructure stores it as a null column and generate treats it as no filter.
std::optional<QString> idIn(const Json &body, const char *key) {
  const auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  const QString v = valueText(*it);
  if (v.isEmpty()) return std::nullopt;
  return v;
}

// ---- components ----------------------------------------------------------------------------

Json componentJson(QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  row["code"] = str(q.value(1).toString());
  row["name"] = str(q.value(2).toString());
  row["category"] = textOrNull(q.value(3));
  row["taxable"] = q.value(4).toInt() != 0;
  row["tax_rate"] = numberJson(q.value(5).toDouble());
  row["hsn_sac"] = textOrNull(q.value(6));
  row["refundable"] = q.value(7).toInt() != 0;
  row["is_active"] = q.value(8).toInt() != 0;
  return row;
}

// Column order is fixed by componentJson, which reads by position. Callers append their own WHERE.
const QString componentSelect =
    u"SELECT id, code, name, category, taxable, tax_rate, hsn_sac, refundable, is_active FROM fee_components "_s;

Reply components(Service &s, const Request &r) {
  const bool all = r.arg(u"include_inactive"_s).value_or(QString()) == u"true";
  // Listed by rowid, which is also the order in which generate numbers the components.
  QSqlQuery q = s.db.run(componentSelect + u"WHERE school_id = ? AND (? OR is_active = 1) ORDER BY rowid"_s, {*r.who().schoolId, all});
  Json rows = Json::array();
  while (q.next()) rows.push_back(componentJson(q));
  return {200, rows};
}

Reply createComponent(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  // The code is put in capitals before the duplicate check, so "tuf" and "TUF" are one code.
  const QString code = requiredText(body, "code").trimmed().toUpper();
  const QString name = requiredText(body, "name").trimmed();
  // Trimming can empty a text that requiredText accepted, so a name of mere blanks is caught here.
  if (code.isEmpty() || name.isEmpty()) invalid(422, u"A component needs a name and a code."_s, u"invalid_field"_s);
  const QString school = *r.who().schoolId;
  // Inactive components are searched too, so a code stays taken after its component is switched
  // off.
  if (s.db.scalar(u"SELECT 1 FROM fee_components WHERE school_id = ? AND code = ?"_s, {school, code}).isValid())
    invalid(409, u"A component with the code "_s + code + u" exists already."_s, u"duplicate"_s);
  const double rate = numberIn(body, "tax_rate");
  // The rate is a percentage: 18 means 18 percent, and gstReport divides it by 100.
  if (rate < 0 || rate > 100) invalid(422, u"The tax rate must be between 0 and 100."_s, u"invalid_field"_s, Json{{"field", "tax_rate"}});
  const QString id = newId();
  s.db.run(u"INSERT INTO fee_components (id, school_id, code, name, category, taxable, tax_rate, hsn_sac, refundable, is_active) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"_s,
           {id, school, code, name, nullable(optionalText(body, "category")), flag(body, "taxable", false) ? 1 : 0, rate,
            nullable(optionalText(body, "hsn_sac")), flag(body, "refundable", false) ? 1 : 0});
  // The row was just inserted under a fresh id, so the result of next() is not tested.
  QSqlQuery q = s.db.run(componentSelect + u"WHERE id = ?"_s, {id});
  q.next();
  return {201, componentJson(q)};
}

Reply switchComponent(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = *r.who().schoolId;
  // This lookup ties the id to the school, which lets the statements after it go by id alone.
  QSqlQuery q = s.db.run(componentSelect + u"WHERE school_id = ? AND id = ?"_s, {school, r.params[0]});
  if (!q.next()) fail(404, u"Fee component not found."_s);
  // A body without a boolean is_active switches the component on, because the fallback is true.
  s.db.run(u"UPDATE fee_components SET is_active = ? WHERE id = ?"_s, {flag(body, "is_active", true) ? 1 : 0, r.params[0]});
  QSqlQuery again = s.db.run(componentSelect + u"WHERE id = ?"_s, {r.params[0]});
  again.next();
  return {200, componentJson(again)};
}

// A component that something refers to is switched off rather than removed.
Reply removeComponent(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  QSqlQuery q = s.db.run(u"SELECT name FROM fee_components WHERE school_id = ? AND id = ?"_s, {school, r.params[0]});
  if (!q.next()) fail(404, u"Fee component not found."_s);
  const QString name = q.value(0).toString();
  // Prices count even when they are inactive, as the query does not look at is_active; a link left
  // by a fee run counts too. Deleting the row in either case would leave ids that point at
  // nothing.
  const bool used = s.db.scalar(u"SELECT 1 FROM fee_structures WHERE component_id = ? LIMIT 1"_s, {r.params[0]}).isValid() ||
                    s.db.scalar(u"SELECT 1 FROM fee_run_links WHERE component_id = ? LIMIT 1"_s, {r.params[0]}).isValid();
  if (used) {
    // Once inactive, the component can take no new price and is left out of the fee run, while its
    // name still resolves for older prices.
    s.db.run(u"UPDATE fee_components SET is_active = 0 WHERE id = ?"_s, {r.params[0]});
    return {200, Json{{"message", str(name + u" is in use, so it was switched off instead."_s)}}};
  }
  s.db.run(u"DELETE FROM fee_components WHERE id = ?"_s, {r.params[0]});
  return {200, Json{{"message", str(name + u" removed."_s)}}};
}

// ---- structures ----------------------------------------------------------------------------

const QString structureSelect =
    u"SELECT f.id, f.component_id, c.name, f.academic_year_id, f.class_id, f.section_id, f.frequency, f.amount, f.due_day, "
    "f.late_fee_type, f.late_fee_value, f.late_fee_cap, f.grace_days FROM fee_structures f "
    "LEFT JOIN fee_components c ON c.id = f.component_id "_s;

// The amount is in paise, but late_fee_value and late_fee_cap are stored as plain numbers, the
// value being rupees or a percentage by type. That is why they pass through numberJson and not
// rupeesJson.
Json structureJson(QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  row["component_id"] = str(q.value(1).toString());
  row["component_name"] = textOrNull(q.value(2));
  row["academic_year_id"] = textOrNull(q.value(3));
  row["class_id"] = textOrNull(q.value(4));
  row["section_id"] = textOrNull(q.value(5));
  row["frequency"] = str(q.value(6).toString());
  row["amount"] = rupeesJson(q.value(7).toLongLong());
  // Without the null test a missing due day would read as 0.
  row["due_day"] = q.value(8).isNull() ? Json(nullptr) : Json(q.value(8).toLongLong());
  row["late_fee_type"] = str(q.value(9).toString());
  row["late_fee_value"] = numberJson(q.value(10).toDouble());
  row["late_fee_cap"] = numberJson(q.value(11).toDouble());
  row["grace_days"] = q.value(12).toLongLong();
  return row;
}

Reply structures(Service &s, const Request &r) {
  // Prices switched off by removeStructure stay in the table and are filtered out here.
  QSqlQuery q = s.db.run(structureSelect + u"WHERE f.school_id = ? AND f.is_active = 1 ORDER BY c.name, f.rowid"_s, {*r.who().schoolId});
  Json rows = Json::array();
  while (q.next()) rows.push_back(structureJson(q));
  return {200, rows};
}

Reply createStructure(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = *r.who().schoolId;
  const QString component = requiredText(body, "component_id");
  // An inactive component is refused because generate indexes only active ones and would pass over
  // the price.
  if (!s.db.scalar(u"SELECT 1 FROM fee_components WHERE school_id = ? AND id = ? AND is_active = 1"_s, {school, component}).isValid())
    invalid(422, u"Choose an active fee component."_s, u"invalid_field"_s, Json{{"field", "component_id"}});
  const QString frequency = requiredText(body, "frequency");
  static const QStringList frequencies{u"MONTHLY"_s, u"QUARTERLY"_s, u"HALF_YEARLY"_s, u"YEARLY"_s, u"ONE_TIME"_s};
  if (!frequencies.contains(frequency))
    invalid(422, u"frequency must be MONTHLY, QUARTERLY, HALF_YEARLY, YEARLY or ONE_TIME."_s, u"invalid_field"_s, Json{{"field", "frequency"}});
  // The fallback of -1 makes a missing amount fail the next check, while an explicit 0 is accepted
  // as a price.
  const double amount = numberIn(body, "amount", -1);
  if (amount < 0) invalid(422, u"amount must be 0 or more."_s, u"invalid_field"_s, Json{{"field", "amount"}});
  const QString late = optionalText(body, "late_fee_type").value_or(u"none"_s);
  static const QStringList lates{u"none"_s, u"fixed"_s, u"percent"_s, u"per_day"_s};
  if (!lates.contains(late)) invalid(422, u"late_fee_type is not known."_s, u"invalid_field"_s, Json{{"field", "late_fee_type"}});
  // A day of 0 or less is stored as null, which leaves the day to generate.
  const double due = numberIn(body, "due_day", 0);
  const QString id = newId();
  // Null in academic_year_id, class_id or section_id means the price is not tied to a particular
  // one. generate relies on that when it selects and sorts prices.
  s.db.run(u"INSERT INTO fee_structures (id, school_id, component_id, academic_year_id, class_id, section_id, frequency, amount, "
           "due_day, late_fee_type, late_fee_value, late_fee_cap, grace_days, is_active) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"_s,
           {id, school, component, nullable(idIn(body, "academic_year_id")), nullable(idIn(body, "class_id")),
            nullable(idIn(body, "section_id")), frequency, paiseOf(amount),
            due > 0 ? QVariant(qint64(due)) : QVariant(QMetaType::fromType<qint64>()), late, numberIn(body, "late_fee_value"),
            numberIn(body, "late_fee_cap"), qint64(numberIn(body, "grace_days"))});
  QSqlQuery q = s.db.run(structureSelect + u"WHERE f.id = ?"_s, {id});
  q.next();
  return {201, structureJson(q)};
}

Reply removeStructure(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  if (!s.db.scalar(u"SELECT 1 FROM fee_structures WHERE school_id = ? AND id = ? AND is_active = 1"_s, {school, r.params[0]}).isValid())
    fail(404, u"Fee structure not found."_s);
  // A price linked to an invoice is kept as inactive so that the link still leads to a row; one
  // without links is deleted outright.
  if (s.db.scalar(u"SELECT 1 FROM fee_run_links WHERE structure_id = ? LIMIT 1"_s, {r.params[0]}).isValid()) {
    s.db.run(u"UPDATE fee_structures SET is_active = 0 WHERE id = ?"_s, {r.params[0]});
    return {200, Json{{"message", "Invoices were priced from it, so it was switched off instead."}}};
  }
  s.db.run(u"DELETE FROM fee_structures WHERE id = ?"_s, {r.params[0]});
  return {200, Json{{"message", "Price removed."}}};
}

// ---- the fee run ---------------------------------------------------------------------------

RunFrequency frequencyOf(const QString &f) {
  if (f == u"QUARTERLY") return RunFrequency::quarterly;
  if (f == u"HALF_YEARLY") return RunFrequency::halfYearly;
  if (f == u"YEARLY") return RunFrequency::yearly;
  if (f == u"ONE_TIME") return RunFrequency::oneTime;
  // MONTHLY ends here, as would a text not listed above; createStructure admits only the five
  // known values.
  return RunFrequency::monthly;
}

// Works in three stages. Ids are turned into small integer indexes, computeFeeRun prices the
// students from plain vectors without touching the database, and the result is turned back into
// names and, in a real run, into invoices. An index of -1 stands for no particular class, section
// or component.
Reply generate(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = *r.who().schoolId;
  const QString year = requiredText(body, "academic_year_id");
  QSqlQuery y = s.db.run(u"SELECT start_date FROM academic_years WHERE school_id = ? AND id = ?"_s, {school, year});
  if (!y.next()) invalid(422, u"No such session."_s, u"invalid_field"_s, Json{{"field", "academic_year_id"}});
  const QDate start = QDate::fromString(y.value(0).toString(), Qt::ISODate);
  const auto klass = idIn(body, "class_id");
  const auto section = idIn(body, "section_id");
  const auto period = idIn(body, "period");
  const auto dueDate = idIn(body, "due_date");
  // A body that does not say dry_run: false writes nothing.
  const bool dry = flag(body, "dry_run", true);
  RunPeriod runPeriod;
  QDate periodStart = start;
  if (period) {
    // Adding a day lets the date parser judge the month: "2025-07" becomes 1 July 2025, while
    // "2025-13" gives an invalid date and a 422.
    periodStart = QDate::fromString(*period + u"-01"_s, Qt::ISODate);
    if (!periodStart.isValid()) invalid(422, u"period must be a month as YYYY-MM."_s, u"invalid_field"_s, Json{{"field", "period"}});
    // Months are counted from April as 0. July gives 7 - 4 = 3; January gives -3, which the added
    // 12 turns into 9, since % keeps the sign in C++.
    runPeriod.monthOfYear = ((periodStart.month() - 4) % 12 + 12) % 12;
  }
  // indexes of classes, sections and components
  QHash<QString, int> classIx, sectionIx, componentIx;
  // The reverse of componentIx: the position in these lists is the component's index, so both must
  // be filled in the same loop.
  QStringList componentNames, componentIds;
  QSqlQuery c = s.db.run(u"SELECT id FROM classes WHERE school_id = ?"_s, {school});
  while (c.next()) classIx.insert(c.value(0).toString(), int(classIx.size()));
  QHash<QString, int> classOfSection;
  QSqlQuery se = s.db.run(u"SELECT id, class_id FROM sections WHERE school_id = ?"_s, {school});
  while (se.next()) {
    // The size before the insert is the next free index, so indexes run 0, 1, 2 without gaps and
    // the final sizes can be handed to computeFeeRun as counts.
    sectionIx.insert(se.value(0).toString(), int(sectionIx.size()));
    classOfSection.insert(se.value(0).toString(), classIx.value(se.value(1).toString(), -1));
  }
  // Only active components get an index, which also settles whose prices and concessions are used
  // below.
  QSqlQuery k = s.db.run(u"SELECT id, name FROM fee_components WHERE school_id = ? AND is_active = 1 ORDER BY rowid"_s, {school});
  while (k.next()) {
    componentIx.insert(k.value(0).toString(), int(componentIds.size()));
    componentIds << k.value(0).toString();
    componentNames << k.value(1).toString();
  }
  std::vector<RunPrice> prices;
  QList<std::pair<int, QString>> structureOf; // (component index, structure id) for the links
  // The ORDER BY adds two truth values: 0 for a price bound to neither class nor section, 1 for
  // one of them, 2 for both. General prices thus come before specific ones.
  QSqlQuery p = s.db.run(u"SELECT component_id, class_id, section_id, amount, frequency, id, due_day FROM fee_structures WHERE school_id = ? "
                         "AND is_active = 1 AND (academic_year_id IS NULL OR academic_year_id = ?) "
                         "ORDER BY (section_id IS NOT NULL) + (class_id IS NOT NULL), rowid"_s,
                         {school, year});
  // Used when no price of the run names a due day.
  int dueDay = 10;
  while (p.next()) {
    const int comp = componentIx.value(p.value(0).toString(), -1);
    // The price belongs to a component that has been switched off since.
    if (comp < 0) continue;
    // A null class or section becomes -1, the mark for a price that is not limited in that
    // respect.
    prices.push_back({comp, p.value(1).isNull() ? -1 : classIx.value(p.value(1).toString(), -1),
                      p.value(2).isNull() ? -1 : sectionIx.value(p.value(2).toString(), -1), p.value(3).toLongLong(),
                      frequencyOf(p.value(4).toString())});
    structureOf.append({comp, p.value(5).toString()});
    // One day serves the whole run, and the last price that names one decides. With 5 on a general
    // price and 15 on a class price, the class price sorts later and 15 is used. The limit of 28
    // keeps the date valid in February.
    if (!p.value(6).isNull()) dueDay = std::clamp(p.value(6).toInt(), 1, 28);
  }
  struct Who {
    QString id, name;
  };
  // students and who run in parallel: the first holds the indexes computeFeeRun needs, the second
  // the id and name. The trial refers to students by position, so both must grow in step.
  std::vector<RunStudent> students;
  std::vector<Who> who;
  // The left join keeps active students without a section; their class is null and becomes -1.
  // When a class or section is asked for they drop out, as a null does not equal the id.
  QSqlQuery st = s.db.run(u"SELECT st.id, TRIM(st.first_name || ' ' || COALESCE(st.last_name, '')), st.section_id, sec.class_id "
                          "FROM students st LEFT JOIN sections sec ON sec.id = st.section_id WHERE st.school_id = ? AND st.status = 'active' "
                          "AND (? IS NULL OR sec.class_id = ?) AND (? IS NULL OR st.section_id = ?) ORDER BY st.admission_no"_s,
                          {school, nullable(klass), nullable(klass), nullable(section), nullable(section)});
  while (st.next()) {
    students.push_back({classIx.value(st.value(3).toString(), -1), sectionIx.value(st.value(2).toString(), -1)});
    who.push_back({st.value(0).toString(), st.value(1).toString()});
  }
  // approved concessions of the year
  QHash<QString, int> studentIx;
  // Maps an id back to its position, since the concessions arrive by student id.
  for (size_t i = 0; i < who.size(); ++i) studentIx.insert(who[i].id, int(i));
  std::vector<RunConcession> concessions;
  for (const ApprovedConcession &a : approvedConcessions(s.db, school, year)) {
    // An award of a student outside this run, for example in another class, finds no position and
    // is dropped.
    const int sIx = studentIx.value(a.studentId, -1);
    // -1 arises in two ways here: the award names no component, or it names one without an index.
    // The test below looks at componentId again to tell them apart.
    const int comp = a.componentId.isEmpty() ? -1 : componentIx.value(a.componentId, -1);
    // an award for a fee this run does not bill takes nothing off it
    if (sIx < 0 || (!a.componentId.isEmpty() && comp < 0)) continue;
    concessions.push_back({sIx, comp, a.percent, a.value, a.cap});
  }
  // Trial and real run share this call, so a trial shows amounts computed just as the real run
  // computes them.
  const FeeRunTrial trial = computeFeeRun(students, prices, int(componentIds.size()), int(classIx.size()), int(sectionIx.size()),
                                          concessions, runPeriod);
  const QString periodText = period ? *period : u"Session"_s;
  // A given due_date is used as it stands. Otherwise the day falls in the month of periodStart:
  // period 2025-07 with day 15 gives 2025-07-15, and without a period the month is that in which
  // the session starts.
  const QString due = dueDate ? *dueDate
                              : QDate(periodStart.year(), periodStart.month(), dueDay).toString(Qt::ISODate);
  static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  // The title doubles as the key of the "already billed" check below. Changing its wording, or
  // making month names depend on a locale, would stop that check from recognising earlier
  // invoices.
  const QString title = u"Fees — "_s + (period ? QString::fromLatin1(months[periodStart.month() - 1]) + u' ' + QString::number(periodStart.year())
                                                : u"Whole session"_s);
  Json invoices = Json::array();
  Json skipped = Json::array();
  // Entries of trial.skipped are positions in who, not student ids.
  for (int sIx : trial.skipped) skipped.push_back(Json{{"student_name", str(who[size_t(sIx)].name)}, {"reason", "No fee is priced for this class"}});
  qint64 created = 0;
  // A real run is written as one transaction, so a failure part of the way must not leave half a
  // class billed.
  return s.db.atomically([&]() -> Reply {
    // Numbering goes on from the school's highest seq. With 41 stored, the first new invoice takes
    // 42 through ++seq; a school without invoices starts at 1.
    qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) FROM invoices WHERE school_id = ?"_s, {school}).toLongLong();
    for (const RunInvoice &inv : trial.invoices) {
      const Who &w = who[size_t(inv.student)];
      // Makes a repeated run harmless: a student who holds an invoice with this title is passed
      // over. A cancelled invoice does not count, so that student can be billed afresh.
      if (!dry && s.db.scalar(u"SELECT 1 FROM invoices WHERE school_id = ? AND student_id = ? AND title = ? AND status != 'cancelled'"_s,
                              {school, w.id, title})
                      .isValid()) {
        skipped.push_back(Json{{"student_name", str(w.name)}, {"reason", "Already billed for this period"}});
        continue;
      }
      invoices.push_back(Json{{"student_name", str(w.name)},
                              {"period", str(periodText)},
                              {"due_date", str(due)},
                              {"discount", rupeesJson(inv.discount)},
                              {"amount", rupeesJson(inv.amount)}});
      // Counted before the trial leaves the loop, so in a trial it is the number of invoices
      // listed.
      ++created;
      if (dry) continue;
      const QString id = newId();
      s.db.run(u"INSERT INTO invoices (id, school_id, student_id, student_name, title, amount, discount, status, due_date, created_at, seq) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, 'pending', ?, ?, ?)"_s,
               {id, school, w.id, w.name, title, qint64(inv.amount), qint64(inv.discount), due, stampFeeAdmin(), ++seq});
      for (const auto &[comp, structure] : structureOf)
        s.db.run(u"INSERT INTO fee_run_links (invoice_id, component_id, structure_id) VALUES (?, ?, ?)"_s, {id, componentIds[comp], structure});
    }
    qint64 total = 0;
    // The amounts are taken back from the JSON in rupees; paiseOf restores the integers, 1250.5
    // giving 125050, so the sum gathers no rounding error.
    for (const Json &i : invoices) total += paiseOf(valueNumber(i["amount"]).value_or(0));
    Json out = Json::object();
    out["dry_run"] = dry;
    out["created"] = created;
    out["total_amount"] = rupeesJson(total);
    out["skipped"] = qint64(skipped.size());
    out["invoices"] = invoices;
    out["skipped_students"] = skipped;
    return {200, out};
  });
}

// ---- late fees -----------------------------------------------------------------------------

Reply applyLateFees(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = *r.who().schoolId;
  // Lateness is measured against this date, not against the day the request is made.
  const QDate asOf = QDate::fromString(requiredText(body, "as_of"), Qt::ISODate);
  if (!asOf.isValid()) invalid(422, u"as_of must be a date."_s, u"invalid_field"_s, Json{{"field", "as_of"}});
  const bool dry = flag(body, "dry_run", true);
  // the school-wide rule of each component that has one, by component name
  struct Rule {
    // The meaning of value depends on type: a percentage for "percent", otherwise rupees. cap is
    // in rupees, with 0 for no cap, and grace is in days.
    QString name, type;
    double value, cap;
    int grace;
  };
  QList<Rule> rules;
  // Prices without a class come first. The search below stops at its first match, so a school-wide
  // rule wins over one made for a class.
  QSqlQuery q = s.db.run(u"SELECT c.name, f.late_fee_type, f.late_fee_value, f.late_fee_cap, f.grace_days FROM fee_structures f "
                         "JOIN fee_components c ON c.id = f.component_id WHERE f.school_id = ? AND f.is_active = 1 AND f.late_fee_type != 'none' "
                         "ORDER BY (f.class_id IS NULL) DESC, f.rowid"_s,
                         {school});
  while (q.next()) rules.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toInt()});
  // the invoices past due, a college's semester ones too, oldest due first
  std::vector<FeeInvoice> pastDue;
  // Dates in the form YYYY-MM-DD sort as text in calendar order, so they are compared as strings.
  // The test is strict: an invoice due on the as_of date itself is not late.
  for (FeeInvoice &i : feeInvoices(s.db, school))
    if ((i.status == u"pending" || i.status == u"partial") && !i.dueDate.isEmpty() && i.dueDate < asOf.toString(Qt::ISODate))
      pastDue.push_back(std::move(i));
  // A stable sort leaves invoices with the same due date in the order feeInvoices gave them.
  std::stable_sort(pastDue.begin(), pastDue.end(), [](const FeeInvoice &a, const FeeInvoice &b) { return a.dueDate < b.dueDate; });
  Json rows = Json::array();
  qint64 charged = 0, skipped = 0, total = 0;
  // Charges are collected first and written after the loop, so trial and real run share the whole
  // calculation.
  QList<std::tuple<QString, qint64>> charges;
  for (const FeeInvoice &inv : pastDue) {
    const Rule *rule = nullptr;
    // A rule applies when the invoice title begins with its component's name, and the first such
    // rule is taken.
    for (const Rule &ru : rules)
      if (inv.title.startsWith(ru.name)) {
        rule = &ru;
        break;
      }
    const QDate due = QDate::fromString(inv.dueDate, Qt::ISODate);
    // Due on 10 July with 5 days of grace and an as_of of 20 July gives 10 - 5 = 5 chargeable
    // days. Zero or less means the invoice is still within its grace.
    const qint64 late = rule ? due.daysTo(asOf) - rule->grace : 0;
    // An invoice is charged once per as_of date. Repeating the run for the same date therefore
    // adds nothing.
    const bool chargedToday = s.db.scalar(u"SELECT 1 FROM late_fee_charges WHERE invoice_id = ? AND charged_on = ?"_s,
                                          {inv.id, asOf.toString(Qt::ISODate)}).isValid();
    if (!rule || late <= 0 || chargedToday) {
      ++skipped;
      continue;
    }
    const qint64 owed = inv.amount - inv.paid;
    // With 2000 rupees owed, 2 percent gives 4000 paise; 10 rupees per day over 5 days gives 1000
    // * 5 = 5000; a fixed 50 rupees gives 5000 however late it is.
    qint64 fee = rule->type == u"percent" ? qint64(std::llround(double(owed) * rule->value / 100.0))
                 : rule->type == u"per_day" ? paiseOf(rule->value) * late
                                            : paiseOf(rule->value);
    // The cap limits this single charge; a cap of 0 is no limit.
    if (rule->cap > 0) fee = std::min(fee, paiseOf(rule->cap));
    // A percentage of nothing owed, or a rule with value 0, ends here and counts as skipped.
    if (fee <= 0) {
      ++skipped;
      continue;
    }
    ++charged;
    total += fee;
    rows.push_back(Json{{"student_name", str(inv.studentName)},
                        {"invoice_no", str(inv.number)},
                        {"was_due", str(inv.dueDate)},
                        {"late_fee", rupeesJson(fee)}});
    charges.append({inv.id, fee});
  }
  if (!dry)
    s.db.atomically([&] {
      for (const auto &[id, fee] : charges) {
        // The fine and its late_fee_charges row belong together: without the row, another run for
        // the same date would fine the invoice again.
        addFeeFine(s.db, school, id, fee);
        s.db.run(u"INSERT INTO late_fee_charges (invoice_id, charged_on, amount) VALUES (?, ?, ?)"_s, {id, asOf.toString(Qt::ISODate), fee});
      }
    });
  return {200, Json{{"dry_run", dry}, {"charged", charged}, {"total", rupeesJson(total)}, {"skipped", skipped}, {"invoices", rows}}};
}

// ---- concession types and a student's awards ------------------------------------------------

Json concessionJson(QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  row["name"] = str(q.value(1).toString());
  row["code"] = str(q.value(2).toString());
  row["kind"] = str(q.value(3).toString());
  row["value_type"] = str(q.value(4).toString());
  row["value"] = rupeesJson(q.value(5).toLongLong());
  row["max_amount"] = rupeesJson(q.value(6).toLongLong());
  row["component_id"] = textOrNull(q.value(7));
  row["needs_approval"] = q.value(8).toInt() != 0;
  row["is_active"] = q.value(9).toInt() != 0;
  return row;
}

// The order matches concessionJson and differs from the SELECT in concessionTypes, so the two
// readers cannot be swapped.
const QString concessionSelect = u"SELECT id, name, code, kind, value_type, value, max_amount, component_id, needs_approval, is_active "
                                 "FROM fee_concessions "_s;

Reply createConcession(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = *r.who().schoolId;
  const QString name = requiredText(body, "name").trimmed();
  // New codes are stored in capitals, and the query below also raises the stored side, so codes
  // saved in small letters are found too.
  const QString code = requiredText(body, "code").trimmed().toUpper();
  const QString kind = requiredText(body, "kind");
  static const QStringList kinds{u"discount"_s, u"scholarship"_s, u"sibling"_s, u"staff_ward"_s, u"waiver"_s, u"other"_s};
  if (!kinds.contains(kind)) invalid(422, u"kind is not known."_s, u"invalid_field"_s, Json{{"field", "kind"}});
  const QString type = requiredText(body, "value_type");
  if (type != u"percent" && type != u"fixed") invalid(422, u"value_type must be percent or fixed."_s, u"invalid_field"_s);
  const double value = numberIn(body, "value");
  // A percentage must lie above 0 and at most at 100. A fixed value has no upper limit here.
  if (value <= 0 || (type == u"percent" && value > 100)) invalid(422, u"value is out of range."_s, u"invalid_field"_s, Json{{"field", "value"}});
  // the concessions a student holds are told apart by their codes on the fee books
  if (s.db.scalar(u"SELECT 1 FROM fee_concessions WHERE school_id = ? AND upper(code) = ?"_s, {school, code})
          .isValid())
    invalid(409, u"A concession with the code "_s + code + u" exists already."_s, u"duplicate"_s,
            Json{{"field", "code"}});
  const QString id = newId();
  // A missing max_amount is stored as 0, and needs_approval defaults to true, so awards of a new
  // concession wait for a decision unless the body says otherwise.
  s.db.run(u"INSERT INTO fee_concessions (id, school_id, name, code, kind, value_type, value, max_amount, component_id, needs_approval, "
           "is_active) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"_s,
           {id, school, name, code, kind, type, paiseOf(value), paiseOf(numberIn(body, "max_amount")), nullable(idIn(body, "component_id")),
            flag(body, "needs_approval", true) ? 1 : 0});
  QSqlQuery q = s.db.run(concessionSelect + u"WHERE id = ?"_s, {id});
  q.next();
  return {201, concessionJson(q)};
}

Reply switchConcession(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = *r.who().schoolId;
  if (!s.db.scalar(u"SELECT 1 FROM fee_concessions WHERE school_id = ? AND id = ?"_s, {school, r.params[0]}).isValid())
    fail(404, u"Concession not found."_s);
  // Switching off makes awardTo refuse new awards. This update does not touch the awards already
  // given.
  s.db.run(u"UPDATE fee_concessions SET is_active = ? WHERE id = ?"_s, {flag(body, "is_active", true) ? 1 : 0, r.params[0]});
  QSqlQuery q = s.db.run(concessionSelect + u"WHERE id = ?"_s, {r.params[0]});
  q.next();
  return {200, concessionJson(q)};
}

// Leaves out the student's own details, since the caller has already named the student;
// studentAwardJson reads these columns by position.
const QString studentAwardSelect =
    u"SELECT a.id, a.status, c.name, a.academic_year_id, a.approved_on, a.reason, a.concession_id, a.decision_note FROM student_concessions a "
    "LEFT JOIN fee_concessions c ON c.id = a.concession_id "_s;

Json studentAwardJson(QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  row["status"] = str(q.value(1).toString());
  row["concession_name"] = textOrNull(q.value(2));
  // An empty session id is reported as null.
  row["academic_year_id"] = q.value(3).toString().isEmpty() ? Json(nullptr) : Json(str(q.value(3).toString()));
  row["approved_on"] = textOrNull(q.value(4));
  row["reason"] = textOrNull(q.value(5));
  row["concession_id"] = str(q.value(6).toString());
  row["decision_note"] = textOrNull(q.value(7));
  return row;
}

// Lets a list tell an unknown student, who gets a 404, from a known one without entries, who gets
// an empty list.
void requireStudent(Service &s, const QString &school, const QString &student) {
  if (!s.db.scalar(u"SELECT 1 FROM students WHERE school_id = ? AND id = ?"_s, {school, student}).isValid()) fail(404, u"Student not found."_s);
}

Reply studentAwards(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  requireStudent(s, school, r.params[0]);
  QSqlQuery q = s.db.run(studentAwardSelect + u"WHERE a.school_id = ? AND a.student_id = ? ORDER BY a.created_at DESC, a.rowid DESC"_s,
                         {school, r.params[0]});
  Json rows = Json::array();
  while (q.next()) rows.push_back(studentAwardJson(q));
  return {200, rows};
}

// ---- cheques -------------------------------------------------------------------------------

const QString chequeSelect =
    u"SELECT c.id, c.status, c.cheque_no, c.amount, c.bank_name, c.branch, i.student_name, i.title, i.seq, c.cheque_date, "
    "c.deposited_on, c.cleared_on, c.receipt_no, c.bounce_reason, c.bounce_charge, c.invoice_id FROM cheques c "
    "LEFT JOIN invoices i ON i.id = c.invoice_id "_s;

// Reads a row of chequeSelect. The student name, title and number come from the joined invoice and
// are null when the join found none.
Json chequeJson(QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  row["status"] = str(q.value(1).toString());
  row["cheque_no"] = str(q.value(2).toString());
  row["amount"] = rupeesJson(q.value(3).toLongLong());
  row["bank_name"] = str(q.value(4).toString());
  row["branch"] = textOrNull(q.value(5));
  row["student_name"] = textOrNull(q.value(6));
  row["invoice_title"] = textOrNull(q.value(7));
  row["invoice_no"] = q.value(8).isNull() ? Json(nullptr) : Json(str(invoiceNumber(q.value(8).toLongLong())));
  row["cheque_date"] = str(q.value(9).toString());
  row["deposited_on"] = textOrNull(q.value(10));
  row["cleared_on"] = textOrNull(q.value(11));
  row["receipt_no"] = textOrNull(q.value(12));
  row["bounce_reason"] = textOrNull(q.value(13));
  row["bounce_charge"] = rupeesJson(q.value(14).toLongLong());
  row["invoice_id"] = str(q.value(15).toString());
  return row;
}

// A cheque on a college's semester invoice names it from the college's records.
Json chequeRow(Service &s, const QString &school, QSqlQuery &q) {
  Json row = chequeJson(q);
  // A title here means the join found the invoice, so no further lookup is needed.
  if (!row["invoice_title"].is_null()) return row;
  // If this lookup finds nothing either, the null fields stay and the cheque is still shown.
  if (const auto inv = feeInvoice(s.db, school, qstr(row["invoice_id"].get<std::string>()))) {
    row["student_name"] = str(inv->studentName);
    row["invoice_title"] = str(inv->title);
    row["invoice_no"] = str(inv->number);
  }
  return row;
}

// moveCheque calls it twice inside its transaction: once for the state it starts from and once for
// the answer.
Json readCheque(Service &s, const QString &school, const QString &id) {
  QSqlQuery q = s.db.run(chequeSelect + u"WHERE c.school_id = ? AND c.id = ?"_s, {school, id});
  if (!q.next()) fail(404, u"Cheque not found."_s);
  return chequeRow(s, school, q);
}

// The condition is joined into the statement as text, so callers pass fixed wording and send
// values through binds. The school is put in front because its placeholder comes first.
Json summaryEntry(Service &s, const QString &school, const QString &where, const QVariantList &binds) {
  QVariantList all{school};
  all << binds;
  // COUNT with COALESCE gives a row of zeros when nothing matches, so the caller gets a complete
  // entry.
  QSqlQuery q = s.db.run(u"SELECT COUNT(*), COALESCE(SUM(amount), 0) FROM cheques WHERE school_id = ? AND "_s + where, all);
  q.next();
  return Json{{"count", q.value(0).toLongLong()}, {"amount", rupeesJson(q.value(1).toLongLong())}};
}

Reply cheques(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const QString status = r.arg(u"status"_s).value_or(QString());
  QString where = u"WHERE c.school_id = ? "_s;
  QVariantList binds{school};
  // "open" is not a stored status but stands for received and deposited together. Other texts are
  // compared with the column as they are.
  if (status == u"open") {
    where += u"AND c.status IN ('received', 'deposited') "_s;
  } else if (!status.isEmpty()) {
    where += u"AND c.status = ? "_s;
    binds << status;
  }
  // Ordered by the date on the cheque, so the ones that fall due first lead the list.
  QSqlQuery q = s.db.run(chequeSelect + where + u"ORDER BY c.cheque_date, c.rowid"_s, binds);
  Json items = Json::array();
  while (q.next()) items.push_back(chequeRow(s, school, q));
  const QString t = todayFeeAdmin();
  const QString week = QDate::currentDate().addDays(7).toString(Qt::ISODate);
  Json summary = Json::object();
  // The summary ignores the status filter of the list. On 10 March this entry covers received
  // cheques dated up to the 10th and the next one those from the 11th to the 17th, so no cheque is
  // in both.
  summary["to_bank_now"] = summaryEntry(s, school, u"status = 'received' AND cheque_date <= ?"_s, {t});
  summary["due_this_week"] = summaryEntry(s, school, u"status = 'received' AND cheque_date > ? AND cheque_date <= ?"_s, {t, week});
  summary["waiting_to_clear"] = summaryEntry(s, school, u"status = 'deposited'"_s, {});
  // Counts the received cheques whatever their date, so it includes the two dated entries above.
  summary["held"] = summaryEntry(s, school, u"status = 'received'"_s, {});
  return {200, Json{{"items", items}, {"summary", summary}}};
}

// Records a cheque in hand and leaves the invoice as it is; the payment is taken when moveCheque
// clears the cheque.
Reply receiveCheque(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = *r.who().schoolId;
  const QString invoice = requiredText(body, "invoice_id");
  // a college's semester invoice is paid by cheque as a school's invoice is
  const std::optional<FeeInvoice> inv = feeInvoice(s.db, school, invoice);
  if (!inv) invalid(422, u"No such invoice."_s, u"invalid_field"_s, Json{{"field", "invoice_id"}});
  // Refused before the amount is looked at, as a paid or cancelled invoice can take no payment.
  if (inv->status == u"paid" || inv->cancelled()) invalid(409, u"This invoice has nothing left to pay."_s, u"not_payable"_s);
  const QString number = requiredText(body, "cheque_no").trimmed();
  if (number.size() < 3) invalid(422, u"The cheque number is too short."_s, u"invalid_field"_s, Json{{"field", "cheque_no"}});
  const double amount = numberIn(body, "amount");
  if (amount <= 0) invalid(422, u"amount must be above 0."_s, u"invalid_field"_s, Json{{"field", "amount"}});
  // Compared in paise, where both sides are integers: with 1000 rupees owed, 100000 passes and
  // 100001 does not.
  if (paiseOf(amount) > inv->amount - inv->paid)
    invalid(422, u"The amount is more than what is still owed on this invoice."_s, u"overpayment"_s,
            Json{{"outstanding", rupeesJson(inv->amount - inv->paid)}});
  // A date in the future is accepted. Such a cheque is held as received, and moveCheque keeps it
  // from being deposited or cleared before its date.
  const QDate date = QDate::fromString(requiredText(body, "cheque_date"), Qt::ISODate);
  if (!date.isValid()) invalid(422, u"cheque_date must be a date."_s, u"invalid_field"_s, Json{{"field", "cheque_date"}});
  const QString id = newId();
  // The date is written back in ISO form, which the text comparisons on cheque_date depend on. An
  // invoice without a student id stores null.
  s.db.run(u"INSERT INTO cheques (id, school_id, invoice_id, student_id, cheque_no, bank_name, branch, amount, cheque_date, status, created_at) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'received', ?)"_s,
           {id, school, invoice, inv->studentId.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(inv->studentId), number, requiredText(body, "bank_name").trimmed(), nullable(optionalText(body, "branch")),
            paiseOf(amount), date.toString(Qt::ISODate), stampFeeAdmin()});
  return {201, readCheque(s, school, id)};
}

// A received cheque may be deposited, cleared, bounced or returned; a deposited one cleared or
// bounced; a cleared one only bounced. Bounced and returned are end states. Reading the status
// inside the transaction ties the check to the update that follows.
Reply moveCheque(Service &s, const Request &r, const QString &move) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = *r.who().schoolId;
  return s.db.atomically([&]() -> Reply {
    const Json c = readCheque(s, school, r.params[0]);
    const QString now = qstr(c["status"].get<std::string>());
    // True for a cheque dated after today; one dated today can go to the bank. Both sides are ISO
    // text, so comparing strings compares dates.
    const bool post = qstr(c["cheque_date"].get<std::string>()) > todayFeeAdmin();
    // The branches go straight on after calling this, so they depend on invalid not returning.
    const auto refuse = [&] { invalid(409, u"A cheque that is "_s + now + u" cannot be moved that way."_s, u"invalid_transition"_s); };
    if (move == u"deposit") {
      if (now != u"received" || post) refuse();
      s.db.run(u"UPDATE cheques SET status = 'deposited', deposited_on = ? WHERE id = ?"_s, {todayFeeAdmin(), r.params[0]});
    } else if (move == u"clear") {
      // A received cheque may be cleared without a recorded deposit.
      if ((now != u"received" && now != u"deposited") || post) refuse();
      // The amount was turned into rupees by chequeJson; paiseOf gives the stored integer back.
      const qint64 amount = paiseOf(valueNumber(c["amount"]).value_or(0));
      // The payment is taken first because its receipt number and id are stored on the cheque. The
      // id is what a later bounce needs to find the payment again.
      const FeePayment paid =
          takeFeePayment(s.db, school, r.who(), qstr(c["invoice_id"].get<std::string>()), amount, u"cheque"_s, qstr(c["cheque_no"].get<std::string>()));
      s.db.run(u"UPDATE cheques SET status = 'cleared', cleared_on = ?, receipt_no = ?, payment_id = ? WHERE id = ?"_s,
               {todayFeeAdmin(), paid.receiptNo, paid.id, r.params[0]});
    } else if (move == u"bounce") {
      if (now != u"received" && now != u"deposited" && now != u"cleared") refuse();
      const QString reason = requiredText(body, "reason");
      // A missing or negative charge counts as 0 and bills nothing.
      const qint64 charge = paiseOf(std::max(0.0, numberIn(body, "charge")));
      // Only a cleared cheque has a payment behind it. Its id is fetched on its own because the
      // cheque's JSON does not carry it.
      if (now == u"cleared") {
        // the payment the clearing recorded is reversed
        revertFeePayment(s.db, school, s.db.scalar(u"SELECT payment_id FROM cheques WHERE id = ?"_s, {r.params[0]}).toString());
      }
      if (charge > 0) {
        // the charge is billed at the desk, a college student's too
        const std::optional<FeeInvoice> i = feeInvoice(s.db, school, qstr(c["invoice_id"].get<std::string>()));
        // Takes the next seq of the school, the same series that the fee run numbers from.
        const qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM invoices WHERE school_id = ?"_s, {school}).toLongLong();
        // The charge becomes an invoice of its own, due today, and the amount of the original
        // invoice is left alone.
        s.db.run(u"INSERT INTO invoices (id, school_id, student_id, student_name, title, amount, status, due_date, created_at, seq) "
                 "VALUES (?, ?, ?, ?, ?, ?, 'pending', ?, ?, ?)"_s,
                 {newId(), school, i ? QVariant(i->studentId) : QVariant(), i ? QVariant(i->studentName) : QVariant(), QString(u"Cheque bounce charge — "_s + qstr(c["cheque_no"].get<std::string>())),
                  charge, todayFeeAdmin(), stampFeeAdmin(), seq});
      }
      s.db.run(u"UPDATE cheques SET status = 'bounced', bounce_reason = ?, bounce_charge = ? WHERE id = ?"_s, {reason, charge, r.params[0]});
    } else {
      // Reached for "return", the one other move that is routed here. A cheque handed back must
      // still be in the office, so deposited ones are refused.
      if (now != u"received") refuse();
      // The reason for handing a cheque back shares the bounce_reason column; the status tells the
      // two cases apart.
      s.db.run(u"UPDATE cheques SET status = 'returned', bounce_reason = ? WHERE id = ?"_s, {requiredText(body, "reason"), r.params[0]});
    }
    return {200, readCheque(s, school, r.params[0])};
  });
}

// ---- imprest -------------------------------------------------------------------------------

Reply imprestAccounts(Service &s, const Request &r) {
  requireStaff(r.who());
  // No balance is stored; it is summed with signs. A deposit of 5000, a charge of 1200 and a
  // cancelled charge of 300 give 3800. The inner join means only students with entries appear, and
  // ORDER BY 2 sorts by name.
  QSqlQuery q = s.db.run(
      u"SELECT e.student_id, TRIM(st.first_name || ' ' || COALESCE(st.last_name, '')), st.admission_no, MAX(e.entry_date), "
      "SUM(CASE WHEN e.status = 'cancelled' THEN 0 WHEN e.kind = 'deposit' THEN e.amount ELSE -e.amount END) "
      "FROM imprest_entries e JOIN students st ON st.id = e.student_id WHERE e.school_id = ? GROUP BY e.student_id ORDER BY 2"_s,
      {*r.who().schoolId});
  Json rows = Json::array();
  while (q.next())
    rows.push_back(Json{{"student_id", str(q.value(0).toString())},
                        {"name", str(q.value(1).toString())},
                        {"admission_no", str(q.value(2).toString())},
                        {"last_entry", textOrNull(q.value(3))},
                        {"balance", rupeesJson(q.value(4).toLongLong())}});
  return {200, rows};
}

// Walks the entries in seq order and carries a running balance. imprestEntry also uses the final
// figure as the limit for charges and refunds.
Json statementOf(Service &s, const QString &school, const QString &student) {
  QSqlQuery st = s.db.run(u"SELECT TRIM(first_name || ' ' || COALESCE(last_name, '')), admission_no FROM students WHERE school_id = ? AND id = ?"_s,
                          {school, student});
  if (!st.next()) fail(404, u"Student not found."_s);
  QSqlQuery q = s.db.run(u"SELECT id, kind, status, amount, entry_date, description, method, reference, receipt_no, cancelled_reason "
                         "FROM imprest_entries WHERE school_id = ? AND student_id = ? ORDER BY seq"_s,
                         {school, student});
  Json entries = Json::array();
  qint64 balance = 0;
  while (q.next()) {
    const bool cancelled = q.value(2).toString() == u"cancelled";
    const qint64 amount = q.value(3).toLongLong();
    // A cancelled entry is listed but does not move the balance. Deposit 1000, cancelled charge
    // 200, charge 300 show the balances 1000, 1000 and 700.
    if (!cancelled) balance += q.value(1).toString() == u"deposit" ? amount : -amount;
    entries.push_back(Json{{"id", str(q.value(0).toString())},
                           {"kind", str(q.value(1).toString())},
                           {"status", str(q.value(2).toString())},
                           {"amount", rupeesJson(amount)},
                           {"balance", rupeesJson(balance)},
                           {"entry_date", str(q.value(4).toString())},
                           {"description", textOrNull(q.value(5))},
                           {"method", textOrNull(q.value(6))},
                           {"reference", textOrNull(q.value(7))},
                           {"receipt_no", textOrNull(q.value(8))},
                           {"cancelled_reason", textOrNull(q.value(9))}});
  }
  return Json{{"name", str(st.value(0).toString())}, {"admission_no", str(st.value(1).toString())}, {"balance", rupeesJson(balance)},
              {"entries", entries}};
}

Reply imprestStatement(Service &s, const Request &r) {
  requireStaff(r.who());
  return {200, statementOf(s, *r.who().schoolId, r.params[0])};
}

Reply imprestEntry(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = *r.who().schoolId;
  const QString kind = requiredText(body, "kind");
  if (kind != u"deposit" && kind != u"charge" && kind != u"refund") invalid(422, u"kind must be deposit, charge or refund."_s, u"invalid_field"_s);
  const double amount = numberIn(body, "amount");
  if (amount <= 0) invalid(422, u"amount must be above 0."_s, u"invalid_field"_s, Json{{"field", "amount"}});
  // Gives the balance before the entry and also answers 404 for an unknown student.
  const Json before = statementOf(s, school, r.params[0]);
  // Charges and refunds may use up the balance exactly but not pass it. Deposits have no such
  // limit.
  if (kind != u"deposit" && paiseOf(amount) > paiseOf(valueNumber(before["balance"]).value_or(0)))
    invalid(422, u"That is more than the account holds."_s, u"insufficient_balance"_s);
  // Stays null for charges and refunds. Further down, a receipt that is not null therefore means
  // that the entry is a deposit.
  QVariant receipt = none();
  if (kind == u"deposit") {
    // numbered in the session of the day it is taken
    receipt = series::nextAfter(s.db, u"IMP/"_s + QString::number(series::sessionYear(clock::today())) + u'/', 4,
                                u"SELECT receipt_no FROM imprest_entries WHERE school_id = ? AND receipt_no LIKE ?"_s, {school});
  }
  // One series for the whole school. It grows across students, so within one account the numbers
  // may skip but still give the order of entry.
  const qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM imprest_entries WHERE school_id = ?"_s, {school}).toLongLong();
  const QString entryId = newId();
  // The amount is stored as positive for the three kinds; the kind alone says whether it adds or
  // takes away, and the sums depend on that.
  s.db.run(u"INSERT INTO imprest_entries (id, school_id, student_id, kind, status, amount, entry_date, description, method, reference, "
           "receipt_no, seq) VALUES (?, ?, ?, ?, 'posted', ?, ?, ?, ?, ?, ?, ?)"_s,
           {entryId, school, r.params[0], kind, paiseOf(amount), todayFeeAdmin(), nullable(optionalText(body, "description")),
            nullable(optionalText(body, "method")), nullable(optionalText(body, "reference")), receipt, seq});
  // Comes after the insert because the ledger is given the id of the stored entry.
  ledger::postAdvanceEntries(s.db, school, entryId);
  // a deposit is money the office takes for the pupil's fees: the trail keeps it with the payments
  if (!receipt.isNull()) {
    const QString pupil = s.db.scalar(u"SELECT TRIM(first_name || ' ' || COALESCE(last_name, '')) FROM students WHERE school_id = ? AND id = ?"_s,
                                      {school, r.params[0]}).toString();
    // Recorded under the action "fee.pay" with the receipt number in its text. The entry id ties
    // it to the row.
    audit::record(s.db, school, r.who(),
                  {u"fee.pay"_s, audit::rupees(paiseOf(amount)) + u" advance deposit for "_s + pupil + u", receipt "_s + receipt.toString(),
                   u"imprest_entry"_s, entryId});
  }
  Json out = statementOf(s, school, r.params[0]);
  // The receipt number is added to the statement so that the caller can print it without searching
  // the entries.
  if (!receipt.isNull()) out["receipt_no"] = str(receipt.toString());
  return {201, out};
}

Reply cancelImprestEntry(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString school = *r.who().schoolId;
  QSqlQuery q = s.db.run(u"SELECT student_id, status, kind FROM imprest_entries WHERE school_id = ? AND id = ?"_s, {school, r.params[0]});
  if (!q.next()) fail(404, u"Entry not found."_s);
  // A second cancellation is refused, so the first reason stands and the ledger is not called
  // again.
  if (q.value(1).toString() == u"cancelled") invalid(409, u"This entry is cancelled already."_s, u"already_cancelled"_s);
  // a deposit already spent from cannot go: the account would owe the school
  const qint64 left =
      s.db.scalar(u"SELECT COALESCE(SUM(CASE WHEN status = 'cancelled' OR id = ? THEN 0 WHEN kind = 'deposit' THEN amount "
                  "ELSE -amount END), 0) FROM imprest_entries WHERE school_id = ? AND student_id = ?"_s,
                  {r.params[0], school, q.value(0)})
          .toLongLong();
  // The sum leaves this deposit out. With 1000 deposited and 700 charged it is -700 and the answer
  // names 700; a further deposit of 800 makes it 100 and the cancellation goes through. Cancelling
  // a charge or refund raises the balance, so the check is for deposits.
  if (q.value(2).toString() == u"deposit" && left < 0)
    invalid(422, inrExact(double(-left) / 100) + u" of this deposit has been spent; cancel those charges first."_s, u"deposit_spent"_s);
  // The row stays in place with its reason, so the statement can still show it.
  s.db.run(u"UPDATE imprest_entries SET status = 'cancelled', cancelled_reason = ? WHERE id = ?"_s, {requiredText(body, "reason"), r.params[0]});
  // The same ledger call as when the entry was made, this time with the stored status cancelled.
  ledger::postAdvanceEntries(s.db, school, r.params[0]);
  return {200, statementOf(s, school, q.value(0).toString())};
}

// ---- reports -------------------------------------------------------------------------------

std::pair<QString, QString> rangeOf(const Request &r) {
  // A missing end defaults to today, so a call without arguments covers the current day. The texts
  // are returned as received, since the queries compare dates as text with both ends included.
  const QString from = r.arg(u"from"_s).value_or(todayFeeAdmin());
  const QString to = r.arg(u"to"_s).value_or(todayFeeAdmin());
  if (!QDate::fromString(from, Qt::ISODate).isValid() || !QDate::fromString(to, Qt::ISODate).isValid())
    invalid(422, u"from and to must be dates."_s, u"invalid_field"_s);
  return {from, to};
}

// Money comes in from fee payments, admission receipts and advance deposits, and goes out as paid
// refunds and advance refunds. All of it passes through the two lambdas, which raise a day's
// figures and the grand totals together, so a new source should use them too.
Reply dayBook(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const auto [from, to] = rangeOf(r);
  // Keyed by ISO date, so walking the map yields the days in calendar order.
  QMap<QString, Json> days;
  const auto day = [&](const QString &d) -> Json & {
    if (!days.contains(d))
      days.insert(d, Json{{"date", str(d)}, {"receipts", Json::array()}, {"refunds", Json::array()}, {"by_method", Json::object()}, {"in", 0}, {"out", 0}, {"cash", 0}});
    // The reference points into the map and is used up within a single receipt or refund call,
    // before another day can be inserted.
    return days[d];
  };
  QMap<QString, qint64> byMethod;
  qint64 collected = 0, refunded = 0, cash = 0, count = 0;
  const auto receipt = [&](const QString &d, Json row, const QString &method, qint64 amount) {
    Json &e = day(d);
    e["receipts"].push_back(std::move(row));
    // The figures kept in a day's JSON are paise until the final loop turns them into rupees.
    e["in"] = e["in"].get<qint64>() + amount;
    // value() supplies 0 the first time a method occurs on that day.
    e["by_method"][str(method)] = e["by_method"].value(str(method), qint64(0)) + amount;
    if (method == u"cash") e["cash"] = e["cash"].get<qint64>() + amount;
    byMethod[method] += amount;
    collected += amount;
    if (method == u"cash") cash += amount;
    ++count;
  };
  const auto orNull = [](const QString &t) { return t.isEmpty() ? Json() : Json(str(t)); };
  // Only the date filters are set, so payments on any invoice of the school are included.
  for (const FeePayment &p : feePayments(s.db, school, {{}, {}, from, to}))
    receipt(p.day(),
            Json{{"receipt_no", str(p.receiptNo)},
                 {"student", orNull(p.studentName)},
                 {"for", orNull(p.title)},
                 {"source", "fee"},
                 {"method", str(p.method)},
                 {"reference", orNull(p.reference)},
                 {"amount", rupeesJson(p.amount)}},
            p.method, p.amount);
  // the admission office's receipts are taken at the same counter and reach the same cash
  for (const AdmissionReceipt &a : paidAdmissionReceipts(s.db, school, from, to))
    receipt(a.paidOn,
            Json{{"receipt_no", orNull(a.receiptNo)},
                 {"student", orNull(a.applicant)},
                 {"for", admissionKindWording(a.kind)},
                 {"source", "admission"},
                 {"method", str(a.method)},
                 {"reference", orNull(a.reference)},
                 {"amount", rupeesJson(a.amount)}},
            a.method, a.amount);
  // Deposits only: a charge against an advance account moves no money at the counter. Cancelled
  // deposits are left out.
  QSqlQuery d = s.db.run(u"SELECT e.entry_date, e.receipt_no, TRIM(st.first_name || ' ' || COALESCE(st.last_name, '')), e.method, e.reference, e.amount "
                         "FROM imprest_entries e JOIN students st ON st.id = e.student_id WHERE e.school_id = ? AND e.kind = 'deposit' "
                         "AND e.status != 'cancelled' AND e.entry_date BETWEEN ? AND ? ORDER BY e.seq"_s,
                         {school, from, to});
  while (d.next())
    receipt(d.value(0).toString(),
            Json{{"receipt_no", textOrNull(d.value(1))}, {"student", str(d.value(2).toString())}, {"for", "Advance deposit"}, {"source", "imprest"},
                 {"method", str(d.value(3).toString())}, {"reference", textOrNull(d.value(4))}, {"amount", rupeesJson(d.value(5).toLongLong())}},
            d.value(3).toString(), d.value(5).toLongLong());
  // Refunds count on the day they were paid out; requested and approved ones have moved no money
  // yet.
  QSqlQuery f = s.db.run(u"SELECT f.paid_on, f.refund_no, COALESCE(i.student_name, ''), f.reason, f.method, f.reference, f.amount FROM refunds f "
                         "LEFT JOIN invoices i ON i.id = f.invoice_id WHERE f.school_id = ? AND f.status = 'paid' AND f.paid_on BETWEEN ? AND ?"_s,
                         {school, from, to});
  // The counterpart of receipt. It leaves by_method alone, so those totals show money taken and
  // not the net.
  const auto refund = [&](const QString &d, Json row, const QString &method, qint64 amount) {
    Json &e = day(d);
    e["refunds"].push_back(std::move(row));
    e["out"] = e["out"].get<qint64>() + amount;
    if (method == u"cash") {
      // A day's cash can go below zero when more was paid out in cash than came in.
      e["cash"] = e["cash"].get<qint64>() - amount;
      cash -= amount;
    }
    refunded += amount;
  };
  while (f.next())
    refund(f.value(0).toString(),
           Json{{"refund_no", textOrNull(f.value(1))}, {"student", str(f.value(2).toString())}, {"reason", textOrNull(f.value(3))},
                {"method", str(f.value(4).toString())}, {"reference", textOrNull(f.value(5))}, {"amount", rupeesJson(f.value(6).toLongLong())}},
           f.value(4).toString(), f.value(6).toLongLong());
  // money paid back out of an advance account leaves the same cash
  QSqlQuery back = s.db.run(u"SELECT e.entry_date, TRIM(st.first_name || ' ' || COALESCE(st.last_name, '')), e.description, "
                            "COALESCE(e.method, ''), e.reference, e.amount FROM imprest_entries e JOIN students st ON st.id = e.student_id "
                            "WHERE e.school_id = ? AND e.kind = 'refund' AND e.status != 'cancelled' AND e.entry_date BETWEEN ? AND ? "
                            "ORDER BY e.seq"_s,
                            {school, from, to});
  // Advance refunds carry no number of their own, hence the null refund_no, and a fixed wording
  // stands in for a missing description.
  while (back.next())
    refund(back.value(0).toString(),
           Json{{"refund_no", Json()}, {"student", str(back.value(1).toString())},
                {"reason", back.value(2).toString().isEmpty() ? Json("Advance refund") : Json(str(back.value(2).toString()))},
                {"method", str(back.value(3).toString())}, {"reference", textOrNull(back.value(4))}, {"amount", rupeesJson(back.value(5).toLongLong())}},
           back.value(3).toString(), back.value(5).toLongLong());
  Json list = Json::array();
  // Days without a movement have no entry in the map and so do not appear.
  for (auto it = days.begin(); it != days.end(); ++it) {
    Json e = it.value();
    Json methods = Json::object();
    // Turns the day's paise per method into rupees under the same keys.
    for (auto m = e["by_method"].begin(); m != e["by_method"].end(); ++m) methods[m.key()] = rupeesJson(m.value().get<qint64>());
    list.push_back(Json{{"date", e["date"]}, {"collected", rupeesJson(e["in"].get<qint64>())}, {"refunded", rupeesJson(e["out"].get<qint64>())},
                        {"cash_in_hand", rupeesJson(e["cash"].get<qint64>())}, {"by_method", methods}, {"receipts", e["receipts"]},
                        {"refunds", e["refunds"]}});
  }
  Json methods = Json::object();
  for (auto it = byMethod.begin(); it != byMethod.end(); ++it) methods[str(it.key())] = rupeesJson(it.value());
  // cash_in_hand is the cash movement within the range, with no opening balance: 5000 taken in
  // cash and 1200 refunded in cash give 3800.
  return {200, Json{{"from", str(from)}, {"to", str(to)}, {"receipt_count", count}, {"collected", rupeesJson(collected)},
                    {"refunded", rupeesJson(refunded)}, {"net", rupeesJson(collected - refunded)}, {"cash_in_hand", rupeesJson(cash)},
                    {"by_method", methods}, {"days", list}}};
}

// Tax is inside the invoice amount: taxable value = amount / (1 + rate), CGST and SGST half each.
Reply gstReport(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const auto [from, to] = rangeOf(r);
  struct Taxed {
    QString name, hsn;
    double rate;
  };
  QList<Taxed> taxed;
  // Inactive components are read as well, so invoices billed before a component was switched off
  // still appear.
  QSqlQuery c = s.db.run(u"SELECT name, hsn_sac, tax_rate FROM fee_components WHERE school_id = ? AND taxable = 1"_s, {school});
  while (c.next()) taxed.append({c.value(0).toString(), c.value(1).toString(), c.value(2).toDouble()});
  // An invoice falls in the period by its due date, or by its creation day if it has none; the
  // first ten characters of the timestamp are that day.
  QSqlQuery q = s.db.run(u"SELECT seq, substr(created_at, 1, 10), due_date, student_name, title, amount FROM invoices WHERE school_id = ? "
                         "AND status != 'cancelled' AND COALESCE(due_date, substr(created_at, 1, 10)) BETWEEN ? AND ? ORDER BY seq"_s,
                         {school, from, to});
  Json lines = Json::array();
  struct Group {
    qint64 lines = 0, taxable = 0, cgst = 0, sgst = 0, total = 0;
  };
  QMap<QString, Group> byRate, byHsn;
  Group all;
  qint64 missing = 0;
  while (q.next()) {
    const QString title = q.value(4).toString();
    const Taxed *t = nullptr;
    // Matches the start of the title with the component's name. The loop has no break, so of
    // several matches the last one in query order is used.
    for (const Taxed &x : taxed)
      if (title.startsWith(x.name)) t = &x;
    // An invoice that matches no taxable component is left out of the lines and of the totals.
    if (!t) continue;
    const qint64 total = q.value(5).toLongLong();
    // For 1180 rupees at 18 percent, 118000 / 1.18 gives 100000 paise taxable, leaving 18000 of
    // tax, 9000 for each half.
    const qint64 taxable = qint64(std::llround(double(total) / (1 + t->rate / 100.0)));
    const qint64 cgst = (total - taxable) / 2;
    // Takes what is left rather than its own half, so the parts add up to the total: a tax of 101
    // paise splits into 50 and 51.
    const qint64 sgst = total - taxable - cgst;
    // The groups are keyed by text and so sorted as text: "12" and "18" come before "5".
    const QString rateKey = QString::number(t->rate);
    Json line{{"invoice_no", str(invoiceNumber(q.value(0).toLongLong()))},
              {"date", str(q.value(2).isNull() ? q.value(1).toString() : q.value(2).toString())},
              {"student", textOrNull(q.value(3))},
              {"item", str(title)},
              {"hsn_sac", t->hsn.isEmpty() ? Json(nullptr) : Json(str(t->hsn))},
              {"rate", numberJson(t->rate)},
              {"taxable_value", rupeesJson(taxable)},
              {"cgst", rupeesJson(cgst)},
              {"sgst", rupeesJson(sgst)},
              {"total", rupeesJson(total)}};
    lines.push_back(line);
    // Counts invoice lines without a code, not components.
    if (t->hsn.isEmpty()) ++missing;
    // Adds the line to its rate, its code and the overall total in one pass; operator[] starts a
    // new group at zero. The pointers stay good because each map is extended once per line. Lines
    // without a code gather under a dash.
    for (Group *g : {&byRate[rateKey], &byHsn[t->hsn.isEmpty() ? u"—"_s : t->hsn], &all}) {
      ++g->lines;
      g->taxable += taxable;
      g->cgst += cgst;
      g->sgst += sgst;
      g->total += total;
    }
  }
  const auto groups = [](const QMap<QString, Group> &m) {
    Json out = Json::array();
    for (auto it = m.begin(); it != m.end(); ++it)
      out.push_back(Json{{"key", str(it.key())}, {"lines", it->lines}, {"taxable_value", rupeesJson(it->taxable)}, {"cgst", rupeesJson(it->cgst)},
                         {"sgst", rupeesJson(it->sgst)}, {"total", rupeesJson(it->total)}});
    return out;
  };
  return {200, Json{{"from", str(from)}, {"to", str(to)}, {"lines", lines},
                    {"total", Json{{"taxable_value", rupeesJson(all.taxable)}, {"cgst", rupeesJson(all.cgst)}, {"sgst", rupeesJson(all.sgst)},
                                   {"total", rupeesJson(all.total)}}},
                    {"missing_hsn", missing}, {"by_rate", groups(byRate)}, {"by_hsn", groups(byHsn)}}};
}

Reply groupFees(Service &s, const Request &r) {
  requireStaff(r.who());
  const auto [from, to] = rangeOf(r);
  // The campuses come from the caller's memberships and not from the school in the claims. Both
  // the membership and the school must be active, and the role must be principal or accountant.
  QSqlQuery m = s.db.run(u"SELECT sc.id, sc.name, sc.institution_type, ms.role FROM memberships ms JOIN schools sc ON sc.id = ms.school_id "
                         "WHERE ms.user_id = ? AND ms.status = 'active' AND sc.status = 'active' AND ms.role IN ('principal', 'accountant') "
                         "ORDER BY sc.name"_s,
                         {r.who().userId});
  Json campuses = Json::array();
  qint64 students = 0, billed = 0, collected = 0, outstanding = 0, overdue = 0;
  const QDate first = QDate::fromString(from, Qt::ISODate), last = QDate::fromString(to, Qt::ISODate);
  QStringList months;
  // Lists the first day of each month the range touches: 15 January to 10 March gives January,
  // February and March. The limit of 60 bounds the list when the range is very long.
  for (QDate d(first.year(), first.month(), 1); d <= last && months.size() < 60; d = d.addMonths(1)) months << d.toString(Qt::ISODate);
  // Runs parallel to months and is summed over the campuses.
  std::vector<qint64> byMonth(size_t(months.size()), 0);
  while (m.next()) {
    const QString school = m.value(0).toString();
    qint64 n =
        s.db.scalar(u"SELECT COUNT(*) FROM students WHERE school_id = ? AND status = 'active'"_s, {school})
            .toLongLong();
    if (const auto roll = college::collegeRoll(s.db, school)) n = *roll; // a college's roll is its batches'
    // the campus's invoices of the period, a college's semester ones too, and what was paid on
    // them, by the month it came in
    const FeePeriodTotals t = feePeriodTotals(s.db, school, from, to, todayFeeAdmin());
    const qint64 b = t.billed, paid = t.collected, concession = t.discount, overdueAmount = t.overdue,
                 overdueCount = t.overdueInvoices;
    // Payments are read without a date limit because an invoice of the period may be paid at
    // another time. The test on invoiceIds then keeps the ones that belong to the period's
    // invoices.
    for (const FeePayment &p : feePayments(s.db, school)) {
      if (!t.invoiceIds.contains(p.invoiceId)) continue;
      // The first seven characters plus "-01" turn 2025-07-14 into 2025-07-01, the form used in
      // months. A payment outside the listed months finds no place and is left out of by_month.
      const qsizetype at = months.indexOf(p.day().left(7) + u"-01"_s);
      if (at >= 0) byMonth[size_t(at)] += p.amount;
    }
    Json campus{{"name", str(m.value(1).toString())},
                {"kind", str(m.value(2).toString())},
                {"role", str(m.value(3).toString())},
                {"students", n},
                {"billed", rupeesJson(b)},
                {"collected", rupeesJson(paid)},
                {"concession", rupeesJson(concession)},
                {"outstanding", rupeesJson(b - paid)},
                {"overdue", rupeesJson(overdueAmount)},
                {"overdue_invoices", overdueCount}};
    // Gives one decimal: 2 paid of 3 billed is 666.67, rounded to 667 and divided to 66.7. With
    // nothing billed the field is left out, which also avoids dividing by zero.
    if (b > 0) campus["collection_rate"] = numberJson(std::round(double(paid) * 1000.0 / double(b)) / 10.0);
    campuses.push_back(campus);
    students += n;
    billed += b;
    collected += paid;
    outstanding += b - paid;
    overdue += overdueAmount;
  }
  Json total{{"students", students}, {"billed", rupeesJson(billed)}, {"collected", rupeesJson(collected)},
             {"outstanding", rupeesJson(outstanding)}, {"overdue", rupeesJson(overdue)}};
  // billed less outstanding equals the collected sum, since outstanding is added up as billed less
  // paid for each campus.
  if (billed > 0) total["collection_rate"] = numberJson(std::round(double(billed - outstanding) * 1000.0 / double(billed)) / 10.0);
  Json monthList = Json::array(), amounts = Json::array();
  // months and by_month are sent as two arrays of equal length, matched by position.
  for (qsizetype k = 0; k < months.size(); ++k) {
    monthList.push_back(str(months[k]));
    amounts.push_back(rupeesJson(byMonth[size_t(k)]));
  }
  return {200, Json{{"from", str(from)}, {"to", str(to)}, {"campuses", campuses}, {"total", total}, {"months", monthList}, {"by_month", amounts}}};
}

} // namespace

// Safe to repeat at each start, since the statements create only what does not exist.
void ensureFeeAdminTables(Db &db) {
  db.run(uR"(CREATE TABLE IF NOT EXISTS fee_components (
      id TEXT PRIMARY KEY, school_id TEXT NOT NULL, code TEXT NOT NULL, name TEXT NOT NULL, category TEXT,
      taxable INTEGER NOT NULL DEFAULT 0, tax_rate REAL NOT NULL DEFAULT 0, hsn_sac TEXT, refundable INTEGER NOT NULL DEFAULT 0,
      is_active INTEGER NOT NULL DEFAULT 1))"_s);
  // amount is in paise, while late_fee_value and late_fee_cap are real numbers in rupees or
  // percent. The nullable columns mean "not limited" or, for due_day, "not set".
  db.run(uR"(CREATE TABLE IF NOT EXISTS fee_structures (
      id TEXT PRIMARY KEY, school_id TEXT NOT NULL, component_id TEXT NOT NULL, academic_year_id TEXT, class_id TEXT, section_id TEXT,
      frequency TEXT NOT NULL, amount INTEGER NOT NULL, due_day INTEGER, late_fee_type TEXT NOT NULL DEFAULT 'none',
      late_fee_value REAL NOT NULL DEFAULT 0, late_fee_cap REAL NOT NULL DEFAULT 0, grace_days INTEGER NOT NULL DEFAULT 0,
      is_active INTEGER NOT NULL DEFAULT 1))"_s);
  // Links an invoice to the prices behind it; removeComponent and removeStructure consult it
  // before they delete.
  db.run(u"CREATE TABLE IF NOT EXISTS fee_run_links (invoice_id TEXT NOT NULL, component_id TEXT NOT NULL, structure_id TEXT NOT NULL)"_s);
  // No key forbids a second row for the same invoice and date; applyLateFees checks for one before
  // it charges.
  db.run(u"CREATE TABLE IF NOT EXISTS late_fee_charges (invoice_id TEXT NOT NULL, charged_on TEXT NOT NULL, amount INTEGER NOT NULL)"_s);
  // payment_id and receipt_no are filled on clearing, and bounce_reason also holds the reason for
  // a return.
  db.run(uR"(CREATE TABLE IF NOT EXISTS cheques (
      id TEXT PRIMARY KEY, school_id TEXT NOT NULL, invoice_id TEXT NOT NULL, student_id TEXT, cheque_no TEXT NOT NULL,
      bank_name TEXT NOT NULL, branch TEXT, amount INTEGER NOT NULL, cheque_date TEXT NOT NULL, status TEXT NOT NULL,
      deposited_on TEXT, cleared_on TEXT, receipt_no TEXT, payment_id TEXT, bounce_reason TEXT, bounce_charge INTEGER NOT NULL DEFAULT 0,
      created_at TEXT NOT NULL))"_s);
  // Holds entries and no balance, so the balance is worked out from kind, status and amount
  // wherever it is needed.
  db.run(uR"(CREATE TABLE IF NOT EXISTS imprest_entries (
      id TEXT PRIMARY KEY, school_id TEXT NOT NULL, student_id TEXT NOT NULL, kind TEXT NOT NULL, status TEXT NOT NULL,
      amount INTEGER NOT NULL, entry_date TEXT NOT NULL, description TEXT, method TEXT, reference TEXT, receipt_no TEXT,
      cancelled_reason TEXT, seq INTEGER NOT NULL))"_s);
}

void addFeeAdminRoutes(Router &router, Service &s) {
  // The handlers also use fee_concessions and student_concessions, which ensureFeeAdjustTables
  // creates, so that must have run as well before requests arrive.
  ensureFeeTables(s.db);
  ensureFeeAdminTables(s.db);
  // Fits a plain handler to the router. The Service is held by reference and has to live as long
  // as the routes.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/payments/fee-components", components, office("fees", "/setup/fee-structure"));
  on("POST", "/api/payments/fee-components", createComponent, office("fees", "/setup/fee-structure"));
  on("PATCH", "/api/payments/fee-components/{}", switchComponent, office("fees", "/setup/fee-structure"));
  on("DELETE", "/api/payments/fee-components/{}", removeComponent, office("fees", "/setup/fee-structure"));
  on("GET", "/api/payments/fee-structures", structures, office("fees", "/setup/fee-structure"));
  on("POST", "/api/payments/fee-structures", createStructure, office("fees", "/setup/fee-structure"));
  on("DELETE", "/api/payments/fee-structures/{}", removeStructure, office("fees", "/setup/fee-structure"));
  on("POST", "/api/payments/fee-structures/generate", generate, office("fees", "/setup/fee-structure"));
  on("POST", "/api/payments/late-fees/apply", applyLateFees, office("fees", "/setup/fee-structure"));
  on("POST", "/api/payments/fee-concessions", createConcession, office("fees", "/setup/fee-structure"));
  on("PATCH", "/api/payments/fee-concessions/{}", switchConcession, office("fees", "/setup/fee-structure"));
  on("GET", "/api/payments/students/{}/concessions", studentAwards, office("fees", "/setup/fee-structure"));
  on("GET", "/api/payments/cheques", cheques, office("fees", "/fees/cheques"));
  on("POST", "/api/payments/cheques", receiveCheque, office("fees", "/fees/cheques"));
  // The four cheque moves are added directly because moveCheque takes a third argument that the
  // helper cannot pass. These literals are the only moves it receives, which its final branch
  // counts on.
  router.add("POST", u"/api/payments/cheques/{}/deposit"_s, office("fees", "/fees/cheques"),
             [&s](const Request &r) { return moveCheque(s, r, u"deposit"_s); });
  router.add("POST", u"/api/payments/cheques/{}/clear"_s, office("fees", "/fees/cheques"),
             [&s](const Request &r) { return moveCheque(s, r, u"clear"_s); });
  router.add("POST", u"/api/payments/cheques/{}/bounce"_s, office("fees", "/fees/cheques"),
             [&s](const Request &r) { return moveCheque(s, r, u"bounce"_s); });
  router.add("POST", u"/api/payments/cheques/{}/return"_s, office("fees", "/fees/cheques"),
             [&s](const Request &r) { return moveCheque(s, r, u"return"_s); });
  on("GET", "/api/payments/imprest", imprestAccounts, office("fees", "/fees/imprest"));
  on("GET", "/api/payments/imprest/{}", imprestStatement, office("fees", "/fees/imprest"));
  on("POST", "/api/payments/imprest/{}", imprestEntry, office("fees", "/fees/imprest"));
  // The {} is an entry id here, whereas in the two imprest paths above it is a student id.
  on("POST", "/api/payments/imprest/entries/{}/cancel", cancelImprestEntry, office("fees", "/fees/imprest"));
  on("GET", "/api/payments/day-book", dayBook, office("fees", "/fees/day-book"));
  on("GET", "/api/payments/gst-report", gstReport, office("fees", "/fees/gst-report"));
  // Uses a different area and page in its access rule from the other routes, in keeping with a
  // report that spans several schools.
  on("GET", "/api/payments/group/fees", groupFees, office("payments", "/finance/group"));
}

} // namespace kavrel::standin
