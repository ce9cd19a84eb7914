/*
 * Checks our PDF writer against Qt's own. The helpers build sections that cover text, tables,
 * pictures and shapes; the main test renders each through both writers, reads both files back with
 * Qt PDF and compares page sizes, text and pixels. Other tests open the raw bytes to check the
 * embedded font, paint what our device must refuse so that Qt's writer takes over, and compare the
 * measurements of the two devices.
 */
#include "print_fixture.h"

#include "features/exams/hall_ticket_pdf.h"
#include "features/print/page_frame.h"
#include "features/print/pdf_blocks.h"
#include "features/print/pdf_document.h"
#include "features/print/pdf_writer.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>

using namespace kavrel;
using namespace kavrel::test;

namespace {

// Each index gets its own pair of hues, so a picture drawn on the wrong ticket changes the page.
// For 0 to 4 the grounds have hues 0, 37, 74, 111 and 148, the ovals 0, 53, 106, 159 and 212.
QImage photo(int i) {
  QImage image(120, 144, QImage::Format_RGB32);
  image.fill(QColor::fromHsv((i * 37) % 360, 40, 245));
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromHsv((i * 53) % 360, 90, 120));
  p.drawEllipse(QPointF(60, 55), 28, 32);
  return image;
}

// Five tickets with three papers each. Ticket 2 carries accented letters in its name and ticket 3
// has no picture, so both cases are part of the comparison.
PdfSection hallTickets() {
  std::vector<Json> tickets;
  exams::HallTicketDocument doc;
  doc.schoolName = u"Kavrel Demo School"_s;
  for (int i = 0; i < 5; ++i) {
    Json papers = Json::array();
    for (int p = 0; p < 3; ++p)
      papers.push_back(Json{{"subject", p == 1 ? "Hindi" : "Mathematics"},
                            {"paper_date", "2026-09-2" + std::to_string(p + 1)},
                            {"start_time", "09:30:00"},
                            {"end_time", "12:30:00"},
                            {"room", "Room 10" + std::to_string(i)}});
    const std::string url = "photo_" + std::to_string(i);
    tickets.push_back(Json{{"student_name", i == 2 ? "Zoë Ñúñez" : "Student " + std::to_string(i) + " Kumar"},
                           {"hall_ticket_no", "HT2026-10000" + std::to_string(i)},
                           {"roll_no", std::to_string(i + 1)},
                           {"class_name", "Class 10"},
                           {"exam", "Half Yearly Examination"},
                           {"photo_url", url},
                           {"papers", papers}});
    // Ticket 3 still names photo_3 in its data, but the map has no such key.
    if (i != 3) doc.photos.insert(QString::fromStdString(url), photo(i));
  }
  return exams::hallTicketSection(tickets, doc);
}

PdfSection longTable() {
  std::vector<std::vector<PdfValue>> rows;
  for (int i = 0; i < 70; ++i)
    rows.push_back({QString::number(i + 1), u"Fee head "_s + QString::number(i), u"₹ "_s + QString::number(1200 + i * 15)});
  // Seventy rows, with amounts running from ₹ 1200 to ₹ 2235 (1200 + 69 × 15).
  return {pdfTitle(u"Fee register"_s, u"Term 1 · 2026"_s), pdfTable({u"#"_s, u"Head"_s, u"Amount"_s}, rows, {2})};
}

