/*
 * Lists parent meetings as cards and opens one sheet to book a meeting and another to record how
 * one ended. The screen's fetch() reads meetings, students and school hours together, and
 * present() turns them into cards. Each sheet sends its own request and reports through run()
 * whether it was stored; the screen reloads only then. Times are kept as instants and turned into
 * the school's wall clock for showing and picking.
 */
#include "features/students/meetings_screen.h"

#include "core/api/erp_api.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "features/common/app_scope.h"
#include "features/common/card_list.h"
#include "features/common/date_pick.h"
#include "features/common/floating_button.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/students/family_rules.h"
#include "features/students/student_picker.h"
#include "features/students/ui_bits.h"
#include "platform/dialog_wait.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::students {

namespace {
// Shared by both sheets: opens one, waits, and then deletes it, so a sheet serves once. If the
// sheet is destroyed during the wait the pointer is null and the answer is false. A true answer
// needs both an accepted result and a true value.
QCoro::Task<bool> runSheet(BottomSheet *sheet) {
  QPointer<BottomSheet> self(sheet);
  const int result = co_await openAndWait(sheet);
  const bool saved = self && result == QDialog::Accepted && self->value() && self->value()->toBool();
  if (self) self->deleteLater();
  co_return saved;
}
} // namespace

// ---- the screen --------------------------------------------------------------------------------

MeetingsScreen::MeetingsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"meetingsScreen"_s);
  setHeader(new KvAppBar({.title = u"Parent Meetings (PTM)"_s, .actions = {refreshButton()}}, this));
  refreshButton()->show();
  stack_ = new QStackedWidget;
  model_ = new CardModel(this);
  list_ = new CardListView;
  list_->setObjectName(u"meetingList"_s);
  list_->setAccessibleName(u"Meetings"_s);
  list_->setModel(model_);
  list_->setCardMargins(16, 8, 16, 72);
  connect(list_, &CardListView::action, this, [this](int row, const QString &key) {
    // Both keys lead to the same sheet. The row is checked against the list before it is used as
    // an index.
    if ((key == u"close"_s || key == u"open"_s) && row >= 0 && row < int(meetings_.size())) close(meetings_[size_t(row)]);
  });
  // The order matters: present() shows page 0 for the cards and page 1 for the empty note.
  stack_->addWidget(list_);
  stack_->addWidget(new Note(u"No meetings scheduled."_s, KvIcon::checkCircle));
  setContent(stack_);
  auto *add = addFloatingButton(this, u"plus"_s, u"Book"_s, u"book"_s);
  connect(add, &QPushButton::clicked, this, [this] { book(); });
}

// The incoming message is ignored, so every failure of fetch(), a missing session included, reads
// the same.
QString MeetingsScreen::failureText(const QString &) const { return u"Could not load meetings."_s; }

QCoro::Task<Json> MeetingsScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw std::runtime_error("Not signed in.");
  ApiClient &c = freshRead() ? scope->session->client.fresh() : scope->session->client;
  ErpApi api(c);
  // QCoro tasks start running when they are called, so the three reads overlap and the waits below
  // only collect their results.
  auto meetings = api.ptmMeetings();
  auto students = api.students();
  // the times are shown and picked on the school's clock; the read never fails (the default hours)
  auto hoursRead = api.schoolHours();
  // The coroutine holds its own share of the hours, so the result can still be written if the
  // screen is destroyed during a wait; no member is touched after that.
  const std::shared_ptr<SchoolHours> hours = hours_;
  Json out = Json::object();
  out["meetings"] = Json(co_await std::move(meetings));
  Json kids = Json::array();
  // fetch() can return only one Json, so the students travel in it as JSON and present() turns
  // them back into records.
  for (const StudentRecord &s : co_await std::move(students)) {
    kids.push_back(studentJson(s));
  }
  out["students"] = std::move(kids);
  *hours = co_await std::move(hoursRead);
  co_return out;
}

