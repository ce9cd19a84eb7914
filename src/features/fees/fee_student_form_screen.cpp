/*
 * Runs one of three billing actions, a payment, an extra fee or a discount, for one student, a
 * class or the whole loaded list. fetch reads the lists into the holder fetched_, and present
 * copies them into members and refills the boxes. submit validates, asks for confirmation and then
 * works through the students one after another, recording finished steps in a RunProgress. When a
 * call fails the run stops and that record is kept, so a further Submit with the same choices goes
 * on with the students left. The run works on copies, because it may outlast the screen.
 */
#include "features/fees/fee_student_form_screen.h"

#include "core/api/erp_api.h"
#include "core/api/kavrel_api.h"
#include "core/api/payments_api.h"
#include "core/finance/money_text.h"
#include "core/finance/money_values.h"
#include "core/finance/payment_texts.h"
#include "core/records/options.h"
#include "core/values/bounded_number.h"
#include "core/values/count_text.h"
#include "core/values/rupee_text.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/save_failure.h"
#include "features/fees/billing_sheets.h"
#include "features/fees/class_fee_screen.h"
#include "features/fees/fee_adjust_common.h"
#include "features/fees/fee_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::fees {

namespace {

// These texts are both the entries of the Students box and the values of mode_, which needClass,
// needStudent and targets compare.
const QString sessionWise = u"Session Wise Student"_s;
const QString classWise = u"Class Wise Student"_s;
const QString oneOfClass = u"Class Wise Particular Student"_s;

// A caption over a field, in its own widget so the pair can be hidden together.
QWidget *captioned(const QString &caption, QWidget *field, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  addLabelled(l, caption, field);
  return w;
}

// No value means that the mode is unknown or asks for no reference.
std::optional<QString> refLabelOf(const QString &mode) {
  for (const PaymentMode &m : paymentModes())
    if (m.value == mode) return m.refLabel;
  return std::nullopt;
}

// Removes what people type around a number: "₹ 1,250.50" becomes "1250.50". Commas go wherever
// they stand.
QString cleanAmount(const QString &typed) {
  QString t = typed.trimmed();
  t.remove(u"₹"_s);
  t.remove(u',');
  t.remove(QRegularExpression(u"\\s"_s));
  return t;
}

} // namespace

// A percentage runs from 0 to 100, so outstanding times value is already the discount in
// hundredths of a rupee, and rounding happens there: 999 at 12.5 % gives 12487.5, rounded to
// 12488, so 124.88. A fixed amount is capped by the debt: 500 against 320 outstanding gives 320.
double discountFor(double outstanding, double value, bool percent) {
  if (percent) return std::round(outstanding * value) / 100.0;
  return std::min(value, outstanding);
}

// Follows the way the amount was typed: 500 shows as "500", while a typed "500.0" keeps its
// decimal. The limit of 1e15 keeps the cast to qint64 within range; larger values take the general
// format with 15 digits.
QString confirmAmount(double amount, bool typedDecimal) {
  if (!typedDecimal && std::floor(amount) == amount && std::fabs(amount) < 1e15) return QString::number(qint64(amount));
  QString s = QString::number(amount, 'g', 15);
  if (!s.contains(u'.') && !s.contains(u'e')) s += u".0"_s;
  return s;
}

