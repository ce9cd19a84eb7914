/*
 * Builds small PDFs and reads them back through PdfFile: page count and size, text and its place
 * in points, pixels of a rendered page. The helpers lines, build and lh make the sections, run the
 * build and parse a letterhead. Expected places follow from a 28-point margin on A4, 595.28 by
 * 841.89 points, with y growing downwards. Some tests leave this path: printPages is run for its
 * message on failure, facts are laid out directly on a writer, and the column widths are checked
 * as plain arithmetic.
 */
#include "print_fixture.h"

#include "features/print/page_frame.h"

#include <QPdfWriter>

using namespace kavrel;
using namespace kavrel::test;

namespace {
PdfSection lines(const QString &tag, int count) {
  PdfSection s;
  for (int i = 0; i < count; ++i) s.push_back(pdfText(tag + u" line "_s + QString::number(i + 1)));
  return s;
}
// Waits for the build and hands back its bytes. An error thrown while building comes out of run,
// which the LetterheadError test relies on.
QByteArray build(std::vector<PdfSection> sections, std::optional<Letterhead> lh = std::nullopt, bool landscape = false) {
  return run(buildPrintPdf(std::move(sections), std::move(lh), landscape));
}
Letterhead lh(const char *json) { return Letterhead(Json::parse(json)); }
} // namespace

TEST_F(PrintTest, PlainDocumentIsA4WithMargins) {
  PdfFile pdf(build({{pdfTitle(u"Fee receipt"_s, u"Term 1"_s), pdfText(u"Paid ₹ 12,500 in full"_s)}}));
  ASSERT_TRUE(pdf.ok());
  ASSERT_EQ(pdf.pages(), 1);
  EXPECT_NEAR(pdf.size(0).width(), 595.28, 0.5);
  EXPECT_NEAR(pdf.size(0).height(), 841.89, 0.5);
  EXPECT_TRUE(pdf.has(0, u"Paid ₹ 12,500 in full"_s)) << pdf.text(0).toStdString();
  const QRectF title = pdf.find(0, u"Fee receipt"_s);
  // With no letterhead the content starts right at the margin, on the left and at the top.
  EXPECT_NEAR(title.left(), 28, 1.5);
  EXPECT_NEAR(title.top(), 28, 6);
  EXPECT_FALSE(pdf.has(0, u"Page"_s));
}

TEST_F(PrintTest, SectionsFlowOverPagesAndNumberThemInTheFooter) {
  // About 32 short paragraphs fit on a page under this letterhead.
  auto doc = lh(R"({"header":{"schoolName":"Green Vale School"},"footer":{"showPageNumber":true,"footerText":"Thank you"}})");
  PdfFile pdf(build({lines(u"alpha"_s, 40), lines(u"beta"_s, 80), lines(u"gamma"_s, 5)}, doc));
  // At about 32 lines a page, 40 lines take two pages, 80 take three and 5 take one. Alpha is on
  // pages 0 and 1, beta on 2 to 4, gamma on 5. The total in "of 6" counts over all sections, so it
  // is known only once everything has been laid out.
  ASSERT_EQ(pdf.pages(), 6);
  EXPECT_TRUE(pdf.has(3, u"Page 4 of 6"_s)) << pdf.text(3).toStdString();
  for (int p = 0; p < 6; ++p) {
    EXPECT_TRUE(pdf.has(p, u"GREEN VALE SCHOOL"_s)) << p;
    EXPECT_TRUE(pdf.has(p, u"Page "_s + QString::number(p + 1) + u" of 6"_s)) << p;
  }
  // Each section opens a page of its own.
  EXPECT_TRUE(pdf.has(2, u"beta line 1"_s));
  // The second page holds just the last few alpha lines; the room left on it must not be filled
  // with beta.
  EXPECT_FALSE(pdf.has(1, u"beta"_s));
  EXPECT_TRUE(pdf.has(4, u"beta line 80"_s));
  EXPECT_TRUE(pdf.has(5, u"gamma line 1"_s));
  EXPECT_FALSE(pdf.has(4, u"gamma"_s));
  // The footer sits at the bottom margin, the content stays above it.
  const QRectF footer = pdf.find(0, u"Thank you"_s);
  EXPECT_NEAR(footer.bottom(), 841.89 - 28, 4);
}

