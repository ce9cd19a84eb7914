/*
 * Lists students' advance accounts and, on a second page, shows one account's entries with a form
 * to add or cancel them. ImprestScreen loads the list and opens the statement page for a tapped
 * row or a picked student, then reloads once that page is gone. On the statement page, changes of
 * kind, mode and saving state go through draw, which rebuilds the widgets but carries the three
 * text fields over. A successful add or cancel is answered with the new statement, which is handed
 * to present without another load.
 */
#include "core/finance/money_text.h"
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
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::fees_extra {

namespace {

// A kind outside these three is shown as it was sent.
QString kindLabel(const QString &kind) {
  if (kind == u"deposit") return u"Deposit"_s;
  if (kind == u"charge") return u"Charge"_s;
  if (kind == u"refund") return u"Refund"_s;
  return kind;
}

// The ids are what the entry body sends as "method"; the second texts are what the picker shows.
const std::vector<Choice> &modes() {
  static const std::vector<Choice> m{{u"cash"_s, u"Cash"_s}, {u"upi"_s, u"UPI"_s}, {u"card"_s, u"Card"_s}, {u"bank"_s, u"Bank transfer"_s},
                                     {u"cheque"_s, u"Cheque"_s}};
  return m;
}

// An account row that opens the statement when tapped or pressed.
class AccountRow : public QWidget {
public:
  AccountRow(std::function<void()> onOpen) : onOpen_(std::move(onOpen)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void mouseReleaseEvent(QMouseEvent *) override { onOpen_(); }
  // Other keys go to the base class, so Tab and the like keep working.
  void keyPressEvent(QKeyEvent *e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
      onOpen_();
    else
      QWidget::keyPressEvent(e);
  }

private:
  std::function<void()> onOpen_;
};

// The scrolling page, as wide as `width` at most: `box` at the top, where the screen draws.
QWidget *pageAround(QVBoxLayout *box, int width) {
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->addLayout(box);
  col->addStretch(1);
  return readableScroll(page, width);
}

} // namespace

ImprestScreen::ImprestScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"imprestScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Advance Balances"_s, .actions = {refreshButton()}}, this));
  box_ = new QVBoxLayout;
  setContent(pageAround(box_, 960));
}

QCoro::Task<Json> ImprestScreen::fetch() {
  ApiClient &base = fxClient(this);
  ApiClient &c = freshRead() ? base.fresh() : base;
  auto call = fxTry(c.get(u"/api/payments/imprest"_s), u"Could not load the accounts"_s);
  const FxOutcome out = co_await std::move(call);
  if (!out.ok()) throw ApiError(0, out.error);
  // This endpoint answers with a list, so the object check of fxTryObject does not fit and the
  // shape is tested here.
  if (!out.reply->is_array()) throw std::runtime_error("Could not load the accounts");
  co_return *out.reply;
}

// The rows are kept so that drawRows can run again without a request, as it does when the student
// finder opens or closes.
void ImprestScreen::present(const Json &data) {
  rows_ = fxList(data);
  drawRows();
}

