// The raise sheet (one bill for one student) and the fee item sheet.
#include "core/values/json.h"
#include "core/api/payments_api.h"
#include "core/finance/money_text.h"
#include "core/session/session.h"
#include "core/values/rupee_text.h"
#include "features/common/date_pick.h"
#include "features/common/app_scope.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/fees/billing_sheets.h"
#include "features/fees/sheet_column.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace kavrel::fees {

namespace {

// Title and close button for the top of a sheet. The widgets belong to host from the start, but
// the returned row still has to be added to a layout by the caller. Closing this way finishes with
// false, where a successful write finishes with true.
QHBoxLayout *titleRow(const QString &title, BottomSheet *sheet, QWidget *host) {
  auto *row = new QHBoxLayout;
  row->addWidget(heading(title, host), 1);
  auto *close = new QToolButton(host);
  close->setObjectName(u"closeSheet"_s);
  close->setIcon(kvIcon(KvIcon::close, Kv::ink));
  close->setToolTip(u"Close"_s);
  close->setAccessibleName(u"Close"_s);
  QObject::connect(close, &QToolButton::clicked, sheet, [sheet] { sheet->finishWith(false); });
  row->addWidget(close);
  return row;
}

// Adds a caption and a date button to the box and returns the button. The caller connects the
// click and later replaces the text with the picked date; the accessible name stays the caption,
// so the field is still announced by its purpose.
QPushButton *dateRow(QVBoxLayout *box, const QString &caption, const QString &name, QWidget *host) {
  auto *row = new QHBoxLayout;
  auto *label = new QLabel(caption, host);
  label->setFont(kvFont(13, 600));
  row->addWidget(label, 1);
  auto *button = new QPushButton(u"Pick a date"_s, host);
  button->setObjectName(name);
  button->setProperty("kind", u"text"_s);
  button->setAccessibleName(caption);
  row->addWidget(button);
  box->addLayout(row);
  return button;
}

// With no date yet, the picker is given a day two weeks ahead: opened on 1 March it starts from 15
// March. That is only a starting point, and the sheet's due date stays unset until the user picks
// one.
QCoro::Task<std::optional<QDate>> pickDue(QWidget *sheet, std::optional<QDate> current) {
  const QDate today = QDate::currentDate();
  co_return co_await pickDate(sheet, dateArgs(current.value_or(today.addDays(14)), today.addDays(-365), today.addDays(730)));
}

// The sheet's one write: its error text, or nothing when it went through.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<Json> call) {
  // Turning the exception into a value lets the callers test that their sheet still exists in one
  // place, before they handle success or failure. Only std::exception is caught here.
  try {
    co_await std::move(call);
  } catch (const std::exception &e) {
    co_return QString::fromUtf8(e.what());
  }
  co_return std::nullopt;
}

} // namespace

