/*
 * Lets the user pick a class, a section and an exam, then shows that exam's papers with each
 * student's presence, or lets it be marked and saved. Picking a class or section drops the exams,
 * papers and rows below it, and redraw() rebuilds the pickers and cards from the members. A sheet
 * reply carries the id of its exam, and presentSheet() takes it in only while that exam is still
 * the one picked. Marks change statuses_ alone until save() sends them together and reads the
 * sheet back. sheetExamId_ names the exam those statuses belong to, and it must equal examId_
 * before anything is sent.
 */
#include "features/exams/exam_attendance_screen.h"

#include "core/values/month_names.h"
#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/loading_panel.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/exams/exam_hall_kit.h"
#include "features/exams/exams_kit.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::exams {

using namespace academic;

namespace {

// A picker shows its value only while the value is one of its choices.
std::optional<QString> shownValue(const std::optional<QString> &value, const std::vector<Choice> &choices) {
  if (!value) return std::nullopt;
  for (const Choice &c : choices)
    if (c.id == *value) return value;
  return std::nullopt;
}

// Checks a list from the server and copies it out. A null list passes, while any other value that
// is not an array throws, and so does a single entry that is not an object, so one bad entry
// rejects the whole list.
std::vector<Json> objects(const Json &list) {
  if (!list.is_null() && !list.is_array()) throw std::runtime_error("the attendance sheet is not a list");
  std::vector<Json> out;
  for (const Json &e : listOr(list)) {
    if (!e.is_object()) throw std::runtime_error("the attendance sheet holds an entry that is not an object");
    out.push_back(e);
  }
  return out;
}

} // namespace

QString attendancePaperDate(const Json &paper) {
  // Only the first ten characters are parsed, so a time part after a yyyy-mm-dd day does no harm.
  // Text that is missing, too short or not a real day ends as "No date".
  const auto day = parseIsoDate(textAt(paper, "paper_date").left(10));
  if (!day || !day->isValid()) return u"No date"_s;
  return dayMonth(*day, false);
}

ExamAttendanceScreen::ExamAttendanceScreen(bool viewOnly, QWidget *parent) : QWidget(parent), viewOnly_(viewOnly) {
  setObjectName(u"examAttendanceScreen"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(new KvAppBar({.title = viewOnly ? u"View Exam Attendance"_s : u"Student Exam Attendance"_s}, this));
  // the classes first: until they come, and when they fail, the whole body says so
  bootPanel_ = new LoadingPanel([this] { return fetchClasses(); },
                                [this](LoadingPanel &, const Json &data) {
                                  const Json &classes = listOr(member(data, "classes"));
                                  const Json &sections = listOr(member(data, "sections"));
                                  classes_.assign(classes.begin(), classes.end());
                                  sections_.assign(sections.begin(), sections.end());
                                  redraw();
                                });
  bootPanel_->setObjectName(u"classesPanel"_s);
  bootPanel_->setLoadingText(u"Loading classes"_s);
  bootPanel_->setFailureSentence(u"Could not load classes."_s);
  bootPanel_->setRetry({}, RetryShape::none); // a failure is final for this opening
  auto *page = new QWidget;
  auto *body = new QVBoxLayout(page);
  body->setContentsMargins(16, 12, 16, 16);
  body->setSpacing(10);
  // This layout and cards_ stay for the life of the screen. redraw() empties and refills them, so
  // nothing should keep a pointer to a widget inside either one.
  pickers_ = new QVBoxLayout;
  pickers_->setContentsMargins(0, 0, 0, 0);
  body->addLayout(pickers_);
  sheetPanel_ = new LoadingPanel([this] { return fetchSheet(); }, [this](LoadingPanel &, const Json &data) { presentSheet(data); },
                                 page);
  sheetPanel_->setObjectName(u"sheetPanel"_s);
  sheetPanel_->setLoadingText(u"Loading the attendance sheet"_s);
  // The message is passed on unchanged because fetchSheet() has already chosen the sentence to
  // show.
  sheetPanel_->setFailureText([](const QString &message) { return message; });
  auto *cardsBox = new QWidget;
  cards_ = new QVBoxLayout(cardsBox);
  cards_->setContentsMargins(0, 0, 0, 0);
  cards_->setSpacing(10);
  sheetPanel_->setContent(cardsBox);
  body->addWidget(sheetPanel_);
  body->addStretch(1);
  bootPanel_->setContent(page);
  col->addWidget(readableScroll(bootPanel_, 960), 1);
  // Has to come last, since redraw() uses pickers_, cards_ and sheetPanel_. With no exam picked
  // yet it draws empty pickers and the hint to choose one.
  redraw();
}

bool ExamAttendanceScreen::sheetLoading() const { return sheetPanel_->busy(); }

// Takes 32 from the screen width, caps the result at 960, takes 28 more and asks for at least 720.
// A screen 780 wide gives 748 - 28 = 720 and counts as wide, while 779 gives 719 and does not.
bool ExamAttendanceScreen::cardWide() const { return std::min(960, width() - 32) - 28 >= 720; }

void ExamAttendanceScreen::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  // Rebuilds only when the width crosses the limit, not on each resize step, because a redraw
  // replaces every picker and card.
  if (cardWide() != drawnWide_) redraw();
}

void ExamAttendanceScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // A widget is shown again whenever it returns to view. The flag keeps the class lists to one
  // load and leaves the picks and marks as they were.
  if (started_) return;
  started_ = true;
  boot();
}

QCoro::Task<void> ExamAttendanceScreen::boot() { co_await bootPanel_->reload(); }

QCoro::Task<Json> ExamAttendanceScreen::fetchClasses() {
  KavrelApi *api = &examsReadApi(this);
  // Both reads are started before either is awaited, so they run side by side and the wait is
  // about as long as the slower one. If either throws, the whole load fails, as the screen needs
  // both lists.
  auto classesRead = api->erp.classes();
  auto sectionsRead = api->erp.sections();
  std::vector<Json> classes = co_await std::move(classesRead);
  std::vector<Json> sections = co_await std::move(sectionsRead);
  co_return Json{{"classes", Json(std::move(classes))}, {"sections", Json(std::move(sections))}};
}

void ExamAttendanceScreen::chooseClass(const QString &id) {
  classId_ = id;
  sectionId_.reset();
  exams_.clear();
  papers_.clear();
  rows_.clear();
  examId_.reset();
  // Outdates an exam list still on its way for the section just dropped. Without this, its late
  // reply would fill exams_ although no section is picked.
  ++examsAsked_;
  redraw();
  // Comes after examId_ is reset, because clearFailure() acts only when no exam is picked.
  clearFailure();
}

QCoro::Task<void> ExamAttendanceScreen::chooseSection(const QString &id) {
  sectionId_ = id;
  exams_.clear();
  papers_.clear();
  rows_.clear();
  examId_.reset(); // a sheet still on its way belongs to the exam just dropped
  // Each pick takes a new number and keeps it across the wait. If section A is asked as 1 and
  // section B as 2, the reply for A finds 2 in examsAsked_ and is dropped, whichever reply comes
  // first.
  const std::uint64_t asked = ++examsAsked_;
  redraw();
  clearFailure();
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  ErpApi::ExamFilter filter;
  filter.sectionId = id;
  std::vector<Json> exams;
  try {
    auto read = api->erp.formalExams(filter);
    exams = co_await std::move(read);
  } catch (...) {
    // A failed read is treated as an empty list, so the exam picker shows its hint for no exams
    // and no error is raised.
    exams.clear();
  }
  // The screen may have been destroyed during the wait, so self is tested first and examsAsked_ is
  // read only if it still exists.
  if (!self || asked != examsAsked_) co_return;
  exams_ = std::move(exams);
  redraw();
}

// a failure of a sheet no longer asked for leaves the panel: a read of nothing clears it
void ExamAttendanceScreen::clearFailure() {
  if (sheetPanel_->error() && !examId_) sheetPanel_->reload();
}

QCoro::Task<void> ExamAttendanceScreen::chooseExam(const QString &id) {
  examId_ = id;
  co_await loadSheet();
}

// Finds the status list of a paper, adding an empty one when there is none, so the result is never
// null. The pointer leads into statuses_ and holds only until another paper is added there or the
// vector is replaced, so use it at once.
std::vector<std::pair<QString, QString>> *ExamAttendanceScreen::statusesOf(const QString &paperId) {
  for (auto &[paper, map] : statuses_)
    if (paper == paperId) return &map;
  statuses_.emplace_back(paperId, std::vector<std::pair<QString, QString>>());
  return &statuses_.back().second;
}