// A layout that aligns its own lines, as notices do.
struct Aligned final : PdfElement {
  Qt::Alignment align;
  explicit Aligned(Qt::Alignment a) : align(a) {}
  // Lays out one line and hands back one atom as high as that line. No second line is created, so
  // text wider than the given width would lose its end.
  std::vector<PdfAtom> layout(const PdfContext &ctx, double width) const override {
    QFont font = ctx.font(11);
    font.setUnderline(align == Qt::AlignRight);
    // The paint function runs after layout() has returned, so it shares ownership of the text
    // layout. Measuring against ctx.device keeps the line's widths those of the device it is
    // painted on.
    auto text = std::make_shared<QTextLayout>(u"Annual sports meet on the main ground, all houses"_s, font, ctx.device);
    text->setTextOption(QTextOption(align));
    text->beginLayout();
    QTextLine line = text->createLine();
    // Centring and right alignment are worked out within this width; without the full width there
    // would be no free space to shift the text into.
    line.setLineWidth(width);
    text->endLayout();
    return {PdfAtom{line.height(), [text](QPainter &p, QPointF at) {
                      p.setPen(Qt::darkGreen);
                      pdfDrawLine(p, *text, text->lineAt(0), at);
                    }}};
  }
  PdfWidths widths(const PdfContext &) const override { return {}; }
};

// Gives 3 + 14 × 2 + 1 = 32 elements. That is above the limit of two in the comparison test, which
// therefore demands more than one page here.
PdfSection paragraphs() {
  PdfSection s{pdfTitle(u"Notice"_s), std::make_shared<Aligned>(Qt::AlignHCenter), std::make_shared<Aligned>(Qt::AlignRight)};
  for (int i = 0; i < 14; ++i) {
    // Three spans that differ in weight, slant and colour make the style change inside a
    // paragraph, including where a line wraps.
    s.push_back(pdfParagraph({PdfSpan{u"Dear parents, "_s, 11, true},
                              PdfSpan{u"the school will stay closed on Friday for the annual sports meet; classes "
                                      u"resume on Monday with the usual timetable and the fee office opens at nine. "_s,
                                      11, false, false, QColor(0x13, 0x2A, 0x5E)},
                              PdfSpan{u"Office difficulties: call the front desk."_s, 11, false, true, Qt::darkRed}},
                             {Qt::AlignLeft, 2, 6}));
    // The last argument alternates, false for even i and true for odd, so both kinds of rule are
    // compared.
    s.push_back(pdfRule(0.8, pdfGrey, i % 2 == 1));
  }
  s.push_back(pdfText(u"Signed by Zoë Ñúñez, fees ₹ 4,500"_s, true, 12));
  return s;
}

