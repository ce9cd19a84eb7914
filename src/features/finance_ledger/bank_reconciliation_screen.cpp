/*
 * Lets the user choose a bank account and a statement date, loads that account's reconciliation
 * and marks its entries cleared or not cleared. The choice (account_, date_) is kept apart from
 * query_, which only showStatement() sets, so changing a picker does not alter which statement is
 * loaded. State changes end in draw(), which builds the choice card and the loaded part anew. A
 * tick or a closed sheet leads to clear(), which patches the server, reloads and redraws, with
 * saving_ holding the ids under way. The screen may be destroyed during an await, so the
 * coroutines test a QPointer before touching it again.
 */
#include "features/finance_ledger/bank_reconciliation_screen.h"

#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/values/clock.h"
#include "features/common/bottom_sheet.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/tap_frame.h"
#include "features/common/once_writes.h"
#include "features/common/length_limit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::finance_ledger {

namespace {

const QDate kFirstDay(2000, 1, 1);
const QDate kLastDay(2100, 1, 1);

// Only the first ten characters count, so a timestamp such as 2024-03-05T09:30 is read as the day
// 2024-03-05.
std::optional<QDate> dayOf(const QString &text) { return parseIsoDate(text.left(10)); }

QString orDash(const QString &t) { return t.isEmpty() ? u"—"_s : t; }

QLabel *wrapped(const QString &text, Argb colour, int weight, double size) {
  auto *l = ledgerLabel(text, colour, weight, size);
  l->setWordWrap(true);
  return l;
}

} // namespace

std::vector<Json> bankAccounts(const std::vector<Json> &accounts) {
  std::vector<Json> out;
  // Both flags are compared as Json values: an account without is_cash_bank is left out, while one
  // without "active" counts as active, because null is not equal to false.
  for (const Json &a : accounts)
    if (a.is_object() && a.value("is_cash_bank", Json()) == true && a.value("active", Json()) != false) out.push_back(a);
  return out;
}

std::optional<QString> defaultBankAccount(const std::vector<Json> &accounts) {
  if (accounts.empty()) return std::nullopt;
  // The name is lowered first, so "Petty CASH" is passed over too. From "Cash in hand" and "City
  // Bank" the id of "City Bank" is returned.
  for (const Json &a : accounts)
    if (!s(a, "name").toLower().contains(u"cash"_s)) return s(a, "id");
  return s(accounts.front(), "id");
}

// A missing key and a null both mean not cleared. contains() has to come first, because reading an
// absent key with [] on a const object is not allowed.
bool isCleared(const Json &line) { return line.is_object() && line.contains("cleared_on") && !line["cleared_on"].is_null(); }

std::vector<Json> shownLines(const Json &reply, bool pendingOnly) {
  const std::vector<Json> all = rows(reply, "lines");
  if (!pendingOnly) return all;
  // The dates are compared as text, which puts yyyy-mm-dd in calendar order. With as_of
  // 2024-03-31, a line cleared on 2024-04-02 is still pending, and one cleared on 2024-03-31 is
  // left out.
  const QString asOf = s(reply, "as_of");
  std::vector<Json> out;
  // a line cleared after the statement date had not cleared on it
  for (const Json &l : all)
    if (!isCleared(l) || s(l, "cleared_on") > asOf) out.push_back(l);
  return out;
}

// A null cleared_on is what unticking a line sends.
Json clearBody(const std::optional<QString> &on, const std::optional<QString> &ref) {
  Json body = Json::object();
  body["cleared_on"] = on ? Json(ss(*on)) : Json();
  body["bank_ref"] = ref ? Json(ss(*ref)) : Json();
  return body;
}

