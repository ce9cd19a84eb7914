/*
 * Shows the subjects a teacher teaches, one subject's syllabus, and the teacher's courses for it.
 * MySubjectsScreen joins assignments, content context and chapter counts in fetch, leaves the
 * result in fetched_, and present copies it into the fields that redraw reads. Opening a row hands
 * the context to SubjectDetailScreen, which reads it itself only when none came and then asks for
 * the syllabus. SubjectCoursesTab loads its own data each time it is built. The detail screen and
 * the tab change fields and then rebuild their column, checking a QPointer after an await before
 * touching themselves.
 */
#include "features/teacher/my_subjects_screen.h"

#include "core/api/erp_api.h"
#include "core/api/lms_api.h"
#include "core/api/teacher_ops.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/teacher/desk_kit.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::teacher {

namespace {
// The builder sits in a function so that it is constructed on first use, whatever the order of
// static initialisation. It is empty until registerCourseDetail fills it, so users must test it
// before calling.
std::function<QWidget *(Json, QString)> &courseDetail() {
  static std::function<QWidget *(Json, QString)> builder;
  return builder;
}

// Sorts its own copy of the names: B and A give "Sections A, B", a lone A gives "Section A". An
// empty list would leave the bare word, so both callers check for names first.
QString sectionsChip(QStringList names) {
  std::stable_sort(names.begin(), names.end());
  return (names.size() == 1 ? u"Section "_s : u"Sections "_s) + names.join(u", "_s);
}

// Adopts the chips, which arrive without a parent; from then on they are destroyed with the
// returned widget.
QWidget *chipLine(const QList<KvChip *> &chips, const QString &lead, QWidget *parent) {
  auto *w = new QWidget(parent);
  // the class and the chips go on as many lines as a phone needs
  auto *line = new FlowLayout(w, 6);
  line->setContentsMargins(0, 0, 0, 0);
  if (!lead.isEmpty()) {
    // a long programme's name wraps on a phone rather than widening the row
    line->addWidget(deskText(lead, 13, 400, Kv::secondary, w));
  }
  for (KvChip *c : chips) {
    c->setParent(w);
    line->addWidget(c);
  }
  return w;
}
} // namespace

// Lets the course page be supplied from outside. A later call replaces the earlier builder, and
// rows already drawn pick it up because they look it up when tapped.
void registerCourseDetail(std::function<QWidget *(Json course, QString label)> builder) {
  courseDetail() = std::move(builder);
}

// ---- the list ------------------------------------------------------------------------------

MySubjectsScreen::MySubjectsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"mySubjectsScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"My Subjects"_s, .actions = {refreshButton()}}, this));
  setContent(deskScroll(column_, 880));
  redraw();
}

// Starts the assignments and context reads together, then reads the chapter counts for each class
// level, and merges all three into rows. Only a failure of the assignments fails the whole load;
// without a context or counts the rows are still made.
QCoro::Task<Json> MySubjectsScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) co_return Json::object();
  // The results are written through this local copy, so nothing after the awaits has to go through
  // the screen's members.
  auto out = fetched_;
  ApiClient &client = readClient(*session, readOnce_);
  ErpApi erp(client);
  TeacherApi teacher(client);
  QCoro::Task<std::vector<Json>> assignmentsRead = erp.myTeachingAssignments();
  auto contextRead = tryLoad<Json>([&teacher] { return teacher.contentContext(); });
  // The error is kept back until the context read has ended. That read's lambda refers to the
  // local teacher, which leaving the coroutine early would destroy.
  std::exception_ptr failure;
  std::vector<Json> assignments;
  try {
    assignments = co_await std::move(assignmentsRead);
  } catch (...) {
    failure = std::current_exception();
  }
  const std::optional<Json> context = co_await std::move(contextRead);
  if (failure) std::rethrow_exception(failure);
  QHash<QString, qint64> counts;
  // The library is asked by board and class level, so without a board no counts are read.
  const QString board = context ? textAt(*context, "board") : QString();
  if (!board.isEmpty()) {
    // All levels are started before the first is awaited, so they overlap rather than queue. Each
    // one uses the local teacher, and the loop below waits for them all before it goes out of
    // scope.
    std::vector<QCoro::Task<std::optional<std::vector<Json>>>> reads;
    for (int level : contextClassLevels(context))
      reads.push_back(tryLoad<std::vector<Json>>([&teacher, board, level] { return teacher.librarySubjects(board, level); }));
    for (auto &read : reads)
      if (std::optional<std::vector<Json>> subjects = co_await std::move(read))
        for (const Json &s : *subjects) {
          bool ok = false;
          // A chapter figure that is not a whole number is left out instead of being stored as 0.
          // The counts are keyed by offering, and a repeated offering keeps the last figure.
          const qint64 n = textAt(s, "chapters").toLongLong(&ok);
          if (ok) counts.insert(textAt(s, "offering"), n);
        }
  }
  // The rows travel through the shared result; the returned object is empty and present ignores
  // it.
  out->rows = mySubjectRows(assignments, context, counts);
  out->context = context;
  co_return Json::object();
}

