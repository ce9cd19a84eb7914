#include "features/exams/manage_schedule_screen.h"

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
#include "features/common/once_writes.h"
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

const std::vector<Choice> kExamTypes{{u"unit_test"_s, u"Unit Test"_s}, {u"mid_term"_s, u"Mid Term"_s},
                                     {u"quarterly"_s, u"Quarterly"_s}, {u"half_yearly"_s, u"Half Yearly"_s},
                                     {u"final"_s, u"Final"_s},         {u"pre_board"_s, u"Pre-Board"_s},
                                     {u"practical"_s, u"Practical"_s}, {u"other"_s, u"Other"_s}};
const QStringList kTerms{u"Term 1"_s, u"Term 2"_s, u"Term 3"_s, u"Annual"_s};

QString typeLabel(const QString &id) {
  for (const Choice &c : kExamTypes)
    if (c.id == id) return c.label;
  return id;
}

// The sections of a class, by name.
Json sectionsOfClass(const Json &sections, const std::optional<QString> &classId) {
  std::vector<Json> out;
  if (!classId) return Json::array();
  for (const Json &s : sections)
    if (textAt(s, "class_id") == *classId) out.push_back(s);
  std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) { return textAt(a, "name") < textAt(b, "name"); });
  return Json(out);
}

QString isoDate(const QDate &d) { return d.toString(u"yyyy-MM-dd"_s); }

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

std::vector<Json> examCreateBodies(const QString &name, const QString &examType, const QString &examTerm,
                                   const QString &subjectScope, const QString &startDate, const QString &endDate,
                                   const QStringList &sectionIds, const QHash<QString, qint64> &counts) {
  std::vector<Json> out;
  for (const QString &id : sectionIds) {
    Json body = Json::object();
    body["name"] = ss(name);
    body["exam_type"] = ss(examType);
    body["exam_term"] = ss(examTerm);
    body["subject_scope"] = ss(subjectScope.isEmpty() ? u"All Subjects"_s : subjectScope);
    if (!startDate.isEmpty()) body["start_date"] = ss(startDate);
    if (!endDate.isEmpty()) body["end_date"] = ss(endDate);
    body["section_id"] = ss(id);
    body["total_students"] = counts.value(id, 0);
    out.push_back(std::move(body));
  }
  return out;
}

QString scheduleExamDetail(const Json &exam) {
  QStringList parts;
  const QString type = textAt(exam, "exam_type");
  if (!type.isEmpty()) parts << typeLabel(type);
  const Json &start = member(exam, "start_date");
  if (start.is_string() && !textOf(start).isEmpty()) parts << textOf(start) + u" → "_s + textAt(exam, "end_date");
  const Json &papers = member(exam, "paper_count");
  if (!papers.is_null()) {
    const QString n = textOf(papers);
    parts << n + (n == u"1"_s ? u" paper"_s : u" papers"_s);
  }
  parts.removeAll(QString());
  return parts.join(u"  ·  "_s);
}

Json sectionPaperRow(const Json &paper) {
  Json row = Json::object();
  row["subject_id"] = ss(textAt(paper, "subject_id"));
  const QString name = textAt(paper, "subject_name");
  row["subject"] = ss(name.isEmpty() ? textAt(paper, "subject") : name);
  for (const char *k : {"paper_date", "start_time", "end_time", "room", "max_marks", "pass_marks"}) row[k] = ss(textAt(paper, k));
  return row;
}

Json newSectionPaperRow() {
  return Json{{"subject_id", ""}, {"subject", ""},   {"paper_date", ""},   {"start_time", ""},
              {"end_time", ""},   {"room", ""},      {"max_marks", "100"}, {"pass_marks", ""}};
}

Json sectionDatesheetBody(const std::vector<Json> &rows) {
  Json out = Json::array();
  for (const Json &r : rows) {
    const QString subject = textAt(r, "subject_id");
    if (subject.isEmpty()) continue;
    Json p = Json::object();
    p["subject_id"] = ss(subject);
    for (const char *k : {"paper_date", "start_time", "end_time", "room"})
      if (!textAt(r, k).isEmpty()) p[k] = ss(textAt(r, k));
    p["max_marks"] = typedNumber(textAt(r, "max_marks")).value_or(Json(100));
    if (!textAt(r, "pass_marks").isEmpty()) p["pass_marks"] = typedNumber(textAt(r, "pass_marks")).value_or(Json());
    out.push_back(std::move(p));
  }
  return out;
}