DatePickArgs tickPicker(const Json &line, const QString &statementDate) {
  const QDate first = dayOf(s(line, "entry_date")).value_or(kFirstDay);
  QDate initial = dayOf(statementDate).value_or(Clock::today());
  // The start day may not lie before the entry: for an entry of 2024-04-03 and a statement of
  // 2024-03-31 the picker opens on 2024-04-03. An unreadable statement date falls back to today,
  // an unreadable entry date to kFirstDay.
  if (initial < first) initial = first;
  return dateArgs(initial, first, kLastDay, u"Cleared on"_s);
}

// ---- the screen ---------------------------------------------------------------------------

BankReconciliationScreen::BankReconciliationScreen(QWidget *parent) : LedgerLoad(parent) {
  setObjectName(u"bankReconciliationScreen"_s);
  date_ = todayIso();
  setHeader(new KvAppBar({.title = u"Bank Reconciliation"_s, .actions = {refreshButton()}}, this));
  intro_ = wrapped(u"Tick bank entries off against the statement to find what has not cleared yet."_s, Kv::muted, 400, 12.5);
  // The page has to exist before draw(), which hands it the elements; date_ is set earlier because
  // the choice card shows it.
  page_ = ledgerPage({});
  setContent(page_);
  draw();
}

void BankReconciliationScreen::showEvent(QShowEvent *e) {
  if (!accountsAsked_) {
    // Raised before the load starts, so the accounts are asked for on the first show only, even
    // when that load fails.
    accountsAsked_ = true;
    // The task is not awaited: a QCoro task starts at once and runs on after its handle is
    // dropped.
    loadAccountsQuietly();
  }
  LedgerLoad::showEvent(e);
}

QCoro::Task<void> BankReconciliationScreen::loadAccountsQuietly() {
  QPointer<BankReconciliationScreen> self(this);
  ApiClient *client = nullptr;
  // Getting the client may throw; that ends the load as quietly as a failed read does.
  try {
    client = &ledgerClient(this);
  } catch (...) {
    co_return;
  }
  // a list that does not come leaves the picker empty, without a message
  auto read = tryLoad<std::vector<Json>>([client] { return loadAccounts(*client); }); // named: GCC 12 destroys a temporary in a co_await twice
  auto got = co_await std::move(read);
  if (!self || !got) co_return;
  self->accounts_ = bankAccounts(*got);
  // An account chosen while the list was on its way is kept; the default only fills an empty
  // choice.
  if (!self->account_) self->account_ = defaultBankAccount(self->accounts_);
  self->draw();
}

void BankReconciliationScreen::chooseAccount(std::optional<QString> id) {
  account_ = std::move(id);
  draw();
}

void BankReconciliationScreen::setStatementDate(const QString &date) {
  date_ = date;
  draw();
}

void BankReconciliationScreen::showStatement() {
  // The button is disabled without an account, but this method is public and can be called
  // directly.
  if (!account_) return;
  // A copy of the choice: later changes of account or date reach the server only when this runs
  // again.
  query_ = std::make_pair(*account_, date_);
  // The loaded part is on the page only once query_ is set, so this draw adds it before the reload
  // begins.
  draw();
  reload();
}

void BankReconciliationScreen::setPendingOnly(bool on) {
  pendingOnly_ = on;
  draw();
}

std::optional<QCoro::Task<Json>> BankReconciliationScreen::fetchLedger() {
  // Nothing is fetched until a statement has been asked for.
  if (!query_) return std::nullopt;
  // Encoding keeps an id that contains "/" or "?" within one segment of the path.
  const QString path = u"/api/erp/ledger/accounts/"_s + encodeComponent(query_->first) + u"/reconciliation"_s;
  return api().get(withQuery(path, {{u"as_of"_s, Json(ss(query_->second))}}));
}

void BankReconciliationScreen::draw() {
  // intro_ is the one widget used again on each draw; the choice card is always a new one, so its
  // state must come from the fields.
  QList<QWidget *> elements{intro_, choiceCard()};
  if (query_) elements << loaded([this](const Json &r) { return body(r); });
  page_->setElements(elements);
}

