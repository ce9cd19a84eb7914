#pragma once
// What every screen below the root reaches: the session, the second identity, module access,
// the outbox and the page stack. The root (or a test) puts one on the top-level window; any
// widget finds it by walking up its parents.
#include <QObject>
#include <QPointer>

class QWidget;

namespace kavrel {

using namespace Qt::StringLiterals;

class Session;
class Identity;
class ModuleAccess;
class Outbox;

// The shell's page stack, as the shared controls need it.
class Navigator {
public:
  virtual ~Navigator() = default;
  virtual void push(QWidget *page) = 0;
  // Whether the page holding `w` can go back, and going back from it.
  virtual bool canPop(const QWidget *w) const = 0;
  virtual void pop(QWidget *w) = 0;
  // Removes every page above the first.
  virtual void popToRoot() = 0;
};

class AppScope : public QObject {
  Q_OBJECT
public:
  explicit AppScope(QObject *parent = nullptr) : QObject(parent) {}

  Session *session = nullptr;
  Identity *identity = nullptr;
  ModuleAccess *access = nullptr;
  Outbox *outbox = nullptr;
  Navigator *navigator = nullptr;

  // Makes this the scope of `window` and everything inside it.
  void attach(QWidget *window);
  // The nearest scope above `w`, or null.
  static AppScope *of(const QWidget *w);
};

} // namespace kavrel