// ---- the list -------------------------------------------------------------------------------

ManageScheduleScreen::ManageScheduleScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"manageScheduleScreen"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto *refresh = kvBarButton(KvIcon::refresh, u"refreshSchedule"_s, u"Refresh"_s);
  refresh->setShortcut(QKeySequence::Refresh);
  connect(refresh, &QToolButton::clicked, this, [this] { load(true); });
  col->addWidget(new KvAppBar({.title = u"Date Sheet"_s, .actions = {refresh}}, this));
  auto *page = new QWidget;
  body_ = new QVBoxLayout(page);
  body_->setContentsMargins(16, 12, 16, 88);
  body_->setSpacing(10);
  col->addWidget(readableScroll(page, 960), 1);
  auto *add = addFloatingButton(this, u"plus"_s, u"Add exam"_s, u"addExam"_s);
  connect(add, &QPushButton::clicked, this, [this] { addExam(); });
  redraw();
}

void ManageScheduleScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  boot();
}

QCoro::Task<void> ManageScheduleScreen::boot() {
  KavrelApi *api = examsApi(this);
  QPointer self(this);
  if (!api) co_return;
  auto readClasses = tryLoad<ErpApi::List>([api] { return api->erp.classes(); });
  const auto classes = co_await std::move(readClasses);
  if (!self) co_return;
  auto readSections = tryLoad<ErpApi::List>([api] { return api->erp.sections(); });
  const auto sections = co_await std::move(readSections);
  if (!self) co_return;
  classes_ = Json(classesInOrder(classes.value_or(ErpApi::List())));
  sections_ = Json(sections.value_or(ErpApi::List()));
  classId_.reset();
  if (!classes_.empty()) classId_ = textAt(classes_[0], "id");
  const Json mine = classSections();
  sectionId_.reset();
  if (!mine.empty()) sectionId_ = textAt(mine[0], "id");
  auto first = load();
  co_await std::move(first);
}

Json ManageScheduleScreen::classSections() const { return sectionsOfClass(sections_, classId_); }

QCoro::Task<void> ManageScheduleScreen::load(bool fresh) {
  const auto ticket = ++ticket_;
  if (!sectionId_) {
    exams_ = Json::array();
    loading_ = false;
    failed_ = false;
    redraw();
    co_return;
  }
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return;
  QPointer self(this);
  loading_ = true;
  redraw();
  const QString section = *sectionId_;
  try {
    KavrelApi api(fresh ? scope->session->client.fresh() : scope->session->client);
    ErpApi::ExamFilter filter;
    filter.sectionId = section;
    const ErpApi::List read = co_await api.erp.formalExams(filter);
    if (!self || ticket != ticket_) co_return;
    exams_ = Json(read);
    failed_ = false;
  } catch (const std::exception &) {
    if (!self || ticket != ticket_) co_return;
    failed_ = true; // the exams shown before stay
  }
  loading_ = false;
  redraw();
}

void ManageScheduleScreen::pickClass(const QString &id) {
  classId_ = id;
  const Json mine = classSections();
  sectionId_.reset();
  if (!mine.empty()) sectionId_ = textAt(mine[0], "id");
  exams_ = Json::array();
  load();
}

void ManageScheduleScreen::pickSection(const QString &id) {
  sectionId_ = id;
  exams_ = Json::array();
  load();
}

QCoro::Task<void> ManageScheduleScreen::deleteExam(Json exam) {
  QPointer self(this);
  ConfirmArgs ask{.title = u"Delete "_s + textAt(exam, "name") + u"?"_s,
                  .text = u"Its datesheet and any marks entered against it go too."_s,
                  .confirm = u"Delete"_s,
                  .danger = true};
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return;
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  try {
    ErpApi onceApi(once(this, api->client));
    auto write = onceApi.deleteFormalExam(textAt(exam, "id"));
    co_await std::move(write);
    if (!self) co_return;
    load();
  } catch (const std::exception &e) {
    if (!self) co_return;
    showSnack(this, u"Could not delete: "_s + failureText(e));
  }
}

