/*
 * Reads a registration sheet for the picked batch and semester, draws a card per student from it,
 * and posts changes back to the server. The picker drives loading: picked stores the choice,
 * reload runs fetch, and present hands the resulting sheet to draw. All three writes go through
 * act, which lets one run at a time, reloads after a success and redraws. The sheet and the busy
 * flag are the state that draw turns into pills, pickers and enabled buttons, so a change to
 * either shows only after another draw.
 */
#include "features/college/college_registration_screen.h"

#include "core/net/api_client.h"
#include "core/values/kv_rules.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

namespace {

// Only an explicit false withdraws a course; a null active value still counts as offered.
bool offered(const Json &c) { return at(c, "active") != Json(false); }

// A registration object can exist with another status, so its presence alone does not make the
// student registered.
bool isRegistered(const Json &reg) { return reg.is_object() && str(at(reg, "status")) == u"registered"; }

// The row's registrations are an object keyed by course id, not a list. The result is a copy, and
// null stands for no entry, an entry that is not an object, or a row without the map, so callers
// need no checks of their own.
Json registrationOf(const Json &row, const Json &course) {
  const Json &regs = at(row, "registrations");
  if (!regs.is_object()) return Json();
  const std::string id = str(at(course, "id")).toStdString();
  auto it = regs.find(id);
  return it != regs.end() && it->is_object() ? *it : Json();
}

// Uses the same elective and offered tests as electiveGroups, so a group named there yields at
// least one course here.
std::vector<Json> groupCourses(const Json &sheet, const QString &group) {
  std::vector<Json> out;
  for (const Json &c : rowsOf(at(sheet, "courses")))
    if (str(at(c, "kind")) == u"elective" && offered(c) && str(at(c, "elective_group")) == group) out.push_back(c);
  return out;
}

} // namespace

// Any kind other than elective lands here, including a missing one, so no offered course drops out
// of both this list and the elective groups.
std::vector<Json> coreCourses(const Json &sheet) {
  std::vector<Json> out;
  for (const Json &c : rowsOf(at(sheet, "courses")))
    if (str(at(c, "kind")) != u"elective" && offered(c)) out.push_back(c);
  return out;
}

QStringList electiveGroups(const Json &sheet) {
  QStringList out;
  for (const Json &c : rowsOf(at(sheet, "courses")))
    if (str(at(c, "kind")) == u"elective" && offered(c) && !out.contains(str(at(c, "elective_group")))) out << str(at(c, "elective_group"));
  return out;
}

// Attempt 1 shows the bare code, such as CS101, while attempt 2 shows CS101 (2). The tooltip
// follows the kind instead of the number: a backlog registration reads Attempt 2, and any other
// kind reads Registered even when the pill carries a number. An unregistered course returns early
// with its code alone.
RegistrationLook registrationLook(const Json &course, const Json &registration) {
  RegistrationLook look;
  look.registered = isRegistered(registration);
  const qint64 attempt = intOf(at(registration, "attempt"));
  look.text = str(at(course, "code"));
  if (!look.registered) {
    look.tooltip = u"Not registered"_s;
    return look;
  }
  if (attempt > 1) look.text += u" ("_s + QString::number(attempt) + u")"_s;
  look.tooltip = str(at(registration, "kind")) == u"backlog" ? QString(u"Attempt "_s + QString::number(attempt)) : u"Registered"_s;
  return look;
}

// A count below one means the request succeeded but added nothing, which gets its own wording
// instead of a zero count.
QString batchRegisteredText(const Json &reply) {
  if (intOf(at(reply, "registrations")) < 1) return u"Everyone was already registered"_s;
  return str(at(reply, "registrations")) + u" registrations for "_s + str(at(reply, "students")) + u" students"_s;
}

