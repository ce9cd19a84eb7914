#pragma once
// What the transport screens' tests share: the body of the last write of a method.
#include "support/fake_transport.h"

namespace kavrel::transport {

inline Json lastBody(const test::FakeTransport &fake, const QByteArray &method = "POST") {
  Json sent;
  for (const HttpRequest &r : fake.requests)
    if (r.method == method) sent = test::FakeTransport::bodyOf(r);
  return sent;
}

} // namespace kavrel::transport
