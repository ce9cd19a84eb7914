/*
 * Builds a leave form and the page that lists the requests around it. The form sends each change
 * of type, date or reason through refresh(), which works out the allowance note, the problem line
 * and the button's state again. The school hours, read in the background when the form opens,
 * decide the first day leave can start, and submit() waits for them before its last check. On the
 * page, fetch() fills a shared struct, present() copies it out and redraw() rebuilds the column
 * from those copies. apply() joins the two halves: it opens the form and reloads the page once a
 * request was filed.
 */
#include "features/teacher/teacher_leave_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/net/shared_task.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/platform_format.h"
#include "features/common/kv_app_bar.h"
#include "features/common/date_pick.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/filter_tiles.h"
#include "features/teacher/teacher_desk_rules.h"
#include "platform/dialog_wait.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace kavrel::teacher {

// ---- the apply sheet -----------------------------------------------------------------------

LeaveApplySheet::LeaveApplySheet(std::vector<LeaveType> enabled, std::vector<LeaveRequest> requests, QWidget *parent)
    : BottomSheet(parent, 0.94), enabled_(std::move(enabled)), requests_(std::move(requests)) {
  setObjectName(u"leaveApplySheet"_s);
  // Casual is the first choice; when it is not among the enabled types, the first enabled one is
  // taken. With no enabled type the code stays casual, and canSubmit() refuses the form.
  type_ = u"casual"_s;
  if (std::none_of(enabled_.begin(), enabled_.end(), [](const LeaveType &t) { return t.code == u"casual"; }) &&
      !enabled_.empty())
    type_ = enabled_.front().code;
  // The default hours, or the kept ones when there are some, let earliestFor() and leaveProblem()
  // answer before the read started at the end of the constructor comes back.
  hours_ = ErpApi::defaultSchoolHours();
  if (auto kept = ErpApi::keptSchoolHours()) hours_ = *kept;

  auto *outer = new QVBoxLayout(body());
  outer->setContentsMargins(20, 12, 20, 16);
  outer->setSpacing(10);
  outer->addWidget(sheetHeading(u"Apply for Leave"_s, this));

  typeBox_ = new QComboBox(body());
  typeBox_->setObjectName(u"leaveType"_s);
  for (const LeaveType &t : enabled_) typeBox_->addItem(t.name, t.code);
  typeBox_->setCurrentIndex(typeBox_->findData(type_));
  // Connected after the box is filled: adding the first item already changes the current index,
  // and setType() would run refresh() while the reason field, the note and the button do not exist
  // yet.
  connect(typeBox_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0) setType(typeBox_->itemData(i).toString());
  });
  outer->addWidget(new FieldLabel(u"Leave type"_s, typeBox_, body()));

  QPointer self(this);
  // Makes the tap handler for one of the two date fields; the flag says which.
  const auto picker = [self](bool to) {
    return [self, to]() -> void {
      if (!self) return;
      // The pointer and the flag go in as parameters because those are copied into the coroutine's
      // frame, while captures would belong to a lambda that is gone after the first suspension.
      [](QPointer<LeaveApplySheet> s, bool to) -> QCoro::Task<void> {
        co_await s->hours();
        // The sheet can be closed during this wait and during the date dialog, so the pointer is
        // tested after both.
        if (!s) co_return;
        const QDate first = s->earliestFor(to);
        const auto own = parseIsoDate(to ? s->to_ : s->from_);
        // A date already chosen is offered again unless it lies before the earliest day: with 10
        // March as the earliest, a field holding 12 March opens there and one holding 8 March
        // opens on the 10th.
        const QDate initial = own && *own >= first ? *own : first;
        const QString label = to ? u"To"_s : u"From"_s;
        const std::optional<QDate> picked = co_await pickDate(s, dateArgs(initial, first, QDate(2100, 1, 1), label));
        if (!s || !picked) co_return;
        if (to) s->setTo(*picked);
        else s->setFrom(*picked);
      }(self, to);
    };
  };
  auto *dates = new QHBoxLayout;
  dates->setSpacing(10);
  fromField_ = new PlatformTapField(u"From"_s, picker(false), KvIcon::dropDown, body());
  fromField_->setObjectName(u"fromDate"_s);
  fromField_->setAccessibleName(u"From"_s);
  toField_ = new PlatformTapField(u"To"_s, picker(true), KvIcon::dropDown, body());
  toField_->setObjectName(u"toDate"_s);
  toField_->setAccessibleName(u"To"_s);
  dates->addWidget(fromField_, 1);
  dates->addWidget(toField_, 1);
  outer->addLayout(dates);

  reason_ = new QPlainTextEdit(body());
  reason_->setObjectName(u"reason"_s);
  reason_->setPlaceholderText(u"Reason for leave"_s);
  reason_->setTabChangesFocus(true);
  reason_->setFixedHeight(reason_->fontMetrics().lineSpacing() * 3 + 18);
  connect(reason_, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
  outer->addWidget(new FieldLabel(u"Reason"_s, reason_, body()));

  note_ = deskText(QString(), 13, 500, Kv::secondary, body());
  note_->setObjectName(u"allowanceNote"_s);
  note_->setContentsMargins(12, 10, 12, 10);
  outer->addWidget(note_);
  problem_ = deskText(QString(), 13, 600, Kv::danger, body());
  problem_->setObjectName(u"problem"_s);
  outer->addWidget(problem_);
  outer->addStretch(1);
  submit_ = new QPushButton(u"Submit request"_s, body());
  submit_->setObjectName(u"submit"_s);
  connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
  outer->addWidget(submit_);
  // These two stand last: refresh() writes to the note, the problem line and the button, and
  // readHours() ends by calling it.
  readHours();
  refresh();
}

