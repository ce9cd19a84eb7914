/*
 * Turns a text into the dark and light modules of a QR square or a Code 128 row through ZXing,
 * leaving size and drawing to the caller. Failures come back as an empty result, not as an
 * exception.
 */
#include "features/id_cards/card_codes.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace kavrel {

namespace {
// A requested size of 0 by 0 gives the smallest matrix, one cell per module, with no margin.
ZXing::BitMatrix encoded(ZXing::BarcodeFormat format, const QString &text) {
  return ZXing::MultiFormatWriter(format).setMargin(0).encode(text.toStdWString(), 0, 0);
}
} // namespace

std::vector<std::vector<bool>> qrModules(const QString &text) {
  if (text.isEmpty()) return {};
  try {
    const ZXing::BitMatrix m = encoded(ZXing::BarcodeFormat::QRCode, text);
    std::vector<std::vector<bool>> rows(size_t(m.height()), std::vector<bool>(size_t(m.width())));
    for (int y = 0; y < m.height(); ++y)
      for (int x = 0; x < m.width(); ++x) rows[size_t(y)][size_t(x)] = m.get(x, y);
    return rows;
  } catch (...) {
    return {}; // too long for a QR code
  }
}

std::vector<bool> barModules(const QString &text) {
  if (text.isEmpty()) return {};
  for (QChar c : text)
    if (c.unicode() > 127) return {}; // Code 128 carries ASCII only
  try {
    const ZXing::BitMatrix m = encoded(ZXing::BarcodeFormat::Code128, text);
    std::vector<bool> row(size_t(m.width()));
    // Each row of a linear code is the same, so the first one is enough.
    for (int x = 0; x < m.width(); ++x) row[size_t(x)] = m.get(x, 0);
    return row;
  } catch (...) {
    return {};
  }
}

} // namespace kavrel
