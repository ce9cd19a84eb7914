#pragma once
// The student fields a migration file maps onto, the template offered for it, and how the
// columns of a picked file become row records: guessing each header's field, what a mapping
// still lacks, and the rows as they are uploaded. Plain functions over constant tables; every
// problem comes back as one sentence.
#include "core/values/json.h"

#include <QHash>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel {

// Groups of fields of which every file maps at least one.
enum class MigrationOneOf { name, mobile, parent };

struct MigrationTarget {
  QString key;
  QString label;
  QStringList aliases;
  bool required = false;
  std::optional<MigrationOneOf> oneOf;
  bool needsAadhaar = false;
};

// The 62 fields, in the order of the pickers, the missing-field lists and guessing.
const std::vector<MigrationTarget> &migrationTargets();
const MigrationTarget *migrationTarget(const QString &key);
// "Required", "Required: any one parent's name", "Required: any one mobile number" or "Optional".
QString migrationRequiredText(const MigrationTarget &target, bool requireAadhaar);
// The 60 template columns (every field but the first and last name), as keys.
QStringList migrationTemplateColumns();
// Their labels, " *" after the required ones.
QStringList migrationTemplateHeaders(bool requireAadhaar);
// One student in two sessions, in template-column order.
QList<QStringList> migrationTemplateSamples();

// Lower case, and only a-z and 0-9 kept.
QString normMigrationHeader(const QString &text);
// The field whose label, key or alias is the header once both are normalised, or "".
QString guessMigrationField(const QString &header);
// Header text -> field; the leftmost header claims a field.
QHash<QString, QString> autoMapHeaders(const QStringList &headers);
// The labels of the required fields not mapped, then the phrases of the groups with no member
// mapped; empty when the mapping is complete.
QStringList migrationMissingFields(const QStringList &mappedKeys, bool requireAadhaar);

struct MigrationRowsResult {
  std::optional<QString> error;
  std::vector<Json> rows;
};
// The data rows as row records (exactly one of the two parts is present).
MigrationRowsResult mapMigrationRows(const QStringList &headers, const QList<QStringList> &rows,
                                     const QHash<QString, QString> &mapping, bool requireAadhaar);
bool migrationRowBad(const Json &row);

} // namespace kavrel
