#pragma once
// The content of the expense voucher page ("Voucher PDF" on the expense list), as data for the
// print helpers to lay out on one A4 page with the school's letterhead.
#include "core/values/json.h"

#include <QString>
#include <utility>
#include <vector>

namespace kavrel::finance {

struct VoucherLine {
  QString text;
  double size = 10.5;
  bool bold = false;
};

struct ExpenseVoucher {
  QString documentName;                             // "expense-voucher-" and the voucher number
  QString title;                                    // page title
  QString subtitle;                                 // "Voucher No. …"
  std::vector<std::pair<QString, QString>> facts;   // one column of label and value
  std::vector<VoucherLine> lines;                   // totals and the closing note, in order
};

// From the expense row's merged values.
ExpenseVoucher expenseVoucher(const Json &row);

} // namespace kavrel::finance
