/*
 * Turns a dashboard figure into its card text and its tone into colours. Stat::display picks the
 * form, and stat_format does the digits: compact shortens large amounts and hands smaller ones to
 * thousands.
 */
#include "core/values/stat.h"

#include <cmath>

namespace kavrel {

namespace stat_format {

namespace {
QString grouped(const QString &digits) {
  QString out;
  const qsizetype n = digits.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += u',';
    out += digits[i];
  }
  return out;
}
} // namespace

QString thousands(double v) {
  const bool whole = v == std::round(v);
  QString text = whole ? QString::number(v, 'f', 0) : fixedText(v, 1);
  QString sign;
  // The sign comes off before grouping; otherwise "-123" would count as four characters and become
  // "-,123".
  if (text.startsWith(u'-')) {
    sign = u"-"_s;
    text = text.mid(1);
  }
  const qsizetype dot = text.indexOf(u'.');
  const QString intPart = dot < 0 ? text : text.left(dot);
  const QString rest = dot < 0 ? QString() : text.mid(dot);
  return sign + grouped(intPart) + rest;
}

QString compact(double v) {
  // The size picks the unit and the signed value is divided, so -250000 gives "-2.50 L".
  const double a = std::abs(v);
  if (a >= 10000000) return fixedText(v / 10000000, 2) + u" Cr"_s;
  if (a >= 100000) return fixedText(v / 100000, 2) + u" L"_s;
  return thousands(v);
}

} // namespace stat_format

QString Stat::display() const {
  if (value.is_null()) return u"—"_s;
  const QString text = textOf(value);
  const auto number = readNumber(text);
  // Money ignores `suffix`, and a text that is no number shows as "₹0". Without `money` such a
  // text is shown as it stands, with the suffix.
  if (money) return u"₹"_s + stat_format::compact(number.value_or(0));
  if (number) return stat_format::thousands(*number) + suffix;
  return text + suffix;
}

StatColours Stat::statColours(StatTone tone) {
  switch (tone) {
  case StatTone::violet: return {opaque(0xDBE8FE), opaque(0xC7DBFD), opaque(0x0A55EB)};
  case StatTone::sky: return {opaque(0xE0F2FE), opaque(0xBAE6FD), opaque(0x0284C7)};
  case StatTone::emerald: return {opaque(0xD1FAE5), opaque(0xA7F3D0), opaque(0x059669)};
  case StatTone::amber: return {opaque(0xFEF3C7), opaque(0xFDE68A), opaque(0xD97706)};
  case StatTone::rose: return {opaque(0xFFE4E6), opaque(0xFECDD3), opaque(0xE11D48)};
  case StatTone::slate: return {opaque(0xF1F5F9), opaque(0xE2E8F0), opaque(0x475569)};
  }
  // Reached only by a value outside the enumerators; it gets the violet colours.
  return {opaque(0xDBE8FE), opaque(0xC7DBFD), opaque(0x0A55EB)};
}

} // namespace kavrel
