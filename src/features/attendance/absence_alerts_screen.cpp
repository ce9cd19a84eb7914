/*
 * Puts the alert rules and the absence alerts already sent behind two tabs. showTab builds a tab's
 * page the first time that tab is shown and keeps it, so going back to a tab neither rebuilds nor
 * loses it. The sent alerts go through two steps: fetch reads the log and returns an array holding
 * only absence alerts, then present stores those rows and redraws the count and the list from
 * them. deliveryState turns each row's provider status into the label and tone at the row's end.
 */
#include "features/attendance/absence_alerts_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/records/record_module.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/shell_tab_scope.h"
#include "features/records/records_body.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace kavrel::attendance {

namespace {
// The request asks for 100 log rows of whatever template, and absenceAlerts narrows the reply
// afterwards. A reply with 7 absence alerts among its rows therefore shows 7.
const QString outboundPath = u"/api/comm/outbound?limit=100"_s;

Argb toneInk(KvTone t) {
  switch (t) {
  case KvTone::ok: return Kv::okText;
  case KvTone::danger: return Kv::danger;
  default: return Kv::muted;
  }
}
} // namespace

DeliveryState deliveryState(const QString &s) {
  if (s == u"sent") return {u"Sent"_s, KvTone::ok};
  if (s == u"partial") return {u"Partly sent"_s, KvTone::neutral};
  if (s == u"not_configured") return {u"In-app only"_s, KvTone::neutral};
  if (s == u"suppressed") return {u"Suppressed"_s, KvTone::neutral};
  if (s == u"failed") return {u"Failed"_s, KvTone::danger};
  // A status outside the list is shown as received in the neutral tone, so a new server value
  // stays visible.
  return {s, KvTone::neutral};
}

std::vector<Json> absenceAlerts(const std::vector<Json> &outbound) {
  std::vector<Json> out;
  // The tests run left to right: the template is looked up only once the row is known to be an
  // object that has it, so a malformed row is dropped instead of raising an error.
  for (const Json &row : outbound)
    if (row.is_object() && row.contains("template") && row["template"].is_string() && fieldText(row, "template") == u"student_absent")
      out.push_back(row);
  return out;
}

SentAlerts::SentAlerts(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"sentAlerts"_s);
  auto *content = new QWidget;
  auto *page = new QVBoxLayout(content);
  page->setContentsMargins(16, 12, 16, 16);
  page->setSpacing(8);
  count_ = plainLabel({}, 13, 400, Kv::muted, content);
  count_->setObjectName(u"alertCount"_s);
  page->addWidget(count_);
  list_ = new QWidget(content);
  list_->setObjectName(u"alertList"_s);
  listColumn_ = new QVBoxLayout(list_);
  listColumn_->setContentsMargins(0, 0, 0, 0);
  listColumn_->setSpacing(6);
  page->addWidget(list_);
  page->addStretch(1);
  setContent(readableScroll(content, 960));
}

QCoro::Task<Json> SentAlerts::fetch() {
  Session *session = &signedIn(this);
  try {
    ApiClient &client = freshRead() ? session->client.fresh() : session->client;
    const Json reply = co_await client.get(outboundPath);
    Json rows = Json::array();
    for (const Json &r : absenceAlerts(ApiClient::items(reply))) rows.push_back(r);
    co_return rows;
  } catch (const ApiError &) {
    // An ApiError passes through unchanged and keeps its own message. Anything else is replaced by
    // one readable sentence, which matters because failureText shows the message as it stands.
    throw;
  } catch (...) {
    throw std::runtime_error("Could not load the communication log.");
  }
}

