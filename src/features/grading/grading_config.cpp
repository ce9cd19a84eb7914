/*
 * Holds the rules of the grading document as free functions over JSON values, which keep no
 * changeable state between calls. normaliseGradingDoc comes first: it gives any stored value six
 * well-formed sections, and the switch lookups, alerts, preview and CSV export read those. Reading
 * stays tolerant even so, since numbers may be stored as text and go through gNumValue. For
 * saving, mergeGradingDoc lays edited sections over a server copy, while schemeBandsPayload turns
 * the grade rows into the bands that the two scheme bodies wrap.
 */
#include "features/grading/grading_config.h"
#include "core/values/export_text.h"

#include <algorithm>
#include <cmath>

namespace kavrel::grading {

namespace {

// Sections stored as arrays of rows with an "id" and an "active" flag. Normalising keeps or
// replaces each list whole, and nextGradingId scans all three.
constexpr const char *kLists[] = {"grades", "assessments", "classRules"};
// Sections stored as plain objects, which normalising fills key by key from the defaults.
constexpr const char *kObjects[] = {"promotion", "result", "report"};
// Must name every key of the two arrays above: the snapshot and the merge walk this one, so a
// section left out here would neither show up as changed nor be carried into the saved document.
constexpr const char *kSections[] = {"grades", "assessments", "classRules", "promotion", "result", "report"};

// Both bounds belong to the band, which is why neighbouring defaults run 80 to 89 and 90 to 100
// without sharing a mark.
Json gradeRow(int id, const char *grade, int from, int to, int gpa, const char *remark) {
  return Json{{"id", id}, {"grade", grade}, {"from", from}, {"to", to}, {"gpa", gpa}, {"remark", remark}, {"active", true}};
}

Json assessmentRow(int id, const char *name, const char *category, int weightage, int maxMarks, const char *tile) {
  return Json{{"id", id},           {"name", name},      {"category", category}, {"weightage", weightage},
              {"maxMarks", maxMarks}, {"active", true}, {"tile", tile}};
}

Json ruleRow(int id, const char *group, const char *format, int passing, const char *pattern, const char *promotion) {
  return Json{{"id", id},           {"group", group},         {"format", format}, {"passing", passing},
              {"pattern", pattern}, {"promotion", promotion}, {"active", true}};
}

// The label text itself becomes the key. Every switch starts on except offLabel; a null offLabel
// equals none of the labels, so all start on.
Json switches(const QStringList &labels, const QString &offLabel) {
  Json out = Json::object();
  for (const QString &l : labels) out[ss(l)] = l != offLabel;
  return out;
}

// Text parsed as a whole number first, then as a decimal; nothing when it is neither.
std::optional<Json> parsedNumber(const QString &raw) {
  const QString t = raw.trimmed();
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  // Trying the whole number first keeps "12" an integer in the JSON, while "12.5" falls through to
  // the decimal parse.
  const qlonglong whole = t.toLongLong(&ok);
  if (ok) return Json(whole);
  const double d = t.toDouble(&ok);
  if (ok && std::isfinite(d)) return Json(d);
  return std::nullopt;
}

// Returns a reference into doc, or to one shared empty array when the key is missing or not an
// array. Callers can loop without a check or a copy, but the reference must not outlive doc.
const Json &listOf(const Json &doc, const char *key) {
  static const Json empty = Json::array();
  if (!doc.is_object()) return empty;
  auto it = doc.find(key);
  return it != doc.end() && it->is_array() ? *it : empty;
}

// Expects an object; both callers skip other rows first. A missing flag reads as active, in line
// with rowActive.
QString activeText(const Json &row) {
  auto it = row.find("active");
  return it != row.end() && *it == Json(false) ? u"Inactive"_s : u"Active"_s;
}

} // namespace

// These texts are both labels and storage keys. Rewording one leaves the stored value under the
// old key, and the new wording starts from its default.
const QStringList &resultSwitchLabels() {
  static const QStringList labels{u"Calculate result by Percentage"_s, u"Calculate result by Grade"_s,
                                  u"Calculate result by GPA"_s,        u"Include internal assessment"_s,
                                  u"Include practical marks"_s,        u"Include attendance in result"_s,
                                  u"Subject-wise passing required"_s,  u"Overall passing required"_s,
                                  u"Grace marks allowed"_s,            u"Re-exam / back paper allowed"_s};
  return labels;
}

// Also storage keys. previewColumns and previewRows look up four of them by the same literal text,
// so a reworded label has to change there too.
const QStringList &reportSwitchLabels() {
  static const QStringList labels{u"Show marks"_s,          u"Show grades"_s,           u"Show GPA"_s,
                                  u"Show percentage"_s,     u"Show rank"_s,             u"Show teacher remarks"_s,
                                  u"Show principal remarks"_s, u"Show attendance"_s,    u"Show subject-wise performance"_s,
                                  u"Show promotion status"_s};
  return labels;
}

// Ids run from 1 to 14 across the three lists without repeating, because nextGradingId treats them
// as one sequence; the first row added to these defaults gets 15.
Json gradingDefaults() {
  Json doc = Json::object();
  doc["grades"] = Json::array({gradeRow(1, "A+", 90, 100, 10, "Outstanding"), gradeRow(2, "A", 80, 89, 9, "Excellent"),
                               gradeRow(3, "B+", 70, 79, 8, "Very Good"), gradeRow(4, "B", 60, 69, 7, "Good"),
                               gradeRow(5, "C", 50, 59, 6, "Satisfactory"), gradeRow(6, "D", 40, 49, 5, "Needs Improvement"),
                               gradeRow(7, "F", 0, 39, 0, "Fail")});
  // The weightages 20 + 30 + 20 + 30 make 100, so an untouched set-up passes the weightage alert.
  doc["assessments"] = Json::array({assessmentRow(8, "Unit Test", "Written", 20, 20, "bg-blue-100 text-blue-600"),
                                    assessmentRow(9, "Half Yearly", "Exam", 30, 100, "bg-brand-100 text-brand-600"),
                                    assessmentRow(10, "Assignment", "Internal", 20, 20, "bg-rose-100 text-rose-600"),
                                    assessmentRow(11, "Final Exam", "Exam", 30, 100, "bg-brand-100 text-brand-600")});
  doc["classRules"] = Json::array({ruleRow(12, "Grade 1\u20135", "Grade-based", 33, "Foundational", "Auto promotion policy"),
                                   ruleRow(13, "Grade 6\u201310", "Marks + Grade", 33, "Standard", "Subject-wise passing"),
                                   ruleRow(14, "Grade 11\u201312", "Marks + GPA", 35, "Stream-wise", "Board pattern")});
  // These numbers are held as text. gNum reads "33" as 33, so the passing-marks alert still works
  // on them.
  doc["promotion"] = Json{{"attendance", "75"}, {"overallPct", "33"}, {"subjectPass", "33"},
                          {"maxFailed", "1"},   {"graceMarks", "5"},  {"status", "Enabled"}};
  doc["result"] = switches(resultSwitchLabels(), u"Re-exam / back paper allowed"_s);
  doc["report"] = switches(reportSwitchLabels(), QString());
  return doc;
}

// Copies out only the object entries, so callers can use value() on each row without a type check.
// Anything but an array gives an empty array.
Json rowsOf(const Json &value) {
  Json out = Json::array();
  if (value.is_array())
    for (const Json &e : value)
      if (e.is_object()) out.push_back(e);
  return out;
}

// Only a literal false switches a row off; a missing flag, null, 0 or the text "false" all count
// as active.
bool rowActive(const Json &row) {
  if (!row.is_object()) return true;
  auto it = row.find("active");
  return it == row.end() || *it != Json(false);
}

// Top-level keys outside the six sections are kept as they are. With nothing stored, or something
// other than an object, the result is the full defaults.
Json normaliseGradingDoc(const std::optional<Json> &stored) {
  Json doc = stored && stored->is_object() ? *stored : Json::object();
  const Json defaults = gradingDefaults();
  for (const char *key : kLists) {
    auto it = doc.find(key);
    // A stored empty array stays empty, so a list whose rows were all removed does not fill up
    // with defaults again; only a missing or wrongly typed list does.
    doc[key] = it != doc.end() && it->is_array() ? rowsOf(*it) : defaults[key];
    // Writes the flag into every row, so a row without one and a row with true look the same in
    // later snapshots.
    for (Json &row : doc[key]) row["active"] = rowActive(row);
  }
  for (const char *key : kObjects) {
    // Starts from the defaults and lets stored keys win: a stored {"attendance": "80"} keeps 80
    // and gains the other five promotion values. Stored keys unknown to the defaults survive as
    // well.
    Json section = defaults[key];
    auto it = doc.find(key);
    if (it != doc.end() && it->is_object())
      for (auto e = it->begin(); e != it->end(); ++e) section[e.key()] = e.value();
    doc[key] = section;
  }
  return doc;
}

// Text for comparing two states of a document. Only the six sections count, so a change to any
// other key leaves it the same; a missing section is written as null.
QString gradingSnapshot(const Json &doc) {
  Json out = Json::object();
  for (const char *key : kSections) {
    auto it = doc.is_object() ? doc.find(key) : doc.end();
    out[key] = doc.is_object() && it != doc.end() ? *it : Json(nullptr);
  }
  return qs(out.dump());
}

// Server keys outside the six sections survive. Each section present in edited replaces the
// server's whole, with no merging of rows, and one absent from edited keeps the server's value.
Json mergeGradingDoc(const Json &server, const Json &edited) {
  Json out = server.is_object() ? server : Json::object();
  if (edited.is_object())
    for (const char *key : kSections)
      if (auto it = edited.find(key); it != edited.end()) out[key] = *it;
  return out;
}

// The form for comparing and adding; unreadable values count as 0.
double gNum(const Json &value) {
  const Json n = gNumValue(value);
  return n.is_number() ? n.get<double>() : 0.0;
}

// The result is a number whatever the input: numbers pass through with their type, "12.5" becomes
// 12.5, and null, blank or unreadable text becomes 0. fmtNum relies on this when it calls
// get<double>().
Json gNumValue(const Json &value) {
  if (value.is_number()) return value;
  const QString text = value.is_null() ? QString() : value.is_string() ? qs(value.get<std::string>()) : textOf(value);
  return parsedNumber(text).value_or(Json(0));
}

QString fmtNum(const Json &value) {
  const Json n = gNumValue(value);
  if (n.is_number_integer()) return textOf(n);
  const double d = n.get<double>();
  // Shows a whole-valued decimal such as 100.0 as "100". The 1e15 limit keeps the cast within the
  // range of qint64.
  if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 1e15) return QString::number(qint64(d));
  return realText(d);
}