// Joins the read in progress, or its finished result, when readHours() has started one. Without a
// session there was no read, and the hours held so far are the answer.
QCoro::Task<SchoolHours> LeaveApplySheet::hours() {
  if (pendingHours_) co_return co_await awaitShared(*pendingHours_);
  co_return std::as_const(hours_); // a copy: the task moves from what it is handed
}

QCoro::Task<void> LeaveApplySheet::readHours() {
  Session *session = sessionOf(parentWidget());
  if (!session) co_return;
  QPointer self(this);
  auto read = [](ApiClient *client) -> QCoro::Task<SchoolHours> { co_return co_await ErpApi(*client).schoolHours(); };
  // Kept in a member so that the date pickers and submit() wait for this same read and do not
  // start their own.
  pendingHours_ = share(read(&session->client));
  const SchoolHours h = co_await awaitShared(*pendingHours_);
  if (!self) co_return;
  hours_ = h;
  refresh();
}

// The From field may start on the school's first start day. The To field starts on the chosen From
// when that is a valid date not before the first start day: with a first day of 10 March, a From
// of 12 March gives the 12th, and a From of 8 March gives the 10th.
QDate LeaveApplySheet::earliestFor(bool to) const {
  const QDate first = hours_.firstStartDay();
  if (to)
    if (const auto from = parseIsoDate(from_); from && *from >= first) return *from;
  return first;
}

void LeaveApplySheet::setType(const QString &code) {
  type_ = code;
  refresh();
}

// The ISO text is both what the field shows and what submit() sends. To is not moved along with
// From; refresh() puts the new pair through leaveProblem() again.
void LeaveApplySheet::setFrom(const QDate &d) {
  from_ = isoDate(d);
  fromField_->setText(from_);
  refresh();
}

void LeaveApplySheet::setTo(const QDate &d) {
  to_ = isoDate(d);
  toField_->setText(to_);
  refresh();
}

QString LeaveApplySheet::problemText() const {
  if (enabled_.empty())
    return u"Your school has not set up any leave type you can apply for, so a request can't be filed yet. "
           "Please ask the school office."_s;
  // An untouched form shows no complaint. canSubmit() makes no such exception and asks
  // leaveProblem() about the empty dates too.
  if (from_.isEmpty() && to_.isEmpty()) return {};
  return leaveProblem(from_, to_, reason_->toPlainText(), hours_).value_or(QString());
}

bool LeaveApplySheet::canSubmit() const {
  return !busy_ && !enabled_.empty() && !leaveProblem(from_, to_, reason_->toPlainText(), hours_);
}

// Has to run after any change to the type, dates, reason, hours or busy flag, because nothing else
// updates the three widgets that depend on them.
void LeaveApplySheet::refresh() {
  const std::optional<AllowanceNote> note = allowanceNote(enabled_, requests_, type_, from_, to_);
  note_->setVisible(note.has_value());
  if (note) {
    note_->setText(note->text);
    // Going over the allowance only changes the colours of the note; canSubmit() does not look at
    // it.
    note_->setStyleSheet(u"background: %1; color: %2; border-radius: 12px;"_s.arg(
        kvCss(note->over ? Kv::warnFill : Kv::neutralFill), kvCss(note->over ? Kv::warnText : Kv::secondary)));
  }
  const QString problem = problemText();
  problem_->setText(problem);
  problem_->setVisible(!problem.isEmpty());
  submit_->setEnabled(canSubmit());
}

