/*
 * Collects the details of an exam in a form and creates one exam per chosen section. The first
 * show starts reading the school's hours and the classes; each pick then stores its value and
 * calls redraw(), which rebuilds the pickers and date buttons from the members. save() checks the
 * stored values, counts the students of the sections, sends the bodies made by examCreateBodies()
 * and emits done(true). Every coroutine here checks a QPointer to the sheet after a wait before it
 * touches a member, because the sheet can be closed meanwhile.
 */
#include "features/exams/exam_sheet.h"
#include "features/common/once_writes.h"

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
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/exams/exam_pick_kit.h"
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

std::vector<Json> examCreateBodies(const QString &name, const QString &examType, const QString &examTerm,
                                   const QString &subjectScope, const QString &startDate, const QString &endDate,
                                   const QStringList &sectionIds, const QHash<QString, qint64> &counts) {
  std::vector<Json> out;
  // Each body names a single section, so an exam for a class of three sections becomes three
  // bodies that differ in section_id and total_students.
  for (const QString &id : sectionIds) {
    Json body = Json::object();
    body["name"] = ss(name);
    body["exam_type"] = ss(examType);
    body["exam_term"] = ss(examTerm);
    // save() trims the scope first, so a field holding nothing but spaces also ends up as "All
    // Subjects".
    body["subject_scope"] = ss(subjectScope.isEmpty() ? u"All Subjects"_s : subjectScope);
    // An unset date is left out of the body instead of being sent as empty text.
    if (!startDate.isEmpty()) body["start_date"] = ss(startDate);
    if (!endDate.isEmpty()) body["end_date"] = ss(endDate);
    body["section_id"] = ss(id);
    // A section missing from `counts` is sent with 0 students.
    body["total_students"] = counts.value(id, 0);
    out.push_back(std::move(body));
  }
  return out;
}

// ---- the schedule sheet ---------------------------------------------------------------------

ExamSheet::ExamSheet(Json sections, QWidget *parent) : QWidget(parent), sections_(std::move(sections)) {
  setObjectName(u"examSheet"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(16, 4, 16, 16);
  col->setSpacing(10);
  auto *heading = examText(u"Schedule exam"_s, this, u"font-weight: 700; font-size: 16pt;"_s);
  col->addWidget(heading);
  name_ = new QLineEdit(this);
  name_->setObjectName(u"sheetExamName"_s);
  name_->setAccessibleName(u"Exam name"_s);
  name_->setPlaceholderText(u"e.g. Unit Test 1"_s);
  col->addWidget(examField(u"Exam name"_s, name_, this));
  // The pickers get a box of their own because redraw() empties it. The name and scope fields stay
  // outside, so typed text survives a pick.
  auto *pickers = new QWidget(this);
  pickers_ = new QVBoxLayout(pickers);
  pickers_->setContentsMargins(0, 0, 0, 0);
  pickers_->setSpacing(10);
  col->addWidget(pickers);
  scope_ = new QLineEdit(u"All Subjects"_s, this);
  scope_->setObjectName(u"sheetScope"_s);
  scope_->setAccessibleName(u"Subject scope"_s);
  col->addWidget(examField(u"Subject scope"_s, scope_, this));
  go_ = new QPushButton(u"Schedule exam"_s, this);
  go_->setObjectName(u"sheetSchedule"_s);
  go_->setProperty("kind", u"filled"_s);
  // The click drops the result of save(); code that calls save() itself can await whether the exam
  // was created.
  connect(go_, &QPushButton::clicked, this, [this] { save(); });
  // the dates sit between the pickers and the scope; they are drawn with the pickers
  col->addWidget(go_);
  // Comes last because redraw() uses both pickers_ and go_.
  redraw();
}

void ExamSheet::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // A widget can be shown many times; the loads belong to the first show alone.
  if (started_) return;
  started_ = true;
  // Started early and not awaited: once this read lands, pick() and save() get the hours without
  // another request.
  hours_.get(this);
  loadClasses();
}

QCoro::Task<void> ExamSheet::loadClasses() {
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  auto read = tryLoad<ErpApi::List>([api] { return api->erp.classes(); });
  const auto classes = co_await std::move(read);
  // A failed read leaves the class list as it was, and without a class save() stops at "Pick a
  // class."
  if (!self || !classes) co_return;
  // The sections take part here because some stand under a class that is known just by the name in
  // their row.
  classes_ = classesWithNamed(Json(*classes), sections_);
  redraw();
}

