/*
 * Loads children, holiday calendar, exams and past requests into one JSON object in fetch, which
 * present copies into members and draw turns into widgets. A pick goes through chooseChild,
 * chooseType or takeDate, which change a member and call draw, so the members hold the form's
 * state; the reason text stays in its widget. submit checks the form with the leave rules, posts
 * it and reloads the past requests. School hours come separately through readHours and move the
 * first day that can be picked. Coroutines that touch members after a wait hold a QPointer and
 * test it first, since the screen may be gone by then.
 */
#include "features/hr/student_leave_screen.h"

#include "core/academic/leave_rules.h"
#include "core/api/erp_api.h"
#include "core/api/family_ops.h"
#include "core/net/api_error.h"
#include "core/net/shared_task.h"
#include "core/session/active_child.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "core/values/month_names.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/date_control.h"

#include <QLabel>
#include <algorithm>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace kavrel::hr {

namespace {

struct LeaveKind {
  const char16_t *code;
  const char16_t *label;
};
// The order here is the order in the type picker. The same table gives the labels of past
// requests, so a code dropped from it still shows there, through title case.
constexpr LeaveKind kinds[] = {
    {u"sick", u"Sick leave"}, {u"family", u"Family reason"}, {u"casual", u"Casual leave"}, {u"other", u"Other"}};
// Past requests shown before "See all" is pressed; the button itself appears from the fourth
// request on.
constexpr int kPastShown = 3;

QString shortDay(const QDate &d) { return dayMonth(d, false); }

// Expects a lower-case state; pending and any state not listed here share the warning tone.
KvTone toneOf(const QString &state) {
  if (state == u"approved") return KvTone::ok;
  if (state == u"rejected") return KvTone::danger;
  return KvTone::warn;
}

} // namespace

QString studentLeaveTypeLabel(const QString &code) {
  if (code.isEmpty()) return u"Leave"_s;
  for (const LeaveKind &k : kinds)
    if (code == QStringView(k.code)) return QString::fromUtf16(k.label);
  return platformTitleCase(code);
}

LeaveSpan studentLeaveSpan(const Json &row) {
  const auto first = parseIsoDate(fieldText(row, "from_date"));
  if (!first) return {};
  auto last = parseIsoDate(fieldText(row, "to_date"));
  // A missing or unreadable last day makes it a one-day leave.
  if (!last) last = first;
  LeaveSpan out;
  // daysTo counts the steps between the dates, so one is added to include both ends: 5 to 7 Jan is
  // 2 steps and 3 days, 30 Jan to 2 Feb is 3 steps and 4 days.
  out.days = first->daysTo(*last) + 1;
  if (*first == *last)
    out.text = shortDay(*first);
  else if (first->month() == last->month())
    out.text = QString::number(first->day()) + u"–"_s + shortDay(*last);
  else
    out.text = shortDay(*first) + u" – "_s + shortDay(*last);
  return out;
}