QCoro::Task<void> LeaveApplySheet::submit() {
  if (busy_ || enabled_.empty()) co_return;
  QPointer self(this);
  // The hours may still be on their way when the button is pressed. They can move the first start
  // day, so the form is checked again with them before anything is sent.
  const SchoolHours h = co_await hours();
  if (!self) co_return;
  hours_ = h;
  if (auto problem = leaveProblem(from_, to_, reason_->toPlainText(), hours_)) {
    showSnack(this, *problem);
    refresh();
    co_return;
  }
  Session *session = sessionOf(parentWidget());
  if (!session) co_return;
  busy_ = true;
  submit_->setText(u"Submitting…"_s);
  refresh();
  Json body{{"leave_type", ss(type_)}, {"from_date", ss(from_)}, {"to_date", ss(to_)},
            {"reason", ss(reason_->toPlainText().trimmed())}};
  // Three outcomes share this value: unset means the request was filed, an empty string asks for
  // the general sentence below, and other text is shown as it came.
  std::optional<QString> failure;
  try {
    co_await ErpApi(once(this, session->client)).applyLeave(body);
  } catch (const ApiError &e) {
    // A refusal with status 403 gets the general sentence about the staff record even when it
    // carries a message of its own.
    failure = e.status == 403 || e.message.isEmpty() ? QString() : e.message;
  } catch (...) {
    failure = QString();
  }
  if (!self) co_return;
  if (!failure) {
    // The value handed over here is what apply() reads as its sign to reload. The busy flag stays
    // set, so the button does not come back to life while the sheet closes.
    finishWith(true);
    co_return;
  }
  // After a failure the dates, type and reason are left in place, so the teacher can try again
  // without typing them anew.
  busy_ = false;
  submit_->setText(u"Submit request"_s);
  refresh();
  showSnack(this, failure->isEmpty() ? u"Couldn't submit — is your login linked to a staff record?"_s : *failure);
}

// ---- the page ------------------------------------------------------------------------------

TeacherLeaveScreen::TeacherLeaveScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"teacherLeaveScreen"_s);
  refreshButton()->show();
  auto *add = kvBarButton(KvIcon::plus, u"applyLeave"_s, u"Add"_s, this);
  add_ = add;
  QPointer self(this);
  connect(add, &QToolButton::clicked, this, [self] {
    if (self) self->apply();
  });
  setHeader(new KvAppBar({.title = u"My Leave"_s, .actions = {add, refreshButton()}}, this));
  // The column is null until this call sets it, and redraw() clears it first thing, so the order
  // of the two matters.
  setContent(deskScroll(column_, 880));
  redraw();
}

QCoro::Task<Json> TeacherLeaveScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) co_return Json::object();
  // Holding its own reference keeps the struct alive for the writes below even if the screen is
  // destroyed while a read is out.
  auto out = fetched_;
  ApiClient &client = readClient(*session, readOnce_);
  ErpApi erp(client);
  // The three tasks are created before the first wait, and a task starts running when it is
  // created, so the reads overlap.
  QCoro::Task<std::vector<LeaveRequest>> requests = erp.myLeave();
  auto setting = tryLoad<std::optional<Json>>([&erp] { return erp.setting(u"leave_types"_s); });
  QCoro::Task<std::optional<StaffRecord>> staff = erp.myStaffRecord();
  // A failed request list is held back until the other two reads have ended. They work through the
  // local erp, which would be destroyed under them if the exception left the function at once.
  std::exception_ptr failure;
  try {
    out->requests = co_await std::move(requests);
  } catch (...) {
    failure = std::current_exception();
  }
  const std::optional<std::optional<Json>> doc = co_await std::move(setting);
  const std::optional<StaffRecord> me = co_await std::move(staff);
  if (failure) std::rethrow_exception(failure);
  // A missing outer value and a missing inner one both become an unset setting, so
  // parseLeaveTypes() gets the same input in either case.
  out->setting = doc ? *doc : std::nullopt;
  out->linked = me.has_value();
  // The results travel through the shared struct, so the object returned is empty and present()
  // ignores its argument.
  co_return Json::object();
}

void TeacherLeaveScreen::present(const Json &) {
  requests_ = fetched_->requests;
  types_ = parseLeaveTypes(fetched_->setting);
  linked_ = fetched_->linked;
  loaded_ = true;
  redraw();
}

void TeacherLeaveScreen::selectTile(LeaveTile tile) {
  // Tapping the selected tile a second time goes back to showing all requests.
  tile_ = tile_ == tile ? LeaveTile::all : tile;
  redraw();
}

