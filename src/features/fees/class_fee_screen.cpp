/*
 * Lists the class fees of one session and class and lets the user add, edit, delete or raise them.
 * fetch() fills a shared buffer, present() copies it into the screen, and redraw() rebuilds the
 * rows from whatever rows() selects; the session and class choices are loaded only until the first
 * present(). Editing and deleting end in a reload, while applying collects the class's students,
 * sends them in one request and reports the counts. ClassFeeSheet checks its fields with
 * classFeeProblem() and sends a fee item whose name and description ClassFee::fromItem() takes
 * apart again.
 */
#include "features/fees/class_fee_screen.h"
#include "features/common/screen_kit.h"
#include "features/fees/fee_run_dialog.h"
#include "features/fees/sheet_column.h"
#include "features/common/save_failure.h"

#include "core/values/rupee_text.h"
#include "core/api/erp_api.h"
#include "core/api/kavrel_api.h"
#include "core/api/payments_api.h"
#include "core/finance/class_fees.h"
#include "core/finance/money_text.h"
#include "core/records/options.h"
#include "core/values/bounded_number.h"
#include "core/finance/money_values.h"
#include "features/common/confirm_dialog.h"
#include "features/common/floating_button.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/fees/fee_adjust_common.h"
#include "features/fees/fee_run_dialog.h"
#include "features/fees/fee_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::fees {

namespace {

const QStringList builtInTypes{u"Tuition Fee"_s,     u"Admission Fee"_s, u"Annual Fee"_s,     u"Examination Fee"_s,
                               u"Library Fee"_s,     u"Transport Fee"_s, u"Development Fee"_s};
// The sheet fills its due box from this list and also checks an edited fee's stored month against
// it.
const QStringList dueMonths = classFeeDueMonths();

// Whole amounts lose their decimals, so 1500.0 becomes "1500" while 1500.5 goes to realText. The
// 1e15 bound keeps the cast within qint64 and within the range where a double holds whole numbers
// exactly; infinity and NaN also fall through to realText.
QString plainAmountClassFee(double v) {
  if (std::floor(v) == v && std::fabs(v) < 1e15) return QString::number(qint64(v));
  return realText(v);
}

} // namespace

std::optional<ClassFee> ClassFee::fromItem(const Json &item) {
  const QString name = plainOf(item, "name");
  // The last separator counts, so a fee type may hold one itself. "Tuition Fee — Class 5" is cut
  // at 11: the left part is the type, and the class starts at 14, past the three characters of the
  // separator.
  const qsizetype cut = name.lastIndexOf(u" — "_s);
  if (cut < 0) return std::nullopt;
  ClassFee f;
  f.id = plainOf(item, "id");
  f.feeType = name.left(cut).trimmed();
  f.className = name.mid(cut + 3).trimmed();
  // "Session A · Due April" gives session "A" and due "April". Any other description leaves both
  // empty, and rows() then shows the fee under every session.
  static const QRegularExpression pattern(u"Session\\s+(.+?)\\s+·\\s+Due\\s+(.+)$"_s);
  const auto m = pattern.match(plainOf(item, "description"));
  if (m.hasMatch()) {
    f.session = m.captured(1).trimmed();
    f.due = m.captured(2).trimmed();
  }
  const Json amount = item.is_object() ? item.value("amount", Json()) : Json();
  // The amount may arrive as a JSON number or in another form that readNumber understands; what
  // cannot be read counts as 0.
  f.amount = amount.is_number() ? amount.get<double>() : readNumber(amount).value_or(0);
  // Only an explicit false switches a fee off. A missing or null flag leaves it active.
  f.active = !(item.is_object() && item.value("is_active", Json()) == Json(false));
  if (item.is_object() && item.contains("due_date") && !item.at("due_date").is_null()) f.dueDate = textOf(item.at("due_date"));
  return f;
}

