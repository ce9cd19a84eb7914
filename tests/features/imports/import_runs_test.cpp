#include "core/values/json.h"
#include "features/imports/import_runs.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

struct ImportRunRecord : test::WithFakePlugins {};

// A stored record that is not a run of this file (or no readable run at all) counts as none:
// the import starts afresh instead of stopping the client.
TEST_F(ImportRunRecord, AnUnreadableRecordCountsAsNone) {
  const char *records[] = {
      R"({"file":"f1"})",
      R"({"file":"f1","stamp":"12"})",
      R"({"file":"f1","stamp":1.5,"done":[1]})",
      R"({"file":"f2","stamp":12,"done":[1]})",
      R"([1,2])",
      "not json",
  };
  for (const char *stored : records) {
    SCOPED_TRACE(stored);
    fakes.storage->values.insert(u"run"_s, QString::fromUtf8(stored));
    const ImportRun run = test::run(openImportRun(u"run"_s, u"f1"_s));
    EXPECT_EQ(run.file, u"f1"_s);
    EXPECT_NE(run.stamp, 12);
    EXPECT_TRUE(run.done.isEmpty());
  }
  fakes.storage->values.insert(u"run"_s, u"{\"file\":\"f1\",\"stamp\":12,\"done\":[0,2,\"x\"]}"_s);
  const ImportRun kept = test::run(openImportRun(u"run"_s, u"f1"_s));
  EXPECT_EQ(kept.stamp, 12);
  EXPECT_EQ(kept.done, (QSet<int>{0, 2}));
}

} // namespace
} // namespace kavrel
