/*
 * Provides ready-made building blocks for printed documents: styled text, titles, fact grids,
 * bordered tables and rules. Apart from the rule, which draws itself, each builder only picks
 * fonts, colours and padding and hands the work to the paragraph, column or table elements.
 * Nothing is measured or painted until the returned element is laid out.
 */
#include "features/print/pdf_blocks.h"

#include <QPainter>

#include <algorithm>

namespace kavrel {

PdfElementPtr pdfText(const QString &text, bool bold, double size) {
  return pdfParagraph({PdfSpan{text, size, bold}}, {Qt::AlignLeft, 3, 8});
}

PdfElementPtr pdfTitle(const QString &title, const QString &subtitle) {
  std::vector<PdfElementPtr> parts{pdfParagraph({PdfSpan{title, 16, true}})};
  if (!subtitle.isEmpty()) parts.push_back(pdfParagraph({PdfSpan{subtitle, 9.5, false, false, pdfGrey}}));
  parts.push_back(pdfSpace(10));
  return pdfColumn(std::move(parts));
}

PdfElementPtr pdfFacts(const std::vector<PdfFact> &facts, int columns) {
  // Guards the modulo and the row size below against zero or negative column counts.
  columns = std::max(1, columns);
  std::vector<PdfRow> rows;
  for (size_t i = 0; i < facts.size(); ++i) {
    // A new row opens at every multiple of the column count. Five facts in two columns give three
    // rows, and the second slot of the last row keeps its default value.
    if (i % size_t(columns) == 0) rows.emplace_back(size_t(columns));
    const auto &[label, value] = facts[i];
    rows.back()[i % size_t(columns)] = pdfParagraph({PdfSpan{label + u": "_s, 9.5, false, false, pdfGrey},
                                                     PdfSpan{value.isEmpty() ? u"—"_s : value, 9.5, true}});
  }
  PdfTableStyle style;
  style.padX = style.padY = 2;
  style.spaceAfter = 10;
  return pdfTableOf(std::move(rows), style);
}

// `numeric` holds zero-based column indexes. Rows may differ in length, as each is built from its
// own cells and not from the header count.
PdfElementPtr pdfTable(const std::vector<PdfValue> &headers, const std::vector<std::vector<PdfValue>> &rows,
                       const std::set<int> &numeric) {
  auto cell = [&](const PdfValue &v, size_t col, bool head) -> PdfElementPtr {
    // A ready-made element goes in untouched, so neither the column's alignment nor the header
    // font applies to it.
    if (v.element()) return v.element();
    const bool right = numeric.count(int(col)) > 0;
    // Numeric columns are right-aligned in the header too, so the heading sits above its figures;
    // other headings are centred.
    const Qt::Alignment align = right ? Qt::AlignRight : head ? Qt::AlignHCenter : Qt::AlignLeft;
    return pdfParagraph({PdfSpan{v.text(), head ? 9.0 : 8.5, head}}, {align});
  };
  std::vector<PdfRow> out;
  out.reserve(rows.size() + 1);
  PdfRow head;
  for (size_t c = 0; c < headers.size(); ++c) head.push_back(cell(headers[c], c, true));
  out.push_back(std::move(head));
  for (const auto &r : rows) {
    PdfRow row;
    row.reserve(r.size());
    for (size_t c = 0; c < r.size(); ++c) row.push_back(cell(r[c], c, false));
    out.push_back(std::move(row));
  }
  PdfTableStyle style;
  style.header = true;
  style.headerFill = QColor(0xEE, 0xEE, 0xEE);
  style.lineWidth = 0.5;
  style.lineColor = QColor(0xBD, 0xBD, 0xBD);
  style.padX = 4;
  style.padY = 3;
  return pdfTableOf(std::move(out), style);
}

namespace {

// A rule across the width: solid, or dashed as a cut line.
class Rule final : public PdfElement {
public:
  Rule(double thickness, QColor color, bool dashed) : thickness_(thickness), color_(color), dashed_(dashed) {}
  std::vector<PdfAtom> layout(const PdfContext &, double width) const override {
    PdfAtom a;
    a.height = thickness_;
    const double t = thickness_;
    const QColor c = color_;
    const bool dashed = dashed_;
    a.paint = [width, t, c, dashed](QPainter &p, QPointF at) {
      p.save();
      QPen pen(c, t);
      // Qt's default square cap would extend every dash by half the pen width at each end and so
      // narrow the gaps.
      pen.setCapStyle(Qt::FlatCap);
      // dashes of 3 points with gaps of 3, counted in pen widths
      if (dashed) pen.setDashPattern({3.0 / t, 3.0 / t});
      p.setPen(pen);
      // A stroke is centred on its path, so half the thickness down keeps it inside the atom.
      const double y = at.y() + t / 2;
      p.drawLine(QPointF(at.x(), y), QPointF(at.x() + width, y));
      p.restore();
    };
    return {a};
  }
  // Asks for no width of its own; layout fills whatever width it is given.
  PdfWidths widths(const PdfContext &) const override { return {0, 0}; }

private:
  double thickness_;
  QColor color_;
  bool dashed_;
};

} // namespace

PdfElementPtr pdfRule(double thickness, QColor color, bool dashed) {
  return std::make_shared<Rule>(thickness, std::move(color), dashed);
}

} // namespace kavrel
