/*
 * Holds the logic behind a dataset list: narrowing loaded rows, offering filter values, tracking
 * ticks and turning raw values into display text. The functions keep no state between calls apart
 * from constant patterns and word lists, and they work only on the rows they are given. Ticking
 * relies on datasetRowId(), and filter values come from the same trimmed reading that
 * datasetVisible() compares against.
 */
#include "core/records/dataset_view.h"

#include "core/values/month_names.h"
#include "core/values/stat.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kavrel {

namespace {

// A null field reads as an empty string, the same as a blank one.
QString trimmedAt(const Json &row, const QString &path) {
  const Json v = readField(row, path);
  return v.is_null() ? QString() : textOf(v).trimmed();
}

// Joins the values, not the keys, so a search never matches a field name. A row that is not an
// object gives an empty text and fails any non-blank search.
QString searchable(const Json &row) {
  QStringList parts;
  if (row.is_object())
    for (const auto &[key, value] : row.items()) parts << textOf(value);
  return parts.join(u' ').toLower();
}

} // namespace

// A missing or null id becomes the text "null", never an empty string.
QString datasetRowId(const Json &row) {
  const Json id = row.is_object() ? row.value("id", Json()) : Json();
  return id.is_null() ? u"null"_s : textOf(id);
}

// Every condition must hold: all facets, then the school, then the search. Facets match exactly
// and by case, while the search ignores case and matches anywhere. Input order is kept, and a
// blank search filters nothing.
std::vector<Json> datasetVisible(const std::vector<Json> &rows, const DatasetNarrowing &n) {
  const QString needle = n.search.trimmed().toLower();
  std::vector<Json> out;
  for (const Json &row : rows) {
    bool keep = true;
    for (const auto &[path, value] : n.facets)
      if (trimmedAt(row, path) != value) {
        keep = false;
        break;
      }
    if (keep && !n.schoolId.isEmpty()) {
      const Json school = row.is_object() ? row.value("school_id", Json()) : Json();
      keep = !school.is_null() && textOf(school) == n.schoolId;
    }
    if (keep && !needle.isEmpty()) keep = searchable(row).contains(needle);
    if (keep) out.push_back(row);
  }
  return out;
}

// Gives distinct non-blank values: "b", " A", "a", "b" becomes "A", "a", "b".
QStringList datasetFacetValues(const std::vector<Json> &rows, const QString &path) {
  QStringList out;
  for (const Json &row : rows) {
    const QString t = trimmedAt(row, path);
    if (!t.isEmpty() && !out.contains(t)) out << t;
  }
  // by character code, so upper case sorts before lower case
  std::stable_sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
  return out;
}

// With title "Students", 0 loaded gives "Search students", 40 of 120 gives "Search 40 of 120…",
// and 40 of 40 gives "Search 40…".
QString datasetSearchHint(const QString &title, qsizetype loaded, qsizetype total) {
  if (loaded == 0) return u"Search "_s + title.toLower();
  if (loaded < total) return u"Search "_s + QString::number(loaded) + u" of "_s + QString::number(total) + u"…"_s;
  return u"Search "_s + QString::number(loaded) + u"…"_s;
}

// Counts only visible rows, so ticks on filtered-out rows have no effect. An empty view is clear,
// not all.
TickAll datasetTickAll(const std::vector<Json> &visible, const QSet<QString> &ticked) {
  qsizetype hit = 0;
  for (const Json &row : visible)
    if (ticked.contains(datasetRowId(row))) ++hit;
  if (!visible.empty() && hit == qsizetype(visible.size())) return TickAll::all;
  return hit > 0 ? TickAll::partial : TickAll::clear;
}

// Text that is not a plain decimal, such as "1,200" or "1e5", is returned unchanged, as is a
// number too large for a double.
QString datasetThousands(const QString &text) {
  static const QRegularExpression number(u"^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"_s);
  if (!number.match(text).hasMatch()) return text;
  const double v = text.trimmed().toDouble();
  if (!std::isfinite(v)) return text;
  return stat_format::thousands(roundHalfAway(v));
}

