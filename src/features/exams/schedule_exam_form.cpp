/*
 * Collects one exam's section, name, type, term, optional dates and description, and sends them as
 * a single create request. The pickers and date buttons are rebuilt by redraw from the form's
 * fields after a change, while the name and description boxes are built once, so typed text
 * outlives a redraw. Today comes from the school hours, which are requested when the form is first
 * shown and awaited again in save before the dates are checked. On success the created exam is
 * emitted and the page closes; on failure the form stays open with its entries.
 */
#include "features/exams/schedule_exam_form.h"

#include "core/academic/exam_mgmt.h"
#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/values/json.h"
#include "features/common/date_pick.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/exams/exam_pick_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::exams {

using namespace academic;

namespace {


} // namespace

ScheduleExamForm::ScheduleExamForm(std::vector<Json> sections, QHash<QString, QString> labels,
                                   std::optional<QString> staffId, QWidget *parent)
    : QWidget(parent), sections_(std::move(sections)), labels_(std::move(labels)), staffId_(std::move(staffId)) {
  setObjectName(u"scheduleExamForm"_s);
  // Reads the member, since the parameter has already been moved from. The first section is
  // preselected; with no sections the id stays unset and save stops with a message.
  if (!sections_.empty()) sectionId_ = textAt(sections_.front(), "id");
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(new KvAppBar({.title = u"Schedule exam"_s}, this));
  auto *page = new QWidget;
  auto *pc = new QVBoxLayout(page);
  pc->setContentsMargins(16, 12, 16, 24);
  pc->setSpacing(12);
  auto *pickBox = new QWidget(page);
  pickers_ = new QVBoxLayout(pickBox);
  pickers_->setContentsMargins(0, 0, 0, 0);
  pickers_->setSpacing(12);
  name_ = new QLineEdit(page);
  name_->setObjectName(u"scheduleName"_s);
  name_->setAccessibleName(u"Name"_s);
  name_->setPlaceholderText(u"e.g. Unit Test 1"_s);
  auto *dateBox = new QWidget(page);
  dates_ = new QVBoxLayout(dateBox);
  dates_->setContentsMargins(0, 0, 0, 0);
  description_ = new QPlainTextEdit(page);
  description_->setObjectName(u"scheduleDescription"_s);
  description_->setAccessibleName(u"Description"_s);
  // Tab moves on to the button instead of typing a tab into the text.
  description_->setTabChangesFocus(true);
  // The box grows with the font: at a line spacing of 18 its height runs from 3 * 18 + 16 = 70 to
  // 8 * 18 + 16 = 160.
  const int line = description_->fontMetrics().lineSpacing();
  description_->setMinimumHeight(line * 3 + 16);
  description_->setMaximumHeight(line * 8 + 16);
  go_ = new QPushButton(u"Schedule exam"_s, page);
  go_->setObjectName(u"scheduleGo"_s);
  go_->setProperty("kind", u"filled"_s);
  connect(go_, &QPushButton::clicked, this, [this] { save(); });
  // redraw fills the picker boxes; the text fields stay as they are
  pc->addWidget(pickBox);
  pc->addWidget(examField(u"Name"_s, name_, page));
  auto *typeBox = new QWidget(page);
  types_ = new QVBoxLayout(typeBox);
  types_->setContentsMargins(0, 0, 0, 0);
  pc->addWidget(typeBox);
  pc->addWidget(dateBox);
  pc->addWidget(examField(u"Description"_s, description_, page));
  pc->addWidget(go_);
  pc->addStretch(1);
  col->addWidget(readableScroll(page, 720), 1);
  // Comes last because redraw fills the three boxes and sets the button made above.
  redraw();
}

void ScheduleExamForm::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // A widget can be shown many times; the hours are asked for on the first showing.
  if (started_) return;
  started_ = true;
  QPointer self(this);
  // The pointer is passed as a parameter, not captured: a parameter is copied into the coroutine
  // and lasts across the wait, while the lambda object is gone once this statement ends.
  [](QPointer<ScheduleExamForm> form) -> QCoro::Task<void> {
    if (!form) co_return;
    co_await form->hours_.get(form);
    if (form) form->redraw();
  }(self);
}

QString ScheduleExamForm::todayIso() const { return isoDate(hours_.hours.today()); }

// The later of today and the start date. With today 2027-01-10, a start of 2027-01-15 gives
// 2027-01-15, while an empty start or 2027-01-05 gives today. Comparing the texts works because
// yyyy-MM-dd sorts in date order.
QString ScheduleExamForm::endEarliest() const {
  const QString today = todayIso();
  return !start.isEmpty() && start > today ? start : today;
}

void ScheduleExamForm::setSection(const QString &id) {
  sectionId_ = id;
  redraw();
}
void ScheduleExamForm::setType(const QString &id) {
  type_ = id;
  redraw();
}
void ScheduleExamForm::setTerm(const QString &term) {
  term_ = term;
  redraw();
}

// Opens the calendar on the date already held, or on the earliest allowed day when that date is
// unset or has fallen before it. Moving the start past a chosen end leaves the end as it was; save
// then refuses the pair.
QCoro::Task<void> ScheduleExamForm::pickDate(bool isEnd) {
  QPointer self(this);
  const QDate first = parseIsoDate(isEnd ? endEarliest() : todayIso()).value_or(QDate());
  QDate initial = parseIsoDate(isEnd ? end : start).value_or(QDate());
  if (!initial.isValid() || initial < first) initial = first;
  const auto picked = co_await kavrel::pickDate(this, dateArgs(initial, first, QDate(2100, 1, 1)));
  if (!self || !picked) co_return;
  (isEnd ? end : start) = isoDate(*picked);
  redraw();
}

