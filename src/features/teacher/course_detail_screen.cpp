/*
 * Shows one course with tabs for its lessons, assignments and students, and lets the teacher add
 * to the first two. fetch leaves what it read in fetched_, present moves that into the members,
 * and redraw rebuilds the whole column from them. The add button asks in a dialog, sends the
 * answer, and on success reloads instead of patching the lists in place. Work that continues after
 * a wait or a click checks a QPointer first, because the screen may be gone by then.
 */
#include "features/teacher/course_detail_screen.h"

#include "core/api/erp_api.h"
#include "core/api/family_ops.h"
#include "core/api/lms_api.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/bounded_number.h"
#include "core/values/platform_format.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/teacher/course_submissions_screen.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/teacher_desk_rules.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::teacher {

// The status is compared in lower case, so "Published" and "ACTIVE" both count as active.
bool courseIsActive(const Json &course) {
  const QString s = textAt(course, "status").toLower();
  return s == u"active" || s == u"published";
}

// Null or unreadable points give a dash. A whole value drops its decimals, so 10.0 shows as "10",
// while 7.5 keeps one decimal place.
QString pointsText(const Json &value) {
  const auto n = value.is_null() ? std::nullopt : readNumber(textOf(value));
  if (!n) return u"—"_s;
  if (const auto whole = std::floor(*n) == *n ? wholeNumber(*n) : std::nullopt) return QString::number(*whole);
  return fixedText(*n, 1);
}

// A whole number is tried first so that "20" is sent as an integer and not as 20.0. "12.5" falls
// through to the decimal reading, and blank or unreadable text becomes 100.
Json maxPointsOf(const QString &typed) {
  const QString t = typed.trimmed();
  bool whole = false;
  const qint64 n = t.toLongLong(&whole);
  if (whole) return n;
  if (auto d = readNumber(t)) return *d;
  return 100;
}

// Tests the value maxPointsOf would send, not the text itself, so "abc" passes here as 100. Only a
// magnitude above kMaxMark is refused.
std::optional<QString> maxPointsProblem(const QString &typed) {
  const Json n = maxPointsOf(typed);
  const double v = n.is_number_integer() ? double(n.get<qint64>()) : n.get<double>();
  if (std::abs(v) > kMaxMark) return u"Max points must be a number up to "_s + QString::number(qint64(kMaxMark)) + u"."_s;
  return std::nullopt;
}

CourseDetailScreen::CourseDetailScreen(Json course, QString context, QWidget *parent)
    : LoadingScreen(parent), course_(std::move(course)), context_(std::move(context)) {
  setObjectName(u"courseDetailScreen"_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  refreshButton()->show();
  auto *add = kvBarButton(KvIcon::plus, u"addToCourse"_s, u"Add"_s, this);
  add_ = add;
  QPointer self(this);
  // The Students tab has nothing to add: no branch handles it, and redraw hides the button there.
  // The task each call returns is dropped, and the coroutine carries on by itself.
  connect(add, &QToolButton::clicked, this, [self] {
    if (!self) return;
    if (self->tab_ == 0) self->askLesson();
    else if (self->tab_ == 1) self->askAssignment();
  });
  const QString title = textAt(course_, "title").isEmpty() ? u"Course"_s : textAt(course_, "title");
  setHeader(new KvAppBar({.title = title, .actions = {add, refreshButton()}}, this));
  setContent(deskScroll(column_, 880));
  // redraw uses both add_ and column_, so it has to come after the button is made and deskScroll
  // has set the column.
  redraw();
}

QString CourseDetailScreen::id() const { return textAt(course_, "id"); }

// A missing or null section means none. fetch then skips the roster, and the Students tab says no
// section is linked.
std::optional<QString> CourseDetailScreen::sectionId() const {
  if (!course_.is_object() || !course_.contains("section_id") || course_["section_id"].is_null()) return std::nullopt;
  return textAt(course_, "section_id");
}

QCoro::Task<Json> CourseDetailScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) co_return Json::object();
  // Whatever is needed from the screen is taken before the first co_await; the code after it works
  // on these locals and names no member.
  auto out = fetched_;
  const QString courseId = id();
  const std::optional<QString> section = sectionId();
  ApiClient &client = readClient(*session, readOnce_);
  LmsApi lms(client);
  FamilyApi family(client);
  ErpApi erp(client);
  auto read1 = tryLoad<Json>([&lms, courseId] { return lms.course(courseId); }); // named: GCC 12 destroys a temporary in a co_await twice
  out->course = co_await std::move(read1);
  // QCoro tasks start running when created, so lessons, assignments and roster are all under way
  // before the first of them is awaited.
  QCoro::Task<std::vector<Json>> lessons = family.courseLessons(courseId);
  QCoro::Task<std::vector<Json>> assignments = family.courseAssignments(courseId);
  std::optional<QCoro::Task<std::optional<std::vector<StudentRecord>>>> roster;
  if (section) roster.emplace(tryLoad<std::vector<StudentRecord>>([&erp, section] { return erp.students(100, *section); }));
  // The first failure is held back until the other reads have been awaited. Leaving early would
  // destroy lms, family and erp, which are locals here, while a started read might still be using
  // them.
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
  // Cleared first so that a skipped or failed roster read cannot leave names from an earlier load.
  // A missing roster does not fail the load, unlike the lessons and assignments.
  out->roster.clear();
  if (roster)
    if (std::optional<std::vector<StudentRecord>> students = co_await std::move(*roster)) out->roster = std::move(*students);
  if (failure) std::rethrow_exception(failure);
  // The results travel through fetched_; this empty object is only a placeholder that present
  // ignores.
  co_return Json::object();
}

