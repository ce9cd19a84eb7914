/*
 * Edits the whole list of papers of one exam and saves it as a full replacement. fetch reads the
 * exam's papers, subjects and paper cap, present turns them into shared rows, and redraw draws a
 * card for each row. Typing writes straight into a row, while adding, removing or picking changes
 * the rows and redraws the list. Callbacks hold rows weakly, because a reload or removal can drop
 * a row while a picker is open. save checks the rows, asks for confirmation, sends the list and
 * loads it again; it does nothing until a first read has succeeded.
 */
#include "features/exams/section_datesheet_screen.h"
#include "features/common/once_writes.h"

#include "core/academic/datesheet_rows.h"
#include "core/academic/datesheet_rules.h"
#include "core/academic/exam_choices.h"
#include "core/academic/exam_mgmt.h"
#include "core/academic/json_read.h"
#include "core/academic/mark_sheet.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_client.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/class_order.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/confirm_dialog.h"
#include "features/common/date_pick.h"
#include "features/common/floating_button.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/exams/exams_kit.h"
#include "platform/dialog_wait.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::exams {

using namespace academic;

namespace {

// Reduces the rows to subject id and name for the rule checks. Without the filter, positions match
// rows_, which paperCard relies on when it passes an index; with it, rows still lacking a subject
// are skipped. Rows of Maths, blank and Physics give three entries or two.
QList<DatesheetEntry> entriesOf(const std::vector<std::shared_ptr<SectionPaper>> &rows, bool withSubjectOnly) {
  QList<DatesheetEntry> out;
  for (const auto &r : rows) {
    const QString id = textAt(r->data, "subject_id");
    if (withSubjectOnly && id.isEmpty()) continue;
    out.push_back({id, textAt(r->data, "subject")});
  }
  return out;
}

} // namespace

// Turns a paper from the server into the all-text form that the edit fields show and write back.
// The subject's name comes from subject_name, or from subject when that is empty.
Json sectionPaperRow(const Json &paper) {
  Json row = Json::object();
  row["subject_id"] = ss(textAt(paper, "subject_id"));
  const QString name = textAt(paper, "subject_name");
  row["subject"] = ss(name.isEmpty() ? textAt(paper, "subject") : name);
  for (const char *k : {"paper_date", "start_time", "end_time", "room", "max_marks", "pass_marks"}) row[k] = ss(textAt(paper, k));
  return row;
}

// Holds the same keys as sectionPaperRow, so a new row and a loaded one are edited and sent alike.
// The empty subject_id keeps it out of the request until a subject is picked.
Json newSectionPaperRow() {
  return Json{{"subject_id", ""}, {"subject", ""},   {"paper_date", ""},   {"start_time", ""},
              {"end_time", ""},   {"room", ""},      {"max_marks", "100"}, {"pass_marks", ""}};
}

// Builds the papers to send. A row without a subject is dropped, and an empty date, time or room
// is left out of its object. Marks go through paperMarks, whose problem text is not looked at
// here: save must have checked the rows before calling this.
Json sectionDatesheetBody(const std::vector<Json> &rows) {
  Json out = Json::array();
  for (const Json &r : rows) {
    const QString subject = textAt(r, "subject_id");
    if (subject.isEmpty()) continue;
    Json p = Json::object();
    p["subject_id"] = ss(subject);
    for (const char *k : {"paper_date", "start_time", "end_time", "room"})
      if (!textAt(r, k).isEmpty()) p[k] = ss(textAt(r, k));
    const PaperMarks marks = paperMarks(member(r, "max_marks"), member(r, "pass_marks"), textAt(r, "subject"));
    p["max_marks"] = marks.max;
    if (marks.pass) p["pass_marks"] = *marks.pass;
    out.push_back(std::move(p));
  }
  return out;
}

// ---- the section's date-sheet editor --------------------------------------------------------

