/*
 * Shows, for one exam session and one programme, who is appointed to each examiner role of each
 * course, and opens the sheets that add or change an appointment. A full load runs fetch(), which
 * gathers its reads into one JSON object without touching the members, and then present(), which
 * merges that into them and redraws. Picking a session or programme reads only the rows that
 * depend on it, through loadList() or loadCourses(). Replies can arrive out of order, so listGen_
 * and coursesGen_ hand out tickets and a reply with an outdated ticket is dropped. Drawing works
 * from the members alone.
 */
#include "features/college/college_examiners_screen.h"

#include "core/net/api_client.h"
#include "core/net/try_load.h"
#include "core/values/json.h"
#include "features/college/college_examiner_sheets.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/common/length_limit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

namespace {

// Each pair is the key used in the data and the label shown. The key is compared with an
// appointment's "role" and passed on to the appointment sheet, which tests for "external_examiner"
// by that exact text. The cards list the roles in this order.
const char *const kRoles[][2] = {{"paper_setter", "Paper setter"},
                                 {"moderator", "Moderator"},
                                 {"internal_examiner", "Internal examiner"},
                                 {"external_examiner", "External examiner"},
                                 {"evaluator", "Evaluator"}};

// Keeps the order and any repeats of the reply; sessionChoices() drops the repeats when the picker
// is filled.
QStringList sessionNames(const Json &reply) {
  QStringList out;
  for (const Json &row : rowsOf(reply)) out << str(at(row, "session"));
  return out;
}

// An appointee's name in the colours of its status; tapping it opens the change sheet.
QPushButton *appointeePill(const Json &a, QWidget *parent) {
  // For an unknown status this is the "invited" entry, so the "status" property and the spoken
  // label say invited as well, not just the colours.
  const ExaminerStatus look = examinerStatus(str(at(a, "status")));
  auto *b = new QPushButton(str(at(a, "name")), parent);
  b->setObjectName(u"examinerPill"_s);
  b->setProperty("status", look.id);
  QFont f = kvFont(12.5, QFont::DemiBold);
  f.setStrikeOut(look.struck);
  b->setFont(f);
  b->setCursor(Qt::PointingHandCursor);
  // The border is one pixel wide with or without focus, so a focused pill changes colour but not
  // size and its neighbours do not shift.
  b->setStyleSheet(u"QPushButton{color:%1;background:%2;border:1px solid %2;border-radius:13px;padding:4px 12px;}"
                   u"QPushButton:focus{border:1px solid #0A55EB;}"_s.arg(kvColor(look.text).name(), kvColor(look.fill).name()));
  b->setAccessibleName(str(at(a, "name")) + u", "_s + look.label);
  return b;
}

} // namespace

// Known {A, B, A} with C chosen gives {A, B, C}. The chosen name is added because a session just
// typed in may not be among those the server listed, and the picker must still be able to show it.
QStringList sessionChoices(const QStringList &known, const QString &chosen) {
  QStringList out;
  for (const QString &n : known)
    if (!out.contains(n)) out << n;
  if (!chosen.isEmpty() && !out.contains(chosen)) out << chosen;
  return out;
}

// Returns copies in the order of the list, so the result does not depend on the list staying as it
// is. Both ids are compared as text.
std::vector<Json> appointeesOf(const std::vector<Json> &list, const QString &courseId, const QString &role) {
  std::vector<Json> out;
  for (const Json &a : list)
    if (str(at(a, "course_id")) == courseId && str(at(a, "role")) == role) out.push_back(a);
  return out;
}

// The columns must stay in step with examinersRows(), which fills them by position.
QStringList examinersHeader() {
  return {u"Course"_s, u"Title"_s, u"Programme"_s, u"Role"_s, u"Name"_s, u"Institution"_s, u"Email"_s, u"Phone"_s, u"Status"_s, u"Fee"_s};
}

