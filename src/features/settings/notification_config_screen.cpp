/*
 * Shows the configuration on two tabs and writes it back as one document. The reply from fetch()
 * goes through present(), which lays it over the defaults into doc_ and has build() draw both
 * pages from it. Switches, channel chips and the time picker change doc_ at once, whereas typed
 * texts stay in their inputs until document() gathers them for save(). readOk_ and saving_
 * together decide whether saving is possible, and syncButtons() must follow a change to either so
 * that the Update buttons agree.
 */
#include "features/settings/notification_config_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "features/common/date_pick.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/settings/notification_config.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::settings {

using namespace Qt::StringLiterals;

namespace {

// The absent time has no text input, so document() finds no widget for it and keeps the value the
// picker put in doc_.
const char *const textKeys[] = {"absentTime", "regStartText", "demandRemarks1", "demandRemarks2", "attendanceOutMinutes"};

// A missing or null member, or a document that is no object, reads as empty text.
QString textIn(const Json &doc, const char *key) {
  return doc.is_object() && doc.contains(key) && !doc[key].is_null() ? textOf(doc[key]) : QString();
}

const QString feeSmsExample =
    u"Dear Rahul Sharma, we have received ₹12,500 by UPI. Tuition Fee ₹10,000 · Transport Fee ₹2,500. Thank you."_s;

} // namespace

NotificationConfigScreen::NotificationConfigScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"notificationConfigScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Notification Configuration"_s, .actions = {refreshButton()}}, this));
  setFailureSentence(u"Couldn't load the notification configuration."_s);
  setRetry(u"Try again"_s);
  setLoadingText(u"Loading the configuration"_s);
  auto *bar = new QWidget;
  auto *barBox = new QVBoxLayout(bar);
  barBox->setContentsMargins(16, 10, 16, 4);
  tabs_ = new PlatformSegments({u"Additional"_s, u"Notifications"_s}, 0, [this](int i) { chooseTab(i); }, bar);
  tabs_->setObjectName(u"configTabs"_s);
  tabs_->setAccessibleName(u"Configuration tabs"_s);
  barBox->addWidget(tabs_);
  setToolbar(readableBand(bar, 880));
  pages_ = new QStackedWidget;
  setContent(pages_);
  // a failed read leaves nothing that may be written over the stored document
  connect(this, &LoadingScreen::failed, this, [this] {
    // doc_ keeps what it held. The flag alone makes save() return early and disables the Update
    // buttons, until present() runs after a later read that succeeds.
    readOk_ = false;
    syncButtons();
  });
}

// Being signed out is thrown as an error so that it counts as a failed load. A setting that has no
// stored value is not a failure: it becomes a null value, from which present() shows the defaults.
QCoro::Task<Json> NotificationConfigScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw ApiError(0, u"Not signed in."_s);
  ErpApi erp(freshRead() ? client->fresh() : *client);
  const std::optional<Json> reply = co_await erp.setting(notificationConfigKey);
  co_return reply.value_or(Json());
}

// The document sits under "value" in the reply. A null reply, or a value that is no object,
// hydrates to the plain defaults, which can then be edited and saved like a stored document.
void NotificationConfigScreen::present(const Json &data) {
  const Json value = data.is_object() ? data.value("value", Json()) : Json();
  doc_ = hydrateNotificationConfig(value.is_object() ? std::optional<Json>(value) : std::nullopt);
  // Set before build(), which ends in syncButtons() and would otherwise leave the new Update
  // buttons disabled after a first load.
  readOk_ = true;
  build();
}

// Draws both pages anew from doc_. Text typed but not saved lives only in the old inputs, so it is
// gone after this.
void NotificationConfigScreen::build() {
  while (pages_->count() > 0) {
    QWidget *w = pages_->widget(0);
    // Removing a page does not delete it, and the stack remains its parent, so it has to be
    // deleted separately. The deletion waits for the event loop, which lets a handler of the old
    // page that is still running finish.
    pages_->removeWidget(w);
    w->deleteLater();
  }
  // These hold plain pointers into the old pages. Left in place, they would lead document() and
  // syncButtons() to deleted widgets.
  lines_.clear();
  blocks_.clear();
  updates_.clear();
  // The order of the pages must match the labels given to the segments: index 0 is "Additional"
  // and index 1 is "Notifications".
  pages_->addWidget(additional());
  pages_->addWidget(channels());
  // Emptying the stack lost its current page, so the tab the user was on is restored after a
  // refresh.
  pages_->setCurrentIndex(tab_);
  syncButtons();
}

