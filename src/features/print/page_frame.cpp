/*
 * Measures a letterhead once for a given content width and then paints it on any number of pages.
 * The constructor fixes the header and footer heights, which the caller needs to know before it
 * can place content between them. The header is stored as a finished paint closure, while the
 * footer is assembled at paint time because its page number changes. Sizes reserved in the
 * constructor and steps taken in paintFooter have to agree, or the footer would leave its space.
 */
#include "features/print/page_frame.h"

#include "features/print/pdf_blocks.h"

#include <QPainter>
#include <algorithm>

namespace kavrel {

namespace {
const QColor kRuleGrey(0x75, 0x75, 0x75);
constexpr double kLogo = 44;
constexpr double kLogoGap = 12;

// The grey circle that stands in for a missing logo.
class LogoLabel final : public PdfElement {
public:
  explicit LogoLabel(QString label) : label_(std::move(label)) {}
  std::vector<PdfAtom> layout(const PdfContext &ctx, double) const override {
    const PdfBlock text = pdfBlock(ctx, *pdfParagraph({PdfSpan{label_, 12, true}}, {Qt::AlignHCenter}), kLogo);
    PdfAtom a;
    a.height = kLogo;
    a.paint = [text](QPainter &p, QPointF at) {
      p.save();
      p.setPen(QPen(kRuleGrey, 1));
      p.setBrush(Qt::NoBrush);
      // Pulled in by half the pen width so that the stroke stays within the 44 by 44 box.
      p.drawEllipse(QRectF(at, QSizeF(kLogo, kLogo)).adjusted(0.5, 0.5, -0.5, -0.5));
      p.restore();
      // Centres the label vertically: text 14 high starts (44 - 14) / 2 = 15 down.
      text.paint(p, at + QPointF(0, (kLogo - text.height) / 2));
    };
    return {std::move(a)};
  }
  PdfWidths widths(const PdfContext &) const override { return {kLogo, kLogo}; }

private:
  QString label_;
};

PdfElementPtr line(const QString &text, double size, bool bold, QColor color, Qt::Alignment align) {
  return pdfParagraph({PdfSpan{text, size, bold, false, color}}, {align});
}
} // namespace

PageFrame::PageFrame(const PdfContext &ctx, const Letterhead &lh, const std::optional<QImage> &logo, double width)
    : ctx_(ctx), width_(width) {
  // Header: logo, gap, text column, as one row placed by "logoPos"; then the rule.
  const QString pos = lh.logoPos();
  // Any position other than "Right" or "Center", in exactly that spelling, is treated as left.
  const Qt::Alignment align = pos == u"Right"_s ? Qt::AlignRight : pos == u"Center"_s ? Qt::AlignHCenter : Qt::AlignLeft;
  std::vector<PdfElementPtr> lines;
  if (lh.showName() && !lh.schoolName().isEmpty()) lines.push_back(line(lh.schoolName().toUpper(), 15, true, Qt::black, align));
  for (const QString &t : {lh.tagline(), lh.address(), lh.contact()})
    if (!t.isEmpty()) lines.push_back(line(t, 9, false, pdfGrey, align));
  PdfElementPtr logoElement;
  if (lh.showLogo()) {
    // A supplied image wins over the label; with neither, the header has no logo and reserves no
    // gap for one.
    if (logo) logoElement = pdfImage(*logo, QSizeF(kLogo, kLogo));
    else if (!lh.logoLabel().isEmpty()) logoElement = std::make_shared<LogoLabel>(lh.logoLabel());
  }
  const double logoSpan = logoElement ? kLogo + kLogoGap : 0;
  const auto column = pdfColumn(lines);
  // The inner max keeps the upper bound from going below 0, since std::clamp requires its bounds
  // in order.
  const double columnWidth = std::clamp(column->widths(ctx).max, 0.0, std::max(0.0, width - logoSpan));
  const PdfBlock text = pdfBlock(ctx, *column, columnWidth);
  std::optional<PdfBlock> logoBlock;
  if (logoElement) logoBlock = pdfBlock(ctx, *logoElement, kLogo);
  const double rowWidth = logoSpan + columnWidth;
  // Logo and text move as one row. At width 500 with a logo and text 200 wide, the row is 44 + 12
  // + 200 = 256, so centred it starts at 122 and right-aligned at 244.
  const double rowX = align & Qt::AlignRight ? width - rowWidth : align & Qt::AlignHCenter ? (width - rowWidth) / 2 : 0;
  const double rowHeight = std::max(logoBlock ? kLogo : 0.0, text.height);
  const bool rule = lh.separator();
  const QColor ruleColor = letterheadColor(lh.lineColor());
  header_.height = rowHeight + (rule ? 6 + 2 + 12 : 0);
  // Captures copies of the locals and not `this`, so the closure stays valid after the constructor
  // and if the frame is copied.
  header_.paint = [=](QPainter &p, QPointF at) {
    if (logoBlock) logoBlock->paint(p, at + QPointF(rowX, (rowHeight - kLogo) / 2));
    text.paint(p, at + QPointF(rowX + logoSpan, (rowHeight - text.height) / 2));
    if (rule) p.fillRect(QRectF(at.x(), at.y() + rowHeight + 6, width, 2), ruleColor);
  };

  // Footer: the signatory at the right, then footer texts at the left and the page number.
  footer_ = lh.hasFooter();
  if (!footer_) return;
  if (lh.showSignatory()) {
    const auto label = line(lh.signatoryLabel(), 9, false, Qt::black, Qt::AlignLeft);
    signatoryWidth_ = std::min(label->widths(ctx).max, width);
    signatory_ = pdfBlock(ctx, *label, signatoryWidth_);
  }
  QStringList parts;
  if (!lh.footerText().isEmpty()) parts << lh.footerText();
  if (lh.contactRepeat() && !lh.contact().isEmpty()) parts << lh.contact();
  pageNumber_ = lh.showPageNumber();
  // The real page total is not known yet, so a three-digit sample stands in to reserve width for
  // the number and to give the line its height.
  const auto sample = line(u"Page 888 of 888"_s, 8, false, pdfGrey, Qt::AlignRight);
  const double numberWidth = pageNumber_ ? sample->widths(ctx).max + 12 : 0;
  // The left text wraps before the space kept for the page number, so the two do not overlap when
  // the number fits the sample.
  footerLeft_ = pdfBlock(ctx, *line(parts.join(u"  ·  "_s), 8, false, pdfGrey, Qt::AlignLeft),
                         std::max(1.0, width - numberWidth));
  lineHeight_ = std::max(footerLeft_.height, pdfBlock(ctx, *sample, width).height);
  // Mirrors the steps in paintFooter: a signatory 12 high adds 18 + 1 + 4 + 12 + 6 = 41 above the
  // text line. Change both together.
  footerHeight_ = (signatory_ ? 18 + 1 + 4 + signatory_->height + 6 : 0) + lineHeight_;
}

void PageFrame::paintHeader(QPainter &p, QPointF topLeft) const {
  if (header_.paint) header_.paint(p, topLeft);
}

void PageFrame::paintFooter(QPainter &p, QPointF at, int page, int pages) const {
  if (!footer_) return;
  double y = at.y();
  if (signatory_) {
    const double x = at.x() + width_ - signatoryWidth_;
    y += 18;
    p.fillRect(QRectF(x, y, signatoryWidth_, 1), kRuleGrey);
    y += 1 + 4;
    signatory_->paint(p, QPointF(x, y));
    y += signatory_->height + 6;
  }
  footerLeft_.paint(p, QPointF(at.x(), y));
  if (pageNumber_) {
    const auto number = line(u"Page "_s + QString::number(page) + u" of "_s + QString::number(pages), 8, false,
                             pdfGrey, Qt::AlignRight);
    // Laid out over the full width and right-aligned, so it ends at the right edge on the same
    // line as the left text.
    pdfBlock(ctx_, *number, width_).paint(p, QPointF(at.x(), y));
  }
}

} // namespace kavrel
