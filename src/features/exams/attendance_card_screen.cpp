/*
 * Builds printable hall registers for one exam and one section. The first read fills the picker
 * lists, and each year, class or section pick runs loadExams, which clears the exam and sheet
 * before asking for the exams again. generate then joins the exam's rows with the section's roster
 * into sheet_, which holds unsorted candidates and sorted papers. Preview, summary and print all
 * derive their pages from sheet_ through pages(), so order and page size can change without
 * another request. State changes end in redraw, which rebuilds the whole body from the members.
 */
#include "features/exams/attendance_card_screen.h"

#include "core/values/month_names.h"
#include "core/academic/exam_mgmt.h"
#include "core/academic/exam_register.h"
#include "core/academic/json_read.h"
#include "core/academic/sitting_plan.h"
#include "core/api/kavrel_api.h"
#include "core/net/try_load.h"
#include "core/values/class_order.h"
#include "features/common/clamp_text.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/exams/exam_hall_kit.h"
#include "features/exams/exams_kit.h"
#include "features/print/pdf_print.h"
#include "features/print/print_button.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace kavrel::exams {

using namespace academic;

namespace {

// Gives the fallback for text that is not a whole number: "7" gives 7, while "" or "x" gives the
// fallback.
int rowsOf(const QString &text, int fallback) {
  bool ok = false;
  const int n = text.toInt(&ok);
  return ok ? n : fallback;
}

// Takes the task by value so it lives in this coroutine's frame until the reply arrives. Any
// exception becomes an empty list, so callers cannot tell a failed read from one that found
// nothing.
template <typename T> QCoro::Task<std::vector<Json>> orEmpty(QCoro::Task<T> task) {
  try {
    std::vector<Json> rows = co_await std::move(task);
    co_return rows;
  } catch (...) {
    co_return std::vector<Json>();
  }
}

// The path is a by-value parameter because the callers pass a temporary, which would be gone after
// the first suspension. The client is only referenced and has to outlive the request.
QCoro::Task<std::vector<Json>> recordsOrEmpty(ApiClient &client, QString path) {
  try {
    const Json reply = co_await client.get(path);
    co_return ApiClient::items(reply);
  } catch (...) {
    co_return std::vector<Json>();
  }
}

} // namespace

// Only the first ten characters are parsed, so a timestamp such as "2025-03-05T00:00:00" is read
// as 2025-03-05. Missing or unreadable dates give the dash.
QString sheetDate(const Json &paper) {
  const auto day = parseIsoDate(textAt(paper, "paper_date").left(10));
  if (!day || !day->isValid()) return u"—"_s;
  return shortDayName(day->dayOfWeek()) + u", "_s + dayMonthYear(*day, true);
}

QString sheetTimes(const Json &paper) {
  return fmtClock(member(paper, "start_time")) + u" – "_s + fmtClock(member(paper, "end_time"));
}

AttendanceCardScreen::AttendanceCardScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"attendanceCardScreen"_s);
  // The button's callback checks this guarded pointer, so a press that arrives after the screen is
  // destroyed does nothing.
  QPointer self(this);
  printAction_ = new PrintButton(u"Print / PDF"_s, [self] {
    if (self) self->print();
  });
  printAction_->setObjectName(u"printSheets"_s);
  setHeader(new KvAppBar({.title = u"Exam Attendance Sheet"_s, .actions = {printAction_}}, this));
  auto *page = new QWidget;
  body_ = new QVBoxLayout(page);
  body_->setContentsMargins(16, 12, 16, 16);
  body_->setSpacing(10);
  setContent(readableScroll(page, 960));
  // Draws the empty pickers before any data arrives. It has to come last, since redraw uses both
  // body_ and printAction_.
  redraw();
}

