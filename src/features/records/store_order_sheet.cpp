/*
 * Builds a form that creates or edits a store order, runs its requests and hands the outcome to
 * the caller. The constructor copies the order into members, builds the widgets, draws once and
 * starts loadBook. From then on handlers change members and call redraw, which derives visibility,
 * texts and enabled states from them. find searches the students and passes a single exact match
 * to pick, which fills buyer_; submit checks the entries and writes the order. The sheet's
 * coroutines hold their own copy of alive_ and test it after a wait, before they touch the sheet
 * again.
 */
#include "features/records/store_order_sheet.h"

#include "core/api/kavrel_api.h"
#include "core/finance/money_text.h"
#include "core/finance/money_values.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/once_writes.h"
#include "features/common/kv_picker.h"
#include "platform/dialog_wait.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::records {

namespace {

// These are stored values as well as labels: onShelf and redraw compare with the exact text
// "Delivered", so a rewording here has to be made there too.
const QStringList kStatuses{u"Pending"_s, u"Paid"_s, u"Delivered"_s, u"Cancelled"_s};

// A missing key, a null and a row that is no object all give an empty string, so callers need only
// one isEmpty test. The object check comes first because value() throws on other Json types.
QString asTrimmed(const Json &obj, const char *key) {
  if (!obj.is_object()) return {};
  const Json v = obj.value(key, Json());
  return v.is_null() ? QString() : textOf(v).trimmed();
}

// The outer trim removes the joining space when one name is missing: "Asha" with no last name
// gives "Asha", not "Asha ".
QString fullName(const Json &row) {
  return QString(asTrimmed(row, "first_name") + u' ' + asTrimmed(row, "last_name")).trimmed();
}

// Gives an empty string for a value that cannot be read as a number, which lets the caller put in
// its own default.
QString plain(const Json &v) {
  const std::optional<double> n = readNumber(v);
  return n ? finance::plainNumber(*n) : QString();
}

} // namespace

