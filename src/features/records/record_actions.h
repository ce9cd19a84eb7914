#pragma once
// The screen side of the callback names that record modules carry: tools, row actions and
// editors. The core's operations answer with data ({message}, a CSV sheet); the screen ones
// open dialogs, print or save files themselves.
#include "core/values/json.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel {
class KavrelApi;
}

namespace kavrel::records {

// An editor that replaces the form: true when it saved, false when cancelled, nothing when
// dismissed.
using RecordEditor = std::function<QCoro::Task<std::optional<bool>>(QWidget *context, std::optional<Json> row)>;
const RecordEditor *recordEditor(const QString &name);

// A row action whose whole work is a screen or a dialog of another area (given the row's data).
using ScreenAction = std::function<QCoro::Task<void>(QWidget *context, KavrelApi &api, Json data)>;
void provideScreenAction(const QString &name, ScreenAction action);

// Whether a tool or row action of this name can run on this screen.
bool recordCallbackRuns(const QString &name);
// Whether a screen answers this callback name: an action, an editor or a document-list tool.
bool screenCallbackAnswered(const QString &name);
// Runs a tool (data: {"rows": merged rows in scope}) or a row action (data: the row's merged
// data). Failures reach the caller.
QCoro::Task<void> runRecordCallback(QWidget *context, KavrelApi &api, QString name, Json data);

} // namespace kavrel::records