// finding_ decides between the student finder and the button that opens it; the account list below
// is the same in both cases.
void ImprestScreen::drawRows() {
  fxClear(box_);
  box_->addWidget(fxLabel(u"Money families leave with the school for small expenses, and what it is spent on."_s, Kv::secondary));
  QPointer<ImprestScreen> self(this);
  if (finding_) {
    box_->addWidget(new fees::FeeStudentFinder({.onPicked = [self](std::optional<StudentRecord> s) {
                                                  // A pick without a student changes nothing, and the
                                                  // finder stays open.
                                                  if (!self || !s) return;
                                                  // Reset before the redraw, which would otherwise
                                                  // build the finder again.
                                                  self->finding_ = false;
                                                  self->drawRows();
                                                  self->open(s->id);
                                                },
                                                .allowCodeSearch = true}));
  } else {
    auto *find = new QPushButton(kvKeyIcon(u"search"_s, QColor::fromRgba(Kv::brand)), u"Find a student"_s);
    find->setObjectName(u"imprestFind"_s);
    find->setProperty("kind", u"outlined"_s);
    // The redraw clears away the very button whose click is being handled; fxClear deletes it
    // later, so the handler can finish.
    connect(find, &QPushButton::clicked, this, [this] {
      finding_ = true;
      drawRows();
    });
    box_->addWidget(find);
  }
  if (rows_.empty()) {
    box_->addWidget(new Note(u"No accounts yet. Find a student to open one with a deposit."_s, KvIcon::wallet));
    return;
  }
  auto *list = new QWidget;
  auto *col = new QVBoxLayout(list);
  col->setContentsMargins(0, 0, 0, 0);
  bool first = true;
  for (const Json &a : rows_) {
    // A copy for the row's callback, as the rows may be replaced by a reload while the old widget
    // is still there.
    const QString id = fxText(a, "student_id");
    auto *row = new AccountRow([self, id] {
      if (self) self->open(id);
    });
    row->setObjectName(u"imprestAccount"_s);
    const QString name = fxText(a, "name").isEmpty() ? u"—"_s : fxText(a, "name");
    row->setAccessibleName(name);
    auto *line = new QVBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    QStringList parts;
    if (!fxText(a, "admission_no").isEmpty()) parts << fxText(a, "admission_no");
    // Looked up directly, since the test before it has shown that the key holds some text.
    if (!fxText(a, "last_entry").isEmpty()) parts << u"last "_s + fxDay(a["last_entry"]);
    line->addWidget(fxFigureRow({fxLabel(name, Kv::ink, 700), fxLabel(parts.join(u" · "_s), Kv::muted, 400, 12.5)},
                                inrExact(fxNum(a.value("balance", Json()))), !first));
    first = false;
    col->addWidget(row);
  }
  box_->addWidget(fxCard(list, u"Accounts"_s));
}

// The id is taken by value, so it lasts through the wait even when the row that gave it is gone.
QCoro::Task<void> ImprestScreen::open(QString studentId) {
  QPointer<ImprestScreen> self(this);
  co_await fxPushAndWait(this, new ImprestStatementPage(studentId));
  // The visit may have changed the balance or opened a new account. The pointer is null if this
  // screen went away in the meantime.
  if (self) reload();
}

// ---- one student's statement ----------------------------------------------------------------

Json imprestEntryBody(const QString &kind, const QString &amount, const QString &method, const QString &reference,
                      const QString &description) {
  // Builds what add posts. The amount must have passed canSave first, because an unreadable one
  // becomes 0 here.
  Json b = Json::object();
  b["kind"] = ss(kind);
  const double a = fxRead(amount).value_or(0);
  const auto whole = wholeNumber(a);
  // A whole amount goes out as an integer and others as a decimal: "500" and "500.00" send 500,
  // while "12.5" sends 12.5. The comparison makes sure that no fraction is lost on the way.
  b["amount"] = whole && double(*whole) == a ? Json(*whole) : Json(a);
  // A charge is spent from money already held, so it carries no payment method.
  if (kind != u"charge") b["method"] = ss(method);
  if (!reference.trimmed().isEmpty()) b["reference"] = ss(reference.trimmed());
  // The description belongs to charges. Text left in the "For" field after switching to another
  // kind is not sent.
  if (kind == u"charge" && !description.trimmed().isEmpty()) b["description"] = ss(description.trimmed());
  return b;
}

