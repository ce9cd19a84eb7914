/*
 * Leads from a section and an exam to one paper's marks, lets them be typed, and sends the sheet
 * back whole. Each choice empties what hangs below it before the next read starts, and a reply is
 * matched against the current choice before it is used. paperId_ is the paper chosen, while
 * sheetPaperId_ is the paper whose rows are in the model; saving goes by the second. redraw()
 * derives the panel, the count bar and the Save button from this state, so it has to run after any
 * of it changes.
 */
#include "features/exams/mark_entry_screen.h"

#include "core/academic/json_read.h"
#include "core/academic/mark_sheet.h"
#include "core/api/kavrel_api.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/loading_panel.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/exams/exams_kit.h"
#include "features/exams/mark_sheet_model.h"
#include "features/exams/section_exam_picker.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kavrel::exams {

namespace {

// Enter commits the mark and moves down the same column, the way marks are typed off a
// paper list.
class MarkTable : public QTableView {
public:
  using QTableView::QTableView;

protected:
  void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override {
    // The base class closes the finished editor first; only then can edit() below open another
    // one.
    QTableView::closeEditor(editor, hint);
    // Qt's stock delegate closes with SubmitModelCache on Enter and with other hints on Tab,
    // Escape or loss of focus, so only Enter moves down.
    if (hint != QAbstractItemDelegate::SubmitModelCache) return;
    const QModelIndex at = currentIndex();
    const QModelIndex below = model()->index(at.row() + 1, at.column());
    // Below the last row the model gives an invalid index, and the selection stays where it is.
    if (!below.isValid()) return;
    setCurrentIndex(below);
    // An absent student's mark lacks ItemIsEditable, so with row 3 absent, Enter on row 2 opens no
    // editor.
    if (below.flags() & Qt::ItemIsEditable) edit(below);
  }
};

QLabel *greyLine(const QString &text, QWidget *parent) {
  auto *l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setStyleSheet(u"color: #6B7690; font-size: 12.5pt;"_s);
  return l;
}

// The subject's name is preferred; a paper without one is labelled by its "subject" value instead.
QString paperLabel(const Json &paper) {
  const QString name = academic::textAt(paper, "subject_name");
  return name.isEmpty() ? academic::textAt(paper, "subject") : name;
}

} // namespace

MarkEntryScreen::MarkEntryScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"markEntryScreen"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(new KvAppBar({.title = u"Add Exam Result"_s}, this));

  auto *page = new QWidget(this);
  auto *pc = new QVBoxLayout(page);
  pc->setContentsMargins(16, 12, 16, 8);
  pc->setSpacing(10);
  pc->addWidget(greyLine(u"Enter marks one paper at a time. Grades come from the grading scheme — you don't type them."_s, page));

  auto *choose = new QWidget;
  auto *cc = new QVBoxLayout(choose);
  cc->setContentsMargins(0, 0, 0, 0);
  cc->setSpacing(10);
  // The picker's callbacks hold a QPointer, which turns null when the screen is destroyed, so a
  // late call does nothing.
  QPointer self(this);
  picker_ = new SectionExamPicker({.onSection =
                                       [self](std::optional<QString>, QString) {
                                         if (self) self->clearBelowSection();
                                       },
                                   .onExam =
                                       [self](std::optional<academic::ExamChoice> c) {
                                         if (self) self->chooseExam(std::move(c));
                                       },
                                   .withExams = true},
                                  choose);
  cc->addWidget(picker_);
  paperBox_ = new QWidget(choose);
  auto *pb = new QVBoxLayout(paperBox_);
  pb->setContentsMargins(0, 0, 0, 0);
  cc->addWidget(paperBox_);
  pc->addWidget(new KvCard(choose));

  panel_ = new LoadingPanel([this] { return fetchSheet(); }, [this](LoadingPanel &, const Json &data) { presentSheet(data); },
                            page);
  panel_->setObjectName(u"markSheetPanel"_s);
  panel_->setLoadingText(u"Loading the mark sheet"_s);
  // the failure's own words take the rows' place; Retry reads the chosen paper again
  panel_->setFailureText([](const QString &message) { return message; });
  model_ = new MarkSheetModel(this);
  table_ = new MarkTable;
  table_->setObjectName(u"markTable"_s);
  table_->setAccessibleName(u"Marks of the paper"_s);
  table_->setModel(model_);
  table_->setEditTriggers(QAbstractItemView::AllEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectItems);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->hide();
  // Resize modes and widths are set per section, and the header has sections only once setModel()
  // has run. The empty model already reports all its columns, so this works before any sheet is
  // loaded.
  table_->horizontalHeader()->setSectionResizeMode(MarkSheetModel::Student, QHeaderView::Stretch);
  table_->horizontalHeader()->setSectionResizeMode(MarkSheetModel::Remarks, QHeaderView::Stretch);
  table_->setColumnWidth(MarkSheetModel::Roll, 56);
  table_->setColumnWidth(MarkSheetModel::Marks, 90);
  table_->setColumnWidth(MarkSheetModel::Absent, 90);
  table_->setColumnWidth(MarkSheetModel::Grade, 64);
  panel_->setContent(table_);
  pc->addWidget(panel_, 1);
  col->addWidget(page, 1);

  bar_ = new QWidget(this);
  bar_->setObjectName(u"markBar"_s);
  count_ = new QLabel(bar_);
  count_->setObjectName(u"markCount"_s);
  count_->setTextFormat(Qt::PlainText);
  save_ = barButton(bar_, u"Save marks"_s, u"saveMarks"_s, count_);
  col->addWidget(bar_);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  // Each edit of the sheet emits countChanged, which is how the "marked" count follows the typing.
  connect(model_, &MarkSheetModel::countChanged, this, [this] { redraw(); });
  // These come last because they use the paper box, panel, model, bar, label and button created
  // above.
  redrawPapers();
  redraw();
}

