#pragma once
// An optional second identity of the person at the keyboard, read from secure storage at
// start; while present its token goes with every request.
#include "core/net/api_client.h"
#include "core/session/secure_storage.h"

#include <QObject>

namespace kavrel {

class Identity : public QObject {
  Q_OBJECT
public:
  Identity(ApiClient &client, SecureStorage &storage, QObject *parent = nullptr)
      : QObject(parent), client_(client), storage_(storage) {}

  QCoro::Task<void> boot();
  // On sign-out: the next person must not act under this one's identity.
  void forget();

  const std::optional<QString> &token() const { return token_; }
  const std::optional<QString> &email() const { return email_; }
  const std::optional<QString> &name() const { return name_; }

Q_SIGNALS:
  void changed();

private:
  ApiClient &client_;
  SecureStorage &storage_;
  std::optional<QString> token_, email_, name_;
};

} // namespace kavrel
