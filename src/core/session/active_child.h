#pragma once
// The child every family screen follows, remembered in secure storage across runs.
#include <QObject>
#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

class ActiveChild : public QObject {
  Q_OBJECT
public:
  static inline const QString storageKey = QStringLiteral("kavrel.parent.activeChildId");

  static ActiveChild &instance();
  static QString id() { return instance().id_; }
  // Makes `id` the active child and remembers it; a failure to store is ignored.
  static void set(const QString &id);
  // Reads the remembered child, if any (failures read as none).
  static QCoro::Task<QString> restore();

Q_SIGNALS:
  void changed();

private:
  static QCoro::Task<void> remember(QString id);
  QString id_;
};

} // namespace kavrel
