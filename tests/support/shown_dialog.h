#pragma once
// Waiting for a dialog a screen opens: the last visible one of that name in the window, or null
// once the wait gives up.
#include "e2e/screen_waits.h"

#include <QDialog>

namespace kavrel::test {

inline QDialog *shownDialog(QWidget *window, const QString &name) {
  QDialog *found = nullptr;
  e2e::waitUntil([&] {
    for (QDialog *d : window->findChildren<QDialog *>(name))
      if (d->isVisible()) found = d;
    return found != nullptr;
  });
  return found;
}

} // namespace kavrel::test
