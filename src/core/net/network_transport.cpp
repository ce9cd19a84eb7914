#include "core/net/http_transport.h"
#include "core/net/live_replies.h"
#include "core/net/reply_end.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstring>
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

// A write's body that can be read only once. Qt sends a request again by itself when the
// connection drops before the reply; for a write that would store it twice unseen, so the
// body cannot be rewound and Qt reports the failure instead.
class OnceBody final : public QIODevice {
public:
  explicit OnceBody(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return bytes_.size() - at_ + QIODevice::bytesAvailable(); }
  bool reset() override { return false; }

protected:
  qint64 readData(char *data, qint64 max) override {
    const qint64 n = std::min(max, qint64(bytes_.size()) - at_);
    if (n <= 0) return -1;
    std::memcpy(data, bytes_.constData() + at_, size_t(n));
    at_ += n;
    return n;
  }
  qint64 writeData(const char *, qint64) override { return -1; }

private:
  QByteArray bytes_;
  qint64 at_ = 0;
};

QNetworkReply *start(QNetworkAccessManager &nam, const HttpRequest &r) {
  QNetworkRequest q = toQt(r);
  if (r.body.isEmpty() && (r.method == "GET" || r.method == "HEAD"))
    return countedReply(nam.sendCustomRequest(q, r.method));
  if (r.method == "GET") return countedReply(nam.sendCustomRequest(q, r.method, r.body));
  q.setHeader(QNetworkRequest::ContentLengthHeader, r.body.size());
  q.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
  auto *body = new OnceBody(r.body);
  QNetworkReply *reply = countedReply(nam.sendCustomRequest(q, r.method, body));
  body->setParent(reply);
  return reply;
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

// Aborts a reply whose time is up; `passed` says afterwards that the deadline ended it.
struct Deadline {
  QTimer timer;
  bool passed = false;
  Deadline(QNetworkReply *reply, std::chrono::milliseconds limit) {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [this, reply] {
      passed = true;
      reply->abort();
    });
    timer.start(limit);
  }
  void stop() { timer.stop(); }
};

class NetworkTransport final : public HttpTransport {
public:
  // Closing ends the replies still under way; what their waiters send then is refused, never
  // started on the manager that is going.
  ~NetworkTransport() override { closing_ = true; }

  QCoro::Task<HttpReply> send(HttpRequest request) override {
    if (closing_) throw TransportError(false);
    QPointer<QNetworkReply> reply = start(nam_, request);
    Deadline deadline(reply, request.limit);
    bool tooLarge = false;
    if (request.maxBytes > 0)
      QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&, max = request.maxBytes](qint64 got, qint64 total) {
        if (got <= max && total <= max) return;
        tooLarge = true;
        reply->abort();
      });
    const bool whole = co_await ReplyEnd(reply.data(), request.owner);
    deadline.stop();
    if (!whole || !reply) {
      if (reply) reply->deleteLater();
      throw TransportError(false);
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> guard(reply.data(),
                                                                   [](QNetworkReply *r) { r->deleteLater(); });
    if (deadline.passed) throw TransportError(true);
    if (tooLarge) {
      TransportError e(false);
      e.tooLarge = true;
      throw e;
    }
    const int status = statusOf(reply);
    if (status == 0) throw TransportError(false);
    // A success cut short after its headers (a dropped connection, fewer bytes than announced)
    // is no answer: its part of a body must never pass for the whole.
    if (status >= 200 && status < 300 && reply->error() != QNetworkReply::NoError) throw TransportError(false);
    QByteArray body = reply->readAll();
    // Qt does not always report a close that races the last read: count the bytes ourselves
    // where the length was announced and the body reaches us as sent.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (status >= 200 && status < 300 && announced.isValid() && !reply->hasRawHeader("Content-Encoding") &&
        request.method != "HEAD" && body.size() != announced.toLongLong())
      throw TransportError(false);
    co_return HttpReply{status, std::move(body)};
  }

  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest request) override {
    if (closing_) throw TransportError(false);
    QPointer<QNetworkReply> reply = start(nam_, request);
    Deadline deadline(reply, request.limit);
    if (!reply->isFinished() && statusOf(reply) == 0) {
      // headers are in once the status is known; a failure finishes the reply instead. Each round
      // waits for either, or a short tick, on a timer of our own: awaiting the signal with a
      // timeout touched its freed timer when the signal came after the timeout
      QTimer tick;
      tick.setSingleShot(true);
      QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, &tick, [&tick] { tick.start(0); });
      QObject::connect(reply.data(), &QNetworkReply::finished, &tick, [&tick] { tick.start(0); });
      while (reply && !deadline.passed && !reply->isFinished() && statusOf(reply) == 0) {
        tick.start(50);
        co_await OwnedWait(&tick, &QTimer::timeout, nullptr);
      }
    }
    deadline.stop();
    if (deadline.passed) {
      if (reply) reply->deleteLater();
      throw TransportError(true);
    }
    if (!reply || statusOf(reply) == 0) {
      if (reply) reply->deleteLater();
      throw TransportError(false);
    }
    // a stream ends with its owner, so a reader waiting on it is let go instead of held forever
    if (request.owner) QObject::connect(request.owner, &QObject::destroyed, reply.data(), [r = reply.data()] { r->abort(); });
    co_return std::make_unique<NetworkStream>(reply.data());
  }

private:
  bool closing_ = false;
  QNetworkAccessManager nam_;
};

} // namespace

std::shared_ptr<HttpTransport> makeNetworkTransport() { return std::make_shared<NetworkTransport>(); }

} // namespace kavrel
