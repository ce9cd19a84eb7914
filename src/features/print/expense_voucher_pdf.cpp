/*
 * Turns an expense voucher into a section: title, facts in a single column, then each line with
 * its own weight and size.
 */
#include "features/print/expense_voucher_pdf.h"

#include "features/print/pdf_blocks.h"

namespace kavrel {

PdfSection expenseVoucherSection(const finance::ExpenseVoucher &voucher) {
  PdfSection section{pdfTitle(voucher.title, voucher.subtitle), pdfSpace(12), pdfFacts(voucher.facts, 1),
                     pdfSpace(12)};
  for (const finance::VoucherLine &line : voucher.lines)
    section.push_back(pdfText(line.text, line.bold, line.size));
  return section;
}

} // namespace kavrel
