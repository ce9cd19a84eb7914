#pragma once
// Local copies of the shared fee text rules (rupee text, typed amounts, fee type names and
// class fee counts) used by the finance record rules until they link against the shared ones.
// Each mirrors the shared rule exactly; nothing here is visible outside the including file.
#include "core/json.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <optional>
#include <vector>

namespace kavrel::finance {
namespace {

// "₹" with Indian digit grouping, paise only when not zero, "-" before "₹".
inline QString inrExact(double amount) {
  const double product = amount * 100.0;
  const qint64 paise = std::isfinite(product) && std::fabs(product) < 9.0e18 ? std::llround(product) : 0;
  const bool negative = paise < 0;
  const quint64 abs = negative ? quint64(-(paise + 1)) + 1 : quint64(paise);
  const quint64 rupees = abs / 100, fraction = abs % 100;
  QString digits = QString::number(rupees);
  if (digits.size() > 3) {
    const QString last = digits.right(3);
    QString lead = digits.left(digits.size() - 3);
    QString grouped;
    for (int i = 0; i < lead.size(); ++i) {
      if (i > 0 && (lead.size() - i) % 2 == 0) grouped += u',';
      grouped += lead[i];
    }
    digits = grouped + u',' + last;
  }
  QString frac;
  if (fraction != 0)
    frac = fraction % 10 == 0 ? u'.' + QString::number(fraction / 10)
                              : u'.' + QString::number(fraction).rightJustified(2, u'0');
  return (negative ? u"-"_s : QString()) + u"₹"_s + digits + frac;
}

struct ParsedAmount {
  std::optional<QString> error;
  std::optional<double> amount;
};

// A typed amount, or the sentence naming what is wrong with it.
inline ParsedAmount parseAmount(const QString &typed, const QString &label = u"Amount"_s,
                                std::optional<double> max = std::nullopt) {
  QString t;
  for (QChar c : typed.trimmed())
    if (c != u'₹' && c != u',' && !c.isSpace()) t += c;
  if (t.isEmpty()) return {label + u" is required"_s, std::nullopt};
  static const QRegularExpression re(uR"(^[0-9]+(\.[0-9]{1,2})?$)"_s);
  if (re.match(t).hasMatch()) {
    const double v = t.toDouble();
    if (v <= 0) return {label + u" must be greater than zero"_s, std::nullopt};
    if (max && v > *max) return {label + u" cannot exceed "_s + inrExact(*max), std::nullopt};
    return {std::nullopt, v};
  }
  if (t.startsWith(u'-')) return {label + u" cannot be negative"_s, std::nullopt};
  return {label + u" must be a number (digits only)"_s, std::nullopt};
}

// Enabled fee type names of "fee-class-fee-type" rows, then the standard fee types.
inline QStringList feeTypeNames(const std::vector<Json> &rows) {
  QStringList out;
  for (const Json &row : rows) {
    if (!row.is_object()) continue;
    auto d = row.find("data");
    if (d == row.end() || !d->is_object()) continue;
    auto enabled = d->find("enabled");
    if (enabled != d->end() && enabled->is_boolean() && !enabled->get<bool>()) continue;
    auto name = d->find("name");
    if (name == d->end() || name->is_null()) continue;
    const QString n = textOf(*name).trimmed();
    if (!n.isEmpty() && !out.contains(n)) out << n;
  }
  for (const QString &standard : {u"Tuition Fee"_s, u"Admission Fee"_s, u"Annual Fee"_s, u"Examination Fee"_s,
                             u"Library Fee"_s, u"Transport Fee"_s, u"Development Fee"_s})
    if (!out.contains(standard)) out << standard;
  return out;
}

// Class fees per fee type (lower case): fee items named "<fee type> — <class>".
inline QHash<QString, int> classFeeUsage(const std::vector<Json> &items) {
  static const QString sep = u" — "_s;
  QHash<QString, int> out;
  for (const Json &item : items) {
    const QString name = strOf(item, "name");
    const qsizetype at = name.lastIndexOf(sep);
    if (at < 0) continue;
    ++out[name.left(at).trimmed().toLower()];
  }
  return out;
}

} // namespace
} // namespace kavrel::finance