QList<QStringList> examinersRows(const std::vector<Json> &list) {
  QList<QStringList> rows;
  for (const Json &a : list) {
    QString institution = str(at(a, "institution"));
    // A blank institution is filled in only for someone not marked as external; an outside
    // person's stays blank, so the export does not claim them for the college.
    if (institution.isEmpty() && at(a, "external") != Json(true)) institution = u"This college"_s;
    // The status goes out as its stored id, so one that is none of the known four is exported as
    // it is, unlike on the pills.
    rows << QStringList{str(at(a, "code")),  str(at(a, "title")), str(at(a, "programme")), str(at(a, "role_label")),
                        str(at(a, "name")),  institution,         str(at(a, "email")),     str(at(a, "phone")),
                        str(at(a, "status")), bareNumber(at(a, "fee"))};
  }
  return rows;
}

CollegeExaminersScreen::CollegeExaminersScreen(QWidget *parent) : CollegeScreen(u"Examiners"_s, parent) {
  setObjectName(u"collegeExaminersScreen"_s);
  setLoadingText(u"Loading the examiners"_s);
  choices()->addWidget(lede(u"Who sets, moderates, examines and evaluates each course's exam. Staff accept or decline their duties in "
                            u"the staff portal."_s));
  QPointer<CollegeExaminersScreen> self(this);
  export_ = addExportAction(u"exportExaminers"_s, u"Appointment list"_s, [self] {
    if (self) self->exportList();
  });
  QVBoxLayout *box = nullptr;
  choices()->addWidget(card({}, &box));
  // The session picker, the new session's row and the programme picker each have their own place
  // in the card, so drawChoices() can empty the first and last without touching the row between
  // them.
  sessionBox_ = new QVBoxLayout;
  box->addLayout(sessionBox_);
  // the new session's field stays while the pickers are drawn again, so nothing typed is lost
  newSession_ = new QLineEdit(this);
  newSession_->setObjectName(u"newSession"_s);
  newSession_->setPlaceholderText(u"End-semester exams, November 2026"_s);
  limitLength(newSession_, 120);
  use_ = new QPushButton(u"Use"_s, this);
  use_->setObjectName(u"useSession"_s);
  use_->setProperty("kind", u"outlined"_s);
  use_->setAccessibleName(u"Use this session"_s);
  // The field starts empty and textChanged has not fired yet, so the button has to be switched off
  // here.
  use_->setEnabled(false);
  auto *row = new QWidget;
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(newSession_, 1);
  line->addWidget(use_);
  box->addWidget(new FieldLabel(u"Start a new session"_s, row));
  programmeBox_ = new QVBoxLayout;
  box->addLayout(programmeBox_);
  newSession_->setAccessibleName(u"Start a new session"_s);
  connect(newSession_, &QLineEdit::textChanged, this, [self](const QString &t) {
    // Counts the trimmed text, as startSession() does: "  ab " has two characters and leaves the
    // button off.
    if (self) self->use_->setEnabled(t.trimmed().size() >= 3);
  });
  connect(newSession_, &QLineEdit::returnPressed, this, [self] {
    // Return follows the button's state, so a name that is too short does nothing.
    if (self && self->use_->isEnabled()) self->startSession();
  });
  connect(use_, &QPushButton::clicked, this, [self] {
    if (self) self->startSession();
  });
  // Puts empty pickers in place until present() draws them again with loaded names.
  drawChoices();
}

void CollegeExaminersScreen::drawChoices() {
  clearLayout(sessionBox_);
  clearLayout(programmeBox_);
  QPointer<CollegeExaminersScreen> self(this);
  std::vector<Choice> sessions;
  for (const QString &n : sessionChoices(sessions_, session_)) sessions.push_back({n, n});
  auto *session = new KvPicker({.label = u"Exam session"_s,
                                .value = session_.isEmpty() ? std::nullopt : std::optional<QString>(session_),
                                .choices = sessions,
                                .onChanged = [self](QString name) {
                                  // The handler ends in drawChoices(), which clears away the very
                                  // picker that is calling. Queuing it lets the picker finish its
                                  // own callback first; self is tested again when the queued call
                                  // runs. The programme picker below does the same.
                                  if (self)
                                    QMetaObject::invokeMethod(self, [self, name] { if (self) self->chooseSession(name); }, Qt::QueuedConnection);
                                },
                                .emptyHint = u"No session yet: start one"_s});
  session->setObjectName(u"examSession"_s);
  sessionBox_->addWidget(session);
  std::vector<Choice> programmes;
  for (const Json &p : programmes_) programmes.push_back({str(at(p, "id")), str(at(p, "name"))});
  auto *programme = new KvPicker({.label = u"Programme"_s,
                                  .value = programmeId_.isEmpty() ? std::nullopt : std::optional<QString>(programmeId_),
                                  .choices = programmes,
                                  .onChanged = [self](QString id) {
                                    if (self)
                                      QMetaObject::invokeMethod(self, [self, id] { if (self) self->chooseProgramme(id); }, Qt::QueuedConnection);
                                  },
                                  .emptyHint = u"No programmes yet"_s});
  programme->setObjectName(u"examinerProgramme"_s);
  programmeBox_->addWidget(programme);
}