// Empty until a class is picked.
Json ExamSheet::classSections() const { return sectionsOfClass(sections_, classId_); }

void ExamSheet::pickClass(const QString &id) {
  classId_ = id;
  // The stored section belongs to the former class. Clearing it falls back to all sections of the
  // new class.
  applyTo_.reset();
  redraw();
}

// Serves both date buttons: `end` selects which of the two dates is read, limited and written.
QCoro::Task<void> ExamSheet::pick(bool end) {
  QPointer self(this);
  const SchoolHours hours = co_await hours_.get(this);
  if (!self) co_return;
  // Today is taken from the school's hours, which is why the hours are awaited before the dialog
  // can open.
  const QDate today = hours.today();
  QDate first = today;
  const QDate start = parseIsoDate(start_).value_or(QDate());
  // An end date can't be picked before the start. With today the 10th and a start on the 20th, the
  // end picker begins at the 20th; with a start on the 5th it begins at the 10th.
  if (end && start.isValid() && start >= today) first = start;
  QDate initial = parseIsoDate(end ? end_ : start_).value_or(QDate());
  // A stored date below the lower limit is lifted to it. An end on the 15th, after the start has
  // moved to the 20th, opens the picker on the 20th.
  if (!initial.isValid() || initial < first) initial = first;
  const auto picked = co_await pickDate(this, dateArgs(initial, first, QDate(2100, 1, 1)));
  // Closing the dialog without a choice keeps the date already stored.
  if (!self || !picked) co_return;
  (end ? end_ : start_) = isoDate(*picked);
  redraw();
}

QCoro::Task<bool> ExamSheet::save() {
  if (busy_) co_return false;
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) {
    showSnack(this, u"Give the exam a name."_s);
    co_return false;
  }
  if (!classId_) {
    showSnack(this, u"Pick a class."_s);
    co_return false;
  }
  if (!term_) {
    showSnack(this, u"Please select an exam term."_s);
    co_return false;
  }
  // The dates are ISO text, year first and zero-padded, so comparing the text compares the days:
  // "09" sorts before "10". Equal dates pass, for an exam of one day.
  if (!start_.isEmpty() && !end_.isEmpty() && end_ < start_) {
    showSnack(this, u"The end date can't be before the start date."_s);
    co_return false;
  }
  QPointer self(this);
  const SchoolHours hours = co_await hours_.get(this);
  if (!self) co_return false;
  // This check needs the school's today and so a wait, which is why it follows the checks that can
  // answer at once.
  if (auto problem = examDatesProblem(start_, end_, isoDate(hours.today()))) {
    showSnack(this, *problem);
    co_return false;
  }
  QStringList ids;
  // A picked section stands alone. Otherwise the ids of all the class's sections are gathered, in
  // name order.
  if (applyTo_) ids << *applyTo_;
  else
    for (const Json &s : classSections()) ids << textAt(s, "id");
  if (ids.isEmpty()) {
    showSnack(this, u"Add a section to this class first."_s);
    co_return false;
  }
  KavrelApi *api = examsApi(this);
  if (!api) co_return false;
  busy_ = true;
  redraw();
  try {
    QHash<QString, qint64> counts;
    // All counts are read before the first write, so a failed count creates no exam at all.
    for (const QString &id : ids) {
      const std::vector<StudentRecord> students = co_await api->erp.allStudents(id);
      if (!self) co_return false;
      counts.insert(id, qint64(students.size()));
    }
    const std::vector<Json> bodies =
        examCreateBodies(name, type_, *term_, scope_->text().trimmed(), start_, end_, ids, counts);
    // The writes go out one after another in the order of `ids`, and the first failure ends the
    // loop.
    for (const Json &body : bodies) {
      ErpApi onceApi(once(this, api->client));
      auto write = onceApi.createFormalExam(body);
      co_await std::move(write);
      if (!self) co_return false;
    }
    const qsizetype n = ids.size();
    // Shown on the parent where there is one, since whoever listens to done() may close this
    // sheet.
    showSnack(parentWidget() ? parentWidget() : this,
              u"Exam scheduled for "_s + QString::number(n) + (n == 1 ? u" section"_s : u" sections"_s));
    busy_ = false;
    Q_EMIT done(true);
    co_return true;
  } catch (const std::exception &e) {
    // The failure can arrive after the sheet is gone; then there is nothing to show it on.
    if (!self) co_return false;
    showSnack(this, u"Could not create: "_s + failureText(e));
  }
  // Reached after a failure: the button is enabled again and the entered values are still there
  // for another try.
  busy_ = false;
  redraw();
  co_return false;
}

