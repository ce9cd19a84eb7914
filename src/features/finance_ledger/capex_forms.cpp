/*
 * Three sheets that carry a capital proposal through its life: proposing or editing it, deciding
 * on it, and marking it ordered or completed. They share one course. redraw() enables the buttons
 * from busy_ and the input rules; the sending coroutine tests the same conditions again, sets
 * busy_, sends one request and waits. On success the sheet closes with a result made from the
 * reply; on failure it shows the error, clears busy_ and keeps the input for another try.
 */
#include "features/finance_ledger/capex_forms.h"

#include "core/net/api_error.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/length_limit.h"
#include "features/common/once_writes.h"
#include "features/common/sheet_page.h"
#include "features/finance_ledger/budget_rules.h"
#include "features/finance_ledger/capex_rules.h"
#include "features/finance_ledger/ledger_common.h"
#include "features/finance_ledger/plan_widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kavrel::finance_ledger {

namespace {

QVBoxLayout *sheetColumn(QWidget *w) {
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(sheetMargins(16, 20));
  col->setSpacing(12);
  return col;
}

QLineEdit *textField(const QString &text, int longest, const QString &hint, const QString &name) {
  auto *f = new QLineEdit(text);
  f->setObjectName(name);
  limitLength(f, longest);
  f->setPlaceholderText(hint);
  return f;
}

void onlyAmounts(QLineEdit *f) {
  // Filters characters only: "1.2.3" and an empty field both pass, so the form checks must still
  // judge the amount. It acts on typing, not on text set by the program, so a loaded amount
  // appears as it came.
  f->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), f));
  f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

// Two controls side by side that stack when the sheet is narrow.
QWidget *pair(QWidget *a, QWidget *b) {
  auto *box = new QWidget;
  auto *row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(a, 1);
  row->addWidget(b, 1);
  return box;
}

// The text of a reply's failure: the service's sentence, else the form's own.
QString failureOf(const std::exception_ptr &e, const QString &fallback) {
  // Rethrown to sort it by type. `e` must hold an exception, as rethrowing a null pointer is
  // undefined; the callers come here only after testing it.
  try {
    std::rethrow_exception(e);
  } catch (const ApiError &api) {
    return api.message;
  } catch (...) {
    return fallback;
  }
}

// A cost that is null leaves the field empty, so its absence is not shown as a figure.
QString amountText(const Json &v) { return v.is_null() ? QString() : s(v); }

} // namespace

// ---- propose or edit -----------------------------------------------------------------------

