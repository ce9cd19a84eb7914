#pragma once
// What the screen tests against the stand-in share: waiting for a condition on the event loop,
// and the texts a user sees on a screen (labels, buttons and chips).
#include "features/common/kv_controls.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kavrel::e2e {

// The loop sleeps until something happens (processEvents with a time limit never sleeps, so a
// waiting test would take a whole core from the stand-in it waits for), then lets what that set
// off run, as widgets shown later in the same turn; the tick looks again at least every 20 ms.
inline bool waitUntil(const std::function<bool()> &done) {
  QElapsedTimer clock;
  clock.start();
  QTimer tick;
  tick.start(20);
  while (!done() && clock.elapsed() < 60'000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return done();
}

// Answers the confirm dialog the screen asks with its confirming button; false when none shows.
[[nodiscard]] inline bool answerYes() {
  const auto shown = [] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *box = qobject_cast<QDialog *>(w);
          box && box->isVisible() && box->objectName() == u"confirmDialog")
        return box;
    return static_cast<QDialog *>(nullptr);
  };
  if (!waitUntil([&] { return shown() != nullptr; })) return false;
  QPushButton *yes = shown()->findChild<QPushButton *>(QStringLiteral("confirmOk"));
  if (!yes) return false;
  yes->click();
  return true;
}

inline QStringList shownTexts(QWidget *w) {
  QStringList out;
  for (QLabel *l : w->findChildren<QLabel *>())
    if (l->isVisibleTo(w)) out << l->text();
  for (QPushButton *b : w->findChildren<QPushButton *>())
    if (b->isVisibleTo(w)) out << b->text();
  for (KvChip *c : w->findChildren<KvChip *>())
    if (c->isVisibleTo(w)) out << c->label();
  return out;
}

} // namespace kavrel::e2e
