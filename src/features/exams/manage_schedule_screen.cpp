/*
 * Lists the exams of one section, with a way to add or delete an exam and to open its datesheet.
 * fetch() reads all classes and sections at once for the screen, present() chooses the first class
 * and its first section, and load() then reads that section's exams. Picking a class or section,
 * deleting and adding lead back to load(), which numbers its runs in ticket_ so that a late reply
 * cannot replace a newer one. redraw() rebuilds the whole page from the members.
 */
#include "features/exams/manage_schedule_screen.h"
#include "core/values/month_names.h"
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
#include "features/exams/exam_sheet.h"
#include "features/exams/section_datesheet_screen.h"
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

// Gives the label of an exam type, or the id itself when it is not among the known choices, so an
// unknown type still shows something.
QString typeLabel(const QString &id) {
  for (const Choice &c : examTypeChoices())
    if (c.id == id) return c.label;
  return id;
}

} // namespace

// The grey line under an exam's name: type, dates and number of papers, each left out when its
// field is missing. A paper_count of 1 gives "1 paper", 5 gives "5 papers", and null gives no part
// at all.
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
  // Empty parts go before the join, which would otherwise put two separators side by side.
  parts.removeAll(QString());
  return parts.join(u"  ·  "_s);
}

// ---- the list -------------------------------------------------------------------------------

ManageScheduleScreen::ManageScheduleScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"manageScheduleScreen"_s);
  // Refresh and F5 read the section's exams again, not the class lists
  setRefreshable(false);
  auto *refresh = kvBarButton(KvIcon::refresh, u"refreshSchedule"_s, u"Refresh"_s);
  refresh->setShortcut(QKeySequence::Refresh);
  connect(refresh, &QToolButton::clicked, this, [this] { load(true); });
  setHeader(new KvAppBar({.title = u"Date Sheet"_s, .actions = {refresh}}, this));
  auto *page = new QWidget;
  body_ = new QVBoxLayout(page);
  body_->setContentsMargins(16, 12, 16, 88);
  body_->setSpacing(10);
  setContent(readableScroll(page, 960));
  auto *add = addFloatingButton(this, u"plus"_s, u"Add exam"_s, u"addExam"_s);
  connect(add, &QPushButton::clicked, this, [this] { addExam(); });
  // Needs body_, which is set above. It draws the page with empty pickers until present() brings
  // the lists.
  redraw();
}

// a list that cannot be read is an empty one: the pickers then offer nothing
QCoro::Task<Json> ManageScheduleScreen::fetch() {
  KavrelApi *api = &examsReadApi(this);
  auto readClasses = tryLoad<ErpApi::List>([api] { return api->erp.classes(); });
  const auto classes = co_await std::move(readClasses);
  auto readSections = tryLoad<ErpApi::List>([api] { return api->erp.sections(); });
  const auto sections = co_await std::move(readSections);
  const Json all(sections.value_or(ErpApi::List()));
  co_return Json{{"classes", classesWithNamed(Json(classesInOrder(classes.value_or(ErpApi::List()))), all)},
                 {"sections", all}};
}

// Both choices are reset first, so an empty class list, or a class without sections, leaves no
// section chosen. load() then clears the exams instead of reading.
void ManageScheduleScreen::present(const Json &data) {
  classes_ = data.at("classes");
  sections_ = data.at("sections");
  classId_.reset();
  if (!classes_.empty()) classId_ = textAt(classes_[0], "id");
  const Json mine = classSections();
  sectionId_.reset();
  if (!mine.empty()) sectionId_ = textAt(mine[0], "id");
  load();
}

Json ManageScheduleScreen::classSections() const { return sectionsOfClass(sections_, classId_); }

// Reads the exams of the chosen section; fresh reads past the GET cache. The run takes its number
// before anything else, so even a run that finds no section outdates a read still under way.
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
    // A newer run has raised ticket_, so this reply is dropped. If run 4 reads one section and the
    // user picks another, run 5 starts, and the reply of run 4 finds 4 against 5 and returns. It
    // leaves loading_ alone, as that now belongs to run 5.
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