// Gives true once the exam is created, and false when a check stops it or the request fails. The
// checks that need no clock run first, so their messages appear without waiting for the hours.
QCoro::Task<bool> ScheduleExamForm::save() {
  if (busy_) co_return false;
  if (!sectionId_) {
    showSnack(this, u"Pick a class & section."_s);
    co_return false;
  }
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) {
    showSnack(this, u"Give the exam a name."_s);
    co_return false;
  }
  // Both dates are optional, so the order is compared just when both are set; equal dates pass,
  // which allows a one-day exam.
  if (!start.isEmpty() && !end.isEmpty() && end < start) {
    showSnack(this, u"The end date can't be before the start date."_s);
    co_return false;
  }
  QPointer self(this);
  co_await hours_.get(this);
  if (!self) co_return false;
  // Runs after the wait so that today follows the loaded hours. Nothing suspends between here and
  // the filled body, so the dates checked are the dates sent.
  if (auto problem = examDatesProblem(start, end, todayIso())) {
    showSnack(this, *problem);
    co_return false;
  }
  KavrelApi *api = examsApi(this);
  if (!api) co_return false;
  Json body = Json::object();
  body["section_id"] = ss(*sectionId_);
  body["name"] = ss(name);
  body["exam_type"] = ss(type_);
  body["exam_term"] = ss(term_);
  body["description"] = ss(description_->toPlainText());
  if (staffId_) body["coordinator_id"] = ss(*staffId_);
  // An unset date is left out of the body, not sent as empty text.
  if (!start.isEmpty()) body["start_date"] = ss(start);
  if (!end.isEmpty()) body["end_date"] = ss(end);
  // Blocks a second save during the request; the redraw turns the button off and changes its text.
  busy_ = true;
  redraw();
  try {
    ErpApi onceApi(once(this, api->client));
    auto write = onceApi.createFormalExam(body);
    const Json exam = co_await std::move(write);
    if (!self) co_return false;
    // Taken before the page closes, so the message appears on the window beneath and outlasts this
    // form.
    QWidget *below = parentWidget();
    Q_EMIT created(exam);
    showSnack(below ? below->window() : this, u"Exam scheduled — add its papers, then publish the datesheet to tell the class"_s);
    closeExamPage(this);
    co_return true;
  } catch (const std::exception &e) {
    if (!self) co_return false;
    busy_ = false;
    redraw();
    showSnack(this, u"Couldn't schedule the exam — "_s + failureText(e));
  }
  co_return false;
}

void ScheduleExamForm::redraw() {
  clearBox(pickers_);
  clearBox(types_);
  clearBox(dates_);
  QPointer self(this);
  std::vector<Choice> sections;
  for (const Json &s : sections_) {
    const QString id = textAt(s, "id");
    // A section without a prepared label is listed by its own name.
    sections.push_back({id, labels_.contains(id) ? labels_.value(id) : textAt(s, "name")});
  }
  auto *sp = new KvPicker({.label = u"Class & Section"_s,
                           .value = sectionId_,
                           .choices = sections,
                           .onChanged = afterPick(this, [this](QString id) { setSection(id); }),
                           .emptyHint = u"You have no sections assigned"_s,
                           .labelAbove = true});
  sp->setObjectName(u"scheduleSection"_s);
  pickers_->addWidget(sp);
  auto *pair = new QWidget;
  auto *pl = new QHBoxLayout(pair);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->setSpacing(10);
  auto *tp = new KvPicker({.label = u"Exam type"_s,
                           .value = type_,
                           .choices = examTypeChoices(),
                           .onChanged = afterPick(this, [this](QString id) { setType(id); }),
                           .labelAbove = true});
  tp->setObjectName(u"scheduleType"_s);
  pl->addWidget(tp, 1);
  auto *termPicker = new KvPicker({.label = u"Term"_s,
                                   .value = term_,
                                   .choices = termChoices(examTerms()),
                                   .onChanged = afterPick(this, [this](QString t) { setTerm(t); }),
                                   .labelAbove = true});
  termPicker->setObjectName(u"scheduleTerm"_s);
  pl->addWidget(termPicker, 1);
  types_->addWidget(pair);
  auto *dates = new QWidget;
  auto *dl = new QHBoxLayout(dates);
  dl->setContentsMargins(0, 0, 0, 0);
  dl->setSpacing(10);
  for (bool isEnd : {false, true}) {
    const QString label = isEnd ? u"End date"_s : u"Start date"_s;
    const QString value = isEnd ? end : start;
    auto *b = new QPushButton(value.isEmpty() ? u"Select…"_s : value, dates);
    b->setObjectName(isEnd ? u"scheduleEnd"_s : u"scheduleStart"_s);
    b->setProperty("kind", u"outlined"_s);
    b->setIcon(kvKeyIcon(u"calendar"_s, kvColor(value.isEmpty() ? Kv::muted : Kv::ink)));
    b->setAccessibleName(label + u": "_s + (value.isEmpty() ? u"not set"_s : value));
    // isEnd is captured by value, so each of the two buttons keeps its own side after the loop has
    // moved on.
    connect(b, &QPushButton::clicked, this, [self, isEnd] {
      if (self) self->pickDate(isEnd);
    });
    dl->addWidget(examField(label, b, dates), 1);
  }
  dates_->addWidget(dates);
  go_->setText(busy_ ? u"Scheduling…"_s : u"Schedule exam"_s);
  go_->setEnabled(!busy_);
}

} // namespace kavrel::exams