// Missing and null both come back as empty text, so a cell never shows the word null.
QString fieldText(const Json &row, const char *key) {
  if (!row.is_object()) return {};
  auto it = row.find(key);
  return it == row.end() || it->is_null() ? QString() : textOf(*it);
}

// One above the highest id in all three lists, or 1 when there is none. Unreadable and negative
// ids count as 0. Removing the row with the highest id makes that id available again.
qint64 nextGradingId(const Json &doc) {
  qint64 top = 0;
  for (const char *key : kLists)
    for (const Json &row : listOf(doc, key)) {
      if (!row.is_object()) continue;
      const std::optional<qint64> id = readWhole(row.value("id", Json()));
      top = std::max(top, id.value_or(0));
    }
  return top + 1;
}

// Adds every assessment row, active or not.
double weightTotal(const Json &doc) {
  double total = 0;
  for (const Json &row : listOf(doc, "assessments"))
    if (row.is_object()) total += gNum(row.value("weightage", Json()));
  return total;
}

// Bounds are inclusive: 80–89 and 90–100 are separate, but 80–90 and 90–100 overlap because both
// hold 90. The active flag plays no part.
bool bandsOverlap(const Json &grades) {
  const Json rows = rowsOf(grades);
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows.size(); ++j) {
      if (i == j) continue;
      const double fi = gNum(rows[i].value("from", Json())), ti = gNum(rows[i].value("to", Json()));
      const double fj = gNum(rows[j].value("from", Json())), tj = gNum(rows[j].value("to", Json()));
      if (fi <= tj && fj <= ti) return true;
    }
  return false;
}

