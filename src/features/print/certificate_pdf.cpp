/*
 * Composes a certificate as a list of PDF elements and supplies two elements of its own, the row
 * band and the signature box. certificatePage only arranges elements; measuring happens when
 * layout is called on them, and drawing when the painter runs the closures that layout returned.
 * Those closures hold copies of the measured blocks and sizes, because they run after layout has
 * returned.
 */
#include "features/print/certificate_pdf.h"

#include "features/print/pdf_blocks.h"

#include <QPainter>
#include <QPen>

namespace kavrel {

namespace {

const QColor headingBlue{0x15, 0x65, 0xC0};

// Label at the left, value at the right, a dashed rule under the band; never split.
class Band final : public PdfElement {
public:
  Band(QString label, QString value)
      : label_(pdfParagraph({PdfSpan{std::move(label), 10.5, false, false, pdfGrey}})),
        value_(pdfParagraph({PdfSpan{std::move(value), 10.5, true}}, {Qt::AlignRight})) {}

  std::vector<PdfAtom> layout(const PdfContext &ctx, double width) const override {
    // The label gets its natural width plus 1, but at most 45% of the band. At width 400 a label
    // 90 wide gets 91 and the value 400 - 91 - 12 = 297; a label 300 wide is held to 180.
    const double labelWidth = std::min(label_->widths(ctx).max + 1, width * 0.45);
    // The floor of 1 keeps the value's width positive in a very narrow band.
    const double gap = 12, valueWidth = std::max(1.0, width - labelWidth - gap);
    const PdfBlock label = pdfBlock(ctx, *label_, labelWidth), value = pdfBlock(ctx, *value_, valueWidth);
    // The taller of the two texts sets the height, with 5 above it, 5 below and 1 for the rule.
    const double inner = std::max(label.height, value.height), height = inner + 10 + 1;
    PdfAtom atom{height, [label, value, labelWidth, valueWidth, width, inner](QPainter &p, QPointF at) {
                   label.paint(p, at + QPointF(0, 5));
                   value.paint(p, at + QPointF(width - valueWidth, 5));
                   QPen pen(QColor(0xE0, 0xE0, 0xE0), 1);
                   // Dash lengths count in pen widths; with a pen 1 wide, 3 means three units.
                   pen.setDashPattern({3, 3});
                   p.save();
                   p.setPen(pen);
                   // The extra 0.5 centres the stroke in the last unit of the atom, so it stays
                   // inside the reserved height.
                   const double y = at.y() + inner + 10 + 0.5;
                   p.drawLine(QPointF(at.x(), y), QPointF(at.x() + width, y));
                   p.restore();
                   (void)labelWidth;
                 }};
    // Pages break between atoms, so returning a single one keeps label, value and rule together.
    return {atom};
  }
  PdfWidths widths(const PdfContext &ctx) const override {
    return {std::max(label_->widths(ctx).min, value_->widths(ctx).min),
            label_->widths(ctx).max + value_->widths(ctx).max + 12};
  }

private:
  PdfElementPtr label_, value_;
};

// "Principal" at the right edge under a solid rule.
class Signature final : public PdfElement {
public:
  std::vector<PdfAtom> layout(const PdfContext &ctx, double width) const override {
    const PdfElementPtr text = pdfParagraph({PdfSpan{u"Principal"_s, 10.5, true}});
    // The rule extends 24 past the text on each side, hence 48, unless the available width is
    // smaller.
    const double textWidth = text->widths(ctx).max + 1, boxWidth = std::min(width, textWidth + 48);
    const PdfBlock block = pdfBlock(ctx, *text, textWidth);
    PdfAtom atom{block.height + 5, [block, width, boxWidth](QPainter &p, QPointF at) {
                   const double left = at.x() + width - boxWidth;
                   p.save();
                   p.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 1));
                   p.drawLine(QPointF(left, at.y() + 0.5), QPointF(left + boxWidth, at.y() + 0.5));
                   p.restore();
                   block.paint(p, QPointF(left + 24, at.y() + 5));
                 }};
    return {atom};
  }
  PdfWidths widths(const PdfContext &) const override { return {60, 60}; }
};

} // namespace

PdfSection certificatePage(const QString &number, const QString &heading, const QString &name,
                           const std::vector<CertRow> &rows, const QString &schoolName, bool student) {
  const PdfParagraphStyle centred{Qt::AlignHCenter};
  std::vector<PdfElementPtr> top{pdfParagraph({PdfSpan{schoolName.toUpper(), 17, true}}, centred), pdfSpace(4),
                                 pdfParagraph({PdfSpan{heading, 12.5, true, false, headingBlue}}, centred)};
  // A certificate without a number gets no line for it, not an empty "No. ".
  if (!number.isEmpty())
    top.push_back(pdfParagraph({PdfSpan{u"No. "_s + number, 9, false, false, pdfGrey}}, centred));
  PdfSection page{pdfColumn(std::move(top)), pdfSpace(22),
                  pdfParagraph({PdfSpan{certificateLead(name, student), 11}}, {Qt::AlignLeft, 3, 8}),
                  pdfSpace(6)};
  for (const CertRow &row : rows) page.push_back(std::make_shared<Band>(row.first, row.second));
  page.push_back(pdfSpace(50));
  page.push_back(std::make_shared<Signature>());
  return page;
}

} // namespace kavrel
