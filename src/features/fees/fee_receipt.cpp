#include "features/fees/fee_receipt.h"

#include "core/finance/money_text.h"
#include "core/finance/payment_texts.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/print/pdf_blocks.h"
#include "features/print/pdf_print.h"

#include <QPointer>
#include <QWidget>

namespace kavrel::fees {

double FeeReceipt::total() const {
  qint64 paise = 0;
  for (const ReceiptItem &i : items) paise += paiseOf(i.amount);
  return rupeesOf(paise);
}

QString feeDateTime(const QDateTime &at) {
  static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QDate d = at.date();
  const QTime t = at.time();
  const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
  auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
  return two(d.day()) + u' ' + QString::fromLatin1(months[(d.month() + 11) % 12]) + u' ' + QString::number(d.year()) +
         u", "_s + two(h12) + u':' + two(t.minute()) + (t.hour() < 12 ? u" am"_s : u" pm"_s);
}

QString feeReceiptJobName(const FeeReceipt &receipt) {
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
  rows.push_back({QString(), u"Total Collected"_s, QString(), inrExact(r.total())});
  return {pdfTitle(title, subtitle),
          pdfFacts(facts, 2),
          pdfTable({u"#"_s, u"Fee Head"_s, u"Fine"_s, u"Amount (₹)"_s}, rows, {2, 3}),
          pdfText(u"Amount in words: "_s + amountInWords(r.total())),
          pdfText(u"This is a computer-generated receipt.          Cashier / Accountant"_s, false, 9)};
}

QCoro::Task<void> printFeeReceipt(QWidget *context, FeeReceipt receipt) {
  QPointer<QWidget> guard(context);
  AppScope *scope = context ? AppScope::of(context) : nullptr;
  Session *session = scope ? scope->session : nullptr;
  const QString school = session && session->membership() ? session->membership()->schoolName : QString();
  ApiClient *client = session ? &session->client : nullptr;
  std::vector<PdfSection> sections;
  sections.push_back(feeReceiptSection(receipt, school));
  const QString job = feeReceiptJobName(receipt);
  co_await printPages(context, client, job, std::move(sections));
}

} // namespace kavrel::fees
