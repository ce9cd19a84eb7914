#include "features/fees/finance_budget_screen.h"

#include "core/finance/budgets.h"
#include "core/net/api_client.h"
#include "core/finance/finance_book.h"
#include "core/finance/money_text.h"
#include "core/finance/money_values.h"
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
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro6/qcoro/qcorofuture.h>

namespace kavrel::fees {

namespace {

QString keyOf(const Json &head) { return finance::budgetKey(finance::headType(head), plainOf(head, "name").trimmed()); }

QString fieldText(double amount) {
  if (!(amount > 0) && !(amount < 0)) return {};
  if (std::floor(amount) == amount && std::fabs(amount) < 1e15) return QString::number(qint64(amount));
  return realText(amount);
}

} // namespace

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
  if (!sessions.contains(session_)) sessions.prepend(session_);
  for (const QString &s : sessions) sessionPick_->addItem(s, s);
  sessionPick_->setCurrentIndex(std::max(0, sessionPick_->findData(session_)));
  top->addWidget(new QLabel(u"Session"_s, page));
  top->addWidget(sessionPick_);
  top->addStretch(1);
  col->addLayout(top);
  summary_ = plainLine({}, page);
  summary_->setObjectName(u"budgetSummary"_s);
  col->addWidget(new KvCard(summary_, u"This session"_s));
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
  auto out = fetched_;
  auto headsRead = finance::moduleRows(c, u"fin-head"_s);
  auto bookRead = finance::FinanceBook::load(c);
  auto storedRead = finance::loadFinanceBudgets(c);
  std::vector<Json> rows = co_await std::move(headsRead);
  finance::FinanceBook book = co_await std::move(bookRead);
  Json stored = co_await std::move(storedRead);
  std::vector<Json> heads;
  for (const Json &r : rows) {
    const Json d = r.is_object() && r.contains("data") && r.at("data").is_object() ? r.at("data") : Json::object();
    heads.push_back(d);
  }
  // expense heads before income heads, each by name in plain character order
  std::stable_sort(heads.begin(), heads.end(), [](const Json &a, const Json &b) {
    return finance::headType(a) + plainOf(a, "name") < finance::headType(b) + plainOf(b, "name");
  });
  out->heads = std::move(heads);
  out->entries = std::move(book.entries);
  out->stored = std::move(stored);
  co_return Json{{"read", true}};
}

void FinanceBudgetScreen::present(const Json &) {
  heads_ = fetched_->heads;
  entries_ = fetched_->entries;
  stored_ = fetched_->stored;
  redraw();
  fill();
}

void FinanceBudgetScreen::chooseSession(const QString &session) {
  session_ = session;
  sessionPick_->setCurrentIndex(std::max(0, sessionPick_->findData(session)));
  saveButton_->setText(u"Save budgets for "_s + session_);
  redraw();
  fill();
}

void FinanceBudgetScreen::fill() {
  const Json amounts = finance::budgetsForSession(stored_, session_);
  filling_ = true;
  for (const Json &head : heads_) {
    const QString key = keyOf(head);
    const double amount = amounts.contains(ss(key)) ? numberOf(amounts[ss(key)]) : 0;
    QLineEdit *f = fields_.value(key);
    if (!f) continue;
    f->setText(fieldText(amount));
  }
  filling_ = false;
  unsaved_ = false;
  showProblem(problem_, std::nullopt);
  redrawSummary();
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
    const double actual = type == u"Expense" ? actuals.expense.of(name) : actuals.income.of(name);
    const double budget = readNumber(QString(f->text()).remove(u'₹').remove(u',')).value_or(0);
    facts->setText((type == u"Expense" ? u"Spent "_s : u"Received "_s) + inrExact(actual) + u" · "_s +
                   finance::budgetVerdict(type, budget, actual));
  }
}

