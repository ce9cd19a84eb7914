/*
 * Edits one slot, given by section, day and period. The pickers write subject_ and teacher_
 * through the choose methods, which call sync() to set the buttons, while the times stay in their
 * line edits until requestBody() reads them. save() and clear() each wrap one API call in a
 * function and hand it to send(). send() holds the busy state, closes the sheet on success and
 * returns a failure for the caller to word.
 */
#include "features/timetable/slot_sheet.h"

#include "core/api/erp_api.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/teacher/desk_kit.h"
#include "features/timetable/sheet_parts.h"
#include "features/timetable/week_grid.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::timetable {

namespace {
// No slot, a slot that is no object, a missing key and a null all give nullopt, so callers have
// one case to test.
std::optional<QString> idIn(const std::optional<Json> &slot, const char *key) {
  if (!slot || !slot->is_object()) return std::nullopt;
  auto it = slot->find(key);
  if (it == slot->end() || it->is_null()) return std::nullopt;
  return textOf(*it);
}

QLineEdit *timeField(const QString &text, const QString &hint, const QString &name, QWidget *parent) {
  auto *f = new QLineEdit(text, parent);
  f->setObjectName(name);
  f->setPlaceholderText(hint);
  // Only a keyboard hint: it asks for digits first but does not bar the colon.
  f->setInputMethodHints(Qt::ImhPreferNumbers);
  return f;
}
} // namespace

QString timeFieldText(const Json &slot, const char *key) {
  auto it = slot.find(key);
  QString text = it == slot.end() || it->is_null() ? QString() : textOf(*it);
  // "09:00:00" becomes "09:00", "9:00" comes back unchanged after padding and trimming, and a
  // missing time gives an empty field.
  return text.leftJustified(5, u' ').left(5).trimmed();
}

SlotSheet::SlotSheet(QString sectionId, int day, int period, std::vector<Json> subjects,
                     std::vector<StaffRecord> staff, std::optional<Json> slot, QWidget *parent)
    : BottomSheet(parent, 0.92), sectionId_(std::move(sectionId)), day_(day), period_(period), slot_(std::move(slot)) {
  setObjectName(u"slotSheet"_s);
  setAccessibleName(title());
  // Both are read from the slot before the pickers are built, because the pickers take them as
  // their starting values.
  subject_ = idIn(slot_, "subject_id");
  teacher_ = idIn(slot_, "teacher_id");
  auto *outer = new QVBoxLayout(body());
  outer->setContentsMargins(20, 12, 20, 16);
  outer->setSpacing(10);
  outer->addWidget(teacher::sheetHeading(title(), this));

  QScrollArea *scroll = nullptr;
  QVBoxLayout *box = sheetColumn(this, outer, scroll);
  QWidget *inner = scroll->widget();

  QPointer self(this);
  std::vector<Choice> subjectChoices;
  for (const Json &s : subjects) {
    if (!s.is_object()) continue;
    // A subject whose name is missing or not a string stays in the list with a blank label.
    const QString name = s.contains("name") && s["name"].is_string() ? qs(s["name"].get<std::string>()) : QString();
    subjectChoices.push_back({textOf(s.value("id", Json())), name});
  }
  subjects_ = new KvPicker({.label = u"Subject (required)"_s,
                            .value = subject_,
                            .choices = subjectChoices,
                            .onChanged = [self](QString id) {
                              if (self) self->chooseSubject(id);
                            },
                            .labelAbove = true},
                           inner);
  subjects_->setObjectName(u"slotSubject"_s);
  subjects_->combo()->setAccessibleName(u"Subject (required)"_s);
  box->addWidget(subjects_);

  // The picker works with plain ids, so the empty id stands for no teacher; the callback below
  // turns it back into nullopt.
  std::vector<Choice> teacherChoices{{QString(), u"Unassigned"_s}};
  for (const StaffRecord &s : staff) teacherChoices.push_back({s.id, s.name()});
  teachers_ = new KvPicker({.label = u"Teacher"_s,
                            .value = teacher_.value_or(QString()),
                            .choices = teacherChoices,
                            .onChanged = [self](QString id) {
                              if (self) self->chooseTeacher(id.isEmpty() ? std::nullopt : std::optional(id));
                            },
                            .labelAbove = true},
                           inner);
  teachers_->setObjectName(u"slotTeacher"_s);
  teachers_->combo()->setAccessibleName(u"Teacher"_s);
  box->addWidget(teachers_);

  auto *times = new QHBoxLayout;
  times->setSpacing(10);
  // A new slot is treated as an empty object, so both time fields start blank and show their
  // hints.
  const Json stored = slot_.value_or(Json::object());
  start_ = timeField(timeFieldText(stored, "start_time"), u"09:00"_s, u"slotStart"_s, inner);
  end_ = timeField(timeFieldText(stored, "end_time"), u"09:40"_s, u"slotEnd"_s, inner);
  times->addWidget(new FieldLabel(u"Starts"_s, start_, inner), 1);
  times->addWidget(new FieldLabel(u"Ends"_s, end_, inner), 1);
  box->addLayout(times);
  box->addWidget(sheetNote(u"A teacher already teaching elsewhere at this hour will be refused, and the clash named."_s, inner));
  box->addStretch(1);
  scroll->setMinimumHeight(std::min(inner->sizeHint().height(), 560));

  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  // Only an existing slot can be cleared; otherwise clear_ stays null, which sync() allows for.
  if (slot_) {
    clear_ = new QPushButton(u"Clear"_s, body());
    clear_->setObjectName(u"slotClear"_s);
    clear_->setProperty("kind", u"outlined"_s);
    connect(clear_, &QPushButton::clicked, this, [this] { clear(); });
    buttons->addWidget(clear_);
  }
  buttons->addStretch(1);
  save_ = new QPushButton(u"Save"_s, body());
  save_->setObjectName(u"slotSave"_s);
  save_->setDefault(true);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  buttons->addWidget(save_);
  outer->addLayout(buttons);
  // Must come after the buttons are made, since sync() uses save_, which has no value before that.
  sync();
}