// Builds each lasting widget once and leaves childSlot_, typeSlot_, pastHead_ and past_ as empty
// layouts that the draw methods clear and refill. The closing draw reads nearly every one of these
// pointers, so it has to come after they are all set.
StudentLeaveScreen::StudentLeaveScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"studentLeaveScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Leave request"_s, .actions = {refreshButton()}}, this));
  setFailureSentence(u"Could not load your children."_s);
  setRetry(u"Retry"_s);
  // The limits need some hours at once: the defaults first, then the kept ones if there are any,
  // until readHours brings the current ones.
  hours_ = ErpApi::defaultSchoolHours();
  if (auto kept = ErpApi::keptSchoolHours()) hours_ = *kept;
  QPointer<StudentLeaveScreen> self(this);

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  childSlot_ = new QVBoxLayout;
  col->addLayout(childSlot_);
  // the screen checks and shows each pick itself: a new first day may move the last one
  const auto dateField = [&](bool last) {
    // One builder serves both fields, and the flag travels into takeDate to say which end was
    // picked. With holdsPick off, the shown value is what draw sets from first_ and last_.
    return new DateControl({.label = last ? u"To *"_s : u"From *"_s,
                            .emptyText = u"Pick a date"_s,
                            .holdsPick = false,
                            .heading = last ? u"To"_s : u"From"_s,
                            .onChanged =
                                [self, last](QDate day) {
                                  if (self && day.isValid()) self->takeDate(last, day);
                                },
                            .faceName = last ? u"leaveTo"_s : u"leaveFrom"_s});
  };
  fromField_ = dateField(false);
  toField_ = dateField(true);
  col->addWidget(fromField_);
  col->addWidget(toField_);
  hint_ = plainLine(QString(), nullptr, Kv::muted, 12);
  hint_->setObjectName(u"leaveHint"_s);
  col->addWidget(hint_);
  typeSlot_ = new QVBoxLayout;
  col->addLayout(typeSlot_);
  reason_ = new QPlainTextEdit;
  reason_->setObjectName(u"leaveReason"_s);
  reason_->setPlaceholderText(u"Anything the class teacher should know (optional)"_s);
  reason_->setAccessibleName(u"Reason"_s);
  reason_->setTabChangesFocus(true);
  reason_->setFixedHeight(reason_->fontMetrics().lineSpacing() * 3 + 24);
  col->addWidget(reason_);
  warning_ = plainLine(QString(), nullptr, Kv::ink, 13);
  warning_->setObjectName(u"leaveWarning"_s);
  warning_->setTextFormat(Qt::RichText); // built from escaped texts only, for the bold and red lines
  warning_->setContentsMargins(12, 10, 12, 10);
  warning_->setStyleSheet(u"background: %1; border-radius: 12px;"_s.arg(kvCss(Kv::warnFill)));
  warning_->hide();
  col->addWidget(warning_);
  error_label_ = plainLine(QString(), nullptr, Kv::danger, 13, 600);
  error_label_->setObjectName(u"leaveFormError"_s);
  error_label_->hide();
  col->addWidget(error_label_);
  send_ = new QPushButton(u"Send to class teacher"_s);
  send_->setObjectName(u"sendLeave"_s);
  send_->setProperty("kind", u"filled"_s);
  send_->setDefault(true);
  connect(send_, &QPushButton::clicked, this, [self] {
    if (self) self->submit();
  });
  col->addWidget(send_);
  pastHead_ = new QVBoxLayout;
  col->addLayout(pastHead_);
  past_ = new QVBoxLayout;
  past_->setSpacing(0);
  col->addLayout(past_);
  col->addStretch(1);
  setContent(readableScroll(page, 720));
  readHours();
  draw();
}

// Waits on the read that readHours began, finished or not, so that submit judges by the hours it
// brings. Without a client no read was begun, and the hours held so far are returned.
QCoro::Task<SchoolHours> StudentLeaveScreen::hours() {
  if (pendingHours_) co_return co_await awaitShared(*pendingHours_);
  co_return std::as_const(hours_); // a copy: the task moves from what it is handed
}

QCoro::Task<void> StudentLeaveScreen::readHours() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<StudentLeaveScreen> self(this);
  // The lambda captures nothing and takes the client as a parameter, because a coroutine's
  // parameters live in its frame while a lambda's captures die with the lambda object at the end
  // of this method.
  auto read = [](ApiClient *c) -> QCoro::Task<SchoolHours> { co_return co_await ErpApi(*c).schoolHours(); };
  // Stored before the wait, so a submit that comes meanwhile joins this read instead of starting
  // its own.
  pendingHours_ = share(read(client));
  const SchoolHours h = co_await awaitShared(*pendingHours_);
  if (!self) co_return;
  hours_ = h;
  // New hours can change the first allowed day and the closing time named in the hint, so the
  // whole form is redrawn.
  draw();
}

