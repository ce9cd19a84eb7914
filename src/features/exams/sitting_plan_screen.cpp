/*
 * Seats a section's students in chosen exam halls and stores the result. fetch() and present()
 * supply the lists that do not depend on a section; loadSection() adds the section's exams and
 * students and the stored plans. The choices narrow from session and class to section and exam,
 * and changing one clears what was chosen or worked out under it. generate() turns ticked halls
 * and ordered students into allocations_, which save() writes as a new or updated record. The page
 * is rebuilt from the members by redraw() after each change.
 */
#include "features/exams/sitting_plan_screen.h"

#include "core/academic/json_read.h"
#include "core/academic/sitting_plan.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/values/clock.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/exams/exam_hall_kit.h"
#include "features/exams/exams_kit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::exams {

using namespace academic;

SittingPlanScreen::SittingPlanScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"sittingPlanScreen"_s);
  setHeader(new KvAppBar({.title = u"Seating Plan"_s}, this));
  setFailureSentence(u"Couldn't load the classes and exam halls."_s);
  setLoadingText(u"Loading the classes and exam halls"_s);
  auto *page = new QWidget;
  body_ = new QVBoxLayout(page);
  body_->setContentsMargins(16, 12, 16, 16);
  body_->setSpacing(10);
  setContent(readableScroll(page, 960));
}

QCoro::Task<Json> SittingPlanScreen::fetch() {
  KavrelApi *api = &examsReadApi(this);
  // the five reads go out together
  auto classesRead = api->erp.classes();
  auto sectionsRead = api->erp.sections();
  auto hallsRead = api->client.get(u"/api/erp/records/exam-hall-detail?limit=100"_s);
  auto yearsRead = tryLoad<ErpApi::List>([api] { return api->erp.academicYears(); });
  auto plansRead = tryLoad<Json>([api] { return api->client.get(u"/api/erp/records/exam-hall-plan?limit=100"_s); });
  std::vector<Json> classes, sections, halls;
  // Each of the three required reads is awaited in its own try, so one failure does not skip the
  // waits for the others. The flag is acted on only after all five have ended.
  bool failed = false;
  try {
    classes = co_await std::move(classesRead);
  } catch (...) {
    failed = true;
  }
  try {
    sections = co_await std::move(sectionsRead);
  } catch (...) {
    failed = true;
  }
  try {
    const Json reply = co_await std::move(hallsRead);
    halls = ApiClient::items(reply);
  } catch (...) {
    failed = true;
  }
  // Years and hall plans are optional: when either read gives no value, an empty list takes its
  // place and the screen still opens.
  const auto years = co_await std::move(yearsRead);
  const auto plans = co_await std::move(plansRead);
  if (failed) throw std::runtime_error("classes, sections or halls unread");
  co_return Json{{"classes", Json(classes)},
                 {"sections", Json(sections)},
                 {"halls", Json(halls)},
                 {"years", Json(years.value_or(ErpApi::List()))},
                 {"plans", plans ? Json(ApiClient::items(*plans)) : Json::array()}};
}

void SittingPlanScreen::present(const Json &data) {
  years_ = data.at("years").get<std::vector<Json>>();
  // pickExam() and save() look hall plans up in this list by id, so it has to be filled before an
  // exam can bring its stored hall plan back.
  plans_ = namedRecords(data.at("plans").get<std::vector<Json>>());
  classes_ = data.at("classes").get<std::vector<Json>>();
  sections_ = data.at("sections").get<std::vector<Json>>();
  halls_ = seatingHalls(data.at("halls").get<std::vector<Json>>());
  yearId_ = currentYearId(years_);
  redraw();
}

