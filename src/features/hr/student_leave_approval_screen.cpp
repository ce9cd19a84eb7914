/*
 * Shows students' leave requests in three tabs by state and lets each be moved to another state.
 * The full list is fetched once into rows_, and draw() filters it for the counts and for the open
 * tab, so changing tabs needs no request. A decision is patched to the server and the list is then
 * loaded again rather than edited in place. While busyId_ is set, the decision buttons are
 * disabled.
 */
#include "features/hr/student_leave_approval_screen.h"

#include "core/api/paging.h"
#include "core/net/api_error.h"
#include "core/values/field_read.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/hr/hr_kit.h"
#include "features/hr/leave_rules.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::hr {

namespace {

// The order is fixed: a tab's index is its index here, and draw() tests 1 and 2 by number to
// choose the buttons. The texts are also what a row's status is compared with.
const QString states[] = {u"pending"_s, u"approved"_s, u"rejected"_s};

} // namespace

StudentLeaveApprovalScreen::StudentLeaveApprovalScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"studentLeaveApprovalScreen"_s);
  refreshButton()->show();
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(u"studentLeaveTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDocumentMode(true);
  for (const QString &s : states)
    tabs_->addTab(capFirst(s) + u" (0)"_s);
  tabs_->setAccessibleName(u"Student leave by state"_s);
  // Connected after the tabs are added, because QTabBar emits currentChanged for the first tab,
  // and that would run draw() before listPage has been called.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { showTab(i); });
  setHeader(new KvAppBar({.title = u"Student Leave"_s, .actions = {refreshButton()}, .bottom = tabs_}, this));
  setRetry(u"Retry"_s);
  setContent(listPage(list_));
}

// Without a session client the result is an empty array, since present() reads the data as an
// array.
QCoro::Task<Json> StudentLeaveApprovalScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return Json::array();
  ApiClient &read = freshRead() ? client->fresh() : *client;
  // every page: a request past the first hundred would otherwise never be decided
  const PagedList pages{limitOffsetAfter(u"/api/erp/student-leave"_s)};
  co_return Json(co_await readWholeList(read, pages));
}

void StudentLeaveApprovalScreen::present(const Json &data) {
  rows_ = data.get<std::vector<Json>>();
  draw();
}

// The match is exact, so a request with any other status appears in no tab and in no count.
std::vector<Json> StudentLeaveApprovalScreen::of(const QString &state) const {
  std::vector<Json> out;
  for (const Json &r : rows_)
    if (fieldText(r, "status") == state) out.push_back(r);
  return out;
}

// When the index differs, setCurrentIndex emits currentChanged and comes back here with the two
// equal, so the recursion ends after one step.
void StudentLeaveApprovalScreen::showTab(int index) {
  if (tabs_->currentIndex() != index) tabs_->setCurrentIndex(index);
  draw();
}

void StudentLeaveApprovalScreen::draw() {
  for (int i = 0; i < 3; ++i)
    tabs_->setTabText(i, capFirst(states[i]) + u" ("_s + QString::number(of(states[i]).size()) + u')');
  clearLayout(list_);
  const int tab = std::max(0, tabs_->currentIndex());
  const std::vector<Json> rows = of(states[tab]);
  if (rows.empty()) {
    showEmpty({.text = u"No "_s + states[tab] + u" requests."_s, .icon = KvIcon::document});
    return;
  }
  // An earlier empty tab has put the empty notice up; the content must be brought back before
  // cards are added for a tab that has rows.
  if (state() == State::empty) showContent();
  QPointer<StudentLeaveApprovalScreen> self(this);
  for (const Json &r : rows) {
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(plainLine(fieldText(r, "student_name"), nullptr, Kv::ink, 14, 700));
    const QString days = fieldText(r, "days");
    // Only a numeric 1 gives "day"; a missing value or the text "1" gives "days".
    QString line = fieldText(r, "leave_type") + u" · "_s + fieldText(r, "from_date") + u" → "_s +
                   fieldText(r, "to_date") + u" ("_s + days +
                   (r.value("days", Json()) == Json(1) ? u" day)"_s : u" days)"_s);
    // The contains test has to come first, because reading a missing key from a const Json is
    // undefined.
    if (r.contains("requested_by_name") && !r["requested_by_name"].is_null())
      line += u" · by "_s + fieldText(r, "requested_by_name");
    col->addWidget(plainLine(line, nullptr, Kv::muted, 12.5, 400));
    if (!fieldText(r, "reason").isEmpty())
      col->addWidget(plainLine(fieldText(r, "reason"), nullptr, Kv::secondary, 13, 400));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // A decision can be reversed: pending offers both buttons, approved only Reject, rejected only
    // Approve.
    if (tab != 2) {
      auto *reject = hrDangerButton(u"Reject"_s, u"rejectStudentLeave"_s);
      reject->setProperty("kind", u"text"_s);
      reject->setEnabled(busyId_.isEmpty());
      // The row is captured by value, as the vector it comes from ends with this call.
      connect(reject, &QPushButton::clicked, this, [self, r] {
        if (self) self->decide(r, u"rejected"_s);
      });
      buttons->addWidget(reject);
    }
    if (tab != 1) {
      auto *approve = new QPushButton(u"Approve"_s);
      approve->setObjectName(u"approveStudentLeave"_s);
      approve->setProperty("kind", u"filled"_s);
      approve->setEnabled(busyId_.isEmpty());
      connect(approve, &QPushButton::clicked, this, [self, r] {
        if (self) self->decide(r, u"approved"_s);
      });
      buttons->addWidget(approve);
    }
    col->addLayout(buttons);
    auto *card = new KvCard(w);
    card->setObjectName(u"studentLeaveCard"_s);
    list_->addWidget(card);
  }
}

// Both arguments are taken by value because the coroutine outlives the click that started it.
QCoro::Task<void> StudentLeaveApprovalScreen::decide(Json row, QString state) {
  ApiClient *client = sessionClientOf(this);
  if (!busyId_.isEmpty() || !client) co_return;
  QPointer<StudentLeaveApprovalScreen> self(this);
  busyId_ = fieldText(row, "id");
  draw();
  Json body = Json::object();
  body["status"] = ss(state);
  try {
    const QString path = u"/api/erp/student-leave/"_s + encodeComponent(fieldText(row, "id"));
    co_await once(this, *client).patch(path, body);
    if (!self) co_return;
    const QString name = fieldText(row, "student_name");
    showSnack(this, (name.isEmpty() ? u"Request"_s : name) + u" — "_s + state);
    // The reload is awaited with busyId_ still set, so no second decision starts from rows about
    // to be replaced.
    co_await reload();
  } catch (const ApiError &e) {
    if (self) showSnack(this, e.message);
  } catch (const std::exception &e) {
    if (self) showSnack(this, QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  // Success and caught errors both end here, which enables the buttons again.
  busyId_.clear();
  draw();
}

} // namespace kavrel::hr
