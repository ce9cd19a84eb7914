#pragma once
// A PDF of page pictures: one page per PNG, 595 points wide and as tall as the picture's
// proportion asks, no margins, the picture over the whole page.
#include <QByteArray>
#include <vector>

namespace kavrel::board {

QByteArray picturesPdf(const std::vector<QByteArray> &pngs);

} // namespace kavrel::board
