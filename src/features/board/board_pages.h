#pragma once
// Pages made of a file to learn from or teach over: a picture as one page, a PDF as one page a
// sheet (at 144 dots per inch, the first 40), each holding its picture locked at the origin.
#include "core/content/board_doc.h"

#include <QByteArray>
#include <vector>

namespace kavrel::board {

constexpr int maxFilePages = 40;

// Nothing when the bytes hold no picture (or no readable PDF page). One page takes the name;
// more are named the name, a blank and their number from 1.
std::vector<BoardPage> filePages(const QByteArray &bytes, const QString &type, const QString &name);

} // namespace kavrel::board
