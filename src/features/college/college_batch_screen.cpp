/*
 * Shows one batch with its semesters and students, and lets staff change semester dates, move the
 * batch on, edit or remove a student and add new ones. The screen loads the batch with its
 * programme's branches, draws everything from batch_, and passes the branches to two sheets, one
 * for a single student and one for adding several. Date saves and moving on go through run, where
 * running_ admits one action at a time until its reload has ended. Dates picked but not saved live
 * in unsaved_ by semester id and take the place of the loaded ones whenever the screen is redrawn.
 */
#include "features/college/college_batch_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "features/common/confirm_dialog.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/tap_frame.h"
#include "features/common/length_limit.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

namespace {

// Raises the first letter and leaves the rest as it is: "studying" becomes "Studying".
QString capitalised(const QString &s) { return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1); }

// Enter in a box runs `run` and goes no further (not to the sheet's default button).
class EnterRuns : public QObject {
public:
  // The parent owns the filter, so one parented to the box it watches lives as long as that box.
  EnterRuns(QObject *parent, std::function<void()> run) : QObject(parent), run_(std::move(run)) {}

protected:
  // A filter sees the event before the watched box does, and returning true stops it there. Qt
  // reports the main key as Key_Return and the keypad's as Key_Enter, so both are tested.
  bool eventFilter(QObject *o, QEvent *e) override {
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent *>(e)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        run_();
        return true;
      }
    }
    return QObject::eventFilter(o, e);
  }

private:
  std::function<void()> run_;
};

} // namespace

// The test is "at least" rather than "equal", so a batch already past its total counts as finished
// too: 6 of 6 is last, 5 of 6 is not.
bool lastSemester(const Json &batch) { return intOf(at(batch, "current_semester")) >= intOf(at(batch, "total_semesters")); }

// Builds a patch holding just the fields that differ from the row, so an untouched form gives an
// empty object. A cleared registration number or branch is sent as null. With "A12" stored, typing
// " A12 " changes nothing, while emptying the box sends null.
Json studentChanges(const Json &row, const QString &regNo, const QString &branchId, const QString &status, bool wasGraduated) {
  Json out = Json::object();
  const QString reg = regNo.trimmed();
  if (reg != str(at(row, "university_reg_no"))) out["university_reg_no"] = reg.isEmpty() ? Json() : Json(ss(reg));
  if (branchId != str(at(row, "branch_id"))) out["branch_id"] = branchId.isEmpty() ? Json() : Json(ss(branchId));
  // The status of a student who was already graduated when the sheet opened is left out of the
  // patch.
  if (!wasGraduated && status != str(at(row, "status"))) out["status"] = ss(status);
  return out;
}

// Nothing selected gives the plain "Add students"; 3 selected gives "Add 3 students".
QString addStudentsLabel(int selected) {
  return selected > 0 ? QString(u"Add "_s + QString::number(selected) + u" students"_s) : u"Add students"_s;
}

// Returns the message to show, or nullopt when the dates can be saved. A blank or unreadable date
// counts as not picked, and a semester that starts and ends on one day passes.
std::optional<QString> semesterDatesProblem(const QString &start, const QString &end) {
  const std::optional<QDate> a = parseIsoDate(start), b = parseIsoDate(end);
  if (!a || !b) return u"Pick both dates of the semester."_s;
  if (*b < *a) return u"A semester cannot end before it starts."_s;
  return std::nullopt;
}

// --- the student sheet

