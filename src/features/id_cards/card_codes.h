#pragma once
// The codes printed on identity cards (ZXing-C++): a QR square and a Code 128 bar row of one
// text, so that a scanner at a desk reads back what the card says.
#include <QString>
#include <vector>

namespace kavrel {

// Cells of the QR square, row by row, without a quiet zone; empty when the text is empty or
// cannot be encoded.
std::vector<std::vector<bool>> qrModules(const QString &text);
// Modules of the bar row, left to right (true is a bar), without a quiet zone; empty when the
// text is empty or has a character Code 128 cannot carry.
std::vector<bool> barModules(const QString &text);

} // namespace kavrel