// Also usable from code, since it moves the segments and the page together. The index is
// remembered for the next build().
void NotificationConfigScreen::chooseTab(int index) {
  tab_ = index;
  tabs_->setSelected(index);
  pages_->setCurrentIndex(index);
}

// The button joins updates_, through which syncButtons() reaches it. Both buttons save the whole
// document and differ only in the sentence shown afterwards.
QPushButton *NotificationConfigScreen::updateButton(const QString &success, QWidget *parent) {
  auto *b = new QPushButton(u"Update"_s, parent);
  b->setObjectName(u"configUpdate"_s);
  b->setProperty("kind", u"filled"_s);
  // The task is not awaited here. save() catches what the write throws and shows it as a message
  // itself.
  connect(b, &QPushButton::clicked, this, [this, success] { (void)save(success); });
  updates_ << b;
  return b;
}

// Changes both tabs' buttons together, so a save begun on one tab also shows as "Saving…" on the
// other.
void NotificationConfigScreen::syncButtons() {
  for (QPushButton *b : std::as_const(updates_)) {
    b->setEnabled(readOk_ && !saving_);
    b->setText(saving_ ? u"Saving…"_s : u"Update"_s);
  }
}

// A tick goes straight into doc_ under the key, but reaches the server only with the next save.
QWidget *NotificationConfigScreen::toggle(const char *key, const QString &label, const QString &explanation, QWidget *parent) {
  auto *inner = new QWidget;
  auto *line = new QHBoxLayout(inner);
  line->setContentsMargins(14, 12, 14, 12);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(plainLine(label, inner, Kv::ink, 14, 600));
  texts->addWidget(plainLine(explanation, inner, Kv::muted, 12.5));
  line->addLayout(texts, 1);
  auto *box = new QCheckBox(inner);
  box->setObjectName(u"toggle-"_s + QString::fromLatin1(key));
  box->setAccessibleName(label);
  box->setAccessibleDescription(explanation);
  // The type is tested before the value is taken, because reading a non-boolean as bool would
  // throw. Such a value shows as unticked.
  box->setChecked(doc_.value(key, Json()).is_boolean() && doc_[key].get<bool>());
  const std::string k = key;
  // Connected after the first setChecked, so drawing the box does not write to doc_. The key is
  // captured as a string of its own, independent of the pointer passed in.
  connect(box, &QCheckBox::toggled, this, [this, k](bool on) { doc_[k] = on; });
  line->addWidget(box, 0, Qt::AlignVCenter);
  return new KvTile(inner, {0, 0, 0, 8}, parent);
}

// One line gives a line edit kept in lines_, more give a text block kept in blocks_. Typing does
// not touch doc_; document() looks the input up by its key, so the key must also be in textKeys
// for the text to be saved.
QWidget *NotificationConfigScreen::field(const char *key, const QString &label, const QString &note, int lines,
                                         QWidget *parent) {
  auto *inner = new QWidget;
  auto *box = new QVBoxLayout(inner);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(6);
  const QString k = QString::fromLatin1(key);
  QWidget *input = nullptr;
  if (lines == 1) {
    auto *edit = new QLineEdit(textIn(doc_, key), inner);
    lines_.insert(k, edit);
    input = edit;
  } else {
    auto *edit = new QPlainTextEdit(textIn(doc_, key), inner);
    // Tab moves on to the next control instead of putting a tab character into the text.
    edit->setTabChangesFocus(true);
    // Allows 22 pixels a line plus 16 for the frame and margins, so four lines make 104.
    edit->setFixedHeight(lines * 22 + 16);
    blocks_.insert(k, edit);
    input = edit;
  }
  input->setObjectName(u"field-"_s + k);
  box->addWidget(new FieldLabel(label, input, inner));
  if (!note.isEmpty()) box->addWidget(plainLine(note, inner, Kv::muted, 12));
  return new KvCard(inner, {}, {14, 12, 14, 12}, parent);
}