QStringList classFeeTypes(const std::vector<Json> &typeRows) {
  QStringList out;
  for (const Json &row : typeRows) {
    // A row without a data object is treated as an empty one, so it has no name and is skipped
    // instead of throwing.
    const Json data = row.is_object() && row.contains("data") && row.at("data").is_object() ? row.at("data") : Json::object();
    if (data.value("enabled", Json()) == Json(false)) continue;
    const QString name = plainOf(data, "name");
    if (!name.isEmpty() && !out.contains(name)) out << name;
  }
  // Built-in types follow the configured ones and are left out when the same name is already
  // listed. The comparison is exact, so names that differ in case both stay.
  for (const QString &t : builtInTypes)
    if (!out.contains(t)) out << t;
  return out;
}

QString classFeeApplied(const QString &feeType, qint64 created, qint64 skipped, const QString &className, qint64 notBilled) {
  QString out = feeType + u" raised for "_s + QString::number(created) + u" student"_s + (created == 1 ? u""_s : u"s"_s) +
                u" of "_s + className;
  // The bracket appears only when there is something to put in it: 1 created with nothing skipped
  // or unbilled gives "Tuition Fee raised for 1 student of Class 5".
  QStringList apart;
  if (skipped != 0) apart << QString::number(skipped) + u" already billed"_s;
  if (notBilled > 0) apart << notBilledText(notBilled);
  if (!apart.isEmpty()) out += u" ("_s + apart.join(u"; "_s) + u")"_s;
  return out;
}

std::optional<QString> classFeeProblem(const QString &feeType, const QString &amount, const QString &due,
                                       const QStringList &taken, const QString &className) {
  if (feeType.trimmed().isEmpty()) return u"Fee type is required"_s;
  QString t;
  // Drops the rupee sign, commas and spaces, so "₹ 1,500.50" is checked as "1500.50".
  // ClassFeeSheet::submit() strips the same characters before converting; change both together, or
  // an accepted amount could be sent as another number.
  for (const QChar c : amount.trimmed())
    if (c != u'₹' && c != u',' && !c.isSpace()) t += c;
  static const QRegularExpression money(uR"(^\d+(\.\d{1,2})?$)"_s);
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!money.match(t).hasMatch() || !ok || !(v > 0)) return u"Amount must be a number greater than zero"_s;
  if (!isMoneyAmount(v)) return amountTooLarge(u"Amount"_s);
  if (due.isEmpty()) return u"Due month is required"_s;
  // Relies on the caller leaving the edited row out of the taken list; otherwise saving a fee
  // under its own type would be refused.
  if (taken.contains(feeType.trimmed()))
    return feeType.trimmed() + u" is already defined for "_s + className + u" — edit that row instead"_s;
  return std::nullopt;
}

QString classFeeUsageNote(const Json &usage) {
  // A reply that is no object, or a count that cannot be read, is treated as no invoices. The text
  // starts with a space because remove() appends it straight to a sentence.
  const qint64 n = usage.is_object() ? readWhole(usage.value("invoices", Json())).value_or(0) : 0;
  if (n < 1) return {};
  return u" "_s + QString::number(n) + (n == 1 ? u" invoice"_s : u" invoices"_s) + u" were raised from it."_s;
}

ClassFeeScreen::ClassFeeScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"classFeeScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Manage Class Fee"_s, .actions = {refreshButton()}}, this));
  auto *choices = new QWidget;
  auto *row = new QHBoxLayout(choices);
  row->setContentsMargins(0, 0, 0, 0);
  auto *sessionCol = new QVBoxLayout;
  sessionPick_ = choiceBox(u"classFeeSession"_s, u"Session"_s, choices);
  addLabelled(sessionCol, u"Session"_s, sessionPick_);
  row->addLayout(sessionCol, 1);
  auto *classCol = new QVBoxLayout;
  classPick_ = choiceBox(u"classFeeClass"_s, u"Class"_s, choices);
  addLabelled(classCol, u"Class"_s, classPick_);
  row->addLayout(classCol, 1);
  // The page provides list_, the layout that redraw() empties and refills.
  setContent(feeListPage(choices, list_));
  add_ = addFloatingButton(this, u"plus"_s, u"Add class fee"_s, u"addClassFee"_s);
  connect(add_, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
  // activated is emitted only for a choice made by the user, so choose() can set the boxes itself
  // without being called again.
  connect(sessionPick_, &QComboBox::activated, this, [this] { choose(sessionPick_->currentText(), class_); });
  connect(classPick_, &QComboBox::activated, this, [this] { choose(session_, classPick_->currentText()); });
}

