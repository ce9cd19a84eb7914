/*
 * Lets a teacher record a section's class test marks and store them as a mark sheet. The first
 * show starts boot(), which loads sections, classes and subjects; picking a section makes panel_
 * run fetchSection(), whose records wait in arrived_ until presentSection() moves them into the
 * members. Handlers change the members first, then redrawForm() rebuilds the pickers, buildMarks()
 * the grid, and redrawStatus() decides whether Save is enabled. The choice or the screen itself
 * can change during a co_await, so section and sheet reads compare the id they started with, and a
 * QPointer tells whether the screen still exists.
 */
#include "features/teacher/class_test_marks_screen.h"

#include "core/academic/json_read.h"
#include "core/academic/mark_sheet.h"
#include "core/api/kavrel_api.h"
#include "core/api/shapes.h"
#include "core/net/api_error.h"
#include "core/session/role_key.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/json.h"
#include "features/common/date_pick.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/loading_panel.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/teacher/class_test_rules.h"
#include "features/teacher/desk_kit.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::teacher {

using academic::member;
using academic::textAt;

namespace {

// The picker id for a title typed by hand. Exam choices use the exam's name as their id, so this
// one has to be a string no exam is called.
const QString kOther = u"__other__"_s;

QLabel *caption(const QString &text, QWidget *parent = nullptr) {
  auto *l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setStyleSheet(u"color: #4A5468; font-size: 11.5pt;"_s);
  return l;
}

QLabel *greyText(const QString &text, QWidget *parent = nullptr) {
  auto *l = new QLabel(text, parent);
  // A QLabel guesses its format by default; plain text keeps a name or roll line that contains
  // markup characters from being rendered as rich text.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setStyleSheet(u"color: #6B7690; font-size: 11.5pt;"_s);
  return l;
}

// Takes the items out one by one, because takeAt() hands their ownership to the caller. The
// widgets go through deleteLater() since a picker's own onChanged can lead here through
// redrawForm(), and that picker must outlive its callback.
void emptyBox(QVBoxLayout *box) {
  while (QLayoutItem *item = box->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      w->hide(); // gone at once, not when the deferred delete runs
      w->deleteLater();
    }
    delete item;
  }
}

// Two fields side by side, or one under the other when there is no room.
QWidget *pair(QWidget *a, QWidget *b) {
  auto *w = new QWidget;
  auto *h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(10);
  h->addWidget(a, 1);
  h->addWidget(b, 1);
  return w;
}

QWidget *labelled(const QString &text, QWidget *field) {
  auto *w = new QWidget;
  auto *v = new QVBoxLayout(w);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(4);
  v->addWidget(caption(text, w));
  v->addWidget(field);
  return w;
}

// A stored or typed number in the grid: whole without decimals.
QString gridNumber(double v) { return maximumLabel(v); }

} // namespace