void CourseDetailScreen::present(const Json &) {
  // If the course read brought no object, the course already held stays on screen, while the lists
  // are still replaced.
  if (fetched_->course && fetched_->course->is_object()) course_ = *fetched_->course;
  lessons_ = fetched_->lessons;
  assignments_ = fetched_->assignments;
  roster_ = fetched_->roster;
  // Must be set before redraw, which otherwise stops after the heading and tabs.
  loaded_ = true;
  redraw();
}

// Keyed by student id for the submissions screen. A repeated id keeps the last name, and the map
// is empty when no roster was loaded.
QHash<QString, QString> CourseDetailScreen::rosterNames() const {
  QHash<QString, QString> names;
  for (const StudentRecord &s : roster_) names.insert(s.id, s.name());
  return names;
}

CourseSubmissionsScreen *CourseDetailScreen::openSubmissions(const Json &assignment) {
  auto *page = new CourseSubmissionsScreen(assignment, rosterNames());
  pushPageOrDrop(this, page);
  return page;
}

void CourseDetailScreen::showTab(int tab) {
  // Keeps the index within the three tabs: 5 becomes 2 and -1 becomes 0.
  tab_ = std::clamp(tab, 0, 2);
  redraw();
}

// Discards the column's contents and builds them again from the members, so it can run at any time
// after construction. Widgets made here must not be kept across calls.
void CourseDetailScreen::redraw() {
  add_->setVisible(tab_ != 2);
  clearColumn(column_);
  QWidget *host = column_->parentWidget();
  QPointer self(this);
  auto *head = new QWidget;
  auto *col = new QVBoxLayout(head);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(deskText(textAt(course_, "title").isEmpty() ? u"Course"_s : textAt(course_, "title"), 20, 700, Kv::ink));
  if (const QString d = textAt(course_, "description"); !d.isEmpty()) col->addWidget(deskText(d, 13.5, 400, Kv::secondary));
  auto *chips = new QHBoxLayout;
  if (!context_.isEmpty()) chips->addWidget(new KvChip(context_, KvTone::neutral));
  const QString status = textAt(course_, "status");
  chips->addWidget(new KvChip(status.isEmpty() ? u"—"_s : platformTitleCase(status), courseIsActive(course_) ? KvTone::ok : KvTone::neutral));
  chips->addStretch(1);
  col->addLayout(chips);
  column_->addWidget(new KvCard(head, QString(), {16, 14, 16, 14}, host));
  auto *segments = new PlatformSegments({u"Lessons"_s, u"Assignments"_s, u"Students"_s}, tab_, [self](int i) {
    if (self) self->showTab(i);
  }, host);
  segments->setObjectName(u"courseTabs"_s);
  segments->setAccessibleName(u"Lessons, assignments or students"_s);
  column_->addWidget(segments);
  // Before the first load the lists are empty only because nothing has been read, so the "No
  // lessons yet" kind of note is held back.
  if (!loaded_) {
    column_->addStretch(1);
    return;
  }
  if (tab_ == 0) {
    if (lessons_.empty()) column_->addWidget(deskNoteRow(u"file-text"_s, u"No lessons yet"_s, u"Tap + to publish one"_s, host));
    for (const Json &l : lessons_) {
      const QString title = textAt(l, "title").isEmpty() ? u"Lesson"_s : textAt(l, "title");
      const QString body = textAt(l, "body");
      // Stays empty for a blank body, which gives the row no tap action. Otherwise the handler
      // owns copies of the title and body, so a reload replacing lessons_ does not affect it.
      std::function<void()> open;
      if (!body.trimmed().isEmpty())
        open = [self, title, body] {
          if (!self) return;
          auto *dialog = new QDialog(self->window());
          dialog->setWindowTitle(title);
          auto *box = new QVBoxLayout(dialog);
          box->addWidget(deskText(title, 17, 700, Kv::ink, dialog));
          auto *text = new QTextBrowser(dialog);
          // Set as plain text, so markup in a lesson body appears as typed and is not rendered.
          text->setPlainText(body);
          box->addWidget(text);
          auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
          QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
          box->addWidget(buttons);
          // open() returns at once, so the dialog has to delete itself when it is closed.
          dialog->setAttribute(Qt::WA_DeleteOnClose);
          dialog->open();
        };
      // Line breaks and runs of spaces in the body collapse to single spaces for the subtitle.
      auto *row = new PlatformRow({.title = title, .subtitle = body.simplified(), .onTap = open,
                                   .leading = new PlatformIconBox(u"file-text"_s, 44)},
                                  host);
      row->setObjectName(u"lessonRow"_s);
      column_->addWidget(row);
    }
  } else if (tab_ == 1) {
    if (assignments_.empty()) column_->addWidget(deskNoteRow(u"homework"_s, u"No assignments yet"_s, u"Tap + to add one"_s, host));
    for (const Json &a : assignments_) {
      const QString title = textAt(a, "title").isEmpty() ? u"Assignment"_s : textAt(a, "title");
      // A missing max_points is read as null, so the subtitle starts with a dash. The tap handler
      // holds its own copy of the assignment.
      auto *row = new PlatformRow({.title = title,
                                   .subtitle = pointsText(a.value("max_points", Json())) + u" pts · Submissions"_s,
                                   .trailing = new PlatformIconBox(KvIcon::chevron, 18),
                                   .onTap = [self, a] { if (self) self->openSubmissions(a); },
                                   .leading = new PlatformIconBox(u"homework"_s, 44)},
                                  host);
      row->setObjectName(u"assignmentRow"_s);
      column_->addWidget(row);
    }
  } else if (!sectionId()) {
    // No linked section and an empty roster get separate notes, since only the first is settled by
    // attaching a section.
    column_->addWidget(deskNoteRow(u"users"_s, u"No section linked"_s, u"Attach a section to see the roster."_s, host));
  } else if (roster_.empty()) {
    column_->addWidget(deskNoteRow(u"users"_s, u"No students in this section"_s, QString(), host));
  } else {
    for (const StudentRecord &s : roster_) {
      QString sub = s.admissionNo;
      if (s.rollNo && !s.rollNo->isEmpty()) sub += u" · Roll "_s + *s.rollNo;
      auto *row = new PlatformRow({.icon = KvIcon::person, .title = s.name(), .subtitle = sub}, host);
      row->setObjectName(u"rosterRow"_s);
      column_->addWidget(row);
    }
  }
  column_->addStretch(1);
}

