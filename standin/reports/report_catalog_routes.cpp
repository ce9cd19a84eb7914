// The report service: the catalogue (the school's categories for school staff, the platform's
// for a platform administrator), generated reports over the seeded rows, exports told for the
// audit trail, saved templates and e-mailed schedules. Each school keeps its own templates,
// schedules and activity; the platform keeps its own under the scope "platform".
#include "college/college_desk.h"
#include "fees/fee_store.h"
#include "home/home_figures.h"
#include "service/list_query.h"
#include "service/routes.h"

#include <QHash>
#include <QMap>
#include <algorithm>

#include <QDateTime>
#include <QRegularExpression>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// Scope value stored in the same column as the school ids, so each query can filter templates,
// schedules and audit rows by one text value. A school whose id were this word would share the
// platform's rows.
const QString kPlatform = u"platform"_s;

// Called at every start before seedReportDesk, which reads and fills these tables. Each statement
// is a no-op on a database that already has the table or column.
void ensureReportTables(Db &db) {
  // filters holds a JSON object as text, written with jsonText and read back with jsonColumn.
  // scope is either a school id or kPlatform, so it cannot be a foreign key to schools.
  db.run(u"CREATE TABLE IF NOT EXISTS report_templates (id TEXT PRIMARY KEY, scope TEXT NOT NULL, name TEXT NOT NULL, "
         "report_key TEXT NOT NULL, filters TEXT NOT NULL, created_at TEXT NOT NULL, created_by TEXT)"_s);
  // next_run_at and last_run_at are text in the form that stamp gives. The last_* columns stay
  // null until runSchedule or the seed fills them, and the list then shows them as null.
  db.run(u"CREATE TABLE IF NOT EXISTS report_schedules (id TEXT PRIMARY KEY, scope TEXT NOT NULL, name TEXT NOT NULL, "
         "report_key TEXT NOT NULL, filters TEXT NOT NULL, frequency TEXT NOT NULL, recipients TEXT NOT NULL, "
         "export_format TEXT NOT NULL, status TEXT NOT NULL, next_run_at TEXT, last_run_at TEXT, last_status TEXT, "
         "last_error TEXT, created_at TEXT NOT NULL, created_by TEXT)"_s);
  // who saved a template or a schedule: a database of an earlier stand-in gains the column, its rows nobody's
  for (const QString table : {u"report_templates"_s, u"report_schedules"_s})
    if (!db.scalar(u"SELECT 1 FROM pragma_table_info(?) WHERE name = 'created_by'"_s, {table}).isValid())
      db.run(u"ALTER TABLE "_s + table + u" ADD COLUMN created_by TEXT"_s);
  // One row per action, added by record and by the seed. The trail is read newest first within one
  // scope.
  db.run(u"CREATE TABLE IF NOT EXISTS report_audit (id TEXT PRIMARY KEY, scope TEXT NOT NULL, action TEXT NOT NULL, "
         "report_key TEXT, actor_role TEXT, created_at TEXT NOT NULL)"_s);
}

// Turns a time into UTC text to the second, in the form yyyy-MM-ddTHH:mm:ssZ. The fixed width and
// single zone make text order equal to time order, which the ORDER BY created_at clauses rely on.
// Two rows of the same second are equal, so those queries add rowid as a tie-break.
QString stamp(const QDateTime &at) { return at.toUTC().toString(Qt::ISODate); }
QString nowStamp() { return stamp(QDateTime::currentDateTimeUtc()); }

// Takes only the date of the given time, sets the clock to 06:00 UTC and then adds the interval,
// so the result is never on the same day. A daily schedule made at 05:00 on the 2nd first falls
// due at 06:00 on the 3rd. Callers pass a UTC time, because the date is read as it stands and is
// not converted.
QDateTime nextRun(const QString &frequency, const QDateTime &from) {
  const QDateTime base(from.date(), QTime(6, 0), Qt::UTC);
  if (frequency == u"daily"_s) return base.addDays(1);
  // addMonths keeps to the length of the target month, so a run on 31 January is followed by one
  // on the last day of February.
  if (frequency == u"monthly"_s) return base.addMonths(1);
  // Weekly is the fall-through, and so is any other text. createSchedule refuses unknown
  // frequencies before they reach this point.
  return base.addDays(7);
}

// Reads the flag from the database on each call and not from the token, so a change to the user's
// row counts from the next request. A user with no row gives an invalid value, which converts to 0
// and so to false.
bool isSuperadmin(Service &s, const Request &r) {
  return s.db.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {r.who().userId}).toInt() == 1;
}

// The school of a school token (staff only), or the platform for a platform administrator.
QString scopeOf(Service &s, const Request &r) {
  // A token that names a school is bound to that school even when its user is also a platform
  // administrator. The platform's scope is reached only with a token that names none.
  if (r.who().schoolId) {
    requireStaff(r.who());
    return *r.who().schoolId;
  }
  if (!isSuperadmin(s, r)) fail(403, u"Choose a school to read its reports."_s);
  return kPlatform;
}

// An empty role is written as superadmin. Handlers call this after scopeOf, which has by then
// refused a caller who has neither a school nor the administrator flag.
QString actorRole(const Request &r) { return r.who().role.isEmpty() ? u"superadmin"_s : r.who().role; }

