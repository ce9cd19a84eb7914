/*
 * Builds and recognises class fees, which are fee items whose name joins a fee type and a class
 * with kSeparator. classFeeName writes that separator and classFeeUsage splits on it, so changing
 * it would stop existing items from being counted. classFeeBody puts name, amount, description and
 * due date together for one item, and feeTypeNames lists the types to choose from.
 */
#include "core/finance/class_fees.h"

#include "core/values/month_names.h"
#include "core/values/field_read.h"

#include "core/values/clock.h"
#include "core/finance/fee_runs.h"

#include <QRegularExpression>

namespace kavrel {

namespace {

const QString kSeparator = u" — "_s;

} // namespace

QString classFeeName(const QString &feeType, const QString &className) {
  return feeType.trimmed() + kSeparator + className.trimmed();
}

QString classFeeDescription(const QString &session, const QString &dueMonth) {
  return u"Session "_s + session + u" · Due "_s + dueMonth;
}

QStringList classFeeDueMonths() { return sessionMonthNames(true) << u"One Time"_s; }

std::optional<QString> classFeeDueDate(const QString &session, const QString &dueMonth) {
  static const QStringList months = classFeeDueMonths();
  const qsizetype place = months.indexOf(dueMonth);
  // Place 12 is "One Time", which follows the twelve months and has no due date.
  if (place < 0 || place == 12) return std::nullopt;
  static const QRegularExpression fourDigits(u"[0-9]{4}"_s);
  const auto m = fourDigits.match(session);
  int year = m.hasMatch() ? m.captured(0).toInt() : Clock::today().year();
  // The list starts in April, so place 0 gives month 4 and place 9 gives month 1. January to March
  // fall in the session's second year: "2025-26" with "Jan" gives 2026-01-10.
  const int month = int((place + 3) % 12) + 1;
  if (month <= 3) ++year;
  return QString::number(year) + u'-' + QString::number(month).rightJustified(2, u'0') + u"-10"_s;
}

Json classFeeBody(double amount, const QString &dueMonth, const QString &feeType, const QString &className,
                  const QString &session) {
  Json body{{"name", ss(classFeeName(feeType, className))},
            {"amount", moneyJson(amount)},
            {"description", ss(classFeeDescription(session, dueMonth))}};
  if (const auto due = classFeeDueDate(session, dueMonth)) body["due_date"] = ss(*due);
  return body;
}

QHash<QString, int> classFeeUsage(const std::vector<Json> &feeItems) {
  QHash<QString, int> usage;
  for (const Json &item : feeItems) {
    const QString name = fieldText(item, "name");
    // Splits at the last separator, so a fee type that holds one itself stays whole: "Lab —
    // Science — Class 5" counts under "lab — science".
    const qsizetype at = name.lastIndexOf(kSeparator);
    if (at < 0) continue; // not a class fee
    ++usage[name.left(at).trimmed().toLower()];
  }
  return usage;
}

QStringList feeTypeNames(const std::vector<Json> &rows) {
  QStringList names;
  for (const Json &row : rows) {
    const Json data = row.is_object() && row.contains("data") && row.at("data").is_object() ? row.at("data")
                                                                                            : Json::object();
    const QString name = fieldText(data, "name").trimmed();
    // Only a literal false switches a type off; a missing or null "enabled" leaves it on.
    const bool enabled = !(data.contains("enabled") && data.at("enabled") == Json(false));
    if (enabled && !name.isEmpty() && !names.contains(name)) names << name;
  }
  for (const QString &standard : {u"Tuition Fee"_s, u"Admission Fee"_s, u"Annual Fee"_s, u"Examination Fee"_s,
                                  u"Library Fee"_s, u"Transport Fee"_s, u"Development Fee"_s})
    if (!names.contains(standard)) names << standard;
  return names;
}

} // namespace kavrel