QWidget *BankReconciliationScreen::choiceCard() {
  QPointer<BankReconciliationScreen> self(this);
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  std::vector<Choice> choices;
  for (const Json &a : accounts_) choices.push_back({s(a, "id"), s(a, "code") + u" · "_s + s(a, "name")});
  auto *picker = new KvPicker({.label = u"Bank account"_s,
                               .value = account_,
                               .choices = choices,
                               .onChanged = [self](QString id) {
                                 // An empty id from the picker is stored as no choice, which
                                 // disables the Show button at the next draw.
                                 if (self) self->account_ = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
                                 // The redraw is queued because it puts a new picker in the place
                                 // of the one whose callback is still running.
                                 if (self) QMetaObject::invokeMethod(self, [self] { if (self) self->draw(); }, Qt::QueuedConnection);
                               },
                               .hint = u"Choose…"_s,
                               .emptyHint = u"No cash or bank account yet"_s,
                               .enabled = !accounts_.empty()});
  picker->setObjectName(u"bankAccountPicker"_s);
  // a long account name is cut in a narrow window rather than widening the page
  picker->combo()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  picker->combo()->setMinimumContentsLength(8);
  col->addWidget(picker);
  auto *date = dateButton({.label = u"Statement date"_s, .value = date_, .onChanged = [self](std::optional<QString> v) {
                                 // A callback without a date is ignored, so date_ keeps its last
                                 // value.
                                 if (self && v) {
                                   self->date_ = *v;
                                   QMetaObject::invokeMethod(self, [self] { if (self) self->draw(); }, Qt::QueuedConnection);
                                 }
                               }});
  date->setObjectName(u"statementDate"_s);
  col->addWidget(date);
  auto *show = new QPushButton(u"Show"_s);
  show->setObjectName(u"reconciliationShow"_s);
  show->setProperty("kind", u"filled"_s);
  show->setEnabled(account_.has_value());
  connect(show, &QPushButton::clicked, this, [this] { showStatement(); });
  col->addWidget(show);
  return new KvCard(inner);
}

QWidget *BankReconciliationScreen::body(const Json &reply) {
  auto *box = new QWidget;
  box->setObjectName(u"reconciliationBody"_s);
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  // The four figures are taken from the reply as they are. They are not summed from the lines, so
  // the pending filter does not change them.
  const std::pair<const char *, QString> figures[] = {{"book_balance", u"Balance in the books"_s},
                                                     {"uncleared_in", u"Deposits not yet in the bank"_s},
                                                     {"uncleared_out", u"Payments not yet out of the bank"_s},
                                                     {"bank_balance", u"Balance the bank should show"_s}};
  QList<QWidget *> tiles;
  for (const auto &[key, label] : figures) {
    auto *tile = new KpiTile(label, money(n(reply, key)));
    tile->setObjectName(u"reconFigure"_s);
    tiles << tile;
  }
  col->addWidget(new KpiRow(tiles));

  // A missing account, or one that is not an object, becomes an empty object, so the heading can
  // still be built without a name.
  const Json account = reply.is_object() && reply.contains("account") && reply["account"].is_object() ? reply["account"] : Json::object();
  auto *heading = wrapped(s(account, "name") + u" · as on "_s + fmtDay(reply.value("as_of", Json())), Kv::ink, 700, 15);
  heading->setObjectName(u"reconciliationHeading"_s);
  col->addWidget(heading);

  auto *toggle = new QWidget;
  auto *toggleRow = new QHBoxLayout(toggle);
  toggleRow->setContentsMargins(0, 0, 0, 0);
  toggleRow->setSpacing(8);
  auto *group = new QButtonGroup(toggle);
  const std::pair<QString, bool> parts[] = {{u"Not yet cleared"_s, true}, {u"All entries"_s, false}};
  for (const auto &[label, pending] : parts) {
    auto *b = new QPushButton(label);
    b->setObjectName(pending ? u"showPending"_s : u"showAll"_s);
    b->setProperty("kind", u"chip"_s);
    b->setCheckable(true);
    b->setChecked(pendingOnly_ == pending);
    group->addButton(b);
    const bool value = pending;
    connect(b, &QPushButton::clicked, this, [this, value] {
      // Queued because setPendingOnly() rebuilds this button while its click is still being
      // handled. The screen is the context object, so Qt drops the call if the screen is destroyed
      // first.
      QMetaObject::invokeMethod(this, [this, value] { setPendingOnly(value); }, Qt::QueuedConnection);
    });
    toggleRow->addWidget(b);
  }
  toggleRow->addStretch(1);
  col->addWidget(toggle);

  const std::vector<Json> lines = shownLines(reply, pendingOnly_);
  if (lines.empty())
    col->addWidget(new Note(pendingOnly_ ? u"Everything has cleared."_s : u"No entries yet."_s, KvIcon::checkCircle));
  for (const Json &l : lines) col->addWidget(lineCard(l));
  return box;
}

