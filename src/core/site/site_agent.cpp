#include "core/site/site_agent.h"

#include "core/net/reply_end.h"

#include "core/academic/json_read.h"
#include "core/api/ai_api.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/app_config.h"
#include "core/site/site_logic.h"

#include <QPointer>
#include <QTimer>
#include <qcoro6/qcoro/qcorotimer.h>

namespace kavrel::site {

using academic::member;
using academic::textAt;
using namespace std::chrono_literals;

namespace {

QString failureOf(const std::exception &e) { return QString::fromUtf8(e.what()); }

// The service answers a message or a build it will not take with accepted: false and why.
void throwIfRefused(const Json &reply, const QString &fallback) {
  if (!academic::isFalseAt(reply, "accepted")) return;
  const QString why = textAt(reply, "reason");
  throw std::runtime_error((why.isEmpty() ? fallback : why).toStdString());
}

// The stream has no time limit of its own.
constexpr std::chrono::milliseconds unbounded = 24h * 365;

// Ends early when the agent goes, so a closed editor leaves no wait behind.
QCoro::Task<void> timerWait(std::chrono::milliseconds ms, QPointer<QObject> owner) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(ms);
  co_await OwnedWait(&timer, &QTimer::timeout, owner.data());
}

} // namespace

SiteAgent::SiteAgent(ApiClient &client, std::function<void(QString)> refresh, QObject *parent)
    : QObject(parent), client_(client), refresh_(std::move(refresh)),
      wait_([this](std::chrono::milliseconds ms) { return timerWait(ms, QPointer<QObject>(this)); }) {}

SiteAgent::~SiteAgent() { close(); }

std::chrono::milliseconds SiteAgent::backoff(int failures) {
  const qint64 ms = 1000LL << std::clamp(failures, 0, 4);
  return std::chrono::milliseconds(std::min<qint64>(std::max<qint64>(ms, 1000), 15000));
}

void SiteAgent::set(const std::function<void()> &change) {
  if (closed_) return;
  change();
  syncKeepalive();
  Q_EMIT changed();
}

void SiteAgent::syncKeepalive() {
  const bool active = working_ || building();
  if (active && !keepalive_) {
    keepalive_ = new QTimer(this);
    keepalive_->setInterval(keepaliveEvery);
    QPointer<SiteAgent> self(this);
    connect(keepalive_, &QTimer::timeout, this, [this] {
      if (!sessionId_) return;
      [](ApiClient &client, QString id) -> QCoro::Task<void> {
        AiApi ai(client);
        try {
          co_await ai.siteKeepalive(id);
        } catch (...) {
        }
      }(client_, *sessionId_);
    });
    keepalive_->start();
  } else if (!active && keepalive_) {
    keepalive_->stop();
    keepalive_->deleteLater();
    keepalive_ = nullptr;
  }
}

QCoro::Task<void> SiteAgent::start() {
  QPointer<SiteAgent> self(this);
  try {
    AiApi ai(client_);
    const Json reply = co_await ai.openSiteSession();
    if (!self) co_return;
    const QString id = textAt(reply, "session_id");
    if (id.isEmpty()) {
      const QString why = textAt(reply, "error");
      set([&] { error_ = why.isEmpty() ? u"The assistant could not be started."_s : why; });
      co_return;
    }
    if (closed_) {
      // closed while it opened: let the session go at once
      try {
        co_await ai.siteClose(id);
      } catch (...) {
      }
      co_return;
    }
    sessionId_ = id;
    if (academic::isTrueAt(reply, "resumed")) {
      resumed_ = true;
      set([&] { working_ = true; }); // the earlier build is still running on the service
    }
    co_await listen();
  } catch (const std::exception &e) {
    if (!self) co_return;
    const QString text = failureOf(e);
    set([&] { error_ = text; });
  }
}

