/*
 * Lets a class, section and exam be picked in turn, lists the exam's papers and publishes or
 * withdraws its schedule. The classes and sections come through fetch and present; picking a
 * section then runs loadExams, and picking an exam runs loadPapers. Each pick clears the choices
 * that depend on it, and a late reply is matched against the current choice before it is stored.
 * Whether the schedule is out is read from the exam's `schedule_published_at`, so toggle reads the
 * exams again after a write. Every change of state ends in redraw, which builds the whole body
 * anew.
 */
#include "features/exams/publish_schedule_screen.h"

#include "core/values/month_names.h"
#include "core/academic/exam_mgmt.h"
#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/exams/exam_pick_kit.h"
#include "features/exams/exams_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::exams {

using namespace academic;

namespace {

// The subject's name is preferred, and the plain `subject` value stands in when the name is empty.
QString paperSubject(const Json &paper) {
  const QString name = textAt(paper, "subject_name");
  return name.isEmpty() ? textAt(paper, "subject") : name;
}

// A null and an empty text both count as absent, so neither leaves a stray separator in the lines
// built below.
bool present(const Json &paper, const char *key) {
  const Json &v = member(paper, key);
  return !v.is_null() && !textOf(v).isEmpty();
}

} // namespace

// Times are joined first, so a paper with only a start time shows "09:30" without a dash. With the
// date "2027-01-18", that start and no room, the result is "2027-01-18 · 09:30".
QString schedulePaperDetail(const Json &paper) {
  QStringList times;
  for (const char *k : {"start_time", "end_time"})
    if (present(paper, k)) times << textAt(paper, k);
  QStringList parts{textAt(paper, "paper_date"), times.join(u"–"_s)};
  if (!textAt(paper, "room").isEmpty()) parts << u"Room "_s + textAt(paper, "room");
  // The date or the joined times may be empty, and join would put a separator around an empty
  // part; the room is added only when it has a value.
  parts.removeAll(QString());
  return parts.join(u" · "_s);
}

QString schedulePaperMarks(const Json &paper) {
  QString text = textAt(paper, "max_marks");
  if (present(paper, "pass_marks")) text += u" / "_s + textAt(paper, "pass_marks");
  return text;
}

PublishScheduleScreen::PublishScheduleScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"publishScheduleScreen"_s);
  setHeader(new KvAppBar({.title = u"Publish Exam Schedule"_s}, this));
  auto *page = new QWidget;
  body_ = new QVBoxLayout(page);
  body_->setContentsMargins(16, 12, 16, 24);
  body_->setSpacing(10);
  setContent(readableScroll(page, 860));
  redraw();
}

// Both lists are read in one try, so if either fails both come back empty and the sections never
// appear without their classes. The two keys are present either way, which present relies on when
// it calls `at`.
QCoro::Task<Json> PublishScheduleScreen::fetch() {
  KavrelApi *api = &examsReadApi(this);
  try {
    const ErpApi::List classes = co_await api->erp.classes();
    const ErpApi::List sections = co_await api->erp.sections();
    co_return Json{{"classes", Json(classes)}, {"sections", Json(sections)}};
  } catch (const std::exception &) {
  }
  co_return Json{{"classes", Json::array()}, {"sections", Json::array()}}; // both lists stay empty
}

void PublishScheduleScreen::present(const Json &data) {
  classes_ = data.at("classes");
  sections_ = data.at("sections");
  redraw();
}

// Gives a copy, so the caller's exam stays valid when `exams_` is replaced. The result is empty
// when nothing is picked, and also when the picked id is not in the list, for instance after a new
// read no longer holds it.
std::optional<Json> PublishScheduleScreen::exam() const {
  if (!examId_) return std::nullopt;
  for (const Json &e : exams_)
    if (textAt(e, "id") == *examId_) return e;
  return std::nullopt;
}

// Everything below the class is dropped, since a section, exam or paper of the old class would not
// belong to the new one. Nothing is read yet, because exams are asked for by section.
void PublishScheduleScreen::pickClass(const QString &id) {
  classId_ = id;
  sectionId_.reset();
  examId_.reset();
  exams_ = Json::array();
  papers_ = Json::array();
  redraw();
}

