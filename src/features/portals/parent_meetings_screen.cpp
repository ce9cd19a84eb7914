/*
 * Lists a guardian's meetings with teachers and lets them ask for a new one. The page's read()
 * gathers meetings, children and school hours, and draw() puts open requests above the ordered
 * rest. request() opens the sheet, which collects child, teacher, time, mode and topic, checks
 * them in send() and finishes with true only after the server accepted; the page then reloads.
 * Times are picked and checked on the school's clock and become a real instant only when sent.
 * Much of this runs across waits, so the code checks that the widget still exists before touching
 * it again.
 */
#include "features/portals/parent_meetings_screen.h"

#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/twelve_hour.h"
#include "features/common/length_limit.h"
#include "features/common/app_scope.h"
#include "features/common/date_pick.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/portals/portal_panels.h"
#include "features/teacher/ptm_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <qcoro6/qcoro/qcorosignal.h>
#include <utility>

namespace kavrel::portals {

using namespace Qt::StringLiterals;
using academic::textAt;

namespace {
// Each pair is the code sent to the server and the label shown for it. The sheet turns a label
// back into its code by searching this list, so labels must stay unique.
const QList<std::pair<QString, QString>> modes{{u"in_person"_s, u"In person"_s}, {u"online"_s, u"Online"_s}, {u"phone"_s, u"Phone"_s}};

// Statuses not listed here, among them cancelled and no_show, take the neutral tone.
KvTone statusTone(const QString &status) {
  if (status == u"requested") return KvTone::warn;
  if (status == u"scheduled") return KvTone::brand;
  if (status == u"completed") return KvTone::ok;
  return KvTone::neutral;
}

QLabel *heading(const QString &text) { return plainLabel(text, 17, 700, Kv::ink); }
} // namespace

// Returns the first objection, or nothing when the time is acceptable. Both arguments must be on
// the same clock, the school's, since the weekday is read straight from the moment.
std::optional<QString> ptmRequestTimeProblem(const QDateTime &moment, const QDateTime &now) {
  if (!(moment > now)) return u"Choose a time that is still ahead."_s;
  // 5184000 seconds are 60 days of 86400. With now at 1 March 10:00, 30 April 10:00 still passes
  // and 10:01 does not.
  if (moment > now.addSecs(5184000)) return u"Ask for a time within the next 60 days."_s;
  if (moment.date().dayOfWeek() == 7) return u"The school is closed on Sundays. Choose another day."_s;
  return std::nullopt;
}

// The date rules go first, so the school's hours are consulted only for a day that is allowed at
// all. The time is passed as minutes since midnight: 14:30 becomes 14 * 60 + 30 = 870.
std::optional<QString> ptmRequestProblem(const QDateTime &moment, const SchoolHours &hours) {
  if (auto p = ptmRequestTimeProblem(moment, hours.clock())) return p;
  return hours.meetingTimeProblem(moment.time().hour() * 60 + moment.time().minute(), ptmMinutes);
}

// A status without a wording here is shown as it came, while ptmModeLabel() answers an unknown
// mode with "In person".
QString ptmStatusLabel(const QString &status) {
  if (status == u"requested") return u"Waiting for the teacher"_s;
  if (status == u"scheduled") return u"Scheduled"_s;
  if (status == u"completed") return u"Held"_s;
  if (status == u"cancelled") return u"Cancelled"_s;
  if (status == u"no_show") return u"Missed"_s;
  return status;
}

QString ptmModeLabel(const QString &mode) {
  for (const auto &m : modes)
    if (m.first == mode) return m.second;
  return u"In person"_s;
}

// Puts scheduled meetings still ahead first, soonest on top, then everything else with the latest
// on top. On Wednesday, meetings scheduled for Friday and Thursday and one held on Monday come out
// as Thursday, Friday, Monday. A cancelled meeting belongs to the second group even if its date is
// ahead.
std::vector<Json> orderedMeetings(std::vector<Json> meetings, const QDateTime &now) {
  // An unreadable time counts as now, which is not later than now, so such a meeting falls into
  // the second group, above the past ones.
  const auto at = [&](const Json &m) { return parseIsoDateTime(textAt(m, "scheduled_at")).value_or(now); };
  std::vector<Json> upcoming, rest;
  for (Json &m : meetings) (textAt(m, "status") == u"scheduled" && at(m) > now ? upcoming : rest).push_back(std::move(m));
  std::stable_sort(upcoming.begin(), upcoming.end(), [&](const Json &a, const Json &b) { return at(a) < at(b); });
  std::stable_sort(rest.begin(), rest.end(), [&](const Json &a, const Json &b) { return at(a) > at(b); });
  upcoming.insert(upcoming.end(), rest.begin(), rest.end());
  return upcoming;
}

// Merges a teacher's roles into one option, keyed by staff id. A class teacher who also teaches
// Maths and Science appears once, as "Class teacher, Maths, Science". The class teacher is added
// first and so heads the list, and the name is taken from the first entry met.
std::vector<TeacherOption> teacherOptions(const MyTeachers &m) {
  std::vector<TeacherOption> out;
  // Runs parallel to out: what[i] holds the roles of out[i], so both must grow together until the
  // join at the end.
  std::vector<QStringList> what;
  const auto add = [&](const MyTeacher &t, const QString &part) {
    // Without a staff id there is nothing to key the option on or to send as the chosen teacher.
    if (t.staffId.isEmpty()) return;
    for (std::size_t i = 0; i < out.size(); ++i)
      if (out[i].id == t.staffId) {
        what[i] << part;
        return;
      }
    out.push_back({t.staffId, t.name.isEmpty() ? u"Unnamed teacher"_s : t.name, {}});
    what.push_back({part});
  };
  if (m.classTeacher) add(*m.classTeacher, u"Class teacher"_s);
  for (const MyTeacherSubject &s : m.subjects)
    for (const MyTeacher &t : s.teachers) add(t, s.subject);
  for (std::size_t i = 0; i < out.size(); ++i) out[i].what = what[i].join(u", "_s);
  return out;
}

// ---- the request sheet ----

PtmRequestSheet::PtmRequestSheet(std::vector<ChildInfo> children, QWidget *parent)
    : BottomSheet(parent, 0.94), children_(std::move(children)) {
  setObjectName(u"ptmRequestSheet"_s);
  if (!children_.empty()) child_ = children_.front().id();
  // Hours kept from an earlier read let the hint be drawn at once; schoolHours() replaces them
  // when its own read arrives.
  if (std::optional<SchoolHours> kept = ErpApi::keptSchoolHours()) hours_ = *kept;
  auto *box = new QVBoxLayout(body());
  box->setContentsMargins(20, 12, 20, 16);
  box->setSpacing(10);
  box->addWidget(heading(u"Request a meeting"_s));
  box->addWidget(plainLabel(u"The teacher confirms a time, or tells you why not."_s, 12.5, 400, Kv::muted));
  // Only what sits in this box is rebuilt by redraw(). The mode, topic and error stay outside it,
  // so typed text and the cursor survive the arrival of teachers or hours.
  auto *dynamicBox = new QWidget;
  dynamic_ = new QVBoxLayout(dynamicBox);
  dynamic_->setContentsMargins(0, 0, 0, 0);
  dynamic_->setSpacing(10);
  box->addWidget(dynamicBox);
  QStringList modeLabels;
  for (const auto &m : modes) modeLabels << m.second;
  // mode_ is written only when the choice changes, so its starting value has to agree with the
  // label shown first.
  auto *how = new KvChoice({.label = u"How"_s, .value = u"In person"_s, .options = modeLabels, .onChanged = [this](const QString &label) {
                              for (const auto &m : modes)
                                if (m.second == label) mode_ = m.first;
                            }, .labelAbove = true});
  how->setObjectName(u"ptmMode"_s);
  box->addWidget(how);
  topic_ = new QPlainTextEdit;
  topic_->setObjectName(u"ptmTopic"_s);
  topic_->setAccessibleName(u"What about"_s);
  topic_->setPlaceholderText(u"What about"_s);
  topic_->setTabChangesFocus(true);
  topic_->setFixedHeight(76);
  box->addWidget(topic_);
  auto *counter = plainLabel(u"0/500"_s, 11, 400, Kv::muted);
  counter->setAlignment(Qt::AlignRight);
  box->addWidget(counter);
  // past 500 the text stays whole; the field says so and the request is refused
  limitLength(topic_, 500, u"The topic"_s);
  connect(topic_, &QPlainTextEdit::textChanged, this, [this, counter] {
    counter->setText(QString::number(topic_->toPlainText().size()) + u"/500"_s);
  });
  error_ = plainLabel({}, 12.5, 500, Kv::danger);
  error_->setObjectName(u"ptmError"_s);
  error_->hide();
  box->addWidget(error_);
  send_ = new QPushButton(u"Send request"_s);
  send_->setObjectName(u"ptmSend"_s);
  send_->setProperty("kind", u"filled"_s);
  connect(send_, &QPushButton::clicked, this, [this] { (void)send(); });
  box->addWidget(send_);
  redraw();
}

// A widget can be shown more than once; started_ keeps a later show from loading the teachers
// again, which would clear the chosen one.
void PtmRequestSheet::showEvent(QShowEvent *e) {
  BottomSheet::showEvent(e);
  if (started_) return;
  started_ = true;
  (void)schoolHours();
  (void)loadTeachers();
}

// Shares one read among its callers: the first call starts it, and later ones either get the
// stored result or wait for hoursArrived. This lets the picker and send() ask for the hours
// without caring whether they are in yet.
QCoro::Task<SchoolHours> PtmRequestSheet::schoolHours() {
  QPointer<PtmRequestSheet> self(this);
  if (hoursGot_) co_return std::as_const(*hoursGot_); // a copy: the task moves from what it is handed
  if (!hoursStarted_) {
    // The reader below gets what it needs as parameters, not captures: a coroutine keeps copies of
    // its parameters, while the captures would vanish with the temporary lambda at its first wait.
    hoursStarted_ = true;
    AppScope *app = AppScope::of(this);
    // the read never fails: a failure gives the default hours
    [](QPointer<PtmRequestSheet> s, ErpApi *erp) -> QCoro::Task<void> {
      // no co_await inside ?: (g++ 12 frees the copied text twice)
      SchoolHours h = ErpApi::defaultSchoolHours();
      if (erp) h = co_await erp->schoolHours();
      if (!s) co_return;
      // The result is stored before the signal goes out, because those waiting look at hoursGot_
      // as soon as they wake.
      s->hoursGot_ = h;
      s->hours_ = h;
      s->redraw();
      Q_EMIT s->hoursArrived();
    }(self, app && app->session ? &app->session->api.erp : nullptr);
  }
  // Checked again because the read may have finished without suspending. Its signal would then
  // already be past, and waiting for it would never end.
  if (!hoursGot_) co_await qCoro(this, &PtmRequestSheet::hoursArrived);
  co_return self && hoursGot_ ? *hoursGot_ : SchoolHours();
}

// Choosing the same child again does nothing; a reload would throw away the chosen teacher and
// fetch the same list.
void PtmRequestSheet::chooseChild(const QString &id) {
  if (id == child_) return;
  child_ = id;
  (void)loadTeachers();
}

void PtmRequestSheet::chooseTeacher(const QString &staffId) { teacher_ = staffId; }

// Teachers belong to a child, so both the options and the choice are cleared before the new list
// is fetched. An empty optional means still loading, while an empty list means there is nobody to
// choose; redraw() words the two differently.
QCoro::Task<void> PtmRequestSheet::loadTeachers() {
  QPointer<PtmRequestSheet> self(this);
  AppScope *app = AppScope::of(this);
  // Each load takes the next number. If child A's load has number 1 and a switch to B starts
  // number 2, A's late answer finds 1 unequal to 2 and is dropped.
  const int generation = ++teacherLoad_;
  options_.reset();
  teacher_.reset();
  redraw();
  std::vector<TeacherOption> got;
  if (app && app->session && !child_.isEmpty()) {
    try {
      const MyTeachers m = co_await app->session->api.erp.childTeachers(child_);
      got = teacherOptions(m);
    } catch (...) {
    }
  }
  // a quicker change of child makes this answer void
  if (!self || generation != teacherLoad_) co_return;
  options_ = std::move(got);
  redraw();
}

void PtmRequestSheet::setError(std::optional<QString> text) {
  error_->setText(text.value_or(QString()));
  error_->setVisible(bool(text));
}

// Rebuilds the fields from children_, options_, teacher_, moment_ and hours_, so those must be set
// before the call; nothing is read back from the old widgets.
void PtmRequestSheet::redraw() {
  while (QLayoutItem *item = dynamic_->takeAt(0)) {
    if (QWidget *w = item->widget()) w->hide(), w->deleteLater();
    delete item;
  }
  if (children_.size() >= 2) {
    std::vector<Choice> kids;
    for (const ChildInfo &c : children_) kids.push_back({c.id(), c.name()});
    // The change is put off to the next turn of the event loop because chooseChild() redraws,
    // which hides and discards this very picker while it would still be in its own callback.
    // Choosing a teacher does not redraw and can run directly.
    auto *pick = new KvPicker({.label = u"Child"_s, .value = child_, .choices = kids, .onChanged = [this](QString id) {
                                 QTimer::singleShot(0, this, [this, id] { chooseChild(id); });
                               }, .labelAbove = true});
    pick->setObjectName(u"ptmChild"_s);
    dynamic_->addWidget(pick);
  }
  std::vector<Choice> choices;
  if (options_)
    for (const TeacherOption &o : *options_) choices.push_back({o.id, o.name + u" ("_s + o.what + u")"_s});
  const QString label = !options_ ? u"Loading teachers…"_s : options_->empty() ? u"No teachers assigned yet"_s : u"Teacher"_s;
  auto *teacher = new KvPicker({.label = label, .value = teacher_, .choices = choices,
                                .onChanged = [this](QString id) { chooseTeacher(id); }, .labelAbove = true});
  teacher->setObjectName(u"ptmTeacher"_s);
  dynamic_->addWidget(teacher);
  QPointer<PtmRequestSheet> self(this);
  auto *when = new PlatformTapField(moment_ ? dayTwelveHourText(*moment_) : u"Preferred day and time"_s, [self] {
    if (self) (void)self->pickMoment();
  }, KvIcon::dropDown);
  when->setObjectName(u"ptmWhen"_s);
  when->setAccessibleName(u"Preferred day and time"_s);
  dynamic_->addWidget(when);
  QLabel *hint = plainLabel(hours_.meetingHint(ptmMinutes), 11.5, 400, Kv::muted);
  hint->setObjectName(u"ptmHint"_s);
  dynamic_->addWidget(hint);
}

// Asks for the day and then the time, and stores the pair only when both are given and the time
// fits the school's hours. Leaving either picker keeps the earlier moment.
QCoro::Task<void> PtmRequestSheet::pickMoment() {
  QPointer<PtmRequestSheet> self(this);
  const SchoolHours hours = co_await schoolHours();
  if (!self) co_return;
  QDate first = hours.firstMeetingDay(ptmMinutes);
  // Qt numbers Sunday as 7, so a first day that falls on one moves to Monday.
  if (first.dayOfWeek() == 7) first = first.addDays(1);
  const QDate last = hours.today().addDays(60);
  // Opens on the day chosen before, unless that day now lies before the first one allowed.
  const QDate initial = moment_ && moment_->date() >= first ? moment_->date() : first;
  const std::optional<QDate> day = co_await pickDate(this, dateArgs(initial, first, last, u"Preferred day"_s));
  if (!self || !day) co_return;
  // the toolkit's picker cannot grey out Sundays, so a Sunday is refused here
  if (day->dayOfWeek() == 7) {
    setError(u"The school is closed on Sundays. Choose another day."_s);
    co_return;
  }
  const int start = hours.defaultMeetingTime(ptmMinutes);
  // The default comes as minutes since midnight and is split for the picker: 570 gives 9 and 30.
  const QTime shown = moment_ ? moment_->time() : QTime(start / 60, start % 60);
  const std::optional<QTime> time = co_await pickTime(this, shown);
  if (!self || !time) co_return;
  const std::optional<QString> problem = hours.meetingTimeProblem(time->hour() * 60 + time->minute(), ptmMinutes);
  // Also clears an older message when there is no problem, since an empty value hides the error
  // line.
  setError(problem);
  if (problem) co_return;
  // Holds the school's wall-clock time under a UTC label, so the device's own zone and clock
  // changes cannot shift it. It is not yet a real instant; send() converts it with instantOf().
  moment_ = QDateTime(*day, QTime(time->hour(), time->minute()), Qt::UTC);
  redraw();
}

// Refuses at the first problem found, with the checks that need no wait ahead of the one that
// needs the hours.
QCoro::Task<void> PtmRequestSheet::send() {
  if (sending_) co_return;
  QPointer<PtmRequestSheet> self(this);
  setError(std::nullopt);
  if (!teacher_ || teacher_->isEmpty()) {
    setError(u"Choose the teacher."_s);
    co_return;
  }
  if (!moment_) {
    setError(u"Choose a day and time."_s);
    co_return;
  }
  if (const std::optional<QString> tooLong = lengthProblem(topic_)) {
    setError(tooLong);
    co_return;
  }
  const SchoolHours hours = co_await schoolHours();
  if (!self) co_return;
  // The moment is checked again although the picker did so: time has passed since then, and the
  // picker tests neither a time already gone today nor the 60-day limit to the second.
  if (const std::optional<QString> problem = ptmRequestProblem(*moment_, hours)) {
    setError(problem);
    co_return;
  }
  const QString topic = topic_->toPlainText().trimmed();
  // Counted after trimming, so "ok" with spaces around it is 2 characters and is refused.
  if (topic.size() < 3) {
    setError(u"Say what you would like to discuss."_s);
    co_return;
  }
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  sending_ = true;
  send_->setEnabled(false);
  send_->setText(u"Sending…"_s);
  const QString instant = utcStamp(hours.instantOf(*moment_));
  // Kept until after the try block, so the check that the sheet still exists and the reset of the
  // button are written once for success and failure alike.
  std::optional<QString> failure;
  try {
    co_await ErpApi(once(this, app->session->api.client)).requestPtmMeeting(mode_, instant, child_, *teacher_, topic);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = u"Couldn't send the request."_s;
  }
  if (!self) co_return;
  sending_ = false;
  send_->setEnabled(true);
  send_->setText(u"Send request"_s);
  if (!failure) {
    // This value is what request() reads as sent. After a failure the sheet stays open with its
    // fields filled, so the guardian can send again.
    finishWith(true);
    co_return;
  }
  setError(failure);
}

// ---- the page ----

ParentMeetingsScreen::ParentMeetingsScreen(QWidget *parent) : FamilyPage(u"parentMeetings"_s, 880, u"Parent Meetings (PTM)"_s, parent) {
  body()->setLoadingText(u"Loading meetings"_s);
  draw();
}

// Starts three reads together and awaits them in turn. Meetings and children each have their own
// try block, so what did arrive is still stored when the other fails, and the failure is reported
// only after that.
QCoro::Task<void> ParentMeetingsScreen::read(bool fresh) {
  QPointer<ParentMeetingsScreen> self(this);
  const auto ticket = this->ticket();
  auto api = apiFor(fresh);
  // fail() has to leave the function here, because the next line already uses api.
  if (!api) fail(u"Couldn't load meetings."_s);
  auto meetingsRead = api->erp.myPtm();
  auto kidsRead = loadChildren(*api);
  // the times are shown on the school's clock, the one the request sheet picks them on; the
  // read never fails (the default hours instead)
  auto hoursRead = api->erp.schoolHours();
  bool failed = false;
  std::optional<std::vector<Json>> meetings;
  std::optional<std::vector<ChildInfo>> kids;
  try {
    std::vector<Json> m = co_await std::move(meetingsRead);
    meetings = std::move(m);
  } catch (...) {
    failed = true;
  }
  try {
    std::vector<ChildInfo> k = co_await std::move(kidsRead);
    kids = std::move(k);
  } catch (...) {
    failed = true;
  }
  const SchoolHours hours = co_await std::move(hoursRead);
  // A newer load makes the ticket outdated, and an answer from the older one must not overwrite
  // its results.
  if (!self || !current(ticket)) co_return;
  hours_ = hours;
  if (meetings) meetings_ = std::move(*meetings);
  if (kids) children_ = std::move(*kids);
  if (failed) fail(u"Couldn't load meetings."_s);
}

QCoro::Task<void> ParentMeetingsScreen::request() {
  QPointer<ParentMeetingsScreen> self(this);
  if (children_.empty()) co_return;
  auto *sheet = new PtmRequestSheet(children_, this);
  QPointer<PtmRequestSheet> held(sheet);
  co_await openAndWait(sheet);
  // A sheet closed without sending carries no value and counts as not sent. The value is read
  // before the sheet is handed over for deletion.
  const bool sent = held && held->value() && held->value()->toBool();
  if (held) held->deleteLater();
  if (!self || !sent) co_return;
  showSnack(self, u"Request sent. The teacher will confirm a time or tell you why not."_s);
  co_await self->load(false);
}

// Takes its own copy of the meeting, which lasts as long as the coroutine. After the wait only
// held is used, so neither the page nor the row that was tapped needs to exist by then.
QCoro::Task<void> ParentMeetingsScreen::details(Json m) {
  auto *sheet = new BottomSheet(this, 0.9);
  sheet->setObjectName(u"ptmDetails"_s);
  auto *box = new QVBoxLayout(sheet->body());
  box->setContentsMargins(20, 12, 20, 16);
  box->setSpacing(8);
  QString title = textAt(m, "title");
  if (title.isEmpty()) title = u"Meeting"_s;
  const QString status = textAt(m, "status");
  box->addWidget(heading(title));
  auto *chipRow = new QHBoxLayout;
  chipRow->addWidget(new KvChip(ptmStatusLabel(status), statusTone(status)));
  chipRow->addStretch(1);
  box->addLayout(chipRow);
  const auto pair = [&](const QString &label, const QString &value) {
    auto *line = new QHBoxLayout;
    QLabel *l = plainLabel(label, 12.5, 600, Kv::muted);
    l->setFixedWidth(150);
    l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    line->addWidget(l, 0, Qt::AlignTop);
    line->addWidget(plainLabel(value, 13, 500, Kv::ink), 1);
    box->addLayout(line);
  };
  const QString teacher = textAt(m, "teacher_name");
  pair(u"With"_s, teacher.isEmpty() ? u"Teacher"_s : teacher);
  if (const QString who = textAt(m, "student_name"); !who.isEmpty()) pair(u"About"_s, who);
  pair(status == u"requested" ? u"Asked for"_s : u"When"_s, teacher::ptmWhen(textAt(m, "scheduled_at"), hours_));
  pair(u"How"_s, ptmModeLabel(textAt(m, "mode")));
  if (const QString where = textAt(m, "location"); !where.isEmpty()) pair(u"Where"_s, where);
  if (const QString topic = textAt(m, "topic"); !topic.isEmpty()) pair(u"To discuss"_s, topic);
  // The outcome is shown only for a meeting that was held, and the reason below only for a
  // cancelled one, even if the record carries such text under another status.
  if (const QString outcome = textAt(m, "outcome"); status == u"completed" && !outcome.isEmpty()) pair(u"Discussed and agreed"_s, outcome);
  if (const QString why = textAt(m, "cancelled_reason"); status == u"cancelled" && !why.isEmpty()) pair(u"Why"_s, why);
  const std::optional<QString> link = teacher::ptmJoinUrl(m);
  // A link alone is not enough: requested, held or cancelled meetings get no Join button.
  if (link && status == u"scheduled") {
    auto *join = new QPushButton(QIcon(kvKeyPixmap(u"video"_s, kvColor(Kv::white), 18, 2.0)), u"Join"_s);
    join->setObjectName(u"ptmJoin"_s);
    join->setProperty("kind", u"filled"_s);
    const QString url = *link;
    QPointer<BottomSheet> s(sheet);
    connect(join, &QPushButton::clicked, sheet, [s, url] {
      if (s) (void)openExternal(s, url);
    });
    box->addWidget(join);
  }
  QPointer<BottomSheet> held(sheet);
  co_await openAndWait(sheet);
  if (held) held->deleteLater();
}

QWidget *ParentMeetingsScreen::row(const Json &m) {
  QString teacher = textAt(m, "teacher_name");
  if (teacher.isEmpty()) teacher = u"the teacher"_s;
  QStringList parts{u"With "_s + teacher};
  if (const QString who = textAt(m, "student_name"); !who.isEmpty()) parts << u"about "_s + who;
  parts << (textAt(m, "scheduled_at").isEmpty() ? QString() : teacher::ptmWhen(textAt(m, "scheduled_at"), hours_));
  QString title = textAt(m, "title");
  if (title.isEmpty()) title = u"Meeting"_s;
  const QString status = textAt(m, "status");
  // The tap handler captures the meeting by value, because meetings_ is replaced on a reload.
  auto *r = new PlatformRow({.title = title,
                             .subtitle = parts.join(u" \u00B7 "_s),
                             .trailing = new KvChip(ptmStatusLabel(status), statusTone(status)),
                             .onTap = [this, m] { (void)details(m); },
                             .leading = new PlatformIconBox(u"users"_s, 36)});
  r->setObjectName(u"meetingRow"_s);
  r->setAccessibleName(title);
  return r;
}

void ParentMeetingsScreen::draw() {
  // the introduction and the request stay above the list, whatever the list shows
  auto *controls = new QWidget;
  auto *top = new QVBoxLayout(controls);
  top->setContentsMargins(16, 12, 16, 0);
  top->setSpacing(10);
  top->addWidget(plainLabel(u"Meetings with your child's teachers, and the ones you have asked for."_s, 13, 400, Kv::secondary));
  // A request must name a child, so the button appears only once at least one is loaded; request()
  // makes the same check.
  if (!children_.empty()) {
    auto *ask = new QPushButton(QIcon(kvPixmap(KvIcon::plus, Kv::brand, 18, 2.0)), u"Request a meeting"_s);
    ask->setObjectName(u"requestMeeting"_s);
    ask->setProperty("kind", u"outlined"_s);
    connect(ask, &QPushButton::clicked, this, [this] { (void)request(); });
    auto *line = new QHBoxLayout;
    line->addWidget(ask);
    line->addStretch(1);
    top->addLayout(line);
  }
  setControls(controls);

  auto *page = new QWidget;
  page->setObjectName(u"meetingsPage"_s);
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 10, 16, 24);
  col->setSpacing(10);
  std::vector<Json> requested, others;
  // Open requests keep the order in which they were received; only the others go through
  // orderedMeetings().
  for (const Json &m : meetings_) (textAt(m, "status") == u"requested" ? requested : others).push_back(m);
  if (!requested.empty()) {
    col->addWidget(new PlatformSection(u"Your requests"_s));
    for (const Json &m : requested) col->addWidget(row(m));
  }
  col->addWidget(new PlatformSection(u"Meetings"_s));
  const std::vector<Json> ordered = orderedMeetings(others, Clock::now());
  // With requests present the page is not empty as a whole, so the missing meetings are explained
  // by a row in the list. With nothing at all, the page's empty state set further down says it
  // instead.
  if (ordered.empty() && !requested.empty())
    col->addWidget(new PlatformRow({.icon = KvIcon::users, .title = u"No meetings yet"_s,
                                    .subtitle = u"Meetings a teacher sets up, or confirms, appear here"_s}));
  for (const Json &m : ordered) col->addWidget(row(m));
  col->addStretch(1);
  setPage(page, false);
  if (meetings_.empty())
    setEmpty(EmptyState{.text = u"Meetings a teacher sets up, or confirms, appear here"_s, .title = u"No meetings yet"_s, .icon = KvIcon::users});
  else setEmpty(std::nullopt);
}

} // namespace kavrel::portals
