#pragma once
// The twelve document-list consoles, keyed by module address.
#include "core/records/doc_list.h"

namespace kavrel {

const std::map<QString, DocListConsole> &docListConsoles();
const DocListConsole *docListConsoleFor(const QString &href);

namespace doc_tables {
// Built in two files to keep each small.
void addSetupConsoles(std::map<QString, DocListConsole> &table);
void addOfficeConsoles(std::map<QString, DocListConsole> &table);
DocField text(const char *key, const QString &label, bool required = false, const QString &hint = {});
DocField check(const char *key, const QString &label, std::optional<Json> initial = std::nullopt);
DocField pick(const char *key, const QString &label, const QStringList &options, std::optional<Json> initial = std::nullopt);
DocField number(const char *key, const QString &label, std::optional<double> min = {}, std::optional<double> max = {});
extern const QString kSampleSchool;
} // namespace doc_tables

} // namespace kavrel
