/*
 * Leads a teacher from an exam to one of its papers and on to a grid of marks that can be saved.
 * The first show loads the exams, pickExam() the papers, and loadSheet() starts the base class's
 * reload, whose reply reaches the model through fetch() and present(). Each edit makes the model
 * signal redraw(), which decides from the shared state what is visible and whether Save is on.
 * Since the choice can change while a read is out, replies are matched against the current exam or
 * paper before they are used. save() sends the changed rows and then reads the sheet again.
 */
#include "features/teacher/teacher_marks_screen.h"

#include "core/academic/json_read.h"
#include "core/academic/mark_sheet.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/count_text.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/teacher_data.h"
#include "features/teacher/teacher_mark_model.h"
#include "features/teacher/teacher_parity.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kavrel::teacher {

using academic::textAt;

namespace {

// Plain text format, so a name containing markup characters is shown as written and not rendered.
QLabel *plainLine(const QString &text, const QString &style, QWidget *parent) {
  auto *l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setStyleSheet(style);
  return l;
}

} // namespace

TeacherMarksScreen::TeacherMarksScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"teacherMarksScreen"_s);
  setRetry({}, RetryShape::none); // choosing the paper again reads it again
  setRefreshable(false);
  setHeader(new KvAppBar({.title = u"Marks Entry"_s}, this));

  // the pickers stay above the sheet, so a sheet that failed can be left for another paper
  auto *page = new QWidget(this);
  auto *pc = new QVBoxLayout(page);
  pc->setContentsMargins(16, 12, 16, 0);
  pc->setSpacing(10);
  pc->addWidget(plainLine(u"Enter exam marks for the subjects you teach. Grades follow the school's grading scheme."_s,
                          u"color: #6B7690; font-size: 12.5pt;"_s, page));
  noStaffNote_ = new Note(u"Your login isn't linked to a staff record yet. Ask the school office to link it."_s,
                          KvIcon::warning, page);
  noStaffNote_->setObjectName(u"noStaffNote"_s);
  noStaffNote_->hide();
  pc->addWidget(noStaffNote_);

  auto *choose = new QWidget;
  pickers_ = new QVBoxLayout(choose);
  pickers_->setContentsMargins(0, 0, 0, 0);
  pickers_->setSpacing(10);
  card_ = new KvCard(choose, {}, {14, 14, 14, 14}, page);
  pc->addWidget(card_);
  setToolbar(page);

  auto *content = new QWidget;
  auto *cc = new QVBoxLayout(content);
  cc->setContentsMargins(0, 0, 0, 0);
  cc->setSpacing(0);
  sheetPage_ = new QWidget(content);
  auto *sp = new QVBoxLayout(sheetPage_);
  sp->setContentsMargins(16, 10, 16, 8);
  sp->setSpacing(8);
  heading_ = plainLine({}, u"color: #1B2440; font-size: 13.5pt; font-weight: 600;"_s, sheetPage_);
  heading_->setObjectName(u"markSheetHeading"_s);
  sp->addWidget(heading_);
  banner_ = plainLine({}, u"background: #FFF4D6; color: #7A5200; border: 1px solid #F2C94C; border-radius: 8px; "
                          "padding: 8px 10px; font-size: 12.5pt;"_s,
                      sheetPage_);
  banner_->setObjectName(u"lockBanner"_s);
  banner_->setAccessibleName(u"Marks locked"_s);
  sp->addWidget(banner_);
  model_ = new TeacherMarkModel(this);
  table_ = new QTableView;
  table_->setObjectName(u"teacherMarkTable"_s);
  table_->setAccessibleName(u"Marks of the paper"_s);
  table_->setModel(model_);
  table_->setItemDelegate(new TeacherMarkDelegate(table_));
  // A cell opens for typing as soon as it becomes current, without a double click.
  table_->setEditTriggers(QAbstractItemView::AllEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectItems);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->hide();
  table_->setWordWrap(false);
  auto *h = table_->horizontalHeader();
  // The resize modes are set after setModel(), because the header has no sections to set them on
  // before that.
  h->setSectionResizeMode(TeacherMarkModel::Student, QHeaderView::Stretch);
  h->setSectionResizeMode(TeacherMarkModel::Remarks, QHeaderView::Stretch);
  h->setMinimumSectionSize(60);
  // the narrow columns take what their header and cells need, so "Marks /25" is never cut
  for (int c : {TeacherMarkModel::Roll, TeacherMarkModel::Marks, TeacherMarkModel::Absent, TeacherMarkModel::Grade})
    h->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  sp->addWidget(table_, 1);
  cc->addWidget(sheetPage_, 1);

  bar_ = new QWidget(content);
  bar_->setObjectName(u"teacherMarkBar"_s);
  auto *bl = new QHBoxLayout(bar_);
  bl->setContentsMargins(16, 8, 16, 12);
  message_ = new QLabel(bar_);
  message_->setObjectName(u"teacherMarkMessage"_s);
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  bl->addWidget(message_, 1);
  save_ = new QPushButton(u"Save"_s, bar_);
  save_->setObjectName(u"saveTeacherMarks"_s);
  save_->setProperty("kind", u"filled"_s);
  bl->addWidget(save_);
  cc->addWidget(bar_);
  setContent(content);

  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  connect(model_, &TeacherMarkModel::edited, this, [this] { redraw(); });
  // a sheet that failed is gone: nothing typed on the one before can be saved to this paper
  connect(this, &LoadingScreen::failed, this, [this] {
    // The model still holds the former rows at this point. It is the empty sheet_ that hides them
    // in redraw() and makes save() return at once.
    sheet_.reset();
    redraw();
  });
  redrawPickers();
  redraw();
}

