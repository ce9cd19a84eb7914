/*
 * Turns the rows of list tabs into headline figures and chart bars, tests them against filter
 * choices, and reshapes rows before they are stored. The console figures receive the rows of all
 * tabs and pick theirs by position, so they depend on the tab order. The prepare functions return
 * a changed copy and fit the hook that docListAdd and docListUpdate run, which means they meet
 * rows they have prepared before and must leave settled values alone. The yearly fee is built in
 * two steps: feeAnnualPerStudent chooses the heads and reads the discounts, then feeHeadAnnual
 * prices each head.
 */
#include "core/records/doc_list_callbacks.h"
#include "core/values/month_names.h"
#include "core/values/field_read.h"

#include "core/values/clock.h"
#include "core/finance/fee_runs.h"
#include "core/finance/money_values.h"
#include "core/records/options.h"

#include <QRegularExpression>
#include <QHash>
#include <algorithm>
#include <limits>
#include <cmath>

namespace kavrel {

namespace doc_callbacks {

// Numbers and texts differ on fractions: the number 12.5 gives 12, while the text "12.5" is not a
// whole number and gives the fallback.
qint64 wholeOf(const std::optional<Json> &value, qint64 fallback) {
  if (value && value->is_number()) return readWhole(*value).value_or(fallback);
  bool ok = false;
  const qint64 n = settingText(value).trimmed().toLongLong(&ok);
  return ok ? n : fallback;
}

} // namespace doc_callbacks

namespace {

using doc_callbacks::wholeOf;

// The result is a reference, so a missing tab needs a list that outlives the call; the static
// empty one serves, and its figures come out as 0.
const DocRows &tabAt(const std::vector<DocRows> &tabs, size_t i) {
  static const DocRows none;
  return i < tabs.size() ? tabs[i] : none;
}

// A missing key gives nothing, while a stored null comes back as a JSON null.
std::optional<Json> member(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end()) return std::nullopt;
  return *it;
}

// Only a JSON true counts; the text "true" or the number 1 does not.
bool on(const Json &row, const char *key) {
  auto it = row.find(key);
  return it != row.end() && it->is_boolean() && it->get<bool>();
}

// The type is checked before the text is taken out, since get on another type would throw. The
// comparison is exact, case included.
bool is(const Json &row, const char *key, const char *text) {
  auto it = row.find(key);
  return it != row.end() && it->is_string() && it->get<std::string>() == text;
}

qint64 count(const DocRows &rows, const std::function<bool(const Json &)> &test) {
  return std::count_if(rows.begin(), rows.end(), test);
}

DocKpi kpi(const QString &label, qint64 n) { return {label, QString::number(n), {}}; }

QString text(const Json &row, const char *key) { return settingText(member(row, key)); }

} // namespace

// A field for any other entity is counted in the total alone, so the two entity figures need not
// add up to it.
std::vector<DocKpi> customFieldKpis(const std::vector<DocRows> &tabs) {
  const DocRows &r = tabAt(tabs, 0);
  return {kpi(u"Total Fields"_s, qint64(r.size())),
          kpi(u"Required"_s, count(r, [](const Json &x) { return on(x, "required"); })),
          kpi(u"Student Fields"_s, count(r, [](const Json &x) { return is(x, "entity", "Student"); })),
          kpi(u"Staff Fields"_s, count(r, [](const Json &x) { return is(x, "entity", "Staff"); }))};
}

std::vector<DocKpi> certificateKpis(const std::vector<DocRows> &tabs) {
  const DocRows &r = tabAt(tabs, 0);
  return {kpi(u"Templates"_s, qint64(r.size())),
          kpi(u"Enabled"_s, count(r, [](const Json &x) { return on(x, "enabled"); }))};
}

// The channels overlap: a template with both SMS and email on is counted under each.
std::vector<DocKpi> notificationKpis(const std::vector<DocRows> &tabs) {
  const DocRows &r = tabAt(tabs, 0);
  return {kpi(u"Total Templates"_s, qint64(r.size())),
          kpi(u"SMS Enabled"_s, count(r, [](const Json &x) { return on(x, "sms"); })),
          kpi(u"Email Enabled"_s, count(r, [](const Json &x) { return on(x, "email"); })),
          kpi(u"Push Enabled"_s, count(r, [](const Json &x) { return on(x, "push"); })),
          kpi(u"WhatsApp Enabled"_s, count(r, [](const Json &x) { return on(x, "whatsapp"); }))};
}