TEST_F(PrintTest, HeaderWithoutFooterAndPageNumbersOnlyWhenExactlyTrue) {
  // Fifty lines need a second page, which shows that the header is repeated there even when the
  // footer is empty.
  PdfFile noFooter(build({lines(u"x"_s, 50)}, lh(R"({"header":{"schoolName":"Vale"},"footer":{}})")));
  ASSERT_EQ(noFooter.pages(), 2);
  EXPECT_TRUE(noFooter.has(1, u"VALE"_s));
  EXPECT_FALSE(noFooter.has(1, u"Page"_s));

  // The text "yes" is not the boolean true, so the number stays away while the rest of the footer
  // prints.
  PdfFile yes(build({lines(u"x"_s, 2)}, lh(R"({"footer":{"showPageNumber":"yes","footerText":"Seal"}})")));
  EXPECT_TRUE(yes.has(0, u"Seal"_s));
  EXPECT_FALSE(yes.has(0, u"Page 1 of 1"_s));

  // contactRepeat joins the header's contact line to the footer text with a middle dot. The
  // signatory has no label set and prints the default one.
  PdfFile joined(build({lines(u"x"_s, 1)}, lh(R"({"header":{"contactLine":"98450 12345"},
    "footer":{"footerText":"Computer generated","contactRepeat":true,"showSignatory":true}})")));
  EXPECT_TRUE(joined.has(0, u"Computer generated  ·  98450 12345"_s)) << joined.text(0).toStdString();
  EXPECT_TRUE(joined.has(0, u"Authorised Signatory"_s));
}

TEST_F(PrintTest, HeaderRowPlacement) {
  // Without a logo the text starts at the margin; "Right" moves the row to the right edge.
  PdfFile left(build({lines(u"x"_s, 1)}, lh(R"({"header":{"schoolName":"Vale","logoPos":"right"}})")));
  EXPECT_NEAR(left.find(0, u"VALE"_s).left(), 28, 1.5);
  PdfFile right(build({lines(u"x"_s, 1)}, lh(R"({"header":{"schoolName":"Vale","logoPos":"Right"}})")));
  EXPECT_NEAR(right.find(0, u"VALE"_s).right(), 595.28 - 28, 2);
  // Hiding the name must not take the tagline with it.
  PdfFile hidden(build({lines(u"x"_s, 1)}, lh(R"({"header":{"schoolName":"Vale","showName":false,"tagline":"Learn"}})")));
  EXPECT_FALSE(hidden.has(0, u"VALE"_s));
  EXPECT_TRUE(hidden.has(0, u"Learn"_s));
  // The label circle takes the logo's place: 44 points and a 12-point gap before the text.
  PdfFile label(build({lines(u"x"_s, 1)}, lh(R"({"header":{"schoolName":"Vale","logoLabel":"GV"}})")));
  EXPECT_NEAR(label.find(0, u"VALE"_s).left(), 28 + 44 + 12, 1.5);
  EXPECT_TRUE(label.has(0, u"GV"_s));
}

TEST_F(PrintTest, LogoFromADataUrlAndTheRuleColour) {
  const QByteArray png = solidPng(Qt::red, {40, 40});
  const QString url = u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64());
  auto doc = lh(R"({"header":{"schoolName":"Vale","lineColor":"0A55EB"}})");
  Json value = doc.value();
  // Changes a copy of the settings; each Letterhead below is built from the copy as it stands at
  // that moment.
  value["header"]["logoUrl"] = ss(url);
  PdfFile pdf(build({lines(u"x"_s, 1)}, Letterhead(value)));
  const QImage page = pdf.render(0);
  // One pixel stands for one point here. 28 + 22 = 50 is the middle of the 44-point logo behind
  // the margin, well away from its edges.
  EXPECT_TRUE(near(page.pixelColor(28 + 22, 28 + 22), Qt::red)) << page.pixelColor(50, 50).name().toStdString();
  EXPECT_NEAR(pdf.find(0, u"VALE"_s).left(), 28 + 56, 1.5);
  // The rule: 6 points under the 44-point row, 2 high.
  EXPECT_TRUE(near(page.pixelColor(300, 28 + 44 + 7), QColor(0x0A, 0x55, 0xEB)))
      << page.pixelColor(300, 28 + 44 + 7).name().toStdString();

  // An address that cannot be fetched, or a broken data URL, leaves the logo out.
  setPrintFetchForTest([](QUrl) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
  value["header"]["logoUrl"] = "https://cdn.example/logo.png";
  PdfFile fetched(build({lines(u"x"_s, 1)}, Letterhead(value)));
  // The text is back at the margin: a missing logo leaves neither its 44 points nor the gap of 12
  // behind.
  EXPECT_NEAR(fetched.find(0, u"VALE"_s).left(), 28, 1.5);
  EXPECT_FALSE(logoFromDataUrl(u"data:image/png;base64,@@@"_s));
  EXPECT_FALSE(logoFromDataUrl(u"data:image/png;base64,aGVsbG8="_s)); // not an image
}

TEST_F(PrintTest, LetterheadThatIsNotAMapFailsTheBuild) {
  EXPECT_THROW(build({lines(u"x"_s, 1)}, lh(R"({"header":"top"})")), LetterheadError);
  // The same kind of bad setting, now through the whole print: printPages catches the error, sends
  // no job and shows the reason to the user.
  letterhead(Json{{"footer", "bottom"}});
  run(printPages(&screen, &client, u"Receipt"_s, {lines(u"x"_s, 1)}));
  EXPECT_TRUE(printing->jobs.empty());
  EXPECT_EQ(snack(), u"Could not print: The letterhead footer is not a map."_s);
}

TEST_F(PrintTest, LandscapeSwapsThePage) {
  PdfFile pdf(build({lines(u"x"_s, 1)}, std::nullopt, true));
  EXPECT_NEAR(pdf.size(0).width(), 841.89, 0.5);
  EXPECT_NEAR(pdf.size(0).height(), 595.28, 0.5);
}

TEST_F(PrintTest, FactsFillRowsOfColumns) {
  QBuffer sink;
  sink.open(QIODevice::WriteOnly);
  QPdfWriter writer(&sink);
  // At 72 dots per inch one device unit is one point, so the heights below can be read as points.
  writer.setResolution(72);
  const PdfContext ctx{&writer, builtInTheme()};
  const auto facts = pdfFacts({{u"Name"_s, u"Asha"_s}, {u"Class"_s, u"7 A"_s}, {u"Roll"_s, u"12"_s},
                               {u"House"_s, u""_s}, {u"Mobile"_s, u"98450"_s}});
  // 539.28 is the A4 width less both margins: 595.28 - 2 * 28.
  const auto atoms = facts->layout(ctx, 539.28);
  // Five facts in two columns fill rows of 2, 2 and 1.
  ASSERT_EQ(atoms.size(), 4u); // three rows and the space after
  EXPECT_TRUE(atoms[3].space);
  EXPECT_DOUBLE_EQ(atoms[3].height, 10);
  EXPECT_EQ(pdfFacts({{u"A"_s, u"1"_s}}, 0)->layout(ctx, 500).size(), 2u); // at least one column

  PdfFile pdf(build({{facts}}));
  // An empty value prints as a dash, so that its label does not stand alone.
  EXPECT_TRUE(pdf.has(0, u"House: —"_s)) << pdf.text(0).toStdString();
  // Mobile opens the third row at the left, under Name.
  EXPECT_NEAR(pdf.find(0, u"Mobile"_s).left(), pdf.find(0, u"Name"_s).left(), 1);
  EXPECT_GT(pdf.find(0, u"Mobile"_s).top(), pdf.find(0, u"Roll"_s).top());
}

TEST(PdfColumns, FitToTheWidth) {
  // The widest contents need 20 + 60 = 80 of 160. The spare width is shared in proportion to them,
  // which doubles both.
  auto w = fitColumnWidths({{10, 20}, {10, 60}}, 160);
  EXPECT_DOUBLE_EQ(w[0], 40);
  EXPECT_DOUBLE_EQ(w[1], 120);
  w = fitColumnWidths({{10, 20}, {30, 100}}, 80); // min 40, max 120: share what is left
  // Above the minimum there are 80 - 40 = 40 to give out, and the columns could grow by 10 and 70.
  // The first gets 10 * 40 / 80 = 5 and ends at 15, the second gets 35 and ends at 65.
  EXPECT_DOUBLE_EQ(w[0], 10 + 10 * 40.0 / 80);
  EXPECT_DOUBLE_EQ(w[0] + w[1], 80);
  // Even the minimum widths, 120 together, do not fit into 60, so they are cut in half and the
  // table still keeps to its width.
  w = fitColumnWidths({{60, 100}, {60, 100}}, 60);
  EXPECT_DOUBLE_EQ(w[0], 30);
}
