/*
 * Records staff who came late or left early and lists the entries logged so far. fetch() leaves
 * staff, rules and log in members; present() turns the rules into thresholds_ and redraws the
 * pickers, the current mark and the log from them. Once a type and a time are chosen, outcome()
 * works out the resulting status and a sentence for it, which showCurrent() displays as a preview.
 * submit() uses the same outcome(), so what is saved follows the rule that was previewed, and it
 * writes both the day's mark and a log row.
 */
#include "features/attendance/late_early_screen.h"
#include "core/values/month_names.h"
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
const QString lateEarlyPath = u"/api/erp/records/attendance-late-early"_s;
const QString settingsPath = u"/api/erp/records/attendance-settings?limit=100"_s;
} // namespace

// Finds a clock time in the value's text and pads the hour, so "9:15" and "09:15:00" both give
// "09:15". The padding matters because times are later compared as text. Null, or text without a
// time, gives nullopt.
std::optional<QString> hhmm(const Json &value) {
  static const QRegularExpression clock(u"([01]?\\d|2[0-3]):([0-5]\\d)"_s);
  const QRegularExpressionMatch m = clock.match(value.is_null() ? QString() : textOf(value));
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1).rightJustified(2, u'0') + u':' + m.captured(2);
}

// For each kind the first row wins whose rule text contains the word, whose value holds a time and
// which isn't meant for students. Given a late rule of 09:00 for students followed by one of 9:30
// for staff, the late threshold becomes "09:30". Without a match t keeps its initial value, and
// lateFromRule tells the caption whether the late one came from a rule.
Thresholds lateEarlyThresholds(const std::vector<Json> &rows) {
  const auto find = [&rows](const QString &kind) -> std::optional<QString> {
    for (const Json &row : rows) {
      const Json d = recordData(row);
      if (!fieldText(d, "rule").contains(kind, Qt::CaseInsensitive)) continue;
      const auto time = hhmm(d.contains("value") ? d["value"] : Json());
      if (!time) continue;
      if (fieldText(d, "appliesTo").trimmed().compare(u"students"_s, Qt::CaseInsensitive) == 0) continue;
      return time;
    }
    return std::nullopt;
  };
  Thresholds t;
  if (auto late = find(u"late"_s)) {
    t.late = *late;
    t.lateFromRule = true;
  }
  if (auto early = find(u"early"_s)) t.early = *early;
  return t;
}

// Times are compared as text, which follows the clock only while both are padded: "09:05" sorts
// before "10:00", but "9:05" would sort after it. With a late threshold of 09:15, an arrival at
// 09:15 is still present and one at 09:16 is late, whatever the current mark. Other types take the
// early-out path, which keeps the current mark and reads an empty one as present; leaving exactly
// at the threshold doesn't count as early.
Outcome lateEarlyOutcome(const QString &current, const QString &type, const Thresholds &t, const QString &time) {
  if (type == u"Late In") {
    if (time <= t.late) return {u"present"_s, time + u" is within the late threshold "_s + t.late + u" — the day stays Present."_s};
    return {u"late"_s, time + u" is after the late threshold "_s + t.late + u" — the day will be marked Late."_s};
  }
  const QString status = current.isEmpty() ? u"present"_s : current;
  if (time < t.early)
    return {status, u"Leaving at "_s + time + u", before "_s + t.early + u", is logged as an early departure."_s};
  return {status, time + u" is not before the early-out threshold "_s + t.early + u"; logged for the record."_s};
}

namespace {
// Newest first: the key joins date and time, so the time decides between entries of one day.
// Entries with equal keys keep their order.
void sortLateEarly(std::vector<Json> &rows) {
  const auto key = [](const Json &r) -> QString {
    const Json d = recordData(r);
    return fieldText(d, "date") + fieldText(d, "time");
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const Json &a, const Json &b) { return key(a) > key(b); });
}
} // namespace