std::vector<DocKpi> subjectKpis(const std::vector<DocRows> &tabs) {
  const DocRows &r = tabAt(tabs, 0);
  return {kpi(u"Total Subjects"_s, qint64(r.size())),
          kpi(u"Core Subjects"_s, count(r, [](const Json &x) { return is(x, "type", "Core"); })),
          kpi(u"Elective Subjects"_s, count(r, [](const Json &x) { return is(x, "type", "Elective"); })),
          kpi(u"Languages"_s, count(r, [](const Json &x) { return is(x, "type", "Language"); }))};
}

// Tabs are read by position: departments 0, designations 1, leave types 2 and shifts 4. Moving a
// tab in the console means changing these numbers. Total staff is the sum of the departments'
// "staff" values, where an unreadable one adds 0.
std::vector<DocKpi> hrKpis(const std::vector<DocRows> &tabs) {
  qint64 staff = 0;
  for (const Json &d : tabAt(tabs, 0)) staff += wholeOf(member(d, "staff"));
  return {kpi(u"Departments"_s, qint64(tabAt(tabs, 0).size())),
          kpi(u"Designations"_s, qint64(tabAt(tabs, 1).size())),
          kpi(u"Leave Types"_s, qint64(tabAt(tabs, 2).size())),
          kpi(u"Staff Shifts"_s, qint64(tabAt(tabs, 4).size())), kpi(u"Total Staff"_s, staff)};
}

// The inactive bar cuts across the type bars: an inactive Core subject is counted in both, so the
// bars can add up to more than the number of subjects.
std::vector<DocBar> subjectCategories(const std::vector<DocRows> &tabs) {
  const DocRows &r = tabAt(tabs, 0);
  auto typed = [&](const char *t) { return count(r, [t](const Json &x) { return is(x, "type", t); }); };
  const qint64 inactive = count(r, [](const Json &x) {
    auto it = x.find("active");
    return it != x.end() && it->is_boolean() && !it->get<bool>();
  });
  return {{u"Core Subjects"_s, typed("Core"), 0xFF3B82F6u},
          {u"Elective Subjects"_s, typed("Elective"), 0xFF10B981u},
          {u"Language Subjects"_s, typed("Language"), 0xFFEC4899u},
          {u"Activity Subjects"_s, typed("Activity"), 0xFFF59E0Bu},
          {u"Inactive Subjects"_s, inactive, 0xFFCBD5E1u}};
}

std::vector<DocBar> hrStaffByDepartment(const std::vector<DocRows> &tabs) {
  std::vector<DocBar> out;
  for (const Json &d : tabAt(tabs, 0)) {
    DocBar bar{text(d, "name"), wholeOf(member(d, "staff")), std::nullopt};
    QString hex = text(d, "hex");
    if (hex.startsWith(u'#')) hex.remove(0, 1);
    bool ok = false;
    const quint64 v = hex.toULongLong(&ok, 16);
    // The top byte is forced to FF, so "#10B981" becomes 0xFF10B981, the form subjectCategories
    // uses. Text that is not hexadecimal or exceeds 32 bits leaves the bar without a colour of its
    // own.
    if (ok && !hex.isEmpty() && v <= 0xFFFFFFFFull) bar.color = std::uint32_t(v) | 0xFF000000u;
    out.push_back(bar);
  }
  return out;
}

bool activeStatusMatch(const Json &row, const QString &choice) { return activeMatch(row, choice); }

// Every choice other than "Archived" and "Draft" lets through whatever is not archived, drafts and
// rows without a status included.
bool notificationStatusMatch(const Json &row, const QString &choice) {
  if (choice == u"Archived"_s) return is(row, "status", "Archived");
  if (choice == u"Draft"_s) return is(row, "status", "Draft");
  return !is(row, "status", "Archived");
}

// The class number is made of the digits in the choice, so "Class 10" asks for 10. A choice
// without digits does not narrow the list.
bool subjectInClass(const Json &row, const QString &choice) {
  QString digits;
  for (QChar c : choice)
    if (c.isDigit()) digits += c;
  if (digits.isEmpty()) return true;
  const qint64 n = digits.toLongLong();
  // Both ends belong to the range: a subject from 6 to 8 passes for 8 but not for 9. A missing end
  // defaults to 1 or 12, so a row with neither covers classes 1 to 12.
  return wholeOf(member(row, "from"), 1) <= n && n <= wholeOf(member(row, "to"), 12);
}

// "applies" is written even when the row lacks it; the join then receives a null.
Json feeHeadPrepare(const Json &row) {
  Json out = row;
  out["applies"] = ss(feeAppliesJoin(row.value("applies", Json())));
  return out;
}

// The comparison is with a JSON false, so a missing flag, a null and the text "false" all count as
// mandatory, and so does a head that is not an object.
bool feeHeadMandatory(const Json &head) { return !head.is_object() || head.value("mandatory", Json()) != Json(false); }