// every read gives an empty list when it fails: the pickers then offer nothing
QCoro::Task<Json> AttendanceCardScreen::fetch() {
  KavrelApi *api = &examsReadApi(this);
  // A QCoro task starts running when it is created, so all five reads are under way before the
  // first co_await. Awaiting each call as it is made would run them one after another.
  auto years = orEmpty(api->erp.academicYears());
  auto classes = orEmpty(api->erp.classes());
  auto sections = orEmpty(api->erp.sections());
  auto halls = recordsOrEmpty(api->client, u"/api/erp/records/exam-hall-detail?limit=100"_s);
  auto plans = recordsOrEmpty(api->client, u"/api/erp/records/exam-hall-plan?limit=100"_s);
  std::vector<Json> y = co_await std::move(years);
  std::vector<Json> c = co_await std::move(classes);
  std::vector<Json> s = co_await std::move(sections);
  std::vector<Json> h = co_await std::move(halls);
  std::vector<Json> p = co_await std::move(plans);
  co_return Json{{"years", Json(y)}, {"classes", Json(c)}, {"sections", Json(s)}, {"halls", Json(h)}, {"plans", Json(p)}};
}

void AttendanceCardScreen::present(const Json &data) {
  // The keys must match those that fetch() puts in its result, because at() throws on a missing
  // one.
  const auto list = [&data](const char *key) { return data.at(key).get<std::vector<Json>>(); };
  years_ = list("years");
  classes_ = classesInOrder(list("classes"));
  sections_ = list("sections");
  halls_ = namedRecords(list("halls"));
  plans_ = namedRecords(list("plans"));
  // Each present() puts the year back to the current one, whatever was picked before.
  yearId_ = currentYearId(years_);
  redraw();
}

// Clears everything that depends on the section first, so an exam or sheet of the former section
// cannot stay on screen while the new list loads.
QCoro::Task<void> AttendanceCardScreen::loadExams() {
  exams_.clear();
  examId_.reset();
  sheet_.reset();
  // Numbers this request. The count goes up before the early return below, so clearing the section
  // also invalidates a reply still on its way.
  const std::uint64_t asked = ++examsAsked_;
  redraw();
  KavrelApi *api = examsApi(this);
  if (!api || !sectionId_) co_return;
  QPointer self(this);
  ErpApi::ExamFilter filter;
  filter.sectionId = *sectionId_;
  filter.academicYearId = yearId_.value_or(QString());
  std::vector<Json> exams = co_await orEmpty(api->erp.formalExams(filter));
  // If section A is request 1 and section B follows as request 2, A's late reply finds 1 != 2 and
  // is dropped. The self test must come first, as examsAsked_ belongs to the screen.
  if (!self || asked != examsAsked_) co_return;
  exams_ = std::move(exams);
  redraw();
}

// Does nothing without an exam and a section, or while another build runs. The former sheet_ is
// kept during the build and replaced only on success.
QCoro::Task<void> AttendanceCardScreen::generate() {
  KavrelApi *api = examsApi(this);
  if (!api || !examId_ || !sectionId_ || building_) co_return;
  QPointer self(this);
  building_ = true;
  error_.reset();
  redraw();
  // Copied because the user can pick another exam while the reads are pending; the copy is
  // compared with examId_ before the result is stored.
  const QString examId = *examId_;
  try {
    // Both requests are started before either is awaited, so they overlap.
    auto sheetRead = api->erp.examAttendance(examId);
    auto rosterRead = api->erp.allStudents(*sectionId_);
    const Json reply = co_await std::move(sheetRead);
    const std::vector<StudentRecord> roster = co_await std::move(rosterRead);
    if (!self) co_return;
    // Keeps only the exam rows whose student is on the section's roster. The set makes each lookup
    // constant time instead of a scan of the roster per row.
    QSet<QString> ids;
    for (const StudentRecord &st : roster) ids.insert(st.id);
    AttendanceSheet built;
    for (const Json &row : listOr(member(reply, "rows")))
      if (ids.contains(textAt(row, "student_id"))) built.candidates.push_back(row);
    // The name in the reply wins. Without one, the name comes from the exam list already loaded,
    // and stays empty if the exam is not there.
    const Json &name = member(reply, "exam");
    if (!name.is_null()) built.exam = textOf(name);
    else if (const Json *e = rowById(exams_, examId)) built.exam = textAt(*e, "name");
    built.papers = sortPapers(listOr(member(reply, "papers")));
    // A result for an exam that is no longer the chosen one is discarded.
    if (examId_ == examId) sheet_ = std::move(built);
  } catch (...) {
    if (!self) co_return;
    error_ = u"Couldn't load this exam's datesheet and roster."_s;
  }
  // Reached after success and failure alike, so the button is enabled again in both cases.
  building_ = false;
  redraw();
}

