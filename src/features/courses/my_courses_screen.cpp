/*
 * Shows a student the subjects of their class and, for one subject, its lessons and assignments
 * with a way to hand in work. Each screen's fetch() fills a Read object, present() copies that
 * into members, and redraw() rebuilds the whole column from them. Tapping a subject opens the
 * detail screen with the course and the student id found by the list's fetch(); without that id
 * nothing can be handed in. An answer goes from askAndSubmit(), which collects the text, to
 * submit(), which sends it and marks the assignment.
 */
#include "features/courses/my_courses_screen.h"

#include "core/academic/json_read.h"
#include "core/academic/teaching_grid.h"
#include "core/api/erp_api.h"
#include "core/api/family_ops.h"
#include "core/api/lms_api.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/platform_format.h"
#include "features/common/bottom_sheet.h"
#include "features/common/family_bits.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/teacher/desk_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::courses {

namespace {

QString text(const Json &row, const char *key) { return academic::textAt(row, key); }

const QString kSubjectsFailed = u"We couldn't load your subjects. Please try again in a moment."_s;

} // namespace

// A null status counts as not completed, and the callers pass null for a missing one. Case is
// ignored and archived courses count as completed too, so "Archived" gives true and "active" gives
// false.
bool courseCompleted(const Json &status) {
  const QString s = (status.is_null() ? QString() : textOf(status)).toLower();
  return s == u"completed" || s == u"archived";
}

// Only ids found in the maps add a part. With a subject named Physics and an unknown teacher the
// line is "Physics"; with neither known it is "General", which is also how the rows read when the
// teachers could not be loaded.
QString courseSubjectLine(const Json &course, const QHash<QString, QString> &subjects,
                          const QHash<QString, QString> &teachers) {
  QStringList parts;
  if (auto it = subjects.find(text(course, "subject_id")); it != subjects.end()) parts << *it;
  if (auto it = teachers.find(text(course, "teacher_id")); it != teachers.end()) parts << *it;
  return parts.isEmpty() ? u"General"_s : parts.join(u" · "_s);
}

// ---- the list --------------------------------------------------------------------------------

MyCoursesScreen::MyCoursesScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"myCoursesScreen"_s);
  setFailureSentence(kSubjectsFailed);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"My Subjects"_s, .actions = {refreshButton()}}, this));
  setContent(teacher::deskScroll(column_, 880));
}

// Reads step by step, since the courses are asked for by the section in the profile. A failure of
// the profile or the courses fails the whole fetch. The names are an extra, so their read goes
// through tryLoad and its failure only leaves the maps unfilled.
QCoro::Task<Json> MyCoursesScreen::fetch() {
  Session *session = teacher::sessionOf(this);
  if (!session) co_return Json::object();
  // Held by both the screen and this coroutine, so what is being written stays alive even if
  // another fetch puts a new object in read_.
  auto out = std::make_shared<Read>();
  read_ = out;
  ApiClient &client = teacher::readClient(*session, readOnce_);
  ErpApi erp(client);
  LmsApi lms(client);
  const Json profile = co_await erp.myStudentProfile();
  // Anything but an object under "student" becomes an empty object, so no section is found and the
  // student is taken as not placed in a class.
  const Json student = profile.is_object() && profile.contains("student") && profile["student"].is_object()
                           ? profile["student"]
                           : Json::object();
  const QString section = text(student, "section_id");
  if (const QString id = text(student, "id"); !id.isEmpty()) out->student = id;
  // Having no section is an answer and not a failure: the screen says so in a note of its own, and
  // no courses are asked for.
  if (section.isEmpty()) {
    out->enrolled = false;
    co_return Json::object();
  }
  out->courses = co_await lms.courses(section);
  auto teachersRead = tryLoad<MyTeachers>([&erp] { return erp.myTeachers(); }); // named: GCC 12 and co_await temporaries
  const std::optional<MyTeachers> teachers = co_await std::move(teachersRead);
  if (teachers) {
    for (const MyTeacherSubject &s : teachers->subjects) {
      out->subjects.insert(s.subjectId, s.subject);
      for (const MyTeacher &t : s.teachers) out->teachers.insert(t.staffId, t.name);
    }
    // The class teacher may teach none of the listed subjects and so be missing from the loop
    // above. A name already there is kept.
    if (teachers->classTeacher && !out->teachers.contains(teachers->classTeacher->staffId))
      out->teachers.insert(teachers->classTeacher->staffId, teachers->classTeacher->name);
  }
  co_return Json::object();
}

