/*
 * Edits the settings of one online paper, or of a new one when no paper is given. The constructor
 * fills the fields from the paper or from defaults, and the first show starts loading the
 * sections. The section, type and opening time live in members that the controls update, while
 * title, minutes and pass marks are read from their fields on saving. refresh() brings the opening
 * button and Save in line with that state, so it has to follow a change to it. save() checks the
 * numbers, builds the body, sends it and closes the sheet only on success.
 */
#include "features/online_exams/online_exam_sheet.h"

#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/values/bounded_number.h"
#include "core/values/clock.h"
#include "core/values/month_names.h"
#include "features/common/date_pick.h"
#include "features/common/kv_controls.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/common/kv_picker.h"
#include "features/exams/exams_kit.h"
#include "features/online_exams/online_kit.h"
#include "features/teacher/desk_kit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::online_exams {

using academic::member;
using academic::textAt;

// Builds the body from the raw field texts. Minutes that are no whole number become 30. Pass marks
// have three outcomes: "4" sends 4, "4.5" sends null, and an empty field leaves the key out
// altogether.
Json onlinePaperBody(const QString &sectionId, const QString &title, const QString &examType, const QDateTime &opens,
                     const QString &minutes, const QString &passMarks) {
  Json body = Json::object();
  body["section_id"] = ss(sectionId);
  body["title"] = ss(title.trimmed());
  body["exam_type"] = ss(examType);
  body["scheduled_at"] = ss(utcStamp(opens));
  bool ok = false;
  const qint64 mins = minutes.trimmed().toLongLong(&ok);
  body["duration_mins"] = ok ? mins : 30;
  if (const QString p = passMarks.trimmed(); !p.isEmpty()) {
    const qint64 pass = p.toLongLong(&ok);
    body["pass_marks"] = ok ? Json(pass) : Json();
  }
  return body;
}

// Minutes are checked first, so when both numbers are out of range the user sees the sentence
// about Minutes and meets the other on the next try.
std::optional<QString> onlinePaperProblem(const QString &minutes, const QString &passMarks) {
  const NumberRule rule = countRule(kMaxCount, -kMaxCount);
  if (auto problem = wholeTextProblem(minutes, u"Minutes"_s, rule)) return problem;
  return wholeTextProblem(passMarks, u"Pass marks"_s, rule);
}

OnlineExamSheet::OnlineExamSheet(std::optional<Json> paper, QWidget *parent) : BottomSheet(parent, 1.0), paper_(std::move(paper)) {
  setObjectName(u"onlineExamSheet"_s);
  const Json p = paper_.value_or(Json::object());
  // sectionId_ stays unset when the paper has no section; loadSections() then picks the first one
  // it gets.
  if (!member(p, "section_id").is_null()) sectionId_ = textAt(p, "section_id");
  examType_ = textAt(p, "exam_type", u"quiz"_s);
  // The stored time is turned into local time for display and picking, and onlinePaperBody() turns
  // it back into UTC. A new paper, or one whose time can't be parsed, opens 24 hours from now.
  std::optional<QDateTime> at = paper_ ? parseIsoDateTime(textAt(p, "scheduled_at")) : std::nullopt;
  opens_ = at ? at->toLocalTime() : Clock::now().addSecs(24 * 3600);

  QVBoxLayout *col = sheetColumn(this);
  QWidget *inner = col->parentWidget();

  col->addWidget(teacher::sheetHeading(paper_ ? u"Edit paper"_s : u"New paper"_s, this));
  title_ = new QLineEdit(textAt(p, "title"), inner);
  title_->setObjectName(u"paperTitle"_s);
  // Connected after the field got its text, so refresh() can't run before the buttons it touches
  // exist.
  connect(title_, &QLineEdit::textChanged, this, [this] { refresh(); });
  col->addWidget(new FieldLabel(u"Title"_s, title_, inner));
  section_ = new KvComboBox(inner);
  section_->setObjectName(u"paperSection"_s);
  // activated fires for the user's choice only, so filling the box in loadSections() doesn't
  // overwrite sectionId_.
  connect(section_, &QComboBox::activated, this, [this](int i) {
    if (i >= 0) sectionId_ = section_->itemData(i).toString();
    refresh();
  });
  sectionField_ = new FieldLabel(u"Section"_s, section_, inner);
  sectionField_->hide();
  col->addWidget(sectionField_);
  type_ = new QComboBox(inner);
  type_->setObjectName(u"paperType"_s);
  type_->addItem(u"Quiz"_s, u"quiz"_s);
  type_->addItem(u"Exam"_s, u"exam"_s);
  // A type that is neither quiz nor exam leaves the box blank, but examType_ keeps it, so saving
  // without touching the box sends the same type back.
  type_->setCurrentIndex(examType_ == u"exam" ? 1 : examType_ == u"quiz" ? 0 : -1);
  connect(type_, &QComboBox::activated, this, [this](int i) {
    const QString v = i >= 0 ? type_->itemData(i).toString() : QString();
    examType_ = v.isEmpty() ? u"quiz"_s : v;
  });
  col->addWidget(new FieldLabel(u"Type"_s, type_, inner));
  auto *opensRow = new QHBoxLayout;
  auto *opensLabel = teacher::deskText(u"Opens"_s, 14, 600, Kv::ink, inner);
  opensRow->addWidget(opensLabel, 1);
  opensButton_ = new QPushButton(inner);
  opensButton_->setObjectName(u"paperOpens"_s);
  opensButton_->setFlat(true);
  opensLabel->setBuddy(opensButton_);
  connect(opensButton_, &QPushButton::clicked, this, [this] { pickOpening(); });
  opensRow->addWidget(opensButton_);
  col->addLayout(opensRow);
  auto *numbers = new QHBoxLayout;
  // The same 30 minutes that onlinePaperBody() falls back to.
  duration_ = new QLineEdit(member(p, "duration_mins").is_null() ? u"30"_s : textAt(p, "duration_mins"), inner);
  duration_->setObjectName(u"paperMinutes"_s);
  duration_->setInputMethodHints(Qt::ImhDigitsOnly);
  pass_ = new QLineEdit(textAt(p, "pass_marks"), inner);
  pass_->setObjectName(u"paperPass"_s);
  pass_->setInputMethodHints(Qt::ImhDigitsOnly);
  numbers->addWidget(new FieldLabel(u"Minutes"_s, duration_, inner), 1);
  numbers->addWidget(new FieldLabel(u"Pass marks"_s, pass_, inner), 1);
  col->addLayout(numbers);
  auto *hint = teacher::deskText(u"Total marks and the question count come from the questions."_s, 12, 500, Kv::muted, inner);
  hint->setWordWrap(true);
  col->addWidget(hint);
  save_ = new QPushButton(u"Save"_s, inner);
  save_->setObjectName(u"savePaper"_s);
  save_->setProperty("kind", u"filled"_s);
  save_->setDefault(true);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  col->addWidget(save_);
  col->addStretch(1);
  title_->setFocus();
  // Must come last: it reads title_ and writes to opensButton_ and save_.
  refresh();
}

