/*
 * Describes a bulk editor as data: a spec carries the filters, the editable fields and the
 * callbacks, so code that uses it needs no knowledge of a particular editor. The chosen filters go
 * into the row loader, and the save gets filters again together with the changes, where each entry
 * names its row by id. The loaders and savers declared at the end have the signatures those
 * callbacks take.
 */
#pragma once
// Rosters: bulk editors over the students of a class or section. Every value is text.
#include "core/values/json.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {

class KavrelApi;

using RosterFilters = QMap<QString, QString>;                // filter key -> chosen text
using RosterChanges = std::vector<std::pair<QString, QMap<QString, QString>>>; // row id -> changed fields

// A report-style filter: key, label, option source, hint, choices, required, parent, optionsFor.
struct RosterFilter {
  QString key;
  QString label;
  QString source;
  QString hint;
  QStringList choices;
  bool required = false;
  QString parent;
  // Empty unless set, and calling an empty std::function throws, so test it before use.
  // promotionTargets has the matching signature.
  std::function<QCoro::Task<QStringList>(KavrelApi &, QString parentValue)> optionsFor;
};

struct RosterField {
  QString key;
  QString label;
  QString type; // text, textarea, select, multiselect, checkbox
  QString source;
  QString hint;
  QStringList choices;
};

struct RosterRow {
  QString id;
  QString title;
  QString subtitle;
  QMap<QString, QString> values;
};

struct RosterSpec {
  // Gets no KavrelApi and returns directly, not as a task, so it works from the filters and
  // changes handed to it.
  std::function<std::optional<QString>(const RosterFilters &, const RosterChanges &)> preview;
  QString href;
  QString title;
  QString blurb;
  QString saveLabel;
  QString emptyText = u"Nobody matches that."_s;
  std::vector<RosterFilter> filters;
  std::vector<RosterField> fields;
  // The filters come by value because a coroutine keeps its own copy across a suspension; the
  // KavrelApi is a reference and must outlive the task.
  std::function<QCoro::Task<std::vector<RosterRow>>(KavrelApi &, RosterFilters)> rows;
  std::function<QCoro::Task<QString>(KavrelApi &, RosterFilters, RosterChanges)> save;
};

const std::map<QString, RosterSpec> &rosterSpecs();
const RosterSpec *rosterFor(const QString &href);

QCoro::Task<std::vector<RosterRow>> bulkUpdateRows(KavrelApi &api, RosterFilters filters);
QCoro::Task<QString> bulkUpdateSave(KavrelApi &api, RosterFilters filters, RosterChanges changes);
QCoro::Task<std::vector<RosterRow>> remarksRows(KavrelApi &api, RosterFilters filters);
QCoro::Task<QString> remarksSave(KavrelApi &api, RosterFilters filters, RosterChanges changes);
QCoro::Task<std::vector<RosterRow>> electiveRows(KavrelApi &api, RosterFilters filters);
QCoro::Task<QString> electiveSave(KavrelApi &api, RosterFilters filters, RosterChanges changes);
QCoro::Task<std::vector<RosterRow>> promoteRows(KavrelApi &api, RosterFilters filters);
QCoro::Task<QString> promoteSave(KavrelApi &api, RosterFilters filters, RosterChanges changes);
std::optional<QString> promotePreview(const RosterFilters &filters, const RosterChanges &changes);
QCoro::Task<QStringList> promotionTargets(KavrelApi &api, QString className);

} // namespace kavrel
