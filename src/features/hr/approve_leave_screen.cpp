/*
 * Loads staff leave requests, splits them over three status tabs and sends approvals, rejections
 * and deletions. fetch passes the requests on as JSON, present turns them back into requests_, and
 * draw rebuilds the counts and cards from that list and the current tab. decide and remove share
 * acting_, which disables the card buttons while a write runs, and both reload the list once their
 * write has gone through.
 */
#include "features/hr/approve_leave_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/hr/hr_kit.h"
#include "features/hr/leave_rules.h"
#include "features/hr/student_leave_approval_screen.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::hr {

namespace {

// The order is the tab order: draw looks the status up by tab index, and index 0 is the tab with
// the decision buttons. The words stay in lower case because rowsFor compares them with
// lower-cased statuses.
const QString tabStatus[] = {u"pending"_s, u"approved"_s, u"rejected"_s};

} // namespace

// A missing name or reason becomes JSON null, which keeps it apart from an empty text.
Json leaveRows(const std::vector<LeaveRequest> &requests) {
  Json rows = Json::array();
  for (const LeaveRequest &r : requests)
    rows.push_back(Json{{"id", ss(r.id)},
                        {"staff_id", ss(r.staffId)},
                        {"staff_name", r.staffName ? Json(ss(*r.staffName)) : Json()},
                        {"leave_type", ss(r.leaveType)},
                        {"from_date", ss(r.fromDate)},
                        {"to_date", ss(r.toDate)},
                        {"days", r.days},
                        {"status", ss(r.status)},
                        {"reason", r.reason ? Json(ss(*r.reason)) : Json()}});
  return rows;
}

std::vector<LeaveRequest> leaveRequestsOf(const Json &rows) {
  std::vector<LeaveRequest> out;
  if (rows.is_array())
    for (const Json &row : rows)
      out.push_back(LeaveRequest::fromJson(row));
  return out;
}

ApproveLeaveScreen::ApproveLeaveScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"approveLeaveScreen"_s);
  refreshButton()->show();
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(u"leaveTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDocumentMode(true);
  for (int i = 0; i < 3; ++i)
    tabs_->addTab(capFirst(tabStatus[i]) + u" (0)"_s);
  tabs_->setAccessibleName(u"Leave by status"_s);
  // Connected after the tabs are added: the first addTab changes the current index, and that
  // signal would otherwise run draw while list_ is still null.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { showTab(i); });
  // an icon in the bar, so the title keeps its room on a phone
  auto *students = kvBarButton(KvIcon::school, u"openStudentLeave"_s, u"Student leave"_s, this);
  connect(students, &QToolButton::clicked, this, [this] {
    if (AppScope *scope = AppScope::of(this); scope && scope->navigator)
      scope->navigator->push(new StudentLeaveApprovalScreen);
  });
  setHeader(new KvAppBar(
      {.title = u"Leave Approvals"_s, .actions = {students, refreshButton()}, .bottom = tabs_}, this));
  setFailureSentence(u"Could not load leave requests."_s);
  setRetry(u"Retry"_s);
  setContent(listPage(list_));
}

QCoro::Task<Json> ApproveLeaveScreen::fetch() {
  // Without a session client the result is an empty array, so the screen shows no requests instead
  // of a failure.
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return Json::array();
  ErpApi erp(freshRead() ? client->fresh() : *client);
  co_return leaveRows(co_await erp.leaveRequests());
}

void ApproveLeaveScreen::present(const Json &data) {
  requests_ = leaveRequestsOf(data);
  draw();
}

// A request whose status is none of the three, "cancelled" for example, appears under no tab and
// in no count.
std::vector<LeaveRequest> ApproveLeaveScreen::rowsFor(const QString &status) const {
  std::vector<LeaveRequest> out;
  for (const LeaveRequest &r : requests_)
    if (r.status.toLower() == status) out.push_back(r);
  return out;
}

void ApproveLeaveScreen::showTab(int index) {
  // When code calls this, the bar's signal comes back here with the same index; the test then lets
  // that inner call go straight to drawing.
  if (tabs_->currentIndex() != index) tabs_->setCurrentIndex(index);
  draw();
}

void ApproveLeaveScreen::setActing(bool on) {
  acting_ = on;
  draw();
}

