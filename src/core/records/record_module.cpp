/*
 * Finds a record module by href and works out the values its records are shown and saved with.
 * Stored data is the base of both: shownDataOf lays computed values over it for display, while an
 * edit, a quick action or a disable lays its own changes over it for saving. The add and edit
 * coroutines run the configuration's hooks and hand back a RecordSave, leaving the sending to the
 * caller.
 */
#include "core/records/record_module.h"

#include "core/finance/money_text.h"

#include "core/records/record_module_tables.h"

#include <QHash>

namespace kavrel {

std::vector<RecordColumn> RecordModuleConfig::shownColumns() const {
  if (!columns.empty()) return columns;
  std::vector<RecordColumn> out;
  for (const RecordField &field : fields) out.push_back({field.key, field.label});
  return out;
}

// The pointer leads into this configuration's own fields, so it dangles once the configuration is
// gone. Keep the result of recordModuleFor in a variable before calling this on it.
const RecordField *RecordModuleConfig::fieldOf(const QString &key) const {
  for (const RecordField &field : fields)
    if (field.key == key) return &field;
  return nullptr;
}

QString RecordModuleConfig::recordPath() const { return u"/api/erp/records/"_s + kind; }
QString RecordModuleConfig::listPath() const { return recordPath() + u"?limit=100"_s; }

const std::vector<RecordModuleConfig> &kRecordModules() {
  static const std::vector<RecordModuleConfig> table = records::operationsModules();
  return table;
}

const std::vector<RecordModuleConfig> &kManagedRecordModules() {
  static const std::vector<RecordModuleConfig> table = [] {
    std::vector<RecordModuleConfig> all = records::financeModules();
    std::vector<RecordModuleConfig> more = records::masterModules();
    all.insert(all.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    return all;
  }();
  return table;
}

std::optional<RecordModuleConfig> recordModuleFor(const QString &href) {
  const RecordModuleConfig *found = nullptr;
  for (const auto *table : {&kRecordModules(), &kManagedRecordModules()}) {
    for (const RecordModuleConfig &config : *table)
      if (config.href == href) { found = &config; break; }
    // The break above leaves only the inner loop; without this one a managed module with the same
    // href would replace the operations module already found.
    if (found) break;
  }
  if (!found) return std::nullopt;
  const auto &overrides = records::recordOverrides();
  const auto change = overrides.find(href);
  if (change == overrides.end()) return *found;
  return change->second(*found);
}

// Moves keys such as "extra.bus" into one nested object: {"name": "A", "extra.bus": 3} becomes
// {"name": "A", "extra": {"bus": 3}}. A dotted key wins over the same key already inside "extra".
// Without "extra" or dotted keys no "extra" is created, and folding a folded object changes
// nothing.
Json foldExtraValues(const Json &values) {
  if (!values.is_object()) return values;
  Json out = Json::object();
  Json extra = values.contains("extra") && values["extra"].is_object() ? values["extra"] : Json::object();
  bool folded = values.contains("extra");
  for (auto it = values.begin(); it != values.end(); ++it) {
    const QString key = qs(it.key());
    if (key == u"extra"_s) continue;
    if (key.startsWith(u"extra."_s)) {
      extra[ss(key.mid(6))] = it.value();
      folded = true;
    } else {
      out[it.key()] = it.value();
    }
  }
  if (folded) out["extra"] = extra;
  return out;
}

Json unfoldExtraValues(const Json &data) {
  Json out = data.is_object() ? data : Json::object();
  if (out.contains("extra") && out["extra"].is_object()) {
    // The nested object stays in the result beside its dotted copies. A later fold lets the dotted
    // values win, so edits made to them replace the older nested ones.
    const Json extra = out["extra"];
    for (auto it = extra.begin(); it != extra.end(); ++it) out["extra." + it.key()] = it.value();
  }
  return out;
}

// Digits of any size: a rounded 1e19 must not pass through an integer cast.
QString inr(double amount) { return inrExact(roundHalfAway(amount)); }

Json storedDataOf(const Json &row) {
  return row.is_object() && row.contains("data") && row["data"].is_object() ? row["data"] : Json::object();
}

// Both derived and enriched are objects keyed by row id, each entry holding that row's values; an
// entry that is missing or isn't an object adds nothing.
Json shownDataOf(const Json &row, const Json &derived, const Json &enriched) {
  Json shown = storedDataOf(row);
  const std::string id = row.is_object() && row.contains("id") ? ss(textOf(row["id"])) : std::string();
  for (const Json *values : {&derived, &enriched})
    if (values->is_object() && values->contains(id) && (*values)[id].is_object())
      for (auto it = (*values)[id].begin(); it != (*values)[id].end(); ++it) shown[it.key()] = it.value();
  return shown;
}

namespace {
// The overlay is shallow: a nested object replaces the one in base whole, and a null in over
// replaces the value instead of removing the key.
Json overlaid(Json base, const Json &over) {
  if (!base.is_object()) base = Json::object();
  if (over.is_object())
    for (auto it = over.begin(); it != over.end(); ++it) base[it.key()] = it.value();
  return base;
}
} // namespace

// Everything but api is taken by value, so it lives on in the coroutine across each co_await; api
// must outlive the task. An empty result from prepare keeps the values, whereas the result of
// beforeAdd replaces them. Exceptions other than FormProblem reach the awaiting caller.
QCoro::Task<RecordSave> recordAddValues(RecordModuleConfig config, KavrelApi &api, Json values,
                                        RecordRows rows) {
  if (config.extraFields) values = foldExtraValues(values);
  if (config.validate) {
    const std::optional<QString> problem = co_await config.validate(api, values, rows, std::nullopt);
    if (problem) co_return RecordSave{std::nullopt, *problem};
  }
  if (config.prepare) {
    try {
      if (std::optional<Json> prepared = config.prepare(values, rows, std::nullopt)) values = *prepared;
    } catch (const FormProblem &refusal) {
      co_return RecordSave{std::nullopt, refusal.message};
    }
  }
  if (config.beforeAdd) {
    try {
      values = co_await config.beforeAdd(api, values, rows);
    } catch (const FormProblem &refusal) {
      co_return RecordSave{std::nullopt, refusal.message};
    }
  }
  co_return RecordSave{values, {}};
}

QCoro::Task<RecordSave> recordEditValues(RecordModuleConfig config, KavrelApi &api, Json values,
                                         RecordRows rows, Json row) {
  const Json stored = storedDataOf(row);
  Json merged = overlaid(stored, config.extraFields ? foldExtraValues(values) : values);
  if (config.extraFields) merged = foldExtraValues(merged);
  if (config.validate) {
    const std::optional<QString> problem = co_await config.validate(api, merged, rows, row);
    if (problem) co_return RecordSave{std::nullopt, *problem};
  }
  if (config.prepare) {
    try {
      // Passing stored, even when it is an empty object, is how a prepare hook tells an edit from
      // an add, which passes nullopt.
      if (std::optional<Json> prepared = config.prepare(merged, rows, stored)) merged = *prepared;
    } catch (const FormProblem &refusal) {
      co_return RecordSave{std::nullopt, u"Could not save: "_s + refusal.message};
    }
  }
  co_return RecordSave{merged, {}};
}

// Returns the whole record rather than just the changed keys: stored {"name": "A", "open": true}
// with the change {"open": false} gives {"name": "A", "open": false}.
Json quickActionValues(const RecordQuickAction &action, const Json &row) {
  const Json stored = storedDataOf(row);
  return overlaid(stored, action.change ? action.change(stored) : Json::object());
}

Json disabledValues(const RecordModuleConfig &config, const Json &row) {
  return overlaid(storedDataOf(row), config.disableWith.value_or(Json::object()));
}

} // namespace kavrel