void FinanceBudgetScreen::redraw() {
  while (QLayoutItem *item = rows_->takeAt(0)) {
    if (item->widget()) {
      // the fields outlive their rows, so a head that comes back finds its last text
      for (QLineEdit *f : fields_)
        if (item->widget()->isAncestorOf(f)) {
          f->hide();
          f->setParent(this);
        }
      item->widget()->deleteLater();
    }
    delete item;
  }
  QWidget *holder = rows_->parentWidget();
  facts_.clear();
  if (heads_.empty()) {
    rows_->addWidget(new Note(u"No income or expense heads yet. Add them under Income & Expense Heads to set budgets."_s,
                              KvIcon::wallet, holder));
    saveButton_->setVisible(false);
    return;
  }
  saveButton_->setVisible(true);
  QString group;
  QSet<QString> drawn;
  for (const Json &head : heads_) {
    const QString type = finance::headType(head);
    const QString name = plainOf(head, "name").trimmed();
    const QString key = keyOf(head);
    if (type != group) {
      group = type;
      rows_->addWidget(heading(type == u"Expense" ? u"Expense heads"_s : u"Income heads"_s, holder, 15));
    }
    QLineEdit *f = fields_.value(key);
    if (!f) {
      f = new QLineEdit;
      f->setObjectName(u"budget:"_s + key);
      f->setPlaceholderText(u"No budget"_s);
      f->setAccessibleName(u"Budget for "_s + name);
      f->setMaximumWidth(180);
      connect(f, &QLineEdit::textEdited, this, [this] {
        if (!filling_) unsaved_ = true;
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
    grid->addWidget(title, 0, 0);
    f->setParent(row);
    grid->addWidget(f, 0, 1, Qt::AlignRight);
    auto *facts = greyLine({}, row);
    facts->setObjectName(u"actual:"_s + key);
    facts_.insert(key, facts);
    grid->addWidget(facts, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    rows_->addWidget(new KvCard(row, {}, {12, 10, 12, 10}, holder));
    f->show();
  }
}

void FinanceBudgetScreen::redrawSummary() {
  const Json amounts = finance::budgetsForSession(stored_, session_);
  const auto [first, last] = finance::sessionRangeOf(session_);
  const finance::BudgetSummary s = finance::budgetSummary(heads_, amounts, finance::profitAndLossByHead(entries_, first, last));
  summary_->setText(u"Income: "_s + inrExact(rupeesOf(s.incomeActual)) + u" received of "_s + inrExact(rupeesOf(s.incomeBudget)) +
                    u" budgeted\nExpense: "_s + inrExact(rupeesOf(s.expenseActual)) + u" spent of "_s +
                    inrExact(rupeesOf(s.expenseBudget)) + u" budgeted\nBalance: "_s + inrExact(rupeesOf(s.balance())));
}

QCoro::Task<void> FinanceBudgetScreen::save() {
  if (saving_) co_return;
  Json amounts = Json::object();
  for (const Json &head : heads_) {
    const QString key = keyOf(head);
    QLineEdit *f = fields_.value(key);
    if (!f) continue;
    const QString text = f->text().trimmed();
    if (text.isEmpty()) continue;
    const ParsedAmount parsed = parseAmount(text, u"Budget for "_s + plainOf(head, "name").trimmed());
    if (parsed.error) {
      // a typed 0 clears the budget; anything else that is no amount stops the save
      if (readNumber(QString(text).remove(u'₹').remove(u',')).value_or(-1) == 0) continue;
      showProblem(problem_, *parsed.error);
      f->setFocus();
      co_return;
    }
    amounts[ss(key)] = *parsed.amount;
  }
  showProblem(problem_, std::nullopt);
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  saving_ = true;
  saveButton_->setEnabled(false);
  QPointer<FinanceBudgetScreen> self(this);
  const QString session = session_;
  std::optional<QString> failure;
  Json saved;
  try {
    saved = co_await finance::saveFinanceBudgets(*base, session, amounts);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  saving_ = false;
  saveButton_->setEnabled(true);
  if (failure) {
    showSnack(this, u"Could not save: "_s + *failure);
    co_return;
  }
  stored_ = saved;
  unsaved_ = false;
  redrawSummary();
  redraw();
  updateFacts();
  showSnack(this, u"Budgets saved for "_s + session);
}

namespace {
// Pushed outside the coroutine: g++ 12 mishandles lambdas inside coroutines.
std::optional<QFuture<void>> pushBudgets(QWidget *context) {
  AppScope *scope = AppScope::of(context);
  if (!scope || !scope->navigator) return std::nullopt;
  auto *page = new FinanceBudgetScreen;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> closed = promise->future();
  QObject::connect(page, &QObject::destroyed, [promise] { promise->finish(); });
  scope->navigator->push(page);
  return closed;
}
} // namespace

QCoro::Task<void> openFinanceBudgets(QWidget *context, KavrelApi &, Json) {
  std::optional<QFuture<void>> closed = pushBudgets(context);
  if (!closed) co_return;
  co_await qCoro(*closed).waitForFinished();
}

} // namespace kavrel::fees
