#pragma once
// One registry behind every callback name the configuration tables use: dataset row actions,
// tools, selection actions and create screens, record-module tools, row actions and editors,
// document-list tools and item actions. A name that nothing answers is a start-up failure in
// debug builds and a failing test, never a dead button.
#include "core/values/json.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {

class KavrelApi;

enum class CallbackKind {
  Run,
  Screen,
  Open,
  Tool,
  Selection,
  CreateScreen,
  Editor,
  RowAction,
  DocTool,
  DocItem
};

struct CallbackUse {
  QString name;
  CallbackKind kind;
  QString table; // the configuration that names it: its key or href
};

// `data`: a row's shown data, or {"rows": [...]} for tools, or what the operation names below.
struct CallbackCall {
  KavrelApi &api;
  Json data;
};
// The result: {"message": sentence} and, for files, {"fileName", "text"}.
using CallbackBody = std::function<QCoro::Task<Json>(CallbackCall)>;

class CallbackRegistry {
public:
  // The core's own operations are in it from the start; the screen layer adds its screens.
  static CallbackRegistry &instance();
  void provide(const QString &name, CallbackBody body);
  // The screen layer's names, declared here so that a typo in a table cannot hide among them.
  void expectScreen(const QString &name);
  const CallbackBody *find(const QString &name) const;
  bool resolves(const QString &name) const;
  bool isScreenOwned(const QString &name) const;
  QStringList screensWithoutBody() const;
  // Every name the screen layer is expected to answer.
  const QStringList &screenNames() const { return screens_; }

private:
  CallbackRegistry();
  QHash<QString, CallbackBody> bodies_;
  QStringList screens_;
};

// Every name in every configuration table, in table order.
std::vector<CallbackUse> namedCallbacks();
// Names the registry cannot answer ("table: name"); the start-up check wants none.
QStringList unresolvedCallbacks(const CallbackRegistry &registry = CallbackRegistry::instance());

} // namespace kavrel