SectionDatesheetScreen::SectionDatesheetScreen(Json exam, QWidget *parent) : LoadingScreen(parent), exam_(std::move(exam)) {
  setObjectName(u"sectionDatesheetScreen"_s);
  const QString name = textAt(exam_, "name");
  setHeader(new KvAppBar({.title = (name.isEmpty() ? u"Exam"_s : name) + u" · Datesheet"_s}, this));
  // a failed first read: nothing may be saved over the exam's papers
  setFailureSentence(u"Could not load this datesheet, so it cannot be saved yet."_s);
  setLoadingText(u"Loading the datesheet"_s);
  auto *body = new QWidget;
  auto *col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto *page = new QWidget;
  list_ = new QVBoxLayout(page);
  list_->setContentsMargins(16, 12, 16, 16);
  list_->setSpacing(10);
  col->addWidget(readableScroll(page, 860), 1);
  auto *bar = new QWidget(body);
  count_ = examText(QString(), bar, u"color: #6B7690; font-size: 12.5pt;"_s);
  count_->setObjectName(u"paperCount"_s);
  save_ = barButton(bar, u"Save datesheet"_s, u"saveSectionDatesheet"_s, count_);
  save_->setMinimumHeight(44);
  save_->setIcon(kvKeyIcon(u"check"_s, QColor(Qt::white)));
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  col->addWidget(bar);
  setContent(body);
  // Nothing is loaded yet, so this leaves the list empty and the save button off.
  redraw();
}

void SectionDatesheetScreen::showEvent(QShowEvent *e) {
  if (!started_) {
    started_ = true;
    // An early start whose result is not used here; pickDay and save await the hours themselves,
    // so neither depends on this call having finished.
    hours_.get(this);
  }
  LoadingScreen::showEvent(e);
}

// Reads the datesheet for present. A failure before anything was loaded is thrown on, so the
// screen can report it; a later failure returns a "kept" marker instead, and present then leaves
// the rows, with their unsaved edits, in place.
QCoro::Task<Json> SectionDatesheetScreen::fetch() {
  KavrelApi *api = &examsReadApi(this);
  // The exam is copied and keep is read before the wait, so the code after it uses locals and not
  // this object's fields.
  const Json exam = exam_;
  // once read, a failed reload keeps the rows held, without a message
  const bool keep = loaded_;
  Json read;
  try {
    read = co_await readDatesheet(*api, exam);
  } catch (const std::exception &) {
    if (!keep) throw;
    co_return Json{{"kept", true}};
  }
  co_return read;
}

void SectionDatesheetScreen::present(const Json &data) {
  if (!data.contains("kept")) {
    subjects_ = data.at("subjects");
    cap_ = data.at("cap").get<int>();
    // A successful read replaces the rows outright, unsaved edits included. Weak pointers to the
    // old rows then expire, so a date picker still open for one of them has nothing to write to.
    rows_.clear();
    fixed_ = datesheetFixedReason(exam_);
    const bool principal = signedInAsPrincipal(this);
    for (const Json &p : data.at("papers")) {
      auto row = std::make_shared<SectionPaper>();
      row->data = sectionPaperRow(p);
      row->marksFixed = paperMarksFixedReason(p, principal);
      const QString day = textAt(row->data, "paper_date");
      // Keeps the day part of the date as loaded: "2027-03-02T00:00:00" becomes "2027-03-02". save
      // passes it to paperDateProblem beside the current date; a row added by hand has none.
      row->loadedDate = day.size() >= 10 ? day.left(10) : day;
      rows_.push_back(row);
    }
    // Set after the rows are filled, because it is what allows save and addPaper to act on them.
    loaded_ = true;
  }
  redraw();
}

void SectionDatesheetScreen::addPaper() {
  // Repeats the conditions that turn the add button off, so a direct call obeys them too. Blank
  // rows count towards the check, as entriesOf is called without its filter.
  if (!loaded_ || fixed_ || addPaperProblem(subjects_, entriesOf(rows_, false), cap_)) return;
  auto row = std::make_shared<SectionPaper>();
  row->data = newSectionPaperRow();
  rows_.push_back(row);
  redraw();
}

// The pointer serves as an address to compare and is not dereferenced here.
void SectionDatesheetScreen::removePaper(const SectionPaper *row) {
  std::erase_if(rows_, [row](const auto &r) { return r.get() == row; });
  redraw();
}