QCoro::Task<void> ManageScheduleScreen::addExam() {
  QPointer self(this);
  auto *host = new BottomSheet(this, 0.92, true);
  host->setObjectName(u"examSheetHost"_s);
  auto *box = new QVBoxLayout(host->body());
  box->setContentsMargins(0, 0, 0, 0);
  auto *sheet = new ExamSheet(sections_, host->body());
  box->addWidget(sheet);
  QPointer<BottomSheet> guard(host);
  connect(sheet, &ExamSheet::done, host, [guard](bool created) {
    if (guard) guard->finishWith(created);
  });
  const int result = co_await openAndWait(host);
  const bool created = guard && result == QDialog::Accepted && guard->value() && guard->value()->toBool();
  if (guard) guard->deleteLater();
  if (!self || !created) co_return;
  auto again = load();
  co_await std::move(again);
}

void ManageScheduleScreen::openDatesheet(const Json &exam) { openExamPage(this, new SectionDatesheetScreen(exam)); }

QWidget *ManageScheduleScreen::examCard(const Json &exam) {
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto *top = new QHBoxLayout;
  const QString name = textAt(exam, "name");
  top->addWidget(examText(name, inner, u"font-weight: 700; font-size: 14pt;"_s), 1);
  QPointer self(this);
  auto *del = kvBarButton(KvIcon::trash, u"deleteExam"_s, u"Delete exam"_s, inner);
  del->setAccessibleName(u"Delete exam "_s + name);
  connect(del, &QToolButton::clicked, this, [self, exam] {
    if (self) self->deleteExam(exam);
  });
  top->addWidget(del, 0, Qt::AlignTop);
  col->addLayout(top);
  const QString detail = scheduleExamDetail(exam);
  if (!detail.isEmpty()) col->addWidget(examText(detail, inner, u"color: #6B7690;"_s));
  auto *sheet = new QPushButton(u"Edit datesheet"_s, inner);
  sheet->setObjectName(u"editDatesheet"_s);
  sheet->setProperty("kind", u"outlined"_s);
  sheet->setAccessibleName(u"Edit datesheet of "_s + name);
  connect(sheet, &QPushButton::clicked, this, [self, exam] {
    if (self) self->openDatesheet(exam);
  });
  col->addWidget(sheet);
  auto *card = new KvCard(inner);
  card->setObjectName(u"scheduleExamCard"_s);
  card->setAccessibleName(name);
  return card;
}

void ManageScheduleScreen::redraw() {
  clearBox(body_);
  body_->addWidget(examText(u"The exams a section sits, and the datesheet inside each."_s, nullptr, u"color: #4B5A75;"_s));
  QPointer self(this);
  auto *pickers = new QWidget;
  auto *pl = new QVBoxLayout(pickers);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->setSpacing(10);
  std::vector<Choice> classes;
  for (const Json &c : classes_) classes.push_back({textAt(c, "id"), textAt(c, "name")});
  auto *cp = new KvPicker({.label = u"Class"_s,
                           .value = classId_,
                           .choices = classes,
                           .onChanged = [self](QString id) {
                             if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->pickClass(id); }, Qt::QueuedConnection);
                           },
                           .labelAbove = true});
  cp->setObjectName(u"scheduleClass"_s);
  pl->addWidget(cp);
  std::vector<Choice> sections;
  for (const Json &s : classSections()) sections.push_back({textAt(s, "id"), u"Section "_s + textAt(s, "name")});
  auto *sp = new KvPicker({.label = u"Section"_s,
                           .value = sectionId_,
                           .choices = sections,
                           .onChanged = [self](QString id) {
                             if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->pickSection(id); }, Qt::QueuedConnection);
                           },
                           .emptyHint = u"No sections in this class"_s,
                           .enabled = !sections.empty(),
                           .labelAbove = true});
  sp->setObjectName(u"scheduleSection"_s);
  pl->addWidget(sp);
  body_->addWidget(new KvCard(pickers));
  if (failed_) {
    auto *row = new QWidget;
    auto *rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(examText(u"Could not load this section's exams."_s, row, u"color: #E11D48;"_s), 1);
    auto *retry = new QPushButton(u"Retry"_s, row);
    retry->setObjectName(u"retrySchedule"_s);
    retry->setProperty("kind", u"text"_s);
    connect(retry, &QPushButton::clicked, this, [self] {
      if (self) self->load(true);
    });
    rl->addWidget(retry);
    body_->addWidget(row);
  }
  if (loading_) {
    auto *p = new QProgressBar;
    p->setRange(0, 0);
    p->setMaximumWidth(240);
    p->setAccessibleName(u"Loading exams"_s);
    body_->addWidget(p, 0, Qt::AlignHCenter);
  } else if (!sectionId_) {
    body_->addWidget(new Note(u"Pick a class and section to list its exams."_s));
  } else if (exams_.empty() && !failed_) {
    body_->addWidget(new Note(u"No exams scheduled for this section yet."_s));
  } else {
    for (const Json &e : exams_) body_->addWidget(examCard(e));
  }
  body_->addStretch(1);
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
  connect(go_, &QPushButton::clicked, this, [this] { save(); });
  // the dates sit between the pickers and the scope; they are drawn with the pickers
  col->addWidget(go_);
  redraw();
}

