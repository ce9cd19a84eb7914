/*
 * Shows a section's class test sheets and one exam's marks by subject, and opens the pages where
 * marks are entered. The screen's own fetch() reads the teacher's sections once; present() then
 * asks the inner panel marks_ for everything that depends on the section. Each such read is
 * described in ask_, answered by fetchMarks() into got_, and moved into the screen's state by
 * apply(), which redraws. Choosing a section or an exam starts a new ask, while choosing a subject
 * only redraws the rows already held.
 */
#include "features/teacher/gradebook_screen.h"
#include "features/common/floating_button.h"

#include "core/academic/json_read.h"
#include "core/academic/mark_sheet.h"
#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "core/values/platform_format.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/teacher/class_test_marks_screen.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/teacher_marks_screen.h"
#include "features/teacher/teacher_parity.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::teacher {

using academic::member;
using academic::textAt;

// Empty for a value that is not a number. 18.0 gives the whole-number form, and 12.25 becomes
// 122.5, then 123, then "12.3".
QString gradebookFigure(const Json &value) {
  const auto n = academic::typedNumber(academic::textOr(value));
  if (!n) return {};
  const double v = n->get<double>();
  if (v == std::trunc(v)) return academic::numberText(v);
  // one decimal, halves away from zero on the tenth
  return QString::number(roundHalfAway(v * 10) / 10, 'f', 1);
}

// Merges the exams read by section with those read by class. A section list of A, B and a class
// list of B, C give A, B, C, where B holds the class list's copy in its first position.
std::vector<Json> gradebookExams(const std::vector<Json> &ofSection, const std::vector<Json> &ofClass,
                                 const QString &sectionId) {
  std::vector<Json> out;
  QHash<QString, size_t> at;
  for (const auto *list : {&ofSection, &ofClass})
    for (const Json &e : *list) {
      const Json &sec = member(e, "section_id");
      // The class list can hold exams of sibling sections, which are dropped; an exam with no
      // section_id counts for every section of the class.
      if (!sec.is_null() && textOf(sec) != sectionId) continue;
      const QString id = textAt(e, "id");
      if (auto it = at.constFind(id); it != at.cend()) out[*it] = e;
      else {
        at.insert(id, out.size());
        out.push_back(e);
      }
    }
  // Dates are compared as text in descending order, which puts the newest first for year-first
  // dates and an exam without a date last. The stable sort keeps the merged order among equal
  // dates.
  std::stable_sort(out.begin(), out.end(),
                   [](const Json &a, const Json &b) { return textAt(a, "start_date") > textAt(b, "start_date"); });
  return out;
}

// Collects each non-empty subject name once across all students, so a subject that only one
// student has still appears in the select.
QStringList gradebookSubjectNames(const std::vector<Json> &results) {
  QStringList names;
  for (const Json &r : results)
    for (const Json &s : academic::listOr(member(r, "subjects"))) {
      const QString n = textAt(s, "subject");
      if (!n.isEmpty() && !names.contains(n)) names << n;
    }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// An absence counts as marks being in: an exam where everyone so far is absent has been worked on.
bool hasMarks(const std::vector<Json> &results) {
  for (const Json &r : results)
    for (const Json &s : academic::listOr(member(r, "subjects")))
      if (!member(s, "marks_obtained").is_null() || academic::isTrueAt(s, "is_absent")) return true;
  return false;
}

} // namespace

// ---- the screen -----------------------------------------------------------------------------