QCoro::Task<void> ExamAttendanceScreen::loadSheet() {
  if (!examId_) co_return;
  // The read is started before the redraw and awaited after it, so that redraw() finds the panel
  // busy and draws Save disabled.
  auto read = sheetPanel_->reload();
  redraw(); // Save waits for the sheet
  co_await std::move(read);
}

// The reply takes one of three shapes, each with the exam id: "sheet" holds a good read, "kept"
// holds the failure text when an earlier sheet is held, and the id alone means there is nothing to
// show. A failure with no earlier sheet is thrown for the panel to tell.
QCoro::Task<Json> ExamAttendanceScreen::fetchSheet() {
  if (!examId_) co_return Json{{"exam", ""}};
  KavrelApi *api = &examsReadApi(this);
  // Copied because examId_ may change during the wait. The copy tags the reply and shows
  // afterwards whether the pick has moved on.
  const QString examId = *examId_;
  const bool held = sheetExamId_.has_value();
  QPointer self(this);
  QString failure;
  try {
    auto read = api->erp.examAttendance(examId);
    Json sheet = co_await std::move(read);
    // The returned copies are dropped, as only the throw matters here. It lands in the general
    // catch below, so a malformed sheet fails like any other read and never reaches
    // presentSheet().
    objects(member(sheet, "papers")); // an entry that is not an object fails the load
    objects(member(sheet, "rows"));
    co_return Json{{"exam", ss(examId)}, {"sheet", std::move(sheet)}};
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (...) {
    failure = u"Could not load the attendance sheet."_s;
  }
  // The user has picked something else meanwhile, so the failure is not reported. The bare id
  // makes presentSheet() just redraw.
  if (self && self->examId_ != examId) co_return Json{{"exam", ss(examId)}};
  // a sheet held stays in view, with the failure told in a snack bar
  if (held) co_return Json{{"exam", ss(examId)}, {"kept", ss(failure)}};
  throw std::runtime_error(failure.toStdString());
}

void ExamAttendanceScreen::presentSheet(const Json &data) {
  // Nothing is taken over from a reply for another exam or one without a sheet. With no exam
  // picked, the empty id matches the empty default, and the missing "sheet" still leads here.
  if (textAt(data, "exam") != examId_.value_or(QString()) || !data.contains("sheet")) {
    if (data.contains("kept") && textAt(data, "exam") == examId_.value_or(QString())) showSnack(this, textAt(data, "kept"));
    redraw();
    return;
  }
  const Json &sheet = data.at("sheet");
  std::vector<Json> papers = objects(member(sheet, "papers"));
  std::vector<Json> rows = objects(member(sheet, "rows"));
  // The new statuses are built in a local and moved into the members at the end, so the screen
  // never holds papers from one sheet with statuses from another.
  PaperStatuses statuses;
  auto slot = [&statuses](const QString &paper) -> std::vector<std::pair<QString, QString>> & {
    for (auto &[p, map] : statuses)
      if (p == paper) return map;
    statuses.emplace_back(paper, std::vector<std::pair<QString, QString>>());
    return statuses.back().second;
  };
  // Gives each paper its slot first, so the slots follow the order of the papers even when the
  // first student has marks for the last paper only.
  for (const Json &p : papers) slot(textAt(p, "id"));
  for (const Json &row : rows) {
    const Json &marks = member(row, "attendance");
    // A student without marks keeps a line in rows_ but gets no status entry, which is how "not
    // taken" is represented.
    if (!marks.is_object()) continue;
    const QString student = textAt(row, "student_id");
    for (auto it = marks.begin(); it != marks.end(); ++it) {
      auto &map = slot(qs(it.key()));
      const QString status = textOf(it.value());
      auto found = std::find_if(map.begin(), map.end(), [&](const auto &e) { return e.first == student; });
      if (found != map.end()) found->second = status;
      else map.emplace_back(student, status);
    }
  }
  papers_ = std::move(papers);
  rows_ = std::move(rows);
  statuses_ = std::move(statuses);
  sheetExamId_ = textAt(data, "exam");
  redraw();
}

// Replaces the student's status or appends a first one, so a student has one entry per paper here.
// Nothing is sent until save().
void ExamAttendanceScreen::mark(const QString &paperId, const QString &studentId, const QString &status) {
  auto *map = statusesOf(paperId);
  auto found = std::find_if(map->begin(), map->end(), [&](const auto &e) { return e.first == studentId; });
  if (found != map->end()) found->second = status;
  else map->emplace_back(studentId, status);
  redraw();
}

void ExamAttendanceScreen::markAll(const QString &paperId, const QString &status) {
  auto *map = statusesOf(paperId);
  // The old entries must go first: statusOf() returns the first match, so an old mark left in
  // front would hide the new one.
  map->clear();
  for (const Json &row : rows_) map->emplace_back(textAt(row, "student_id"), status);
  redraw();
}

// Counts marks, not students: one student marked in two papers adds 2. Zero keeps Save disabled.
int ExamAttendanceScreen::taken() const {
  int n = 0;
  for (const auto &[paper, map] : statuses_) n += int(map.size());
  return n;
}

std::optional<QString> ExamAttendanceScreen::statusOf(const QString &paperId, const QString &studentId) const {
  for (const auto &[paper, map] : statuses_)
    if (paper == paperId)
      for (const auto &[student, status] : map)
        if (student == studentId) return status;
  return std::nullopt;
}

// Walks papers_ on the outside, so entries go out in paper order and a status held for a paper
// outside the sheet is left out. Students without a mark are not sent at all.
Json ExamAttendanceScreen::entries() const {
  Json out = Json::array();
  for (const Json &p : papers_) {
    const QString id = textAt(p, "id");
    for (const auto &[paper, map] : statuses_) {
      if (paper != id) continue;
      for (const auto &[student, status] : map)
        out.push_back(Json{{"paper_id", ss(paper)}, {"student_id", ss(student)}, {"status", ss(status)}});
    }
  }
  return out;
}

QCoro::Task<void> ExamAttendanceScreen::save() {
  KavrelApi *api = examsApi(this);
  // the statuses held belong to the sheet's own exam, never to a newer pick
  if (!api || saving_ || !sheetExamId_ || examId_ != sheetExamId_ || taken() == 0) co_return;
  QPointer self(this);
  // The id and the body are fixed before the wait, so a pick or mark made while the write runs
  // cannot alter what is sent.
  const QString examId = *sheetExamId_;
  const Json body = entries();
  // Set before the first wait, so a second click finds it and returns. It stays set through the
  // reload below, which keeps Save off until the sheet has been read back.
  saving_ = true;
  redraw();
  try {
    ErpApi onceApi(once(this, api->client));
    auto write = onceApi.saveExamAttendance(examId, body);
    co_await std::move(write);
    if (!self) co_return;
    showSnack(this, u"Attendance saved ✓"_s);
    co_await loadSheet();
  } catch (const ApiError &e) {
    if (self) showSnack(this, e.message);
  } catch (...) {
    if (self) showSnack(this, u"Couldn't save the attendance"_s);
  }
  // Reached after success and after failure alike. A failed write leaves statuses_ untouched, so
  // the same marks can be sent again.
  if (!self) co_return;
  saving_ = false;
  redraw();
}

QWidget *ExamAttendanceScreen::pickers() {
  // side by side once the card is 720 points wide, stacked below that
  auto *row = new QWidget;
  auto *box = new QBoxLayout(cardWide() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, row);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(12);
  QPointer self(this);
  // Stays empty until a class is picked, and the section picker then shows its hint to pick a
  // class first.
  std::vector<Json> classSections;
  for (const Json &s : sections_)
    if (classId_ && textAt(s, "class_id") == *classId_) classSections.push_back(s);
  const auto classChoices = rowChoices(classes_, [](const Json &c) { return textAt(c, "name"); });
  const auto sectionChoices = rowChoices(classSections, [](const Json &s) -> QString { return u"Section "_s + textAt(s, "name"); });
  const auto examChoices = rowChoices(exams_, [](const Json &e) { return textAt(e, "name"); });
  auto *cls = new KvPicker({.label = u"Class"_s,
                            .value = shownValue(classId_, classChoices),
                            .choices = classChoices,
                            .onChanged = [self](QString v) {
                              if (self) self->chooseClass(v);
                            }});
  cls->setObjectName(u"classPicker"_s);
  auto *sec = new KvPicker({.label = u"Section"_s,
                            .value = shownValue(sectionId_, sectionChoices),
                            .choices = sectionChoices,
                            .onChanged = [self](QString v) {
                              if (self) self->chooseSection(v);
                            },
                            .emptyHint = classId_ ? u"No sections in this class"_s : u"Pick a class first"_s});
  sec->setObjectName(u"sectionPicker"_s);
  auto *exam = new KvPicker({.label = u"Exam"_s,
                             .value = shownValue(examId_, examChoices),
                             .choices = examChoices,
                             .onChanged = [self](QString v) {
                               if (self) self->chooseExam(v);
                             },
                             .emptyHint = sectionId_ ? u"No exams for this selection"_s : u"Pick a section first"_s});
  exam->setObjectName(u"examPicker"_s);
  box->addWidget(cls, 1);
  box->addWidget(sec, 1);
  box->addWidget(exam, 1);
  return new KvCard(row);
}

QWidget *ExamAttendanceScreen::cell(const QString &paperId, const QString &studentId) {
  const std::optional<QString> status = statusOf(paperId, studentId);
  if (viewOnly_) {
    // The default covers a student with no mark and also a status that is neither present nor
    // absent.
    QString text = u"Not taken"_s;
    KvToneColors colours{opaque(0xF5F8FF), opaque(0x6B7690)};
    if (status == u"present"_s) text = u"Present"_s, colours = {opaque(0xECFDF5), opaque(0x047857)};
    else if (status == u"absent"_s) text = u"Absent"_s, colours = {opaque(0xFFF1F2), opaque(0xE11D48)};
    auto *chip = new KvChip(text, colours);
    chip->setObjectName(u"attendanceStatus"_s);
    chip->setType(14, 600);
    return chip;
  }
  auto *box = new QWidget;
  auto *h = new QHBoxLayout(box);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(4);
  QPointer self(this);
  for (const auto &[value, tip, mark, colour] :
       {std::tuple{u"present"_s, u"Present"_s, u"✓"_s, "#047857"}, std::tuple{u"absent"_s, u"Absent"_s, u"✕"_s, "#E11D48"}}) {
    auto *b = new QToolButton(box);
    b->setObjectName(value == u"present"_s ? u"markPresent"_s : u"markAbsent"_s);
    b->setText(mark);
    b->setToolTip(plainToolTip(tip));
    b->setAccessibleName(tip);
    b->setCheckable(true);
    // A missing status equals neither value, so both buttons stay off. Clicking the one already on
    // stores the same status again, so a mark can be switched but not taken back.
    b->setChecked(status == value);
    const bool on = status == value;
    b->setStyleSheet(QStringLiteral("QToolButton { border-radius: 14px; min-width: 28px; min-height: 28px; font-weight: 700;"
                                    " color: %1; background: %2; }")
                         .arg(on ? u"#FFFFFF"_s : u"#6B7690"_s, on ? QLatin1StringView(colour) : u"#E3EAF8"_s));
    // The ids and the value are captured by copy, because the loop's own variables are gone by the
    // time a click comes.
    connect(b, &QToolButton::clicked, this, [self, paperId, studentId, value] {
      if (self) self->mark(paperId, studentId, value);
    });
    h->addWidget(b);
  }
  return box;
}

QWidget *ExamAttendanceScreen::paperCard(const Json &paper) {
  const QString id = textAt(paper, "id");
  auto *inner = new QWidget;
  auto *c = new QVBoxLayout(inner);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(6);
  auto *head = new QHBoxLayout;
  head->addWidget(examText(textAt(paper, "subject_name", u"—"_s) + u" · "_s + attendancePaperDate(paper), inner,
                           u"font-weight: 700;"_s),
                  1);
  int present = 0, absent = 0;
  for (const Json &row : rows_) {
    const auto s = statusOf(id, textAt(row, "student_id"));
    // Each comparison adds 0 or 1. With 30 students, 20 present and 3 absent, the card reads "20P
    // / 3A", and the 7 without a mark appear in neither number.
    present += s == u"present"_s;
    absent += s == u"absent"_s;
  }
  auto *count = examText(QString::number(present) + u"P / "_s + QString::number(absent) + u"A"_s, inner, u"color: #6B7690;"_s);
  count->setObjectName(u"paperCount"_s);
  count->setWordWrap(false);
  head->addWidget(count);
  c->addLayout(head);
  QPointer self(this);
  if (!viewOnly_) {
    auto *all = new QHBoxLayout;
    auto *allPresent = new QPushButton(u"All present"_s);
    allPresent->setObjectName(u"allPresent"_s);
    allPresent->setProperty("kind", u"text"_s);
    connect(allPresent, &QPushButton::clicked, this, [self, id] {
      if (self) self->markAll(id, u"present"_s);
    });
    auto *allAbsent = new QPushButton(u"All absent"_s);
    allAbsent->setObjectName(u"allAbsent"_s);
    allAbsent->setProperty("kind", u"text"_s);
    allAbsent->setStyleSheet(u"color: #E11D48;"_s);
    connect(allAbsent, &QPushButton::clicked, this, [self, id] {
      if (self) self->markAll(id, u"absent"_s);
    });
    all->addWidget(allPresent);
    all->addWidget(allAbsent);
    all->addStretch(1);
    c->addLayout(all);
  }
  for (const Json &row : rows_) {
    auto *line = new QHBoxLayout;
    // Shows the roll number, or the admission number when that is empty, or a dash when both are,
    // so students with the same name can be told apart where a number exists.
    QString tag = textAt(row, "roll_no");
    if (tag.isEmpty()) tag = textAt(row, "admission_no");
    if (tag.isEmpty()) tag = u"—"_s;
    const QString text = textAt(row, "student_name", u"—"_s) + u"  ·  "_s + tag;
    auto *name = new QLabel(text);
    // Names are data, so characters such as < are shown as typed and not read as markup.
    name->setTextFormat(Qt::PlainText);
    name->setToolTip(plainToolTip(text));
    name->setMinimumWidth(40);
    // Ignoring the label's preferred width lets a long name be cut down to 40 pixels without
    // pushing the buttons off the card. The tooltip still has the full text.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(name, 1);
    line->addWidget(cell(id, textAt(row, "student_id")));
    c->addLayout(line);
  }
  auto *card = new KvCard(inner);
  card->setObjectName(u"paperCard"_s);
  return card;
}

void ExamAttendanceScreen::redraw() {
  clearBox(pickers_);
  clearBox(cards_);
  // Remembers the layout drawn here, which resizeEvent() compares with the new width.
  drawnWide_ = cardWide();
  pickers_->addWidget(pickers());
  // Tested before the empty cases, because papers_ may be empty only since the sheet has not come
  // yet, and the hint about a missing datesheet would then be wrong.
  if (sheetPanel_->busy()) {
    sheetPanel_->showContent(); // the sheet held stays under the busy bar; Save waits
  } else if (!examId_) {
    sheetPanel_->showEmpty({.text = u"Pick a class, section and exam to see who sat each paper."_s});
    return;
  } else if (papers_.empty()) {
    sheetPanel_->showEmpty(
        {.text = u"This exam has no datesheet yet — add its papers under Exam Management → Manage Exam Schedule first."_s});
    return;
  } else if (rows_.empty()) {
    sheetPanel_->showEmpty({.text = u"No students are enrolled in this exam's section."_s});
    return;
  } else {
    sheetPanel_->showContent();
  }
  for (const Json &p : papers_) cards_->addWidget(paperCard(p));
  // The paper check still matters here, as a busy panel reaches this point with no papers during a
  // first load.
  if (!viewOnly_ && !papers_.empty()) {
    auto *save = new QPushButton(saving_ ? u"Saving…"_s : u"Save attendance"_s);
    save->setObjectName(u"saveAttendance"_s);
    save->setProperty("kind", u"filled"_s);
    // Repeats the conditions that save() checks and adds the busy one, so marks cannot be sent
    // while a reload is about to replace them.
    save->setEnabled(!saving_ && !sheetPanel_->busy() && taken() > 0 && examId_ == sheetExamId_);
    QPointer self(this);
    connect(save, &QPushButton::clicked, this, [self] {
      if (self) self->save();
    });
    cards_->addWidget(save, 0, Qt::AlignRight);
  }
}

} // namespace kavrel::exams