// Reads the children first, since the chosen child decides whose exams to ask for. Without a
// client it returns an object with an empty children list only.
QCoro::Task<Json> StudentLeaveScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  Json out = Json::object();
  out["children"] = Json::array();
  if (!client) co_return out;
  ApiClient &read = freshRead() ? client->fresh() : *client;
  ErpApi erp(read);
  // Not wrapped in a try, unlike the calendar, exams and requests below: without the children
  // there is no form, so this failure leaves fetch, while the others only cost warnings or a newer
  // list.
  const std::vector<StudentRecord> children = co_await erp.myChildren();
  QStringList ids;
  for (const StudentRecord &c : children) {
    ids << c.id;
    out["children"].push_back(Json{{"id", ss(c.id)}, {"label", ss(c.name())}});
  }
  const QString chosen = co_await ActiveChild::choose(ids);
  // JSON null stands for no chosen child; present turns it into an empty optional.
  out["child"] = chosen.isEmpty() ? Json() : Json(ss(chosen));
  Json calendar = Json::array();
  try {
    for (Json &row : co_await FamilyApi(read).academicCalendar())
      calendar.push_back(std::move(row));
  } catch (const std::exception &) {
    // no holiday warnings; Sundays still count as closed
  }
  out["calendar"] = calendar;
  Json exams = Json::array();
  // With no child chosen the exams are not asked for. A failed read keeps the rows empty, and the
  // form then works without exam warnings.
  if (!chosen.isEmpty()) try {
      for (Json &row : co_await erp.childExams(chosen))
        exams.push_back(std::move(row));
    } catch (const std::exception &) {
    }
  out["exams"] = exams;
  Json requests = Json::array();
  bool requestsRead = true;
  try {
    for (Json &row : co_await erp.myStudentLeave())
      requests.push_back(std::move(row));
  } catch (const std::exception &) {
    requestsRead = false; // the list keeps what it showed
  }
  out["requests"] = requests;
  // Tells an empty list apart from a failed read, which both leave requests empty.
  out["requestsRead"] = requestsRead;
  co_return out;
}

void StudentLeaveScreen::present(const Json &data) {
  children_.clear();
  for (const Json &c : data["children"])
    children_.push_back({fieldText(c, "id"), fieldText(c, "label")});
  childId_ = data["child"].is_string() ? std::optional<QString>(qs(data["child"].get<std::string>())) : std::nullopt;
  calendar_ = data["calendar"].get<std::vector<Json>>();
  exams_ = data["exams"].get<std::vector<Json>>();
  // After a failed read requests_ keeps its earlier rows, so the parent is not told that no
  // absence was ever reported.
  if (data["requestsRead"].get<bool>()) requests_ = data["requests"].get<std::vector<Json>>();
  draw();
}

// The choice is also handed to ActiveChild, which fetch asks on the next load. The old child's
// exams are cleared before drawing, so their papers are not held against the new child while
// loadExams runs.
void StudentLeaveScreen::chooseChild(const QString &id) {
  ActiveChild::set(id);
  childId_ = id;
  exams_.clear();
  draw();
  loadExams();
}

QCoro::Task<void> StudentLeaveScreen::loadExams() {
  ApiClient *client = sessionClientOf(this);
  if (!client || !childId_) co_return;
  // A copy of the id, because childId_ may change while the request is under way.
  const QString asked = *childId_;
  QPointer<StudentLeaveScreen> self(this);
  std::vector<Json> rows;
  try {
    rows = co_await ErpApi(*client).childExams(asked);
  } catch (const std::exception &) {
  }
  // a reply for a child no longer chosen is dropped
  if (!self || childId_ != asked) co_return;
  // After a failed read rows is empty, so the exam part of the warning goes away. Only the warning
  // is redrawn; the pickers stay as they are.
  exams_ = std::move(rows);
  drawWarning();
}

QCoro::Task<void> StudentLeaveScreen::loadRequests() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<StudentLeaveScreen> self(this);
  try {
    // Goes through the fresh client because submit calls this right after filing, and the list
    // should contain the new request. A failure keeps the earlier rows.
    std::vector<Json> rows = co_await ErpApi(client->fresh()).myStudentLeave();
    if (!self) co_return;
    requests_ = std::move(rows);
  } catch (const std::exception &) {
  }
  if (self) drawRequests();
}

void StudentLeaveScreen::chooseType(const QString &code) {
  type_ = code.isEmpty() ? u"sick"_s : code;
  draw();
}

// Keeps last_ set whenever first_ is, which submit relies on when it reads both. Picking the last
// day does not move the first one.
void StudentLeaveScreen::takeDate(bool last, const QDate &day) {
  if (last) {
    last_ = day;
  } else {
    first_ = day;
    // Moves the last day onto the new first day when it is unset, earlier, or makes the span
    // longer than 30 days. From 1 Jan, 30 Jan is 29 steps away and stays; 31 Jan is 30 steps away
    // and is replaced by 1 Jan.
    if (!last_ || *last_ < day || day.daysTo(*last_) >= 30) last_ = day;
  }
  error_.reset();
  draw();
}

void StudentLeaveScreen::setShowAll(bool on) {
  showAll_ = on;
  drawRequests();
}