LateEarlyScreen::LateEarlyScreen(QWidget *parent) : MarkLogScreen(lateEarlyPath, &sortLateEarly, parent) {
  setObjectName(u"lateEarlyScreen"_s);
  setHeader(new KvAppBar({.title = u"Late Arrivals & Early Leaves"_s, .actions = {refreshButton()}}, this));
  auto *content = new QWidget;
  auto *page = new QVBoxLayout(content);
  page->setContentsMargins(16, 12, 16, 16);
  page->setSpacing(12);
  caption_ = plainLabel({}, 13, 400, Kv::muted, content);
  caption_->setObjectName(u"thresholds"_s);
  page->addWidget(caption_);

  auto *form = new QWidget(content);
  auto *col = new QVBoxLayout(form);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  personSlot_ = new QVBoxLayout;
  col->addLayout(personSlot_);
  // The keys used here (person, date, time, kind) must match those under which submit() stores its
  // messages in errors_.
  errorLabels_[u"person"_s] = errorLine(form, u"personError"_s);
  col->addWidget(errorLabels_[u"person"_s]);
  auto *when = new QHBoxLayout;
  when->setSpacing(8);
  dateButton_ = dateButton({}, date_, [this](QDate d) { setDate(d); }, form, DateReach::today);
  when->addWidget(dateButton_, 1);
  timeButton_ = outlinedButton(u"clock"_s, u"timeButton"_s, form);
  timeButton_->setAccessibleName(u"Time"_s);
  connect(timeButton_, &QPushButton::clicked, this, [this] { pickTimeOfDay(); });
  when->addWidget(timeButton_, 1);
  col->addLayout(when);
  errorLabels_[u"date"_s] = errorLine(form, u"dateError"_s);
  col->addWidget(errorLabels_[u"date"_s]);
  errorLabels_[u"time"_s] = errorLine(form, u"timeError"_s);
  col->addWidget(errorLabels_[u"time"_s]);
  typeSlot_ = new QVBoxLayout;
  col->addLayout(typeSlot_);
  errorLabels_[u"kind"_s] = errorLine(form, u"kindError"_s);
  col->addWidget(errorLabels_[u"kind"_s]);
  col->addWidget(fieldCaption(u"Reason"_s, form));
  reason_ = reasonEdit(u"e.g. traffic, medical"_s, form);
  col->addWidget(reason_);

  addCurrentRow(form, col);
  outcome_ = plainLabel({}, 13, 500, Kv::ink, form);
  outcome_->setObjectName(u"outcome"_s);
  outcome_->setMargin(10);
  col->addWidget(outcome_);
  addSave(form, col, u"Save Entry"_s, u"saveEntry"_s);
  closePage(content, page, form, u"Add Entry"_s, u"Entries · 0"_s, u"lateEarlyLog"_s);
}

// The three reads fail independently: without staff the picker is empty, and without rules the
// thresholds keep their defaults. Members are written only after the last await and the test of
// self, because the screen may be destroyed while a reply is pending.
QCoro::Task<Json> LateEarlyScreen::fetch() {
  Session *session = &signedIn(this);
  QPointer self(this);
  ErpApi erp(session->client);
  // erp is captured by reference, which holds because both it and this function object live in the
  // coroutine's frame across the await.
  std::function<QCoro::Task<std::vector<StaffRecord>>()> readStaff = [&erp] { return erp.allStaff(); };
  auto staff = co_await tryLoad<std::vector<StaffRecord>>(readStaff);
  std::optional<std::vector<Json>> rules;
  try {
    const Json reply = co_await session->client.get(settingsPath);
    rules = ApiClient::items(reply);
  } catch (...) {
  }
  std::optional<std::vector<Json>> log = co_await readLog(*session, lateEarlyPath);
  if (!self) co_return Json();
  std::vector<StaffRecord> people = staff.value_or(std::vector<StaffRecord>{});
  std::stable_sort(people.begin(), people.end(), [](const StaffRecord &a, const StaffRecord &b) { return a.name() < b.name(); });
  staff_ = std::move(people);
  fetchedRules_ = rules.value_or(std::vector<Json>{});
  fetchedLog_ = std::move(log);
  co_return Json::object();
}

// thresholds_ has to be set first, since the caption in rebuildPickers() and the preview in
// showCurrent() read it. The exchange empties fetchedLog_, so the same log isn't handed over
// twice.
void LateEarlyScreen::present(const Json &) {
  thresholds_ = lateEarlyThresholds(fetchedRules_);
  log_.take(std::exchange(fetchedLog_, std::nullopt));
  rebuildPickers();
  showCurrent();
  showLog();
}