QWidget *BankReconciliationScreen::lineCard(const Json &line) {
  const QString id = s(line, "id");
  const bool cleared = isCleared(line);
  const bool saving = saving_.contains(id);
  QPointer<BankReconciliationScreen> self(this);
  // The handlers hold their own copy of the line, as the reply it came from may be replaced by a
  // reload. A tap does nothing while the line is being saved.
  auto *card = new TapFrame([self, line, id] {
    if (self && !self->saving_.contains(id)) self->details(line);
  });
  card->setObjectName(u"reconLine"_s);
  card->setProperty("lineId", id);
  card->setEnabled(!saving);
  card->setAccessibleName(u"Entry "_s + s(line, "entry_no") + u", "_s + orDash(s(line, "narration")));
  card->setStyleSheet(u"#reconLine { background: %1; border: 1px solid %2; border-radius: 14px; }"_s.arg(
      kvCss(cleared ? Kv::okFill : Kv::white), kvCss(Kv::rim)));
  card->setAttribute(Qt::WA_StyledBackground, true);
  auto *row = new QHBoxLayout(card);
  row->setContentsMargins(12, 10, 14, 10);
  row->setSpacing(10);
  if (saving) {
    auto *ring = new QProgressBar;
    ring->setObjectName(u"lineSaving"_s);
    // An empty range makes Qt show a busy indicator instead of a percentage.
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedSize(20, 4);
    ring->setAccessibleName(u"Saving"_s);
    row->addWidget(ring, 0, Qt::AlignTop);
  } else {
    auto *box = new QCheckBox;
    box->setObjectName(u"lineCleared"_s);
    box->setChecked(cleared);
    box->setAccessibleName(u"Cleared, entry "_s + s(line, "entry_no"));
    // Qt has already flipped the box when clicked arrives, so tick() decides by the line's stored
    // state and not by the box.
    connect(box, &QCheckBox::clicked, this, [self, line] {
      if (self) self->tick(line);
    });
    row->addWidget(box, 0, Qt::AlignTop);
  }
  auto *mid = new QVBoxLayout;
  mid->setSpacing(2);
  mid->addWidget(wrapped(fmtDay(line.value("entry_date", Json())) + u" · No. "_s + s(line, "entry_no"), Kv::muted, 400, 12));
  mid->addWidget(wrapped(orDash(s(line, "narration")), Kv::ink, 700, 14));
  QString kind = voucherTypeLabel(s(line, "voucher_type"));
  if (!s(line, "reference").isEmpty()) kind += u" · "_s + s(line, "reference");
  mid->addWidget(wrapped(kind, Kv::muted, 400, 12));
  if (cleared) {
    QString note = u"Cleared "_s + fmtDay(line.value("cleared_on", Json()));
    if (!s(line, "bank_ref").isEmpty()) note += u" · ref "_s + s(line, "bank_ref");
    auto *c = wrapped(note, Kv::okText, 600, 12);
    c->setObjectName(u"clearedNote"_s);
    mid->addWidget(c);
  }
  row->addLayout(mid, 1);
  auto *right = new QVBoxLayout;
  right->setSpacing(2);
  // For a bank account a debit in the books is money in. A debit of 500 gives a "+" amount and
  // "Deposit"; a credit of 200 with no debit gives a "-" amount and "Withdrawal".
  const double debit = n(line, "debit");
  const double credit = n(line, "credit");
  if (debit != 0) right->addWidget(ledgerLabel(u"+"_s + money(debit), Kv::okText, 700, 14), 0, Qt::AlignRight);
  if (credit != 0) right->addWidget(ledgerLabel(u"-"_s + money(credit), Kv::danger, 700, 14), 0, Qt::AlignRight);
  right->addWidget(ledgerLabel(debit != 0 ? u"Deposit"_s : u"Withdrawal"_s, Kv::muted, 400, 11.5), 0, Qt::AlignRight);
  right->addStretch(1);
  row->addLayout(right);
  return card;
}

