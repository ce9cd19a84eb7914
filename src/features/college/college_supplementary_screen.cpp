/*
 * Schedules re-examinations of failed courses and shows the sittings already planned. The screen's
 * fetch() packs the candidate courses and the sittings into one object, present() stores both
 * lists, and draw() rebuilds the body from them. Schedule on a course opens a
 * ScheduleSittingSheet, which rechecks session, date and times as they change and posts them in
 * submit(). Registering more students or removing a sitting writes first and then calls reload(),
 * so the counts shown come from the service. Coroutines that touch members after an await test a
 * QPointer first, since the widget may be gone by then.
 */
#include "features/college/college_supplementary_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "features/common/confirm_dialog.h"
#include "features/common/date_pick.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

// An invalid QTime, such as a default-constructed one, counts as no time. Hour and minute are
// padded separately, so 7:05 gives "07:05", and seconds are dropped. The same text serves the time
// buttons and the request body.
std::optional<QString> hhmm(const std::optional<QTime> &t) {
  if (!t || !t->isValid()) return std::nullopt;
  return QString::number(t->hour()).rightJustified(2, u'0') + u':' + QString::number(t->minute()).rightJustified(2, u'0');
}

// A sitting with an end but no start still shows only the dash, because the start is tested first.
QString sittingTime(const Json &sitting) {
  const QString start = str(at(sitting, "start_time")), end = str(at(sitting, "end_time"));
  if (start.isEmpty()) return u"—"_s;
  return end.isEmpty() ? start : QString(start + u"–"_s + end);
}

// An empty session name is kept as a group of its own, so draw() still shows the sittings that
// carry it. The first name found also becomes the prefilled session of the schedule sheet.
QStringList sittingSessions(const std::vector<Json> &sittings) {
  QStringList out;
  for (const Json &s : sittings)
    if (const QString name = str(at(s, "session")); !out.contains(name)) out << name;
  return out;
}

QString studentsText(qint64 n) { return QString::number(n) + (n == 1 ? u" student"_s : u" students"_s); }

// The month name comes from the English locale, not the system's, so that it matches the English
// words around it.
QString defaultSupplementarySession(const QDate &today) {
  return u"Supplementary exams, "_s + QLocale(QLocale::English).monthName(today.month()) + u" "_s + QString::number(today.year());
}

// A time that is not set is no problem, so either end may be left open. Equal times pass as well:
// 10:00 to 10:00 is accepted, while 10:00 to 09:59 is refused.
std::optional<QString> sittingTimesProblem(const std::optional<QTime> &from, const std::optional<QTime> &to) {
  if (from && to && *to < *from) return u"The sitting cannot end before it starts: set To after From."_s;
  return std::nullopt;
}

// --- the schedule sheet

ScheduleSittingSheet::ScheduleSittingSheet(Json candidate, QStringList sessions, QWidget *parent)
    : CollegeSheet(u"Schedule "_s + str(at(candidate, "code")) + u" "_s + str(at(candidate, "title")), u"Schedule and register"_s, parent),
      candidate_(std::move(candidate)), sessions_(std::move(sessions)) {
  // The base class reads code and title from the candidate before candidate_ takes it over,
  // because bases are initialised before members. From here on the parameter is moved from, and
  // only candidate_ may be read.
  setObjectName(u"scheduleSittingSheet"_s);
  // titles carry course titles and names of any length: they wrap in a narrow window
  if (auto *title = findChild<QLabel *>(u"sheetTitle"_s)) title->setWordWrap(true);
  setFailureInSheet(true);
  addWidget(plainLine(studentsText(intOf(at(candidate_, "outstanding"))) + u" will be registered for their next attempt."_s, nullptr,
                      Kv::secondary, 13));
  QPointer<ScheduleSittingSheet> self(this);
  // The text is set before textChanged is connected below, so recheck() cannot run at this point,
  // while timesProblem_ does not exist yet.
  session_ = new QLineEdit(sessions_.isEmpty() ? defaultSupplementarySession(QDate::currentDate()) : sessions_.front());
  session_->setObjectName(u"sittingSession"_s);
  limitLength(session_, 120);
  addWidget(new FieldLabel(u"Session"_s, session_));
  connect(session_, &QLineEdit::textChanged, this, [self] {
    if (self) self->recheck();
  });
  // A single known session is already in the field, so chips appear only when there is a choice of
  // two or more.
  if (sessions_.size() >= 2) {
    auto *wrap = new QWidget;
    auto *flow = new FlowLayout(wrap, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &name : sessions_) {
      auto *chip = new QPushButton(name, wrap);
      chip->setObjectName(u"sessionChip"_s);
      chip->setProperty("kind", u"chip"_s);
      chip->setAccessibleName(u"Use session "_s + name);
      // Setting the text fires textChanged, so a chip reaches recheck() the same way as typing
      // does.
      connect(chip, &QPushButton::clicked, this, [self, name] {
        if (self) self->session_->setText(name);
      });
      flow->addWidget(chip);
    }
    addWidget(wrap);
  }
  // The box starts without a day and day_ stays empty, which keeps the submit button disabled
  // until a date is chosen.
  date_ = dayBox(u"Date"_s, QString(), [self](QString day) {
    if (self) self->setDate(day);
  });
  addWidget(date_);
  auto *times = new QWidget;
  auto *row = new QHBoxLayout(times);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(timeBox(u"From"_s, true), 1);
  row->addWidget(timeBox(u"To"_s, false), 1);
  addWidget(times);
  timesProblem_ = formError();
  timesProblem_->setObjectName(u"timesProblem"_s);
  addWidget(timesProblem_);
  venue_ = new QLineEdit;
  venue_->setObjectName(u"sittingVenue"_s);
  limitLength(venue_, 120);
  venue_->setPlaceholderText(u"Exam hall A"_s);
  addWidget(new FieldLabel(u"Venue"_s, venue_));
  // Both calls need every control above: redrawTimes() dereferences the From and To buttons, and
  // recheck() writes to timesProblem_ and reads session_.
  redrawTimes();
  recheck();
}

