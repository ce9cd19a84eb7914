/*
 * Looks up students by class or by registered phone and lets staff create a login for a parent, or
 * reset, disable and enable an existing one, depending on the mode given at construction. fetch()
 * loads the classes for the picker, search() fills rows_, and refreshRows() turns rows_ into cards
 * whose buttons lead to createFor(), reset() or toggle(). These three set acting_ so that one
 * write runs at a time, then search again so the cards show what the service now holds. The screen
 * can be destroyed while a coroutine is suspended, so members are touched after a wait only once a
 * QPointer shows it is still there.
 */
#include "features/access/parent_login_screen.h"

#include "core/api/kavrel_api.h"
#include "core/forms/form_problem.h"
#include "core/forms/guardians.h"
#include "core/net/api_error.h"
#include "core/values/kv_rules.h"
#include "features/common/card_list.h"
#include "features/common/confirm_dialog.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_text_dialog.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::access {

namespace {

const QString kPath = u"/api/erp/parent-logins"_s;

// Gives an empty string for a row that is not an object, a missing key and a JSON null alike, so
// callers test isEmpty() and need no checks of their own.
QString text(const Json &row, const char *key) {
  const Json v = row.is_object() ? row.value(key, Json()) : Json();
  return v.is_null() ? QString() : textOf(v);
}

// Strict: only the JSON value true counts. A missing key, null, the number 1 or the string "true"
// all give false.
bool yes(const Json &row, const char *key) { return row.is_object() && row.value(key, Json()) == true; }

// Drops blank parts so that no separator is left dangling: "5" and "B" with " - " give "5 - B",
// while "5" and an empty section give just "5". Parts that are kept are not trimmed.
QString joinedNonEmpty(const QStringList &parts, const QString &sep) {
  QStringList out;
  for (const QString &p : parts)
    if (!p.trimmed().isEmpty()) out << p;
  return out.join(sep);
}

// The guardian id is required as well as the flag because reset() and toggle() build their request
// path from it.
bool hasLogin(const Json &row) { return !text(row, "guardian_id").isEmpty() && yes(row, "has_login"); }

} // namespace

ParentLoginScreen::ParentLoginScreen(bool createMode, QWidget *parent) : LoadingScreen(parent), create_(createMode) {
  setObjectName(u"parentLoginScreen"_s);
  setRefreshable(false);
  setHeader(new KvAppBar({.title = create_ ? u"Create Parent Login"_s : u"Parent Login Manage"_s}, this));

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 12);
  col->setSpacing(10);
  auto *card = new QFrame(page);
  card->setObjectName(u"searchCard"_s);
  card->setFrameShape(QFrame::StyledPanel);
  auto *cc = new QVBoxLayout(card);
  auto *tabs = new QHBoxLayout;
  classTab_ = new QPushButton(u"Class"_s, card);
  phoneTab_ = new QPushButton(u"Phone"_s, card);
  // A checkable button flips itself when clicked, so a click on the tab already chosen would
  // uncheck it. setByPhone() sets both tabs afterwards, which keeps exactly one checked.
  for (QPushButton *b : {classTab_, phoneTab_}) {
    b->setProperty("kind", u"chip"_s);
    b->setCheckable(true);
    tabs->addWidget(b);
  }
  classTab_->setObjectName(u"byClass"_s);
  phoneTab_->setObjectName(u"byPhone"_s);
  tabs->addStretch(1);
  connect(classTab_, &QPushButton::clicked, this, [this] { setByPhone(false); });
  connect(phoneTab_, &QPushButton::clicked, this, [this] { setByPhone(true); });
  cc->addLayout(tabs);
  classBox_ = new QWidget(card);
  classHolder_ = new QVBoxLayout(classBox_);
  classHolder_->setContentsMargins(0, 0, 0, 0);
  cc->addWidget(classBox_);
  phone_ = new QLineEdit(card);
  phone_->setObjectName(u"phone"_s);
  phone_->setPlaceholderText(u"Registered phone"_s);
  phone_->setAccessibleName(u"Registered phone"_s);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  connect(phone_, &QLineEdit::returnPressed, this, [this] { search(); });
  cc->addWidget(phone_);
  searchButton_ = new QPushButton(u"Search"_s, card);
  searchButton_->setObjectName(u"search"_s);
  searchButton_->setProperty("kind", u"filled"_s);
  connect(searchButton_, &QPushButton::clicked, this, [this] { search(); });
  cc->addWidget(searchButton_);
  col->addWidget(card);
  progress_ = new QProgressBar(page);
  // Equal minimum and maximum make Qt draw a busy bar with no percentage, as the length of a
  // search is not known.
  progress_->setRange(0, 0);
  progress_->setMaximumHeight(3);
  progress_->setTextVisible(false);
  progress_->hide();
  col->addWidget(progress_);
  message_ = plainLine({}, page);
  message_->setObjectName(u"message"_s);
  message_->hide();
  col->addWidget(message_);
  model_ = new CardModel(this);
  list_ = new CardListView(page);
  list_->setObjectName(u"parentLogins"_s);
  list_->setAccessibleName(u"Students and their parents' logins"_s);
  list_->setModel(model_);
  connect(list_, &CardListView::action, this, [this](int i, const QString &key) {
    // The index comes from the view, so it is checked against rows_ before use. The row is then
    // copied, because a later search replaces rows_ while the action is still waiting.
    if (i < 0 || i >= int(rows_.size()) || acting_) return;
    const Json row = rows_[size_t(i)];
    if (key == u"create"_s) createFor(row);
    else if (key == u"reset"_s) reset(row);
    else if (key == u"toggle"_s) toggle(row);
  });
  col->addWidget(list_, 1);
  setContent(readableBand(page, 960));
  // Must come after the tabs, the class box and the phone field exist, since it touches all four.
  setByPhone(false);
}