void MarkEntryScreen::clearBelowSection() {
  examId_.reset();
  // A papers read still under way loses its ticket here, so its reply cannot refill the list just
  // emptied.
  papersLoad_.invalidate();
  papers_.clear();
  paperId_.reset();
  sheetPaperId_.reset();
  model_->clear();
  redrawPapers();
  redraw();
  // a failure of a paper no longer chosen leaves the panel: a read of nothing clears it
  if (panel_->error()) panel_->reload();
}

// Without a choice this only clears; with one, the old paper and sheet are gone before the new
// exam's papers are asked for.
void MarkEntryScreen::chooseExam(std::optional<academic::ExamChoice> choice) {
  clearBelowSection();
  if (!choice) return;
  examId_ = choice->id;
  loadPapers(choice->id);
}

// The id is taken by value because it is compared again after the await, when the caller's string
// may no longer exist.
QCoro::Task<void> MarkEntryScreen::loadPapers(QString examId) {
  const auto ticket = papersLoad_.next();
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  std::vector<Json> papers;
  try {
    papers = co_await api->erp.examPapers(examId);
  } catch (const std::exception &) {
    papers.clear(); // the paper picker shows its empty hint
  }
  // self is tested first, since the other two tests read members. The ticket catches what the id
  // cannot: choosing exam A, then B, then A again leaves two replies that both match A, and only
  // the later one is current.
  if (!self || !papersLoad_.isCurrent(ticket) || examId_ != examId) co_return;
  papers_ = std::move(papers);
  redrawPapers();
}

QCoro::Task<void> MarkEntryScreen::choosePaper(QString paperId) {
  paperId_ = paperId;
  // the previous paper's rows leave at once, so nothing of it stays editable while this loads
  sheetPaperId_.reset();
  model_->clear();
  co_await loadSheet();
}

QCoro::Task<void> MarkEntryScreen::loadSheet() {
  if (!paperId_) co_return;
  // The task is held instead of awaited at once, so that redraw() runs while the read is under
  // way.
  auto load = panel_->reload();
  redraw(); // busy now: the bar over the emptied sheet
  co_await std::move(load);
}

QCoro::Task<Json> MarkEntryScreen::fetchSheet() {
  // A reply without "sheet" makes presentSheet() file nothing, which is how a reload with no paper
  // chosen ends quietly.
  if (!paperId_) co_return Json{{"paper", ""}};
  // The id is copied before the await and travels with the reply, because paperId_ may name
  // another paper by the time the sheet arrives.
  const QString paperId = *paperId_;
  KavrelApi *api = &examsReadApi(this);
  QPointer self(this);
  try {
    auto read = api->erp.paperMarks(paperId);
    Json sheet = co_await std::move(read);
    co_return Json{{"paper", paperId.toStdString()}, {"sheet", std::move(sheet)}};
  } catch (const std::exception &) {
    // a paper no longer chosen says nothing of its failure
    if (self && self->paperId_ != paperId) co_return Json{{"paper", paperId.toStdString()}};
    // Rethrowing hands the failure of the paper still chosen to the panel, which shows its
    // message.
    throw;
  }
}