StoreOrderSheet::StoreOrderSheet(std::optional<Json> row, QWidget *parent) : BottomSheet(parent, 0.9, true), row_(std::move(row)) {
  setObjectName(u"storeOrderSheet"_s);
  // initial_ is an object in every case, empty for a new order or a row without usable data. The
  // later calls to initial_.value() depend on that.
  initial_ = row_ && row_->is_object() && row_->value("data", Json()).is_object() ? (*row_)["data"] : Json::object();
  // A saved order without a student name leaves buyer_ empty, so the form opens with the finder
  // and not with a blank buyer card.
  if (row_ && !asTrimmed(initial_, "student").isEmpty())
    buyer_ = Json{{"student_id", ss(asTrimmed(initial_, "student_id"))},
                  {"student", ss(asTrimmed(initial_, "student"))},
                  {"admission_no", ss(asTrimmed(initial_, "admission_no"))},
                  {"phone", ss(asTrimmed(initial_, "phone"))},
                  {"class_name", ss(asTrimmed(initial_, "class_name"))}};
  // The product name is read from "product" first and from "item" when that is blank; a blank
  // status becomes Pending.
  product_ = asTrimmed(initial_, "product");
  if (product_.isEmpty()) product_ = asTrimmed(initial_, "item");
  status_ = asTrimmed(initial_, "status");
  if (status_.isEmpty()) status_ = u"Pending"_s;

  auto *outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  auto *scroll = new QScrollArea(body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *inner = new QWidget(scroll);
  auto *box = new QVBoxLayout(inner);
  box->setContentsMargins(20, 8, 20, 16);
  box->setSpacing(10);
  scroll->setWidget(inner);
  outer->addWidget(scroll);

  auto *title = plainLabel(row_ ? u"Edit Store Order"_s : u"New Store Order"_s, inner);
  title->setObjectName(u"sheetTitle"_s);
  title->setFont(kvFont(17, 700));
  box->addWidget(title);
  progress_ = new QProgressBar(inner);
  // A range of 0 to 0 makes the bar run without a percentage, as the length of the load is not
  // known.
  progress_->setRange(0, 0);
  progress_->setMaximumHeight(3);
  progress_->setTextVisible(false);
  progress_->setAccessibleName(u"Loading the Student Store"_s);
  box->addWidget(progress_);
  loadErrorLabel_ = plainLabel({}, inner);
  loadErrorLabel_->setObjectName(u"loadError"_s);
  loadErrorLabel_->setWordWrap(true);
  loadErrorLabel_->setFont(kvFont(12));
  setTextColor(loadErrorLabel_, Kv::danger);
  box->addWidget(loadErrorLabel_);

  box->addWidget(starredLabel(u"Student (Admission Number)"_s, true, inner));
  finder_ = new QWidget(inner);
  auto *finderBox = new QVBoxLayout(finder_);
  finderBox->setContentsMargins(0, 0, 0, 0);
  auto *findRow = new QHBoxLayout;
  admission_ = new QLineEdit(finder_);
  admission_->setObjectName(u"admissionNo"_s);
  admission_->setPlaceholderText(u"Admission number"_s);
  admission_->setAccessibleName(u"Admission number"_s);
  admission_->addAction(kvIcon(KvIcon::search, Kv::muted), QLineEdit::LeadingPosition);
  findButton_ = new QPushButton(u"Find"_s, finder_);
  findButton_->setObjectName(u"find"_s);
  findButton_->setIcon(kvIcon(KvIcon::search, Kv::brand));
  findRow->addWidget(admission_, 1);
  findRow->addWidget(findButton_);
  finderBox->addLayout(findRow);
  finderMessage_ = plainLabel({}, finder_);
  finderMessage_->setObjectName(u"finderMessage"_s);
  finderMessage_->setWordWrap(true);
  finderMessage_->setFont(kvFont(12));
  setTextColor(finderMessage_, Kv::muted);
  finderBox->addWidget(finderMessage_);
  results_list_ = new QListWidget(finder_);
  results_list_->setObjectName(u"results"_s);
  results_list_->setAccessibleName(u"Students found"_s);
  results_list_->setMaximumHeight(200);
  finderBox->addWidget(results_list_);
  box->addWidget(finder_);
  // Enter and the button start the same search. The returned task is dropped on purpose: a QCoro
  // task starts at once and runs on without its handle.
  connect(admission_, &QLineEdit::returnPressed, this, [this] { find(); });
  connect(findButton_, &QPushButton::clicked, this, [this] { find(); });
  // The row number in the list is the index into results_, so find has to fill both in the same
  // order. The bounds test covers an item that has no row (-1) and a results_ that is already
  // shorter.
  connect(results_list_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
    const int i = results_list_->row(item);
    if (i >= 0 && size_t(i) < results_.size()) pick(results_[size_t(i)]);
  });
  connect(results_list_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
    const int i = results_list_->row(item);
    if (i >= 0 && size_t(i) < results_.size()) pick(results_[size_t(i)]);
  });

  buyerCard_ = new QWidget(inner);
  buyerCard_->setObjectName(u"buyerCard"_s);
  buyerCard_->setAttribute(Qt::WA_StyledBackground);
  // The selector names this one widget, so the background and rounded corners do not spread to the
  // label and button inside it.
  buyerCard_->setStyleSheet(u"QWidget#buyerCard { background: #E7EEFE; border-radius: 12px; }"_s);
  auto *cardBox = new QHBoxLayout(buyerCard_);
  buyerText_ = plainLabel({}, buyerCard_);
  buyerText_->setObjectName(u"buyer"_s);
  buyerText_->setWordWrap(true);
  cardBox->addWidget(buyerText_, 1);
  auto *change = new QPushButton(u"Change"_s, buyerCard_);
  change->setObjectName(u"changeBuyer"_s);
  cardBox->addWidget(change, 0, Qt::AlignTop);
  // Only the buyer is dropped; product, quantity, price and status stay as entered. With buyer_
  // empty, redraw swaps the card for the finder.
  connect(change, &QPushButton::clicked, this, [this] {
    buyer_.reset();
    admission_->clear();
    redraw();
  });
  box->addWidget(buyerCard_);

  item_ = new KvComboBox(inner);
  item_->setObjectName(u"item"_s);
  // activated fires only for a choice by the user. redraw refills this box in code, and with a
  // signal that also fires for code it would run pickProduct and overwrite the price.
  connect(item_, &QComboBox::activated, this, [this](int i) { pickProduct(item_->itemText(i)); });
  box->addWidget(new FieldLabel(u"Item (Student Store product) *"_s, item_));
  shelf_ = plainLabel({}, inner);
  shelf_->setObjectName(u"onShelf"_s);
  setTextColor(shelf_, Kv::secondary);
  box->addWidget(shelf_);

  auto *numbers = new QHBoxLayout;
  // A new order, or one whose quantity cannot be read, starts at 1.
  quantity_ = new QLineEdit(plain(initial_.value("quantity", Json())).isEmpty() ? u"1"_s : plain(initial_.value("quantity", Json())), inner);
  quantity_->setObjectName(u"quantity"_s);
  quantity_->setInputMethodHints(Qt::ImhDigitsOnly);
  price_ = new QLineEdit(initialPrice(), inner);
  price_->setObjectName(u"unitPrice"_s);
  price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  numbers->addWidget(new FieldLabel(u"Quantity *"_s, quantity_), 1);
  numbers->addWidget(new FieldLabel(u"Unit Price (INR) *"_s, price_), 1);
  box->addLayout(numbers);
  // textEdited reports typing but not setText, so pickProduct has to call redraw itself after it
  // sets the price.
  connect(quantity_, &QLineEdit::textEdited, this, [this] { redraw(); });
  connect(price_, &QLineEdit::textEdited, this, [this] { redraw(); });
  amount_ = plainLabel({}, inner);
  amount_->setObjectName(u"amount"_s);
  amount_->setFont(kvFont(15, 700));
  box->addWidget(new FieldLabel(u"Amount (INR)"_s, amount_));

  statusBox_ = new QComboBox(inner);
  statusBox_->setObjectName(u"status"_s);
  QStringList statuses = kStatuses;
  // A status outside the four is added for this order. setCurrentText ignores text that is not in
  // a fixed list, so the box would otherwise show Pending while status_ still held the old value.
  if (!statuses.contains(status_)) statuses << status_;
  statusBox_->addItems(statuses);
  statusBox_->setCurrentText(status_);
  connect(statusBox_, &QComboBox::activated, this, [this](int i) {
    status_ = statusBox_->itemText(i);
    redraw();
  });
  box->addWidget(new FieldLabel(u"Status"_s, statusBox_));
  deliveryNote_ = plainLabel(u"Delivering takes it out of the store's stock."_s, inner);
  deliveryNote_->setObjectName(u"deliveryNote"_s);
  setTextColor(deliveryNote_, Kv::warnText);
  box->addWidget(deliveryNote_);
  problem_ = plainLabel({}, inner);
  problem_->setObjectName(u"problem"_s);
  problem_->setWordWrap(true);
  problem_->setAttribute(Qt::WA_StyledBackground);
  problem_->setStyleSheet(u"QLabel#problem { background: #FFF1F2; color: #E11D48; border-radius: 10px; padding: 8px; }"_s);
  box->addWidget(problem_);
  auto *actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = new QPushButton(u"Cancel"_s, inner);
  cancel_->setObjectName(u"cancel"_s);
  save_ = new QPushButton(u"Save"_s, inner);
  save_->setObjectName(u"save"_s);
  save_->setProperty("kind", u"filled"_s);
  actions->addWidget(cancel_);
  actions->addWidget(save_);
  box->addLayout(actions);
  connect(cancel_, &QPushButton::clicked, this, [this] { finishWith(false); });
  connect(save_, &QPushButton::clicked, this, [this] { submit(); });
  // Must come after the last widget is made, since redraw touches nearly all of them. It also
  // shows the progress bar before the load begins.
  redraw();
  loadBook();
}

