/*
 * Shows and edits one budget amount per income or expense head for a chosen session, beside
 * actuals worked out from the ledger entries. fetch() leaves what it read in the shared fetched_
 * and present() copies it into the screen; redraw() then builds the rows, fill() puts the stored
 * amounts in the fields and updateFacts() works out actuals, bars and verdicts. Fields, labels and
 * bars are looked up by the same budget key, so redraw() has to come before the other two. save()
 * sends what entered() reads from the fields and keeps the answer as the stored budgets.
 */
#include "features/fees/finance_budget_screen.h"

#include "core/finance/budgets.h"
#include "core/net/api_client.h"
#include "core/finance/finance_book.h"
#include "core/finance/money_text.h"
#include "core/finance/money_values.h"
#include "core/values/bounded_number.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/fees/fee_adjust_common.h"
#include "features/fees/fee_widgets.h"

#include <QComboBox>
#include <QFuture>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro6/qcoro/qcorofuture.h>

namespace kavrel::fees {

namespace {

// The name is trimmed before it goes into the key, so "Rent" and " Rent " of one type are the same
// budget.
QString keyOf(const Json &head) { return finance::budgetKey(finance::headType(head), plainOf(head, "name").trimmed()); }

// A missing field and text that is no number both count as 0, which entered() leaves out.
double typedBudget(const QLineEdit *f) { return f ? readNumber(f->text().trimmed()).value_or(0) : 0; }

void tintBar(QProgressBar *bar, Argb tone) {
  bar->setStyleSheet(u"QProgressBar { background: #EEF2F7; border: none; border-radius: 3px; } QProgressBar::chunk { background: "_s +
                     QColor::fromRgba(tone).name() + u"; border-radius: 3px; }"_s);
}

// Zero gives an empty field, and so does NaN, for which neither comparison holds. A whole amount
// loses its decimals (1500.0 becomes "1500") while 1500.5 goes through realText(); the 1e15 bound
// keeps the cast to qint64 in range.
QString fieldText(double amount) {
  if (!(amount > 0) && !(amount < 0)) return {};
  if (std::floor(amount) == amount && std::fabs(amount) < 1e15) return QString::number(qint64(amount));
  return realText(amount);
}

} // namespace

// Builds only the fixed frame. The rows of heads need data, so they come with the first present().
FinanceBudgetScreen::FinanceBudgetScreen(QWidget *parent) : LoadingScreen(parent), session_(finance::sessionLabel()) {
  setObjectName(u"financeBudgetScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Budget vs Actual"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  auto *top = new QHBoxLayout;
  sessionPick_ = new QComboBox(page);
  sessionPick_->setObjectName(u"budgetSession"_s);
  sessionPick_->setAccessibleName(u"Session"_s);
  QStringList sessions = finance::budgetSessions();
  // The current session may be absent from the offered ones; it is put first so that findData()
  // below can find it.
  if (!sessions.contains(session_)) sessions.prepend(session_);
  for (const QString &s : sessions) sessionPick_->addItem(s, s);
  sessionPick_->setCurrentIndex(std::max(0, sessionPick_->findData(session_)));
  top->addWidget(new QLabel(u"Session"_s, page));
  top->addWidget(sessionPick_);
  top->addStretch(1);
  col->addLayout(top);
  auto *summary = new QWidget(page);
  auto *grid = new QGridLayout(summary);
  grid->setContentsMargins(0, 0, 0, 0);
  struct Line {
    const char16_t *label;
    Argb tone;
  };
  const Line lines[] = {{u"Total Budget (Income)", Kv::okText}, {u"Total Budget (Expense)", Kv::danger},
                        {u"Actual Income", Kv::okText},         {u"Actual Expense", Kv::danger}};
  int at = 0;
  for (const Line &l : lines) {
    const QString label = QString::fromUtf16(l.label);
    grid->addWidget(plainLine(label, summary), at, 0);
    auto *figure = plainLine({}, summary, 13, 700, l.tone);
    figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figure->setAccessibleName(label);
    grid->addWidget(figure, at++, 1);
    // The visible label is also the key that redrawSummary() looks up. A label changed in one
    // place only leaves its figure blank, with no error.
    summaryFigures_.insert(label, figure);
  }
  auto *band = new QWidget(summary);
  band->setObjectName(u"balanceBand"_s);
  band->setStyleSheet(u"QWidget#balanceBand { background: #FFFBEB; border-radius: 8px; }"_s);
  auto *bandRow = new QHBoxLayout(band);
  bandRow->setContentsMargins(10, 6, 10, 6);
  bandRow->addWidget(plainLine(u"Balance"_s, band, 13, 700));
  auto *balance = plainLine({}, band, 13, 700, Kv::warnText);
  balance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  balance->setAccessibleName(u"Balance"_s);
  bandRow->addWidget(balance, 1);
  summaryFigures_.insert(u"Balance"_s, balance);
  grid->addWidget(band, at++, 0, 1, 2);
  auto *foot = greyLine(u"Budgets are yours to set per head for the session; actuals are the finance ledger's income and expense vouchers."_s,
                        summary);
  foot->setWordWrap(true);
  grid->addWidget(foot, at, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  summaryCard_ = new KvCard(summary, u"Budget Summary ("_s + session_ + u")"_s);
  summaryCard_->setObjectName(u"budgetSummary"_s);
  col->addWidget(summaryCard_);
  auto *holder = new QWidget(page);
  rows_ = new QVBoxLayout(holder);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(8);
  col->addWidget(holder);
  problem_ = problemLine(page, u"budgetProblem"_s);
  col->addWidget(problem_);
  saveButton_ = filledButton({}, u"saveBudgets"_s, page);
  col->addWidget(saveButton_, 0, Qt::AlignLeft);
  col->addStretch(1);
  setContent(readableScroll(page, 900));
  saveButton_->setText(u"Save budgets for "_s + session_);
  saveButton_->setEnabled(false);
  // activated() comes from a user's pick and not from setCurrentIndex(), so chooseSession() can
  // set the index itself without being called again.
  connect(sessionPick_, &QComboBox::activated, this, [this] { chooseSession(sessionPick_->currentData().toString()); });
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
}

QString FinanceBudgetScreen::failureText(const QString &message) const {
  return message.isEmpty() ? u"Could not load the heads and budgets."_s : message;
}

QCoro::Task<Json> FinanceBudgetScreen::fetch() {
  ApiClient *base = clientOf(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  ApiClient &c = freshRead() ? base->fresh() : *base;
  // The coroutine keeps its own share of the result holder. After the first wait it touches only
  // this and its locals, not the screen, which may be gone by then.
  auto out = fetched_;
  // All three reads are called before the first co_await, so they can overlap instead of each
  // waiting for the one before.
  auto headsRead = finance::moduleRows(c, u"fin-head"_s);
  auto bookRead = finance::FinanceBook::load(c);
  auto storedRead = finance::loadFinanceBudgets(c);
  std::vector<Json> rows = co_await std::move(headsRead);
  finance::FinanceBook book = co_await std::move(bookRead);
  Json stored = co_await std::move(storedRead);
  std::vector<Json> heads;
  for (const Json &r : rows) {
    // A row without an object under "data" becomes an empty object, so it still counts as a head
    // and the lookups that follow have an object to work on.
    const Json d = r.is_object() && r.contains("data") && r.at("data").is_object() ? r.at("data") : Json::object();
    heads.push_back(d);
  }
  // expense heads before income heads, each by name in plain character order
  std::stable_sort(heads.begin(), heads.end(), [](const Json &a, const Json &b) {
    // Type and name are compared as one joined string, and "Expense" sorts before "Income". The
    // stable sort keeps heads that compare equal in the order they were read.
    return finance::headType(a) + plainOf(a, "name") < finance::headType(b) + plainOf(b, "name");
  });
  out->heads = std::move(heads);
  out->entries = std::move(book.entries);
  out->stored = std::move(stored);
  // This is only a sign that the read is done: the data travels in fetched_, and present() ignores
  // its argument.
  co_return Json{{"read", true}};
}

void FinanceBudgetScreen::present(const Json &) {
  heads_ = fetched_->heads;
  entries_ = fetched_->entries;
  stored_ = fetched_->stored;
  redraw();
  fill();
}

// Nothing is read again here. The heads, entries and stored budgets in memory cover the change;
// only the date range and the set of amounts picked from stored_ differ.
void FinanceBudgetScreen::chooseSession(const QString &session) {
  session_ = session;
  sessionPick_->setCurrentIndex(std::max(0, sessionPick_->findData(session)));
  saveButton_->setText(u"Save budgets for "_s + session_);
  summaryCard_->titleLabel()->setText(u"Budget Summary ("_s + session_ + u")"_s);
  redraw();
  fill();
}

Json FinanceBudgetScreen::entered() const {
  // in the heads' order, then fields of heads gone since, by key: the stored order stays stable
  QStringList keys;
  for (const Json &head : heads_)
    if (const QString k = keyOf(head); !keys.contains(k)) keys << k;
  // QHash hands out its keys in no fixed order, so without the sort this part of the result could
  // differ from run to run.
  QStringList rest = fields_.keys();
  rest.sort();
  for (const QString &k : rest)
    if (!keys.contains(k)) keys << k;
  Json out = Json::object();
  for (const QString &key : keys) {
    const double v = typedBudget(fields_.value(key));
    // Written as a negation so that NaN is dropped along with zero. A cleared field is therefore
    // absent from what save() sends, rather than sent as 0.
    if (!(v > 0)) continue;
    // Whole amounts go out as integers: 2500.0 becomes 2500, while 2500.75 stays a real number.
    if (std::floor(v) == v && v < 1e15) out[ss(key)] = qint64(v);
    else out[ss(key)] = v;
  }
  return out;
}

// Overwrites the field of each head with its stored amount, so text typed but not saved is dropped
// on a session change or a new load, and the screen counts as unchanged afterwards.
void FinanceBudgetScreen::fill() {
  const Json amounts = finance::budgetsForSession(stored_, session_);
  filling_ = true;
  for (const Json &head : heads_) {
    const QString key = keyOf(head);
    // A head without a stored amount gets 0, which fieldText() shows as an empty field.
    const double amount = amounts.contains(ss(key)) ? numberOf(amounts[ss(key)]) : 0;
    QLineEdit *f = fields_.value(key);
    if (!f) continue;
    f->setText(fieldText(amount));
  }
  filling_ = false;
  unsaved_ = false;
  saveButton_->setEnabled(false);
  showProblem(problem_, std::nullopt);
  redrawSummary();
  // setText() does not emit textEdited, so the fields' own handler has not run and the facts need
  // this call.
  updateFacts();
}

void FinanceBudgetScreen::updateFacts() {
  const auto [first, last] = finance::sessionRangeOf(session_);
  const finance::ProfitAndLoss actuals = finance::profitAndLossByHead(entries_, first, last);
  for (const Json &head : heads_) {
    const QString key = keyOf(head);
    QLabel *facts = facts_.value(key);
    QLineEdit *f = fields_.value(key);
    if (!facts || !f) continue;
    const QString type = finance::headType(head);
    const QString name = plainOf(head, "name").trimmed();
    // Actuals are matched to a head by its trimmed name within its type, the same two parts that
    // make up the budget key.
    const double actual = type == u"Expense" ? actuals.expense.of(name) : actuals.income.of(name);
    const double budget = typedBudget(f);
    QStringList parts;
    if (const QString code = plainOf(head, "code"); !code.isEmpty()) parts << code;
    if (head.is_object() && head.value("enabled", Json()) == Json(false)) parts << u"Inactive"_s;
    parts << u"Actual "_s + finance::inrRound(actual);
    facts->setText(parts.join(u" · "_s));
    // A head without a budget is not marked as over, whatever was spent. With a budget of 10000,
    // an actual of 12500 is over and exactly 10000 is not. Income above its budget is not marked
    // either.
    const bool over = type == u"Expense" && actual > budget && budget > 0;
    if (QProgressBar *bar = bars_.value(key)) {
      // The bar counts in thousandths: 2500 against a budget of 10000 gives 250, and 12500 is
      // clamped to the full 1000. Without a budget it stays at 0, which also avoids a division by
      // zero.
      bar->setValue(budget > 0 ? int(std::round(std::clamp(actual / budget, 0.0, 1.0) * 1000)) : 0);
      tintBar(bar, over ? Kv::danger : type == u"Expense" ? Kv::warnText : Kv::okText);
    }
    // Verdict labels share facts_ with the lines of actuals; the "verdict:" prefix keeps the two
    // apart.
    if (QLabel *verdict = facts_.value(u"verdict:"_s + key)) {
      verdict->setText(finance::budgetVerdict(type, budget, actual));
      setTextColor(verdict, over ? Kv::danger : Kv::secondary);
    }
  }
  redrawSummary();
}

void FinanceBudgetScreen::redraw() {
  // takeAt() takes the item out of the layout but leaves its widget alive under the holder, so
  // widget and item each have to be deleted below.
  while (QLayoutItem *item = rows_->takeAt(0)) {
    if (item->widget()) {
      // the fields outlive their rows, so a head that comes back finds its last text
      for (QLineEdit *f : fields_)
        if (item->widget()->isAncestorOf(f)) {
          // A row deletes its children with it. A field left inside would be destroyed while
          // fields_ still pointed to it, so it moves to the screen before the row is released.
          f->hide();
          f->setParent(this);
        }
      item->widget()->deleteLater();
    }
    delete item;
  }
  QWidget *holder = rows_->parentWidget();
  // These point to labels and bars inside the rows just given up, so they are emptied before a
  // lookup can reach one of them.
  facts_.clear();
  bars_.clear();
  if (heads_.empty()) {
    rows_->addWidget(new Note(u"No income or expense heads yet. Add them on Income & Expense Heads first."_s, KvIcon::document, holder));
    saveButton_->setVisible(false);
    return;
  }
  saveButton_->setVisible(true);
  QSet<QString> drawn;
  // Income is drawn first although heads_ holds expense heads first; entered() still follows the
  // order of heads_. A head of neither type would get no row.
  for (const QString &group : {u"Income"_s, u"Expense"_s}) {
    bool headed = false;
    for (const Json &head : heads_) {
      const QString type = finance::headType(head);
      if (type != group) continue;
      if (!headed) {
        headed = true;
        rows_->addWidget(heading(type == u"Expense" ? u"Expense Heads"_s : u"Income Heads"_s, holder, 15));
      }
      const QString name = plainOf(head, "name").trimmed();
      const QString key = keyOf(head);
      QLineEdit *f = fields_.value(key);
      // A field is made and connected once per key, then reused by later redraws. Connecting a
      // reused field again would run the handler several times for one keystroke.
      if (!f) {
        f = new QLineEdit;
        f->setObjectName(u"budget:"_s + key);
        f->setAccessibleName(u"Budget (₹) for "_s + name);
        f->setFixedWidth(130);
        // Only digits and dots can be typed, so a minus sign cannot be entered.
        f->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), f));
        connect(f, &QLineEdit::textEdited, this, [this] {
          if (!filling_) unsaved_ = true;
          // The first edit turns the button on, but not while a save is running; save() sets it
          // again when it ends.
          saveButton_->setEnabled(unsaved_ && !saving_);
          updateFacts();
        });
        fields_.insert(key, f);
      }
      // two heads of one type and name share one budget, so one row
      if (drawn.contains(key)) continue;
      drawn.insert(key);
      auto *row = new QWidget(holder);
      auto *grid = new QGridLayout(row);
      grid->setContentsMargins(0, 0, 0, 0);
      auto *title = plainLine(name.isEmpty() ? u"(unnamed head)"_s : name, row, 14, 600);
      title->setWordWrap(true);
      grid->addWidget(title, 0, 0);
      auto *facts = greyLine({}, row);
      facts->setObjectName(u"actual:"_s + key);
      facts->setWordWrap(true);
      facts_.insert(key, facts);
      grid->addWidget(facts, 1, 0);
      auto *fieldBox = new QVBoxLayout;
      auto *caption = greyLine(u"Budget (₹)"_s, row);
      caption->setBuddy(f);
      fieldBox->addWidget(caption);
      f->setParent(row);
      fieldBox->addWidget(f);
      grid->addLayout(fieldBox, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignTop);
      auto *bar = new QProgressBar(row);
      bar->setObjectName(u"bar:"_s + key);
      bar->setRange(0, 1000);
      bar->setTextVisible(false);
      bar->setFixedHeight(6);
      bar->setAccessibleName(u"Actual against budget for "_s + name);
      bars_.insert(key, bar);
      grid->addWidget(bar, 2, 0, 1, 2);
      auto *verdict = greyLine({}, row);
      verdict->setObjectName(u"verdict:"_s + key);
      verdict->setWordWrap(true);
      facts_.insert(u"verdict:"_s + key, verdict);
      grid->addWidget(verdict, 3, 0, 1, 2);
      grid->setColumnStretch(0, 1);
      rows_->addWidget(new KvCard(row, {}, {12, 10, 12, 10}, holder));
      // The field was hidden when its old row was taken down, and a change of parent hides a
      // widget too. It would stay invisible in the new row without this.
      f->show();
    }
  }
}

void FinanceBudgetScreen::redrawSummary() {
  const auto [first, last] = finance::sessionRangeOf(session_);
  // the summary follows the fields as typed, saved or not
  const finance::BudgetSummary s = finance::budgetSummary(heads_, entered(), finance::profitAndLossByHead(entries_, first, last));
  // The summary's figures are in paise and have to be turned into rupees before they are
  // formatted.
  const auto put = [this](const QString &label, qint64 paise) {
    if (QLabel *l = summaryFigures_.value(label)) l->setText(finance::inrRound(rupeesOf(paise)));
  };
  put(u"Total Budget (Income)"_s, s.incomeBudget);
  put(u"Total Budget (Expense)"_s, s.expenseBudget);
  put(u"Actual Income"_s, s.incomeActual);
  put(u"Actual Expense"_s, s.expenseActual);
  put(u"Balance"_s, s.balance());
}

QCoro::Task<void> FinanceBudgetScreen::save() {
  // A second call while one save is under way ends here, so two requests from this screen do not
  // overlap.
  if (saving_) co_return;
  // a budget past the bound of money is told, not saved as typed
  for (QLineEdit *f : std::as_const(fields_))
    if (const auto typed = f ? readNumber(f->text().trimmed()) : std::nullopt; typed && !isMoneyAmount(*typed)) {
      showProblem(problem_, amountTooLarge(u"A budget"_s));
      co_return;
    }
  const Json amounts = entered();
  showProblem(problem_, std::nullopt);
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  saving_ = true;
  saveButton_->setEnabled(false);
  saveButton_->setText(u"Saving…"_s);
  // The screen can be closed while the request is out. This pointer then turns null, and no member
  // may be touched after the wait until it has been tested.
  QPointer<FinanceBudgetScreen> self(this);
  // The user can pick another session during the wait, which changes session_. The copy makes the
  // closing message name the session that was sent, while the button goes back to the one now
  // shown.
  const QString session = session_;
  // The outcome is only noted in the handlers and acted on after the check that the screen still
  // exists.
  std::optional<QString> failure;
  Json saved;
  try {
    saved = co_await finance::saveFinanceBudgets(*base, session, amounts);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = u"Could not save the budgets."_s;
  }
  if (!self) co_return;
  saving_ = false;
  saveButton_->setText(u"Save budgets for "_s + session_);
  saveButton_->setEnabled(unsaved_);
  if (failure) {
    showSnack(this, *failure); // everything typed stays, so the save can be repeated
    co_return;
  }
  // Later session changes fill from stored_, so the answer has to replace it or they would bring
  // back the amounts from before the save.
  stored_ = saved;
  unsaved_ = false;
  saveButton_->setEnabled(false);
  redraw();
  // redraw() has just made new, empty labels and bars. updateFacts() fills them and leaves the
  // text of the fields alone, which fill() would overwrite.
  updateFacts();
  showSnack(this, u"Budgets for "_s + session + u" saved ✓"_s);
}

namespace {
// Pushed outside the coroutine: g++ 12 mishandles lambdas inside coroutines.
std::optional<QFuture<void>> pushBudgets(QWidget *context) {
  AppScope *scope = AppScope::of(context);
  // Without a navigator no page is made, and the empty result lets openFinanceBudgets() end at
  // once instead of waiting for a page that never closes.
  if (!scope || !scope->navigator) return std::nullopt;
  auto *page = new FinanceBudgetScreen;
  // The promise has to outlive this function, so the handler below holds a share of it until the
  // page is destroyed.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> closed = promise->future();
  QObject::connect(page, &QObject::destroyed, [promise] { promise->finish(); });
  scope->navigator->push(page);
  return closed;
}
} // namespace

// Finishes only when the pushed page has been destroyed, so a caller that awaits it resumes after
// the budgets are closed. The API and the rows it is given are not used: the page reads its heads
// through its own client.
QCoro::Task<void> openFinanceBudgets(QWidget *context, KavrelApi &, Json) {
  std::optional<QFuture<void>> closed = pushBudgets(context);
  if (!closed) co_return;
  co_await qCoro(*closed).waitForFinished();
}

} // namespace kavrel::fees