void MyCoursesScreen::present(const Json &) {
  courses_ = read_->courses;
  studentId_ = read_->student;
  enrolled_ = read_->enrolled;
  subjects_ = read_->subjects;
  teachers_ = read_->teachers;
  redraw();
}

// The page gets its own copies of the course and the student id, so a later refresh of the list
// does not change a page that is open.
QWidget *MyCoursesScreen::openCourse(const Json &course) {
  auto *page = new StudentCourseDetailScreen(course, studentId_);
  pushPageOrDrop(this, page);
  return page;
}

void MyCoursesScreen::redraw() {
  teacher::clearColumn(column_);
  QWidget *host = column_->parentWidget();
  QPointer self(this);
  if (!enrolled_) {
    column_->addWidget(teacher::deskNoteRow(u"class-management"_s, u"Not placed in a class yet"_s,
                                            u"Your subjects appear here once the school places you in a class"_s, host));
    column_->addStretch(1);
    return;
  }
  column_->addWidget(teacher::deskText(u"The subjects your teachers have set up online for your class."_s, 14, 500,
                                       Kv::secondary, host));
  int completed = 0;
  // courseCompleted() gives a bool, which adds 0 or 1. With 5 courses, of which 1 is completed and
  // 1 archived, the tiles read 5 in total, 3 ongoing and 2 completed.
  for (const Json &c : courses_) completed += courseCompleted(c.value("status", Json()));
  const int total = int(courses_.size());
  auto *tiles = new CountTiles({{u"Total subjects"_s, total, KvIcon::layers, Kv::brand},
                                {u"Ongoing"_s, total - completed, KvIcon::refresh, opaque(0x0891B2)},
                                {u"Completed"_s, completed, KvIcon::checkCircle, opaque(0x16A34A)}},
                               std::nullopt, {}, host);
  tiles->setObjectName(u"courseTiles"_s);
  column_->addWidget(tiles);
  if (courses_.empty())
    column_->addWidget(teacher::deskNoteRow(u"study-document"_s, u"No subjects yet"_s,
                                            u"Subjects assigned to your class will show up here"_s, host));
  for (const Json &c : courses_) {
    QStringList sub{courseSubjectLine(c, subjects_, teachers_)};
    if (const QString d = text(c, "description"); !d.isEmpty()) sub << d;
    const bool done = courseCompleted(c.value("status", Json()));
    auto *chip = new KvChip(done ? u"Completed"_s : u"Ongoing"_s, done ? KvTone::ok : KvTone::neutral);
    const QString title = text(c, "title").isEmpty() ? u"Subject"_s : text(c, "title");
    // The tap handler keeps a copy of the course, as c refers into courses_, which the next
    // present() overwrites.
    auto *row = new PlatformRow({.title = title, .subtitle = sub.join(u" · "_s), .trailing = chip,
                                 .onTap = [self, c] { if (self) self->openCourse(c); },
                                 .leading = new PlatformIconBox(u"study-document"_s, 44)},
                                host);
    row->setObjectName(u"courseRow"_s);
    column_->addWidget(row);
  }
  column_->addStretch(1);
}

// ---- one course ------------------------------------------------------------------------------

