#include "core/net/http_transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <qcoro6/qcoro/qcoronetworkreply.h>
#include <qcoro6/qcoro/qcorosignal.h>

namespace kavrel {

namespace {

QNetworkRequest toQt(const HttpRequest &r) {
  QNetworkRequest q(r.url);
  for (const auto &h : r.headers) q.setRawHeader(h.first, h.second);
  // the token, the identity and a 307's body must never follow a redirect to another host
  q.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  return q;
}

QNetworkReply *start(QNetworkAccessManager &nam, const HttpRequest &r) {
  QNetworkRequest q = toQt(r);
  if (r.body.isEmpty() && (r.method == "GET" || r.method == "DELETE"))
    return nam.sendCustomRequest(q, r.method);
  return nam.sendCustomRequest(q, r.method, r.body);
}

int statusOf(QNetworkReply *reply) {
  QVariant v = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  return v.isValid() ? v.toInt() : 0;
}

class NetworkStream final : public HttpStream {
public:
  explicit NetworkStream(QNetworkReply *reply) : reply_(reply) {}
  ~NetworkStream() override {
    if (reply_) {
      reply_->abort();
      reply_->deleteLater();
    }
  }
  int status() const override { return reply_ ? statusOf(reply_) : 0; }

  QCoro::Task<std::optional<QByteArray>> next(std::chrono::milliseconds silence) override {
    while (reply_) {
      if (reply_->bytesAvailable() > 0) co_return reply_->readAll();
      if (reply_->isFinished()) {
        if (reply_->error() != QNetworkReply::NoError && reply_->error() < QNetworkReply::ContentAccessDenied)
          throw TransportError(false);
        co_return std::nullopt;
      }
      QPointer<QNetworkReply> r = reply_;
      const bool ready = co_await qCoro(r.data()).waitForReadyRead(silence);
      if (!r) break;
      if (!ready && !r->isFinished() && r->bytesAvailable() == 0) throw TransportError(true);
    }
    co_return std::nullopt;
  }

private:
  QPointer<QNetworkReply> reply_;
};

class NetworkTransport final : public HttpTransport {
public:
  QCoro::Task<HttpReply> send(HttpRequest request) override {
    QPointer<QNetworkReply> reply = start(nam_, request);
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
      timedOut = true;
      reply->abort();
    });
    deadline.start(request.limit);
    bool tooLarge = false;
    if (request.maxBytes > 0)
      QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&, max = request.maxBytes](qint64 got, qint64 total) {
        if (got <= max && total <= max) return;
        tooLarge = true;
        reply->abort();
      });
    if (!reply->isFinished()) co_await qCoro(reply.data(), &QNetworkReply::finished);
    deadline.stop();
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> guard(reply.data(),
                                                                   [](QNetworkReply *r) { r->deleteLater(); });
    if (timedOut) throw TransportError(true);
    if (tooLarge) {
      TransportError e(false);
      e.tooLarge = true;
      throw e;
    }
    const int status = statusOf(reply);
    if (status == 0) throw TransportError(false);
    co_return HttpReply{status, reply->readAll()};
  }

  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest request) override {
    QPointer<QNetworkReply> reply = start(nam_, request);
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
      timedOut = true;
      reply->abort();
    });
    deadline.start(request.limit);
    if (!reply->isFinished() && statusOf(reply) == 0) {
      // headers are in once the status is known; a failure finishes the reply instead
      while (reply && !timedOut && !reply->isFinished() && statusOf(reply) == 0)
        co_await qCoro(reply.data(), &QNetworkReply::metaDataChanged, std::chrono::milliseconds(50));
    }
    deadline.stop();
    if (timedOut) {
      if (reply) reply->deleteLater();
      throw TransportError(true);
    }
    if (!reply || statusOf(reply) == 0) {
      if (reply) reply->deleteLater();
      throw TransportError(false);
    }
    co_return std::make_unique<NetworkStream>(reply.data());
  }

private:
  QNetworkAccessManager nam_;
};

} // namespace

std::shared_ptr<HttpTransport> makeNetworkTransport() { return std::make_shared<NetworkTransport>(); }

} // namespace kavrel