ApiClient *ParentLoginScreen::client() const { return sessionClientOf(this); }

// Only switches which input is shown. The picked class, the typed phone and the rows already found
// stay as they are, so switching back loses nothing.
void ParentLoginScreen::setByPhone(bool on) {
  byPhone_ = on;
  classTab_->setChecked(!on);
  phoneTab_->setChecked(on);
  classBox_->setVisible(!on);
  phone_->setVisible(on);
}

// A missing session fails the load, but a failed class request does not: it gives an empty array,
// so the screen still opens and searching by phone still works.
QCoro::Task<Json> ParentLoginScreen::fetch() {
  ApiClient *c = client();
  if (!c) throw ApiError(0, u"Not signed in."_s);
  KavrelApi api(*c);
  Json out = Json::array();
  try {
    const std::vector<Json> classes = co_await api.erp.classes();
    for (const Json &cl : classes) out.push_back(cl);
  } catch (...) {
    // the picker stays empty
  }
  co_return out;
}

// Runs after each load and builds the picker afresh. classId_ outlives the old picker and is
// handed to the new one, so the choice survives.
void ParentLoginScreen::present(const Json &data) {
  clearLayout(classHolder_);
  const std::vector<Choice> choices = choicesFrom(data, [](const Json &c) { return text(c, "name"); });
  auto *picker = new KvPicker({.label = u"Class"_s,
                               .value = classId_.isEmpty() ? std::nullopt : std::optional<QString>(classId_),
                               .choices = choices,
                               .onChanged = [this](QString id) { classId_ = id; },
                               .hint = u"Select…"_s});
  picker->setObjectName(u"class"_s);
  classHolder_->addWidget(picker);
  refreshRows();
}

void ParentLoginScreen::setMessage(const QString &t) {
  message_->setText(t);
  message_->setVisible(!t.isEmpty());
}

