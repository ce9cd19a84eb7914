/*
 * Works out picker entries, table cells, tile widths and width caps from their arguments alone, so
 * equal input gives equal output.
 */
#include "core/values/kv_rules.h"

namespace kavrel {

std::vector<Choice> choicesFrom(const Json &rows, const std::function<QString(const Json &)> &labelOf) {
  std::vector<Choice> out;
  if (!rows.is_array()) return out;
  for (const Json &row : rows) {
    // The contains test must come first, as reading a missing key of a const object is undefined.
    // labelOf still gets a row that is no object.
    const QString id = row.is_object() && row.contains("id") ? textOf(row["id"]) : u"null"_s;
    out.push_back({id, labelOf(row)});
  }
  return out;
}

Starred parseStarred(const QString &caption) {
  if (caption.endsWith(u" *")) return {caption.chopped(2), true};
  return {caption, false};
}

QStringList tableCells(const QStringList &row, int columns) {
  QStringList cells;
  for (int i = 0; i < columns; ++i)
    cells << (i < row.size() ? row[i] : QString());
  return cells;
}

int kpiTilesPerLine(double width) { return width > 520 ? 4 : 2; }

double kpiTileWidth(double width) {
  const int n = kpiTilesPerLine(width);
  // n tiles leave n - 1 gaps of 8: 600 wide gives (600 - 24) / 4 = 144.
  return (width - (n - 1) * 8.0) / n;
}

std::optional<int> formMaxWidthFor(double screenWidth) {
  if (screenWidth > 560) return 560;
  return std::nullopt;
}

std::optional<int> contentMaxWidthFor(double screenWidth) {
  if (screenWidth > 1100) return 1100;
  return std::nullopt;
}

} // namespace kavrel