QCoro::Task<void> SittingPlanScreen::loadSection() {
  KavrelApi *api = examsApi(this);
  if (!api || !sectionId_) co_return;
  QPointer self(this);
  // The ticket ties this load to the present choice. A later loadSection() or a change of class
  // makes it stale, and its reply is then dropped.
  const auto ticket = sectionLoad_.next();
  ErpApi::ExamFilter filter;
  filter.sectionId = *sectionId_;
  filter.academicYearId = yearId_.value_or(QString());
  auto examsRead = api->erp.formalExams(filter);
  auto studentsRead = api->erp.allStudents(*sectionId_);
  // every stored plan: seats that other sections hold in a hall count against it
  auto plansRead = api->erp.allPages(u"/api/erp/records/exam-sitting-plan"_s);
  try {
    // All three replies go into locals first. If the last one fails, no member has been changed,
    // so exams, students and stored plans stay in step with each other.
    std::vector<Json> exams = co_await std::move(examsRead);
    std::vector<StudentRecord> roster = co_await std::move(studentsRead);
    std::vector<Json> stored = co_await std::move(plansRead);
    if (!self || !sectionLoad_.isCurrent(ticket)) co_return;
    exams_ = std::move(exams);
    students_.clear();
    for (const StudentRecord &s : roster) {
      // The roster becomes plain rows with the keys that seating and the seat list read. roll_no
      // is left out when the student has none, and addSeats() then shows the admission number.
      Json row{{"student_id", ss(s.id)}, {"student_name", ss(s.name())}};
      if (s.rollNo) row["roll_no"] = ss(*s.rollNo);
      row["admission_no"] = ss(s.admissionNo);
      students_.push_back(std::move(row));
    }
    stored_ = std::move(stored);
  } catch (...) {
    if (!self || !sectionLoad_.isCurrent(ticket)) co_return; // what was held stays
  }
  redraw();
}

void SittingPlanScreen::chooseYear(const QString &id) {
  yearId_ = id;
  // Exams are read per session, so the exam and all that hangs on it are dropped. Class and
  // section stay, and the section is read again for the new session.
  examId_.reset();
  ticked_.clear();
  allocations_.reset();
  redraw();
  if (sectionId_) loadSection();
}

void SittingPlanScreen::chooseClass(const QString &id) {
  classId_ = id;
  sectionId_.reset();
  examId_.reset();
  exams_.clear();
  // A load still running for the old section would otherwise fill exams_ again after it was
  // cleared here. No new load starts until a section is chosen.
  sectionLoad_.invalidate();
  ticked_.clear();
  allocations_.reset();
  redraw();
}

void SittingPlanScreen::chooseSection(const QString &id) {
  sectionId_ = id;
  examId_.reset();
  ticked_.clear();
  allocations_.reset();
  redraw();
  // The redraw above shows the cleared choice straight away; this load draws the page again when
  // its reply arrives.
  loadSection();
}

void SittingPlanScreen::choosePlan(const QString &id) {
  // The hall plan is only recorded with the saved data and plays no part in generate(), so the
  // allocated seats stay.
  planId_ = id;
  redraw();
}

const Json *SittingPlanScreen::existing() const {
  if (!examId_ || !sectionId_) return nullptr;
  // The pointer leads into stored_ and is good only until loadSection() replaces that list; copy
  // what is needed before waiting on anything.
  return storedPlanOf(stored_, *examId_, *sectionId_);
}

void SittingPlanScreen::pickExam(const QString &id) {
  examId_ = id;
  ticked_.clear();
  allocations_.reset();
  // A stored plan is opened as it was saved, with its halls ticked and its seats shown. Without
  // one allocations_ stays empty, and Save is off until generate() has run.
  if (const Json *plan = existing(); plan && member(*plan, "data").is_object()) {
    const Json &data = member(*plan, "data");
    const QString hallPlan = textAt(data, "hall_plan_id");
    // The stored hall plan is taken over only if it is still in the list; otherwise the present
    // choice remains.
    if (!hallPlan.isEmpty() && rowById(plans_, hallPlan)) planId_ = hallPlan;
    for (const Json &h : listOr(member(data, "halls"))) ticked_ << textAt(h, "id");
    allocations_ = listOr(member(data, "allocations"));
  }
  redraw();
}

void SittingPlanScreen::setOrder(const QString &order) {
  order_ = order;
  // Seats follow the order of the students, so an allocation made in another order no longer fits
  // and has to be generated again.
  allocations_.reset();
  redraw();
}

void SittingPlanScreen::toggleHall(const QString &id, bool on) {
  // Removing first keeps an id from appearing twice. It also means a hall that is unticked and
  // ticked again moves to the end: A, B becomes B, A.
  ticked_.removeAll(id);
  if (on) ticked_ << id;
  allocations_.reset();
  redraw();
}

qint64 SittingPlanScreen::freeSeats(const Json &hall) const {
  // The exam and section go along as empty texts while they are not chosen.
  return hallFreeSeats(hall, stored_, examId_.value_or(QString()), sectionId_.value_or(QString()));
}

std::vector<Json> SittingPlanScreen::students() const { return seatingOrder(students_, order_); }

