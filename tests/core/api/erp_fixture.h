#pragma once
// A fresh client on a fake transport for each ERP test, and the process-wide memo emptied.
#include "core/api/erp_api.h"
#include "facade_fixture.h"
#include "core/session/app_config.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kavrel::test {

struct ErpHarness {
  ErpHarness() {
    ErpApi::clearCache();
    // anything not scripted answers with a small object
    fake->handler = [](const HttpRequest &) { return Scripted{200, R"({"id":"r1"})"}; };
  }
  ~ErpHarness() { ErpApi::clearCache(); }

  QStringList paths() const {
    QStringList out;
    for (const auto &r : fake->requests)
      out << wirePath(r);
    return out;
  }

  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  ErpApi erp{client};
};

class ErpTest : public ::testing::Test {
protected:
  ErpHarness h;
  FakeTransport &fake = *h.fake;
  ApiClient &client = h.client;
  ErpApi &erp = h.erp;
};

// One operation and the one request it must send.
struct Row {
  const char *op;
  std::function<void(ErpApi &)> call;
  QByteArray method;
  QString path;
  std::optional<Json> body; // nothing: no body at all
};

#define ERP_CALL(expr) [](ErpApi &e) { (void)::kavrel::test::run(e.expr); }

inline void expectRows(const std::vector<Row> &rows) {
  for (const Row &row : rows) {
    SCOPED_TRACE(row.op);
    ErpHarness h;
    try {
      row.call(h.erp);
    } catch (const ApiError &) {
      // only the request matters here; replies are checked elsewhere
    }
    ASSERT_EQ(h.fake->requests.size(), 1) << h.paths().join(u", "_s).toStdString();
    const HttpRequest &r = h.fake->requests.front();
    EXPECT_EQ(r.method, row.method);
    EXPECT_EQ(wirePath(r).toStdString(), row.path.toStdString());
    if (row.body)
      EXPECT_EQ(FakeTransport::bodyOf(r).dump(), row.body->dump());
    else
      EXPECT_TRUE(r.body.isEmpty()) << r.body.toStdString();
  }
}

} // namespace kavrel::test
