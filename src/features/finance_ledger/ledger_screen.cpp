/*
 * Lets the user choose an account and a period, shows the entries between the opening and closing
 * balances, and exports them as CSV. account_, from_ and to_ hold the choice in progress;
 * showChosen() copies them into shown_, and the request, the period line and the file name read
 * that copy. The base class calls fetchLedger() and draw(), and draw() has an object reply turned
 * into widgets by statement(), which refills model_. The export reads the same model, so it
 * depends on a statement having been drawn.
 */
#include "features/finance_ledger/ledger_screen.h"

#include "core/finance/money_text.h"
#include "core/net/try_load.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/table_export.h"
#include "features/finance_ledger/book_tile_list.h"
#include "features/finance_ledger/books_parts.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::finance_ledger {

namespace {

QWidget *column(const QList<QWidget *> &items, int spacing) { return booksColumn(items, spacing); }

} // namespace

AccountLedgerScreen::AccountLedgerScreen(std::optional<QString> account, QWidget *parent)
    : LedgerLoad(parent), account_(std::move(account)), from_(fyStartIso()), to_(todayIso()),
      model_(new AccountLedgerModel(this)) {
  setObjectName(u"accountLedgerScreen"_s);
  export_ = booksExportAction();
  connect(export_, &QToolButton::clicked, this, [this] { exportFile(); });
  setHeader(new KvAppBar({.title = u"Ledger"_s, .actions = {export_, refreshButton()}}));
  page_ = ledgerPage({}, {});
  setContent(page_);
  // An account given at once loads with the first showing, while the account list is read.
  if (account_ && !account_->isEmpty()) shown_ = Shown{*account_, from_, to_};
  draw();
}

// The account list is read once the screen sits in the window, where the session is found.
void AccountLedgerScreen::showEvent(QShowEvent *e) {
  LedgerLoad::showEvent(e);
  // A screen can be shown many times. The flag is set before the read starts, so a later showing
  // does not begin a second one.
  if (accountsAsked_) return;
  accountsAsked_ = true;
  readAccounts();
}

QCoro::Task<void> AccountLedgerScreen::readAccounts() {
  QPointer<AccountLedgerScreen> self(this);
  ApiClient *client = nullptr;
  try {
    client = &ledgerClient(this);
  } catch (...) {
    co_return;
  }
  auto reading = tryLoad<std::vector<Json>>([client] { return loadAccounts(*client); });
  std::optional<std::vector<Json>> list = co_await std::move(reading);
  // The screen may have been deleted during the wait, so self is tested before any member is
  // touched. Without a list the page stays as it was.
  if (!self || !list) co_return;
  accounts_ = std::move(*list);
  draw();
}

void AccountLedgerScreen::setAccount(const std::optional<QString> &id) {
  account_ = id;
  if (show_) show_->setEnabled(account_.has_value() && !account_->isEmpty());
}

void AccountLedgerScreen::showChosen() {
  if (!account_ || account_->isEmpty()) return;
  shown_ = Shown{*account_, from_, to_};
  reload();
}

std::optional<QCoro::Task<Json>> AccountLedgerScreen::fetchLedger() {
  if (!shown_) return std::nullopt;
  const QString path = withQuery(u"/api/erp/ledger/accounts/"_s + encodeComponent(shown_->account) + u"/ledger"_s,
                                 {{u"from"_s, Json(ss(shown_->from))}, {u"to"_s, Json(ss(shown_->to))}});
  return api().get(path);
}