// Tells the coroutines still waiting that the sheet is gone. They share this flag through their
// own shared_ptr, so it can be read after the members are destroyed.
StoreOrderSheet::~StoreOrderSheet() { *alive_ = false; }

// Looks for the scope from the sheet itself and then from its parent. The result is null when
// there is no scope or no session, and callers test for that.
ApiClient *StoreOrderSheet::client() const {
  AppScope *scope = AppScope::of(this);
  if (!scope) scope = parentWidget() ? AppScope::of(parentWidget()) : nullptr;
  return scope && scope->session ? &scope->session->client : nullptr;
}

// Uses the stored unit price if it is a number, and otherwise works it out from the total: an
// amount of 100 for a quantity of 3 gives 33.33. A quantity of zero or a missing figure leaves the
// field empty, so nothing is divided by zero.
QString StoreOrderSheet::initialPrice() const {
  if (initial_.contains("unit_price") && readNumber(initial_["unit_price"])) return plain(initial_["unit_price"]);
  const std::optional<double> q = readNumber(initial_.value("quantity", Json()));
  const std::optional<double> a = readNumber(initial_.value("amount", Json()));
  if (q && *q != 0 && a) return finance::plainNumber(roundTo(*a / *q, 2));
  return {};
}

// Empty while the book is loading, after a failed load and when no product is chosen. A result
// therefore also means that book_ is set, which onShelf and redraw rely on when they dereference
// it.
std::optional<StoreProduct> StoreOrderSheet::known() const {
  return book_ && !product_.isEmpty() ? book_->productOf(product_) : std::nullopt;
}