// Stores the id and the matching name together, so the card's title and the messages agree with
// the choice. An id not among the subjects clears the name. The redraw also refreshes the other
// cards, whose free subjects depend on this choice.
void SectionDatesheetScreen::pickSubject(const SectionPaper *row, const QString &id) {
  for (const auto &r : rows_) {
    if (r.get() != row) continue;
    r->data["subject_id"] = ss(id);
    QString name;
    for (const Json &s : subjects_)
      if (textAt(s, "id") == id && !id.isEmpty()) {
        name = textAt(s, "name");
        break;
      }
    r->data["subject"] = ss(name);
  }
  redraw();
}

// Lets the user pick a day from today on for one row. The row is looked up again after each wait,
// since it may have been removed or replaced by a reload in the meantime.
QCoro::Task<void> SectionDatesheetScreen::pickDay(std::weak_ptr<SectionPaper> weak) {
  QPointer self(this);
  const SchoolHours hours = co_await hours_.get(this);
  auto r = weak.lock();
  if (!self || !r) co_return;
  const QDate today = hours.today();
  QDate initial = parseIsoDate(textAt(r->data, "paper_date").left(10)).value_or(QDate());
  // A stored date that has passed opens the calendar at today: with today 2027-01-10, a paper
  // dated 2026-12-20 starts at 2027-01-10. The row keeps its old date if the dialog is cancelled.
  if (!initial.isValid() || initial < today) initial = today;
  // Held across the dialog, this reference would keep a removed row alive, and the second lock
  // could no longer tell that it had gone.
  r.reset();
  const auto picked = co_await pickDate(this, dateArgs(initial, today, QDate(2100, 1, 1)));
  auto again = weak.lock();
  if (!self || !again || !picked) co_return;
  again->data["paper_date"] = ss(isoDate(*picked));
  redraw();
}

// Gives true when the papers were written, even if the screen closed meanwhile. Checks come before
// the question and the question before the request, so a refusal or a cancel leaves both the rows
// and the server's list unchanged.
QCoro::Task<bool> SectionDatesheetScreen::save() {
  // nothing read, nothing to send: an empty list would wipe the exam's papers
  if (saving_ || busy() || !loaded_) co_return false;
  if (fixed_) {
    showSnack(this, *fixed_);
    co_return false;
  }
  if (auto problem = datesheetProblem(entriesOf(rows_, true), subjects_, cap_)) {
    showSnack(this, *problem);
    co_return false;
  }
  QPointer self(this);
  const SchoolHours hours = co_await hours_.get(this);
  if (!self) co_return false;
  const QString today = isoDate(hours.today());
  int withSubject = 0;
  for (const auto &r : rows_) {
    const QString id = textAt(r->data, "subject_id");
    // Skipped here as in sectionDatesheetBody, so the number in the question is the number of
    // papers sent: five rows with one lacking a subject ask about 4 papers.
    if (id.isEmpty()) continue;
    ++withSubject;
    // The messages name the subject as the subject list has it; the row's own text is used when
    // the list has no such id.
    QString subject = textAt(r->data, "subject");
    for (const Json &s : subjects_)
      if (textAt(s, "id") == id) {
        subject = textAt(s, "name");
        break;
      }
    const QString day = textAt(r->data, "paper_date");
    // The date is checked first, then the marks, then the pass mark against the maximum. Each
    // later check runs if the earlier ones found nothing, and the first row with a problem ends
    // the save with that one message.
    auto problem = paperDateProblem(day.size() >= 10 ? day.left(10) : day, r->loadedDate, today, subject);
    if (!problem) problem = paperMarks(member(r->data, "max_marks"), member(r->data, "pass_marks"), subject).problem;
    if (!problem) problem = passMarksProblem(member(r->data, "pass_marks"), member(r->data, "max_marks"), subject);
    if (problem) {
      showSnack(this, *problem);
      co_return false;
    }
  }
  ConfirmArgs ask{.title = u"Replace the datesheet?"_s,
                  .text = u"The exam will have exactly these "_s + QString::number(withSubject) +
                          u" papers. Anything not on this list is removed."_s,
                  .confirm = u"Save"_s};
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return false;
  KavrelApi *api = examsApi(this);
  if (!api) co_return false;
  // Set after the confirmation, so cancelling has nothing to undo. From here until the request
  // ends, another save returns at once.
  saving_ = true;
  redraw();
  std::vector<Json> data;
  for (const auto &r : rows_) data.push_back(r->data);
  bool ok = false;
  try {
    ErpApi onceApi(once(this, api->client));
    auto write = onceApi.saveExamPapers(textAt(exam_, "id"), sectionDatesheetBody(data));
    co_await std::move(write);
    // The write has already succeeded, so the answer stays true although there is no screen left
    // to update.
    if (!self) co_return true;
    showSnack(this, u"Datesheet saved"_s);
    ok = true;
  } catch (const std::exception &e) {
    if (!self) co_return false;
    showSnack(this, u"Could not save: "_s + exams::failureText(e));
  }
  // Cleared before the reload, because redraw reads it and would otherwise go on showing the
  // saving text.
  saving_ = false;
  if (ok) {
    save_->setEnabled(false); // off until the reload has drawn the rows again
    // Reading the list back gives the rows the server's values, with fresh loaded dates and marks
    // locks. If this read fails, fetch keeps the present rows and the save still counts as done.
    auto again = load();
    co_await std::move(again);
  } else {
    redraw();
  }
  co_return ok;
}