RaiseSheet::RaiseSheet(std::vector<Json> feeItems, std::vector<StudentRecord> students, QWidget *parent)
    : BottomSheet(parent), items_(std::move(feeItems)), students_(std::move(students)) {
  setObjectName(u"raiseSheet"_s);
  setAccessibleName(u"Raise a bill"_s);
  QVBoxLayout *box = sheetColumn(this);
  QWidget *host = box->parentWidget();
  box->addLayout(titleRow(u"Raise a bill"_s, this, host));
  search_ = textField(u"raiseSearch"_s, u"Student"_s, u"Type a name"_s, host);
  search_->addAction(kvIcon(KvIcon::search, Kv::muted), QLineEdit::LeadingPosition);
  addLabelled(box, u"Student"_s, search_);
  list_ = new QListWidget(host);
  list_->setObjectName(u"raiseMatches"_s);
  list_->setAccessibleName(u"Matching students"_s);
  list_->setMaximumHeight(150);
  list_->setWordWrap(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->addWidget(list_);
  connect(search_, &QLineEdit::textChanged, this, [this] { redraw(); });
  // Rows and matches() share the same order as long as the search text is the same, so the row
  // number finds the student. The record is copied before redraw() deletes the clicked item.
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
    const auto m = matches();
    const int row = list_->row(item);
    if (row >= 0 && row < int(m.size())) chosen_ = *m[size_t(row)];
    redraw();
  });
  connect(list_, &QListWidget::itemActivated, list_, &QListWidget::itemClicked);
  // Without fee items there is no choice box, so later code tests item_ for null before using it.
  // Index 0 is the one-off entry, which is why "index above 0" means a fee item throughout this
  // sheet.
  if (!items_.empty()) {
    item_ = choiceBox(u"raiseFeeHead"_s, u"Fee head"_s, host);
    item_->addItem(u"One-off — type it below"_s, QString());
    for (const Json &it : items_) {
      // The default covers a missing amount only; a member that is present but null comes back as
      // null and is replaced by 0 in the next statement.
      const Json amount = it.value("amount", Json(0));
      item_->addItem(textOf(it.value("name", Json(""))) + u" · "_s + inrFigure(textOf(amount.is_null() ? Json(0) : amount)),
                     textOf(it.value("id", Json(""))));
    }
    addLabelled(box, u"Fee head"_s, item_);
    // Connected after the items are added, because the first addItem moves the current index from
    // -1 to 0 and would call redraw() before the one-off box, the due button and the submit button
    // exist.
    connect(item_, &QComboBox::currentIndexChanged, this, [this] { redraw(); });
  }
  oneOff_ = new QWidget(host);
  auto *ob = new QVBoxLayout(oneOff_);
  ob->setContentsMargins(0, 0, 0, 0);
  purpose_ = textField(u"raisePurpose"_s, u"What for"_s, QString(), oneOff_);
  addLabelled(ob, u"What for"_s, purpose_);
  amount_ = textField(u"raiseAmount"_s, u"Amount (₹)"_s, QString(), oneOff_);
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  addLabelled(ob, u"Amount (₹)"_s, amount_);
  box->addWidget(oneOff_);
  connect(purpose_, &QLineEdit::textChanged, this, [this] { redraw(); });
  // A message about the old amount no longer applies once the text is edited.
  connect(amount_, &QLineEdit::textChanged, this, [this] {
    showProblem(problem_, std::nullopt);
    redraw();
  });
  dueButton_ = dateRow(box, u"Due"_s, u"raiseDue"_s, host);
  // The wait for the picker can outlast the sheet, so self is tested before due_ is written; a
  // cancelled picker changes nothing.
  connect(dueButton_, &QPushButton::clicked, this, [this]() -> QCoro::Task<void> {
    QPointer<RaiseSheet> self(this);
    const auto picked = co_await pickDue(this, due_);
    if (!self || !picked) co_return;
    due_ = *picked;
    redraw();
  });
  problem_ = problemLine(host, u"raiseProblem"_s);
  box->addWidget(problem_);
  submit_ = filledButton(u"Raise"_s, u"raiseBill"_s, host);
  connect(submit_, &QPushButton::clicked, this, [this] { raise(); });
  box->addWidget(submit_);
  box->addStretch(1);
  // The first call fills the list, and leaves Raise disabled as no student is chosen yet.
  redraw();
}

// The first 8 students whose name contains the search text in any letter case, or simply the first
// 8 when it is blank. The pointers lead into students_ and must not be kept beyond a change to it.
std::vector<const StudentRecord *> RaiseSheet::matches() const {
  const QString q = search_->text().trimmed().toLower();
  std::vector<const StudentRecord *> out;
  for (const StudentRecord &s : students_) {
    if (out.size() >= 8) break;
    if (q.isEmpty() || s.name().toLower().contains(q)) out.push_back(&s);
  }
  return out;
}

// A student is needed in both cases, then either a fee item or both typed fields. The amount only
// has to be non-blank here: "abc" enables the button and is turned down by parseAmount in raise().
bool RaiseSheet::ready() const {
  if (!chosen_) return false;
  if (item_ && item_->currentIndex() > 0) return true;
  return !purpose_->text().trimmed().isEmpty() && !amount_->text().trimmed().isEmpty();
}