void MySubjectsScreen::present(const Json &) {
  rows_ = fetched_->rows;
  context_ = fetched_->context;
  // Separates "nothing read yet" from "read, and there are no subjects"; redraw shows the
  // explaining note only for the second.
  loaded_ = true;
  redraw();
}

// context_ may be empty here when its read failed; the detail screen then tries that read again on
// its own.
void MySubjectsScreen::openRow(const SubjectRow &row) {
  pushPageOrDrop(this, new SubjectDetailScreen(row.subjectId, row.classId, row.subject, context_));
}

void MySubjectsScreen::redraw() {
  clearColumn(column_);
  QWidget *host = column_->parentWidget();
  column_->addWidget(deskText(u"The subjects you teach, each with the board's syllabus for that class."_s, 13.5, 400,
                              Kv::secondary, host));
  if (!loaded_) return;
  if (rows_.empty()) {
    column_->addWidget(new Note(u"Nobody has recorded which subjects you teach yet. Your subjects appear here once a "
                                "principal fills in Subjects & Teachers, or once you have periods on the timetable."_s,
                                KvIcon::layers, host));
    column_->addStretch(1);
    return;
  }
  // The first tile counts rows and the second distinct class ids: Maths and Science in one class
  // plus Maths in another make 3 subjects and 2 classes.
  QSet<QString> classes;
  int withSyllabus = 0;
  for (const SubjectRow &r : rows_) {
    classes.insert(r.classId);
    // An unknown count and a count of 0 are treated alike, here and for the chip on the row, so
    // the tile matches the number of green chips.
    if (r.chapters && *r.chapters >= 1) ++withSyllabus;
  }
  column_->addWidget(new DashTileGrid({DashTile{KvIcon::layers, QString::number(rows_.size()), u"Subjects"_s, std::nullopt, {}},
                                       DashTile{KvIcon::school, QString::number(classes.size()), u"Classes"_s, std::nullopt, {}},
                                       DashTile{KvIcon::document, QString::number(withSyllabus), u"With a syllabus"_s, std::nullopt, {}}},
                                      host));
  QPointer self(this);
  for (const SubjectRow &r : rows_) {
    QList<KvChip *> chips;
    if (!r.sections.isEmpty()) chips << new KvChip(sectionsChip(r.sections), KvTone::neutral);
    if (r.chapters && *r.chapters >= 1) chips << new KvChip(QString::number(*r.chapters) + u" chapters"_s, KvTone::ok);
    else chips << new KvChip(u"No syllabus yet"_s, KvTone::neutral);
    auto *body = new QWidget(host);
    auto *line = new QHBoxLayout(body);
    line->setContentsMargins(14, 12, 14, 12);
    line->setSpacing(12);
    line->addWidget(new PlatformIconBox(u"study-document"_s, 44, body));
    auto *texts = new QVBoxLayout;
    texts->addWidget(deskText(r.subject, 15.5, 600, Kv::ink, body));
    texts->addWidget(chipLine(chips, r.className, body));
    line->addLayout(texts, 1);
    auto *open = new QToolButton(body);
    open->setObjectName(u"openSubject"_s);
    open->setIcon(kvIcon(KvIcon::chevron, Kv::muted, 20));
    open->setAutoRaise(true);
    open->setToolTip(plainToolTip(u"Open "_s + r.subject));
    open->setAccessibleName(r.subject + u", "_s + r.className);
    // Copied for the click handler, because r refers into rows_, which the next load replaces.
    const SubjectRow row = r;
    connect(open, &QToolButton::clicked, this, [self, row] {
      if (self) self->openRow(row);
    });
    line->addWidget(open);
    auto *tile = new KvTile(body, {0, 0, 0, 8}, host);
    tile->setObjectName(u"subjectRow"_s);
    column_->addWidget(tile);
  }
  column_->addStretch(1);
}

