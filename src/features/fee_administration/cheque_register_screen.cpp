/*
 * Runs the cheque register: a filtered list of cheques with totals on top, the moves each cheque
 * allows, and a page for entering a new one. The filter chosen in the chips goes into the read in
 * fetch(), present() keeps the rows and summary, and drawRows() draws them, asking chequeMoves()
 * which buttons a row gets. Every move ends in act(), which posts it, reloads the list and uses
 * acting_ to hold off a second move meanwhile. The entry page is a separate widget that reports
 * success through a shared text; receive() shows that text and reloads.
 */
#include "core/api/payments_api.h"
#include "core/finance/money_text.h"
#include "core/values/bounded_number.h"
#include "features/common/floating_button.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/common/length_limit.h"
#include "features/fees/fee_student_finder.h"
#include "features/fee_administration/fee_registers.h"
#include "features/fee_administration/fx_common.h"
#include "features/fee_administration/fx_layout.h"

#include <QToolButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::fees_extra {

namespace {

// A status not named here, such as returned, gets the neutral tone.
FxTone chequeTone(const QString &status) {
  if (status == u"received") return FxTone::warning;
  if (status == u"deposited") return FxTone::info;
  if (status == u"cleared") return FxTone::ok;
  if (status == u"bounced") return FxTone::danger;
  return FxTone::neutral;
}

// Gives an empty object when the key is missing or holds something else, so callers can use
// value() on the result without checking its type.
Json entryOf(const Json &summary, const char *key) {
  if (!summary.is_object() || !summary.contains(key) || !summary.at(key).is_object()) return Json::object();
  return summary.at(key);
}

QPushButton *moveButton(const QString &label, const QString &name, std::optional<Argb> colour) {
  auto *b = new QPushButton(label);
  b->setObjectName(name);
  b->setProperty("kind", u"text"_s);
  // The style sheet's colour would also apply to a disabled button, so the disabled colour has to
  // be set alongside it. Without a colour the button keeps the look of its kind.
  if (colour) b->setStyleSheet(u"QPushButton { color: %1; } QPushButton:disabled { color: %2; }"_s.arg(kvCss(*colour), kvCss(Kv::rim)));
  return b;
}

} // namespace

// Compares text, which works for dates written year first with padded months and days, the form
// today must have too. A cheque dated today is not post-dated, and neither is one with an empty
// date.
bool chequePostDated(const Json &cheque, const QString &today) { return fxText(cheque, "cheque_date") > today; }

// Decides which buttons a row shows and which of them can be pressed. A received cheque dated
// 2025-03-10, seen on 2025-03-05, shows all four moves, but Banked and Cleared are disabled; on
// 2025-03-10 they become enabled. A deposited cheque can be cleared or bounced, a cleared one can
// only bounce, and one already bounced or returned has no moves.
ChequeMoves chequeMoves(const Json &cheque, const QString &today) {
  const QString status = fxText(cheque, "status");
  const bool post = chequePostDated(cheque, today);
  ChequeMoves m;
  m.bank = status == u"received";
  m.bankEnabled = m.bank && !post;
  // The date is put in the label only while the cheque is post-dated, to explain why the button is
  // disabled.
  m.bankLabel = post ? u"Banked (dated "_s + fxDay(cheque.value("cheque_date", Json())) + u")"_s : u"Banked"_s;
  m.giveBack = status == u"received";
  m.clear = status == u"received" || status == u"deposited";
  m.clearEnabled = m.clear && !post;
  // Bouncing is open to a cleared cheque too, since the bank can still refuse it; bounceOrReturn()
  // adds a warning for that case. It doesn't depend on the cheque date.
  m.bounce = status == u"received" || status == u"deposited" || status == u"cleared";
  return m;
}

