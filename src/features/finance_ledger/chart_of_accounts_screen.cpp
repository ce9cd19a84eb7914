/*
 * Lists the school's accounts by type and group with their balances, and lets the user open, add,
 * edit, enable or disable one. Free functions do the data work: accountSections groups the
 * accounts, formValuesOf fills the form, and accountBody turns its values back into JSON. The
 * screen draws from the reply held by LedgerLoad, and a successful change reloads it instead of
 * patching the list in place. AccountForm runs in a bottom sheet and closes it with true after
 * saving, which is the screen's cue to reload. toggle, edit and save each hold a QPointer, since
 * their widget may be gone when a wait ends.
 */
#include "features/finance_ledger/chart_of_accounts_screen.h"

#include "core/net/api_error.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/floating_button.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/tap_frame.h"
#include "features/common/once_writes.h"
#include "features/common/length_limit.h"
#include "features/finance_ledger/ledger_screen.h"
#include "features/common/wrap_check.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kavrel::finance_ledger {

namespace {

// An account tile's body: the name, tags and opening beside the balance column; where the
// widest tag would not fit beside that column, the tags and the opening take the whole width
// under the name and the balance.
class AccountTileBody : public QWidget {
public:
  AccountTileBody(QWidget *name, QWidget *tags, QWidget *opening, QWidget *right)
      : tags_(tags), opening_(opening), right_(right), outer_(new QVBoxLayout(this)) {
    outer_->setContentsMargins(12, 12, 12, 12);
    outer_->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QWidget *left = booksColumn({name}, 4);
    // The cast relies on booksColumn giving its widget a QVBoxLayout.
    left_ = static_cast<QVBoxLayout *>(left->layout());
    row->addWidget(left, 1, Qt::AlignTop);
    row->addWidget(right, 0, Qt::AlignTop);
    outer_->addLayout(row);
    // narrow_ starts as false, so resizeEvent would not place the tags by itself on a tile that is
    // wide enough; this first call puts them under the name.
    place(false);
  }

protected:
  void resizeEvent(QResizeEvent *e) override {
    QWidget::resizeEvent(e);
    int widest = 0;
    // Direct children are the tags themselves; widgets nested inside a tag must not be measured.
    for (const QWidget *tag : tags_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      widest = std::max(widest, tag->sizeHint().width());
    const QMargins m = outer_->contentsMargins();
    // What is left beside the balance column; the 6 repeats the row's spacing and must follow it.
    // At a width of 320 with a balance column of 90, 320 - 12 - 12 - 6 - 90 leaves 200, so a tag
    // 210 wide makes the tile narrow.
    const int beside = width() - m.left() - m.right() - 6 - right_->sizeHint().width();
    // Moving widgets triggers a new layout, so it is done just when the answer changes.
    if (const bool narrow = beside < widest; narrow != narrow_) place(narrow);
  }

private:
  void place(bool narrow) {
    narrow_ = narrow;
    // The widgets leave both layouts before being added to one, as a widget must not sit in two.
    // Taking the tags before the opening line keeps that order in either place.
    QBoxLayout *home = narrow ? static_cast<QBoxLayout *>(outer_) : left_;
    for (QWidget *w : {tags_, opening_}) {
      left_->removeWidget(w);
      outer_->removeWidget(w);
      home->addWidget(w);
    }
  }

  QWidget *tags_, *opening_, *right_;
  QVBoxLayout *outer_, *left_;
  bool narrow_ = false;
};

bool isActive(const Json &a) {
  const Json &v = member(a, "active");
  // An account is disabled by an explicit false and nothing else; a missing or null value counts
  // as active. isTrue below is the reverse and needs an explicit true.
  return !(v.is_boolean() && !v.get<bool>());
}
bool isTrue(const Json &v) { return v.is_boolean() && v.get<bool>(); }

// A number's text as the form shows it: whole numbers sent as integers stay whole, reals keep
// their ".0".
QString numberText(const Json &v) {
  if (v.is_number_integer()) return textOf(v);
  // A number sent as text is tried as a decimal integer and then, after "0x", as a hexadecimal
  // one: "0x1F" shows as "31". Other text, such as "12.50", is read as a real number at the end.
  if (v.is_string()) {
    bool ok = false;
    const QString t = qs(v.get<std::string>()).trimmed();
    const qint64 whole = t.toLongLong(&ok, 10);
    if (ok) return QString::number(whole);
    if (t.startsWith(u"0x"_s)) {
      const qint64 hex = t.mid(2).toLongLong(&ok, 16);
      if (ok) return QString::number(hex);
    }
  }
  return realText(n(v));
}

QLabel *grey(const QString &text, double size = 12) {
  QLabel *l = ledgerLabel(text, Kv::muted, 400, size);
  l->setWordWrap(true);
  return l;
}

} // namespace

std::vector<AccountSection> accountSections(const std::vector<Json> &accounts, bool showDisabled) {
  std::vector<AccountSection> out;
  // Sections follow the order of accountTypes(), and a type without visible accounts gets no
  // section.
  for (const AccountType &t : accountTypes()) {
    AccountSection sec{QString::fromLatin1(t.key), t.label, 0, {}};
    for (const Json &a : accounts) {
      if (s(member(a, "acc_type")) != sec.type) continue;
      // Hidden accounts are skipped before the sum, so a section's total matches the rows under
      // it.
      if (!showDisabled && !isActive(a)) continue;
      sec.total += n(member(a, "balance"));
      QString group = s(member(a, "group_name"));
      if (group.isEmpty()) group = u"Other"_s;
      // The search keeps groups in the order in which they first appear. Names must match exactly,
      // and accounts without a group join "Other".
      auto it = std::find_if(sec.groups.begin(), sec.groups.end(), [&](const AccountGroup &g) { return g.name == group; });
      if (it == sec.groups.end()) sec.groups.push_back({group, {a}});
      else it->accounts.push_back(a);
    }
    if (!sec.groups.empty()) out.push_back(std::move(sec));
  }
  return out;
}

QString disabledSwitchText(int count) {
  return u"Show "_s + QString::number(count) + u" disabled account"_s + (count == 1 ? u""_s : u"s"_s);
}

QStringList groupNames(const std::vector<Json> &accounts) {
  QStringList names;
  for (const Json &a : accounts) {
    const QString g = s(member(a, "group_name"));
    // Names that differ just in case stay separate suggestions.
    if (!g.isEmpty() && !names.contains(g)) names << g;
  }
  std::stable_sort(names.begin(), names.end());
  return names;
}

AccountFormValues formValuesOf(const Json &a) {
  // Fields the account lacks keep the defaults of AccountFormValues, which is also how a new
  // account's form is filled.
  AccountFormValues v;
  v.code = s(member(a, "code"));
  v.name = s(member(a, "name"));
  v.group = s(member(a, "group_name"));
  if (const QString t = s(member(a, "acc_type")); !t.isEmpty()) v.type = t;
  v.cash = isTrue(member(a, "is_cash_bank"));
  const Json &debit = member(a, "opening_debit");
  const Json &credit = member(a, "opening_credit");
  // The form has one amount and a side where the account has two fields. A debit of 0 with a
  // credit of 500 becomes "500" on the credit side.
  const Json &opening = n(debit) > 0 ? debit : credit;
  // A zero opening is shown as an empty field, so the placeholder appears instead.
  v.opening = n(opening) == 0 ? QString() : numberText(opening);
  v.side = n(credit) > 0 ? u"credit"_s : u"debit"_s;
  if (const QString d = s(member(a, "opening_date")); !d.isEmpty()) v.asOn = d;
  return v;
}

Json accountBody(const AccountFormValues &v, bool fromFinance) {
  Json body = Json::object();
  body["code"] = ss(v.code.trimmed());
  body["name"] = ss(v.name.trimmed());
  body["acc_type"] = ss(v.type);
  body["group_name"] = ss(v.group.trimmed());
  // The tick box keeps its state while hidden, so a tick left from before a change of type is
  // dropped here.
  body["is_cash_bank"] = v.type == u"asset"_s && v.cash;
  // For an account from Finance the opening fields are left out of the body altogether, not sent
  // as 0.
  if (!fromFinance) {
    const double amount = n(Json(ss(v.opening.trimmed())));
    // Whole amounts go as integers; a number that cannot be read is 0.
    Json opening = Json(0);
    // The limit of 1e15 keeps the cast well within qint64 and in the range where a double holds
    // whole numbers exactly. "1500.00" goes out as 1500 and "12.5" as 12.5.
    if (std::isfinite(amount) && amount != 0)
      opening = amount == std::trunc(amount) && std::fabs(amount) < 1e15 ? Json(qint64(amount)) : Json(amount);
    // The side not chosen is sent as 0, so moving an opening from debit to credit also clears the
    // old side.
    body["opening_debit"] = v.side == u"debit"_s ? opening : Json(0);
    body["opening_credit"] = v.side == u"credit"_s ? opening : Json(0);
    // A cleared date is sent as null.
    body["opening_date"] = v.asOn ? Json(ss(*v.asOn)) : Json();
  }
  return body;
}

std::optional<QString> openingProblem(const QString &text) {
  // Accepts "1500", "1500." and ".5", and refuses ".", "1.2.3" and signs.
  static const QRegularExpression amount(u"^(\\d+(\\.\\d*)?|\\.\\d+)$"_s);
  const QString t = text.trimmed();
  // An empty field is fine and means no opening balance.
  if (t.isEmpty()) return std::nullopt;
  if (!amount.match(t).hasMatch()) return u"Enter the opening balance as an amount, such as 1500.00"_s;
  const qsizetype dot = t.indexOf(u'.');
  // In "12.345" the dot is at index 2 of 6 characters, so 6 - 2 - 1 = 3 decimals and it is
  // refused; "12.34" gives 2 and passes.
  if (dot >= 0 && t.size() - dot - 1 > 2) return u"The opening balance can have at most two decimals"_s;
  return std::nullopt;
}

// ---- the screen

ChartOfAccountsScreen::ChartOfAccountsScreen(QWidget *parent) : LedgerLoad(parent) {
  setObjectName(u"chartOfAccountsScreen"_s);
  setHeader(new KvAppBar({.title = u"Chart of Accounts"_s, .actions = {refreshButton()}}));
  page_ = ledgerPage({}, {});
  setContent(page_);
  add_ = addFloatingButton(this, u"plus"_s, u"New Account"_s, u"newAccount"_s);
  connect(add_, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
  // draw uses page_ and add_, so it comes after both are created.
  draw();
}

std::vector<Json> ChartOfAccountsScreen::accounts() const {
  if (!reply() || !reply()->is_array()) return {};
  std::vector<Json> out;
  // Entries that are not objects are skipped, so the rest of the screen can read members freely.
  for (const Json &a : *reply())
    if (a.is_object()) out.push_back(a);
  return out;
}

std::optional<QCoro::Task<Json>> ChartOfAccountsScreen::fetchLedger() {
  // The client is passed as a parameter instead of being captured: the lambda object is gone once
  // this statement ends, and captures would go with it while the coroutine is still running.
  return [](ApiClient &c) -> QCoro::Task<Json> {
    std::vector<Json> list;
    try {
      list = co_await loadAccounts(c);
    } catch (const ApiError &) {
      // An ApiError keeps its own message; other failures are turned into one with a sentence the
      // user can read.
      throw;
    } catch (...) {
      throw ApiError(0, u"Could not load the chart of accounts."_s);
    }
    // LedgerLoad works with a single Json reply, so the vector is packed into an array, which
    // accounts() unpacks again.
    Json out = Json::array();
    for (Json &a : list) out.push_back(std::move(a));
    co_return out;
  }(api());
}

void ChartOfAccountsScreen::setShowDisabled(bool on) {
  showDisabled_ = on;
  draw();
}

void ChartOfAccountsScreen::draw() {
  // There are three cases: a progress bar while loading with nothing to show, the list, or the
  // error with a retry button. Accounts already loaded stay visible during a reload and after a
  // failed one, because the bar and the error need an empty list.
  const std::vector<Json> list = accounts();
  add_->setEnabled(!ledgerBusy());
  QWidget *body;
  if (ledgerBusy() && list.empty()) {
    auto *spin = new QProgressBar;
    // A range of 0 to 0 makes the bar show activity without a percentage.
    spin->setRange(0, 0);
    spin->setTextVisible(false);
    spin->setMaximumHeight(4);
    body = booksColumn({spin});
  } else if (!loadErrorText() || !list.empty()) {
    body = wide(listPage(list));
  } else {
    auto *retry = new QPushButton(u"Try again"_s);
    retry->setObjectName(u"tryAgain"_s);
    retry->setFlat(true);
    connect(retry, &QPushButton::clicked, this, [this] { reload(); });
    body = booksColumn({new Note(*loadErrorText(), KvIcon::cloudOff), retry}, 8);
    body->setProperty("loadError", true);
  }
  page_->setElements({body});
}

QWidget *ChartOfAccountsScreen::listPage(const std::vector<Json> &list) {
  QList<QWidget *> items{grey(u"Every account in the school's books, with its balance today. Tap one for its ledger."_s)};
  // Counts disabled accounts whether or not they are shown, so the switch stays in place after it
  // is turned on.
  const int disabled = int(std::count_if(list.begin(), list.end(), [](const Json &a) { return !isActive(a); }));
  if (disabled > 0) {
    auto *sw = new QCheckBox(disabledSwitchText(disabled));
    sw->setObjectName(u"showDisabled"_s);
    sw->setChecked(showDisabled_);
    connect(sw, &QCheckBox::toggled, this, [this](bool on) {
      // setShowDisabled rebuilds the page, this check box included, so it is queued until the box
      // has finished its own signal.
      QMetaObject::invokeMethod(this, [this, on] { setShowDisabled(on); }, Qt::QueuedConnection);
    });
    items << sw;
  }
  const std::vector<AccountSection> sections = accountSections(list, showDisabled_);
  for (const AccountSection &sec : sections) {
    auto *head = new QWidget;
    auto *hr = new QHBoxLayout(head);
    hr->setContentsMargins(0, 8, 0, 0);
    QLabel *title = ledgerLabel(sec.label, Kv::ink, 700, 16);
    title->setObjectName(u"sectionTitle"_s);
    hr->addWidget(title, 1);
    hr->addWidget(ledgerLabel(drcr(sec.total), Kv::ink, 700, 14), 0, Qt::AlignRight);
    items << head;
    for (const AccountGroup &g : sec.groups) {
      QLabel *gl = ledgerLabel(g.name.toUpper(), Kv::muted, 600, 11);
      QFont f = gl->font();
      f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
      gl->setFont(f);
      gl->setObjectName(u"groupTitle"_s);
      items << gl;
      for (const Json &a : g.accounts) items << tile(a);
    }
  }
  if (sections.empty()) items << new Note(u"No accounts yet."_s);
  return booksColumn(items, 6);
}

QWidget *ChartOfAccountsScreen::tile(const Json &a) {
  QLabel *name = ledgerLabel(s(member(a, "name")), Kv::ink, 700, 14.5);
  name->setWordWrap(true);
  auto *tags = new QWidget;
  auto *tr = new FlowLayout(tags, 6);
  tr->setContentsMargins(0, 0, 0, 0);
  tr->addWidget(ledgerTag(s(member(a, "code")), LedgerTone::neutral));
  if (isTrue(member(a, "is_cash_bank"))) tr->addWidget(ledgerTag(u"Cash / bank"_s, 0xFF0E7490u, 0xFFCFFAFEu));
  if (isTrue(member(a, "system"))) tr->addWidget(ledgerTag(u"Automatic postings"_s, LedgerTone::neutral));
  if (isTrue(member(a, "from_finance"))) tr->addWidget(ledgerTag(u"From Finance records"_s, 0xFF6D28D9u, 0xFFEDE9FEu));
  // Debit counts as positive and credit as negative, so an opening credit of 500 is passed to drcr
  // as -500.
  const double opening = n(member(a, "opening_debit")) - n(member(a, "opening_credit"));
  QLabel *openingLine = ledgerLabel(u"Opening "_s + drcr(opening), Kv::muted, 400, 12);
  openingLine->setWordWrap(true);
  const QString balanceText = drcr(n(member(a, "balance")));
  QLabel *balance = ledgerLabel(balanceText, Kv::ink, 800, 14);
  balance->setAlignment(Qt::AlignRight);
  // the balance is never squeezed: the name and tags wrap instead
  balance->setMinimumWidth(QFontMetrics(balance->font()).horizontalAdvance(balanceText) + 4);
  QLabel *today = grey(u"today"_s);
  today->setAlignment(Qt::AlignRight);
  auto *menuButton = new QToolButton;
  menuButton->setObjectName(u"accountActions"_s);
  menuButton->setToolTip(u"Actions"_s);
  menuButton->setAccessibleName(u"Actions"_s);
  menuButton->setText(u"⋮"_s);
  menuButton->setAutoRaise(true);
  // The menu opens at once on a press, and the style below removes the arrow Qt would draw beside
  // the dots.
  menuButton->setPopupMode(QToolButton::InstantPopup);
  menuButton->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0; }"_s);
  auto *menu = new QMenu(menuButton);
  menu->addAction(u"Open ledger"_s, this, [this, a] { openLedger(a); });
  menu->addAction(u"Edit"_s, this, [this, a] { edit(a); });
  // An account used by automatic postings gets no entry for switching it off or on.
  if (!isTrue(member(a, "system")))
    menu->addAction(isActive(a) ? u"Disable"_s : u"Enable"_s, this, [this, a] { toggle(a); });
  menuButton->setMenu(menu);
  // the menu sits under the balance, so narrow windows keep room for the name
  QWidget *right = booksColumn({balance, today, menuButton}, 0);
  static_cast<QVBoxLayout *>(right->layout())->setAlignment(menuButton, Qt::AlignRight);
  // The fixed width leaves the spare room to the name; AccountTileBody subtracts this column's
  // size hint when it decides where the tags go.
  right->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto *inner = new AccountTileBody(name, tags, openingLine, right);
  auto *t = new TapFrame(inner, [this, a] { openLedger(a); });
  t->setObjectName(u"accountTile"_s);
  t->setAccessibleName(s(member(a, "name")) + u", "_s + drcr(n(member(a, "balance"))));
  if (!isActive(a)) {
    // The effect fades the whole tile, but its tap and its menu keep working, so a disabled
    // account can be enabled again.
    auto *fade = new QGraphicsOpacityEffect(t);
    fade->setOpacity(0.5);
    t->setGraphicsEffect(fade);
  }
  return t;
}

void ChartOfAccountsScreen::openLedger(const Json &a) {
  AppScope *scope = AppScope::of(this);
  // Without a scope or a navigator a tap does nothing.
  if (scope && scope->navigator) scope->navigator->push(new AccountLedgerScreen(s(member(a, "id"))));
}

QCoro::Task<void> ChartOfAccountsScreen::toggle(Json a) {
  // The account comes by value and the screen through a QPointer, because the tile or the screen
  // may be gone before the reply arrives.
  QPointer<ChartOfAccountsScreen> self(this);
  const bool enable = !isActive(a);
  QString problem;
  try {
    ApiClient &c = once(this, ledgerClient(this));
    auto call = c.patch(u"/api/erp/ledger/accounts/"_s + encodeComponent(s(member(a, "id"))), Json{{"active", enable}});
    co_await std::move(call);
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (...) {
    problem = u"Could not change the account"_s;
  }
  if (!self) co_return;
  if (!problem.isEmpty()) {
    say(self, problem);
    co_return;
  }
  // The new state is read back from the server, so the list, its totals and the count of disabled
  // accounts are rebuilt together.
  self->reload();
}

QCoro::Task<void> ChartOfAccountsScreen::edit(std::optional<Json> account) {
  QPointer<ChartOfAccountsScreen> self(this);
  // Suggestions are taken from the accounts loaded now; the form does not follow later reloads.
  const QStringList groups = groupNames(accounts());
  auto sheet = showSheet(this, [account, groups](BottomSheet *) -> QWidget * { return new AccountForm(account, groups); });
  const std::optional<QVariant> result = co_await std::move(sheet);
  // Dismissing the sheet gives no true result, so nothing is announced or reloaded.
  if (!self || !result || !result->toBool()) co_return;
  say(self, u"Account saved"_s);
  self->reload();
}

// ---- the form

AccountForm::AccountForm(std::optional<Json> account, QStringList groups, QWidget *parent)
    : QWidget(parent), account_(account.value_or(Json::object())) {
  setObjectName(u"accountForm"_s);
  system_ = isTrue(member(account_, "system"));
  fromFinance_ = isTrue(member(account_, "from_finance"));
  const AccountFormValues v = formValuesOf(account_);
  // The date button is rebuilt on each change, so the chosen date lives in asOn_ and not in a
  // widget.
  asOn_ = v.asOn;
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(16, 8, 16, 16);
  col->setSpacing(10);
  // The id separates a new account from an existing one here, and save uses the same test to
  // choose its request.
  col->addWidget(new SheetHead(member(account_, "id").is_null() ? u"New account"_s : u"Edit account"_s));

  code_ = new QLineEdit(v.code);
  code_->setObjectName(u"codeField"_s);
  code_->setPlaceholderText(u"5106"_s);
  limitLength(code_, 20);
  code_->setFixedWidth(110);
  name_ = new QLineEdit(v.name);
  name_->setObjectName(u"nameField"_s);
  name_->setPlaceholderText(u"e.g. Sports Expenses"_s);
  limitLength(name_, 120);
  auto *names = new QWidget;
  auto *nr = new QHBoxLayout(names);
  nr->setContentsMargins(0, 0, 0, 0);
  nr->addWidget(new FieldLabel(u"Code"_s, code_));
  nr->addWidget(new FieldLabel(u"Name"_s, name_), 1);
  col->addWidget(names);

  type_ = new QComboBox;
  type_->setObjectName(u"typeBox"_s);
  auto *typeItems = new QStandardItemModel(type_);
  for (const AccountType &t : accountTypes()) {
    auto *item = new QStandardItem(t.label);
    item->setData(QString::fromLatin1(t.key), Qt::UserRole);
    // Other types are disabled rather than removed, so the list still shows them while the
    // account's own type stays selected.
    if (system_ && QString::fromLatin1(t.key) != v.type) item->setEnabled(false);
    typeItems->appendRow(item);
  }
  type_->setModel(typeItems);
  // findData gives -1 for a type not in the list; the first entry is selected then.
  type_->setCurrentIndex(std::max(0, type_->findData(v.type, Qt::UserRole)));
  col->addWidget(new FieldLabel(u"Type"_s, type_));
  if (system_) col->addWidget(grey(u"Used by automatic postings; the type is fixed."_s));

  group_ = new QLineEdit(v.group);
  group_->setObjectName(u"groupField"_s);
  group_->setPlaceholderText(u"e.g. Running Costs"_s);
  limitLength(group_, 60);
  // The completer just suggests: a new group can be typed freely. It matches anywhere in a name
  // and ignores case, so "cost" finds "Running Costs".
  auto *completer = new QCompleter(groups, group_);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setFilterMode(Qt::MatchContains);
  group_->setCompleter(completer);
  col->addWidget(new FieldLabel(u"Group"_s, group_));

  cash_ = new WrapCheck(u"This is cash or a bank account (receipts, payments and contras go through it)"_s);
  cash_->setObjectName(u"cashBox"_s);
  cash_->setChecked(v.cash);
  col->addWidget(cash_);

  // The opening, side and date widgets are created in the other branch alone, so values() and
  // redrawAsOn() test their pointers before use.
  if (fromFinance_) {
    QLabel *note = ledgerLabel(
        u"This account comes from Finance records; its opening balance is set in Finance > Create Finance Account."_s,
        0xFF6D28D9u, 400, 13);
    note->setWordWrap(true);
    note->setObjectName(u"financeNote"_s);
    note->setStyleSheet(u"background:#EDE9FE; border-radius:10px; padding:10px;"_s);
    col->addWidget(note);
  } else {
    opening_ = new QLineEdit(v.opening);
    opening_->setObjectName(u"openingField"_s);
    opening_->setPlaceholderText(u"0.00"_s);
    // Limits the characters but not their shape: "1.2.3" can be typed and is refused by
    // openingProblem on saving.
    opening_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), opening_));
    opening_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    side_ = new QComboBox;
    side_->setObjectName(u"sideBox"_s);
    // The second argument is the stored key that values() reads and accountBody compares, so the
    // visible "Dr" can change without affecting what is sent.
    side_->addItem(u"Dr"_s, u"debit"_s);
    side_->addItem(u"Cr"_s, u"credit"_s);
    side_->setCurrentIndex(v.side == u"credit"_s ? 1 : 0);
    side_->setFixedWidth(96);
    auto *line = new QWidget;
    auto *lr = new QHBoxLayout(line);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->addWidget(new FieldLabel(u"Opening balance"_s, opening_), 1);
    lr->addWidget(new FieldLabel(u"Side"_s, side_));
    col->addWidget(line);
    asOnSlot_ = new RedrawnSlot([this]() -> QWidget * {
      return dateButton({.label = u"As on"_s,
                             .value = asOn_,
                             .onChanged =
                                 [this](std::optional<QString> d) {
                                   // Set before the redraw, because the slot's builder reads asOn_
                                   // for the new button.
                                   asOn_ = d;
                                   redrawAsOn();
                                 },
                             .clearable = true});
    });
    col->addWidget(asOnSlot_);
  }
  error_ = new ErrorLine;
  col->addWidget(error_);
  save_ = new QPushButton(u"Save"_s);
  save_->setObjectName(u"saveButton"_s);
  save_->setProperty("kind", u"filled"_s);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  col->addWidget(save_);
  connect(type_, &QComboBox::currentIndexChanged, this, [this] { typeChanged(); });
  // The type was selected before the signal was connected, so the tick box's visibility is set
  // once by hand.
  typeChanged();
}