// the session is found through the window, so loading waits until the screen is shown
void TeacherMarksScreen::showEvent(QShowEvent *e) {
  LoadingScreen::showEvent(e);
  if (examsAsked_) return;
  // Set before the load starts, so hiding and showing the screen again does not load the exams a
  // second time.
  examsAsked_ = true;
  loadExams();
}

std::optional<Json> TeacherMarksScreen::selectedExam() const {
  if (!examId_) return std::nullopt;
  for (const Json &e : exams_)
    if (textAt(e, "id") == *examId_) return e;
  return std::nullopt;
}

std::optional<Json> TeacherMarksScreen::selectedPaper() const {
  if (!paperId_) return std::nullopt;
  for (const Json &p : papers_)
    if (textAt(p, "id") == *paperId_) return p;
  return std::nullopt;
}

bool TeacherMarksScreen::locked() const { return marksLocked(selectedExam()); }

// The paper's own figure comes first, then the one in the loaded sheet. 0 means neither is known,
// and the marks field then shows no range hint.
double TeacherMarksScreen::maximum() const {
  if (auto paper = selectedPaper())
    if (auto n = academic::typedNumber(textAt(*paper, "max_marks"))) return n->get<double>();
  if (sheet_)
    if (auto m = academic::markSheetMax(*sheet_)) return *m;
  return 0;
}

std::vector<Json> TeacherMarksScreen::changedRows() const { return changedMarkRows(model_->rows(), model_->entries()); }

QString TeacherMarksScreen::examLabel(const Json &exam) const {
  const QString name = textAt(exam, "name"), forWhom = examForLabel(exam, taught_);
  return forWhom.isEmpty() ? name : name + u" · "_s + forWhom;
}

// Empty parts are left out so no stray separator appears: "10 A", "Mid-term" and "Physics" give
// "10 A · Mid-term · Physics", and without a subject just "10 A · Mid-term".
QString TeacherMarksScreen::sheetHeading() const {
  const auto exam = selectedExam();
  const auto paper = selectedPaper();
  QStringList parts;
  if (exam) {
    if (const QString forWhom = examForLabel(*exam, taught_); !forWhom.isEmpty()) parts << forWhom;
    if (const QString name = textAt(*exam, "name"); !name.isEmpty()) parts << name;
  }
  if (paper)
    if (const QString subject = textAt(*paper, "subject_name"); !subject.isEmpty()) parts << subject;
  return parts.join(u" · "_s);
}

// isHidden() looks at the banner's own state; isVisible() would also be false whenever the window
// is not on screen.
QString TeacherMarksScreen::bannerText() const { return banner_->isHidden() ? QString() : banner_->text(); }