void TeacherLeaveScreen::redraw() {
  add_->setVisible(linked_);
  clearColumn(column_);
  // Before the first load the page stays blank, so the starting values of the types and the linked
  // flag are not shown as facts.
  if (!loaded_) return;
  QWidget *host = column_->parentWidget();
  if (!linked_) {
    column_->addWidget(deskNoteRow(u"user-remove"_s, u"Your login isn't linked to a staff record yet"_s,
                                   u"So leave can't be filed. Please ask the school office."_s, host));
    column_->addStretch(1);
    return;
  }
  QPointer self(this);
  const auto tap = [self](LeaveTile t) {
    return [self, t] {
      if (self) self->selectTile(t);
    };
  };
  const double casual = leaveBalance(types_, requests_, u"casual"_s), sick = leaveBalance(types_, requests_, u"sick"_s);
  // Pending counts requests, while taken adds up the days of approved ones whatever their type:
  // approved requests of 2 and 3 days and one pending request give 1 pending and 5 taken.
  int pending = 0;
  double taken = 0;
  for (const LeaveRequest &r : requests_) {
    if (r.status == u"pending") ++pending;
    if (r.status == u"approved") taken += double(r.days);
  }
  column_->addWidget(new FilterTiles(
      {{u"leave"_s, casual < 0 ? u"Casual left · over allowance"_s : u"Casual left"_s, tile_ == LeaveTile::casual,
        tap(LeaveTile::casual), leaveFigure(casual)},
       {u"health"_s, sick < 0 ? u"Sick left · over allowance"_s : u"Sick left"_s, tile_ == LeaveTile::sick, tap(LeaveTile::sick),
        leaveFigure(sick)},
       {u"time-table"_s, u"Pending"_s, tile_ == LeaveTile::pending, tap(LeaveTile::pending), QString::number(pending)},
       {u"check-circle"_s, u"Days taken"_s, tile_ == LeaveTile::taken, tap(LeaveTile::taken), leaveFigure(taken)}},
      host));
  column_->addWidget(deskHeading(u"My leave requests"_s, host));
  if (requests_.empty()) {
    column_->addWidget(deskNoteRow(u"leave"_s, u"No leave requests yet"_s, u"Tap + to apply"_s, host));
    column_->addStretch(1);
    return;
  }
  int shown = 0;
  for (const LeaveRequest &r : requests_) {
    if (!leaveTileMatches(tile_, r)) continue;
    ++shown;
    // The stored code is the fallback title. The search goes through disabled types as well, so a
    // request of a type since switched off still shows its name.
    QString title = r.leaveType;
    for (const LeaveType &t : types_)
      if (t.code == r.leaveType) {
        title = t.name;
        break;
      }
    QStringList parts{platformShortDate(r.fromDate) + u" – "_s + platformShortDate(r.toDate),
                      QString::number(r.days) + (r.days == 1 ? u" day"_s : u" days"_s)};
    if (r.reason && !r.reason->isEmpty()) parts << *r.reason;
    QString status = r.status;
    // Turns a stored code into words: "on_hold" becomes "On hold".
    if (!status.isEmpty()) status = status.left(1).toUpper() + status.mid(1).replace(u'_', u' ');
    const KvTone tone = r.status == u"approved" ? KvTone::ok : r.status == u"rejected" ? KvTone::danger
                        : r.status == u"pending"  ? KvTone::warn
                                                  : KvTone::neutral;
    auto *row = new PlatformRow({.title = title, .subtitle = parts.join(u" · "_s), .trailing = new KvChip(status, tone),
                                 .leading = new PlatformIconBox(u"leave"_s, 44)},
                                host);
    row->setObjectName(u"leaveRow"_s);
    row->setToolTip(plainToolTip(parts.join(u" · "_s)));
    column_->addWidget(row);
  }
  // Reached only when there are requests but the tile hides them all; an empty list has returned
  // earlier with its own note.
  if (shown == 0) column_->addWidget(deskNoteRow(u"search"_s, u"Nothing matches"_s, u"Tap the tile again to see them all"_s, host));
  column_->addStretch(1);
}

QCoro::Task<void> TeacherLeaveScreen::apply() {
  // The sheet gets copies of the enabled types and the requests, so a reload of the page behind it
  // does not change the form.
  std::vector<LeaveType> enabled;
  for (const LeaveType &t : types_)
    if (t.enabled) enabled.push_back(t);
  QPointer self(this);
  auto *sheet = new LeaveApplySheet(enabled, requests_, this);
  QPointer<LeaveApplySheet> held(sheet);
  co_await openAndWait(sheet);
  // Closing the sheet without filing leaves no true value, and then neither the message nor the
  // reload follows.
  const bool filed = held && held->value() && held->value()->toBool();
  // Comes before the test of the screen, so a sheet that still exists is released on either path.
  if (held) held->deleteLater();
  if (!self || !filed) co_return;
  showSnack(self, u"Leave request submitted ✓"_s);
  co_await self->reload();
}

} // namespace kavrel::teacher
