/*
 * Builds the bottom sheet that schedules a new meeting or edits an existing one, and sends the
 * result to the server. The constructor fills the fields from the meeting, draws the student list
 * in its loading state and then waits for the students, who arrive through waitForStudents. Taps
 * and picks change the stored choice and then the widget that shows it. save reads those choices
 * and the text fields, checks them against the school's hours, and closes the sheet only when the
 * request succeeds.
 */
#include "features/teacher/ptm_schedule_sheet.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/net/web_link.h"
#include "core/net/shared_task.h"
#include "core/session/session.h"
#include "core/values/json.h"
#include "features/common/date_pick.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/sheet_page.h"
#include "features/common/platform_widgets.h"
#include "features/common/once_writes.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/ptm_rules.h"
#include "features/teacher/teacher_desk_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::teacher {

namespace {
// A fixed locale keeps the "3:30 PM" style whatever language the computer is set to.
QString timeText(const QTime &t) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(t, QLocale::ShortFormat); }

QLabel *captionPtmSchedule(const QString &text, QWidget *parent) { return deskText(text, 12.5, 600, Kv::secondary, parent); }
} // namespace

PtmScheduleSheet::PtmScheduleSheet(SchoolHours hours, std::optional<Json> meeting,
                                   QFuture<std::vector<StudentRecord>> students, Labels labels, QWidget *parent)
    : BottomSheet(parent, 0.94), hours_(std::move(hours)), meeting_(std::move(meeting)), labels_(std::move(labels)) {
  setObjectName(u"ptmScheduleSheet"_s);
  // An empty object stands in for a new meeting, so the fields below are filled the same way in
  // both cases.
  const Json m = meeting_.value_or(Json::object());
  if (meeting_) {
    // Accepts 1 to 1439 minutes; anything else leaves the value minutes_ already has. This must
    // come before the default time and the hours hint, which are both worked out from minutes_.
    if (auto n = readWhole(Json(ss(textAt(m, "duration_mins")))); n && *n > 0 && *n < 24 * 60) minutes_ = int(*n);
    if (m.contains("student_id") && !m["student_id"].is_null()) studentId_ = textAt(m, "student_id");
    if (auto at = parseIsoDateTime(textAt(m, "scheduled_at"))) {
      // was_ keeps the booked time on the school's clock, so that save can tell whether the
      // meeting was moved. The editable time drops the seconds.
      was_ = hours_.clock(*at);
      date_ = was_->date();
      time_ = QTime(was_->time().hour(), was_->time().minute());
    }
    if (m.contains("mode") && !m["mode"].is_null()) mode_ = textAt(m, "mode");
  }
  // Also reached when an existing meeting's time can't be read. The default start is in minutes
  // after midnight: 570 becomes 09:30.
  if (!was_) {
    const int start = hours_.defaultMeetingTime(minutes_);
    time_ = QTime(start / 60, start % 60);
  }

  auto *outer = new QVBoxLayout(body());
  outer->setContentsMargins(sheetMargins(12, 16));
  outer->setSpacing(10);
  outer->addWidget(sheetHeading(isNew() ? u"Schedule a meeting"_s : u"Edit meeting"_s, this));

  auto *scroll = new QScrollArea(body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *inner = new QWidget(scroll);
  auto *box = new QVBoxLayout(inner);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(10);
  scroll->setWidget(inner);
  outer->addWidget(scroll, 1);

  title_ = new QLineEdit(textAt(m, "title"), inner);
  title_->setObjectName(u"title"_s);
  title_->setPlaceholderText(u"e.g. Discuss Maths progress"_s);
  box->addWidget(new FieldLabel(u"Title"_s, title_, inner));

  caption_ = captionPtmSchedule(QString(), inner);
  caption_->setObjectName(u"studentCaption"_s);
  box->addWidget(caption_);
  search_ = new PlatformSearch(u"Search by name or admission no."_s, [this](const QString &) { redrawStudents(); }, inner);
  search_->setObjectName(u"studentSearch"_s);
  search_->setAccessibleName(u"Search students"_s);
  box->addWidget(search_);
  list_ = new QListWidget(inner);
  list_->setObjectName(u"studentList"_s);
  list_->setAccessibleName(u"Students"_s);
  list_->setMaximumHeight(160);
  list_->setMinimumHeight(90);
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
    chooseStudent(item->data(Qt::UserRole).toString());
  });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
    chooseStudent(item->data(Qt::UserRole).toString());
  });
  box->addWidget(list_);

  QPointer self(this);
  auto *when = new QHBoxLayout;
  when->setSpacing(10);
  dateField_ = new PlatformTapField(date_ ? isoDate(*date_) : u"Date"_s, [self]() -> void {
    if (!self) return;
    // The pointer is passed as a parameter because a coroutine keeps its parameters across a wait,
    // while captures would belong to this temporary lambda, which is gone by then.
    [](QPointer<PtmScheduleSheet> s) -> QCoro::Task<void> {
      const QDate first = s->earliestDate();
      // The picker opens on the chosen date unless that lies before the first allowed day. With 3
      // March stored and 5 March the earliest, it opens on 5 March.
      const QDate initial = s->date_ && *s->date_ >= first ? *s->date_ : first;
      const std::optional<QDate> picked = co_await pickDate(s, dateArgs(initial, first, s->hours_.today().addDays(400), u"Date"_s));
      // The sheet may have been destroyed while the picker was open, and a cancelled picker gives
      // no date.
      if (s && picked) s->takeDate(*picked);
    }(self);
  }, KvIcon::dropDown, inner);
  dateField_->setObjectName(u"dateField"_s);
  dateField_->setAccessibleName(u"Date"_s);
  timeField_ = new PlatformTapField(timeText(time_), [self]() -> void {
    if (!self) return;
    [](QPointer<PtmScheduleSheet> s) -> QCoro::Task<void> {
      const std::optional<QTime> picked = co_await pickTime(s, s->time_, u"Time"_s);
      if (s && picked) s->takeTime(*picked);
    }(self);
  }, KvIcon::dropDown, inner);
  timeField_->setObjectName(u"timeField"_s);
  timeField_->setAccessibleName(u"Time"_s);
  when->addWidget(dateField_, 1);
  when->addWidget(timeField_, 1);
  box->addLayout(when);
  QLabel *hint = deskText(hours_.meetingHint(minutes_), 12, 400, Kv::muted, inner);
  hint->setObjectName(u"hoursHint"_s);
  box->addWidget(hint);

  QStringList modeLabels;
  int chosen = 0;
  for (int i = 0; i < 3; ++i) {
    modeLabels << QString::fromLatin1(ptmModes[i].label);
    // Segment numbers follow the order of ptmModes, which the callback below relies on to turn a
    // number back into a code.
    if (mode_ == QLatin1StringView(ptmModes[i].code)) chosen = i;
  }
  modes_ = new PlatformSegments(modeLabels, chosen, [self](int i) {
    if (self && i >= 0 && i < 3) self->setMode(QString::fromLatin1(ptmModes[i].code));
  }, inner);
  modes_->setObjectName(u"modes"_s);
  modes_->setAccessibleName(u"Mode"_s);
  box->addWidget(modes_);

  // The link field and its note share one widget, so redrawMode can show or hide them together.
  linkBox_ = new QWidget(inner);
  auto *linkColumn = new QVBoxLayout(linkBox_);
  linkColumn->setContentsMargins(0, 0, 0, 0);
  link_ = new QLineEdit(textAt(m, "meeting_url"), linkBox_);
  link_->setObjectName(u"meetingLink"_s);
  link_->setPlaceholderText(u"Paste a Zoom / Meet link"_s);
  link_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
  linkColumn->addWidget(new FieldLabel(u"Meeting link (optional)"_s, link_, linkBox_));
  QLabel *roomNote = deskText(
      u"Leave blank and everyone is given a built-in video room for this meeting — the parent and the student see "
      "the same link you do. That room is on a public video service and its name follows the meeting's number, so "
      "anyone who guesses it can join; paste a link of your own for a private talk."_s,
      12, 400, Kv::muted, linkBox_);
  roomNote->setObjectName(u"roomNote"_s);
  linkColumn->addWidget(roomNote);
  box->addWidget(linkBox_);

  topic_ = new QPlainTextEdit(textAt(m, "topic"), inner);
  topic_->setObjectName(u"topic"_s);
  topic_->setPlaceholderText(u"What will you discuss?"_s);
  topic_->setTabChangesFocus(true);
  topic_->setFixedHeight(topic_->fontMetrics().lineSpacing() * 3 + 18);
  box->addWidget(new FieldLabel(u"Topic / notes (optional)"_s, topic_, inner));
  box->addStretch(1);

  // The error and the button sit outside the scroll area, so they stay in view however far the
  // form is scrolled.
  errorLabel_ = deskText(QString(), 13, 600, Kv::danger, body());
  errorLabel_->setObjectName(u"sheetError"_s);
  errorLabel_->hide();
  outer->addWidget(errorLabel_);
  submit_ = new QPushButton(isNew() ? u"Schedule"_s : u"Save changes"_s, body());
  submit_->setObjectName(u"submit"_s);
  submit_->setDefault(true);
  connect(submit_, &QPushButton::clicked, this, [this] { save(); });
  outer->addWidget(submit_);

  redrawMode();
  redrawStudents();
  // Comes last because the arriving students trigger a redraw that needs the caption, search field
  // and list to exist.
  waitForStudents(std::move(students));
}

