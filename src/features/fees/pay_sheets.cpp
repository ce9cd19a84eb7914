// The pay sheet and the one-step collect sheet.
#include "core/values/json.h"
#include "core/api/payments_api.h"
#include "core/finance/money_text.h"
#include "core/finance/payment_texts.h"
#include "core/session/session.h"
#include "features/common/date_pick.h"
#include "features/common/app_scope.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/fees/billing_rules.h"
#include "features/fees/billing_sheets.h"
#include "features/fees/sheet_column.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <cmath>

namespace kavrel::fees {

// Text for prefilling an amount field, with no currency sign or grouping. It works in whole paise
// so that float noise cannot decide whether decimals show: 1500 is 150000 paise and gives "1500",
// while 1500.5 is 150050 paise and gives "1500.50".
QString plainOutstanding(double amount) {
  const qint64 paise = paiseOf(amount);
  if (paise % 100 == 0) return QString::number(paise / 100);
  return fixedText(rupeesOf(paise), 2);
}

// The amount as the request carries it: an integer when there are no odd paise, otherwise a
// decimal. 1500.0 is sent as 1500 and 99.5 as 99.5. The raise and fee item sheets use it for their
// bodies too.
Json amountJson(double amount) {
  const qint64 paise = paiseOf(amount);
  if (paise % 100 == 0) return Json(paise / 100);
  return Json(rupeesOf(paise));
}

namespace {

QString messageOf(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Keeps the visible caption, the accessible name and the placeholder in step with the mode. It
// must run on each change of mode and once at the start, because the field is created with empty
// texts.
void followMode(QComboBox *mode, QLabel *caption, QLineEdit *reference) {
  const QString m = modeValue(mode);
  caption->setText(referenceCaption(m));
  reference->setAccessibleName(referenceCaption(m));
  reference->setPlaceholderText(referenceHint(m));
}

// The payment mode and, under it, the reference whose caption and hint follow the mode.
void addModeAndReference(QVBoxLayout *box, QWidget *host, const QString &referenceName, QComboBox *&mode, QLabel *&caption,
                         QLineEdit *&reference) {
  // The three pointers are the sheet's own members, passed by reference, so they are set by the
  // time this returns and the sheet can then connect its mode signal.
  mode = modeChoice(host);
  addLabelled(box, u"Payment Mode"_s, mode);
  reference = textField(referenceName, QString(), QString(), host);
  caption = new QLabel(host);
  caption->setFont(kvFont(13, 600));
  caption->setBuddy(reference);
  box->addWidget(caption);
  box->addWidget(reference);
  followMode(mode, caption, reference);
}

} // namespace

// The sheet owns its copy of the invoice, and the outstanding amount taken from it is both the
// prefilled text here and the limit passed to parseAmount in save().
PaySheet::PaySheet(Invoice invoice, QWidget *parent) : BottomSheet(parent), invoice_(std::move(invoice)) {
  setObjectName(u"paySheet"_s);
  const QString title = u"Record Payment · "_s + invoiceNo(invoice_.id);
  setAccessibleName(title);
  QVBoxLayout *box = sheetColumn(this);
  QWidget *host = box->parentWidget();
  box->addWidget(heading(title, host));
  box->addWidget(greyLine(invoice_.studentName.value_or(QString()) + u" · "_s + invoice_.title, host));
  const double outstanding = invoice_.outstanding();
  amount_ = textField(u"payAmount"_s, u"Amount (₹)"_s, QString(), host);
  amount_->setText(plainOutstanding(outstanding));
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  addLabelled(box, u"Amount (₹)"_s, amount_);
  box->addWidget(greyLine(inrWhole(outstanding) + u" outstanding"_s, host));
  addModeAndReference(box, host, u"payReference"_s, mode_, refCaption_, reference_);
  // The message on show may be about the reference the previous mode asked for, so a change of
  // mode clears it along with the caption.
  connect(mode_, &QComboBox::currentIndexChanged, this, [this] {
    followMode(mode_, refCaption_, reference_);
    showProblem(problem_, std::nullopt);
  });
  problem_ = problemLine(host, u"payProblem"_s);
  box->addWidget(problem_);
  submit_ = filledButton(u"Record Payment"_s, u"recordPayment"_s, host);
  connect(submit_, &QPushButton::clicked, this, [this] { save(); });
  box->addWidget(submit_);
  box->addStretch(1);
}

// busy_ is what save() tests, while the disabled button and its text are what the user sees;
// changing them together here keeps the two from drifting apart.
void PaySheet::setBusy(bool busy) {
  busy_ = busy;
  submit_->setEnabled(!busy);
  submit_->setText(busy ? u"Recording…"_s : u"Record Payment"_s);
}

// Checks the form, sends one payment, then either closes the sheet with true or shows the error
// and leaves everything typed in place for another try. The busy_ test stops a second click from
// starting a second payment while the first is still waiting.
QCoro::Task<void> PaySheet::save() {
  if (busy_) co_return;
  const ParsedAmount amount = parseAmount(amount_->text(), u"Amount"_s, invoice_.outstanding());
  const QString mode = modeValue(mode_);
  // Reading *amount.amount further down relies on paymentProblem having reported an amount that
  // did not parse, so this check has to stay ahead of it.
  if (const auto problem = paymentProblem(amount, mode, reference_->text())) {
    showProblem(problem_, problem);
    co_return;
  }
  ApiClient *client = clientOf(this);
  if (!client) co_return;
  setBusy(true);
  showProblem(problem_, std::nullopt);
  // The sheet can be closed and deleted while the request is running. This guarded pointer lives
  // in the coroutine, so it can still be tested after the wait, when the members may be gone.
  QPointer<PaySheet> self(this);
  const QString reference = reference_->text().trimmed();
  Json body{{"amount", amountJson(*amount.amount)}, {"method", ss(mode)}};
  if (!reference.isEmpty()) body["reference"] = ss(reference);
  std::optional<QString> failure;
  PaymentsApi api(once_.through(*client));
  auto call = api.payInvoice(invoice_.id, amountJson(*amount.amount), mode, reference);
  try {
    co_await std::move(call);
  } catch (const std::exception &e) {
    // The error is only noted here, so that the test of self below runs before either outcome
    // touches a widget.
    failure = u"Could not record payment: "_s + messageOf(e);
  }
  if (!self) co_return;
  setBusy(false);
  if (failure) {
    showProblem(problem_, failure);
    co_return;
  }
  // Reached only after a success; a failed payment returns above and leaves once_ as it was for
  // the next attempt.
  once_.forget();
  showSnack(parentWidget(), u"Payment recorded"_s);
  finishWith(true);
}

CollectFeeSheet::CollectFeeSheet(std::vector<StudentRecord> students, QStringList feeTypes, QWidget *parent)
    : BottomSheet(parent), students_(std::move(students)) {
  setObjectName(u"collectFeeSheet"_s);
  setAccessibleName(u"Collect Fee"_s);
  // An empty list of fee types falls back to the defaults, so the choice box does not start out
  // empty.
  if (feeTypes.isEmpty()) feeTypes = defaultFeeTypes();
  QVBoxLayout *box = sheetColumn(this);
  QWidget *host = box->parentWidget();
  box->addWidget(heading(u"Collect Fee"_s, host));
  box->addWidget(greyLine(u"Issues the invoice and records the payment in one step."_s, host));

  searchBox_ = new QWidget(host);
  auto *sb = new QVBoxLayout(searchBox_);
  sb->setContentsMargins(0, 0, 0, 0);
  search_ = textField(u"collectSearch"_s, u"Student"_s, u"Name or admission no"_s, searchBox_);
  addLabelled(sb, u"Student"_s, search_);
  list_ = new QListWidget(searchBox_);
  list_->setObjectName(u"collectMatches"_s);
  list_->setAccessibleName(u"Matching students"_s);
  list_->setMaximumHeight(220);
  list_->setWordWrap(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sb->addWidget(list_);
  box->addWidget(searchBox_);
  connect(search_, &QLineEdit::textChanged, this, [this] { redraw(); });
  // The list was filled from matches() with the same search text, so row n of the list is element
  // n here. The student is copied into chosen_ before redraw(), which clears the list and deletes
  // the clicked item; the item must not be used after that call.
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
    const auto m = matches();
    const int row = list_->row(item);
    if (row >= 0 && row < int(m.size())) chosen_ = *m[size_t(row)];
    redraw();
  });
  // A plain click is passed on as an activation, so mouse and keyboard choose through the same
  // handler.
  connect(list_, &QListWidget::itemClicked, list_, &QListWidget::itemActivated);