// Builds one labelled time button with its clear button and stores both in the From or the To
// members, depending on the flag. It has to run once for each flag before redrawTimes() is called,
// as the pointers are null until then.
QWidget *ScheduleSittingSheet::timeBox(const QString &label, bool from) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(3);
  col->addWidget(plainLine(label, w, Kv::secondary, 12, 600));
  auto *line = new QHBoxLayout;
  line->setSpacing(4);
  col->addLayout(line);
  auto *field = new QPushButton(w);
  field->setObjectName(from ? u"sittingFrom"_s : u"sittingTo"_s);
  field->setProperty("kind", u"outlined"_s);
  field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  line->addWidget(field, 1);
  auto *clear = new QToolButton(w);
  clear->setObjectName(from ? u"clearFrom"_s : u"clearTo"_s);
  clear->setIcon(kvIcon(KvIcon::close, Kv::secondary, 18));
  clear->setToolTip(u"Clear"_s);
  clear->setAccessibleName(u"Clear "_s + label);
  clear->setAutoRaise(true);
  line->addWidget(clear);
  QPointer<ScheduleSittingSheet> self(this);
  connect(field, &QPushButton::clicked, this, [self, from] {
    if (self) self->pickTimeFor(from);
  });
  // Clearing makes the time absent rather than midnight, so scheduleBody() sends null for it.
  connect(clear, &QToolButton::clicked, this, [self, from] {
    if (!self) return;
    if (from) self->setFrom(std::nullopt);
    else self->setTo(std::nullopt);
  });
  (from ? fromField_ : toField_) = field;
  (from ? fromClear_ : toClear_) = clear;
  return w;
}

// The picker opens on the current time, or on 10:00 if none is set. An empty result leaves the
// time as it was; only the clear button removes it.
QCoro::Task<void> ScheduleSittingSheet::pickTimeFor(bool from) {
  const std::optional<QTime> now = from ? from_ : to_;
  QPointer<ScheduleSittingSheet> self(this);
  auto picking = pickTime(this, now.value_or(QTime(10, 0)), from ? u"From"_s : u"To"_s);
  const std::optional<QTime> picked = co_await std::move(picking);
  if (!self || !picked) co_return;
  if (from) setFrom(picked);
  else setTo(picked);
}

// day_ is what gets checked and sent, while the box only displays it, so both have to change
// together.
void ScheduleSittingSheet::setDate(const QString &day) {
  day_ = day;
  setBoxDay(date_, day);
  recheck();
}

// The time may be later than To: it is stored and shown all the same, and recheck() then explains
// the conflict and blocks submitting. That lets the user move both ends in either order.
void ScheduleSittingSheet::setFrom(std::optional<QTime> t) {
  from_ = t;
  redrawTimes();
  recheck();
}

void ScheduleSittingSheet::setTo(std::optional<QTime> t) {
  to_ = t;
  redrawTimes();
  recheck();
}