QCoro::Task<void> PtmScheduleSheet::waitForStudents(QFuture<std::vector<StudentRecord>> students) {
  QPointer self(this);
  std::vector<StudentRecord> list;
  try {
    list = co_await awaitShared(students);
  } catch (...) {
    list.clear(); // the meeting can still be saved without a student
  }
  if (!self) co_return;
  // Set even after a failed load: an unset students_ means still loading, while an empty list
  // means there is no one to choose.
  students_ = std::move(list);
  redrawStudents();
}

QDate PtmScheduleSheet::earliestDate() const { return hours_.firstMeetingDay(minutes_); }

void PtmScheduleSheet::takeDate(const QDate &day) {
  date_ = day;
  dateField_->setText(isoDate(day));
}

void PtmScheduleSheet::takeTime(const QTime &t) {
  // The check takes minutes after midnight, so 15:30 is passed as 930. A valid time also clears an
  // earlier error, since problem is then empty.
  const std::optional<QString> problem = hours_.meetingTimeProblem(t.hour() * 60 + t.minute(), minutes_);
  setError(problem);
  if (problem) return; // the old time stays
  time_ = QTime(t.hour(), t.minute());
  timeField_->setText(timeText(time_));
}

void PtmScheduleSheet::chooseStudent(const QString &id) {
  // Choosing the same student again clears the choice.
  studentId_ = studentId_ == id ? std::nullopt : std::optional<QString>(id);
  redrawStudents();
}