QString StudentLeaveScreen::formError() const { return error_.value_or(QString()); }

// isHidden reports an explicit hide, so the text can be read even while the screen itself is not
// on show.
QString StudentLeaveScreen::warningText() const { return warning_->isHidden() ? QString() : warning_->text(); }

// Rebuilds the two pickers and brings the rest in line with the members. It can be called at any
// time after construction, also before the first load, when children_ is empty and no child picker
// is made.
void StudentLeaveScreen::draw() {
  QPointer<StudentLeaveScreen> self(this);
  clearLayout(childSlot_);
  if (!children_.empty()) {
    std::vector<Choice> choices;
    for (const Child &c : children_)
      choices.push_back({c.id, c.label});
    auto *pick = new KvPicker({.label = u"Child *"_s,
                               .value = childId_,
                               .choices = choices,
                               .onChanged =
                                   [self](QString id) {
                                     if (self) self->chooseChild(id);
                                   },
                               .labelAbove = true});
    pick->setObjectName(u"leaveChild"_s);
    pick->combo()->setAccessibleName(u"Child"_s);
    childSlot_->addWidget(pick);
  }
  // From runs a year from the first day leave may start; To at most 30 days from From
  const QDate start = hours_.firstStartDay();
  // To counts from the chosen first day, unless that day is now before the earliest start. With a
  // start of 8 Mar and a first day of 10 Mar, To runs from 10 Mar to 8 Apr, 30 days with both
  // ends.
  const QDate toFirst = first_ && *first_ >= start ? *first_ : start;
  fromField_->setRange(start, start.addDays(365));
  toField_->setRange(toFirst, toFirst.addDays(29));
  // An invalid QDate stands for a day not picked yet.
  fromField_->setValue(first_.value_or(QDate()));
  toField_->setValue(last_.value_or(QDate()));
  hint_->setText(u"Leave starts today or later (today only until school ends at "_s + clockText(hours_.end()) +
                 u"), and one request covers at most 30 days."_s);
  clearLayout(typeSlot_);
  std::vector<Choice> types;
  for (const LeaveKind &k : kinds)
    types.push_back({QString::fromUtf16(k.code), QString::fromUtf16(k.label)});
  auto *type = new KvPicker({.label = u"Type *"_s,
                             .value = type_,
                             .choices = types,
                             .onChanged =
                                 [self](QString code) {
                                   if (self) self->chooseType(code);
                                 },
                             .labelAbove = true});
  type->setObjectName(u"leaveType"_s);
  type->combo()->setAccessibleName(u"Type"_s);
  typeSlot_->addWidget(type);
  drawWarning();
  error_label_->setText(formError());
  error_label_->setVisible(error_.has_value());
  send_->setText(sending_ ? u"Sending…"_s : u"Send to class teacher"_s);
  send_->setEnabled(!sending_);
  drawRequests();
}

// Shows the box only when a closed day or an exam falls inside the dates; a plain span of school
// days hides it. It is separate from draw so that loadExams can refresh it alone.
void StudentLeaveScreen::drawWarning() {
  const std::optional<LeaveClash> clash = leaveClash(first_, last_, calendar_, exams_);
  if (!clash || (clash->closedDays.isEmpty() && clash->examDays.isEmpty())) {
    warning_->hide();
    warning_->clear();
    return;
  }
  QString html = u"<b>"_s + QString::number(clash->schoolDays) + u" school day"_s +
                 (clash->schoolDays == 1 ? QString() : u"s"_s) + u" of leave</b>"_s;
  // The names of the days come from the server and the label renders rich text, so they are
  // escaped before joining the markup.
  if (!clash->closedDays.isEmpty())
    html += u"<br>"_s + QString(u"No school on: "_s + clash->closedDays.join(u", "_s) + u"."_s).toHtmlEscaped();
  if (!clash->examDays.isEmpty())
    html += u"<br><b style=\"color:%1\">"_s.arg(kvCss(Kv::danger)) +
            QString(u"Exam papers in these dates: "_s + clash->examDays.join(u"; "_s) +
                    u". Speak to the class teacher about missing them."_s)
                .toHtmlEscaped() +
            u"</b>"_s;
  warning_->setText(html);
  warning_->show();
}