// Everything the writer draws besides text: pens, fills, a turned and clipped group, opacity,
// and a picture cut to a part of itself.
struct Shapes final : PdfElement {
  std::vector<PdfAtom> layout(const PdfContext &, double) const override {
    // One atom of 300 points holds all the shapes, so a page break cannot separate them and their
    // order of painting stays fixed.
    return {PdfAtom{300, [](QPainter &p, QPointF at) {
                      // The outer save and restore keep the pen, brush, opacity and shift from
                      // reaching the text element that follows.
                      p.save();
                      p.translate(at);
                      // first: Qt's writer lays the transparency of a fill over the pictures after it
                      QImage picture(40, 40, QImage::Format_RGB32);
                      picture.fill(Qt::white);
                      QPainter q(&picture);
                      q.fillRect(0, 0, 20, 40, Qt::red);
                      q.fillRect(20, 0, 20, 40, Qt::black);
                      q.end();
                      // The source rectangle takes columns 10 to 30 of the picture, half red and
                      // half black, and stretches them to 100 points. The seam must fall at x =
                      // 60; a writer that ignored the source rectangle would also put it there,
                      // but would squeeze the full height the same way, so the edges decide.
                      p.drawImage(QRectF(10, 120, 100, 100), picture, QRectF(10, 0, 20, 40));
                      QPen dashed(QColor(0x13, 0x2A, 0x5E), 2, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin);
                      p.setPen(dashed);
                      p.setBrush(QColor(0xFF, 0xC1, 0x07));
                      p.drawEllipse(QRectF(10, 10, 120, 70));
                      p.setPen(QPen(Qt::darkGreen, 6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                      p.setBrush(Qt::NoBrush);
                      p.drawPolyline(QPolygonF({QPointF(160, 80), QPointF(200, 10), QPointF(240, 80)}));
                      p.setPen(Qt::NoPen);
                      // Alpha 120 of 255 makes the fill about 47 percent opaque, transparency that
                      // comes from the colour and not from the painter.
                      p.setBrush(QColor(200, 0, 0, 120));
                      p.drawPolygon(QPolygonF({QPointF(260, 10), QPointF(330, 80), QPointF(260, 80)}));
                      p.save();
                      p.translate(420, 50);
                      p.rotate(30);
                      // Set after the turn, so the clip is turned as well. It cuts the 120 by 120
                      // fill below to a slanted box of 80 by 40, and the inner restore lifts it
                      // before the dotted line is drawn.
                      p.setClipRect(QRectF(-40, -20, 80, 40));
                      p.fillRect(QRectF(-60, -60, 120, 120), QColor(0x6A, 0x1B, 0x9A));
                      p.restore();
                      p.setPen(QPen(Qt::black, 0.5, Qt::DotLine));
                      p.drawLine(QPointF(150, 150), QPointF(450, 250));
                      // Painter opacity is a second way to transparency, applied here to an opaque
                      // colour.
                      p.setOpacity(0.5);
                      p.fillRect(QRectF(300, 20, 80, 40), Qt::blue);
                      p.restore();
                    }}};
  }
  PdfWidths widths(const PdfContext &) const override { return {500, 500}; }
};

Letterhead letterheadWithLogo() {
  Json value = Json::parse(R"({"header":{"schoolName":"Vale Public School","tagline":"Learning together",
    "lineColor":"0A55EB","addressLine":"Vale Road, Pune"},"footer":{"footerText":"Since 1982","showPageNumber":true,
    "showSignatory":true}})");
  return Letterhead(value);
}

