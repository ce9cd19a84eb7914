/*
 * Turns the report catalogue's JSON and typed filter values into the texts, file names and request
 * values of its screen. Filter keys are resolved against a fixed table, and typed values go
 * through cleanReportFilters before filtersJson makes an object of them. The functions keep no
 * state between calls except that table, which is built once. Missing or null members read through
 * memberText become empty texts, which scheduleLine drops or replaces.
 */
#include "core/reports/report_catalog.h"

#include "core/session/role_key.h"

#include "core/files/csv.h"
#include "core/values/month_names.h"
#include "core/values/platform_format.h"

#include <QHash>
#include <cmath>

namespace kavrel::reports {

namespace {

// A map that is not an object, a missing key and a null value all give the same empty text, so
// callers need no checks of their own.
QString memberText(const Json &map, const char *key) {
  if (!map.is_object()) return {};
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return {};
  return textOf(*it);
}

const QHash<QString, CatalogFilter> &knownFilters() {
  using K = CatalogFilterKind;
  // Built on the first call and then shared; catalogFilter copies entries out of it, so callers
  // cannot alter the table.
  static const QHash<QString, CatalogFilter> table = [] {
    // A leading empty option gives a select its "All" choice; academic_year and term have none.
    const QList<CatalogFilter> rows{
        {u"academic_year"_s, u"Academic Year"_s, K::select, {u"2025-2026"_s, u"2024-2025"_s}},
        {u"term"_s, u"Term"_s, K::select, {u"Term 1"_s, u"Term 2"_s, u"Annual"_s}},
        {u"exam"_s, u"Exam"_s, K::text, {}},
        {u"date_from"_s, u"From"_s, K::date, {}},
        {u"date_to"_s, u"To"_s, K::date, {}},
        {u"class_id"_s, u"Class"_s, K::text, {}},
        {u"section_id"_s, u"Section"_s, K::text, {}},
        {u"subject_id"_s, u"Subject"_s, K::text, {}},
        {u"teacher_id"_s, u"Teacher"_s, K::text, {}},
        {u"student_id"_s, u"Student"_s, K::text, {}},
        {u"staff_id"_s, u"Staff"_s, K::text, {}},
        {u"status"_s, u"Status"_s, K::text, {}},
        {u"payment_status"_s, u"Payment Status"_s, K::select, {QString(), u"pending"_s, u"partial"_s, u"paid"_s}},
        {u"payment_mode"_s, u"Payment Mode"_s, K::select, {QString(), u"cash"_s, u"upi"_s, u"card"_s, u"bank"_s, u"online"_s}},
        {u"fee_head"_s, u"Fee Head"_s, K::text, {}},
        {u"source"_s, u"Source"_s, K::text, {}},
        {u"category"_s, u"Category"_s, K::text, {}},
        {u"department"_s, u"Department"_s, K::text, {}},
        {u"designation"_s, u"Designation"_s, K::text, {}},
        {u"staff_type"_s, u"Staff Type"_s, K::text, {}},
        {u"audience"_s, u"Audience"_s, K::text, {}},
        {u"channel"_s, u"Channel"_s, K::text, {}},
        {u"module"_s, u"Module"_s, K::text, {}},
        {u"plan"_s, u"Plan"_s, K::select, {QString(), u"basic"_s, u"premium"_s, u"enterprise"_s}},
        {u"region"_s, u"Region"_s, K::text, {}},
        {u"school_id"_s, u"School"_s, K::text, {}},
        {u"subscription_status"_s, u"Subscription"_s, K::text, {}},
        {u"user_role"_s, u"User Role"_s, K::text, {}},
    };
    QHash<QString, CatalogFilter> out;
    for (const CatalogFilter &f : rows) out.insert(f.key, f);
    return out;
  }();
  return table;
}

// Tests ASCII ranges by hand because QChar's letter and digit tests also accept other scripts.
bool fileSafe(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'.' ||
         u == u'-';
}

} // namespace

CatalogFilter catalogFilter(const QString &key) {
  const auto it = knownFilters().constFind(key);
  if (it != knownFilters().constEnd()) return *it;
  return {key, key, CatalogFilterKind::text, {}};
}

QMap<QString, QString> cleanReportFilters(const QMap<QString, QString> &values) {
  QMap<QString, QString> out;
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    const QString v = csvTrimmed(it.value());
    if (!v.isEmpty()) out.insert(it.key(), v);
  }
  return out;
}

