#pragma once
// Codes found in one camera picture (ZXing-C++), and the rule that reports a code staying in
// view once rather than on every frame.
#include <QImage>
#include <QSet>
#include <QStringList>

namespace kavrel {

// The texts of the codes found in the picture, in the order reported; codes without text and
// unreadable ones are left out.
QStringList decodeCodes(const QImage &picture);

class CodeDeduper {
public:
  // The codes of this frame that were not in view just before. A code counts as gone after
  // `graceFrames` frames without it, so a flicker does not report it again.
  QStringList fresh(const QStringList &codes);

private:
  static constexpr int graceFrames = 3;
  QHash<QString, int> inView_; // code → frames since last seen
};

} // namespace kavrel
