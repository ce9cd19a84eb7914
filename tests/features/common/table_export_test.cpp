/*
 * Runs the exports against fake plugins and checks the file handed to the share plugin and what
 * the snack bar says. Each export is a task that test::run has to run before its result is read.
 * Where the fake reports no saved path, the export ends without a message; where savedAt is set,
 * the message names that file.
 */
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"

#include <QPushButton>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

struct TableExport : test::WithFakePlugins {
  QWidget screen;
  const QStringList header{u"Name"_s, u"Note"_s};
  // One field holds a comma and the other holds quotes, the two cases that CSV has to quote.
  const ExportRows rows{{u"Asha, K"_s, u"said \"hi\""_s}};
};

} // namespace

TEST_F(TableExport, CsvGoesToTheShareSheetWithoutASnack) {
  test::run(exportCsv(&screen, u"alumni.csv"_s, header, rows));
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  const auto &f = fakes.share->shared[0];
  EXPECT_EQ(f.fileName, u"alumni.csv"_s);
  EXPECT_EQ(f.mimeType, u"text/csv"_s);
  // Quotes inside a field are doubled and the field is then wrapped in quotes. Plain header fields
  // stay bare, and no line break follows the last row.
  EXPECT_EQ(f.bytes, QByteArray("Name,Note\n\"Asha, K\",\"said \"\"hi\"\"\""));
  EXPECT_TRUE(lastSnack().isEmpty()); // the share sheet was the feedback
}

TEST_F(TableExport, XlsGetsItsEndingAndByteOrderMark) {
  // The ending is matched by case, so "Fees.XLS" gets a second one while "fees.xls" stays as it
  // is.
  test::run(exportXls(&screen, u"Fees.XLS"_s, header, {}));
  test::run(exportXls(&screen, u"fees.xls"_s, header, {}));
  ASSERT_EQ(fakes.share->shared.size(), 2u);
  EXPECT_EQ(fakes.share->shared[0].fileName, u"Fees.XLS.xls"_s);
  EXPECT_EQ(fakes.share->shared[1].fileName, u"fees.xls"_s);
  EXPECT_EQ(fakes.share->shared[1].mimeType, u"application/vnd.ms-excel"_s);
  EXPECT_TRUE(fakes.share->shared[1].bytes.startsWith("\xEF\xBB\xBF"));
  EXPECT_TRUE(lastSnack().isEmpty());
}

TEST_F(TableExport, SaveFailureReachesTheCaller) {
  fakes.share->failing = true;
  EXPECT_ANY_THROW(test::run(exportCsv(&screen, u"a.csv"_s, header, rows)));
  EXPECT_ANY_THROW(test::run(exportXls(&screen, u"a"_s, header, rows)));
}

TEST_F(TableExport, DownloadedSaysWhereAndAGoneScreenHearsNothing) {
  tellSaved(&screen, savedAt(u"/home/u/Downloads/report.xls"_s));
  EXPECT_EQ(lastSnack(), u"Downloaded report.xls"_s);
  tellSaved(&screen, savedAt(u"/home/u/Downloads/receipt.pdf"_s), u"Receipt ready"_s);
  EXPECT_EQ(lastSnack(), u"Receipt ready"_s);
  // Without this, "Receipt ready" would still be there and the last check would fail.
  clearLastSnack();
  // Either a null screen or an empty SavedFile is enough to keep it silent.
  tellSaved(nullptr, savedAt(u"/home/u/Downloads/report.xls"_s));
  tellSaved(&screen, SavedFile{});
  EXPECT_TRUE(lastSnack().isEmpty());
}

// Saved into the Downloads folder: the snack bar names the file as it was saved and its
// folder, and "Show" opens that folder.
TEST_F(TableExport, DownloadsNameTheFinalFileAndItsFolder) {
  screen.show();
  // The fake saves under another name than the one asked for, so the message must come from the
  // saved path.
  fakes.share->savedAt = u"/home/u/Downloads/alumni (2).csv"_s;
  test::run(exportCsv(&screen, u"alumni.csv"_s, header, rows));
  EXPECT_EQ(lastSnack(), u"Downloaded alumni (2).csv"_s);
  fakes.share->savedAt = u"/home/u/Downloads/fees.xls"_s;
  test::run(exportXls(&screen, u"fees"_s, header, rows));
  EXPECT_EQ(lastSnack(), u"Downloaded fees.xls"_s);
  fakes.share->savedAt = u"/home/u/Downloads/receipt.pdf"_s;
  test::run(saveAndTell(&screen, u"receipt.pdf"_s, QByteArray("%PDF-1.4"), u"application/pdf"_s));
  EXPECT_EQ(lastSnack(), u"Downloaded receipt.pdf"_s);
  auto *show = screen.window()->findChild<QPushButton *>(u"snackAction"_s);
  ASSERT_TRUE(show);
  EXPECT_EQ(show->text(), u"Show"_s);
  show->click();
  // back() on an empty list is undefined, so the test stops here if nothing was opened.
  ASSERT_FALSE(fakes.urls->opened.empty());
  EXPECT_EQ(fakes.urls->opened.back(), QUrl::fromLocalFile(u"/home/u/Downloads"_s));
}