// Finds the sections this teacher takes and then gathers the exams of those sections and their
// classes. Each early return switches the loading flag off and redraws the pickers, or they would
// stay on "Loading exams…".
QCoro::Task<void> TeacherMarksScreen::loadExams() {
  examsLoading_ = true;
  Session *session = sessionOf(this);
  if (!session) {
    examsLoading_ = false;
    redrawPickers();
    co_return;
  }
  QPointer self(this);
  std::optional<TeacherSections> sections;
  try {
    auto read = loadTeacherSections(session->api.erp);
    sections = co_await std::move(read);
  } catch (const std::exception &) {
    sections.reset(); // no exams and no message beyond the picker's hint
  }
  if (!self) co_return;
  if (!sections || !sections->staff) {
    // Two cases meet here. If the read failed, the flag stays false and the pickers remain; if it
    // succeeded without a staff record, the note takes the place of the pickers.
    noStaff_ = sections.has_value();
    examsLoading_ = false;
    redrawPickers();
    redraw();
    co_return;
  }
  taught_ = *sections;
  QStringList sectionIds, classIds;
  for (const Json &s : sections->sections) {
    const QString id = textAt(s, "id");
    if (!sections->taughtIds.contains(id)) continue;
    sectionIds << id;
    const QString cls = textAt(s, "class_id");
    // Several sections can share a class, and its exams are asked for once: sections A and B of
    // one class lead to two section reads and one class read.
    if (!classIds.contains(cls)) classIds << cls;
  }
  std::vector<QCoro::Task<std::optional<std::vector<Json>>>> calls;
  // Turns a failed read into an empty optional, so one failure costs only its own list and the
  // other exams still appear. It captures nothing, because the lambda object need not outlive the
  // coroutine.
  auto guarded = [](ErpApi &erp, ErpApi::ExamFilter f) -> QCoro::Task<std::optional<std::vector<Json>>> {
    try {
      auto read = erp.formalExams(f);
      std::vector<Json> list = co_await std::move(read);
      co_return list;
    } catch (const std::exception &) {
      co_return std::nullopt;
    }
  };
  ErpApi &erp = session->api.erp;
  // Every call is started before the first one is awaited, so the reads run side by side.
  for (const QString &id : sectionIds) calls.push_back(guarded(erp, ErpApi::ExamFilter{.sectionId = id}));
  for (const QString &id : classIds) calls.push_back(guarded(erp, ErpApi::ExamFilter{.classId = id}));
  std::vector<std::vector<Json>> lists;
  for (auto &call : calls) {
    auto got = co_await std::move(call);
    if (got) lists.push_back(std::move(*got));
  }
  // One test after the loop is enough, since the loop touches nothing but locals.
  if (!self) co_return;
  exams_ = marksExams(lists);
  examsLoading_ = false;
  redrawPickers();
  redraw();
}

// Clears everything that hangs on the former exam before asking for more. The paper must be gone
// before reload(), because fetch() looks at it and returns an empty value when there is none.
void TeacherMarksScreen::pickExam(std::optional<QString> examId) {
  examId_ = std::move(examId);
  papers_.clear();
  paperId_.reset();
  sheet_.reset();
  papersLoading_ = examId_.has_value();
  reload(); // voids a sheet still on its way
  redrawPickers();
  redraw();
  if (examId_) loadPapers(*examId_);
}

QCoro::Task<void> TeacherMarksScreen::loadPapers(QString examId) {
  // Each call takes a new ticket, which makes a reply to an earlier call recognisable as out of
  // date.
  const auto ticket = papersLoad_.next();
  Session *session = sessionOf(this);
  QPointer self(this);
  std::vector<Json> papers;
  try {
    // Thrown only to reach the handler below, so a missing session ends like a failed read, with
    // no papers.
    if (!session) throw std::runtime_error("not signed in");
    auto read = session->api.erp.examPapers(examId);
    papers = co_await std::move(read);
  } catch (const std::exception &) {
    papers.clear(); // the picker reads "This exam has no papers yet"
  }
  // The ticket catches a newer load. The comparison of ids catches the exam being cleared, which
  // starts no new load and so leaves the ticket current. A dropped reply leaves the loading flag
  // to whatever replaced it.
  if (!self || !papersLoad_.isCurrent(ticket) || examId_ != examId) co_return;
  const auto exam = selectedExam();
  // Narrows the list to the subjects this teacher takes in the exam; if the exam is no longer in
  // the list, the papers are kept unfiltered.
  papers_ = exam ? papersTaught(std::move(papers), examSubjectsTaught(*exam, taught_)) : std::move(papers);
  papersLoading_ = false;
  redrawPickers();
  redraw();
}

QCoro::Task<void> TeacherMarksScreen::loadSheet(QString paperId) {
  // Set before reload(), since fetch() reads the id as soon as it starts.
  paperId_ = paperId;
  auto loading = reload();
  redraw(); // Save stays off while the sheet loads
  co_await std::move(loading);
}

// fetch() already throws sentences meant for the teacher, so they are shown unchanged.
QString TeacherMarksScreen::failureText(const QString &message) const { return message; }