QWidget *NotificationConfigScreen::additional() {
  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(16, 10, 16, 24);
  column->setSpacing(10);

  auto *timeBox = new QWidget;
  auto *timeColumn = new QVBoxLayout(timeBox);
  timeColumn->setContentsMargins(0, 0, 0, 0);
  timeColumn->setSpacing(6);
  timeButton_ = new QPushButton(timeBox);
  timeButton_->setObjectName(u"absentTime"_s);
  timeButton_->setProperty("kind", u"outlined"_s);
  timeButton_->setIcon(kvKeyIcon(u"clock"_s, kvColor(Kv::ink)));
  const QString time = textIn(doc_, "absentTime");
  // The stored text is shown as it is, even if it cannot be read as a time; such a text is refused
  // only at save.
  timeButton_->setText(time.isEmpty() ? u"Pick a time"_s : time);
  connect(timeButton_, &QPushButton::clicked, this, [this] { (void)pickAbsentTime(); });
  auto *timeLine = new QHBoxLayout;
  timeLine->addWidget(timeButton_);
  timeLine->addStretch(1);
  auto *timeHolder = new QWidget(timeBox);
  timeHolder->setLayout(timeLine);
  timeLine->setContentsMargins(0, 0, 0, 0);
  timeColumn->addWidget(new FieldLabel(u"Student Absent Alert Sent Time"_s, timeHolder, timeBox));
  timeColumn->addWidget(plainLine(u"The absent alert is sent at this time each school day."_s, timeBox, Kv::muted, 12));
  column->addWidget(new KvCard(timeBox, {}, {14, 12, 14, 12}, page));

  column->addWidget(toggle("feeSmsDetail", u"Fee Payment In Detail Sms Enabled"_s, feeSmsExample, page));
  column->addWidget(field("regStartText", u"Student Registration Start Text"_s,
                          u"Example 1 : EDU0001 · Example 2 : EDU0002 · Example 3 : EDU0003"_s, 1, page));
  column->addWidget(field("demandRemarks1", u"Demand Receipt Remarks"_s,
                          u"Dear Parents, you can pay the fee online by NEFT/IMPS…"_s, 4, page));
  column->addWidget(field("demandRemarks2", u"Demand Receipt Remarks"_s,
                          u"Dear Parents, Send your child on scheduled time for exams. Student should bring their own pen/pencil etc."_s,
                          4, page));
  column->addWidget(toggle("singlePageReceipt", u"Single Page Receipt Enable"_s,
                           u"This enables single receipt or double receipt in 1 page."_s, page));
  column->addWidget(toggle("studentDobRemove", u"Student Dob Remove"_s,
                           u"This will remove dob details from student ID card print."_s, page));
  column->addWidget(toggle("attendanceSmsSkip", u"Attedance Sms Skip For App User"_s,
                           u"This will stop sending attendance in/out SMS to students who registered on parent app."_s, page));
  column->addWidget(field("attendanceOutMinutes", u"Attendance Out Notification — after N minutes of In Time"_s,
                          u"Default 60 minutes; from 5 to 240 minutes"_s, 1, page));
  // kept as typed: the bounded reader refuses anything but 5 to 240 at save, with its sentence
  if (QLineEdit *minutes = lines_.value(u"attendanceOutMinutes"_s)) minutes->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addWidget(updateButton(u"Configuration updated ✓"_s, page));
  column->addStretch(1);
  return readableScroll(page, 880);
}