// Only a literal true is on, so a missing label is off, the reverse of how rowActive treats a
// missing flag.
bool switchOn(const Json &section, const QString &label) {
  if (!section.is_object()) return false;
  auto it = section.find(ss(label));
  return it != section.end() && *it == Json(true);
}

// Returns four alerts in a fixed order whatever the document holds; the first member of each is
// true when its check passes.
std::vector<GradingAlert> gradingAlerts(const Json &doc) {
  std::vector<GradingAlert> out;
  const double total = weightTotal(doc);
  const bool weighted = total == 100;
  out.push_back({weighted, u"Weightage must total 100%"_s,
                 weighted ? u"Total is 100%"_s : u"Total is "_s + fmtNum(Json(total)) + u"% \u2014 adjust to 100%"_s});
  const bool overlap = bandsOverlap(listOf(doc, "grades"));
  out.push_back({!overlap, u"Grade range overlap check"_s, overlap ? u"Overlapping ranges detected"_s : u"No overlaps detected"_s});
  const Json promotion = doc.is_object() ? doc.value("promotion", Json::object()) : Json::object();
  const Json pass = promotion.is_object() ? promotion.value("subjectPass", Json()) : Json();
  out.push_back({gNum(pass) > 0, u"Passing marks configured"_s,
                 u"Minimum passing is "_s + (pass.is_null() ? QString() : textOf(pass)) + u"%"_s});
  // Judged by the number of rows alone: three or more pass, one reads "1 class group mapped" and
  // two read "2 class groups mapped".
  const qsizetype rules = qsizetype(listOf(doc, "classRules").size());
  out.push_back({rules >= 3, u"Each class mapped to a grading rule"_s,
                 rules >= 3 ? u"All classes mapped"_s
                            : QString::number(rules) + u" class group"_s + (rules == 1 ? u""_s : u"s"_s) + u" mapped"_s});
  return out;
}

