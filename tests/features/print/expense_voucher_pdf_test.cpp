/*
 * Turns a JSON record into a voucher, prints it as a PDF of one section and reads the page's text
 * back.
 */
#include "print_fixture.h"

#include "features/print/expense_voucher_pdf.h"
#include "features/print/pdf_document.h"

using namespace kavrel;
using namespace kavrel::test;

TEST_F(PrintTest, ExpenseVoucherFitsOnePage) {
  const finance::ExpenseVoucher voucher = finance::expenseVoucher({{"voucherNo", 1001},
                                                                   {"date", "2025-06-03"},
                                                                   {"head", "Electricity"},
                                                                   {"for", "State Power Board"},
                                                                   {"account", "Cash"},
                                                                   {"amount", 12500}});
  // run waits for the build to finish and PdfFile opens its bytes, so the checks see the finished
  // document.
  PdfFile pdf(run(buildPrintPdf({expenseVoucherSection(voucher)})));
  ASSERT_TRUE(pdf.ok());
  ASSERT_EQ(pdf.pages(), 1);
  for (const QString &text : {u"Finance Expense Voucher"_s, u"Voucher No. 1001"_s, u"State Power Board"_s,
                              u"This is a computer-generated voucher."_s})
    EXPECT_TRUE(pdf.has(0, text)) << text.toStdString() << "\n" << pdf.text(0).toStdString();
  // The amount goes in as the plain number 12500 and has to come out grouped. The check does not
  // cover what is printed around it.
  EXPECT_TRUE(pdf.text(0).contains(u"12,500"_s)) << pdf.text(0).toStdString();
}
