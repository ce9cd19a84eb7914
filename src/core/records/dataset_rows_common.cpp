/*
 * Turns compact "name|label|kind" text and a few arguments into the field, config and action
 * values that dataset tables are built from. fieldList splits on ';' and hands the pieces to
 * field, while keyed fills href from key through hrefOf. Of the action builders, run attaches a
 * coroutine; screen and open carry just a callback name.
 */
#include "core/records/dataset_rows.h"

namespace kavrel::datasets {

DatasetField field(const QString &spec) {
  const QStringList parts = spec.split(u'|');
  // value() yields an empty string past the end, so "name" alone gets an empty label.
  DatasetField out{parts.value(0).trimmed(), parts.value(1).trimmed()};
  if (parts.size() > 2) out.kind = parts[2].trimmed();
  return out;
}

std::vector<DatasetField> fieldList(const QString &spec) {
  std::vector<DatasetField> out;
  for (const QString &one : spec.split(u';', Qt::SkipEmptyParts))
    if (!one.trimmed().isEmpty()) out.push_back(field(one));
  return out;
}

// A prefix before the first slash is dropped: "x:/staff" gives "/staff".
QString hrefOf(const QString &key) { return key.startsWith(u'/') ? key : key.mid(key.indexOf(u'/')); }

DatasetConfig keyed(DatasetConfig config) {
  config.href = hrefOf(config.key);
  return config;
}

Act run(const QString &label, const QString &callback,
        std::function<QCoro::Task<QString>(KavrelApi &, Json)> body) {
  Act act;
  act.action.label = label;
  act.action.kind = DatasetRowAction::Kind::Run;
  act.action.callback = callback;
  act.action.run = std::move(body);
  return act;
}

Act screen(const QString &label, const QString &callback) {
  Act act;
  act.action.label = label;
  act.action.kind = DatasetRowAction::Kind::Screen;
  act.action.callback = callback;
  return act;
}

Act open(const QString &label, const QString &callback) {
  Act act;
  act.action.label = label;
  act.action.kind = DatasetRowAction::Kind::Open;
  act.action.callback = callback;
  return act;
}

} // namespace kavrel::datasets
