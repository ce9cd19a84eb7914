#pragma once
// The layout and text rules of the shared controls, as plain functions.
#include "core/values/json.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kavrel {

// One entry of a picker.
struct Choice {
  QString id;
  QString label;
  bool operator==(const Choice &) const = default;
};

// The rows' "id" values in their text form (a missing id gives "null"), labelled by `labelOf`.
std::vector<Choice> choicesFrom(const Json &rows, const std::function<QString(const Json &)> &labelOf);

// A caption that ends in " *" names a required field.
struct Starred {
  QString text;
  bool required = false;
  QString spoken() const { return required ? text + u", required"_s : text; }
};
Starred parseStarred(const QString &caption);

// Exactly `columns` cells: missing items are empty, extra items are dropped.
QStringList tableCells(const QStringList &row, int columns);

// Figure tiles a line: 4 wider than 520 points, else 2.
int kpiTilesPerLine(double width);
double kpiTileWidth(double width);

// Width caps by the window's width; nothing means no limit.
std::optional<int> formMaxWidthFor(double screenWidth);
std::optional<int> contentMaxWidthFor(double screenWidth);

} // namespace kavrel