StudentSheet::StudentSheet(Json row, std::vector<Json> branches, QWidget *parent)
    : CollegeSheet(str(at(row, "name")), u"Save"_s, parent), row_(std::move(row)) {
  // The base class is built before row_, so the title is read from row before the move empties it.
  setObjectName(u"studentSheet"_s);
  setFailureInSheet(true);
  // Fixed when the sheet opens; it decides the list of statuses, whether the picker is enabled and
  // whether a status can be sent.
  graduated_ = str(at(row_, "status")) == u"graduated";
  branchId_ = str(at(row_, "branch_id"));
  statusKey_ = str(at(row_, "status"));
  addWidget(plainLine(str(at(row_, "admission_no")), nullptr, Kv::muted, 12.5));
  regNo_ = addTextField(u"university_reg_no"_s, u"University reg. no."_s, str(at(row_, "university_reg_no")));
  regNo_->setObjectName(u"studentRegNo"_s);
  limitLength(regNo_, 40);
  // With no branches there is no picker, and branchId_ keeps the row's own value, so no branch
  // change is sent.
  if (!branches.empty()) {
    // The dash carries an empty id, which studentChanges turns into null, so choosing it takes the
    // student out of the branch.
    std::vector<Choice> choices{{QString(), u"—"_s}};
    for (const Json &b : branches) choices.push_back({str(at(b, "id")), str(at(b, "code"))});
    branch_ = new KvPicker({.label = u"Branch"_s,
                            .value = branchId_,
                            .choices = choices,
                            .onChanged = [this](QString id) { branchId_ = id; },
                            .enabled = true});
    branch_->setObjectName(u"studentBranch"_s);
    addWidget(branch_);
  }
  std::vector<Choice> statuses;
  // A graduated student sees that one status in a disabled picker; the others can move between
  // studying, detained and left.
  if (graduated_) statuses.push_back({u"graduated"_s, u"Graduated"_s});
  else
    for (const QString &s : {u"studying"_s, u"detained"_s, u"left"_s}) statuses.push_back({s, capitalised(s)});
  status_ = new KvPicker({.label = u"Status"_s,
                          .value = statusKey_.isEmpty() ? std::nullopt : std::optional<QString>(statusKey_),
                          .choices = statuses,
                          .onChanged = [this](QString s) {
                            // A blank choice is ignored, so the picker cannot empty a status the
                            // row came with.
                            if (!s.isEmpty()) statusKey_ = s;
                          },
                          .enabled = !graduated_});
  status_->setObjectName(u"studentStatus"_s);
  addWidget(status_);
  remove_ = new QPushButton(u"Remove from the batch"_s);
  remove_->setObjectName(u"removeStudent"_s);
  remove_->setProperty("kind", u"text"_s);
  setTextColor(remove_, Kv::danger);
  connect(remove_, &QPushButton::clicked, this, [this] { removeFromBatch(); });
  addWidget(remove_);
}

// Compares the form with the row the sheet was opened with, so a value changed and then changed
// back does not count.
Json StudentSheet::changes() const { return studentChanges(row_, regNo_->text(), branchId_, statusKey_, graduated_); }

// The argument goes unused: what to send comes from changes(). Failures leave as an ApiError
// carrying the message to show.
QCoro::Task<void> StudentSheet::submit(Json) {
  QPointer self(this);
  const Json change = changes();
  // nothing changed: the sheet closes and nothing is sent
  if (change.empty()) co_return;
  ApiClient *base = sessionClientOf(parentWidget());
  if (!base) throw ApiError(0, u"Could not save"_s);
  std::exception_ptr failure;
  try {
    co_await sheetWrites(*base).patch(u"/api/erp/college/students/"_s + encodeComponent(str(at(row_, "student_id"))), change);
  } catch (...) {
    // The exception is kept and turned into worded text after the try block, so whatever was
    // thrown comes out as an ApiError.
    failure = std::current_exception();
  }
  // This throw reads nothing from the sheet, so it can come before the check on self; finishWith
  // needs the sheet alive and comes after it.
  if (failure) throw ApiError(0, failureMessage(failure, u"Could not save"_s));
  if (!self) co_return;
  finishWith(u"Saved"_s);
}

