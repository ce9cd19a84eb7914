#pragma once
// Tables for printed documents: columns sized to their content across the full width, rows
// that never split, the header row repeated at the top of every page it continues on.
#include "features/print/pdf_element.h"

namespace kavrel {

struct PdfTableStyle {
  bool header = false;      // the first row is the header
  QColor headerFill = Qt::transparent;
  double lineWidth = 0;     // 0 draws no lines
  QColor lineColor = Qt::black;
  double padX = 0;
  double padY = 0;
  double spaceAfter = 0;
};

using PdfRow = std::vector<PdfElementPtr>; // a null cell is empty

PdfElementPtr pdfTableOf(std::vector<PdfRow> rows, PdfTableStyle style);

// Column widths filling `width`: each gets its widest line when all fit, else at least its
// widest unbreakable piece, with the rest shared in proportion to what each still wants.
std::vector<double> fitColumnWidths(const std::vector<PdfWidths> &columns, double width);

} // namespace kavrel
