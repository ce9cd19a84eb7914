/*
 * Turns grading schemes stored as JSON into lists of bands, and a percentage into the letter of
 * its band. examScale tries the scheme an exam names and otherwise hands over to schoolScale,
 * which takes the first default scheme that is switched on, or the built-in table. Both pass over
 * a scheme without a usable band, so the scale they return has at least one. scaleOf sorts the
 * bands highest first, and letterFor depends on that order.
 */
#include "exams/grading.h"

#include <QSqlQuery>
#include <algorithm>

namespace kavrel::standin::grading {

using namespace Qt::StringLiterals;

namespace {

QString textIn(const Json &v) {
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  return {};
}

std::optional<double> numberIn(const Json &v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    bool ok = false;
    const double d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
    if (ok) return d;
  }
  return std::nullopt;
}

// A scheme without the flag counts as switched on; a stored false switches it off.
bool enabled(const Json &data) { return data.value("is_enabled", Json()) != Json(false); }

Scale scaleOf(const Json &data) {
  Scale scale{textIn(data.value("name", Json())), {}};
  const Json bands = data.value("bands", Json::array());
  if (bands.is_array())
    for (const Json &b : bands)
      if (const auto from = b.is_object() ? numberIn(b.value("min_pct", Json())) : std::nullopt)
        scale.bands.push_back({*from, textIn(b.value("grade", Json()))});
  std::stable_sort(scale.bands.begin(), scale.bands.end(), [](const Band &a, const Band &b) { return a.from > b.from; });
  return scale;
}

Scale builtIn() {
  return {std::nullopt,
          {{91, u"A1"_s}, {81, u"A2"_s}, {71, u"B1"_s}, {61, u"B2"_s}, {51, u"C1"_s}, {41, u"C2"_s}, {33, u"D"_s}, {0, u"E"_s}}};
}

} // namespace

QString Scale::letterFor(double pct) const {
  for (const Band &b : bands)
    if (pct >= b.from) return b.letter;
  // A percentage under the lowest band still gets that band's letter: with bands from 80 and 60, a
  // 45 takes the letter of 60.
  return bands.empty() ? QString() : bands.back().letter;
}

Scale schoolScale(Db &db, const QString &schoolId) {
  QSqlQuery q = db.run(u"SELECT data FROM grading_schemes WHERE school_id = ? ORDER BY seq, id"_s, {schoolId});
  while (q.next()) {
    const Json data = jsonColumn(q.value(0));
    if (!data.is_object() || data.value("is_default", Json()) != Json(true) || !enabled(data)) continue;
    Scale scale = scaleOf(data);
    if (!scale.bands.empty()) return scale;
  }
  return builtIn();
}

Scale examScale(Db &db, const QString &schoolId, const Json &exam) {
  const QString id = exam.is_object() ? textIn(exam.value("grading_scheme_id", Json())) : QString();
  if (!id.isEmpty()) {
    const QVariant stored = db.scalar(u"SELECT data FROM grading_schemes WHERE school_id = ? AND id = ?"_s, {schoolId, id});
    if (stored.isValid()) {
      const Json data = jsonColumn(stored);
      if (data.is_object() && enabled(data)) {
        Scale scale = scaleOf(data);
        if (!scale.bands.empty()) return scale;
      }
    }
  }
  return schoolScale(db, schoolId);
}

} // namespace kavrel::standin::grading