// The pickers get their choices and value at construction, so they are replaced to show new staff
// or a changed selection. person_, type_ and time_ live in the screen and survive this. The form
// is found as the date button's parent.
void LateEarlyScreen::rebuildPickers() {
  QWidget *form = dateButton_->parentWidget();
  if (personPicker_) personPicker_->deleteLater();
  std::vector<Choice> people;
  for (const StaffRecord &s : staff_)
    people.push_back({s.id, staffChoiceLabel(s)});
  auto *person = new KvPicker({.label = u"Employee"_s,
                               .value = person_,
                               .choices = people,
                               .onChanged = [this](QString id) { choosePerson(id); },
                               .hint = u"Select employee…"_s},
                              form);
  person->setObjectName(u"personPicker"_s);
  personPicker_ = person;
  personSlot_->addWidget(personPicker_);
  if (typePicker_) typePicker_->deleteLater();
  auto *type = new KvPicker({.label = u"Type"_s,
                             .value = type_,
                             .choices = {{u"Late In"_s, u"Late In"_s}, {u"Early Out"_s, u"Early Out"_s}},
                             .onChanged = [this](QString id) { setType(id); },
                             .hint = u"Select…"_s},
                            form);
  type->setObjectName(u"typePicker"_s);
  typePicker_ = type;
  typeSlot_->addWidget(typePicker_);
  dateButton_->setValue(date_);
  timeButton_->setText(time_ ? clockText(*time_) : u"Time"_s);
  caption_->setText(u"Late threshold "_s + thresholds_.late + u" · Early-out threshold "_s + thresholds_.early +
                    u" — from Attendance → Settings"_s + (thresholds_.lateFromRule ? QString() : u" (default)"_s));
}

void LateEarlyScreen::setType(const QString &type) {
  if (type.isEmpty()) type_.reset();
  else type_ = type;
  showCurrent();
}

// Seconds are dropped, so the stored time is the same whole minute that is shown, compared and
// saved.
void LateEarlyScreen::setTime(const QTime &time) {
  time_ = QTime(time.hour(), time.minute());
  timeButton_->setText(clockText(*time_));
  showCurrent();
}

QCoro::Task<void> LateEarlyScreen::pickTimeOfDay() {
  QPointer self(this);
  const QTime initial = time_.value_or(QTime::currentTime());
  const auto picked = co_await pickTime(this, initial);
  if (self && picked) setTime(*picked);
}

std::optional<Outcome> LateEarlyScreen::outcome() const {
  if (!type_ || !time_) return std::nullopt;
  return lateEarlyOutcome(current_, *type_, thresholds_, clockText(*time_));
}

// person and day are copied before the await and compared after it, so a reply for a selection
// that has since changed is dropped and can't overwrite the current one. An empty mark means the
// day was read and has none, while nullopt means the read failed. current_ is empty in both cases,
// so markRead_ has to tell them apart.
QCoro::Task<void> LateEarlyScreen::refreshCurrent() {
  if (!person_) co_return;
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  const QString person = *person_, day = ymd(date_);
  markRead_ = MarkRead::loading;
  showCurrent();
  const std::optional<QString> mark = co_await currentMark(*session, u"staff"_s, person, day);
  if (!self || self->person_ != person || ymd(self->date_) != day) co_return;
  current_ = mark.value_or(QString());
  markRead_ = mark ? MarkRead::read : MarkRead::failed;
  showCurrent();
}

// Brings the mark row, the preview and the save button in line with the members. The button
// follows saving_, so submit() calls this right after setting it, before its await.
void LateEarlyScreen::showCurrent() {
  putCurrent(markRead_, bool(person_), u"Pick an employee"_s, current_, currentText_, badgeSlot_, badge_, retryMark_);
  const auto out = outcome();
  outcome_->setVisible(bool(out));
  if (out) {
    outcome_->setText(out->sentence);
    const QColor tint = out->status == u"late" ? QColor(0xFF, 0xF4, 0xDE) : QColor(0xE7, 0xEE, 0xFE);
    outcome_->setStyleSheet(u"background:%1; border-radius:10px;"_s.arg(tint.name()));
  }
  save_->setText(saving_ ? u"Saving…"_s : u"Save Entry"_s);
  save_->setEnabled(!saving_);
}

