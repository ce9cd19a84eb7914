/*
 * Shows the HR area as three tabs, of which one panel exists at a time, and supplies the leave
 * tab's queue of pending requests. Tab changes, by click or by code, arrive at showTab(), which
 * discards the old panel and builds the new one. The queue loads through fetch() and present(),
 * and draw() rebuilds its cards from rows_ and acting_. A decision locks the buttons, is sent, and
 * then reloads the queue before unlocking.
 */
#include "features/hr/hr_console_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/hr/approve_leave_screen.h"
#include "features/hr/hr_kit.h"
#include "features/hr/hr_overview.h"
#include "features/hr/salary_screens.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::hr {

HrConsoleScreen::HrConsoleScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"hrConsoleScreen"_s);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(u"hrTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDocumentMode(true);
  tabs_->setAccessibleName(u"HR views"_s);
  for (const QString &label : {u"Overview"_s, u"Leave"_s, u"Payroll"_s})
    tabs_->addTab(label);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(new KvAppBar({.title = u"HR"_s, .bottom = tabs_}, this));
  body_ = new QVBoxLayout;
  col->addLayout(body_, 1);
  // Connected after the tabs are added, because adding the first one already emits currentChanged,
  // and showTab() needs body_. That signal is therefore missed, and the first panel is built by
  // the call below.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { showTab(i); });
  showTab(0);
}

void HrConsoleScreen::showTab(int index) {
  // Moving the bar first keeps tab and panel in step: showTab(2) from tab 0 only sets the index,
  // and the nested call builds the panel. Calling it with the current index rebuilds that panel.
  if (tabs_->currentIndex() != index) {
    tabs_->setCurrentIndex(index); // comes back here through currentChanged
    return;
  }
  // a tab keeps nothing while another is shown: it starts afresh
  if (current_) current_->deleteLater();
  if (index == 1) {
    current_ = new LeaveQueue;
  } else if (index == 2) {
    auto *panel = new SalaryScreen(SalaryMode::process);
    // the console's bar stands in for the payroll screen's own
    if (auto *bar = panel->findChild<KvAppBar *>()) bar->hide();
    current_ = panel;
  } else {
    current_ = new HrOverview;
  }
  body_->addWidget(current_);
  current_->show();
}

LeaveQueue::LeaveQueue(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"leaveQueue"_s);
  // a failed first read is not an empty queue
  setFailureSentence(u"Could not load the leave requests."_s);
  setRetry(u"Retry"_s);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->addWidget(plainLine(u"Requests waiting on a decision."_s, nullptr, Kv::muted, 13, 400));
  list_ = new QVBoxLayout;
  list_->setSpacing(0);
  col->addLayout(list_);
  col->addStretch(1);
  setContent(readableScroll(page, 880));
}

QCoro::Task<Json> LeaveQueue::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return Json::array();
  // The fresh client is used only when the base class asks for a fresh read.
  ErpApi erp(freshRead() ? client->fresh() : *client);
  const std::optional<QString> status = u"pending"_s;
  co_return leaveRows(co_await erp.leaveRequests(status));
}

void LeaveQueue::present(const Json &data) {
  rows_ = leaveRequestsOf(data);
  draw();
}

void LeaveQueue::setActing(bool on) {
  acting_ = on;
  // The buttons take their enabled state when they are made, so the cards are rebuilt to lock or
  // unlock them.
  draw();
}

void LeaveQueue::draw() {
  clearLayout(list_);
  if (rows_.empty()) {
    showEmpty({.text = u"Nothing is waiting on you."_s, .icon = KvIcon::checkCircle});
    return;
  }
  // An earlier draw may have left the empty notice up, so content is brought back for the new
  // rows; any other state is left alone.
  if (state() == State::empty) showContent();
  QPointer<LeaveQueue> self(this);
  for (const LeaveRequest &r : rows_) {
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(plainLine(r.staffName && !r.staffName->isEmpty() ? *r.staffName : u"Employee"_s, nullptr,
                             Kv::ink, 14, 700));
    col->addWidget(
        plainLine(r.leaveType + u" · "_s + r.fromDate + u" → "_s + r.toDate, nullptr, Kv::muted, 12.5, 400));
    if (r.reason && !r.reason->isEmpty()) col->addWidget(plainLine(*r.reason, nullptr, Kv::muted, 13, 400));
    // The request is captured by value because a reload replaces rows_ while a card's buttons may
    // still refer to it.
    col->addLayout(leaveDecisionButtons(!acting_, [self, r](const QString &status) {
      if (self) self->decide(r, status);
    }));
    auto *card = new KvCard(w);
    card->setObjectName(u"leaveCard"_s);
    list_->addWidget(card);
  }
}

// Both arguments are taken by value: setActing() clears the cards, along with the button callback
// that holds the request, while this coroutine still needs its own copies.
QCoro::Task<void> LeaveQueue::decide(LeaveRequest request, QString status) {
  ApiClient *client = sessionClientOf(this);
  if (acting_ || !client) co_return;
  QPointer<LeaveQueue> self(this);
  // Locks every card, not just the one decided, so a single decision is in flight at a time.
  setActing(true);
  try {
    ErpApi erp(once(this, *client));
    co_await erp.decideLeave(request.id, status);
    if (!self) co_return;
    showSnack(this, u"Leave "_s + status);
    // a failed reload shows its own failure with a retry
    co_await reload();
  } catch (const ApiError &e) {
    if (self) showSnack(this, u"Could not save that: "_s + e.message);
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Could not save that: "_s + QString::fromUtf8(e.what()));
  }
  // The reload has been waited for, so the buttons unlock only after it ends; a failed decision
  // unlocks them too.
  if (self) setActing(false);
}

} // namespace kavrel::hr
