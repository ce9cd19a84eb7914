#pragma once
// A client on a scripted transport, and short builders of record rows.
#include "core/net/api_client.h"
#include "support/fake_transport.h"
#include "support/run_task.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>


namespace kavrel::finance::test {

using namespace kavrel::test;

inline Json row(const Json &id, Json data) { return Json{{"id", id}, {"data", std::move(data)}}; }

// The ApiError a task ends with, or nothing; `run` alone never returns from a failed task.
template <typename T> QCoro::Task<std::optional<ApiError>> failureOf(QCoro::Task<T> task) {
  try {
    co_await std::move(task);
  } catch (const ApiError &e) {
    co_return e;
  }
  co_return std::nullopt;
}

struct FinanceFixture : ::testing::Test {
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};

  void rowsOf(const QString &module, const Json &rows) {
    fake->reply("GET", u"/api/erp/records/"_s + module + u"?limit=100&offset=0"_s, 200, Json{{"items", rows}});
  }
  int gets(const QString &module) const { return fake->count("GET", u"/api/erp/records/"_s + module + u"?limit=100&offset=0"_s); }
  std::vector<Json> posted(const QString &path) const {
    std::vector<Json> out;
    for (const auto &r : fake->requests)
      if (r.method == "POST" && FakeTransport::pathOf(r) == path) out.push_back(FakeTransport::bodyOf(r));
    return out;
  }
};

} // namespace kavrel::finance::test
