/*
 * Converts between the JSON of a budget reply and the texts the plan editor shows, without
 * touching widgets or the network. A head's amounts are held as month texts, made from JSON or
 * from a yearly split, and read back as numbers for sums, the dirty check and the save body.
 * Missing, empty and unreadable amounts count as 0 throughout.
 */
#include "features/finance_ledger/budget_plan_rules.h"

#include "features/finance_ledger/ledger_common.h"

#include <cmath>

namespace kavrel::finance_ledger {

namespace {

Json member(const Json &o, const char *key) { return o.is_object() ? o.value(key, Json()) : Json(); }

// A number as an integer when it is whole and small enough to be exact.
std::optional<qint64> exactWhole(double v) {
  // These tests must come before the cast, because converting a non-finite or out-of-range double
  // to an integer is undefined.
  if (!std::isfinite(v) || v != std::trunc(v) || std::fabs(v) > 9007199254740992.0) return std::nullopt;
  return qint64(v);
}

Json numberJson(double v) {
  if (const auto w = exactWhole(v)) return Json(*w);
  return Json(v);
}

// Line i's planned amount for month j, 0 past the end of its list.
double lineAmount(const Json &line, size_t j) {
  const Json months = member(line, "months");
  return months.is_array() && j < months.size() ? n(months[j]) : 0;
}

} // namespace

QString planFmt(double v) {
  // Zero becomes empty text, so an unplanned month shows a blank field; planMonthValue reads it
  // back as 0.
  if (!std::isfinite(v) || v == 0) return {};
  if (const auto w = exactWhole(v)) return QString::number(*w);
  return realText(v);
}

double planMonthValue(const QString &text) {
  const auto v = readNumber(text.trimmed());
  return v && std::isfinite(*v) ? *v : 0;
}

double planSum(const QStringList &months) {
  double total = 0;
  for (const QString &m : months) total += planMonthValue(m);
  return total;
}

Json planValues(const QStringList &months) {
  Json out = Json::array();
  // value(i) yields empty text past the end, so a short list is filled up with zeros to twelve
  // numbers.
  for (int i = 0; i < 12; ++i) out.push_back(numberJson(planMonthValue(months.value(i))));
  return out;
}

QStringList planMonthTexts(const Json &amounts) {
  QStringList out;
  for (size_t i = 0; i < 12; ++i) out << (amounts.is_array() && i < amounts.size() ? planFmt(n(amounts[i])) : QString());
  return out;
}

QStringList planSpread(const QString &yearText) {
  // Rounds to a whole amount; negative or unreadable text becomes 0. The last month takes the
  // remainder, so the months add up to the year: 100 gives a share of 8 and a last month of 100 -
  // 88 = 12. For 5 the share is 0, leaving eleven blank months and a final 5.
  const qint64 year = std::max<qint64>(0, wholeNumber(roundHalfAway(planMonthValue(yearText))).value_or(0));
  const qint64 share = year / 12;
  QStringList out;
  for (int i = 0; i < 11; ++i) out << planFmt(double(share));
  out << planFmt(double(year - 11 * share));
  return out;
}

QList<PlanRowData> planRowsFromLines(const Json &reply) {
  QList<PlanRowData> out;
  for (const Json &l : rows(member(reply, "lines")))
    out << PlanRowData{s(member(l, "account_id")), planMonthTexts(member(l, "months")), s(member(l, "note"))};
  return out;
}

bool planDirty(const QString &notes, const QList<PlanRowData> &planRows, const Json &reply) {
  if (notes != s(member(member(reply, "budget"), "notes"))) return true;
  const std::vector<Json> lines = rows(member(reply, "lines"));
  if (size_t(planRows.size()) != lines.size()) return true;
  for (size_t i = 0; i < lines.size(); ++i) {
    const PlanRowData &row = planRows[qsizetype(i)];
    if (row.accountId != s(member(lines[i], "account_id"))) return true;
    // Compares numbers, not texts, so 100.0 typed over 100 is no change, and a blank month equals
    // a missing one.
    for (size_t j = 0; j < 12; ++j)
      if (planMonthValue(row.months.value(qsizetype(j))) != lineAmount(lines[i], j)) return true;
  }
  return false;
}

Json planSaveBody(const Json &reply, const QString &notes, const QList<PlanRowData> &planRows) {
  const auto orNull = [](const QString &t) { return t.trimmed().isEmpty() ? Json(nullptr) : Json(ss(t.trimmed())); };
  Json lines = Json::array();
  for (const PlanRowData &r : planRows)
    lines.push_back(Json{{"account_id", ss(r.accountId)}, {"months", planValues(r.months)}, {"note", orNull(r.note)}});
  Json body = Json::object();
  body["fy_start"] = member(reply, "fy_start");
  body["notes"] = orNull(notes);
  body["lines"] = std::move(lines);
  return body;
}

Json planUplift(const QString &text) {
  const auto v = readNumber(text.trimmed());
  return numberJson(v && std::isfinite(*v) ? *v : 0);
}

QList<PlanRowData> planRowsFromSuggestions(const Json &reply, const QStringList &knownAccounts, int &count) {
  const std::vector<Json> suggestions = rows(reply);
  count = int(suggestions.size());
  QList<PlanRowData> out;
  for (const Json &g : suggestions) {
    const QString id = s(member(g, "account_id"));
    if (knownAccounts.contains(id)) out << PlanRowData{id, planMonthTexts(member(g, "months")), QString()};
  }
  return out;
}

MonthGrid planMonthGrid(int width) {
  const int perLine = width > 520 ? 6 : 3;
  // The gaps of 8 are taken off before dividing: 521 gives (521 - 40) / 6 = 80, and 300 gives (300
  // - 16) / 3 = 94. A very narrow width stops at 0.
  return {perLine, std::max(0, (width - (perLine - 1) * 8) / perLine)};
}

QString planMonthLabel(const Json &reply, int i) {
  const Json labels = member(reply, "months");
  // Without a label for the month its number is used, counted from 1.
  if (labels.is_array() && i >= 0 && size_t(i) < labels.size()) return s(labels[size_t(i)]).left(3);
  return QString::number(i + 1);
}

} // namespace kavrel::finance_ledger