GradebookScreen::GradebookScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"gradebookScreen"_s);
  setFailureSentence(u"Could not load your classes."_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Gradebook"_s, .actions = {refreshButton()}}, this));
  setContent(deskScroll(column_, 880));
  // The controls have a layout of their own above the panel, so redraw() can empty them without
  // touching marks_.
  controls_ = new QVBoxLayout;
  controls_->setSpacing(8);
  column_->addLayout(controls_);
  // The question is read from ask_ when the panel loads, not captured here, so a retry by the
  // panel repeats the latest one.
  marks_ = new LoadingPanel([this] { return fetchMarks(ask_, askFresh_ || marks_->freshRead()); },
                            [this](LoadingPanel &, const Json &) {
                              if (!got_) return;
                              // The answer is moved out and got_ cleared before it is applied, so
                              // the same answer is never applied twice.
                              MarksGot got = std::move(*got_);
                              got_.reset();
                              apply(std::move(got));
                            });
  marks_->setObjectName(u"gradebookMarks"_s);
  marks_->setFailureSentence(u"Could not load the marks."_s);
  marks_->setRetry(u"Pull down to try again"_s, RetryShape::line);
  auto *rows = new QWidget;
  marksColumn_ = new QVBoxLayout(rows);
  marksColumn_->setContentsMargins(0, 0, 0, 0);
  marksColumn_->setSpacing(8);
  marks_->setContent(rows);
  // sheets read before the exams failed are still the section's
  connect(marks_, &LoadingScreen::failed, this, [this] {
    // Nothing is held here when a single exam's results failed, and the rows on screen then stay
    // as they were.
    if (!got_) return;
    MarksGot partial = std::move(*got_);
    got_.reset();
    apply(std::move(partial));
  });
  column_->addWidget(marks_);
  column_->addStretch(1);
  QPointer self(this);
  add_ = new PlatformAddButton(
      [self] {
        if (!self) return;
        showPlatformActions(self,
                            {PlatformAction{false, KvIcon::document, u"Exam marks — a paper at a time"_s,
                                            [self] {
                                              if (self) self->enterExamMarks();
                                            }},
                             PlatformAction{false, KvIcon::plus, u"A class test"_s,
                                            [self] {
                                              if (self) self->openSheet(std::nullopt);
                                            }}},
                            u"Enter marks"_s);
      },
      u"Add"_s, this);
  keepFloating(this, add_);
  // Draws the page before anything is read, with "No classes" and "No subjects" in place of the
  // selects.
  redraw();
}

// Looks the chosen id up in the current list and gives nothing when none is chosen or the list no
// longer holds it.
std::optional<Json> GradebookScreen::exam() const {
  if (!examId_) return std::nullopt;
  for (const Json &e : exams_)
    if (textAt(e, "id") == *examId_) return e;
  return std::nullopt;
}

QCoro::Task<Json> GradebookScreen::fetch() {
  if (sections_) co_return Json::object(); // read once; a refresh reads the marks again
  Session *session = sessionOf(this);
  // Throwing, rather than returning an empty object, makes the load count as failed.
  if (!session) throw std::runtime_error("not signed in");
  QPointer self(this);
  ErpApi erp(freshRead() ? session->client.fresh() : session->client);
  auto read = loadTeacherSections(erp);
  TeacherSections sections = co_await std::move(read);
  // The coroutine can resume after the screen has been destroyed, so the member is written only
  // through the guarded pointer.
  if (self) self->fetched_ = std::move(sections);
  co_return Json::object();
}

void GradebookScreen::present(const Json &) {
  // fetched_ is filled only by the first successful read. A refresh skips this block, which keeps
  // the section the teacher has chosen.
  if (fetched_) {
    sections_ = std::move(fetched_);
    fetched_.reset();
    const auto pickable = sections_->pickable();
    sectionId_ = pickable.empty() ? std::nullopt : std::optional(textAt(pickable.front(), "id"));
  }
  redraw();
  // The returned task is dropped on purpose: a QCoro task starts running when it is called and
  // finishes without being awaited.
  askExams(freshRead());
}

// Both members must be set before reload(), because the panel's fetch reads them.
QCoro::Task<void> GradebookScreen::askMarks(std::optional<MarksAsk> ask, bool fresh) {
  ask_ = std::move(ask);
  askFresh_ = fresh;
  return marks_->reload();
}