// Builds the frame once. The box layouts (class, sheet, title, subject, marks) are emptied and
// refilled later, while titleEdit_, maxEdit_ and date_ sit outside them, so what they hold
// survives each redraw. A given sheet is only stored here; boot() opens it once its section has
// loaded.
ClassTestMarksScreen::ClassTestMarksScreen(std::optional<Json> sheet, QWidget *parent)
    : QWidget(parent), given_(std::move(sheet)) {
  setObjectName(u"classTestMarksScreen"_s);
  dateText_ = isoDate(Clock::today());
  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(0, 0, 0, 0);
  root_->setSpacing(0);
  setAppBar();
  QScrollArea *scroll = deskScroll(column_, 880);
  root_->addWidget(scroll, 1);

  noStaff_ = greyText(u"Your login isn't linked to a staff record yet, so we can't tell which classes are yours."_s);
  noStaff_->setObjectName(u"classTestNoStaff"_s);
  noStaff_->hide();
  column_->addWidget(noStaff_);

  auto *form = new QWidget;
  auto *fv = new QVBoxLayout(form);
  fv->setContentsMargins(0, 0, 0, 0);
  fv->setSpacing(10);
  auto *classRow = new QWidget;
  classBox_ = new QVBoxLayout(classRow);
  classBox_->setContentsMargins(0, 0, 0, 0);
  fv->addWidget(classRow);
  sheetArea_ = new QWidget;
  auto *sa = new QVBoxLayout(sheetArea_);
  sa->setContentsMargins(0, 0, 0, 0);
  sa->setSpacing(4);
  auto *sheetRow = new QWidget;
  sheetBox_ = new QVBoxLayout(sheetRow);
  sheetBox_->setContentsMargins(0, 0, 0, 0);
  sa->addWidget(sheetRow);
  sheetLine_ = greyText({});
  sheetLine_->setObjectName(u"classTestSheetLine"_s);
  sa->addWidget(sheetLine_);
  fv->addWidget(sheetArea_);

  auto *titleArea = new QWidget;
  auto *ta = new QVBoxLayout(titleArea);
  ta->setContentsMargins(0, 0, 0, 0);
  ta->setSpacing(4);
  auto *titlePick = new QWidget;
  titleBox_ = new QVBoxLayout(titlePick);
  titleBox_->setContentsMargins(0, 0, 0, 0);
  ta->addWidget(titlePick);
  titleCaption_ = caption(u"Exam title"_s);
  ta->addWidget(titleCaption_);
  titleEdit_ = new QLineEdit;
  titleEdit_->setObjectName(u"classTestTitle"_s);
  titleEdit_->setAccessibleName(u"Exam title"_s);
  ta->addWidget(titleEdit_);
  fv->addWidget(titleArea);
  // textEdited fires for typing but not for setText(), so code that sets the title itself has to
  // redraw afterwards. A typed title affects only the status line and Save, hence no form or grid
  // redraw per keystroke.
  connect(titleEdit_, &QLineEdit::textEdited, this, [this] { redrawStatus(); });

  auto *subjectArea = new QWidget;
  subjectBox_ = new QVBoxLayout(subjectArea);
  subjectBox_->setContentsMargins(0, 0, 0, 0);
  fv->addWidget(subjectArea);

  date_ = new QPushButton;
  date_->setObjectName(u"classTestDate"_s);
  date_->setAccessibleName(u"Exam date"_s);
  // An empty or unreadable date starts the picker at today. The screen may be gone when the picker
  // closes, so self is tested before dateText_ is written; a cancelled pick leaves the date as it
  // was.
  connect(date_, &QPushButton::clicked, this, [this]() -> QCoro::Task<void> {
    QPointer self(this);
    QDate start = parseIsoDate(dateText_).value_or(QDate());
    if (!start.isValid()) start = Clock::today();
    auto picked = co_await pickDate(this, dateArgs(start, QDate(2000, 1, 1), QDate(2100, 1, 1), u"Exam date"_s));
    if (!self || !picked) co_return;
    dateText_ = isoDate(*picked);
    redrawForm();
  });
  maxEdit_ = new QLineEdit(u"100"_s);
  maxEdit_->setObjectName(u"classTestMax"_s);
  maxEdit_->setAccessibleName(u"Max marks"_s);
  // Keeps out signs, letters and exponents but still lets text such as 1.2.3 through, so the
  // maximum is worked out from the text each time max() is called.
  maxEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), maxEdit_));
  // Each row's percentage, letter, placeholder and range check depends on the maximum, so a change
  // here repaints the whole grid and not just the status.
  connect(maxEdit_, &QLineEdit::textEdited, this, [this] { redrawMarks(); });
  fv->addWidget(pair(labelled(u"Exam date"_s, date_), labelled(u"Max marks"_s, maxEdit_)));
  column_->addWidget(new KvCard(form, u"Exam"_s));

  panel_ = new LoadingPanel([this] { return fetchSection(); }, [this](LoadingPanel &, const Json &data) { presentSection(data); });
  panel_->setObjectName(u"classTestPanel"_s);
  panel_->setLoadingText(u"Loading the class"_s);
  panel_->setFailureSentence(u"Could not load that class."_s);
  connect(panel_, &LoadingScreen::failed, this, [this] { sectionFailed(); });
  auto *marksArea = new QWidget;
  marks_ = new QVBoxLayout(marksArea);
  marks_->setContentsMargins(0, 0, 0, 0);
  panel_->setContent(marksArea);
  column_->addWidget(panel_);
  column_->addStretch(1);

  auto *bar = new QWidget(this);
  bar->setObjectName(u"classTestBar"_s);
  auto *bl = new QHBoxLayout(bar);
  bl->setContentsMargins(16, 8, 16, 12);
  status_ = new QLabel(bar);
  status_->setObjectName(u"classTestStatus"_s);
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);
  bl->addWidget(status_, 1);
  save_ = new QPushButton(u"Save marks"_s, bar);
  save_->setObjectName(u"saveClassTest"_s);
  save_->setProperty("kind", u"filled"_s);
  bl->addWidget(save_);
  root_->addWidget(bar);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });

  // Has to come after the bottom bar is built: both calls end in redrawStatus(), which writes to
  // status_ and save_.
  redrawForm();
  buildMarks();
}

// the session is found through the window, so loading waits until the screen is shown
void ClassTestMarksScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // A widget gets a show event each time it is shown again; without this flag a return to the
  // screen would run boot() again and could overwrite what was being entered.
  if (started_) return;
  started_ = true;
  boot();
}

// The title follows from sheetId_, so this is called after each change of it. When the wording is
// unchanged the bar is left alone; otherwise a new bar takes the old one's place in the layout.
void ClassTestMarksScreen::setAppBar() {
  const QString want = sheetId_ ? u"Edit mark sheet"_s : u"Class test marks"_s;
  if (bar_ && barTitle_ == want) return;
  auto *next = new KvAppBar({.title = want}, this);
  if (bar_) {
    delete root_->replaceWidget(bar_, next); // the old item is ours to free
    bar_->deleteLater();
  } else {
    root_->insertWidget(0, next);
  }
  bar_ = next;
  barTitle_ = want;
}

QString ClassTestMarksScreen::appBarTitle() const { return barTitle_; }
QString ClassTestMarksScreen::title() const { return titleEdit_->text(); }
double ClassTestMarksScreen::max() const { return classTestMax(maxEdit_->text()); }

// Counts students with an absence tick or some text in the field, whether or not that text is a
// valid mark. With 20 marks typed, 2 students ticked absent and 8 rows blank it returns 22.
int ClassTestMarksScreen::entered() const {
  int n = 0;
  for (const Row &r : rows_)
    if (absent_.contains(r.student.id) || !r.field->text().trimmed().isEmpty()) ++n;
  return n;
}

// Absent students are passed over, as their field is cleared and disabled and has no mark to
// judge.
int ClassTestMarksScreen::bad() const {
  int n = 0;
  for (const Row &r : rows_)
    if (!absent_.contains(r.student.id) && classTestMarkBad(r.field->text(), max())) ++n;
  return n;
}