QString SlotSheet::title() const {
  // The clamp only guards the lookup of the day's name; the request carries day_ as it was given.
  return WeekGrid::dayHeads[std::clamp(day_, 0, 5)] + u" · period "_s + QString::number(period_);
}

void SlotSheet::chooseSubject(std::optional<QString> id) {
  subject_ = std::move(id);
  sync();
}

void SlotSheet::chooseTeacher(std::optional<QString> id) {
  teacher_ = std::move(id);
  sync();
}

void SlotSheet::sync() {
  save_->setText(busy_ ? u"Saving…"_s : u"Save"_s);
  // A subject is required, so Save stays off until one is picked, and also while a request runs.
  save_->setEnabled(!busy_ && subject_.has_value());
  if (clear_) clear_->setEnabled(!busy_);
}

Json SlotSheet::requestBody() const {
  Json b = Json::object();
  b["section_id"] = ss(sectionId_);
  b["day_of_week"] = day_;
  b["period_no"] = period_;
  b["subject_id"] = subject_ ? Json(ss(*subject_)) : Json(nullptr);
  // A new slot left unassigned sends no teacher_id at all; a slot that had a teacher and is now
  // set to Unassigned sends null.
  if (teacher_) b["teacher_id"] = ss(*teacher_);
  // a changed slot that loses its teacher says so: a left-out key would keep the old teacher
  else if (idIn(slot_, "teacher_id")) b["teacher_id"] = nullptr;
  // A blank time is left out of the body rather than sent as empty text.
  if (const QString t = start_->text().trimmed(); !t.isEmpty()) b["start_time"] = ss(t);
  if (const QString t = end_->text().trimmed(); !t.isEmpty()) b["end_time"] = ss(t);
  return b;
}

QCoro::Task<void> SlotSheet::save() {
  // Repeats the button's conditions, because save() is public and can be called without a click.
  if (busy_ || !subject_) co_return;
  const Json request = requestBody();
  const std::optional<QString> slotId = idIn(slot_, "id");
  // The request and the id are captured by value, so the write does not read the sheet again. A
  // lambda coroutine finds its captures in the lambda object and not in its own frame, so that
  // object must outlive the task; send() sees to it by keeping the function as its own parameter.
  std::function<QCoro::Task<Json>(ErpApi)> write = [request, slotId](ErpApi erp) -> QCoro::Task<Json> {
    // A stored id means an update; a slot without one, or no slot, means a create.
    if (slotId) {
      auto patched = erp.updateTimetableSlot(*slotId, request);
      co_return co_await std::move(patched);
    }
    auto created = erp.createTimetableSlot(request);
    co_return co_await std::move(created);
  };
  auto sending = send(std::move(write));
  const std::optional<Failure> failure = co_await std::move(sending);
  // send() returns a failure only while the sheet still exists, which is why using this after the
  // await is allowed. A refusal by the server is shown in its own words; other errors get the
  // prefix.
  if (failure) showSnackFor(this, failure->service ? failure->message : u"Could not save: "_s + failure->message, 6000);
}

QCoro::Task<void> SlotSheet::clear() {
  if (!slot_ || busy_) co_return;
  const QString slotId = idIn(slot_, "id").value_or(QString());
  std::function<QCoro::Task<Json>(ErpApi)> remove = [slotId](ErpApi erp) -> QCoro::Task<Json> {
    auto removed = erp.deleteTimetableSlot(slotId);
    co_return co_await std::move(removed);
  };
  auto sending = send(std::move(remove));
  const std::optional<Failure> failure = co_await std::move(sending);
  if (failure) showSnack(this, u"Could not clear it: "_s + failure->message);
}

QCoro::Task<std::optional<SlotSheet::Failure>> SlotSheet::send(std::function<QCoro::Task<Json>(ErpApi)> request) {
  Session *session = AppScope::of(this) ? AppScope::of(this)->session : nullptr;
  // Gives the same empty result as success, but the sheet stays open and busy_ was never set.
  if (!session) co_return std::nullopt;
  busy_ = true;
  sync();
  QPointer self(this);
  std::optional<Failure> failure;
  try {
    auto sent = request(ErpApi(once(this, session->client)));
    co_await std::move(sent);
  } catch (const ApiError &e) {
    failure = Failure{true, e.message};
  } catch (...) {
    failure = Failure{false, failureMessage(std::current_exception())};
  }
  if (!self) co_return std::nullopt; // closed meanwhile: nothing to show
  if (!failure) {
    // busy_ is left true here, so the buttons stay off while the sheet closes.
    finishWith(true);
    co_return std::nullopt;
  }
  busy_ = false;
  sync();
  co_return failure;
}

} // namespace kavrel::timetable
