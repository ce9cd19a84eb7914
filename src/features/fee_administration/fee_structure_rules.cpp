/*
 * Turns fee rows into the lines of text shown on screen, and form input into the JSON bodies that
 * are sent. Reference entries for years, classes and sections are built from rows first, classes
 * before sections, and the line functions then look ids up in them. Each body builder stops at the
 * first problem and returns its message with an empty body, or returns no message and a full body.
 * An empty pick is sent as null. Nothing here touches a widget, and the fixed choice lists are the
 * only data kept between calls.
 */
#include "features/fee_administration/fee_structure_rules.h"

#include "core/values/month_names.h"
#include "core/finance/money_text.h"
#include "core/values/bounded_number.h"
#include "features/fee_administration/fx_common.h"

namespace kavrel::fees_extra {

namespace {
// Blanks are not trimmed here, so callers trim typed text first; otherwise a lone space would be
// sent as a value.
Json nullIfEmpty(const QString &s) { return s.isEmpty() ? Json(nullptr) : Json(ss(s)); }
// The contains test has to come first, because at() throws on a missing key. A key holding null
// counts as absent.
bool present(const Json &row, const char *key) { return row.contains(key) && !row.at(key).is_null(); }
// Only a real JSON true counts. A missing key, a null, the number 1 or the text "true" all give
// false without throwing.
bool isTrue(const Json &row, const char *key) { return row.contains(key) && row.at(key).is_boolean() && row.at(key).get<bool>(); }
// A JSON number from a read value: whole amounts as integers.
Json number(double v) {
  // Comparing back with v keeps fractions intact: 18.0 goes out as 18, while 2.5 stays 2.5.
  if (const auto w = wholeNumber(v); w && double(*w) == v) return Json(*w);
  return Json(v);
}
// Blank is `blank`; a text that does not read is nothing.
std::optional<double> readOr(const QString &text, double blank) {
  // Keeping blank apart from unreadable lets a caller accept an empty optional field and still
  // refuse a mistyped one.
  if (text.trimmed().isEmpty()) return blank;
  return fxRead(text);
}
} // namespace

// Returns copies of the rows that may still be chosen in forms. Names of existing prices are
// looked up in the full list instead, so a price on an inactive component still shows its name.
std::vector<Json> FeeSetup::activeComponents() const {
  std::vector<Json> out;
  for (const Json &c : components)
    if (isTrue(c, "is_active")) out.push_back(c);
  return out;
}

std::vector<RefEntry> yearEntries(const std::vector<Json> &rows) {
  std::vector<RefEntry> out;
  // The start and end dates are carried along for monthChoices, which builds its list of months
  // from them.
  for (const Json &y : rows)
    out.push_back({fxText(y, "id"), fxText(y, "name"), {}, isTrue(y, "is_current"), fxText(y, "start_date"), fxText(y, "end_date")});
  return out;
}

std::vector<RefEntry> classEntries(const std::vector<Json> &rows) {
  std::vector<RefEntry> out;
  for (const Json &c : rows) out.push_back({fxText(c, "id"), fxText(c, "name"), {}, false, {}, {}});
  return out;
}

// Needs the class entries already built, since the label joins both names: section A of class
// "Grade 5" becomes "Grade 5 - A". The class id is kept as well, for filtering by class in the
// price form.
std::vector<RefEntry> sectionEntries(const std::vector<Json> &rows, const std::vector<RefEntry> &classes) {
  std::vector<RefEntry> out;
  for (const Json &s : rows) {
    const QString classId = fxText(s, "class_id");
    // The dash stays when no class matches, so the section is still listed.
    QString className = u"—"_s;
    for (const RefEntry &c : classes)
      if (c.id == classId) {
        className = c.label;
        break;
      }
    out.push_back({fxText(s, "id"), className + u" - "_s + fxText(s, "name"), classId, false, {}, {}});
  }
  return out;
}

// Two cases must stay apart: a null id means the row is not restricted and reads "Any", while an
// id that is not in the entries reads as a dash.
QString refLabel(const std::vector<RefEntry> &entries, const Json &id) {
  if (id.is_null()) return u"Any"_s;
  const QString key = textOf(id);
  for (const RefEntry &e : entries)
    if (e.id == key) return e.label;
  return u"—"_s;
}

// The first entry marked current wins if several are; with none marked the result is an empty
// string.
QString firstCurrentYear(const std::vector<RefEntry> &years) {
  for (const RefEntry &y : years)
    if (y.current) return y.id;
  return {};
}

QString componentCodeLine(const Json &c) {
  QString s = fxText(c, "code");
  const QString cat = fxText(c, "category");
  if (!cat.isEmpty()) s += u" · "_s + cat;
  return s;
}

QString componentTaxLine(const Json &c) {
  if (!isTrue(c, "taxable")) return u"No tax"_s;
  QString s = u"Taxed at "_s + fxPlain(c.value("tax_rate", Json())) + u"%"_s;
  const QString hsn = fxText(c, "hsn_sac");
  if (!hsn.isEmpty()) s += u" · HSN/SAC "_s + hsn;
  return s;
}

// The name delivered in the row is preferred, and the component list is searched only without one.
// The test for an empty id stops a row with no component_id from matching a component that has no
// id either.
QString structureName(const Json &s, const FeeSetup &d) {
  const QString name = fxText(s, "component_name");
  if (!name.isEmpty()) return name;
  const QString id = fxText(s, "component_id");
  for (const Json &c : d.components)
    if (fxText(c, "id") == id && !id.isEmpty()) return fxText(c, "name");
  return u"—"_s;
}

// Session and class are always shown, a missing one as "Any". Section and student category appear
// only when set, so an unrestricted price reads "Any · Any".
QString structureScopeLine(const Json &s, const FeeSetup &d) {
  const Json none;
  QString line = refLabel(d.years, s.value("academic_year_id", none)) + u" · "_s + refLabel(d.classes, s.value("class_id", none));
  if (present(s, "section_id")) line += u" · "_s + refLabel(d.sections, s.at("section_id"));
  if (present(s, "student_category")) line += u" · "_s + fxText(s, "student_category");
  return line;
}

QString structureTermsLine(const Json &s) {
  const QString code = fxText(s, "frequency");
  // The code itself is the fallback label, so a frequency outside the known choices is still
  // shown. A known one with three installments reads, for example, "Custom installments (3)".
  QString line = code;
  for (const Choice &c : frequencyChoices())
    if (c.id == code) line = c.label;
  if (s.contains("installments") && s.at("installments").is_array() && !s.at("installments").empty())
    line += u" ("_s + QString::number(s.at("installments").size()) + u")"_s;
  line += u" · "_s;
  const QString type = fxText(s, "late_fee_type");
  // Returning here also skips the grace days, which mean nothing without a late fee.
  if (type == u"none") return line + u"No late fee"_s;
  const Json value = s.value("late_fee_value", Json());
  line += u"Late fee "_s;
  if (type == u"percent")
    line += fxPlain(value) + u"%"_s;
  else if (type == u"per_day")
    line += fxInr(value) + u"/day"_s;
  else
    line += fxInr(value);
  const Json grace = s.value("grace_days", Json());
  // Zero grace days add nothing to the line. A value that is not stored as a number is converted
  // before it is formatted.
  if (fxNum(grace) > 0) line += u" after "_s + fxPlain(grace.is_number() ? grace : Json(fxNum(grace))) + u" days"_s;
  return line;
}

QString concessionKindLine(const Json &c) { return fxText(c, "code") + u" · "_s + fxText(c, "kind").replace(u'_', u' '); }

QString concessionValueLine(const Json &c) {
  QString line = fxText(c, "value_type") == u"percent" ? fxPlain(c.value("value", Json())) + u"%"_s
                                                       : inrExact(fxNum(c.value("value", Json())));
  // A cap of 0 means no limit, matching the hint in the form, so only a positive one is mentioned.
  const double cap = fxNum(c.value("max_amount", Json()));
  if (cap > 0) line += u", up to "_s + inrExact(cap);
  return line;
}

QString concessionScopeLine(const Json &c, const FeeSetup &d) {
  QString line;
  if (!present(c, "component_id")) {
    line = u"Every component"_s;
  } else {
    // This wording stays if the id is not found, so the line still tells that the concession is
    // limited to one component.
    line = u"one component"_s;
    const QString id = fxText(c, "component_id");
    for (const Json &k : d.components)
      if (fxText(k, "id") == id) {
        line = fxText(k, "name");
        break;
      }
  }
  return line + u" · "_s + (isTrue(c, "needs_approval") ? u"Needs approval"_s : u"Applies at once"_s);
}

QString concessionChoiceLabel(const Json &c) {
  const Json v = c.value("value", Json());
  QString value;
  if (fxText(c, "value_type") == u"percent") {
    if (v.is_number()) {
      value = textOf(v);
    } else {
      const QString t = textOf(v).trimmed();
      const double n = fxRead(t).value_or(0);
      // A percent stored as text is handled by its form: without a point it is passed on as text,
      // with blank read as 0, and with a point it goes through a number. If formatting drops the
      // point, ".0" is put back, so "10.00" can show as "10.0%".
      value = t.contains(u'.') ? fxPlain(Json(n)) : fxPlain(Json(ss(t.isEmpty() ? u"0"_s : t)));
      if (t.contains(u'.') && !value.contains(u'.')) value += u".0"_s;
    }
    value += u"%"_s;
  } else {
    value = fxInr(v);
  }
  return fxText(c, "name") + u" · "_s + value;
}

// The ids are what is sent and stored, the labels what is shown. The price form and
// structureTermsLine share this list, so a label changed here changes in both. CUSTOM is listed,
// but structureBody refuses it for a new price.
const std::vector<Choice> &frequencyChoices() {
  static const std::vector<Choice> c{{u"MONTHLY"_s, u"Monthly"_s},         {u"QUARTERLY"_s, u"Quarterly"_s},
                                     {u"HALF_YEARLY"_s, u"Half-yearly"_s}, {u"YEARLY"_s, u"Yearly"_s},
                                     {u"ONE_TIME"_s, u"One time"_s},       {u"CUSTOM"_s, u"Custom installments"_s}};
  return c;
}

const std::vector<Choice> &lateFeeChoices() {
  static const std::vector<Choice> c{{u"none"_s, u"No late fee"_s},
                                     {u"fixed"_s, u"A fixed amount"_s},
                                     {u"percent"_s, u"A percentage of what is owed"_s},
                                     {u"per_day"_s, u"An amount per day late"_s}};
  return c;
}

const std::vector<Choice> &concessionKindChoices() {
  static const std::vector<Choice> c{{u"discount"_s, u"discount"_s}, {u"scholarship"_s, u"scholarship"_s},
                                     {u"sibling"_s, u"sibling"_s},   {u"staff_ward"_s, u"staff ward"_s},
                                     {u"waiver"_s, u"waiver"_s},     {u"other"_s, u"other"_s}};
  return c;
}

// The rate is looked at only while tax is on. With tax off, 0 and a null code are sent, so
// leftovers in the hidden fields can neither block the save nor reach the body.
FormResult componentBody(const ComponentInput &in) {
  if (in.name.trimmed().isEmpty()) return {u"Give the component a name."_s, {}};
  if (in.code.trimmed().isEmpty()) return {u"Give it a short code — it is how reports group it."_s, {}};
  double rate = 0;
  if (in.taxable) {
    const auto r = readOr(in.rate, 0);
    // an unreadable rate is refused rather than sent as no tax
    if (!r || *r < 0) return {u"Enter the tax rate as a number, such as 18."_s, {}};
    rate = *r;
  }
  Json b = Json::object();
  // Codes are trimmed and upper-cased here, so " tuition " is sent as "TUITION" however it was
  // typed.
  b["code"] = ss(in.code.trimmed().toUpper());
  b["name"] = ss(in.name.trimmed());
  b["category"] = nullIfEmpty(in.group.trimmed());
  b["taxable"] = in.taxable;
  b["tax_rate"] = number(rate);
  b["hsn_sac"] = in.taxable ? nullIfEmpty(in.hsn.trimmed()) : Json(nullptr);
  b["refundable"] = in.refundable;
  return {std::nullopt, b};
}

FormResult structureBody(const StructureInput &in) {
  if (in.component.isEmpty()) return {u"Choose the component this prices."_s, {}};
  // An amount that reads but is too large gets its own message here. Text that does not read
  // passes this test and is caught by the next one, which refuses negatives too but accepts 0.
  if (const auto typed = readNumber(in.amount.trimmed()); typed && !isMoneyAmount(*typed))
    return {amountTooLarge(u"The amount"_s) + u'.', {}};
  const auto amount = fxRead(in.amount);
  if (!amount || *amount < 0) return {u"Enter the amount."_s, {}};
  if (in.frequency == u"CUSTOM")
    return {u"Custom installments need their own dates — price it as monthly, quarterly or yearly here."_s, {}};
  const bool late = in.lateType != u"none";
  // These are read before the late-fee test because the body below uses them in both cases;
  // whether a failed read is an error depends on late.
  auto value = readOr(in.lateValue, 0);
  auto cap = readOr(in.cap, 0);
  auto grace = readOr(in.grace, 0);
  if (late) {
    // the shown late-fee fields are refused when they do not read, never sent as 0
    if (!value || *value < 0)
      return {in.lateType == u"percent" ? u"Enter the late fee percent as a number."_s : u"Enter the late fee amount as a number."_s, {}};
    if (!cap || *cap < 0) return {u"Enter the cap as a number, or 0 for none."_s, {}};
    // The comparison rejects fractions: 3 passes, 2.5 does not.
    if (!grace || *grace < 0 || !wholeNumber(*grace) || double(*wholeNumber(*grace)) != *grace)
      return {u"Enter the grace days as a whole number."_s, {}};
  }
  Json b = Json::object();
  b["component_id"] = ss(in.component);
  b["academic_year_id"] = nullIfEmpty(in.year);
  b["class_id"] = nullIfEmpty(in.klass);
  b["section_id"] = nullIfEmpty(in.section);
  b["student_category"] = nullptr;
  b["frequency"] = ss(in.frequency);
  b["amount"] = number(*amount);
  const auto due = fxRead(in.dueDay);
  const auto dueWhole = due ? wholeNumber(*due) : std::nullopt;
  // The due day is optional, so a text that does not read as a whole number is sent as null
  // instead of stopping the save.
  b["due_day"] = dueWhole && double(*dueWhole) == *due ? Json(*dueWhole) : Json(nullptr);
  b["late_fee_type"] = ss(in.lateType);
  // With a late fee these values have passed the checks above. Without one, a text that does not
  // read becomes 0 here, so a hidden field cannot hold up the save.
  b["late_fee_value"] = number(value.value_or(0));
  b["late_fee_cap"] = number(cap.value_or(0));
  const auto g = grace ? wholeNumber(*grace) : std::nullopt;
  b["grace_days"] = g ? *g : 0;
  return {std::nullopt, b};
}

FormResult concessionBody(const ConcessionInput &in) {
  if (in.name.trimmed().isEmpty()) return {u"Give the concession a name."_s, {}};
  if (in.code.trimmed().isEmpty()) return {u"Give it a short code."_s, {}};
  // Unreadable text becomes 0, so the single test below catches it together with zero and negative
  // values.
  const double value = fxRead(in.value).value_or(0);
  if (value <= 0) return {u"Enter how much comes off."_s, {}};
  const bool percent = in.valueType == u"percent";
  // Exactly 100 is allowed, which takes off the whole fee. A fixed amount has no such limit here.
  if (percent && value > 100) return {u"A percentage cannot be more than 100."_s, {}};
  double cap = 0;
  if (percent) {
    const auto c = readOr(in.cap, 0);
    // a cap that does not read is refused rather than dropped
    if (!c || *c < 0) return {u"Enter the cap as an amount, or 0 for no cap."_s, {}};
    cap = *c;
  }
  Json b = Json::object();
  b["code"] = ss(in.code.trimmed().toUpper());
  b["name"] = ss(in.name.trimmed());
  b["kind"] = ss(in.kind);
  b["value_type"] = ss(in.valueType);
  b["value"] = number(value);
  b["max_amount"] = number(cap);
  b["component_id"] = nullIfEmpty(in.component);
  b["needs_approval"] = in.approval;
  return {std::nullopt, b};
}

std::vector<Choice> monthChoices(const std::vector<RefEntry> &years, const QString &yearId, QDate today) {
  // Counting from the first of the month keeps addMonths from shortening day 31 in shorter months.
  // For 15 March 2025 the default window runs from September 2024 to September 2025, which is 13
  // months.
  const QDate month(today.year(), today.month(), 1);
  QDate start = month.addMonths(-6);
  QDate end = month.addMonths(6);
  for (const RefEntry &y : years)
    if (y.id == yearId && !yearId.isEmpty()) {
      // Each date replaces its default separately, so a session with one unreadable date still
      // gets a list.
      if (const auto s = parseIsoDate(y.start)) start = *s;
      if (const auto e = parseIsoDate(y.end)) end = *e;
      break;
    }
  std::vector<Choice> out{{QString(), u"The whole session at once"_s}};
  // Starting on the first includes a month the session enters midway: a start of 10 April lists
  // April. The size test counts the leading choice too, so at most 39 months are listed even for a
  // very long session.
  for (QDate d(start.year(), start.month(), 1); d <= end && out.size() < 40; d = d.addMonths(1))
    out.push_back({fxIso(d).left(7), longMonthYear(isoMonth(d))});
  return out;
}

// A trial and a real run made from the same choice differ in dry_run alone, so both describe the
// same scope. The session is sent as it stands, not turned into null when empty, unlike the other
// picks.
Json runBody(const RunChoice &c, bool dryRun) {
  Json b = Json::object();
  b["academic_year_id"] = ss(c.year);
  b["class_id"] = nullIfEmpty(c.klass);
  b["section_id"] = nullIfEmpty(c.section);
  b["period"] = nullIfEmpty(c.period);
  b["due_date"] = nullIfEmpty(c.due);
  b["dry_run"] = dryRun;
  return b;
}

} // namespace kavrel::fees_extra
