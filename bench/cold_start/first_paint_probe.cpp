// Linked into a copy of the host for the cold-start benchmark: when the sign-in screen has
// painted for the first time, it says so on standard output and ends the run.
#include "painted_line.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class FirstPaint : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() && onSignIn(static_cast<QWidget *>(watched))) {
      seen_ = true;
      // after this paint has been delivered
      QTimer::singleShot(0, qApp, [] {
        printPainted();
        QCoreApplication::quit();
      });
    }
    return false;
  }

private:
  static bool onSignIn(const QWidget *w) {
    for (; w; w = w->parentWidget())
      if (w->objectName() == QStringLiteral("loginScreen")) return true;
    return false;
  }
  bool seen_ = false;
};

void install() { qApp->installEventFilter(new FirstPaint(qApp)); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
