#pragma once
// The record module tables and the builders they are written with.
#include "core/records/record_module.h"

#include <map>

namespace kavrel::records {

std::vector<RecordModuleConfig> operationsModules(); // the 34 of kRecordModules
std::vector<RecordModuleConfig> financeModules();    // money, store and inventory (16)
std::vector<RecordModuleConfig> masterModules();     // transport, payroll, templates, notices, halls (12)
std::vector<RecordModuleConfig> consoleModules();    // the record-module tabs of the record consoles (15)

using RecordOverride = std::function<RecordModuleConfig(RecordModuleConfig)>;
const std::map<QString, RecordOverride> &recordOverrides();

// Fields, written as field(key, label, type).required().choices({…}) ….
struct Fld {
  RecordField f;
  Fld &required() { f.required = true; return *this; }
  Fld &choices(QStringList options) { f.options = std::move(options); return *this; }
  Fld &source(const QString &name) { f.source = name; return *this; }
  Fld &initial(Json value) { f.initial = std::move(value); return *this; }
  Fld &legacy(Json value) { f.legacyValue = std::move(value); return *this; }
  Fld &hint(const QString &text) { f.hint = text; return *this; }
  Fld &range(int lo, int hi) { f.min = lo; f.max = hi; return *this; }
  Fld &imageKey(const QString &key) { f.imageKey = key; return *this; }
  Fld &labels(Json shown) { f.optionLabels = std::move(shown); return *this; }
  operator RecordField() const { return f; }
};
Fld field(const QString &key, const QString &label, const QString &type = u"text"_s);
// A rate plan's fields: the add page and the list of all plans edit the same record.
std::vector<RecordField> ratePlanFields();

RecordModuleConfig module(const QString &href, const QString &title, const QString &kind, const QString &subtitle,
                          const QString &addLabel, std::vector<RecordField> fields);
// "key|Label; key|Label".
std::vector<RecordColumn> columnList(const QString &spec);

} // namespace kavrel::records

namespace kavrel::records {

// Hooks built from plain rule functions; the coroutines own copies of what they call.
using PlainValidate =
    std::function<std::optional<QString>(const Json &values, const RecordRows &rows, const std::optional<Json> &editing)>;
RecordValidate validateWith(PlainValidate rule);
RecordPrepare prepareWith(std::function<Json(const Json &values)> rule);

} // namespace kavrel::records