// Brings both buttons in line with from_ and to_. Without a time the button reads "Not set" in
// grey with a clock icon, and its clear button is hidden as there is nothing to clear.
void ScheduleSittingSheet::redrawTimes() {
  const auto draw = [](QPushButton *field, QToolButton *clear, const std::optional<QTime> &t, const QString &label) {
    const std::optional<QString> text = hhmm(t);
    field->setText(text.value_or(u"Not set"_s));
    field->setIcon(text ? QIcon() : kvKeyIcon(u"clock"_s, kvColor(Kv::muted)));
    // The empty style sheet takes the grey off again once a time is set.
    field->setStyleSheet(text ? QString() : u"color:#6B7690;"_s);
    field->setAccessibleName(label + u", "_s + text.value_or(u"Not set"_s));
    clear->setVisible(text.has_value());
  };
  draw(fromField_, fromClear_, from_, u"From"_s);
  draw(toField_, toClear_, to_, u"To"_s);
}

// Has to run after any change to the session, the date or the times. With the initial 10:00 to
// 13:00, setting To to 09:30 shows the message and disables the button; clearing either time
// removes the message again. The session is measured without outer spaces, so " ab " counts as 2
// characters and is too short.
void ScheduleSittingSheet::recheck() {
  const std::optional<QString> times = sittingTimesProblem(from_, to_);
  setFormError(timesProblem_, times.value_or(QString()));
  submitButton()->setEnabled(!busy() && !day_.isEmpty() && session_->text().trimmed().size() >= 3 && !times);
}

// Optional values are sent as explicit nulls, not left out. With From 10:00, no To and a venue of
// only spaces, the body has start_time "10:00", end_time null and venue null. The course id is
// passed on exactly as it was received.
Json ScheduleSittingSheet::scheduleBody() const {
  Json body = Json::object();
  body["session"] = ss(session_->text().trimmed());
  body["course_id"] = at(candidate_, "course_id");
  body["exam_date"] = ss(day_);
  const auto from = hhmm(from_), to = hhmm(to_);
  body["start_time"] = from ? Json(ss(*from)) : Json();
  body["end_time"] = to ? Json(ss(*to)) : Json();
  const QString venue = venue_->text().trimmed();
  body["venue"] = venue.isEmpty() ? Json() : Json(ss(venue));
  return body;
}

// Tests the same three conditions as recheck(), but names the first one that fails, in the order
// of the fields. A rule changed in one place must be changed in the other, or the button and the
// message will disagree.
std::optional<QString> ScheduleSittingSheet::firstProblem(const Json &) const {
  if (session_->text().trimmed().size() < 3) return u"Session needs at least 3 characters"_s;
  if (day_.isEmpty()) return u"Choose the date of the sitting"_s;
  return sittingTimesProblem(from_, to_);
}

// Posts the body built from the members; the values passed in are not used. The session's client
// is looked up through the parent widget, so the sheet has to be created with the screen as its
// parent, as schedule() does.
QCoro::Task<void> ScheduleSittingSheet::submit(Json) {
  ApiClient *base = sessionClientOf(parentWidget());
  if (!base) throw ApiError(0, u"Could not schedule"_s);
  const Json body = scheduleBody();
  submitButton()->setText(u"Saving…"_s);
  QPointer<ScheduleSittingSheet> self(this);
  std::exception_ptr failure;
  Json reply;
  try {
    const QString path = u"/api/erp/college/supplementary"_s;
    reply = co_await sheetWrites(*base).post(path, body);
  } catch (...) {
    // The exception is held until self has been tested, because handling it touches the submit
    // button. If the sheet was destroyed meanwhile, the coroutine ends without reporting anything.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    // The label goes back to its first wording before the throw, otherwise the button would still
    // read as saving when the user tries again.
    submitButton()->setText(u"Schedule and register"_s);
    throw ApiError(0, failureMessage(failure, u"Could not schedule"_s));
  }
  // The count comes from the reply, not from the candidate's outstanding number, which may have
  // changed since the screen was read.
  finishWith(QString(str(at(candidate_, "code")) + u" scheduled; "_s + studentsText(intOf(at(reply, "registered"))) + u" registered"_s));
}

// --- the screen

CollegeSupplementaryScreen::CollegeSupplementaryScreen(QWidget *parent) : CollegeScreen(u"Supplementary Exams"_s, parent) {
  setObjectName(u"collegeSupplementaryScreen"_s);
  setLoadingText(u"Loading the supplementary exams"_s);
  choices()->addWidget(lede(u"Re-exams for failed courses. Scheduling a sitting registers everyone with the course outstanding, with "
                            u"their internal marks carried over."_s));
}