void MarkEntryScreen::presentSheet(const Json &data) {
  // a sheet of a paper no longer chosen is never filed under the later choice
  const QString paperId = academic::textAt(data, "paper");
  // If paper 7 arrives after paper 9 was chosen, the ids differ and the rows are left alone. With
  // no paper chosen, the empty optional equals no id, not even an empty one.
  if (data.contains("sheet") && paperId_ == paperId) {
    model_->load(data.at("sheet"));
    sheetPaperId_ = paperId;
  }
  // On a first load, load() has already redrawn through countChanged, but before sheetPaperId_ was
  // set; this call sees both.
  redraw();
}

QString MarkEntryScreen::paperName(const QString &paperId) const {
  for (const Json &p : papers_)
    if (academic::textAt(p, "id") == paperId) return paperLabel(p);
  return {};
}

QCoro::Task<void> MarkEntryScreen::save() {
  // Requires a loaded sheet, and refuses a second save while one is running.
  if (!paperId_ || !sheetPaperId_ || saving_) co_return;
  const QString paperId = *sheetPaperId_;
  // A problem found in the lines is shown to the user and nothing is sent.
  if (auto problem = academic::marksProblem(model_->lines(), model_->maximum(), paperName(paperId))) {
    showSnack(this, *problem);
    co_return;
  }
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  const Json body = academic::marksBody(model_->lines());
  saving_ = true;
  redraw();
  QPointer self(this);
  try {
    ErpApi onceApi(once(this, api->client));
    auto write = onceApi.savePaperMarks(paperId, body["marks"]);
    co_await std::move(write);
    if (!self) co_return;
    showSnack(this, u"Marks saved"_s);
    // The model never works out a grade itself, so the sheet is read again to show the grades for
    // the new marks. saving_ stays true until that read ends. If the user has moved on to another
    // paper, its sheet is not disturbed.
    if (paperId_ == paperId) co_await loadSheet();
  } catch (const std::exception &e) {
    if (!self) co_return;
    // nothing typed is cleared: the user can press Save again
    showSnack(this, u"Could not save: "_s + failureText(e));
  }
  if (!self) co_return;
  // Reached after success and failure alike, so the button comes back either way.
  saving_ = false;
  redraw();
}

void MarkEntryScreen::redrawPapers() {
  auto *box = paperBox_->layout();
  // takeAt() gives up only the layout item; the old picker is a separate child widget and would
  // stay visible if it were not deleted too.
  while (QLayoutItem *item = box->takeAt(0)) {
    if (QWidget *w = item->widget()) w->deleteLater();
    delete item;
  }
  std::vector<Choice> choices;
  for (const Json &p : papers_) choices.push_back({academic::textAt(p, "id"), paperLabel(p)});
  QPointer self(this);
  KvPickerArgs args{.label = u"Paper"_s,
                    .value = paperId_,
                    .choices = choices,
                    .onChanged =
                        [self](QString id) {
                          if (self) self->choosePaper(id);
                        },
                    .labelAbove = true};
  if (!examId_) args.emptyHint = u"Pick an exam first"_s;
  auto *paper = new KvPicker(args, paperBox_);
  paper->setObjectName(u"pickPaper"_s);
  box->addWidget(paper);
}

void MarkEntryScreen::redraw() {
  // Busy is tested first because sheetPaperId_ is still unset while a newly chosen paper loads,
  // and the next branch would then ask the user to pick a paper.
  if (panel_->busy()) {
    panel_->showContent(); // the emptied sheet under the busy bar
  } else if (!sheetPaperId_) {
    panel_->showEmpty({.text = u"Pick a class & section, an exam and a paper to enter marks."_s, .icon = std::nullopt});
  } else if (model_->rowCount() == 0) {
    panel_->showEmpty({.text = u"Nobody is on the roster for that paper."_s, .icon = std::nullopt});
  } else {
    panel_->showContent();
  }
  // the bar stays through a failed reload after a save, so the fields can be sent again
  bar_->setVisible(sheetPaperId_.has_value());
  count_->setText(QString::number(model_->marked()) + u" of "_s + QString::number(model_->rowCount()) +
                  u" marked  ·  out of "_s + academic::numberText(model_->maximum()));
  save_->setText(saving_ ? u"Saving…"_s : u"Save marks"_s);
  // Only a running save disables the button; without a loaded sheet the whole bar is hidden.
  save_->setEnabled(!saving_);
}

} // namespace kavrel::exams
