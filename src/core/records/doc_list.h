#pragma once
// Document-list consoles: screens over lists kept inside the school's settings documents.
#include "core/values/json.h"
#include "core/records/setting_paths.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kavrel {

using DocRows = std::vector<Json>;

// One field of a tab's add and edit form (the record-module field model).
struct DocField {
  QString key; // may be a ">"-path into the row
  QString label;
  QString type = u"text"_s; // text, textarea, number, select, multiselect, checkbox, time
  QStringList options;
  QString source;
  bool required = false;
  std::optional<Json> initial;
  QString hint;
  std::optional<double> min;
  std::optional<double> max;
};

struct DocColumn {
  QString key;
  QString label;
};

struct DocListFilter {
  QString label;
  QString key;
  QStringList options;
  std::optional<QString> allLabel;
  std::function<bool(const Json &row, const QString &choice)> match;
  bool chips = false;
};

struct DocItemAction {
  QString label;
  QString icon;
  QString run; // the name of the screen-side action the button starts
};

// (document) -> changed document; a tool hands one with its message to the write operation.
using DocChange = std::function<Json(const Json &document)>;

struct DocTool {
  QString label;
  QString icon;
  QString run; // the name of the tool operation (fee and certificate tools live with their areas)
};

struct DocCsvExport {
  QString fileName;
  QStringList header;
  std::function<QStringList(const Json &row)> row;
};

struct DocCsvImport {
  QString title;
  QString columns;
  QString sample;
  QString note;
  std::function<DocRows(const QString &text, const DocRows &rows)> parse;
  std::function<bool(const QString &line)> isHeader;
};

struct DocKpi {
  QString label;
  QString value;
  QString note;
};

struct DocBar {
  QString label;
  qint64 count = 0;
  std::optional<std::uint32_t> color;
};

using DocFigure = std::pair<QString, std::function<QString(const DocRows &rows, const Json &document)>>;

struct DocListTab {
  QStringList searchKeys;
  QString searchHint = u"Search"_s;
  std::optional<QString> toggleKey;
  std::vector<DocListFilter> filters;
  std::optional<DocCsvExport> csvExport;
  std::optional<DocCsvImport> csvImport;
  int pageSize = 0;
  std::vector<DocFigure> figures;
  std::vector<DocItemAction> itemActions;
  std::optional<QString> uniqueKey;
  std::optional<QString> idPrefix;
  std::optional<QString> path;
  QString idKey = u"id"_s;
  std::function<Json(const Json &row)> prepare;
  bool fixed = false;
  DocRows seed;
  QString title;
  QString listPath;
  std::vector<DocField> fields;
  std::vector<DocColumn> columns;
  QString titleKey;
  Json defaults = Json::object();
  QString addLabel;
};

struct DocListConsole {
  std::function<std::vector<DocKpi>(const std::vector<DocRows> &tabs)> kpis;
  std::function<std::vector<DocBar>(const std::vector<DocRows> &tabs)> bars;
  QString barsTitle;
  std::vector<DocTool> tools;
  QString href;
  QString title;
  QString subtitle;
  std::optional<QString> settingsHref;
  QString settingsLabel = u"Settings"_s;
  QString path;
  std::vector<DocListTab> tabs;

  QString pathOf(const DocListTab &tab) const { return tab.path ? *tab.path : path; }
};

// The document inside a settings reply; anything malformed reads as {}.
Json settingsDocumentOf(const Json &reply);

Json withDocList(const Json &document, const QString &listPath, const DocRows &rows);
DocRows docListItems(const Json &document, const QString &listPath, const DocRows &seed);
bool docListIsSeeded(const Json &document, const QString &listPath, const DocRows &seed);
qint64 nextDocListId(const DocRows &rows);
Json docListAdd(const Json &document, const DocListTab &tab, const Json &values);
Json docListUpdate(const Json &document, const DocListTab &tab, const Json &id, const Json &values);
Json docListDelete(const Json &document, const DocListTab &tab, const Json &id);
Json docListFormValues(const Json &row, const std::vector<DocField> &fields);

// The sentence of a clash of a new or edited row's unique value with another row, or nothing.
std::optional<QString> docListClash(const DocListTab &tab, const DocRows &rows, const Json &values,
                                    const std::optional<Json> &editedId = std::nullopt);
QString docListSeededNote(const DocListTab &tab);

bool activeMatch(const Json &row, const QString &choice);
std::vector<DocListFilter> docListFilters(const DocListTab &tab, const DocRows &rows);
QString docFilterInitial(const DocListFilter &filter);
QStringList docFilterOptions(const DocListFilter &filter, const DocRows &rows);
// `picks` maps a filter's position to its choice.
DocRows docListFiltered(const DocListTab &tab, const DocRows &rows, const QString &search,
                        const std::map<int, QString> &picks, const std::vector<DocListFilter> &filters);

// How the list shows a value: "—" for none or empty, "Yes"/"No", list items joined with ", ".
QString docShownValue(const std::optional<Json> &value);

} // namespace kavrel