// Builds the card for one row. The handlers capture the row weakly and the screen through a
// guarded pointer, so a card does not keep a removed row alive. The index must be the row's
// position in rows_.
QWidget *SectionDatesheetScreen::paperCard(const std::shared_ptr<SectionPaper> &rowPtr, int index) {
  auto *inner = new QWidget;
  auto *grid = new QGridLayout(inner);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  std::weak_ptr<SectionPaper> weak = rowPtr;
  QPointer self(this);
  const Json &row = rowPtr->data;

  std::vector<Choice> choices;
  // Unfiltered entries keep the index in step with rows_; dropping blank rows would make it point
  // at another paper's subject.
  for (const Json &s : freeSubjectsFor(subjects_, entriesOf(rows_, false), index))
    choices.push_back({textAt(s, "id"), textAt(s, "name")});
  const QString subjectId = textAt(row, "subject_id");
  auto *subject = new KvPicker({.label = u"Subject"_s,
                                .value = subjectId.isEmpty() ? std::nullopt : std::optional<QString>(subjectId),
                                .choices = choices,
                                .onChanged =
                                    [self, weak](QString id) {
                                      auto r = weak.lock();
                                      if (!self || !r) return;
                                      // Queued because pickSubject redraws the list this picker
                                      // sits in; the change waits until the picker's own callback
                                      // has returned.
                                      QMetaObject::invokeMethod(
                                          self, [self, p = r.get(), id] { if (self) self->pickSubject(p, id); },
                                          Qt::QueuedConnection);
                                    },
                                .labelAbove = true},
                               inner);
  subject->setObjectName(u"sectionPaperSubject"_s);
  subject->setEnabled(!fixed_);
  grid->addWidget(subject, 0, 0, 1, 3);
  auto *remove = kvBarButton(KvIcon::close, u"removeSectionPaper"_s, u"Remove paper"_s, inner);
  connect(remove, &QToolButton::clicked, this, [self, weak] {
    auto r = weak.lock();
    // Queued for the same reason: removing the row clears the card that holds the clicked button.
    if (self && r) QMetaObject::invokeMethod(self, [self, p = r.get()] { if (self) self->removePaper(p); }, Qt::QueuedConnection);
  });
  remove->setVisible(!fixed_);
  grid->addWidget(remove, 0, 3, Qt::AlignBottom);

  const QString day = textAt(row, "paper_date");
  auto *date = new QPushButton(day.isEmpty() ? u"Select…"_s : day, inner);
  date->setObjectName(u"sectionPaperDate"_s);
  date->setProperty("kind", u"outlined"_s);
  date->setIcon(kvKeyIcon(u"calendar"_s, kvColor(Kv::ink)));
  date->setAccessibleName(u"Date: "_s + (day.isEmpty() ? u"not set"_s : day));
  connect(date, &QPushButton::clicked, this, [self, weak] {
    if (self) self->pickDay(weak);
  });
  date->setEnabled(!fixed_);
  grid->addWidget(examField(u"Date"_s, date, inner), 1, 0, 1, 2);
  // Adds one text field bound to a row key. Fields marked as marks are also locked when the row
  // has a marksFixed reason, shown as a tooltip. A locked field's value stays in the row and is
  // still sent on save.
  auto textField = [&](const char *key, const QString &label, int r, int c, int span, bool marks = false) {
    auto *f = new QLineEdit(textAt(row, key), inner);
    f->setEnabled(!fixed_ && !(marks && rowPtr->marksFixed));
    if (marks && rowPtr->marksFixed) f->setToolTip(plainToolTip(*rowPtr->marksFixed));
    f->setAccessibleName(label);
    f->setObjectName(u"sectionPaper_"_s + QString::fromLatin1(key));
    // textEdited fires for the user's typing and not for setText. The text goes into the row
    // without a redraw, so focus and cursor stay put, and later redraws show it again. The key is
    // a string literal, so the captured pointer outlives this call.
    connect(f, &QLineEdit::textEdited, this, [weak, key](const QString &t) {
      if (auto p = weak.lock()) p->data[key] = ss(t);
    });
    grid->addWidget(examField(label, f, inner), r, c, 1, span);
  };
  textField("room", u"Room"_s, 1, 2, 2);
  textField("start_time", u"From"_s, 2, 0, 1);
  textField("end_time", u"To"_s, 2, 1, 1);
  textField("max_marks", u"Max"_s, 2, 2, 1, true);
  textField("pass_marks", u"Pass"_s, 2, 3, 1, true);
  if (rowPtr->marksFixed && !fixed_) {
    auto *why = examText(*rowPtr->marksFixed, inner, u"color: #6B7690; font-size: 11pt;"_s);
    why->setObjectName(u"sectionPaperMarksFixed"_s);
    grid->addWidget(why, 3, 0, 1, 4);
  }
  // Four equal columns: the subject takes three beside the remove button, date and room take two
  // each, and times and marks take one each.
  for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
  auto *card = new KvCard(inner);
  card->setObjectName(u"sectionPaperCard"_s);
  const QString name = textAt(row, "subject");
  card->setAccessibleName(name.isEmpty() ? u"New paper"_s : name);
  return card;
}