// The line is taken by value because the coroutine outlives the call that started it. Unticking
// asks nothing and removes the date and the reference together.
QCoro::Task<void> BankReconciliationScreen::tick(Json line) {
  if (isCleared(line)) {
    co_await clear(line, std::nullopt, std::nullopt);
    co_return;
  }
  QPointer<BankReconciliationScreen> self(this);
  // The date of the statement on show is used, since date_ may have been changed after it was
  // loaded.
  const QString statement = query_ ? query_->second : date_;
  auto picked = co_await pickDate(this, tickPicker(line, statement));
  if (!self) co_return;
  if (!picked) {
    self->draw(); // the box goes back to unticked
    co_return;
  }
  // The reference already on the line is sent back with the new date; clearBody() writes null for
  // an absent one.
  const QString ref = s(line, "bank_ref");
  std::optional<QString> bankRef;
  if (!ref.isEmpty()) bankRef = ref;
  co_await self->clear(line, isoDate(*picked), bankRef);
}

QCoro::Task<void> BankReconciliationScreen::details(Json line) {
  QPointer<BankReconciliationScreen> self(this);
  // named: g++ 12 destroys a capturing lambda made inside an awaited call twice
  std::function<QWidget *(BottomSheet *)> build = [line](BottomSheet *) -> QWidget * { return new ClearSheet(line); };
  auto closed = co_await showSheet(this, std::move(build));
  // A dismissed sheet carries no map, so nothing is written.
  if (!self || !closed || !closed->canConvert<QVariantMap>()) co_return;
  const QVariantMap pair = closed->toMap();
  // An invalid value under "on" means the entry is to be marked not cleared. A map with no date
  // and the reference "A12" therefore sends null for both.
  std::optional<QString> on;
  std::optional<QString> ref;
  if (pair.value(u"on"_s).isValid()) on = pair.value(u"on"_s).toString();
  // without a date the reference goes too
  if (on && pair.value(u"ref"_s).isValid()) ref = pair.value(u"ref"_s).toString();
  co_await self->clear(line, on, ref);
}

