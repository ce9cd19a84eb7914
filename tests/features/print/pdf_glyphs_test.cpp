/*
 * Checks the short way of setting text, where pdfGlyphLine measures a line from its glyphs without
 * a text layout. For plain text its figures must agree with QTextLayout, which shapedWidth asks on
 * the same device and font. For text that needs real shaping it must return nothing, and
 * paragraphs and tables then have to lay that text out through the shaper.
 */
#include "print_fixture.h"

#include "features/print/pdf_glyphs.h"

#include <QPdfWriter>
#include <QTextLayout>

using namespace kavrel;
using namespace kavrel::test;

namespace {
// A PDF device at the documents' resolution, with the built-in Noto Sans.
struct Device {
  // The order of these members matters: the buffer points to the bytes and the writer to the
  // buffer, so each must be built before the next and destroyed after it.
  QByteArray bytes;
  QBuffer buffer{&bytes};
  QPdfWriter writer{&buffer};
  PdfContext ctx;
  Device() {
    writer.setResolution(72);
    ctx = PdfContext{&writer, builtInTheme()};
  }
};

// The widest line of the text as a text layout breaks it at `lineWidth`.
double shapedWidth(const QFont &font, QPaintDevice *device, const QString &text, double lineWidth, double *height) {
  QTextLayout tl(text, font, device);
  QTextOption opt;
  // A width below 1 breaks after each word, so the widest line is the longest word. Any other
  // width keeps the text on one line.
  opt.setWrapMode(lineWidth < 1 ? QTextOption::WordWrap : QTextOption::NoWrap);
  opt.setUseDesignMetrics(true);
  tl.setTextOption(opt);
  double widest = 0;
  tl.beginLayout();
  for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
    // The width has to be set before the line is measured, since this call decides which text the
    // line takes.
    line.setLineWidth(lineWidth);
    widest = std::max(widest, line.naturalTextWidth());
    *height = line.height();
  }
  tl.endLayout();
  return widest;
}
} // namespace

TEST_F(PrintTest, GlyphLinesMeasureAsTheShaperDoes) {
  Device d;
  const QString texts[] = {u"Student 1234 Kumar"_s, u"ADM/2025/100123"_s, u"₹ 12500"_s, u"AVATAR Tokyo, Wave: To Yo"_s,
                           u"Due since the last term, reminded twice"_s, u"(x) [y] {z} \"q\" 'a' — –"_s,
                           u"Ωμέγα Привет Ärger"_s, u"  leading"_s, u"trailing  "_s, u"F.Y. LTA 7,5%"_s, u"F.Y."_s, u"LTA"_s, u"7,5%"_s, u"Y. L"_s, u"A 7"_s};
  for (const auto &[size, bold] : {std::pair{8.5, false}, {9.0, true}, {16.0, true}}) {
    const QFont font = d.ctx.font(size, bold);
    for (const QString &text : texts) {
      const auto line = pdfGlyphLine(font, &d.writer, text);
      ASSERT_TRUE(line) << text.toStdString();
      double height = 0;
      // The huge width gives the length of the unbroken line; the 0.01 further down gives the
      // longest word, which is the narrowest a column may get.
      EXPECT_NEAR(line->width, shapedWidth(font, &d.writer, text, 1e7, &height), 0.01) << text.toStdString();
      EXPECT_NEAR(line->height, height, 0.01);
      EXPECT_NEAR(line->minWidth, shapedWidth(font, &d.writer, text, 0.01, &height), 0.01) << text.toStdString();
    }
  }
}

TEST_F(PrintTest, TextThatNeedsTheShaperTakesIt) {
  Device d;
  const QFont font = d.ctx.font(8.5);
  // Adding up glyphs one by one goes wrong for these: marks that combine, letters that join or run
  // from the right, characters that control breaks, and the "fi" of "first", which becomes one
  // glyph.
  const QString shaped[] = {u"शर्मा आशा"_s, u"soft\u00ADhyphen"_s, u"tab\there"_s, u"two\u2028lines"_s,
                            u"cafe\u0301"_s, u"no\u00A0break"_s, u"عربى"_s, u"smile 😀"_s, u"漢字"_s, u"the first term"_s /* a ligature */};
  for (const QString &text : shaped) EXPECT_FALSE(pdfGlyphLine(font, &d.writer, text)) << text.toStdString();

  // A paragraph wider than its box wraps through the shaper; one that fits is one glyph line.
  const auto remark = pdfParagraph({PdfSpan{u"Due since the first term, reminded twice"_s, 8.5}});
  const PdfWidths w = remark->widths(d.ctx);
  // One point more than the unwrapped width leaves a single line; half of it forces a wrap into
  // several.
  EXPECT_EQ(remark->layout(d.ctx, w.max + 1).size(), 1u);
  EXPECT_GT(remark->layout(d.ctx, w.max / 2).size(), 1u);
  // Devanagari in a table cell is still laid out and printed.
  PdfFile pdf(run(buildPrintPdf({{pdfTable({u"Name"_s}, {{u"शर्मा आशा"_s}, {u"Asha"_s}})}})));
  ASSERT_EQ(pdf.pages(), 1);
  EXPECT_TRUE(pdf.has(0, u"Asha"_s));
  EXPECT_FALSE(pdf.render(0).isNull());
}