// A key that is absent from the result tells present() that the read failed or was not made, which
// differs from a key holding an empty list.
QCoro::Task<Json> CollegeExaminersScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json();
  // what was chosen when the load began: a choice made while it runs is the user's, not the load's
  const QString askedSession = session_, askedProgramme = programmeId_;
  // Both reads are started before either is waited for, so they run side by side.
  auto sessionsRead = attempt(*api, u"/api/erp/college/examiners/sessions"_s);
  auto programmesRead = attempt(*api, u"/api/erp/college/programmes"_s);
  const ReadOutcome s = co_await std::move(sessionsRead);
  const ReadOutcome p = co_await std::move(programmesRead);
  Json out = Json::object();
  QString session = askedSession, programme = askedProgramme;
  // After a failed read "sessions" is left out, and present() then keeps the names it already has.
  if (!s.failure) {
    const QStringList names = sessionNames(s.value);
    Json list = Json::array();
    for (const QString &n : names) list.push_back(ss(n));
    out["sessions"] = list;
    // The first name is only a default: with {May, November} and nothing chosen it gives May,
    // while a chosen November stands.
    if (session.isEmpty() && !names.isEmpty()) session = names.front();
  }
  const std::vector<Json> programmes = p.failure ? std::vector<Json>{} : rowsOf(p.value);
  out["programmes"] = Json(programmes);
  if (programme.isEmpty() && !programmes.empty()) programme = str(at(programmes.front(), "id"));
  // The asked values travel with the resolved ones so that present() can tell whether the user
  // chose something else in the meantime.
  out["asked_session"] = ss(askedSession);
  out["session"] = ss(session);
  out["asked_programme"] = ss(askedProgramme);
  out["programme"] = ss(programme);
  // the courses and the session's list, together
  std::optional<QCoro::Task<ReadOutcome>> coursesRead, listRead;
  // These reads need the ids settled above, so they cannot join the first pair. Either may have
  // nothing to ask for, hence the optionals; again both are started before the first wait.
  if (!programme.isEmpty()) coursesRead.emplace(attempt(*api, u"/api/erp/college/courses?programme_id="_s + encodeComponent(programme)));
  if (!session.isEmpty()) listRead.emplace(attempt(*api, u"/api/erp/college/examiners?session="_s + encodeForm(session)));
  if (coursesRead) {
    const ReadOutcome c = co_await std::move(*coursesRead);
    out["courses"] = Json(c.failure ? std::vector<Json>{} : rowsOf(c.value));
  }
  if (listRead) {
    const ReadOutcome l = co_await std::move(*listRead);
    // The message is carried in the result because fetch() leaves all display to present().
    if (l.failure) out["list_error"] = ss(failureMessage(l.failure, u"Could not load the appointments."_s));
    else out["list"] = Json(rowsOf(l.value));
  }
  co_return out;
}

void CollegeExaminersScreen::present(const Json &data) {
  if (data.contains("sessions")) {
    sessions_.clear();
    for (const Json &n : at(data, "sessions")) sessions_ << str(n);
  }
  programmes_ = rowsOf(at(data, "programmes"));
  // a choice the user made while the load ran stands; its own read brings its rows
  if (session_ == str(at(data, "asked_session"))) {
    // If the load asked with no session and none was chosen since, the default is taken over. If
    // the user started "November" meanwhile, session_ no longer equals the empty asked value and
    // this whole block is skipped.
    session_ = str(at(data, "session"));
    if (data.contains("list")) {
      // Outdates a loadList() still on its way, so that its reply cannot replace the rows taken
      // here.
      listGen_.invalidate();
      list_ = rowsOf(at(data, "list"));
    } else if (data.contains("list_error")) {
      showSnack(this, str(at(data, "list_error")));
    }
  }
  if (programmeId_ == str(at(data, "asked_programme"))) {
    programmeId_ = str(at(data, "programme"));
    if (data.contains("courses")) {
      coursesGen_.invalidate();
      courses_ = rowsOf(at(data, "courses"));
    }
  }
  // Drawn last, once both choices and their rows are in place.
  drawChoices();
  draw();
}

