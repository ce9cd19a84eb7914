#include "support/rebased_transport.h"

namespace kavrel::test {

QUrl RebasedTransport::rebase(const QUrl &url) const {
  QUrl out = url;
  out.setScheme(QStringLiteral("http"));
  out.setUserInfo({});
  out.setHost(QStringLiteral("127.0.0.1"));
  out.setPort(port_);
  return out;
}

QCoro::Task<HttpReply> RebasedTransport::send(HttpRequest request) {
  request.url = rebase(request.url);
  co_return co_await inner_->send(std::move(request));
}

QCoro::Task<std::unique_ptr<HttpStream>> RebasedTransport::open(HttpRequest request) {
  request.url = rebase(request.url);
  co_return co_await inner_->open(std::move(request));
}

} // namespace kavrel::test