// Builds one query from the active tab, for example class_id=7 or phone= with the trimmed number
// encoded. With nothing picked or typed it shows a prompt and sends no request. When the request
// fails, the message is shown and the earlier rows stay in the list.
QCoro::Task<void> ParentLoginScreen::search() {
  QString query;
  if (!byPhone_ && !classId_.isEmpty()) query = u"class_id="_s + encodeComponent(classId_);
  if (byPhone_ && !phone_->text().trimmed().isEmpty()) query = u"phone="_s + encodeUriComponent(phone_->text().trimmed());
  if (query.isEmpty()) {
    setMessage(byPhone_ ? u"Enter the registered phone."_s : u"Pick a class."_s);
    co_return;
  }
  ApiClient *c = client();
  if (!c) co_return;
  QPointer<ParentLoginScreen> self(this);
  // Disabling the button does not stop the Return key in the phone field or searchAfterAction()
  // from starting another search. The ticket marks the latest one, so a slow older reply cannot
  // overwrite newer rows.
  const auto ticket = searches_.next();
  searching_ = true;
  searchButton_->setEnabled(false);
  progress_->show();
  setMessage({});
  const QString path = kPath + u'?' + query;
  std::optional<QString> failure;
  std::vector<Json> found;
  try {
    // a login made at another desk since the last search must show: read past the GET cache
    found = ApiClient::items(co_await c->fresh().get(path));
  } catch (...) {
    failure = cpErrorText(std::current_exception());
  }
  // The superseded search leaves the button and progress bar alone too, since the newer search is
  // still using them and will restore them.
  if (!self || !searches_.isCurrent(ticket)) co_return; // a newer search owns the list
  searching_ = false;
  searchButton_->setEnabled(true);
  progress_->hide();
  if (failure) setMessage(*failure);
  else rows_ = std::move(found);
  refreshRows();
}

// The cards are rebuilt because each button's enabled state is fixed when its card is made.
void ParentLoginScreen::setActing(bool on) {
  acting_ = on;
  refreshRows();
}

void ParentLoginScreen::refreshRows() {
  const std::vector<Json> rows = rows_;
  const bool create = create_;
  const bool acting = acting_;
  // The lambda holds its own copies of the rows and flags, so cards it builds do not depend on
  // later changes to the members. Any change to rows_ or acting_ therefore needs another
  // refreshRows() to be seen.
  model_->reset(int(rows.size()), [rows, create, acting](int i) {
    const Json &r = rows[size_t(i)];
    CardData d;
    d.title = text(r, "student_name");
    const bool login = yes(r, "has_login");
    d.pill = login ? (yes(r, "is_active") ? u"Active"_s : u"Disabled"_s) : u"Not created"_s;
    d.pillTone = login ? (yes(r, "is_active") ? KvTone::ok : KvTone::danger) : KvTone::neutral;
    // One line of whatever is known, such as "A12 · 5 - B · Mother's name, mother · phone ·
    // username"; the inner joins keep class with section and name with relation.
    d.mutedLines << joinedNonEmpty({text(r, "admission_no"),
                                    joinedNonEmpty({text(r, "class_name"), text(r, "section_name")}, u" - "_s),
                                    joinedNonEmpty({text(r, "guardian_name"), text(r, "relation")}, u", "_s),
                                    text(r, "phone"), text(r, "username")},
                                   u" · "_s);
    if (create) {
      d.buttons << CardButton{u"create"_s, u"Create login"_s, CardButton::filled, {}, !acting};
    } else if (!hasLogin(r)) {
      d.mutedLines << u"No login yet"_s;
    } else {
      d.buttons << CardButton{u"reset"_s, u"Reset"_s, CardButton::outlined, {}, !acting};
      d.buttons << CardButton{u"toggle"_s, yes(r, "is_active") ? u"Disable"_s : u"Enable"_s, CardButton::filled, {}, !acting};
    }
    return d;
  });
}

// Refuses by throwing FormProblem, so it must be awaited inside the caller's try block and before
// the write. A blank email has nothing to compare and passes without loading the student.
QCoro::Task<void> ParentLoginScreen::refuseChildsOwnEmail(QString studentId, QString email) {
  if (email.trimmed().isEmpty()) co_return;
  ApiClient *c = client();
  if (!c) co_return;
  KavrelApi api(*c);
  const Json student = co_await api.erp.student(studentId);
  if (const std::optional<QString> refusal = parentLoginRefusal(email, student)) throw FormProblem(*refusal);
}

QCoro::Task<void> ParentLoginScreen::showCredentials(Json reply, QString title) {
  const QString body = u"Username: "_s + text(reply, "username") + u"\nPassword: "_s + text(reply, "password") +
                       u"\n\nHand these to the parent. The password is not shown again."_s;
  co_await showOnceText(this, title, body);
}

// Ends a failed action: without clearing acting_ here the card buttons would stay disabled.
// Callers check that the screen still exists first.
void ParentLoginScreen::actionFailed(const std::exception_ptr &error) {
  showSnack(this, cpErrorText(error));
  setActing(false);
}

