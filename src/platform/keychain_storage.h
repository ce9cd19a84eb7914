#pragma once
// Secure storage in the system keychain (QtKeychain). The keychain cannot list its entries, so
// the names written are kept in an index entry of the keychain itself, which removeAll walks.
// When no keychain service answers (a headless Linux without a secret service), values are
// kept in memory for the run; they never go to a plain file.
#include "core/session/secure_storage.h"

#include <QStringList>
#include <memory>

namespace kavrel {

// One keychain entry operation, answered by the platform service.
class KeychainBackend {
public:
  enum class Status { ok, notFound, unreachable, failed };
  struct Reply {
    Status status = Status::ok;
    QString value;
  };
  virtual ~KeychainBackend() = default;
  virtual QCoro::Task<Reply> read(QString key) = 0;
  virtual QCoro::Task<Reply> write(QString key, QString value) = 0;
  virtual QCoro::Task<Reply> remove(QString key) = 0;
};

// False when this system has no keychain service to ask (no D-Bus session bus, or no secret
// service on it); known once per run.
bool keychainServiceReachable();

// The QtKeychain service "Kavrel Bot".
std::unique_ptr<KeychainBackend> qtKeychainBackend();

class KeychainStorage : public SecureStorage {
public:
  explicit KeychainStorage(std::unique_ptr<KeychainBackend> backend = qtKeychainBackend());
  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<void> write(QString key, QString value) override;
  QCoro::Task<void> remove(QString key) override;
  QCoro::Task<void> removeAll() override;

  // True once the keychain was found unreachable; from then on values live in memory.
  bool inMemory() const { return inMemory_; }

  static const QString indexKey;

private:
  // False when the reply says the keychain is unreachable (and memory takes over); throws on
  // any other failure.
  bool reached(const KeychainBackend::Reply &reply);
  QCoro::Task<bool> loadIndex();
  QCoro::Task<void> saveIndex();

  std::unique_ptr<KeychainBackend> backend_;
  bool inMemory_ = false;
  MemorySecureStorage memory_;
  std::optional<QStringList> index_;
  bool savingIndex_ = false;
  bool indexDirty_ = false;
};

} // namespace kavrel