// Picking the same session again costs no request. session_ is set before loadList(), which reads
// it to build its query.
void CollegeExaminersScreen::chooseSession(const QString &name) {
  if (name == session_) return;
  session_ = name;
  drawChoices();
  loadList();
}

void CollegeExaminersScreen::chooseProgramme(const QString &id) {
  if (id == programmeId_) return;
  programmeId_ = id;
  // Back to "not loaded", so draw() shows the progress bar and not the former programme's courses
  // under the new choice.
  courses_.reset();
  drawChoices();
  draw();
  loadCourses();
}

void CollegeExaminersScreen::startSession() {
  const QString name = newSession_->text().trimmed();
  if (name.size() < 3) return;
  session_ = name;
  // Clearing the field emits textChanged, which also switches the Use button off.
  newSession_->clear();
  // The rows belong to the session just left; without this they would be drawn under the new
  // heading until the reply comes.
  list_.clear();
  drawChoices();
  draw();
  loadList();
}

QCoro::Task<void> CollegeExaminersScreen::loadList() {
  ApiClient *api = client();
  if (!api || session_.isEmpty()) co_return;
  // Taking a new ticket outdates the earlier ones, so of two reads for the same session only the
  // later one counts.
  const auto ticket = listGen_.next();
  const QString session = session_;
  QPointer<CollegeExaminersScreen> self(this);
  const QString path = u"/api/erp/college/examiners?session="_s + encodeForm(session);
  auto read = attempt(*api, path);
  const ReadOutcome r = co_await std::move(read);
  // a reply for a session no longer chosen is dropped
  if (!self || !listGen_.isCurrent(ticket) || session_ != session) co_return;
  if (r.failure) {
    showSnack(this, failureMessage(r.failure, u"Could not load the appointments."_s));
    co_return;
  }
  list_ = rowsOf(r.value);
  draw();
}

QCoro::Task<void> CollegeExaminersScreen::loadCourses() {
  ApiClient *api = client();
  if (!api || programmeId_.isEmpty()) co_return;
  const auto ticket = coursesGen_.next();
  const QString programme = programmeId_;
  QPointer<CollegeExaminersScreen> self(this);
  const QString path = u"/api/erp/college/courses?programme_id="_s + encodeComponent(programme);
  auto read = readChoices(*api, path);
  const std::optional<Json> reply = co_await std::move(read);
  if (!self || !coursesGen_.isCurrent(ticket) || programmeId_ != programme) co_return;
  // Holds a list from here on even when there was no reply, which ends the progress bar, as draw()
  // shows it only while courses_ has no value.
  courses_ = reply ? rowsOf(*reply) : std::vector<Json>{};
  draw();
}

// Rebuilds the body from the members. The tests run in the order the choices depend on each other:
// session, then programme, then courses, so the user is told about the first thing that is
// lacking.
void CollegeExaminersScreen::draw() {
  clearLayout(body());
  // Matches the guard in exportList(), which does nothing for an empty list.
  export_->setVisible(!list_.empty());
  if (session_.isEmpty()) {
    showEmpty({.text = u"Start an exam session to appoint examiners for it."_s, .icon = KvIcon::award});
    return;
  }
  if (programmes_.empty()) {
    showEmpty({.text = u"No programmes yet. Add one in Programmes & Branches to appoint its examiners."_s, .icon = KvIcon::school});
    return;
  }
  // No value means still loading, while an empty list means the programme has no courses. Past
  // this test courses_ can be dereferenced.
  if (!courses_) {
    showContent();
    auto *wait = new QProgressBar;
    wait->setObjectName(u"coursesLoading"_s);
    // A range of zero to zero makes Qt show a busy bar with no percentage.
    wait->setRange(0, 0);
    wait->setTextVisible(false);
    wait->setMaximumHeight(4);
    wait->setAccessibleName(u"Loading the courses"_s);
    body()->addWidget(wait);
    return;
  }
  if (courses_->empty()) {
    showEmpty({.text = u"This programme has no courses yet."_s, .icon = KvIcon::document});
    return;
  }
  showContent();
  QLabel *heading = plainLine(session_, nullptr, Kv::ink, 16, 700);
  heading->setObjectName(u"sessionHeading"_s);
  body()->addWidget(heading);
  for (const Json &c : *courses_) body()->addWidget(courseCard(c));
  body()->addWidget(plainLine(u"Grey: invited · green: accepted · blue: completed · struck out: declined. Tap a name to change it."_s,
                              nullptr, Kv::muted, 12));
}