// acting_ stays set until the search returns, so no button works on a row that is about to be
// replaced.
QCoro::Task<void> ParentLoginScreen::searchAfterAction() {
  QPointer<ParentLoginScreen> self(this);
  co_await search();
  if (self) setActing(false);
}

// Checks the first guardian's email against the student's record, then posts only the student id.
// The row is taken by value because the coroutine outlives the click that started it.
QCoro::Task<void> ParentLoginScreen::createFor(Json row) {
  ApiClient *c = client();
  if (!c || acting_) co_return;
  QPointer<ParentLoginScreen> self(this);
  // Set before the first wait, so a second click finds acting_ true and returns.
  setActing(true);
  Json reply;
  try {
    KavrelApi api(*c);
    const QString studentId = text(row, "student_id");
    const std::vector<Json> guardians = co_await api.erp.studentGuardians(studentId);
    if (!self) co_return;
    if (!guardians.empty()) co_await refuseChildsOwnEmail(studentId, text(guardians.front(), "email"));
    if (!self) co_return;
    Json body = Json::object();
    body["student_id"] = ss(studentId);
    reply = co_await once(this, *c).post(kPath, body);
    if (!reply.is_object()) throw ApiError(0, u"The service sent no login."_s);
  } catch (...) {
    if (self) self->actionFailed(std::current_exception());
    co_return;
  }
  if (!self) co_return;
  // For an account that already existed no password was set, so the text shows the username alone
  // instead of going through showCredentials().
  if (reply.value("existed", Json()) == true) {
    const QString body = u"Username: "_s + text(reply, "username") +
                         u"\n\nThis email already had a Kavrel login, so no new password was set. The parent signs in "
                         u"with the password that account already uses."_s;
    co_await showOnceText(this, u"Linked to an existing login"_s, body);
  } else {
    const QString title = u"Parent login for "_s + text(row, "student_name");
    co_await showCredentials(reply, title);
  }
  if (self) co_await self->searchAfterAction();
}

// Asks first and sets acting_ only after a yes, so cancelling leaves the cards untouched. The
// row's username is what gets checked against the student's own email before the reset is sent.
QCoro::Task<void> ParentLoginScreen::reset(Json row) {
  ApiClient *c = client();
  if (!c || acting_) co_return;
  QPointer<ParentLoginScreen> self(this);
  const QString who = text(row, "guardian_name").isEmpty() ? u"this parent"_s : text(row, "guardian_name");
  const ConfirmArgs ask{.title = u"Reset the password for "_s + who + u'?',
                        .text = u"Their current password stops working."_s,
                        .confirm = u"Reset"_s};
  const bool go = co_await confirmDialog(this, ask);
  if (!go || !self) co_return;
  setActing(true);
  Json reply;
  try {
    co_await refuseChildsOwnEmail(text(row, "student_id"), text(row, "username"));
    if (!self) co_return;
    Json empty = Json::object();
    const QString path = kPath + u'/' + encodeComponent(text(row, "guardian_id")) + u"/reset-password"_s;
    reply = co_await once(this, *c).post(path, empty);
    if (!reply.is_object()) throw ApiError(0, u"The service sent no password."_s);
  } catch (...) {
    if (self) self->actionFailed(std::current_exception());
    co_return;
  }
  if (!self) co_return;
  const QString name = text(row, "guardian_name").isEmpty() ? text(row, "student_name") : text(row, "guardian_name");
  const QString title = u"New password for "_s + name;
  co_await showCredentials(reply, title);
  if (self) co_await self->searchAfterAction();
}

// Sends the opposite of the state in the row: is_active true sends false, while false or missing
// sends true. There is no confirmation, as the same button reverses it.
QCoro::Task<void> ParentLoginScreen::toggle(Json row) {
  ApiClient *c = client();
  if (!c || acting_) co_return;
  QPointer<ParentLoginScreen> self(this);
  setActing(true);
  try {
    Json body = Json::object();
    body["is_active"] = !yes(row, "is_active");
    const QString path = kPath + u'/' + encodeComponent(text(row, "guardian_id"));
    co_await once(this, *c).patch(path, body);
  } catch (...) {
    if (self) self->actionFailed(std::current_exception());
    co_return;
  }
  if (self) co_await self->searchAfterAction();
}

} // namespace kavrel::access