// A logo with a transparent corner: drawn with its alpha as a soft mask.
QImage logo() {
  QImage img(40, 40, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.fillRect(QRect(0, 0, 30, 30), QColor(0xC6, 0x28, 0x28));
  return img;
}

// Rendered pages have a transparent ground. Laying them on white first makes the channel
// comparison see the colours a reader sees.
QImage onWhite(const QImage &page) {
  QImage out(page.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  p.drawImage(0, 0, page);
  return out;
}

// Mean difference of the channels, 0 to 255.
double difference(const QImage &a, const QImage &b) {
  // Pages of unequal size count as wholly different, which also keeps the loop from reading past
  // the smaller picture.
  if (a.size() != b.size()) return 255;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    // Reading a line as QRgb needs 32 bits to the pixel, which onWhite() ensures with
    // Format_RGB32.
    const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
    const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      sum += std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
             std::abs(qBlue(pa[x]) - qBlue(pb[x]));
  }
  // Three channels to each pixel. One black pixel against white adds 765, which on a picture of
  // 100 by 100 gives 765 / 30000, about 0.03.
  return sum / (3.0 * a.width() * a.height());
}

// The largest difference of a channel between the pictures brought down to a quarter: a
// missing line or a shifted word shows, the smoothing of letters does not.
int worstBlock(const QImage &a, const QImage &b) {
  const QImage sa = a.scaled(a.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QImage sb = b.scaled(b.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  int worst = 0;
  for (int y = 0; y < sa.height(); ++y)
    for (int x = 0; x < sa.width(); ++x) {
      const QRgb pa = sa.pixel(x, y), pb = sb.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                        std::abs(qBlue(pa) - qBlue(pb))});
    }
  return worst;
}

// Readers mend a broken cross-reference table silently: every entry must point at its object.
bool exactXref(const QByteArray &pdf) {
  // The word startxref and its line end take 10 bytes; the number after them is the byte offset of
  // the table. The last occurrence is the one that counts in a PDF.
  const qsizetype start = pdf.mid(pdf.lastIndexOf("startxref") + 10).trimmed().split('\n').value(0).toLongLong();
  if (!pdf.mid(start).startsWith("xref\n0 ")) return false;
  const QList<QByteArray> lines = pdf.mid(start).split('\n');
  const int count = lines.value(1).split(' ').value(1).toInt();
  for (int i = 1; i < count; ++i) {
    const QByteArray entry = lines.value(2 + i);
    // An entry is 20 bytes with its line end; splitting at the newline leaves 19. A different
    // length would shift the entries after it for readers that compute their place.
    if (entry.size() != 19) return false;
    if (!pdf.mid(entry.left(10).toLongLong()).startsWith(QByteArray(QByteArray::number(i) + " 0 obj"))) return false;
  }
  // A table with hardly an entry would pass the loop unchecked, so a plausible number of objects
  // is required too.
  return count > 4;
}

// The decompressed data of stream object `id` of our writer's file.
QByteArray streamOf(const QByteArray &pdf, int id) {
  // The newline in front keeps id 5 from matching inside "15 0 obj". An id that is not found gives
  // an empty array, as does a dictionary without a length.
  const qsizetype at = pdf.indexOf(QByteArray("\n" + QByteArray::number(id) + " 0 obj\n"));
  if (at < 0) return {};
  const qsizetype dictEnd = pdf.indexOf("stream\n", at);
  const QByteArray dict = pdf.mid(at, dictEnd - at);
  // The space after /Length matters: it keeps the first pattern from matching /Length1, which
  // holds the size before compression.
  static const QRegularExpression length(u"/Length (\\d+)"_s), length1(u"/Length1 (\\d+)"_s);
  const auto n = length.match(QString::fromLatin1(dict)), raw = length1.match(QString::fromLatin1(dict));
  if (!n.hasMatch()) return {};
  QByteArray data = pdf.mid(dictEnd + 7, n.captured(1).toLongLong());
  // qUncompress expects the unpacked size as four big-endian bytes ahead of the data, which a PDF
  // stream does not have. /Length1 supplies it for fonts; other streams start from a guess of 16
  // MiB.
  const quint32 size = raw.hasMatch() ? raw.captured(1).toUInt() : 1 << 24;
  char header[4];
  qToBigEndian(size, header);
  return qUncompress(QByteArray(header, 4) + data);
}

class PdfWriterTest : public PrintTest {
protected:
  // Loaded while the fixture is constructed, so before SetUp() puts the fake printer in place.
  PdfTheme theme = run(documentTheme());
};

} // namespace

