/*
 * Shows a batch semester's invoices and the whole batch's dues side by side, raises the invoices
 * still missing, and exports the dues as CSV. A choice in the picker goes to picked(), which drops
 * the old data and reloads; fetch() reads billing and dues together, present() stores them in
 * billing_ and dues_, and draw() rebuilds both cards from these two members. refreshState() then
 * derives the button states from the same members. The free functions above the class build texts
 * and table rows from the JSON alone, so they need no screen.
 */
#include "features/college/college_fee_billing_screen.h"

#include "core/finance/money_text.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "features/common/confirm_dialog.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

namespace {

// The leading space belongs to the result, so it is appended directly to a number: 1 gives "1
// invoice", 0 and 4 give "0 invoices" and "4 invoices".
QString invoices(qint64 n) { return n == 1 ? u" invoice"_s : u" invoices"_s; }

// The semesters are an object keyed by the number as text, so semester 3 is found under "3". A
// missing object, a missing key or an entry that is not an object comes back as null, which
// callers read as "not billed in that semester".
Json semesterOf(const Json &due, int k) {
  const Json &sems = at(due, "semesters");
  if (!sems.is_object()) return Json();
  auto it = sems.find(std::to_string(k));
  return it != sems.end() && it->is_object() ? *it : Json();
}

struct Look {
  Argb text, fill;
};
// A status outside the three named ones gets the neutral colours, so a new status still draws a
// readable pill.
Look invoiceLook(const QString &status) {
  if (status == u"paid") return {Kv::okText, Kv::okFill};
  if (status == u"partial") return {Kv::warnText, Kv::warnFill};
  if (status == u"overdue") return {Kv::danger, Kv::dangerFill};
  return {Kv::secondary, Kv::brandTint};
}

// Wrapping is turned off so that an amount in a narrow row is not broken over two lines.
QLabel *amountLabel(const QString &text, Argb color = Kv::ink) {
  QLabel *l = plainLine(text, nullptr, color, 13.5, 700);
  l->setWordWrap(false);
  l->setAlignment(Qt::AlignRight | Qt::AlignTop);
  return l;
}

} // namespace

// With nothing to bill the number is left out: 0 gives "Raise invoices", 1 gives "Raise 1
// invoice", 5 gives "Raise 5 invoices". A null billing goes through the same lookup, which lets
// refreshState() call this before the first load.
QString raiseButtonText(const Json &billing) {
  const qint64 n = intOf(at(billing, "to_bill"));
  return u"Raise "_s + (n != 0 ? QString::number(n) + u" "_s : QString()) + (n == 1 ? u"invoice"_s : u"invoices"_s);
}

// The due date is named only when one was picked; with an empty dueDate the sentence stops after
// the total.
QString raiseQuestion(const Json &billing, const QString &dueDate) {
  const qint64 n = intOf(at(billing, "to_bill"));
  QString text = n == 1 ? u"1 student gets an invoice"_s : str(at(billing, "to_bill")) + u" students will each get an invoice"_s;
  text += u" for semester "_s + str(at(billing, "semester_no")) + u", "_s + money(at(billing, "total")) + u" in all"_s;
  if (!dueDate.isEmpty()) text += u", due "_s + fmtDay(Json(ss(dueDate)));
  return text + u". Students and parents see it on their Fees page straight away."_s;
}

// The count is taken from the invoices in the reply and not from the earlier to_bill, so the
// message tells what this request raised.
QString raisedText(const Json &reply) {
  const qint64 k = qint64(rowsOf(at(reply, "invoices")).size());
  return QString::number(k) + invoices(k) + u" raised, "_s + money(at(reply, "total")) + u", due "_s + fmtDay(at(reply, "due_date"));
}

// With a current semester of 3 and a row that names semester 5, the result is 1, 2, 3, 4, 5, so an
// invoice beyond the current semester still gets a column. Both sources are held within 0 to 40,
// which bounds the table whatever the reply contains; 0 gives an empty list.
QList<int> dueSemesterColumns(const Json &dues) {
  qint64 last = std::clamp<qint64>(intOf(at(dues, "current_semester")), 0, 40);
  for (const Json &d : rowsOf(at(dues, "students"))) {
    const Json &sems = at(d, "semesters");
    if (!sems.is_object()) continue;
    for (auto it = sems.begin(); it != sems.end(); ++it) {
      bool ok = false;
      const int k = qs(it.key()).toInt(&ok);
      // Keys that are not whole numbers are skipped and add no column.
      if (ok) last = std::max<qint64>(last, std::clamp(k, 0, 40));
    }
  }
  QList<int> out;
  for (int k = 1; k <= last; ++k) out << k;
  return out;
}

