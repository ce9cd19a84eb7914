/*
 * Checks the image helpers with bytes built in memory, so no picture file is needed. A picture
 * goes through encoded() into photoDataUrl(), and decodedPhoto() turns the resulting data URL back
 * into pixels for size and colour checks. Bad input comes back as the sentence carried by
 * FileRefused, which refusal() hands over as a plain string. The logo and document checks look at
 * names and byte counts, while the photo checks also depend on decoding.
 */
#include "features/common/image_rules.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

QByteArray encoded(const QImage &image, const char *format) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return out;
}

// Catches FileRefused alone, so another exception still fails the test. The bracketed text matches
// no refusal sentence, so input accepted by mistake shows up as a plain mismatch.
QString refusal(const std::function<void()> &f) {
  try {
    f();
  } catch (const FileRefused &e) {
    return e.message;
  }
  return u"(accepted)"_s;
}

QImage decodedPhoto(const QString &url) {
  EXPECT_TRUE(url.startsWith(u"data:image/jpeg;base64,"_s));
  QImage image;
  // 23 is the length of "data:image/jpeg;base64,": 5 for "data:", 10 for the type and 8 for
  // ";base64,".
  image.loadFromData(QByteArray::fromBase64(url.mid(23).toLatin1()), "JPEG");
  return image;
}

} // namespace

TEST(LogoDataUrl, LimitIsInclusiveAndTheSentenceGivesKilobytes) {
  const QByteArray atLimit(524288, 'x');
  EXPECT_EQ(logoDataUrl(atLimit, u"crest.png"_s, 524288), u"data:image/png;base64,"_s + QString::fromLatin1(atLimit.toBase64()));
  // One byte over the limit is 512.001 KB and rounds to 512, so the sentence shows the same number
  // twice.
  EXPECT_EQ(refusal([] { logoDataUrl(QByteArray(524289, 'x'), u"crest.png"_s, 524288); }),
            u"crest.png is 512 KB — the logo must be under 512 KB."_s);
  // Both numbers are rounded to the nearest KB: 307800 / 1024 is 300.6 and gives 301, 200000 /
  // 1024 is 195.3 and gives 195.
  EXPECT_EQ(refusal([] { logoDataUrl(QByteArray(300 * 1024 + 600, 'x'), u"a.gif"_s, 200000); }),
            u"a.gif is 301 KB — the logo must be under 195 KB."_s);
}

TEST(LogoDataUrl, ExtensionDecidesTheTypeCaseBlind) {
  const std::vector<std::pair<QString, QString>> ok{{u"LOGO.PNG"_s, u"image/png"_s},
                                                    {u"a.b.JpEg"_s, u"image/jpeg"_s},
                                                    {u"x.jpg"_s, u"image/jpeg"_s},
                                                    {u"x.webp"_s, u"image/webp"_s},
                                                    {u"x.svg"_s, u"image/svg+xml"_s},
                                                    {u"x.gif"_s, u"image/gif"_s}};
  // The bytes "ab" are no picture, which shows that the type comes from the name and the content
  // is not examined.
  for (const auto &[name, mime] : ok)
    EXPECT_TRUE(logoDataUrl("ab", name, 100).startsWith(u"data:"_s + mime + u";base64,"_s)) << name.toStdString();
  // Three ways to have no usable extension: no dot, an unknown ending, and nothing after the dot.
  for (const QString &name : {u"logo"_s, u"logo.bmp"_s, u"logo."_s})
    EXPECT_EQ(refusal([&] { logoDataUrl("ab", name, 100); }),
              name + u" is not an image the portal can use — choose a PNG, JPG, WEBP, GIF or SVG."_s);
}

TEST(DocumentMimeType, ByExtension) {
  // An ending without a type of its own becomes "application/" plus its lower-case form, as with
  // TIFF; a name without an ending becomes octet-stream.
  const std::vector<std::pair<QString, QString>> cases{
      {u"tc.PDF"_s, u"application/pdf"_s},
      {u"a.jpeg"_s, u"image/jpeg"_s},
      {u"a.png"_s, u"image/png"_s},
      {u"a.doc"_s, u"application/msword"_s},
      {u"a.docx"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s},
      {u"birth"_s, u"application/octet-stream"_s},
      {u"scan.TIFF"_s, u"application/tiff"_s}};
  for (const auto &[name, mime] : cases) EXPECT_EQ(documentMimeType(name), mime) << name.toStdString();
}