// The percent buttons are built for a discount, and the mode and reference inputs for a payment,
// so other methods test those pointers before use.
FeeStudentFormScreen::FeeStudentFormScreen(FeeFormAction action, QWidget *parent)
    : LoadingScreen(parent), action_(action), mode_(sessionWise) {
  setObjectName(u"feeStudentFormScreen"_s);
  feeTypes_ = classFeeTypes({});
  setHeader(new KvAppBar({.title = title()}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(12);
  col->addWidget(new Note(action_ == FeeFormAction::payment
                              ? u"Please select student or class details carefully."_s
                              : u"Please select student or class details carefully. Once applied it cannot be reverted."_s,
                          KvIcon::warning, page));

  auto *who = new QWidget(page);
  auto *w = new QVBoxLayout(who);
  w->setContentsMargins(0, 0, 0, 0);
  w->setSpacing(10);
  modePick_ = choiceBox(u"formStudents"_s, u"Students"_s, who);
  modePick_->addItems({sessionWise, classWise, oneOfClass});
  w->addWidget(captioned(u"Students"_s, modePick_, who));
  sessionPick_ = choiceBox(u"formSession"_s, u"Session"_s, who);
  sessionPick_->setPlaceholderText(u"Select…"_s);
  w->addWidget(captioned(u"Session"_s, sessionPick_, who));
  classPick_ = choiceBox(u"formClass"_s, u"Class"_s, who);
  classPick_->setPlaceholderText(u"Select…"_s);
  classRow_ = captioned(u"Class"_s, classPick_, who);
  w->addWidget(classRow_);
  studentPick_ = choiceBox(u"formStudent"_s, u"Student"_s, who);
  studentPick_->setPlaceholderText(u"Select…"_s);
  studentRow_ = captioned(u"Student"_s, studentPick_, who);
  w->addWidget(studentRow_);
  col->addWidget(new KvCard(who, {}, {14, 14, 14, 14}, page));

  auto *what = new QWidget(page);
  auto *f = new QVBoxLayout(what);
  f->setContentsMargins(0, 0, 0, 0);
  f->setSpacing(10);
  feeTypePick_ = choiceBox(u"formFeeType"_s, u"Fee type"_s, what);
  feeTypePick_->setPlaceholderText(u"Select…"_s);
  f->addWidget(captioned(action_ == FeeFormAction::discount ? u"Reason / Fee type (optional)"_s : u"Fee type"_s,
                         feeTypePick_, what));
  if (action_ == FeeFormAction::discount) {
    auto *toggle = new QHBoxLayout;
    percentOn_ = new QPushButton(u"Percent"_s, what);
    percentOn_->setObjectName(u"formPercent"_s);
    amountOn_ = new QPushButton(u"Amount ₹"_s, what);
    amountOn_->setObjectName(u"formAmountMode"_s);
    for (QPushButton *b : {percentOn_, amountOn_}) {
      b->setCheckable(true);
      b->setProperty("kind", u"chip"_s);
      toggle->addWidget(b);
    }
    toggle->addStretch(1);
    f->addLayout(toggle);
    connect(percentOn_, &QPushButton::clicked, this, [this] { setPercent(true); });
    connect(amountOn_, &QPushButton::clicked, this, [this] { setPercent(false); });
  }
  amount_ = new QLineEdit(what);
  amount_->setObjectName(u"formAmount"_s);
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto *amountBox = new QWidget(what);
  auto *ab = new QVBoxLayout(amountBox);
  ab->setContentsMargins(0, 0, 0, 0);
  ab->setSpacing(4);
  amountCaption_ = plainLine(QString(), amountBox, 13, 600);
  ab->addWidget(amountCaption_);
  ab->addWidget(amount_);
  f->addWidget(amountBox);
  if (action_ == FeeFormAction::payment) {
    const ModeWithReference paid = addModeWithReference(f, u"formReference"_s, what, [this] {
      paymentMode_ = modeValue(payMode_);
      redraw();
    });
    payMode_ = paid.mode;
    refCaption_ = paid.caption;
    reference_ = paid.reference;
  }
  col->addWidget(new KvCard(what, {}, {14, 14, 14, 14}, page));

  error_line_ = problemLine(page, u"formError"_s);
  col->addWidget(error_line_);
  resultBox_ = new QWidget(page);
  auto *rb = new QVBoxLayout(resultBox_);
  rb->setContentsMargins(0, 0, 0, 0);
  resultLine_ = plainLine(QString(), resultBox_, 13, 600, Kv::okText);
  resultLine_->setObjectName(u"formResult"_s);
  rb->addWidget(resultLine_);
  col->addWidget(resultBox_);
  submit_ = filledButton(u"Submit"_s, u"formSubmit"_s, page);
  col->addWidget(submit_);
  col->addStretch(1);
  setContent(readableScroll(page, 820));

  connect(modePick_, &QComboBox::activated, this, [this] { setMode(modePick_->currentText()); });
  connect(sessionPick_, &QComboBox::activated, this, [this] { session_ = sessionPick_->currentText(); });
  connect(classPick_, &QComboBox::activated, this, [this] { setClass(classPick_->currentText()); });
  connect(studentPick_, &QComboBox::activated, this, [this] { studentId_ = studentPick_->currentData().toString(); });
  connect(feeTypePick_, &QComboBox::activated, this, [this] { feeType_ = feeTypePick_->currentText(); });
  connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
  // Null data draws the form before the first read, with the fee types that classFeeTypes gives
  // for no rows.
  present(Json());
}

QString FeeStudentFormScreen::title() const {
  switch (action_) {
  case FeeFormAction::payment: return u"Create Fee Payment"_s;
  case FeeFormAction::extraFee: return u"Bulk Add Extra Payment"_s;
  case FeeFormAction::discount: return u"Bulk Discount"_s;
  }
  return {};
}

QString FeeStudentFormScreen::failureText(const QString &message) const { return u"Could not load: "_s + message; }

QCoro::Task<Json> FeeStudentFormScreen::fetch() {
  ApiClient *base = clientOf(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  ApiClient &c = freshRead() ? base->fresh() : *base;
  // Held in a local, so that nothing after the first await goes through this.
  auto out = fetched_;
  KavrelApi api(c);
  ErpApi erp(c);
  // The six reads are begun before the first is awaited, so they overlap. An exception from one of
  // them leaves fetch.
  auto sessionsRead = Options::instance().resolve(api, u"sessions"_s);
  auto classNamesRead = Options::instance().resolve(api, u"classes"_s);
  auto studentsRead = erp.allStudents();
  auto classesRead = erp.classes();
  auto sectionsRead = erp.sections();
  auto typesRead = finance::moduleRows(c, u"fee-class-fee-type"_s);
  out->sessions = co_await std::move(sessionsRead);
  out->classNames = co_await std::move(classNamesRead);
  out->students = co_await std::move(studentsRead);
  const std::vector<Json> classes = co_await std::move(classesRead);
  const std::vector<Json> sections = co_await std::move(sectionsRead);
  const std::vector<Json> types = co_await std::move(typesRead);
  out->classOfSection.clear();
  for (const Json &s : sections) {
    QString name;
    for (const Json &k : classes)
      if (finance::textAt(k, "id") == finance::textAt(s, "class_id")) name = finance::textAt(k, "name");
    // A section whose class isn't found maps to empty text, so its students drop out as soon as a
    // class is chosen.
    out->classOfSection.insert(finance::textAt(s, "id"), name);
  }
  out->feeTypes = classFeeTypes(types);
  // The value is merely a non-null mark for present; the lists themselves travel in fetched_.
  co_return Json{{"read", true}};
}

void FeeStudentFormScreen::present(const Json &data) {
  if (!data.is_null()) {
    sessions_ = fetched_->sessions;
    classNames_ = fetched_->classNames;
    students_ = fetched_->students;
    classOfSection_ = fetched_->classOfSection;
    feeTypes_ = fetched_->feeTypes;
  }
  {
    const QSignalBlocker b1(sessionPick_), b2(classPick_), b3(feeTypePick_);
    sessionPick_->clear();
    sessionPick_->addItems(sessions_);
    // The earlier choice is selected again after the refill. indexOf gives -1 when nothing was
    // chosen, which leaves the box on its placeholder.
    sessionPick_->setCurrentIndex(sessions_.indexOf(session_));
    classPick_->clear();
    classPick_->addItems(classNames_);
    classPick_->setCurrentIndex(classNames_.indexOf(class_));
    feeTypePick_->clear();
    feeTypePick_->addItems(feeTypes_);
    feeTypePick_->setCurrentIndex(feeTypes_.indexOf(feeType_));
  }
  fillStudents();
  redraw();
}

bool FeeStudentFormScreen::needClass() const { return mode_ != sessionWise; }
bool FeeStudentFormScreen::needStudent() const { return mode_ == oneOfClass; }

void FeeStudentFormScreen::setMode(const QString &mode) {
  mode_ = mode;
  modePick_->setCurrentIndex(std::max(0, modePick_->findText(mode)));
  // The student is cleared before the refill, because fillStudents selects again whatever
  // studentId_ holds.
  studentId_.reset();
  fillStudents();
  redraw();
}

void FeeStudentFormScreen::setSession(const QString &session) {
  session_ = session;
  sessionPick_->setCurrentIndex(sessionPick_->findText(session));
}

// The student list depends on the class, so a change of class drops the chosen student. No redraw
// is needed, as visibility depends on the mode and not on the class.
void FeeStudentFormScreen::setClass(const QString &className) {
  class_ = className;
  classPick_->setCurrentIndex(classPick_->findText(className));
  studentId_.reset();
  fillStudents();
}

void FeeStudentFormScreen::setStudent(const std::optional<QString> &id) {
  studentId_ = id;
  studentPick_->setCurrentIndex(id ? studentPick_->findData(*id) : -1);
}

void FeeStudentFormScreen::setFeeType(const QString &feeType) {
  feeType_ = feeType;
  feeTypePick_->setCurrentIndex(feeTypePick_->findText(feeType));
}

void FeeStudentFormScreen::setPercent(bool on) {
  // The typed figure stays and is read anew: 50 turns from 50 % into 50 rupees.
  percent_ = on;
  redraw();
}

void FeeStudentFormScreen::setPaymentMode(const QString &mode) {
  if (!payMode_) return;
  // Empty text stands for cash, and a mode the box doesn't list falls back to its first entry. The
  // value is then read back from the box, so that paymentMode_ matches what is shown.
  const int at = payMode_->findData(mode.isEmpty() ? u"cash"_s : mode);
  payMode_->setCurrentIndex(std::max(0, at));
  paymentMode_ = modeValue(payMode_);
}

// With no class chosen everybody is returned. The pointers lead into students_, which present
// replaces, so a caller that waits must copy the records first, as submit does.
std::vector<const StudentRecord *> FeeStudentFormScreen::classStudents() const {
  std::vector<const StudentRecord *> out;
  for (const StudentRecord &s : students_)
    if (class_.isEmpty() || classOfSection_.value(s.sectionId.value_or(QString())) == class_) out.push_back(&s);
  return out;
}

// The mode decides who is billed. Session-wise mode ignores a class chosen earlier, and a
// particular student must also be in the chosen class, so an id from another class yields nobody.
std::vector<const StudentRecord *> FeeStudentFormScreen::targets() const {
  if (mode_ == oneOfClass) {
    std::vector<const StudentRecord *> out;
    for (const StudentRecord *s : classStudents())
      if (studentId_ && s->id == *studentId_) out.push_back(s);
    return out;
  }
  if (mode_ == classWise) return classStudents();
  std::vector<const StudentRecord *> all;
  for (const StudentRecord &s : students_) all.push_back(&s);
  return all;
}

void FeeStudentFormScreen::fillStudents() {
  const QSignalBlocker b(studentPick_);
  studentPick_->clear();
  for (const StudentRecord *s : classStudents())
    studentPick_->addItem(s->admissionNo.isEmpty() ? s->name() : s->name() + u" ("_s + s->admissionNo + u')', s->id);
  // Set explicitly, to -1 when no student is chosen, so that the box doesn't offer the first name
  // as if it had been picked.
  studentPick_->setCurrentIndex(studentId_ ? studentPick_->findData(*studentId_) : -1);
}

std::optional<double> FeeStudentFormScreen::validate() {
  const std::optional<double> amount = readNumber(cleanAmount(amount_->text()));
  std::optional<QString> problem;
  // The first problem found wins, and the order matters: the check for a missing amount comes
  // before the ones that dereference it, and targets is asked once the choices it depends on are
  // known to be made.
  if (session_.isEmpty()) problem = u"Please select a session"_s;
  else if (needClass() && class_.isEmpty()) problem = u"Please select a class"_s;
  else if (needStudent() && (!studentId_ || studentId_->isEmpty())) problem = u"Please select a student"_s;
  else if (action_ != FeeFormAction::discount && feeType_.isEmpty()) problem = u"Please select a fee type"_s;
  else if (!amount || !std::isfinite(*amount) || *amount <= 0) problem = u"Amount must be a number greater than zero"_s;
  else if (!isMoneyAmount(*amount)) problem = amountTooLarge(u"Amount"_s);
  else if (action_ == FeeFormAction::discount && percent_ && *amount > 100) problem = u"Discount % cannot exceed 100"_s;
  else if (action_ == FeeFormAction::payment && refLabelOf(paymentMode_) && reference_->text().trimmed().isEmpty())
    problem = *refLabelOf(paymentMode_) + u" is required for "_s + paymentModeLabel(paymentMode_);
  else if (targets().empty()) problem = u"No students match the selection"_s;
  // Assigned on success too, which clears the message of an earlier attempt.
  error_ = problem;
  redraw();
  if (problem) return std::nullopt;
  return amount;
}

// Static, and given copies: the run goes on after the screen has closed.
QCoro::Task<qint64> FeeStudentFormScreen::discountStudent(ApiClient *client, StudentRecord s, double value,
                                                          bool percent, QString reason, RunProgress *progress) {
  // A percentage is taken off each open invoice, a fixed amount off the first one only: 500
  // against invoices of 320 and 900 takes 320 and leaves the second untouched. The result is the
  // sum in paise for this call, while progress carries the running totals that submit reports.
  PaymentsApi payments(*client);
  const std::vector<Invoice> invoices = co_await payments.invoicesForStudent(s.id);
  qint64 total = 0;
  for (const Invoice &inv : invoices) {
    // On a resumed run this keeps an invoice that was already discounted from getting the
    // percentage a second time.
    if (progress->discountedInvoices.contains(inv.id)) continue;
    if (!inv.isPayable() || inv.outstanding() <= 0) continue;
    const double off = discountFor(inv.outstanding(), value, percent);
    if (off <= 0) continue;
    Json body = Json::object();
    // A percentage is sent as such, and off then serves just for the totals kept here; a fixed
    // discount sends off, already capped at the debt.
    body[percent ? "percent" : "amount"] = percent ? Json(value) : amountJson(off);
    body["reason"] = ss(reason);
    co_await payments.discountInvoice(inv.id, std::move(body));
    // Recorded as soon as the call has returned, so a failure at a later invoice can't lose this
    // one.
    progress->discountedInvoices.insert(inv.id);
    progress->touchedStudents.insert(s.id);
    // counted as it is sent, so a stop part-way keeps it; in paise, as sums of doubles drift
    progress->totalPaise += paiseOf(off);
    total += paiseOf(off);
    if (!percent) break;
  }
  co_return total;
}

// Nothing is sent before the confirmation. After it the loop stops at the first failure, and the
// end of the method either saves the progress for another Submit or shows the totals and clears
// the inputs.
QCoro::Task<void> FeeStudentFormScreen::submit() {
  if (busy_) co_return;
  const std::optional<double> amount = validate();
  if (!amount) co_return;
  // The way the number was typed decides its JSON form: "500" is sent as the integer 500, "500.0"
  // as a decimal.
  const bool typedDecimal = cleanAmount(amount_->text()).contains(u'.');
  const Json amountValue = typedDecimal ? Json(*amount) : Json(wholeNumber(std::round(*amount)).value_or(0));
  std::vector<StudentRecord> everyone;
  QStringList ids;
  for (const StudentRecord *s : targets()) {
    // Records are copied because targets returns pointers into students_, and a reload could
    // replace that list during the waits below.
    everyone.push_back(*s);
    ids << s->id;
  }
  // The same choices after a stopped run carry on from where it stopped.
  const QString key = QString::number(int(action_)) + u'|' + feeType_ + u'|' + qs(amountValue.dump()) + u'|' +
                      (percent_ ? u"%"_s : u"₹"_s) + u'|' + ids.join(u',');
  // Work is done on a copy, which goes back to progress_ only after a failure. With another key
  // the run starts from an empty record.
  RunProgress progress;
  if (progress_ && progress_->key == key) progress = *progress_;
  progress.key = key;
  std::vector<StudentRecord> people;
  for (const StudentRecord &s : everyone)
    if (!progress.doneStudents.contains(s.id)) people.push_back(s);
  // With 40 students of whom 12 were finished before a stop, n is 28 and before is 12.
  const qint64 n = qint64(people.size());
  const qint64 before = qint64(everyone.size()) - n;
  const QString shown = confirmAmount(*amount, typedDecimal);
  QString question;
  switch (action_) {
  case FeeFormAction::discount:
    question = u"Apply "_s + (percent_ ? shown + u"%"_s : inrFigure(shown)) + u" off the open dues of "_s +
               countText(n, u"student"_s) + u"? A discount cannot be reverted."_s;
    break;
  case FeeFormAction::extraFee:
    question = u"Add "_s + feeType_ + u" of "_s + inrFigure(shown) + u" to the dues of "_s + countText(n, u"student"_s) +
               u"? It cannot be reverted."_s;
    break;
  case FeeFormAction::payment:
    question = u"Create and collect "_s + feeType_ + u" of "_s + inrFigure(shown) + u" for "_s + countText(n, u"student"_s) +
               u"? A student's concession comes off the bill, and what the bill then asks is collected."_s;
    break;
  }
  if (before > 0)
    question += u" The "_s + countText(before, u"student"_s) + u" done before the stop "_s +
                (before == 1 ? u"is"_s : u"are"_s) + u" left out."_s;
  QPointer<FeeStudentFormScreen> self(this);
  ConfirmArgs ask{.title = title(), .text = question, .confirm = u"Confirm"_s};
  const bool yes = co_await confirmDialog(this, std::move(ask));
  if (!yes || !self) co_return;
  ApiClient *client = clientOf(this);
  if (!client) co_return;
  busy_ = true;
  result_.reset();
  redraw();
  // The loop may go on after the screen is gone, so nothing inside it may go through this; members
  // are used again after the next check of self.
  const FeeFormAction action = action_;
  const QString feeType = feeType_, mode = paymentMode_;
  const QString reference = reference_ ? reference_->text().trimmed() : QString();
  const bool percent = percent_;
  const double value = *amount;
  std::optional<QString> failure;
  std::optional<QString> stranded; // an invoice raised just before its payment failed
  // one key set for the whole run: a submit again after a lost reply replays the invoice,
  // payment or discount the server already stored rather than making another
  ApiClient &writes = onceParts(this, *client);
  PaymentsApi payments(writes);
  const QString reason = feeType.isEmpty() ? u"Bulk discount"_s : feeType;
  for (const StudentRecord &s : people) {
    try {
      if (action == FeeFormAction::discount) {
        co_await discountStudent(&writes, s, value, percent, reason, &progress);
        // touchedStudents tells a discounted student from one with nothing open. It survives a
        // stop, so a student whose first invoice was discounted earlier still counts as done when
        // the resumed run finds nothing more to take.
        if (progress.touchedStudents.contains(s.id)) ++progress.done;
        else ++progress.skipped;
      } else {
        // A student is in unpaid when an earlier run raised the invoice but didn't get it paid.
        // The stored id is used again, so no second invoice is raised.
        QString id = progress.unpaid.value(s.id);
        if (id.isEmpty()) {
          Json body{{"student_id", ss(s.id)}, {"student_name", ss(s.name())}, {"title", ss(feeType)}, {"amount", amountValue}};
          if (s.userId && !s.userId->isEmpty()) body["recipient_user_id"] = ss(*s.userId);
          const Json made = co_await payments.issueInvoice(std::move(body));
          id = textOf(made.value("id", Json()));
          // the bill asks its net: a concession the student holds comes off it as it is raised
          const qint64 asked = made.is_object() && made.contains("amount") ? paiseOf(Invoice::fromJson(made).outstanding())
                                                                           : paiseOf(value);
          // With a fee of 1000 and a bill that asks 800, asked is 80000 paise and 20000 count as
          // concession. A bill that asks more than the fee counts as no concession.
          progress.concessionPaise += std::max<qint64>(0, paiseOf(value) - asked);
          if (action == FeeFormAction::payment) {
            const QString number = made.is_object() ? plainOf(made, "invoice_no") : QString();
            // Stored before the payment is tried, so that a failure there leaves the invoice on
            // record for the next run.
            progress.unpaid.insert(s.id, id);
            progress.unpaidLabel.insert(s.id, u"invoice "_s + (number.isEmpty() ? id : number) + u" for "_s + s.name());
            progress.unpaidDue.insert(s.id, asked == paiseOf(value) ? amountValue : amountJson(double(asked) / 100));
          } else {
            progress.totalPaise += asked;
          }
        }
        if (action == FeeFormAction::payment) {
          // Set before the call and reset after it, so stranded names an invoice in the final
          // message just when its payment threw.
          stranded = progress.unpaidLabel.value(s.id);
          // the amount kept from its raising, so a Submit again sends the same payment
          const Json due = progress.unpaidDue.value(s.id, amountValue);
          const qint64 duePaise = paiseOf(readNumber(textOf(due)).value_or(0));
          // A concession can cover the whole bill. There is then nothing to pay, and the student
          // still counts as done.
          if (duePaise > 0) co_await payments.payInvoice(id, due, mode, reference);
          progress.unpaid.remove(s.id);
          progress.unpaidLabel.remove(s.id);
          progress.unpaidDue.remove(s.id);
          stranded.reset();
          progress.totalPaise += duePaise;
        }
        ++progress.done;
      }
      // Reached only when nothing threw, so a student whose work broke off isn't marked and is
      // taken up again.
      progress.doneStudents.insert(s.id);
    } catch (...) {
      failure = failureMessage(std::current_exception());
    }
    if (failure) break;
  }
  // A closed screen ends the run without a report; the writes have been made by then.
  if (!self) co_return;
  busy_ = false;
  if (!failure) onceDone(this);
  if (failure) {
    progress_ = progress;
    error_ = u"Stopped after "_s + QString::number(progress.done) + u": "_s + *failure;
    if (stranded)
      *error_ += u" The "_s + *stranded + u" was raised but is not paid; Submit again pays it and the students left."_s;
  } else {
    progress_.reset();
    const qint64 done = progress.done, skipped = progress.skipped;
    // Summed in paise and rounded once to whole rupees for display: 124988 paise show as 1250.
    const QString sum = QString::number(qint64(std::llround(rupeesOf(progress.totalPaise))));
    if (action == FeeFormAction::discount)
      result_ = countText(done, u"student"_s) + u" discounted ("_s + inrFigure(sum) + u" in total)"_s +
                (skipped > 0 ? u", "_s + QString::number(skipped) + u" had nothing outstanding"_s : QString()) + u"."_s;
    else
      result_ = countText(done, u"student"_s) + u" · "_s + inrFigure(sum) + u" "_s +
                (action == FeeFormAction::payment ? u"collected"_s : u"added to dues"_s) + u"."_s +
                (progress.concessionPaise > 0
                     ? u" Concessions took "_s + inrFigure(QString::number(qint64(std::llround(rupeesOf(progress.concessionPaise))))) +
                           u" off the bills, so "_s + (action == FeeFormAction::payment ? u"each was paid"_s : u"each asks"_s) +
                           u" its net."_s
                     : QString());
    // An empty amount fails validate, so pressing Submit again doesn't repeat the finished run.
    amount_->clear();
    if (reference_) reference_->clear();
  }
  redraw();
}

// Derives visibility, captions and messages from the members alone, so it can be called after a
// change of state and gives the same picture however often it runs.
void FeeStudentFormScreen::redraw() {
  classRow_->setVisible(needClass());
  studentRow_->setVisible(needStudent());
  if (percentOn_) {
    percentOn_->setChecked(percent_);
    amountOn_->setChecked(!percent_);
  }
  const QString caption = action_ != FeeFormAction::discount ? u"Fee amount (₹)"_s
                          : percent_                         ? u"Discount %"_s
                                                             : u"Discount amount (₹)"_s;
  amountCaption_->setText(caption);
  amount_->setAccessibleName(caption);
  if (reference_) {
    const bool needed = refLabelOf(paymentMode_).has_value();
    refCaption_->setVisible(needed);
    reference_->setVisible(needed);
  }
  showProblem(error_line_, error_);
  resultLine_->setText(result_.value_or(QString()));
  resultBox_->setVisible(result_.has_value());
  submit_->setEnabled(!busy_);
  submit_->setText(busy_ ? u"Working…"_s : u"Submit"_s);
}

} // namespace kavrel::fees