// ---- one subject ---------------------------------------------------------------------------

SubjectDetailScreen::SubjectDetailScreen(QString subjectId, QString classId, QString subjectName,
                                         std::optional<Json> context, QWidget *parent)
    : QWidget(parent), subjectId_(std::move(subjectId)), classId_(std::move(classId)),
      subjectName_(std::move(subjectName)), context_(std::move(context)) {
  setObjectName(u"subjectDetailScreen"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new KvAppBar({.title = subjectName_}, this));
  outer->addWidget(deskScroll(column_, 880), 1);
  // Either way the syllabus follows the context, since the offering to ask for is found in it. The
  // tasks are not awaited: a QCoro coroutine runs at once up to its first suspension and continues
  // by itself, so column_ must already exist when these are called.
  if (!context_) {
    loadContext();
  } else {
    // Must be cleared before the syllabus is asked for, as redraw shows nothing but the spinner
    // under the tabs while it is set.
    contextLoading_ = false;
    loadSyllabus();
  }
  redraw();
}

// Looks the subject up in the context and returns it first, its class second. With an empty
// classId_ any class will do, so the first one holding the subject wins. Entries of the wrong
// shape are skipped, and the pair holds copies that do not depend on context_ staying unchanged.
std::optional<std::pair<Json, Json>> SubjectDetailScreen::found() const {
  if (!context_ || !context_->is_object()) return std::nullopt;
  const Json classes = context_->value("classes", Json::array());
  if (!classes.is_array()) return std::nullopt;
  for (const Json &c : classes) {
    if (!c.is_object()) continue;
    if (!classId_.isEmpty() && textAt(c, "id") != classId_) continue;
    const Json subjects = c.value("subjects", Json::array());
    if (!subjects.is_array()) continue;
    for (const Json &s : subjects)
      if (s.is_object() && textAt(s, "id") == subjectId_) return std::pair{s, c};
  }
  return std::nullopt;
}

// Prefers the name in the context and falls back to the one passed in while the context is
// loading, failed or lacks the subject. The app bar keeps the passed name.
QString SubjectDetailScreen::title() const {
  if (auto f = found(); f && !textAt(f->first, "name").isEmpty()) return textAt(f->first, "name");
  return subjectName_;
}

QCoro::Task<void> SubjectDetailScreen::loadContext() {
  Session *session = sessionOf(this);
  QPointer self(this);
  std::optional<Json> context;
  if (session) {
    TeacherApi teacher(session->client);
    auto read1 = tryLoad<Json>([&teacher] { return teacher.contentContext(); }); // named: GCC 12 destroys a temporary in a co_await twice
    context = co_await std::move(read1);
  }
  // The screen may have been closed during the read; no member may be touched before this check.
  if (!self) co_return;
  context_ = context;
  // Cleared after a failed read or a missing session too, so the spinner gives way to a note.
  contextLoading_ = false;
  redraw();
  // Comes after context_ is stored, because loadSyllabus takes the offering from it through
  // found().
  co_await loadSyllabus();
}