// The register button starts disabled and is only enabled by draw, once a batch has been chosen
// and its data presented. The picker's callback holds a QPointer, so a late call after the screen
// is gone does nothing.
CollegeRegistrationScreen::CollegeRegistrationScreen(QWidget *parent) : CollegeScreen(u"Course Registration"_s, parent) {
  setObjectName(u"collegeRegistrationScreen"_s);
  choices()->addWidget(lede(u"Register a batch for its semester's courses in one step, then record each student's electives."_s));
  QPointer<CollegeRegistrationScreen> self(this);
  picker_ = addPickerCard([self](QString b, std::optional<int> s, Json) {
    if (self) self->picked(b, s);
  });
  register_ = bottomAction(u"check"_s, u"Register core courses"_s, u"registerBatch"_s, [this] { registerBatch(); });
  register_->setEnabled(false);
}

// The batch and semester must be stored before reload, because fetch reads them from the members.
// Clearing the sheet also means that a failed load after a switch has no older sheet to fall back
// on.
void CollegeRegistrationScreen::picked(QString batch, std::optional<int> semester) {
  batchId_ = batch;
  semester_ = semester;
  // the sheet of another batch or semester is never shown under this one
  sheet_ = Json();
  reload();
}

// Returns an object with the batch id, plus the sheet when one was read and a failed message when
// the read went wrong. A null result or a blank batch id tells present that there is nothing to
// load yet. Batch and semester are copied only after the picker has settled, so the request uses
// the settled choice.
QCoro::Task<Json> CollegeRegistrationScreen::fetch() {
  const bool settled = co_await batchesSettled(picker_);
  if (!settled) co_return Json();
  ApiClient *api = reader();
  const QString batch = batchId_;
  const std::optional<int> semester = semester_;
  Json out{{"batch_id", ss(batch)}};
  if (!api || batch.isEmpty() || !semester) co_return out;
  const QString path = u"/api/erp/college/batches/"_s + encodeComponent(batch) + u"/registrations?semester_no="_s + QString::number(*semester);
  // Copied before the wait, so a failed read can hand back the sheet that was on screen when the
  // request began.
  const Json shown = sheet_;
  const ReadOutcome read = co_await attempt(*api, path);
  if (read.failure) {
    out["failed"] = ss(failureMessage(read.failure, u"Could not load the registrations."_s));
    out["sheet"] = shown; // a reload keeps what it showed
  } else {
    out["sheet"] = mapOf(read.value);
  }
  co_return out;
}

// A failure message is shown first and does not end the method: the sheet that came with it is
// still drawn. The blank batch case drops the sheet and disables registering, with wording that
// depends on whether the picker is still loading.
void CollegeRegistrationScreen::present(const Json &data) {
  if (const QString failed = str(at(data, "failed")); !failed.isEmpty()) showSnack(this, failed);
  if (str(at(data, "batch_id")).isEmpty()) {
    sheet_ = Json();
    register_->setEnabled(false);
    showEmpty({.text = picker_->loading() ? u"Loading the batches…"_s : u"No batches yet. Open a batch first."_s, .icon = KvIcon::layers});
    return;
  }
  sheet_ = at(data, "sheet");
  draw();
}

// Rebuilds the whole body from the members, so it can run after any state change, including when
// act only flips the busy flag. A sheet that is not an object means the load failed with nothing
// earlier to show. A sheet with no courses stops after the heading and a note, since the student
// cards would be empty.
void CollegeRegistrationScreen::draw() {
  clearLayout(body());
  register_->setEnabled(!batchId_.isEmpty() && !busy_);
  if (!sheet_.is_object()) {
    showEmpty({.text = u"Could not load the registrations."_s, .icon = KvIcon::document});
    return;
  }
  showContent();
  const std::vector<Json> students = rowsOf(at(sheet_, "students"));
  QLabel *head = plainLine(str(at(sheet_, "batch")) + u" · semester "_s + str(at(sheet_, "semester_no")) + u" · "_s +
                               QString::number(students.size()) + u" students"_s,
                           nullptr, Kv::ink, 14, 700);
  head->setObjectName(u"registrationHeading"_s);
  head->setWordWrap(true);
  body()->addWidget(head);
  if (rowsOf(at(sheet_, "courses")).empty()) {
    body()->addWidget(new Note(u"This semester has no courses yet; add them in Courses."_s, KvIcon::document));
    return;
  }
  // Worked out once for the whole sheet and passed to every card, so all students show the same
  // courses and groups in the same order.
  const std::vector<Json> core = coreCourses(sheet_);
  const QStringList groups = electiveGroups(sheet_);
  for (const Json &row : students) body()->addWidget(studentCard(row, core, groups));
}

