#pragma once
// What the dataset screen shows of its loaded rows: the rows that pass the facets, the school
// and the search; the facet values; the search hint; the tick-all box; and the texts of the
// value cell (whole rupees, day-month-year dates in the school's zone, status tones).
#include "core/records/dataset_config.h"
#include "core/values/kv.h"

#include <QSet>
#include <chrono>
#include <map>

namespace kavrel {

// The client-side narrowing of the loaded rows, in server order.
struct DatasetNarrowing {
  std::map<QString, QString> facets; // facet path -> chosen trimmed text
  QString schoolId;                  // empty: every school
  QString search;
};
std::vector<Json> datasetVisible(const std::vector<Json> &rows, const DatasetNarrowing &narrowing);

// A row's id as text; "null" for a row without one.
QString datasetRowId(const Json &row);

// The distinct trimmed non-empty texts at `path`, sorted by character code.
QStringList datasetFacetValues(const std::vector<Json> &rows, const QString &path);

// The search field's hint for the title, the loaded rows and the announced total.
QString datasetSearchHint(const QString &title, qsizetype loaded, qsizetype total);

// The tick-all box over the visible rows and the ticked ids.
enum class TickAll { clear, partial, all };
TickAll datasetTickAll(const std::vector<Json> &visible, const QSet<QString> &ticked);

// A number text rounded to a whole number (halves away from zero) with "," every three digits;
// any other text, and a number that is not finite, unchanged.
QString datasetThousands(const QString &text);

// "5 Mar 2024" from an ISO date or date-time. A moment with a zone or offset is shown on the
// school's calendar (`schoolOffset` east of UTC), so an evening in UTC is the next Indian day;
// a text that does not parse comes back unchanged.
QString datasetDate(const QString &text, std::chrono::seconds schoolOffset = std::chrono::seconds{19800});

// A row's muted line on its card: the text of each subtitle field as the record holds it
// ("2024-03-05", "class_work"), the empty ones left out.
QStringList datasetSubtitleTexts(const DatasetConfig &config, const Json &row);

// The pill colours of a status text.
KvTone datasetStatusTone(const QString &status);
// true, or a text that reads "true" in any case.
bool datasetYes(const Json &value);

// The name a stored file is saved under: letters, digits, space, "_" and "-" kept from `name`
// ("document" when nothing is left), then "." and the extension of `mime`.
QString datasetInlineFileName(const QString &name, const QString &mime);
// The MIME type of a data URL ("application/octet-stream" when it names none).
QString dataUrlMime(const QString &url);

} // namespace kavrel