// Monthly amounts count 12 times, quarterly ones 4 times and all others once. Rounding comes last,
// on the yearly figure: 1500 a month with a 10 percent discount is 1500 * 12 * 0.9 = 16200. A head
// with no readable amount costs 0.
qint64 feeHeadAnnual(const Json &head, const QHash<QString, double> &discounts) {
  const double amount = fieldNumber(head, "amount").value_or(0);
  const QString freq = text(head, "freq");
  const double times = freq == u"Monthly"_s ? 12 : freq == u"Quarterly"_s ? 4 : 1;
  const double discount = discounts.value(text(head, "name"), 0);
  return wholeNumber(roundHalfAway(amount * times * (1 - discount / 100))).value_or(0);
}

// The discounts come from the document's "discounts" object, keyed by head name, so a head gets
// its discount only while the names are identical. An unreadable percentage counts as 0.
qint64 feeAnnualPerStudent(const DocRows &rows, const Json &document) {
  QHash<QString, double> discounts;
  const Json d = document.is_object() ? document.value("discounts", Json()) : Json();
  if (d.is_object())
    for (auto it = d.begin(); it != d.end(); ++it)
      discounts.insert(qs(it.key()), readNumber(*it).value_or(0));
  qint64 sum = 0;
  // Optional heads are left out, and so are heads whose "active" is exactly false; a head without
  // that flag is charged.
  for (const Json &head : rows)
    if (feeHeadMandatory(head) && head.value("active", Json()) != Json(false)) sum += feeHeadAnnual(head, discounts);
  return sum;
}

std::vector<DocFigure> feeHeadFigures() {
  // This local name hides the file's count helper. The returned lambda holds its own copy of the
  // flag, so it stays valid inside the figure after this function has returned. Both counts
  // include inactive heads, which the yearly sum leaves out.
  const auto count = [](bool mandatory) {
    return [mandatory](const DocRows &rows, const Json &) {
      return QString::number(std::count_if(rows.begin(), rows.end(),
                                           [&](const Json &h) { return feeHeadMandatory(h) == mandatory; }));
    };
  };
  return {{u"Mandatory Heads"_s, count(true)},
          {u"Annual / Student"_s,
           [](const DocRows &rows, const Json &document) {
             return finance::inrRound(double(feeAnnualPerStudent(rows, document)));
           }},
          {u"Optional Heads"_s, count(false)},
          {u"By category"_s, [](const DocRows &rows, const Json &) {
             // Reads like "Academic 3 · Facility 1 · Optional 0". Zero counts are shown, while
             // heads of any other category appear nowhere in the line.
             QStringList parts;
             for (const QString &category : {u"Academic"_s, u"Facility"_s, u"Optional"_s})
               parts << category + u' ' +
                            QString::number(std::count_if(rows.begin(), rows.end(), [&](const Json &h) {
                              return text(h, "category") == category;
                            }));
             return parts.join(u" · "_s);
           }}};
}

// docListClash also trims before it compares, so the stored name agrees with the one checked
// there.
Json feePlanPrepare(const Json &row) {
  Json out = row;
  out["name"] = ss(text(row, "name").trimmed());
  return out;
}

Json dashboardRowPrepare(const Json &row) {
  Json out = row;
  for (const char *key : {"designation", "employee"})
    if (text(row, key).isEmpty()) out[key] = "N/A";
  // The stamp is set only while the key is absent, so later updates keep the first date. The day
  // is padded to two digits, so the fifth is written "05".
  if (!row.contains("createDate")) {
    const QDateTime now = Clock::now();
    const QDate d = now.date();
    out["createDate"] = ss(u"%1 %2 %3 %4"_s.arg(d.day(), 2, 10, QChar(u'0'))
                               .arg(shortMonthName(d.month()))
                               .arg(d.year(), 4, 10, QChar(u'0'))
                               .arg(clockText(now.time())));
  }
  return out;
}

Json libraryBookPrepare(const Json &row) {
  Json out = row;
  for (const char *key : {"title", "author", "barcode"}) out[key] = ss(text(row, key).trimmed());
  if (text(row, "category").isEmpty()) out["category"] = "Other";
  // Fractions are cut off and an unreadable number counts as 1, so 2.9 gives 2 and -3 is raised to
  // 1. The clamp must come before the cast, because converting a double beyond the range of qint64
  // is undefined. The result is stored as text.
  const std::optional<double> n = fieldNumber(row, "copies");
  double copies = n ? std::trunc(*n) : 1;
  copies = std::clamp(copies, 1.0, 1073741824.0);
  out["copies"] = ss(QString::number(qint64(copies)));
  return out;
}

