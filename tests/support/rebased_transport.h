#pragma once
// Sends every request to the stand-in on 127.0.0.1 instead of the configured service origin:
// the client builds its URLs from the fixed apiBase, so end-to-end tests move them here.
#include "core/net/http_transport.h"

namespace kavrel::test {

class RebasedTransport : public HttpTransport {
public:
  // Loopback only: the port is the one thing a caller chooses.
  RebasedTransport(std::shared_ptr<HttpTransport> inner, quint16 port)
      : port_(port), inner_(std::move(inner)) {}

  QCoro::Task<HttpReply> send(HttpRequest request) override;
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest request) override;

  QUrl rebase(const QUrl &url) const;

private:
  quint16 port_;
  // last, so it closes first: what its closing ends may still send, and rebase, meanwhile
  std::shared_ptr<HttpTransport> inner_;
};

} // namespace kavrel::test