namespace {
// A title and a second field; the button is enabled while the title is not blank.
QCoro::Task<std::optional<std::pair<QString, QString>>> askTwo(QWidget *context, QString heading, QString titleHint,
                                                               QWidget *second, QString okText) {
  auto *dialog = new QDialog(context->window());
  dialog->setWindowTitle(heading);
  auto *box = new QVBoxLayout(dialog);
  box->addWidget(deskText(heading, 17, 700, Kv::ink, dialog));
  auto *title = new QLineEdit(dialog);
  title->setObjectName(u"title"_s);
  title->setPlaceholderText(titleHint);
  title->setAccessibleName(titleHint);
  box->addWidget(title);
  // The second field arrives without a parent. From here the dialog owns it and deletes it along
  // with itself.
  second->setParent(dialog);
  box->addWidget(second);
  auto *buttons = new QDialogButtonBox(dialog);
  buttons->addButton(QDialogButtonBox::Cancel);
  QPushButton *ok = buttons->addButton(okText, QDialogButtonBox::AcceptRole);
  // Disabled by hand because textChanged does not fire for the empty text the field starts with.
  ok->setEnabled(false);
  QObject::connect(title, &QLineEdit::textChanged, ok, [ok](const QString &t) { ok->setEnabled(!t.trimmed().isEmpty()); });
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  box->addWidget(buttons);
  title->setFocus();
  // The dialog is a child of the window and can be destroyed with it during the wait. In that
  // case, as on cancel, the answer is none.
  QPointer<QDialog> held(dialog);
  const int result = co_await openAndWait(dialog);
  std::optional<std::pair<QString, QString>> out;
  if (held && result == QDialog::Accepted) {
    QString other;
    // Only these two kinds of field are read; another widget would give an empty second value.
    if (auto *e = qobject_cast<QLineEdit *>(second)) other = e->text();
    else if (auto *p = qobject_cast<QPlainTextEdit *>(second)) other = p->toPlainText();
    out = std::pair{title->text(), other};
  }
  // Deleted only after both texts have been copied out, because the fields go with it.
  if (held) held->deleteLater();
  co_return out;
}
} // namespace

