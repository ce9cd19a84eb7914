/*
 * Shows the activity trail as rows under a line of filter chips. A click on a chip goes through
 * choose(), which stores the action in filter_ and asks for a reload; fetch() requests the events
 * for that filter, present() keeps them in rows_, and redraw() rebuilds chips and rows from rows_,
 * filter_ and loaded_. The kinds table gives the icons, labels and chips their shared list of
 * known actions.
 */
#include "features/home/audit_log_screen.h"

#include "core/values/month_names.h"
#include "core/api/ops_api.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/home/home_bits.h"
#include "features/common/screen_kit.h"

#include <QHash>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::home {

namespace {

struct Kind {
  const char *action;
  const char16_t *label;
  KvIcon icon;
};

// The order here is the order of the chips after "All". Actions are matched whole and
// case-sensitively, so a new entry gains its icon, label and chip together.
const Kind kinds[] = {
    {"grade.record", u"Grade recorded", KvIcon::school},
    {"fee.pay", u"Fee paid", KvIcon::wallet},
    {"library.issue", u"Book issued", KvIcon::document},
    {"library.return", u"Book returned", KvIcon::document},
};


KvIcon iconOf(const QString &action) {
  for (const Kind &k : kinds)
    if (action == QLatin1String(k.action)) return k.icon;
  return KvIcon::refresh; // any other kind: the timeline mark
}

} // namespace

QString auditLabel(const QString &action) {
  for (const Kind &k : kinds)
    if (action == QLatin1String(k.action)) return QString::fromUtf16(k.label);
  return action;
}

// Tallies the rows once by action, then walks the table. Two "fee.pay" rows and one of an unlisted
// kind give "Fee paid · 2" and three bare labels; the unlisted row gets no chip.
std::vector<AuditChip> auditChips(const std::vector<Json> &rows) {
  QHash<QString, int> counts;
  for (const Json &row : rows) ++counts[textAt(row, "action")];
  // The empty action equals the initial filter_, so "All" is the chip marked as chosen when the
  // screen opens.
  std::vector<AuditChip> out{{QString(), u"All"_s}};
  for (const Kind &k : kinds) {
    const QString action = QString::fromLatin1(k.action);
    QString label = QString::fromUtf16(k.label);
    if (const int n = counts.value(action); n >= 1) label += u" · "_s + QString::number(n);
    out.push_back({action, label});
  }
  return out;
}

// A null becomes empty text, so a missing time takes the same path to the dash as an unreadable
// one.
QString auditWhen(const Json &value) {
  const QString text = value.is_null() ? QString() : textOf(value);
  const std::optional<QDateTime> at = parseIsoDateTime(text);
  if (!at) return u"—"_s;
  return dayTimeText(at->toLocalTime());
}

AuditLogScreen::AuditLogScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"auditLogScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Activity Log"_s, .actions = {refreshButton()}}, this));
  auto *scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  page_ = new QWidget;
  auto *col = new QVBoxLayout(page_);
  col->setContentsMargins(16, 14, 16, 24);
  col->setSpacing(12);
  col->addWidget(homeText(u"Who changed what — a trail of sensitive actions across grades, fees and library."_s, 13, 400,
                          Kv::secondary, page_));
  chips_ = new QWidget(page_);
  auto *flow = new FlowLayout(chips_, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  col->addWidget(chips_);
  list_ = new QVBoxLayout;
  list_->setSpacing(0);
  col->addLayout(list_);
  col->addStretch(1);
  scroll->setWidget(centredColumn(page_, 1000));
  setContent(scroll);
  // Must come last: redraw() uses chips_ and list_. With loaded_ still false it draws the chips
  // alone, without counts.
  redraw();
}

QString AuditLogScreen::failureText(const QString &) const { return u"Could not load the audit log."_s; }

// filter_ has to change before the reload, because fetch() reads it. Picking the current chip
// again loads again.
void AuditLogScreen::choose(const QString &action) {
  filter_ = action;
  reload();
}

QCoro::Task<Json> AuditLogScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  Session *session = scope ? scope->session : nullptr;
  if (!session) throw std::runtime_error("Not signed in.");
  // The first read uses the session's client as it stands; each later one, by refresh or by a new
  // filter, goes through fresh(). The flag is set before the await, so a first request that fails
  // counts as well.
  OpsApi ops(readOnce_ ? session->client.fresh() : session->client);
  readOnce_ = true;
  const std::vector<Json> rows = co_await ops.auditEvents(filter_);
  co_return Json(rows);
}

void AuditLogScreen::present(const Json &data) {
  rows_.assign(data.begin(), data.end());
  loaded_ = true;
  redraw();
}

// Both layouts are emptied first, so repeated calls replace the widgets instead of stacking them.
void AuditLogScreen::redraw() {
  QLayout *flow = chips_->layout();
  clearLayout(flow);
  for (const AuditChip &c : auditChips(rows_)) {
    QPushButton *chip = choiceChip(c.label, c.action == filter_, chips_);
    chip->setObjectName(u"auditChip"_s);
    // The handler needs its own copy: c refers into a temporary list that is gone after the loop.
    const QString action = c.action;
    connect(chip, &QPushButton::clicked, this, [this, action] { choose(action); });
    flow->addWidget(chip);
  }
  clearLayout(list_);
  if (!loaded_) return; // the load bar shows meanwhile
  if (rows_.empty()) {
    auto *note = new Note(u"No audit events — sensitive actions (grades, fees, library) will be logged here as they happen."_s,
                          std::nullopt, page_);
    note->setObjectName(u"noAuditEvents"_s);
    list_->addWidget(note);
    return;
  }
  for (const Json &row : rows_) {
    const QString action = textAt(row, "action");
    const QString summary = textAt(row, "summary");
    QString title = auditLabel(action);
    if (!summary.isEmpty()) title += u" — "_s + summary;
    const QString who = textAt(row, "actor_email");
    // The key is checked before indexing because reading an absent key of a const object is
    // undefined. A row without an actor reads "system · 07 Mar 2025, 09:05".
    const QString subtitle = (who.isEmpty() ? u"system"_s : who) + u" · "_s +
                             auditWhen(row.is_object() && row.contains("created_at") ? row["created_at"] : Json(nullptr));
    auto *r = new PlatformRow({.icon = iconOf(action), .title = title, .subtitle = subtitle}, page_);
    r->setObjectName(u"auditRow"_s);
    list_->addWidget(r);
  }
}

} // namespace kavrel::home