CapexFormSheet::CapexFormSheet(const QString &year, Json proposal, QWidget *parent)
    : QWidget(parent), x_(proposal.is_object() ? std::move(proposal) : Json::object()) {
  setObjectName(u"capexForm"_s);
  // The proposal's own year wins over the caller's, so an edit stays in its year. These members
  // are filled before the pickers are built, because each picker takes its first value from them
  // and the month list depends on yr_.
  yr_ = s(x_, "fy_start").isEmpty() ? year : s(x_, "fy_start");
  cat_ = s(x_, "category").isEmpty() ? u"it"_s : s(x_, "category");
  pri_ = s(x_, "priority").isEmpty() ? u"medium"_s : s(x_, "priority");
  fund_ = s(x_, "funding").isEmpty() ? u"own_funds"_s : s(x_, "funding");
  month_ = s(x_, "planned_month");
  auto *col = sheetColumn(this);
  col->addWidget(new SheetHead(editing() ? u"Edit proposal"_s : u"Propose for "_s + fyLabel(yr_)));
  title_ = textField(s(x_, "title"), 200, u"e.g. Smart boards for classes 6 to 10"_s, u"capexTitle"_s);
  col->addWidget(new FieldLabel(u"What"_s, title_));
  dept_ = textField(s(x_, "department"), 80, u"e.g. Science"_s, u"capexDepartment"_s);
  col->addWidget(pair(picker(u"Category"_s, capexCategories(), &cat_, u"capexCategory"_s), new FieldLabel(u"Department"_s, dept_)));
  cost_ = textField(amountText(x_.value("est_cost", Json())), 20, QString(), u"capexCost"_s);
  onlyAmounts(cost_);
  // The empty id stands for "Not set", which is why the month picker alone is built with
  // emptyClears.
  QList<CapexChoice> months{{QString(), u"Not set"_s}};
  for (const QString &m : monthKeys()) months << CapexChoice{m, capexMonthName(Json(ss(m)))};
  col->addWidget(pair(new FieldLabel(u"Estimated cost (₹)"_s, cost_), picker(u"Planned month"_s, months, &month_, u"capexMonth"_s, true)));
  col->addWidget(pair(picker(u"Priority"_s, capexPriorities(), &pri_, u"capexPriority"_s),
                      picker(u"Funded by"_s, capexFundings(), &fund_, u"capexFunding"_s)));
  why_ = new QPlainTextEdit(s(x_, "justification"));
  why_->setObjectName(u"capexWhy"_s);
  why_->setFixedHeight(why_->fontMetrics().lineSpacing() * 3 + 24);
  // Tab moves on to the next control, as in the single-line fields, and is not typed into the
  // text.
  why_->setTabChangesFocus(true);
  limitLength(why_, 2000, u"Why it is needed"_s);
  col->addWidget(new FieldLabel(u"Why it is needed"_s, why_));
  error_ = new ErrorLine;
  col->addWidget(error_);
  go_ = planButton(editing() ? u"Save"_s : u"Propose"_s, u"filled"_s, u"capexSave"_s);
  connect(go_, &QPushButton::clicked, this, [this] { save(); });
  col->addWidget(go_);
  col->addStretch(1);
  // Only these two fields decide whether the form can be sent. They are connected once go_ exists,
  // since redraw() uses it, and the call below sets the button's first state.
  for (QLineEdit *f : {title_, cost_}) connect(f, &QLineEdit::textChanged, this, &CapexFormSheet::redraw);
  redraw();
}

// The id alone makes it an edit. It decides the title, the button's text and whether save()
// creates or replaces.
bool CapexFormSheet::editing() const { return !s(x_, "id").isEmpty(); }

QStringList CapexFormSheet::monthKeys() const { return capexMonths(yr_); }

// `field` points at a member of this sheet and is written on each choice, so save() reads the
// members and not the pickers. The pickers are placed in the sheet's own layout, so the target
// outlives them.
QWidget *CapexFormSheet::picker(const QString &label, const QList<QPair<QString, QString>> &choices, QString *field, const QString &name,
                                bool emptyClears) {
  std::vector<Choice> list;
  for (const auto &[id, text] : choices) list.push_back({id, text});
  auto *p = new KvPicker({.label = label, .value = *field, .choices = list,
                          .onChanged = [field, emptyClears](QString id) {
                            // Without emptyClears an empty choice is ignored: a category of "it"
                            // stays "it" and the body is not sent without one.
                            if (!id.isEmpty() || emptyClears) *field = id;
                          },
                          .hint = u"Select…"_s});
  p->setObjectName(name);
  narrowPicker(p);
  return p;
}

void CapexFormSheet::redraw() { go_->setEnabled(!busy_ && capexFormOk(title_->text(), cost_->text())); }

QCoro::Task<void> CapexFormSheet::save() {
  // busy_ stops a second click from sending the proposal twice while the first request is under
  // way.
  if (busy_ || !capexFormOk(title_->text(), cost_->text())) co_return;
  // The sheet may be closed during the wait. After it, no member may be touched until this pointer
  // has been tested.
  QPointer<CapexFormSheet> self(this);
  busy_ = true;
  error_->setText(std::nullopt);
  redraw();
  // Texts and choices are gathered before the wait, so typing during it does not change what is
  // sent.
  const Json body = capexFormBody({yr_, title_->text(), cat_, dept_->text(), pri_, cost_->text(), month_, fund_, why_->toPlainText()});
  const bool created = !editing();
  std::exception_ptr failure;
  Json reply;
  try {
    ApiClient &api = once(this, ledgerClient(this));
    // The id is encoded because it becomes part of the path, where a slash or a question mark
    // would change the address.
    auto call = created ? api.post(u"/api/erp/capex"_s, body) : api.put(u"/api/erp/capex/"_s + encodeComponent(s(x_, "id")), body);
    reply = co_await std::move(call);
  } catch (...) {
    // Kept, not handled on the spot, so that the test of self comes before both outcomes.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) {
    // busy_ stays set on this path, so the button remains off while the sheet closes.
    closeSheet(this, capexFormDone(reply, created));
    co_return;
  }
  error_->setText(failureOf(failure, u"Could not save"_s));
  busy_ = false;
  redraw();
}