void MeetingsScreen::present(const Json &data) {
  meetings_.assign(data.at("meetings").begin(), data.at("meetings").end());
  students_.clear();
  for (const Json &s : data.at("students")) students_.push_back(StudentRecord::fromJson(s));
  // The builder looks rows up in meetings_ by index, so the list has to be replaced before the
  // model is reset with the new count.
  model_->reset(int(meetings_.size()), [this](int row) {
    const Json &m = meetings_[size_t(row)];
    CardData c;
    const QString title = fieldText(m, "title");
    c.title = title.isEmpty() ? u"Meeting"_s : title;
    const QString status = meetingStatus(m);
    // Only the shown text loses its underscore, "no_show" becoming "no show"; the tone and the
    // button compare the raw status.
    c.pill = QString(status).replace(u'_', u' ');
    c.pillTone = meetingTone(status);
    QStringList facts;
    // Blank facts are skipped before joining, so no separator is left hanging when a meeting has
    // no student or time.
    for (const QString &v : {meetingTimeText(fieldText(m, "scheduled_at"), *hours_), fieldText(m, "student_name"), fieldText(m, "mode")})
      if (!v.trimmed().isEmpty()) facts << v;
    if (!facts.isEmpty()) c.lines << facts.join(u" · "_s);
    QStringList after;
    for (const char *k : {"outcome", "notes"})
      if (!fieldText(m, k).isEmpty()) after << fieldText(m, k);
    if (!after.isEmpty()) c.mutedLines << after.join(u" — "_s);
    // The button stays after a meeting is closed, with another label but the same key, so an
    // outcome can be corrected later.
    c.buttons << CardButton{u"close"_s, status == u"scheduled"_s ? u"Close this off"_s : u"Change the outcome"_s, CardButton::outlined};
    return c;
  });
  stack_->setCurrentIndex(meetings_.empty() ? 1 : 0);
}

// The sheet gets its own copies of the students and hours, so a reload of the screen while it is
// open does not change them under it.
QCoro::Task<void> MeetingsScreen::book() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return;
  QPointer self(this);
  auto *sheet = new BookSheet(students_, *hours_, scope->session->client, this);
  const bool booked = co_await sheet->run();
  if (!self || !booked) co_return;
  showSnack(this, u"Meeting booked."_s);
  reload();
}

// Takes the meeting by value: the coroutine outlives the click, and a reload may replace meetings_
// while the sheet is open.
QCoro::Task<void> MeetingsScreen::close(Json meeting) {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return;
  QPointer self(this);
  auto *sheet = new CloseSheet(meeting, scope->session->client, this);
  const bool saved = co_await sheet->run();
  if (self && saved) reload();
}

// ---- booking -------------------------------------------------------------------------------------

