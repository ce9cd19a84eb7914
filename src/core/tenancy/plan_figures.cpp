/*
 * Words token counts, costs, times and plan figures for the console. planNumber is the lenient
 * reader behind planPrice; prices are held in hundredths of the currency unit and divided only for
 * display.
 */
#include "core/tenancy/plan_figures.h"

#include "core/values/month_names.h"
#include "core/values/field_read.h"
#include "core/values/platform_format.h"

#include <QDateTime>
#include <cmath>

namespace kavrel {

using namespace Qt::StringLiterals;

QString fmtTokens(double tokens) {
  if (tokens == 0) return u"0"_s;
  // The magnitude picks the unit while the signed value is printed, so -1500 reads "-1.5K".
  const double a = std::abs(tokens);
  if (a >= 1e9) return fixedText(tokens / 1e9, 2) + u"B"_s;
  if (a >= 1e6) return fixedText(tokens / 1e6, 2) + u"M"_s;
  if (a >= 1e3) return fixedText(tokens / 1e3, 1) + u"K"_s;
  return QString::number(qint64(roundHalfAway(tokens)));
}

QString fmtUsd(double microDollars) {
  const double dollars = microDollars / 1e6;
  // 5000 micro-dollars are $0.005 and read "< $0.01"; zero and negative costs take the plain
  // format.
  if (dollars > 0 && dollars < 0.01) return u"< $0.01"_s;
  return u"$"_s + fixedText(dollars, 2);
}

QString fmtWhen(const std::optional<QString> &timestamp) {
  if (!timestamp || timestamp->isEmpty()) return u"never"_s;
  QDateTime at = QDateTime::fromString(*timestamp, Qt::ISODateWithMs);
  // Second attempt for a timestamp the millisecond format did not accept.
  if (!at.isValid()) at = QDateTime::fromString(*timestamp, Qt::ISODate);
  if (!at.isValid()) return u"—"_s;
  const QDateTime local = at.toLocalTime();
  return dayMonth(local.date(), true) + u", "_s + clockText(local.time());
}

qint64 planNumber(const Json &plan, const char *key) {
  if (!plan.is_object() || !plan.contains(key)) return 0;
  const Json &v = plan[key];
  if (v.is_number()) {
    // a number no plan holds (or no number at all) counts as missing rather than being cast
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) >= 9e15) return 0;
    return qint64(roundHalfAway(d));
  }
  if (v.is_string()) {
    bool ok = false;
    // Only whole-number text is parsed: " 1500 " gives 1500, while "15.5" gives 0.
    const qint64 n = qs(v.get<std::string>()).trimmed().toLongLong(&ok);
    return ok ? n : 0;
  }
  return 0;
}

QString planPrice(const Json &plan) {
  const qint64 amount = planNumber(plan, "price_monthly");
  if (amount == 0) return u"—"_s;
  QString currency = fieldText(plan, "currency");
  if (currency.isEmpty()) currency = u"INR"_s;
  if (currency == u"INR") return platformInr(double(amount) / 100.0);
  // A whole amount drops its decimals: 2000 reads "USD 20" and 1999 reads "USD 19.99".
  const bool whole = amount % 100 == 0;
  return currency + u" "_s + (whole ? QString::number(amount / 100) : fixedText(double(amount) / 100.0, 2));
}

QString planModulesLine(const Json &plan, std::optional<int> catalogueSize) {
  const Json modules = plan.is_object() ? plan.value("modules", Json()) : Json();
  // Null, a missing key and a plan that is no object all read as unrestricted; an empty list means
  // no extra modules, so the two tests must stay apart.
  if (modules.is_null()) return u"every module"_s;
  if (!modules.is_array() || modules.empty()) return u"the core ERP only"_s;
  return QString::number(modules.size()) + u" of "_s + (catalogueSize ? QString::number(*catalogueSize) : u"…"_s) +
         u", plus the core ERP"_s;
}

} // namespace kavrel
