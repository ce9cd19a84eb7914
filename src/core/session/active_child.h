#pragma once
// The child every family screen follows, remembered in secure storage across runs.
#include <QObject>
#include <optional>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

class KavrelApi;

struct ActiveChildPick {
  QString id;
  QString sectionId;
};
// The signed-in guardian's child that family lists show (the remembered one when it is still
// linked, else the first); nothing when no child is linked. A failed read of the children
// throws "Could not load your children.", so no child read goes out with an empty id.
QCoro::Task<std::optional<ActiveChildPick>> activeChildOf(KavrelApi &api);

class ActiveChild : public QObject {
  Q_OBJECT
public:
  static inline const QString storageKey = QStringLiteral("kavrel.parent.activeChildId");

  static ActiveChild &instance();
  static QString id() { return instance().id_; }
  // Makes `id` the active child and remembers it; a failure to store is ignored.
  static void set(const QString &id);
  // Reads the remembered child once per run, for every caller together (failures read as
  // none); an id set earlier in the run is kept.
  static QCoro::Task<QString> restore();
  // `current` when it is among `ids`, else the first id; empty for no ids.
  static QString pick(const QStringList &ids, const QString &current);
  // Drops the child held in memory and the finished restore (on sign-out and school switch),
  // so the next family starts from what storage holds for it.
  static void forget();
  // The child to show of `ids` after the restore; writes nothing back.
  static QCoro::Task<QString> choose(QStringList ids);

Q_SIGNALS:
  void changed();

private:
  static QCoro::Task<void> remember(QString id);
  QString id_;
  std::optional<QFuture<QString>> restoring_;
};

} // namespace kavrel
