#pragma once
// What the console's screen tests share: the dialog a step opened, the requests sent to one
// path, and closing whatever a failed test left open.
#include "e2e/screen_waits.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDialog>

namespace kavrel::superadmin::test_support {

// The shown dialog of that object name, after the loop turns that open it; null when none came.
inline QDialog *shownDialog(const QString &name) {
  const auto visible = [&]() -> QDialog * {
    for (QWidget *w : QApplication::allWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
    return nullptr;
  };
  for (int i = 0; i < 100 && !visible(); ++i) test::settle(2);
  return visible();
}

inline QList<HttpRequest> sentTo(const test::FakeTransport &fake, const QByteArray &method, const QString &path) {
  QList<HttpRequest> out;
  for (const HttpRequest &r : fake.requests)
    if (r.method == method && test::FakeTransport::pathOf(r) == path) out << r;
  return out;
}

inline void closeDialogs() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) d->reject();
  test::settle();
}

} // namespace kavrel::superadmin::test_support
