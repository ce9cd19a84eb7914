#pragma once
// "Voucher PDF" of the expense list: the voucher's content laid out on one A4 page under the
// school's letterhead.
#include "core/finance/expense_voucher.h"
#include "features/print/pdf_element.h"

namespace kavrel {

PdfSection expenseVoucherSection(const finance::ExpenseVoucher &voucher);

} // namespace kavrel