// Adds one row to the trail. Handlers call it after their checks and their main work, so a request
// that is refused part way leaves no entry.
void record(Service &s, const QString &scope, const QString &action, const QString &reportKey, const QString &role,
            const QString &at = {}) {
  s.db.run(u"INSERT INTO report_audit (id, scope, action, report_key, actor_role, created_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {newId(), scope, action, reportKey, role, at.isEmpty() ? nowStamp() : at});
}

// ---- the catalogue ----------------------------------------------------------------------

Json report(const char *key, const char *title, std::initializer_list<const char *> filters = {}) {
  // The filter names are listed for the client to offer. The report builders look up their filters
  // by the same names through filterOf, so a name changed here must be changed there too.
  Json f = Json::array();
  for (const char *k : filters) f.push_back(k);
  return Json{{"key", key}, {"title", title}, {"filters", f}};
}

// Takes the reports by value and moves them in, so a caller can build the array in place without a
// second copy. The key is what reportPage uses to find the rule of a category.
Json category(const char *key, const char *label, const char *description, Json reports) {
  return Json{{"key", key}, {"label", label}, {"description", description}, {"reports", std::move(reports)}};
}

// Both lists and access hang on this catalogue. Each report key must be matched by a branch or a
// sample in schoolReport, and each category key should have an entry in reportPage, which finds a
// report's category by searching here. The order of the calls is the order the client receives.
Json schoolCatalogue() {
  Json c = Json::array();
  c.push_back(category("overview", "Overview", "The school's main figures in one place.",
                       Json::array({report("school_overview", "The school at a glance", {"academic_year"})})));
  c.push_back(category("academic", "Academic", "Examination results and the students who need help.",
                       Json::array({report("exam_averages", "Exam averages", {"academic_year", "term"}),
                                    report("at_risk_students", "Students at risk", {"class_id"})})));
  c.push_back(category("attendance", "Attendance", "Student attendance, day by day and class by class.",
                       Json::array({report("attendance_by_class", "Attendance by class", {"date_from", "date_to"}),
                                    report("attendance_latest_day", "Attendance on the latest day")})));
  c.push_back(category("fees", "Fees & Billing", "What was billed, collected and is still due.",
                       Json::array({report("fee_collection", "Fee collection summary", {"academic_year", "payment_status"}),
                                    report("fee_receipts", "Receipts by payment mode", {"date_from", "date_to", "payment_mode"})})));
  c.push_back(category("admission", "Admissions", "The roll and this year's new admissions.",
                       Json::array({report("class_strength", "Class-wise strength", {"academic_year"}),
                                    report("new_admissions", "New admissions", {"academic_year", "class_id"})})));
  c.push_back(category("staff_hr", "Staff / HR", "The staff roll by department and designation.",
                       Json::array({report("staff_directory", "Staff directory", {"department", "designation"})})));
  c.push_back(category("homework", "Homework", "Homework set to each section and how much is still open.",
                       Json::array({report("homework_status", "Homework by subject", {"subject_id", "status"})})));
  c.push_back(category("communication", "Communication", "Notices published to families and staff.",
                       Json::array({report("notices_published", "Notices published", {"audience", "date_from", "date_to"})})));
  c.push_back(category("library", "Library", "Books issued and overdue.",
                       Json::array({report("library_circulation", "Library circulation", {"date_from", "date_to"})})));
  c.push_back(category("transport", "Transport", "Riders and collections by route.",
                       Json::array({report("transport_routes", "Route-wise riders", {"status"})})));
  c.push_back(category("hostel", "Hostel", "Occupancy of the hostel blocks.",
                       Json::array({report("hostel_occupancy", "Hostel occupancy", {"category"})})));
  c.push_back(category("inventory", "Inventory", "Stock on hand and items to reorder.",
                       Json::array({report("inventory_stock", "Stock on hand", {"category"})})));
  c.push_back(category("certificate", "Certificates", "Certificates issued by kind.",
                       Json::array({report("certificates_issued", "Certificates issued", {"date_from", "date_to"})})));
  c.push_back(category("custom", "Custom", "Reports put together from the school's own columns.",
                       Json::array({report("custom_roll", "Roll with guardians", {"class_id", "section_id"})})));
  return c;
}

// The keys here are answered by platformReport. They need no entry in reportPage, since
// requireReportPage returns early for the platform's scope.
Json platformCatalogue() {
  Json c = Json::array();
  c.push_back(category("platform_overview", "Platform Overview", "Schools on the platform and their plans.",
                       Json::array({report("schools_by_plan", "Schools by plan", {"plan", "region"}),
                                    report("members_by_role", "Members by role", {"user_role"})})));
  c.push_back(category("platform_usage", "Usage", "How much each school uses the service.",
                       Json::array({report("school_usage", "Usage by school", {"date_from", "date_to", "school_id"})})));
  return c;
}

// The page a school's report is run from, by its category: the desk's reports (results,
// attendance, homework, notices) for the teachers and the staff given those pages, an office's
// reports for the principal and the office staff given that office, the school's overview for the
// principal alone. A report key no category holds is left to the report itself to refuse.
std::optional<Rule> reportPage(const QString &key) {
  // Built once, on the first call, and shared by later ones. The keys are the category keys of
  // schoolCatalogue, not report keys, so a report moved to another category takes on that
  // category's rule.
  static const QHash<QString, Rule> byCategory{{u"overview"_s, office("", "/analytics/overview")},
                                               {u"academic"_s, desk("exam,result", "")},
                                               {u"attendance"_s, desk("attendance", "")},
                                               {u"homework"_s, desk("homework", "")},
                                               {u"communication"_s, desk("communication", "")},
                                               {u"fees"_s, office("fees")},
                                               {u"admission"_s, office("admission")},
                                               {u"staff_hr"_s, office("employee")},
                                               {u"library"_s, office("operations")},
                                               {u"hostel"_s, office("operations")},
                                               {u"inventory"_s, office("operations")},
                                               {u"transport"_s, office("transport")},
                                               {u"certificate"_s, office("admission")},
                                               {u"custom"_s, office("admission")}};
  // Searches the catalogue for the report and then looks up its category. For fee_receipts the
  // search stops in the category fees, and the rule is office("fees"). The catalogue is built
  // afresh per call, and the range-for keeps that temporary alive while the inner loop refers into
  // it.
  for (const Json &category : schoolCatalogue())
    for (const Json &report : category["reports"])
      if (qstr(report["key"].get<std::string>()) == key) {
        const auto it = byCategory.constFind(qstr(category["key"].get<std::string>()));
        // A category missing from the table falls back to office() with no arguments, so a new
        // category needs its own entry above to be tied to a particular page.
        return it == byCategory.cend() ? office() : *it;
      }
  return std::nullopt;
}

// Refuses (403) a school's report that the caller's pages do not offer.
void requireReportPage(Service &s, const Request &r, const QString &scope, const QString &key) {
  // scopeOf hands out the platform's scope only after it has checked the administrator flag, so
  // there is no page left to check.
  if (scope == kPlatform) return;
  // An unknown key gives no rule and passes through here. generate then gets the 404 from the
  // report builder, which tells the caller that the name is wrong and not that access is denied.
  if (const std::optional<Rule> page = reportPage(key))
    requireRoles(*page, r.who(), [&s](const Claims &who, const QString &tree, const QString &path) {
      return grantedTree(s, who, tree, path);
    });
}

Reply catalog(Service &s, const Request &r) {
  const QString scope = scopeOf(s, r);
  return {200, Json{{"categories", scope == kPlatform ? platformCatalogue() : schoolCatalogue()}}};
}

// ---- generating -------------------------------------------------------------------------

struct Made {
  // The first two members are filled by position in each Made m{title, label}, so their order
  // matters. The label repeats the label of the report's category in the catalogue.
  QString title, categoryLabel;
  // False marks figures that are not counted from stored rows: the samples at the end of
  // schoolReport and the school_usage report. The reply carries it as "live", so the client can
  // tell the two apart.
  bool live = true;
  // Each row is an object whose field names match the "key" values in columns. In charts, the bar
  // and line types carry "points" and the donut type carries "segments", both as lists of label
  // and value. A builder that sets none of these leaves empty arrays, not nulls.
  Json summary = Json::array(), charts = Json::array(), columns = Json::array(), rows = Json::array();
};

// The key names a field in each row and the header is the text shown above it.
Json column(const char *key, const char *header) { return Json{{"key", key}, {"header", header}}; }
Json fact(const char *label, Json value) { return Json{{"label", label}, {"value", std::move(value)}}; }

// Returns the trimmed text, or an empty string when the filter is absent or is not a string. The
// builders treat empty as "no filter", so a filter sent as the number 5 or as blanks narrows
// nothing. The is_string test must come before get, which throws on another type.
QString filterOf(const Json &filters, const char *key) {
  return filters.contains(key) && filters[key].is_string() ? qstr(filters[key].get<std::string>()).trimmed() : QString();
}

// The running batches of a college that have students on their roll, by id; none for a school.
QStringList rollBatches(Service &s, const QString &school) {
  // deskStudentBatches names a batch per student, so the same id can come up many times and is
  // kept once. Ids that are blank or that sectionNames does not know are dropped. Callers rely on
  // that second test, because they dereference sectionNames for these ids without checking it
  // again.
  QStringList batches;
  if (const auto batchOf = college::deskStudentBatches(s.db, school))
    for (const QString &b : *batchOf)
      if (!b.isEmpty() && !batches.contains(b) && college::sectionNames(s.db, school, b)) batches << b;
  // Sorted by id, so that the rows added for batches come in the same order on each run.
  batches.sort();
  return batches;
}

// Counts a school's active students per section and then adds a college's batches as further rows
// of the same shape. Both parts feed one total, one table and one chart.
Made classStrength(Service &s, const QString &school) {
  Made m{u"Class-wise strength"_s, u"Admissions"_s};
  // The test on status sits in the join and not in WHERE, so a section with no active students
  // still gets a row. COUNT(st.id) skips the null of such a row and gives 0, where COUNT(*) would
  // give 1. The sum of the comparison counts the matches, since SQLite yields 1 or 0 for it.
  QSqlQuery q = s.db.run(u"SELECT c.name, se.name, COUNT(st.id), SUM(st.gender = 'female') FROM sections se "
                         "JOIN classes c ON c.id = se.class_id LEFT JOIN students st ON st.section_id = se.id "
                         "AND st.status = 'active' WHERE se.school_id = ? GROUP BY se.id ORDER BY c.sort_order, se.name"_s,
                         {school});
  qint64 total = 0;
  Json points = Json::array();
  while (q.next()) {
    // For an empty section the sum of girls is null, which toLongLong reads as 0. Boys are the
    // remainder: 30 students with 14 girls give 16.
    const qint64 n = q.value(2).toLongLong(), girls = q.value(3).toLongLong();
    total += n;
    const QString section = q.value(0).toString() + u" "_s + q.value(1).toString();
    m.rows.push_back(Json{{"section", str(section)}, {"students", n}, {"girls", girls}, {"boys", n - girls}});
    points.push_back(Json{{"label", str(section)}, {"value", n}});
  }
  // a college's running batches, each with the students on its roll
  {
    for (const QString &b : rollBatches(s, school)) {
      // When there is no roll to read for the batch, an empty list stands in and the batch shows
      // with zero students.
      const std::vector<Json> roll = college::deskBatchStudents(s.db, school, b).value_or(std::vector<Json>());
      const qint64 n = qint64(roll.size());
      const qint64 girls = std::count_if(roll.begin(), roll.end(), [](const Json &st) { return valueText(st.value("gender", Json())) == u"female"; });
      // Safe to dereference because rollBatches has already kept only ids that sectionNames can
      // resolve.
      const QString section = college::sectionNames(s.db, school, b)->name;
      total += n;
      m.rows.push_back(Json{{"section", str(section)}, {"students", n}, {"girls", girls}, {"boys", n - girls}});
      points.push_back(Json{{"label", str(section)}, {"value", n}});
    }
  }
  m.summary = Json::array({fact("Students", total), fact("Sections", m.rows.size())});
  m.columns = Json::array({column("section", "Section"), column("students", "Students"), column("girls", "Girls"), column("boys", "Boys")});
  m.charts.push_back(Json{{"type", "bar"}, {"title", "Students by section"}, {"points", points}});
  return m;
}

// Gathers counts of present and marked per class from the attendance table, merges in the marks of
// a college's held classes, and only then works out percentages. Keeping raw counts until the end
// lets several batches be added to one programme without averaging averages.
Made attendanceByClass(Service &s, const QString &school, const Json &filters) {
  Made m{u"Attendance by class"_s, u"Attendance"_s};
  const QString from = filterOf(filters, "date_from"), to = filterOf(filters, "date_to");
  // Late counts as present, while any other status counts only as marked. The marks fall under the
  // class the student belongs to now, because the join goes through the student's section. Each
  // date is bound twice, once to test whether it was given and once to compare; COALESCE lets a
  // null binding pass as "no limit". Both ends of the range are included.
  QSqlQuery q = s.db.run(u"SELECT c.name, SUM(a.status IN ('present', 'late')), COUNT(*) FROM attendance a "
                         "JOIN students st ON st.id = a.person_id JOIN sections se ON se.id = st.section_id "
                         "JOIN classes c ON c.id = se.class_id WHERE a.school_id = ? AND a.person_type = 'student' "
                         "AND (COALESCE(?, '') = '' OR a.date >= ?) AND (COALESCE(?, '') = '' OR a.date <= ?) GROUP BY c.id ORDER BY c.sort_order"_s,
                         {school, from, from, to, to});
  // A vector and not a map, so the classes stay in the sort_order the query gave them.
  std::vector<std::pair<QString, std::pair<qint64, qint64>>> byClass; // present, marked
  while (q.next())
    byClass.push_back({q.value(0).toString(), {q.value(1).toLongLong(), q.value(2).toLongLong()}});
  // a college marks the classes its batches' courses hold; a batch counts under its programme
  for (const QString &b : rollBatches(s, school)) {
    const QString programme = college::sectionNames(s.db, school, b)->className;
    auto it =
        std::find_if(byClass.begin(), byClass.end(), [&](const auto &c) { return c.first == programme; });
    // insert may move the vector's storage, so the iterator it returns replaces the old one. A
    // programme not yet in the list goes to the end, while a second batch of the same programme
    // finds the existing entry and adds to it.
    if (it == byClass.end()) it = byClass.insert(byClass.end(), {programme, {0, 0}});
    for (const Json &held : college::periodsHeld(s.db, school, b)) {
      const QString day = valueText(held.value("date", Json()));
      // The dates are compared as text, which gives the right order for year-first dates of equal
      // length. The bounds are inclusive, like those of the query above.
      if ((!from.isEmpty() && day < from) || (!to.isEmpty() && day > to)) continue;
      const Json marks = held.value("marks", Json::object());
      // marks is an object, and iterating over it yields the values, here the statuses, without
      // their keys.
      for (const Json &mark : marks) {
        const QString status = valueText(mark);
        // The comparison adds 1 or 0. With marks of present, late and absent the pair grows by 2
        // present and 3 marked.
        it->second.first += status == u"present" || status == u"late";
        ++it->second.second;
      }
    }
    // Removes an entry that was added for this batch but received no marks in the range, so no
    // class shows as 0 % for want of data. An entry that already held marks has a count above zero
    // and stays.
    if (it->second.second == 0) byClass.erase(it);
  }
  qint64 present = 0, marked = 0;
  Json points = Json::array();
  for (const auto &[name, counts] : byClass) {
    const qint64 p = counts.first, n = counts.second;
    present += p;
    marked += n;
    // Rounds to one decimal by scaling first: 17 of 18 gives 944.4, which rounds to 944 and
    // becomes 94.4. The test on n prevents a division by zero.
    const double pct = n ? std::round(1000.0 * double(p) / double(n)) / 10 : 0.0;
    m.rows.push_back(Json{{"class", str(name)}, {"marked", n}, {"present", p}, {"pct", pct}});
    points.push_back(Json{{"label", str(name)}, {"value", pct}});
  }
  // The overall figure comes from the summed counts and not from the mean of the class
  // percentages. With 9 of 10 and 30 of 60 it is 39 of 70, or 55.7, where the mean of the two
  // would be 70.
  m.summary = Json::array({fact("Marks taken", marked), fact("Present", present),
                           fact("Present %", marked ? std::round(1000.0 * double(present) / double(marked)) / 10 : 0.0)});
  m.columns = Json::array({column("class", "Class"), column("marked", "Marked"), column("present", "Present"), column("pct", "Present %")});
  m.charts.push_back(Json{{"type", "line"}, {"title", "Present % by class"}, {"points", points}});
  return m;
}

// Sums the payments of the period per method in whole paise and converts to rupees only for
// output, so the totals do not gather rounding errors.
Made feeReceipts(Service &s, const QString &school, const Json &filters) {
  Made m{u"Receipts by payment mode"_s, u"Fees & Billing"_s};
  const QString from = filterOf(filters, "date_from"), to = filterOf(filters, "date_to"), mode = filterOf(filters, "payment_mode");
  // by mode, the largest first; a college's semester receipts with the desk's
  QMap<QString, std::pair<qint64, qint64>> byMode; // receipts, paise
  // The date range is handed to feePayments, while the payment mode is compared here. An empty
  // mode keeps all the payments returned.
  for (const FeePayment &p : feePayments(s.db, school, {{}, {}, from, to}))
    if (mode.isEmpty() || p.method == mode) {
      ++byMode[p.method].first;
      byMode[p.method].second += p.amount;
    }
  // The map is copied to a vector because a QMap is ordered by its key and cannot be sorted by
  // amount.
  std::vector<std::pair<QString, std::pair<qint64, qint64>>> modes(byMode.keyValueBegin(),
                                                                   byMode.keyValueEnd());
  // A stable sort keeps modes with equal amounts in the map's key order, so ties do not change
  // places between runs.
  std::stable_sort(modes.begin(), modes.end(),
                   [](const auto &a, const auto &b) { return a.second.second > b.second.second; });
  qint64 count = 0, paise = 0;
  Json segments = Json::array();
  for (const auto &[method, sums] : modes) {
    count += sums.first;
    paise += sums.second;
    // The amounts are held in paise, so 125050 is shown as 1250.5.
    m.rows.push_back(
        Json{{"mode", str(method)}, {"receipts", sums.first}, {"amount", double(sums.second) / 100.0}});
    segments.push_back(Json{{"label", str(method)}, {"value", double(sums.second) / 100.0}});
  }
  m.summary = Json::array({fact("Receipts", count), fact("Collected", rupeesJson(paise))});
  m.columns = Json::array({column("mode", "Payment mode"), column("receipts", "Receipts"), column("amount", "Amount (₹)")});
  m.charts.push_back(Json{{"type", "donut"}, {"title", "Collected by mode"}, {"segments", segments}});
  return m;
}

// Picks the report by its key. Each branch fills a Made and returns it; a key that matches none is
// looked up among the samples and then refused. The key must equal the one in schoolCatalogue. The
// caller has to check access first, as nothing here looks at the user.
Made schoolReport(Service &s, const QString &school, const QString &key, const Json &filters) {
  if (key == u"class_strength"_s) return classStrength(s, school);
  if (key == u"attendance_by_class"_s) return attendanceByClass(s, school, filters);
  if (key == u"fee_receipts"_s) return feeReceipts(s, school, filters);
  if (key == u"school_overview"_s) {
    Made m{u"The school at a glance"_s, u"Overview"_s};
    // f below refers into this value, so o must stay in scope until the report is built. Both are
    // const, and reading a missing key through a const Json is undefined, so home::overview has to
    // supply each field named here.
    const Json o = home::overview(s.db, school);
    const Json &f = o["fees"];
    m.summary = Json::array({fact("Students", o["students"]), fact("Classes", o["classes"]), fact("Staff", o["staff"]),
                             fact("Fees collected", f["total_collected"]), fact("Fees outstanding", f["outstanding"])});
    m.columns = Json::array({column("figure", "Figure"), column("value", "Value")});
    m.rows = Json::array({Json{{"figure", "Exam average (%)"}, {"value", o["exam_avg_pct"]}},
                          Json{{"figure", "Notices published"}, {"value", o["announcements"]}},
                          Json{{"figure", "Invoices paid in full"}, {"value", f["paid_count"]}},
                          Json{{"figure", "Invoices still due"}, {"value", f["pending_count"]}}});
    return m;
  }
  if (key == u"fee_collection"_s) {
    Made m{u"Fee collection summary"_s, u"Fees & Billing"_s};
    // Takes the same kind of figures as the overview does from its "fees" part: the totals go to
    // the summary and the invoice counts to both the table and the chart.
    const Json f = home::finance(s.db, school);
    m.summary = Json::array({fact("Billed", f["total_billed"]), fact("Collected", f["total_collected"]), fact("Outstanding", f["outstanding"])});
    m.columns = Json::array({column("status", "Status"), column("invoices", "Invoices")});
    m.rows = Json::array({Json{{"status", "Paid in full"}, {"invoices", f["paid_count"]}}, Json{{"status", "Pending"}, {"invoices", f["pending_count"]}}});
    m.charts.push_back(Json{{"type", "donut"}, {"title", "Invoices"}, {"segments", Json::array({Json{{"label", "Paid"}, {"value", f["paid_count"]}},
                                                                                                  Json{{"label", "Pending"}, {"value", f["pending_count"]}}})}});
    return m;
  }
  if (key == u"exam_averages"_s) {
    Made m{u"Exam averages"_s, u"Academic"_s};
    Json points = Json::array();
    // Kept in a named value on purpose. Looping straight over a member of the returned temporary
    // would leave the loop reading a destroyed object.
    const Json academic = home::academic(s.db, school);
    for (const Json &e : academic["exam_performance"]) {
      m.rows.push_back(Json{{"exam", e["title"]}, {"avg_pct", e["avg_pct"]}, {"results", e["results"]}});
      points.push_back(Json{{"label", e["title"]}, {"value", e["avg_pct"]}});
    }
    // The number of rows stands for the number of exams, since the loop adds one row for each
    // entry.
    m.summary = Json::array({fact("Exams", m.rows.size())});
    m.columns = Json::array({column("exam", "Exam"), column("avg_pct", "Average %"), column("results", "Results")});
    m.charts.push_back(Json{{"type", "line"}, {"title", "Average by exam"}, {"points", points}});
    return m;
  }
  if (key == u"at_risk_students"_s) {
    Made m{u"Students at risk"_s, u"Academic"_s};
    const Json scan = home::earlyWarning(s.db, school, 100000);
    // Only the first flag of a student is shown as the reason. The empty test comes first because
    // element 0 of an empty array must not be read; such a student gets an empty text.
    for (const Json &row : scan["at_risk"])
      m.rows.push_back(Json{{"name", row["identity"]["name"]}, {"admission_no", row["identity"]["admission_no"]},
                            {"risk", row["risk"]}, {"flags", row["flags"].empty() ? Json("") : row["flags"][0]}});
    // These two counts come from the scan itself and are not counted from the rows above.
    m.summary = Json::array({fact("High risk", scan["counts"]["high"]), fact("Watch", scan["counts"]["watch"])});
    m.columns = Json::array({column("name", "Student"), column("admission_no", "Adm. No"), column("risk", "Risk"), column("flags", "Reason")});
    return m;
  }
  if (key == u"attendance_latest_day"_s) {
    Made m{u"Attendance on the latest day"_s, u"Attendance"_s};
    // Reads the seven newest days that have student marks, not the last seven calendar days. The
    // table shows them all, newest first, while the summary covers the first alone.
    QSqlQuery q = s.db.run(u"SELECT date, SUM(status = 'present'), SUM(status = 'absent'), SUM(status = 'late') FROM attendance "
                           "WHERE school_id = ? AND person_type = 'student' GROUP BY date ORDER BY date DESC LIMIT 7"_s,
                           {school});
    while (q.next())
      m.rows.push_back(Json{{"date", str(q.value(0).toString())}, {"present", q.value(1).toLongLong()},
                            {"absent", q.value(2).toLongLong()}, {"late", q.value(3).toLongLong()}});
    // With no marks at all there is no row 0 to read, so the summary stays an empty array.
    if (!m.rows.empty())
      m.summary = Json::array({fact("Present", m.rows[0]["present"]), fact("Absent", m.rows[0]["absent"]), fact("Late", m.rows[0]["late"])});
    m.columns = Json::array({column("date", "Date"), column("present", "Present"), column("absent", "Absent"), column("late", "Late")});
    return m;
  }
  if (key == u"new_admissions"_s) {
    Made m{u"New admissions"_s, u"Admissions"_s};
    // The joining date is taken from the profile's JSON, and students without one are left out.
    // SQLite allows the alias joined in WHERE. The left joins keep a student who has no section;
    // the class name is then null and comes out as empty text.
    QSqlQuery q = s.db.run(u"SELECT st.admission_no, st.first_name || ' ' || COALESCE(st.last_name, ''), c.name || ' ' || se.name, "
                           "json_extract(st.profile, '$.orig_admission_date') AS joined FROM students st "
                           "LEFT JOIN sections se ON se.id = st.section_id LEFT JOIN classes c ON c.id = se.class_id "
                           "WHERE st.school_id = ? AND joined IS NOT NULL ORDER BY joined DESC LIMIT 50"_s,
                           {school});
    while (q.next())
      m.rows.push_back(Json{{"admission_no", str(q.value(0).toString())}, {"name", str(q.value(1).toString().trimmed())},
                            {"class", str(q.value(2).toString())}, {"joined", str(q.value(3).toString())}});
    // a college's students who joined since its session began (else in the last twelve months)
    if (const auto joined = college::deskJoinedStudents(s.db, school)) {
      // Falls back to one year before today when no academic year is marked current or its start
      // date is empty. Both forms are year-first text, so they can be compared with the joining
      // dates directly.
      QString since =
          s.db.scalar(u"SELECT start_date FROM academic_years WHERE school_id = ? AND is_current = 1"_s,
                      {school})
              .toString();
      if (since.isEmpty()) since = QDate::currentDate().addYears(-1).toString(Qt::ISODate);
      for (const college::JoinedStudent &st : *joined)
        if (st.joined >= since && m.rows.size() < 50)
          m.rows.push_back(Json{{"admission_no", str(st.admission)},
                                {"name", str(st.name)},
                                {"class", str(st.batch)},
                                {"joined", str(st.joined)}});
    }
    m.summary = Json::array({fact("Joined this year", m.rows.size())});
    m.columns = Json::array({column("admission_no", "Adm. No"), column("name", "Student"), column("class", "Class"), column("joined", "Joined on")});
    return m;
  }
  if (key == u"staff_directory"_s) {
    Made m{u"Staff directory"_s, u"Staff / HR"_s};
    const QString department = filterOf(filters, "department"), designation = filterOf(filters, "designation");
    // Each filter is bound twice, first to see whether it was given and then to compare. The
    // comparison is exact, so a department has to be sent as it is stored, apart from blanks at
    // its ends.
    QSqlQuery q = s.db.run(u"SELECT first_name || ' ' || COALESCE(last_name, ''), employee_no, designation, department, email "
                           "FROM staff WHERE school_id = ? AND (COALESCE(?, '') = '' OR department = ?) AND (COALESCE(?, '') = '' OR designation = ?) "
                           "ORDER BY employee_no"_s,
                           {school, department, department, designation, designation});
    while (q.next())
      m.rows.push_back(Json{{"name", str(q.value(0).toString().trimmed())}, {"employee_no", str(q.value(1).toString())},
                            {"designation", str(q.value(2).toString())}, {"department", textOrNull(q.value(3))},
                            {"email", textOrNull(q.value(4))}});
    m.summary = Json::array({fact("Staff", m.rows.size())});
    m.columns = Json::array({column("employee_no", "Emp. No"), column("name", "Name"), column("designation", "Designation"),
                             column("department", "Department"), column("email", "E-mail")});
    return m;
  }
  if (key == u"homework_status"_s) {
    Made m{u"Homework by subject"_s, u"Homework"_s};
    // the homework the teachers set, as the homework page keeps it; a draft is not set yet
    QSqlQuery q = s.db.run(u"SELECT COALESCE(sj.name, json_extract(h.data, '$.subject'), 'No subject') AS subject, COUNT(*), "
                           "SUM(COALESCE(json_extract(h.data, '$.publish_status'), 'published') <> 'closed') FROM desk_rows h "
                           "LEFT JOIN subjects sj ON sj.school_id = h.school_id AND sj.id = json_extract(h.data, '$.subject_id') "
                           "WHERE h.school_id = ? AND h.kind = 'homework' "
                           "AND COALESCE(json_extract(h.data, '$.publish_status'), 'published') <> 'draft' "
                           "GROUP BY subject ORDER BY subject"_s,
                           {school});
    while (q.next())
      m.rows.push_back(Json{{"subject", str(q.value(0).toString())}, {"set", q.value(1).toLongLong()}, {"open", q.value(2).toLongLong()}});
    m.summary = Json::array({fact("Subjects", m.rows.size())});
    m.columns = Json::array({column("subject", "Subject"), column("set", "Set"), column("open", "Still open")});
    return m;
  }
  if (key == u"notices_published"_s) {
    Made m{u"Notices published"_s, u"Communication"_s};
    // Only the first ten characters of the time are shown, but the sort uses the whole value, so
    // notices of one day still appear newest first.
    QSqlQuery q = s.db.run(u"SELECT title, audience_type, substr(created_at, 1, 10) FROM home_notices WHERE school_id = ? "
                           "ORDER BY created_at DESC"_s,
                           {school});
    while (q.next())
      m.rows.push_back(Json{{"title", str(q.value(0).toString())}, {"audience", str(q.value(1).toString())}, {"on", str(q.value(2).toString())}});
    m.summary = Json::array({fact("Notices", m.rows.size())});
    m.columns = Json::array({column("title", "Notice"), column("audience", "Audience"), column("on", "Published")});
    return m;
  }
  // the rest are laid out but not yet read from the school's rows: sample figures
  struct Sample {
    const char *key, *title, *label;
    // Pairs of row key and header, in display order.
    std::vector<std::pair<const char *, const char *>> columns;
    // The values of a row carry no keys of their own; they are matched to columns by position.
    std::vector<std::vector<Json>> rows;
  };
  // Built once on first use and only read afterwards. An entry must be removed from here when its
  // report gains a branch above, or it will never be reached again.
  static const std::vector<Sample> samples{
      {"library_circulation", "Library circulation", "Library", {{"month", "Month"}, {"issued", "Issued"}, {"overdue", "Overdue"}},
       {{"April", 184, 12}, {"May", 142, 9}, {"June", 96, 4}}},
      {"transport_routes", "Route-wise riders", "Transport", {{"route", "Route"}, {"riders", "Riders"}, {"stops", "Stops"}},
       {{"Route 1 · Anna Nagar", 48, 9}, {"Route 2 · Velachery", 41, 8}, {"Route 3 · Tambaram", 37, 11}}},
      {"hostel_occupancy", "Hostel occupancy", "Hostel", {{"block", "Block"}, {"beds", "Beds"}, {"occupied", "Occupied"}},
       {{"Boys' block", 120, 104}, {"Girls' block", 96, 88}}},
      {"inventory_stock", "Stock on hand", "Inventory", {{"item", "Item"}, {"on_hand", "On hand"}, {"reorder", "Reorder at"}},
       {{"Notebooks (200 pages)", 640, 200}, {"Chalk boxes", 45, 60}, {"Lab coats", 38, 20}}},
      {"certificates_issued", "Certificates issued", "Certificates", {{"kind", "Certificate"}, {"issued", "Issued"}},
       {{"Bonafide", 42}, {"Transfer", 11}, {"Character", 17}}},
      {"custom_roll", "Roll with guardians", "Custom", {{"class", "Class"}, {"students", "Students"}, {"guardians", "Guardians"}},
       {{"Class 1", 38, 61}, {"Class 2", 41, 66}}},
  };
  for (const Sample &sample : samples) {
    if (key != QLatin1String(sample.key)) continue;
    Made m{QString::fromUtf8(sample.title), QString::fromUtf8(sample.label)};
    // Tells the client that the figures do not come from the school's rows.
    m.live = false;
    for (const auto &[k, h] : sample.columns) m.columns.push_back(column(k, h));
    for (const std::vector<Json> &values : sample.rows) {
      Json row = Json::object();
      // Pairs the values with the column keys by index, so the sample row "April", 184, 12 becomes
      // month, issued and overdue. The loop stops at the shorter of the two lists, so a row and
      // its columns may differ in length without reading past either.
      for (size_t i = 0; i < values.size() && i < sample.columns.size(); ++i) row[sample.columns[i].first] = values[i];
      m.rows.push_back(row);
    }
    m.summary = Json::array({fact("Rows", m.rows.size())});
    return m;
  }
  // Reached only when neither a branch nor a sample has the key. No value is returned after this
  // call, so invalid must leave the function by throwing. runSchedule depends on such a refusal to
  // mark a schedule as failed.
  invalid(404, u"No report is called "_s + key + u"."_s, u"unknown_report"_s);
}

// The platform's counterpart of schoolReport, built the same way but reading across the schools.
// It takes no school id, so callers must have settled on the platform's scope first.
Made platformReport(Service &s, const QString &key, const Json &filters) {
  if (key == u"schools_by_plan"_s) {
    Made m{u"Schools by plan"_s, u"Platform Overview"_s};
    const QString plan = filterOf(filters, "plan");
    // A school with no profile row, or with no plan in it, counts as basic.
    QSqlQuery q = s.db.run(u"SELECT s.name, s.slug, COALESCE(p.plan, 'basic'), s.status FROM schools s "
                           "LEFT JOIN school_profiles p ON p.school_id = s.id ORDER BY s.name"_s);
    QHash<QString, qint64> byPlan;
    while (q.next()) {
      const QString p = q.value(2).toString();
      // The filter is applied to the plan after that default is filled in, so asking for basic
      // also finds the schools without a profile. Skipped schools are left out of the table, the
      // chart and the summary alike.
      if (!plan.isEmpty() && p != plan) continue;
      byPlan[p] += 1;
      m.rows.push_back(Json{{"school", str(q.value(0).toString())}, {"slug", str(q.value(1).toString())}, {"plan", str(p)},
                            {"status", str(q.value(3).toString())}});
    }
    Json segments = Json::array();
    for (auto it = byPlan.cbegin(); it != byPlan.cend(); ++it) segments.push_back(Json{{"label", str(it.key())}, {"value", it.value()}});
    m.summary = Json::array({fact("Schools", m.rows.size()), fact("Plans", byPlan.size())});
    m.columns = Json::array({column("school", "School"), column("slug", "Code"), column("plan", "Plan"), column("status", "Status")});
    m.charts.push_back(Json{{"type", "donut"}, {"title", "Schools by plan"}, {"segments", segments}});
    return m;
  }
  if (key == u"members_by_role"_s) {
    Made m{u"Members by role"_s, u"Platform Overview"_s};
    const QString role = filterOf(filters, "user_role");
    // every membership a school's page lists, whatever its status, so the two add up alike
    QSqlQuery q = s.db.run(u"SELECT m.role, COUNT(*), COUNT(DISTINCT m.school_id) FROM memberships m "
                           "JOIN users u ON u.id = m.user_id WHERE (COALESCE(?, '') = '' OR m.role = ?) "
                           "GROUP BY m.role ORDER BY COUNT(*) DESC"_s,
                           {role, role});
    Json points = Json::array();
    while (q.next()) {
      m.rows.push_back(Json{{"role", str(q.value(0).toString())}, {"members", q.value(1).toLongLong()}, {"schools", q.value(2).toLongLong()}});
      points.push_back(Json{{"label", str(q.value(0).toString())}, {"value", q.value(1).toLongLong()}});
    }
    m.summary = Json::array({fact("Roles", m.rows.size())});
    m.columns = Json::array({column("role", "Role"), column("members", "Members"), column("schools", "Schools")});
    m.charts.push_back(Json{{"type", "bar"}, {"title", "Members by role"}, {"points", points}});
    return m;
  }
  if (key == u"school_usage"_s) {
    Made m{u"Usage by school"_s, u"Usage"_s};
    // The school names are real rows, but the two figures are computed from the position in the
    // list, so the report is marked as not live.
    m.live = false;
    QSqlQuery q = s.db.run(u"SELECT name FROM schools ORDER BY name"_s);
    qint64 i = 0;
    while (q.next()) {
      ++i;
      // Whole-number division by a position that starts at 1, so it never divides by zero. The
      // first school shows 457 sign-ins and 69 reports, the second 247 and 37.
      m.rows.push_back(Json{{"school", str(q.value(0).toString())}, {"sign_ins", 420 / i + 37}, {"reports", 64 / i + 5}});
    }
    m.summary = Json::array({fact("Schools", m.rows.size())});
    m.columns = Json::array({column("school", "School"), column("sign_ins", "Sign-ins"), column("reports", "Reports run")});
    return m;
  }
  invalid(404, u"No report is called "_s + key + u"."_s, u"unknown_report"_s);
}

// The order of the steps matters: the scope is settled, then the right to the report's page is
// checked, then the report is built and last of all the run is recorded. An unknown key or a
// refusal thus ends the request before the trail is written.
Reply generate(Service &s, const Request &r) {
  const QString scope = scopeOf(s, r);
  const Json &body = requiredObject(r.body);
  const QString key = requiredText(body, "reportKey");
  requireReportPage(s, r, scope, key);
  // Anything but an object is replaced by an empty one here, so the report runs unfiltered. Saving
  // a template or a schedule is stricter: filtersOf refuses the same input with 422.
  Json filters = body.contains("filters") && body["filters"].is_object() ? body["filters"] : Json::object();
  const Made m = scope == kPlatform ? platformReport(s, key, filters) : schoolReport(s, scope, key, filters);
  // Used to show who made the report. A user without an address gives an empty text in the reply.
  const QVariant email = s.db.scalar(u"SELECT email FROM users WHERE id = ?"_s, {r.who().userId});
  record(s, scope, u"report.generate"_s, key, actorRole(r));
  Json reply = Json::object();
  reply["title"] = str(m.title);
  reply["categoryLabel"] = str(m.categoryLabel);
  // Given in UTC to the minute, without a zone mark in the text.
  reply["generatedAt"] = str(QDateTime::currentDateTimeUtc().toString(u"yyyy-MM-dd HH:mm"_s));
  reply["generatedBy"] = str(email.toString());
  // Echoes the filters as they were received, including names that the report does not read.
  reply["filtersApplied"] = filters;
  reply["live"] = m.live;
  reply["summary"] = m.summary;
  reply["charts"] = m.charts;
  reply["columns"] = m.columns;
  reply["rows"] = m.rows;
  return {200, reply};
}

// Produces no file. It checks the request and notes in the trail that the caller exported the
// report, then answers ok. The report key gets the page check but is not looked up in the report
// builders.
Reply exported(Service &s, const Request &r) {
  const QString scope = scopeOf(s, r);
  const Json &body = requiredObject(r.body);
  const QString key = requiredText(body, "reportKey");
  requireReportPage(s, r, scope, key);
  const QString format = requiredText(body, "format");
  // The format becomes part of the action name below, so limiting it to three values also limits
  // the trail to report.export_csv, report.export_excel and report.export_pdf.
  if (format != u"csv"_s && format != u"excel"_s && format != u"pdf"_s)
    invalid(422, u"format must be csv, excel or pdf."_s, u"invalid_field"_s, Json{{"field", "format"}});
  record(s, scope, u"report.export_"_s + format, key, actorRole(r));
  return {200, Json{{"ok", true}}};
}

// ---- templates, schedules and the trail ---------------------------------------------------

Json filtersOf(const Json &body) {
  // Missing and null both mean no filters and are stored as an empty object, so what is read back
  // later can be used as an object without further tests.
  if (!body.contains("filters") || body["filters"].is_null()) return Json::object();
  if (!body["filters"].is_object()) invalid(422, u"filters must be an object."_s, u"invalid_field"_s, Json{{"field", "filters"}});
  return body["filters"];
}

// Lists the templates of the caller's scope. Staff of one school share them; created_by is stored
// but plays no part in the selection.
Reply templates(Service &s, const Request &r) {
  const QString scope = scopeOf(s, r);
  Json rows = Json::array();
  // rowid follows the order of insertion here, so of two templates saved in the same second the
  // later one is listed first.
  QSqlQuery q = s.db.run(u"SELECT id, name, report_key, filters, created_at FROM report_templates WHERE scope = ? "
                         "ORDER BY created_at DESC, rowid DESC"_s,
                         {scope});
  while (q.next())
    rows.push_back(Json{{"id", str(q.value(0).toString())}, {"name", str(q.value(1).toString())},
                        {"report_key", str(q.value(2).toString())}, {"filters", jsonColumn(q.value(3))},
                        {"created_at", str(q.value(4).toString())}});
  return {200, rows};
}

// Saves a report key with its filters under a name. The same page check as for generating applies,
// so a caller cannot save a template for a report whose page is closed to them.
Reply saveTemplate(Service &s, const Request &r) {
  const QString scope = scopeOf(s, r);
  const Json &body = requiredObject(r.body);
  const QString name = requiredText(body, "name").trimmed();
  const QString key = requiredText(body, "report_key");
  requireReportPage(s, r, scope, key);
  // The name was trimmed above, so one made up of blanks is refused here too.
  if (name.isEmpty()) invalid(422, u"Give the template a name."_s, u"missing_field"_s, Json{{"field", "name"}});
  const QString id = newId(), at = nowStamp();
  s.db.run(u"INSERT INTO report_templates (id, scope, name, report_key, filters, created_at, created_by) "
           "VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
           {id, scope, name, key, jsonText(filtersOf(body)), at, r.who().userId});
  record(s, scope, u"report.template_saved"_s, key, actorRole(r));
  return {201, Json{{"id", str(id)}, {"name", str(name)}, {"report_key", str(key)}, {"created_at", str(at)}}};
}

// The scope is part of the condition, so an id that belongs to another school matches no row and
// gets the same 404 as an id that does not exist. One statement both checks and deletes.
Reply deleteTemplate(Service &s, const Request &r) {
  const QString scope = scopeOf(s, r);
  QSqlQuery q = s.db.run(u"DELETE FROM report_templates WHERE id = ? AND scope = ?"_s, {r.params[0], scope});
  if (q.numRowsAffected() == 0) fail(404, u"Template not found."_s);
  return {200, Json{{"deleted", true}}};
}

// Reads the columns by position. The SELECT in schedules must keep this order, from id at 0 to
// created_by at 9; a column added in the middle would shift the ones after it.
Json scheduleRow(QSqlQuery &q) {
  return Json{{"id", str(q.value(0).toString())},       {"name", str(q.value(1).toString())},
              {"report_key", str(q.value(2).toString())}, {"frequency", str(q.value(3).toString())},
              {"next_run_at", textOrNull(q.value(4))},   {"last_run_at", textOrNull(q.value(5))},
              {"last_status", textOrNull(q.value(6))},   {"status", str(q.value(7).toString())},
              {"recipients", jsonColumn(q.value(8))},     {"created_by", textOrNull(q.value(9))}};
}

// Lists the scope's schedules, newest first, with rowid deciding between those made in the same
// second.
Reply schedules(Service &s, const Request &r) {
  const QString scope = scopeOf(s, r);
  Json rows = Json::array();
  QSqlQuery q = s.db.run(u"SELECT id, name, report_key, frequency, next_run_at, last_run_at, last_status, status, recipients, "
                         "created_by FROM report_schedules WHERE scope = ? ORDER BY created_at DESC, rowid DESC"_s,
                         {scope});
  while (q.next()) rows.push_back(scheduleRow(q));
  return {200, rows};
}

// Checks the page, the name, the frequency and the recipients in turn, and inserts only when all
// of them pass, so a refused request stores nothing. The first run time is worked out here, and
// runSchedule moves it on after each run.
Reply createSchedule(Service &s, const Request &r) {
  const QString scope = scopeOf(s, r);
  const Json &body = requiredObject(r.body);
  const QString key = requiredText(body, "report_key");
  requireReportPage(s, r, scope, key);
  const QString name = requiredText(body, "name").trimmed();
  const QString frequency = requiredText(body, "frequency");
  if (name.isEmpty()) invalid(422, u"Give the schedule a name."_s, u"missing_field"_s, Json{{"field", "name"}});
  if (frequency != u"daily"_s && frequency != u"weekly"_s && frequency != u"monthly"_s)
    invalid(422, u"frequency must be daily, weekly or monthly."_s, u"invalid_field"_s, Json{{"field", "frequency"}});
  // The order of the tests matters: reading a missing key from a const Json is undefined, so
  // contains must come first, and empty is asked only of an array.
  if (!body.contains("recipients") || !body["recipients"].is_array() || body["recipients"].empty())
    invalid(422, u"Add at least one recipient."_s, u"missing_field"_s, Json{{"field", "recipients"}});
  // One bad entry refuses the whole list. An entry that is not a string becomes empty text and so
  // fails the pattern as well.
  for (const Json &to : body["recipients"]) {
    const QString address = to.is_string() ? qstr(to.get<std::string>()) : QString();
    // Compiled once and reused. It wants one @ with text before it, and after it a domain with a
    // dot inside; blanks are refused anywhere. It tests the form only, so a domain without a dot
    // is turned away while a mailbox that does not exist passes.
    static const QRegularExpression mail(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    if (!mail.match(address).hasMatch())
      invalid(422, u"\""_s + address + u"\" is not an e-mail address."_s, u"invalid_field"_s, Json{{"field", "recipients"}});
  }
  const QString id = newId(), at = nowStamp();
  s.db.run(u"INSERT INTO report_schedules (id, scope, name, report_key, filters, frequency, recipients, export_format, status, "
           "next_run_at, created_at, created_by) VALUES (?, ?, ?, ?, ?, ?, ?, 'csv', 'active', ?, ?, ?)"_s,
           {id, scope, name, key, jsonText(filtersOf(body)), frequency, jsonText(body["recipients"]),
            stamp(nextRun(frequency, QDateTime::currentDateTimeUtc())), at, r.who().userId});
  record(s, scope, u"report.scheduled"_s, key, actorRole(r));
  return {201, Json{{"id", str(id)}, {"name", str(name)}, {"report_key", str(key)}, {"frequency", str(frequency)}, {"status", "active"}}};
}

// As with templates, the scope in the condition keeps one school from deleting another's schedule,
// and both cases answer with the same 404.
Reply deleteSchedule(Service &s, const Request &r) {
  const QString scope = scopeOf(s, r);
  QSqlQuery q = s.db.run(u"DELETE FROM report_schedules WHERE id = ? AND scope = ?"_s, {r.params[0], scope});
  if (q.numRowsAffected() == 0) fail(404, u"Schedule not found."_s);
  return {200, Json{{"deleted", true}}};
}

// Generates the report at once. No mail service is connected here, so the report is made but
// reaches none of its recipients: the run reads "not_sent" with the reason, never "ok".
Reply runSchedule(Service &s, const Request &r) {
  const QString scope = scopeOf(s, r);
  QSqlQuery q = s.db.run(u"SELECT report_key, frequency, filters FROM report_schedules WHERE id = ? AND scope = ?"_s, {r.params[0], scope});
  if (!q.next()) fail(404, u"Schedule not found."_s);
  const QString key = q.value(0).toString(), frequency = q.value(1).toString();
  // Checked again at each run, because the caller may be someone other than the person who made
  // the schedule, or may have lost the page since.
  requireReportPage(s, r, scope, key);
  // The values are copied out of the query before the report runs queries of its own and the row
  // is updated.
  const Json filters = jsonColumn(q.value(2));
  QString status = u"not_sent"_s;
  QString error = u"The report was made, but no mail service is connected, so it was not sent to its recipients."_s;
  // The result is thrown away; building it shows whether the report can still be made. A refusal
  // raised as HttpError is recorded on the schedule and the request still answers 200, while any
  // other exception passes out and leaves the row unchanged.
  try {
    if (scope == kPlatform) platformReport(s, key, filters);
    else schoolReport(s, scope, key, filters);
  } catch (const HttpError &) {
    status = u"failed"_s;
    error = u"The report "_s + key + u" is no longer offered."_s;
  }
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // The next run is counted from this run and not from the date planned before, so running a
  // weekly schedule by hand on a Wednesday moves it to the following Wednesday at 06:00 UTC. The
  // id alone is enough here, since the SELECT above has already tied it to the caller's scope.
  s.db.run(u"UPDATE report_schedules SET last_run_at = ?, last_status = ?, last_error = ?, next_run_at = ? WHERE id = ?"_s,
           {stamp(now), status, error.isEmpty() ? QVariant() : QVariant(error), stamp(nextRun(frequency, now)), r.params[0]});
  record(s, scope, u"report.schedule_run"_s, key, actorRole(r));
  return {200, Json{{"id", str(r.params[0])}, {"last_status", str(status)}, {"last_error", error.isEmpty() ? Json() : Json(str(error))}}};
}

// Returns the newest entries of the caller's scope, 20 unless a limit is given.
Reply auditTrail(Service &s, const Request &r) {
  const QString scope = scopeOf(s, r);
  qint64 limit = 20;
  if (const std::optional<QString> text = r.arg(u"limit"_s)) {
    bool ok = false;
    limit = text->toLongLong(&ok);
    // ok is false for text that is not a whole number, including empty text. 1 and 100 are
    // accepted, while 0 and 101 are refused and not cut down to the range.
    if (!ok || limit < 1 || limit > 100)
      invalid(422, u"limit must be a whole number from 1 to 100."_s, u"invalid_query"_s, Json{{"field", "limit"}});
  }
  Json rows = Json::array();
  // Entries written within the same second share a created_at, and rowid then puts the later one
  // first.
  QSqlQuery q = s.db.run(u"SELECT action, report_key, actor_role, created_at FROM report_audit WHERE scope = ? "
                         "ORDER BY created_at DESC, rowid DESC LIMIT ?"_s,
                         {scope, limit});
  while (q.next())
    rows.push_back(Json{{"action", str(q.value(0).toString())}, {"report_key", textOrNull(q.value(1))},
                        {"actor_role", textOrNull(q.value(2))}, {"created_at", str(q.value(3).toString())}});
  return {200, rows};
}

// A weekly fee summary and a monthly roll mailed to the office, one that failed last time, and
// a few runs of the past days, for each school and for the platform.
void seedReportDesk(Db &db) {
  // An empty schedules table is taken to mean that nothing has been seeded. The count covers all
  // scopes together, so as soon as one schedule exists no scope is seeded, and a school added
  // later starts with none.
  if (db.scalar(u"SELECT COUNT(*) FROM report_schedules"_s).toLongLong() > 0) return;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // The ids are gathered into a list first, so the inserts below do not run while the query on
  // schools is still being read. The platform comes first.
  QStringList scopes{kPlatform};
  QSqlQuery q = db.run(u"SELECT id FROM schools"_s);
  while (q.next()) scopes << q.value(0).toString();
  for (const QString &scope : scopes) {
    const bool platform = scope == kPlatform;
    struct Row {
      const char *name, *key, *frequency, *lastStatus;
      int lastDaysAgo;
    };
    const std::vector<Row> rows = platform ? std::vector<Row>{{"Plans every Monday", "schools_by_plan", "weekly", "ok", 3},
                                                              {"Monthly usage", "school_usage", "monthly", "failed", 12}}
                                           : std::vector<Row>{{"Weekly fee summary", "fee_collection", "weekly", "ok", 2},
                                                              {"Monthly roll", "class_strength", "monthly", "failed", 9}};
    for (const Row &row : rows) {
      // The times are relative to the moment of seeding, so the examples look recent. A weekly
      // schedule last run 2 days ago falls due 7 days after that run, which is 5 days from now, at
      // 06:00 UTC. It is dated as created 30 days before its last run.
      const QDateTime last = now.addDays(-row.lastDaysAgo);
      // created_by is left out and stays null, so the list shows these schedules as belonging to
      // no user. The filters are an empty object as text, which runSchedule can read like any
      // other.
      db.run(u"INSERT INTO report_schedules (id, scope, name, report_key, filters, frequency, recipients, export_format, status, "
             "next_run_at, last_run_at, last_status, last_error, created_at) VALUES (?, ?, ?, ?, '{}', ?, ?, 'csv', 'active', ?, ?, ?, ?, ?)"_s,
             {newId(), scope, QString::fromUtf8(row.name), QString::fromUtf8(row.key), QString::fromUtf8(row.frequency),
              u"[\"office@school.in\"]"_s, stamp(nextRun(QString::fromUtf8(row.frequency), last)), stamp(last),
              QString::fromUtf8(row.lastStatus),
              QString::fromUtf8(row.lastStatus) == u"failed"_s ? QVariant(u"The mail server refused the attachment."_s) : QVariant(),
              stamp(last.addDays(-30))});
    }
    const QString role = platform ? u"superadmin"_s : u"principal"_s;
    const QStringList keys = platform ? QStringList{u"schools_by_plan"_s, u"members_by_role"_s, u"school_usage"_s}
                                      : QStringList{u"school_overview"_s, u"fee_collection"_s, u"class_strength"_s, u"staff_directory"_s};
    // Report i is dated i + 1 days back, so the first key is the newest entry and no two generated
    // entries share a day.
    for (int i = 0; i < keys.size(); ++i) {
      db.run(u"INSERT INTO report_audit (id, scope, action, report_key, actor_role, created_at) VALUES (?, ?, 'report.generate', ?, ?, ?)"_s,
             {newId(), scope, keys[i], role, stamp(now.addDays(-(i + 1)))});
      // The second report also gets an export two minutes after it was generated, so the trail
      // shows both kinds of action.
      if (i == 1)
        db.run(u"INSERT INTO report_audit (id, scope, action, report_key, actor_role, created_at) VALUES (?, ?, 'report.export_csv', ?, ?, ?)"_s,
               {newId(), scope, keys[i], role, stamp(now.addDays(-(i + 1)).addSecs(120))});
    }
    // Only the platform is given a template. Its filter uses the name "plan", which the
    // schools_by_plan report reads.
    if (platform)
      db.run(u"INSERT INTO report_templates (id, scope, name, report_key, filters, created_at) VALUES (?, ?, ?, 'schools_by_plan', ?, ?)"_s,
             {newId(), scope, u"Premium schools"_s, u"{\"plan\":\"premium\"}"_s, stamp(now.addDays(-20))});
  }
}

} // namespace

// Prepares the data before any route can be called: the tables must exist before they are seeded,
// and the handlers expect both. The handlers keep a reference to s, so the service must outlive
// the router.
void addReportCatalogRoutes(Router &router, Service &s) {
  home::ensureHomeData(s.db);
  ensureReportTables(s.db);
  seedReportDesk(s.db);
  // Adapts a plain function to the router's handler form. fn is captured by value because it is a
  // parameter that ends with this call, while s is captured by reference because it belongs to the
  // caller.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::account) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  // The rule here is the coarse one, an account with a staff role, and is the same for all these
  // routes. Which school is read and which report may be used is decided inside the handlers by
  // scopeOf and requireReportPage, so a new handler has to call them itself.
  on("GET", "/api/reports/catalog", catalog, Rule{Access::account, Roles::staff});
  on("POST", "/api/reports/generate", generate, Rule{Access::account, Roles::staff});
  on("POST", "/api/reports/export", exported, Rule{Access::account, Roles::staff});
  on("GET", "/api/reports/templates", templates, Rule{Access::account, Roles::staff});
  on("POST", "/api/reports/templates", saveTemplate, Rule{Access::account, Roles::staff});
  // The {} part of the path reaches the handler as r.params[0].
  on("DELETE", "/api/reports/templates/{}", deleteTemplate, Rule{Access::account, Roles::staff});
  on("GET", "/api/reports/schedules", schedules, Rule{Access::account, Roles::staff});
  on("POST", "/api/reports/schedule", createSchedule, Rule{Access::account, Roles::staff});
  on("DELETE", "/api/reports/schedules/{}", deleteSchedule, Rule{Access::account, Roles::staff});
  on("POST", "/api/reports/schedules/{}/run", runSchedule, Rule{Access::account, Roles::staff});
  on("GET", "/api/reports/audit", auditTrail, Rule{Access::account, Roles::staff});
}

} // namespace kavrel::standin
