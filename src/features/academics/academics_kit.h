#pragma once
// What the academic structure screens share: the signed-in client, emptying a redrawn box,
// a plain wrapped line and the thin bar of a load the screen runs itself.
#include "core/values/kv.h"

#include <QString>

class QLabel;
class QLayout;
class QProgressBar;
class QWidget;

namespace kavrel {
class ApiClient;
}

namespace kavrel::academics {

ApiClient *sessionClientOf(const QWidget *w);
// Takes every item out; the widgets are hidden at once and deleted later.
void clearLayout(QLayout *l);
QLabel *plainLine(const QString &text, QWidget *parent, Argb color = Kv::secondary, double size = 13, int weight = 400);
// Marked "loading", so whoever waits on the screen waits for it too.
QProgressBar *loadingBar(QWidget *parent, const QString &name);

} // namespace kavrel::academics
