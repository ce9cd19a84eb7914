/*
 * Checks which fonts the print theme settles on and how often it asks for them. A scripted fetch
 * counts or logs the requests, a reset empties the theme slot and sets the font address, and
 * documentTheme() fills the slot again. That slot outlives a test, so both tests end with a plain
 * reset, while the fixture's TearDown drops the fetch, whose lambda refers to locals of the test.
 */
#include "print_fixture.h"

#include <QFile>

using namespace kavrel;
using namespace kavrel::test;

namespace {
QByteArray builtInFont(const QString &name) {
  QFile f(u":/kavrel/fonts/"_s + name);
  // A name missing from the resources gives an empty array, not a failed test.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST_F(PrintTest, WithoutAFontAddressTheBuiltInNotoSansPrintsTheRupee) {
  resetDocumentThemeForTest(QString());
  int fetches = 0;
  setPrintFetchForTest([&](QUrl) -> QCoro::Task<std::optional<QByteArray>> {
    ++fetches;
    co_return std::nullopt;
  });
  const PdfTheme theme = run(documentTheme());
  EXPECT_TRUE(theme.builtIn);
  EXPECT_EQ(theme.family, u"Noto Sans"_s);
  EXPECT_EQ(fetches, 0);
  const QByteArray bytes = run(buildPrintPdf({{pdfText(u"Total ₹ 1,250.00"_s, true)}}));
  EXPECT_TRUE(bytes.contains("NotoSans"));
  PdfFile pdf(bytes);
  EXPECT_TRUE(pdf.has(0, u"₹ 1,250.00"_s)) << pdf.text(0).toStdString();
  resetDocumentThemeForTest();
}

TEST_F(PrintTest, FontsAreFetchedOnceAndAFailureFallsBackForTheRun) {
  std::vector<QString> asked;
  bool failBold = true;
  setPrintFetchForTest([&](QUrl url) -> QCoro::Task<std::optional<QByteArray>> {
    asked.push_back(url.toString());
    if (failBold && url.fileName() == u"NotoSans-Bold.ttf"_s) co_return std::nullopt;
    co_return builtInFont(url.fileName());
  });
  resetDocumentThemeForTest(u"https://fonts.example/noto"_s);
  PdfTheme theme = run(documentTheme());
  EXPECT_FALSE(theme.fetched);
  EXPECT_TRUE(theme.builtIn);
  ASSERT_EQ(asked.size(), 2u); // regular, then bold fails; italic is not tried
  EXPECT_EQ(asked[0], u"https://fonts.example/noto/NotoSans-Regular.ttf"_s);
  run(documentTheme());
  EXPECT_EQ(asked.size(), 2u); // the slot is filled for the rest of the run

  // The installed fetch holds failBold by reference, so it now serves bold too; the reset below is
  // what makes the theme ask again.
  failBold = false;
  asked.clear();
  resetDocumentThemeForTest(u"https://fonts.example/noto/"_s);
  theme = run(documentTheme());
  EXPECT_TRUE(theme.fetched);
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(theme.family, u"Noto Sans"_s);
  run(documentTheme());
  EXPECT_EQ(asked.size(), 3u);
  resetDocumentThemeForTest();
}
