/*
 * Shows one homework task as a class report, lets the user change a student's line in a bottom
 * sheet, and posts the changed lines. Loading has three stages, the start lists, the homework
 * tasks and the class roster; a run may enter at any of them and goes on from there to the roster.
 * What the server holds sits in stored_, what the screen shows in lines_, and the difference
 * between them counts as unsaved. rosterFor_ names the homework both belong to, and editing and
 * saving check it. redraw() rebuilds filters and rows from the fields, so the fields change first
 * and the call follows.
 */
#include "features/homework/homework_report_screen.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/common/length_limit.h"
#include "features/homework/homework_kit.h"
#include "features/teacher/desk_kit.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::homework {

namespace {


Argb dotOf(HwMark m) { return m == HwMark::completed ? opaque(0x16A34A) : m == HwMark::late ? Kv::danger : Kv::brand; }

// Turns "" into no value, so that a record without an id counts as no choice instead of a choice
// with an empty id.
std::optional<QString> nonEmptyHomeworkReport(const QString &s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); }

} // namespace

// ---- the line editor -----------------------------------------------------------------------

ReportLineSheet::ReportLineSheet(const StudentRecord &student, HwReportRow line, QWidget *parent)
    : BottomSheet(parent, 0.8), mark_(line.mark) {
  setObjectName(u"reportLineSheet"_s);
  auto *column = new QVBoxLayout(body());
  column->setContentsMargins(20, 12, 20, 16);
  column->setSpacing(10);
  column->addWidget(teacher::sheetHeading(student.name(), this));
  column->addWidget(teacher::deskText(teacher::rollLine(student), 13, 500, Kv::secondary, body()));
  // The labels stand in the order of HwMark, because the index is cast to the enum both ways:
  // index 1 is "Late" and HwMark::late. Reordering either one alone would store the wrong mark.
  auto *segments = new PlatformSegments({u"Completed"_s, u"Late"_s, u"Not Submitted"_s}, int(mark_), [this](int i) {
    setMark(HwMark(i));
  }, body());
  segments->setObjectName(u"markSegments"_s);
  column->addWidget(segments);
  grade_ = new QLineEdit(line.grade, body());
  grade_->setObjectName(u"lineGrade"_s);
  limitLength(grade_, 32);
  column->addWidget(new FieldLabel(u"Grade"_s, grade_, body()));
  remark_ = new QLineEdit(line.feedback, body());
  remark_->setObjectName(u"lineRemark"_s);
  column->addWidget(new FieldLabel(u"Remark"_s, remark_, body()));
  auto *ok = new QPushButton(u"Done"_s, body());
  ok->setObjectName(u"lineDone"_s);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(); });
  column->addWidget(ok);
  // Runs last because it switches grade_ and remark_, which must exist by then; a line opened as
  // not submitted starts with both fields off.
  setMark(mark_);
}

void ReportLineSheet::setMark(HwMark m) {
  mark_ = m;
  // what the fields hold stays in them while they are off
  grade_->setEnabled(m != HwMark::notSubmitted);
  remark_->setEnabled(m != HwMark::notSubmitted);
}

// Text in fields that are switched off is returned too, so a line can be "not submitted" and still
// carry a grade. Spaces at the ends are cut, so a field of blanks reads as empty.
HwReportRow ReportLineSheet::result() const { return {mark_, grade_->text().trimmed(), remark_->text().trimmed()}; }

// The true value is what edit() looks for; a sheet that closes without it leaves the line as it
// was.
void ReportLineSheet::done() { finishWith(true); }

// ---- the report ----------------------------------------------------------------------------

