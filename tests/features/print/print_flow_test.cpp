/*
 * Runs the print helpers from call to finished job. The fixture's fake printer keeps the PDF and
 * the job name, the tests open that PDF again to look at its text, size or pixels, and errors are
 * read from the snack bar label on the host widget. The letterhead comes from a scripted service
 * reply; passing no client prints without one. The last tests cover widgets captured as pictures
 * and the sheet of cards made from pictures.
 */
#include "print_fixture.h"

#include "features/print/print_button.h"
#include "features/print/widget_capture.h"

#include <QPushButton>

using namespace kavrel;
using namespace kavrel::test;

namespace {
std::vector<PdfValue> headers(int n) {
  std::vector<PdfValue> h;
  for (int i = 0; i < n; ++i) h.push_back(u"Col "_s + QString::number(i + 1));
  return h;
}
} // namespace

TEST_F(PrintTest, PrintPagesUsesTheLetterheadAndTheTitleAsJobName) {
  letterhead(Json{{"header", {{"schoolName", "Green Vale"}}}});
  run(printPages(&screen, &client, u"Fee receipt"_s, {{pdfText(u"Amount ₹ 500"_s)}}));
  ASSERT_EQ(printing->jobs.size(), 1u);
  EXPECT_EQ(printing->jobs[0].name, u"Fee receipt"_s);
  PdfFile pdf(lastPdf());
  // The name was sent as "Green Vale"; the letterhead prints it in capitals.
  EXPECT_TRUE(pdf.has(0, u"GREEN VALE"_s));
  EXPECT_TRUE(snack().isEmpty());

  // Without the letterhead nothing is read from the service.
  const auto before = fake->requests.size();
  run(printPages(&screen, &client, u"Pass"_s, {{pdfText(u"Gate pass"_s)}}, {.letterhead = false}));
  EXPECT_EQ(fake->requests.size(), before);
  EXPECT_FALSE(PdfFile(lastPdf()).has(0, u"GREEN VALE"_s));
}

TEST_F(PrintTest, DisabledOrMissingLetterheadPrintsPlain) {
  letterhead(Json{{"enabled", false}, {"header", {{"schoolName", "Green Vale"}}}});
  run(printPages(&screen, &client, u"A"_s, {{pdfText(u"Body"_s)}}));
  PdfFile pdf(lastPdf());
  EXPECT_FALSE(pdf.has(0, u"GREEN VALE"_s));
  // The body must start at the 28-point margin. A letterhead that left its space empty would push
  // it lower even with no name printed.
  EXPECT_NEAR(pdf.find(0, u"Body"_s).top(), 28, 6);
  fake->reply("GET", u"/api/erp/settings/print_header_footer"_s, 500, Json{{"detail", "boom"}});
  // Otherwise the stored reply from the first print could answer and the 500 would not be met.
  client.clearCache();
  run(printPages(&screen, &client, u"A"_s, {{pdfText(u"Body"_s)}}));
  // A failed read of the letterhead costs the header, not the print: the second job goes out and
  // no message appears.
  EXPECT_EQ(printing->jobs.size(), 2u);
  EXPECT_TRUE(snack().isEmpty());
}

TEST_F(PrintTest, PrintTableOrientationByColumns) {
  // Seven mixed values: numbers print as written, and a JSON null prints as the word null.
  std::vector<std::vector<PdfValue>> rows{{u"a"_s, Json(1), Json(2.5), Json(nullptr), u"e"_s, u"f"_s, u"g"_s}};
  run(printTable(&screen, nullptr, headers(7), rows, u"Register"_s, u"Class 7"_s));
  PdfFile wide(lastPdf());
  EXPECT_GT(wide.size(0).width(), wide.size(0).height());
  EXPECT_TRUE(wide.has(0, u"Register"_s));
  EXPECT_TRUE(wide.has(0, u"2.5"_s));
  EXPECT_TRUE(wide.has(0, u"null"_s));

  run(printTable(&screen, nullptr, headers(6), {}, u"Register"_s));
  PdfFile narrow(lastPdf());
  EXPECT_LT(narrow.size(0).width(), narrow.size(0).height());
  run(printTable(&screen, nullptr, headers(6), {}, u"Register"_s, {}, true));
  // A4 is 842 points wide when turned and 595 upright, so the last argument has forced six columns
  // into landscape.
  EXPECT_GT(PdfFile(lastPdf()).size(0).width(), 800);
  EXPECT_TRUE(printTableLandscape(7, false));
  EXPECT_FALSE(printTableLandscape(6, false));
}

