/*
 * Shows one invoice document as a card, with the text helpers that turn its JSON fields into
 * lines. FeeDocumentScreen runs the cycle: fetch() calls the derived read(), and present() stores
 * the answer, empties the column and calls the derived layout(). ParentInvoiceScreen fills both
 * hooks, opens a receipt page from a received payment and runs the pay action its opener handed
 * in. Sums are taken from the document and not added up here, and missing fields show as a dash, a
 * zero or nothing.
 */
#include "features/fees/parent_invoice_screen.h"

#include "core/api/payments_api.h"
#include "core/finance/money_text.h"
#include "core/finance/payment_texts.h"
#include "core/values/clock.h"
#include "core/values/invoice_due.h"
#include "core/values/month_names.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/fees/fee_widgets.h"
#include "features/common/screen_kit.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::fees {

namespace {

// A missing key or a value that is no array gives an empty list, and entries that are not objects
// are dropped, so callers can look up keys in each item without testing it.
std::vector<Json> mapsOf(const Json &doc, const char *key) {
  std::vector<Json> out;
  if (doc.is_object() && doc.contains(key) && doc.at(key).is_array())
    for (const Json &j : doc.at(key))
      if (j.is_object()) out.push_back(j);
  return out;
}

QFrame *divider(QWidget *parent) {
  auto *line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::rim)));
  return line;
}

// A label on the left and an amount on the right.
QWidget *totalRow(const QString &label, double amount, bool bold, QWidget *parent) {
  auto *row = new QWidget(parent);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 2, 0, 2);
  line->addWidget(plainLine(label, row, bold ? 16 : 13, bold ? 700 : 400, bold ? Kv::ink : Kv::secondary), 1);
  line->addWidget(plainLine(inrExact(amount), row, bold ? 16 : 13, bold ? 700 : 500), 0, Qt::AlignRight);
  row->setAccessibleName(label + u" "_s + inrExact(amount));
  return row;
}

} // namespace

// Accepts an amount sent as a number or as text. A missing key and unreadable text both give 0, so
// a caller cannot tell them from a real zero.
double documentNumber(const Json &map, const char *key) {
  if (!map.is_object() || !map.contains(key)) return 0;
  const Json &v = map.at(key);
  if (v.is_number()) return v.get<double>();
  return readNumber(textOf(v)).value_or(0);
}

// Null gives a dash; callers pass value(key, Json()), so a missing field takes the same path as a
// null one.
QString documentDay(const Json &value) {
  if (value.is_null()) return u"—"_s;
  return dayText(textOf(value));
}

// CGST and SGST are each half of the GST rate: 18 gives "9%", while 5 gives 2.5, which is not
// whole and goes through realText(). The 1e15 bound keeps the cast to qint64 within range.
QString halfRateText(double rate) {
  const double half = rate / 2;
  if (std::floor(half) == half && std::fabs(half) < 1e15) return QString::number(qint64(half)) + u'%';
  return realText(half) + u'%';
}

// The tax sums come from the document; only the percentage beside them is worked out here. A rate
// of 0 leaves both taxes out, so the line ends after the taxable value.
QString taxDetailLine(const Json &line) {
  const QString code = documentText(line, "hsn_sac");
  QStringList parts{u"HSN/SAC "_s + (code.isEmpty() ? u"—"_s : code), u"taxable "_s + inrExact(documentNumber(line, "taxable_value"))};
  const double rate = documentNumber(line, "tax_rate");
  if (rate > 0) {
    parts << u"CGST "_s + inrExact(documentNumber(line, "cgst")) + u" ("_s + halfRateText(rate) + u')';
    parts << u"SGST "_s + inrExact(documentNumber(line, "sgst")) + u" ("_s + halfRateText(rate) + u')';
  }
  return parts.join(u" · "_s);
}

// Only exactly 1 takes the singular; 0 reads "0 days".
QString daysText(qint64 days) { return QString::number(days) + (days == 1 ? u" day"_s : u" days"_s); }

// A payment without a receipt number is titled "Receipt", so the row still has a name before its
// date.
QString receivedTitle(const Json &payment) {
  const QString no = documentText(payment, "receipt_no");
  return (no.isEmpty() ? u"Receipt"_s : no) + u" · "_s + documentDay(payment.value("date", Json()));
}

// Joins only the parts that are present, so no stray dots appear. A days_late of 3 adds "3 days
// late"; 0, a negative or an unusable value adds nothing.
QString receivedSubtitle(const Json &payment) {
  QStringList parts;
  if (const QString m = documentText(payment, "method"); !m.isEmpty()) parts << paymentModeLabel(m);
  if (const QString ref = documentText(payment, "reference"); !ref.isEmpty()) parts << u"Transaction ID "_s + ref;
  const qint64 late = wholeNumber(documentNumber(payment, "days_late")).value_or(0);
  if (late > 0) parts << daysText(late) + u" late"_s;
  return parts.join(u" · "_s);
}

// Missing and null both become empty text, so callers test isEmpty() alone. Values that are not
// strings pass through textOf().
QString documentText(const Json &map, const char *key) {
  if (!map.is_object() || !map.contains(key) || map.at(key).is_null()) return {};
  return textOf(map.at(key));
}