// The order must match duesRows(): two leading cells, one per semester column, then three totals.
// Columns 1 to 4 therefore make 9 cells.
QStringList duesHeader(const QList<int> &columns) {
  QStringList h{u"Student"_s, u"Reg no"_s};
  for (int k : columns) h << u"Sem "_s + QString::number(k) + u" due"_s;
  return h + QStringList{u"Billed"_s, u"Paid"_s, u"Outstanding"_s};
}

QList<QStringList> duesRows(const Json &dues, const QList<int> &columns) {
  QList<QStringList> rows;
  for (const Json &d : rowsOf(at(dues, "students"))) {
    QStringList r{str(at(d, "name")), regNo(d)};
    for (int k : columns) {
      const Json sem = semesterOf(d, k);
      // A semester without an invoice still adds an empty cell; skipping it would shift the later
      // cells under the wrong headings. Empty also keeps "not billed" apart from a balance of 0.
      r << (sem.is_null() ? QString() : plain(at(sem, "balance")));
    }
    r << plain(at(d, "billed")) << plain(at(d, "paid")) << plain(at(d, "balance"));
    rows << r;
  }
  return rows;
}

CollegeFeeBillingScreen::CollegeFeeBillingScreen(QWidget *parent) : CollegeScreen(u"Semester Fee Billing"_s, parent) {
  setObjectName(u"collegeFeeBillingScreen"_s);
  QPointer<CollegeFeeBillingScreen> self(this);
  export_ = addExportAction(u"exportDues"_s, u"Export dues to Excel"_s, [self] {
    if (self) self->exportDues();
  });
  choices()->addWidget(lede(u"Raise a semester's fee for a batch, one invoice per student with their concessions, and see what each still owes."_s));
  QVBoxLayout *box = nullptr;
  picker_ = addPickerCard([self](QString b, std::optional<int> s, Json) {
    if (self) self->picked(b, s);
  }, &box);
  // The picked day is only remembered in dueDate_ and needs no reload, because it is used solely
  // in the question and the request of raise().
  due_ = dayBox(u"Due date (blank: 15 days into the semester)"_s, {}, [self](QString d) {
    if (self) self->dueDate_ = d;
  }, std::nullopt, true);
  box->addWidget(due_);

  raise_ = bottomAction(u"arrow-forward"_s, u"Raise invoices"_s, u"raiseInvoices"_s, [this] { raise(); });
  // This has to follow the creation of both export_ and raise_, since refreshState() uses the two
  // pointers without a check.
  refreshState();
}

// Both documents are dropped before the reload starts, so the cards of the previous batch
// disappear at once and raise() refuses to run until the billing of the new choice has arrived.
void CollegeFeeBillingScreen::picked(QString batch, std::optional<int> semester) {
  batchId_ = batch;
  semester_ = semester;
  billing_ = Json();
  dues_ = Json();
  draw();
  reload();
}

QCoro::Task<Json> CollegeFeeBillingScreen::fetch() {
  // the picker's first choice starts the load that counts; this one waits for the batches
  const bool settled = co_await batchesSettled(picker_);
  if (!settled) co_return Json();
  ApiClient *api = reader();
  // The choice is copied before the reads because picked() can change the members while this
  // coroutine is suspended; both addresses must be built for the same batch.
  const QString batch = batchId_;
  const std::optional<int> semester = semester_;
  if (!api || batch.isEmpty() || !semester) co_return Json();
  // both go out together; the screen takes both or neither
  auto billing = attempt(*api, u"/api/payments/college-fees/billing?batch_id="_s + encodeComponent(batch) + u"&semester_no="_s + QString::number(*semester));
  auto dues = attempt(*api, u"/api/payments/college-fees/dues?batch_id="_s + encodeComponent(batch));
  // Both reads are awaited before either result is unwrapped, so neither is abandoned because the
  // other failed.
  const ReadOutcome b = co_await std::move(billing);
  const ReadOutcome d = co_await std::move(dues);
  Json out = Json::object();
  out["billing"] = mapOf(valueOr(b, u"Could not load the billing."_s));
  out["dues"] = mapOf(valueOr(d, u"Could not load the billing."_s));
  co_return out;
}

// Null stands for "nothing could be asked for", as when no batch is chosen; the picker's own state
// then decides between the loading text and the empty text.
void CollegeFeeBillingScreen::present(const Json &data) {
  if (!data.is_object()) {
    billing_ = Json();
    dues_ = Json();
    draw();
    showEmpty({.text = picker_->loading() ? u"Loading the batches…"_s : u"No batches yet. Open a batch first."_s,
               .icon = KvIcon::layers});
    return;
  }
  billing_ = at(data, "billing");
  dues_ = at(data, "dues");
  showContent();
  draw();
}

