// The report run page's export: the file the share sheet gets, and what the user is told.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/home/reports_screen.h"
#include "support/fake_plugins.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::home {
namespace {

struct ReportExport : test::WithFakePlugins {
  test::ScopedWindow sw;
  // The report key contains dots and slashes on purpose, to test the file name. The two rows have
  // different keys and one value contains quotes, to test the columns and the quoting.
  ReportRunScreen *open() {
    sw.signIn(1);
    sw.fake->reply("POST", u"/api/reports/generate"_s, 200,
                   Json{{"rows", Json::array({Json{{"name", "Asha \"A\""}, {"fee", 1200}}, Json{{"name", "Ravi"}, {"class", "8"}}})}});
    auto *screen = new ReportRunScreen(u"../fee/due"_s, u"Fee due"_s, &sw.window);
    screen->resize(800, 600);
    sw.window.show();
    screen->show();
    test::settle(40);
    return screen;
  }
};

TEST_F(ReportExport, QuotesTheHeaderLikeTheCellsUnderACleanName) {
  ReportRunScreen *screen = open();
  ASSERT_EQ(screen->rows().size(), 2u);
  ASSERT_TRUE(screen->exportButton()->isEnabled());
  test::run(screen->exportRows());
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  const auto &f = fakes.share->shared[0];
  EXPECT_FALSE(f.fileName.contains(u'/'));
  EXPECT_TRUE(f.fileName.endsWith(u".csv"_s));
  EXPECT_EQ(f.mimeType, u"text/csv"_s);
  // Columns are the keys of all rows in the order first met: name, fee, class. Present values are
  // quoted, numbers too, with inner quotes doubled. A missing value is left bare, so Ravi's absent
  // fee gives two commas in a row.
  EXPECT_EQ(f.bytes, QByteArray("\"name\",\"fee\",\"class\"\n\"Asha \"\"A\"\"\",\"1200\",\n\"Ravi\",,\"8\"\n"));
  EXPECT_EQ(lastSnack(), u"Shared 2 rows."_s);
}

TEST_F(ReportExport, AFailedSaveIsNotCalledShared) {
  ReportRunScreen *screen = open();
  // Set after the page has loaded, so only the hand-over of the file fails.
  fakes.share->failing = true;
  test::run(screen->exportRows());
  EXPECT_TRUE(lastSnack().startsWith(u"Could not export: "_s)) << lastSnack().toStdString();
}

} // namespace
} // namespace kavrel::home