// Fills a bare Invoice so that the document is judged by the same invoiceOverdue() as the fee
// list. Only these four fields are set: if that rule comes to read another one, it must be copied
// here too. An empty due date leaves dueDate unset.
bool documentOverdue(const Json &doc, const QDate &today) {
  Invoice inv;
  inv.status = documentText(doc, "status");
  inv.amount = documentText(doc, "amount");
  inv.amountPaid = documentText(doc, "amount_paid");
  if (const QString due = documentText(doc, "due_date"); !due.isEmpty()) inv.dueDate = due;
  return invoiceOverdue(inv, today);
}

// The failure sentence is fixed per screen and kept for failureText(). The column stays empty
// until present() runs.
FeeDocumentScreen::FeeDocumentScreen(const QString &name, const QString &title, QString failure, int width, QWidget *parent)
    : LoadingScreen(parent), failure_(std::move(failure)) {
  setObjectName(name);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = title, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(16, 16, 16, 24);
  column_->setSpacing(12);
  setContent(readableScroll(page, width));
}

// Leaves the message of the error out on purpose of the fixed sentence given to the constructor.
QString FeeDocumentScreen::failureText(const QString &) const { return failure_; }

// Finds the client and leaves the choice of document to the derived read(). Without a client it
// throws, which ends the load like a failed request.
QCoro::Task<Json> FeeDocumentScreen::fetch() {
  ApiClient *base = clientOf(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  // the payments paths are never served from the cache
  co_return co_await read(base->fresh());
}

// Runs on every load, so the column is emptied before layout() adds to it. The stretch comes last
// to keep the content at the top; a derived layout() need not add one.
void FeeDocumentScreen::present(const Json &data) {
  doc_ = data;
  clearLayout(column_);
  layout(data, column_, column_->parentWidget());
  column_->addStretch(1);
}

// An empty `pay` means the invoice cannot be paid from here: layout() then adds no button, and
// payLabel is not used.
ParentInvoiceScreen::ParentInvoiceScreen(QString invoiceId, std::function<void()> pay, QString payLabel, QWidget *parent)
    : FeeDocumentScreen(u"parentInvoiceScreen"_s, u"Invoice"_s, u"This invoice could not be opened."_s, 760, parent),
      id_(std::move(invoiceId)), pay_(std::move(pay)), payLabel_(std::move(payLabel)) {}

QCoro::Task<Json> ParentInvoiceScreen::read(ApiClient &client) {
  co_return co_await PaymentsApi(client).invoiceDocument(id_);
}

// Builds the card from top to bottom: school, number and dates, billed lines, totals, payments
// received, terms. Widgets are made anew on each call, so none of them may be kept in members
// across loads.
void ParentInvoiceScreen::layout(const Json &data, QVBoxLayout *column, QWidget *host) {
  auto *card = new QWidget(host);
  auto *col = new QVBoxLayout(card);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  // Anything but an object becomes an empty object, so invoiceHeading() is given an object in each
  // case.
  const Json school = data.is_object() && data.contains("school") && data.at("school").is_object() ? data.at("school") : Json::object();
  const InvoiceHeading head = invoiceHeading(school);
  col->addWidget(plainLine(head.title, card, 17, 700));
  // Each of these lines is optional, and an absent one takes no space on the card.
  for (const auto &line : {head.address, head.taxLine, head.registration})
    if (line) col->addWidget(plainLine(*line, card, 12.5, 400, Kv::secondary));
  col->addWidget(divider(card));

  // Must be the boolean true. It decides three things together: the title, the tax detail under
  // each line and the GST row in the totals.
  const bool tax = data.value("tax_invoice", Json()) == Json(true);
  auto *top = new QHBoxLayout;
  auto *left = new QVBoxLayout;
  auto *kind = plainLine(tax ? u"TAX INVOICE"_s : u"FEE INVOICE"_s, card, 11, 700, Kv::muted);
  QFont spaced = kind->font();
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  kind->setFont(spaced);
  left->addWidget(kind);
  const QString number = documentText(data, "invoice_no");
  left->addWidget(plainLine(number.isEmpty() ? u"—"_s : number, card, 16, 700));
  top->addLayout(left, 1);
  auto *right = new QVBoxLayout;
  auto *issued = plainLine(u"Issued "_s + documentDay(data.value("issued_on", Json())), card, 12.5, 400, Kv::secondary);
  issued->setAlignment(Qt::AlignRight);
  right->addWidget(issued);
  if (data.contains("due_date") && !data.at("due_date").is_null()) {
    auto *due = plainLine(u"Due "_s + documentDay(data.at("due_date")), card, 12.5, 400, Kv::secondary);
    due->setAlignment(Qt::AlignRight);
    right->addWidget(due);
  }
  // Cancelled is tested first, so an invoice carries at most one of the two marks and a cancelled
  // one is not also called overdue.
  if (documentText(data, "status") == u"cancelled") {
    auto *cancelled = plainLine(u"CANCELLED"_s, card, 12.5, 700, Kv::danger);
    cancelled->setAlignment(Qt::AlignRight);
    right->addWidget(cancelled);
  } else if (documentOverdue(data, Clock::today())) {
    // past its date and still owed: marked as the office's and the student's lists mark it
    auto *late = plainLine(u"OVERDUE"_s, card, 12.5, 700, Kv::danger);
    late->setObjectName(u"invoiceOverdue"_s);
    late->setAlignment(Qt::AlignRight);
    right->addWidget(late);
  }
  top->addLayout(right);
  col->addLayout(top);

  const QString student = documentText(data, "student_name");
  const QString period = documentText(data, "period_label");
  col->addWidget(plainLine(u"Billed for "_s + (student.isEmpty() ? u"—"_s : student) + (period.isEmpty() ? QString() : u" · "_s + period),
                           card, 13.5, 600));

  // Numbers the blocks for their object names, counting only the entries mapsOf() kept:
  // "invoiceLine0", "invoiceLine1" and so on.
  int n = 0;
  for (const Json &line : mapsOf(data, "lines")) {
    auto *block = new QWidget(card);
    block->setObjectName(u"invoiceLine"_s + QString::number(n++));
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(0, 4, 0, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLine(documentText(line, "description"), block, 13.5, 600));
    // The discount is only mentioned; it is not taken off the amount shown at the right, which is
    // the document's own figure for the line.
    const double discount = documentNumber(line, "discount");
    if (discount > 0) texts->addWidget(plainLine(u"less "_s + inrExact(discount), block, 12, 400, Kv::secondary));
    if (tax) {
      auto *detail = plainLine(taxDetailLine(line), block, 12, 400, Kv::secondary);
      detail->setObjectName(u"taxDetail"_s);
      texts->addWidget(detail);
    }
    row->addLayout(texts, 1);
    row->addWidget(plainLine(inrExact(documentNumber(line, "amount")), block, 13.5, 600), 0, Qt::AlignTop | Qt::AlignRight);
    col->addWidget(block);
  }

  col->addWidget(divider(card));
  // The late fee and GST rows appear only when they apply, while total, paid and balance are there
  // even at 0.
  if (documentNumber(data, "fine") > 0) col->addWidget(totalRow(u"Late fee"_s, documentNumber(data, "fine"), false, card));
  if (tax) col->addWidget(totalRow(u"GST"_s, documentNumber(data, "tax_total"), false, card));
  col->addWidget(totalRow(u"Total"_s, documentNumber(data, "amount"), true, card));
  col->addWidget(totalRow(u"Paid"_s, documentNumber(data, "amount_paid"), false, card));
  col->addWidget(totalRow(u"Balance"_s, documentNumber(data, "balance"), false, card));
  // Spells out the invoice total, not the balance, so the words stay the same after a part
  // payment.
  col->addWidget(plainLine(amountInWords(documentNumber(data, "amount")), card, 12.5, 400, Kv::secondary));

  const std::vector<Json> payments = mapsOf(data, "payments");
  if (!payments.empty()) {
    col->addWidget(heading(u"Received"_s, card, 15));
    QPointer<ParentInvoiceScreen> self(this);
    for (const Json &p : payments) {
      const QString id = documentText(p, "id");
      // Left empty for a payment without an id, since there is no receipt to ask for. The brand
      // colour and the spoken hint below depend on the same test, so a row looks like a link only
      // when it opens something.
      std::function<void()> open;
      if (!id.isEmpty())
        open = [self, id] {
          // The tap can come later than this drawing, so the screen, its scope and the navigator
          // are each tested before a receipt page is pushed.
          AppScope *scope = self ? AppScope::of(self) : nullptr;
          if (scope && scope->navigator) scope->navigator->push(new ParentReceiptScreen(id));
        };
      auto *row = new PlatformRow({.title = receivedTitle(p),
                                   .subtitle = receivedSubtitle(p),
                                   .trailing = platformFigure(inrExact(documentNumber(p, "amount")), card),
                                   .onTap = open},
                                  card);
      row->setObjectName(u"received"_s + id);
      row->setToolTip(plainToolTip(receivedTitle(p) + u"\n"_s + receivedSubtitle(p)));
      if (!id.isEmpty()) {
        row->titleLabel()->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::brand)));
        row->setAccessibleDescription(u"Opens its receipt"_s);
      }
      row->setAccessibleName(receivedTitle(p) + u", "_s + inrExact(documentNumber(p, "amount")));
      col->addWidget(row);
    }
  }
  // Trimmed before the test, so terms made of blanks alone add no empty line.
  const QString terms = documentText(data, "terms").trimmed();
  if (!terms.isEmpty()) col->addWidget(plainLine(terms, card, 11.5, 400, Kv::muted));
  column->addWidget(new KvCard(card, {}, {16, 16, 16, 16}, host));
  // The button goes into the column under the card, not into the card, and only when the opener
  // passed an action.
  if (pay_) {
    auto *pay = filledButton(payLabel_, u"invoicePay"_s, host);
    connect(pay, &QPushButton::clicked, this, [this] {
      if (pay_) pay_();
    });
    column->addWidget(pay);
  }
}

} // namespace kavrel::fees
