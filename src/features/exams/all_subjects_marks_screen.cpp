/*
 * Lets a teacher enter marks for all papers of one exam in a single grid of students. The class,
 * section and exam pickers narrow down to an exam, the panel reads its results through fetchGrid,
 * and presentGrid fills one text field per student and paper. Typing records the cell's key in
 * changed_; save checks those cells, writes them paper by paper and loads the grid again. Fields
 * live in fields_ and are reused, while the cards around them are thrown away on each redraw.
 * Picks and reads overlap, so late answers are matched against the current choice before use.
 */
#include "features/exams/all_subjects_marks_screen.h"

#include "core/academic/all_subjects_marks.h"
#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/loading_panel.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/exams/exam_pick_kit.h"
#include "features/exams/exams_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace kavrel::exams {

using namespace academic;

AllSubjectsMarksScreen::AllSubjectsMarksScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"allSubjectsMarksScreen"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto *refresh = new QPushButton(u"Refresh"_s);
  refresh->setObjectName(u"refreshGrid"_s);
  refresh->setProperty("kind", u"text"_s);
  refresh->setShortcut(QKeySequence::Refresh);
  // Refresh asks for a fresh read; the other callers of load leave the flag at its default.
  connect(refresh, &QPushButton::clicked, this, [this] { load(true); });
  col->addWidget(new KvAppBar({.title = u"Enter Marks"_s, .actions = {refresh}}, this));

  auto *page = new QWidget;
  auto *pc = new QVBoxLayout(page);
  pc->setContentsMargins(16, 12, 16, 16);
  pc->setSpacing(10);
  // Gives back the picker row, the loading panel and the layout for the cards, which the redraw
  // methods clear and fill.
  const PickedPanel picked = addPickedPanel(
      pc, [this] { return fetchGrid(); }, [this](LoadingPanel &, const Json &data) { presentGrid(data); }, u"gridPanel"_s,
      u"Loading the marks"_s);
  pickers_ = picked.pickers;
  panel_ = picked.panel;
  grid_ = picked.content;
  pc->addStretch(1);
  // A hidden parent that holds the fields whenever they aren't inside a card.
  fieldHome_ = new QWidget(this);
  fieldHome_->hide();
  col->addWidget(readableScroll(page, 960), 1);

  bar_ = new QWidget(this);
  save_ = barButton(bar_, {}, u"saveAllMarks"_s);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  col->addWidget(bar_);
  // Both redraws use the panel, the grid and the Save bar, so they wait until all of these exist.
  redrawPickers();
  redrawGrid();
}

QString AllSubjectsMarksScreen::key(const QString &studentId, const QString &paperId) {
  return gridKey(studentId, paperId);
}

bool AllSubjectsMarksScreen::loading() const { return panel_->busy(); }

// Loads the class lists on the first show; later shows leave the choices and typed marks alone.
void AllSubjectsMarksScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  boot();
}

QCoro::Task<void> AllSubjectsMarksScreen::boot() {
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  try {
    // Both reads are started before either is awaited, so they run side by side.
    auto classesRead = api->erp.classes();
    auto sectionsRead = api->erp.sections();
    const auto classes = co_await std::move(classesRead);
    const auto sections = co_await std::move(sectionsRead);
    // The screen may have been closed during the reads.
    if (!self) co_return;
    classes_ = Json(classes);
    sections_ = Json(sections);
    redrawPickers();
  } catch (const std::exception &) {
    // the pickers stay empty, and say so
  }
}

// Clears what depended on the old class: section, exam, exam list and rows.
void AllSubjectsMarksScreen::pickClass(const QString &id) {
  classId_ = id;
  sectionId_.reset();
  examId_.reset();
  rows_.clear();
  exams_ = Json::array();
  // An exam list still on its way for the old class would otherwise fill the picker under the new
  // one.
  examsLoad_.invalidate();
  redrawPickers();
  redrawGrid();
  // Has to follow the reset of examId_, as it acts only when no exam is chosen.
  clearFailure();
}

// Takes the id by value because the coroutine still uses it after the caller has returned.
QCoro::Task<void> AllSubjectsMarksScreen::pickSection(QString id) {
  if (id.isEmpty()) co_return; // an empty id would read every section's exams
  sectionId_ = id;
  examId_.reset();
  rows_.clear();
  redrawPickers();
  redrawGrid();
  clearFailure();
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  // Picking section A and then B quickly leaves two reads running; A's ticket is no longer
  // current, so its late answer is dropped.
  const auto ticket = examsLoad_.next();
  QPointer self(this);
  try {
    ErpApi::ExamFilter filter;
    filter.sectionId = id;
    auto read = api->erp.formalExams(filter);
    const auto exams = co_await std::move(read);
    if (!self || !examsLoad_.isCurrent(ticket)) co_return;
    exams_ = Json(exams);
    redrawPickers();
  } catch (const std::exception &) {
    // the exam picker keeps what it showed
  }
}