// Gives the first reason the form can't be saved, or nothing when it can. It doesn't cover the
// right to change the sheet: redrawStatus() and save() ask heldReason() before this.
std::optional<QString> ClassTestMarksScreen::problem() const {
  return classTestProblem(bad(), entered(), classId_ && sectionId_, max(), title());
}

// Returns null when the student has no row, for instance a saved result of someone no longer in
// the section's list. The pointer is good only until the next buildMarks(), which replaces the
// rows.
QLineEdit *ClassTestMarksScreen::markField(const QString &id) const {
  for (const Row &r : rows_)
    if (r.student.id == id) return r.field;
  return nullptr;
}
QCheckBox *ClassTestMarksScreen::absentBox(const QString &id) const {
  for (const Row &r : rows_)
    if (r.student.id == id) return r.absent;
  return nullptr;
}
QLabel *ClassTestMarksScreen::rowLine(const QString &id) const {
  for (const Row &r : rows_)
    if (r.student.id == id) return r.line;
  return nullptr;
}

// Says why this login may not change the open sheet, or nothing when it may. A new sheet is never
// held, nor is one for a role that acts as principal, nor one whose record can't be found.
std::optional<QString> ClassTestMarksScreen::heldReason() const {
  const Session *session = sessionOf(this);
  if (!sheetId_ || !session || actsAsPrincipal(session->role())) return std::nullopt;
  std::optional<Json> sheet;
  for (const Json &s : sheets_)
    if (textAt(s, "id") == *sheetId_) sheet = s;
  // A sheet handed to the constructor may be missing from the section's list, for example when
  // that list failed to load and came back empty, so the given record serves as a fallback.
  if (!sheet && given_ && textAt(*given_, "id") == *sheetId_) sheet = given_;
  if (!sheet) return std::nullopt;
  // a member changes what it made, and the class tests of the sections it teaches
  const QString maker = textAt(*sheet, "created_by");
  if (session->user() && !maker.isEmpty() && maker == session->user()->id) return std::nullopt;
  if (sections_ && sections_->taughtIds.contains(textAt(*sheet, "section_id"))) return std::nullopt;
  return u"This class test is not of one of your classes: its marks are kept by the teachers of its section."_s;
}

// Empty until boot() has read the sections, which is what makes the class picker show its empty
// hint.
std::vector<Json> ClassTestMarksScreen::mySections() const { return sections_ ? sections_->pickable() : std::vector<Json>{}; }

bool ClassTestMarksScreen::titleIsExam() const {
  const QString t = title();
  return std::any_of(titles_.begin(), titles_.end(), [&](const ExamTitle &e) { return e.name == t; });
}

// Works out which picker entry matches the title field. With "Half Yearly" among the exams, that
// exact text selects the exam, "Chapter 3 quiz" selects kOther, and an empty title selects nothing
// unless Other was picked. Testing otherTitle_ first keeps Other selected even while the typed
// text happens to equal an exam's name.
std::optional<QString> ClassTestMarksScreen::titleChoice() const {
  if (otherTitle_) return kOther;
  if (!title().isEmpty() && !titleIsExam()) return kOther;
  if (title().isEmpty()) return std::nullopt;
  return title();
}

QCoro::Task<void> ClassTestMarksScreen::boot() {
  Session *session = sessionOf(this);
  if (!session) {
    booting_ = false;
    co_return;
  }
  QPointer self(this);
  std::optional<TeacherSections> sections;
  std::vector<Json> classes, subjects;
  try {
    // All three requests are started before the first is awaited, so they run side by side. The
    // results stay in locals until self is checked, because the members may be gone by then.
    auto a = loadTeacherSections(session->api.erp);
    auto b = session->api.erp.classes();
    auto c = session->api.erp.subjects();
    sections = co_await std::move(a);
    classes = co_await std::move(b);
    subjects = co_await std::move(c);
  } catch (const std::exception &) {
    if (!self) co_return;
    booting_ = false; // the pickers stay empty: "No classes assigned to you"
    redrawStatus();
    co_return;
  }
  if (!self) co_return;
  booting_ = false;
  sections_ = std::move(sections);
  for (const Json &c : classes) classNames_.insert(textAt(c, "id"), textAt(c, "name"));
  subjects_ = std::move(subjects);
  noStaff_->setVisible(!sections_->staff);
  redrawForm();
  // Opens the sheet the screen was created with. If it lacks a class id, the class is looked up
  // from its section. loadSection() has to finish before openSheet(), which searches sheets_ and
  // writes the saved marks into rows that exist only once the students are there.
  if (given_ && !member(*given_, "section_id").is_null()) {
    const QString section = textAt(*given_, "section_id");
    QString cls = textAt(*given_, "class_id");
    if (cls.isEmpty())
      for (const Json &s : sections_->sections)
        if (textAt(s, "id") == section) cls = textAt(s, "class_id");
    classId_ = cls;
    sectionId_ = section;
    redrawForm();
    co_await loadSection(section);
    if (!self) co_return;
    co_await openSheet(textAt(*given_, "id"));
  }
}

// Drops everything that hangs on the class: section, subject, sheet, students and exam titles. The
// typed title, date, type and maximum stay. The section and the lists must be cleared before
// resetGrid(), as that rebuilds the grid from them at once.
void ClassTestMarksScreen::chooseClass(const QString &classId) {
  classId_ = classId;
  sectionId_.reset();
  subjectId_.reset();
  sheetId_.reset();
  students_.clear();
  sheets_.clear();
  titles_.clear();
  otherTitle_ = false;
  studentsOf_.reset();
  studentsLoading_ = titlesLoading_ = false;
  resetGrid();
  setAppBar();
  redrawForm();
  if (panel_->error()) panel_->reload(); // a read of nothing clears the failure of a class dropped
}

