#pragma once
// What the screen atlas looks for on a rendered screen: the states a built screen must not
// show against the demo school, and Qt's warnings about layouts and missing resources.
#include <QString>
#include <QStringList>

class QWidget;

namespace kavrel::atlas {

// Collects Qt's messages from install() on; `take()` hands back those since the last take.
class Messages {
public:
  static void install();
  static QStringList take();
  // A warning that names a layout problem or a resource that could not be found or read.
  static bool isFault(const QString &message);
};

// The sentence of each failure state visible in `root` (error with Retry, the not-built pages,
// a feature group that did not load); empty when there is none.
QStringList failureStates(const QWidget *root);

// True while anything visible in `root` is still loading.
bool stillLoading(const QWidget *root);

} // namespace kavrel::atlas
