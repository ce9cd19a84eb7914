/*
 * Replaces the attendance mark of one student or employee on one day and logs the change with its
 * reason. The choices of type, section, person, date and new status live in members, and the
 * picker widgets are thrown away and rebuilt from them instead of being edited. fetch fills the
 * lists and parks the log, and present then draws both. submit checks the form, sends the mark and
 * its log entry, and clears only the status and reason. After an await the coroutines first check
 * that the screen still exists, and the two reads tied to a choice drop their answer if that
 * choice has changed.
 */
#include "features/attendance/attendance_correction_screen.h"
#include "features/attendance/report_parts.h"
#include "features/common/once_writes.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/class_order.h"
#include "core/values/field_read.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/clamp_text.h"
#include "features/common/date_pick.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace kavrel::attendance {

using namespace corrections;

namespace {
const QString correctionPath = u"/api/erp/records/attendance-correction"_s;
} // namespace

// Gathers the errors of all fields in one pass, at most one per field, so the form can show them
// together. Dates are compared as text, which agrees with calendar order only for zero-padded
// year-month-day text: "2024-03-10" is greater than "2024-03-09" and so counts as future when
// today is the 9th.
std::map<QString, QString> correctionErrors(const QString &current, const QString &date,
                                            const std::optional<QString> &personId, const QString &personType,
                                            const QString &reason, const std::optional<QString> &status,
                                            const QString &today) {
  std::map<QString, QString> e;
  if (!personId || personId->isEmpty())
    e[u"person"_s] = personType == u"staff" ? u"Pick an employee."_s : u"Pick a class, section and student."_s;
  if (date.isEmpty()) e[u"date"_s] = u"Pick the date to correct."_s;
  else if (date > today) e[u"date"_s] = u"Attendance can't be corrected for a future date."_s;
  // With current "late" and status "late" the first branch reports the repeat. An empty current
  // can't match here, because the status is tested for being non-empty first, so an unmarked day
  // accepts each of the three statuses.
  if (status && !status->isEmpty() && *status == current)
    e[u"to"_s] = u"Already marked "_s + capMark(current) + u" — choose a different status."_s;
  else if (!status || status->isEmpty()) e[u"to"_s] = u"Choose the corrected status."_s;
  if (reason.trimmed().isEmpty()) e[u"reason"_s] = u"A reason is required so the change is traceable."_s;
  return e;
}

namespace {
// created_at is compared as text, so this is time order only while the stamps share one sortable
// format. The stable sort leaves rows with equal stamps in the order they came.
void newestFirst(std::vector<Json> &rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Json &a, const Json &b) { return fieldText(a, "created_at") > fieldText(b, "created_at"); });
}
} // namespace

