#pragma once
// Academic lists: small editable lists of the school's masters (sessions, classes, sections,
// subjects, houses, routes), each one configuration shown by the generic academic list screen.
#include "core/net/api_client.h"
#include "core/values/json.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kavrel {

enum class OptionSource { none, academicYears, classes, sections, staff, classYears };

struct AcademicField {
  QString key;
  QString label;
  std::optional<int> min;
  std::optional<int> max;
  QString type = u"text"_s; // text, textarea, number, date, checkbox, select, hidden
  QStringList options;
  OptionSource source = OptionSource::none;
  bool required = false;
  QString hint;
  Json initial;
};

struct AcademicColumn {
  QString key;
  QString label;
};

struct AcademicScope {
  QString key;
  QString label;
  OptionSource source = OptionSource::none;
};

struct AcademicToolContext {
  ApiClient &client;
  std::vector<Json> rows;
  // (title, explanatory text, hint) -> the typed text, or nothing when cancelled.
  std::function<QCoro::Task<std::optional<QString>>(QString, QString, QString)> askText;
  // (file name, header, rows) -> the shared CSV export.
  std::function<QCoro::Task<void>(QString, QStringList, QList<QStringList>)> saveCsv;
};

struct AcademicTool {
  QString label;
  std::function<QCoro::Task<std::optional<QString>>(AcademicToolContext &)> run;
};

using AcademicErrors = QMap<QString, QString>; // field key -> sentence
using AcademicFigures = QList<QPair<QString, QString>>;

struct AcademicListConfig {
  std::function<AcademicErrors(const Json &values)> check;
  QSet<QString> omitKeys;
  std::function<Json(const Json &body)> prepare;
  // Set: a new row is POSTed directly and this runs with the created record and the form values.
  std::function<QCoro::Task<std::optional<QString>>(ApiClient &, Json created, Json values)> afterCreate;
  std::function<QCoro::Task<std::vector<Json>>(ApiClient &, std::vector<Json> rows)> enrich;
  std::function<QCoro::Task<AcademicFigures>(ApiClient &, std::vector<Json> rows)> kpis;
  QList<AcademicTool> tools;
  QList<AcademicScope> scopes;
  std::function<AcademicListConfig(const Json &row)> childList;
  QString childLabel;
  QString href;
  QString title;
  QString subtitle;
  QString addLabel;
  QString listPath;
  QString writePath;
  QList<AcademicField> fields;
  QList<AcademicColumn> columns;
  QString note;
};

// The five lists keyed by module address.
const std::map<QString, AcademicListConfig> &academicLists();
const AcademicListConfig *academicListFor(const QString &href);

// The sections list inside one class row.
AcademicListConfig sectionsOfClass(const Json &classRow);

Json prepareClassBody(const Json &body);
Json prepareSubjectBody(const Json &body);
Json prepareSectionBody(const Json &body);
AcademicErrors checkSessionDates(const Json &values);
AcademicErrors checkSubjectMarks(const Json &values);

QCoro::Task<std::vector<Json>> withSectionNames(ApiClient &client, std::vector<Json> classes);
QCoro::Task<std::vector<Json>> withSectionDetails(ApiClient &client, std::vector<Json> sections);
QCoro::Task<std::optional<QString>> createTypedSections(ApiClient &client, Json created, Json values);
QCoro::Task<AcademicFigures> academicsKpis(ApiClient &client, std::vector<Json> classes);

namespace academic_lists {
// Every page of a list: "limit=100&offset=" 0, 100, … to the end (the paging record, or a short page).
QCoro::Task<std::vector<Json>> all(ApiClient &client, QString path);
// The same, read from the server past the GET cache.
QCoro::Task<std::vector<Json>> allFresh(ApiClient &client, QString path);
// The member as text; missing or null gives the empty text.
QString memberText(const Json &row, const char *key);
} // namespace academic_lists

} // namespace kavrel