void ExamSheet::redraw() {
  // The old pickers are removed here, so redraw() must not run inside a picker's own signal. The
  // handlers below are queued for that reason.
  clearBox(pickers_);
  QPointer self(this);
  // Wraps a handler so that it runs after the picker has returned. The handler receives the sheet
  // as an argument and so captures nothing itself.
  auto queued = [self](auto fn) {
    return [self, fn](QString id) {
      if (self) QMetaObject::invokeMethod(self, [self, fn, id] { if (self) fn(self.data(), id); }, Qt::QueuedConnection);
    };
  };
  std::vector<Choice> classes;
  for (const Json &c : classes_) classes.push_back({textAt(c, "id"), textAt(c, "name")});
  auto *cp = new KvPicker({.label = u"Class"_s,
                           .value = classId_,
                           .choices = classes,
                           .onChanged = queued([](ExamSheet *s, const QString &id) { s->pickClass(id); }),
                           .labelAbove = true});
  cp->setObjectName(u"sheetClass"_s);
  pickers_->addWidget(cp);
  std::vector<Choice> sections;
  for (const Json &s : classSections())
    sections.push_back({textAt(s, "id"), u"This section only ("_s + textAt(s, "name") + u")"_s});
  // No stored section means the whole class, and the hint says so in place of a value.
  auto *ap = new KvPicker({.label = u"Apply to"_s,
                           .value = applyTo_,
                           .choices = sections,
                           .onChanged = queued([](ExamSheet *s, const QString &id) { s->pickApplyTo(id); }),
                           .hint = u"All sections of the class"_s,
                           .labelAbove = true});
  ap->setObjectName(u"sheetApplyTo"_s);
  pickers_->addWidget(ap);
  auto *tp = new KvPicker({.label = u"Exam type"_s,
                           .value = type_,
                           .choices = examTypeChoices(),
                           .onChanged = queued([](ExamSheet *s, const QString &id) { s->pickType(id); }),
                           .labelAbove = true});
  tp->setObjectName(u"sheetType"_s);
  pickers_->addWidget(tp);
  std::vector<Choice> terms;
  for (const QString &t : examTerms()) terms.push_back({t, t});
  auto *termPicker = new KvPicker({.label = u"Exam term"_s,
                                   .value = term_,
                                   .choices = terms,
                                   .onChanged = queued([](ExamSheet *s, const QString &id) { s->pickTerm(id); }),
                                   .labelAbove = true});
  termPicker->setObjectName(u"sheetTerm"_s);
  pickers_->addWidget(termPicker);
  auto *dates = new QWidget;
  auto *dl = new QHBoxLayout(dates);
  dl->setContentsMargins(0, 0, 0, 0);
  dl->setSpacing(10);
  // Builds "Starts" and then "Ends", each button showing its ISO date or "Select…" while unset.
  for (bool end : {false, true}) {
    const QString label = end ? u"Ends"_s : u"Starts"_s;
    const QString value = end ? end_ : start_;
    auto *b = new QPushButton(value.isEmpty() ? u"Select…"_s : value, dates);
    b->setObjectName(end ? u"sheetEnds"_s : u"sheetStarts"_s);
    b->setProperty("kind", u"outlined"_s);
    b->setIcon(kvKeyIcon(u"calendar"_s, kvColor(value.isEmpty() ? Kv::muted : Kv::ink)));
    b->setAccessibleName(label + u": "_s + (value.isEmpty() ? u"not set"_s : value));
    connect(b, &QPushButton::clicked, this, [self, end] {
      if (self) self->pick(end);
    });
    dl->addWidget(examField(label, b, dates), 1);
  }
  pickers_->addWidget(dates);
  go_->setText(busy_ ? u"Scheduling…"_s : u"Schedule exam"_s);
  go_->setEnabled(!busy_);
}

} // namespace kavrel::exams
