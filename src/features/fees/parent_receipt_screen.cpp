/*
 * Shows a family the receipt of one payment. read() asks the payments API for the document by
 * receipt id, and layout() turns that document into a single card; both override hooks of
 * FeeDocumentScreen. The label and value pairs come from receiptRows(), which touches no widgets
 * and needs nothing but the document. Members are read through helpers that give an empty object,
 * "" or 0 when one is missing, and the optional parts of the card are left out by testing for
 * those values.
 */
#include "core/api/payments_api.h"
#include "core/finance/payment_texts.h"
#include "core/values/platform_format.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/fees/fee_widgets.h"
#include "features/fees/parent_invoice_screen.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::fees {

namespace {

// Gives an empty object when the member is missing, null or of another type, so lookups inside
// "school" or "invoice" need no checks of their own.
Json mapOf(const Json &doc, const char *key) {
  return doc.is_object() && doc.contains(key) && doc.at(key).is_object() ? doc.at(key) : Json::object();
}

// A days_late that is missing or no number becomes 0, which layout() takes as not late.
qint64 lateDays(const Json &doc) {
  return wholeNumber(readNumber(documentText(doc, "days_late")).value_or(0)).value_or(0);
}

} // namespace

std::vector<std::pair<QString, QString>> receiptRows(const Json &doc) {
  const Json invoice = mapOf(doc, "invoice");
  const QString no = documentText(doc, "receipt_no");
  QString towards = documentText(invoice, "title");
  // Title "Term 1" with number "INV-7" gives "Term 1 (invoice INV-7)"; without a number the title
  // stands alone.
  if (const QString n = documentText(invoice, "invoice_no"); !n.isEmpty()) towards += u" (invoice "_s + n + u')';
  std::vector<std::pair<QString, QString>> rows{{u"Receipt"_s, no.isEmpty() ? u"—"_s : no},
                                                {u"Date"_s, platformShortDate(documentText(doc, "date"))},
                                                {u"Towards"_s, towards}};
  if (const QString who = documentText(invoice, "student_name"); !who.isEmpty()) rows.push_back({u"For"_s, who});
  rows.push_back({u"Method"_s, paymentModeLabel(documentText(doc, "method"))});
  if (doc.is_object() && doc.contains("transaction") && !doc.at("transaction").is_null())
    rows.push_back({u"Transaction ID"_s, textOf(doc.at("transaction"))});
  rows.push_back({u"Bill total"_s, platformInr(documentNumber(invoice, "amount"))});
  rows.push_back({u"Paid to date"_s, platformInr(documentNumber(doc, "paid_to_date"))});
  // Zero and below both read as "Nothing due", so an overpaid bill never shows a negative amount.
  const double balance = documentNumber(doc, "balance_after");
  rows.push_back({u"Balance on the bill"_s, balance > 0 ? platformInr(balance) : u"Nothing due"_s});
  return rows;
}

ParentReceiptScreen::ParentReceiptScreen(QString receiptId, QWidget *parent)
    : FeeDocumentScreen(u"parentReceiptScreen"_s, u"Receipt"_s, u"This receipt could not be opened."_s, 640, parent),
      id_(std::move(receiptId)) {}

QCoro::Task<Json> ParentReceiptScreen::read(ApiClient &client) {
  co_return co_await PaymentsApi(client).receiptDocument(id_);
}

void ParentReceiptScreen::layout(const Json &data, QVBoxLayout *column, QWidget *host) {
  auto *card = new QWidget(host);
  auto *col = new QVBoxLayout(card);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  const Json school = mapOf(data, "school");
  col->addWidget(plainLine(documentText(school, "name"), card, 17, 700));
  if (const QString address = documentText(school, "address"); !address.isEmpty())
    col->addWidget(plainLine(address, card, 12.5, 400, Kv::secondary));
  auto *caption = plainLine(u"Amount received"_s, card, 12.5, 400, Kv::secondary);
  caption->setAlignment(Qt::AlignCenter);
  col->addWidget(caption);
  auto *amount = plainLine(platformInr(documentNumber(data, "amount")), card, 28, 700);
  amount->setAlignment(Qt::AlignCenter);
  amount->setObjectName(u"receiptAmount"_s);
  col->addWidget(amount);
  // A reverted payment keeps its amount and all its rows; this mark is the only difference.
  if (documentText(data, "status") == u"reverted") {
    auto *reverted = plainLine(u"Reverted"_s, card, 13, 700, Kv::danger);
    reverted->setAlignment(Qt::AlignCenter);
    col->addWidget(reverted);
  }
  for (const auto &[label, value] : receiptRows(data)) {
    auto *row = new QWidget(card);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 3, 0, 3);
    line->addWidget(plainLine(label, row, 13, 400, Kv::secondary));
    auto *v = plainLine(value, row, 13, 600);
    v->setAlignment(Qt::AlignRight);
    // Stretch 1 hands the value all the spare width, so its right alignment reaches the card's
    // edge.
    line->addWidget(v, 1);
    // Label and value are two widgets, so the row carries both as one name for screen readers.
    row->setAccessibleName(label + u" "_s + value);
    col->addWidget(row);
  }
  if (const qint64 late = lateDays(data); late > 0)
    col->addWidget(new PlatformHint(u"Paid "_s + daysText(late) + u" after the due date."_s, KvIcon::warning, card));
  column->addWidget(new KvCard(card, {}, {16, 16, 16, 16}, host));
}

} // namespace kavrel::fees