QString ClassFeeScreen::failureText(const QString &message) const { return u"Could not load the class fees: "_s + message; }

QCoro::Task<Json> ClassFeeScreen::fetch() {
  ApiClient *base = clientOf(this);
  if (!base) throw ApiError(0, u"Not signed in."_s);
  ApiClient &c = freshRead() ? base->fresh() : *base;
  // The coroutine keeps its own reference to the buffer, so the writes after each wait have
  // somewhere to go even if the screen is gone by then.
  auto out = fetched_;
  if (!booted_) {
    KavrelApi api(c);
    // Both lookups are started before the first is awaited, so they need not run one after the
    // other.
    auto sessionsRead = Options::instance().resolve(api, u"sessions"_s);
    auto classesRead = Options::instance().resolve(api, u"classes"_s);
    out->sessions = co_await std::move(sessionsRead);
    out->classes = co_await std::move(classesRead);
  }
  const std::vector<Json> items = co_await PaymentsApi(c).feeItems();
  // The buffer is reused by each reload; without clearing it, every fee would be listed again.
  out->fees.clear();
  for (const Json &item : items)
    if (auto f = ClassFee::fromItem(item)) out->fees.push_back(*f);
  // The value is only a marker: present() ignores it and reads the shared buffer.
  co_return Json{{"read", true}};
}

void ClassFeeScreen::present(const Json &) {
  // Runs on the first load only, so a reload keeps the session and class the user picked. With an
  // empty list, value(0) gives an empty string, and an empty class makes edit() ask for one.
  if (!booted_) {
    booted_ = true;
    sessions_ = fetched_->sessions.value_or(QStringList{});
    classes_ = fetched_->classes.value_or(QStringList{});
    session_ = sessions_.value(0);
    class_ = classes_.value(0);
    sessionPick_->clear();
    sessionPick_->addItems(sessions_);
    classPick_->clear();
    classPick_->addItems(classes_);
  }
  fees_ = fetched_->fees;
  redraw();
}

void ClassFeeScreen::choose(const QString &session, const QString &className) {
  session_ = session;
  class_ = className;
  // indexOf gives -1 for a name that is not in the list; the lower bound of 0 then shows the first
  // entry rather than none.
  sessionPick_->setCurrentIndex(std::max(0, static_cast<int>(sessions_.indexOf(session))));
  classPick_->setCurrentIndex(std::max(0, static_cast<int>(classes_.indexOf(className))));
  redraw();
}

std::vector<ClassFee> ClassFeeScreen::rows() const {
  std::vector<ClassFee> out;
  for (const ClassFee &f : fees_)
    if (f.className == class_ && (f.session.isEmpty() || f.session == session_)) out.push_back(f);
  return out;
}

void ClassFeeScreen::redraw() {
  // Everything is rebuilt from scratch, so call this after any change to the fees, the selection
  // or busy_; the buttons take their enabled state from busy_ only here.
  clearLayout(list_);
  QWidget *holder = list_->parentWidget();
  add_->setEnabled(!busy_);
  if (busy_) addWorkingBar(list_, u"Working"_s);
  const std::vector<ClassFee> shown = rows();
  if (shown.empty()) {
    list_->addWidget(new Note(u"No class fee is set for "_s + (class_.isEmpty() ? u"this class"_s : class_) + u" yet."_s,
                              KvIcon::document, holder));
    return;
  }
  int i = 0;
  for (const ClassFee &f : shown) {
    auto *body = new QWidget(holder);
    auto *box = new QVBoxLayout(body);
    box->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(plainLine(f.feeType, body, 15, 700), 1);
    titleRow->addWidget(plainLine(inrFigure(plainAmountClassFee(f.amount)), body, 15, 700));
    box->addLayout(titleRow);
    QStringList parts;
    // the due label and the due date as the fee item holds them
    if (!f.due.isEmpty()) parts << u"Due "_s + f.due;
    if (f.dueDate) parts << *f.dueDate;
    parts << (f.active ? u"Enabled"_s : u"Disabled"_s);
    auto *detail = plainLine(parts.join(u"  ·  "_s), body, 13, 400, f.active ? Kv::muted : Kv::warnText);
    box->addWidget(detail);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *apply = new QPushButton(kvKeyIcon(u"users"_s, kvColor(Kv::brand)), u"Apply"_s, body);
    apply->setObjectName(u"applyClassFee"_s + QString::number(i));
    apply->setProperty("kind", u"text"_s);
    apply->setEnabled(!busy_ && f.active);
    buttons->addWidget(apply);
    auto *editButton = rowIconButton(u"edit"_s, u"Edit"_s, u"editClassFee"_s + QString::number(i), body);
    editButton->setEnabled(!busy_);
    buttons->addWidget(editButton);
    auto *del = rowIconButton(u"trash"_s, u"Delete"_s, u"deleteClassFee"_s + QString::number(i), body);
    del->setEnabled(!busy_);
    buttons->addWidget(del);
    box->addLayout(buttons);
    // Each handler captures its own copy of the fee, because the local list ends with this method
    // and fees_ is replaced on reload.
    connect(apply, &QPushButton::clicked, this, [this, f] { this->apply(f); });
    connect(editButton, &QToolButton::clicked, this, [this, f] { edit(f); });
    connect(del, &QToolButton::clicked, this, [this, f] { remove(f); });
    list_->addWidget(new KvCard(body, {}, {14, 12, 14, 8}, holder));
    ++i;
  }
}