namespace {
struct SampleSubject {
  const char16_t *name;
  int mark;
};
constexpr SampleSubject kSamples[] = {{u"Mathematics", 92}, {u"Science", 78}, {u"English", 85}, {u"Social Studies", 66}};
} // namespace

// The marks add up to 321, and 321 / 4 = 80.25, which rounds to 80. The double sum avoids integer
// division, and adding 0.5 before floor rounds halves up.
int previewAverage() {
  double sum = 0;
  for (const SampleSubject &s : kSamples) sum += s.mark;
  return int(std::floor(sum / std::size(kSamples) + 0.5));
}

// The order and conditions here must match the cells built in previewRows, or values would land
// under the wrong heading.
QStringList previewColumns(const Json &report) {
  QStringList out{u"Subject"_s};
  if (switchOn(report, u"Show marks"_s)) out << u"Marks"_s;
  if (switchOn(report, u"Show percentage"_s)) out << u"%"_s;
  if (switchOn(report, u"Show grades"_s)) out << u"Grade"_s;
  if (switchOn(report, u"Show GPA"_s)) out << u"GPA"_s;
  return out;
}

QList<QStringList> previewRows(const Json &doc) {
  const Json report = doc.is_object() && doc.contains("report") ? doc["report"] : Json::object();
  const Json &grades = listOf(doc, "grades");
  QList<QStringList> out;
  // Marks are out of 100, so the same number serves as mark and percentage. With the defaults,
  // Mathematics gives 92/100, 92%, A+ and 10, and Overall gives 80/100, 80%, A and 9.
  auto row = [&](const QString &label, int mark) {
    QStringList cells{label};
    const QString m = fmtNum(Json(mark));
    if (switchOn(report, u"Show marks"_s)) cells << m + u"/100"_s;
    if (switchOn(report, u"Show percentage"_s)) cells << m + u"%"_s;
    if (switchOn(report, u"Show grades"_s)) cells << gradeFor(grades, mark);
    if (switchOn(report, u"Show GPA"_s)) cells << gpaFor(grades, mark);
    out << cells;
  };
  for (const SampleSubject &s : kSamples) row(QString::fromUtf16(s.name), s.mark);
  row(u"Overall"_s, previewAverage());
  return out;
}