// Builds one student's card: core courses as read-only pills, then one line per elective group. A
// group the student already holds shows the course with a Change button, and an open group shows a
// picker. Changing drops the held registration; the reload after it brings the picker back if no
// other course in the group is registered.
QWidget *CollegeRegistrationScreen::studentCard(const Json &row, const std::vector<Json> &core, const QStringList &groups) {
  QVBoxLayout *box = nullptr;
  QWidget *k = card({}, &box);
  k->setObjectName(u"registrationCard"_s);
  box->addWidget(studentHead(row, str(at(row, "branch"))));
  if (!core.empty()) {
    auto *pills = new QWidget;
    auto *flow = new FlowLayout(pills, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Json &c : core) {
      const RegistrationLook look = registrationLook(c, registrationOf(row, c));
      auto *pill = look.registered ? collegePill(u"✓ "_s + look.text, Argb(0xFF047857), Argb(0xFFECFDF5))
                                   : collegePill(look.text, Argb(0xFF6B7690), Argb(0xFFF5F8FF));
      pill->setObjectName(u"coursePill"_s);
      pill->setToolTip(plainToolTip(look.tooltip));
      pill->setAccessibleName(look.text + u", "_s + look.tooltip);
      flow->addWidget(pill);
    }
    box->addWidget(pills);
  }
  QPointer<CollegeRegistrationScreen> self(this);
  const QString studentId = str(at(row, "student_id"));
  for (const QString &group : groups) {
    const std::vector<Json> courses = groupCourses(sheet_, group);
    // Points into the courses vector of this loop pass, so it must not be kept beyond it; the
    // registration is copied instead. If several courses in the group are registered, the last one
    // in sheet order is shown.
    const Json *held = nullptr;
    Json heldReg;
    for (const Json &c : courses) {
      const Json reg = registrationOf(row, c);
      if (isRegistered(reg)) {
        held = &c;
        heldReg = reg;
      }
    }
    if (held) {
      auto *line = new QHBoxLayout;
      auto *label = new QLabel;
      // Rich text is needed for the bold code and grey colon, so the group, code and title are
      // each escaped before being joined in. The accessible name is built separately without
      // markup.
      label->setTextFormat(Qt::RichText);
      label->setWordWrap(true);
      label->setText(group.toHtmlEscaped() + u"<span style=\"color:#6B7690\">: </span><b>"_s + str(at(*held, "code")).toHtmlEscaped() +
                     u" </b>"_s + str(at(*held, "title")).toHtmlEscaped());
      label->setAccessibleName(group + u": "_s + str(at(*held, "code")) + u" "_s + str(at(*held, "title")));
      line->addWidget(label, 1);
      // Once marks exist for the elective, the Change button is left out and the choice is display
      // only.
      if (at(heldReg, "has_marks") != Json(true)) {
        auto *change = new QPushButton(u"Change"_s);
        change->setObjectName(u"changeElective"_s);
        change->setProperty("kind", u"text"_s);
        change->setAccessibleName(u"Change "_s + group);
        change->setEnabled(!busy_);
        // Copied by value for the click handler, which runs long after this row and its
        // registration have gone out of scope.
        const QString regId = str(at(heldReg, "id"));
        connect(change, &QPushButton::clicked, this, [self, regId] {
          if (self) self->drop(regId);
        });
        line->addWidget(change);
      }
      box->addLayout(line);
      continue;
    }
    std::vector<Choice> choices;
    for (const Json &c : courses) choices.push_back({str(at(c, "id")), str(at(c, "code")) + u" "_s + str(at(c, "title"))});
    // The choice is queued instead of run inside the callback, because act redraws at once and
    // clears the body that holds this picker. The screen pointer is tested both when the choice is
    // made and when the queued call runs. An empty id is ignored, so clearing the picker sends
    // nothing.
    auto *pick = new KvPicker({.label = group, .value = std::nullopt, .choices = choices,
                               .onChanged = [self, studentId](QString id) {
                                 if (self && !id.isEmpty())
                                   QMetaObject::invokeMethod(self, [self, studentId, id] { if (self) self->chooseElective(studentId, id); },
                                                             Qt::QueuedConnection);
                               },
                               .hint = u"Choose…"_s,
                               .enabled = !busy_ && !courses.empty()});
    pick->setObjectName(u"electivePicker"_s);
    box->addWidget(pick);
  }
  return k;
}