QCoro::Task<void> ClassFeeScreen::edit(std::optional<ClassFee> fee) {
  if (class_.isEmpty()) {
    showSnack(this, u"Pick a class first."_s);
    co_return;
  }
  // Collects the types already used under the current selection. The edited fee is left out by id,
  // so it may keep its type, while a new fee is checked against all of them.
  QStringList taken;
  for (const ClassFee &f : rows())
    if ((!fee || f.id != fee->id) && !taken.contains(f.feeType)) taken << f.feeType;
  auto *sheet = new ClassFeeSheet(session_, class_, fee, taken, this);
  const std::optional<QString> said = co_await sheetSentence(this, sheet);
  // No sentence means nothing was saved, so there is nothing to announce or reload.
  if (!said) co_return;
  showSnack(this, *said);
  co_await reload();
}

QCoro::Task<void> ClassFeeScreen::remove(ClassFee fee) {
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  // The screen can be destroyed during any wait below, so self is tested after each one before the
  // screen is touched.
  QPointer<ClassFeeScreen> self(this);
  QString note;
  try {
    const Json usage = co_await PaymentsApi(*base).feeItemUsage(fee.id);
    note = classFeeUsageNote(usage);
  } catch (...) {
    note.clear(); // the fee can still go; the count only warns
  }
  if (!self) co_return;
  ConfirmArgs ask1{.title = u"Delete "_s + fee.feeType + u" for "_s + fee.className + u"?"_s,
                                                 .text = u"This removes the class fee."_s + note,
                                                 .confirm = u"Delete"_s,
                                                 .danger = true};
  const bool yes = co_await confirmDialog(this, ask1);
  if (!self || !yes) co_return;
  // The failure is kept as text so that both outcomes pass the same check of self before a message
  // is shown.
  std::optional<QString> failure;
  try {
    co_await PaymentsApi(once(this, *base)).deleteFeeItem(fee.id);
  } catch (...) {
    failure = failureMessage(std::current_exception());
  }
  if (!self) co_return;
  if (failure) {
    showSnack(this, u"Could not delete: "_s + *failure);
    co_return;
  }
  showSnack(this, u"Class fee deleted"_s);
  co_await reload();
}

