#include "core/session/secure_storage.h"

#include <stdexcept>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {
void check(bool failing) {
  if (failing) throw std::runtime_error("secure storage unavailable");
}
SecureStorage *installed = nullptr;
} // namespace

QCoro::Task<std::optional<QString>> MemorySecureStorage::read(QString key) {
  check(failing);
  auto it = values.find(key);
  if (it == values.end()) co_return std::nullopt;
  co_return QString(*it);
}

QCoro::Task<void> MemorySecureStorage::write(QString key, QString value) {
  check(failing);
  values.insert(key, value);
  co_return;
}

QCoro::Task<void> MemorySecureStorage::remove(QString key) {
  check(failing);
  values.remove(key);
  co_return;
}

QCoro::Task<void> MemorySecureStorage::removeAll() {
  check(failing);
  values.clear();
  co_return;
}

const QStringList &clientSecureKeys() {
  static const QStringList keys = {
      u"refresh_token"_s,  u"last_school_id"_s, u"last_role"_s,         u"school_slug"_s,
      u"identity_token"_s, u"identity_email"_s, u"identity_name"_s,     u"demo_availability"_s,
      u"kavrel.parent.activeChildId"_s};
  return keys;
}

SecureStorage &secureStorage() {
  static MemorySecureStorage fallback;
  return installed ? *installed : fallback;
}

void setSecureStorage(SecureStorage *storage) { installed = storage; }

} // namespace kavrel