QCoro::Task<Json> TeacherMarksScreen::fetch() {
  if (!paperId_) co_return Json();
  // A copy, because another paper can be chosen while the read is out. The reply has to carry the
  // id it was asked for, not the one current when it arrives.
  const QString paperId = *paperId_;
  Session *session = sessionOf(this);
  if (!session) throw ApiError(0, u"Couldn't load the mark sheet."_s);
  Json reply;
  try {
    auto read = session->api.erp.paperMarks(paperId);
    reply = co_await std::move(read);
    // Runs inside the try block, so an exception raised over the reply's shape ends in the same
    // sentence as a failed read.
    checkMarkSheet(reply);
  } catch (const ApiError &) {
    // Passed on as it is to keep its own message; the second handler would replace that with the
    // general one.
    throw;
  } catch (const std::exception &) {
    throw ApiError(0, u"Couldn't load the mark sheet."_s); // also a reply of the wrong shape
  }
  // The paper's id travels with the sheet so that present() can tell whether the reply still fits
  // the choice.
  co_return Json{{"paper", ss(paperId)}, {"sheet", std::move(reply)}};
}

void TeacherMarksScreen::present(const Json &data) {
  // With no paper chosen fetch() returns a null value, which fails the first test; a reply for
  // another paper fails the last. Both leave the sheet and the model alone.
  if (data.is_object() && data.contains("sheet") && paperId_ && textAt(data, "paper") == *paperId_) {
    // Stored before the model is loaded: maximum() may take its figure from the sheet, and load()
    // emits edited(), which runs redraw() on it.
    sheet_ = data["sheet"];
    model_->load(academic::markSheetRows(*sheet_), maximum(), locked());
    // the wide columns never shrink below their headings: a phone's grid scrolls sideways instead
    QHeaderView *h = table_->horizontalHeader();
    // The style has to be applied first, or the size hints would be measured with the wrong font.
    h->ensurePolished();
    // The largest of the three counts: hints of 90 and 110 give a minimum of 110, and hints of 40
    // and 50 leave it at 60.
    h->setMinimumSectionSize(std::max({60, h->sectionSizeHint(TeacherMarkModel::Student),
                                       h->sectionSizeHint(TeacherMarkModel::Remarks)}));
  }
  redraw();
}

QCoro::Task<void> TeacherMarksScreen::save() {
  // Repeats the conditions that switch the button off in redraw(), so a call from elsewhere is
  // held to them as well.
  if (!paperId_ || !sheet_ || saving_ || sheetLoading() || locked()) co_return;
  const std::vector<Json> changed = changedRows();
  if (changed.empty()) co_return;
  if (const auto problem = markSheetProblem(model_->rows(), model_->entries(), maximum())) {
    // never sent: a mark that is not a number would go as no mark over the stored one, and a
    // remark past its limit would be cut
    showSnack(this, *problem);
    co_return;
  }
  Session *session = sessionOf(this);
  if (!session) co_return;
  // Kept for the reload after the wait, together with a payload built from the entries as they
  // stand now.
  const QString paperId = *paperId_;
  const Json payload = marksPayload(changed, model_->entries());
  // Set and drawn before the request goes out, which disables the button and shows "Saving…" for
  // as long as the write and the reload take.
  saving_ = true;
  redraw();
  QPointer self(this);
  try {
    // Held in a local because the write works through it until it has finished.
    ErpApi onceApi(once(this, session->api.client));
    auto write = onceApi.savePaperMarks(paperId, payload);
    co_await std::move(write);
    if (self) {
      showSnack(this, u"Saved "_s + countText(qsizetype(payload.size()), u"mark"_s));
      // Reading the sheet again replaces the stored rows, so the saved marks stop counting as
      // changes and the grade column shows what the server now holds.
      co_await loadSheet(paperId);
    }
  } catch (const ApiError &e) {
    showSnack(self ? self.data() : nullptr, e.message);
  } catch (const std::exception &) {
    showSnack(self ? self.data() : nullptr, u"Couldn't save the marks"_s);
  }
  if (!self) co_return;
  // Reached after success and failure alike, so the button cannot stay on "Saving…". After a
  // failure the typed marks are still in the model.
  saving_ = false;
  redraw();
}