// The stock the order may draw on. When a Delivered order is edited and keeps its product, its own
// quantity is added back, because it has already left the stock: with 3 in the book and 2 on the
// order, up to 5 are available. Without this, saving such an order unchanged could be refused for
// lack of stock.
double StoreOrderSheet::onShelf() const {
  const std::optional<StoreProduct> p = known();
  if (!p) return 0;
  double stock = book_->stockOf(product_);
  if (row_ && asTrimmed(initial_, "status") == u"Delivered" && asTrimmed(initial_, "product") == product_)
    stock += readNumber(initial_.value("quantity", Json())).value_or(0);
  return stock;
}

QString StoreOrderSheet::finderMessage() const { return finderMessage_->text(); }
QString StoreOrderSheet::problemText() const { return problem_->text(); }

// Sets the form from the members and can be called at any time after construction. Handlers change
// the state first and then call this, so a new piece of state needs its widget updated here.
void StoreOrderSheet::redraw() {
  // The load is running for as long as there is neither a book nor an error.
  progress_->setVisible(!book_ && !loadError_);
  loadErrorLabel_->setText(loadError_.value_or(QString()));
  loadErrorLabel_->setVisible(loadError_.has_value());
  finder_->setVisible(!buyer_);
  findButton_->setEnabled(!finding_);
  findButton_->setText(finding_ ? u"Finding…"_s : u"Find"_s);
  finderMessage_->setVisible(!finderMessage_->text().isEmpty());
  results_list_->setVisible(!results_.empty());
  buyerCard_->setVisible(buyer_.has_value());
  if (buyer_) {
    // Admission number and phone keep their place with a dash or "None on record" when blank,
    // while the class line is left out altogether.
    QStringList lines{u"NAME\n"_s + asTrimmed(*buyer_, "student"),
                      u"ADMISSION NO.\n"_s + (asTrimmed(*buyer_, "admission_no").isEmpty() ? u"—"_s : asTrimmed(*buyer_, "admission_no")),
                      u"PHONE\n"_s + (asTrimmed(*buyer_, "phone").isEmpty() ? u"None on record"_s : asTrimmed(*buyer_, "phone"))};
    if (!asTrimmed(*buyer_, "class_name").isEmpty()) lines << u"CLASS\n"_s + asTrimmed(*buyer_, "class_name");
    buyerText_->setText(lines.join(u"\n\n"_s));
  }
  QStringList entries = book_ ? book_->productNames() : QStringList();
  // The order's product is offered even if the book does not list it or has not loaded yet, so
  // opening an old order does not lose its choice.
  if (!product_.isEmpty() && !entries.contains(product_)) entries << product_;
  // The list is rebuilt only when its length or the selection differs. redraw runs at each
  // keystroke in quantity and price, and refilling the box every time would be needless work.
  if (item_->count() != entries.size() || item_->currentText() != product_) {
    item_->clear();
    item_->addItems(entries);
    // Filling an empty box selects its first entry. With no product chosen, indexOf gives -1,
    // which clears that selection and lets the placeholder show.
    item_->setCurrentIndex(int(entries.indexOf(product_)));
  }
  // The hint to add a product appears only once the book has loaded and is empty; during the load
  // the usual "Select…" is shown.
  item_->setPlaceholderText(!book_ || !book_->productNames().isEmpty() ? u"Select…"_s
                                                                        : u"Add a product under Store Products first"_s);
  const std::optional<StoreProduct> p = known();
  shelf_->setVisible(p.has_value());
  if (p) shelf_->setText(u"In the store: "_s + finance::plainNumber(book_->stockOf(product_)) + u" · Price "_s + inrExact(p->price));
  // While either field cannot be read as a number the amount shows as zero, so half-typed input is
  // not reported as an error here.
  amount_->setText(inrExact(readNumber(storeOrderAmount(quantity_->text(), price_->text())).value_or(0)));
  deliveryNote_->setVisible(status_ == u"Delivered" && p.has_value());
  problem_->setVisible(!problem_->text().isEmpty());
  save_->setText(saving_ ? u"Saving…"_s : u"Save"_s);
  save_->setEnabled(!saving_);
  cancel_->setEnabled(!saving_);
}

