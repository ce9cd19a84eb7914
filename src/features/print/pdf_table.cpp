/*
 * Lays a table out as one atom per row, each with a closure that draws the row later. Content
 * widths are gathered per column, fitted to the given width, and then used both for the cells and
 * for the rules, so text and lines agree. With a header, the first row's atom is shared by the
 * rows after it as their repeat.
 */
#include "features/print/pdf_table.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <numeric>

namespace kavrel {

std::vector<double> fitColumnWidths(const std::vector<PdfWidths> &columns, double width) {
  const size_t n = columns.size();
  std::vector<double> out(n, 0);
  if (n == 0) return out;
  double sumMin = 0, sumMax = 0;
  for (const auto &c : columns) {
    sumMin += std::min(c.min, c.max);
    sumMax += c.max;
  }
  // Nothing to weigh the columns by, so they share the width evenly; this also keeps sumMax out of
  // the divisions below when it is 0.
  if (sumMax <= 0) {
    std::fill(out.begin(), out.end(), width / double(n));
    return out;
  }
  for (size_t i = 0; i < n; ++i) {
    // A min above max is lowered to max, so hi - lo cannot be negative.
    const double lo = std::min(columns[i].min, columns[i].max);
    const double hi = columns[i].max;
    // Example for the last case: min/max of 10/50 and 30/110 at width 100 sum to 40 and 160, so
    // each column gets half its range, 30 and 70. If even the minimums do not fit, they shrink in
    // proportion.
    if (sumMax <= width) out[i] = hi * width / sumMax;
    else if (sumMin >= width) out[i] = sumMin > 0 ? lo * width / sumMin : width / double(n);
    else out[i] = lo + (hi - lo) * (width - sumMin) / (sumMax - sumMin);
  }
  return out;
}

namespace {

class Table final : public PdfElement {
public:
  Table(std::vector<PdfRow> rows, PdfTableStyle style) : rows_(std::move(rows)), style_(style) {
    for (const auto &r : rows_) cols_ = std::max(cols_, r.size());
  }

  std::vector<PdfAtom> layout(const PdfContext &ctx, double width) const override {
    const auto colWidths = fitColumnWidths(columnWidths(ctx), width);
    std::vector<PdfAtom> out;
    std::shared_ptr<const PdfAtom> head;
    for (size_t r = 0; r < rows_.size(); ++r) {
      PdfAtom atom = rowAtom(ctx, rows_[r], colWidths, r == 0 && style_.header);
      if (r == 0 && style_.header) {
        atom.keepWithNext = true;
        // Copied after keepWithNext is set and before the atom is moved into out.
        head = std::make_shared<PdfAtom>(atom);
      } else {
        atom.repeat = head;
      }
      out.push_back(std::move(atom));
    }
    if (style_.spaceAfter > 0) out.push_back(PdfAtom{style_.spaceAfter, {}, true});
    return out;
  }

  PdfWidths widths(const PdfContext &ctx) const override {
    PdfWidths w;
    for (const auto &c : columnWidths(ctx)) {
      w.min += c.min;
      w.max += c.max;
    }
    return w;
  }

private:
  std::vector<PdfWidths> columnWidths(const PdfContext &ctx) const {
    std::vector<PdfWidths> cols(cols_);
    for (const auto &row : rows_)
      for (size_t c = 0; c < row.size(); ++c) {
        if (!row[c]) continue;
        const auto w = row[c]->widths(ctx);
        // Padding is added here and taken off again in rowAtom(); the two must match, or text
        // wraps too early.
        cols[c].min = std::max(cols[c].min, w.min + 2 * style_.padX);
        cols[c].max = std::max(cols[c].max, w.max + 2 * style_.padX);
      }
    return cols;
  }

  PdfAtom rowAtom(const PdfContext &ctx, const PdfRow &row, const std::vector<double> &colWidths, bool head) const {
    // Sized to the longest row, so a short row ends in empty cells.
    std::vector<PdfBlock> cells(cols_);
    double inner = 0;
    for (size_t c = 0; c < row.size(); ++c) {
      if (!row[c]) continue;
      cells[c] = pdfBlock(ctx, *row[c], std::max(0.0, colWidths[c] - 2 * style_.padX));
      inner = std::max(inner, cells[c].height);
    }
    PdfAtom atom;
    atom.height = inner + 2 * style_.padY;
    // The closure holds copies and no reference to the table, so the atom can outlive it.
    atom.paint = [cells = std::move(cells), colWidths, style = style_, head, h = atom.height](QPainter &p, QPointF at) {
      const double total = std::accumulate(colWidths.begin(), colWidths.end(), 0.0);
      if (head && style.headerFill.alpha() > 0) p.fillRect(QRectF(at, QSizeF(total, h)), style.headerFill);
      double x = at.x();
      for (size_t c = 0; c < cells.size(); ++c) {
        if (cells[c].paint) cells[c].paint(p, QPointF(x + style.padX, at.y() + style.padY));
        x += colWidths[c];
      }
      if (style.lineWidth <= 0) return;
      // The row's rules as one path: one stroke for the PDF, not one per line.
      QPainterPath rules;
      rules.moveTo(at);
      rules.lineTo(at.x() + total, at.y());
      rules.moveTo(at.x(), at.y() + h);
      rules.lineTo(at.x() + total, at.y() + h);
      x = at.x();
      for (size_t c = 0; c <= colWidths.size(); ++c) {
        rules.moveTo(x, at.y());
        rules.lineTo(x, at.y() + h);
        if (c < colWidths.size()) x += colWidths[c];
      }
      QPen pen(style.lineColor, style.lineWidth);
      // Square caps reach half a line width further and fill the outer corners.
      pen.setCapStyle(Qt::SquareCap);
      p.strokePath(rules, pen);
    };
    return atom;
  }

  std::vector<PdfRow> rows_;
  PdfTableStyle style_;
  size_t cols_ = 0;
};

} // namespace

PdfElementPtr pdfTableOf(std::vector<PdfRow> rows, PdfTableStyle style) {
  return std::make_shared<Table>(std::move(rows), style);
}

} // namespace kavrel