// Lists active assessments only; the defaults start "Unit Test 20% · Half Yearly 30%".
QString previewWeightageLine(const Json &doc) {
  QStringList items;
  for (const Json &row : listOf(doc, "assessments"))
    if (row.is_object() && rowActive(row))
      items << fieldText(row, "name") + u' ' + fmtNum(row.value("weightage", Json())) + u'%';
  return items.isEmpty() ? u"none configured"_s : items.join(u" \u00b7 "_s);
}

// The first matching row in list order wins, which decides the result when bands overlap. A mark
// that no band holds gives nothing, which gradeFor shows as a dash and gpaFor as 0.
std::optional<Json> bandFor(const Json &grades, double mark) {
  for (const Json &row : rowsOf(grades))
    if (gNum(row.value("from", Json())) <= mark && mark <= gNum(row.value("to", Json()))) return row;
  return std::nullopt;
}

QString gradeFor(const Json &grades, double mark) {
  const auto band = bandFor(grades, mark);
  return band ? fieldText(*band, "grade") : u"\u2014"_s;
}

QString gpaFor(const Json &grades, double mark) {
  const auto band = bandFor(grades, mark);
  return band ? fmtNum(band->value("gpa", Json(0))) : u"0"_s;
}

// Renames the row fields to those of a scheme band and leaves out inactive rows. Bounds and points
// stored as text go out as JSON numbers, so "80" is sent as 80.
Json schemeBandsPayload(const Json &grades) {
  std::vector<Json> active;
  for (const Json &row : rowsOf(grades))
    if (rowActive(row)) active.push_back(row);
  // Highest band first; the stable sort keeps the list order of bands that start at the same mark.
  std::stable_sort(active.begin(), active.end(), [](const Json &a, const Json &b) {
    return gNum(a.value("from", Json())) > gNum(b.value("from", Json()));
  });
  Json out = Json::array();
  for (const Json &row : active)
    out.push_back(Json{{"grade", ss(fieldText(row, "grade"))},
                       {"min_pct", gNumValue(row.value("from", Json()))},
                       {"max_pct", gNumValue(row.value("to", Json()))},
                       {"points", gNumValue(row.value("gpa", Json()))},
                       {"remark", ss(fieldText(row, "remark"))}});
  return out;
}

// Two passes, so that the scheme with the matching name wins even when a default scheme stands
// before it in the list.
std::optional<Json> pickGradingScheme(const std::vector<Json> &schemes) {
  for (const Json &s : schemes)
    if (s.is_object() && s.value("name", Json()) == Json("School Grading Scale")) return s;
  for (const Json &s : schemes)
    if (s.is_object() && s.value("is_default", Json()) == Json(true)) return s;
  return std::nullopt;
}

// The name must stay equal to the one pickGradingScheme searches for, or a scheme created here
// would no longer be found by name.
Json newGradingSchemeBody(const Json &bands) {
  return Json{{"name", "School Grading Scale"},
              {"description", "Maintained from Setup \u2192 Grading & Assessment."},
              {"bands", bands},
              {"is_default", true},
              {"is_enabled", true}};
}