// A date alone, or a time without a zone, keeps its written day. With a zone, the school's day
// counts: 2025-01-31T20:00:00Z at an offset of 19800 seconds becomes 01:30 on 1 February.
QString datasetDate(const QString &text, std::chrono::seconds schoolOffset) {
  static const QRegularExpression zoned(u"(Z|[+-]\\d{2}:?\\d{2})$"_s);
  const QString t = text.trimmed();
  if (const std::optional<QDate> d = parseIsoDate(t)) return dayMonthYear(*d, false);
  const std::optional<QDateTime> at = parseIsoDateTime(t);
  if (!at) return text;
  if (!zoned.match(t).hasMatch()) return dayMonthYear(at->date(), false);
  const QDateTime school = at->toUTC().addSecs(schoolOffset.count());
  return dayMonthYear(school.date(), false);
}

QStringList datasetSubtitleTexts(const DatasetConfig &config, const Json &row) {
  QStringList out;
  for (const QString &path : config.subtitleFields) {
    const Json value = readField(row, path);
    if (value.is_null()) continue;
    // the card's grey line keeps each text as the record holds it; the detail writes it by kind
    if (const QString text = textOf(value).trimmed(); !text.isEmpty()) out << text;
  }
  return out;
}

// Matches the whole word regardless of case, so "due" is a warning while "overdue" is danger.
// Unlisted words are neutral.
KvTone datasetStatusTone(const QString &status) {
  static const QStringList ok{u"active"_s, u"approved"_s, u"issued"_s, u"paid"_s, u"completed"_s,
                              u"published"_s, u"returned"_s, u"enrolled"_s};
  static const QStringList warn{u"pending"_s, u"draft"_s, u"requested"_s, u"processing"_s,
                                u"partial"_s, u"due"_s, u"applied"_s};
  static const QStringList danger{u"rejected"_s, u"cancelled"_s, u"overdue"_s, u"inactive"_s,
                                  u"failed"_s, u"disabled"_s, u"closed"_s};
  const QString s = status.toLower();
  if (ok.contains(s)) return KvTone::ok;
  if (warn.contains(s)) return KvTone::warn;
  if (danger.contains(s)) return KvTone::danger;
  return KvTone::neutral;
}

// Accepts a real boolean or the text "true" in any case; the text "yes" counts as false.
bool datasetYes(const Json &value) {
  if (value.is_boolean()) return value.get<bool>();
  return !value.is_null() && textOf(value).toLower() == u"true"_s;
}

QString dataUrlMime(const QString &url) {
  if (!url.startsWith(u"data:"_s)) return u"application/octet-stream"_s;
  qsizetype end = url.indexOf(u';');
  const qsizetype comma = url.indexOf(u',');
  // The type ends at whichever comes first, semicolon or comma, since a semicolon after the comma
  // belongs to the payload. "data:image/png;base64,AA" ends at 14 and gives the 9 characters
  // "image/png"; "data:,x" gives nothing and falls back.
  if (end < 0 || (comma >= 0 && comma < end)) end = comma;
  const QString mime = end < 0 ? QString() : url.mid(5, end - 5);
  return mime.isEmpty() ? u"application/octet-stream"_s : mime;
}

// Dots are stripped too, so "Report 1.pdf" with a PDF type becomes "Report 1pdf.pdf". A name with
// no characters left becomes "document", and an unlisted type gets "bin".
QString datasetInlineFileName(const QString &name, const QString &mime) {
  static const QRegularExpression others(u"[^A-Za-z0-9 _\\-]"_s);
  QString stem = name.isEmpty() ? u"document"_s : name;
  stem.remove(others);
  stem = stem.trimmed();
  if (stem.isEmpty()) stem = u"document"_s;
  const QString ext = mime == u"application/pdf"_s    ? u"pdf"_s
                      : mime == u"image/jpeg"_s       ? u"jpg"_s
                      : mime == u"image/png"_s        ? u"png"_s
                      : mime == u"application/msword"_s ? u"doc"_s
                                                      : u"bin"_s;
  return stem + u'.' + ext;
}

} // namespace kavrel