// Works the pages out afresh on each call, so a new order or page size needs only a redraw. With
// 20 candidates and rows of 7 and 9, the pages hold 7, 9 and 4.
std::vector<Json> AttendanceCardScreen::pages() const {
  if (!sheet_) return {};
  return paginateRegister(sortCandidates(sheet_->candidates, order_), rowsOf(firstRows_, 7), rowsOf(otherRows_, 9));
}

// Every paper has the same candidates and so the same page count, which is why the sheet total is
// a plain product: 2 papers of 3 pages make 6.
QString AttendanceCardScreen::summary() const {
  if (!sheet_) return {};
  const size_t papers = sheet_->papers.size(), pageCount = pages().size();
  return sheet_->exam + u" · "_s + QString::number(sheet_->candidates.size()) + u" candidates · "_s +
         QString::number(papers) + u" "_s + (papers == 1 ? u"paper"_s : u"papers"_s) + u" · "_s +
         QString::number(pageCount) + u" page"_s + (pageCount == 1 ? u""_s : u"s"_s) + u" per paper — "_s +
         QString::number(papers * pageCount) + u" sheets to print"_s;
}

QString AttendanceCardScreen::classLabel() const {
  return hallSectionLabel(rowById(classes_, classId_), rowById(sections_, sectionId_));
}

// The chosen hall's name comes first, then the paper's own room, then a dash. The building is
// added only for a chosen hall, and the plan follows in brackets, as in "Main Hall · Block B (Plan
// A)".
QString AttendanceCardScreen::hallLabel(const Json &paper) const {
  const Json *hall = rowById(halls_, hallId_);
  QString label = hall ? textAt(*hall, "name") : QString();
  if (label.isEmpty()) label = textAt(paper, "room");
  if (label.isEmpty()) label = u"—"_s;
  if (hall && !textAt(*hall, "building").isEmpty()) label += u" · "_s + textAt(*hall, "building");
  if (const Json *plan = rowById(plans_, planId_); plan && !textAt(*plan, "name").isEmpty())
    label += u" ("_s + textAt(*plan, "name") + u")"_s;
  return label;
}

// Builds one PDF section per paper and page. Nothing suspends before the final co_await, so sheet_
// and the picks cannot change while the sections are put together.
QCoro::Task<void> AttendanceCardScreen::print() {
  if (!sheet_ || sheet_->candidates.empty()) {
    showSnack(this, u"Nothing to print"_s);
    co_return;
  }
  KavrelApi *api = examsApi(this);
  const std::vector<Json> split = pages();
  // These must be the same sizes and fallbacks that pages() uses, or the serial numbers would not
  // follow the split.
  const int first = rowsOf(firstRows_, 7), later = rowsOf(otherRows_, 9);
  std::vector<PdfSection> sections;
  std::vector<PdfValue> headers;
  for (const QString &h : registerColumns()) headers.push_back(h);
  for (const Json &paper : sheet_->papers) {
    for (size_t p = 0; p < split.size(); ++p) {
      std::vector<std::vector<PdfValue>> rows;
      int r = 0;
      for (const Json &c : split[p]) {
        // r restarts on each page, so the rows of earlier pages are added. With 7 and 9, the first
        // row of the third page (p = 2) is 7 + 1 * 9 + 1 = 17.
        const int serial = p == 0 ? ++r : first + int(p - 1) * later + ++r;
        std::vector<PdfValue> cells;
        for (const QString &cell : registerRow(c, serial)) cells.push_back(cell);
        rows.push_back(std::move(cells));
      }
      const QString subject = textAt(paper, "subject_name", u"—"_s);
      sections.push_back({pdfTitle(u"Exam Attendance Sheet · "_s + sheet_->exam,
                                   u"Page "_s + QString::number(p + 1) + u" of "_s + QString::number(split.size())),
                          pdfFacts({{u"Class"_s, classLabel()},
                                    {u"Paper"_s, subject},
                                    {u"Date & time"_s, sheetDate(paper) + u" · "_s + sheetTimes(paper)},
                                    {u"Hall"_s, hallLabel(paper)}}),
                          pdfTable(headers, rows), pdfSpace(18),
                          pdfText(u"Present: ______    Absent: ______        Invigilator's signature: ____________________"_s)});
    }
  }
  co_await printPages(this, api ? &api->client : nullptr, u"Exam Attendance Sheet · "_s + sheet_->exam, std::move(sections));
}