// Answers one of three asks: none gives an empty answer that changes nothing, an exam id reads
// that exam's results alone, and a section reads its sheets, its exams and the results of one
// exam. The ask is taken by value because ask_ may be replaced while this coroutine is suspended.
QCoro::Task<Json> GradebookScreen::fetchMarks(std::optional<MarksAsk> a, bool fresh) {
  QPointer self(this);
  Session *session = sessionOf(this);
  MarksGot got;
  if (!a || !session) {
    got_ = std::move(got);
    co_return Json::object();
  }
  ApiClient &client = fresh ? session->client.fresh() : session->client;
  ErpApi erp(client);
  if (a->examId) {
    auto read = erp.formalExamResults(*a->examId);
    got.results = co_await std::move(read);
    // Carrying the id with the results lets apply() tell whether that exam is still the chosen
    // one.
    got.examId = a->examId;
    if (self) self->got_ = std::move(got);
    co_return Json::object();
  }
  TeacherApi teacher(client);
  std::vector<Json> sheets;
  // The sheets have their own try, so a failure here does not stop the exams from being read.
  try {
    auto read = teacher.markSheets(a->sectionId);
    sheets = co_await std::move(read);
  } catch (const std::exception &) {
    sheets.clear(); // nothing said: the list is empty
  }
  got.sheets = std::move(sheets);
  try {
    // QCoro tasks start at once, so the section read and the class read are both under way before
    // the first is awaited. The optional leaves the second out when the class id is unknown.
    auto ofSectionRead = erp.formalExams(ErpApi::ExamFilter{.sectionId = a->sectionId});
    std::optional<QCoro::Task<std::vector<Json>>> ofClassRead;
    if (!a->classId.isEmpty()) ofClassRead.emplace(erp.formalExams(ErpApi::ExamFilter{.classId = a->classId}));
    std::vector<Json> ofSection = co_await std::move(ofSectionRead);
    std::vector<Json> ofClass;
    if (ofClassRead) ofClass = co_await std::move(*ofClassRead);
    std::vector<Json> exams = gradebookExams(ofSection, ofClass, a->sectionId);
    // the newest of the first four exams that has any marks in, else the last one tried
    const size_t tries = std::min<size_t>(4, exams.size());
    // If the newest exam has no marks and the second has some, two reads are made and the second
    // is shown. With no exams at all, examId stays unset.
    for (size_t i = 0; i < tries; ++i) {
      got.examId = textAt(exams[i], "id");
      auto read = erp.formalExamResults(*got.examId);
      got.results = co_await std::move(read);
      if (hasMarks(got.results)) break;
    }
    // Moved only after the loop, which still reads the ids out of exams.
    got.exams = std::move(exams);
  } catch (...) {
    // Leaves the sheets behind with no exam list, so apply() keeps the exams it has. The rethrow
    // then makes the panel fail, and its failed handler picks this partial answer up.
    if (self) self->got_ = MarksGot{std::move(got.sheets), std::nullopt, std::nullopt, {}};
    throw;
  }
  if (self) self->got_ = std::move(got);
  co_return Json::object();
}

// Without a section there is nothing to ask, and the empty ask still runs the panel so that the
// page is redrawn. An id not found among the sections leaves classId empty, which skips the class
// read.
QCoro::Task<void> GradebookScreen::askExams(bool fresh) {
  if (!sectionId_ || !sections_) return askMarks(std::nullopt, fresh);
  QString classId;
  for (const Json &s : sections_->sections)
    if (textAt(s, "id") == *sectionId_) classId = textAt(s, "class_id");
  return askMarks(MarksAsk{*sectionId_, classId, std::nullopt}, fresh);
}

// The id is by value because a caller passes *examId_, the very member assigned here. The class id
// stays empty, since a read by exam does not use it.
QCoro::Task<void> GradebookScreen::loadResults(QString examId) {
  examId_ = examId;
  redraw();
  return askMarks(MarksAsk{sectionId_.value_or(QString()), QString(), examId}, false);
}

void GradebookScreen::apply(MarksGot got) {
  // An unset optional means that part was not read, so the old value stays; an empty list means it
  // was read and replaces the old one.
  if (got.sheets) sheets_ = std::move(*got.sheets);
  // The list, the chosen exam and its results come from one read and are replaced together.
  // Results that come without a list are taken only if their exam is still chosen, so a late
  // answer for an earlier choice is dropped.
  if (got.exams) {
    exams_ = std::move(*got.exams);
    examId_ = got.examId;
    setResults(std::move(got.results));
  } else if (got.examId && examId_ == got.examId) {
    setResults(std::move(got.results));
  }
  redraw();
}

void GradebookScreen::setResults(std::vector<Json> rows) {
  results_ = std::move(rows);
  const QStringList names = gradebookSubjectNames(results_);
  // Keeps the chosen subject when the new results have it too, else takes the first in sorted
  // order, or none when there are no subjects.
  if (!names.contains(subject_)) subject_ = names.isEmpty() ? QString() : names.front();
}

// another section's marks never stand under this one's choice
void GradebookScreen::chooseSection(const QString &id) {
  sectionId_ = id;
  exams_.clear();
  examId_.reset();
  sheets_.clear();
  // Empty rows have no subjects, so this clears the chosen subject as well.
  setResults({});
  // Shows the emptied state right away instead of waiting for the new section's answer.
  redraw();
  askExams(false);
}

void GradebookScreen::chooseSubject(const QString &name) {
  subject_ = name;
  redraw();
}

void GradebookScreen::enterExamMarks() {
  auto *page = new TeacherMarksScreen;
  QPointer self(this);
  // The marks may have changed on that page, so its destruction starts a new read: the chosen
  // exam's results, or the whole section when no exam is chosen.
  connect(page, &QObject::destroyed, this, [self] {
    if (!self) return;
    if (self->examId_) self->loadResults(*self->examId_);
    else self->askExams(false);
  });
  pushPageOrDrop(this, page);
}