void ExamSheet::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  hours_.get(this);
  loadClasses();
}

QCoro::Task<void> ExamSheet::loadClasses() {
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  auto read = tryLoad<ErpApi::List>([api] { return api->erp.classes(); });
  const auto classes = co_await std::move(read);
  if (!self || !classes) co_return;
  classes_ = Json(*classes);
  redraw();
}

Json ExamSheet::classSections() const { return sectionsOfClass(sections_, classId_); }

void ExamSheet::pickClass(const QString &id) {
  classId_ = id;
  applyTo_.reset();
  redraw();
}

QCoro::Task<void> ExamSheet::pick(bool end) {
  QPointer self(this);
  const SchoolHours hours = co_await hours_.get(this);
  if (!self) co_return;
  const QDate today = hours.today();
  QDate first = today;
  const QDate start = QDate::fromString(start_, u"yyyy-MM-dd"_s);
  if (end && start.isValid() && start >= today) first = start;
  QDate initial = QDate::fromString(end ? end_ : start_, u"yyyy-MM-dd"_s);
  if (!initial.isValid() || initial < first) initial = first;
  const auto picked = co_await pickDate(this, dateArgs(initial, first, QDate(2100, 1, 1)));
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
  if (!start_.isEmpty() && !end_.isEmpty() && end_ < start_) {
    showSnack(this, u"The end date can't be before the start date."_s);
    co_return false;
  }
  QPointer self(this);
  const SchoolHours hours = co_await hours_.get(this);
  if (!self) co_return false;
  if (auto problem = examDatesProblem(start_, end_, isoDate(hours.today()))) {
    showSnack(this, *problem);
    co_return false;
  }
  QStringList ids;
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
    for (const QString &id : ids) {
      const std::vector<StudentRecord> students = co_await api->erp.allStudents(id);
      if (!self) co_return false;
      counts.insert(id, qint64(students.size()));
    }
    const std::vector<Json> bodies =
        examCreateBodies(name, type_, *term_, scope_->text().trimmed(), start_, end_, ids, counts);
    for (const Json &body : bodies) {
      ErpApi onceApi(once(this, api->client));
      auto write = onceApi.createFormalExam(body);
      co_await std::move(write);
      if (!self) co_return false;
    }
    const qsizetype n = ids.size();
    showSnack(parentWidget() ? parentWidget() : this,
              u"Exam scheduled for "_s + QString::number(n) + (n == 1 ? u" section"_s : u" sections"_s));
    busy_ = false;
    Q_EMIT done(true);
    co_return true;
  } catch (const std::exception &e) {
    if (!self) co_return false;
    showSnack(this, u"Could not create: "_s + failureText(e));
  }
  busy_ = false;
  redraw();
  co_return false;
}

void ExamSheet::redraw() {
  clearBox(pickers_);
  QPointer self(this);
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
                           .choices = kExamTypes,
                           .onChanged = queued([](ExamSheet *s, const QString &id) { s->pickType(id); }),
                           .labelAbove = true});
  tp->setObjectName(u"sheetType"_s);
  pickers_->addWidget(tp);
  std::vector<Choice> terms;
  for (const QString &t : kTerms) terms.push_back({t, t});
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

// ---- the section's date-sheet editor --------------------------------------------------------