// The task returned by loadExams is not awaited; it runs on by itself and redraws when done.
void AttendanceCardScreen::chooseYear(const QString &id) {
  yearId_ = id;
  loadExams();
}
void AttendanceCardScreen::chooseClass(const QString &id) {
  classId_ = id;
  // A section belongs to one class, so it is dropped here. loadExams then finds no section and
  // stops after emptying the exam list.
  sectionId_.reset();
  loadExams();
}
void AttendanceCardScreen::chooseSection(const QString &id) {
  sectionId_ = id;
  loadExams();
}
// The hall is not stored in the sheet, yet a new pick drops the sheet, so the preview goes away
// until generate runs again. choosePlan does the same.
void AttendanceCardScreen::chooseHall(const QString &id) {
  hallId_ = id;
  sheet_.reset();
  redraw();
}
void AttendanceCardScreen::choosePlan(const QString &id) {
  planId_ = id;
  sheet_.reset();
  redraw();
}
void AttendanceCardScreen::chooseExam(const QString &id) {
  examId_ = id;
  sheet_.reset();
  error_.reset();
  redraw();
}
// Keeps the sheet: the next pages() call sorts the same candidates in the new order.
void AttendanceCardScreen::setOrder(const QString &order) {
  order_ = order;
  redraw();
}
// Either argument may refer to the member it is assigned to, as the row choices pass the unchanged
// one along; QString allows self-assignment.
void AttendanceCardScreen::setRows(const QString &first, const QString &other) {
  firstRows_ = first;
  otherRows_ = other;
  redraw();
}

QWidget *AttendanceCardScreen::controlsCard() {
  auto *inner = new QWidget;
  auto *c = new QVBoxLayout(inner);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(10);
  QPointer self(this);
  // Turns a member function into a guarded picker callback. The id is taken by value, so it stays
  // valid while the handler rebuilds the card that holds the picker.
  auto on = [self](void (AttendanceCardScreen::*fn)(const QString &)) {
    return [self, fn](QString v) {
      if (self) (self->*fn)(v);
    };
  };
  addHallPickers(c, {years_, classes_, sections_, plans_, yearId_, classId_, sectionId_, planId_,
                     on(&AttendanceCardScreen::chooseYear), on(&AttendanceCardScreen::chooseClass),
                     on(&AttendanceCardScreen::chooseSection), on(&AttendanceCardScreen::choosePlan)});
  const auto name = [](const Json &r) { return textAt(r, "name"); };
  const auto add = [c](const char *objectName, KvPickerArgs args) {
    auto *p = new KvPicker(std::move(args));
    p->setObjectName(QString::fromLatin1(objectName));
    c->addWidget(p);
  };
  add("hallPicker", {.label = u"Exam Hall"_s, .value = hallId_, .choices = rowChoices(halls_, name),
                     .onChanged = on(&AttendanceCardScreen::chooseHall)});
  auto *order = new KvChoice({.label = u"Sort By"_s,
                              .value = order_,
                              .options = {u"Name"_s, u"Roll No"_s, u"Admission No"_s},
                              .onChanged = on(&AttendanceCardScreen::setOrder)});
  order->setObjectName(u"sortBy"_s);
  c->addWidget(order);
  auto *pair = new QHBoxLayout;
  pair->setSpacing(10);
  const QStringList sizes{u"5"_s, u"7"_s, u"9"_s, u"10"_s};
  auto *first = new KvChoice({.label = u"1st Page Rows"_s, .value = firstRows_, .options = sizes,
                              .onChanged = [self](QString v) {
                                if (self) self->setRows(v, self->otherRows_);
                              }});
  first->setObjectName(u"firstRows"_s);
  auto *other = new KvChoice({.label = u"Other Page Rows"_s, .value = otherRows_, .options = sizes,
                              .onChanged = [self](QString v) {
                                if (self) self->setRows(self->firstRows_, v);
                              }});
  other->setObjectName(u"otherRows"_s);
  pair->addWidget(first, 1);
  pair->addWidget(other, 1);
  c->addLayout(pair);
  // The hint is given only while no section is picked; later an empty list means that no exams
  // were found or that they are still loading.
  add("examPicker", {.label = u"Exam"_s, .value = examId_, .choices = rowChoices(exams_, name),
                     .onChanged = on(&AttendanceCardScreen::chooseExam),
                     .emptyHint = sectionId_ ? std::optional<QString>() : u"Pick a section first"_s});
  auto *go = new QPushButton(building_ ? u"Building the register…"_s : u"Generate Attendance Sheet"_s);
  go->setObjectName(u"generateSheet"_s);
  go->setProperty("kind", u"filled"_s);
  go->setEnabled(examId_.has_value() && !building_);
  twoLineButton(go); // its long label takes two lines on a phone rather than widening the card
  connect(go, &QPushButton::clicked, this, [self] {
    if (self) self->generate();
  });
  c->addWidget(go);
  return new KvCard(inner, u"Exam Attendance"_s);
}