// Each value is written as a JSON string, numbers and dates included.
Json filtersJson(const QMap<QString, QString> &values) {
  Json out = Json::object();
  for (auto it = values.cbegin(); it != values.cend(); ++it) out[ss(it.key())] = ss(it.value());
  return out;
}

QString reportFileBase(const QString &title) {
  const QString t = csvTrimmed(title);
  QString out;
  // True while inside a run of replaced characters, so that the run adds one "_" only. "Fees: 5 A
  // (2026)" becomes "Fees_5_A_2026_" here and loses its last "_" below.
  bool inRun = false;
  for (const QChar c : t) {
    if (fileSafe(c)) {
      out += c;
      inRun = false;
    } else if (!inRun) {
      out += u'_';
      inRun = true;
    }
  }
  // Underscores typed at either end of the title are stripped too, not just the replaced ones.
  qsizetype first = 0, last = out.size();
  while (first < last && out[first] == u'_') ++first;
  while (last > first && out[last - 1] == u'_') --last;
  out = out.mid(first, last - first);
  return out.isEmpty() ? u"report"_s : out;
}

QString catalogCell(const Json &value) {
  if (value.is_null()) return {};
  // Only floating-point JSON numbers are rewritten: 12.0 gives "12", while 12.5 and the string
  // "12.0" go on to textOf. A whole value for which wholeNumber gives nothing also falls through.
  if (value.is_number_float()) {
    const double v = value.get<double>();
    if (std::isfinite(v) && v == std::trunc(v))
      if (const std::optional<qint64> whole = wholeNumber(v)) return QString::number(*whole);
  }
  // the service's own words, codes and days, as it wrote them
  return textOf(value);
}

QString shownDate(const QString &timestamp) { return isoDayText(timestamp); }

bool removesSchedule(const Json &schedule, const std::optional<QString> &role, const QString &userId) {
  if (actsAsPrincipal(role)) return true;
  // An empty user id matches no schedule, even one without a creator. The schedule must be a JSON
  // object here, since value() throws on other kinds.
  return !userId.isEmpty() && textOf(schedule.value("created_by", Json())) == userId;
}

QString scheduleLine(const Json &schedule) {
  const QString next = shownDate(memberText(schedule, "next_run_at"));
  // A schedule without a next run still shows "next —", whereas the last run is left out entirely
  // until it has a time.
  QStringList parts{memberText(schedule, "report_key"), memberText(schedule, "frequency"),
                    u"next "_s + (next.isEmpty() ? u"—"_s : next)};
  if (schedule.is_object() && schedule.contains("last_run_at") && !schedule["last_run_at"].is_null())
    parts << u"last "_s + shownDate(memberText(schedule, "last_run_at")) + u" "_s + memberText(schedule, "last_status");
  parts << memberText(schedule, "status");
  QStringList shown;
  // Trimming removes the space left after the last run's day when there is no status, and empty
  // parts go so that no separator stands alone.
  for (const QString &p : parts)
    if (!p.trimmed().isEmpty()) shown << p.trimmed();
  return shown.join(u" · "_s);
}

QString auditBadge(const QString &action) {
  QString out = action;
  const qsizetype at = out.indexOf(u"report."_s);
  // 7 is the length of "report.". The match may stand anywhere, so "school_report.run" becomes
  // "school_run".
  if (at >= 0) out.remove(at, 7);
  return out;
}

QStringList recipientsOf(const QString &text) {
  QStringList out;
  // "a, , b" gives a and b; duplicates are kept.
  for (const QString &part : text.split(u','))
    if (const QString a = csvTrimmed(part); !a.isEmpty()) out << a;
  return out;
}

QString frequencyLabel(const QString &value) { return value.isEmpty() ? value : value.left(1).toUpper() + value.mid(1); }

} // namespace kavrel::reports