QCoro::Task<void> SiteAgent::listen() {
  QPointer<SiteAgent> self(this);
  int failures = 0;
  const QString url = AppConfig::apiBase() + u"/api/ai/site/session/"_s + encodeComponent(*sessionId_) + u"/stream"_s;
  if (!AppConfig::isSafeOrigin(url)) {
    set([&] { error_ = ApiError::insecure; });
    co_return;
  }
  while (!closed_) {
    QPointer<QObject> attempt = new QObject(this);
    attempt_ = attempt;
    HttpRequest request{.method = "GET", .url = QUrl(url), .limit = unbounded, .owner = attempt.data()};
    request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("text/event-stream")));
    // the tokens are read afresh at every attempt
    if (client_.token())
      request.headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + client_.token()->toUtf8()));
    if (client_.identity())
      request.headers.append(qMakePair(QByteArray("X-Kavrel-Identity"), client_.identity()->toUtf8()));
    bool gone = false;
    try {
      std::unique_ptr<HttpStream> stream = co_await client_.inner()->open(request);
      if (!self) co_return;
      const int status = stream->status();
      if (status == 404) {
        gone = true;
        set([&] { error_ = u"The assistant's session has closed. Open the editor again."_s; });
      } else if (status == 401) {
        // the shared client renews the token on the way; then the stream is tried again
        AiApi ai(client_);
        try {
          co_await ai.siteKeepalive(*sessionId_);
        } catch (...) {
        }
        if (!self) co_return;
      } else if (status < 400) {
        failures = 0;
        if (reconnecting_) set([&] { reconnecting_ = false; });
        SseParser parser;
        while (!closed_) {
          std::optional<QByteArray> chunk = co_await stream->next(unbounded);
          if (!self) co_return;
          if (!chunk || closed_) break;
          for (const SseEvent &e : parser.feed(*chunk)) {
            if (closed_) break;
            handle(e.event, e.data);
          }
        }
      }
    } catch (...) {
      // any failure of an attempt leads to a reconnection, never to an error shown
    }
    if (!self) co_return;
    delete attempt.data();
    if (gone || closed_) break;
    set([&] { reconnecting_ = true; });
    const std::chrono::milliseconds pause = backoff(failures);
    QCoro::Task<void> waiting = wait_(pause);
    co_await std::move(waiting);
    if (!self) co_return;
    if (failures < 4) ++failures;
  }
}

void SiteAgent::handle(const QString &event, const Json &data) {
  if (closed_) return;
  if (event == u"ready") {
    set([&] { ready_ = true; });
  } else if (event == u"delta") {
    set([&] { messages_ = chatSay(messages_, textAt(data, "text")); });
  } else if (event == u"acting") {
    set([&] { messages_ = chatActing(messages_, textAt(data, "tool")); });
  } else if (event == u"error") {
    set([&] {
      error_ = textAt(data, "message");
      working_ = false;
    });
  } else if (event == u"done") {
    set([&] { working_ = false; });
  } else if (event == u"import_error") {
    const Json &m = member(data, "message");
    set([&] { error_ = m.is_null() ? u"The build could not be started."_s : textAt(data, "message"); });
  } else if (event == u"refresh") {
    if (refresh_) refresh_(textAt(data, "path"));
  } else if (event.startsWith(u"import_"_s)) {
    set([&] {
      run_ = reduceImportRun(run_, event, data);
      if (const std::optional<QString> marker = importMarker(event, data); marker && !marker->isEmpty()) {
        std::vector<ChatMsg> next = messages_;
        next.push_back({u"note"_s, *marker, {}});
        messages_ = std::move(next);
      }
      if (event == u"import_resumed") working_ = true;
    });
  }
}

QCoro::Task<void> SiteAgent::send(QString text, QString pagePath) {
  const QString t = text.trimmed();
  if (!sessionId_ || working_ || t.isEmpty() || closed_) co_return;
  QPointer<SiteAgent> self(this);
  set([&] {
    std::vector<ChatMsg> next = messages_;
    next.push_back({u"user"_s, t, {}});
    messages_ = std::move(next);
    working_ = true;
    error_.reset();
  });
  try {
    AiApi ai(client_);
    const Json context{{"page", ss(pagePath)}};
    const Json reply = co_await ai.siteMessage(*sessionId_, t, context);
    if (!self) co_return;
    throwIfRefused(reply, u"The assistant did not accept that."_s);
  } catch (const std::exception &e) {
    if (self) failed(e);
  }
}

void SiteAgent::failed(const std::exception &e) {
  const QString text = failureOf(e);
  set([&] {
    error_ = text;
    working_ = false;
  });
}

QCoro::Task<void> SiteAgent::startBuild(Json body) {
  if (!sessionId_ || !ready_ || working_ || resumed_ || closed_) co_return;
  QPointer<SiteAgent> self(this);
  set([&] {
    working_ = true;
    error_.reset();
  });
  try {
    AiApi ai(client_);
    const Json reply = co_await ai.siteBuild(*sessionId_, body);
    if (!self) co_return;
    throwIfRefused(reply, u"The build could not be started."_s);
  } catch (const std::exception &e) {
    if (self) failed(e);
  }
}

QCoro::Task<void> SiteAgent::stop() {
  if (!sessionId_) co_return;
  QPointer<SiteAgent> self(this);
  try {
    AiApi ai(client_);
    co_await ai.siteStop(*sessionId_);
  } catch (...) {
  }
  if (!self) co_return;
  set([&] { working_ = false; });
}

void SiteAgent::close() {
  if (closed_) return;
  closed_ = true;
  if (keepalive_) keepalive_->stop();
  delete attempt_.data(); // ends the stream loop
  if (sessionId_) {
    [](ApiClient &client, QString id) -> QCoro::Task<void> {
      AiApi ai(client);
      try {
        co_await ai.siteClose(id);
      } catch (...) {
      }
    }(client_, *sessionId_);
  }
}

} // namespace kavrel::site