HomeworkReportScreen::HomeworkReportScreen(std::optional<Json> task, QWidget *parent) : QWidget(parent), task_(std::move(task)) {
  setObjectName(u"homeworkReportScreen"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // Ignored during a save, since a reload clears lines_ while the answers are still awaited. At
  // other times it reads tasks and roster again, which drops unsaved edits, but keeps the session,
  // section and subject lists.
  auto *refresh = kvRefreshButton(this, u"refresh"_s, [this] {
    if (!saving_) loadTasks();
  });
  outer->addWidget(new KvAppBar({.title = u"Homework report"_s, .actions = {refresh}}, this));
  outer->addWidget(teacher::deskScroll(column_, 880), 1);
  // the roster under the filters; a failed start or task read leaves it asking for a homework
  const teacher::DeskPanel desk = teacher::deskPanel(
      column_, [this] { return fetchBody(std::exchange(stage_, Stage::roster)); },
      [this](LoadingPanel &, const Json &) { presentBody(); }, u"reportRoster"_s, u"Could not load the class roster."_s);
  filters_ = desk.filters;
  panel_ = desk.panel;
  rows_ = desk.rows;
  save_ = new QPushButton(this);
  save_->setObjectName(u"saveReport"_s);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  auto *saveLine = new QHBoxLayout;
  saveLine->setContentsMargins(16, 8, 16, 12);
  saveLine->addWidget(save_);
  outer->addLayout(saveLine);
  // Comes after filters_, rows_ and save_ are set, as it uses all three; with nothing loaded it
  // draws empty filters and hides the save button.
  redraw();
}

// The first show starts the loading; hiding and showing the screen again keeps what was read and
// edited.
void HomeworkReportScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  boot();
}

// Works by exclusion: a role outside the four listed counts as a teacher, and so does a missing
// session or role, which reads as "". The answer decides which sections are offered and whether
// the tasks are narrowed to the member's own.
bool HomeworkReportScreen::isTeacher() const {
  Session *s = teacher::sessionOf(this);
  const QString role = s && s->role() ? *s->role() : QString();
  static const QStringList others{u"principal"_s, u"student"_s, u"parent"_s, u"superadmin"_s};
  return !others.contains(role);
}

// Also true before the first show, when the panel has not been asked to load yet.
bool HomeworkReportScreen::busy() const { return !started_ || panel_->busy(); }

QCoro::Task<void> HomeworkReportScreen::boot() { co_await loadFrom(Stage::start); }

QCoro::Task<void> HomeworkReportScreen::loadTasks() { co_await loadFrom(Stage::tasks); }

QCoro::Task<void> HomeworkReportScreen::loadRoster() { co_await loadFrom(Stage::roster); }

// Both fields are set before the reload, because the panel calls fetchBody() from it and that
// reads stage_.
QCoro::Task<void> HomeworkReportScreen::loadFrom(Stage stage) {
  started_ = true;
  stage_ = stage;
  co_await panel_->reload();
}

// Runs the stages from `from` onwards; with Stage::tasks it skips the start lists and reads tasks,
// then roster. The returned object is empty because the results go into the fields, where
// presentBody() finds them.
QCoro::Task<Json> HomeworkReportScreen::fetchBody(Stage from) {
  QPointer self(this);
  if (from == Stage::start) {
    const bool current = co_await readStart();
    // Stops when the screen was destroyed during the wait or the step had no API to read from.
    // `self` is tested first, as the fields are gone with the screen.
    if (!self || !current) co_return Json::object();
  }
  if (from != Stage::roster) {
    const bool current = co_await readTasks();
    // False also means that a newer task read has taken over; that run reads the roster itself, so
    // this one must not.
    if (!self || !current) co_return Json::object();
  }
  co_await readRoster();
  co_return Json::object();
}