// Used for the first read and for the retry row. Without an offering it returns with the flags
// untouched, and redraw explains the missing syllabus instead.
QCoro::Task<void> SubjectDetailScreen::loadSyllabus() {
  const auto f = found();
  const QString offering = f ? textAt(f->first, "offering") : QString();
  if (offering.isEmpty()) co_return;
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  // Set and drawn before the await, so a retry replaces the failure row with a spinner straight
  // away.
  syllabusLoading_ = true;
  syllabusFailed_ = false;
  redraw();
  TeacherApi teacher(session->client);
  auto read2 = tryLoad<Json>([&teacher, offering] { return teacher.librarySyllabus(offering); }); // named: GCC 12 destroys a temporary in a co_await twice
  std::optional<Json> syllabus = co_await std::move(read2);
  if (!self) co_return;
  syllabus_ = syllabus;
  // No value means the read failed and offers a retry; a syllabus that arrived without chapters is
  // not a failure and gets its own note.
  syllabusFailed_ = !syllabus;
  syllabusLoading_ = false;
  redraw();
}

void SubjectDetailScreen::showTab(int tab) {
  // Out-of-range numbers go to the nearest tab: -3 becomes 0 and 5 becomes 1.
  tab_ = std::clamp(tab, 0, 1);
  redraw();
}