// The id is taken by value because the coroutine can outlive the string its caller holds. Moving
// to another section leaves the open sheet, but keeps the title, subject, date and maximum in the
// form.
QCoro::Task<void> ClassTestMarksScreen::chooseSection(QString sectionId) {
  sectionId_ = sectionId;
  sheetId_.reset();
  setAppBar();
  co_await loadSection(sectionId);
}

QCoro::Task<void> ClassTestMarksScreen::loadSection(QString sectionId) {
  if (!sessionOf(this) || sectionId_ != sectionId) co_return;
  // Set before the read starts, since presentSection() and sectionFailed() are what clear them.
  // Without studentsLoading_, buildMarks() would go on showing the previous section's students or
  // claim that the section has none.
  studentsLoading_ = titlesLoading_ = true;
  titles_.clear();
  auto read = panel_->reload();
  redrawForm();
  buildMarks();
  co_await std::move(read);
}

// Reads a section's students, sheets and exams. The Json it returns carries only the section id,
// which presentSection() compares with the current choice; the records travel through arrived_.
// With no section chosen it returns an empty id and leaves arrived_ alone.
QCoro::Task<Json> ClassTestMarksScreen::fetchSection() {
  Session *session = sessionOf(this);
  if (!sectionId_ || !session) co_return Json{{"section", ""}};
  const QString sectionId = *sectionId_;
  QPointer self(this);
  // The lists of sheets and exams are extras: if one can't be read it counts as empty and marks
  // can still be entered. Only a failed read of the students fails the whole load.
  auto guardedSheets = [](TeacherApi &t, QString id) -> QCoro::Task<std::vector<Json>> {
    try {
      auto read = t.markSheets(id);
      co_return co_await std::move(read);
    } catch (const std::exception &) {
      co_return std::vector<Json>{};
    }
  };
  auto guardedExams = [](ErpApi &erp, QString id) -> QCoro::Task<std::vector<Json>> {
    try {
      auto read = erp.formalExams(ErpApi::ExamFilter{.sectionId = id});
      co_return co_await std::move(read);
    } catch (const std::exception &) {
      co_return std::vector<Json>{};
    }
  };
  // Started before the students are requested, so that the three reads overlap.
  auto sheetsTask = guardedSheets(session->api.teacher, sectionId);
  auto examsTask = guardedExams(session->api.erp, sectionId);
  SectionRead got;
  try {
    auto studentsTask = session->api.erp.students(100, sectionId);
    got.students = co_await std::move(studentsTask);
  } catch (const std::exception &) {
    // a later choice of class or section makes this load void, its failure too
    if (self && self->sectionId_ != sectionId) co_return Json{{"section", ss(sectionId)}};
    throw;
  }
  got.sheets = co_await std::move(sheetsTask);
  got.exams = co_await std::move(examsTask);
  if (self) self->arrived_ = std::move(got);
  co_return Json{{"section", ss(sectionId)}};
}

// Takes the records out of arrived_, so one read is applied at most once. If section A's answer
// comes when B is already chosen, neither block runs: A's students are dropped and B's loading
// flags stay on until B's own answer.
void ClassTestMarksScreen::presentSection(const Json &data) {
  std::optional<SectionRead> got = std::exchange(arrived_, std::nullopt);
  const QString section = textAt(data, "section");
  if (got && sectionId_ == section) {
    students_ = std::move(got->students);
    sheets_ = std::move(got->sheets);
    titles_ = classExamTitles(got->exams);
    studentsOf_ = section;
    resetGrid();
  }
  // With no section chosen there is nothing left to wait for, so a late answer also ends the
  // loading state.
  if (sectionId_ == section || !sectionId_) {
    studentsLoading_ = titlesLoading_ = false;
    redrawForm();
    buildMarks();
  }
}

void ClassTestMarksScreen::sectionFailed() {
  studentsLoading_ = titlesLoading_ = false;
  // students of another section never stay to be marked under this one
  if (studentsOf_ != sectionId_) {
    students_.clear();
    sheets_.clear();
    studentsOf_.reset();
    resetGrid();
  }
  redrawForm();
  buildMarks();
}

// Clears rows_ as well as kept_ before the rebuild, because buildMarks() first copies the text of
// the existing rows into kept_ and would otherwise bring the old marks back.
void ClassTestMarksScreen::resetGrid() {
  absent_.clear();
  kept_.clear();
  rows_.clear();
  buildMarks();
}