void ApproveLeaveScreen::draw() {
  for (int i = 0; i < 3; ++i)
    tabs_->setTabText(i, capFirst(tabStatus[i]) + u" ("_s + QString::number(rowsFor(tabStatus[i]).size()) +
                             u')');
  clearLayout(list_);
  // QTabBar reports -1 when no tab is current, which must not reach the tabStatus lookup.
  const int tab = std::max(0, tabs_->currentIndex());
  const QString status = tabStatus[tab];
  const std::vector<LeaveRequest> rows = rowsFor(status);
  if (rows.empty()) {
    showEmpty({.text = u"Nothing "_s + status + u'.', .icon = KvIcon::document});
    return;
  }
  // After a tab without rows the empty notice is still up, so the content has to be brought back
  // before the cards can be seen.
  if (state() == State::empty) showContent();
  QPointer<ApproveLeaveScreen> self(this);
  for (const LeaveRequest &r : rows) {
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->addWidget(plainLine(r.staffName && !r.staffName->isEmpty() ? *r.staffName : u"Staff member"_s,
                             nullptr, Kv::ink, 14, 700),
                   1);
    top->addWidget(plainLine(dayCount(r.days), nullptr, Kv::secondary, 13, 600));
    auto *del = kvBarButton(KvIcon::trash, u"deleteLeave"_s, u"Delete request"_s, w);
    del->setEnabled(!acting_);
    // The lambda keeps its own copy of the request, because rows is gone by the time of a click.
    connect(del, &QToolButton::clicked, this, [self, r] {
      if (self) self->remove(r);
    });
    top->addWidget(del);
    col->addLayout(top);
    col->addWidget(
        plainLine(r.leaveType + u" · "_s + r.fromDate + u" → "_s + r.toDate, nullptr, Kv::muted, 12.5, 400));
    if (r.reason && !r.reason->isEmpty())
      col->addWidget(plainLine(*r.reason, nullptr, Kv::secondary, 13, 400));
    if (tab == 0) {
      col->addLayout(leaveDecisionButtons(!acting_, [self, r](const QString &status) {
        if (self) self->decide(r, status);
      }));
    }
    auto *card = new KvCard(w);
    card->setObjectName(u"leaveCard"_s);
    list_->addWidget(card);
  }
}

// The request comes by value because setActing redraws the list and clears the card whose button
// held it, while this coroutine still needs the id and the name after the write.
QCoro::Task<void> ApproveLeaveScreen::decide(LeaveRequest request, QString status) {
  ApiClient *client = sessionClientOf(this);
  if (acting_ || !client) co_return;
  QPointer<ApproveLeaveScreen> self(this);
  setActing(true);
  try {
    co_await ErpApi(once(this, *client)).decideLeave(request.id, status);
    // The screen may have been closed during the write; self is then null and no member may be
    // touched.
    if (!self) co_return;
    showSnack(this, (request.staffName && !request.staffName->isEmpty() ? *request.staffName : u"Leave"_s) +
                        u" — "_s + status);
    co_await reload();
  } catch (...) {
    if (self) showSnack(this, u"Could not save that decision. Try again."_s);
  }
  // Reached after success and failure alike, so the buttons come back either way.
  if (self) setActing(false);
}

QCoro::Task<void> ApproveLeaveScreen::remove(LeaveRequest request) {
  ApiClient *client = sessionClientOf(this);
  if (acting_ || !client) co_return;
  QPointer<ApproveLeaveScreen> self(this);
  // a named argument: GCC 12 destroys a braced temporary in a co_await expression twice
  ConfirmArgs ask{.title = u"Delete this request?"_s,
                  .text = u"It is removed for the person who applied too. This cannot be undone."_s,
                  .confirm = u"Delete"_s};
  const bool go = co_await confirmDialog(this, std::move(ask));
  // acting_ is set after the answer, so a declined dialog leaves the buttons as they were.
  if (!self || !go) co_return;
  setActing(true);
  try {
    co_await ErpApi(once(this, *client)).deleteLeave(request.id);
    if (!self) co_return;
    co_await reload();
  } catch (...) {
    if (self) showSnack(this, u"Could not delete that request."_s);
  }
  if (self) setActing(false);
}

} // namespace kavrel::hr