BookSheet::BookSheet(std::vector<StudentRecord> students, SchoolHours hours, ApiClient &client, QWidget *parent)
    : BottomSheet(parent, 0.96), students_(std::move(students)), hours_(std::move(hours)), client_(client) {
  setObjectName(u"bookSheet"_s);
  // Proposes the same time tomorrow, 86400 seconds from now. when_ is an instant and not a wall
  // time; hours_ translates it for the button and the pickers.
  when_ = Clock::now().addSecs(86400);
  QVBoxLayout *box = sheetColumn(this, u"Book a meeting"_s);
  title_ = new QLineEdit;
  title_->setObjectName(u"title"_s);
  title_->setPlaceholderText(u"e.g. Term 2 progress"_s);
  connect(title_, &QLineEdit::textChanged, this, [this] { sync(); });
  box->addWidget(new FieldLabel(u"Title"_s, title_));
  picker_ = new StudentPicker(students_, u"Student (optional)"_s, u"Type a name"_s, true);
  // the screen reads the roll's first page; a typed name is looked up on the whole roll
  picker_->setFinder(rollFinder(client_));
  box->addWidget(picker_);
  auto *whenRow = new QHBoxLayout;
  whenRow->addWidget(textLabel(u"When"_s, 14, 600), 1);
  whenButton_ = textButton(bookingTimeText(when_, hours_), u"when"_s);
  whenButton_->setAccessibleName(u"When, "_s + bookingTimeText(when_, hours_));
  connect(whenButton_, &QPushButton::clicked, this, [this] { pickWhen(); });
  whenRow->addWidget(whenButton_);
  box->addLayout(whenRow);
  auto *mode = new QComboBox;
  mode->setObjectName(u"mode"_s);
  mode->addItem(u"In person"_s, u"in_person"_s);
  mode->addItem(u"Online"_s, u"online"_s);
  mode->addItem(u"Phone"_s, u"phone"_s);
  // The items are added before this connection, so the combo box settling on its first entry does
  // not reach mode_. Only a later change of choice does.
  connect(mode, &QComboBox::currentIndexChanged, this, [this, mode](int i) { mode_ = i >= 0 ? mode->itemData(i).toString() : u"in_person"_s; });
  box->addWidget(new FieldLabel(u"Mode"_s, mode));
  topic_ = new QLineEdit;
  topic_->setObjectName(u"topic"_s);
  box->addWidget(new FieldLabel(u"Topic (optional)"_s, topic_));
  book_ = textButton(u"Book"_s, u"bookButton"_s, u"filled"_s);
  connect(book_, &QPushButton::clicked, this, [this] { submit(); });
  box->addWidget(book_);
  box->addStretch(1);
  sync();
}

QCoro::Task<bool> BookSheet::run() { return runSheet(this); }

void BookSheet::pick(const QString &studentId) { picker_->pick(studentId); }

void BookSheet::sync() {
  book_->setEnabled(!title_->text().trimmed().isEmpty() && !busy_);
  book_->setText(busy_ ? u"Booking…"_s : u"Book"_s);
}

// Asks for the day and then the time. Dismissing the first leaves when_ as it was; dismissing the
// second still takes the new day and keeps the old hour and minute.
QCoro::Task<void> BookSheet::pickWhen() {
  QPointer self(this);
  // the day and the hour are the school's wall clock, as the teacher's schedule sheet picks them
  const QDateTime wall = hours_.clock(when_), now = hours_.clock();
  // The calendar runs from yesterday to 365 days ahead, counted on the school's clock and not the
  // device's.
  const auto day = co_await pickDate(this, dateArgs(wall.date(), now.addSecs(-86400).date(), now.addDays(365).date()));
  if (!self || !day) co_return;
  // Seconds are dropped here, so a proposed 10:25:40 becomes 10:25:00 once a day has been picked.
  const QTime was(wall.time().hour(), wall.time().minute());
  const auto time = co_await pickTime(this, was);
  if (!self) co_return;
  // The UTC mark only keeps Qt from applying the device's time zone; the value is still a wall
  // time until instantOf() turns it into the real moment. With 29 Dec picked and the time
  // dismissed at 10:25, it is 10:25 on 29 Dec at the school.
  when_ = hours_.instantOf(QDateTime(*day, time ? QTime(time->hour(), time->minute()) : was, Qt::UTC));
  whenButton_->setText(bookingTimeText(when_, hours_));
  whenButton_->setAccessibleName(u"When, "_s + bookingTimeText(when_, hours_));
}

// The form is read into locals before the wait. busy_ goes up first, so a second click cannot book
// the meeting twice while the request runs.
QCoro::Task<void> BookSheet::submit() {
  if (title_->text().trimmed().isEmpty() || busy_) co_return;
  busy_ = true;
  sync();
  QPointer self(this);
  // A blank topic is passed as no value at all, not as empty text.
  std::optional<QString> topic;
  if (!topic_->text().trimmed().isEmpty()) topic = topic_->text().trimmed();
  const QString at = bookingIso(when_);
  const QString title = title_->text().trimmed();
  const std::optional<QString> student = picker_->picked();
  ErpApi api(once(this, client_));
  const bool stored = co_await closeOnceStored(this, api.createPtmMeeting(mode_, at, student, title, topic), u"Could not book: "_s);
  // Once stored the sheet is closing, and without self there is nothing left to update. Only a
  // failure reaches the lines below, which free the button with the form still filled in.
  if (stored || !self) co_return;
  busy_ = false;
  sync();
}

