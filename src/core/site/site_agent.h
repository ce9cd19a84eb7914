#pragma once
// The client side of one conversation with the website assistant: it opens the session, sends
// the user's requests, starts and stops builds, keeps the session alive while work runs, and
// follows the assistant through its event stream, read on a connection of its own and reopened
// with back-off when it drops. Every change of what it knows ends in one `changed`.
#include "core/site/site_run.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QTimer;

namespace kavrel {
class ApiClient;
}

namespace kavrel::site {

struct SseEvent;

class SiteAgent : public QObject {
  Q_OBJECT
public:
  using Wait = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

  SiteAgent(ApiClient &client, std::function<void(QString path)> refresh, QObject *parent = nullptr);
  ~SiteAgent() override;

  // Opens the session and listens until closed or the session is gone.
  QCoro::Task<void> start();
  QCoro::Task<void> send(QString text, QString pagePath);
  QCoro::Task<void> startBuild(Json body);
  QCoro::Task<void> stop();
  void close();

  const std::vector<ChatMsg> &messages() const { return messages_; }
  const std::optional<ImportRun> &run() const { return run_; }
  bool working() const { return working_; }
  bool ready() const { return ready_; }
  const std::optional<QString> &error() const { return error_; }
  bool reconnecting() const { return reconnecting_; }
  const std::optional<QString> &sessionId() const { return sessionId_; }
  bool resumed() const { return resumed_; }
  bool closed() const { return closed_; }
  bool building() const { return run_ && !run_->finished(); }
  QTimer *keepaliveTimer() const { return keepalive_; }

  // How the reconnection waits are waited (tests answer at once and note the wait).
  void setWait(Wait wait) { wait_ = std::move(wait); }
  // Hands one event to the agent as the stream would.
  void handle(const QString &event, const Json &data);

  static constexpr std::chrono::seconds keepaliveEvery{300};
  static std::chrono::milliseconds backoff(int failures);

Q_SIGNALS:
  void changed();

private:
  QCoro::Task<void> listen();
  void set(const std::function<void()> &change);
  // The request's error shown, and the agent idle again.
  void failed(const std::exception &e);
  void syncKeepalive();

  ApiClient &client_;
  std::function<void(QString)> refresh_;
  std::vector<ChatMsg> messages_;
  std::optional<ImportRun> run_;
  bool working_ = false;
  bool ready_ = false;
  std::optional<QString> error_;
  bool reconnecting_ = false;
  std::optional<QString> sessionId_;
  bool resumed_ = false;
  bool closed_ = false;
  QPointer<QObject> attempt_; // the current connection: deleting it cuts the stream
  QTimer *keepalive_ = nullptr;
  Wait wait_;
};

} // namespace kavrel::site
