/*
 * Turns raw year, term and holiday rows into display structs, filters and exports them, and builds
 * the JSON bodies for changes to them. ayBuildYears() joins terms to years by id, and its result
 * feeds ayFilterYears() and ayCalendarRows(), whose rows ayCsv() writes out. Dates are read
 * through ayParseDay(), so the same texts count as dates in display, checks and bodies. The
 * functions keep no data between calls, and the current time is passed in by the caller.
 */
#include "features/setup/academic_year_logic.h"
#include "core/values/month_names.h"
#include "core/values/export_text.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kavrel::setup {

namespace {

// A row's data object; anything but an object reads as empty.
Json dataOf(const Json &row) {
  if (!row.is_object()) return Json::object();
  auto it = row.find("data");
  if (it == row.end() || !it->is_object()) return Json::object();
  return *it;
}

// An id that is a number comes back as text, so ids can be compared and used as map keys whatever
// their JSON type.
QString idOf(const Json &row) {
  if (!row.is_object()) return {};
  auto it = row.find("id");
  return it == row.end() || it->is_null() ? QString() : textOf(*it);
}

// The text form of a value; missing or null give "".
QString valueText(const Json &map, const char *key) {
  if (!map.is_object()) return {};
  auto it = map.find(key);
  return it == map.end() || it->is_null() ? QString() : textOf(*it);
}

QString trimmedValue(const Json &values, const char *key) { return valueText(values, key).trimmed(); }

} // namespace

QString AyTerm::s(const char *key) const { return valueText(data, key); }
// Goes through ayNumber(), so a stored "26" counts the same as 26, and a missing member gives 0.
double AyTerm::weeks() const { return data.contains("weeks") ? ayNumber(data["weeks"]) : 0; }
double AyTerm::days() const { return data.contains("days") ? ayNumber(data["days"]) : 0; }
QString AyHoliday::name() const { return valueText(data, "name"); }
QString AyHoliday::type() const { return valueText(data, "type"); }
QString AyHoliday::date() const { return valueText(data, "date"); }

QString ayText(const Json &row, const char *key) {
  if (!row.is_object()) return {};
  auto it = row.find(key);
  // a date member that is not text holds no date
  return it == row.end() || !it->is_string() ? QString() : qs(it->get<std::string>());
}

// Only the first ten characters count, so "2027-06-01T08:00:00Z" is 1 June 2027. Overflow is
// carried on: "2027-02-30" becomes 1 February plus 29 days, which is 2 March 2027.
std::optional<QDate> ayParseDay(const QString &text) {
  static const QRegularExpression head(u"^(\\d{4})-(\\d{2})-(\\d{2})"_s);
  if (text.size() < 10) return std::nullopt;
  const auto m = head.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
  // out-of-range months and days carry over, as whole-date arithmetic does
  const QDate day = QDate(y, 1, 1).addMonths(mo - 1).addDays(d - 1);
  // QDate has no year 0, so a text such as "0000-01-01" ends here.
  if (!day.isValid()) return std::nullopt;
  return day;
}

// Text that is not a date is shown as it stands instead of being dropped.
QString ayFmtDate(const QString &text) {
  if (text.isEmpty()) return {};
  const auto day = ayParseDay(text);
  if (!day) return text;
  return dayMonthYear(*day, false);
}

// Normalises as well as checks: a time part is cut off and a carried date is written out as the
// real day, so "2027-02-30" gives "2027-03-02".
std::optional<QString> ayIsoOrNull(const QString &text) {
  const auto day = ayParseDay(text);
  if (!day) return std::nullopt;
  return QString::number(day->year()).rightJustified(4, u'0') + u'-' + QString::number(day->month()).rightJustified(2, u'0') +
         u'-' + QString::number(day->day()).rightJustified(2, u'0');
}

double ayNumber(const Json &value) {
  if (value.is_number()) return value.get<double>();
  const QString text = value.is_null() ? QString() : textOf(value).trimmed();
  // The whole text must be a number, so "26 weeks" gives 0 and not 26.
  static const QRegularExpression plain(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"_s);
  if (!plain.match(text).hasMatch()) return 0;
  return readNumber(text).value_or(0);
}

QString ayNumberText(double v) {
  // Below 1e15 a double holds whole numbers exactly and fits qint64. Larger values, infinity and
  // NaN take the general format instead.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
  return QString::number(v, 'g', 15);
}

// Both keys are compared as text. Timestamps therefore sort by time only when they share one
// format, and on a tie id "9" comes before "10". Rows without created_at go last.
std::vector<Json> ayNewestFirst(const std::vector<Json> &rows) {
  std::vector<Json> out = rows;
  std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) {
    const QString ca = valueText(a, "created_at"), cb = valueText(b, "created_at");
    if (ca != cb) return ca > cb;
    return idOf(a) > idOf(b);
  });
  return out;
}