QCoro::Task<void> ClassFeeScreen::apply(ClassFee fee) {
  // Repeats the conditions of the Apply button, since this method is public and can be called
  // without it.
  if (busy_ || !fee.active) co_return;
  ApiClient *base = clientOf(this);
  if (!base) co_return;
  QPointer<ClassFeeScreen> self(this);
  ConfirmArgs ask{.title = u"Apply class fee to students"_s,
                  .text = u"Raise "_s + fee.feeType + u" of "_s + inrFigure(plainAmountClassFee(fee.amount)) + u" for every student of "_s +
                          fee.className + u"? Students who already have this fee are skipped."_s,
                  .confirm = u"Apply"_s};
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return;
  // Set only after the user agrees, so a refused question leaves the screen as it was. The redraw
  // shows the working bar and disables the buttons during the requests.
  busy_ = true;
  redraw();
  std::optional<QString> failure;
  QString outcome;
  try {
    ErpApi erp(*base);
    const std::vector<Json> classes = co_await erp.classes();
    QString classId;
    // The fee knows its class by name only, so the id is looked up here and the first match wins.
    // The flag keeps "no such class" apart from a class with an empty id.
    bool found = false;
    for (const Json &c : classes)
      if (!found && plainOf(c, "name") == fee.className) {
        classId = plainOf(c, "id");
        found = true;
      }
    const std::vector<Json> sections = co_await erp.sections();
    QStringList sectionIds;
    for (const Json &s : sections)
      if (found && plainOf(s, "class_id") == classId) sectionIds << plainOf(s, "id");
    // Students are read section by section into one list: two sections of 30 and 28 give 58
    // entries and a single assign request.
    std::vector<Json> targets;
    for (const QString &sectionId : sectionIds) {
      const std::vector<StudentRecord> students = co_await erp.allStudents(sectionId);
      for (const StudentRecord &st : students) {
        Json entry{{"student_id", ss(st.id)}, {"student_name", ss(st.name())}};
        // The recipient is sent only when the student has a user id; the key is otherwise absent,
        // not empty.
        if (st.userId && !st.userId->isEmpty()) entry["recipient_user_id"] = ss(*st.userId);
        targets.push_back(std::move(entry));
      }
    }
    // Also reached when the class name matched nothing, since no sections are collected then.
    // Throwing stops the request and takes the common failure path, which resets busy_.
    if (targets.empty()) throw ApiError(0, u"No students found in "_s + fee.className);
    if (!self) co_return;
    const Json reply = co_await PaymentsApi(once(this, *base)).assignFeeItem(fee.id, targets);
    // Counts that are missing or unreadable become 0, so an incomplete reply still gives a
    // sentence.
    const qint64 created = reply.is_object() ? readWhole(reply.value("created", Json(0))).value_or(0) : 0;
    const qint64 skipped = reply.is_object() ? readWhole(reply.value("skipped", Json(0))).value_or(0) : 0;
    const qint64 notBilled = reply.is_object() ? readWhole(reply.value("not_billed", Json(0))).value_or(0) : 0;
    outcome = classFeeApplied(fee.feeType, created, skipped, fee.className, notBilled);
  } catch (...) {
    failure = failureMessage(std::current_exception());
  }
  if (!self) co_return;
  // Reached after success and failure alike, because the catch above takes every exception.
  // Leaving busy_ set would keep the buttons disabled and block further calls.
  busy_ = false;
  redraw();
  showSnack(this, failure ? u"Could not apply: "_s + *failure : outcome);
}

