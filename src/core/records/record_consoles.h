#pragma once
// Record consoles: one title over several lists of a set-up area, one tab per list. A tab is an
// academic list or a record module, each held in full.
#include "core/academic/academic_lists.h"
#include "core/records/record_module.h"
#include "core/values/json.h"

#include <QString>
#include <map>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {

class KavrelApi;

struct ConsoleTab {
  std::optional<AcademicListConfig> academicList;
  QString label;
  std::optional<RecordModuleConfig> module;
};

struct RecordConsole {
  QString href;
  QString title;
  QString subtitle;
  std::vector<ConsoleTab> tabs;
};

const std::map<QString, RecordConsole> &recordConsoles();
const RecordConsole *recordConsoleFor(const QString &href);

// Run last before a new term is sent: the term stores the year's id, never the session name.
QCoro::Task<Json> academicTermResolveYear(KavrelApi &api, Json values, std::vector<Json> rows);
// Before every add and edit; an edit keeps the stored year and, when cleared, the stored range.
Json academicTermPrepare(const Json &values, const std::vector<Json> &rows, const std::optional<Json> &stored);

} // namespace kavrel