// Builds the fixed frame of the form; the slots for the pickers stay empty until rebuildPickers
// fills them. segments_ and dateButton_ have to exist by then, since rebuildPickers takes its
// parent widget from the one and sets the value of the other.
AttendanceCorrectionScreen::AttendanceCorrectionScreen(QWidget *parent) : MarkLogScreen(correctionPath, &newestFirst, parent) {
  setObjectName(u"attendanceCorrectionScreen"_s);
  setHeader(new KvAppBar({.title = u"Attendance Correction"_s, .actions = {refreshButton()}}, this));

  auto *content = new QWidget;
  auto *page = new QVBoxLayout(content);
  page->setContentsMargins(16, 12, 16, 16);
  page->setSpacing(12);
  page->addWidget(plainLabel(u"Replace a wrongly marked record; every correction is logged with its reason."_s, 13, 400,
                             Kv::muted, content));

  auto *form = new QWidget(content);
  auto *col = new QVBoxLayout(form);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  segments_ = new PlatformSegments({u"Student"_s, u"Employee"_s}, 0,
                                   [this](int i) { setPersonType(i == 1 ? u"staff"_s : u"student"_s); }, form);
  segments_->setObjectName(u"personType"_s);
  segments_->setAccessibleName(u"Student or employee"_s);
  col->addWidget(segments_);
  // A layout of its own holds the place between the type switch and the date, so replaced pickers
  // land in the same spot instead of at the end of the form.
  pickerSlot_ = new QVBoxLayout;
  pickerSlot_->setSpacing(8);
  col->addLayout(pickerSlot_);
  errorLabels_[u"person"_s] = errorLine(form, u"personError"_s);
  col->addWidget(errorLabels_[u"person"_s]);

  col->addWidget(fieldCaption(u"Date"_s, form));
  dateButton_ = dateButton({}, date_, [this](QDate d) { setDate(d); }, form, DateReach::today);
  col->addWidget(dateButton_, 0, Qt::AlignLeft);
  errorLabels_[u"date"_s] = errorLine(form, u"dateError"_s);
  col->addWidget(errorLabels_[u"date"_s]);

  addCurrentRow(form, col);

  // Separate from pickerSlot_ because the date and the current mark stand between the person and
  // the new status.
  toSlot_ = new QVBoxLayout;
  col->addLayout(toSlot_);
  errorLabels_[u"to"_s] = errorLine(form, u"toError"_s);
  col->addWidget(errorLabels_[u"to"_s]);

  col->addWidget(fieldCaption(u"Reason"_s, form));
  reason_ = reasonEdit(u"Why is this being corrected?"_s, form);
  // Enter in the reason field saves as well. The returned task is dropped on purpose: a QCoro task
  // starts at once and runs on without being awaited.
  connect(reason_, &QLineEdit::returnPressed, this, [this] { submit(); });
  col->addWidget(reason_);
  errorLabels_[u"reason"_s] = errorLine(form, u"reasonError"_s);
  col->addWidget(errorLabels_[u"reason"_s]);
  addSave(form, col, u"Save Correction"_s, u"saveCorrection"_s);
  // The title's count starts at 0 and is replaced when showLog passes the real number of rows.
  closePage(content, page, form, u"Correct a record"_s, u"Correction log · 0"_s, u"correctionLog"_s);
}

// Leaves its results in members and returns an empty object, so present has nothing to read from
// its argument. No member is touched until the last await is over and the screen is known to be
// alive.
QCoro::Task<Json> AttendanceCorrectionScreen::fetch() {
  Session *session = &signedIn(this);
  QPointer self(this);
  ErpApi erp(session->client);
  // pickers: all three or none
  using Pickers = std::tuple<std::vector<StaffRecord>, std::vector<Json>, std::vector<Json>>;
  // Stays empty if one of the three reads throws. When sections fails after staff has arrived,
  // neither is used, and staff_ and sections_ keep what they held before.
  std::optional<Pickers> loaded;
  try {
    auto staff = co_await erp.allStaff();
    auto classes = co_await erp.classes();
    auto sections = co_await erp.sections();
    loaded = Pickers(std::move(staff), std::move(classes), std::move(sections));
  } catch (...) {
  }
  // Outside the try block, so the log is still read when the pickers could not be loaded.
  std::optional<std::vector<Json>> log = co_await readLog(*session, correctionPath);
  if (!self) co_return Json();
  if (loaded) {
    auto &[staff, classes, sections] = *loaded;
    std::stable_sort(staff.begin(), staff.end(), [](const StaffRecord &a, const StaffRecord &b) { return a.name() < b.name(); });
    staff_ = std::move(staff);
    // Class names by id, to give each section a label such as "Class 5 · A".
    QHash<QString, QString> classNames;
    for (const Json &c : classes) classNames.insert(fieldText(c, "id"), fieldText(c, "name"));
    sections_.clear();
    for (const Json &s : inClassOrder(sections, classes)) {
      const QString classId = fieldText(s, "class_id");
      // A section whose class is not in the list has no name to show and is left out.
      if (!classNames.contains(classId)) continue;
      sections_.push_back({fieldText(s, "id"), classNames.value(classId) + u" · "_s + fieldText(s, "name")});
    }
  }
  // Parked here until present hands it to log_.
  fetchedLog_ = std::move(log);
  co_return Json::object();
}

// std::exchange empties fetchedLog_ while passing it on, so one fetched log is taken once and
// can't be shown again by a later call.
void AttendanceCorrectionScreen::present(const Json &) {
  log_.take(std::exchange(fetchedLog_, std::nullopt));
  rebuildPickers();
  showLog();
}

