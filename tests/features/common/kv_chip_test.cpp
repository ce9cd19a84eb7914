// What a status chip paints for each tone: its fill behind the label and the label's colour.
#include "features/common/kv_controls.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace kavrel;

namespace {
int distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}
} // namespace

TEST(KvChipPaint, EachToneOnItsOwnColours) {
  struct Case { KvTone tone; QRgb fill, text; };
  const Case cases[] = {
      {KvTone::neutral, 0xFFEDF1FA, 0xFF6B7690}, {KvTone::ok, 0xFFECFDF5, 0xFF047857},
      {KvTone::warn, 0xFFFFFBEB, 0xFFB45309},    {KvTone::danger, 0xFFFFF1F2, 0xFFE11D48},
      {KvTone::brand, 0xFFE7EEFE, 0xFF0A55EB},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.tone));
    KvChip chip(u"OVERDUE"_s, c.tone);
    chip.resize(chip.sizeHint());
    const QImage image = chip.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    // the padding above the label shows the fill
    EXPECT_EQ(image.pixel(image.width() / 2, 2) | 0xFF000000, c.fill);
    // the label's strongest ink is the tone's text colour
    QRgb ink = c.fill;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (distance(image.pixel(x, y), c.fill) > distance(ink, c.fill)) ink = image.pixel(x, y);
    EXPECT_LT(distance(ink, c.text), 60) << std::hex << ink;
  }
}