void PublishScheduleScreen::pickSection(const QString &id) {
  sectionId_ = id;
  examId_.reset();
  papers_ = Json::array();
  redraw();
  // Called after `sectionId_` is set, because loadExams takes the section from there and returns
  // at once without one.
  loadExams();
}

void PublishScheduleScreen::pickExam(const QString &id) {
  examId_ = id;
  redraw();
  loadPapers();
}

QCoro::Task<void> PublishScheduleScreen::loadExams() {
  if (!sectionId_) co_return;
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  // The section is copied before the wait, so the reply can be compared with whatever is chosen
  // when it arrives.
  const QString section = *sectionId_;
  loading_ = true;
  redraw();
  try {
    ErpApi::ExamFilter filter;
    filter.sectionId = section;
    const ErpApi::List exams = co_await api->erp.formalExams(filter);
    if (!self) co_return;
    // a reply for a section no longer chosen is not this screen's list
    if (sectionId_ == section) exams_ = Json(exams);
  } catch (const std::exception &e) {
    if (!self) co_return;
    showSnack(this, u"Could not load exams: "_s + exams::failureText(e));
  }
  loading_ = false;
  redraw();
}

// Reads the papers of the picked exam and sorts them before they are kept, which gives redraw its
// order and numbering. If exam "A" was asked for and "B" is picked before the reply, the ids
// differ and the papers of "A" are dropped. A failed read shows a message and leaves `papers_` as
// it was.
QCoro::Task<void> PublishScheduleScreen::loadPapers() {
  if (!examId_) co_return;
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  const QString examId = *examId_;
  loading_ = true;
  redraw();
  try {
    const ErpApi::List papers = co_await api->erp.examPapers(examId);
    if (!self) co_return;
    if (examId_ == examId) papers_ = sortPapers(Json(papers));
  } catch (const std::exception &e) {
    if (!self) co_return;
    showSnack(this, u"Couldn't load this datesheet: "_s + exams::failureText(e));
  }
  loading_ = false;
  redraw();
}

QCoro::Task<void> PublishScheduleScreen::toggle(bool publish) {
  // A second click during a write is ignored here as well as by the disabled button, so two
  // changes from this screen do not overlap.
  if (!examId_ || busy_) co_return;
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  busy_ = true;
  redraw();
  try {
    if (publish) {
      ErpApi onceApi(once(this, api->client));
      auto write = onceApi.publishExamSchedule(*examId_);
      co_await std::move(write);
    } else {
      ErpApi onceApi(once(this, api->client));
      auto write = onceApi.unpublishExamSchedule(*examId_);
      co_await std::move(write);
    }
    if (!self) co_return;
    showSnack(this, publish ? u"Schedule published — students and parents can see it now"_s
                            : u"Schedule withdrawn — back in draft"_s);
    // The date of publishing is held in the exam's row, so the list must be read again for the
    // card to change between draft and published. `examId_` is left in place, which lets exam()
    // find the same exam in the new list. loadExams reports its own failure, so the message for
    // the write is not replaced by the one in the catch below.
    auto again = loadExams();
    co_await std::move(again);
  } catch (const std::exception &e) {
    if (!self) co_return;
    showSnack(this, exams::failureText(e));
  }
  if (!self) co_return;
  busy_ = false;
  redraw();
}