// A new class brings its own sections, so the first of them is chosen, or none if it has none. The
// exams are emptied before the read because load() keeps the old ones on failure, and they would
// then stand under another section.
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

// Takes the exam by value, since the coroutine goes on after the card that started it may have
// been cleared. The list is read again only if confirmedDelete() reports a deletion.
QCoro::Task<void> ManageScheduleScreen::deleteExam(Json exam) {
  ConfirmArgs ask{.title = u"Delete "_s + textAt(exam, "name") + u"?"_s,
                  .text = u"Its datesheet and any marks entered against it go too."_s,
                  .confirm = u"Delete"_s,
                  .danger = true};
  const QString id = textAt(exam, "id");
  // the write is held by name: a lambda made inside the co_await is freed by this frame
  // before the awaited one lets go of it
  std::function<QCoro::Task<Json>(ErpApi &)> write = [id](ErpApi &erp) { return erp.deleteFormalExam(id); };
  const bool deleted = co_await confirmedDelete(this, std::move(ask), std::move(write));
  if (deleted) load();
}

// Shows the form for a new exam in a bottom sheet and waits for it to close. The form gets the
// sections of all classes, not just those of the class chosen here.
QCoro::Task<void> ManageScheduleScreen::addExam() {
  QPointer self(this);
  auto *host = new BottomSheet(this, 0.92, true);
  host->setObjectName(u"examSheetHost"_s);
  auto *box = new QVBoxLayout(host->body());
  box->setContentsMargins(0, 0, 0, 0);
  auto *sheet = new ExamSheet(sections_, host->body());
  box->addWidget(sheet);
  // The sheet can be destroyed while it is open, for instance together with this screen, so the
  // signal handler and the lines after the wait reach it through this pointer.
  QPointer<BottomSheet> guard(host);
  connect(sheet, &ExamSheet::done, host, [guard](bool created) {
    if (guard) guard->finishWith(created);
  });
  const int result = co_await openAndWait(host);
  // Counts as created only when the sheet still exists, was accepted and carries a value of true;
  // closing it in another way leaves the list as it is.
  const bool created = guard && result == QDialog::Accepted && guard->value() && guard->value()->toBool();
  // The sheet is a child of the screen and would otherwise stay in memory until the screen goes,
  // one more for each opening. This comes before the return below, so a cancelled sheet is
  // released too.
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
  // The card holds its own copy of the exam, because load() may replace exams_ while the card is
  // on screen.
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

// Clears and rebuilds the page, pickers included. The failure row is separate from the choice
// below it, so it can stand above the busy bar during a retry, or above the exams kept from the
// last good read.
void ManageScheduleScreen::redraw() {
  clearBox(body_);
  body_->addWidget(examText(u"The exams a section sits, and the datesheet inside each."_s, nullptr, u"color: #4B5A75;"_s));
  QPointer self(this);
  auto *pickers = new QWidget;
  auto *pl = new QVBoxLayout(pickers);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->setSpacing(10);
  addClassSectionPickers(pl, this, {classes_, sections_, classId_, sectionId_, true},
                         [this](const QString &id) { pickClass(id); }, [this](const QString &id) { pickSection(id); },
                         u"schedule"_s);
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
      // Retry reads past the GET cache, as the refresh button does.
      if (self) self->load(true);
    });
    rl->addWidget(retry);
    body_->addWidget(row);
  }
  if (loading_) {
    auto *p = new QProgressBar;
    // A range from 0 to 0 makes QProgressBar show a moving busy bar, as the length of the read is
    // not known.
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
  // clearBox() empties the layout, so the stretch is added again at each redraw; it takes the
  // spare height and keeps the cards at the top.
  body_->addStretch(1);
}

} // namespace kavrel::exams