// Each card is rebuilt from scratch and drawn only if its document is an object, so calling this
// right after picked() simply empties the body.
void CollegeFeeBillingScreen::draw() {
  clearLayout(body());
  if (billing_.is_object()) {
    QVBoxLayout *box = nullptr;
    QWidget *c = card(str(at(billing_, "period")), &box);
    c->setObjectName(u"billingCard"_s);
    box->addWidget(plainLine(str(at(billing_, "already_billed")) + u" billed · "_s + str(at(billing_, "to_bill")) +
                                 u" to bill · "_s + money(at(billing_, "total")),
                             nullptr, Kv::secondary, 13, 600));
    const std::vector<Json> fee = rowsOf(at(billing_, "fee"));
    // Without a fee there is nothing to invoice, so the note replaces the pills and the whole
    // student list.
    if (fee.empty()) {
      box->addWidget(new Note(u"No fee is set for semester "_s + str(at(billing_, "semester_no")) + u" of "_s +
                              str(at(billing_, "programme")) + u". Set it in Semester Fees."_s));
    } else {
      auto *pills = new QWidget;
      auto *flow = new FlowLayout(pills, 6);
      flow->setContentsMargins(0, 0, 0, 0);
      for (const Json &f : fee)
        flow->addWidget(collegePill(str(at(f, "component")) + u" "_s + inrExact(numOf(at(f, "amount"))) +
                                     (str(at(f, "source")) == u"batch" ? u" (this batch)"_s : QString()),
                                 Kv::secondary, Kv::brandTint));
      box->addWidget(pills);
      auto *rule = new QFrame;
      rule->setFrameShape(QFrame::HLine);
      rule->setStyleSheet(u"color:#E3EAF8;"_s);
      box->addWidget(rule);
      const std::vector<Json> students = rowsOf(at(billing_, "students"));
      if (students.empty()) box->addWidget(new Note(u"Nobody is studying in this batch."_s));
      for (const Json &s : students) {
        auto *row = new QHBoxLayout;
        auto *left = new QVBoxLayout;
        left->setSpacing(3);
        left->addWidget(studentHead(s));
        QString fees = u"Fee "_s + money(at(s, "gross"));
        if (numOf(at(s, "concession")) > 0) fees += u" · concession − "_s + money(at(s, "concession"));
        left->addWidget(plainLine(fees, nullptr, Kv::secondary, 12.5));
        const Json &invoice = at(s, "invoice");
        if (invoice.is_object()) {
          auto *line = new QHBoxLayout;
          QLabel *no = plainLine(str(at(invoice, "invoice_no")), nullptr, Kv::secondary, 12);
          no->setFont(QFont(u"monospace"_s, 10));
          line->addWidget(no);
          const QString status = str(at(invoice, "status"));
          const Look look = invoiceLook(status);
          line->addWidget(collegePill(status, look.text, look.fill));
          line->addStretch(1);
          left->addLayout(line);
        } else {
          left->addWidget(plainLine(u"Not billed yet"_s, nullptr, Kv::muted, 12));
        }
        row->addLayout(left, 1);
        // An existing invoice shows the amount it was issued for; otherwise the student's current
        // net is shown. If the net is now 18000 but the invoice says 20000, the row reads 20000.
        const Json amount = invoice.is_object() && !at(invoice, "amount").is_null() ? at(invoice, "amount") : at(s, "net");
        row->addWidget(amountLabel(money(amount)));
        box->addLayout(row);
      }
    }
    body()->addWidget(c);
  }
  if (dues_.is_object()) {
    QVBoxLayout *box = nullptr;
    QWidget *c = card(u"Dues · "_s + str(at(dues_, "batch")), &box);
    c->setObjectName(u"duesCard"_s);
    const std::vector<Json> rows = rowsOf(at(dues_, "students"));
    const QList<int> columns = dueSemesterColumns(dues_);
    if (rows.empty()) {
      box->addWidget(new Note(u"Nobody is studying in this batch."_s));
    } else {
      auto *line = new QHBoxLayout;
      line->addWidget(plainLine(u"Collected "_s + money(at(dues_, "collected")) + u" · outstanding "_s, nullptr, Kv::secondary, 13));
      QLabel *out = plainLine(money(at(dues_, "outstanding")), nullptr, Kv::danger, 13, 700);
      out->setWordWrap(false);
      line->addWidget(out);
      line->addStretch(1);
      box->addLayout(line);
      for (const Json &d : rows) {
        auto *row = new QVBoxLayout;
        row->setSpacing(3);
        auto *top = new QHBoxLayout;
        top->addWidget(plainLine(str(at(d, "name")), nullptr, Kv::ink, 14, 700), 1);
        top->addWidget(amountLabel(money(at(d, "balance")), numOf(at(d, "balance")) > 0 ? Kv::danger : Kv::ink));
        row->addLayout(top);
        row->addWidget(plainLine(u"Paid "_s + money(at(d, "paid")), nullptr, Kv::muted, 12));
        auto *pills = new QWidget;
        auto *flow = new FlowLayout(pills, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (int k : columns) {
          const Json sem = semesterOf(d, k);
          const QString sk = u"Sem "_s + QString::number(k);
          KvChip *p = nullptr;
          // A dash means that no invoice exists for the semester, while "Paid" needs an invoice
          // whose balance is not above 0.
          if (sem.is_null()) {
            p = collegePill(sk + u" —"_s, Kv::muted, Kv::page);
          } else {
            const bool owes = numOf(at(sem, "balance")) > 0;
            p = owes ? collegePill(sk + u" "_s + money(at(sem, "balance")), Kv::danger, Kv::dangerFill)
                     : collegePill(sk + u" Paid"_s, Kv::okText, Kv::okFill);
            p->setToolTip(plainToolTip(str(at(sem, "invoice_no")) + u" · billed "_s + money(at(sem, "billed")) + u", paid "_s +
                                       money(at(sem, "paid"))));
          }
          flow->addWidget(p);
        }
        row->addWidget(pills);
        box->addLayout(row);
      }
    }
    box->addWidget(plainLine(u"Payments are collected as for any fee: at the counter (Fees → Student Fee Payment), or online by the student or parent."_s,
                             nullptr, Kv::muted, 12));
    body()->addWidget(c);
  }
  refreshState();
}

void CollegeFeeBillingScreen::refreshState() {
  raise_->setText(raiseButtonText(billing_));
  raise_->setAccessibleName(raise_->text());
  // The button needs something to bill, no request under way and no load error; to_bill at 0 keeps
  // it disabled even though the card is shown.
  raise_->setEnabled(billing_.is_object() && intOf(at(billing_, "to_bill")) != 0 && !raising_ && !error());
  export_->setVisible(dues_.is_object() && !rowsOf(at(dues_, "students")).empty());
}

// The conditions are checked again here because the method is public and can be called without the
// button. After every wait the QPointer is tested first, since the screen may have been closed in
// the meantime.
QCoro::Task<void> CollegeFeeBillingScreen::raise() {
  if (raising_ || !billing_.is_object() || batchId_.isEmpty() || !semester_) co_return;
  const qint64 n = intOf(at(billing_, "to_bill"));
  if (n == 0) co_return;
  QPointer<CollegeFeeBillingScreen> self(this);
  ConfirmArgs ask{.title = u"Raise "_s + str(at(billing_, "period")),
                  .text = raiseQuestion(billing_, dueDate_),
                  .confirm = u"Raise "_s + QString::number(n) + (n == 1 ? u" invoice"_s : u" invoices"_s)};
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return;
  Json body = Json::object();
  body["batch_id"] = ss(batchId_);
  body["semester_no"] = *semester_;
  // A blank date is sent as an explicit null and not as an empty string, which leaves the due date
  // to the server.
  body["due_date"] = dueDate_.isEmpty() ? Json() : Json(ss(dueDate_));
  raising_ = true;
  refreshState();
  const std::optional<Json> reply = co_await sendWrite("POST", u"/api/payments/college-fees/billing"_s, body, u"Could not raise the invoices"_s);
  if (!self) co_return;
  if (reply) {
    showSnack(this, raisedText(*reply));
    co_await reload();
    if (!self) co_return;
  }
  // The flag is cleared only after the reload, so the button cannot send again while to_bill still
  // holds the count from before the invoices were raised.
  raising_ = false;
  refreshState();
}

QCoro::Task<void> CollegeFeeBillingScreen::exportDues() {
  if (!dues_.is_object()) co_return;
  // The header and the rows share one column list, which keeps them aligned.
  const QList<int> columns = dueSemesterColumns(dues_);
  QPointer<CollegeFeeBillingScreen> self(this);
  try {
    co_await exportCsv(this, u"fee-dues-"_s + str(at(dues_, "batch")) + u".csv"_s, duesHeader(columns), duesRows(dues_, columns));
  } catch (...) {
    if (self) showSnack(this, failureMessage(std::current_exception(), u"Could not export the dues"_s));
  }
}

} // namespace kavrel::college_core