// ---- decide ---------------------------------------------------------------------------------

CapexDecideSheet::CapexDecideSheet(Json proposal, QWidget *parent) : QWidget(parent), p_(std::move(proposal)) {
  setObjectName(u"capexDecide"_s);
  auto *col = sheetColumn(this);
  // The proposal is only shown here; the note is the one thing that can be entered.
  const QStringList parts{capexLabelOrEmpty(capexCategories(), s(p_, "category")), money(n(p_, "est_cost")),
                          capexMonthName(p_.value("planned_month", Json())), capexLabelOrEmpty(capexFundings(), s(p_, "funding"))};
  col->addWidget(new SheetHead(s(p_, "title"), parts.join(u" · "_s)));
  const QString why = s(p_, "justification");
  if (!why.isEmpty()) {
    auto *box = wrapLabel(why, budget_tone::ink, 400, 13);
    box->setObjectName(u"capexDecideWhy"_s);
    box->setStyleSheet(u"QLabel { background: #F5F8FF; border-radius: 10px; padding: 10px; }"_s);
    col->addWidget(box);
  }
  note_ = textField(QString(), 500, QString(), u"capexDecideNote"_s);
  col->addWidget(new FieldLabel(u"Note"_s, note_));
  col->addWidget(wrapLabel(u"Needed to reject or defer"_s, budget_tone::grey, 400, 12));
  // Reject and Defer depend on the note's text, so each change has to look at the buttons again.
  connect(note_, &QLineEdit::textChanged, this, &CapexDecideSheet::redraw);
  error_ = new ErrorLine;
  col->addWidget(error_);
  approve_ = planButton(u"Approve"_s, u"filled"_s, u"capexApprove"_s);
  connect(approve_, &QPushButton::clicked, this, [this] { go(u"approve"_s); });
  col->addWidget(approve_);
  reject_ = planButton(u"Reject"_s, u"outlined"_s, u"capexReject"_s);
  reject_->setStyleSheet(u"QPushButton { color: %1; }"_s.arg(kvCss(budget_tone::red)));
  connect(reject_, &QPushButton::clicked, this, [this] { go(u"reject"_s); });
  defer_ = planButton(u"Defer to next year"_s, u"outlined"_s, u"capexDefer"_s);
  connect(defer_, &QPushButton::clicked, this, [this] { go(u"defer"_s); });
  col->addWidget(pair(reject_, defer_));
  col->addStretch(1);
  redraw();
}

// Approve needs no note and waits only for a running request; the other two also need
// capexNoteEnough(). go() applies the same rule, so change both together.
void CapexDecideSheet::redraw() {
  approve_->setEnabled(!busy_);
  const bool noted = capexNoteEnough(note_->text());
  reject_->setEnabled(!busy_ && noted);
  defer_->setEnabled(!busy_ && noted);
}

// Taken by value: the coroutine keeps its own copy, whereas a reference to the caller's temporary
// would dangle after the first suspension.
QCoro::Task<void> CapexDecideSheet::go(QString decision) {
  if (busy_ || (decision != u"approve"_s && !capexNoteEnough(note_->text()))) co_return;
  QPointer<CapexDecideSheet> self(this);
  busy_ = true;
  error_->setText(std::nullopt);
  redraw();
  const Json body = capexDecideBody(decision, note_->text());
  std::exception_ptr failure;
  Json reply;
  try {
    auto call = once(this, ledgerClient(this)).post(u"/api/erp/capex/"_s + encodeComponent(s(p_, "id")) + u"/decide"_s, body);
    reply = co_await std::move(call);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) {
    closeSheet(this, capexDecideDone(reply));
    co_return;
  }
  error_->setText(failureOf(failure, u"Could not record the decision"_s));
  busy_ = false;
  redraw();
}

