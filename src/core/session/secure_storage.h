#pragma once
// Secret key-value storage (the system keychain). Screens and the session reach it through
// this interface; the host installs the keychain implementation, tests an in-memory one.
#include <QHash>
#include <QStringList>
#include <QString>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

class SecureStorage {
public:
  virtual ~SecureStorage() = default;
  // Missing keys read as nothing; failures throw std::runtime_error.
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<void> write(QString key, QString value) = 0;
  virtual QCoro::Task<void> remove(QString key) = 0;
  virtual QCoro::Task<void> removeAll() = 0;
};

// Values kept for this run only.
class MemorySecureStorage : public SecureStorage {
public:
  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<void> write(QString key, QString value) override;
  QCoro::Task<void> remove(QString key) override;
  QCoro::Task<void> removeAll() override;

  QHash<QString, QString> values;
  bool failing = false; // tests: every call fails
};

// Every key the client reads or writes, also those it only reads (the second identity's, kept by
// an earlier registration): erasing all storage removes each of them even when no index names it.
const QStringList &clientSecureKeys();

// The storage the app uses; the host sets the keychain one at start, before the root runs.
SecureStorage &secureStorage();
void setSecureStorage(SecureStorage *storage);

} // namespace kavrel