// No sheet means a new one. When the page goes away only the sheets are read again, as the exam
// results are a separate read.
void GradebookScreen::openSheet(std::optional<Json> sheet) {
  auto *page = new ClassTestMarksScreen(std::move(sheet));
  QPointer self(this);
  connect(page, &QObject::destroyed, this, [self] {
    if (self && self->sectionId_) self->reloadSheets();
  });
  pushPageOrDrop(this, page);
}

QCoro::Task<void> GradebookScreen::reloadSheets() {
  Session *session = sessionOf(this);
  if (!session || !sectionId_) co_return;
  // The section is remembered here because the teacher can choose another one during the read; the
  // check after it drops an answer for the old section.
  const QString sectionId = *sectionId_;
  QPointer self(this);
  std::vector<Json> sheets;
  try {
    auto read = session->api.teacher.markSheets(sectionId);
    sheets = co_await std::move(read);
  } catch (const std::exception &) {
    sheets.clear();
  }
  if (!self || sectionId_ != sectionId) co_return;
  sheets_ = std::move(sheets);
  redraw();
}

// Rebuilds all the controls from the members and then the rows, so any change of state needs just
// this one call.
void GradebookScreen::redraw() {
  clearColumn(controls_);
  QWidget *host = column_->parentWidget();
  QPointer self(this);

  // the two selects
  auto *selects = new QWidget(host);
  auto *sl = new QHBoxLayout(selects);
  sl->setContentsMargins(0, 0, 0, 0);
  sl->setSpacing(10);
  const std::vector<Json> pickable = sections_ ? sections_->pickable() : std::vector<Json>{};
  if (pickable.empty()) {
    sl->addWidget(new PlatformTapField(u"No classes"_s, {}, KvIcon::school), 1);
  } else {
    std::vector<QString> ids;
    for (const Json &s : pickable) ids.push_back(textAt(s, "id"));
    // The select's label function keeps this pointer into sections_, so sections_ must not be
    // replaced while a select built from it is alive.
    const TeacherSections *t = &*sections_;
    auto *pick = platformSelect<QString>(
        sectionId_.value_or(QString()), ids, [t](const QString &id) -> QString { return u"Class "_s + t->of(id); },
        [self](const QString &id) {
          if (self) self->chooseSection(id);
        });
    pick->setObjectName(u"gradebookSection"_s);
    pick->setAccessibleName(u"Section"_s);
    sl->addWidget(pick, 1);
  }
  const QStringList names = gradebookSubjectNames(results_);
  if (names.isEmpty()) {
    sl->addWidget(new PlatformTapField(u"No subjects"_s, {}, KvIcon::layers), 1);
  } else {
    std::vector<QString> options(names.begin(), names.end());
    auto *pick = platformSelect<QString>(
        subject_, options, [](const QString &n) { return n; },
        [self](const QString &n) {
          if (self) self->chooseSubject(n);
        });
    pick->setObjectName(u"gradebookSubject"_s);
    pick->setAccessibleName(u"Subject"_s);
    sl->addWidget(pick, 1);
  }
  controls_->addWidget(selects);

  // Left out while the panel is busy, so the page does not claim there are no sheets before the
  // read has finished.
  if (sectionId_ && !marks_->busy()) {
    controls_->addWidget(new PlatformSection(u"Class test sheets"_s, u"New sheet"_s, [self] {
      if (self) self->openSheet(std::nullopt);
    }));
    if (sheets_.empty())
      controls_->addWidget(new PlatformRow({.icon = KvIcon::document, .title = u"No sheets saved for this class yet"_s,
                                          .subtitle = u"Tap New sheet to record a class test"_s}));
    for (const Json &sheet : sheets_) {
      QStringList parts;
      // A sheet without a readable date shows just its maximum, such as "out of 25".
      const QString date = platformShortDate(textAt(sheet, "exam_date"));
      if (!date.isEmpty()) parts << date;
      parts << u"out of "_s + gradebookFigure(member(sheet, "max_marks"));
      const QString title = member(sheet, "title").is_null() ? u"Sheet"_s : textAt(sheet, "title");
      auto *row = new PlatformRow({.icon = KvIcon::document, .title = title, .subtitle = parts.join(u" · "_s),
                                   .trailing = new PlatformIconBox(KvIcon::chevron, 18),
                                   .onTap = [self, sheet] {
                                     // The lambda holds its own copy of the sheet, because sheets_
                                     // can be replaced while the row is on screen.
                                     if (self) self->openSheet(sheet);
                                   }});
      row->setObjectName(u"gradebookSheet"_s);
      controls_->addWidget(row);
    }
  }

  const auto shown = exam();
  if (!exams_.empty()) {
    const QString name = shown ? textAt(*shown, "name") : QString();
    std::function<void()> change;
    // With a single exam there is nothing to change to: the function stays empty and the heading
    // gets no "Change exam" label.
    if (exams_.size() >= 2)
      change = [self]() -> void {
        if (!self) return;
        QList<PlatformAction> actions;
        // The list is read at the moment of the tap, not when the heading was drawn.
        for (const Json &e : self->exams_) {
          QStringList parts{textAt(e, "name").isEmpty() ? u"Exam"_s : textAt(e, "name")};
          const QString date = platformShortDate(textAt(e, "start_date"));
          if (!date.isEmpty()) parts << date;
          const QString id = textAt(e, "id");
          const bool on = self->examId_ == id;
          actions.push_back({false, on ? KvIcon::checkCircle : KvIcon::chevron, parts.join(u" · "_s), [self, id] {
                               if (self) self->loadResults(id);
                             }});
        }
        showPlatformActions(self, actions, u"Pick an exam"_s);
      };
    controls_->addWidget(new PlatformSection(name.isEmpty() ? u"Exam"_s : name, change ? u"Change exam"_s : QString(), change));
  }
  redrawMarks();
}