QCoro::Task<bool> HomeworkReportScreen::readStart() {
  QPointer self(this);
  KavrelApi *api = apiOf(this);
  if (!api) co_return false;
  ErpApi &erp = api->erp;
  // The three reads are started before the first is awaited, so they overlap and the wait is about
  // that of the slowest, not the sum.
  auto secs = tryLoad<teacher::TeacherSections>([&erp] { return teacher::loadTeacherSections(erp); });
  auto years = tryLoad<std::vector<Json>>([&erp] { return erp.academicYears(); });
  auto subjects = tryLoad<std::vector<Json>>([&erp] { return erp.subjects(); });
  std::optional<teacher::TeacherSections> s = co_await std::move(secs);
  std::optional<std::vector<Json>> y = co_await std::move(years);
  std::optional<std::vector<Json>> sub = co_await std::move(subjects);
  if (!self) co_return false;
  // a failed start leaves the filters empty and the body asking for a homework
  if (!s || !y || !sub) co_return true;
  sections_ = *s;
  years_ = *y;
  subjects_ = *sub;
  if (isTeacher()) pickable_ = sections_.pickable();
  else {
    pickable_ = sections_.sections;
    // Sorted by the label shown, not the id. QString compares character by character, so "Grade
    // 10" comes before "Grade 2".
    std::stable_sort(pickable_.begin(), pickable_.end(), [this](const Json &a, const Json &b) {
      return sections_.of(textAt(a, "id")) < sections_.of(textAt(b, "id"));
    });
  }
  // A task handed to the constructor fixes section and homework; otherwise the first pickable
  // section is taken and readTasks() picks the homework. With neither, sectionId_ stays unset and
  // no tasks are read.
  if (task_) {
    sectionId_ = textAt(*task_, "section_id");
    homeworkId_ = nonEmptyHomeworkReport(textAt(*task_, "id"));
  } else if (!pickable_.empty()) {
    sectionId_ = textAt(pickable_.front(), "id");
  }
  co_return true;
}

QCoro::Task<bool> HomeworkReportScreen::readTasks() {
  QPointer self(this);
  // Without a section there is nothing to ask for: list and choice are emptied, and true lets the
  // run go on to readRoster(), which then clears the old roster.
  if (!sectionId_ || sectionId_->isEmpty()) {
    tasks_.clear();
    homeworkId_.reset();
    redraw();
    co_return true;
  }
  KavrelApi *api = apiOf(this);
  if (!api) co_return false;
  // Numbers this read so that a late answer can be told from the current one. If the section
  // changes twice quickly, the reads get, say, 4 and 5; when 4 answers, tasksTicket_ is 5 and its
  // result is dropped.
  const quint64 ticket = ++tasksTicket_;
  tasksLoading_ = true;
  redraw();
  std::vector<Json> read;
  bool ok = true;
  try {
    ErpApi::HomeworkFilter filter;
    filter.academicYearId = sessionId_;
    filter.sectionId = *sectionId_;
    filter.subjectId = subjectId_;
    auto reading = api->erp.homework(filter);
    read = co_await std::move(reading);
  } catch (...) {
    ok = false;
  }
  // Leaves tasksLoading_ on when the ticket is old, because the newer read is still running and
  // will clear it.
  if (!self || ticket != tasksTicket_) co_return false;
  tasksLoading_ = false;
  // A teacher sees the tasks that name their own staff record. If none in the section do, the full
  // list stays, so the picker is not left empty while the section has homework.
  if (ok && isTeacher() && sections_.staff) {
    std::vector<Json> own;
    for (const Json &t : read)
      if (textAt(t, "teacher_id") == sections_.staff->id) own.push_back(t);
    if (!own.empty()) read = own;
  }
  tasks_ = ok ? read : std::vector<Json>{};
  // The choice survives a reload while its task is still listed; otherwise the first task takes
  // its place. With b chosen, a new list a, b keeps b, while c, d moves to c. After a failed read
  // the list is empty and the choice is cleared.
  const bool has = homeworkId_ && std::any_of(tasks_.begin(), tasks_.end(), [this](const Json &t) { return textAt(t, "id") == *homeworkId_; });
  if (!has) homeworkId_ = tasks_.empty() ? std::nullopt : nonEmptyHomeworkReport(textAt(tasks_.front(), "id"));
  co_return true;
}

// Looks the id up in tasks_, so an id whose task is not in the current list counts as no choice.
std::optional<Json> HomeworkReportScreen::chosen() const {
  if (!homeworkId_) return std::nullopt;
  for (const Json &t : tasks_)
    if (textAt(t, "id") == *homeworkId_) return t;
  return std::nullopt;
}

