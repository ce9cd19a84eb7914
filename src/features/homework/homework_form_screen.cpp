/*
 * Builds and saves the form for a new or edited homework, in a teacher's or a principal's layout,
 * and holds the sheet that asks the assistant for a draft. fetch() gathers the lists in loaded_,
 * present() copies them to st_ and build() lays out the widgets. Picks, dates and boxes go
 * straight into st_, while title, marks and notes stay in their text fields until save() reads
 * them. refreshBits() updates what depends on st_ without a rebuild. save() validates, creates or
 * updates, emits saved() and closes the page.
 */
#include "features/homework/homework_form_screen.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "features/common/clamp_text.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/common/sheet_page.h"
#include "features/homework/homework_kit.h"
#include "features/homework/homework_logic.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/teacher_data.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::homework {

namespace {

// Shared by the two places that refuse files, the picker in addFiles() and the check in save().
const QString tooManyFiles = u"Up to %1 files a homework."_s.arg(kMaxHomeworkFiles);

QString idOf(const Json &row) { return textAt(row, "id"); }

// Gives an empty string both for no id and for an id that no row has; draftWithAi() hands it to
// the sheet in either case.
QString nameOf(const std::vector<Json> &rows, const std::optional<QString> &id) {
  if (!id) return {};
  for (const Json &r : rows)
    if (idOf(r) == *id) return textAt(r, "name");
  return {};
}

// The value when some choice has it, else nothing: a picker never shows what it does not offer.
std::optional<QString> pickOf(const std::optional<QString> &value, const std::vector<Choice> &choices) {
  if (!value) return std::nullopt;
  for (const Choice &c : choices)
    if (c.id == *value) return value;
  return std::nullopt;
}

// Pickers report "none" as an empty id. This turns it into nullopt, which is how st_ holds an id
// that is not chosen.
std::optional<QString> nonEmpty(const QString &s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); }

} // namespace

// ---- the AI draft sheet --------------------------------------------------------------------

AiDraftSheet::AiDraftSheet(QString className, QString subjectName, QWidget *parent)
    : BottomSheet(parent, 0.96), className_(std::move(className)), subjectName_(std::move(subjectName)) {
  setObjectName(u"aiDraftSheet"_s);
  auto *column = new QVBoxLayout(body());
  column->setContentsMargins(sheetMargins(12, 16));
  column->setSpacing(10);
  column->addWidget(teacher::sheetHeading(u"Draft with AI"_s, this));
  topic_ = new QLineEdit(body());
  topic_->setObjectName(u"draftTopic"_s);
  topic_->setPlaceholderText(u"e.g. Linear equations in one variable"_s);
  column->addWidget(new FieldLabel(u"What is it about?"_s, topic_, body()));
  // The ids are themselves the phrases passed to aiDraftQuestion(), so rewording one changes the
  // question and not just a key. An emptied choice falls back to grade-appropriate.
  auto *difficulty = new KvPicker({.label = u"Difficulty"_s,
                                   .value = difficulty_,
                                   .choices = {{u"easier than usual"_s, u"Easier than usual"_s},
                                               {u"grade-appropriate"_s, u"Grade-appropriate"_s},
                                               {u"challenging"_s, u"Challenging"_s}},
                                   .onChanged = [this](QString id) { difficulty_ = id.isEmpty() ? u"grade-appropriate"_s : id; }},
                                  body());
  difficulty->setObjectName(u"draftDifficulty"_s);
  column->addWidget(difficulty);
  questions_ = new QLineEdit(u"5"_s, body());
  questions_->setObjectName(u"draftQuestions"_s);
  // This is a hint for on-screen keyboards and does not keep other characters out, so generate()
  // puts the text through questionCount().
  questions_->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addWidget(new FieldLabel(u"Questions"_s, questions_, body()));
  error_ = teacher::deskText(QString(), 13, 600, Kv::danger, body());
  error_->setObjectName(u"draftError"_s);
  error_->setWordWrap(true);
  error_->hide();
  column->addWidget(error_);
  wait_ = new AiWait(body());
  connect(wait_, &AiWait::cancelled, this, [this] { cancel(); });
  column->addWidget(wait_);
  auto *note = teacher::deskText(u"It fills the form — nothing is sent to the class until you give it out."_s, 13, 500,
                                 Kv::secondary, body());
  note->setWordWrap(true);
  column->addWidget(note);
  write_ = new QPushButton(u"Write the draft"_s, body());
  write_->setObjectName(u"writeDraft"_s);
  connect(write_, &QPushButton::clicked, this, [this] { generate(); });
  column->addWidget(write_);
  topic_->setFocus();
}

// Goes by the hidden flag because generate() hides the label without clearing its text. isHidden()
// also gives the right answer while the sheet itself is not on screen, which isVisible() would
// not.
QString AiDraftSheet::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

// The request is not stopped. Raising ticket_ makes generate() drop its answer when it arrives,
// and the sheet is ready for another try at once.
void AiDraftSheet::cancel() {
  ++ticket_;
  busy_ = false;
  wait_->stop();
  write_->setEnabled(true);
  write_->setText(u"Write the draft"_s);
}

