#pragma once
// An ApiClient over a scripted transport, a token with a chosen payload, and the ApiError that
// a call ends with.
#include "core/net/api_client.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <memory>

namespace kavrel::test {

struct ClientFixture {
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient api{fake};
};

// A three-part token whose middle part is `payload`, base64url without padding.
inline QString tokenWith(const Json &payload) {
  auto part = [](const Json &j) {
    return QString::fromLatin1(QByteArray::fromStdString(j.dump()).toBase64(QByteArray::Base64UrlEncoding |
                                                                            QByteArray::OmitTrailingEquals));
  };
  return part(Json{{"alg", "HS256"}}) + u'.' + part(payload) + QStringLiteral(".sig");
}

template <typename T> ApiError errorOf(QCoro::Task<T> task) {
  try {
    run(std::move(task));
  } catch (const ApiError &e) {
    return e;
  }
  ADD_FAILURE() << "no error";
  return ApiError(-1, {});
}

} // namespace kavrel::test
