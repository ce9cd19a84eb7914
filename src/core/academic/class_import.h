#pragma once
// Classes in and out as CSV: the import dialog's lines ("Name, Sections") and the classes export.
#include "core/academic/academic_lists.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace kavrel {

// Split at every run of commas, white space and "/"; empty parts dropped.
QStringList splitSectionNames(const QString &text);

struct ClassImportLine {
  QString name;
  QStringList sections;
};
std::vector<ClassImportLine> parseClassImport(const QString &text);

// The first run of digits in the name as an integer, else the fallback.
qint64 levelOf(const QString &className, qint64 fallback);

// Class, Sections, Class Teacher, Students, Status.
QStringList classExportRow(const Json &cls, const std::vector<Json> &detailedSections);

// A run repeated after a part-way failure creates only the classes and sections still missing.
QCoro::Task<std::optional<QString>> importClassesTool(AcademicToolContext &context);
QCoro::Task<std::optional<QString>> exportClassesTool(AcademicToolContext &context);

} // namespace kavrel