// Reads students and hand-ins for the chosen homework and builds one line per student. A failure
// is thrown on, so it reaches the panel through fetchBody().
QCoro::Task<bool> HomeworkReportScreen::readRoster() {
  QPointer self(this);
  const std::optional<Json> hw = chosen();
  // whatever was on screen belonged to another homework: it goes at once
  roster_.clear();
  stored_.clear();
  lines_.clear();
  rosterFor_.clear();
  // Draws the emptied state before the wait. With roster_ empty there are no changed students, so
  // the save button disappears as well.
  redraw();
  if (!hw) co_return true;
  KavrelApi *api = apiOf(this);
  if (!api) co_return false;
  const quint64 ticket = ++rosterTicket_;
  const QString section = textAt(*hw, "section_id");
  auto students = api->erp.allStudents(section.isEmpty() ? std::nullopt : std::optional<QString>(section));
  auto handIns = api->erp.homeworkSubmissions(textAt(*hw, "id"));
  std::optional<std::vector<StudentRecord>> people;
  std::optional<std::vector<Json>> subs;
  std::exception_ptr failure;
  try {
    people = co_await std::move(students);
  } catch (...) {
    failure = std::current_exception();
  }
  // The hand-ins are awaited even if the students failed, so both reads have ended before anything
  // is decided; the first failure is the one kept.
  try {
    subs = co_await std::move(handIns);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  // Tested before the rethrow, so that a failed read for a homework the user has already left does
  // not put an error over the newer one.
  if (!self || ticket != rosterTicket_) co_return false;
  // lines are only ever kept for the homework they were read for
  if (failure) std::rethrow_exception(failure);
  roster_ = *people;
  // Keyed by student, so if the answer holds two hand-ins for one student, the later in the list
  // replaces the earlier.
  for (const Json &s : *subs) stored_.insert(textAt(s, "student_id"), s);
  for (const StudentRecord &st : roster_)
    lines_.insert(st.id, HwReportRow::of(stored_.contains(st.id) ? std::optional<Json>(stored_.value(st.id)) : std::nullopt));
  // Set once roster and lines are complete; from here redraw() shows the rows, and edit() and
  // save() accept them.
  rosterFor_ = textAt(*hw, "id");
  co_return true;
}

// The rows are rebuilt first, then an empty notice is put up where there is nothing to list: no
// homework chosen, or a section without students.
void HomeworkReportScreen::presentBody() {
  redraw();
  if (!chosen()) panel_->showEmpty({.text = u"Its class roster opens here"_s, .title = u"Pick a homework task"_s});
  else if (roster_.empty())
    panel_->showEmpty({.text = {}, .title = u"No students in this section"_s, .icon = KvIcon::users});
}

HwReportRow HomeworkReportScreen::lineOf(const QString &studentId) const {
  if (lines_.contains(studentId)) return lines_.value(studentId);
  return HwReportRow::of(stored_.contains(studentId) ? std::optional<Json>(stored_.value(studentId)) : std::nullopt);
}

void HomeworkReportScreen::setLine(const QString &studentId, const HwReportRow &line) {
  lines_.insert(studentId, line);
  redraw();
}

// Compares line with hand-in for the students in the roster and returns ids in roster order.
// Nothing is flagged at edit time, so the result follows lines_ and stored_ as they are now.
QStringList HomeworkReportScreen::changedStudents() const {
  QStringList out;
  for (const StudentRecord &st : roster_) {
    const std::optional<Json> stored = stored_.contains(st.id) ? std::optional<Json>(stored_.value(st.id)) : std::nullopt;
    if (hwRowChanged(stored, lineOf(st.id))) out << st.id;
  }
  return out;
}

// The homework choice is not reset here, unlike in chooseSection(): readTasks() keeps it if the
// narrowed list still holds it.
void HomeworkReportScreen::chooseSession(const QString &id) {
  sessionId_ = id;
  loadTasks();
}

void HomeworkReportScreen::chooseSubject(const QString &id) {
  subjectId_ = id;
  loadTasks();
}

void HomeworkReportScreen::chooseSection(const QString &id) {
  // The empty id is the "Pick a class" entry, a prompt and not a choice.
  if (id.isEmpty()) return;
  sectionId_ = id;
  // Tasks belong to a section, so the old choice is dropped and readTasks() takes the first task
  // of the new one.
  homeworkId_.reset();
  loadTasks();
}

void HomeworkReportScreen::chooseHomework(const QString &id) {
  if (id.isEmpty()) return;
  homeworkId_ = id;
  loadRoster();
}

// Throws away the filter and row widgets and builds them anew, so nothing may keep a pointer to
// one across a call. Choices and edits live in the fields and survive it.
void HomeworkReportScreen::redraw() {
  teacher::clearColumn(filters_);
  teacher::clearColumn(rows_);
  QWidget *host = filters_->parentWidget();
  QPointer self(this);
  // ---- filters ----
  // a widget, not a bare layout, so that the next redraw removes the pair with it
  auto *pairBox = new QWidget(host);
  auto *pair = new QHBoxLayout(pairBox);
  pair->setContentsMargins(0, 0, 0, 0);
  pair->setSpacing(10);
  // The leading empty id is the "All sessions" entry; it is also the value that chooseSession()
  // then stores.
  std::vector<QString> sessionIds{QString()};
  for (const Json &y : years_) sessionIds.push_back(textAt(y, "id"));
  auto *session = platformSelect<QString>(sessionId_, sessionIds,
                                          [this](const QString &id) {
                                            if (id.isEmpty()) return u"All sessions"_s;
                                            for (const Json &y : years_)
                                              if (textAt(y, "id") == id) return textAt(y, "name");
                                            return id;
                                          },
                                          [self](const QString &id) {
                                            if (self) self->chooseSession(id);
                                          },
                                          host);
  // Ignored lets the layout set the width instead of the text, so a long session name cannot push
  // the section filter aside; with stretch 1 each, the two share the row equally.
  session->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  session->setObjectName(u"sessionFilter"_s);
  pair->addWidget(session, 1);
  std::vector<QString> sectionIds;
  // The prompt is offered only until a section is set, so a chosen class cannot be changed back to
  // none.
  if (!sectionId_ || sectionId_->isEmpty()) sectionIds.push_back(QString());
  for (const Json &se : pickable_) sectionIds.push_back(textAt(se, "id"));
  auto *section = platformSelect<QString>(sectionId_.value_or(QString()), sectionIds,
                                          [this](const QString &id) { return id.isEmpty() ? u"Pick a class"_s : sections_.of(id); },
                                          [self](const QString &id) {
                                            if (self) self->chooseSection(id);
                                          },
                                          host);
  section->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  section->setObjectName(u"sectionFilter"_s);
  pair->addWidget(section, 1);
  filters_->addWidget(pairBox);
  std::vector<QString> subjectIds{QString()};
  for (const Json &s : subjects_) subjectIds.push_back(textAt(s, "id"));
  auto *subject = platformSelect<QString>(subjectId_, subjectIds,
                                          [this](const QString &id) {
                                            if (id.isEmpty()) return u"All subjects"_s;
                                            for (const Json &s : subjects_)
                                              if (textAt(s, "id") == id) return textAt(s, "name");
                                            return id;
                                          },
                                          [self](const QString &id) {
                                            if (self) self->chooseSubject(id);
                                          },
                                          host);
  subject->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  subject->setObjectName(u"subjectFilter"_s);
  filters_->addWidget(subject);
  // An empty list gets a plain field that says why and does nothing when tapped. During a reload
  // with tasks still held, the picker stays in place instead of "Loading…".
  if (tasks_.empty()) {
    const QString why = tasksLoading_ ? u"Loading…"_s
                        : (!sectionId_ || sectionId_->isEmpty()) ? u"Select a section first"_s
                                                                  : u"No homework for this section"_s;
    auto *field = new PlatformTapField(why, [] {}, KvIcon::dropDown, host);
    field->setObjectName(u"homeworkField"_s);
    filters_->addWidget(field);
  } else {
    std::vector<QString> ids{QString()};
    for (const Json &t : tasks_) ids.push_back(textAt(t, "id"));
    const QString current = chosen() ? *homeworkId_ : QString();
    auto *pick = platformSelect<QString>(current, ids,
                                         [this](const QString &id) {
                                           if (id.isEmpty()) return u"Pick homework"_s;
                                           for (const Json &t : tasks_)
                                             if (textAt(t, "id") == id) {
                                               const QString title = textAt(t, "title");
                                               return title.isEmpty() ? u"Untitled"_s : title;
                                             }
                                           return id;
                                         },
                                         [self](const QString &id) {
                                           if (self) self->chooseHomework(id);
                                         },
                                         host);
    pick->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  pick->setObjectName(u"homeworkFilter"_s);
    filters_->addWidget(pick);
  }
  const std::optional<Json> hw = chosen();
  // ---- summary ----
  // the summary and the rows belong to the roster read for the chosen homework
  QWidget *rowsHost = rows_->parentWidget();
  // homeworkId_ changes as soon as another task is picked, while rosterFor_ follows when its
  // roster has arrived; comparing them keeps one task's students from appearing under another's
  // title.
  if (hw && !roster_.empty() && rosterFor_ == *homeworkId_) {
    // These two numbers come from the homework record, while the strip below counts the lines on
    // screen, unsaved edits included, so the two can differ.
    rows_->addWidget(teacher::deskText(QString::number(wholeOf(hw->value("submissions_count", Json(0)))) + u"/"_s +
                                             QString::number(wholeOf(hw->value("total_students", Json(0)))) + u" submitted"_s,
                                         14, 600, Kv::secondary, rowsHost));
    // Indexed by the HwMark values 0 to 2, so a new mark needs a larger array. For 20 students
    // with 15 completed, 2 late and 3 not submitted, the strip reads 75%, 10% and 15%.
    qint64 counts[3] = {0, 0, 0};
    for (const StudentRecord &st : roster_) ++counts[int(lineOf(st.id).mark)];
    QList<StripItem> items;
    for (HwMark m : {HwMark::completed, HwMark::late, HwMark::notSubmitted})
      items << StripItem{dotOf(m), hwMarkLabel(m) + u" · "_s + QString::number(percentOf(counts[int(m)], qint64(roster_.size()))) + u"%"_s,
                         QString::number(counts[int(m)])};
    auto *strip = new PlatformStatStrip(items, rowsHost);
    // the labels may take two lines on a narrow window
    for (QLabel *l : strip->findChildren<QLabel *>())
      if (l->objectName() != u"stripValue") l->setWordWrap(true);
    strip->setObjectName(u"reportStrip"_s);
    rows_->addWidget(strip);
    // Worked out once before the loop; asking for it per row would go through the whole roster for
    // each student.
    const QStringList changed = changedStudents();
    for (const StudentRecord &st : roster_) {
      const HwReportRow line = lineOf(st.id);
      QStringList parts{teacher::rollLine(st)};
      if (stored_.contains(st.id) && stored_.value(st.id).value("attachments", Json::array()).is_array() &&
          !stored_.value(st.id).value("attachments", Json::array()).empty())
        parts << u"Work uploaded"_s;
      if (!line.grade.isEmpty()) parts << u"grade "_s + line.grade;
      if (!line.feedback.isEmpty()) parts << line.feedback;
      // Drops empty parts, such as a blank roll line, so that the join leaves no stray " · ".
      parts.removeAll(QString());
      auto *trail = new QWidget(rowsHost);
      auto *tl = new QHBoxLayout(trail);
      tl->setContentsMargins(0, 0, 0, 0);
      tl->setSpacing(6);
      if (changed.contains(st.id)) {
        auto *pencil = teacher::deskText(u"✎"_s, 14, 700, Kv::brand, trail);
        pencil->setObjectName(u"changedMark"_s);
        pencil->setAccessibleName(u"Changed"_s);
        tl->addWidget(pencil);
      }
      tl->addWidget(new KvChip(hwMarkLabel(line.mark), hwMarkTone(line.mark), trail));
      // Copied for the tap handler, which runs later, when roster_ may have been cleared or read
      // again and a reference would dangle.
      const StudentRecord student = st;
      auto *row = new PlatformRow({.title = st.name(), .subtitle = parts.join(u" · "_s), .trailing = trail,
                                   .onTap = [self, student] {
                                     if (self) self->edit(student);
                                   }},
                                  rowsHost);
      row->setObjectName(u"reportRow"_s);
      row->setAccessibleName(st.name());
      rows_->addWidget(row);
    }
  }
  rows_->addStretch(1);
  // Outside the roster test above, so the button is also updated when no rows are drawn. It reads
  // "Save Report · 1 change" for one and "2 changes" for two.
  const int n = int(changedStudents().size());
  save_->setVisible(n > 0);
  save_->setText(saving_ ? u"Saving…"_s : u"Save Report · "_s + QString::number(n) + (n == 1 ? u" change"_s : u" changes"_s));
  save_->setEnabled(!saving_);
}

// Takes the student by value, because the coroutine outlives the tap that started it and the row's
// copy may go with the next redraw.
QCoro::Task<void> HomeworkReportScreen::edit(StudentRecord student) {
  QPointer self(this);
  auto *sheet = new ReportLineSheet(student, lineOf(student.id), this);
  // The sheet is a child of this screen, so it can be destroyed while it is open; held then turns
  // null and counts as not done.
  QPointer<ReportLineSheet> held(sheet);
  const QString forHomework = rosterFor_;
  co_await openAndWait(sheet);
  const bool done = held && held->value() && held->value()->toBool();
  // Read before deleteLater(), since the mark and texts live in the sheet.
  const HwReportRow line = held ? held->result() : HwReportRow{};
  if (held) held->deleteLater();
  // a line is only kept for the homework it was opened on
  if (!self || !done || self->rosterFor_ != forHomework) co_return;
  setLine(student.id, line);
}

// Posts one record per changed student for the homework in rosterFor_. It does nothing while
// another save runs, with no roster loaded or with no changes.
QCoro::Task<void> HomeworkReportScreen::save() {
  const QStringList changed = changedStudents();
  if (saving_ || rosterFor_.isEmpty() || changed.isEmpty()) co_return;
  KavrelApi *api = apiOf(this);
  if (!api) co_return;
  QPointer self(this);
  saving_ = true;
  redraw();
  // Kept as a copy, because rosterFor_ may be cleared by another load during the waits.
  const QString homework = rosterFor_;
  // All posts are started here before any is awaited. A failure does not stop the rest: each is
  // waited for below and the first error is the one shown, so some lines may be stored even when
  // the save reports a failure.
  std::vector<QCoro::Task<Json>> sends;
  for (const QString &id : changed)
    sends.push_back(once(this, api->client).post(u"/api/erp/homework/"_s + encodeComponent(homework) + u"/submissions/"_s + encodeComponent(id),
                                     hwRecordBody(lineOf(id))));
  std::exception_ptr failure;
  for (QCoro::Task<Json> &t : sends) {
    try {
      co_await std::move(t);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (!self) co_return;
  saving_ = false;
  // lines_ and stored_ are left alone, so the edits stay on screen and the same students still
  // count as changed; pressing save again sends all of them, including those that went through.
  if (failure) {
    redraw();
    showSnack(this, u"Could not save: "_s + cpErrorText(failure));
    co_return;
  }
  showSnack(this, u"Homework report updated for "_s + QString::number(changed.size()) +
                      (changed.size() == 1 ? u" student"_s : u" students"_s) + u" ✓"_s);
  // Reads the roster back so that stored_ holds what the server now has; the saved lines then stop
  // counting as changes.
  co_await loadRoster();
}

} // namespace kavrel::homework