void StudentLeaveScreen::drawRequests() {
  QPointer<StudentLeaveScreen> self(this);
  clearLayout(pastHead_);
  // With three requests or fewer the section gets neither button text nor handler.
  const bool more = requests_.size() > size_t(kPastShown);
  auto *section = new PlatformSection(u"Past requests"_s, more ? (showAll_ ? u"Less"_s : u"See all"_s) : QString(),
                                      more ? std::function<void()>([self] {
                                        if (self) self->setShowAll(!self->showAll_);
                                      })
                                           : std::function<void()>());
  section->setObjectName(u"pastRequests"_s);
  pastHead_->addWidget(section);
  clearLayout(past_);
  if (requests_.empty()) {
    past_->addWidget(new Note(u"You have not reported any absences yet."_s, KvIcon::document));
    return;
  }
  const size_t shown = showAll_ ? requests_.size() : std::min(requests_.size(), size_t(kPastShown));
  for (size_t i = 0; i < shown; ++i) {
    const Json &row = requests_[i];
    const QString raw = fieldText(row, "status").toLower();
    // A request without a status counts as pending.
    const QString state = raw.isEmpty() ? u"pending"_s : raw;
    const LeaveSpan span = studentLeaveSpan(row);
    QStringList title{studentLeaveTypeLabel(fieldText(row, "leave_type"))};
    if (!span.text.isEmpty()) title << span.text;
    QStringList sub;
    if (const QString name = fieldText(row, "student_name"); !name.isEmpty()) sub << name;
    // Left out when the first day could not be read (0 days) or the last day lies before the
    // first.
    if (span.days > 0) sub << QString::number(span.days) + (span.days == 1 ? u" day"_s : u" days"_s);
    auto *r = new PlatformRow({.icon = KvIcon::document,
                               .title = title.join(u" · "_s),
                               .subtitle = sub.join(u" · "_s),
                               .trailing = new KvChip(platformTitleCase(state), toneOf(state))});
    r->setObjectName(u"pastLeave"_s);
    past_->addWidget(r);
  }
}

// Checks the form, posts it, and either shows the failure with the input kept or clears the form
// and reloads the list.
QCoro::Task<void> StudentLeaveScreen::submit() {
  if (sending_) co_return;
  QPointer<StudentLeaveScreen> self(this);
  const SchoolHours h = co_await hours();
  if (!self) co_return;
  hours_ = h;
  // Worked out again here with the members as they are after the wait, not taken from the drawn
  // warning.
  const std::optional<LeaveClash> clash = leaveClash(first_, last_, calendar_, exams_);
  // An empty result must mean that a child and a first day are present, since both are
  // dereferenced below.
  error_ = leaveFormProblem(childId_, first_, hours_, clash ? clash->schoolDays : 0, last_);
  if (error_) {
    draw();
    co_return;
  }
  ApiClient *client = sessionClientOf(this);
  AppScope *scope = AppScope::of(this);
  if (!client) co_return;
  Json body{{"student_id", ss(*childId_)},
            {"leave_type", ss(type_)},
            {"from_date", ss(isoDate(*first_))},
            {"to_date", ss(isoDate(*last_))}};
  // Optional fields are left out of the body when blank, here the reason and below the name of the
  // signed-in user.
  if (const QString reason = reason_->toPlainText().trimmed(); !reason.isEmpty()) body["reason"] = ss(reason);
  if (scope && scope->session && scope->session->user() && scope->session->user()->fullName)
    if (const QString name = scope->session->user()->fullName->trimmed(); !name.isEmpty())
      body["requested_by_name"] = ss(name);
  sending_ = true;
  draw();
  std::optional<QString> failure;
  try {
    co_await ErpApi(once(this, *client)).applyStudentLeave(std::move(body));
  } catch (const ApiError &e) {
    // The message carried by an ApiError is shown as it is; other exceptions get a fixed sentence.
    failure = e.message;
  } catch (const std::exception &) {
    failure = u"Couldn't file that request."_s;
  }
  if (!self) co_return;
  sending_ = false;
  if (failure) {
    // Dates, type and reason stay filled in, so the parent can press send again.
    error_ = failure;
    draw();
    co_return;
  }
  // The child and the type are kept for a further request; clearing the dates also removes the
  // warning at the next draw.
  reason_->clear();
  first_.reset();
  last_.reset();
  error_.reset();
  draw();
  showSnack(this, u"Sent — the class teacher will see it."_s);
  co_await loadRequests();
}

} // namespace kavrel::hr