TEST(PhotoDataUrl, SizeLimitIsCheckedBeforeDecoding) {
  // Exactly 2 MB is examined (and here fails to decode); one byte more is refused on size.
  EXPECT_EQ(refusal([] { photoDataUrl(QByteArray(2097152, 'x')); }), u"That file is not an image we can read."_s);
  EXPECT_EQ(refusal([] { photoDataUrl(QByteArray(2097153, 'x')); }), u"That image is 2.0 MB — the limit is 2 MB."_s);
  // 104858 is just over a tenth of 1048576, so the size comes to 3.1 with one decimal.
  EXPECT_EQ(refusal([] { photoDataUrl(QByteArray(3 * 1048576 + 104858, 'x')); }),
            u"That image is 3.1 MB — the limit is 2 MB."_s);
  EXPECT_EQ(refusal([] { photoDataUrl({}); }), u"That file is not an image we can read."_s);
}

TEST(PhotoDataUrl, CentreSquareScaledTo320AsJpeg) {
  // Left and right quarters red, centre blue: the crop keeps only blue.
  QImage wide(4000, 3000, QImage::Format_RGB32);
  wide.fill(Qt::red);
  // Blue covers x from 500 to 3499, exactly the centred square: (4000 - 3000) / 2 = 500.
  for (int y = 0; y < 3000; ++y)
    for (int x = 500; x < 3500; ++x) wide.setPixel(x, y, qRgb(0, 0, 255));
  const QImage out = decodedPhoto(photoDataUrl(encoded(wide, "PNG")));
  ASSERT_EQ(out.size(), QSize(320, 320));
  // Points near the left, right and bottom edges would pick up red if the crop were shifted
  // sideways. The colour bounds are loose because JPEG does not keep exact values.
  for (QPoint p : {QPoint(2, 2), QPoint(317, 160), QPoint(160, 317)}) {
    const QColor c = out.pixelColor(p);
    EXPECT_LT(c.red(), 40);
    EXPECT_GT(c.blue(), 200);
  }
}

TEST(PhotoDataUrl, SmallPictureIsCroppedButNotEnlarged) {
  // 201 - 100 leaves an odd 101 rows to cut, which cannot be split evenly, yet the result must
  // still be exactly square.
  QImage tall(100, 201, QImage::Format_ARGB32);
  tall.fill(Qt::transparent); // JPEG has no alpha: transparent turns white, not black
  const QImage out = decodedPhoto(photoDataUrl(encoded(tall, "PNG")));
  EXPECT_EQ(out.size(), QSize(100, 100));
  EXPECT_GT(out.pixelColor(50, 50).lightness(), 240);
  EXPECT_EQ(decodedPhoto(photoDataUrl(encoded(QImage(200, 100, QImage::Format_RGB32), "JPEG"))).size(), QSize(100, 100));
}

TEST(PhotoDataUrl, QualityIs82) {
  // At 320 by 320 there is nothing to crop or scale, so the encoder's quality is what can change
  // the bytes. The busy pattern makes a different quality show.
  QImage noise(320, 320, QImage::Format_RGB32);
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 320; ++x) noise.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x + y) % 256));
  const QString url = photoDataUrl(encoded(noise, "PNG"));
  QByteArray expected;
  QBuffer buffer(&expected);
  buffer.open(QIODevice::WriteOnly);
  noise.save(&buffer, "JPEG", 82);
  EXPECT_EQ(QByteArray::fromBase64(url.mid(23).toLatin1()), expected);
}

TEST(DataUrlBytes, AfterTheLastCommaOrNothing) {
  EXPECT_EQ(dataUrlBytes(u"data:image/png;base64,aGk="_s), QByteArray("hi"));
  // Asterisks are outside the base64 alphabet. Qt's default decoding skips such characters, so
  // this expects a strict check that gives nothing.
  EXPECT_FALSE(dataUrlBytes(u"data:image/png;base64,**"_s));
}