// Fills the form from the sheet's record straight away, then reads its saved results and writes
// them into the grid. Does nothing if the sheet is neither in the list nor given.
QCoro::Task<void> ClassTestMarksScreen::openSheet(QString sheetId) {
  std::optional<Json> sheet;
  for (const Json &s : sheets_)
    if (textAt(s, "id") == sheetId) sheet = s;
  if (!sheet) sheet = given_;
  if (!sheet) co_return;
  sheetId_ = sheetId;
  otherTitle_ = false;
  titleEdit_->setText(textAt(*sheet, "title"));
  subjectId_ = member(*sheet, "subject_id").is_null() ? std::nullopt : std::optional(textAt(*sheet, "subject_id"));
  const QString type = textAt(*sheet, "exam_type");
  // A type this screen doesn't offer falls back to "unit", so that the type choice has an entry to
  // show.
  type_ = isClassTestType(type) ? type : u"unit"_s;
  dateText_ = textAt(*sheet, "exam_date");
  const Json &maxValue = member(*sheet, "max_marks");
  // The maximum may come as a number or as text, and both are accepted: 50 and "50" each put 50 in
  // the field. Anything unreadable becomes 100.
  const auto m = maxValue.is_number() ? std::optional<double>(maxValue.get<double>()) : classTestNumber(academic::textOr(maxValue));
  maxEdit_->setText(m ? gridNumber(*m) : u"100"_s);
  // Done before the results are requested, so the marks of the sheet open until now don't stand
  // under the new title while the read runs.
  resetGrid();
  setAppBar();
  redrawForm();
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  try {
    auto read = session->api.lms.examResults(sheetId);
    const std::vector<Json> results = co_await std::move(read);
    // Another sheet, or a new one, may have been opened during the read; its grid must not receive
    // these marks.
    if (!self || sheetId_ != sheetId) co_return;
    for (const Json &r : results) {
      const QString student = textAt(r, "student_id");
      // Absence is tested first, so a mark stored beside it is ignored.
      if (academic::isTrueAt(r, "is_absent")) {
        absent_.insert(student);
        continue;
      }
      const auto n = classTestNumber(textAt(r, "marks_obtained"));
      QLineEdit *field = markField(student);
      if (!n || !field) continue;
      field->setText(gridNumber(*n));
    }
  } catch (const std::exception &) {
    if (self) showSnack(this, u"Could not load the saved marks."_s);
  }
  if (!self) co_return;
  // Checking a box fires its toggled handler, which clears and disables that student's field.
  // absent_ was filled above, so both agree.
  for (Row &row : rows_) row.absent->setChecked(absent_.contains(row.student.id));
  redrawMarks();
}

// Clears what belongs to one sheet but keeps the class, the section and its students, so
// resetGrid() shows the same rows again, blank.
void ClassTestMarksScreen::newSheet() {
  sheetId_.reset();
  otherTitle_ = false;
  titleEdit_->clear();
  subjectId_.reset();
  type_ = u"unit"_s;
  dateText_ = isoDate(Clock::today());
  maxEdit_->setText(u"100"_s);
  resetGrid();
  setAppBar();
  redrawForm();
}

// Writes the choice into titleEdit_, which holds the title in either case. Picking Other clears an
// exam's name but keeps a title typed by hand. Picking an exam also sets the type when its kind
// maps to one, and otherwise leaves the type alone.
void ClassTestMarksScreen::pickTitle(std::optional<QString> choice) {
  if (!choice) return;
  if (*choice == kOther) {
    otherTitle_ = true;
    if (titleIsExam()) titleEdit_->clear();
    focusTitle_ = true;
  } else {
    otherTitle_ = false;
    titleEdit_->setText(*choice);
    for (const ExamTitle &t : titles_)
      if (t.name == *choice) {
        if (auto mapped = classTestTypeForExam(t.kind)) type_ = *mapped;
        break;
      }
  }
  redrawForm();
  redrawStatus();
}

