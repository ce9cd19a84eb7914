#pragma once
// What the screen tests against the stand-in share: waiting for a condition on the event loop,
// and the texts a user sees on a screen (labels, buttons and chips).
#include "features/common/kv_controls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace kavrel::e2e {

inline bool waitUntil(const std::function<bool()> &done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return done();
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
