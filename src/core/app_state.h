#pragma once
// The long-lived objects of one run, created once by the root: the client, the second
// identity, the session, module access and the write queue. Reacts to the session: each time it
// becomes ready with a role other than the last one, that role's access is loaded and the
// queue replayed.
#include "core/api_client.h"
#include "core/identity.h"
#include "core/outbox.h"
#include "core/session.h"

#include <QObject>
#include <functional>
#include <memory>

namespace kavrel {

class AppState : public QObject {
  Q_OBJECT
public:
  struct Options {
    std::shared_ptr<HttpTransport> transport; // null: the network
    SecureStorage *storage = nullptr;         // null: secureStorage()
    QString outboxDirectory;                  // empty: the application-support folder
  };

  explicit AppState(Options options, QObject *parent = nullptr);
  explicit AppState(QObject *parent = nullptr) : AppState(Options{}, parent) {}

  // Loads the queue, then restores the identity and after it the session.
  void start();

  ApiClient &client() { return *client_; }
  Identity &identity() { return *identity_; }
  Session &session() { return *session_; }
  Outbox &outbox() { return *outbox_; }

  // Module access is loaded through this hook (set once the access object exists).
  std::function<void(const QString &role)> loadAccess;
  const std::optional<QString> &lastRole() const { return lastRole_; }

private:
  void onSessionChanged();

  std::unique_ptr<ApiClient> client_;
  std::unique_ptr<Identity> identity_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<Outbox> outbox_;
  std::optional<QString> lastRole_;
};

} // namespace kavrel