void AccountForm::typeChanged() { cash_->setVisible(type_->currentData(Qt::UserRole).toString() == u"asset"_s); }

void AccountForm::redrawAsOn() {
  // The call comes from the date button's own callback, and the redraw replaces that button, so it
  // waits until the callback has returned.
  if (asOnSlot_) QMetaObject::invokeMethod(asOnSlot_, &RedrawnSlot::redraw, Qt::QueuedConnection);
}

// Texts are returned as typed; accountBody trims them. Where the opening widgets are missing, the
// defaults stay.
AccountFormValues AccountForm::values() const {
  AccountFormValues v;
  v.code = code_->text();
  v.name = name_->text();
  v.group = group_->text();
  v.type = type_->currentData(Qt::UserRole).toString();
  v.cash = cash_->isChecked();
  if (opening_) v.opening = opening_->text();
  if (side_) v.side = side_->currentData().toString();
  v.asOn = asOn_;
  return v;
}

QCoro::Task<void> AccountForm::save() {
  // A second click while a request is running is ignored.
  if (saving_) co_return;
  const AccountFormValues v = values();
  if (v.code.trimmed().isEmpty() || v.name.trimmed().isEmpty()) {
    error_->setText(u"Code and name are required"_s);
    co_return;
  }
  // A typed opening that is no amount would be booked as 0; it is refused with a sentence.
  if (!fromFinance_)
    if (const std::optional<QString> problem = openingProblem(v.opening)) {
      error_->setText(*problem);
      co_return;
    }
  const Json body = accountBody(v, fromFinance_);
  saving_ = true;
  error_->setText(std::nullopt);
  save_->setText(u"Saving…"_s);
  save_->setEnabled(false);
  QPointer<AccountForm> self(this);
  QString problem;
  try {
    ApiClient &c = once(this, ledgerClient(this));
    const Json &id = member(account_, "id");
    // Without an id the account is created with POST; otherwise the existing one is changed with
    // PATCH.
    if (id.is_null()) {
      auto call = c.post(u"/api/erp/ledger/accounts"_s, body);
      co_await std::move(call);
    } else {
      auto call = c.patch(u"/api/erp/ledger/accounts/"_s + encodeComponent(s(id)), body);
      co_await std::move(call);
    }
  } catch (const ApiError &e) {
    // An empty problem means success further down, so an error without a message needs a sentence
    // of its own.
    problem = e.message.isEmpty() ? u"Could not save the account"_s : e.message;
  } catch (...) {
    problem = u"Could not save the account"_s;
  }
  // The form may have been closed during the request, and the members below must not be touched
  // then.
  if (!self) co_return;
  if (problem.isEmpty()) {
    // The button stays disabled and saving_ stays set, since the form is finished.
    closeSheet(self, true);
    co_return;
  }
  // After a failure the form is usable again with the typed values still in place, so the user can
  // correct them and retry.
  saving_ = false;
  error_->setText(problem);
  save_->setText(u"Save"_s);
  save_->setEnabled(true);
}

} // namespace kavrel::finance_ledger