  chosenRow_ = new QWidget(host);
  auto *cr = new QHBoxLayout(chosenRow_);
  cr->setContentsMargins(0, 0, 0, 0);
  chosenText_ = new QLabel(chosenRow_);
  chosenText_->setObjectName(u"collectChosen"_s);
  chosenText_->setTextFormat(Qt::PlainText);
  chosenText_->setFont(kvFont(14, 600));
  cr->addWidget(chosenText_, 1);
  auto *change = new QPushButton(u"Change"_s, chosenRow_);
  change->setObjectName(u"collectChange"_s);
  change->setProperty("kind", u"text"_s);
  // Dropping the choice brings the search box back with its earlier text and matches, since
  // redraw() shows one or the other and never clears the text.
  connect(change, &QPushButton::clicked, this, [this] {
    chosen_.reset();
    redraw();
  });
  cr->addWidget(change);
  box->addWidget(chosenRow_);

  feeType_ = choiceBox(u"collectFeeType"_s, u"Fee Type"_s, host);
  feeType_->addItems(feeTypes);
  addLabelled(box, u"Fee Type"_s, feeType_);
  amount_ = textField(u"collectAmount"_s, u"Amount (₹)"_s, QString(), host);
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  addLabelled(box, u"Amount (₹)"_s, amount_);
  addModeAndReference(box, host, u"collectReference"_s, mode_, refCaption_, reference_);
  connect(mode_, &QComboBox::currentIndexChanged, this, [this] { followMode(mode_, refCaption_, reference_); });

