/*
 * Builds the page of a fee receipt, sends it to print, and makes a receipt out of an invoice's
 * payment rows. A FeeReceipt goes through feeReceiptSection, which turns it into title, facts,
 * table and closing lines; printFeeReceipt adds the school's name and a job name and hands the
 * page to printPages. The total is worked out from the items on demand rather than stored, so it
 * follows them.
 */
#include "features/fees/fee_receipt.h"

#include "core/values/twelve_hour.h"
#include "core/finance/money_text.h"
#include "core/finance/payment_texts.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/print/pdf_blocks.h"
#include "features/print/pdf_print.h"

#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <QWidget>

namespace kavrel::fees {

// Adds in whole paise, so that a long list cannot gather the drift of doubles (0.1 + 0.2 is not
// exactly 0.3). Fines are not added: an item of 500 with a fine of 50 counts as 500.
double FeeReceipt::total() const {
  qint64 paise = 0;
  for (const ReceiptItem &i : items) paise += paiseOf(i.amount);
  return rupeesOf(paise);
}

QString feeDateTime(const QDateTime &at) { return dayTwelveHourText(at); }

QString feeReceiptJobName(const FeeReceipt &receipt) {
  // Works on a copy, as replace changes its string in place; RCP/24/7 gives fee-receipt-RCP-24-7.
  return u"fee-receipt-"_s + QString(receipt.number).replace(u'/', u'-');
}

PdfSection feeReceiptSection(const FeeReceipt &r, const QString &schoolName) {
  const QString title = schoolName.isEmpty() ? u"SCHOOL"_s : schoolName.toUpper();
  QString subtitle = u"Fee Receipt"_s;
  if (!r.session.isEmpty()) subtitle += u" · Session "_s + r.session;
  QString mode = paymentModeLabel(r.mode);
  if (!r.reference.isEmpty()) mode += u" · "_s + r.reference;
  std::vector<PdfFact> facts{{u"Receipt No"_s, r.number},   {u"Date"_s, feeDateTime(r.at)},
                             {u"Student"_s, r.studentName}, {u"Adm No"_s, r.admissionNo},
                             {u"Class"_s, r.klass.isEmpty() ? u"—"_s : r.klass}, {u"Mode"_s, mode}};
  std::vector<std::vector<PdfValue>> rows;
  int n = 0;
  for (const ReceiptItem &i : r.items)
    rows.push_back({QString::number(++n), i.title, i.fine > 0 ? inrExact(i.fine) : u"—"_s, inrExact(i.amount)});
  // This row and the amount in words below both come from total(), so they agree.
  rows.push_back({QString(), u"Total Collected"_s, QString(), inrExact(r.total())});
  return {pdfTitle(title, subtitle),
          pdfFacts(facts, 2),
          pdfTable({u"#"_s, u"Fee Head"_s, u"Fine"_s, u"Amount (₹)"_s}, rows, {2, 3}),
          pdfText(u"Amount in words: "_s + amountInWords(r.total())),
          pdfText(u"This is a computer-generated receipt.          Cashier / Accountant"_s, false, 9)};
}

QCoro::Task<void> printFeeReceipt(QWidget *context, FeeReceipt receipt) {
  QPointer<QWidget> guard(context);
  // Without a widget, a scope, a session or a membership the school name stays empty, and the page
  // is headed SCHOOL.
  AppScope *scope = context ? AppScope::of(context) : nullptr;
  Session *session = scope ? scope->session : nullptr;
  const QString school = session && session->membership() ? session->membership()->schoolName : QString();
  ApiClient *client = session ? &session->client : nullptr;
  std::vector<PdfSection> sections;
  sections.push_back(feeReceiptSection(receipt, school));
  const QString job = feeReceiptJobName(receipt);
  co_await printPages(context, client, job, std::move(sections));
}

std::optional<FeeReceipt> invoiceReceipt(const QString &invoiceTitle, const std::vector<Json> &payments, const QString &studentName,
                                         const QString &admissionNo, const QString &klass) {
  const auto text = [](const Json &row, const char *key) {
    const auto it = row.is_object() ? row.find(key) : row.end();
    return row.is_object() && it != row.end() && !it->is_null() ? textOf(*it).trimmed() : QString();
  };
  // Pointers into the caller's vector, so no row is copied; the vector must stay unchanged until
  // the receipt is built.
  std::vector<const Json *> paid;
  for (const Json &p : payments) {
    const QString status = text(p, "status");
    if (!status.isEmpty() && status != u"success") continue; // a reverted or failed payment received nothing
    if (readNumber(p.value("amount", Json())).value_or(0) > 0) paid.push_back(&p);
  }
  if (paid.empty()) return std::nullopt;
  // ISO times of one form compare as text in time order. The sort puts the latest payment last,
  // whatever order the rows came in; rows without a time go first, and equal times keep their
  // order.
  std::stable_sort(paid.begin(), paid.end(), [&](const Json *a, const Json *b) { return text(*a, "created_at") < text(*b, "created_at"); });
  // The session is left unset, so the printed subtitle does without it.
  FeeReceipt r;
  QStringList numbers;
  for (const Json *p : paid) {
    // A payment without a number still gets its line below but adds no empty piece to the joined
    // numbers.
    if (const QString no = text(*p, "receipt_no"); !no.isEmpty()) numbers << no;
    r.items.push_back({readNumber(p->value("amount", Json())).value_or(0), 0, invoiceTitle});
  }
  const Json &last = *paid.back();
  r.number = numbers.join(u", "_s);
  r.mode = text(last, "method");
  r.reference = text(last, "reference");
  r.studentName = studentName;
  r.admissionNo = admissionNo;
  r.klass = klass;
  const QString at = text(last, "created_at");
  r.at = QDateTime::fromString(at, Qt::ISODateWithMs);
  if (!r.at.isValid()) r.at = QDateTime::fromString(at, Qt::ISODate);
  if (r.at.isValid()) r.at = r.at.toLocalTime();
  return r;
}

} // namespace kavrel::fees