// Draws one card for each row of doc_ and one chip for each channel. Nothing here is gathered at
// save, since each chip writes its own change into doc_.
QWidget *NotificationConfigScreen::channels() {
  auto *page = new QWidget;
  auto *column = new QVBoxLayout(page);
  column->setContentsMargins(16, 10, 16, 24);
  column->setSpacing(10);
  const Json &rows = doc_["notifications"];
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const QString name = textOf(rows[i].value("name", Json("")));
    auto *inner = new QWidget;
    auto *box = new QVBoxLayout(inner);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    box->addWidget(plainLine(name, inner, Kv::ink, 14, 700));
    auto *chips = new QWidget(inner);
    auto *flow = new FlowLayout(chips, 8);
    const std::pair<const char *, QString> channelList[] = {
        {"sms", u"SMS"_s}, {"email", u"Email"_s}, {"app", u"App"_s}, {"whatsapp", u"WhatsApp"_s}};
    for (const auto &[key, label] : channelList) {
      auto *chip = new QPushButton(label, chips);
      // The name joins the row's index and the channel: the app chip of the first row is
      // "channel-0-app".
      chip->setObjectName(u"channel-"_s + QString::number(i) + u'-' + QString::fromLatin1(key));
      chip->setProperty("kind", u"chip"_s);
      chip->setCheckable(true);
      const Json v = rows[i].value(key, Json());
      chip->setChecked(v.is_boolean() && v.get<bool>());
      chip->setAccessibleName(name + u", "_s + label);
      const std::string k = key;
      // The chip finds its row by index, so the rows must keep their order and number while the
      // page stands. Turning off the app chip of the first row sets "app" of row 0 to false.
      connect(chip, &QPushButton::toggled, this, [this, i, k](bool on) { doc_["notifications"][i][k] = on; });
      flow->addWidget(chip);
    }
    box->addWidget(chips);
    column->addWidget(new KvCard(inner, {}, {14, 12, 14, 12}, page));
  }
  column->addWidget(updateButton(u"Notification settings updated ✓"_s, page));
  column->addStretch(1);
  return readableScroll(page, 880);
}

// Works on a copy, so collecting the typed texts for a check or a save leaves doc_ unchanged. A
// key without an input keeps its value from doc_.
Json NotificationConfigScreen::document() const {
  Json out = doc_;
  for (const char *key : textKeys) {
    const QString k = QString::fromLatin1(key);
    if (QLineEdit *e = lines_.value(k)) out[key] = ss(e->text());
    else if (QPlainTextEdit *p = blocks_.value(k)) out[key] = ss(p->toPlainText());
  }
  return out;
}

QCoro::Task<void> NotificationConfigScreen::pickAbsentTime() {
  QPointer<NotificationConfigScreen> self(this);
  // The picker opens at the current time, or at 11:15 when that text cannot be read.
  const QTime initial = parseAlertTime(textIn(doc_, "absentTime")).value_or(QTime(11, 15));
  const std::optional<QTime> chosen = co_await pickTime(this, initial, u"Absent alert time"_s);
  // The screen may have been destroyed while the picker was open, so self is tested before a
  // member is used. A cancelled picker changes nothing.
  if (!self || !chosen) co_return;
  // Written in the form parseAlertTime accepts, so a picked time passes the check in save().
  doc_["absentTime"] = ss(formatAlertTime(*chosen));
  if (timeButton_) timeButton_->setText(formatAlertTime(*chosen));
}

// The sentence is taken by value, so the coroutine has its own copy after the caller has returned.
QCoro::Task<void> NotificationConfigScreen::save(QString success) {
  if (saving_ || !readOk_) co_return;
  // The same snapshot is checked and sent, so typing during the request cannot alter what goes
  // out.
  const Json sending = document();
  if (const std::optional<QString> problem = notificationConfigProblem(sending)) {
    showSnack(this, *problem);
    co_return;
  }
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<NotificationConfigScreen> self(this);
  // Set before the first wait, so a second click during the request returns at the top.
  saving_ = true;
  syncButtons();
  // The failure is only noted inside the handlers. Control then reaches the same lines after
  // success and failure, and saving_ is cleared in both cases.
  std::optional<QString> failure;
  try {
    ErpApi erp(once(this, *client));
    co_await erp.putSetting(notificationConfigKey, sending);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = u"Couldn't save the configuration"_s;
  }
  // The request can outlast the screen; past this point members are used again.
  if (!self) co_return;
  saving_ = false;
  syncButtons();
  if (failure) {
    showSnack(this, *failure);
    co_return;
  }
  doc_ = sending;
  showSnack(this, success);
}

} // namespace kavrel::settings
