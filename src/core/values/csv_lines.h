#pragma once
// A list's CSV lines made once per load and kept in one block, so an export is the header and
// a few copies: rows that follow one another in the block go out in a single copy.
#include <QByteArray>
#include <QStringList>
#include <span>
#include <vector>

namespace kavrel {

class CsvLines {
public:
  void clear();
  // The header kept at the head of the block: an export of every row in order with this header
  // is then the block itself, shared and not copied.
  void setHeader(const QStringList &header);
  void reserve(qsizetype lines);
  // The row's cells as one line (csvLine, in UTF-8); rows are numbered in the order added.
  void add(const QStringList &cells);
  qsizetype size() const { return qsizetype(starts_.size()) - 1; }
  // The bytes of csvText(header, those rows): the header's line, then each row's after a "\n".
  QByteArray joined(const QStringList &header, std::span<const int> rows) const;

private:
  QByteArray block_;               // the header's line, then every line with the "\n" before it
  std::vector<qsizetype> starts_{0}; // line i is block_[starts_[i], starts_[i + 1]); the header ends at starts_[0]
};

} // namespace kavrel