// Builds one card with a row for each entry of kRoles. A role nobody holds still gets its row,
// with just the Add button in it.
QWidget *CollegeExaminersScreen::courseCard(const Json &course) {
  QVBoxLayout *box = nullptr;
  QWidget *c = card(str(at(course, "code")) + u"  "_s + str(at(course, "title")), &box);
  c->setObjectName(u"examinerCourse"_s);
  box->addWidget(plainLine(u"Semester "_s + str(at(course, "semester_no")), nullptr, Kv::muted, 12));
  QPointer<CollegeExaminersScreen> self(this);
  const QString courseId = str(at(course, "id"));
  for (const auto &role : kRoles) {
    const QString key = QString::fromLatin1(role[0]), label = QString::fromLatin1(role[1]);
    box->addWidget(plainLine(label, nullptr, Kv::secondary, 12, 600));
    auto *wrap = new QWidget;
    auto *flow = new FlowLayout(wrap, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Json &a : appointeesOf(list_, courseId, key)) {
      QPushButton *pill = appointeePill(a, wrap);
      pill->setAccessibleDescription(label);
      // The appointment is captured by value: the vector looped over is a temporary, and list_ may
      // be replaced while the pill is on screen.
      connect(pill, &QPushButton::clicked, this, [self, a] {
        if (self) self->change(a);
      });
      flow->addWidget(pill);
    }
    auto *add = new QPushButton(kvIcon(KvIcon::plus, Kv::brand, 16), u"Add"_s, wrap);
    add->setObjectName(u"addExaminer"_s);
    add->setProperty("role", key);
    add->setProperty("kind", u"text"_s);
    add->setAccessibleName(u"Add "_s + label.toLower() + u" for "_s + str(at(course, "code")));
    connect(add, &QPushButton::clicked, this, [self, course, key, label] {
      if (self) self->appoint(course, key, label);
    });
    flow->addWidget(add);
    box->addWidget(wrap);
  }
  return c;
}

QCoro::Task<void> CollegeExaminersScreen::appoint(Json course, QString role, QString roleLabel) {
  if (session_.isEmpty()) co_return;
  // The session is copied into the sheet, so the appointment goes to the one shown when the sheet
  // was opened. This screen must be the parent, because the sheet finds its API client through
  // parentWidget().
  co_await runSheet(new AppointExaminerSheet(session_, std::move(course), std::move(role), std::move(roleLabel), this));
}

QCoro::Task<void> CollegeExaminersScreen::change(Json appointment) { co_await runSheet(new EditExaminerSheet(std::move(appointment), this)); }

// Exports the rows held in memory, without reading them again. For the session "May" the suggested
// file name is "examiners-May.csv".
QCoro::Task<void> CollegeExaminersScreen::exportList() {
  if (list_.empty()) co_return;
  QPointer<CollegeExaminersScreen> self(this);
  try {
    const QString name = u"examiners-"_s + session_ + u".csv"_s;
    auto saving = exportCsv(this, name, examinersHeader(), examinersRows(list_));
    co_await std::move(saving);
  } catch (...) {
    // Reported here because the export action drops the returned task. self is tested since the
    // screen may have closed while the file was being saved.
    if (self) showSnack(this, failureMessage(std::current_exception(), u"Could not export the appointments"_s));
  }
}

} // namespace kavrel::college_core