// ---- the outcome -------------------------------------------------------------------------------

CloseSheet::CloseSheet(Json meeting, ApiClient &client, QWidget *parent)
    : BottomSheet(parent, 0.96), meeting_(std::move(meeting)), client_(client) {
  setObjectName(u"closeSheet"_s);
  // Narrowed to one of the three entries below, so findData() has a match and the box never starts
  // without a choice.
  status_ = closeSheetStatus(meeting_);
  const QString title = fieldText(meeting_, "title");
  QVBoxLayout *box = sheetColumn(this, title.isEmpty() ? u"Meeting"_s : title);
  auto *how = new QComboBox;
  how->setObjectName(u"howItEnded"_s);
  how->addItem(u"Held"_s, u"completed"_s);
  how->addItem(u"Cancelled"_s, u"cancelled"_s);
  how->addItem(u"Nobody came"_s, u"no_show"_s);
  how->setCurrentIndex(how->findData(status_));
  connect(how, &QComboBox::currentIndexChanged, this, [this, how](int i) { status_ = i >= 0 ? how->itemData(i).toString() : u"completed"_s; });
  box->addWidget(new FieldLabel(u"How it ended"_s, how));
  outcome_ = new QLineEdit(fieldText(meeting_, "outcome"));
  outcome_->setObjectName(u"outcome"_s);
  outcome_->setPlaceholderText(u"What was agreed"_s);
  box->addWidget(new FieldLabel(u"Outcome"_s, outcome_));
  notes_ = new QPlainTextEdit(fieldText(meeting_, "notes"));
  notes_->setObjectName(u"notes"_s);
  // Tab moves on to the Save button instead of typing a tab into the notes.
  notes_->setTabChangesFocus(true);
  // The field grows from three to six text lines, plus 12 for its edges: with a line spacing of 20
  // that is 72 to 132.
  notes_->setMinimumHeight(3 * notes_->fontMetrics().lineSpacing() + 12);
  notes_->setMaximumHeight(6 * notes_->fontMetrics().lineSpacing() + 12);
  box->addWidget(new FieldLabel(u"Notes"_s, notes_));
  save_ = textButton(u"Save"_s, u"save"_s, u"filled"_s);
  connect(save_, &QPushButton::clicked, this, [this] { submit(); });
  box->addWidget(save_);
  box->addStretch(1);
}

QCoro::Task<bool> CloseSheet::run() { return runSheet(this); }

QCoro::Task<void> CloseSheet::submit() {
  // The busy check is the only condition, since the status always has a value and the two texts
  // may be blank.
  if (busy_) co_return;
  busy_ = true;
  save_->setEnabled(false);
  save_->setText(u"Saving…"_s);
  Json body = Json::object();
  body["status"] = ss(status_);
  // A blank outcome or note is left out of the body, while the status is always sent.
  if (!outcome_->text().trimmed().isEmpty()) body["outcome"] = ss(outcome_->text().trimmed());
  if (!notes_->toPlainText().trimmed().isEmpty()) body["notes"] = ss(notes_->toPlainText().trimmed());
  QPointer self(this);
  ErpApi api(once(this, client_));
  const bool stored = co_await closeOnceStored(this, api.updatePtmMeeting(fieldText(meeting_, "id"), body), u"Could not save: "_s);
  if (stored || !self) co_return;
  // There is no sync() in this sheet, so the flag, the button and its text are each put back by
  // hand, matching what was set at the top.
  busy_ = false;
  save_->setEnabled(true);
  save_->setText(u"Save"_s);
}

} // namespace kavrel::students