void PtmScheduleSheet::setMode(const QString &code) {
  mode_ = code;
  redrawMode();
}

// Hiding keeps the typed link, so it is back when the mode returns to online; save ignores it in
// the other modes.
void PtmScheduleSheet::redrawMode() { linkBox_->setVisible(mode_ == u"online"); }

QStringList PtmScheduleSheet::shownStudents() const {
  QStringList out;
  // Reads the ids from the drawn rows, so the search and the row limit both apply.
  for (int i = 0; i < list_->count(); ++i) out << list_->item(i)->data(Qt::UserRole).toString();
  return out;
}

void PtmScheduleSheet::redrawStudents() {
  const QHash<QString, QString> labels = labels_ ? labels_() : QHash<QString, QString>{};
  const auto labelOf = [&](const StudentRecord &s) {
    const QString l = labels.value(s.sectionId.value_or(QString()));
    return l.isEmpty() ? u"—"_s : l;
  };
  const StudentRecord *chosen = nullptr;
  // Looks through the whole list rather than the drawn rows, so the caption still names the chosen
  // student when the search hides that row.
  if (students_ && studentId_)
    for (const StudentRecord &s : *students_)
      if (s.id == *studentId_) chosen = &s;
  if (!students_) caption_->setText(u"Student — loading your classes…"_s);
  else if (chosen) caption_->setText(u"Student: "_s + chosen->name() + u" · "_s + labelOf(*chosen));
  else if (students_->empty()) caption_->setText(u"No students in your classes"_s);
  else caption_->setText(u"Student (the parent is notified) — "_s + QString::number(students_->size()) + u" in your classes"_s);

  list_->clear();
  if (!students_) return;
  const QString query = search_->text().trimmed().toLower();
  int shown = 0;
  for (const StudentRecord &s : *students_) {
    // The limit counts matches, not students looked at: of 45 matches the first 30 are drawn, and
    // a longer query brings the others within reach.
    if (shown >= 30) break;
    if (!query.isEmpty() && !s.name().toLower().contains(query) && !s.admissionNo.toLower().contains(query)) continue;
    ++shown;
    const bool picked = studentId_ == s.id;
    auto *item = new QListWidgetItem(kvKeyIcon(picked ? u"check-disc"_s : u"check"_s, kvColor(picked ? Kv::brand : Kv::rim)),
                                     s.name() + u"\n"_s + labelOf(s) + u" · "_s + s.admissionNo, list_);
    item->setData(Qt::UserRole, s.id);
    // The choice is otherwise shown by the icon alone, so the spoken text has to say it.
    item->setData(Qt::AccessibleTextRole, QString(s.name() + (picked ? u", chosen"_s : QString())));
  }
}