// On success the sheet closes with the draft as JSON text, which draftWithAi() parses again. A
// failed request and an answer that is no draft end in the same message, and the sheet stays open
// with the topic as typed.
QCoro::Task<void> AiDraftSheet::generate() {
  if (busy_) co_return;
  const QString topic = topic_->text().trimmed();
  if (topic.isEmpty()) {
    error_->setText(u"Say what the assignment should be about."_s);
    error_->show();
    co_return;
  }
  KavrelApi *api = apiOf(parentWidget());
  if (!api) co_return;
  busy_ = true;
  error_->hide();
  write_->setEnabled(false);
  write_->setText(u"Writing…"_s);
  wait_->start(u"The assistant is writing the draft…"_s);
  // Ties the answer to this request. If the first request holds 1, a cancel makes ticket_ 2 and
  // the next request holds 3, so the late first answer finds 1 against 3 and leaves the second
  // one's busy state alone.
  const quint64 ticket = ++ticket_;
  const QString question = aiDraftQuestion(topic, className_, subjectName_, difficulty_, questionCount(questions_->text()));
  QPointer self(this);
  std::optional<Json> draft;
  try {
    const AssistantAnswer answer = co_await api->ai.ask(u"teacher"_s, question);
    draft = parseAiDraft(answer.answer);
  } catch (...) {
  }
  if (!self || ticket != ticket_) co_return; // closed or cancelled meanwhile
  if (draft) {
    // busy_ stays set and the button disabled, so no further request can start while the sheet is
    // closing.
    finishWith(QVariant::fromValue(QString::fromStdString(draft->dump())));
    co_return;
  }
  busy_ = false;
  wait_->stop();
  write_->setEnabled(true);
  write_->setText(u"Write the draft"_s);
  error_->setText(u"The draft did not come back in a usable form. Try again, or write it yourself."_s);
  error_->show();
}

// ---- the form ------------------------------------------------------------------------------

HomeworkFormScreen::HomeworkFormScreen(HomeworkFormArgs args, QWidget *parent) : LoadingScreen(parent), args_(std::move(args)) {
  setObjectName(u"homeworkFormScreen"_s);
  // The form needs a today() before any reply has come, so it starts from the kept hours or else
  // the defaults; readHours() replaces them later.
  hours_ = ErpApi::keptSchoolHours().value_or(ErpApi::defaultSchoolHours());
  if (args_.task) {
    const Json &t = *args_.task;
    st_.taskType = textAt(t, "task_type").isEmpty() ? u"assignment"_s : textAt(t, "task_type");
    st_.assignedDate = dayOf(t.value("assigned_date", Json()));
    // The last submission date goes before the due date, which is used only when the former is
    // missing or null. save() writes the same day to both.
    const Json last = t.value("last_submission_date", Json());
    st_.dueDate = dayOf(last.is_null() ? t.value("due_date", Json()) : last);
    // Comparing with false makes a missing or null flag count as on; only a stored false turns it
    // off. The same goes for notify.
    st_.allowUpload = t.value("allow_upload", Json(true)) != Json(false);
    st_.notify = t.value("notify", Json(true)) != Json(false);
    // A stored homework without a publish status is taken as published, not as a draft.
    st_.homeworkStatus = textAt(t, "publish_status").isEmpty() ? u"published"_s : textAt(t, "publish_status");
    st_.draft = st_.homeworkStatus == u"draft";
    st_.subjectId = nonEmpty(textAt(t, "subject_id"));
    st_.sectionId = nonEmpty(textAt(t, "section_id"));
    st_.teacherId = nonEmpty(textAt(t, "teacher_id"));
    for (const Json &a : t.value("attachments", Json::array()))
      if (a.is_object()) st_.attachments.push_back(a);
  } else {
    st_.sectionId = args_.sectionId;
    if (args_.taskType) st_.taskType = *args_.taskType;
    // This comes after the given task type and so overrides it: the principal's form has no Type
    // picker. The cleared status leaves the status picker without a value until one is picked.
    if (principalMode()) {
      st_.taskType = u"homework"_s;
      st_.homeworkStatus.clear();
    }
  }
  auto *draft = kvBarButton(KvIcon::sparkles, u"draftWithAi"_s, u"Draft with AI"_s, this);
  QPointer self(this);
  connect(draft, &QToolButton::clicked, this, [self] {
    if (self) self->draftWithAi();
  });
  const QString title = isEdit() ? u"Edit homework"_s : principalMode() ? u"Create Homework"_s : u"New homework"_s;
  setHeader(new KvAppBar({.title = title, .actions = {draft}}, this));
  // deskScroll() sets column_, which build() needs. The column stays empty until present() runs.
  setContent(teacher::deskScroll(column_, 720));
  // Not awaited: a QCoro task starts at once and goes on by itself while the form loads.
  readHours();
}

QCoro::Task<void> HomeworkFormScreen::readHours() {
  KavrelApi *api = apiOf(this);
  if (!api) co_return;
  QPointer self(this);
  const SchoolHours h = co_await api->erp.schoolHours();
  if (!self) co_return;
  hours_ = h;
}

// The value can change when readHours() gets its reply, so the date fields are given a callback to
// ask for it and not a fixed day.
QString HomeworkFormScreen::today() const { return isoDate(hours_.today()); }