// Gives the text beside the status chip. Received, returned and unknown statuses give an empty
// string, and drawRows() then puts a stretch there instead.
QString chequeDetail(const Json &c) {
  const QString status = fxText(c, "status");
  if (status == u"deposited") return u"banked "_s + fxDay(c.value("deposited_on", Json()));
  if (status == u"cleared") return fxDay(c.value("cleared_on", Json())) + u" · "_s + fxText(c, "receipt_no");
  if (status == u"bounced") {
    QString s = fxText(c, "bounce_reason");
    // The charge is indexed directly only after it has been read as above zero, so the key is
    // known to exist. A charge of zero adds nothing to the reason.
    if (fxNum(c.value("bounce_charge", Json())) > 0) s += u" · charge "_s + fxInr(c["bounce_charge"]);
    return s;
  }
  return {};
}

// A count of 1 gives "1 cheque, banked" and 3 gives "3 cheques, banked". A count that is not a
// whole number is shown as 0.
QString chequeHint(const Json &entry, const QString &text) {
  const qint64 n = wholeNumber(fxNum(entry.value("count", Json()))).value_or(0);
  return QString::number(n) + u" cheque"_s + (n == 1 ? QString() : u"s"_s) + u", "_s + text;
}

ChequeRegisterScreen::ChequeRegisterScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"chequeRegisterScreen"_s);
  refreshButton()->show();
  auto *chipHolder = new QWidget;
  chips_ = new QVBoxLayout(chipHolder);
  chips_->setContentsMargins(16, 8, 16, 0);
  setHeader(chipHolder);
  setHeader(new KvAppBar({.title = u"Cheque Register"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 8, 16, 88);
  box_ = new QVBoxLayout;
  col->addLayout(box_);
  col->addStretch(1);
  setContent(readableScroll(page, 960));
  auto *fab = addFloatingButton(this, u"plus"_s, u"Receive a cheque"_s, u"receiveCheque"_s);
  connect(fab, &QPushButton::clicked, this, [this] { receive(); });
  // Only the chips are drawn here; tiles and rows wait for present(), which has the data they
  // need.
  drawChips();
}

void ChequeRegisterScreen::drawChips() {
  // The chips are rebuilt on every change of filter, so just the one matching filter_ is checked.
  fxClear(chips_);
  auto *row = new QWidget;
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  const std::pair<const char *, const char *> chips[] = {
      {"In hand and banked", "open"}, {"Cleared", "cleared"}, {"Bounced", "bounced"}, {"Returned", "returned"}, {"All", ""}};
  for (const auto &[label, value] : chips) {
    auto *b = new QPushButton(QString::fromUtf8(label));
    b->setObjectName(u"chequeFilter"_s);
    b->setCheckable(true);
    b->setChecked(filter_ == QString::fromLatin1(value));
    b->setProperty("kind", u"chip"_s);
    // The click handler keeps its own copy of the value, as it runs long after the loop has ended.
    const QString v = QString::fromLatin1(value);
    connect(b, &QPushButton::clicked, this, [this, v] { setFilter(v); });
    line->addWidget(b);
  }
  line->addStretch(1);
  auto *scroll = new QScrollArea;
  scroll->setProperty("sideways", true); // the filter chips scroll sideways on a phone
  scroll->setWidget(row);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFixedHeight(row->sizeHint().height() + 14);
  chips_->addWidget(new KvReadable(scroll, 960));
}

void ChequeRegisterScreen::setFilter(const QString &filter) {
  filter_ = filter;
  drawChips();
  reload();
}

QCoro::Task<Json> ChequeRegisterScreen::fetch() {
  ApiClient &base = fxClient(this);
  ApiClient &c = freshRead() ? base.fresh() : base;
  // The filter "open" asks for /api/payments/cheques?status=open. The "All" chip has an empty
  // value, which leaves the status out of the request altogether.
  const QString path = u"/api/payments/cheques"_s + (filter_.isEmpty() ? QString() : u"?status="_s + encodeComponent(filter_));
  auto call = fxTryObject(c.get(path), u"Could not load the cheques"_s);
  const FxOutcome out = co_await std::move(call);
  // The reply may be read only after ok(); a failure is thrown on as an ApiError carrying the
  // outcome's own text.
  if (!out.ok()) throw ApiError(0, out.error);
  co_return *out.reply;
}

void ChequeRegisterScreen::present(const Json &data) {
  rows_ = fxList(data.value("items", Json()));
  // Anything but an object becomes an empty one, and drawRows() then leaves out the row of tiles.
  summary_ = data.contains("summary") && data["summary"].is_object() ? data["summary"] : Json::object();
  drawRows();
}

void ChequeRegisterScreen::drawRows() {
  fxClear(box_);
  if (!summary_.empty()) {
    const std::tuple<const char *, const char *, const char *> tiles[] = {{"to_bank_now", "To bank now · ", "dated today or earlier"},
                                                                          {"due_this_week", "Due this week · ", "dated in the next 7 days"},
                                                                          {"waiting_to_clear", "Waiting to clear · ", "banked"},
                                                                          {"held", "Held in all · ", "not yet banked"}};
    QList<QWidget *> kpis;
    for (const auto &[key, label, after] : tiles) {
      // A total missing from the summary still gets its tile, with a count of 0.
      const Json e = entryOf(summary_, key);
      auto *tile = new KpiTile(QString::fromUtf8(label) + chequeHint(e, QString::fromUtf8(after)), fxInr(e.value("amount", Json())));
      // the count and its meaning are longer than the tile's usual two lines
      tile->label()->setMaximumHeight(QWIDGETSIZE_MAX);
      kpis << tile;
    }
    box_->addWidget(new KpiRow(kpis));
  }
  if (rows_.empty()) {
    box_->addWidget(new Note(u"No cheques here."_s));
    return;
  }
  // Read once per drawing, so every row is judged against the same day even when midnight passes
  // in between.
  const QString today = fxToday();
  for (const Json &c : rows_) {
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(14, 10, 14, 10);
    col->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->addWidget(fxLabel(u"Chq "_s + fxText(c, "cheque_no"), Kv::ink, 700), 1);
    first->addWidget(fxLabel(fxInr(c.value("amount", Json())), Kv::ink, 700));
    col->addLayout(first);
    QString bank = fxText(c, "bank_name");
    if (!fxText(c, "branch").isEmpty()) bank += u", "_s + fxText(c, "branch");
    col->addWidget(fxLabel(bank, Kv::muted, 400, 12.5));
    col->addWidget(fxLabel(fxText(c, "student_name").isEmpty() ? u"—"_s : fxText(c, "student_name")));
    QString invoice = fxText(c, "invoice_title");
    if (!fxText(c, "invoice_no").isEmpty()) invoice += u" · "_s + fxText(c, "invoice_no");
    col->addWidget(fxLabel(invoice, Kv::secondary, 400, 12.5));
    const QString status = fxText(c, "status");
    // Due means still in hand with its date reached, so it could be banked now. A received cheque
    // dated today is drawn bold in the danger colour; once deposited it is drawn plainly again.
    const bool due = status == u"received" && !chequePostDated(c, today);
    auto *dated = fxLabel(u"Dated "_s + fxDay(c.value("cheque_date", Json())), due ? fxColours(FxTone::danger).text : Kv::secondary,
                          due ? 800 : 400, 13);
    dated->setObjectName(due ? u"chequeDue"_s : u"chequeDated"_s);
    col->addWidget(dated);
    auto *chipRow = new QHBoxLayout;
    chipRow->addWidget(fxChip(fxCap(status), chequeTone(status)));
    if (const QString d = chequeDetail(c); !d.isEmpty())
      chipRow->addWidget(fxLabel(d, Kv::muted, 400, 12.5), 1);
    else
      chipRow->addStretch(1);
    col->addLayout(chipRow);
    const ChequeMoves m = chequeMoves(c, today);
    // giveBack needs no test here, because it is true exactly when bank is.
    if (m.bank || m.clear || m.bounce) {
      auto *moveBox = new QWidget;
      auto *moves = new FlowLayout(moveBox);
      const QString id = encodeComponent(fxText(c, "id"));
      const QString base = u"/api/payments/cheques/"_s + encodeComponent(id);
      if (m.bank) {
        auto *b = moveButton(m.bankLabel, u"chequeBank"_s, std::nullopt);
        // While a move is being posted acting_ is set, and every button in every row is drawn
        // disabled.
        b->setEnabled(m.bankEnabled && !acting_);
        connect(b, &QPushButton::clicked, this, [this, base] { act(base + u"/deposit"_s, Json::object()); });
        moves->addWidget(b);
      }
      if (m.giveBack) {
        auto *b = moveButton(u"Return"_s, u"chequeReturn"_s, Kv::muted);
        b->setEnabled(!acting_);
        // The handler holds a copy of the row, because rows_ is replaced on each reload and a
        // reference into it would dangle.
        connect(b, &QPushButton::clicked, this, [this, c] { bounceOrReturn(c, false); });
        moves->addWidget(b);
      }
      if (m.clear) {
        auto *b = moveButton(u"Cleared"_s, u"chequeClear"_s, fxColours(FxTone::ok).text);
        b->setEnabled(m.clearEnabled && !acting_);
        // cleared_on is sent as null because no clearing day is asked for on this screen.
        connect(b, &QPushButton::clicked, this, [this, base] { act(base + u"/clear"_s, Json{{"cleared_on", nullptr}}); });
        moves->addWidget(b);
      }
      if (m.bounce) {
        auto *b = moveButton(u"Bounced"_s, u"chequeBounce"_s, fxColours(FxTone::danger).text);
        b->setEnabled(!acting_);
        connect(b, &QPushButton::clicked, this, [this, c] { bounceOrReturn(c, true); });
        moves->addWidget(b);
      }
      col->addWidget(moveBox);
    }
    box_->addWidget(new KvTile(w));
  }
}

// Asks for a reason, then posts the bounce or the return. The row comes by value because the
// coroutine outlives the click and any redraw while the dialog is open.
QCoro::Task<void> ChequeRegisterScreen::bounceOrReturn(Json row, bool bounce) {
  if (acting_) co_return;
  QString message = fxText(row, "cheque_no") + u" · "_s + fxText(row, "bank_name") + u" · "_s + fxInr(row.value("amount", Json())) +
                    u" · "_s + fxText(row, "student_name");
  // Only a cleared cheque has been recorded as a payment, so only then does the message name the
  // receipt and say that the payment will be reversed.
  if (bounce && fxText(row, "status") == u"cleared")
    message += u"\n\nIt was recorded as paid ("_s + fxText(row, "receipt_no") +
               u"); that payment will be reversed and the invoice will owe it again."_s;
  FxReasonArgs args;
  args.reasonHint = bounce ? u"e.g. Insufficient funds"_s : u"e.g. Paid by UPI instead"_s;
  // The amount field is set up only for a bounce; returning a cheque asks for the reason alone.
  if (bounce) {
    args.amountLabel = u"Bounce charge (₹)"_s;
    args.amountHint = u"Raised as an invoice to the student. Leave blank for none."_s;
  }
  QPointer<ChequeRegisterScreen> self(this);
  const QString action = bounce ? u"Mark bounced"_s : u"Return"_s;
  const QString label = bounce ? u"Reason given by the bank"_s : u"Why it is handed back"_s;
  const QString title = bounce ? u"Cheque bounced"_s : u"Return the cheque"_s;
  auto asking = fxAskReason(this, action, message, label, title, args);
  const auto answer = co_await std::move(asking);
  // An empty answer means the dialog gave no reason to act on, so nothing is posted. The screen
  // itself may have gone while the dialog was open, which is why self is tested first.
  if (!self || !answer) co_return;
  const QString base = u"/api/payments/cheques/"_s + encodeComponent(fxText(row, "id"));
  Json body = Json::object();
  body["reason"] = ss(answer->reason);
  if (bounce) {
    // the dialog has refused any charge that is no amount; blank is none
    const double charge = readBounded(answer->amount, u"Bounce charge"_s, optionalRule(amountRule())).value.value_or(0);
    const auto whole = wholeNumber(charge);
    // Whole charges are sent as JSON integers and others as decimals: 250 goes out as 250, and
    // 250.5 as 250.5. A blank field gives 0.
    body["charge"] = whole && double(*whole) == charge ? Json(*whole) : Json(charge);
  }
  const QString path = base + (bounce ? u"/bounce"_s : u"/return"_s);
  co_await act(path, body);
}

// Posts one move and refreshes the list. Path and body are taken by value so that they live as
// long as the coroutine, not just as long as the button that started it.
QCoro::Task<void> ChequeRegisterScreen::act(QString path, Json body) {
  // Tested again although bounceOrReturn() has done so already, because another move may have
  // started while its dialog was open.
  if (acting_) co_return;
  acting_ = true;
  // Redrawn right after acting_ is set, so the buttons are disabled before the request goes out.
  drawRows();
  QPointer<ChequeRegisterScreen> self(this);
  auto call = fxTryObject(once(this, fxClient(this)).post(path, body), u"Could not update the cheque"_s);
  const FxOutcome out = co_await std::move(call);
  if (!self) co_return;
  if (out.ok()) {
    const Json &r = *out.reply;
    // The wording follows the status in the reply, not the button pressed. A cleared cheque shows
    // its receipt number; others read like "Cheque 001234 deposited".
    showSnack(this, fxText(r, "status") == u"cleared" ? QString(u"Cleared; receipt "_s + fxText(r, "receipt_no"))
                                                       : QString(u"Cheque "_s + fxText(r, "cheque_no") + u' ' + fxText(r, "status")));
    // acting_ stays set until the reload is over, so no move can be started from the outdated
    // rows.
    co_await reload();
    if (!self) co_return;
  } else {
    showSnack(this, out.error);
  }
  acting_ = false;
  // The rows drawn during the reload still had disabled buttons, and after a failure there was no
  // reload at all. This drawing enables them again in both cases.
  drawRows();
}

QCoro::Task<void> ChequeRegisterScreen::receive() {
  // Shared with the page so that the text can still be read after the page has been taken down.
  auto result = std::make_shared<std::optional<QString>>();
  QPointer<ChequeRegisterScreen> self(this);
  co_await fxPushAndWait(this, new ReceiveChequePage(result));
  // The text is empty when the page was left without entering a cheque; there is then nothing to
  // announce or reload.
  if (!self || !*result) co_return;
  showSnack(this, **result);
  co_await reload();
}

// ---- receiving a cheque ---------------------------------------------------------------------

ReceiveChequePage::ReceiveChequePage(std::shared_ptr<std::optional<QString>> result, QWidget *parent)
    : QWidget(parent), result_(std::move(result)), chequeDate_(fxToday()) {
  setObjectName(u"receiveChequePage"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new KvAppBar({.title = u"Receive a cheque"_s}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  QPointer<ReceiveChequePage> self(this);
  finder_ = new fees::FeeStudentFinder({.onPicked = [self](std::optional<StudentRecord> s) {
                                          if (self) self->pick(std::move(s));
                                        },
                                        .allowCodeSearch = true});
  col->addWidget(finder_);
  box_ = new QVBoxLayout;
  col->addLayout(box_);
  col->addStretch(1);
  outer->addWidget(readableScroll(page, 720), 1);
  // Makes a field that lives as long as the page, while the card around it is rebuilt by redraw().
  // A max of 0 sets no length limit, as for the amount.
  const auto make = [this](const QString &name, const QString &label, int max) {
    auto *e = new QLineEdit;
    e->setObjectName(name);
    e->setAccessibleName(label);
    if (max > 0) limitLength(e, max);
    // typing only re-checks the button; redrawing would take the focus away
    connect(e, &QLineEdit::textChanged, this, [this, e] {
      // Looked up by name on each change, since redraw() replaces the button and a kept pointer
      // would go stale.
      if (auto *go = findChild<QPushButton *>(u"enterCheque"_s)) go->setEnabled(!saving_ && ready());
      if (e->objectName() == u"chequeAmount") fxShowAmountProblem(findChild<QLabel *>(u"chequeAmountProblem"_s), e->text());
    });
    return e;
  };
  number_ = make(u"chequeNo"_s, u"Cheque no."_s, 20);
  // Allows letters, digits and hyphens only. The pattern also matches empty text, so the field can
  // be cleared; the minimum length is left to ready().
  number_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[A-Za-z0-9-]*"_s), number_));
  bank_ = make(u"chequeBankName"_s, u"Bank"_s, 120);
  bank_->setPlaceholderText(u"e.g. SBI"_s);
  branch_ = make(u"chequeBranch"_s, u"Branch"_s, 120);
  amount_ = make(u"chequeAmount"_s, u"Amount (₹)"_s, 0);
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // Must come after all four fields exist, because redraw() and ready() use every one of them. It
  // also gives the fields their parent.
  redraw();
}

// Starts over for the picked student, or for none, and then loads the invoices that can still be
// paid.
QCoro::Task<void> ReceiveChequePage::pick(std::optional<StudentRecord> student) {
  student_ = std::move(student);
  // Emptying this also makes ready() false, so a cheque can't be entered against the previous
  // student's invoice.
  invoiceId_.clear();
  invoices_.clear();
  loading_ = student_.has_value();
  redraw();
  if (!student_) co_return;
  const QString id = student_->id;
  QPointer<ReceiveChequePage> self(this);
  // Kept aside and shown only after the check below, so a late failure for an earlier student does
  // not appear under the current one.
  std::optional<QString> failure;
  std::vector<Invoice> got;
  try {
    PaymentsApi api(fxClient(this));
    auto call = api.invoicesForStudent(id);
    got = co_await std::move(call);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = u"Could not load the invoices"_s;
  }
  // Drops an answer that no longer fits. If A is picked and then B, A's late reply finds B's id in
  // student_ and ends here, leaving loading_ set for B's own read.
  if (!self || !student_ || student_->id != id) co_return;
  if (failure) {
    error_ = failure;
  } else {
    for (Invoice &i : got)
      if (i.isPayable()) invoices_.push_back(std::move(i));
  }
  loading_ = false;
  redraw();
}

void ReceiveChequePage::chooseInvoice(const QString &id) {
  invoiceId_ = id;
  for (const Invoice &i : invoices_)
    if (i.id == id) {
      // The amount is filled in with what is still owed and can be changed afterwards. 1500 is
      // written as "1500", and 1500.5 as "1500.50".
      const double owes = i.outstanding();
      const auto whole = wholeNumber(owes);
      amount_->setText(whole && double(*whole) == owes ? QString::number(*whole) : fixedText(owes, 2));
    }
  redraw();
}

// There is no test for a student, because pick() clears the invoice whenever the student changes.
// Nor is there one for the date, which starts as today and never becomes blank. The amount must be
// above zero and is not compared with what the invoice owes. Spaces around the text don't count: "
// 12 " is too short for a cheque number.
bool ReceiveChequePage::ready() const {
  const auto amount = fxRead(amount_->text());
  return !invoiceId_.isEmpty() && number_->text().trimmed().size() >= 3 && bank_->text().trimmed().size() >= 2 && amount && *amount > 0 &&
         !fxAmountProblemText(amount_->text());
}

QCoro::Task<void> ReceiveChequePage::save() {
  if (saving_ || !ready()) co_return;
  // Set before redraw(), which then draws the button disabled and labelled as saving; a second
  // call returns at the top.
  saving_ = true;
  error_.reset();
  redraw();
  // The body is filled before the await, so anything typed while the request runs does not change
  // what is sent.
  Json body = Json::object();
  body["invoice_id"] = ss(invoiceId_);
  body["cheque_no"] = ss(number_->text().trimmed());
  body["bank_name"] = ss(bank_->text().trimmed());
  if (!branch_->text().trimmed().isEmpty()) body["branch"] = ss(branch_->text().trimmed());
  // Can be dereferenced without a check because ready() has just found a number in this field.
  const double amount = *fxRead(amount_->text());
  const auto whole = wholeNumber(amount);
  body["amount"] = whole && double(*whole) == amount ? Json(*whole) : Json(amount);
  body["cheque_date"] = ss(chequeDate_);
  QPointer<ReceiveChequePage> self(this);
  auto call = fxTryObject(once(this, fxClient(this)).post(u"/api/payments/cheques"_s, body), u"Could not enter the cheque"_s);
  const FxOutcome out = co_await std::move(call);
  if (!self) co_return;
  // Reset before the error is drawn, so the button is usable again and the cheque can be resent
  // with the fields as typed.
  saving_ = false;
  if (!out.ok()) {
    error_ = out.error;
    redraw();
    co_return;
  }
  const Json &r = *out.reply;
  *result_ = u"Cheque "_s + fxText(r, "cheque_no") + u" for "_s + fxInr(r.value("amount", Json())) + u" entered; bank it on "_s +
             fxDay(r.value("cheque_date", Json()));
  // Comes last, after the text is stored in result_, because receive() goes on once the page is
  // gone and reads the text then.
  fxPop(this);
}

// Rebuilds everything below the student finder from the page's state. The four line edits are the
// exception: they are taken out first and put into the new card, which keeps their text and the
// changes made to it.
void ReceiveChequePage::redraw() {
  for (QLineEdit *e : {number_, bank_, branch_, amount_}) {
    // kept (hidden) while no student is picked, so what was typed stays
    e->setParent(this);
    e->hide();
  }
  // Safe for the fields only after the loop above has moved them to the page; still inside the old
  // card, they would be cleared away with it.
  fxClear(box_);
  if (student_) {
    auto *card = new QWidget;
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(0, 0, 0, 0);
    std::vector<Choice> choices;
    for (const Invoice &i : invoices_)
      choices.push_back({i.id, i.title + u" · owes "_s + inrExact(fxNum(Json(ss(i.amount))) - fxNum(Json(ss(i.amountPaid))))});
    QPointer<ReceiveChequePage> self(this);
    KvPickerArgs a{.label = u"For"_s, .value = invoiceId_, .choices = choices, .onChanged = [self](QString id) {
                     if (self) self->chooseInvoice(id);
                   }};
    a.hint = u"Choose the invoice…"_s;
    // An empty list means either that the read is still running or that no invoice can be paid,
    // and loading_ tells the two apart.
    if (choices.empty()) a.emptyHint = loading_ ? u"Loading…"_s : u"Nothing outstanding"_s;
    auto *p = new KvPicker(std::move(a));
    p->setObjectName(u"chequeInvoice"_s);
    p->combo()->setAccessibleName(u"For"_s);
    fxNarrow(p);
    col->addWidget(p);
    col->addWidget(new FieldLabel(u"Cheque no."_s, number_));
    auto *date = fxDateField(u"Cheque date"_s, chequeDate_, [self](QString d) {
      // A cleared date is ignored, so chequeDate_ keeps the last day chosen.
      if (!self || d.isEmpty()) return;
      self->chequeDate_ = d;
      self->redraw();
    }, false);
    date->setObjectName(u"chequeDate"_s);
    col->addWidget(date);
    col->addWidget(new FieldLabel(u"Bank"_s, bank_));
    col->addWidget(new FieldLabel(u"Branch"_s, branch_));
    col->addWidget(new FieldLabel(u"Amount (₹)"_s, amount_));
    QLabel *tooLarge = fxAmountProblem(u"chequeAmountProblem"_s);
    col->addWidget(tooLarge);
    // The label is new on each redraw, so the message has to be worked out again from the text
    // already in the field.
    fxShowAmountProblem(tooLarge, amount_->text());
    for (const Invoice &i : invoices_)
      if (i.id == invoiceId_) col->addWidget(fxLabel(u"Owes "_s + fxInr(Json(i.outstanding())), Kv::muted, 400, 12.5));
    // A widget hidden with hide() stays hidden when its new parent is shown, so each field has to
    // be shown explicitly.
    for (QLineEdit *e : {number_, bank_, branch_, amount_}) e->show();
    box_->addWidget(fxCard(card, u"The cheque"_s));
  }
  if (error_) {
    auto *b = new FxBanner(*error_, FxTone::danger);
    b->setObjectName(u"chequeError"_s);
    box_->addWidget(b);
  }
  auto *go = new QPushButton(saving_ ? u"Saving…"_s : u"Enter cheque"_s);
  go->setObjectName(u"enterCheque"_s);
  // The button is drawn without a student as well, but stays disabled because no invoice is chosen
  // then.
  go->setEnabled(!saving_ && ready());
  fxFilled(go);
  connect(go, &QPushButton::clicked, this, [this] { save(); });
  box_->addWidget(go);
}

} // namespace kavrel::fees_extra