// Makes the three text fields once, so typed text, limits and connections survive the redraws; the
// rest of the form is built anew by draw.
ImprestStatementPage::ImprestStatementPage(QString studentId, QWidget *parent) : LoadingScreen(parent), studentId_(std::move(studentId)) {
  setObjectName(u"imprestStatementPage"_s);
  auto *barHolder = new QWidget;
  barBox_ = new QVBoxLayout(barHolder);
  barBox_->setContentsMargins(0, 0, 0, 0);
  bar_ = new KvAppBar({.title = u"Imprest account"_s}, this);
  barBox_->addWidget(bar_);
  setHeader(barHolder);
  const auto make = [this](const QString &name, const QString &label, int max) {
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    e->setAccessibleName(label);
    // A maximum of 0 means no length limit, as for the amount.
    if (max > 0) limitLength(e, max);
    e->hide();
    connect(e, &QLineEdit::textChanged, this, [this, e] {
      // The button and the problem label are rebuilt by each draw, so they are looked up by name
      // at every change. A stored pointer would outlive its widget.
      if (auto *b = findChild<QPushButton *>(u"imprestSave"_s)) b->setEnabled(canSave());
      if (e->objectName() == u"imprestAmount") fxShowAmountProblem(findChild<QLabel *>(u"imprestAmountProblem"_s), e->text());
    });
    return e;
  };
  amount_ = make(u"imprestAmount"_s, u"Amount (₹)"_s, 0);
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  reference_ = make(u"imprestReference"_s, u"Reference"_s, 120);
  for_ = make(u"imprestFor"_s, u"For"_s, 300);
  for_->setPlaceholderText(u"e.g. Science museum trip"_s);
  box_ = new QVBoxLayout;
  setContent(pageAround(box_, 720));
}

QString ImprestStatementPage::path() const { return u"/api/payments/imprest/"_s + encodeComponent(studentId_); }

QCoro::Task<Json> ImprestStatementPage::fetch() {
  auto call = fxTryObject(fxClient(this).get(path()), u"Could not load the statement"_s);
  const FxOutcome out = co_await std::move(call);
  if (!out.ok()) throw ApiError(0, out.error);
  co_return *out.reply;
}

void ImprestStatementPage::present(const Json &data) {
  statement_ = data;
  const QString name = fxText(statement_, "name");
  // Without a name in the reply the title stays as it was.
  if (!name.isEmpty() && bar_->titleLabel()) bar_->titleLabel()->setText(name);
  draw();
}

// Redraws because the kind decides which fields show: "For" for a charge, the mode picker for a
// deposit or refund.
void ImprestStatementPage::setKind(const QString &kind) {
  kind_ = kind;
  draw();
}

void ImprestStatementPage::setMode(const QString &mode) {
  // An empty pick falls back to cash, so the body of a deposit or refund does not go out with an
  // empty method.
  mode_ = mode.isEmpty() ? u"cash"_s : mode;
  draw();
}

// True when no save is running and the text is a number above zero that the amount rule accepts.
// An empty field, a word or "0" keeps the button off. add asks again, so the button's state is not
// the sole guard.
bool ImprestStatementPage::canSave() const {
  const auto a = fxRead(amount_->text());
  return !saving_ && a && *a > 0 && !fxAmountProblemText(amount_->text());
}