SectionDatesheetScreen::SectionDatesheetScreen(Json exam, QWidget *parent) : QWidget(parent), exam_(std::move(exam)) {
  setObjectName(u"sectionDatesheetScreen"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  const QString name = textAt(exam_, "name");
  col->addWidget(new KvAppBar({.title = (name.isEmpty() ? u"Exam"_s : name) + u" · Datesheet"_s}, this));
  auto *page = new QWidget;
  list_ = new QVBoxLayout(page);
  list_->setContentsMargins(16, 12, 16, 16);
  list_->setSpacing(10);
  col->addWidget(readableScroll(page, 860), 1);
  auto *bar = new QWidget(this);
  auto *bl = new QHBoxLayout(bar);
  bl->setContentsMargins(16, 8, 16, 12);
  count_ = examText(QString(), bar, u"color: #6B7690; font-size: 12.5pt;"_s);
  count_->setObjectName(u"paperCount"_s);
  bl->addWidget(count_, 1);
  save_ = new QPushButton(u"Save datesheet"_s, bar);
  save_->setObjectName(u"saveSectionDatesheet"_s);
  save_->setProperty("kind", u"filled"_s);
  save_->setMinimumHeight(44);
  save_->setIcon(kvKeyIcon(u"check"_s, QColor(Qt::white)));
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  bl->addWidget(save_);
  col->addWidget(bar);
  redraw();
}

void SectionDatesheetScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  hours_.get(this);
  load();
}

QCoro::Task<void> SectionDatesheetScreen::load() {
  KavrelApi *api = examsApi(this);
  QPointer self(this);
  loading_ = true;
  redraw();
  try {
    if (!api) throw std::runtime_error("Not signed in.");
    const std::vector<Json> papers = co_await api->erp.examPapers(textAt(exam_, "id"));
    QStringList keep;
    for (const Json &p : papers) keep << textAt(p, "subject_id");
    const Json choices = co_await examSubjects(*api, exam_, keep);
    const Json classSubjects = co_await examSubjects(*api, exam_);
    if (!self) co_return;
    subjects_ = choices;
    cap_ = datesheetSubjectCap(classSubjects);
    rows_.clear();
    for (const Json &p : papers) {
      auto row = std::make_shared<SectionPaper>();
      row->data = sectionPaperRow(p);
      const QString day = textAt(row->data, "paper_date");
      row->loadedDate = day.size() >= 10 ? day.left(10) : day;
      rows_.push_back(row);
    }
    loaded_ = true;
  } catch (const std::exception &) {
    if (!self) co_return; // the rows held before stay
  }
  loading_ = false;
  redraw();
}

void SectionDatesheetScreen::addPaper() {
  if (!loaded_ || addPaperProblem(subjects_, entriesOf(rows_, false), cap_)) return;
  auto row = std::make_shared<SectionPaper>();
  row->data = newSectionPaperRow();
  rows_.push_back(row);
  redraw();
}

void SectionDatesheetScreen::removePaper(const SectionPaper *row) {
  std::erase_if(rows_, [row](const auto &r) { return r.get() == row; });
  redraw();
}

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

QCoro::Task<void> SectionDatesheetScreen::pickDay(std::weak_ptr<SectionPaper> weak) {
  QPointer self(this);
  const SchoolHours hours = co_await hours_.get(this);
  auto r = weak.lock();
  if (!self || !r) co_return;
  const QDate today = hours.today();
  QDate initial = QDate::fromString(textAt(r->data, "paper_date").left(10), u"yyyy-MM-dd"_s);
  if (!initial.isValid() || initial < today) initial = today;
  r.reset();
  const auto picked = co_await pickDate(this, dateArgs(initial, today, QDate(2100, 1, 1)));
  auto again = weak.lock();
  if (!self || !again || !picked) co_return;
  again->data["paper_date"] = ss(isoDate(*picked));
  redraw();
}