QCoro::Task<void> CourseDetailScreen::askLesson() {
  QPointer self(this);
  auto *content = new QPlainTextEdit;
  content->setPlaceholderText(u"Lesson content…"_s);
  content->setAccessibleName(u"Lesson content"_s);
  // Tab moves on to the buttons instead of typing a tab character into the lesson.
  content->setTabChangesFocus(true);
  auto answer = co_await askTwo(this, u"Add a lesson"_s, u"Lesson title"_s, content, u"Publish lesson"_s);
  if (self && answer) co_await self->addLesson(answer->first, answer->second);
}

QCoro::Task<void> CourseDetailScreen::askAssignment() {
  QPointer self(this);
  // Starts at the same 100 that maxPointsOf falls back to, so clearing the field gives the same
  // result as leaving it alone.
  auto *points = new QLineEdit(u"100"_s);
  points->setPlaceholderText(u"Max points"_s);
  points->setAccessibleName(u"Max points"_s);
  points->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto answer = co_await askTwo(this, u"Add an assignment"_s, u"Assignment title"_s, points, u"Add"_s);
  if (self && answer) co_await self->addAssignment(answer->first, answer->second);
}

QCoro::Task<void> CourseDetailScreen::addLesson(QString title, QString body) {
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  Json payload{{"title", ss(title.trimmed())}};
  // A blank body is left out of the payload altogether, not sent as empty text.
  if (!body.trimmed().isEmpty()) payload["body"] = ss(body.trimmed());
  payload["is_published"] = true;
  try {
    co_await LmsApi(once(this, session->client)).createLesson(id(), payload);
  } catch (const ApiError &e) {
    // The error's own message is preferred, with a general one when it is empty. After a failure
    // there is no reload, so the lists stay as they were.
    if (self) showSnack(self, e.message.isEmpty() ? u"Could not add the lesson."_s : e.message);
    co_return;
  } catch (...) {
    if (self) showSnack(self, u"Could not add the lesson."_s);
    co_return;
  }
  if (self) self->reload();
}

QCoro::Task<void> CourseDetailScreen::addAssignment(QString title, QString maxPoints) {
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  // Checked before any request is made, so too large a value costs only a message.
  if (const auto problem = maxPointsProblem(maxPoints)) {
    showSnack(this, *problem);
    co_return;
  }
  // Uses the same conversion as the check above, so the value sent is the value checked: "20" goes
  // as 20 and blank as 100.
  Json payload{{"title", ss(title.trimmed())}, {"max_points", maxPointsOf(maxPoints)}};
  try {
    co_await LmsApi(once(this, session->client)).createAssignment(id(), payload);
  } catch (const ApiError &e) {
    if (self) showSnack(self, e.message.isEmpty() ? u"Could not add the assignment."_s : e.message);
    co_return;
  } catch (...) {
    if (self) showSnack(self, u"Could not add the assignment."_s);
    co_return;
  }
  if (self) self->reload();
}

} // namespace kavrel::teacher
