/*
 * Lets the user pick a session, section and exam, shows the exam's hall tickets as tiles and
 * prints them. Each choice is stored in a field and followed by a redraw, which builds the
 * controls and the list anew from the fields, so the fields are the state and most widgets are
 * throwaway. Tickets are read per exam through the loading panel, the roster per section; both
 * reads check on return that their answer is still wanted. The tiles, the count on the button and
 * the printout all take their tickets from shown().
 */
#include "features/exams/hall_ticket_screen.h"

#include "core/academic/hall_tickets.h"
#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/loading_panel.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/exams/exams_kit.h"
#include "features/exams/hall_ticket_pdf.h"
#include "features/exams/section_exam_picker.h"
#include "features/print/pdf_print.h"
#include "features/print/print_button.h"
#include "features/print/print_fetch.h"

#include <QBoxLayout>
#include <algorithm>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QScrollArea>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kavrel::exams {

using namespace academic;

namespace {

QString rosterLabel(const StudentRecord &s) {
  const QString roll = s.rollNo.value_or(QString());
  return roll.isEmpty() ? s.name() : s.name() + u" · Roll "_s + roll;
}

QWidget *ticketTile(const Json &ticket, bool withPapers) {
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  auto *top = new QHBoxLayout;
  const QString name = ticketText(ticket, "student_name");
  top->addWidget(examText(name.isEmpty() ? u"—"_s : name, inner, u"font-weight: 700;"_s), 1);
  auto *no = examText(ticketText(ticket, "hall_ticket_no"), inner, u"color: #D32F2F; font-weight: 700; font-size: 11pt;"_s);
  // The number stays on one line and the name takes the spare width, so a long name is what wraps.
  no->setWordWrap(false);
  top->addWidget(no, 0, Qt::AlignTop);
  col->addLayout(top);
  if (const QString facts = ticketTileFacts(ticket); !facts.isEmpty())
    col->addWidget(examText(facts, inner, u"color: #6B7690;"_s));
  if (withPapers)
    for (const QString &line : ticketTilePapers(ticket))
      col->addWidget(examText(line, inner, u"color: #6B7690; font-size: 11pt;"_s));
  auto *tile = new KvTile(inner);
  tile->setObjectName(u"ticketTile"_s);
  tile->setAccessibleName(u"Hall ticket of "_s + (name.isEmpty() ? u"—"_s : name));
  return tile;
}

} // namespace

HallTicketScreen::HallTicketScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"hallTicketScreen"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  // The control callbacks go through this guarded pointer and do nothing once the screen is gone.
  QPointer self(this);
  printAction_ = new PrintButton(u"Print hall tickets"_s, [self] {
    if (self) self->print();
  });
  printAction_->setObjectName(u"printTicketsAction"_s);
  col->addWidget(new KvAppBar({.title = u"Print Exam Hall Ticket"_s, .actions = {printAction_}}, this));

  auto *page = new QWidget;
  auto *pc = new QVBoxLayout(page);
  pc->setContentsMargins(16, 12, 16, 16);
  pc->setSpacing(10);
  pc->addWidget(examText(u"Admit cards built from the exam's datesheet — one per student."_s, page, u"color: #6B7690;"_s));
  auto *card = new QWidget;
  auto *cc = new QVBoxLayout(card);
  cc->setContentsMargins(0, 0, 0, 0);
  cc->setSpacing(10);
  // The controls sit in two boxes with the section and exam picker between them. A redraw empties
  // both boxes, and the picker has to stay outside them, or each redraw would destroy it along
  // with the choices made in it.
  auto *yearsBox = new QWidget(card);
  yearsBox_ = new QVBoxLayout(yearsBox);
  yearsBox_->setContentsMargins(0, 0, 0, 0);
  auto *restBox = new QWidget(card);
  controls_ = new QVBoxLayout(restBox);
  controls_->setContentsMargins(0, 0, 0, 0);
  controls_->setSpacing(10);
  picker_ = new SectionExamPicker({.onSection =
                                       [self](std::optional<QString> id, QString) {
                                         if (self) self->pickSection(id);
                                       },
                                   .onExam =
                                       [self](std::optional<ExamChoice> c) {
                                         if (self) self->pickExam(c);
                                       },
                                   .withExams = true},
                                  card);
  cc->addWidget(yearsBox);
  cc->addWidget(picker_);
  cc->addWidget(restBox);
  pc->addWidget(new KvCard(card));
  panel_ = new LoadingPanel([this] { return fetchTickets(); },
                            [this](LoadingPanel &, const Json &data) { presentTickets(data); }, page);
  panel_->setObjectName(u"ticketsPanel"_s);
  panel_->setLoadingText(u"Loading the hall tickets"_s);
  panel_->setFailureText([](const QString &message) -> QString { return u"Couldn't build the hall tickets: "_s + message; });
  auto *listBox = new QWidget;
  list_ = new QVBoxLayout(listBox);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(8);
  panel_->setContent(listBox);
  pc->addWidget(panel_);
  pc->addStretch(1);
  col->addWidget(readableScroll(page, 960), 1);
  // Comes last because it uses the boxes, the panel, the list and the print action made above.
  redraw();
}