std::vector<AyTerm> ayTerms(const std::vector<Json> &rows) {
  std::vector<AyTerm> out;
  for (const Json &row : ayNewestFirst(rows)) out.push_back({idOf(row), dataOf(row)});
  return out;
}

// A true is_current wins over the dates. Otherwise only the end date decides, so a year without a
// readable one is Upcoming.
QString ayYearStatus(const Json &row, const QDateTime &now) {
  if (row.is_object()) {
    auto flag = row.find("is_current");
    if (flag != row.end() && flag->is_boolean() && flag->get<bool>()) return u"Current"_s;
  }
  if (const auto end = ayParseDay(ayText(row, "end_date"))) {
    if (QDateTime(*end, QTime(0, 0), Qt::UTC) < now.toUTC()) return u"Past"_s;
  }
  return u"Upcoming"_s;
}

// With one date missing the other stands alone, without a dash.
QString ayRange(const QString &start, const QString &end) {
  QStringList parts;
  for (const QString &t : {ayFmtDate(start), ayFmtDate(end)})
    if (!t.isEmpty()) parts << t;
  return parts.join(u" – "_s);
}

// An estimate, taking five sevenths of the days between the dates. From 2027-06-01 to 2028-03-31
// is 304 days, and 304 * 5 / 7 = 217.1 gives 217. An unreadable date or a reversed range gives 0.
int ayWorkingDays(const QString &start, const QString &end) {
  const auto s = ayParseDay(start), e = ayParseDay(end);
  if (!s || !e) return 0;
  const double v = std::round(double(s->daysTo(*e)) * 5.0 / 7.0);
  return v < 0 ? 0 : int(v);
}

std::vector<AyYear> ayBuildYears(const std::vector<Json> &yearRows, const std::vector<Json> &termRows,
                                 const QDateTime &now) {
  QHash<QString, std::vector<AyTerm>> byYear;
  // ayTerms() has already sorted the rows, so each group comes out newest first. A term whose
  // yearId matches no year does not appear in the result.
  for (const AyTerm &t : ayTerms(termRows)) byYear[t.s("yearId")].push_back(t);
  std::vector<AyYear> out;
  for (const Json &row : yearRows) {
    AyYear y;
    y.id = idOf(row);
    y.label = valueText(row, "name");
    y.status = ayYearStatus(row, now);
    const QString start = ayText(row, "start_date"), end = ayText(row, "end_date");
    y.range = ayRange(start, end);
    y.workingDays = ayWorkingDays(start, end);
    y.terms = byYear.value(y.id);
    // The raw row is kept because range is display text; the edit form needs the original dates.
    y.row = row.is_object() ? row : Json::object();
    out.push_back(std::move(y));
  }
  return out;
}

// All three filters must pass. The period is matched on status and not on dates, so "This Year"
// together with status "Past" finds nothing. A match on a term name keeps the year with all its
// terms.
std::vector<AyYear> ayFilterYears(const std::vector<AyYear> &years, const QString &period, const QString &query,
                                  const QString &status) {
  const QString q = query.trimmed().toLower();
  std::vector<AyYear> out;
  for (const AyYear &y : years) {
    if (status != u"all"_s && status != y.status) continue;
    if (period == u"This Year"_s && y.status != u"Current"_s) continue;
    if (period == u"Last Year"_s && y.status != u"Past"_s) continue;
    bool found = q.isEmpty() || y.label.toLower().contains(q);
    for (const AyTerm &t : y.terms)
      if (!found && t.name().toLower().contains(q)) found = true;
    if (found) out.push_back(y);
  }
  return out;
}

// Dates are optional: the order is checked only when both can be read.
std::optional<QString> ayValidateYear(const QString &label, const QString &start, const QString &end) {
  if (label.trimmed().isEmpty()) return u"Year label is required (e.g. 2027 – 2028)."_s;
  const auto s = ayParseDay(start), e = ayParseDay(end);
  if (s && e && *e < *s) return u"The end date must be after the start date."_s;
  return std::nullopt;
}

Json ayYearCreateBody(const QString &label, const QString &start, const QString &end) {
  Json body = Json::object();
  body["name"] = ss(label.trimmed());
  if (const auto s = ayIsoOrNull(start)) body["start_date"] = ss(*s);
  if (const auto e = ayIsoOrNull(end)) body["end_date"] = ss(*e);
  body["is_current"] = false;
  return body;
}

// Blank or unreadable values are left out of the body, not sent as empty text.
Json ayYearUpdateBody(const Json &values) {
  Json body = Json::object();
  const QString label = trimmedValue(values, "label");
  if (!label.isEmpty()) body["name"] = ss(label);
  if (const auto s = ayIsoOrNull(valueText(values, "start_date"))) body["start_date"] = ss(*s);
  if (const auto e = ayIsoOrNull(valueText(values, "end_date"))) body["end_date"] = ss(*e);
  if (valueText(values, "status") == u"Current"_s) body["is_current"] = true;
  return body;
}

