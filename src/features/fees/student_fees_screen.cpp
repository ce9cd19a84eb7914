/*
 * Shows a student's own invoices, totals and payments, and prints a receipt for a tapped payment.
 * Data arrives in two stages: fetch() reads the invoices, then present() draws them at once and
 * starts loadPayments(), which reads payments invoice by invoice and draws again. Both stages
 * store their result in members, and redraw() rebuilds the whole page from those, so state has to
 * be set before it is called. The free functions compute totals and receipt texts from their
 * arguments alone.
 */
#include "features/fees/student_fees_screen.h"

#include "core/api/payments_api.h"
#include "core/finance/money_text.h"
#include "core/finance/payment_texts.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/invoice_due.h"
#include "features/common/app_scope.h"
#include "features/common/family_bits.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/fees/billing_rules.h"
#include "features/print/pdf_print.h"
#include "core/values/platform_format.h"
#include "features/fees/fee_widgets.h"
#include "features/common/screen_kit.h"

#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>

namespace kavrel::fees {

namespace {
// A missing key and a JSON null both give an empty string, so callers need only one isEmpty() test
// for either case.
QString textStudentFees(const Json &row, const char *key) { return row.contains(key) && !row.at(key).is_null() ? textOf(row.at(key)) : QString(); }
} // namespace

// Takes the invoices by value because the coroutine still reads their titles after suspending,
// when the caller's list may have been replaced. Each row gains an "_invoice" key holding the
// title of its invoice, which the rows on screen and the receipt read back.
QCoro::Task<std::vector<Json>> paymentsOf(ApiClient &client, std::vector<Invoice> invoices) {
  PaymentsApi api(client);
  std::vector<QCoro::Task<std::vector<Json>>> reads;
  reads.reserve(invoices.size());
  for (const Invoice &inv : invoices) reads.push_back(api.invoicePayments(inv.id)); // side by side
  std::vector<Json> out;
  // reads[i] belongs to invoices[i], so both lists must keep the same order for a payment to get
  // the right title.
  for (size_t i = 0; i < reads.size(); ++i) {
    std::vector<Json> rows;
    try {
      rows = co_await std::move(reads[i]);
    } catch (...) {
      rows.clear(); // that invoice's payments stay out; the others still show
    }
    for (Json row : rows) {
      if (!row.is_object()) continue;
      row["_invoice"] = ss(invoices[i].title);
      out.push_back(std::move(row));
    }
  }
  // Compares the timestamps as text, newest first. A payment without one has an empty string and
  // sorts last; equal ones stay in invoice order.
  std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) { return textStudentFees(a, "created_at") > textStudentFees(b, "created_at"); });
  co_return out;
}

StudentFeesScreen::StudentFeesScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"studentFeesScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Fees"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  list_ = new QVBoxLayout(page);
  list_->setContentsMargins(16, 16, 16, 24);
  list_->setSpacing(10);
  setContent(readableScroll(page, 960)); // wide enough for the four tiles' labels
}

// The detail passed in is ignored, so the reader sees the same sentence whatever the cause.
QString StudentFeesScreen::failureText(const QString &) const { return u"Could not load fees. Please try again."_s; }