// Clears the body and builds it again from the members, so no pointer to a widget made here may be
// kept across a call. The state card and the papers follow only when exam() finds the chosen exam.
void PublishScheduleScreen::redraw() {
  clearBox(body_);
  QPointer self(this);
  auto *pickers = new QWidget;
  auto *pl = new QVBoxLayout(pickers);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->setSpacing(10);
  addClassSectionPickers(pl, this, {classes_, sections_, classId_, sectionId_},
                         [this](const QString &id) { pickClass(id); }, [this](const QString &id) { pickSection(id); },
                         u"publish"_s);
  std::vector<Choice> exams;
  for (const Json &e : exams_) exams.push_back({textAt(e, "id"), textAt(e, "name")});
  auto *ep = new KvPicker({.label = u"Exam"_s,
                           .value = examId_,
                           .choices = exams,
                           .onChanged = afterPick(this, [this](const QString &id) { pickExam(id); }),
                           .labelAbove = true});
  ep->setObjectName(u"publishExam"_s);
  pl->addWidget(ep);
  body_->addWidget(new KvCard(pickers));
  if (loading_) {
    body_->addWidget(thinProgress(u"Loading"_s));
  }
  const auto chosen = exam();
  if (!chosen) {
    // The hint is for the very start only; once a class is picked the pickers themselves show what
    // is left to choose.
    if (!classId_) body_->addWidget(new Note(u"Pick a class, a section and one of its exams."_s, KvIcon::document));
    body_->addStretch(1);
    return;
  }
  auto *state = new QWidget;
  auto *sl = new QVBoxLayout(state);
  sl->setContentsMargins(0, 0, 0, 0);
  sl->setSpacing(10);
  // An empty value means draft; any other text means published.
  const QString at = textAt(*chosen, "schedule_published_at");
  if (!at.isEmpty()) {
    // The first ten characters keep the day of a timestamp: "2027-01-10T08:15:00" is shown as
    // "2027-01-10".
    auto *line = examText(u"Published · "_s + at.left(10), state, u"color: #047857; font-weight: 700;"_s);
    line->setObjectName(u"scheduleState"_s);
    sl->addWidget(line);
    // Once the results are out the schedule can no longer be withdrawn here: the button stays as
    // an explanation but is disabled, whatever `busy_` says.
    const bool out = textAt(*chosen, "result_status") == u"published"_s;
    auto *b = new QPushButton(out ? u"Results are out — the schedule stays public"_s : u"Unpublish"_s, state);
    b->setObjectName(u"unpublishSchedule"_s);
    b->setProperty("kind", u"outlined"_s);
    b->setIcon(kvKeyIcon(u"back"_s, kvColor(Kv::brand)));
    b->setEnabled(!out && !busy_);
    connect(b, &QPushButton::clicked, this, [self] {
      if (self) self->toggle(false);
    });
    sl->addWidget(b);
  } else {
    auto *line = examText(u"Draft · not visible to students and parents"_s, state, u"color: #B45309; font-weight: 700;"_s);
    line->setObjectName(u"scheduleState"_s);
    sl->addWidget(line);
    auto *b = new QPushButton(u"Publish schedule"_s, state);
    b->setObjectName(u"publishSchedule"_s);
    b->setProperty("kind", u"filled"_s);
    b->setIcon(kvKeyIcon(u"arrow-forward"_s, QColor(Qt::white)));
    // A date sheet without papers cannot be published; the note further down tells the user where
    // to add them.
    b->setEnabled(!busy_ && !papers_.empty());
    connect(b, &QPushButton::clicked, this, [self] {
      if (self) self->toggle(true);
    });
    sl->addWidget(b);
  }
  body_->addWidget(new KvCard(state));
  if (papers_.empty()) {
    body_->addWidget(
        new Note(u"No papers on this datesheet yet — add them under Manage Exam Schedule before publishing."_s, KvIcon::document));
  }
  int n = 0;
  for (const Json &p : papers_) {
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Numbers start at 1 and follow the sorted order, so they are positions in the list and not
    // part of the paper's data.
    row->addWidget(examText(QString::number(++n), inner, u"color: #6B7690;"_s), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(examText(paperSubject(p), inner, u"font-weight: 700;"_s));
    const QString detail = schedulePaperDetail(p);
    if (!detail.isEmpty()) texts->addWidget(examText(detail, inner, u"color: #6B7690; font-size: 12pt;"_s));
    row->addLayout(texts, 1);
    auto *marks = examText(schedulePaperMarks(p), inner, u"font-size: 12.5pt;"_s);
    // Without wrapping, marks such as "80 / 27" stay on one line beside a long subject name.
    marks->setWordWrap(false);
    row->addWidget(marks, 0, Qt::AlignVCenter);
    auto *card = new KvCard(inner);
    card->setObjectName(u"schedulePaper"_s);
    body_->addWidget(card);
  }
  body_->addStretch(1);
}

} // namespace kavrel::exams