// Both reads are started before the first await, so they overlap instead of running one after the
// other. Without a client the result is null.
QCoro::Task<Json> CollegeSupplementaryScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json();
  auto candidates = attempt(*api, u"/api/erp/college/supplementary/candidates"_s);
  auto sittings = attempt(*api, u"/api/erp/college/supplementary"_s);
  const ReadOutcome c = co_await std::move(candidates);
  const ReadOutcome s = co_await std::move(sittings);
  const QString fallback = u"Could not load the supplementary exams."_s;
  Json out = Json::object();
  out["candidates"] = Json(rowsOf(valueOr(c, fallback)));
  out["sittings"] = Json(rowsOf(valueOr(s, fallback)));
  co_return out;
}

// The lists are kept in members so that draw() can run again without a read, as registerMore()
// does to switch its buttons off and on.
void CollegeSupplementaryScreen::present(const Json &data) {
  candidates_ = rowsOf(at(data, "candidates"));
  sittings_ = rowsOf(at(data, "sittings"));
  draw();
}

// Candidates with nobody outstanding are left out. The empty state needs both lists to be empty:
// if sittings exist but nobody is waiting, the first card holds a note and the sittings follow as
// usual.
void CollegeSupplementaryScreen::draw() {
  clearLayout(body());
  std::vector<Json> waiting;
  for (const Json &c : candidates_)
    if (intOf(at(c, "outstanding")) > 0) waiting.push_back(c);
  if (waiting.empty() && sittings_.empty()) {
    showEmpty({.text = u"No failed course is waiting for a sitting."_s, .icon = KvIcon::award});
    return;
  }
  showContent();
  QPointer<CollegeSupplementaryScreen> self(this);
  QVBoxLayout *box = nullptr;
  QWidget *c = card(u"Courses with students to re-examine"_s, &box);
  c->setObjectName(u"candidates"_s);
  if (waiting.empty()) box->addWidget(new Note(u"No failed course is waiting for a sitting."_s));
  for (const Json &row : waiting) {
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(plainLine(str(at(row, "code")) + u" "_s + str(at(row, "title")), nullptr, Kv::ink, 14, 700));
    text->addWidget(plainLine(str(at(row, "programme")) + u" · semester "_s + str(at(row, "semester_no")), nullptr, Kv::muted, 12));
    // the two counts keep together and move to a new line as one in a narrow window
    auto *counts = new QWidget;
    auto *flow = new FlowLayout(counts, 0);
    flow->setContentsMargins(0, 0, 0, 0);
    QLabel *waitingCount = plainLine(plain(Json(intOf(at(row, "outstanding")))) + u" waiting"_s, counts, Kv::danger, 12.5, 700);
    QLabel *registered = plainLine(u" · "_s + plain(Json(intOf(at(row, "registered")))) + u" registered"_s, counts, Kv::secondary, 12.5);
    for (QLabel *l : {waitingCount, registered}) {
      l->setWordWrap(false);
      flow->addWidget(l);
    }
    text->addWidget(counts);
    auto *go = new QPushButton(kvKeyIcon(u"calendar"_s, kvColor(Kv::brand)), u"Schedule"_s);
    go->setObjectName(u"scheduleSitting"_s);
    go->setProperty("kind", u"outlined"_s);
    go->setAccessibleName(u"Schedule "_s + str(at(row, "code")));
    // The row is captured by value because the waiting list is local and gone by the time of a
    // click.
    connect(go, &QPushButton::clicked, this, [self, row] {
      if (self) self->schedule(row);
    });
    text->addWidget(go, 0, Qt::AlignLeft);
    box->addLayout(text);
  }
  body()->addWidget(c);
  // One card for each session, with its sittings in the order received. Sittings of sessions A, B,
  // A give card A with two entries, then card B with one.
  for (const QString &session : sittingSessions(sittings_)) {
    QVBoxLayout *list = nullptr;
    QWidget *sc = card(session, &list);
    sc->setObjectName(u"sittingSession"_s);
    for (const Json &s : sittings_)
      if (str(at(s, "session")) == session) list->addWidget(sittingEntry(s));
    body()->addWidget(sc);
  }
  body()->addWidget(plainLine(u"After the sitting, enter the end-semester marks in Marks Entry (the student shows as attempt 2 or later) "
                              u"and process the batch's results again."_s,
                              nullptr, Kv::muted, 12));
}