void SittingPlanScreen::generate() {
  std::vector<HallOffer> offers;
  // The outer loop runs over the ticks, so halls are offered in the order they were ticked, not in
  // the order of the page. A ticked id that is no longer in halls_ is passed over.
  for (const QString &id : ticked_)
    for (const Json &h : halls_)
      if (textAt(h, "id") == id) offers.push_back({id, textAt(h, "name"), freeSeats(h)});
  SeatingResult result = allocateSeats(offers, students());
  message_ = result.message;
  allocations_ = result.allocations;
  redraw();
}

QCoro::Task<void> SittingPlanScreen::save() {
  KavrelApi *api = examsApi(this);
  const Json *exam = rowById(exams_, examId_);
  // rowById() has to find the chosen exam in the current list, which also secures the reading of
  // examId_ below. saving_ turns away a second call while one is under way.
  if (!api || !allocations_ || !exam || saving_) co_return;
  const Json *cls = rowById(classes_, classId_);
  const Json *sec = rowById(sections_, sectionId_);
  const Json *hallPlan = rowById(plans_, planId_);
  const QString label = hallSectionLabel(cls, sec);
  Json data = Json::object();
  data["exam_id"] = ss(*examId_);
  data["exam_name"] = member(*exam, "name");
  data["section_id"] = ss(*sectionId_);
  data["section_label"] = ss(label);
  // Without a chosen hall plan both keys are still sent, as null. A chosen id that is not in
  // plans_ is sent with a null name.
  data["hall_plan_id"] = planId_ ? Json(ss(*planId_)) : Json();
  data["hall_plan_name"] = hallPlan ? member(*hallPlan, "name") : Json();
  data["sort_by"] = ss(order_);
  data["halls"] = seatedHalls(ticked_, halls_, *allocations_);
  data["allocations"] = *allocations_;
  data["generated_at"] = ss(utcStamp(Clock::now()));
  const Json body{{"data", data}};
  const Json *stored = existing();
  // The id is copied out now because loadSection() replaces stored_ further down, and the stored
  // pointer with it.
  const QString storedId = stored ? textAt(*stored, "id") : QString();
  saving_ = true;
  redraw();
  QPointer self(this);
  try {
    if (storedId.isEmpty()) {
      auto write = once(this, api->client).post(u"/api/erp/records/exam-sitting-plan"_s, body);
      co_await std::move(write);
    } else {
      // An existing record for this exam and section is updated in place, so saving again does not
      // add another. The id is encoded because it becomes part of the path.
      auto write = once(this, api->client).patch(u"/api/erp/records/exam-sitting-plan/"_s + encodeComponent(storedId), body);
      co_await std::move(write);
    }
    if (!self) co_return;
    showSnack(this, u"Sitting plan saved"_s);
    // The reload brings the saved record into stored_, where existing() finds it for the next
    // save.
    co_await loadSection();
  } catch (const ApiError &e) {
    if (self) showSnack(this, e.message);
  } catch (const std::exception &e) {
    if (self) showSnack(this, exams::failureText(e));
  }
  if (!self) co_return;
  // Reached after success and after a reported failure alike. allocations_ is untouched by a
  // failure, so the same seats can be saved again.
  saving_ = false;
  redraw();
}

QWidget *SittingPlanScreen::choicesCard() {
  auto *inner = new QWidget;
  auto *c = new QVBoxLayout(inner);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(10);
  QPointer self(this);
  // Turns a member function into a picker callback that does nothing once the screen is gone.
  auto on = [self](void (SittingPlanScreen::*fn)(const QString &)) {
    return [self, fn](QString v) {
      if (self) (self->*fn)(v);
    };
  };
  addHallPickers(c, {years_, classes_, sections_, plans_, yearId_, classId_, sectionId_, planId_,
                     on(&SittingPlanScreen::chooseYear), on(&SittingPlanScreen::chooseClass),
                     on(&SittingPlanScreen::chooseSection), on(&SittingPlanScreen::choosePlan)});
  auto *exam = new KvPicker({.label = u"Exam"_s,
                             .value = examId_,
                             .choices = rowChoices(exams_, [](const Json &e) { return textAt(e, "name"); }),
                             .onChanged = on(&SittingPlanScreen::pickExam),
                             .emptyHint = sectionId_ ? u"No exams for this section"_s : u"Pick a section first"_s});
  exam->setObjectName(u"examPicker"_s);
  c->addWidget(exam);
  auto *order = new KvChoice({.label = u"Seat in order of"_s,
                              .value = order_,
                              .options = {u"Name"_s, u"Roll No"_s, u"Admission No"_s},
                              .onChanged = on(&SittingPlanScreen::setOrder)});
  order->setObjectName(u"seatOrder"_s);
  c->addWidget(order);
  return new KvCard(inner);
}