// Runs once, from the constructor. A failure is kept in loadError_ and shown above the form;
// known() then stays empty, and the form itself remains open.
QCoro::Task<void> StoreOrderSheet::loadBook() {
  ApiClient *c = client();
  if (!c) co_return;
  std::shared_ptr<bool> alive = alive_;
  try {
    KavrelApi api(c->fresh());
    StoreBook book = co_await StoreBook::load(api);
    // The sheet may have been closed during the wait. This test comes before any member is used,
    // in the catch blocks as well as here.
    if (!*alive) co_return;
    book_ = std::move(book);
  } catch (const ApiError &e) {
    if (!*alive) co_return;
    loadError_ = e.message;
  } catch (...) {
    if (!*alive) co_return;
    loadError_ = u"Could not load the Student Store."_s;
  }
  redraw();
}

// Searches widely on the server and then looks for an exact admission number among the replies.
// One exact match is picked without asking; several are listed; with none, all replies are listed
// with a message saying so.
QCoro::Task<void> StoreOrderSheet::find() {
  const QString q = admission_->text().trimmed();
  // The old results go first, so a row of an earlier search cannot be picked while this one runs.
  results_.clear();
  results_list_->clear();
  finderMessage_->clear();
  if (q.isEmpty()) {
    finderMessage_->setText(u"Enter an admission number."_s);
    redraw();
    co_return;
  }
  ApiClient *c = client();
  if (!c) co_return;
  finding_ = true;
  redraw();
  std::shared_ptr<bool> alive = alive_;
  std::vector<Json> rows;
  // The error is kept in a local and handled after the try block, so one alive test covers both
  // success and failure.
  std::optional<QString> failure;
  try {
    const QString path = u"/api/erp/students?limit=20&q="_s + encodeUriComponent(q);
    const Json reply = co_await c->get(path);
    rows = ApiClient::items(reply);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    // a search that fails says so as a search, not as a save
    failure = u"Could not search the students. Please try again."_s;
  }
  if (!*alive) co_return;
  finding_ = false;
  if (failure) {
    finderMessage_->setText(*failure);
    redraw();
    co_return;
  }
  // The comparison ignores case, so "ad12" finds "AD12". The server's reply may also hold partial
  // matches, which is why it is not used as it stands.
  std::vector<Json> exact;
  for (const Json &r : rows)
    if (asTrimmed(r, "admission_no").toLower() == q.toLower()) exact.push_back(r);
  if (exact.size() == 1) {
    // Drawn before pick, which waits for another request, so that the button stops saying
    // "Finding…" right away.
    redraw();
    co_await pick(exact.front());
    co_return;
  }
  if (exact.size() > 1) results_ = exact;
  else if (!rows.empty()) {
    results_ = rows;
    finderMessage_->setText(u"No student has admission number "_s + q + u" exactly. Pick one of these, or check the number."_s);
  } else finderMessage_->setText(u"No registered student has admission number "_s + q + u"."_s);
  // Rows are added in the order of results_, because the click handlers use the row number as
  // index.
  for (const Json &r : results_) {
    auto *item = new QListWidgetItem(fullName(r) + u"    "_s + asTrimmed(r, "admission_no"), results_list_);
    item->setToolTip(plainToolTip(fullName(r)));
  }
  redraw();
}