void SentAlerts::present(const Json &data) {
  rows_.clear();
  if (data.is_array())
    for (const Json &r : data) rows_.push_back(r);
  count_->setText(QString::number(rows_.size()) + u" in the communication log"_s);
  // takeAt hands the layout item to the caller but leaves its widget alive, so both are disposed
  // of here. Without this, a second load would add its rows below the old ones.
  while (QLayoutItem *item = listColumn_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  if (rows_.empty()) {
    listColumn_->addWidget(new Note(
        u"No alerts sent yet. Mark a pupil absent with an active Absent rule and it will be logged here."_s, KvIcon::bell, list_));
    return;
  }
  for (const Json &r : rows_) {
    QStringList lines{fieldText(r, "body")};
    // A missing count reads as 0: channel "push" with no delivered count and 3 recipients gives
    // "PUSH · 0 of 3".
    const QString delivered = fieldText(r, "delivered_count"), addressed = fieldText(r, "recipient_count");
    lines << fieldText(r, "channel").toUpper() + u" · "_s + (delivered.isEmpty() ? u"0"_s : delivered) + u" of "_s +
                 (addressed.isEmpty() ? u"0"_s : addressed);
    const QString at = fieldText(r, "created_at");
    // Sixteen characters reach as far as the minutes: "2025-03-04T09:15:27Z" becomes "2025-03-04
    // 09:15", with no time zone conversion. Shorter text adds no line.
    if (at.size() >= 16) {
      QString stamp = at.left(16);
      if (const qsizetype t = stamp.indexOf(u'T'); t >= 0) stamp[t] = u' ';
      lines << stamp;
    }
    const DeliveryState state = deliveryState(fieldText(r, "provider_status"));
    QLabel *trail = plainLabel(state.label, 11.5, 700, toneInk(state.tone), nullptr);
    trail->setObjectName(u"deliveryState"_s);
    trail->setWordWrap(false);
    const QString who = fieldText(r, "audience_label");
    auto *row = new PlatformRow({.icon = std::nullopt,
                                 .title = who.isEmpty() ? u"—"_s : who,
                                 .subtitle = lines.join(u'\n'),
                                 .trailing = trail,
                                 .leading = new PlatformIconBox(u"mail"_s, 20)},
                                list_);
    row->setObjectName(u"alertRow"_s);
    listColumn_->addWidget(row);
  }
}

AttendanceNotificationsScreen::AttendanceNotificationsScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"attendanceNotificationsScreen"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(u"alertTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDocumentMode(true);
  tabs_->addTab(u"Rules"_s);
  tabs_->addTab(u"Alerts sent"_s);
  tabs_->setAccessibleName(u"Absence alert tabs"_s);
  column->addWidget(new KvAppBar({.title = u"Absence Alerts"_s, .bottom = tabs_}, this));
  stack_ = new QStackedWidget(this);
  stack_->addWidget(new QWidget(stack_));
  stack_->addWidget(new QWidget(stack_));
  // showTab adds each page to the layout of its holder, so both holders need one before the first
  // call.
  for (int i = 0; i < 2; ++i) (new QVBoxLayout(stack_->widget(i)))->setContentsMargins(0, 0, 0, 0);
  // the record list inside leaves out its own app bar
  column->addWidget(new ShellTabScope(stack_, this), 1);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { showTab(i); });
  // Adding the first tab made it current before the signal was connected, so the first page has to
  // be asked for directly.
  showTab(0);
}

void AttendanceNotificationsScreen::showTab(int index) {
  index = std::clamp(index, 0, 1);
  if (!pages_[size_t(index)]) {
    QWidget *page = nullptr;
    if (index == 0) {
      if (std::optional<RecordModuleConfig> cfg = recordModuleFor(u"/attendance/notifications"_s))
        page = new records::RecordsBody(*cfg);
      else
        page = new Note(u"No rules store."_s);
    } else {
      page = new SentAlerts;
    }
    pages_[size_t(index)] = page;
    stack_->widget(index)->layout()->addWidget(page);
  }
  // When code rather than a click chose the tab, the bar has to follow. Its signals are blocked
  // meanwhile so that showTab is not entered again.
  if (tabs_->currentIndex() != index) {
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(index);
  }
  stack_->setCurrentIndex(index);
}

} // namespace kavrel::attendance
