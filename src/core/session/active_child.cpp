#include "core/session/active_child.h"

#include "core/session/secure_storage.h"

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

QCoro::Task<void> ActiveChild::remember(QString id) {
  try {
    co_await secureStorage().write(storageKey, id);
  } catch (...) {
  }
}

QCoro::Task<QString> ActiveChild::restore() {
  QString stored;
  try {
    stored = (co_await secureStorage().read(storageKey)).value_or(QString());
  } catch (...) {
  }
  if (!stored.isEmpty() && stored != instance().id_) {
    instance().id_ = stored;
    Q_EMIT instance().changed();
  }
  co_return stored;
}

} // namespace kavrel