// Rebuilds the list and brings the other widgets in line with the sheet's state. The choice is
// kept apart from the list, so a student stays chosen even when a new search no longer lists them.
void RaiseSheet::redraw() {
  list_->clear();
  for (const StudentRecord *s : matches()) {
    const bool picked = chosen_ && chosen_->id == s->id;
    // Passing list_ as the parent appends the item and gives the list ownership, so the next
    // clear() deletes it.
    auto *row = new QListWidgetItem(kvIcon(picked ? KvIcon::checkCircle : KvIcon::person, picked ? Kv::brand : Kv::muted),
                                    s->name(), list_);
    // The tick icon is the only visible sign of the choice, so it is put into words for screen
    // readers: "Asha Rao, chosen".
    row->setData(Qt::AccessibleTextRole, QString(s->name() + (picked ? u", chosen"_s : QString())));
  }
  // Hiding the one-off fields keeps what was typed in them; raise() ignores those texts while a
  // fee item is selected.
  oneOff_->setVisible(!(item_ && item_->currentIndex() > 0));
  dueButton_->setText(due_ ? isoDate(*due_) : u"Pick a date"_s);
  submit_->setEnabled(ready() && !busy_);
}

// Builds the body from one of two sources, sends it once, and closes the sheet only on success.
// The ready() test guarantees that chosen_ has a value before it is read.
QCoro::Task<void> RaiseSheet::raise() {
  if (!ready() || busy_) co_return;
  const bool fromItem = item_ && item_->currentIndex() > 0;
  Json body{{"student_id", ss(chosen_->id)}, {"student_name", ss(chosen_->name())}};
  if (fromItem) {
    // Only the item's id goes out, with no title or amount from this side.
    body["fee_item_id"] = ss(item_->currentData().toString());
  } else {
    // a typed amount that is no number is refused here rather than billed as ₹0
    const ParsedAmount amount = parseAmount(amount_->text(), u"Amount"_s);
    if (amount.error) {
      showProblem(problem_, amount.error);
      co_return;
    }
    body["title"] = ss(purpose_->text().trimmed());
    body["amount"] = amountJson(*amount.amount);
  }
  if (due_) body["due_date"] = ss(isoDate(*due_));
  ApiClient *client = clientOf(this);
  if (!client) co_return;
  // Set before redraw(), which then disables the button. Typing or choosing during the request
  // calls redraw() again, and busy_ keeps the button disabled through all of that.
  busy_ = true;
  submit_->setText(u"Raising…"_s);
  redraw();
  QPointer<RaiseSheet> self(this);
  // The messages appear on the parent, so a pointer to it is taken before the wait and does not
  // depend on the sheet afterwards.
  QPointer<QWidget> opener(parentWidget());
  PaymentsApi api(once_.through(*client));
  auto call = api.issueInvoice(body);
  const std::optional<QString> failure = co_await failureOf(std::move(call));
  if (!self) co_return;
  if (failure) {
    // Cleared before redraw(), or the button would stay disabled and the bill could not be tried
    // again.
    busy_ = false;
    submit_->setText(u"Raise"_s);
    redraw();
    showSnack(opener, u"Could not raise it: "_s + *failure);
    co_return;
  }
  // From here on only the local opener is used and no member, so it does not matter what finishing
  // does to the sheet.
  finishWith(true);
  showSnack(opener, u"Invoice raised."_s);
}

