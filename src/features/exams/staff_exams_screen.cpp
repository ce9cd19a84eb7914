/*
 * Shows a teacher's own exams, mark sheets and a way to the report cards of their classes. load()
 * makes the panel run fetchDesk(), which gathers the replies in one JSON object; presentDesk()
 * then derives the teacher's sections and the name lookups from it, and redraw() builds the page.
 * The two filters work on the data already held and read nothing. Pages that can change an exam or
 * a mark sheet are opened with a callback that loads the desk again.
 */
#include "features/exams/staff_exams_screen.h"

#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_client.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/exams/datesheet_screen.h"
#include "features/exams/exam_pick_kit.h"
#include "features/exams/exams_kit.h"
#include "features/exams/schedule_exam_form.h"
#include "features/exams/teacher_report_cards_screen.h"
#include "features/teacher/class_test_marks_screen.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/teacher_data.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::exams {

using namespace academic;

namespace {

// The order here is the order of the entries in the status filter.
const std::vector<ExamTile> kTiles{ExamTile::total, ExamTile::upcoming, ExamTile::completed, ExamTile::month};

bool allMaps(const std::vector<Json> &list) {
  // An empty list passes, so a school without exams is not taken for a bad reply.
  return std::all_of(list.begin(), list.end(), [](const Json &j) { return j.is_object(); });
}

} // namespace

StaffExamsScreen::StaffExamsScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"staffExamsScreen"_s);
  QPointer self(this);
  // The flag is used up by the read it was set for: after load(true) one fetch gets true, and a
  // later reload started by the panel itself gets false.
  panel_ = new LoadingPanel([this] { return fetchDesk(std::exchange(fresh_, false)); },
                            [this](LoadingPanel &, const Json &data) { presentDesk(data); });
  // the note alone, without pull-down; the add button stays
  panel_->setFailureSentence(u"Could not load the exams."_s);
  panel_->setRetry({}, RetryShape::none);
  panel_->setLoadingText(u"Loading the exams"_s);
  panel_->setContent(teacher::deskScroll(column_, 880));
  // the failure replaces the page's content: nothing of the lists stays behind it
  connect(panel_, &LoadingScreen::failed, this, [this] { clearBox(column_); });
  scaffold_ = new PlatformScaffold(u"Exams"_s, panel_, [self] {
    if (self) self->schedule();
  });
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(scaffold_);
  // Draws the filters and the empty-list rows before anything has been read; presentDesk() draws
  // again with the data.
  redraw();
}

void StaffExamsScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // Only the first show loads. Later reads come from F5, from a removed or newly created exam, or
  // from the callbacks of opened pages.
  if (started_) return;
  started_ = true;
  load();
}

void StaffExamsScreen::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F5) {
    // F5 asks for a fresh client and is consumed here; other keys go on to QWidget.
    load(true);
    return;
  }
  QWidget::keyPressEvent(e);
}

bool StaffExamsScreen::busy() const { return panel_->busy(); }
const std::optional<QString> &StaffExamsScreen::error() const { return panel_->error(); }

QCoro::Task<void> StaffExamsScreen::load(bool fresh) {
  fresh_ = fresh;
  co_await panel_->reload();
}

// Exams, sections and classes are required, and a failure in one of them fails the whole load. The
// staff record, timetable, mark sheets and subjects are optional: a failure leaves them empty and
// the desk is still shown.
QCoro::Task<Json> StaffExamsScreen::fetchDesk(bool fresh) {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw std::runtime_error("Not signed in.");
  KavrelApi api(fresh ? scope->session->client.fresh() : scope->session->client);
  auto examsRead = api.erp.formalExams();
  auto sectionsRead = api.erp.sections();
  auto classesRead = api.erp.classes();
  auto staffRead = api.erp.myStaffRecord();
  const std::vector<Json> exams = co_await std::move(examsRead);
  const std::vector<Json> sections = co_await std::move(sectionsRead);
  const std::vector<Json> classes = co_await std::move(classesRead);
  std::optional<StaffRecord> staff;
  try {
    staff = co_await std::move(staffRead);
  } catch (const std::exception &) {
    // no staff record: the desk works without own sections
  }
  // The rows are read by key later on, so a list holding anything other than objects is treated as
  // a failed load.
  if (!allMaps(exams) || !allMaps(sections) || !allMaps(classes)) throw std::runtime_error("not a list of maps");
  std::vector<Json> timetable;
  // The timetable is asked for by staff id, so it has to wait for the staff record and is skipped
  // without one.
  if (staff) {
    try {
      auto read = api.erp.timetableByTeacher(staff->id);
      timetable = co_await std::move(read);
    } catch (const std::exception &) {
    }
  }
  std::vector<Json> sheets, subjects;
  // Both reads are started before either is awaited, so they overlap instead of running one after
  // the other.
  auto sheetsRead = api.teacher.markSheets();
  auto subjectsRead = api.erp.subjects();
  try {
    sheets = co_await std::move(sheetsRead);
  } catch (const std::exception &) {
  }
  try {
    subjects = co_await std::move(subjectsRead);
  } catch (const std::exception &) {
  }
  co_return Json{{"exams", Json(exams)},       {"sections", Json(sections)}, {"classes", Json(classes)},
                 {"staff", staff ? Json(ss(staff->id)) : Json()},
                 {"timetable", Json(timetable)}, {"sheets", Json(sheets)},     {"subjects", Json(subjects)}};
}

