#pragma once
// The letterhead drawn on every page: the header at the top of the content area, the footer
// at its bottom.
#include "features/print/letterhead.h"
#include "features/print/pdf_element.h"

namespace kavrel {

class PageFrame {
public:
  // Throws LetterheadError when the header or footer is not a map.
  PageFrame(const PdfContext &ctx, const Letterhead &letterhead, const std::optional<QImage> &logo, double width);

  double headerHeight() const { return header_.height; }
  double footerHeight() const { return footer_ ? footerHeight_ : 0; }
  void paintHeader(QPainter &p, QPointF topLeft) const;
  // `page` counts from 1 over the whole document.
  void paintFooter(QPainter &p, QPointF topLeft, int page, int pages) const;

private:
  PdfContext ctx_;
  double width_;
  PdfBlock header_;
  bool footer_ = false;
  double footerHeight_ = 0;
  std::optional<PdfBlock> signatory_;
  double signatoryWidth_ = 0;
  PdfBlock footerLeft_;
  bool pageNumber_ = false;
  double lineHeight_ = 0;
};

} // namespace kavrel