  auto *dateRow = new QHBoxLayout;
  auto *dateLabel = new QLabel(u"Date"_s, host);
  dateLabel->setFont(kvFont(13, 600));
  dateRow->addWidget(dateLabel, 1);
  dateButton_ = new QPushButton(u"Today"_s, host);
  dateButton_->setObjectName(u"collectDate"_s);
  dateButton_->setProperty("kind", u"text"_s);
  dateButton_->setAccessibleName(u"Date"_s);
  // A cancelled picker leaves date_ as it was. The sheet may also be deleted while the picker is
  // open, so self is tested before date_ is written. The picker is given the chosen date or today,
  // with 365 days either side.
  connect(dateButton_, &QPushButton::clicked, this, [this]() -> QCoro::Task<void> {
    QPointer<CollectFeeSheet> self(this);
    const QDate today = QDate::currentDate();
    const auto picked = co_await pickDate(this, dateArgs(date_.value_or(today), today.addDays(-365), today.addDays(365)));
    if (!self || !picked) co_return;
    date_ = *picked;
    redraw();
  });
  dateRow->addWidget(dateButton_);
  box->addLayout(dateRow);
  problem_ = problemLine(host, u"collectProblem"_s);
  box->addWidget(problem_);
  submit_ = filledButton(u"Collect Fee"_s, u"collectFee"_s, host);
  connect(submit_, &QPushButton::clicked, this, [this] { save(); });
  box->addWidget(submit_);
  box->addStretch(1);
  redraw();
}

// At most 8 students in their given order; an empty search gives the first 8. The pointers lead
// into students_, so they hold only while that vector is unchanged, and callers use them at once
// or copy the record.
std::vector<const StudentRecord *> CollectFeeSheet::matches() const {
  const QString q = search_->text().trimmed().toLower();
  std::vector<const StudentRecord *> out;
  for (const StudentRecord &s : students_) {
    if (out.size() >= 8) break;
    // Name and admission number are searched as one lower-case text, so "rao 10" finds "Asha Rao
    // 1042" across the gap between them.
    if (q.isEmpty() || QString(s.name() + u' ' + s.admissionNo).toLower().contains(q)) out.push_back(&s);
  }
  return out;
}

// Brings the widgets in line with chosen_ and date_. Exactly one of the search box and the chosen
// row is visible, and the list stays empty while a student is chosen.
void CollectFeeSheet::redraw() {
  searchBox_->setVisible(!chosen_);
  chosenRow_->setVisible(chosen_.has_value());
  if (chosen_) chosenText_->setText(u"✓ "_s + chosen_->name() + u" · "_s + chosen_->admissionNo);
  list_->clear();
  if (!chosen_)
    for (const StudentRecord *s : matches()) list_->addItem(s->name() + u"\n"_s + s->admissionNo);
  dateButton_->setText(date_ ? isoDate(*date_) : u"Today"_s);
}

// Two writes in a row: issue the invoice, then pay it. The second needs the id from the first, and
// a failure in either one ends in the same message with the sheet still open.
QCoro::Task<void> CollectFeeSheet::save() {
  if (busy_) co_return;
  if (!chosen_) {
    showProblem(problem_, u"Please select a student."_s);
    co_return;
  }
  // No upper limit is passed, because the invoice is made from this very amount.
  const ParsedAmount amount = parseAmount(amount_->text(), u"Amount"_s);
  const QString mode = modeValue(mode_);
  if (const auto problem = paymentProblem(amount, mode, reference_->text())) {
    showProblem(problem_, problem);
    co_return;
  }
  ApiClient *client = clientOf(this);
  if (!client) co_return;
  busy_ = true;
  submit_->setEnabled(false);
  submit_->setText(u"Saving…"_s);
  showProblem(problem_, std::nullopt);
  QPointer<CollectFeeSheet> self(this);
  // The Change button still works during the request, so the student is copied here; the body and
  // the closing message then name the same person whatever chosen_ becomes.
  const StudentRecord student = *chosen_;
  Json body{{"student_id", ss(student.id)},
            {"student_name", ss(student.name())},
            {"title", ss(feeType_->currentText())},
            {"amount", amountJson(*amount.amount)}};
  // A date left alone is not sent at all, although its button reads "Today".
  if (date_) body["due_date"] = ss(isoDate(*date_));
  const QString reference = reference_->text().trimmed();
  PaymentsApi api(once_.through(*client));
  std::optional<QString> failure;
  try {
    // a payment that failed after its invoice was issued is retried on that same invoice
    if (!issued_ || issuedFor_ != body) {
      auto issue = api.issueInvoice(body);
      const Json made = co_await std::move(issue);
      if (!self) co_return;
      // Stored before the payment starts, so an error from payInvoice leaves both members set.
      // Pressing the button again with, say, only the mode changed builds an equal body and goes
      // straight to the payment; another student, title, amount or date makes the bodies differ
      // and issues a new invoice.
      issued_ = textOf(made.value("id", Json()));
      issuedFor_ = body;
    }
    auto pay = api.payInvoice(*issued_, amountJson(*amount.amount), mode, reference);
    co_await std::move(pay);
  } catch (const std::exception &e) {
    failure = u"Could not save the fee: "_s + messageOf(e);
  }
  if (!self) co_return;
  busy_ = false;
  submit_->setEnabled(true);
  submit_->setText(u"Collect Fee"_s);
  if (failure) {
    showProblem(problem_, failure);
    co_return;
  }
  // With the payment through, the id is dropped so that no later payment can land on this invoice.
  issued_.reset();
  once_.forget();
  showSnack(parentWidget(), u"Collected "_s + inrWhole(*amount.amount) + u" from "_s + student.firstName);
  finishWith(true);
}

} // namespace kavrel::fees
