#pragma once
// The long-lived objects of one run, created once by the root: the client, the second
// identity, the session, module access and the write queue. Reacts to the session: each time it
// becomes ready with a role other than the last one, that role's access is loaded and the
// queue replayed.
#include "core/net/api_client.h"
#include "core/session/identity.h"
#include "core/access/module_access.h"
#include "core/net/outbox.h"
#include "core/session/session.h"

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
  ModuleAccess &access() { return *access_; }

  // Replaces the access load for tests that watch it; by default the role's access loads.
  std::function<void(const QString &role)> loadAccess;
  const std::optional<QString> &lastRole() const { return lastRole_; }

private:
  void onSessionChanged();

  std::unique_ptr<ApiClient> client_;
  std::unique_ptr<Identity> identity_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<ModuleAccess> access_;
  std::unique_ptr<Outbox> outbox_;
  std::optional<QString> lastRole_;
};

} // namespace kavrel