// ---- ordered or completed --------------------------------------------------------------------

CapexProgressSheet::CapexProgressSheet(Json proposal, QString status, QWidget *parent)
    : QWidget(parent), p_(std::move(proposal)), status_(std::move(status)), done_(status_ == u"completed"_s), on_(todayIso()) {
  // done_ is worked out from the member status_, as the parameter has been moved from by then.
  // Members are initialised in the order of their declaration, so status_ must stay declared
  // before done_.
  setObjectName(u"capexProgress"_s);
  auto *col = sheetColumn(this);
  col->addWidget(new SheetHead(s(p_, "title") + u": "_s + status_));
  vendor_ = textField(s(p_, "vendor"), 160, QString(), u"capexVendor"_s);
  col->addWidget(new FieldLabel(u"Vendor / contractor"_s, vendor_));
  // Cost and date are asked for on completion only. For any other status cost_ is not created,
  // hence the tests for it in redraw() and save().
  if (done_) {
    // Starts from the estimate, to be typed over when the bill differs; the line below keeps the
    // estimate in view.
    cost_ = textField(amountText(p_.value("est_cost", Json())), 20, QString(), u"capexActual"_s);
    onlyAmounts(cost_);
    // redraw() uses go_, which is created further down. Nothing fires before that, because the
    // field already has its text when it is connected.
    connect(cost_, &QLineEdit::textChanged, this, &CapexProgressSheet::redraw);
    col->addWidget(new FieldLabel(u"Actual cost (₹)"_s, cost_));
    col->addWidget(wrapLabel(u"Estimate "_s + money(n(p_, "est_cost")), budget_tone::grey, 400, 12));
    auto *date = dateButton({.label = u"Completed on"_s, .value = on_, .onChanged = [this](std::optional<QString> d) {
                                   // A cleared date is ignored, so on_ keeps the last day chosen,
                                   // or today if none was.
                                   if (d && !d->isEmpty()) on_ = *d;
                                 }});
    date->setObjectName(u"capexCompletedOn"_s);
    col->addWidget(date);
    col->addWidget(wrapLabel(u"Record the payment itself as a voucher in Finance so it reaches the books."_s, budget_tone::grey, 400, 12));
  }
  error_ = new ErrorLine;
  col->addWidget(error_);
  go_ = planButton(u"Save"_s, u"filled"_s, u"capexProgressSave"_s);
  connect(go_, &QPushButton::clicked, this, [this] { save(); });
  col->addWidget(go_);
  col->addStretch(1);
  redraw();
}

// The vendor is not part of the test, so it can be left empty without holding back the button.
void CapexProgressSheet::redraw() { go_->setEnabled(!busy_ && capexProgressOk(done_, cost_ ? cost_->text() : QString())); }

QCoro::Task<void> CapexProgressSheet::save() {
  if (busy_ || !capexProgressOk(done_, cost_ ? cost_->text() : QString())) co_return;
  QPointer<CapexProgressSheet> self(this);
  busy_ = true;
  error_->setText(std::nullopt);
  redraw();
  // on_ is passed whatever the status, holding today's date when no date was asked for; done_ goes
  // with it to tell the two cases apart.
  const Json body = capexProgressBody(status_, vendor_->text(), done_, cost_ ? cost_->text() : QString(), on_);
  std::exception_ptr failure;
  Json reply;
  try {
    auto call = once(this, ledgerClient(this)).post(u"/api/erp/capex/"_s + encodeComponent(s(p_, "id")) + u"/progress"_s, body);
    reply = co_await std::move(call);
  } catch (...) {
    failure = std::current_exception();
  }
  // As in the other sheets, the reply may arrive after this one is gone; the request has been sent
  // all the same, and only its display is dropped.
  if (!self) co_return;
  if (!failure) {
    closeSheet(this, capexProgressDone(reply));
    co_return;
  }
  error_->setText(failureOf(failure, u"Could not update"_s));
  busy_ = false;
  redraw();
}

} // namespace kavrel::finance_ledger
