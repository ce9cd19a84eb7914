#pragma once
// The dataset catalogue: read-mostly backend lists shown through the one generic dataset screen,
// keyed by routing role and module address ("teacher/payslips") or by the address alone.
#include "core/values/json.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <utility>
#include <vector>

namespace kavrel {

class KavrelApi;

// One line of a record: a "."-path, its label (also the export header) and how it is shown:
// text, number, date, money, badge, bool, files or photo.
struct DatasetField {
  QString path;
  QString label;
  QString kind = u"text"_s;
};

using DatasetRowTest = std::function<bool(const Json &row)>;

struct DatasetKpi {
  QString label;
  DatasetRowTest test;                                         // empty: every row
  std::function<QString(const std::vector<Json> &rows)> value; // empty: the count
  QString icon;

  qsizetype count(const std::vector<Json> &rows) const;
  // The tile's text for the loaded rows ("…" is the screen's while pages are still loading).
  QString text(const std::vector<Json> &rows) const;
};

struct DatasetChoice {
  QString id;
  QString label;
};

struct QueryFilter {
  QString key;
  QString label;
  QString allLabel;
  std::function<QCoro::Task<std::vector<DatasetChoice>>(KavrelApi &)> choices;
};

// Tools and selection actions need the screen (dialogs, printing): the screen layer runs
// them by name with the visible or ticked rows.
struct ToolAction {
  QString label;
  QString icon;
  QString callback;
};
using SelectionAction = ToolAction;

struct DatasetRowAction {
  enum class Kind { Run, Screen, Open };
  QString label;
  Kind kind = Kind::Run;
  QString callback; // the callback's name, for the screen layer's screens and dialogs
  // Run actions built here: the sentence to show. Empty for actions the screen layer owns.
  std::function<QCoro::Task<QString>(KavrelApi &, Json row)> run;
  // Text the screen puts on the clipboard after a run ("Copy contact", "Copy join link").
  std::function<QString(const Json &row)> clipboard;
  bool showsResult = false;
  QString confirm;
  bool destructive = false;
  DatasetRowTest visibleWhen;

  bool visibleFor(const Json &row) const { return !visibleWhen || visibleWhen(row); }
};

struct DatasetConfig {
  QString key;  // role + href, or href alone
  QString href; // the module address
  QString path; // may hold "{child}" and "{childSection}"
  QString title;
  QString subtitle;
  QStringList titleFields;
  QStringList subtitleFields;
  std::optional<DatasetField> trailing;
  std::vector<DatasetField> fields;
  QString emptyTitle;
  QString emptyHint;
  QString createLabel;
  QString createForm;   // entity-form address
  QString createScreen; // screen-layer callback; wins over createForm
  QString editForm;
  std::function<Json(const Json &row)> editPrefill;
  std::vector<DatasetRowAction> rowActions;
  std::vector<DatasetKpi> kpis;
  std::vector<QueryFilter> queryFilters;
  std::vector<DatasetField> facets;
  std::vector<ToolAction> tools;
  std::vector<SelectionAction> selectionActions;
  bool allSchools = false;
  bool classFilter = false;
  bool perChild = false;

  bool canCreate() const { return !createScreen.isEmpty() || !createForm.isEmpty(); }
  // The initial values of the edit form: the prefill, else `_id` alone.
  Json editValues(const Json &row) const;
};

// Role + href first, then href alone; exact keys only.
const DatasetConfig *datasetFor(const QString &role, const QString &href);
// Every row, in table order.
const std::vector<DatasetConfig> &datasetCatalogue();

// Walks "."-separated keys through maps; null when a step is not a map or a key is missing.
Json readField(const Json &row, const QString &path);
// The trimmed texts of the paths in order; nulls and blanks left out.
QStringList readAll(const Json &row, const QStringList &paths);
QString datasetRecordName(const DatasetConfig &config, const Json &row);

struct DatasetTable {
  QStringList header;
  std::vector<QStringList> rows;
};
DatasetTable datasetTable(const DatasetConfig &config, const std::vector<Json> &rows);
QString exportValue(const Json &value, const QString &kind);
// The trimmed title, runs of other characters than letters, digits, "_", "." and "-" as "_",
// lower-cased, plus the extension (".csv", ".xls").
QString datasetFileName(const QString &title, const QString &extension);

// The list's request path: placeholders filled, "limit=100" unless already there, the chosen
// section and the chosen query filters in the order they were chosen.
struct DatasetQuery {
  QString childId;
  QString childSection;
  QString sectionId;
  std::vector<std::pair<QString, QString>> filters;
};
QString datasetListPath(const DatasetConfig &config, const DatasetQuery &query);
// A further page: the list path with "offset=" and the number of rows held.
QString datasetPagePath(const QString &listPath, qsizetype held);

// Figures and row tests named by the rows.
QString staffKpiTotal(const std::vector<Json> &rows);
QString staffKpiTeachers(const std::vector<Json> &rows);
QString staffKpiNonTeaching(const std::vector<Json> &rows);
QString staffKpiAdmins(const std::vector<Json> &rows);
QString staffKpiActive(const std::vector<Json> &rows);
bool studentRowActive(const Json &row);
bool studentRowBoy(const Json &row);
bool studentRowGirl(const Json &row);
bool certificateIssued(const Json &row);
bool certificatePending(const Json &row);
bool certificateRejected(const Json &row);
bool homeworkIsDraft(const Json &row);
bool homeworkIsPublished(const Json &row);

// Query-filter choices of the homework list: the sessions and the subjects as (id, name).
QCoro::Task<std::vector<DatasetChoice>> homeworkSessionChoices(KavrelApi &api);
QCoro::Task<std::vector<DatasetChoice>> homeworkSubjectChoices(KavrelApi &api);

} // namespace kavrel
