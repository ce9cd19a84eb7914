// Screens' downloads say "Downloaded " and the file's name as saved, or their own sentence in its place.
#include "core/content/content_bank.h"
#include "features/common/common_fixture.h"
#include "features/common/platform_glue.h"
#include "features/common/snack.h"
#include "features/courses/syllabus_notes_body.h"
#include "features/migration/migration_screen.h"
#include "features/records/record_actions.h"
#include "support/fake_plugins.h"

#include <functional>
#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

// Gives each test a signed-in, visible window over fake plug-ins. The last snack is cleared
// because it is kept outside the window, so a sentence left by an earlier test could pass for a
// new one.
struct SavesTold : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  void SetUp() override {
    fakes = test::installFakePlugins();
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  void TearDown() override { Plugins::resetForTest(); }
};

TEST_F(SavesTold, EachDownloadNamesItsFileAndFolder) {
  // A row says where the fake share sheet claims to have saved, which sentence must follow, and
  // how to start the download.
  struct Case {
    const char *what;
    QString savedAt, snack;
    std::function<void(test::ScopedWindow &)> save;
  } cases[] = {
      {"a data link a record or note holds", u"/home/u/Downloads/note.pdf"_s, u"Downloaded note.pdf"_s,
       [](test::ScopedWindow &w) {
         test::run(openExternal(&w.window, u"data:application/pdf;base64,JVBERi0="_s, std::optional<QString>(u"note.pdf"_s)));
       }},
      {"a migration batch's kept file", u"/home/u/Downloads/b (1).csv"_s, u"Downloaded b (1).csv"_s,
       [](test::ScopedWindow &w) {
         // The batch list is answered as empty; the batch to download is handed to downloadFile
         // directly.
         w.fake->reply("GET", u"/api/erp/migration/batches?limit=100&offset=0"_s, 200, Json{{"items", Json::array()}});
         w.fake->replyText("GET", u"/api/erp/migration/batches/b1/file"_s, 200, "a,b\n");
         auto *screen = new migration::MigrationScreen(&w.window);
         screen->show();
         // The batch calls its file "b.csv" but the sheet reports "b (1).csv", so the sentence has
         // to take its name from the saved path.
         test::run(screen->downloadFile(Json{{"id", "b1"}, {"file_name", "b.csv"}, {"has_file", true}}));
         test::settle(10);
       }},
      {"a syllabus library file", u"/home/u/Downloads/ch1.pdf"_s, u"Downloaded ch1.pdf"_s,
       [](test::ScopedWindow &w) {
         w.fake->replyText("GET", u"/api/content/library/resources/r1/download"_s, 200, "%PDF-1.4");
         auto *row = new courses::LibraryFileRow(LibraryFile::fromJson(Json{{"id", "r1"}, {"file_name", "ch1.pdf"}, {"mime", "application/pdf"}}),
                                        &w.window);
         row->show();
         test::run(row->download());
       }},
      // the e-mail template row's download says its own sentence alone
      {"an e-mail template", u"/home/u/Downloads/Welcome.html"_s, u"Template downloaded ✓"_s,
       [](test::ScopedWindow &w) {
         test::run(records::runRecordCallback(&w.window, w.session.api, u"downloadEmailTemplate"_s,
                                              Json{{"name", "Welcome"}, {"subject", "Hello"}, {"body", "Hi"}}));
       }},
  };
  // The rows share one window and one set of fakes, so the snack and the share list are emptied
  // before each.
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    clearLastSnack();
    fakes.share->shared.clear();
    fakes.share->savedAt = c.savedAt;
    c.save(sw);
    // One download must reach the share sheet exactly once.
    EXPECT_EQ(fakes.share->shared.size(), 1u);
    EXPECT_EQ(lastSnack(), c.snack);
  }
}

} // namespace
} // namespace kavrel