// Rebuilds the pickers from the members, so callers must update those first. It ends with
// redrawStatus() but doesn't touch the grid.
void ClassTestMarksScreen::redrawForm() {
  QPointer self(this);
  emptyBox(classBox_);
  std::vector<Choice> classes;
  for (const Json &s : mySections()) {
    const QString cls = textAt(s, "class_id");
    // A class appears once per section in the list of sections, so repeats are skipped: 7A and 7B
    // give a single entry for class 7. A class whose name wasn't loaded is shown as "Class".
    if (std::none_of(classes.begin(), classes.end(), [&](const Choice &c) { return c.id == cls; }))
      classes.push_back({cls, classNames_.contains(cls) ? classNames_.value(cls) : u"Class"_s});
  }
  KvPickerArgs ca{.label = u"Class"_s, .value = classId_, .choices = classes,
                  .onChanged = [self](QString id) { if (self) self->chooseClass(id); },
                  .hint = u"Select class…"_s, .labelAbove = true};
  if (classes.empty()) ca.emptyHint = u"No classes assigned to you"_s;
  auto *classPick = new KvPicker(ca);
  classPick->setObjectName(u"classTestClass"_s);
  std::vector<Choice> sections;
  if (classId_)
    for (const Json &s : mySections())
      if (textAt(s, "class_id") == *classId_) sections.push_back({textAt(s, "id"), u"Section "_s + textAt(s, "name")});
  KvPickerArgs sa{.label = u"Section"_s, .value = sectionId_, .choices = sections,
                  .onChanged = [self](QString id) { if (self) self->chooseSection(id); },
                  .hint = u"Select…"_s, .labelAbove = true};
  if (sections.empty()) sa.emptyHint = u"Pick class first"_s;
  auto *sectionPick = new KvPicker(sa);
  sectionPick->setObjectName(u"classTestSection"_s);
  classBox_->addWidget(pair(classPick, sectionPick));

  // saved sheets of the section
  sheetArea_->setVisible(sectionId_.has_value());
  emptyBox(sheetBox_);
  if (sectionId_) {
    // The first entry has an empty id. It appears selected while sheetId_ is unset, and onChanged
    // takes it as a request for newSheet().
    std::vector<Choice> sheets{{QString(), u"New mark sheet"_s}};
    for (const Json &s : sheets_) sheets.push_back({textAt(s, "id"), classTestSheetLabel(s)});
    KvPickerArgs pa{.label = u"Mark sheet"_s, .value = sheetId_.value_or(QString()), .choices = sheets,
                    .onChanged =
                        [self](QString id) {
                          if (!self) return;
                          if (id.isEmpty()) self->newSheet();
                          else self->openSheet(id);
                        },
                    .hint = u"Select…"_s, .labelAbove = true};
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *pick = new KvPicker(pa);
    pick->setObjectName(u"classTestSheet"_s);
    h->addWidget(pick, 1);
    if (sheetId_) {
      auto *fresh = new QPushButton(u"New sheet"_s);
      fresh->setObjectName(u"classTestNewSheet"_s);
      fresh->setProperty("kind", u"text"_s);
      connect(fresh, &QPushButton::clicked, this, [this] { newSheet(); });
      h->addWidget(fresh, 0, Qt::AlignBottom);
    }
    sheetBox_->addWidget(row);
    const qsizetype n = qsizetype(sheets_.size());
    sheetLine_->setText(sheetId_ ? u"Editing a saved sheet — changes update it rather than creating another."_s
                        : n > 0  ? QString::number(n) + u" saved sheet"_s + (n == 1 ? QString() : u"s"_s) +
                                      u" for this class. Pick one to continue it."_s
                                 : u"No sheets saved for this class yet."_s);
  }

  // title: a picker of the class's exams, or a plain field
  emptyBox(titleBox_);
  // The plain field is used with no section, or once the exams are read and there are none. While
  // they are still loading the picker stays, with "Loading exams…" as its hint.
  const bool plain = !sectionId_ || (!titlesLoading_ && titles_.empty());
  if (plain) {
    titleEdit_->setPlaceholderText(!sectionId_ ? u"e.g. Unit Test 1"_s : u"No exams set for this class — type a title"_s);
    titleCaption_->show();
    titleEdit_->show();
  } else {
    std::vector<Choice> choices;
    for (const ExamTitle &t : titles_) choices.push_back({t.name, t.name});
    choices.push_back({kOther, u"Other (class test)…"_s});
    KvPickerArgs ta{.label = u"Exam title"_s, .value = titleChoice(), .choices = choices,
                    .onChanged = [self](QString id) { if (self) self->pickTitle(id); },
                    .hint = titlesLoading_ ? u"Loading exams…"_s : u"Select exam…"_s, .labelAbove = true};
    auto *pick = new KvPicker(ta);
    pick->setObjectName(u"classTestTitlePick"_s);
    titleBox_->addWidget(pick);
    const bool other = titleChoice() == kOther;
    titleEdit_->setPlaceholderText(u"e.g. Class test — Chapter 3"_s);
    titleCaption_->setVisible(other);
    titleEdit_->setVisible(other);
    if (other && focusTitle_) titleEdit_->setFocus();
  }
  // The request for focus holds for one redraw only; left set, a later redraw, such as after
  // picking a date, would pull the cursor back to the title.
  focusTitle_ = false;

  emptyBox(subjectBox_);
  std::vector<Choice> subjects;
  for (const Json &s : gradebookSubjects(subjects_, classId_, subjectId_)) subjects.push_back({textAt(s, "id"), textAt(s, "name")});
  // Subject and type only set their member, with no redraw, because neither counts in problem() or
  // in the grid.
  KvPickerArgs su{.label = u"Subject"_s, .value = subjectId_, .choices = subjects,
                  .onChanged = [self](QString id) { if (self) self->subjectId_ = id; },
                  .hint = u"No subject"_s, .labelAbove = true};
  if (subjects.empty()) su.emptyHint = classId_ ? u"No subjects for this class"_s : u"Pick class first"_s;
  auto *subjectPick = new KvPicker(su);
  subjectPick->setObjectName(u"classTestSubject"_s);
  QStringList labels;
  for (const auto &t : kClassTestTypes) labels << QString::fromUtf16(t.label);
  auto *typeChoice = new KvChoice({.label = u"Type"_s, .value = classTestTypeLabel(type_), .options = labels,
                                   .onChanged =
                                       [self](QString label) {
                                         // The control works with labels, while type_ holds the
                                         // key that is sent as exam_type, so the picked label is
                                         // looked up to get its key.
                                         if (!self) return;
                                         for (const auto &t : kClassTestTypes)
                                           if (label == QString::fromUtf16(t.label)) self->type_ = QString::fromLatin1(t.key);
                                       },
                                   .labelAbove = true});
  typeChoice->setObjectName(u"classTestType"_s);
  subjectBox_->addWidget(pair(subjectPick, typeChoice));

  date_->setText(dateText_.isEmpty() ? u"—"_s : dateText_);
  redrawStatus();
}

// Repaints one row from its field, absent_ and the maximum; it changes neither the mark nor the
// tick.
void ClassTestMarksScreen::redrawRow(Row &row) {
  const bool absent = absent_.contains(row.student.id);
  const QString text = row.field->text().trimmed();
  const auto number = classTestNumber(text);
  const double m = max();
  const bool isBad = !absent && classTestMarkBad(text, m);
  QStringList parts{rollLine(row.student)};
  if (!absent && number && !isBad) {
    // The percentage is rounded only for display, and the letter comes from the exact value, as in
    // save(). A mark of 29.8 out of 50 is 59.6: the row shows 60%, but the letter is the one for
    // 59.6.
    const double pct = *number / m * 100;
    parts << QString::number(qint64(roundHalfAway(pct))) + u"% · "_s + classTestLetter(pct);
  }
  if (absent) parts << u"Absent"_s;
  row.line->setText(parts.join(u" · "_s));
  row.line->setStyleSheet(absent ? u"color: #B26A00; font-size: 11.5pt;"_s : u"color: #6B7690; font-size: 11.5pt;"_s);
  row.field->setEnabled(!absent);
  row.field->setPlaceholderText(absent ? u"absent"_s : u"/"_s + maximumLabel(m));
  row.error->setText(u"0–"_s + maximumLabel(m));
  row.error->setVisible(isBad);
}