// A typed code is kept. The code is made from the name only while it is empty, so renaming a leave
// type later does not change the key its row is found by.
Json leaveTypePrepare(const Json &row) {
  Json out = row;
  if (text(row, "code").isEmpty()) out["code"] = ss(leaveTypeCode(text(row, "name")));
  return out;
}

// The list is rebuilt on each save, so a placeholder removed from the texts also leaves
// "variables". A subject "{name}: {fee} due" with an SMS "Dear {name}" gives "{name}" and "{fee}",
// braces kept, in order of first appearance. An empty "{}" does not match.
Json notificationTemplatePrepare(const Json &row) {
  Json out = row;
  const QString all = text(row, "subject") + u' ' + text(row, "smsBody") + u' ' + text(row, "emailBody");
  static const QRegularExpression placeholder(u"\\{[^}]+\\}"_s);
  QStringList found;
  for (auto it = placeholder.globalMatch(all); it.hasNext();) {
    const QString p = it.next().captured(0);
    if (!found.contains(p)) found << p;
  }
  Json vars = Json::array();
  for (const QString &p : found) vars.push_back(ss(p));
  out["variables"] = vars;
  out["updated"] = "Just now";
  return out;
}

// The first seven cells follow the column order parseSubjectsCsv reads; the status comes after
// them. A missing or non-boolean flag is written as "Active".
QStringList subjectCsvRow(const Json &row) {
  QStringList cells;
  for (const char *key : {"name", "code", "type", "from", "to", "teacher", "maxMarks"}) cells << text(row, key);
  auto it = row.find("active");
  cells << ((it != row.end() && it->is_boolean() && !it->get<bool>()) ? u"Inactive"_s : u"Active"_s);
  return cells;
}

namespace {

qint64 csvWhole(const QString &cell, qint64 fallback) {
  // An empty cell reads as the fallback itself.
  const std::optional<double> n = readNumber(cell);
  if (!n) return fallback;
  const qint64 whole = wholeNumber(*n).value_or(0);
  // Zero is treated like an empty cell, so "0" in the last-class column gives 12 while "8" gives
  // 8.
  return whole == 0 ? fallback : whole;
}

} // namespace

// Only the new rows are returned; `rows` serves to find the first free id. Each comma ends a cell,
// so a cell cannot contain one. Header lines are not recognised here; subjectCsvHeader is the test
// for them.
DocRows parseSubjectsCsv(const QString &text, const DocRows &rows) {
  qint64 id = nextDocListId(rows);
  DocRows out;
  for (const QString &raw : text.split(u'\n')) {
    // Trimming also removes the carriage return that Windows line ends leave after the split.
    const QString line = raw.trimmed();
    if (line.isEmpty()) continue;
    QStringList cells = line.split(u',');
    for (QString &c : cells) c = c.trimmed();
    while (cells.size() < 7) cells << QString();
    // The id is taken before the name is checked, so a line without a name uses one up: starting
    // from 5, the lines "Maths", ",X" and "Art" give rows 5 and 7. Blank lines use none.
    const qint64 lineId = id;
    if (id < std::numeric_limits<qint64>::max()) ++id;
    const QString name = cells[0];
    if (name.isEmpty()) continue;
    // The type is matched in any case but stored in the listed spelling, because the subject
    // figures compare it exactly: "elective" becomes "Elective". An unknown or empty type stays
    // "Core".
    QString type = u"Core"_s;
    for (const QString &t : {u"Core"_s, u"Elective"_s, u"Language"_s, u"Activity"_s})
      if (t.compare(cells[2], Qt::CaseInsensitive) == 0) type = t;
    Json row = Json::object();
    row["id"] = lineId;
    row["name"] = ss(name);
    // Without a code, the first three letters of the name are used, so "Mathematics" gives "MAT";
    // a given code is put in capitals too.
    row["code"] = ss((cells[1].isEmpty() ? name.left(3) : cells[1]).toUpper());
    row["type"] = ss(type);
    // The defaults 1 and 12 match those subjectInClass assumes for a row without a range.
    row["from"] = csvWhole(cells[3], 1);
    row["to"] = csvWhole(cells[4], 12);
    row["teacher"] = ss(cells[5].isEmpty() ? u"—"_s : cells[5]);
    row["maxMarks"] = csvWhole(cells[6], 100);
    row["active"] = true;
    out.push_back(row);
  }
  return out;
}

// "name" alone is not enough, as a subject line could contain it; a second column word must be
// there too. "Name,Code,Type" is a header, "Maths,MAT,Core" is not.
bool subjectCsvHeader(const QString &line) {
  const QString l = line.toLower();
  return l.contains(u"name"_s) && (l.contains(u"code"_s) || l.contains(u"type"_s) || l.contains(u"marks"_s));
}

} // namespace kavrel