bool HallTicketScreen::loading() const { return panel_->busy(); }

void HallTicketScreen::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  // Only crossing the 560 mark changes the layout, so going from 600 to 900 rebuilds nothing,
  // while 559 to 560 does.
  if ((width() >= 560) != drawnWide_) redraw();
}

void HallTicketScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // The years are read at the first showing only; hiding and showing the screen again keeps what
  // was chosen. The task isn't awaited: it carries on by itself and redraws when the answer is in.
  if (started_) return;
  started_ = true;
  loadYears();
}

QCoro::Task<void> HallTicketScreen::loadYears() {
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  auto read = tryLoad<ErpApi::List>([api] { return api->erp.academicYears(); }); // named: GCC 12 destroys a temporary in a co_await twice
  const auto years = co_await std::move(read);
  // The screen may have been closed during the read, so no member may be touched before this test.
  // A failed read then counts as an empty list of years.
  if (!self) co_return;
  years_ = Json(years.value_or(ErpApi::List()));
  redraw();
}

// An empty id means no session. The exam and its tickets belong to the old session, so they are
// dropped before the picker is told of the new one.
void HallTicketScreen::chooseYear(const QString &id) {
  yearId_ = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  exam_.reset();
  tickets_.clear();
  picker_->setAcademicYearId(yearId_.value_or(QString()));
  redraw();
  if (panel_->error()) panel_->reload(); // a read of nothing clears the failure of an exam dropped
}

void HallTicketScreen::pickSection(const std::optional<QString> &sectionId) {
  sectionId_ = sectionId;
  // Cleared at once, not when the new roster arrives, so that students of the old section can't be
  // picked in the meantime.
  roster_.clear();
  studentId_.clear();
  redraw();
  if (sectionId) loadRoster(*sectionId);
}

// The id is taken by value because the coroutine still needs it after the caller's string may be
// gone.
QCoro::Task<void> HallTicketScreen::loadRoster(QString asked) {
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  std::vector<StudentRecord> roster; // a failed read offers all students only
  try {
    auto read = api->erp.allStudents(asked);
    roster = co_await std::move(read);
  } catch (...) {
    roster.clear();
  }
  // Drops a late answer: if section A was asked for and B picked before it came, sectionId_ no
  // longer matches and B's roster is left alone.
  if (!self || sectionId_ != asked) co_return;
  roster_ = std::move(roster);
  // Sorted by the very text the picker shows, so by name first and by roll only between equal
  // names.
  std::stable_sort(roster_.begin(), roster_.end(),
                   [](const StudentRecord &a, const StudentRecord &b) { return rosterLabel(a) < rosterLabel(b); });
  redraw();
}

void HallTicketScreen::pickExam(const std::optional<ExamChoice> &choice) {
  exam_ = choice;
  tickets_.clear();
  // The old tickets are already gone, so with no exam and no failure on display there is nothing
  // to read and a redraw will do.
  if (!choice && !panel_->error()) {
    redraw();
    return;
  }
  panel_->reload(); // with no exam, a read of nothing that clears an earlier failure
  redraw();
}

// The answer carries the id of the exam it was asked for, copied before the wait because exam_ may
// change during it. With no exam, or after a failure for an exam since dropped, there is no
// "tickets" key, which tells presentTickets to store nothing. Other failures are passed on to the
// panel.
QCoro::Task<Json> HallTicketScreen::fetchTickets() {
  if (!exam_) co_return Json{{"exam", ""}};
  KavrelApi *api = &examsReadApi(this);
  const QString asked = exam_->id;
  QPointer self(this);
  try {
    auto read = api->erp.hallTickets(asked);
    std::vector<Json> tickets = co_await std::move(read);
    co_return Json{{"exam", ss(asked)}, {"tickets", Json(std::move(tickets))}};
  } catch (const std::exception &) {
    // an exam no longer chosen says nothing of its failure
    if (self && (!self->exam_ || self->exam_->id != asked)) co_return Json{{"exam", ss(asked)}};
    throw;
  }
}