void PtmScheduleSheet::setError(std::optional<QString> text) {
  error_ = std::move(text);
  errorLabel_->setText(error_.value_or(QString()));
  errorLabel_->setVisible(error_.has_value());
}

QCoro::Task<void> PtmScheduleSheet::save() {
  // Stops a second request while one is running. Nothing is awaited between this test and setting
  // busy_, so two clicks can't both get through.
  if (busy_) co_return;
  setError(std::nullopt);
  const QString title = title_->text().trimmed();
  if (title.isEmpty()) {
    setError(u"Please enter a title."_s);
    co_return;
  }
  if (!date_) {
    setError(u"Please pick a date."_s);
    co_return;
  }
  // UTC here is just a label that keeps the picked hour free of daylight-saving shifts. The real
  // instant is worked out further down: 15:30 at a school five hours ahead of UTC is sent as
  // 10:30.
  const QDateTime at(*date_, time_, Qt::UTC); // school wall-clock time
  // An unmoved meeting skips the time checks, so the notes of one already held can still be
  // edited. Seconds are left out of the comparison because the sheet dropped them: a stored
  // 15:30:20 still equals the shown 15:30.
  const bool changed = isNew() || !was_ || at.date() != was_->date() || at.time().hour() != was_->time().hour() ||
                       at.time().minute() != was_->time().minute();
  if (changed) {
    if (!(at > hours_.clock())) {
      setError(isNew() ? u"A meeting can't be scheduled in the past."_s : u"A meeting can't be moved into the past."_s);
      co_return;
    }
    // Checked again here because a time filled in by the constructor never went through takeTime.
    if (auto problem = hours_.meetingTimeProblem(at.time().hour() * 60 + at.time().minute(), minutes_)) {
      setError(problem);
      co_return;
    }
  }
  const QString linkText = link_->text().trimmed();
  const std::optional<QString> link =
      mode_ == u"online" && !linkText.isEmpty() ? std::optional<QString>(linkText) : std::nullopt;
  // The same test as in ptmJoinUrl, which would offer no link for an address that fails it.
  if (link && !isWebLink(*link)) {
    setError(u"The meeting link must be a web address starting with https:// or http://."_s);
    co_return;
  }
  Session *session = sessionOf(this);
  if (!session) co_return;
  busy_ = true;
  submit_->setEnabled(false);
  submit_->setText(isNew() ? u"Scheduling…"_s : u"Saving…"_s);
  const QString start = hours_.instantOf(at).toUTC().toString(Qt::ISODateWithMs);
  const QString topic = topic_->toPlainText().trimmed();
  Json body = Json::object();
  body["title"] = ss(title);
  // A new meeting leaves out what is blank. An edit sends null instead, so that removing a topic,
  // link or student is passed on, and it sends the start time only if that was moved.
  if (isNew()) {
    body["scheduled_at"] = ss(start);
    body["mode"] = ss(mode_);
    if (studentId_) body["student_id"] = ss(*studentId_);
    if (!topic.isEmpty()) body["topic"] = ss(topic);
    if (link) body["meeting_url"] = ss(*link);
  } else {
    if (changed) body["scheduled_at"] = ss(start);
    body["mode"] = ss(mode_);
    body["topic"] = topic.isEmpty() ? Json(nullptr) : Json(ss(topic));
    body["meeting_url"] = link ? Json(ss(*link)) : Json(nullptr);
    body["student_id"] = studentId_ ? Json(ss(*studentId_)) : Json(nullptr);
  }
  QPointer self(this);
  // Unset means success, a text is the server's own message, and an empty text is a failure
  // without one, which gets the general wording below.
  std::optional<QString> failure;
  try {
    if (isNew()) co_await once(this, session->client).post(u"/api/erp/ptm/meetings"_s, body);
    else co_await ErpApi(once(this, session->client)).updatePtmMeeting(textAt(*meeting_, "id"), body);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = QString();
  }
  if (!self) co_return;
  if (!failure) {
    finishWith(true);
    co_return;
  }
  // Reached only after a failure: the button works again and the fields keep their contents for
  // another try.
  busy_ = false;
  submit_->setEnabled(true);
  submit_->setText(isNew() ? u"Schedule"_s : u"Save changes"_s);
  setError(!failure->isEmpty() ? *failure
           : isNew()           ? u"Could not schedule the meeting. Check the details and try again."_s
                               : u"Could not save the changes. Check the details and try again."_s);
}

} // namespace kavrel::teacher