// Shared path for every write. A second call while one is running returns without sending. The
// first draw disables the controls before the request goes out, and the last one enables them
// again whether or not it succeeded. After each wait the screen pointer is tested before any
// member is touched, since the page may have been closed meanwhile.
QCoro::Task<void> CollegeRegistrationScreen::act(QByteArray path, Json body, QString fallback, std::function<QString(const Json &)> done) {
  if (busy_) co_return;
  busy_ = true;
  draw();
  QPointer<CollegeRegistrationScreen> self(this);
  const std::optional<Json> reply = co_await sendWrite("POST", QString::fromUtf8(path), body, fallback);
  if (!self) co_return;
  if (reply) {
    showSnack(this, done(*reply));
    // Cleared before the reload, because present draws during it and would otherwise build the new
    // cards with disabled controls.
    busy_ = false;
    co_await reload();
    if (!self) co_return;
  }
  busy_ = false;
  draw();
}

// The button's enabled state depends on the batch but not the semester, so a missing semester is
// caught here before it is dereferenced.
QCoro::Task<void> CollegeRegistrationScreen::registerBatch() {
  if (batchId_.isEmpty() || !semester_) co_return;
  const QByteArray path = (u"/api/erp/college/batches/"_s + encodeComponent(batchId_) + u"/register"_s).toUtf8();
  Json body = Json::object();
  body["semester_no"] = *semester_;
  const QString fallback = u"Could not register"_s;
  std::function<QString(const Json &)> done = batchRegisteredText;
  co_await act(path, body, fallback, done);
}

// Sends only the student and the course; the semester is not part of the body. The list updates
// from the reload in act, not from the reply.
QCoro::Task<void> CollegeRegistrationScreen::chooseElective(QString studentId, QString courseId) {
  const QByteArray path("/api/erp/college/registrations");
  Json body = Json::object();
  body["student_id"] = ss(studentId);
  body["course_id"] = ss(courseId);
  const QString fallback = u"Could not choose"_s;
  std::function<QString(const Json &)> done = [](const Json &) { return u"Elective chosen"_s; };
  co_await act(path, body, fallback, done);
}

// Takes the id of the registration, not of the course, and sends an empty object because the path
// already says what to drop.
QCoro::Task<void> CollegeRegistrationScreen::drop(QString registrationId) {
  const QByteArray path = (u"/api/erp/college/registrations/"_s + encodeComponent(registrationId) + u"/drop"_s).toUtf8();
  const Json body = Json::object();
  const QString fallback = u"Could not drop"_s;
  std::function<QString(const Json &)> done = [](const Json &) { return u"Dropped"_s; };
  co_await act(path, body, fallback, done);
}

} // namespace kavrel::college_core