void StaffExamsScreen::presentDesk(const Json &data) {
  const auto list = [&data](const char *key) { return data.at(key).get<std::vector<Json>>(); };
  const std::vector<Json> sections = list("sections");
  std::optional<QString> staffId;
  if (data.at("staff").is_string()) staffId = textOf(data.at("staff"));
  const QStringList own = ownSectionIds(list("timetable"), sections, staffId);
  QHash<QString, QString> classNames;
  for (const Json &c : list("classes")) classNames.insert(textAt(c, "id"), textAt(c, "name"));
  exams_ = list("exams");
  markSheets_ = list("sheets");
  // This runs after each successful load, so the lookups are emptied first; otherwise names from
  // an earlier reply would linger.
  subjectNames_.clear();
  for (const Json &s : list("subjects")) subjectNames_.insert(textAt(s, "id"), textAt(s, "name"));
  staffId_ = staffId;
  ownSectionIds_ = QSet<QString>(own.begin(), own.end());
  ownSections_.clear();
  ownClassIds_.clear();
  for (const Json &s : sections)
    if (ownSectionIds_.contains(textAt(s, "id"))) {
      ownSections_.push_back(s);
      // The classes of the teacher's sections are kept as well, because scheduled() matches exams
      // against both sets.
      ownClassIds_.insert(textAt(s, "class_id"));
    }
  classNames_ = classNames;
  sectionLabels_.clear();
  // Labels are made for all sections, not just the teacher's own, so where() can name the section
  // of whichever exam it is given.
  for (const Json &s : sections) sectionLabels_.insert(textAt(s, "id"), teacher::sectionShortLabel(s, classNames));
  redraw();
}

std::vector<Json> StaffExamsScreen::scheduled() const { return teacherExams(exams_, ownSectionIds_, ownClassIds_); }

std::vector<Json> StaffExamsScreen::shown() const {
  const QDate today = Clock::today();
  std::vector<Json> out;
  // An exam has to pass both filters; with type_ empty only the tile counts.
  for (const Json &e : scheduled())
    if (examInTile(e, tile_, today) && (!type_ || textAt(e, "exam_type") == *type_)) out.push_back(e);
  // Dates are compared as text, which gives calendar order for dates written year first. The
  // stable sort leaves exams with the same start date in the order they arrived.
  std::stable_sort(out.begin(), out.end(),
                   [](const Json &a, const Json &b) { return textAt(a, "start_date") < textAt(b, "start_date"); });
  return out;
}

QString StaffExamsScreen::where(const Json &exam) const {
  const QString label = sectionLabels_.value(textAt(exam, "section_id"));
  // The section is the narrower answer and wins. An exam without a known section falls back to its
  // class name, and one with neither gives an empty text, which title() leaves out.
  if (!label.isEmpty()) return label;
  if (!member(exam, "class_id").is_null()) return classNames_.value(textAt(exam, "class_id"));
  return {};
}

QString StaffExamsScreen::title(const Json &exam) const {
  // An exam named "Midterm" in section "5-A" reads "Midterm · 5-A"; with no place known it is just
  // "Midterm".
  QString t = textAt(exam, "name", u"Exam"_s);
  const QString w = where(exam);
  if (!w.isEmpty()) t += u" · "_s + w;
  return t;
}

void StaffExamsScreen::setTile(ExamTile tile) {
  // Only the view changes, so the page is redrawn from what is held.
  tile_ = tile;
  redraw();
}