// Rebuilds the list from rows_, which holds the edits, so nothing typed is lost. The count
// includes rows still without a subject, so it can be higher than the number in the save question.
void SectionDatesheetScreen::redraw() {
  clearBox(list_);
  const int n = int(rows_.size());
  count_->setText(QString::number(n) + (n == 1 ? u" paper"_s : u" papers"_s));
  save_->setText(saving_ ? u"Saving…"_s : u"Save datesheet"_s);
  save_->setEnabled(!saving_ && !busy() && loaded_ && !fixed_);
  if (!loaded_) return; // the load screen draws loading and the failure
  list_->addWidget(examText(u"Saving replaces the whole datesheet — a paper removed from this list is deleted."_s, nullptr,
                         u"color: #6B7690; font-size: 12.5pt;"_s));
  if (fixed_) {
    auto *why = new Note(*fixed_, KvIcon::lock);
    why->setObjectName(u"sectionDatesheetFixed"_s);
    list_->addWidget(why);
  }
  for (int i = 0; i < n; ++i) list_->addWidget(paperCard(rows_[size_t(i)], i));
  // One result both turns the add button off and supplies the line below it that says why.
  const auto problem = addPaperProblem(subjects_, entriesOf(rows_, false), cap_);
  auto *add = new QPushButton(u"Add paper"_s);
  add->setObjectName(u"addSectionPaper"_s);
  add->setProperty("kind", u"outlined"_s);
  add->setIcon(kvKeyIcon(u"plus"_s, kvColor(Kv::brand)));
  add->setEnabled(!problem && !fixed_);
  connect(add, &QPushButton::clicked, this, [this] { addPaper(); });
  list_->addWidget(add, 0, Qt::AlignLeft);
  if (problem) list_->addWidget(examText(*problem, nullptr, u"color: #6B7690; font-size: 12pt;"_s));
  list_->addStretch(1);
}

} // namespace kavrel::exams
