/*
 * Turns capital expenditure data into what the screen shows and what the forms send, without
 * touching widgets or the network. Keys, statuses and priorities are looked up in fixed tables or
 * comparisons, and an unknown one still gets a usable label or a neutral colour. Text typed in a
 * form goes through a check such as capexFormOk first, and a body builder then turns it into JSON,
 * with both reading amounts through capexAmount. The closing sentences are built from the server's
 * reply, not from what was typed. No state is kept beyond constant tables built on first use.
 */
#include "features/finance_ledger/capex_rules.h"

#include "features/finance_ledger/ledger_common.h"

#include <cmath>

namespace kavrel::finance_ledger {

namespace {

// Calling value() on JSON that is not an object throws, so anything else reads as null here.
Json memberCapex(const Json &o, const char *key) { return o.is_object() ? o.value(key, Json()) : Json(); }
// Blank text is sent as null rather than "", and other text is trimmed: "  Science " goes out as
// "Science".
Json textOrNull(const QString &t) { return t.trimmed().isEmpty() ? Json(nullptr) : Json(ss(t.trimmed())); }

} // namespace

const QList<CapexChoice> &capexCategories() {
  static const QList<CapexChoice> table{{u"building"_s, u"Building & civil"_s}, {u"furniture"_s, u"Furniture"_s},
                                        {u"it"_s, u"Computers & IT"_s},         {u"lab"_s, u"Lab equipment"_s},
                                        {u"vehicle"_s, u"Vehicles"_s},          {u"sports"_s, u"Sports"_s},
                                        {u"library"_s, u"Library"_s},           {u"equipment"_s, u"Other equipment"_s},
                                        {u"other"_s, u"Other"_s}};
  return table;
}

const QList<CapexChoice> &capexFundings() {
  static const QList<CapexChoice> table{{u"own_funds"_s, u"School funds"_s}, {u"loan"_s, u"Loan"_s}, {u"grant"_s, u"Grant"_s},
                                        {u"donation"_s, u"Donation"_s},      {u"fee_reserve"_s, u"Fee reserve"_s}};
  return table;
}

const QList<CapexChoice> &capexPriorities() {
  static const QList<CapexChoice> table{{u"high"_s, u"High"_s}, {u"medium"_s, u"Medium"_s}, {u"low"_s, u"Low"_s}};
  return table;
}

const QStringList &capexFilters() {
  static const QStringList all{QString(), u"proposed"_s, u"approved"_s, u"ordered"_s, u"completed"_s, u"rejected"_s, u"deferred"_s};
  return all;
}

// The empty result is what tells the two label functions below to fall back to the key itself.
QString capexLabelOrEmpty(const QList<CapexChoice> &table, const QString &key) {
  for (const CapexChoice &c : table)
    if (c.first == key) return c.second;
  return {};
}

QString capexCategoryLabel(const QString &key) {
  const QString label = capexLabelOrEmpty(capexCategories(), key);
  return label.isEmpty() ? key : label;
}

QString capexFundingLabel(const QString &key) {
  const QString label = capexLabelOrEmpty(capexFundings(), key);
  return label.isEmpty() ? key : label;
}

QString capexCap(const QString &text) {
  if (text.isEmpty()) return text;
  const QChar first = text.front();
  // half of a pair outside the basic plane stays as it is
  if (first.isSurrogate()) return text;
  // Upper-casing a string rather than a single QChar lets a letter grow: "ß" becomes "SS".
  return QString(first).toUpper() + text.mid(1);
}

QString capexMonthName(const Json &value) {
  const QString key = s(value);
  // A key such as "2025-07" has seven characters; a shorter one cannot name a month.
  if (key.size() <= 6) return u"—"_s;
  const QString day = fmtDay(Json(ss(key + u"-01"_s)));
  if (day == u"—"_s) return day;
  // Cuts off the day and the space after it, so "01 Jul 2025" leaves "Jul 2025".
  return day.mid(3);
}

CapexTone capexStatusTone(const QString &status) {
  if (status == u"proposed"_s) return {0xFFB45309, 0xFFFFFBEB};
  if (status == u"approved"_s) return {0xFF0891B2, 0xFFECFEFF};
  if (status == u"ordered"_s) return {0xFF0A55EB, 0xFFE7EEFE};
  if (status == u"completed"_s) return {0xFF047857, 0xFFECFDF5};
  if (status == u"rejected"_s) return {0xFFE11D48, 0xFFFFF1F2};
  // Deferred proposals and unknown statuses share this grey.
  return {0xFF6B7690, 0xFFF1F5F9};
}

Argb capexPriorityColour(const QString &priority) {
  if (priority == u"high"_s) return 0xFFE11D48;
  if (priority == u"medium"_s) return 0xFFB45309;
  return 0xFF6B7690;
}

// The labels also act as identifiers: CapexScreen::item compares them to choose which form to
// open, so renaming one here means changing it there too. A status not listed, such as "rejected",
// gets no buttons.
QStringList capexActions(const QString &status) {
  if (status == u"proposed"_s) return {u"Edit"_s, u"Decide"_s};
  if (status == u"approved"_s) return {u"Ordered"_s, u"Completed"_s};
  if (status == u"ordered"_s) return {u"Completed"_s};
  return {};
}

QStringList capexMonths(const QString &yr) {
  const int y = yr.left(4).toInt();
  QStringList out;
  for (int i = 0; i < 12; ++i) {
    // The year runs from April to March. For "2025-26", i = 0 gives month 4 of 2025, i = 8 gives
    // month 12, and i = 9 wraps to month 1 of 2026, so the keys go from "2025-04" to "2026-03".
    const int month = (3 + i) % 12 + 1;
    const int year = i < 9 ? y : y + 1;
    out << QString::number(year).rightJustified(4, u'0') + u"-"_s + QString::number(month).rightJustified(2, u'0');
  }
  return out;
}

double capexBarShare(const Json &amount, const Json &firstAmount) {
  const double scale = n(firstAmount) == 0 ? 1 : n(firstAmount);
  const double share = n(amount) / scale;
  // With a first amount of 1200, an amount of 300 gives 0.25 and one of 1500 is cut to 1. The
  // finite test comes first because clamp would let NaN through.
  return std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0;
}

std::optional<double> capexAmount(const QString &text) {
  const auto v = readNumber(text.trimmed());
  // Infinity and NaN count as unreadable, so callers can compare the result without testing for
  // them.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

bool capexFormOk(const QString &title, const QString &cost) {
  // An unreadable cost counts as 0 and therefore fails.
  return title.trimmed().size() >= 3 && capexAmount(cost).value_or(0) > 0;
}

namespace {

// A whole number when typed without a decimal point, else a decimal number.
Json typedAmount(const QString &text) {
  const QString t = text.trimmed();
  const double v = capexAmount(t).value_or(0);
  // "1500" goes out as an integer and "1500.5" as a decimal. Unreadable text becomes 0, so the
  // form's check has to pass before a body is built.
  if (!t.contains(u'.')) {
    if (const auto w = wholeNumber(v)) return Json(*w);
  }
  return Json(v);
}

} // namespace

Json capexFormBody(const CapexFormFields &f) {
  Json body = Json::object();
  body["fy_start"] = ss(f.year);
  body["title"] = ss(f.title.trimmed());
  body["category"] = ss(f.category);
  body["department"] = textOrNull(f.department);
  body["priority"] = ss(f.priority);
  body["est_cost"] = typedAmount(f.cost);
  // The month key is sent as the first day of that month, "2025-07" as "2025-07-01"; no chosen
  // month is sent as null.
  body["planned_month"] = f.month.isEmpty() ? Json(nullptr) : Json(ss(f.month + u"-01"_s));
  body["funding"] = ss(f.funding);
  body["justification"] = textOrNull(f.justification);
  return body;
}

bool capexProgressOk(bool done, const QString &actualCost) {
  if (!done) return true;
  const auto v = capexAmount(actualCost);
  // Zero is accepted here, unlike the estimate, which must be above 0. Empty text fails.
  return v && *v >= 0;
}

Json capexProgressBody(const QString &status, const QString &vendor, bool done, const QString &actualCost, const QString &completedOn) {
  Json body = Json::object();
  body["status"] = ss(status);
  body["vendor"] = textOrNull(vendor);
  // Marking as ordered sends null for the cost and the date, whatever the caller passed in.
  body["actual_cost"] = done ? typedAmount(actualCost) : Json(nullptr);
  body["completed_on"] = done ? Json(ss(completedOn)) : Json(nullptr);
  return body;
}

bool capexNoteEnough(const QString &note) { return note.trimmed().size() >= 2; }

Json capexDecideBody(const QString &decision, const QString &note) {
  Json body = Json::object();
  body["decision"] = ss(decision);
  body["note"] = textOrNull(note);
  return body;
}

QString capexFormDone(const Json &reply, bool created) {
  return s(memberCapex(reply, "title")) + (created ? u" proposed; it waits for the principal's decision"_s : u" updated"_s);
}

QString capexDecideDone(const Json &reply) {
  const QString title = s(memberCapex(reply, "title"));
  const QString status = s(memberCapex(reply, "status"));
  // Other statuses are used as the verb themselves, as in "Lab benches approved".
  if (status == u"deferred"_s) return title + u" deferred to next year's plan"_s;
  return title + u" "_s + status;
}

QString capexProgressDone(const Json &reply) { return s(memberCapex(reply, "title")) + u" "_s + s(memberCapex(reply, "status")); }

QStringList capexExportHeader() {
  return {u"Item"_s, u"Category"_s, u"Department"_s, u"Priority"_s, u"Month"_s, u"Funding"_s,
          u"Estimate"_s, u"Status"_s, u"Vendor"_s, u"Actual"_s, u"Completed"_s, u"Note"_s};
}

QList<QStringList> capexExportRows(const std::vector<Json> &shown) {
  QList<QStringList> out;
  for (const Json &p : shown) {
    const auto t = [&](const char *key) { return s(memberCapex(p, key)); };
    // The order must match capexExportHeader column by column. Category and funding are written as
    // labels, the other fields as the reply gives them.
    out << QStringList{t("title"),  capexCategoryLabel(t("category")), t("department"), t("priority"),
                       t("planned_month"), capexFundingLabel(t("funding")), t("est_cost"), t("status"),
                       t("vendor"), t("actual_cost"), t("completed_on"), t("decision_note")};
  }
  return out;
}

} // namespace kavrel::finance_ledger