void StaffExamsScreen::setType(std::optional<QString> type) {
  // nullopt means all types.
  type_ = std::move(type);
  redraw();
}

QCoro::Task<void> StaffExamsScreen::schedule() {
  QHash<QString, QString> labels;
  // The form gets labels for the teacher's own sections only, matching the sections passed beside
  // them.
  for (const Json &s : ownSections_) labels.insert(textAt(s, "id"), sectionLabels_.value(textAt(s, "id")));
  auto *form = new ScheduleExamForm(ownSections_, labels, staffId_);
  QPointer self(this);
  connect(form, &ScheduleExamForm::created, this, [self](Json exam) {
    if (!self) return;
    // Desk and exam are parameters, not captures, because this lambda object is gone once the call
    // returns, while the coroutine may still be waiting. Parameters are copied into the coroutine
    // and live as long as it does.
    [](QPointer<StaffExamsScreen> desk, Json exam) -> QCoro::Task<void> {
      co_await desk->load();
      // The desk may have been closed while it was loading; the date sheet is opened only if it is
      // still there.
      if (!desk) co_return;
      openExamPage(desk, new DatesheetScreen(exam), [desk] {
        if (desk) desk->load();
      });
    }(self, std::move(exam));
  });
  openExamPage(this, form);
  co_return;
}

QCoro::Task<void> StaffExamsScreen::actions(Json exam) {
  QPointer self(this);
  // Each action holds its own copy of the exam, so a reload that replaces exams_ while the sheet
  // is open does not affect it.
  QList<PlatformAction> list{PlatformAction{false, KvIcon::document, u"Datesheet"_s, [self, exam] {
                                              if (self)
                                                openExamPage(self, new DatesheetScreen(exam), [self] {
                                                  if (self) self->load();
                                                });
                                            }}};
  // Remove is offered only to the exam's coordinator. Without a staff record, or with no
  // coordinator set, the sheet has just the Datesheet entry.
  if (staffId_ && !member(exam, "coordinator_id").is_null() && textAt(exam, "coordinator_id") == *staffId_)
    list.push_back(PlatformAction{true, KvIcon::trash, u"Remove"_s, [self, exam] {
                                    if (self) self->remove(exam);
                                  }});
  auto sheet = showPlatformActions(this, list, title(exam), staffExamLine(exam));
  co_await std::move(sheet);
}

QCoro::Task<void> StaffExamsScreen::remove(Json exam) {
  QPointer self(this);
  ConfirmArgs ask{.title = u"Remove this exam?"_s,
                  .text = u"\""_s + textAt(exam, "name", u"Exam"_s) + u"\" and its datesheet are removed for the class."_s,
                  .confirm = u"Remove"_s,
                  .danger = true};
  const bool yes = co_await confirmDialog(this, ask);
  // Nothing is sent unless the question was answered with yes and the desk still exists.
  if (!self || !yes) co_return;
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  try {
    ErpApi onceApi(once(this, api->client));
    auto write = onceApi.deleteFormalExam(textAt(exam, "id"));
    co_await std::move(write);
    if (!self) co_return;
    showSnack(this, u"Exam removed"_s);
    // The desk is read again instead of taking the row out by hand, so the list and the tile
    // counts both come from the server's answer.
    load();
  } catch (const std::exception &) {
    if (!self) co_return;
    showSnack(this, u"Couldn't remove the exam — try again."_s);
  }
}

void StaffExamsScreen::openReportCards() {
  std::vector<Choice> choices;
  // The choices follow ownSections_, so the list is empty when the teacher has no sections.
  for (const Json &s : ownSections_) choices.push_back({textAt(s, "id"), sectionLabels_.value(textAt(s, "id"))});
  openExamPage(this, new TeacherReportCardsScreen(choices));
}