void ClassTestMarksScreen::buildMarks() {
  {
    // the grid is built afresh for the current students; what was typed stays until a reset
    for (const Row &r : rows_) kept_.insert(r.student.id, r.field->text());
    emptyBox(marks_);
    rows_.clear();
    // The order of these cases matters: while a section loads, students_ may be empty or belong to
    // another section, so loading is tested before the list is looked at.
    if (!sectionId_) {
      panel_->showEmpty({.text = u"The class's students load here once you pick a class and section."_s});
    } else if (studentsLoading_) {
      panel_->showContent(); // the busy bar while the class loads
    } else if (students_.empty()) {
      panel_->showEmpty({.text = u"No students in that section."_s, .icon = KvIcon::users});
    } else {
      panel_->showContent();
      auto *list = new QWidget;
      auto *lv = new QVBoxLayout(list);
      lv->setContentsMargins(0, 0, 0, 0);
      lv->setSpacing(6);
      for (const StudentRecord &st : students_) {
        Row row{st};
        auto *w = new QWidget;
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 2, 0, 2);
        auto *left = new QVBoxLayout;
        auto *name = new QLabel(st.name());
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        name->setStyleSheet(u"font-weight: 600;"_s);
        left->addWidget(name);
        row.line = greyText({});
        left->addWidget(row.line);
        h->addLayout(left, 1);
        auto *right = new QVBoxLayout;
        row.field = new QLineEdit;
        row.field->setObjectName(u"classTestMark"_s);
        row.field->setAccessibleName(st.name() + u", marks"_s);
        row.field->setAlignment(Qt::AlignCenter);
        row.field->setFixedWidth(84);
        row.field->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), row.field));
        right->addWidget(row.field);
        row.error = new QLabel;
        row.error->setTextFormat(Qt::PlainText);
        row.error->setStyleSheet(u"color: #C62828; font-size: 10.5pt;"_s);
        right->addWidget(row.error, 0, Qt::AlignHCenter);
        h->addLayout(right);
        row.absent = new QCheckBox;
        row.absent->setObjectName(u"classTestAbsent"_s);
        row.absent->setToolTip(u"Absent"_s);
        row.absent->setAccessibleName(st.name() + u", absent"_s);
        h->addWidget(row.absent, 0, Qt::AlignTop);
        lv->addWidget(w);
        // The handlers keep the student's id and search rows_ for it. The local row is copied into
        // the vector and then gone, so a reference to it would dangle.
        const QString id = st.id;
        connect(row.field, &QLineEdit::textChanged, this, [this, id] {
          for (Row &r : rows_)
            if (r.student.id == id) redrawRow(r);
          redrawStatus();
        });
        connect(row.absent, &QCheckBox::toggled, this, [this, id](bool on) {
          for (Row &r : rows_) {
            if (r.student.id != id) continue;
            // absent_ is updated before the field is cleared, because clear() fires textChanged
            // and redrawRow() then reads absent_. A field that is already empty fires nothing,
            // hence the explicit redrawRow() below.
            if (on) absent_.insert(id);
            else absent_.remove(id);
            r.field->clear(); // ticking clears the mark; unticking leaves it empty
            redrawRow(r);
          }
          redrawStatus();
        });
        // The row isn't in rows_ yet, so the handlers these two calls fire find no row and only
        // refresh the status. redrawMarks() at the end paints all rows.
        row.field->setText(kept_.value(st.id));
        row.absent->setChecked(absent_.contains(st.id));
        rows_.push_back(row);
      }
      auto *card = new KvCard(list, u"Marks  ·  out of "_s + maximumLabel(max()));
      card->setObjectName(u"classTestMarksCard"_s);
      marks_->addWidget(card);
    }
  }
  redrawMarks();
}

// Updates the card's heading and the rows in place, without rebuilding the grid. marks_ is empty
// when no students are shown, hence the check of count().
void ClassTestMarksScreen::redrawMarks() {
  if (auto *card = marks_->count() ? qobject_cast<KvCard *>(marks_->itemAt(0)->widget()) : nullptr)
    if (card->titleLabel()) card->titleLabel()->setText(u"Marks  ·  out of "_s + maximumLabel(max()));
  for (Row &r : rows_) redrawRow(r);
  redrawStatus();
}

// heldReason() outranks problem(). A problem shows in red once a mark is entered or while no
// section is chosen; before that the line reads, say, "0 of 30 entered", though Save is already
// disabled if there is a problem.
void ClassTestMarksScreen::redrawStatus() {
  setProperty("loading", booting_ || busy());
  const auto held = heldReason();
  const auto p = held ? held : problem();
  const int n = entered();
  if (held || (p && (!sectionId_ || n > 0))) {
    status_->setText(*p);
    status_->setStyleSheet(u"color: #C62828; font-weight: 700;"_s);
  } else {
    status_->setText(QString::number(n) + u" of "_s + QString::number(students_.size()) + u" entered"_s);
    status_->setStyleSheet(u"color: #6B7690;"_s);
  }
  save_->setText(saving_ ? u"Saving…"_s : u"Save marks"_s);
  save_->setEnabled(!saving_ && !p);
}