QWidget *CollegeSupplementaryScreen::sittingEntry(const Json &s) {
  auto *w = new QWidget;
  w->setObjectName(u"sitting"_s);
  auto *line = new QHBoxLayout(w);
  line->setContentsMargins(0, 4, 0, 4);
  auto *text = new QVBoxLayout;
  text->setSpacing(2);
  const QString code = str(at(s, "code"));
  text->addWidget(plainLine(code + u" "_s + str(at(s, "title")), w, Kv::ink, 14, 700));
  text->addWidget(plainLine(fmtDay(at(s, "exam_date")) + u" · "_s + sittingTime(s), w, Kv::secondary, 12.5));
  const QString venue = str(at(s, "venue"));
  text->addWidget(plainLine(str(at(s, "programme")) + u" · "_s + (venue.isEmpty() ? u"—"_s : venue) + u" · "_s +
                                studentsText(intOf(at(s, "registered"))),
                            w, Kv::muted, 12));
  line->addLayout(text, 1);
  QPointer<CollegeSupplementaryScreen> self(this);
  auto *more = new QToolButton(w);
  more->setObjectName(u"registerMore"_s);
  more->setIcon(kvKeyIcon(u"person-add"_s, kvColor(Kv::brand)));
  more->setToolTip(u"Register students who failed it since"_s);
  more->setAccessibleName(u"Register students who failed "_s + code + u" since"_s);
  more->setAutoRaise(true);
  // busy_ is read only while the entry is built, so a change of the flag shows after the next
  // draw().
  more->setEnabled(!busy_);
  const QString id = str(at(s, "id"));
  connect(more, &QToolButton::clicked, this, [self, id] {
    if (self) self->registerMore(id);
  });
  line->addWidget(more, 0, Qt::AlignVCenter);
  auto *drop = new QToolButton(w);
  drop->setObjectName(u"removeSitting"_s);
  drop->setIcon(kvIcon(KvIcon::trash, Kv::muted, 20));
  // Qt shows a tool tip as rich text if it looks like markup, and the course code in this one
  // comes from data.
  drop->setToolTip(plainToolTip(u"Remove the "_s + code + u" sitting"_s));
  drop->setAccessibleName(u"Remove the "_s + code + u" sitting"_s);
  drop->setAutoRaise(true);
  connect(drop, &QToolButton::clicked, this, [self, s] {
    if (self) self->remove(s);
  });
  line->addWidget(drop, 0, Qt::AlignVCenter);
  return w;
}

QCoro::Task<void> CollegeSupplementaryScreen::schedule(Json candidate) {
  co_await runSheet(new ScheduleSittingSheet(std::move(candidate), sittingSessions(sittings_), this));
}

// Only one registration runs at a time: busy_ turns a second call away, and the draw() after
// setting it disables the button on every sitting.
QCoro::Task<void> CollegeSupplementaryScreen::registerMore(QString sittingId) {
  if (busy_) co_return;
  busy_ = true;
  draw();
  QPointer<CollegeSupplementaryScreen> self(this);
  const QString path = u"/api/erp/college/supplementary/"_s + encodeComponent(sittingId) + u"/register"_s;
  auto sending = sendWrite("POST", path, Json::object(), u"Could not register"_s);
  const std::optional<Json> reply = co_await std::move(sending);
  if (!self) co_return;
  if (reply) {
    const qint64 n = intOf(at(*reply, "registered"));
    showSnack(this, n < 1 ? u"Nobody new to register"_s : QString(QString::number(n) + u" more registered"_s));
    // busy_ is still set during the reload, so entries redrawn meanwhile keep their buttons
    // disabled.
    co_await reload();
    if (!self) co_return;
  }
  // Reached after a failed write too, so the buttons come back and the user can try again.
  busy_ = false;
  draw();
}

// Nothing is sent unless the user confirms. The list is read again only after a successful delete;
// without a reply the screen stays as it was.
QCoro::Task<void> CollegeSupplementaryScreen::remove(Json sitting) {
  const QString code = str(at(sitting, "code"));
  QPointer<CollegeSupplementaryScreen> self(this);
  ConfirmArgs ask{.title = u"Remove this sitting"_s,
                  .text = code + u" on "_s + fmtDay(at(sitting, "exam_date")) +
                          u" comes off the timetable. The students stay registered for their next attempt."_s,
                  .confirm = u"Remove"_s,
                  .danger = true};
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return;
  const QString path = u"/api/erp/college/supplementary/"_s + encodeComponent(str(at(sitting, "id")));
  auto sending = sendWrite("DELETE", path, Json(), u"Could not remove it"_s);
  const std::optional<Json> reply = co_await std::move(sending);
  if (!self || !reply) co_return;
  showSnack(this, u"Sitting removed"_s);
  co_await reload();
}

} // namespace kavrel::college_core