// Rebuilds the page from statement_, kind_, mode_ and saving_. It can run at any time after
// loading, as it reads typed text from the fields and leaves it in place.
void ImprestStatementPage::draw() {
  // The fields come back to the page before the clearing, because fxClear deletes the old form
  // with everything inside it. Moving a field also hides it, so those in use are shown again
  // further down.
  for (QLineEdit *e : {amount_, reference_, for_}) {
    e->setParent(this);
    e->hide();
  }
  fxClear(box_);
  box_->addWidget(new KpiRow({new KpiTile(u"Balance"_s, fxInr(statement_.value("balance", Json()))),
                              new KpiTile(u"Admission no."_s, fxText(statement_, "admission_no").isEmpty() ? u"—"_s : fxText(statement_, "admission_no"))}));
  auto *form = new QWidget;
  auto *fcol = new QVBoxLayout(form);
  fcol->setContentsMargins(0, 0, 0, 0);
  auto *kinds = new QHBoxLayout;
  // A button group is exclusive by default, so one kind is checked at a time.
  auto *group = new QButtonGroup(form);
  for (const char *k : {"deposit", "charge", "refund"}) {
    const QString kind = QString::fromLatin1(k);
    auto *b = new QPushButton(kindLabel(kind));
    b->setObjectName(u"imprestKind_"_s + kind);
    b->setCheckable(true);
    b->setChecked(kind == kind_);
    b->setProperty("kind", u"chip"_s);
    fxShrinkable(b);
    group->addButton(b);
    connect(b, &QPushButton::clicked, this, [this, kind] { setKind(kind); });
    kinds->addWidget(b);
  }
  fcol->addLayout(kinds);
  fcol->addWidget(new FieldLabel(u"Amount (₹)"_s, amount_));
  QLabel *tooLarge = fxAmountProblem(u"imprestAmountProblem"_s);
  fcol->addWidget(tooLarge);
  // The label is new and the text has not changed, so no signal would fill it; this brings back
  // the message for what is already typed. It is in the form by now, since a label shown without a
  // parent would open as its own window.
  fxShowAmountProblem(tooLarge, amount_->text());
  if (kind_ == u"charge") {
    fcol->addWidget(new FieldLabel(u"For"_s, for_));
    for_->show();
  } else {
    // The picker keeps this callback, so it holds a guarded pointer and not the page itself.
    QPointer<ImprestStatementPage> self(this);
    auto *mode = new KvPicker({.label = u"Mode"_s, .value = mode_, .choices = modes(), .onChanged = [self](QString id) {
                                 if (self) self->setMode(id);
                               }});
    mode->setObjectName(u"imprestMode"_s);
    mode->combo()->setAccessibleName(u"Mode"_s);
    fxNarrow(mode);
    fcol->addWidget(mode);
  }
  fcol->addWidget(new FieldLabel(u"Reference"_s, reference_));
  amount_->show();
  reference_->show();
  // While saving_ is set the button says so, and canSave keeps it disabled.
  auto *save = new QPushButton(saving_ ? u"Saving…"_s : u"Save"_s);
  save->setObjectName(u"imprestSave"_s);
  save->setEnabled(canSave());
  fxFilled(save);
  connect(save, &QPushButton::clicked, this, [this] { add(); });
  fcol->addWidget(save);
  box_->addWidget(fxCard(form, u"New entry"_s));
  auto entries = fxList(statement_.value("entries", Json()));
  auto *list = new QWidget;
  auto *lcol = new QVBoxLayout(list);
  lcol->setContentsMargins(0, 0, 0, 0);
  if (entries.empty()) lcol->addWidget(new Note(u"No entries yet."_s));
  bool first = true;
  // newest first
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const Json &e = *it;
    const bool cancelled = fxText(e, "status") == u"cancelled";
    QString head = kindLabel(fxText(e, "kind"));
    if (!fxText(e, "description").isEmpty()) head += u" · "_s + fxText(e, "description");
    QStringList detail;
    // Empty parts are skipped, so the dots stand between real texts. The method is raised to
    // capitals: "upi" reads "UPI".
    for (const QString &p : {fxText(e, "receipt_no"), fxText(e, "method").toUpper(), fxText(e, "reference")})
      if (!p.isEmpty()) detail << p;
    if (cancelled) detail << u"cancelled: "_s + fxText(e, "cancelled_reason");
    QList<QLabel *> lines{fxLabel(head, cancelled ? Kv::muted : Kv::ink, 700), fxLabel(fxDay(e.value("entry_date", Json())), Kv::muted, 400, 12.5)};
    if (!detail.isEmpty()) lines << fxLabel(detail.join(u" · "_s), Kv::muted, 400, 12.5);
    auto *row = new QWidget;
    auto *rcol = new QVBoxLayout(row);
    rcol->setContentsMargins(0, 0, 0, 0);
    if (!first) rcol->addWidget(fxRule());
    first = false;
    auto *line = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    for (QLabel *l : lines) left->addWidget(l);
    line->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    // A deposit adds to the account and gets a plus; charges and refunds get a minus.
    const bool deposit = fxText(e, "kind") == u"deposit";
    auto *amount = fxLabel((deposit ? u"+"_s : u"−"_s) + fxInr(e.value("amount", Json())),
                           cancelled ? Kv::muted : deposit ? fxColours(FxTone::ok).text : Kv::ink, 800);
    amount->setObjectName(u"imprestEntryAmount"_s);
    amount->setWordWrap(false);
    amount->setAlignment(Qt::AlignRight);
    // A cancelled entry stays in the list, struck through and muted. It shows no balance and has
    // no button to cancel it again.
    if (cancelled) {
      QFont f = amount->font();
      f.setStrikeOut(true);
      amount->setFont(f);
    }
    right->addWidget(amount);
    if (!cancelled) {
      auto *bal = fxLabel(u"Bal "_s + fxInr(e.value("balance", Json())), Kv::muted, 400, 12);
      bal->setAlignment(Qt::AlignRight);
      right->addWidget(bal);
      auto *cancel = new QPushButton(u"Cancel"_s);
      cancel->setObjectName(u"imprestCancel"_s);
      cancel->setProperty("kind", u"text"_s);
      cancel->setStyleSheet(u"color: %1;"_s.arg(kvCss(fxColours(FxTone::danger).text)));
      // The visible label is the same in each row, so the spoken name adds which entry it belongs
      // to.
      cancel->setAccessibleName(u"Cancel "_s + head);
      // The entry is captured as a copy, because `entries` is gone when draw returns.
      connect(cancel, &QPushButton::clicked, this, [this, e] { this->cancel(e); });
      right->addWidget(cancel, 0, Qt::AlignRight);
    }
    line->addLayout(right);
    rcol->addLayout(line);
    lcol->addWidget(row);
  }
  box_->addWidget(fxCard(list, u"Entries"_s));
}