// Stores the sheet first, since each result is posted under its id, and then the results one after
// another. The checks are repeated here because save() must not rely on the button being disabled.
QCoro::Task<void> ClassTestMarksScreen::save() {
  if (auto p = heldReason() ? heldReason() : problem()) {
    showSnack(this, *p);
    co_return;
  }
  if (saving_) co_return;
  Session *session = sessionOf(this);
  if (!session) co_return;
  saving_ = true;
  redrawStatus();
  QPointer self(this);
  const double m = max();
  const QString title = this->title().trimmed();
  const QString sectionId = *sectionId_;
  Json body = Json::object();
  body["title"] = ss(title);
  body["subject_id"] = subjectId_ ? Json(ss(*subjectId_)) : Json();
  body["exam_type"] = ss(type_);
  if (!dateText_.isEmpty()) body["exam_date"] = ss(dateText_);
  // A whole maximum goes out as an integer, 50 and not 50.0; 12.5 stays a decimal.
  body["max_marks"] = m == std::trunc(m) ? Json(qint64(m)) : Json(m);
  body["section_id"] = ss(sectionId);
  body["class_id"] = ss(classId_.value_or(QString()));
  // what is sent is fixed when Save is pressed
  struct Send {
    QString student;
    Json body;
  };
  std::vector<Send> sends;
  for (const Row &r : rows_) {
    if (absent_.contains(r.student.id)) {
      sends.push_back({r.student.id, Json{{"student_id", ss(r.student.id)}, {"is_absent", true}}});
      continue;
    }
    const auto typed = academic::typedNumber(r.field->text());
    // A row with no number and no absence tick sends nothing.
    if (!typed) continue;
    const double v = typed->get<double>();
    sends.push_back({r.student.id, Json{{"student_id", ss(r.student.id)}, {"marks_obtained", *typed},
                                        {"grade_letter", ss(classTestLetter(v / m * 100))}}});
  }
  // every write of a save through one key set: a retry after a lost reply replays what was stored
  ApiClient &onceWrites = onceParts(this, session->api.client);
  LmsApi lms(onceWrites);
  TeacherApi teacher(onceWrites);
  std::optional<QString> openId = sheetId_;
  // If an earlier save created the sheet and then failed before it was finished, its id is still
  // in madeSheet_. Saving again in the same section updates that sheet instead of creating a
  // second one.
  if (!openId && madeSheet_ && madeSheet_->first == sectionId) openId = madeSheet_->second;
  try {
    QString savedId;
    if (!openId) {
      ClassTestDraft draft{.title = title, .examType = type_, .maxMarks = qint64(roundHalfAway(m)), .subjectId = subjectId_,
                           .examDate = dateText_.isEmpty() ? std::nullopt : std::optional(dateText_),
                           .sectionId = sectionId, .classId = classId_};
      auto create = lms.createExam(draft);
      const Json created = co_await std::move(create);
      savedId = textAt(created, "id");
      // Remembered as soon as the id is known, before the steps that may still fail.
      if (self && !savedId.isEmpty()) madeSheet_ = std::pair{sectionId, savedId};
      // For a maximum of 12.4 the sheet is created with 12, and this update then sets it to 12.4.
      if (m != std::trunc(m)) {
        // the new sheet is created with a whole maximum; it is set to the one the marks are
        // graded against before any result is sent
        auto fix = teacher.updateMarkSheet(savedId, body);
        co_await std::move(fix);
      }
    } else {
      auto update = teacher.updateMarkSheet(*openId, body);
      const Json updated = co_await std::move(update);
      savedId = textAt(updated, "id");
      // An update's reply may carry no id; the results then go to the sheet that was addressed.
      if (savedId.isEmpty()) savedId = *openId;
    }
    int count = 0;
    for (const Send &s : sends) {
      // A failure on the third result leaves the first two stored and skips the rest; the next
      // save goes through the whole list again.
      auto post = onceWrites.post(u"/api/lms/exams/"_s + shapes::idPart(savedId) + u"/results"_s, s.body);
      co_await std::move(post);
      ++count;
    }
    std::optional<std::vector<Json>> reloaded;
    try {
      auto read = session->api.teacher.markSheets(sectionId);
      reloaded = co_await std::move(read);
    } catch (const std::exception &) {
      reloaded.reset(); // the save is done; the list stays
    }
    if (!self) co_return;
    // Reached only when all writes have succeeded. After a failure the write keys and madeSheet_
    // are left as they are, for the next attempt to use.
    onceDone(this);
    madeSheet_.reset();
    sheetId_ = savedId;
    // The teacher may have moved to another section while the save ran; its list must not be
    // replaced by this one's.
    if (reloaded && sectionId_ == sectionId) sheets_ = std::move(*reloaded);
    setAppBar();
    redrawForm();
    showSnack(this, u"Saved "_s + QString::number(count) + u" mark"_s + (count == 1 ? QString() : u"s"_s) + u" to “"_s +
                        title + u"” ✓"_s);
  } catch (const ApiError &e) {
    if (self) showSnack(this, e.message);
  } catch (const std::exception &) {
    if (self) showSnack(this, u"Couldn't save marks — please try again."_s);
  }
  if (!self) co_return;
  // Runs after success and failure alike; otherwise one failed save would leave the button
  // disabled.
  saving_ = false;
  redrawStatus();
}

} // namespace kavrel::teacher