// Draws the title, class line and tabs in every state, then exactly one body: the context spinner,
// the courses tab, or the syllabus in whichever state it is.
void SubjectDetailScreen::redraw() {
  clearColumn(column_);
  QWidget *host = column_->parentWidget();
  QPointer self(this);
  const auto f = found();
  column_->addWidget(deskText(title(), 20, 700, Kv::ink, host));
  QStringList parts;
  if (f) {
    parts << textAt(f->second, "name");
    QStringList names;
    const Json sections = f->first.value("sections", Json::array());
    if (sections.is_array())
      for (const Json &s : sections) names << textAt(s, "name");
    // Unnamed sections are dropped first, so the chip text has no stray commas and is left out
    // when no name remains.
    names.removeAll(QString());
    if (!names.isEmpty()) parts << sectionsChip(names);
  }
  parts.removeAll(QString());
  if (!parts.isEmpty()) column_->addWidget(deskText(parts.join(u" · "_s), 13, 400, Kv::secondary, host));
  auto *segments = new PlatformSegments({u"Syllabus"_s, u"Courses"_s}, tab_, [self](int i) {
    if (self) self->showTab(i);
  }, host);
  segments->setObjectName(u"subjectTabs"_s);
  segments->setAccessibleName(u"Syllabus or courses"_s);
  column_->addWidget(segments);
  // Checked before the chosen tab, so the courses tab is not built until the context has settled
  // whether the subject has a known title.
  if (contextLoading_) {
    column_->addWidget(deskSpinner(host));
    column_->addStretch(1);
    return;
  }
  if (tab_ == 1) {
    // Every redraw with this tab open builds a new SubjectCoursesTab, which loads its courses
    // again; a syllabus read that finishes meanwhile does this too. The words "this subject" are
    // compared in create(), so both places must change together.
    column_->addWidget(new SubjectCoursesTab(subjectId_, f ? title() : u"this subject"_s, host));
    column_->addStretch(1);
    return;
  }
  const QString offering = f ? textAt(f->first, "offering") : QString();
  const QString board = context_ ? textAt(*context_, "board") : QString();
  // The order matters: without an offering no read was started, so the loading and failure flags
  // say nothing about this subject.
  if (offering.isEmpty()) {
    column_->addWidget(new Note(
        !board.isEmpty()
            ? u"No syllabus for this subject yet. It hasn't been matched to the shared syllabus bank, or the board's syllabus for it hasn't been published. A principal can match it in Academics."_s
            : u"No syllabus for this subject yet. Your school hasn't said which board it follows, so there is no syllabus to show. A principal can set it in Academics."_s,
        KvIcon::document, host));
  } else if (syllabusLoading_) {
    column_->addWidget(deskSpinner(host));
  } else if (syllabusFailed_) {
    auto *row = new PlatformRow({.icon = KvIcon::cloudOff, .title = u"Couldn't load the syllabus"_s, .subtitle = u"Tap to try again"_s,
                                 .onTap = [self] {
                                   if (self) self->loadSyllabus();
                                 }},
                                host);
    row->setObjectName(u"syllabusRetry"_s);
    column_->addWidget(row);
  } else {
    const Json chapters = syllabus_ ? syllabus_->value("chapters", Json::array()) : Json::array();
    // Counts only the entries drawn, so a list without a usable chapter still ends in the note
    // below.
    int shown = 0;
    if (chapters.is_array())
      for (const Json &c : chapters) {
        if (!c.is_object()) continue;
        ++shown;
        // Marks and periods appear only when given, while topics always do, as 0 when there is no
        // list: "8 marks · 12 periods · 5 topics".
        QStringList sub;
        if (c.contains("weightage") && !c["weightage"].is_null()) sub << textAt(c, "weightage") + u" marks"_s;
        if (c.contains("periods") && !c["periods"].is_null()) sub << textAt(c, "periods") + u" periods"_s;
        const Json topics = c.value("topics", Json::array());
        sub << QString::number(topics.is_array() ? topics.size() : 0) + u" topics"_s;
        auto *box = new QWidget(host);
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(14, 12, 14, 12);
        auto *head = new QPushButton(textAt(c, "position") + u".  "_s + textAt(c, "title"), box);
        head->setObjectName(u"chapterToggle"_s);
        head->setProperty("kind", u"text"_s);
        head->setCheckable(true);
        head->setToolTip(plainToolTip(sub.join(u" · "_s)));
        col->addWidget(head, 0, Qt::AlignLeft);
        col->addWidget(deskText(sub.join(u" · "_s), 12.5, 400, Kv::secondary, box));
        auto *more = new QWidget(box);
        auto *moreCol = new QVBoxLayout(more);
        moreCol->setContentsMargins(8, 4, 0, 0);
        if (const QString summary = textAt(c, "summary"); !summary.isEmpty())
          moreCol->addWidget(deskText(summary, 13, 400, Kv::ink, more));
        // Topics are numbered by chapter and topic position, so topic 2 of chapter 3 reads "3.2"
        // before its title.
        if (!topics.is_array() || topics.empty())
          moreCol->addWidget(deskText(u"No topics written for this chapter yet."_s, 12.5, 400, Kv::muted, more));
        else
          for (const Json &t : topics)
            moreCol->addWidget(deskText(textAt(c, "position") + u"."_s + textAt(t, "position") + u"  "_s + textAt(t, "title"), 12.5,
                                        400, Kv::secondary, more));
        // Chapters start closed and the checkable heading opens them. That state lives in the
        // button alone, so any redraw closes them all again.
        more->hide();
        connect(head, &QPushButton::toggled, more, &QWidget::setVisible);
        col->addWidget(more);
        auto *tile = new KvTile(box, {0, 0, 0, 8}, host);
        tile->setObjectName(u"chapterTile"_s);
        column_->addWidget(tile);
      }
    if (shown == 0)
      column_->addWidget(new Note(u"No chapters published yet. The board's chapters for this subject appear here once they are in the bank."_s,
                                  KvIcon::document, host));
  }
  column_->addStretch(1);
}

// ---- the courses tab -----------------------------------------------------------------------