// Takes the student by value: the handlers pass an element of results_, which the first line
// clears, and the copy also has to last through the wait for the guardians.
QCoro::Task<void> StoreOrderSheet::pick(Json student) {
  results_.clear();
  results_list_->clear();
  finderMessage_->clear();
  ApiClient *c = client();
  std::shared_ptr<bool> alive = alive_;
  const QString id = asTrimmed(student, "id");
  QString phone;
  if (c) {
    try {
      KavrelApi api(*c);
      // The first guardian with a usable mobile number wins and the rest are not looked at.
      for (const Json &g : co_await api.erp.studentGuardians(id))
        if (const QString m = mobileOf(g.is_object() ? g.value("phone", Json()) : Json()); !m.isEmpty()) {
          phone = m;
          break;
        }
    } catch (...) {
      // the profile's numbers are tried instead
    }
  }
  if (!*alive) co_return;
  // Reached when no guardian gave a number or the request failed. The student's profile is then
  // tried in the order contact, phone, mobile. If that yields nothing the buyer is still set, with
  // an empty phone.
  if (phone.isEmpty()) {
    const Json profile = student.is_object() ? student.value("profile", Json()) : Json();
    if (profile.is_object())
      for (const char *key : {"contact", "phone", "mobile"})
        if (const QString m = mobileOf(profile.value(key, Json())); !m.isEmpty()) {
          phone = m;
          break;
        }
  }
  // Uses the same five keys as the constructor does for a saved order, so redraw and
  // storeOrderData meet one shape wherever the buyer came from.
  buyer_ = Json{{"student_id", ss(asTrimmed(student, "id"))},
                {"student", ss(fullName(student))},
                {"admission_no", ss(asTrimmed(student, "admission_no"))},
                {"phone", ss(phone)},
                {"class_name", ss(asTrimmed(student, "class_label"))}};
  redraw();
}

// Choosing a product replaces the unit price with the product's own, including one typed by hand.
// If the book does not know the product, the price stays as it was.
void StoreOrderSheet::pickProduct(const QString &name) {
  product_ = name;
  if (const std::optional<StoreProduct> p = known()) price_->setText(finance::plainNumber(p->price));
  redraw();
}

// Checks first and writes after. A problem is shown in the form and nothing is sent; a failed
// request also leaves the form open with its entries, so the user can try again.
QCoro::Task<void> StoreOrderSheet::submit() {
  // A second call while a save is running does nothing, so one order is not sent twice.
  if (saving_) co_return;
  StoreOrderEntry entry{row_.has_value(), price_->text(), product_, quantity_->text(), status_};
  const std::optional<StoreProduct> p = known();
  const QString problem = storeOrderProblem(entry, buyer_.has_value(), p, onShelf());
  // Set even when it is empty, which removes the message of an earlier attempt.
  problem_->setText(problem);
  redraw();
  if (!problem.isEmpty()) co_return;
  // Dereferencing buyer_ relies on storeOrderProblem having reported a missing buyer above. For an
  // edit the stored data goes along as well; a new order passes none.
  const Json data = storeOrderData(*buyer_, entry, row_ ? std::optional<Json>(initial_) : std::nullopt, p);
  ApiClient *c = client();
  if (!c) co_return;
  saving_ = true;
  redraw();
  std::shared_ptr<bool> alive = alive_;
  std::optional<QString> failure;
  try {
    const Json body{{"data", data}};
    const QString path = row_ ? u"/api/erp/records/orders/"_s + encodeComponent(asTrimmed(*row_, "id")) : u"/api/erp/records/orders"_s;
    // An existing row is patched under its id, a new order is posted to the collection.
    if (row_) co_await once(this, *c).patch(path, body);
    else co_await once(this, *c).post(path, body);
  } catch (const ApiError &e) {
    failure = e.message.isEmpty() ? u"Could not save. Please try again."_s : e.message;
  } catch (...) {
    failure = u"Could not save. Please try again."_s;
  }
  if (!*alive) co_return;
  // Cleared on both outcomes; after a failure this is what makes Save and Cancel usable again.
  saving_ = false;
  if (failure) {
    problem_->setText(*failure);
    redraw();
    co_return;
  }
  finishWith(true);
}

QCoro::Task<std::optional<bool>> openStoreOrderEditor(QWidget *context, std::optional<Json> row) {
  auto *sheet = new StoreOrderSheet(std::move(row), context);
  // The sheet is a child of context and can be deleted with it while the dialog is open. The
  // QPointer turns null in that case, and the function returns nothing without touching the sheet.
  QPointer<StoreOrderSheet> guard(sheet);
  const int answer = co_await openAndWait(sheet);
  std::optional<bool> out;
  if (guard) {
    // Only an accepted dialog that carries a value gives an answer; any other way of closing
    // leaves the result empty.
    if (answer == QDialog::Accepted && guard->value()) out = guard->value()->toBool();
    guard->deleteLater();
  }
  co_return out;
}

} // namespace kavrel::records