QCoro::Task<void> AllSubjectsMarksScreen::pickExam(QString id) {
  examId_ = id;
  redrawPickers();
  co_await load();
}

// Reloads the panel for the chosen exam and finishes when that read does; with no exam it does
// nothing.
QCoro::Task<void> AllSubjectsMarksScreen::load(bool fresh) {
  if (!examId_) co_return;
  // Handed to fetchGrid through the member because reload takes no argument, so it must be set
  // first.
  fresh_ = fresh;
  auto read = panel_->reload();
  // Runs after reload has begun, when the panel is busy, so the message for an exam without papers
  // doesn't flash up during the read.
  redrawGrid();
  co_await std::move(read);
}

// a failure of a grid no longer asked for leaves the panel: a read of nothing clears it
void AllSubjectsMarksScreen::clearFailure() {
  if (panel_->error() && !examId_) panel_->reload();
}

// Returns the exam's id with either the service's reply or, if an older grid can stay up, a "kept"
// sentence. presentGrid reads these shapes.
QCoro::Task<Json> AllSubjectsMarksScreen::fetchGrid() {
  // The exchange uses up the flag even when no exam is chosen, so one press of Refresh can't make
  // a later load fresh.
  const bool fresh = std::exchange(fresh_, false) || panel_->freshRead();
  if (!examId_) co_return Json{{"exam", ""}};
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw std::runtime_error("Not signed in.");
  // Copied because the choice may change during the wait, and the answer must carry the exam it
  // was asked for.
  const QString examId = *examId_;
  const bool shown = !rows_.empty();
  QPointer self(this);
  try {
    ApiClient &client = fresh ? scope->session->client.fresh() : scope->session->client;
    // Encoding keeps the id within one path segment: "a/b" becomes "a%2Fb".
    auto read = client.get(u"/api/erp/exams/"_s + QString::fromUtf8(QUrl::toPercentEncoding(examId)) + u"/results"_s);
    Json reply = co_await std::move(read);
    co_return Json{{"exam", ss(examId)}, {"reply", std::move(reply)}};
  } catch (const std::exception &e) {
    // a grid on screen stays, with the failure told in a snack bar
    if (shown || (self && self->examId_ != examId))
      co_return Json{{"exam", ss(examId)}, {"kept", ss(u"Could not load: "_s + failureText(e))}};
    // With no grid on screen and the same exam chosen, the panel itself shows the failure.
    throw;
  }
}

void AllSubjectsMarksScreen::presentGrid(const Json &data) {
  if (textAt(data, "exam") != examId_.value_or(QString())) {
    redrawGrid(); // a grid of an exam no longer chosen
    return;
  }
  if (data.contains("kept")) {
    showSnack(this, textAt(data, "kept"));
    redrawGrid();
    return;
  }
  if (!data.contains("reply")) {
    redrawGrid();
    return;
  }
  std::vector<Json> rows = gridRows(data.at("reply"));
  // The stored marks are about to overwrite the fields, so no cell counts as changed any more.
  changed_.clear();
  for (const Json &row : rows) {
    const QString student = textAt(row, "student_id");
    for (const Json &c : gridCells(row)) {
      const QString k = key(student, textAt(c, "paper_id"));
      // One field per key for the life of the screen: a reload changes its text and doesn't
      // connect it twice.
      QLineEdit *field = fields_.value(k);
      if (!field) {
        field = new QLineEdit(fieldHome_);
        field->setObjectName(u"markCell"_s);
        field->setFixedWidth(140);
        // textEdited fires for typing and not for setText, so filling the grid below marks nothing
        // as changed.
        connect(field, &QLineEdit::textEdited, this, [this, k] { touched(k); });
        fields_.insert(k, field);
      }
      field->setText(gridStoredText(c)); // not a change: only typing counts
      field->setAccessibleName(gridTitle(row) + u", "_s + gridCellLabel(c));
    }
  }
  rows_ = std::move(rows);
  redrawGrid();
}

// A key is listed once however many keystrokes it gets. Typing a mark back to its old value still
// counts as a change.
void AllSubjectsMarksScreen::touched(const QString &k) {
  if (!changed_.contains(k)) changed_.append(k);
  redrawBar();
}

