/*
 * Builds fields, module configs and column lists from short table entries, and wraps plain
 * synchronous rule functions in the hook signatures a module expects.
 */
#include "core/records/record_module_tables.h"

namespace kavrel::records {

Fld field(const QString &key, const QString &label, const QString &type) {
  Fld out;
  out.f.key = key;
  out.f.label = label;
  out.f.type = type;
  return out;
}

RecordModuleConfig module(const QString &href, const QString &title, const QString &kind, const QString &subtitle,
                          const QString &addLabel, std::vector<RecordField> fields) {
  RecordModuleConfig config;
  config.href = href;
  config.title = title;
  config.kind = kind;
  config.subtitle = subtitle;
  config.addLabel = addLabel;
  config.fields = std::move(fields);
  return config;
}

std::vector<RecordColumn> columnList(const QString &spec) {
  std::vector<RecordColumn> out;
  for (const QString &one : spec.split(u';', Qt::SkipEmptyParts)) {
    const QStringList parts = one.split(u'|');
    // An entry without exactly one bar is skipped silently: "name|Name; code" gives one column.
    if (parts.size() == 2) out.push_back({parts[0].trimmed(), parts[1].trimmed()});
  }
  return out;
}

} // namespace kavrel::records

namespace kavrel::records {

namespace {
// A named coroutine, because its parameters live in the task itself. A coroutine lambda would
// reach its capture through a closure that may be gone when it resumes.
QCoro::Task<std::optional<QString>> checked(PlainValidate rule, Json values, RecordRows rows,
                                            std::optional<Json> editing) {
  co_return rule(values, rows, editing);
}
} // namespace

RecordValidate validateWith(PlainValidate rule) {
  return [rule](KavrelApi &, Json values, RecordRows rows, std::optional<Json> editing) {
    return checked(rule, std::move(values), std::move(rows), std::move(editing));
  };
}

RecordPrepare prepareWith(std::function<Json(const Json &values)> rule) {
  // The rows and the stored record are dropped here, so a rule that needs them has to be set as a
  // RecordPrepare directly.
  return [rule](const Json &values, const RecordRows &, const std::optional<Json> &) -> std::optional<Json> {
    return rule(values);
  };
}

} // namespace kavrel::records
