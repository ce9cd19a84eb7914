/*
 * Builds the text of an expense voucher from one stored row: document name, headings, labelled
 * facts and closing lines. It only formats, and saves or prints nothing itself.
 */
#include "core/finance/expense_voucher.h"

#include "core/finance/money_values.h"

namespace kavrel::finance {

namespace {
// The number comes from a stored row; keep it from steering the file name anywhere.
QString fileSafe(const QString &s) {
  // Drops slashes, backslashes and control characters and keeps the rest: "EXP/24/7" becomes
  // "EXP247".
  QString out;
  for (QChar c : s)
    if (c != u'/' && c != u'\\' && c.category() != QChar::Other_Control) out += c;
  return out;
}
} // namespace

ExpenseVoucher expenseVoucher(const Json &row) {
  const QString number = textAt(row, "voucherNo");
  const QString entryDate = textAt(row, "entryDate");
  const QString remarks = textAt(row, "remarks");
  const QString amount = inrRound(numberAt(row, "amount"));
  ExpenseVoucher v;
  v.documentName = u"expense-voucher-"_s + fileSafe(number);
  v.title = u"Finance Expense Voucher"_s;
  // An empty number shows as a dash here, while the document name then ends after
  // "expense-voucher-".
  v.subtitle = u"Voucher No. "_s + (number.isEmpty() ? u"—"_s : number);
  v.facts = {
      {u"Entry Date"_s, entryDate.isEmpty() ? textAt(row, "date") : entryDate},
      {u"Date of Expense"_s, textAt(row, "date")},
      {u"Expense Head"_s, textAt(row, "head")},
      {u"Paid To"_s, textAt(row, "for")},
      {u"From Account"_s, textAt(row, "account")},
      {u"Remarks"_s, remarks.isEmpty() ? u"-"_s : remarks},
  };
  // Total and paid print the same figure, since the row's one "amount" feeds both.
  v.lines = {
      {u"Total Amount      "_s + amount, 13, true},
      {u"Total Paid        "_s + amount, 13, true},
      {u"This is a computer-generated voucher."_s, 9, false},
  };
  return v;
}

} // namespace kavrel::finance