// Called after a change to the lists or choices, since the pickers take their values and choices
// when they are built. Old widgets go through deleteLater because this can run inside a picker's
// own onChanged, as when chooseSection is called; deleting the picker at once would pull it from
// under its running handler.
void AttendanceCorrectionScreen::rebuildPickers() {
  if (pickers_) pickers_->deleteLater();
  pickers_ = new QWidget(segments_->parentWidget());
  auto *col = new QVBoxLayout(pickers_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  const bool student = personType_ == u"student";
  if (student) {
    auto *sectionPicker = new KvPicker({.label = u"Class · Section"_s,
                                        .value = section_,
                                        .choices = sections_,
                                        .onChanged = [this](QString id) { chooseSection(id); },
                                        .hint = u"Select class and section…"_s},
                                       pickers_);
    sectionPicker->setObjectName(u"sectionPicker"_s);
    col->addWidget(sectionPicker);
  }
  std::vector<Choice> people;
  if (student) {
    for (const StudentRecord &s : students_) {
      // A student without a roll number is listed by name alone; otherwise the number follows the
      // name, as in "· Roll 12".
      const QString roll = s.rollNo.value_or(QString());
      people.push_back({s.id, roll.isEmpty() ? s.name() : s.name() + u" · Roll "_s + roll});
    }
  } else {
    for (const StaffRecord &s : staff_)
      people.push_back({s.id, staffChoiceLabel(s)});
  }
  // One picker serves both types. The "Pick a section first" hint is given only for a student with
  // no section chosen, when the list is empty for that reason; employees need no section.
  auto *personPicker = new KvPicker(
      {.label = student ? u"Student"_s : u"Employee"_s,
       .value = person_,
       .choices = people,
       .onChanged = [this](QString id) { choosePerson(id); },
       .hint = student ? u"Select student…"_s : u"Select employee…"_s,
       .emptyHint = student && !section_ ? std::optional<QString>(u"Pick a section first"_s) : std::nullopt},
      pickers_);
  personPicker->setObjectName(u"personPicker"_s);
  col->addWidget(personPicker);
  pickerSlot_->addWidget(pickers_);

  // Rebuilt along with the person picker, so it shows status_ as it stands now. chooseStatus
  // itself only stores the value and does not rebuild.
  if (toPicker_) toPicker_->deleteLater();
  auto *to = new KvPicker({.label = u"Correct to"_s,
                           .value = status_,
                           .choices = {{u"present"_s, u"Present"_s}, {u"late"_s, u"Late"_s}, {u"absent"_s, u"Absent"_s}},
                           .onChanged = [this](QString id) { chooseStatus(id); },
                           .hint = u"Select…"_s},
                          segments_->parentWidget());
  to->setObjectName(u"toPicker"_s);
  toPicker_ = to;
  toSlot_->addWidget(toPicker_);
  dateButton_->setValue(date_);
}

// Person, section, students and the known mark belong to the old type and are dropped; date,
// status and reason stay. The type is stored before setSelected, so if the control reports the new
// selection back, the early return ends the loop.
void AttendanceCorrectionScreen::setPersonType(const QString &type) {
  if (type == personType_) return;
  personType_ = type;
  person_.reset();
  section_.reset();
  students_.clear();
  current_.clear();
  markRead_ = MarkRead::none;
  segments_->setSelected(type == u"staff" ? 1 : 0);
  rebuildPickers();
  showCurrent();
}

// Draws twice: at once with an empty student list, then again when the students have arrived.
// Clearing person_ also makes a mark read still under way for the former person drop its answer.
void AttendanceCorrectionScreen::chooseSection(const QString &id) {
  if (id.isEmpty()) return;
  section_ = id;
  person_.reset();
  students_.clear();
  current_.clear();
  markRead_ = MarkRead::none;
  rebuildPickers();
  showCurrent();
  Session *session = sessionOf(this);
  if (!session) return;
  QPointer self(this);
  // The lambda captures nothing and takes its values as parameters. Parameters are copied into the
  // coroutine's frame, while captures would live in the temporary lambda, which is gone after this
  // statement though the coroutine may still be waiting.
  [](QPointer<AttendanceCorrectionScreen> self, Session *session, QString id) -> QCoro::Task<void> {
    ErpApi erp(session->client);
    // Holding erp by reference works because erp lives in the coroutine frame, which outlasts the
    // co_await below.
    std::function<QCoro::Task<std::vector<StudentRecord>>()> load = [&erp, id] { return erp.allStudents(id); };
    auto read = co_await tryLoad<std::vector<StudentRecord>>(load);
    if (!self || self->section_ != id) co_return; // another section was chosen meanwhile
    // A failed read counts as an empty list, so the picker offers no students.
    std::vector<StudentRecord> students = read.value_or(std::vector<StudentRecord>{});
    std::stable_sort(students.begin(), students.end(),
                     [](const StudentRecord &a, const StudentRecord &b) { return a.name() < b.name(); });
    self->students_ = std::move(students);
    self->rebuildPickers();
  }(self, session, id);
}

// An empty id turns into no status at all, which correctionErrors reports as a missing choice.
void AttendanceCorrectionScreen::chooseStatus(const QString &status) {
  if (status.isEmpty()) status_.reset();
  else status_ = status;
}

// Reads the mark that the chosen person has on the chosen day. markRead_ goes from loading to read
// or failed, and showCurrent redraws at each step; without a person it falls back to none and asks
// nothing.
QCoro::Task<void> AttendanceCorrectionScreen::refreshCurrent() {
  if (!person_) {
    current_.clear();
    markRead_ = MarkRead::none;
    showCurrent();
    co_return;
  }
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  // Copies of what was asked for, to compare with the members once the answer is in.
  const QString person = *person_, day = ymd(date_), type = personType_;
  markRead_ = MarkRead::loading;
  showCurrent();
  const std::optional<QString> mark = co_await currentMark(*session, type, person, day);
  // If the user moves from Monday to Tuesday while Monday's read is running, Monday's answer
  // arrives last or first but is dropped here. Person, day and type must all still match.
  if (!self || self->person_ != person || ymd(self->date_) != day || self->personType_ != type) co_return;
  // a failed read is not "not marked": the save waits until the mark is known
  current_ = mark.value_or(QString());
  // current_ is empty both for an unmarked day and for a failed read; only markRead_ tells them
  // apart.
  markRead_ = mark ? MarkRead::read : MarkRead::failed;
  showCurrent();
}

// Also sets the save button from saving_, so a change of saving_ shows only after this has run.
void AttendanceCorrectionScreen::showCurrent() {
  putCurrent(markRead_, bool(person_), u"Pick a person"_s, current_, currentText_, badgeSlot_, badge_, retryMark_);
  save_->setText(saving_ ? u"Saving…"_s : u"Save Correction"_s);
  save_->setEnabled(!saving_);
}

// Looks the name up in the list of the current type, and gives an empty string when the id is not
// there.
QString AttendanceCorrectionScreen::personName() const {
  if (!person_) return {};
  if (personType_ == u"staff") {
    for (const StaffRecord &s : staff_)
      if (s.id == *person_) return s.name();
  } else {
    for (const StudentRecord &s : students_)
      if (s.id == *person_) return s.name();
  }
  return {};
}

// Checks the form, copies it, sends mark and log entry, then clears what was used. saving_ is
// raised before the first await, so a second call finds it set.
QCoro::Task<void> AttendanceCorrectionScreen::submit() {
  // Enter in the reason field reaches this even while the save button is disabled.
  if (saving_) co_return;
  const QString day = ymd(date_);
  errors_ = correctionErrors(current_, day, person_, personType_, reason_->text(), status_, ymd(today()));
  // The unread mark is reported only when the rest of the form is in order, as the log entry needs
  // the old mark for its "from".
  if (person_ && errors_.empty() && markRead_ == MarkRead::failed) errors_[u"mark"_s] = unreadSentence;
  if (!readyToSave()) co_return;
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  saving_ = true;
  showCurrent();
  // Copied before the await, so the log entry and the closing message name what was sent even if
  // the form changes meanwhile. correctionErrors reports an empty person_ or status_, which is why
  // both are dereferenced only after the check.
  const QString person = *person_, type = personType_, status = *status_, reason = reason_->text().trimmed();
  const QString name = personName(), from = capMark(current_);
  Json record = Json::object();
  record["person_type"] = ss(type);
  record["person_id"] = ss(person);
  record["date"] = ss(day);
  record["status"] = ss(status);
  // The key is sent in every case: null for an employee, and for a student without a section.
  record["section_id"] = nullptr;
  if (type == u"student")
    for (const StudentRecord &s : students_)
      if (s.id == person && s.sectionId) record["section_id"] = ss(*s.sectionId);
  // showLog reads these same keys back, so renaming one here would leave a gap in the rows there.
  Json data = Json::object();
  data["person"] = ss(name);
  data["person_id"] = ss(person);
  data["person_type"] = ss(type);
  data["date"] = ss(day);
  data["from"] = ss(from);
  data["to"] = ss(capMark(status));
  data["reason"] = ss(reason);
  const std::optional<QString> problem =
      co_await saveMarkAndLog(this, *session, record, correctionPath, data, u"Couldn't save the correction"_s);
  if (!self) co_return;
  saving_ = false;
  // After a problem the status and reason are kept, so the user can try again without entering
  // them anew.
  if (keptAfter(problem)) co_return;
  showSnack(this, u"Corrected: "_s + name + u" on "_s + day + u" is now "_s + capMark(status) + u"."_s);
  // Type, section, person and date stay chosen; only the status and reason belong to the finished
  // correction.
  status_.reset();
  reason_->clear();
  redrawAfterSave();
}

// Draws the rows in the order log_ holds them. A null column from restartLog means there are no
// rows to add.
void AttendanceCorrectionScreen::showLog() {
  QVBoxLayout *col = restartLog(logBox_, logTitle_, u"Correction log"_s, qsizetype(log_.rows().size()), log_.loading(), u"No corrections logged yet."_s);
  if (!col) return;
  for (const Json &row : log_.rows()) {
    // The correction's own fields are inside the row's data, while created_at, used further down,
    // is on the row itself.
    const Json d = recordData(row);
    auto *line = new QWidget(logBox_);
    line->setObjectName(u"correctionRow"_s);
    auto *lc = new QVBoxLayout(line);
    lc->setContentsMargins(0, 6, 0, 6);
    lc->setSpacing(4);
    const QString person = fieldText(d, "person"), date = fieldText(d, "date"), type = fieldText(d, "person_type");
    auto *head = new QHBoxLayout;
    QLabel *who = plainLabel(person.isEmpty() ? u"—"_s : person, 14, 700, Kv::ink, line);
    head->addWidget(who);
    head->addWidget(plainLabel(u"  "_s + (type == u"staff" ? u"employee"_s : type) + u"  ·  "_s +
                                   (date.isEmpty() ? u"—"_s : date),
                               12.5, 400, Kv::muted, line),
                    1);
    lc->addLayout(head);
    auto *change = new QHBoxLayout;
    change->setSpacing(6);
    const QString from = fieldText(d, "from"), to = fieldText(d, "to");
    // The log holds marks as capMark wrote them, so they are lowered to get the status key: "Late"
    // gives "late" for the badge and stays "Late" as its text.
    change->addWidget(markBadge(from.toLower(), from, line));
    change->addWidget(plainLabel(u"→"_s, 13, 600, Kv::muted, line));
    change->addWidget(markBadge(to.toLower(), to, line));
    change->addStretch(1);
    lc->addLayout(change);
    // the reason under the change, two lines at most
    auto *why = new ClampText(fieldText(d, "reason"), 2, line);
    why->setFont(kvFont(12.5, 400));
    setTextColor(why, Kv::secondary);
    why->setObjectName(u"correctionReason"_s);
    why->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lc->addWidget(why);
    const QString when = stampMinute(fieldText(row, "created_at"));
    if (!when.isEmpty()) lc->addWidget(plainLabel(when, 11.5, 400, Kv::muted, line));
    col->addWidget(line);
  }
}

} // namespace kavrel::attendance
