/*
 * Decodes the codes in one picture to text, then filters out those still in view from earlier
 * calls. The filter keeps its state between calls, so one CodeDeduper must see a camera's decoded
 * frames in order.
 */
#include "barcode_decode.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace kavrel {

QStringList decodeCodes(const QImage &picture) {
  QStringList codes;
  if (picture.isNull()) return codes;
  const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  // The view only points into grey, which must outlive the read. Rows are padded to four bytes, so
  // a width of 641 needs a stride of 644.
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                              int(grey.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
    if (!result.isValid()) continue;
    const QString text = QString::fromStdString(result.text());
    if (!text.isEmpty()) codes << text;
  }
  return codes;
}

QStringList CodeDeduper::fresh(const QStringList &codes) {
  QStringList out;
  // A code missing from three calls in a row counts 1, 2, 3 and is erased on the third;
  // reappearing on that third call resets it to 0 instead.
  for (auto it = inView_.begin(); it != inView_.end();) {
    if (!codes.contains(it.key()) && ++it.value() >= graceFrames)
      it = inView_.erase(it);
    else
      ++it;
  }
  for (const QString &code : codes) {
    if (!inView_.contains(code) && !out.contains(code)) out << code;
    inView_.insert(code, 0);
  }
  return out;
}

} // namespace kavrel