// The status picker decides in the principal's form and the draft box in the other one.
bool HomeworkFormScreen::isDraft() const { return principalMode() ? st_.homeworkStatus == u"draft" : st_.draft; }

// The first reads are started together and then awaited one by one; the timetable or the staff
// list follows, since that choice depends on the staff record. A failure of classes, sections or
// subjects fails the load, while years, timetable and staff list go through tryLoad() and fall
// back to empty lists.
QCoro::Task<Json> HomeworkFormScreen::fetch() {
  KavrelApi *api = apiOf(this);
  if (!api) co_return Json::object();
  // A copy of the shared pointer keeps the target alive, so the result can be written at the end
  // even if the form is gone by then. That is also why the function returns just an empty object.
  auto out = loaded_;
  const bool principal = principalMode(), behalf = onBehalfMode();
  ErpApi &erp = api->erp;
  auto classes = erp.classes();
  auto sections = erp.sections();
  auto subjects = erp.subjects();
  // the on-behalf form never looks up the user's own staff record
  std::optional<QCoro::Task<std::optional<StaffRecord>>> me;
  if (!behalf) me.emplace(erp.myStaffRecord());
  // Only the principal's form has a Session picker, so the other one gets an empty list without a
  // request.
  auto years = tryLoad<std::vector<Json>>([&erp, principal]() -> QCoro::Task<std::vector<Json>> {
    if (!principal) co_return std::vector<Json>{};
    co_return co_await erp.academicYears();
  });
  // every read is awaited before a failure is passed on
  std::exception_ptr failure;
  std::vector<Json> classRows, sectionRows, subjectRows;
  try {
    classRows = co_await std::move(classes);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    sectionRows = co_await std::move(sections);
  } catch (...) {
    // The first failure is the one passed on; later ones are dropped.
    if (!failure) failure = std::current_exception();
  }
  try {
    subjectRows = co_await std::move(subjects);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  std::optional<StaffRecord> staff;
  if (me) staff = co_await std::move(*me);
  const std::optional<std::vector<Json>> yearRows = co_await std::move(years);
  if (failure) std::rethrow_exception(failure);
  State s;
  s.allSections = sectionRows;
  s.subjects = subjectRows;
  s.sessions = yearRows.value_or(std::vector<Json>{});
  // Left unset in the on-behalf form and for a user without a staff record. build() then offers a
  // Teacher picker if there is any staff to choose from.
  if (!behalf && staff) s.ownStaffId = staff->id;
  // Collects the sections in which the teacher has a timetable entry or is the class teacher. A
  // failed timetable read leaves just the latter.
  QSet<QString> taught;
  if (s.ownStaffId) {
    const QString me = *s.ownStaffId;
    std::function<QCoro::Task<std::vector<Json>>()> readSlots = [&erp, me] { return erp.timetableByTeacher(me); };
    auto slotsRead = tryLoad<std::vector<Json>>(readSlots);
    const std::optional<std::vector<Json>> slots = co_await std::move(slotsRead);
    for (const Json &e : slots.value_or(std::vector<Json>{}))
      if (const QString sid = textAt(e, "section_id"); !sid.isEmpty()) taught.insert(sid);
    for (const Json &se : sectionRows)
      if (textAt(se, "class_teacher_id") == *s.ownStaffId) taught.insert(idOf(se));
  }
  // An empty set means no narrowing. Of sections A, B and C, a teacher of B is offered B only,
  // while a user for whom nothing was found is offered all three.
  for (const Json &se : sectionRows)
    if (taught.isEmpty() || taught.contains(idOf(se))) s.offered.push_back(se);
  // The classes follow from the offered sections, so a class with no offered section is left out.
  QSet<QString> classIds;
  for (const Json &se : s.offered) classIds.insert(textAt(se, "class_id"));
  for (const Json &c : classRows)
    if (classIds.contains(idOf(c))) s.classes.push_back(c);
  // The staff list serves the Teacher picker alone, which is not shown to a user with a staff
  // record, so the read is spared for them.
  if (!s.ownStaffId) {
    std::function<QCoro::Task<std::vector<StaffRecord>>()> readStaff = [&erp] { return erp.allStaff(); };
    auto staffRead = tryLoad<std::vector<StaffRecord>>(readStaff);
    const std::optional<std::vector<StaffRecord>> everyone = co_await std::move(staffRead);
    s.staff = everyone.value_or(std::vector<StaffRecord>{});
  }
  *out = std::move(s);
  co_return Json::object();
}

// The lists are copied one by one instead of replacing st_ as a whole, because st_ also holds the
// dates, picks and files of the user, which must outlive a reload.
void HomeworkFormScreen::present(const Json &) {
  const State &l = *loaded_;
  st_.sessions = l.sessions;
  st_.classes = l.classes;
  st_.offered = l.offered;
  st_.allSections = l.allSections;
  st_.subjects = l.subjects;
  st_.ownStaffId = l.ownStaffId;
  st_.staff = l.staff;
  // The class is derived from the section. All sections are searched, since the one of an edited
  // homework may not be among those offered; if it is not found, the class stays unset.
  if (st_.sectionId) {
    st_.classId.reset();
    for (const Json &se : st_.allSections)
      if (idOf(se) == *st_.sectionId) st_.classId = nonEmpty(textAt(se, "class_id"));
  }
  build();
  // The class size appears only in the button text of a new homework, so an edit needs no count.
  if (!isEdit()) countClass();
}

// A section whose class is not among the offered ones is given by its own name. An unknown id
// gives an empty string, which build() shows as a dash.
QString HomeworkFormScreen::sectionLabel(const QString &id) const {
  QHash<QString, QString> names;
  for (const Json &c : st_.classes) names.insert(idOf(c), textAt(c, "name"));
  // the edited homework's section may lie outside the offered classes
  for (const Json &se : st_.allSections)
    if (idOf(se) == id) {
      if (!names.contains(textAt(se, "class_id"))) return textAt(se, "name");
      return teacher::sectionShortLabel(se, names);
    }
  return {};
}

void HomeworkFormScreen::pickSection(const QString &sectionId) {
  st_.sectionId = nonEmpty(sectionId);
  st_.classId.reset();
  for (const Json &se : st_.allSections)
    if (st_.sectionId && idOf(se) == *st_.sectionId) st_.classId = nonEmpty(textAt(se, "class_id"));
  // Cleared before the redraw so that the button does not show the former section's number while
  // the new count is under way.
  st_.classSize.reset();
  refreshBits();
  countClass();
}

QCoro::Task<void> HomeworkFormScreen::countClass() {
  if (!st_.sectionId) co_return;
  KavrelApi *api = apiOf(this);
  if (!api) co_return;
  const QString asked = *st_.sectionId;
  // The section alone is not enough to tell replies apart: picking A, then B, then A again leaves
  // two reads for A, and only the later one holds the current ticket.
  const quint64 ticket = ++countTicket_;
  QPointer self(this);
  // Stays unset when the read fails. The button then keeps its general wording, and the user is
  // not told.
  std::optional<qint64> size;
  try {
    const std::vector<StudentRecord> page = co_await api->erp.students(100, asked);
    size = qint64(page.size());
  } catch (...) {
  }
  // a later change of class voids this count
  if (!self || ticket != countTicket_ || st_.sectionId != asked || !size) co_return;
  st_.classSize = size;
  refreshBits();
}

// Saving goes first, then edit, then the principal's wording. In a teacher's new homework a count
// of 1 gives "Assign to 1 student" and 28 gives "Assign to 28 students"; an unknown count or 0
// gives "Assign to the class".
QString HomeworkFormScreen::saveLabel() const {
  if (saving_) return u"Saving…"_s;
  if (isEdit()) return u"Save changes"_s;
  if (principalMode()) return st_.homeworkStatus == u"draft" ? u"Save Draft"_s : u"Save & Assign"_s;
  if (st_.classSize && *st_.classSize != 0)
    return u"Assign to "_s + QString::number(*st_.classSize) + (*st_.classSize == 1 ? u" student"_s : u" students"_s);
  return u"Assign to the class"_s;
}

// Called by present() after each load, and creates the pickers, boxes and buttons anew from st_.
// Whatever the user can change in them must therefore be in st_ already, or a reload loses it.
void HomeworkFormScreen::build() {
  teacher::clearColumn(column_);
  QWidget *host = column_->parentWidget();
  column_->setSpacing(14);
  const bool principal = principalMode();
  QPointer self(this);
  if (principal) {
    std::vector<Choice> years{{QString(), u"— none —"_s}};
    for (const Json &y : st_.sessions) years.push_back({idOf(y), textAt(y, "name")});
    auto *session = new KvPicker({.label = u"Session"_s, .value = pickOf(nonEmpty(st_.session), years), .choices = years,
                                  .onChanged = [this](QString id) { st_.session = id; }, .labelAbove = true},
                                 host);
    session->setObjectName(u"sessionPicker"_s);
    column_->addWidget(session);
  }
  // The three text fields are made, and filled from the stored homework, only while there are
  // none. A later build() that finds them puts the same fields, with what was typed, under new
  // labels.
  if (!title_) {
    title_ = new QLineEdit(this);
    title_->setObjectName(u"homeworkTitle"_s);
    title_->setPlaceholderText(u"e.g. Quadratic equations — Ex 4.2"_s);
    if (args_.task) title_->setText(textAt(*args_.task, "title"));
    marks_ = new QLineEdit(this);
    marks_->setObjectName(u"homeworkMarks"_s);
    marks_->setPlaceholderText(u"e.g. 20"_s);
    if (args_.task && args_.task->contains("max_marks") && !(*args_.task)["max_marks"].is_null())
      marks_->setText(textOf((*args_.task)["max_marks"]));
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName(u"homeworkNotes"_s);
    notes_->setPlaceholderText(u"Attempt all questions. Show your working."_s);
    notes_->setTabChangesFocus(true);
    if (args_.task) notes_->setPlainText(textAt(*args_.task, "description"));
  }
  column_->addWidget(new FieldLabel(u"Title"_s, title_, host));
  // The section of a stored homework is shown as plain text, and the body that save() sends for an
  // edit does not contain it.
  if (isEdit()) {
    const QString label = st_.sectionId ? sectionLabel(*st_.sectionId) : QString();
    column_->addWidget(new FieldLabel(u"Class"_s, teacher::deskText(label.isEmpty() ? u"—"_s : label, 15, 600, Kv::ink, host), host));
  } else {
    QHash<QString, QString> names;
    for (const Json &c : st_.classes) names.insert(idOf(c), textAt(c, "name"));
    std::vector<Choice> choices;
    // a section of no class (a college's batch, its own class) is offered by its own name
    for (const Json &se : st_.offered)
      if (const QString cls = textAt(se, "class_id"); cls.isEmpty() || names.contains(cls))
        choices.push_back({idOf(se), teacher::sectionShortLabel(se, names)});
    auto *cls = new KvPicker({.label = u"Class"_s, .value = pickOf(st_.sectionId, choices), .choices = choices,
                              .onChanged = [self](QString id) {
                                if (self) self->pickSection(id);
                              },
                              .hint = u"Pick a class"_s, .emptyHint = u"No classes"_s, .labelAbove = true},
                             host);
    cls->setObjectName(u"classPicker"_s);
    column_->addWidget(cls);
  }
  if (principal)
    column_->addWidget(hwDateField(u"Date of Homework"_s, st_.assignedDate, [self] { return self ? self->today() : QString(); },
                                       [this](QString v) { st_.assignedDate = v; }, host));
  // The callback works out the day when it is asked, so it follows a changed assigned date and
  // today() without a rebuild.
  auto *due = hwDateField(principal ? u"Date of Submission"_s : u"Due date"_s, st_.dueDate,
                              [self] { return self ? laterOf(self->st_.assignedDate, self->today()) : QString(); },
                              [this](QString v) { st_.dueDate = v; }, host);
  due->setObjectName(u"dueDate"_s);
  column_->addWidget(due);
  if (principal) {
    const std::vector<Choice> states{{u"draft"_s, u"Draft"_s}, {u"published"_s, u"Published"_s}, {u"closed"_s, u"Closed"_s}};
    auto *status = new KvPicker({.label = u"Homework Status"_s, .value = pickOf(nonEmpty(st_.homeworkStatus), states), .choices = states,
                                 .onChanged = [this](QString id) {
                                   st_.homeworkStatus = id;
                                   refreshBits();
                                 },
                                 .labelAbove = true},
                                host);
    status->setObjectName(u"statusPicker"_s);
    column_->addWidget(status);
    auto *note = teacher::deskText(u"A draft is only visible here — students and parents won't see it, and no notification goes out "
                                   "until you publish it."_s,
                                   13, 500, Kv::warnText, host);
    note->setWordWrap(true);
    // draftNote_ is made in the principal's form only and draftLine_ in the other one only, so
    // refreshBits() tests each before using it.
    draftNote_ = note;
    column_->addWidget(note);
  } else {
    column_->addWidget(new FieldLabel(u"Marks"_s, marks_, host));
    auto *note = teacher::deskText(u"What the AI marker grades against. Left blank it assumes 100."_s, 12, 500, Kv::secondary, host);
    note->setWordWrap(true);
    column_->addWidget(note);
  }
  notes_->setMinimumHeight(notes_->fontMetrics().lineSpacing() * 3 + 18);
  notes_->setMaximumHeight(notes_->fontMetrics().lineSpacing() * 12 + 18);
  notes_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 5 + 18);
  column_->addWidget(new FieldLabel(u"Notes for students"_s, notes_, host));
  std::vector<Choice> subjects{{QString(), u"— none —"_s}};
  for (const Json &s : st_.subjects) subjects.push_back({idOf(s), textAt(s, "name")});
  auto *subject = new KvPicker({.label = u"Subject"_s, .value = pickOf(st_.subjectId, subjects), .choices = subjects,
                                .onChanged = [this](QString id) { st_.subjectId = nonEmpty(id); }, .labelAbove = true},
                               host);
  subject->setObjectName(u"subjectPicker"_s);
  column_->addWidget(subject);
  // A user with a staff record gets no choice here, because save() enters that record as the
  // teacher of a new homework.
  if (!st_.ownStaffId && !st_.staff.empty()) {
    std::vector<Choice> staff{{QString(), u"— none —"_s}};
    for (const StaffRecord &m : st_.staff) staff.push_back({m.id, m.name()});
    auto *teacherPick = new KvPicker({.label = u"Teacher"_s, .value = pickOf(st_.teacherId, staff), .choices = staff,
                                      .onChanged = [this](QString id) { st_.teacherId = nonEmpty(id); }, .labelAbove = true},
                                     host);
    teacherPick->setObjectName(u"teacherPicker"_s);
    column_->addWidget(teacherPick);
  }
  // ---- more options ----
  optionsToggle_ = new QPushButton(host);
  optionsToggle_->setObjectName(u"moreOptions"_s);
  optionsToggle_->setCheckable(true);
  // The options start open in the principal's form and folded in the other. The button's checked
  // state is the only record of this, and refreshBits() shows or hides the panel by it.
  optionsToggle_->setChecked(principal);
  optionsToggle_->setStyleSheet(u"text-align: left; font-weight: 600;"_s);
  column_->addWidget(optionsToggle_);
  summary_ = teacher::deskText(QString(), 13, 500, Kv::secondary, host);
  summary_->setObjectName(u"optionsSummary"_s);
  summary_->setWordWrap(true);
  column_->addWidget(summary_);
  options_ = new QWidget(host);
  auto *inner = new QVBoxLayout(options_);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(10);
  if (!principal) {
    std::vector<Choice> types{{u"assignment"_s, u"Assignment"_s}, {u"homework"_s, u"Homework"_s}};
    // A stored type other than these two is added under its own name, so that an edit shows it and
    // does not change it unasked.
    if (st_.taskType != u"assignment" && st_.taskType != u"homework") types.push_back({st_.taskType, st_.taskType});
    auto *type = new KvPicker({.label = u"Type"_s, .value = st_.taskType, .choices = types,
                               .onChanged = [this](QString id) {
                                 st_.taskType = id.isEmpty() ? u"assignment"_s : id;
                                 refreshBits();
                               },
                               .labelAbove = true},
                              options_);
    type->setObjectName(u"typePicker"_s);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(10);
    pair->addWidget(type, 1);
    pair->addWidget(hwDateField(u"Set on"_s, st_.assignedDate, [self] { return self ? self->today() : QString(); },
                                    [this](QString v) { st_.assignedDate = v; }, options_),
                    1);
    inner->addLayout(pair);
  }
  // The file lines have their own layout so that refreshBits() can replace them without touching
  // the other options.
  files_ = new QVBoxLayout;
  files_->setSpacing(6);
  inner->addLayout(files_);
  auto *upload = new QPushButton(principal ? u"Upload files (jpg, png, pdf — max 2MB each)"_s : u"Attach a PDF or image (5 MB each)"_s,
                                 options_);
  upload->setObjectName(u"uploadFiles"_s);
  twoLineButton(upload);
  connect(upload, &QPushButton::clicked, this, [self] {
    if (self) self->addFiles();
  });
  inner->addWidget(upload);
  auto *allow = new QCheckBox(u"Students can upload their work"_s, options_);
  allow->setObjectName(u"allowUpload"_s);
  allow->setChecked(st_.allowUpload);
  connect(allow, &QCheckBox::toggled, this, [this](bool on) { st_.allowUpload = on; });
  inner->addWidget(allow);
  notifyBox_ = new QCheckBox(u"Notify the class and their guardians"_s, options_);
  notifyBox_->setObjectName(u"notify"_s);
  connect(notifyBox_, &QCheckBox::toggled, this, [this](bool on) {
    // For a draft the box is shown unchecked whatever was chosen. Not storing that keeps the
    // choice in st_.notify, and it comes back when the draft state is taken off.
    if (!isDraft()) st_.notify = on;
    refreshBits();
  });
  inner->addWidget(notifyBox_);
  if (!principal) {
    auto *draft = new QCheckBox(u"Save as a draft"_s, options_);
    draft->setObjectName(u"saveAsDraft"_s);
    draft->setChecked(st_.draft);
    connect(draft, &QCheckBox::toggled, this, [this](bool on) {
      st_.draft = on;
      refreshBits();
    });
    inner->addWidget(draft);
    draftLine_ = teacher::deskText(QString(), 12, 500, Kv::secondary, options_);
    draftLine_->setWordWrap(true);
    inner->addWidget(draftLine_);
  }
  column_->addWidget(options_);
  connect(optionsToggle_, &QPushButton::toggled, this, [this] { refreshBits(); });
  save_ = new QPushButton(host);
  save_->setObjectName(u"saveHomework"_s);
  save_->setDefault(true);
  connect(save_, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  column_->addWidget(save_);
  column_->addStretch(1);
  // Fills in what was left blank above: the summary, the state of the notify box, the file lines
  // and the button texts.
  refreshBits();
}

// Updates the parts that are derived from st_ and leaves the pickers and text fields alone, so a
// handler can call it without disturbing what the user is typing.
void HomeworkFormScreen::refreshBits() {
  // save_ is the last widget the first build() makes, so without it the others used below may not
  // exist yet.
  if (!save_) return;
  QString typeLabel = st_.taskType == u"assignment" ? u"Assignment"_s : st_.taskType == u"homework" ? u"Homework"_s : st_.taskType;
  // The parts join to a line such as "Homework · 2 files · notifies the class"; the file part is
  // left out when there are none.
  QStringList parts{typeLabel};
  const int files = int(st_.attachments.size());
  if (files > 0) parts << QString::number(files) + (files == 1 ? u" file"_s : u" files"_s);
  parts << (st_.notify ? u"notifies the class"_s : u"no notification"_s);
  summary_->setText(parts.join(u" · "_s));
  optionsToggle_->setText((optionsToggle_->isChecked() ? u"▾ "_s : u"▸ "_s) + u"More options"_s);
  options_->setVisible(optionsToggle_->isChecked());
  const bool draft = isDraft();
  {
    // Without the block, setting the box would fire its toggled handler, which calls this method
    // again.
    const QSignalBlocker block(notifyBox_);
    notifyBox_->setChecked(st_.notify && !draft);
  }
  notifyBox_->setEnabled(!draft);
  if (draftNote_) draftNote_->setVisible(st_.homeworkStatus == u"draft");
  if (draftLine_)
    draftLine_->setText(st_.draft ? u"Only you can see it. Students, parents and their notifications are untouched until you publish it."_s
                                  : u"It goes to the class straight away."_s);
  // the file lines
  while (QLayoutItem *item = files_->takeAt(0)) {
    // A line's own remove callback leads back here, so the widget may still be at work and can
    // only be deleted later. The layout item is no QObject and takeAt() hands over its ownership,
    // so it is deleted by hand.
    if (QWidget *w = item->widget()) w->deleteLater();
    delete item;
  }
  QPointer self(this);
  addFileLines(files_, st_.attachments, [self](int i) {
    // The index was fixed when the line was drawn, so it is checked against the list as it is now.
    // The refreshBits() that follows the erase renumbers the remaining lines.
    if (!self || i < 0 || i >= int(self->st_.attachments.size())) return;
    self->st_.attachments.erase(self->st_.attachments.begin() + i);
    self->refreshBits();
  }, options_);
  save_->setText(saveLabel());
  save_->setEnabled(!saving_);
}

QCoro::Task<void> HomeworkFormScreen::addFiles() {
  const bool principal = principalMode();
  QStringList extensions{u"pdf"_s, u"png"_s, u"jpg"_s, u"jpeg"_s};
  if (!principal) extensions << u"gif"_s << u"webp"_s;
  // The limits are 2 × 1024 × 1024 and 5 × 1024 × 1024 bytes. The same sizes are written out in
  // the text of the upload button and in tooBig, so the three have to be changed together.
  const qint64 limit = principal ? 2097152 : 5242880;
  QString tooBig = u" is over 5 MB — skipped."_s;
  if (principal) tooBig = u" is larger than 2MB"_s;
  QPointer self(this);
  // The count passed on is the room that is left, worked out before the picker opens. It is zero
  // or below when an edited homework already holds the limit or more.
  auto picking = pickAttachments(this, extensions, limit, tooBig, formFileType,
                                 kMaxHomeworkFiles - int(st_.attachments.size()), tooManyFiles);
  const std::vector<Json> picked = co_await std::move(picking);
  if (!self) co_return;
  for (const Json &a : picked) st_.attachments.push_back(a);
  refreshBits();
}

// Takes over only what the draft really has: an empty title or description, or marks that are not
// a number, leave the field as it is. Anything else replaces what was typed there, and nothing is
// saved yet.
void HomeworkFormScreen::applyDraft(const Json &draft) {
  const auto asText = [&](const char *key) { return textAt(draft, key).trimmed(); };
  if (!asText("title").isEmpty()) title_->setText(asText("title"));
  if (!asText("description").isEmpty()) notes_->setPlainText(asText("description"));
  if (const Json m = draft.value("max_marks", Json()); m.is_number()) marks_->setText(textOf(m));
  showSnack(this, u"Draft ready — read it through before you give it out."_s);
}

// Waits until the sheet closes and fills the form with its result. A sheet closed without a
// result, or text that does not parse, changes nothing.
QCoro::Task<void> HomeworkFormScreen::draftWithAi() {
  if (busy()) co_return;
  QPointer self(this);
  auto *sheet = new AiDraftSheet(nameOf(st_.classes, st_.classId), nameOf(st_.subjects, st_.subjectId), this);
  // The sheet is a child of the form, so after the wait either may be gone; both are held by
  // QPointer and tested one by one.
  QPointer<AiDraftSheet> held(sheet);
  co_await openAndWait(sheet);
  std::optional<Json> draft;
  if (held && held->value()) draft = tryParseJson(held->value()->toString().toStdString());
  if (held) held->deleteLater();
  // Without title_ the form has not been built, so there are no fields to fill.
  if (!self || !draft || !title_) co_return;
  applyDraft(*draft);
}

// On success the page closes, and saving_ stays set so that no second save can start meanwhile. On
// failure the button is freed and everything entered is still there for another try.
QCoro::Task<void> HomeworkFormScreen::save() {
  if (saving_ || !title_) co_return;
  const bool principal = principalMode();
  // the principal's form shows no marks field: nothing it did not show is sent
  const std::optional<double> marks = principal ? std::nullopt : marksOf(marks_->text());
  // The create below reads *st_.sectionId without a test, so a new homework without a section has
  // to be stopped here.
  const std::optional<QString> problem =
      principal ? validateHomeworkCreate(st_.assignedDate, st_.sectionId, st_.homeworkStatus, st_.subjectId, st_.dueDate,
                                         title_->text(), today())
                : validateHomework(st_.assignedDate, isEdit(), st_.dueDate, marks_->text(), st_.sectionId, title_->text());
  if (problem) {
    showSnack(this, *problem);
    co_return;
  }
  // a homework kept with more files than it may carry now is refused before it is sent
  if (st_.attachments.size() > size_t(kMaxHomeworkFiles)) {
    showSnack(this, tooManyFiles);
    co_return;
  }
  KavrelApi *api = apiOf(this);
  if (!api) co_return;
  saving_ = true;
  // Turns the button to "Saving…" and disables it, as saving_ is now set.
  refreshBits();
  QPointer self(this);
  const bool edit = isEdit();
  const bool draft = isDraft();
  const QString status = principal ? (st_.homeworkStatus.isEmpty() ? u"published"_s : st_.homeworkStatus)
                                   : (st_.draft ? u"draft"_s : u"published"_s);
  bool ok = false;
  // the create stored the homework but not its marks: it is there, so the form says so and
  // closes rather than invite a second copy
  std::optional<QString> partly;
  try {
    if (!edit) {
      // The number of students is an extra: if this read fails, it stays unset and the homework is
      // still created.
      std::optional<qint64> total;
      try {
        const std::vector<StudentRecord> page = co_await api->erp.students(100, *st_.sectionId);
        total = qint64(page.size());
      } catch (...) {
      }
      // st_ and the text fields are read next, so the form must still be there after the wait.
      if (!self) co_return;
      ErpApi::HomeworkExtras extras;
      extras.academicYearId = st_.session;
      extras.assignedDate = nonEmpty(st_.assignedDate);
      extras.attachments = st_.attachments;
      extras.maxMarks = marks;
      // The user's own staff record goes before a picked teacher.
      extras.teacherId = st_.ownStaffId ? st_.ownStaffId : st_.teacherId;
      extras.totalStudents = total;
      // its writes share one key, so a retry after a lost reply replays the stored create
      try {
        // A draft is created with notify off, even though st_.notify may still hold the user's
        // choice.
        co_await ErpApi(onceParts(this, api->client))
            .createHomework(st_.allowUpload, notes_->toPlainText(), nonEmpty(st_.dueDate), st_.notify && !draft, status,
                            *st_.sectionId, st_.subjectId, st_.taskType, title_->text().trimmed(), extras);
      } catch (const PartlyCreated &e) {
        // Caught here and not by the outer handler, so the save counts as done: ok is set, the
        // shared key is ended and the page closes with this message.
        partly = homeworkSavedWithoutMarks(e.message);
      }
      if (!self) co_return;
      // Reached only when the homework is stored. Any other failure jumps past it and so keeps the
      // key for the retry.
      onceDone(this);
    } else {
      // Cleared marks, subject and due date are sent as null so that the change reaches the stored
      // homework. An unset assigned date or teacher is left out, and the update says nothing about
      // it.
      Json body = Json::object();
      body["title"] = ss(title_->text().trimmed());
      body["description"] = ss(notes_->toPlainText());
      body["task_type"] = ss(st_.taskType);
      body["max_marks"] = marks ? Json(*marks) : Json(nullptr);
      // The draft box cannot express closed, so that state is read back from the stored homework.
      // With the box off, closed stays closed and anything else becomes published; with the box
      // on, it is a draft in either case.
      body["publish_status"] = st_.draft ? "draft" : (textAt(*args_.task, "publish_status") == u"closed" ? "closed" : "published");
      body["allow_upload"] = st_.allowUpload;
      body["notify"] = st_.notify;
      body["subject_id"] = st_.subjectId ? Json(ss(*st_.subjectId)) : Json(nullptr);
      // Left out for a user with a staff record, who had no picker for it, so their edit does not
      // name another teacher.
      if (!st_.ownStaffId && st_.teacherId) body["teacher_id"] = ss(*st_.teacherId);
      if (!st_.assignedDate.isEmpty()) body["assigned_date"] = ss(st_.assignedDate);
      body["due_date"] = st_.dueDate.isEmpty() ? Json(nullptr) : Json(ss(st_.dueDate));
      // The constructor prefers this date to due_date, so if it kept its old value, the next edit
      // would open with the old day.
      body["last_submission_date"] = body["due_date"];
      Json files = Json::array();
      for (const Json &a : st_.attachments) files.push_back(a);
      body["attachments"] = files;
      co_await ErpApi(once(this, api->client)).updateHomework(textAt(*args_.task, "id"), body);
    }
    // Reached only when no write has thrown, or when the create was stored without its marks.
    ok = true;
  } catch (...) {
  }
  if (!self) co_return;
  if (!ok) {
    saving_ = false;
    refreshBits();
    showSnack(this, edit ? u"Couldn't save the changes — try again."_s : u"Couldn't create — try again."_s);
    co_return;
  }
  QString done;
  // The partial save goes first, because the usual messages would report a complete one.
  if (partly) done = *partly;
  else if (edit) done = u"Assignment updated ✓"_s;
  else if (principal) done = status == u"draft" ? u"Saved as draft ✓"_s : u"Homework published to the class ✓"_s;
  else done = st_.draft ? u"Saved as a draft — the class sees nothing yet ✓"_s : u"Assignment given to the class ✓"_s;
  // Emitted while the form still exists and before closePage(), so that listeners can react to the
  // save first.
  Q_EMIT saved();
  // This page is about to close and would take its message along, so the message goes to the
  // parent if there is one.
  if (QWidget *below = parentWidget()) showSnack(below, done);
  else showSnack(this, done);
  closePage(this);
}

} // namespace kavrel::homework