StudentCourseDetailScreen::StudentCourseDetailScreen(Json course, std::optional<QString> studentId, QWidget *parent)
    : LoadingScreen(parent), course_(std::move(course)), studentId_(std::move(studentId)) {
  setObjectName(u"studentCourseDetailScreen"_s);
  setFailureSentence(u"This subject could not be opened."_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  refreshButton()->show();
  const QString title = text(course_, "title").isEmpty() ? u"Subject"_s : text(course_, "title");
  setHeader(new KvAppBar({.title = title, .actions = {refreshButton()}}, this));
  setContent(teacher::deskScroll(column_, 880));
  // Draws at once from the course handed in, so the description and the tabs are there before the
  // first read has ended.
  redraw();
}

// Both reads are started before the first wait, so they run side by side. Both are waited for even
// if the first fails: family lives in this coroutine's frame, and neither read should still be
// running when the frame ends.
QCoro::Task<Json> StudentCourseDetailScreen::fetch() {
  Session *session = teacher::sessionOf(this);
  if (!session) co_return Json::object();
  auto out = std::make_shared<Read>();
  read_ = out;
  FamilyApi family(teacher::readClient(*session, readOnce_));
  const QString id = text(course_, "id");
  QCoro::Task<std::vector<Json>> lessons = family.courseLessons(id);
  QCoro::Task<std::vector<Json>> assignments = family.courseAssignments(id);
  // Holds the first failure until both reads have ended, so it can be passed on afterwards. If
  // both fail, the one from the lessons is thrown and the other is dropped.
  std::exception_ptr failure;
  try {
    out->lessons = co_await std::move(lessons);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    out->assignments = co_await std::move(assignments);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  co_return Json::object();
}

void StudentCourseDetailScreen::present(const Json &) {
  lessons_ = read_->lessons;
  assignments_ = read_->assignments;
  loaded_ = true;
  redraw();
}

// Any number is brought into range: -1 gives the lessons (0) and 5 gives the assignments (1). It
// only redraws, as one fetch reads both lists.
void StudentCourseDetailScreen::showTab(int tab) {
  tab_ = std::clamp(tab, 0, 1);
  redraw();
}

void StudentCourseDetailScreen::redraw() {
  teacher::clearColumn(column_);
  QWidget *host = column_->parentWidget();
  QPointer self(this);
  if (const QString d = text(course_, "description"); !d.isEmpty())
    column_->addWidget(teacher::deskText(d, 14, 400, Kv::secondary, host));
  auto *segments = new PlatformSegments({u"Lessons"_s, u"Assignments"_s}, tab_, [self](int i) {
    if (self) self->showTab(i);
  }, host);
  segments->setObjectName(u"courseTabs"_s);
  segments->setAccessibleName(u"Lessons or assignments"_s);
  column_->addWidget(segments);
  // Before present() has run, the lists are empty only because nothing has been read yet, and a
  // note such as "No lessons published yet" would be untrue.
  if (loaded_) {
    if (tab_ == 0) {
      if (lessons_.empty()) column_->addWidget(teacher::deskNoteRow(u"file-text"_s, u"No lessons published yet"_s, QString(), host));
      for (const Json &l : lessons_) column_->addWidget(lessonCard(l, host));
    } else {
      if (assignments_.empty()) column_->addWidget(teacher::deskNoteRow(u"homework"_s, u"No assignments yet"_s, QString(), host));
      for (const Json &a : assignments_) column_->addWidget(assignmentCard(a, host));
    }
  }
  column_->addStretch(1);
}

QWidget *StudentCourseDetailScreen::lessonCard(const Json &l, QWidget *host) {
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto *head = new QHBoxLayout;
  head->addWidget(new PlatformIconBox(text(l, "content_type") == u"video" ? u"play"_s : u"file-text"_s, 36));
  head->addWidget(teacher::deskText(text(l, "title").isEmpty() ? u"Lesson"_s : text(l, "title"), 15, 700, Kv::ink), 1);
  // Only an explicit false brings the chip. A missing is_published falls back to true, and a null
  // is not equal to false, so both read as published.
  if (l.is_object() && l.value("is_published", Json(true)) == Json(false)) head->addWidget(new KvChip(u"draft"_s, KvTone::warn));
  col->addLayout(head);
  if (const QString body = text(l, "body"); !body.isEmpty()) col->addWidget(teacher::deskText(body, 13.5, 400, Kv::secondary));
  auto *card = new KvCard(inner, QString(), {16, 14, 16, 14}, host);
  card->setObjectName(u"lessonCard"_s);
  return card;
}

QWidget *StudentCourseDetailScreen::assignmentCard(const Json &a, QWidget *host) {
  const QString id = text(a, "id");
  const QString title = text(a, "title").isEmpty() ? u"Assignment"_s : text(a, "title");
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto *head = new QHBoxLayout;
  head->addWidget(teacher::deskText(title, 15, 700, Kv::ink), 1);
  // submit() adds the id once the service has taken the work, and the redraw that follows shows
  // the chip in place of the button.
  if (handedIn_.contains(id)) {
    head->addWidget(new KvChip(u"Submitted"_s, KvTone::ok), 0, Qt::AlignTop);
  } else {
    auto *submit = new QPushButton(u"Submit"_s);
    submit->setObjectName(u"submitWork"_s);
    submit->setAccessibleName(u"Submit "_s + title);
    // Without a student id submit() would return without a word, so the button is off from the
    // start.
    submit->setEnabled(studentId_.has_value());
    QPointer self(this);
    connect(submit, &QPushButton::clicked, this, [self, a] {
      if (self) self->askAndSubmit(a);
    });
    head->addWidget(submit, 0, Qt::AlignTop);
  }
  col->addLayout(head);
  if (const QString d = text(a, "description"); !d.isEmpty()) col->addWidget(teacher::deskText(d, 13.5, 400, Kv::secondary));
  auto *facts = new QHBoxLayout;
  facts->addWidget(new KvChip(fmtMark(a.value("max_points", Json())) + u" pts"_s, KvTone::brand));
  if (const QString due = text(a, "due_date"); !due.isEmpty())
    facts->addWidget(teacher::deskText(u"Due "_s + platformShortDate(due), 13, 500, Kv::muted));
  facts->addStretch(1);
  col->addLayout(facts);
  auto *card = new KvCard(inner, QString(), {16, 14, 16, 14}, host);
  card->setObjectName(u"assignmentCard"_s);
  return card;
}

// Opens a sheet with a text box, waits for it to close and hands the text to submit(). Closing it
// without accepting leaves typed unset, and nothing is sent. The assignment comes by value, since
// a refresh can replace the list while the sheet is open.
QCoro::Task<void> StudentCourseDetailScreen::askAndSubmit(Json assignment) {
  QPointer self(this);
  auto *sheet = new BottomSheet(window());
  sheet->setObjectName(u"handInSheet"_s);
  auto *box = new QVBoxLayout(sheet->body());
  const QString title = text(assignment, "title").isEmpty() ? u"Assignment"_s : text(assignment, "title");
  box->addWidget(teacher::sheetHeading(title, sheet));
  auto *answer = new QPlainTextEdit(sheet->body());
  answer->setObjectName(u"answer"_s);
  answer->setPlaceholderText(u"Type your answer or paste a link…"_s);
  answer->setAccessibleName(u"Your answer"_s);
  // Tab moves the focus on instead of writing a tab into the answer, so the button can be reached
  // from the keyboard.
  answer->setTabChangesFocus(true);
  // The height follows the font. With a line spacing of 20 the box is at least 3 * 20 + 16 = 76
  // high and at most 8 * 20 + 16 = 176; longer answers scroll.
  const int line = answer->fontMetrics().lineSpacing();
  answer->setMinimumHeight(line * 3 + 16);
  answer->setMaximumHeight(line * 8 + 16);
  box->addWidget(answer);
  auto *send = new QPushButton(kvKeyIcon(u"arrow-forward"_s, Qt::white), u"Submit work"_s, sheet->body());
  send->setObjectName(u"submitWork"_s);
  send->setDefault(true);
  connect(send, &QPushButton::clicked, sheet, [sheet, answer] { sheet->finishWith(answer->toPlainText()); });
  box->addWidget(send);
  answer->setFocus();
  // The sheet is handed the window and not this screen, and it can be destroyed during the wait,
  // so afterwards it is reached only through this pointer.
  QPointer<BottomSheet> held(sheet);
  const int result = co_await openAndWait(sheet);
  std::optional<QString> typed;
  // The text is copied out before the sheet is given up for deletion below, since value() is read
  // from the sheet.
  if (held && result == QDialog::Accepted && held->value()) typed = held->value()->toString();
  if (held) held->deleteLater();
  // The screen is tested apart from the sheet, as either can be gone without the other.
  if (self && typed) co_await self->submit(std::move(assignment), *typed);
}

// Sends the trimmed answer. One of only spaces, or a missing student id or session, ends the call
// with no message. The assignment is marked only after the call has succeeded, so a failure leaves
// the Submit button for another try.
QCoro::Task<void> StudentCourseDetailScreen::submit(Json assignment, QString answer) {
  const QString content = answer.trimmed();
  if (content.isEmpty() || !studentId_) co_return;
  Session *session = teacher::sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  const QString id = text(assignment, "id");
  try {
    // The LmsApi is a temporary that lives to the end of this full expression, and so through the
    // whole wait.
    co_await LmsApi(once(this, session->client)).submitAssignment(id, *studentId_, content);
  } catch (const ApiError &e) {
    // The service's own words are shown when there are some; an empty message falls back to the
    // word used for other failures.
    if (self) showSnack(self, e.message.isEmpty() ? u"Failed"_s : e.message);
    co_return;
  } catch (...) {
    if (self) showSnack(self, u"Failed"_s);
    co_return;
  }
  if (!self) co_return;
  handedIn_.insert(id);
  redraw();
  showSnack(this, u"Submitted."_s);
}

} // namespace kavrel::courses