QCoro::Task<void> ImprestStatementPage::add() {
  if (!canSave()) co_return;
  // Set before the redraw and the request, so a second click finds canSave false and sends
  // nothing.
  saving_ = true;
  draw();
  // Taken before the wait, so typing or a change of kind during the request does not alter what is
  // sent.
  const Json body = imprestEntryBody(kind_, amount_->text(), mode_, reference_->text(), for_->text());
  QPointer<ImprestStatementPage> self(this);
  auto call = fxTryObject(once(this, fxClient(this)).post(path(), body), u"Could not save"_s);
  const FxOutcome out = co_await std::move(call);
  // The page may have been closed during the request; no member may be touched after that.
  if (!self) co_return;
  saving_ = false;
  if (!out.ok()) {
    showSnack(this, out.error);
    // The redraw turns the button back to "Save". The fields keep their text, so the entry can be
    // sent again.
    draw();
    co_return;
  }
  const Json &r = *out.reply;
  // Cleared on success alone, and before present draws the form for the next entry.
  for (QLineEdit *e : {amount_, reference_, for_}) e->clear();
  const QString balance = fxInr(r.value("balance", Json()));
  // A reply with a receipt number is announced as a deposit with that number; others get the
  // balance only.
  showSnack(this, fxText(r, "receipt_no").isEmpty() ? QString(u"Saved. Balance "_s + balance)
                                                    : QString(u"Deposit received, receipt "_s + fxText(r, "receipt_no") + u". Balance "_s + balance));
  present(r);
}

// Asks for a reason and then posts the cancellation. The entry is a copy held by the coroutine, so
// redraws while the dialog is open do not affect it.
QCoro::Task<void> ImprestStatementPage::cancel(Json entry) {
  QPointer<ImprestStatementPage> self(this);
  FxReasonArgs args;
  args.minLength = 3;
  const QString message = kindLabel(fxText(entry, "kind")) + u" of "_s + fxInr(entry.value("amount", Json())) + u" on "_s +
                          fxDay(entry.value("entry_date", Json()));
  auto asking = fxAskReason(this, u"Cancel entry"_s, message, u"Why it is cancelled"_s, u"Cancel this entry?"_s, args);
  const auto answer = co_await std::move(asking);
  // No answer means that the dialog was dismissed, and then nothing is sent.
  if (!self || !answer) co_return;
  Json body = Json::object();
  body["reason"] = ss(answer->reason);
  const QString path = u"/api/payments/imprest/entries/"_s + encodeComponent(fxText(entry, "id")) + u"/cancel"_s;
  auto call = fxTryObject(once(this, fxClient(this)).post(path, body), u"Could not cancel"_s);
  const FxOutcome out = co_await std::move(call);
  if (!self) co_return;
  // On failure the statement on screen is left as it was.
  if (!out.ok()) {
    showSnack(this, out.error);
    co_return;
  }
  present(*out.reply);
  showSnack(this, u"Entry cancelled"_s);
}

} // namespace kavrel::fees_extra