// The title can still use fee and className because the base class is initialised before the
// members that move from them. The body must use fee_ and class_ instead.
ClassFeeSheet::ClassFeeSheet(QString session, QString className, std::optional<ClassFee> fee, QStringList taken,
                             QWidget *parent)
    : FormSheet((fee ? u"Edit"_s : u"Add"_s) + u" class fee · "_s + className, u"Save"_s, parent),
      session_(std::move(session)), class_(std::move(className)), taken_(std::move(taken)), fee_(std::move(fee)) {
  setObjectName(u"classFeeSheet"_s);
  addWidget(greyLine(class_ + u" · Session "_s + (session_.isEmpty() ? u"—"_s : session_), body()));
  type_ = choiceBox(u"classFeeType"_s, u"Fee type"_s, body());
  // The user may type a name that is not in the list, so the text is validated, not just the
  // choice.
  type_->setEditable(true);
  type_->addItems(classFeeTypes({}));
  // The key given to each field is the one firstProblem() and submit() read; rename it in all
  // three places.
  addField(u"feeType"_s, new FieldLabel(u"Fee type *"_s, type_), [this] { return Json(ss(type_->currentText().trimmed())); });
  amount_ = new QLineEdit(body());
  amount_->setObjectName(u"classFeeAmount"_s);
  amount_->setPlaceholderText(u"e.g. 1500"_s);
  addField(u"amount"_s, new FieldLabel(u"Amount (₹) *"_s, amount_), [this] { return Json(ss(amount_->text())); });
  due_ = choiceBox(u"classFeeDue"_s, u"Due month"_s, body());
  due_->addItems(dueMonths);
  due_->setPlaceholderText(u"Select…"_s);
  // Must follow addItems, because filling an empty box selects its first entry. With no selection
  // the text is empty, and the check asks for a month instead of accepting the first one
  // unnoticed.
  due_->setCurrentIndex(-1);
  addField(u"due"_s, new FieldLabel(u"Due month"_s, due_), [this] { return Json(ss(due_->currentText())); });
  active_ = new QCheckBox(u"Enabled"_s, body());
  active_->setObjectName(u"classFeeActive"_s);
  active_->setChecked(true);
  addField(u"active"_s, active_, [this] { return Json(active_->isChecked()); });
  if (fee_) {
    type_->setCurrentText(fee_->feeType);
    amount_->setText(plainAmountClassFee(fee_->amount));
    // A stored due that is not a known month leaves the box empty, so the user has to pick one
    // before saving.
    if (dueMonths.contains(fee_->due)) due_->setCurrentText(fee_->due);
    active_->setChecked(fee_->active);
    addWidget(greyLine(u"A new amount re-prices every open due raised from this fee."_s, body()));
  }
  // Not awaited: the sheet opens with the built-in types, and the configured ones arrive later.
  loadTypes();
}

QStringList ClassFeeSheet::feeTypes() const {
  QStringList out;
  for (int i = 0; i < type_->count(); ++i) out << type_->itemText(i);
  return out;
}

QCoro::Task<void> ClassFeeSheet::loadTypes() {
  ApiClient *base = clientOf(parentWidget());
  if (!base) co_return;
  QPointer<ClassFeeSheet> self(this);
  std::vector<Json> rows;
  try {
    rows = co_await finance::moduleRows(*base, u"fee-class-fee-type"_s);
  } catch (...) {
    co_return; // the built-in types stay
  }
  if (!self) co_return;
  // Refilling the box changes its text, so what was typed meanwhile, or the type of the edited
  // fee, is put back afterwards.
  const QString typed = type_->currentText();
  type_->clear();
  type_->addItems(classFeeTypes(rows));
  type_->setCurrentText(typed);
}

std::optional<QString> ClassFeeSheet::firstProblem(const Json &values) const {
  const QString type = qs(values.value("feeType", std::string()));
  const auto problem = classFeeProblem(type, qs(values.value("amount", std::string())), qs(values.value("due", std::string())),
                                       taken_, class_);
  if (problem) return problem;
  // the name is read back by its last " — ": a type holding one would not read as this class's fee
  if (type.contains(u" — "_s)) return u"Fee type cannot contain \" — \""_s;
  return std::nullopt;
}

QCoro::Task<void> ClassFeeSheet::submit(Json values) {
  QPointer self(this);
  ApiClient *base = clientOf(parentWidget());
  if (!base) throw ApiError(0, u"Not signed in."_s);
  QString typed = qs(values["amount"].get<std::string>());
  typed.remove(u"₹"_s);
  typed.remove(u',');
  typed.remove(QRegularExpression(u"\\s"_s));
  // No success flag is read here: text that classFeeProblem() would reject, such as "abc", would
  // become 0. "₹1,500" arrives as "1500" and gives 1500.
  const double amount = typed.toDouble();
  Json body = classFeeBody(amount, qs(values["due"].get<std::string>()), qs(values["feeType"].get<std::string>()), class_, session_);
  // switched off travels in the create itself: one request, so a retry never leaves a second item
  body["is_active"] = values["active"];
  PaymentsApi api(sheetWrites(*base));
  // An edited fee is updated under its own id, so its item is changed and no second one is
  // created.
  if (fee_) co_await api.updateFeeItem(fee_->id, body);
  else co_await api.createFeeItem(body);
  if (!self) co_return;
  finishWith(fee_ ? u"Class fee updated"_s : u"Class fee added"_s);
}

} // namespace kavrel::fees
