/*
 * Plays a network from a script without sleeping: delays are only compared with limits. Both ways
 * of sending record the request and pick its reply before they wait for a loop turn, so replies
 * are dealt in the order of the calls. A failure or timeout is thrown only after that turn.
 */
#include "support/fake_transport.h"

#include "core/net/reply_end.h"
#include "core/session/app_config.h"

#include <QPointer>

namespace kavrel::test {

using namespace std::chrono_literals;

namespace {
// A later turn of the event loop, as over a network; false when the request's owner went first,
// so a call still waiting when its client goes ends then, as it does on the real transport.
QCoro::Task<bool> later(const QObject *owner) { return pauseFor(0ms, owner); }

QString keyOf(const QByteArray &method, const QString &path) { return QString::fromLatin1(method) + u' ' + path; }

class FakeStream final : public HttpStream {
public:
  FakeStream(int status, std::vector<Piece> pieces, const QObject *owner)
      : status_(status), pieces_(std::move(pieces)), owner_(owner) {}
  int status() const override { return status_; }
  QCoro::Task<std::optional<QByteArray>> next(std::chrono::milliseconds silence) override {
    const bool reached = co_await later(owner_.data());
    if (!reached) throw TransportError(false);
    if (at_ >= pieces_.size()) co_return std::nullopt;
    // The piece counts as consumed even if it times out. Quiet time equal to the allowed silence
    // is already too long: 30 s against 30 s throws, 29 s passes.
    const Piece &p = pieces_[at_++];
    if (p.after >= silence) throw TransportError(true);
    co_return QByteArray(p.bytes);
  }

private:
  int status_;
  std::vector<Piece> pieces_;
  size_t at_ = 0;
  QPointer<const QObject> owner_;
};
} // namespace

void FakeTransport::reply(const QByteArray &method, const QString &path, Scripted s) {
  script_[keyOf(method, path)].push_back(std::move(s));
}

void FakeTransport::reply(const QByteArray &method, const QString &path, int status, const Json &body) {
  reply(method, path, Scripted{status, QByteArray::fromStdString(body.dump())});
}

void FakeTransport::replyText(const QByteArray &method, const QString &path, int status, const QByteArray &body) {
  reply(method, path, Scripted{status, body});
}

// Cuts the service base off the encoded address and keeps the query, so the base plus "/a?b=1"
// gives "/a?b=1". An address elsewhere gives its path alone, without the query.
QString FakeTransport::pathOf(const HttpRequest &r) {
  const QString url = r.url.toString(QUrl::FullyEncoded);
  const QString base = AppConfig::apiBase();
  return url.startsWith(base) ? url.mid(base.size()) : r.url.path();
}

// An empty body gives a null value; a malformed one gives a discarded value instead of throwing.
Json FakeTransport::bodyOf(const HttpRequest &r) {
  if (r.body.isEmpty()) return nullptr;
  return Json::parse(r.body.constData(), r.body.constData() + r.body.size(), nullptr, false);
}

int FakeTransport::count(const QByteArray &method, const QString &path) const {
  int n = 0;
  for (const auto &r : requests)
    if (r.method == method && pathOf(r) == path) ++n;
  return n;
}

// With A and B queued, the calls get A, B, B. If C is queued after that, the next call gets C. The
// handler is asked only when the key has no replies, and without one the answer is a 404.
Scripted FakeTransport::take(const HttpRequest &r) {
  auto it = script_.find(keyOf(r.method, pathOf(r)));
  if (it != script_.end() && !it->empty()) {
    // a used reply gives way to a newer one; the last one repeats
    if (it->front().used && it->size() > 1) it->pop_front();
    // Marked here and removed only on a later call, so the queue never runs empty.
    it->front().used = true;
    return it->front();
  }
  if (handler) return handler(r);
  return Scripted{404, R"({"detail":"Not scripted"})"};
}

QCoro::Task<HttpReply> FakeTransport::send(HttpRequest request) {
  requests.append(request);
  Scripted s = take(request);
  const bool reached = co_await later(request.owner);
  if (!reached || s.fail) throw TransportError(false);
  // A delay equal to the limit already counts as a timeout; a scripted failure is tested earlier
  // and wins.
  if (s.delay >= request.limit) throw TransportError(true);
  QByteArray body = s.body;
  // A reply scripted in pieces can also be read whole: they are joined in order after any plain
  // body.
  if (!s.pieces.empty())
    for (const auto &p : s.pieces) body += p.bytes;
  co_return HttpReply{s.status, body};
}

QCoro::Task<std::unique_ptr<HttpStream>> FakeTransport::open(HttpRequest request) {
  requests.append(request);
  Scripted s = take(request);
  const bool reached = co_await later(request.owner);
  if (!reached || s.fail) throw TransportError(false);
  if (s.delay >= request.limit) throw TransportError(true);
  std::vector<Piece> pieces = s.pieces;
  // A plain body is streamed as one piece, and an empty one ends the stream at the first read.
  // When pieces are scripted, the plain body is left out.
  if (pieces.empty() && !s.body.isEmpty()) pieces.push_back({s.body});
  co_return std::make_unique<FakeStream>(s.status, std::move(pieces), request.owner);
}

} // namespace kavrel::test