QCoro::Task<void> BankReconciliationScreen::clear(Json line, std::optional<QString> on, std::optional<QString> ref) {
  const QString id = s(line, "id");
  // One write at a time for each line: a second call for an id still in saving_ ends here.
  if (saving_.contains(id)) co_return;
  QPointer<BankReconciliationScreen> self(this);
  saving_.insert(id);
  // Shows the busy bar in place of the tick box before the request is awaited.
  draw();
  // The outcome is carried past the try block in locals, so that self is tested before either
  // branch touches the screen.
  std::optional<QString> problem;
  bool saved = false;
  try {
    ApiClient &client = once(this, ledgerClient(this));
    auto call = client.patch(u"/api/erp/ledger/lines/"_s + encodeComponent(id) + u"/clear"_s, clearBody(on, ref));
    co_await std::move(call);
    saved = true;
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (...) {
    problem = u"Could not save"_s;
  }
  if (!self) co_return;
  if (saved) {
    // The id stays in saving_ until the reload has ended, so the line cannot be changed again from
    // its old state.
    co_await self->reload();
    if (!self) co_return;
  } else if (problem) {
    say(self, *problem);
  }
  // Reached after success and failure alike, otherwise the line would stay locked. After a failure
  // the redraw also sets the box back to the line's stored state.
  self->saving_.remove(id);
  self->draw();
}

// ---- the sheet ----------------------------------------------------------------------------

ClearSheet::ClearSheet(Json line, QWidget *parent) : QWidget(parent), line_(std::move(line)) {
  setObjectName(u"clearSheet"_s);
  // on_ stays empty for an entry that has not cleared, so the sheet opens with "Mark not cleared"
  // on its button until a date is set.
  if (isCleared(line_)) on_ = s(line_, "cleared_on");
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(18, 14, 18, 18);
  col->setSpacing(12);
  col->addWidget(new SheetHead(u"Entry "_s + s(line_, "entry_no"),
                               fmtDay(line_.value("entry_date", Json())) + u" · "_s + s(line_, "narration")));
  dateBox_ = new QVBoxLayout;
  dateBox_->setContentsMargins(0, 0, 0, 0);
  col->addLayout(dateBox_);
  ref_ = new QLineEdit(s(line_, "bank_ref"));
  ref_->setObjectName(u"statementReference"_s);
  limitLength(ref_, 80);
  col->addWidget(new FieldLabel(u"Statement reference"_s, ref_));
  save_ = new QPushButton;
  save_->setObjectName(u"clearSave"_s);
  save_->setProperty("kind", u"filled"_s);
  connect(save_, &QPushButton::clicked, this, [this] { closeSheet(this, result()); });
  col->addWidget(save_);
  // Comes last because redraw() uses dateBox_, ref_ and save_.
  redraw();
}

void ClearSheet::setOn(std::optional<QString> on) {
  // An empty text counts as no date, so on_ holds either a date text or nothing.
  if (on && on->isEmpty()) on.reset();
  on_ = std::move(on);
  redraw();
}

QVariantMap ClearSheet::result() const {
  QVariantMap out;
  out.insert(u"on"_s, on_ ? QVariant(*on_) : QVariant());
  // A reference of blanks only counts as none. Text typed before the date was removed is still
  // returned here; details() drops it.
  const QString ref = ref_->text().trimmed();
  out.insert(u"ref"_s, ref.isEmpty() ? QVariant() : QVariant(ref));
  return out;
}

void ClearSheet::redraw() {
  while (QLayoutItem *item = dateBox_->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      // The old button may be the one whose callback led here, so it is deleted later, and hidden
      // now so that it does not show beside its successor.
      w->hide();
      w->deleteLater();
    }
    // takeAt() gives up the layout item, which does not own its widget, so the two are freed
    // separately.
    delete item;
  }
  QPointer<ClearSheet> self(this);
  auto *date = dateButton({.label = u"Cleared on"_s,
                               .value = on_,
                               .onChanged = [self](std::optional<QString> v) {
                                 // setOn() replaces this button, so it runs after the callback has
                                 // returned.
                                 if (self) QMetaObject::invokeMethod(self, [self, v] { if (self) self->setOn(v); }, Qt::QueuedConnection);
                               },
                               .first = dayOf(s(line_, "entry_date")),
                               .clearable = true});
  date->setObjectName(u"clearedOn"_s);
  dateBox_->addWidget(date);
  // A reference can only be entered with a date. Disabling the field keeps its text, which is
  // there again once a date is set.
  ref_->setEnabled(on_.has_value());
  ref_->setPlaceholderText(on_ ? u"Optional"_s : u"Set the date first"_s);
  save_->setText(on_ ? u"Save"_s : u"Mark not cleared"_s);
}

} // namespace kavrel::finance_ledger
