#pragma once
// A holder on a fake transport, and a table check: each operation sends exactly one request
// with the expected method, path and body.
#include "core/api/kavrel_api.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "core/session/app_config.h"
#include "support/qstring_print.h"

#include <ostream>


namespace kavrel::test {

// The path and query as they go on the wire (QUrl::toString would show %20 as a space).
inline QString wirePath(const HttpRequest &r) {
  const QString url = QString::fromLatin1(r.url.toEncoded());
  const QString base = AppConfig::apiBase();
  return url.startsWith(base) ? url.mid(base.size()) : url;
}

template <typename T> QCoro::Task<void> drop(QCoro::Task<T> task) { co_await std::move(task); }

struct Call {
  const char *name;
  std::function<QCoro::Task<void>(KavrelApi &)> run;
  QByteArray method;
  QString path;
  Json body = nullptr; // null: no body sent
};

inline Json j(const char *text) { return Json::parse(text); }

class FacadeTest : public ::testing::Test {
protected:
  FacadeTest() {
    fake->handler = [](const HttpRequest &) { return Scripted{200, "{}"}; };
  }

  void checkCalls(const std::vector<Call> &calls) {
    for (const Call &c : calls) {
      SCOPED_TRACE(c.name);
      client.clearCache();
      fake->requests.clear();
      run(c.run(api));
      ASSERT_EQ(fake->requests.size(), 1);
      const HttpRequest &r = fake->requests.front();
      EXPECT_EQ(r.method, c.method);
      EXPECT_EQ(wirePath(r), c.path);
      EXPECT_EQ(FakeTransport::bodyOf(r).dump(), c.body.dump());
    }
  }

  QString lastPath() const { return wirePath(fake->requests.back()); }
  Json lastBody() const { return FakeTransport::bodyOf(fake->requests.back()); }

  // Every request gets this one reply.
  void answerAll(int status, const QByteArray &body) {
    fake->handler = [status, body](const HttpRequest &) { return Scripted{status, body}; };
  }

  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  KavrelApi api{client};
};

// QCoro's waitFor never returns when the task throws, so failures are caught inside a task.
template <typename T> QCoro::Task<std::optional<ApiError>> caught(QCoro::Task<T> task) {
  std::optional<ApiError> error;
  try {
    co_await std::move(task);
  } catch (const ApiError &e) {
    error = e;
  } catch (...) {
    error = ApiError(-2, u"not an ApiError"_s);
  }
  co_return error;
}

// Runs a task expected to fail and returns its ApiError.
template <typename T> ApiError failure(QCoro::Task<T> task) {
  std::optional<ApiError> error = run(caught(std::move(task)));
  if (!error) {
    ADD_FAILURE() << "no ApiError";
    return ApiError(-1, {});
  }
  return *error;
}

} // namespace kavrel::test