void StaffExamsScreen::redraw() {
  clearBox(column_);
  QPointer self(this);
  const QDate today = Clock::today();
  // All of the teacher's exams before filtering. It feeds the tile counts and tells an empty desk
  // from a filter that matches nothing.
  const std::vector<Json> mine = scheduled();
  auto *filters = new QWidget;
  auto *fl = new QHBoxLayout(filters);
  fl->setContentsMargins(0, 0, 0, 0);
  fl->setSpacing(10);
  // The empty id comes first and stands for "All types"; the change handler turns it back into
  // nullopt for setType().
  std::vector<QString> typeIds{QString()};
  for (const Choice &c : examTypeChoices()) typeIds.push_back(c.id);
  auto *typeSelect = platformSelect<QString>(
      type_.value_or(QString()), typeIds,
      [](const QString &id) {
        if (id.isEmpty()) return u"All types"_s;
        return staffExamTypeLabel(Json(ss(id)));
      },
      [self](const QString &id) {
        if (self) self->setType(id.isEmpty() ? std::nullopt : std::optional(id));
      });
  typeSelect->setObjectName(u"examTypeFilter"_s);
  typeSelect->setAccessibleName(u"Exam type"_s);
  fl->addWidget(typeSelect, 1);
  auto *tileSelect = platformSelect<ExamTile>(
      tile_, kTiles,
      [mine, today](const ExamTile &t) {
        const auto n = std::count_if(mine.begin(), mine.end(), [&](const Json &e) { return examInTile(e, t, today); });
        return QString(examTileLabel(t) + u" · "_s + QString::number(n));
      },
      [self](const ExamTile &t) {
        if (self) self->setTile(t);
      });
  tileSelect->setObjectName(u"examTileFilter"_s);
  tileSelect->setAccessibleName(u"Status"_s);
  fl->addWidget(tileSelect, 1);
  column_->addWidget(filters);
  const std::vector<Json> rows = shown();
  for (const Json &exam : rows) {
    const ChipText chip = staffExamChip(exam, today);
    auto *row = new PlatformRow({.icon = KvIcon::award,
                                 .title = title(exam),
                                 .subtitle = staffExamLine(exam),
                                 .trailing = new KvChip(chip.text, chip.tone),
                                 .onTap = [self, exam] {
                                   if (self) self->actions(exam);
                                 }});
    row->setObjectName(u"staffExamRow"_s);
    column_->addWidget(row);
  }
  // Two cases share this row. A teacher with no exams is told to schedule one; a teacher whose
  // exams are all filtered out is told to change the filter.
  if (rows.empty()) {
    auto *row = new PlatformRow({.icon = KvIcon::award,
                                 .title = mine.empty() ? u"No exams for your classes yet"_s : u"Nothing matches"_s,
                                 .subtitle = mine.empty() ? u"Tap + to schedule one"_s : u"Change the filter"_s});
    row->setObjectName(u"staffExamEmpty"_s);
    column_->addWidget(row);
  }
  column_->addWidget(new PlatformSection(u"My Mark Sheets"_s));
  column_->addWidget(examText(u"Created from the Gradebook."_s, nullptr, u"color: #6B7690;"_s));
  if (markSheets_.empty()) {
    column_->addWidget(new PlatformRow({.icon = KvIcon::document,
                                        .title = u"No mark sheets yet"_s,
                                        .subtitle = u"Saving marks in the Gradebook creates one here."_s}));
  }
  for (const Json &sheet : markSheets_) {
    const QString subject = subjectNames_.value(textAt(sheet, "subject_id"));
    const QString day = platformShortDate(textAt(sheet, "exam_date"));
    const QStringList parts{subject.isEmpty() ? u"—"_s : subject, day.isEmpty() ? u"No date"_s : day,
                            u"Max "_s + textAt(sheet, "max_marks", u"—"_s)};
    const ChipText chip = markSheetChip(sheet, today);
    auto *row = new PlatformRow({.icon = KvIcon::document,
                                 .title = textAt(sheet, "title", u"Sheet"_s),
                                 .subtitle = parts.join(u" · "_s),
                                 .trailing = new KvChip(chip.text, chip.tone),
                                 .onTap = [self, sheet] {
                                   if (self)
                                     openExamPage(self, new teacher::ClassTestMarksScreen(sheet), [self] {
                                       // Marks may have been entered on the opened page, so the
                                       // desk loads again to bring the sheet's chip up to date.
                                       if (self) self->load();
                                     });
                                 }});
    row->setObjectName(u"markSheetRow"_s);
    column_->addWidget(row);
  }
  column_->addWidget(new PlatformSection(u"Report Cards"_s));
  auto *cards = new PlatformRow({.icon = KvIcon::graduationCap,
                                 .title = u"Report cards of your classes"_s,
                                 .subtitle = ownSections_.empty() ? u"No classes assigned yet"_s
                                                                  : u"View and print, from released results"_s,
                                 .onTap = [self] {
                                   if (self) self->openReportCards();
                                 }});
  cards->setObjectName(u"teacherReportCardsRow"_s);
  column_->addWidget(cards);
  // The stretch takes up spare height, so a short list stays at the top of the page.
  column_->addStretch(1);
}

} // namespace kavrel::exams