TEST_F(PdfWriterTest, PagesComeOutAsQtsWriterPaintsThem) {
  struct Case {
    const char *name;
    PdfSection section;
    std::optional<Letterhead> letterhead;
    std::optional<QImage> logo;
    bool landscape;
  };
  const std::vector<Case> cases{{"hall tickets", hallTickets(), std::nullopt, std::nullopt, false},
                                {"table with letterhead", longTable(), letterheadWithLogo(), logo(), false},
                                {"paragraphs, landscape", paragraphs(), std::nullopt, std::nullopt, true},
                                {"shapes", {std::make_shared<Shapes>(), pdfText(u"Shapes"_s)}, std::nullopt,
                                 std::nullopt, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PdfSection> sections{c.section};
    const QByteArray own = renderPrintPdfWith(PdfWriterChoice::own, sections, c.letterhead, c.logo, c.landscape, theme);
    const QByteArray qt = renderPrintPdfWith(PdfWriterChoice::qt, sections, c.letterhead, c.logo, c.landscape, theme);
    // This entry marks a file of our own writer. Without the check a silent fallback would compare
    // Qt's output with itself and pass.
    ASSERT_TRUE(own.contains("/CIDToGIDMap /Identity")) << "fell back to Qt's writer";
    EXPECT_TRUE(exactXref(own));
    PdfFile ours(own), theirs(qt);
    ASSERT_TRUE(ours.ok());
    ASSERT_TRUE(theirs.ok());
    // Fatal, because the loop below uses our page count to index both files.
    ASSERT_EQ(ours.pages(), theirs.pages());
    // The table and the shapes have just two elements and are exempt from this check.
    if (c.section.size() > 2) EXPECT_GT(ours.pages(), 1);
    for (int i = 0; i < ours.pages(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(ours.size(i), theirs.size(i));
      // Compared without white space, since the text layer may break lines at different places.
      EXPECT_EQ(PdfFile::flat(ours.text(i)).toStdString(), PdfFile::flat(theirs.text(i)).toStdString());
      const QImage a = onWhite(ours.render(i)), b = onWhite(theirs.render(i));
      // The two limits cover different faults. On a page of 595 by 842 pixels a wrong black block
      // of 10 by 10 raises the mean by about 0.05 and would slip through, but worstBlock() sees it
      // at nearly full strength. A faint shift over the whole page shows in the mean instead.
      EXPECT_LT(difference(a, b), 1.0);
      EXPECT_LT(worstBlock(a, b), 40);
    }
  }
}

TEST_F(PdfWriterTest, FontsAreSubsetsThatKeepTheTextAsTyped) {
  const QString typed = u"Zoë Ñúñez paid ₹ 4,500"_s;
  const QByteArray pdf = renderPrintPdf({{pdfText(typed, false, 12)}}, std::nullopt, std::nullopt, false, theme);
  PdfFile file(pdf);
  ASSERT_TRUE(file.ok());
  EXPECT_TRUE(file.text(0).contains(typed)) << file.text(0).toStdString();

  // FontFile2 is the PDF key for an embedded TrueType program; its number leads streamOf() to the
  // font's bytes.
  static const QRegularExpression fontFile(u"/FontFile2 (\\d+) 0 R"_s);
  const auto match = fontFile.match(QString::fromLatin1(pdf));
  ASSERT_TRUE(match.hasMatch());
  const QByteArray subset = streamOf(pdf, match.captured(1).toInt());
  ASSERT_FALSE(subset.isEmpty());
  QFont font(theme.family);
  font.setPixelSize(12);
  const QRawFont full = QRawFont::fromFont(font);
  const QRawFont embedded(subset, 12);
  ASSERT_TRUE(embedded.isValid());
  // The whole subset file must be smaller than a quarter of the outline table alone in the full
  // font.
  EXPECT_LT(subset.size(), full.fontTable("glyf").size() / 4);
  for (QChar c : u"Zoë Ñúñez ₹ 4,5 Qxkw"_s) {
    // A space has no outline even when used, so it would look like a dropped glyph.
    if (c == u' ') continue;
    // The glyph number comes from the full font but is looked up in the subset. This works just
    // when the subset keeps the original numbering, which the identity map in the file relies on.
    const quint32 g = full.glyphIndexesForString(QString(c)).value(0);
    const bool used = typed.contains(c);
    // Typed letters must keep their outlines, while Q, x, k and w were not typed and must have
    // come out empty.
    EXPECT_EQ(embedded.pathForGlyph(g).isEmpty(), !used) << QString(c).toStdString();
  }
}

TEST_F(PdfWriterTest, WhatOurWriterCannotHoldGoesThroughQts) {
  // A gradient, a font with CFF outlines, and a script the shaper reorders.
  const int script = QFontDatabase::addApplicationFont(u":/kavrel/fonts/DancingScript-Bold.otf"_s);
  // Qt answers -1 when a font cannot be loaded; the family looked up next would then be empty.
  ASSERT_GE(script, 0);
  const QString scriptFamily = QFontDatabase::applicationFontFamilies(script).value(0);
  struct Painted final : PdfElement {
    std::function<void(QPainter &, QPointF)> paint;
    std::vector<PdfAtom> layout(const PdfContext &, double) const override { return {PdfAtom{60, paint}}; }
    PdfWidths widths(const PdfContext &) const override { return {100, 100}; }
  };
  auto gradient = std::make_shared<Painted>();
  gradient->paint = [](QPainter &p, QPointF at) {
    QLinearGradient g(at, at + QPointF(200, 0));
    g.setColorAt(0, Qt::red);
    g.setColorAt(1, Qt::blue);
    p.fillRect(QRectF(at, QSizeF(200, 40)), g);
  };
  auto signature = std::make_shared<Painted>();
  signature->paint = [scriptFamily](QPainter &p, QPointF at) {
    QFont f(scriptFamily);
    f.setPointSizeF(20);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(at + QPointF(0, 30), u"Principal"_s);
  };
  const PdfElementPtr hindi = pdfText(u"शर्मा आशा"_s);
  // Each element is painted twice: straight onto our device, which must refuse it, then through
  // the usual entry point, which must still give a readable page. For the Hindi line the page
  // check covers the text above it, not the Hindi itself.
  for (const auto &element : {PdfElementPtr(gradient), PdfElementPtr(signature), hindi}) {
    const std::vector<PdfSection> sections{{pdfText(u"Receipt 42"_s), element}};
    PdfPaintDevice device;
    QPainter p(&device);
    element->layout({&device, theme}, 500).front().paint(p, QPointF(28, 28));
    // The painter has to end before the device is asked for its result.
    p.end();
    EXPECT_TRUE(device.unsupported());
    // An empty result tells the caller to use the other writer, so a half-drawn file must not come
    // out here.
    EXPECT_TRUE(device.finish().isEmpty());

    PdfFile pdf(renderPrintPdf(sections, std::nullopt, std::nullopt, false, theme));
    ASSERT_TRUE(pdf.ok());
    EXPECT_TRUE(pdf.has(0, u"Receipt 42"_s));
    if (element == gradient) {
      // The margin is 28 and the receipt line takes about 20, so (128, 76) lies in the middle of
      // the gradient. Red and blue are both near 127 there; a flat fill of either end colour fails
      // one of the two conditions.
      const QColor mid = onWhite(pdf.render(0)).pixelColor(28 + 100, 28 + 20 + 20);
      EXPECT_TRUE(mid.red() > 60 && mid.blue() > 60) << mid.name().toStdString();
    } else if (element == signature) {
      const QImage page = onWhite(pdf.render(0));
      int inked = 0;
      // Counts dark pixels in a box 100 wide and 40 high around the baseline, since the test needs
      // proof of ink and not of exact letter shapes.
      for (int x = 28; x < 128; ++x)
        for (int y = 28 + 20; y < 28 + 20 + 40; ++y) inked += page.pixelColor(x, y).lightness() < 128;
      EXPECT_GT(inked, 40);
    }
  }
}

// Layouts measure their text against the device they are given. If our device answered differently
// from Qt's, the same section could break its lines and pages elsewhere in each writer.
TEST(PdfPaintDevice, MeasuresAsQtsWriterAtSeventyTwoDots) {
  for (bool landscape : {false, true}) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter qt(&buffer);
    // At 72 dots to the inch one device unit is one point, the unit our device works in.
    qt.setResolution(72);
    qt.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF()));
    PdfPaintDevice ours(landscape);
    EXPECT_EQ(ours.width(), qt.width());
    EXPECT_EQ(ours.height(), qt.height());
    EXPECT_EQ(ours.widthMM(), qt.widthMM());
    EXPECT_EQ(ours.heightMM(), qt.heightMM());
    EXPECT_EQ(ours.logicalDpiX(), qt.logicalDpiX());
    EXPECT_EQ(ours.logicalDpiY(), qt.logicalDpiY());
    EXPECT_EQ(ours.physicalDpiX(), qt.physicalDpiX());
    EXPECT_EQ(ours.depth(), qt.depth());
    EXPECT_EQ(ours.devicePixelRatio(), qt.devicePixelRatio());
  }
}
