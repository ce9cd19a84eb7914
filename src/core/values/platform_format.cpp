/*
 * Turns values from server replies into short labels, percentages, marks and chip tones. Each
 * formatter stands alone and answers missing or unreadable input with a fixed result instead of
 * failing.
 */
#include "core/values/platform_format.h"

#include "core/values/month_names.h"

#include <QHash>
#include <cmath>

namespace kavrel {

QString platformTitleCase(const QString &text) {
  if (text.isEmpty()) return text;
  // The rest keeps its case: "PTA_fee" becomes "PTA fee".
  QString rest = text.mid(1);
  rest.replace(u'_', u' ');
  return text.left(1).toUpper() + rest;
}

QString platformShortDate(const std::optional<QString> &text) {
  if (!text || text->size() < 10) return {};
  const auto date = parseIsoDate(text->left(10));
  if (!date) return {};
  return dayMonth(*date, false);
}

QString shareOf(qint64 part, qint64 whole) {
  if (whole == 0) return u"0%"_s;
  // 100.0 moves the sum to double; in integers 1 / 3 would already be 0.
  return QString::number(wholeNumber(roundHalfAway(part * 100.0 / whole)).value_or(0)) + u'%';
}

std::vector<PlanShare> platformPlanMix(const Json &schools) {
  std::vector<PlanShare> shares;
  if (!schools.is_array() || schools.empty()) return shares;
  // Maps each plan key to its index in `shares`, which therefore starts in order of first
  // appearance.
  QHash<QString, std::size_t> at;
  for (const Json &school : schools) {
    QString key;
    if (school.is_object() && school.contains("plan")) key = textOf(school["plan"]);
    key = key.trimmed().toLower();
    if (key.isEmpty() || key == u"null") key = u"basic"_s;
    if (!at.contains(key)) {
      at.insert(key, shares.size());
      shares.push_back({0, 0, key});
    }
    ++shares[at.value(key)].count;
  }
  const double total = static_cast<double>(schools.size());
  // Each share is rounded by itself, so the total may miss 100: three plans with one school each
  // give 33 + 33 + 33 = 99.
  for (PlanShare &s : shares)
    s.pct = static_cast<int>(roundHalfAway(s.count * 100.0 / total));
  // Stable, so plans with equal counts keep their order of first appearance.
  std::stable_sort(shares.begin(), shares.end(),
                   [](const PlanShare &a, const PlanShare &b) { return a.count > b.count; });
  return shares;
}

QString fmtMark(const Json &value) {
  std::optional<double> n;
  if (value.is_number())
    n = value.get<double>();
  else
    n = readNumber(value.is_null() ? QString() : textOf(value));
  if (!n || !std::isfinite(*n)) return u"—"_s;
  // The test for 0 also catches negative zero, which would print as "-0".
  if (*n == std::trunc(*n)) return *n == 0 ? u"0"_s : QString::number(*n, 'f', 0);
  return fixedText(*n, 1);
}

// "b+" takes the tone of "B"; a letter without a case, such as "E", is neutral.
KvTone gradeTone(const QString &grade) {
  const QString g = grade.trimmed().toUpper();
  if (g.isEmpty()) return KvTone::neutral;
  switch (g.front().unicode()) {
  case u'A':
    return KvTone::ok;
  case u'B':
    return KvTone::brand;
  case u'C':
    return KvTone::warn;
  case u'D':
  case u'F':
    return KvTone::danger;
  default:
    return KvTone::neutral;
  }
}

} // namespace kavrel