// Besides building the card, this points dates_ and show_ at the new controls, so setAccount() and
// redrawDates() reach the card on screen and not a replaced one. An empty id from the picker is
// stored as no account, which disables Show.
QWidget *AccountLedgerScreen::pickerCard() {
  auto *picker = new KvPicker({.label = u"Account"_s,
                               .value = account_,
                               .choices = accountChoices(accounts_),
                               .onChanged = [this](QString id) { setAccount(id.isEmpty() ? std::nullopt : std::optional(id)); },
                               .hint = u"Choose an account…"_s});
  picker->setObjectName(u"accountPicker"_s);
  // Each picked date is kept as it comes; the other one stays as it was.
  auto *range = new RedrawnSlot([this]() -> QWidget * {
    return keptDateRange(from_, to_, [this] { redrawDates(); });
  });
  dates_ = range;
  show_ = new QPushButton(u"Show"_s);
  show_->setObjectName(u"showButton"_s);
  show_->setProperty("kind", u"filled"_s);
  show_->setEnabled(account_.has_value() && !account_->isEmpty());
  connect(show_, &QPushButton::clicked, this, [this] { showChosen(); });
  return new KvCard(column({picker, range, show_}, 10));
}

void AccountLedgerScreen::draw() {
  // The picker is made again when the account list changes, so a given account shows as chosen.
  if (!card_ || pickerFor_ != int(accounts_.size())) {
    // The replaced card is not deleted here: it is absent from the list given to setElements(),
    // which deletes what is not kept.
    card_ = wide(pickerCard());
    pickerFor_ = int(accounts_.size());
  }
  export_->setVisible(shown_ && reply() && reply()->is_object());
  QWidget *below = shown_ ? loaded([this](const Json &r) { return wide(statement(r)); })
                          : new Note(u"Choose an account to see its entries and running balance."_s);
  page_->setElements({card_, below});
}

QWidget *AccountLedgerScreen::statement(const Json &reply) {
  // The reset comes first because the heading, the balances, the row test and the tile list below
  // read the model. The model belongs to the screen, so it outlives the widgets built here.
  model_->reset(std::make_shared<const Json>(reply));
  auto *head = ledgerLabel(model_->code() + u" · "_s + model_->name(), Kv::ink, 700, 16);
  head->setObjectName(u"ledgerHeading"_s);
  head->setWordWrap(true);
  auto *period = ledgerLabel(fmtDay(shown_->from) + u" to "_s + fmtDay(shown_->to), Kv::muted, 400, 12.5);
  QList<QWidget *> items{
      column({head, period}, 2),
      new KvCard(new AmountRow({.label = u"Opening balance"_s,
                                .amount = drcr(rupeesOf(model_->opening())),
                                .note = fmtDay(shown_->from),
                                .bold = true}))};
  if (model_->rowCount() == 0) items << new Note(u"No entries in this period."_s);
  else items << new BookTileList(model_);
  items << new KvCard(column(
      {new AmountRow({.label = u"Total debits"_s, .amount = money(rupeesOf(model_->totalDebit()))}),
       new AmountRow({.label = u"Total credits"_s, .amount = money(rupeesOf(model_->totalCredit()))}),
       new AmountRow({.label = u"Closing balance"_s, .amount = drcr(rupeesOf(model_->closing())), .bold = true})},
      6));
  return column(items, 8);
}

QString AccountLedgerScreen::exportName() const {
  if (!shown_) return {};
  // For code 1100 and April 2025 this gives "ledger-1100-2025-04-01-to-2025-04-30.csv". The code
  // comes from the model, so it is that of the statement last drawn.
  return u"ledger-"_s + model_->code() + u"-"_s + shown_->from + u"-to-"_s + shown_->to + u".csv"_s;
}

QCoro::Task<void> AccountLedgerScreen::exportFile() {
  if (!shown_ || !reply() || !reply()->is_object()) co_return;
  auto saving = saveCsv(this, exportName(), AccountLedgerModel::exportHeader(), model_->exportRows());
  co_await std::move(saving);
}

void AccountLedgerScreen::redrawDates() {
  // Queued, because the call comes from the date control that the redraw replaces. dates_ is a
  // QPointer and reads null once its slot is gone, and Qt drops the posted call if the slot is
  // destroyed before it runs.
  if (dates_) QMetaObject::invokeMethod(dates_, &RedrawnSlot::redraw, Qt::QueuedConnection);
}

} // namespace kavrel::finance_ledger