TEST_F(PrintTest, LongTablesRepeatTheHeaderOnEveryPage) {
  std::vector<std::vector<PdfValue>> rows;
  for (int i = 0; i < 120; ++i) rows.push_back({QString::number(i + 1), u"Student "_s + QString::number(i + 1)});
  run(printTable(&screen, nullptr, {u"Roll"_s, u"Name"_s}, rows, u"Roll call"_s));
  PdfFile pdf(lastPdf());
  ASSERT_GE(pdf.pages(), 2);
  // Starts at the second page because the title on the first, "Roll call", contains the searched
  // word as well.
  for (int p = 1; p < pdf.pages(); ++p) EXPECT_TRUE(pdf.has(p, u"Roll"_s)) << p;
  EXPECT_TRUE(pdf.has(pdf.pages() - 1, u"Student 120"_s));
}

TEST_F(PrintTest, FailuresBecomeASnackBar) {
  // An ApiError carries a message meant for the user and is shown as it is; other exceptions get
  // the "Could not print: " prefix.
  printing->fail = [] { throw ApiError(503, u"The service is busy."_s); };
  run(printPages(&screen, nullptr, u"A"_s, {{pdfText(u"x"_s)}}));
  EXPECT_EQ(snack(), u"The service is busy."_s);
  printing->fail = [] { throw std::runtime_error("paper jam"); };
  run(printPages(&screen, nullptr, u"A"_s, {{pdfText(u"x"_s)}}));
  EXPECT_EQ(snack(), u"Could not print: paper jam"_s);

  // A cancelled dialog is no failure.
  printing->fail = nullptr;
  printing->answer = false;
  // A fresh widget, since the label of the earlier failure still belongs to the first screen.
  QWidget other;
  run(printPages(&other, nullptr, u"A"_s, {{pdfText(u"x"_s)}}));
  EXPECT_EQ(other.findChild<QLabel *>(QStringLiteral("snackText")), nullptr);

  // With no printing plug-in at all the call must still end in a message. The fixture's printing
  // pointer is not used after this.
  Plugins::resetForTest();
  QWidget bare;
  run(printPages(&bare, nullptr, u"A"_s, {{pdfText(u"x"_s)}}));
  auto *label = bare.findChild<QLabel *>(QStringLiteral("snackText"));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->text().startsWith(u"Could not print: "_s));
}

TEST_F(PrintTest, PrintHtml) {
  printing->converts = false;
  // False means that the page could not be converted, which is left to the caller: no job and no
  // message.
  EXPECT_FALSE(run(printHtml(&screen, u"<h1>Notice</h1>"_s, u"Notice"_s)));
  EXPECT_TRUE(printing->jobs.empty());
  EXPECT_TRUE(snack().isEmpty());

  printing->converts = true;
  EXPECT_TRUE(run(printHtml(&screen, u"<h1>Notice</h1>"_s, u"Notice"_s)));
  ASSERT_EQ(printing->jobs.size(), 1u);
  EXPECT_EQ(printing->jobs[0].name, u"Notice"_s);

  printing->fail = [] { throw std::runtime_error("no printer"); };
  // True although the printer threw: the result tells of the conversion, and the print failure has
  // already been shown.
  EXPECT_TRUE(run(printHtml(&screen, u"<p>x</p>"_s, u"Notice"_s)));
  EXPECT_EQ(snack(), u"Could not print: no printer"_s);
}