QCoro::Task<bool> SectionDatesheetScreen::save() {
  // nothing read, nothing to send: an empty list would wipe the exam's papers
  if (saving_ || loading_ || !loaded_) co_return false;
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
    if (id.isEmpty()) continue;
    ++withSubject;
    QString subject = textAt(r->data, "subject");
    for (const Json &s : subjects_)
      if (textAt(s, "id") == id) {
        subject = textAt(s, "name");
        break;
      }
    const QString day = textAt(r->data, "paper_date");
    if (auto problem = paperDateProblem(day.size() >= 10 ? day.left(10) : day, r->loadedDate, today, subject)) {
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
  saving_ = true;
  redraw();
  std::vector<Json> data;
  for (const auto &r : rows_) data.push_back(r->data);
  bool ok = false;
  try {
    ErpApi onceApi(once(this, api->client));
    auto write = onceApi.saveExamPapers(textAt(exam_, "id"), sectionDatesheetBody(data));
    co_await std::move(write);
    if (!self) co_return true;
    showSnack(this, u"Datesheet saved"_s);
    ok = true;
  } catch (const std::exception &e) {
    if (!self) co_return false;
    showSnack(this, u"Could not save: "_s + failureText(e));
  }
  saving_ = false;
  if (ok) {
    auto again = load();
    co_await std::move(again);
  } else {
    redraw();
  }
  co_return ok;
}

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
                                      QMetaObject::invokeMethod(
                                          self, [self, p = r.get(), id] { if (self) self->pickSubject(p, id); },
                                          Qt::QueuedConnection);
                                    },
                                .labelAbove = true},
                               inner);
  subject->setObjectName(u"sectionPaperSubject"_s);
  grid->addWidget(subject, 0, 0, 1, 3);
  auto *remove = kvBarButton(KvIcon::close, u"removeSectionPaper"_s, u"Remove paper"_s, inner);
  connect(remove, &QToolButton::clicked, this, [self, weak] {
    auto r = weak.lock();
    if (self && r) QMetaObject::invokeMethod(self, [self, p = r.get()] { if (self) self->removePaper(p); }, Qt::QueuedConnection);
  });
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
  grid->addWidget(examField(u"Date"_s, date, inner), 1, 0, 1, 2);
  auto textField = [&](const char *key, const QString &label, int r, int c, int span) {
    auto *f = new QLineEdit(textAt(row, key), inner);
    f->setAccessibleName(label);
    f->setObjectName(u"sectionPaper_"_s + QString::fromLatin1(key));
    connect(f, &QLineEdit::textEdited, this, [weak, key](const QString &t) {
      if (auto p = weak.lock()) p->data[key] = ss(t);
    });
    grid->addWidget(examField(label, f, inner), r, c, 1, span);
  };
  textField("room", u"Room"_s, 1, 2, 2);
  textField("start_time", u"From"_s, 2, 0, 1);
  textField("end_time", u"To"_s, 2, 1, 1);
  textField("max_marks", u"Max"_s, 2, 2, 1);
  textField("pass_marks", u"Pass"_s, 2, 3, 1);
  for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
  auto *card = new KvCard(inner);
  card->setObjectName(u"sectionPaperCard"_s);
  const QString name = textAt(row, "subject");
  card->setAccessibleName(name.isEmpty() ? u"New paper"_s : name);
  return card;
}

void SectionDatesheetScreen::redraw() {
  clearBox(list_);
  const int n = int(rows_.size());
  count_->setText(QString::number(n) + (n == 1 ? u" paper"_s : u" papers"_s));
  save_->setText(saving_ ? u"Saving…"_s : u"Save datesheet"_s);
  save_->setEnabled(!saving_ && !loading_ && loaded_);
  if (loading_) {
    auto *p = new QProgressBar;
    p->setRange(0, 0);
    p->setMaximumWidth(240);
    p->setAccessibleName(u"Loading the datesheet"_s);
    list_->addWidget(p, 0, Qt::AlignHCenter);
    list_->addStretch(1);
    return;
  }
  if (!loaded_) {
    // a failed first read: nothing may be saved over the exam's papers
    auto *row = new QWidget;
    auto *rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(examText(u"Could not load this datesheet, so it cannot be saved yet."_s, row, u"color: #E11D48;"_s), 1);
    auto *retry = new QPushButton(u"Retry"_s, row);
    retry->setObjectName(u"retrySectionDatesheet"_s);
    retry->setProperty("kind", u"text"_s);
    connect(retry, &QPushButton::clicked, this, [this] { load(); });
    rl->addWidget(retry);
    list_->addWidget(row);
    list_->addStretch(1);
    return;
  }
  list_->addWidget(examText(u"Saving replaces the whole datesheet — a paper removed from this list is deleted."_s, nullptr,
                         u"color: #6B7690; font-size: 12.5pt;"_s));
  for (int i = 0; i < n; ++i) list_->addWidget(paperCard(rows_[size_t(i)], i));
  const auto problem = addPaperProblem(subjects_, entriesOf(rows_, false), cap_);
  auto *add = new QPushButton(u"Add paper"_s);
  add->setObjectName(u"addSectionPaper"_s);
  add->setProperty("kind", u"outlined"_s);
  add->setIcon(kvKeyIcon(u"plus"_s, kvColor(Kv::brand)));
  add->setEnabled(!problem);
  connect(add, &QPushButton::clicked, this, [this] { addPaper(); });
  list_->addWidget(add, 0, Qt::AlignLeft);
  if (problem) list_->addWidget(examText(*problem, nullptr, u"color: #6B7690; font-size: 12pt;"_s));
  list_->addStretch(1);
}

} // namespace kavrel::exams
