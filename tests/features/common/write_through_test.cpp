// One press's write: the reply, or the sentence the screen shows in its place.
#include "features/common/common_fixture.h"
#include "features/common/once_call.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

// A blank service message once passed for success; it now reads as the screen's own sentence.
TEST(WriteThrough, TheReplyOrTheSentenceToShow) {
  const QString own = u"Could not save that format."_s;
  const QString path = u"/api/erp/numbering/receipt"_s;
  struct Case {
    int status;
    Json reply;
    bool wantObject;
    QString problem;
  };
  const Case cases[] = {
      {200, Json{{"id", "n1"}}, true, QString()},
      {200, Json::array(), true, own},
      {200, Json::array(), false, QString()},
      {422, Json{{"detail", "The prefix is taken."}}, true, u"The prefix is taken."_s},
      {500, Json{{"detail", ""}}, true, own},
  };
  for (const Case &c : cases) {
    test::ScopedWindow sw;
    sw.fake->reply("PUT", path, c.status, c.reply);
    const auto send = [path](ApiClient &client) { return client.put(path, Json{{"prefix", "RC"}}); };
    const WriteResult w = test::run(writeThrough(&sw.window, sw.client, send, own, c.wantObject));
    EXPECT_EQ(w.problem, c.problem) << c.reply.dump();
    EXPECT_EQ(w.ok(), c.problem.isEmpty());
    if (w.ok()) EXPECT_EQ(w.reply, c.reply);
  }
}

} // namespace
} // namespace kavrel