// Checks the changed cells, writes one paper at a time and then reads the grid again. Nothing is
// sent unless all edits pass the check.
QCoro::Task<void> AllSubjectsMarksScreen::save() {
  if (saving_ || changed_.isEmpty()) co_return;
  // the names and maxima of the cells on screen, for the checks' sentences
  QHash<QString, GridEdit> known;
  for (const Json &row : rows_) {
    const QString student = textAt(row, "student_id");
    for (const Json &c : gridCells(row)) {
      const QString k = key(student, textAt(c, "paper_id"));
      known.insert(k, GridEdit{k, {}, textAt(row, "student_name"), textAt(c, "subject"), gridCellMax(c)});
    }
  }
  std::vector<GridEdit> edits;
  for (const QString &k : changed_) {
    // A changed key with no cell in rows_ still makes an edit, just without name, subject or
    // maximum.
    GridEdit e = known.value(k, GridEdit{k, {}, {}, {}, std::nullopt});
    e.key = k;
    if (QLineEdit *f = fields_.value(k)) e.text = f->text();
    edits.push_back(std::move(e));
  }
  if (auto problem = gridEditsProblem(edits)) {
    showSnack(this, *problem);
    co_return;
  }
  const std::vector<PaperSaveBody> papers = gridSaveBodies(edits);
  if (papers.empty()) co_return;
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  // Blocks a second save and, through redrawBar, disables the button until the writes and the
  // reload are over.
  saving_ = true;
  redrawBar();
  QPointer self(this);
  try {
    for (const PaperSaveBody &p : papers) {
      auto write = once(this, api->client).put(u"/api/erp/exams/papers/"_s + QString::fromUtf8(QUrl::toPercentEncoding(p.paperId)) +
                                         u"/marks"_s,
                                     p.body);
      // Each write is awaited before the next begins. If the second of three fails, the first is
      // already stored and the third isn't sent.
      co_await std::move(write);
      if (!self) co_return;
    }
    showSnack(this, u"Saved marks for "_s + QString::number(papers.size()) + u" paper(s)"_s);
    // saving_ is still set here, so Save stays disabled until the reload has ended.
    co_await load();
  } catch (const std::exception &e) {
    if (!self) co_return;
    // every change stays, so the next Save sends them all again
    showSnack(this, serviceMessage(e));
  }
  if (!self) co_return;
  saving_ = false;
  redrawBar();
}

// Rebuilds all three pickers from the members, so a change to a choice or a list must be stored
// before this is called.
void AllSubjectsMarksScreen::redrawPickers() {
  clearBox(pickers_);
  QPointer self(this);
  addClassSectionPickers(pickers_, this, {classes_, sections_, classId_, sectionId_},
                         [this](QString id) { pickClass(id); }, [this](QString id) { pickSection(id); }, u"grid"_s);
  std::vector<Choice> exams;
  for (const Json &e : exams_) exams.push_back({textAt(e, "id"), textAt(e, "name")});
  // pickExam rebuilds this very picker, so its handler goes through afterPick instead of being
  // called directly.
  auto *ep = new KvPicker({.label = u"Exam"_s,
                           .value = examId_,
                           .choices = exams,
                           .onChanged = afterPick(this, [this](QString id) { pickExam(id); }),
                           .labelAbove = true});
  ep->setObjectName(u"gridExam"_s);
  pickers_->addWidget(ep);
}

// Rebuilds the cards from rows_ and moves the existing fields into them, so typed text survives a
// redraw.
void AllSubjectsMarksScreen::redrawGrid() {
  // the fields outlive the cards: they go home before the cards are thrown away
  for (QLineEdit *f : std::as_const(fields_)) f->setParent(fieldHome_);
  clearBox(grid_);
  // The empty message needs a chosen exam and a finished read; before that, having no rows just
  // means nothing has been loaded.
  if (examId_ && !panel_->busy() && rows_.empty())
    panel_->showEmpty({.text = u"No papers or students on this exam yet."_s});
  else
    panel_->showContent();
  if (!rows_.empty())
    grid_->addWidget(examText(u"Type AB for absent; leave blank for not marked."_s, nullptr, u"color: #6B7690;"_s));
  for (const Json &row : rows_) {
    auto *inner = new QWidget;
    auto *ic = new QVBoxLayout(inner);
    ic->setContentsMargins(0, 0, 0, 0);
    ic->setSpacing(8);
    ic->addWidget(examText(gridTitle(row), inner, u"font-weight: 700;"_s));
    auto *cells = new QWidget(inner);
    auto *flow = new FlowLayout(cells, 10);
    const QString student = textAt(row, "student_id");
    for (const Json &c : gridCells(row)) {
      QLineEdit *field = fields_.value(key(student, textAt(c, "paper_id")));
      if (!field) continue;
      auto *box = examField(gridCellLabel(c), field, cells);
      // The same width as the field, so the label wraps above it and the cells line up.
      box->setFixedWidth(140);
      // Qt hides a widget when its parent changes, so each field has to be shown again after the
      // move.
      field->show();
      flow->addWidget(box);
    }
    ic->addWidget(cells);
    auto *card = new KvCard(inner);
    card->setObjectName(u"gridStudentCard"_s);
    grid_->addWidget(card);
  }
  redrawBar();
}

// Follows rows_, changed_ and saving_, so it is called after a change to any of them. The number
// counts cells: three marks on one paper read "Save 3 change(s)", though the message after saving
// counts papers.
void AllSubjectsMarksScreen::redrawBar() {
  bar_->setVisible(!rows_.empty());
  save_->setText(saving_ ? u"Saving…"_s : u"Save "_s + QString::number(changed_.size()) + u" change(s)"_s);
  save_->setEnabled(!saving_ && !changed_.isEmpty());
}

} // namespace kavrel::exams
