/*
 * Keeps the chosen child's id in one shared object and mirrors it to secure storage. Setting it
 * updates memory at once and writes in the background; restoring shares one storage read among its
 * callers. activeChildOf loads the children, lets choose restore and pick, and returns the match
 * with its section, or nothing.
 */
#include "core/session/active_child.h"

#include "core/session/secure_storage.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"

#include <QPromise>
#include <memory>
#include <qcoro6/qcoro/qcorofuture.h>

namespace kavrel {

ActiveChild &ActiveChild::instance() {
  static ActiveChild one;
  return one;
}

void ActiveChild::set(const QString &id) {
  ActiveChild &self = instance();
  const bool differs = self.id_ != id;
  self.id_ = id;
  remember(id);
  if (differs) Q_EMIT self.changed();
}

// Drops the cached read too, so the next restore reads storage again. The stored id is not erased
// here.
void ActiveChild::forget() {
  ActiveChild &self = instance();
  const bool differs = !self.id_.isEmpty();
  self.id_.clear();
  self.restoring_.reset();
  if (differs) Q_EMIT self.changed();
}

// Takes a copy because set does not wait for the write, and the caller's text may be gone before
// it ends.
QCoro::Task<void> ActiveChild::remember(QString id) {
  try {
    co_await secureStorage().write(storageKey, id);
  } catch (...) {
  }
}

namespace {
QCoro::Task<void> readStored(std::shared_ptr<QPromise<QString>> promise) {
  QString stored;
  try {
    stored = (co_await secureStorage().read(ActiveChild::storageKey)).value_or(QString());
  } catch (...) {
  }
  // Reached after a failed read too, with the empty text; otherwise callers waiting on the future
  // would never resume.
  promise->addResult(stored);
  promise->finish();
}
} // namespace

QCoro::Task<QString> ActiveChild::restore() {
  ActiveChild &self = instance();
  if (!self.restoring_) {
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    self.restoring_ = promise->future();
    readStored(promise);
  }
  // A copy, since forget can reset restoring_ while this call waits.
  const QFuture<QString> shared = *self.restoring_;
  // named first: a co_await inside ?: is miscompiled by g++ 12 (the text came back unowned)
  QString stored;
  if (shared.isFinished()) {
    stored = shared.result();
  } else {
    QString read = co_await shared;
    stored = read;
  }
  // the stored choice never overrides one made earlier in this run
  if (!stored.isEmpty() && self.id_.isEmpty()) {
    self.id_ = stored;
    Q_EMIT self.changed();
  }
  co_return stored;
}

QCoro::Task<std::optional<ActiveChildPick>> activeChildOf(KavrelApi &api) {
  std::vector<StudentRecord> kids;
  try {
    kids = co_await api.erp.myChildren();
  } catch (...) {
    throw ApiError(0, QStringLiteral("Could not load your children."));
  }
  QStringList ids;
  for (const StudentRecord &k : kids) ids << k.id;
  const QString chosen = co_await ActiveChild::choose(ids);
  for (const StudentRecord &k : kids)
    if (k.id == chosen && !chosen.isEmpty()) co_return ActiveChildPick{k.id, k.sectionId.value_or(QString())};
  co_return std::nullopt;
}

QString ActiveChild::pick(const QStringList &ids, const QString &current) {
  if (ids.isEmpty()) return {};
  return ids.contains(current) ? current : ids.front();
}

QCoro::Task<QString> ActiveChild::choose(QStringList ids) {
  co_await restore();
  // The id is read after the restore, which may have just filled it. The pick is returned without
  // being stored.
  co_return pick(ids, id());
}

} // namespace kavrel
