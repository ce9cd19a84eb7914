/*
 * Places tiles by hand in equal cells, with the height worked out from the width by the same
 * arithmetic in both methods.
 */
#include "features/materials/material_grid.h"

namespace kavrel::materials {

using namespace Qt::StringLiterals;

MaterialGrid::MaterialGrid(QWidget *parent) : QWidget(parent) { setObjectName(u"materialGrid"_s); }

int MaterialGrid::heightForWidth(int w) const {
  const int per = w > 600 ? 4 : 2;
  // Rounds up, so 5 tiles at 4 per line take 2 rows.
  const int rows = int((tiles_.size() + per - 1) / per);
  const double tileW = (w - 10.0 * (per - 1)) / per;
  return rows == 0 ? 0 : int(rows * (tileW / 1.05) + (rows - 1) * 10);
}

void MaterialGrid::resizeEvent(QResizeEvent *) {
  const int w = width();
  const int per = w > 600 ? 4 : 2;
  const double tileW = (w - 10.0 * (per - 1)) / per, tileH = tileW / 1.05;
  for (int i = 0; i < tiles_.size(); ++i)
    tiles_[i]->setGeometry(int((i % per) * (tileW + 10)), int((i / per) * (tileH + 10)), int(tileW), int(tileH));
  const int h = heightForWidth(w);
  // Setting the minimum only when it differs avoids needless layout passes during resizing.
  if (minimumHeight() != h) setMinimumHeight(h);
}

} // namespace kavrel::materials