QWidget *SittingPlanScreen::hallsCard() {
  auto *inner = new QWidget;
  auto *c = new QVBoxLayout(inner);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(6);
  if (halls_.empty()) c->addWidget(new Note(u"No exam halls yet — add them under Exam Hall Detail."_s));
  QPointer self(this);
  for (const Json &h : halls_) {
    const QString id = textAt(h, "id");
    auto *row = new QWidget(inner);
    auto *rl = new QVBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    auto *box = new QCheckBox(textAt(h, "name"), row);
    box->setObjectName(u"hallTick"_s);
    box->setChecked(ticked_.contains(id));
    const QString sub = QString::number(freeSeats(h)) + u" of "_s + textAt(h, "capacity") + u" seats free for this exam"_s;
    box->setAccessibleDescription(sub);
    connect(box, &QCheckBox::toggled, this, [self, id](bool on) {
      if (self) self->toggleHall(id, on);
    });
    rl->addWidget(box);
    rl->addWidget(examText(sub, row, u"color: #6B7690; font-size: 11pt; margin-left: 26px;"_s));
    c->addWidget(row);
  }
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  auto *generate = new QPushButton(u"Generate"_s);
  generate->setObjectName(u"generateSeats"_s);
  generate->setProperty("kind", u"outlined"_s);
  connect(generate, &QPushButton::clicked, this, [self] {
    if (self) self->generate();
  });
  auto *save = new QPushButton(saving_ ? u"Saving…"_s : u"Save plan"_s);
  save->setObjectName(u"savePlan"_s);
  save->setProperty("kind", u"filled"_s);
  // Save needs an allocation, either generated or taken from a stored plan, and no save under way.
  save->setEnabled(!saving_ && allocations_.has_value());
  connect(save, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  buttons->addWidget(generate, 1);
  buttons->addWidget(save, 1);
  c->addLayout(buttons);
  return new KvCard(inner, u"Exam halls"_s);
}

void SittingPlanScreen::addSeats() {
  if (!allocations_) return;
  QStringList names;
  // Collects hall names in the order they first appear, one card for each. Allocations in halls A,
  // B, A give "A · 2 seats" and then "B · 1 seats", with the rows inside a card in allocation
  // order.
  for (const Json &a : *allocations_)
    if (!names.contains(textAt(a, "hall_name"))) names << textAt(a, "hall_name");
  for (const QString &hall : names) {
    auto *inner = new QWidget;
    auto *c = new QVBoxLayout(inner);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(4);
    int count = 0;
    for (const Json &a : *allocations_) {
      if (textAt(a, "hall_name") != hall) continue;
      ++count;
      auto *row = new QHBoxLayout;
      auto *seat = examText(textAt(a, "seat_no"), inner, u"color: #6B7690;"_s);
      seat->setFixedWidth(36);
      row->addWidget(seat);
      row->addWidget(examText(textAt(a, "student_name"), inner), 1);
      QString id = textAt(a, "roll_no");
      // The admission number stands in for a missing roll number, so the row can still be told
      // from one with the same name.
      if (id.isEmpty()) id = textAt(a, "admission_no");
      auto *tail = examText(id, inner, u"color: #6B7690; font-size: 11pt;"_s);
      tail->setWordWrap(false);
      row->addWidget(tail);
      c->addLayout(row);
    }
    auto *card = new KvCard(inner, hall + u" · "_s + QString::number(count) + u" seats"_s);
    card->setObjectName(u"hallSeats"_s);
    body_->addWidget(card);
  }
}

void SittingPlanScreen::redraw() {
  clearBox(body_);
  body_->addWidget(choicesCard());
  // Free seats are counted for one exam, so the halls appear only after an exam is chosen.
  if (examId_) {
    body_->addWidget(hallsCard());
    if (message_) body_->addWidget(new Note(*message_, KvIcon::warning));
    addSeats();
  } else {
    body_->addWidget(new Note(u"Pick a session, class, section and exam to seat the section."_s));
  }
  body_->addStretch(1);
}

} // namespace kavrel::exams