void TeacherMarksScreen::redrawPickers() {
  setProperty("loading", examsLoading_ || papersLoading_ || saving_); // the sheet's load is the screen's own
  while (QLayoutItem *item = pickers_->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      w->hide(); // gone at once, not when the deferred delete runs
      // Deleted later because this rebuild can be started from a picker's own onChanged, through
      // pickExam(), and that picker must survive until its callback returns.
      w->deleteLater();
    }
    // takeAt() hands over the layout item, which is separate from the widget it holds and has to
    // be deleted by itself.
    delete item;
  }
  QPointer self(this);
  std::vector<Choice> exams;
  for (const Json &e : exams_) exams.push_back({textAt(e, "id"), examLabel(e)});
  KvPickerArgs ea{.label = u"Exam"_s,
                  .value = examId_,
                  .choices = exams,
                  .onChanged =
                      [self](QString id) {
                        if (self) self->pickExam(id);
                      },
                  .hint = u"Select an exam…"_s,
                  .labelAbove = true};
  // An empty list has two meanings, still loading or nothing found, and the hint tells them apart.
  if (exams.empty()) ea.emptyHint = examsLoading_ ? u"Loading exams…"_s : u"No exams for your classes yet"_s;
  auto *exam = new KvPicker(ea);
  exam->setObjectName(u"pickTeacherExam"_s);
  pickers_->addWidget(exam);

  std::vector<Choice> papers;
  for (const Json &p : papers_)
    papers.push_back({textAt(p, "id"), textAt(p, "subject_name") + u" · out of "_s + textAt(p, "max_marks")});
  KvPickerArgs pa{.label = u"Subject paper"_s,
                  .value = paperId_,
                  .choices = papers,
                  .onChanged =
                      [self](QString id) {
                        if (self) self->loadSheet(id);
                      },
                  .hint = u"Select a subject…"_s,
                  .labelAbove = true};
  if (papers.empty())
    pa.emptyHint = !examId_ ? u"Select an exam first"_s : papersLoading_ ? u"Loading…"_s : u"This exam has no papers yet"_s;
  auto *paper = new KvPicker(pa);
  paper->setObjectName(u"pickTeacherPaper"_s);
  pickers_->addWidget(paper);
}

// Works everything out again from the members, so it can be called at any time and in any state.
// It leaves the pickers alone; a change to the exams or papers needs redrawPickers() as well.
void TeacherMarksScreen::redraw() {
  setProperty("loading", examsLoading_ || papersLoading_ || saving_);
  noStaffNote_->setVisible(noStaff_);
  card_->setVisible(!noStaff_);
  const auto paper = selectedPaper();
  const std::vector<Json> &rows = model_->rows();
  sheetPage_->setVisible(!noStaff_ && paperId_ && sheet_ && !rows.empty());
  // A sheet that loaded without rows is an answer, not a failure, and gets its own message naming
  // the subject when that is known.
  if (!noStaff_ && paperId_ && sheet_ && rows.empty()) {
    const QString subject = paper ? textAt(*paper, "subject_name") : QString();
    showEmpty({.text = u"You don't mark "_s + (subject.isEmpty() ? u"this subject"_s : subject) +
                       u" for any section sitting this exam."_s,
               .icon = KvIcon::users});
  } else {
    showContent();
  }
  if (sheet_ && !rows.empty()) {
    const bool isLocked = locked();
    const auto exam = selectedExam();
    if (isLocked) {
      // Both cases lock the marks, but the sentence differs: published results are called final,
      // otherwise the principal is named as the one who locked them.
      const bool published = exam && textAt(*exam, "result_status") == u"published";
      banner_->setText((published ? u"Results are published, so these marks are final."_s
                                  : u"The principal has locked these marks."_s) +
                       u" Ask the principal to unlock them for a correction."_s);
    }
    banner_->setVisible(isLocked);
    heading_->setText(sheetHeading());
    heading_->setAccessibleName(u"Mark sheet for "_s + heading_->text());
    heading_->setVisible(!heading_->text().isEmpty());
  }

  // Rows alone are not enough, because the model keeps those of the former paper after sheet_ has
  // been cleared.
  const bool hasRows = sheet_.has_value() && !rows.empty();
  bar_->setVisible(hasRows);
  const double max = maximum();
  // Looks at the whole sheet, so one mark out of range keeps Save off even when other rows hold
  // good changes.
  const auto bad = markSheetProblem(rows, model_->entries(), max);
  if (bad) {
    message_->setText(*bad);
    message_->setStyleSheet(u"color: #C62828; font-weight: 600;"_s);
  } else {
    message_->setText(u"A blank mark is “not marked yet”, not zero."_s);
    message_->setStyleSheet(u"color: #6B7690;"_s);
  }
  const auto changed = changedRows();
  save_->setText(changed.empty() ? u"Save"_s : u"Save "_s + countText(qsizetype(changed.size()), u"change"_s));
  // Comes after the count of changes so that it wins while a save is running.
  if (saving_) save_->setText(u"Saving…"_s);
  save_->setEnabled(hasRows && !locked() && !saving_ && !sheetLoading() && !changed.empty() && !bad);
}

} // namespace kavrel::teacher