// Carries no name or description, since the scheme picked may be a default one with a name of its
// own.
Json updateGradingSchemeBody(const Json &bands) {
  return Json{{"bands", bands}, {"is_default", true}, {"is_enabled", true}};
}

// Every row has six cells to fit the header in buildGradingCsv, for example Grade, A+, 90-100%,
// GPA 10, Outstanding, Active. Class rules end with their promotion text where the other two kinds
// show the active state.
QList<QStringList> gradingCsvRows(const Json &doc) {
  QList<QStringList> out;
  for (const Json &r : listOf(doc, "grades")) {
    if (!r.is_object()) continue;
    out << QStringList{u"Grade"_s, fieldText(r, "grade"),
                       fmtNum(r.value("from", Json())) + u'-' + fmtNum(r.value("to", Json())) + u'%',
                       u"GPA "_s + fmtNum(r.value("gpa", Json())), fieldText(r, "remark"), activeText(r)};
  }
  for (const Json &r : listOf(doc, "assessments")) {
    if (!r.is_object()) continue;
    out << QStringList{u"Assessment"_s, fieldText(r, "name"), fieldText(r, "category"),
                       fmtNum(r.value("weightage", Json())) + u'%', u"Max "_s + fmtNum(r.value("maxMarks", Json())),
                       activeText(r)};
  }
  for (const Json &r : listOf(doc, "classRules")) {
    if (!r.is_object()) continue;
    out << QStringList{u"Class Rule"_s, fieldText(r, "group"), fieldText(r, "format"),
                       u"Passing "_s + fmtNum(r.value("passing", Json())) + u'%', fieldText(r, "pattern"),
                       fieldText(r, "promotion")};
  }
  return out;
}

QString buildGradingCsv(const Json &doc) {
  QList<QStringList> lines{{u"Section"_s, u"Name"_s, u"Detail 1"_s, u"Detail 2"_s, u"Detail 3"_s, u"Detail 4"_s}};
  lines << gradingCsvRows(doc);
  QStringList out;
  for (const QStringList &cells : lines) {
    QStringList q;
    for (const QString &c : cells) q << quotedCell(c);
    out << q.join(u',');
  }
  return out.join(u'\n');
}

// Takes one band per line as label, from, to, GPA and remark, so "A,80,89,9,Excellent" becomes an
// active row. Skipped lines use up no id, so accepted rows are numbered without gaps from firstId,
// which should lie above the ids already in use.
Json parseGradeBandsCsv(const QString &text, qint64 firstId) {
  Json out = Json::array();
  qint64 id = firstId;
  for (QString line : text.split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    line = line.trimmed();
    if (line.isEmpty()) continue;
    QStringList cells;
    for (QString cell : line.split(u',')) {
      cell = cell.trimmed();
      if (cell.startsWith(u'"')) cell.remove(0, 1);
      if (cell.endsWith(u'"')) cell.chop(1);
      cells << cell;
    }
    while (cells.size() < 5) cells << QString();
    // Short lines have been padded to five cells by now, so the fixed indexes below stay in range.
    const QString label = cells[0];
    // A label containing "grade" in any letter case is taken for a heading line and skipped, as
    // are lines without a label or either bound.
    if (label.isEmpty() || label.toLower().contains(u"grade"_s) || cells[1].isEmpty() || cells[2].isEmpty()) continue;
    const std::optional<Json> from = parsedNumber(cells[1]), to = parsedNumber(cells[2]);
    // A bound that is not a plain number, such as "90%", drops the line, whereas an unreadable GPA
    // only falls back to 0.
    if (!from || !to) continue;
    out.push_back(Json{{"id", id++},
                       {"grade", ss(label)},
                       {"from", *from},
                       {"to", *to},
                       {"gpa", parsedNumber(cells[3]).value_or(Json(0))},
                       {"remark", ss(cells[4].isEmpty() ? u"\u2014"_s : cells[4])},
                       {"active", true}});
  }
  return out;
}

} // namespace kavrel::grading
