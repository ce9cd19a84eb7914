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
    if (parts.size() == 2) out.push_back({parts[0].trimmed(), parts[1].trimmed()});
  }
  return out;
}

} // namespace kavrel::records