TEST_F(PrintTest, PrintButtonRunsItsAction) {
  int taps = 0;
  PrintButton button(u"Print hall tickets"_s, [&] { ++taps; });
  EXPECT_EQ(button.toolTip(), u"Print hall tickets"_s);
  EXPECT_EQ(button.objectName(), u"printButton"_s);
  EXPECT_FALSE(button.icon().isNull());
  button.click();
  EXPECT_EQ(taps, 1);
}

TEST(WidgetCapture, ThreePixelsToTheLogicalPixel) {
  QWidget card;
  card.setFixedSize(266, 420);
  card.setAutoFillBackground(true);
  QPalette pal = card.palette();
  pal.setColor(QPalette::Window, Qt::red);
  card.setPalette(pal);
  const QImage png = QImage::fromData(captureWidget(&card, QSize(266, 420)));
  // Three pixels to each logical one: 266 × 3 = 798 and 420 × 3 = 1260.
  EXPECT_EQ(png.size(), QSize(798, 1260));
  EXPECT_TRUE(near(png.pixelColor(399, 630), Qt::red));
  EXPECT_EQ(card.parentWidget(), nullptr);
  EXPECT_FALSE(card.isVisible());

  // A smaller element is centred; the rest stays transparent.
  QWidget host;
  auto *small = new QPushButton(u"Go"_s, &host);
  small->setFixedSize(40, 20);
  const QImage wide = QImage::fromData(widgetToPng(&host, small, QSize(420, 266)));
  EXPECT_EQ(wide.size(), QSize(1260, 798));
  // The 40 by 20 button sits in the middle of a 420 by 266 picture, so the corner is empty and the
  // centre at (630, 399) is inked.
  EXPECT_EQ(wide.pixelColor(5, 5).alpha(), 0);
  EXPECT_GT(wide.pixelColor(630, 399).alpha(), 0);
  // Capturing must hand the widget back to its parent, or the host would lose its child.
  EXPECT_EQ(small->parentWidget(), &host);
}

TEST_F(PrintTest, CardImagesTwoToALineAtCardSize) {
  run(printCardImages(&screen, {solidPng(Qt::red), solidPng(Qt::green), solidPng(Qt::blue)}, false));
  ASSERT_EQ(printing->jobs.size(), 1u);
  EXPECT_EQ(printing->jobs[0].name, u"Pickup Cards"_s);
  PdfFile pdf(lastPdf());
  ASSERT_EQ(pdf.pages(), 1);
  EXPECT_LT(pdf.size(0).width(), pdf.size(0).height());
  const QImage page = pdf.render(0);
  // A card of 85.6 by 54 mm is about 242.6 by 153.1 points, and the page is rendered at one pixel
  // to the point. Two cards with margin and gap end at 28 + 242.6 + 8 + 242.6 = 521.3; a third
  // would reach about 772 on a page 595 wide, so blue starts the second line.
  const double w = 85.6 * 72 / 25.4, h = 54 * 72 / 25.4;
  EXPECT_TRUE(near(page.pixelColor(int(28 + w / 2), int(28 + h / 2)), Qt::red));
  EXPECT_TRUE(near(page.pixelColor(int(28 + w + 8 + w / 2), int(28 + h / 2)), Qt::green));
  EXPECT_TRUE(near(page.pixelColor(int(28 + w / 2), int(28 + h + 8 + h / 2)), Qt::blue));
  // The fourth place stays empty with three cards.
  EXPECT_TRUE(blank(page.pixelColor(int(28 + w + 8 + w / 2), int(28 + h + 8 + h / 2))));
  EXPECT_TRUE(blank(page.pixelColor(int(28 + w + 4), int(28 + h / 2)))); // the 8-point gap
  EXPECT_TRUE(blank(page.pixelColor(300, 15))); // no header
}
