/*
 * Shows, or with editable_ also edits, the co-scholastic grades of one section in one term. The
 * grades of all sections and terms share one stored document: loading takes the chosen group out
 * of it, and saving reads it afresh, puts the group back and writes it whole. loadedFor_ names the
 * choice that students_ and grades_ belong to, and ready() compares it with the current one before
 * anything is shown, changed or saved. Students and grades arrive through fetchGrades() and are
 * filed together by presentGrades().
 */
#include "features/exams/nonsubject_result_screen.h"

#include "core/academic/card_remarks.h"
#include "core/academic/co_scholastic.h"
#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/loading_panel.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/exams/exam_pick_kit.h"
#include "features/exams/exams_kit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::exams {

using namespace academic;

namespace {

// The reads and the write must name the same document, or saved grades would not be found again.
const QString kDocument = u"nonsubject_results"_s;


} // namespace

// The terms are first built from an empty exam list, so the term picker has something to work with
// before boot() has read the real exams.
NonSubjectResultScreen::NonSubjectResultScreen(bool editable, QWidget *parent)
    : QWidget(parent), editable_(editable), terms_(coScholasticTerms({})) {
  setObjectName(u"nonSubjectResultScreen"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(new KvAppBar({.title = editable ? u"Co-Scholastic Grades"_s : u"View NonSubject Result"_s}, this));
  auto *page = new QWidget;
  auto *pc = new QVBoxLayout(page);
  pc->setContentsMargins(16, 12, 16, 16);
  pc->setSpacing(10);
  const PickedPanel picked = addPickedPanel(
      pc, [this] { return fetchGrades(); }, [this](LoadingPanel &, const Json &data) { presentGrades(data); },
      u"gradesPanel"_s, u"Loading the grades"_s);
  pickers_ = picked.pickers;
  panel_ = picked.panel;
  list_ = picked.content;
  pc->addStretch(1);
  col->addWidget(readableScroll(page, 860), 1);
  bar_ = new QWidget(this);
  save_ = barButton(bar_, u"Save non-subject results"_s, u"saveNonSubject"_s);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  col->addWidget(bar_);
  redrawPickers();
  redraw();
}

void NonSubjectResultScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // Qt sends a show event each time the widget is shown again; the flag keeps boot() to the first
  // one.
  if (started_) return;
  started_ = true;
  boot();
}

bool NonSubjectResultScreen::ready() const {
  // After a failed load loadedFor_ stays unset, so the sheet is not ready and cannot be saved.
  return sectionId_ && term_ && !panel_->busy() && loadedFor_ == choiceKey();
}

QString NonSubjectResultScreen::choiceKey() const {
  // An incomplete choice has an empty key, which ready() never gets to compare because it tests
  // both parts first.
  return sectionId_ && term_ ? cardGroupKey(*sectionId_, *term_) : QString();
}

QCoro::Task<void> NonSubjectResultScreen::boot() {
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  try {
    // All three reads are started before the first await, so they overlap instead of queueing.
    auto classesRead = api->erp.classes();
    auto sectionsRead = api->erp.sections();
    auto examsRead = api->erp.formalExams();
    const auto classes = co_await std::move(classesRead);
    const auto sections = co_await std::move(sectionsRead);
    const auto exams = co_await std::move(examsRead);
    if (!self) co_return;
    // The lists are replaced only once all three replies are in, so one failed read leaves every
    // picker as it was.
    terms_ = coScholasticTerms(exams);
    classes_ = Json(classes);
    sections_ = Json(sections);
    redrawPickers();
  } catch (const std::exception &) {
    // the pickers keep their first choices
  }
}

void NonSubjectResultScreen::pickClass(const QString &id) {
  classId_ = id;
  // The section goes with its class, but the term is kept, so picking a section next loads at
  // once.
  sectionId_.reset();
  students_.clear();
  grades_ = Json::object();
  loadedFor_.reset();
  redrawPickers();
  redraw();
  // a failure of a section no longer chosen leaves the panel: a read of nothing clears it
  if (panel_->error()) panel_->reload();
}

void NonSubjectResultScreen::pickSection(const QString &id) {
  if (id.isEmpty()) return; // an empty id would read every student of the school
  sectionId_ = id;
  redrawPickers();
  load();
}

void NonSubjectResultScreen::pickTerm(const QString &term) {
  term_ = term;
  redrawPickers();
  // Section and term can be picked in either order: load() returns early until both are set, and
  // the second pick starts the read.
  load();
}