SubjectCoursesTab::SubjectCoursesTab(QString subjectId, QString subjectLabel, QWidget *parent)
    : QWidget(parent), subjectId_(std::move(subjectId)), label_(std::move(subjectLabel)) {
  setObjectName(u"subjectCoursesTab"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(8);
  redraw();
  load();
}

// Reads the teacher's sections, then the courses for the staff id found there, and keeps those of
// this subject. It runs when the tab is built, on retry, after a course is created and when a
// course page closes.
QCoro::Task<void> SubjectCoursesTab::load() {
  Session *session = sessionOf(parentWidget() ? parentWidget() : this);
  if (!session) co_return;
  QPointer self(this);
  loading_ = true;
  error_.reset();
  redraw();
  ErpApi erp(session->client);
  TeacherApi teacher(session->client);
  auto read3 = tryLoad<TeacherSections>([&erp] { return loadTeacherSections(erp); }); // named: GCC 12 destroys a temporary in a co_await twice
  std::optional<TeacherSections> sections = co_await std::move(read3);
  // Failed sections do not stop the load: the courses are then asked for without a teacher id, and
  // the rows show a plain "Section".
  std::optional<QString> teacherId;
  if (sections && sections->staff) teacherId = sections->staff->id;
  std::vector<Json> courses;
  // The failure is only noted in a local, so that the check for a closed tab comes before any
  // member is written.
  bool failed = false;
  try {
    courses = co_await teacher.coursesOf(teacherId);
  } catch (...) {
    failed = true;
  }
  if (!self) co_return;
  loading_ = false;
  if (failed) {
    error_ = u"We couldn't load your courses."_s;
  } else {
    sections_ = sections;
    courses_.clear();
    // The reply can hold the teacher's courses in other subjects, so the filter is applied here.
    for (const Json &c : courses)
      if (textAt(c, "subject_id") == subjectId_) courses_.push_back(c);
  }
  redraw();
}

// Three outcomes: "No section" when the course has none, "Section" when its id has no known label,
// otherwise "Class" and the label.
QString SubjectCoursesTab::sectionLabel(const Json &course) const {
  const QString id = textAt(course, "section_id");
  if (id.isEmpty()) return u"No section"_s;
  const QString label = sections_ ? sections_->of(id) : QString();
  return label.isEmpty() ? u"Section"_s : u"Class "_s + label;
}

// Builds the choices for a new course from the sections the teacher teaches, narrowed to those
// where an assignment or timetable entry links the section with this subject.
std::vector<std::pair<QString, QString>> SubjectCoursesTab::offer() const {
  std::vector<std::pair<QString, QString>> out;
  if (!sections_) return out;
  QStringList candidates;
  for (const Json &s : sections_->sections)
    if (const QString id = idText(s, "id"); sections_->taughtIds.contains(id)) candidates << id;
  const auto teaches = [&](const QString &id) {
    const auto match = [&](const Json &e) { return textAt(e, "section_id") == id && textAt(e, "subject_id") == subjectId_; };
    return std::any_of(sections_->assignments.begin(), sections_->assignments.end(), match) ||
           std::any_of(sections_->timetable.begin(), sections_->timetable.end(), match);
  };
  QStringList taught;
  for (const QString &id : candidates)
    if (teaches(id)) taught << id;
  // If no section is linked to the subject, all taught ones are offered: of A, B and C with only B
  // linked, the picker shows B; with none linked, it shows all three.
  for (const QString &id : taught.isEmpty() ? candidates : taught) out.push_back({id, u"Class "_s + sections_->labels.value(id)});
  return out;
}

// Loading comes first, then an error, then the list. Courses kept from an earlier load are
// therefore not shown beside a failure.
void SubjectCoursesTab::redraw() {
  clearColumn(column_);
  QPointer self(this);
  if (loading_) {
    column_->addWidget(deskSpinner(this));
    return;
  }
  if (error_) {
    auto *row = new PlatformRow({.icon = KvIcon::cloudOff, .title = *error_, .subtitle = u"Tap to try again"_s, .onTap = [self] {
                                   if (self) self->load();
                                 }},
                                this);
    row->setObjectName(u"coursesRetry"_s);
    column_->addWidget(row);
    return;
  }
  auto *top = new QWidget(this);
  auto *line = new QHBoxLayout(top);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(deskText(u"Your own lessons, assignments and roster for "_s + label_ + u"."_s, 13.5, 400, Kv::secondary, top), 1);
  auto *create = new QPushButton(kvIcon(KvIcon::plus, Kv::white), u"Create Course"_s, top);
  create->setObjectName(u"createCourse"_s);
  connect(create, &QPushButton::clicked, this, [self] {
    if (self) self->create();
  });
  line->addWidget(create, 0, Qt::AlignTop);
  column_->addWidget(top);
  if (courses_.empty()) {
    column_->addWidget(new Note(u"No course for this subject yet. Create one to add lessons, set assignments and keep a roster. "
                                "The syllabus needs no course."_s,
                                KvIcon::graduationCap, this));
    return;
  }
  for (const Json &c : courses_) {
    // A missing status reads "draft" but stays neutral; only a stated "draft" gets the warning
    // tone. Active and published count in any letter case.
    const QString status = c.contains("status") && !c["status"].is_null() ? textAt(c, "status") : u"draft"_s;
    const bool hasStatus = c.contains("status") && !c["status"].is_null();
    const KvTone tone = status.toLower() == u"active" || status.toLower() == u"published" ? KvTone::ok
                        : hasStatus && status == u"draft"                                  ? KvTone::warn
                                                                                           : KvTone::neutral;
    QStringList sub{sectionLabel(c)};
    if (const QString d = textAt(c, "description"); !d.isEmpty()) sub << d;
    const QString label = label_ + u" · "_s + sectionLabel(c);
    auto *row = new PlatformRow({.title = textAt(c, "title"), .subtitle = sub.join(u" · "_s), .trailing = new KvChip(status, tone),
                                 .onTap = [self, c, label]() -> void {
                                   if (!self || !courseDetail()) {
                                     if (self) showSnack(self, u"Course pages are not in the app yet; open the course in the web portal."_s);
                                     return;
                                   }
                                   // The builder may return nothing, in which case no page opens.
                                   if (QWidget *page = courseDetail()(c, label)) {
                                     // Closing the page reloads the list, so changes made there
                                     // show up. With the tab as context object, the connection
                                     // ends if the tab goes first.
                                     connect(page, &QObject::destroyed, self, [self] {
                                       if (self) self->load();
                                     });
                                     pushPageOrDrop(self, page);
                                   }
                                 },
                                 .leading = new PlatformIconBox(u"graduation-cap"_s, 44)},
                                this);
    row->setObjectName(u"courseRow"_s);
    column_->addWidget(row);
  }
}

// Asks for the details in a dialog and waits for it to close. The request is sent by the dialog's
// own save handler, which accepts only after the server call succeeded, so an Accepted result
// means the course exists.
QCoro::Task<void> SubjectCoursesTab::create() {
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  const std::optional<QString> teacherId = sections_ && sections_->staff ? std::optional<QString>(sections_->staff->id) : std::nullopt;
  // Owned by the window rather than this tab, since a redraw of the detail screen replaces the tab
  // and would take a child dialog with it.
  auto *dialog = new QDialog(window());
  dialog->setObjectName(u"createCourseDialog"_s);
  dialog->setWindowTitle(u"Create Course"_s);
  dialog->setMinimumWidth(420);
  auto *box = new QVBoxLayout(dialog);
  box->addWidget(deskText(u"Create Course"_s, 17, 700, Kv::ink, dialog));
  auto *title = new QLineEdit(label_ == u"this subject" ? QString() : label_, dialog);
  title->setObjectName(u"courseTitle"_s);
  box->addWidget(new FieldLabel(u"Course title"_s, title, dialog));
  std::vector<Choice> choices;
  for (const auto &[id, label] : offer()) choices.push_back({id, label});
  // Shared by the picker's callback and the save handler, either of which may run after create()
  // has moved on. An empty id clears the choice.
  auto chosen = std::make_shared<std::optional<QString>>();
  auto *picker = new KvPicker({.label = u"Class / Section"_s,
                               .choices = choices,
                               .onChanged = [chosen](QString id) { *chosen = id.isEmpty() ? std::nullopt : std::optional(id); },
                               .hint = u"Select section"_s,
                               .emptyHint = u"No classes assigned to you"_s},
                              dialog);
  picker->setObjectName(u"courseSection"_s);
  box->addWidget(picker);
  auto *description = new QPlainTextEdit(dialog);
  description->setObjectName(u"courseDescription"_s);
  description->setTabChangesFocus(true);
  description->setFixedHeight(description->fontMetrics().lineSpacing() * 3 + 18);
  box->addWidget(new FieldLabel(u"Description (optional)"_s, description, dialog));
  QLabel *error = deskText(QString(), 13, 600, Kv::danger, dialog);
  error->setObjectName(u"courseError"_s);
  error->hide();
  box->addWidget(error);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, dialog);
  cancel->setObjectName(u"cancel"_s);
  auto *save = new QPushButton(u"Create Course"_s, dialog);
  save->setObjectName(u"saveCourse"_s);
  save->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  box->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  // Copied to a local so that the save handler captures no pointer to the tab, which may be gone
  // while the dialog is open.
  const QString subjectId = subjectId_;
  ApiClient *client = &session->client;
  connect(save, &QPushButton::clicked, dialog, [=]() {
    // The inner lambda captures nothing and takes everything as parameters, because parameters
    // passed by value live in the coroutine's frame. Captures would live in the connected handler,
    // which is destroyed with the dialog while the request may still be pending.
    [](QPointer<QDialog> d, QLineEdit *title, QPlainTextEdit *description, QLabel *error, QPushButton *save, QPushButton *cancel,
       std::shared_ptr<std::optional<QString>> chosen, QString subjectId, std::optional<QString> teacherId,
       ApiClient *client) -> QCoro::Task<void> {
      error->hide();
      const QString t = title->text().trimmed();
      // A title of spaces alone is refused here, before anything is sent or disabled.
      if (t.isEmpty()) {
        error->setText(u"Enter a course title."_s);
        error->show();
        co_return;
      }
      // Description, section and teacher are added only when known, so the body carries no empty
      // values for them.
      Json body{{"title", ss(t)}};
      if (const QString desc = description->toPlainText().trimmed(); !desc.isEmpty()) body["description"] = ss(desc);
      body["subject_id"] = ss(subjectId);
      if (*chosen) body["section_id"] = ss(**chosen);
      if (teacherId) body["teacher_id"] = ss(*teacherId);
      // Both buttons stay off during the request, so a second click cannot create the course
      // twice.
      save->setEnabled(false);
      cancel->setEnabled(false);
      save->setText(u"Creating…"_s);
      bool ok = true;
      try {
        co_await LmsApi(once(client, *client)).createCourse(body);
      } catch (...) {
        ok = false;
      }
      // The labels and buttons are children of the dialog, so this one check covers all the raw
      // pointers used below.
      if (!d) co_return;
      if (ok) {
        d->accept();
        co_return;
      }
      // After a failure the dialog stays open with what was typed, ready for another try.
      save->setEnabled(true);
      cancel->setEnabled(true);
      save->setText(u"Create Course"_s);
      error->setText(u"Could not create the course. Please try again."_s);
      error->show();
    }(dialog, title, description, error, save, cancel, chosen, subjectId, teacherId, client);
  });
  // The dialog can be destroyed with its window during the wait, hence the guarded pointer.
  // deleteLater leaves it alive until control is back in the event loop, as the save handler may
  // still be inside accept().
  QPointer<QDialog> held(dialog);
  const int result = co_await openAndWait(dialog);
  if (held) held->deleteLater();
  // Cancelling ends here without a reload, as does a tab that was replaced in the meantime.
  if (!self || result != QDialog::Accepted) co_return;
  showSnack(self, u"Course created"_s);
  co_await self->load();
}

} // namespace kavrel::teacher