QCoro::Task<void> StudentSheet::removeFromBatch() {
  ApiClient *base = sessionClientOf(parentWidget());
  // The disabled button doubles as the sign that a removal is running, so a second call ends here
  // instead of sending another delete.
  if (!base || busy() || !remove_->isEnabled()) co_return;
  QPointer<StudentSheet> self(this);
  remove_->setEnabled(false);
  std::exception_ptr failure;
  try {
    co_await once(this, *base).del(u"/api/erp/college/students/"_s + encodeComponent(str(at(row_, "student_id"))));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Enabled again on both outcomes, so after a failure the user can try once more from the same
  // sheet.
  remove_->setEnabled(true);
  if (failure) {
    // The message is written into the sheet, which stays open on this path.
    setFormError(problemLabel(), failureMessage(failure, u"Could not remove"_s));
    co_return;
  }
  finishWith(u"Taken out of the batch"_s);
}

// --- the add sheet

AddStudentsSheet::AddStudentsSheet(QString batchId, std::vector<Json> branches, QWidget *parent)
    : CollegeSheet(u"Add students to the batch"_s, addStudentsLabel(0), parent), batchId_(std::move(batchId)) {
  // The submit button was created with the label for zero selected; drawRows at the end of this
  // constructor goes through recheck, which also turns it off.
  setObjectName(u"addStudentsSheet"_s);
  setFailureInSheet(true);
  addWidget(plainLine(u"Students who are not in any batch yet."_s, nullptr, Kv::muted, 12.5));
  search_ = new QLineEdit;
  search_->setObjectName(u"studentSearch"_s);
  search_->setPlaceholderText(u"Search by name or admission no."_s);
  search_->setAccessibleName(u"Search by name or admission no."_s);
  search_->setToolTip(plainToolTip(u"Search by name or admission no."_s)); // the hint is cut at a phone's width
  search_->addAction(kvIcon(KvIcon::search, Kv::muted, 18), QLineEdit::LeadingPosition);
  limitSearchLength(search_, 80);
  // the arrow sits inside the field's end, so at a phone's width the hint keeps the whole row
  QAction *go = search_->addAction(kvIcon(KvIcon::forward, Kv::brand, 20), QLineEdit::TrailingPosition);
  go->setObjectName(u"searchGo"_s);
  go->setToolTip(u"Search"_s);
  addWidget(search_);
  QPointer<AddStudentsSheet> self(this);
  connect(go, &QAction::triggered, this, [self] {
    if (self) self->search();
  });
  // The filter belongs to search_ and the callback holds a QPointer, so neither outlasts what it
  // needs.
  search_->installEventFilter(new EnterRuns(search_, [self] {
    if (self) self->search();
  }));
  // Without branches the picker is left out and branchId_ stays blank, which submit sends as null.
  if (!branches.empty()) {
    std::vector<Choice> choices{{QString(), u"No branch"_s}};
    for (const Json &b : branches) choices.push_back({str(at(b, "id")), str(at(b, "code")) + u" · "_s + str(at(b, "name"))});
    branch_ = new KvPicker({.label = u"Branch"_s,
                            .value = QString(),
                            .choices = choices,
                            .onChanged = [this](QString id) { branchId_ = id; },
                            .enabled = true});
    branch_->setObjectName(u"addBranch"_s);
    addWidget(branch_);
  }
  // The rows sit in a holder of their own so drawRows can empty that layout without touching the
  // search box or the branch picker.
  auto *holder = new QWidget;
  rowsBox_ = new QVBoxLayout(holder);
  rowsBox_->setContentsMargins(0, 0, 0, 0);
  rowsBox_->setSpacing(6);
  addWidget(holder);
  // No search has answered yet, so rows_ is unset and this first draw shows the busy bar.
  drawRows();
}

void AddStudentsSheet::showEvent(QShowEvent *e) {
  CollegeSheet::showEvent(e);
  // std::exchange returns the old value while setting the new one, so the first show goes on to
  // search and later shows stop here. That first search runs with whatever the box holds, normally
  // nothing, and so asks for the unassigned students without a filter.
  if (std::exchange(started_, true)) return;
  search();
}

QCoro::Task<void> AddStudentsSheet::search() {
  ApiClient *api = sessionClientOf(parentWidget());
  if (!api) co_return;
  // Each search takes the next number. If "an" takes 1 and "anu" takes 2, a late answer to the
  // first finds searches_ at 2 and is dropped, so an old list cannot replace a newer one.
  const int ticket = ++searches_;
  const QString q = search_->text().trimmed();
  QString path = u"/api/erp/college/students/unassigned"_s;
  // Percent-encoding keeps signs such as & inside the value: "a&b" is sent as "a%26b". The encoded
  // bytes are plain ASCII, so reading them as Latin-1 loses nothing.
  if (!q.isEmpty()) path += u"?q="_s + QString::fromLatin1(QUrl::toPercentEncoding(q));
  QPointer<AddStudentsSheet> self(this);
  const std::optional<Json> reply = co_await readChoices(*api, path);
  // a newer search owns the list
  if (!self || ticket != searches_) co_return;
  rows_ = reply ? rowsOf(*reply) : std::vector<Json>{};
  drawRows();
}

// selected_ holds an id at most once, since its size is the number on the button. A search does
// not clear it, so students ticked under one search stay selected while another is shown.
void AddStudentsSheet::tick(const QString &id, bool on) {
  if (on && !selected_.contains(id)) selected_ << id;
  if (!on) selected_.removeAll(id);
  drawRows();
}

// Acts as a switch. If one of three shown students is ticked, the other two are added; if all
// three are ticked, the selection is cleared.
void AddStudentsSheet::selectAll() {
  const std::vector<Json> rows = rows_.value_or(std::vector<Json>{});
  // all_of is true for an empty list, so emptiness is ruled out first.
  const bool every = !rows.empty() && std::all_of(rows.begin(), rows.end(), [&](const Json &r) { return selected_.contains(str(at(r, "id"))); });
  if (every) selected_.clear();
  else
    for (const Json &r : rows)
      if (!selected_.contains(str(at(r, "id")))) selected_ << str(at(r, "id"));
  drawRows();
}

// Draws one of three states from rows_: unset means no answer yet, an empty list means nobody to
// offer, and otherwise there is a box for each student. Boxes are made afresh each time, with
// their ticks read back from selected_.
void AddStudentsSheet::drawRows() {
  clearLayout(rowsBox_);
  all_ = nullptr;
  if (!rows_) {
    auto *bar = new QProgressBar;
    // A range of 0 to 0 makes Qt show a moving bar with no percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setAccessibleName(u"Searching"_s);
    rowsBox_->addWidget(bar);
  } else if (rows_->empty()) {
    rowsBox_->addWidget(new Note(u"Nobody left to add."_s));
  } else {
    QPointer<AddStudentsSheet> self(this);
    const bool every = std::all_of(rows_->begin(), rows_->end(), [&](const Json &r) { return selected_.contains(str(at(r, "id"))); });
    all_ = new QCheckBox(u"All "_s + QString::number(rows_->size()) + u" shown"_s);
    all_->setObjectName(u"selectAll"_s);
    all_->setChecked(every);
    // The handler ends in drawRows, which deletes this box, so it is queued to run after the click
    // has been delivered. The student boxes below do the same.
    connect(all_, &QCheckBox::clicked, this, [self] {
      if (self) QMetaObject::invokeMethod(self, [self] { if (self) self->selectAll(); }, Qt::QueuedConnection);
    });
    rowsBox_->addWidget(all_);
    for (const Json &r : *rows_) {
      const QString id = str(at(r, "id"));
      const QString adm = str(at(r, "admission_no"));
      auto *box = new QCheckBox(adm.isEmpty() ? str(at(r, "name")) : QString(str(at(r, "name")) + u" · "_s + adm));
      box->setObjectName(u"pick_"_s + id);
      box->setChecked(selected_.contains(id));
      connect(box, &QCheckBox::clicked, this, [self, id](bool on) {
        if (self) QMetaObject::invokeMethod(self, [self, id, on] { if (self) self->tick(id, on); }, Qt::QueuedConnection);
      });
      rowsBox_->addWidget(box);
    }
  }
  recheck();
}

// Keeps the submit button in step with the selection: its label carries the count, and it is off
// while the sheet is busy or nobody is selected.
void AddStudentsSheet::recheck() {
  submitButton()->setText(addStudentsLabel(int(selected_.size())));
  submitButton()->setEnabled(!busy() && !selected_.isEmpty());
}

QCoro::Task<void> AddStudentsSheet::submit(Json) {
  QPointer self(this);
  ApiClient *base = sessionClientOf(parentWidget());
  if (!base) throw ApiError(0, u"Could not add them"_s);
  Json ids = Json::array();
  // Ids go out in the order they were ticked, including those the current search does not show.
  for (const QString &id : selected_) ids.push_back(ss(id));
  Json body = Json::object();
  body["student_ids"] = std::move(ids);
  // The chosen branch applies to the whole group; no choice is sent as null.
  body["branch_id"] = branchId_.isEmpty() ? Json() : Json(ss(branchId_));
  std::exception_ptr failure;
  Json reply;
  try {
    reply = co_await sheetWrites(*base).post(u"/api/erp/college/batches/"_s + encodeComponent(batchId_) + u"/students"_s, body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throw ApiError(0, failureMessage(failure, u"Could not add them"_s));
  if (!self) co_return;
  // The number comes from the reply, not from the size of the selection.
  finishWith(QString(plain(at(reply, "assigned")) + u" students added"_s));
}

// --- the screen

CollegeBatchScreen::CollegeBatchScreen(QString batchId, QWidget *parent) : CollegeScreen(u"Batch"_s, parent), batchId_(std::move(batchId)) {
  setObjectName(u"collegeBatchScreen"_s);
  setLoadingText(u"Loading the batch"_s);
  // The button is hidden until refreshState finds a loaded, active batch, so it cannot be pressed
  // before there is something to move on.
  advance_ = bottomAction(u"arrow-forward"_s, u"Move on"_s, u"advanceBatch"_s, [this] { advance(); });
  advance_->hide();
}

QCoro::Task<Json> CollegeBatchScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json();
  // Both reads are set up before either is awaited, so the outcome of the first does not decide
  // whether the second is asked for.
  auto batch = attempt(*api, u"/api/erp/college/batches/"_s + encodeComponent(batchId_));
  auto programmes = attempt(*api, u"/api/erp/college/programmes"_s);
  const ReadOutcome b = co_await std::move(batch);
  const ReadOutcome p = co_await std::move(programmes);
  Json out = Json::object();
  out["batch"] = mapOf(valueOr(b, u"Could not load the batch."_s));
  const std::vector<Json> rows = rowsOf(valueOr(p, u"Could not load the batch."_s));
  Json branches = Json::array();
  // The branches are those of the batch's own programme. If no programme matches, the list stays
  // empty and the sheets leave out their branch picker.
  for (const Json &row : rows)
    if (str(at(row, "id")) == str(at(out["batch"], "programme_id"))) {
      branches = Json(rowsOf(at(row, "branches")));
      break;
    }
  out["branches"] = std::move(branches);
  co_return out;
}

// Replaces the loaded data and redraws; unsaved_ is left alone, so dates picked before a reload
// are still shown after it.
void CollegeBatchScreen::present(const Json &data) {
  batch_ = at(data, "batch");
  branches_ = rowsOf(at(data, "branches"));
  if (auto *bar = findChild<KvAppBar *>(); bar && bar->titleLabel()) {
    const QString name = str(at(batch_, "name"));
    bar->titleLabel()->setText(name.isEmpty() ? u"Batch"_s : name);
  }
  showContent();
  draw();
}

std::optional<QPair<QString, QString>> CollegeBatchScreen::unsaved(const QString &semesterId) const {
  if (!unsaved_.contains(semesterId)) return std::nullopt;
  return unsaved_.value(semesterId);
}

// Keeps both ends even though one was picked, so a save can send the whole pair. With 1 June and
// 30 November loaded, picking 10 June as the start stores 10 June and 30 November; a later pick of
// the end builds on that pair, not on the loaded dates.
void CollegeBatchScreen::pickDate(const QString &semesterId, bool start, const QString &day) {
  Json row;
  for (const Json &s : rowsOf(at(batch_, "semesters")))
    if (str(at(s, "id")) == semesterId) row = s;
  const std::optional<QPair<QString, QString>> had = unsaved(semesterId);
  const QString a = had ? had->first : str(at(row, "start_date"));
  const QString b = had ? had->second : str(at(row, "end_date"));
  unsaved_.insert(semesterId, start ? QPair<QString, QString>{day, b} : QPair<QString, QString>{a, day});
  // The redraw is what makes the "Save dates" button of this semester appear.
  draw();
}

// Rebuilds the whole body from batch_, unsaved_ and running_. It deletes the widgets it replaces,
// so a handler of one of them that leads here must be queued.
void CollegeBatchScreen::draw() {
  clearLayout(body());
  const bool active = str(at(batch_, "status")) == u"active";
  QString lede_ = str(at(batch_, "programme")) + u" · "_s + str(at(batch_, "start_year")) + u"–"_s + str(at(batch_, "end_year")) + u" · "_s;
  // An active batch shows its place, such as "semester 3 of 6"; any other shows its status word
  // instead.
  lede_ += active ? QString(u"semester "_s + str(at(batch_, "current_semester")) + u" of "_s + str(at(batch_, "total_semesters")))
                  : str(at(batch_, "status"));
  body()->addWidget(lede(lede_));

  QVBoxLayout *box = nullptr;
  QWidget *sems = card(u"Semesters"_s, &box);
  sems->setObjectName(u"semestersCard"_s);
  for (const Json &s : rowsOf(at(batch_, "semesters"))) box->addWidget(semesterPanel(s));
  body()->addWidget(sems);

  const std::vector<Json> students = rowsOf(at(batch_, "students"));
  QVBoxLayout *list = nullptr;
  QWidget *studentsCard = card(u"Students ("_s + QString::number(students.size()) + u")"_s, &list);
  studentsCard->setObjectName(u"studentsCard"_s);
  QPointer<CollegeBatchScreen> self(this);
  // Students can be added to an active batch, so for any other status the button is left out.
  if (active) {
    auto *add = new QPushButton(kvIcon(KvIcon::plus, Kv::brand, 18), u"Add students"_s);
    add->setObjectName(u"addStudents"_s);
    add->setProperty("kind", u"outlined"_s);
    add->setEnabled(!running_);
    connect(add, &QPushButton::clicked, this, [self] {
      if (self) self->openAdd();
    });
    list->addWidget(add, 0, Qt::AlignLeft);
  }
  if (students.empty()) list->addWidget(new Note(u"No students in this batch yet."_s));
  for (const Json &row : students) list->addWidget(studentRow(row));
  body()->addWidget(studentsCard);
  refreshState();
}

QWidget *CollegeBatchScreen::semesterPanel(const Json &sem) {
  const QString status = str(at(sem, "status"));
  auto *frame = new QFrame;
  frame->setObjectName(u"semesterPanel"_s);
  // The styles name the frame by its object name because QLabel is itself a QFrame, and a bare
  // QFrame rule would put the border around the labels inside as well.
  if (status == u"current") frame->setStyleSheet(u"QFrame#semesterPanel{background:#EEF4FF;border:1.5px solid #0A55EB;border-radius:12px;}"_s);
  else if (status == u"completed") frame->setStyleSheet(u"QFrame#semesterPanel{background:#F7F8FA;border:1px solid #E3EAF8;border-radius:12px;}"_s);
  else frame->setStyleSheet(u"QFrame#semesterPanel{background:white;border:1px solid #E3EAF8;border-radius:12px;}"_s);
  auto *col = new QVBoxLayout(frame);
  col->setContentsMargins(12, 10, 12, 10);
  col->setSpacing(8);
  auto *head = new QHBoxLayout;
  head->addWidget(plainLine(u"Semester "_s + str(at(sem, "number")), frame, Kv::ink, 14, 700), 1);
  head->addWidget(plainLine((str(at(sem, "term")) + u" · "_s + status).toUpper(), frame, Kv::muted, 11));
  col->addLayout(head);
  const QString id = str(at(sem, "id"));
  // A picked pair takes the place of both loaded dates, so unsaved picks outlive a redraw.
  const std::optional<QPair<QString, QString>> pair = unsaved(id);
  const QString start = pair ? pair->first : str(at(sem, "start_date"));
  const QString end = pair ? pair->second : str(at(sem, "end_date"));
  QPointer<CollegeBatchScreen> self(this);
  // side by side, or one under the other in a narrow window
  auto *datesBox = new QWidget(frame);
  auto *dates = new FlowLayout(datesBox, 8);
  dates->setContentsMargins(0, 0, 0, 0);
  // Makes the handler for one end of the semester, true for the start and false for the end. The
  // call is queued because pickDate redraws the screen and so deletes the date box that is
  // reporting the change.
  const auto later = [self, id](bool isStart) {
    return [self, id, isStart](QString day) {
      if (self) QMetaObject::invokeMethod(self, [self, id, isStart, day] { if (self) self->pickDate(id, isStart, day); }, Qt::QueuedConnection);
    };
  };
  auto *starts = dayBox(u"Starts"_s, start, later(true), std::nullopt, false);
  starts->setObjectName(u"semesterStarts"_s);
  auto *ends = dayBox(u"Ends"_s, end, later(false), std::nullopt, false);
  ends->setObjectName(u"semesterEnds"_s);
  for (DateControl *d : {starts, ends}) {
    d->setFixedWidth(210);
    dates->addWidget(d);
  }
  col->addWidget(datesBox);
  // A picked pair is what brings up the button, and it stays disabled until both ends are filled
  // and no action is running.
  if (pair) {
    auto *save = new QPushButton(u"Save dates"_s, frame);
    save->setObjectName(u"saveDates"_s);
    save->setProperty("kind", u"text"_s);
    save->setAccessibleName(u"Save the dates of semester "_s + str(at(sem, "number")));
    save->setEnabled(!running_ && !pair->first.isEmpty() && !pair->second.isEmpty());
    connect(save, &QPushButton::clicked, this, [self, id] {
      if (self) self->saveDates(id);
    });
    col->addWidget(save, 0, Qt::AlignLeft);
  }
  return frame;
}

QWidget *CollegeBatchScreen::studentRow(const Json &row) {
  auto *inner = new QWidget;
  auto *line = new QHBoxLayout(inner);
  line->setContentsMargins(12, 8, 12, 8);
  auto *text = new QVBoxLayout;
  text->setSpacing(2);
  text->addWidget(plainLine(str(at(row, "name")), inner, Kv::ink, 13.5, 700));
  const QString reg = str(at(row, "university_reg_no"));
  QStringList parts;
  // Blank parts are dropped so no stray separator appears. The registration part is never blank,
  // as a missing number is shown as "Reg. —".
  for (const QString &p : {str(at(row, "admission_no")), QString(u"Reg. "_s + (reg.isEmpty() ? u"—"_s : reg)), str(at(row, "branch"))})
    if (!p.isEmpty()) parts << p;
  text->addWidget(plainLine(parts.join(u" · "_s), inner, Kv::muted, 12));
  line->addLayout(text, 1);
  const QString status = str(at(row, "status"));
  const bool studying = status == u"studying";
  line->addWidget(collegePill(capitalised(status), studying ? opaque(0x047857) : opaque(0x475569), studying ? opaque(0xECFDF5) : opaque(0xF1F5F9)),
                  0, Qt::AlignVCenter);
  QPointer<CollegeBatchScreen> self(this);
  // The tap handler needs a row of its own, as the list this reference points into ends with draw.
  const Json copy = row;
  auto *tap = new TapFrame(inner, [self, copy] {
    // running_ is read at the moment of the tap, in addition to the frame being disabled when it
    // was drawn.
    if (self && !self->running_) self->openStudent(copy);
  });
  tap->setObjectName(u"batchStudent"_s);
  tap->setAccessibleName(str(at(row, "name")) + u", "_s + capitalised(status));
  tap->setEnabled(!running_);
  return tap;
}

void CollegeBatchScreen::refreshState() {
  // Before the first load batch_ is not an object, which counts as not active and keeps the button
  // hidden.
  const bool active = batch_.is_object() && str(at(batch_, "status")) == u"active";
  advance_->setVisible(active);
  const qint64 n = intOf(at(batch_, "current_semester"));
  // In semester 3 of 6 the button reads "Move to semester 4"; in semester 6 of 6 it reads "Mark
  // graduated".
  advance_->setText(lastSemester(batch_) ? u"Mark graduated"_s : QString(u"Move to semester "_s + QString::number(n + 1)));
  advance_->setAccessibleName(advance_->text());
  advance_->setEnabled(!running_);
}

// The path shared by date saves and moving on: lock, send, report, reload, unlock. Arguments are
// taken by value because they must last across the waits. done is the message after success,
// unless doneFromReply asks for the reply's own message.
QCoro::Task<void> CollegeBatchScreen::run(QByteArray method, QString path, Json body, QString done, QString failure,
                                          bool doneFromReply) {
  if (running_) co_return;
  running_ = true;
  // Redraws with running_ set, which disables the save, add and move-on buttons and the student
  // rows.
  draw();
  QPointer<CollegeBatchScreen> self(this);
  const std::optional<Json> reply = co_await sendWrite(method, path, body, failure);
  if (!self) co_return;
  if (reply) {
    // Among the callers just saveDates uses PUT, and its path ends in the semester. Its picked
    // pair is dropped before the reload, so the panel goes back to showing loaded dates; after a
    // failed write the pair is kept for another try.
    if (method == "PUT") unsaved_.remove(path.section(u'/', -1));
    showSnack(this, doneFromReply ? str(at(*reply, "message")) : done);
    // the load that follows ends before another action may start
    co_await reload();
    if (!self) co_return;
  }
  running_ = false;
  // Drawn again so the controls come back on; without a loaded batch there is nothing to draw.
  if (batch_.is_object()) draw();
}

QCoro::Task<void> CollegeBatchScreen::saveDates(QString semesterId) {
  const std::optional<QPair<QString, QString>> pair = unsaved(semesterId);
  // Nothing is sent when no date was picked for this semester or another action is running.
  if (!pair || running_) co_return;
  // Checked here before run, so a bad pair costs no request and stays on screen to be corrected.
  if (const std::optional<QString> problem = semesterDatesProblem(pair->first, pair->second)) {
    showSnack(this, *problem);
    co_return;
  }
  Json body = Json::object();
  body["start_date"] = ss(pair->first);
  body["end_date"] = ss(pair->second);
  co_await run("PUT", u"/api/erp/college/semesters/"_s + encodeComponent(semesterId), body, u"Semester dates saved"_s, u"Could not save the dates"_s, false);
}

// Asks first, in words that depend on whether the current semester is the last, then posts a
// request that names no semester. In semester 3 the question says 3 will be completed and 4 will
// become current.
QCoro::Task<void> CollegeBatchScreen::advance() {
  if (running_ || !batch_.is_object()) co_return;
  const qint64 n = intOf(at(batch_, "current_semester"));
  const QString name = str(at(batch_, "name"));
  ConfirmArgs ask;
  if (lastSemester(batch_)) {
    ask = {.title = u"Mark the batch graduated"_s,
           .text = u"Semester "_s + QString::number(n) + u" is the last. "_s + name + u" and its studying students will be marked graduated."_s,
           .confirm = u"Mark graduated"_s};
  } else {
    ask = {.title = u"Move to semester "_s + QString::number(n + 1),
           .text = u"Semester "_s + QString::number(n) + u" will be marked completed and semester "_s + QString::number(n + 1) +
                   u" will become the current one for "_s + name + u"."_s,
           .confirm = u"Move on"_s};
  }
  QPointer<CollegeBatchScreen> self(this);
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return;
  // run checks running_ again, which matters because time has passed in the dialog since the check
  // above. The success text is blank as the reply's message is shown.
  co_await run("POST", u"/api/erp/college/batches/"_s + encodeComponent(batchId_) + u"/advance"_s, Json::object(), QString(), u"Could not move on"_s, true);
}

// The sheet is given this screen as its parent, which is where it looks for the session's client
// when it sends.
QCoro::Task<void> CollegeBatchScreen::openStudent(Json row) {
  if (running_) co_return;
  co_await runSheet(new StudentSheet(std::move(row), branches_, this));
}

QCoro::Task<void> CollegeBatchScreen::openAdd() {
  if (running_) co_return;
  // The sheet takes its own copies of the batch id and branches, so a reload of the screen does
  // not change them under it.
  co_await runSheet(new AddStudentsSheet(batchId_, branches_, this));
}

} // namespace kavrel::college_core