// Reads sheet_ without a test, so it may be called only once a sheet exists; redraw makes sure of
// that.
void AttendanceCardScreen::addPreview() {
  body_->addWidget(examText(summary(), nullptr, u"font-weight: 600;"_s));
  const std::vector<Json> split = pages();
  const int first = rowsOf(firstRows_, 7), later = rowsOf(otherRows_, 9);
  const QString cls = classLabel();
  for (const Json &paper : sheet_->papers) {
    for (size_t p = 0; p < split.size(); ++p) {
      auto *inner = new QWidget;
      auto *c = new QVBoxLayout(inner);
      c->setContentsMargins(0, 0, 0, 0);
      c->setSpacing(4);
      c->addWidget(examText(cls, inner, u"color: #6B7690;"_s));
      c->addWidget(examText(sheetDate(paper) + u" · "_s + sheetTimes(paper), inner, u"color: #6B7690;"_s));
      c->addWidget(examText(u"Hall: "_s + hallLabel(paper), inner, u"color: #6B7690;"_s));
      QList<QStringList> rows;
      int r = 0;
      // Same running number as in print(); change the two together, or screen and paper will
      // disagree.
      for (const Json &cand : split[p]) rows << registerRow(cand, p == 0 ? ++r : first + int(p - 1) * later + ++r);
      c->addWidget(new KvTable(registerColumns(), rows));
      auto *card = new KvCard(inner, textAt(paper, "subject_name", u"—"_s) + u" · Page "_s + QString::number(p + 1) +
                                         u" of "_s + QString::number(split.size()));
      card->setObjectName(u"sheetPage"_s);
      body_->addWidget(card);
    }
  }
}

// The order of the branches matters. loadExams clears the exam but not error_, so testing the exam
// first hides an old failure until chooseExam resets it. The empty cases come before the preview,
// with missing papers reported ahead of missing students.
void AttendanceCardScreen::redraw() {
  clearBox(body_);
  printAction_->setVisible(sheet_ && !sheet_->papers.empty() && !sheet_->candidates.empty());
  body_->addWidget(controlsCard());
  if (!examId_) {
    body_->addWidget(new Note(u"Pick a session, class, section and exam to build the attendance sheet."_s));
  } else if (error_) {
    body_->addWidget(new Note(*error_, KvIcon::cloudOff));
  } else if (sheet_ && sheet_->papers.empty()) {
    body_->addWidget(new Note(u"This exam has no datesheet yet, so there is no paper to take attendance for. Add its papers "
                              u"under Manage Exam Schedule first."_s));
  } else if (sheet_ && sheet_->candidates.empty()) {
    body_->addWidget(new Note(u"No students are enrolled in this section."_s));
  } else if (sheet_) {
    addPreview();
  }
  body_->addStretch(1);
}

} // namespace kavrel::exams