void HallTicketScreen::presentTickets(const Json &data) {
  // Stores only the answer to the current choice: if exam 7 was asked for and 9 chosen since, the
  // tickets of 7 are left out. The redraw runs either way.
  if (exam_ && exam_->id == textAt(data, "exam") && data.contains("tickets")) {
    const Json &tickets = listOr(member(data, "tickets"));
    tickets_.assign(tickets.begin(), tickets.end());
  }
  redraw();
}

void HallTicketScreen::chooseStudent(const QString &id) {
  studentId_ = id;
  redraw();
}

// An empty value falls back to the default of 10, so gap_ isn't left blank; setTemplate does the
// same with the branded form.
void HallTicketScreen::setGap(const QString &mm) {
  gap_ = mm.isEmpty() ? u"10"_s : mm;
  redraw();
}

void HallTicketScreen::setTemplate(const QString &name) {
  template_ = name.isEmpty() ? u"branded"_s : name;
  redraw();
}

void HallTicketScreen::setIncludeDateSheet(bool on) {
  includeDates_ = on;
  redraw();
}

// The picker knows students by id but tickets are matched by admission number, so the roster links
// the two. With no student picked, or an id the roster lacks, all tickets are returned; a student
// without a ticket gives an empty list.
std::vector<Json> HallTicketScreen::shown() const {
  if (studentId_.isEmpty()) return tickets_;
  for (const StudentRecord &s : roster_)
    if (s.id == studentId_) return hallTicketsFor(tickets_, s.admissionNo);
  return tickets_;
}

QCoro::Task<QHash<QString, QImage>> HallTicketScreen::photos(std::vector<Json> tickets) {
  QStringList wanted;
  QSet<QString> seen; // data URLs are long and share their first few hundred characters
  for (const Json &t : tickets) {
    const QString url = textAt(t, "photo_url");
    // Keeps the first of each URL in ticket order: a, b, a gives a, b. Empty texts and the text
    // "null" are taken out below, as neither names a picture.
    if (!seen.contains(url)) seen.insert(url), wanted << url;
  }
  wanted.removeAll(QString());
  wanted.removeAll(u"null"_s);
  // Asking for the print size here means ticketPhoto has nothing left to cut or scale later.
  co_return co_await resolvePictures(std::move(wanted), ticketPhotoPixels());
}

QCoro::Task<void> HallTicketScreen::print() {
  // The tickets are fixed here, before the photos are awaited. Gap, template and datesheet are
  // read after the wait, so a change made meanwhile still counts for this printout.
  const std::vector<Json> tickets = shown();
  if (tickets.empty()) {
    showSnack(this, u"Nothing to print"_s);
    co_return;
  }
  QPointer self(this);
  try {
    HallTicketDocument doc;
    doc.schoolName = schoolNameOf(this);
    doc.photos = co_await photos(tickets);
    if (!self) co_return;
    doc.gapMm = readNumber(gap_).value_or(10);
    doc.branded = template_ == u"branded";
    doc.includeDateSheet = includeDates_;
    const QString title = u"Hall tickets · "_s + (exam_ ? exam_->label : QString());
    std::vector<PdfSection> sections{hallTicketSection(tickets, doc)};
    // The page letterhead is off because each ticket prints the school's name itself.
    const PrintOptions noLetterhead{.landscape = false, .letterhead = false};
    co_await printPages(this, nullptr, title, std::move(sections), noLetterhead);
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Could not print: "_s + failureText(e));
  }
}

