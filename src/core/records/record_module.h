#pragma once
// The record module catalogue: lists of one kind of record in the generic record store
// ("/api/erp/records/<kind>"), each described by one configuration and the hooks it names.
#include "core/finance/kpi_tile.h"
#include "core/forms/form_problem.h"
#include "core/values/json.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {

class KavrelApi;

struct RecordField {
  std::optional<int> min;
  std::optional<int> max;
  QString imageKey;
  std::optional<Json> legacyValue;
  Json optionLabels = Json::object(); // stored value -> shown text
  QString key;
  QString label;
  QString type = u"text"_s; // text, textarea, number, select, multiselect, checkbox, date, time,
                            // today, now, image, imageFile
  QStringList options;
  QString source;
  bool required = false;
  std::optional<Json> initial;
  QString hint;
};

struct RecordColumn {
  QString key;
  QString label;
};

// Tools, row actions and editors open dialogs or print: the screen layer runs them by name.
struct RecordTool {
  QString label;
  QString icon;
  QString callback;
};
using RecordRowAction = RecordTool;

struct RecordQuickAction {
  QString label;
  std::function<Json(const Json &storedData)> change;
};

using RecordRows = std::vector<Json>; // {id, data, …} as listed
using RecordValidate = std::function<QCoro::Task<std::optional<QString>>(
    KavrelApi &, Json values, RecordRows rows, std::optional<Json> editing)>;
using RecordValues = std::function<QCoro::Task<Json>(KavrelApi &, RecordRows rows)>; // row id -> values
using RecordDeleteGuard = std::function<QCoro::Task<std::optional<QString>>(KavrelApi &, Json storedData)>;
using RecordExtraFields = std::function<QCoro::Task<std::vector<RecordField>>(KavrelApi &)>;
// Throws FormProblem to refuse an edit.
using RecordPrepare =
    std::function<std::optional<Json>(const Json &values, const RecordRows &rows, const std::optional<Json> &stored)>;
// Throws FormProblem to refuse the add.
using RecordBeforeAdd = std::function<QCoro::Task<Json>(KavrelApi &, Json values, RecordRows rows)>;

struct RecordModuleConfig {
  QString editor; // the screen layer's own editor, by name; empty for the form sheet
  std::vector<RecordTool> tools;
  RecordValidate validate;
  RecordValues enrich;
  RecordDeleteGuard deleteGuard;
  std::optional<Json> disableWith;
  std::vector<RecordRowAction> rowActions;
  RecordExtraFields extraFields;
  bool deletable = true;
  RecordValues derive;
  std::function<bool(const Json &data)> rowFilter;
  std::optional<RecordQuickAction> quickAction;
  QStringList filterFields;
  std::vector<finance::KpiTile> kpis; // over the listed rows' shown data
  RecordPrepare prepare;
  RecordBeforeAdd beforeAdd;
  QString href;
  QString kind;
  QString title;
  QString subtitle;
  QString addLabel;
  std::vector<RecordField> fields;
  std::vector<RecordColumn> columns;
  bool editable = true;

  std::vector<RecordColumn> shownColumns() const;
  const RecordField *fieldOf(const QString &key) const;
  // "/api/erp/records/<kind>?limit=100", also the screen store's key.
  QString listPath() const;
  QString recordPath() const; // "/api/erp/records/<kind>"
};

// The 34 school-operations modules and the 28 managed ones, in table order.
const std::vector<RecordModuleConfig> &kRecordModules();
const std::vector<RecordModuleConfig> &kManagedRecordModules();
// The exact href in either table, with its override applied (built anew each call).
std::optional<RecordModuleConfig> recordModuleFor(const QString &href);

Json foldExtraValues(const Json &values);
Json unfoldExtraValues(const Json &data);
// Rupees rounded to a whole, grouped the Indian way: 1234567 -> "₹12,34,567".
QString inr(double amount);

// A row's stored data ({} when it has no object `data`) and shown data (stored, then derived,
// then enriched values; later win).
Json storedDataOf(const Json &row);
Json shownDataOf(const Json &row, const Json &derived, const Json &enriched);

// What a save comes to: the body values to send, or the sentence that stops it.
struct RecordSave {
  std::optional<Json> values;
  QString problem;
  bool sent() const { return values.has_value(); }
};
// The hooks of an add, in the screen's order: fold (with extra fields), validate, prepare,
// beforeAdd. The values go to the Outbox as {"data": values}.
QCoro::Task<RecordSave> recordAddValues(RecordModuleConfig config, KavrelApi &api, Json values,
                                        RecordRows rows);
// An edit: the stored data overlaid with the submitted values (folded), validate, prepare.
// A prepare refusal comes back as "Could not save: " and its sentence.
QCoro::Task<RecordSave> recordEditValues(RecordModuleConfig config, KavrelApi &api, Json values,
                                         RecordRows rows, Json row);
// The PATCH body values of a quick action and of "Disable instead".
Json quickActionValues(const RecordQuickAction &action, const Json &row);
Json disabledValues(const RecordModuleConfig &config, const Json &row);

} // namespace kavrel