void OnlineExamSheet::showEvent(QShowEvent *e) {
  BottomSheet::showEvent(e);
  // A widget can be shown more than once; the flag keeps a later show from loading the sections
  // again and resetting the box.
  if (started_) return;
  started_ = true;
  loadSections();
}

QCoro::Task<void> OnlineExamSheet::loadSections() {
  QPointer self(this);
  KavrelApi *api = exams::examsApi(this);
  if (!api) co_return;
  std::vector<Json> rows;
  try {
    rows = co_await api->erp.sections();
  } catch (...) {
    co_return; // the sheet works without sections
  }
  // The sheet may have been closed during the request, so no member may be touched before this
  // check.
  if (!self) co_return;
  sections_ = rows;
  if (!sectionId_ && !sections_.empty()) sectionId_ = textAt(sections_.front(), "id");
  section_->clear();
  // If the paper's section is not in the list, the index stays -1 and the box is blank, yet
  // sectionId_ keeps its value and is what gets saved.
  int current = -1;
  for (const Json &s : sections_) {
    if (sectionId_ && textAt(s, "id") == *sectionId_) current = section_->count();
    section_->addItem(textAt(s, "name"), textAt(s, "id"));
  }
  section_->setCurrentIndex(current);
  sectionField_->setVisible(!sections_.empty());
  refresh();
}

// A new paper has no section until loadSections() supplies one, so Save stays disabled until then
// even with a title typed.
bool OnlineExamSheet::ready() const { return !title_->text().trimmed().isEmpty() && sectionId_ && !saving_; }

void OnlineExamSheet::refresh() {
  opensButton_->setText(isoDayTimeText(opens_));
  opensButton_->setAccessibleName(u"Opens "_s + isoDayTimeText(opens_));
  save_->setText(saving_ ? u"Saving…"_s : u"Save"_s);
  save_->setEnabled(ready());
}

// Asks for the day, then the time. Dismissing the day changes nothing; dismissing the time still
// takes the new day with the old time. From 7 March 09:30, choosing 10 March and then dismissing
// the time gives 10 March 09:30.
QCoro::Task<void> OnlineExamSheet::pickOpening() {
  QPointer self(this);
  const QDateTime now = Clock::now();
  auto picking = pickDate(this, dateArgs(opens_.date(), now.addDays(-1).date(), now.addDays(365).date()));
  const std::optional<QDate> day = co_await std::move(picking);
  if (!self || !day) co_return;
  auto timing = pickTime(this, opens_.time());
  const std::optional<QTime> time = co_await std::move(timing);
  if (!self) co_return;
  // Rebuilt from hour and minute alone, which drops seconds left over from Clock::now(): 09:30:45
  // becomes 09:30:00.
  const QTime keep(opens_.time().hour(), opens_.time().minute());
  opens_ = QDateTime(*day, time ? QTime(time->hour(), time->minute()) : keep);
  refresh();
}

QCoro::Task<void> OnlineExamSheet::save() {
  // ready() is false while saving_ is set, so a second press during the request sends nothing.
  if (!ready()) co_return;
  if (const auto problem = onlinePaperProblem(duration_->text(), pass_->text())) {
    showSnack(this, *problem);
    co_return;
  }
  KavrelApi *api = exams::examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  // Set before the first co_await, since the event loop can deliver another click as soon as the
  // coroutine suspends.
  saving_ = true;
  refresh();
  const Json body = onlinePaperBody(*sectionId_, title_->text(), examType_, opens_, duration_->text(), pass_->text());
  std::optional<QString> failure;
  try {
    if (paper_) co_await ErpApi(once(this, api->client)).updateOnlineExam(textAt(*paper_, "id"), body);
    else co_await ErpApi(once(this, api->client)).scheduleOnlineExam(body);
  } catch (const std::exception &e) {
    failure = messageOf(e);
  }
  // The failure is stored and shown only after this check, because the snack and the fields need a
  // living sheet.
  if (!self) co_return;
  // Cleared before refresh(), or Save would stay disabled and the user could not try again with
  // the text still in the fields.
  saving_ = false;
  if (failure) {
    refresh();
    showSnack(this, u"Could not save: "_s + *failure);
    co_return;
  }
  finishWith(true);
}

} // namespace kavrel::online_exams