QCoro::Task<Json> StudentFeesScreen::fetch() {
  ApiClient *base = clientOf(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  // The first read uses the session's client as it is, later ones go through fresh(). The flag is
  // set before the await, so a retry after a failed first read also counts as a later one.
  ApiClient &c = readOnce_ ? base->fresh() : *base;
  readOnce_ = true;
  // A local copy of the pointer, so that nothing after the await goes through a member of the
  // screen.
  auto out = fetched_;
  *out = co_await PaymentsApi(c).myInvoices();
  // Only a marker: the invoices travel through fetched_, and present() ignores its argument.
  co_return Json{{"read", true}};
}

void StudentFeesScreen::present(const Json &) {
  invoices_ = *fetched_;
  // Dropping the old payments first keeps them from appearing beneath the new invoices while
  // theirs are still being read.
  payments_.clear();
  paymentsLoading_ = !invoices_.empty();
  redraw();
  if (paymentsLoading_) loadPayments();
}

QCoro::Task<void> StudentFeesScreen::loadPayments() {
  ApiClient *c = clientOf(this);
  if (!c) co_return;
  // Each load takes a new number. If a second load starts while the first is waiting, the first
  // finds serial_ changed and leaves its rows unused.
  const quint64 serial = ++serial_;
  QPointer<StudentFeesScreen> self(this);
  auto read = paymentsOf(c->fresh(), invoices_);
  std::vector<Json> rows = co_await std::move(read);
  // self has to be tested first, since serial_ is itself a member of the screen that may be gone.
  if (!self || serial != serial_) co_return;
  payments_ = std::move(rows);
  paymentsLoading_ = false;
  redraw();
}

// Sums in whole paise, so that many amounts add up without rounding drift. Cancelled bills still
// count in billed and paid. With a bill of 1000 with 400 paid and a cancelled one of 500 with
// nothing paid, billed is 1500, paid 400, outstanding 600 and the percentage 27.
FeeTotals feeTotals(const std::vector<Invoice> &invoices, const QDate &today) {
  FeeTotals t;
  qint64 billed = 0, paid = 0, owed = 0;
  for (const Invoice &inv : invoices) {
    const qint64 amount = paiseOf(moneyOf(inv.amount)), amountPaid = paiseOf(moneyOf(inv.amountPaid));
    billed += amount;
    paid += amountPaid;
    // a cancelled bill is owed by nobody: its unpaid rest is no outstanding
    if (inv.status != u"cancelled") owed += amount - amountPaid;
  }
  t.nextDue = nextDueDate(invoices, today);
  t.billed = rupeesOf(billed);
  t.paid = rupeesOf(paid);
  t.outstanding = rupeesOf(std::max<qint64>(0, owed));
  // With nothing billed the division is skipped and the percentage keeps its default.
  if (billed > 0) t.paidPercent = wholeNumber(std::round(double(paid) * 100.0 / double(billed))).value_or(0);
  return t;
}

// Names the print job by the payment's reference, or by its id when the reference is empty.
QString studentReceiptJob(const Json &payment) {
  const QString reference = textStudentFees(payment, "reference");
  return u"Receipt "_s + (reference.isEmpty() ? textStudentFees(payment, "id") : reference);
}

// The facts appear on the receipt in this order. A date shorter than 20 characters is shown as a
// dash; otherwise its first ten characters are taken, with no time zone conversion.
std::vector<std::pair<QString, QString>> studentReceiptFacts(const Json &payment, const QString &studentName) {
  const QString created = textStudentFees(payment, "created_at");
  const QString reference = textStudentFees(payment, "reference");
  return {{u"Student"_s, studentName},
          {u"Fee"_s, textStudentFees(payment, "_invoice")},
          {u"Amount"_s, platformInr(moneyOf(textStudentFees(payment, "amount")))},
          {u"Method"_s, platformTitleCase(textStudentFees(payment, "method"))},
          {u"Reference"_s, reference.isEmpty() ? u"—"_s : reference},
          {u"Date"_s, created.size() >= 20 ? created.left(10) : u"—"_s}, // the day as the record writes it
          {u"Status"_s, platformTitleCase(textStudentFees(payment, "status"))}};
}

// The payment is taken by value, so the coroutine holds its own copy while printing, even if the
// list is redrawn meanwhile. Without a session or user the student's name is left empty.
QCoro::Task<void> StudentFeesScreen::printReceipt(Json payment) {
  const AppScope *scope = AppScope::of(this);
  Session *session = scope ? scope->session : nullptr;
  const QString name = session && session->user() ? session->user()->fullName.value_or(QString()) : QString();
  std::vector<PdfSection> sections;
  sections.push_back({pdfTitle(u"Fee Receipt"_s, textStudentFees(payment, "_invoice")), pdfFacts(studentReceiptFacts(payment, name), 1)});
  co_await printPages(this, session ? &session->client : nullptr, studentReceiptJob(payment), std::move(sections));
}

namespace {

// Any status not listed, such as cancelled, gets the neutral tone.
KvTone invoiceTone(const QString &status) {
  if (status == u"paid") return KvTone::ok;
  if (status == u"partial") return KvTone::brand;
  if (status == u"pending" || status == u"unpaid") return KvTone::warn;
  if (status == u"overdue") return KvTone::danger;
  return KvTone::neutral;
}

} // namespace

void StudentFeesScreen::redraw() {
  clearLayout(list_);
  QWidget *host = list_->parentWidget();
  list_->addWidget(greyLine(u"Fee payments, dues and receipts."_s, host));
  const FeeTotals t = feeTotals(invoices_, Clock::today());
  const QString next = t.nextDue ? platformShortDate(t.nextDue) : QString();
  auto *tiles = new CountTiles({{u"Total fee"_s, Json(ss(platformInr(t.billed))), KvIcon::wallet, Kv::brand},
                                {u"Paid · "_s + QString::number(t.paidPercent) + u"% completed"_s,
                                 Json(ss(platformInr(t.paid))), KvIcon::checkCircle, Kv::okText},
                                {u"Outstanding"_s, Json(ss(platformInr(t.outstanding))), KvIcon::warning, Kv::danger},
                                {u"Next due date"_s, Json(ss(next.isEmpty() ? u"—"_s : next)), KvIcon::document, Kv::brand}},
                               std::nullopt, {}, host);
  tiles->setObjectName(u"feeTiles"_s);
  list_->addWidget(tiles);
  list_->addWidget(new PlatformSection(u"Fee summary"_s, {}, {}, host));
  if (invoices_.empty())
    list_->addWidget(new PlatformRow({.icon = KvIcon::document, .title = u"No fees"_s, .subtitle = u"There are no invoices for you yet"_s}, host));
  for (const Invoice &inv : invoices_) {
    const double amount = moneyOf(inv.amount), paid = moneyOf(inv.amountPaid);
    QStringList parts{platformInr(amount), u"paid "_s + platformInr(paid), u"due "_s + platformInr(amount - paid)};
    if (inv.dueDate && !inv.dueDate->isEmpty()) parts << u"by "_s + platformShortDate(inv.dueDate);
    const QString subtitle = parts.join(u" · "_s);
    // Overdue is worked out against today and replaces the stored status, in the chip's text as
    // well as its tone.
    const QString status = invoiceOverdue(inv, Clock::today()) ? u"overdue"_s : inv.status;
    auto *chip = new KvChip(platformTitleCase(status), invoiceTone(status), host);
    auto *row = new PlatformRow({.icon = KvIcon::document, .title = inv.title, .subtitle = subtitle, .trailing = chip}, host);
    row->setAccessibleName(inv.title + u", "_s + subtitle + u", "_s + chip->label());
    row->setToolTip(plainToolTip(inv.title + u"\n"_s + subtitle));
    list_->addWidget(row);
  }
  list_->addWidget(new PlatformSection(u"Recent transactions"_s, {}, {}, host));
  // The "no payments" row has to wait until loading ends, because payments_ is also empty while
  // the read is running.
  if (paymentsLoading_) {
    auto *bar = new QProgressBar(host);
    // A range of 0 to 0 makes Qt show a moving busy bar without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(3);
    bar->setAccessibleName(u"Loading payments"_s);
    list_->addWidget(bar);
  } else if (payments_.empty()) {
    list_->addWidget(new PlatformRow({.icon = KvIcon::wallet, .title = u"No payments recorded yet"_s}, host));
  }
  int n = 0;
  for (const Json &p : payments_) {
    const QString title = platformTitleCase(textStudentFees(p, "method")) + u" payment · "_s + platformInr(moneyOf(textStudentFees(p, "amount")));
    QStringList parts;
    // Empty parts are left out so that no separator stands without text beside it.
    for (const QString &part : {platformShortDate(textStudentFees(p, "created_at")), textStudentFees(p, "reference"), textStudentFees(p, "_invoice")})
      if (!part.isEmpty()) parts << part;
    const QString sub = parts.join(u" · "_s);
    const QString status = textStudentFees(p, "status");
    auto *chip = new KvChip(platformTitleCase(status), status == u"success" ? KvTone::ok : KvTone::neutral, host);
    QPointer<StudentFeesScreen> self(this);
    // The tap handler captures the payment by copy, as a reference into payments_ would dangle
    // once a reload clears the list.
    auto *row = new PlatformRow({.icon = KvIcon::wallet,
                                 .title = title,
                                 .subtitle = sub,
                                 .trailing = chip,
                                 .onTap = [self, p] {
                                   if (self) self->printReceipt(p);
                                 }},
                                host);
    // Numbered in display order, so payment0 is the newest payment and a given payment's name can
    // change after a reload.
    row->setObjectName(u"payment"_s + QString::number(n++));
    row->setAccessibleName(title + u", "_s + sub + u". Print its receipt"_s);
    row->setToolTip(plainToolTip(sub));
    list_->addWidget(row);
  }
  auto *hint = new PlatformHint(u"Fees are paid by a parent or guardian from the parent side of the app. This view is "
                                "read-only. Tap a payment to print its receipt."_s,
                                KvIcon::privacy, host);
  list_->addWidget(hint);
  // The stretch takes up the spare height, keeping the rows together at the top of a short page.
  list_->addStretch(1);
}

} // namespace kavrel::fees