QCoro::Task<void> NonSubjectResultScreen::load() {
  if (!sectionId_ || !term_) co_return;
  // what an earlier choice loaded never shows, nor is saved, under this one
  students_.clear();
  grades_ = Json::object();
  loadedFor_.reset();
  // Starting the read first lets redraw() blank the list while it runs; the await comes last.
  auto read = panel_->reload();
  redraw();
  co_await std::move(read);
}

QCoro::Task<Json> NonSubjectResultScreen::fetchGrades() {
  if (!sectionId_ || !term_) co_return Json{{"key", ""}};
  KavrelApi *api = &examsReadApi(this);
  // Copies are needed because the user may pick another section or term during the awaits below.
  const QString section = sectionId_.value_or(QString()), term = term_.value_or(QString());
  const QString key = choiceKey();
  QPointer self(this);
  auto studentsRead = api->erp.allStudents(section);
  auto documentRead = api->erp.setting(kDocument);
  std::vector<StudentRecord> students;
  try {
    students = co_await std::move(studentsRead);
  } catch (const std::exception &) {
    // a section or term no longer chosen says nothing of its failure
    if (self && self->choiceKey() != key) co_return Json{{"key", ss(key)}};
    throw;
  }
  std::optional<Json> stored;
  try {
    stored = co_await std::move(documentRead);
  } catch (const std::exception &) {
    // an unreadable document shows as no grades; the save reads it again before writing
  }
  // The stable sort keeps students of the same name in the order the reply had them.
  std::stable_sort(students.begin(), students.end(),
                   [](const StudentRecord &a, const StudentRecord &b) { return a.name() < b.name(); });
  // The panel carries only Json from fetch to present, so the student records wait in arrived_
  // beside it.
  if (self) self->arrived_ = std::move(students);
  co_return Json{{"key", ss(key)}, {"grades", coScholasticGroup(stored, section, term)}};
}

void NonSubjectResultScreen::presentGrades(const Json &data) {
  // The exchange empties arrived_ even when the reply is then refused, so a leftover list cannot
  // be paired with a later reply.
  std::optional<std::vector<StudentRecord>> students = std::exchange(arrived_, std::nullopt);
  // An outdated reply fails on its key and a stale failure on its missing "grades"; in both cases
  // the loaded state is left as it was.
  if (students && data.contains("grades") && textAt(data, "key") == choiceKey()) {
    students_ = std::move(*students);
    grades_ = data.at("grades");
    loadedFor_ = choiceKey();
  }
  redraw();
}

void NonSubjectResultScreen::setGrade(const QString &studentId, const QString &area, const QString &grade) {
  // A blank grade is ignored, so a grade can be replaced here but not removed. The change stays in
  // memory until save().
  if (!ready() || grade.isEmpty()) return;
  // Indexing adds a null entry for a student with no grades yet, and the next line turns it into
  // an object that can take areas.
  Json &student = grades_[ss(studentId)];
  if (!student.is_object()) student = Json::object();
  student[ss(area)] = ss(grade);
}

QCoro::Task<void> NonSubjectResultScreen::save() {
  if (!editable_ || saving_ || !ready()) co_return;
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  // Section, term and grades are copied before the first await, so a pick made during the save
  // cannot put one group's grades under another's key.
  const QString section = *sectionId_, term = *term_;
  const Json grades = grades_;
  saving_ = true;
  redraw();
  QPointer self(this);
  std::optional<Json> stored;
  // stored alone could not tell that the read failed, and that case must stop the write.
  bool readable = true;
  try {
    // The document is read again because other groups in it may have changed since this one was
    // loaded.
    auto read = api->erp.setting(kDocument);
    stored = co_await std::move(read);
  } catch (const std::exception &) {
    readable = false;
  }
  if (!self) co_return;
  if (!readable) {
    // writing a document built from nothing would wipe every other section's and term's grades
    showSnack(this, u"The saved grades could not be read, so nothing was saved. Check the connection and save again."_s);
  } else {
    try {
      ErpApi onceApi(once(this, api->client));
      auto write = onceApi.putSetting(kDocument, coScholasticDocument(stored, section, term, grades));
      co_await std::move(write);
      if (!self) co_return;
      showSnack(this, u"Non-subject results saved"_s);
    } catch (const std::exception &e) {
      if (!self) co_return;
      showSnack(this, serviceMessage(e));
    }
  }
  // Saved, refused and failed attempts all end here. No reload follows, as grades_ already holds
  // the choices made on screen.
  saving_ = false;
  redraw();
}

