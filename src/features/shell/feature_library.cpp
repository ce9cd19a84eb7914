#include "features/shell/feature_library.h"

#include "platform/lazy_plugins.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibrary>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWidget>

Q_LOGGING_CATEGORY(lcFeatures, "kavrel.features")

namespace kavrel {

namespace {

struct Library {
  QString name;
  QByteArray entry;
  bool loaded = false;
};

Library &library() {
  static Library l;
  return l;
}

// Waits for the first paint of one window, then queues the load behind it.
class FirstPaint : public QObject {
public:
  explicit FirstPaint(QWidget *window) : QObject(window), window_(window) {}

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == window_) {
      qApp->removeEventFilter(this);
      // two turns: what the paint itself queued (the flush, a first timer) goes first
      QTimer::singleShot(0, this, [this] {
        QTimer::singleShot(0, this, [this] {
          ensureFeatures();
          deleteLater();
        });
      });
    }
    return false;
  }

private:
  QPointer<QWidget> window_;
};

} // namespace

void useFeatureLibrary(const QString &name, const QString &entry) {
  Library &l = library();
  l.name = name;
  l.entry = entry.toLatin1();
}

bool ensureFeatures() {
  Library &l = library();
  if (l.loaded || l.name.isEmpty()) return true;
  const QString path = findHeavyLibrary(l.name);
  if (path.isEmpty()) {
    qCWarning(lcFeatures) << "the features library is missing:" << l.name;
    return false;
  }
  QLibrary code(path);
  code.setLoadHints(QLibrary::PreventUnloadHint);
  if (!code.load()) {
    qCWarning(lcFeatures) << "the features library did not load:" << code.errorString();
    return false;
  }
  using Entry = void (*)();
  const auto entry = reinterpret_cast<Entry>(code.resolve(l.entry.constData()));
  if (!entry) {
    qCWarning(lcFeatures) << "the features library has no" << l.entry;
    return false;
  }
  l.loaded = true; // before the call: an area that asks for the features again finds them
  entry();
  return true;
}

void loadFeaturesAfterFirstPaint(QWidget *window) {
  if (!window || library().loaded || library().name.isEmpty()) return;
  qApp->installEventFilter(new FirstPaint(window));
}

void resetFeatureLibraryForTest() { library() = Library{}; }

} // namespace kavrel