void HallTicketScreen::redrawControls() {
  clearBox(yearsBox_);
  clearBox(controls_);
  QPointer self(this);
  std::vector<Choice> years;
  for (const Json &y : years_) years.push_back({textAt(y, "id"), textAt(y, "name")});
  auto *session = new KvPicker({.label = u"Session"_s,
                                .value = yearId_,
                                .choices = years,
                                .onChanged =
                                    [self](QString id) {
                                      if (self) self->chooseYear(id);
                                    }});
  session->setObjectName(u"sessionPicker"_s);
  yearsBox_->addWidget(session);

  // The empty id of the first entry equals the initial studentId_, so "All students" is selected
  // until someone is picked.
  std::vector<Choice> students{{QString(), u"All students"_s}};
  for (const StudentRecord &s : roster_) students.push_back({s.id, rosterLabel(s)});
  KvPickerArgs studentArgs{.label = u"Student"_s,
                           .value = studentId_,
                           .choices = students,
                           .onChanged =
                               [self](QString id) {
                                 if (self) self->chooseStudent(id);
                               },
                           .enabled = sectionId_.has_value()};
  // Without a section the value is dropped as well, since the empty id would select "All students"
  // where the hint should stand.
  if (!sectionId_) studentArgs.hint = u"Pick a class & section first"_s, studentArgs.value.reset();
  auto *student = new KvPicker(studentArgs);
  student->setObjectName(u"studentPicker"_s);
  controls_->addWidget(student);

  // side by side, stacked on a phone
  auto *pair = new QBoxLayout(width() >= 560 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  pair->setSpacing(10);
  std::vector<Choice> gaps;
  for (const char *g : {"0", "5", "10", "15", "20"}) gaps.push_back({QString::fromLatin1(g), QString::fromLatin1(g)});
  auto *gap = new KvPicker({.label = u"Margin between 2 tickets (mm)"_s,
                            .value = gap_,
                            .choices = gaps,
                            .onChanged =
                                [self](QString v) {
                                  if (self) self->setGap(v);
                                }});
  gap->setObjectName(u"gapPicker"_s);
  auto *tmpl = new KvPicker({.label = u"Template"_s,
                             .value = template_,
                             .choices = {{u"branded"_s, u"Branded (with letterhead)"_s}, {u"classic"_s, u"Classic (plain)"_s}},
                             .onChanged =
                                 [self](QString v) {
                                   if (self) self->setTemplate(v);
                                 }});
  tmpl->setObjectName(u"templatePicker"_s);
  pair->addWidget(gap, 1);
  pair->addWidget(tmpl, 1);
  controls_->addLayout(pair);

  auto *sw = new QCheckBox(u"Schedule Include"_s);
  sw->setObjectName(u"includeDateSheet"_s);
  // Set before the signal is connected; otherwise ticking the new box would call
  // setIncludeDateSheet, which redraws and builds the box again.
  sw->setChecked(includeDates_);
  sw->setAccessibleName(u"Schedule Include"_s);
  connect(sw, &QCheckBox::toggled, this, [self](bool on) {
    if (self) self->setIncludeDateSheet(on);
  });
  controls_->addWidget(sw);
  if (!includeDates_)
    controls_->addWidget(examText(u"The datesheet is left off the ticket — students get the identity block only."_s, nullptr,
                                  u"color: #6B7690; font-size: 11pt;"_s));

  const size_t count = shown().size();
  printButton_ = new QPushButton(count > 0 ? u"Print ("_s + QString::number(count) + u")"_s : u"Print"_s);
  printButton_->setObjectName(u"printTickets"_s);
  printButton_->setProperty("kind", u"filled"_s);
  printButton_->setIcon(outlinedPrinterIcon(Qt::white, 18));
  // Depends on the exam, not on the count, so with an exam but no tickets a press still answers
  // "Nothing to print".
  printButton_->setEnabled(exam_.has_value());
  connect(printButton_, &QPushButton::clicked, this, [self] {
    if (self) self->print();
  });
  controls_->addWidget(printButton_);
}

// The order of the cases matters: no exam comes first, then a read under way, and only then an
// empty list. Testing for empty before busy would claim that the section has no students while its
// tickets are still loading.
void HallTicketScreen::redraw() {
  drawnWide_ = width() >= 560;
  redrawControls();
  clearBox(list_);
  const std::vector<Json> tickets = shown();
  printAction_->setVisible(!tickets.empty());
  if (!exam_) {
    panel_->showEmpty({.text = u"Pick an exam to build its hall tickets."_s});
    return;
  }
  if (panel_->busy()) {
    panel_->showContent(); // empty under the busy bar
    return;
  }
  if (tickets.empty()) {
    panel_->showEmpty({.text = studentId_.isEmpty() ? u"This section has no students enrolled."_s
                                                    : u"That student has no ticket for this exam."_s});
    return;
  }
  panel_->showContent();
  // The datesheet switch governs the tiles too, so they list the papers only when the printout
  // will.
  for (const Json &t : tickets) list_->addWidget(ticketTile(t, includeDates_));
}

} // namespace kavrel::exams