// saving_ turns away a second call while the first is still waiting. The checks don't stop at the
// first problem, so errors for person, date, type and time can show together.
QCoro::Task<void> LateEarlyScreen::submit() {
  if (saving_) co_return;
  errors_.clear();
  if (!person_) errors_[u"person"_s] = u"Pick an employee."_s;
  const QString day = ymd(date_);
  if (day > ymd(today())) errors_[u"date"_s] = u"Can't record for a future date."_s;
  if (!type_) errors_[u"kind"_s] = u"Choose Late In or Early Out."_s;
  if (!time_) errors_[u"time"_s] = u"Enter the time."_s;
  // an Early Out keeps the day's mark: an unread mark must not become "present"
  if (errors_.empty() && markRead_ == MarkRead::failed) errors_[u"mark"_s] = unreadSentence;
  if (!readyToSave()) co_return;
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  // who points into staff_, which a load can replace during the await. The name and number are
  // therefore copied now, and after the await who is only tested for null, never followed.
  const StaffRecord *who = nullptr;
  for (const StaffRecord &s : staff_)
    if (s.id == *person_) who = &s;
  // outcome() is empty unless type and time are both set; the checks above file an error for
  // either one missing.
  const Outcome out = *outcome();
  const QString person = *person_, type = *type_, time = clockText(*time_);
  const QString name = who ? who->name() : QString();
  const QString employeeNo = who ? who->employeeNo : QString();
  saving_ = true;
  showCurrent();
  // record is the day's mark and data the log row that showLog() reads back, so their field names
  // must match what it looks up. For an Early Out the status is the mark the day already had, or
  // present if it had none. A person not found in staff_ is logged by id in place of the name.
  Json record = Json::object();
  record["person_type"] = "staff";
  record["person_id"] = ss(person);
  record["date"] = ss(day);
  record["status"] = ss(out.status);
  Json data = Json::object();
  data["person"] = ss(who ? name : person);
  data["person_id"] = ss(person);
  data["employee_no"] = ss(employeeNo);
  data["date"] = ss(day);
  data["type"] = ss(type);
  data["time"] = ss(time);
  data["reason"] = ss(reason_->text().trimmed());
  data["marked"] = ss(capMark(out.status));
  data["threshold"] = ss(type == u"Late In" ? thresholds_.late : thresholds_.early);
  const std::optional<QString> problem =
      co_await saveMarkAndLog(this, *session, record, lateEarlyPath, data, u"Couldn't save the entry"_s);
  if (!self) co_return;
  saving_ = false;
  // When this returns true, type, time and reason stay as entered; otherwise they are cleared for
  // the next entry, while the person and the date remain.
  if (keptAfter(problem)) co_return;
  showSnack(this, type + u" recorded for "_s + (who ? name : u"employee"_s) + u" at "_s + time + u"."_s);
  type_.reset();
  time_.reset();
  reason_->clear();
  redrawAfterSave();
}

// Fills the column supplied by restartLog(); a null column means there are no rows to draw. The
// rows follow the order that log_ holds them in.
void LateEarlyScreen::showLog() {
  QVBoxLayout *col = restartLog(logBox_, logTitle_, u"Entries"_s, qsizetype(log_.rows().size()), log_.loading(), u"No late / early entries yet."_s);
  if (!col) return;
  for (const Json &row : log_.rows()) {
    const Json d = recordData(row);
    const QString person = fieldText(d, "person"), number = fieldText(d, "employee_no"), type = fieldText(d, "type");
    const QString date = fieldText(d, "date"), time = fieldText(d, "time");
    const QString when = QString(date + u' ' + time).trimmed();
    QStringList sub{when, type};
    if (!fieldText(d, "reason").isEmpty()) sub << fieldText(d, "reason");
    const QString marked = fieldText(d, "marked");
    // The log stores the mark in the form capMark() gave it, so it is lowered again to serve as
    // the badge's status, while the stored text is the caption. An entry without a mark has no
    // badge.
    QWidget *badge = marked.isEmpty() ? nullptr : markBadge(marked.toLower(), marked, logBox_);
    auto *line = new PlatformRow({.icon = std::nullopt,
                                  .title = (person.isEmpty() ? u"—"_s : person) + (number.isEmpty() ? QString() : u" · "_s + number),
                                  .subtitle = sub.join(u" · "_s),
                                  .trailing = badge,
                                  .leading = new PlatformIconBox(type == u"Late In" ? u"arrow-forward"_s : u"logout"_s, 20, logBox_)},
                                 logBox_);
    line->setObjectName(u"lateEarlyRow"_s);
    col->addWidget(line);
  }
}

} // namespace kavrel::attendance
