#pragma once
// What the academic structure screens share: the signed-in client, emptying a redrawn box,
// a plain wrapped line and the thin bar of a load the screen runs itself.
#include "core/values/kv.h"
#include "features/common/screen_kit.h"

#include <QString>

class QLabel;
class QLayout;
class QProgressBar;
class QWidget;

namespace kavrel {
class ApiClient;
}

namespace kavrel::academics {

using ::kavrel::clearLayout;
using ::kavrel::plainLine;
using ::kavrel::sessionClientOf;
// Marked "loading", so whoever waits on the screen waits for it too.
QProgressBar *loadingBar(QWidget *parent, const QString &name);

} // namespace kavrel::academics