// The order of these checks matters: each empty text assumes the earlier ones did not apply, so
// "No marks in yet" appears only when a section and an exam exist.
void GradebookScreen::redrawMarks() {
  QVBoxLayout *rows = marksColumn_;
  clearColumn(rows);
  const QStringList names = gradebookSubjectNames(results_);
  const auto shown = exam();
  if (!sections_) { // nothing read yet
    // Before the sections are read the column is shown blank, since it is not yet known whether
    // the teacher has classes.
    marks_->showContent();
    return;
  }
  if (!sectionId_) {
    marks_->showEmpty({.text = u"You have no sections on your timetable"_s, .title = u"No classes yet"_s, .icon = KvIcon::school});
    return;
  }
  if (exams_.empty()) {
    marks_->showEmpty({.text = u"Tap + to record a class test"_s, .title = u"No exams for this class yet"_s, .icon = KvIcon::document});
    return;
  }
  if (results_.empty() || names.isEmpty()) {
    marks_->showEmpty({.text = u"Tap + to enter them"_s, .title = u"No marks in yet"_s, .icon = KvIcon::document});
    return;
  }
  marks_->showContent();
  const QString examName = shown ? textAt(*shown, "name") : QString();
  for (const Json &r : results_) {
    QStringList parts;
    const QString roll = textAt(r, "roll_no");
    // The roll number identifies the student when there is one, else the admission number; with
    // neither, that part is left out.
    const QString who = roll.isEmpty() ? textAt(r, "admission_no") : u"Roll "_s + roll;
    if (!who.isEmpty()) parts << who;
    if (!examName.isEmpty()) parts << examName;
    std::optional<Json> entry;
    for (const Json &s : academic::listOr(member(r, "subjects")))
      if (textAt(s, "subject") == subject_) {
        entry = s;
        break;
      }
    QWidget *trailing;
    // Absence is tested before the missing mark, so an absent student with no mark reads "Absent"
    // and not "Not marked". A dash means the student has no entry for the subject at all, and 17.5
    // of 25 reads "17.5 / 25".
    if (!entry) {
      trailing = deskText(u"—"_s, 14, 600, Kv::secondary);
    } else if (academic::isTrueAt(*entry, "is_absent")) {
      trailing = new KvChip(u"Absent"_s, KvTone::danger);
    } else if (member(*entry, "marks_obtained").is_null()) {
      trailing = new KvChip(u"Not marked"_s, KvTone::neutral);
    } else {
      trailing = platformFigure(gradebookFigure(member(*entry, "marks_obtained")) + u" / "_s +
                                gradebookFigure(member(*entry, "max_marks")));
    }
    const QString student = member(r, "student_name").is_null() ? u"Student"_s : textAt(r, "student_name");
    auto *row = new PlatformRow({.icon = KvIcon::person, .title = student, .subtitle = parts.join(u" · "_s),
                                 .trailing = trailing});
    row->setObjectName(u"gradebookRow"_s);
    rows->addWidget(row);
  }
}

} // namespace kavrel::teacher