void NonSubjectResultScreen::redrawPickers() {
  clearBox(pickers_);
  QPointer self(this);
  addClassSectionPickers(pickers_, this, {classes_, sections_, classId_, sectionId_},
                         [this](QString id) { pickClass(id); }, [this](QString id) { pickSection(id); }, u"co"_s);
  auto *tp = new KvPicker({.label = u"Term"_s,
                           .value = term_,
                           .choices = termChoices(terms_),
                           .onChanged = afterPick(this, [this](QString t) { pickTerm(t); }),
                           .labelAbove = true});
  tp->setObjectName(u"coTerm"_s);
  pickers_->addWidget(tp);
}

void NonSubjectResultScreen::redraw() {
  clearBox(list_);
  const bool isReady = ready();
  // The bar needs students as well as a finished load, since an empty section has nothing to save.
  bar_->setVisible(editable_ && isReady && !students_.empty());
  save_->setText(saving_ ? u"Saving…"_s : u"Save non-subject results"_s);
  save_->setEnabled(!saving_);
  if (!isReady) {
    panel_->showContent(); // blank until a section and a term are chosen, and while they load
    return;
  }
  auto gradesOf = [this](const QString &id) -> const Json & {
    // The lambda returns a reference, so a student without grades needs an empty object that
    // outlives the call.
    static const Json none = Json::object();
    auto it = grades_.find(ss(id));
    return it != grades_.end() && it->is_object() ? *it : none;
  };
  auto hasAny = [](const Json &g) {
    for (const auto &v : g) if (!textOf(v).isEmpty()) return true;
    return false;
  };
  // The read-only view treats a section where nobody has a grade as empty, whereas the editable
  // one lists such students so they can be graded.
  if (!editable_) {
    bool any = false;
    for (const StudentRecord &s : students_) any = any || hasAny(gradesOf(s.id));
    if (!any) {
      panel_->showEmpty({.text = u"No non-subject results recorded for this section and term yet."_s, .icon = KvIcon::award});
      return;
    }
  } else if (students_.empty()) {
    panel_->showEmpty({.text = u"No students in this section."_s});
    return;
  }
  panel_->showContent();
  QPointer self(this);
  for (const StudentRecord &s : students_) {
    const Json &mine = gradesOf(s.id);
    if (!editable_ && !hasAny(mine)) continue;
    auto *inner = new QWidget;
    auto *grid = new QGridLayout(inner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->addWidget(examText(s.name(), inner, u"font-weight: 700;"_s), 0, 0, 1, 2);
    int row = 1;
    for (const QString &area : coScholasticAreas()) {
      grid->addWidget(examText(area, inner), row, 0);
      auto it = mine.find(ss(area));
      const QString stored = it != mine.end() ? textOf(*it) : QString();
      if (editable_) {
        auto *box = new QComboBox(inner);
        box->setObjectName(u"coGrade"_s);
        box->setAccessibleName(s.name() + u", "_s + area);
        box->addItems(coScholasticGrades());
        box->setPlaceholderText(u"—"_s);
        // A missing grade, or one not in the list, gives index -1: nothing is selected and the
        // placeholder dash shows.
        box->setCurrentIndex(int(coScholasticGrades().indexOf(stored)));
        box->setMinimumWidth(96);
        // s refers into students_, which a new choice clears, so the handler keeps its own copy of
        // the id.
        const QString id = s.id;
        // activated fires on the user's choice and not on setCurrentIndex(), so building the cards
        // writes nothing into grades_.
        connect(box, &QComboBox::activated, this, [self, box, id, area](int) {
          if (self) self->setGrade(id, area, box->currentText());
        });
        grid->addWidget(box, row, 1);
      } else {
        auto *shown = examText(stored.isEmpty() ? u"—"_s : stored, inner, u"font-weight: 600;"_s);
        shown->setObjectName(u"coGradeShown"_s);
        grid->addWidget(shown, row, 1);
      }
      ++row;
    }
    grid->setColumnStretch(0, 1);
    auto *card = new KvCard(inner);
    card->setObjectName(u"coStudentCard"_s);
    list_->addWidget(card);
  }
}

} // namespace kavrel::exams