FeeItemSheet::FeeItemSheet(QStringList classNames, QWidget *parent) : BottomSheet(parent) {
  setObjectName(u"feeItemSheet"_s);
  setAccessibleName(u"Add Fee Structure"_s);
  QVBoxLayout *box = sheetColumn(this);
  QWidget *host = box->parentWidget();
  box->addLayout(titleRow(u"Add Fee Structure"_s, this, host));
  name_ = textField(u"feeItemName"_s, u"Fee Type"_s, u"e.g. Tuition Fee"_s, host);
  addLabelled(box, u"Fee Type"_s, name_);
  class_ = choiceBox(u"feeItemClass"_s, u"Class"_s, host);
  // The entry's data is empty, which save() reads as no class restriction; the real classes carry
  // their name as data.
  class_->addItem(u"Any class"_s, QString());
  for (const QString &c : classNames) class_->addItem(c, c);
  addLabelled(box, u"Class"_s, class_);
  amount_ = textField(u"feeItemAmount"_s, u"Amount (₹)"_s, QString(), host);
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  addLabelled(box, u"Amount (₹)"_s, amount_);
  dueButton_ = dateRow(box, u"Due Date"_s, u"feeItemDue"_s, host);
  connect(dueButton_, &QPushButton::clicked, this, [this]() -> QCoro::Task<void> {
    QPointer<FeeItemSheet> self(this);
    const auto picked = co_await pickDue(this, due_);
    if (!self || !picked) co_return;
    due_ = *picked;
    redraw();
  });
  description_ = textField(u"feeItemDescription"_s, u"Description"_s, QString(), host);
  addLabelled(box, u"Description"_s, description_);
  problem_ = problemLine(host, u"feeItemProblem"_s);
  box->addWidget(problem_);
  submit_ = filledButton(u"Save"_s, u"saveFeeItem"_s, host);
  connect(submit_, &QPushButton::clicked, this, [this] { save(); });
  box->addWidget(submit_);
  box->addStretch(1);
  // Name and amount decide whether Save is enabled, so each edit to either has to reach redraw().
  // Class, date and description are optional and do not affect it.
  connect(name_, &QLineEdit::textChanged, this, [this] { redraw(); });
  connect(amount_, &QLineEdit::textChanged, this, [this] {
    showProblem(problem_, std::nullopt);
    redraw();
  });
  redraw();
}

void FeeItemSheet::redraw() {
  dueButton_->setText(due_ ? isoDate(*due_) : u"Pick a date"_s);
  submit_->setEnabled(!busy_ && !name_->text().trimmed().isEmpty() && !amount_->text().trimmed().isEmpty());
}

// Repeats the tests behind the Save button, so the request cannot start twice or with blank fields
// however it is called, then checks that the amount is a number.
QCoro::Task<void> FeeItemSheet::save() {
  if (busy_ || name_->text().trimmed().isEmpty() || amount_->text().trimmed().isEmpty()) co_return;
  const ParsedAmount amount = parseAmount(amount_->text(), u"Amount"_s);
  if (amount.error) {
    showProblem(problem_, amount.error);
    co_return;
  }
  // The class has no member of its own in the body and travels inside the description. "Grade 5"
  // with "Paid yearly" becomes "For Grade 5 · Paid yearly"; with neither, the description is left
  // out.
  QStringList parts;
  if (const QString c = class_->currentData().toString(); !c.isEmpty()) parts << u"For "_s + c;
  if (const QString d = description_->text().trimmed(); !d.isEmpty()) parts << d;
  Json body{{"name", ss(name_->text().trimmed())}, {"amount", amountJson(*amount.amount)}};
  if (due_) body["due_date"] = ss(isoDate(*due_));
  if (!parts.isEmpty()) body["description"] = ss(parts.join(u" · "_s));
  ApiClient *client = clientOf(this);
  if (!client) co_return;
  // The missing-client return comes earlier, so the sheet cannot be left busy with no request
  // running.
  busy_ = true;
  submit_->setText(u"Saving…"_s);
  redraw();
  QPointer<FeeItemSheet> self(this);
  QPointer<QWidget> opener(parentWidget());
  PaymentsApi api(once_.through(*client));
  auto call = api.createFeeItem(body);
  const std::optional<QString> failure = co_await failureOf(std::move(call));
  // If the sheet was closed during the request, nothing more is shown, whether the write succeeded
  // or not.
  if (!self) co_return;
  if (failure) {
    busy_ = false;
    submit_->setText(u"Save"_s);
    redraw();
    showSnack(opener, u"Could not save: "_s + *failure);
    co_return;
  }
  finishWith(true);
}

} // namespace kavrel::fees
