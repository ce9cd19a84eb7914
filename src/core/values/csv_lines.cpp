/*
 * Keeps encoded CSV lines end to end in one block and cuts exports out of it by offset. starts_
 * holds one entry more than there are lines, and its first entry is the header's length, so each
 * change to the block must keep the offsets in step.
 */
#include "core/values/csv_lines.h"

#include "core/values/export_text.h"

#include <cstring>

namespace kavrel {

void CsvLines::clear() {
  block_.clear();
  starts_.assign(1, 0);
}

void CsvLines::setHeader(const QStringList &header) {
  const QByteArray head = csvLineBytes(header);
  // When a header grows from 10 to 14 bytes, every offset moves by 4. The old length is needed to
  // cut the old header off, so the offsets change last.
  const qsizetype shift = head.size() - starts_[0];
  block_ = head + QByteArrayView(block_).sliced(starts_[0]);
  for (qsizetype &start : starts_) start += shift;
}

void CsvLines::reserve(qsizetype lines) { starts_.reserve(size_t(lines) + 1); }

void CsvLines::add(const QStringList &cells) {
  block_ += '\n';
  block_ += csvLine(cells).toUtf8();
  starts_.push_back(block_.size());
}

QByteArray CsvLines::joined(const QStringList &header, std::span<const int> rows) const {
  const QByteArray head = csvLineBytes(header);
  const auto everyRowInOrder = [&] {
    if (rows.size() != starts_.size() - 1) return false;
    int differs = 0; // no early way out, so the whole check runs in wide steps
    // The XOR is 0 just when the row number equals its position.
    for (size_t i = 0; i < rows.size(); ++i) differs |= rows[i] ^ int(i);
    return differs == 0;
  };
  if (QByteArrayView(block_).first(starts_[0]) == head && everyRowInOrder()) return block_;
  qsizetype size = head.size();
  for (int r : rows) size += starts_[size_t(r) + 1] - starts_[size_t(r)];
  // The bytes need no clearing, as the copies below fill exactly the size summed above. Row
  // numbers must lie within the added lines; they are not checked.
  QByteArray out(size, Qt::Uninitialized);
  char *at = out.data();
  std::memcpy(at, head.constData(), size_t(head.size()));
  at += head.size();
  for (size_t i = 0; i < rows.size();) {
    // the longest run of rows in block order from here
    size_t j = i + 1;
    while (j < rows.size() && rows[j] == rows[j - 1] + 1) ++j;
    // Each line's span begins with its "\n", so a run needs no separators added: rows 2, 3, 4, 7
    // take two copies.
    const qsizetype from = starts_[size_t(rows[i])], to = starts_[size_t(rows[j - 1]) + 1];
    std::memcpy(at, block_.constData() + from, size_t(to - from));
    at += to - from;
    i = j;
  }
  return out;
}

} // namespace kavrel