Json ayDuplicateYearBody(const QString &label) {
  Json body = Json::object();
  body["name"] = ss(label + u" (Copy)"_s);
  body["is_current"] = false;
  return body;
}

// The dates are kept only as the formatted range text, and both are needed for it; with one
// missing the placeholder is stored.
Json ayNewTerm(const QString &yearId, const QString &name, const QString &start, const QString &end) {
  Json d = Json::object();
  d["yearId"] = ss(yearId);
  d["name"] = ss(name.trimmed());
  d["status"] = "Upcoming";
  const auto s = ayIsoOrNull(start), e = ayIsoOrNull(end);
  d["range"] = s && e ? ss(ayFmtDate(*s) + u" – "_s + ayFmtDate(*e)) : std::string("Dates to be set");
  d["weeks"] = 26;
  d["days"] = 0;
  d["exams"] = "TBD";
  d["results"] = "TBD";
  d["promotion"] = "TBD";
  return d;
}

// Starts from the stored data so that members the form does not show, such as yearId, survive.
// Blank input is treated by group: name, status and range keep their old text, weeks and days
// become 0, and the last three become "TBD".
Json ayTermUpdate(const Json &current, const Json &values) {
  Json d = current.is_object() ? current : Json::object();
  for (const char *key : {"name", "status", "range"}) {
    const QString v = trimmedValue(values, key);
    if (!v.isEmpty()) d[key] = ss(v);
  }
  for (const char *key : {"weeks", "days"}) {
    auto it = values.is_object() ? values.find(key) : values.end();
    d[key] = values.is_object() && it != values.end() ? ayNumber(*it) : 0.0;
    // whole numbers stay whole on the wire
    const double v = d[key].get<double>();
    if (v == std::trunc(v) && std::fabs(v) < 1e15) d[key] = qint64(v);
  }
  for (const char *key : {"exams", "results", "promotion"}) {
    const QString v = trimmedValue(values, key);
    d[key] = v.isEmpty() ? std::string("TBD") : ss(v);
  }
  return d;
}

std::vector<AyHoliday> ayHolidays(const std::vector<Json> &rows) {
  std::vector<AyHoliday> out;
  for (const Json &row : ayNewestFirst(rows)) out.push_back({idOf(row), dataOf(row)});
  return out;
}

Json ayHolidayCreate(const Json &values) {
  Json d = Json::object();
  d["name"] = ss(trimmedValue(values, "name"));
  const QString type = trimmedValue(values, "type");
  d["type"] = ss(type.isEmpty() ? u"National Holiday"_s : type);
  d["date"] = ss(trimmedValue(values, "date"));
  return d;
}

// A blank input keeps the current value, so clearing a field in the form does not clear it in the
// data.
Json ayHolidayUpdate(const AyHoliday &holiday, const Json &values) {
  Json d = Json::object();
  const QString current[] = {holiday.name(), holiday.type(), holiday.date()};
  const char *keys[] = {"name", "type", "date"};
  for (int i = 0; i < 3; ++i) {
    const QString v = trimmedValue(values, keys[i]);
    d[keys[i]] = ss(v.isEmpty() ? current[i] : v);
  }
  return d;
}

// The entries come in a fixed order that callers may index by. A holiday of another type is
// counted in none of them.
std::vector<std::pair<QString, int>> ayHolidayCounts(const std::vector<AyHoliday> &holidays) {
  std::vector<std::pair<QString, int>> out{{u"National Holiday"_s, 0}, {u"School Holiday"_s, 0}, {u"Exam Break"_s, 0}};
  for (const AyHoliday &h : holidays)
    for (auto &[type, count] : out)
      if (h.type() == type) ++count;
  return out;
}

// Holidays come first, then three rows for each term, with event names such as "2027 – 2028 · Term
// 1 Exams".
std::vector<QStringList> ayCalendarRows(const std::vector<AyHoliday> &holidays, const std::vector<AyYear> &years) {
  std::vector<QStringList> rows;
  for (const AyHoliday &h : holidays) rows.push_back({h.name(), h.type(), h.date()});
  for (const AyYear &y : years)
    for (const AyTerm &t : y.terms) {
      const QString head = y.label + u" · "_s + t.name();
      rows.push_back({head + u" Exams"_s, u"Exam"_s, t.s("exams")});
      rows.push_back({head + u" Results"_s, u"Result"_s, t.s("results")});
      rows.push_back({head + u" Promotion"_s, u"Promotion"_s, t.s("promotion")});
    }
  return rows;
}

QString ayCsv(const std::vector<QStringList> &rows) {
  QStringList lines;
  lines << QStringList{quotedCell(u"Event"_s), quotedCell(u"Type"_s), quotedCell(u"Date"_s)}.join(u',');
  for (const QStringList &row : rows) {
    QStringList cells;
    for (const QString &c : row) cells << quotedCell(c);
    lines << cells.join(u',');
  }
  return lines.join(u'\n');
}

} // namespace kavrel::setup
