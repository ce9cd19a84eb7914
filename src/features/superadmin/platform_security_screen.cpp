/*
 * Shows the recorded administrative events as figures, a searchable list and a CSV export. The
 * first showEvent starts load(); the panel then runs fetch() and passes the reply to present(),
 * which fills events_ and redraws whatever depends on it. Typing in the search filters events_ in
 * memory without a new request. exportLog() is a separate path that reads the log again, page by
 * page, into its own list, so the file can hold more than the screen does.
 */
#include "features/superadmin/platform_security_screen.h"

#include "core/api/tenancy_api.h"
#include "core/net/api_client.h"
#include "core/tenancy/activity_log.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "core/values/json.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/loading_panel.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/superadmin/platform_kit.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {

const QString kFailed = u"Couldn't load the activity log — the figures below are empty because the request failed, "
                        "not because nothing has happened."_s;
// exportLog moves its offset by 100 a page, so the limit is 100 × 100. Its closing message spells
// the total out, so a change here or to the step must be carried into that text.
constexpr int kMaxPages = 100; // 10,000 events

QString areaIcon(const QString &area) {
  if (area == u"auth") return u"key"_s;
  if (area == u"member") return u"badge"_s;
  if (area == u"platform_setting") return u"configuration"_s;
  if (area == u"school") return u"building"_s;
  return u"shield-check"_s;
}

QWidget *eventRow(const Json &event) {
  auto *when = plainLine(platformStamp(fieldText(event, "created_at")), nullptr, Kv::muted, 11.5);
  when->setObjectName(u"eventWhen"_s);
  PlatformRowArgs args;
  args.leading = new PlatformIconBox(areaIcon(activityArea(event)), 36);
  args.title = fieldText(event, "action");
  args.subtitle = activitySubtitle(event);
  args.trailing = when;
  auto *row = new PlatformRow(std::move(args));
  row->setObjectName(u"eventRow"_s);
  return row;
}

} // namespace

PlatformSecurityScreen::PlatformSecurityScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"platformSecurity"_s);
  panel_ = new LoadingPanel([this] { return fetch(); }, [this](LoadingPanel &, const Json &data) { present(data); });
  panel_->setFailureText([](const QString &m) -> QString {
    return m.isEmpty() ? kFailed : kFailed + u"\n\n"_s + m;
  });
  panel_->setRetry(u"Retry"_s);
  panel_->setLoadingText(u"Loading the activity log"_s);

  auto *top = new QWidget;
  auto *tl = new QVBoxLayout(top);
  tl->setContentsMargins(16, 10, 16, 4);
  tl->setSpacing(8);
  tl->addWidget(plainLine(u"Every administrative action the platform has recorded."_s, nullptr, Kv::muted, 12.5));
  figures_ = new QVBoxLayout;
  figures_->setContentsMargins(0, 0, 0, 0);
  tl->addLayout(figures_);
  auto *line = new QHBoxLayout;
  // The callbacks below hold this guarded pointer, which turns null when the screen is destroyed,
  // so a late call returns before touching a member.
  QPointer<PlatformSecurityScreen> self(this);
  search_ = new PlatformSearch(u"Search action or actor"_s, [self](const QString &q) {
    if (!self) return;
    self->query_ = q;
    self->showRows();
  });
  search_->setObjectName(u"activitySearch"_s);
  line->addWidget(search_, 1);
  export_ = new QToolButton;
  export_->setObjectName(u"exportLog"_s);
  export_->setIcon(kvKeyIcon(u"download"_s, Kv::brand));
  export_->setToolTip(plainToolTip(u"Export the full audit trail as CSV"_s));
  export_->setAccessibleName(u"Export the full audit trail as CSV"_s);
  export_->setAutoRaise(true);
  export_->setIconSize({22, 22});
  connect(export_, &QToolButton::clicked, this, [self] {
    if (self) self->exportLog();
  });
  line->addWidget(export_);
  tl->addLayout(line);

  auto *page = new QWidget;
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(16, 4, 16, 24);
  column_->setSpacing(6);
  panel_->setContent(listPageContent(panel_, top, page, 880));
  auto *scaffold = new PlatformScaffold(u"Security & Audit"_s, panel_);
  placeScaffold(this, scaffold);
  showFigures();
  refreshExport();
}

bool PlatformSecurityScreen::busy() const { return reading_ || panel_->busy(); }

// Qt sends a show event again when a hidden screen comes back; started_ keeps that from reloading
// the log.
void PlatformSecurityScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  load();
}

QCoro::Task<void> PlatformSecurityScreen::load() {
  co_await reloadWithFigures(this, panel_, reading_, [this] { showFigures(); });
}

// Asks for offset 0 and nothing further, so the list, the search and the figures all work on that
// one reply.
QCoro::Task<Json> PlatformSecurityScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  TenancyApi tenancy(panel_->freshRead() ? client->fresh() : *client);
  co_return co_await tenancy.activityPage(0);
}

// Both flags must be set before the redraws: showFigures prints dashes while reading_ is true or
// loaded_ is false, and showRows returns at once without loaded_. refreshExport needs the new
// events_, since an empty list disables the button.
void PlatformSecurityScreen::present(const Json &data) {
  events_ = ApiClient::items(data);
  loaded_ = true;
  reading_ = false;
  showFigures();
  showRows();
  refreshExport();
}

void PlatformSecurityScreen::showFigures() {
  clearLayout(figures_);
  const ActivityStats stats = activityStats(events_, Clock::today());
  // A dash means not known yet; a 0 would claim that nothing has happened.
  auto shown = [this](int n) -> QString { return reading_ || !loaded_ ? u"—"_s : QString::number(n); };
  auto *strip = new PlatformStatStrip({{opaque(0x0A55EB), u"Events"_s, shown(stats.events)},
                                       {opaque(0x047857), u"Today"_s, shown(stats.today)},
                                       {opaque(0xB45309), u"Actors"_s, shown(stats.actors)},
                                       {opaque(0x7C3AED), u"Areas"_s, shown(stats.areas)}});
  strip->setObjectName(u"activityFigures"_s);
  figures_->addWidget(strip);
}

void PlatformSecurityScreen::showRows() {
  // a failed reload keeps its error page; the search waits for the next load
  if (!loaded_ || panel_->state() == LoadingScreen::State::error) return;
  clearLayout(column_);
  // Pointers into events_ save copying the JSON. They hold because nothing changes events_ before
  // this method returns.
  std::vector<const Json *> shown;
  for (const Json &e : events_)
    if (activityMatches(e, query_)) shown.push_back(&e);
  if (shown.empty()) {
    // A query of blanks trims to nothing, so an empty log is then described as empty rather than
    // as a failed search.
    const bool searching = !query_.trimmed().isEmpty();
    panel_->showEmpty({searching ? u"Nothing matches that search."_s : u"No administrative activity recorded yet."_s,
                       {}, KvIcon::privacy});
    return;
  }
  auto *heading = plainLine(u"Activity log · "_s + QString::number(shown.size()) + u" shown"_s, nullptr, Kv::ink, 14, 600);
  heading->setObjectName(u"activityHeading"_s);
  column_->addWidget(heading);
  for (const Json *e : shown) column_->addWidget(eventRow(*e));
  column_->addSpacing(8);
  column_->addWidget(new PlatformHint(
      u"Covers tenants created, updated, suspended and archived; owner passwords reset; memberships granted and "
      "revoked; platform settings changed; and every sign-in, sign-out and failed sign-in attempt."_s,
      KvIcon::document));
  column_->addStretch(1);
  // Brings the list back after an earlier search had put up the empty page.
  panel_->showContent();
}

void PlatformSecurityScreen::refreshExport() {
  export_->setEnabled(!exporting_ && !events_.empty());
  export_->setIcon(kvKeyIcon(exporting_ ? u"refresh"_s : u"download"_s, Kv::brand));
}

// No await lies between testing exporting_ and setting it, so a second call during an export
// returns here. A null client returns before the flag is set, which would otherwise leave the
// button disabled.
QCoro::Task<void> PlatformSecurityScreen::exportLog() {
  if (exporting_) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<PlatformSecurityScreen> self(this);
  exporting_ = true;
  refreshExport();
  try {
    std::vector<Json> all;
    bool more = false; // the last page read still had a next one
    for (int page = 0; page < kMaxPages; ++page) {
      TenancyApi tenancy(client->fresh());
      // The offset counts events, not pages: page 0 starts at 0, page 3 at 300.
      const Json reply = co_await tenancy.activityPage(qint64(page) * 100);
      // The screen can be closed while a reply is on its way, so self is tested after each await
      // before a member is used.
      if (!self) co_return;
      for (const Json &e : ApiClient::items(reply)) all.push_back(e);
      const Json meta = reply.value("meta", Json::object());
      // A missing meta, or one that is not an object, ends the loop. After the loop, more is still
      // true only if page 99, the last one allowed, reported another.
      more = meta.is_object() && meta.value("has_next", Json(false)) == Json(true);
      if (!more) break;
    }
    // The file is made once the reading is over, so a request that fails on page 5 goes to the
    // catch and leaves no partial trail.
    ExportRows rows;
    for (const Json &e : all) rows << activityCsvRow(e);
    const QString name = u"kavrel-audit-log-"_s + isoDate(Clock::today()) + u".csv"_s;
    auto saving = exportCsv(this, name, activityCsvHeader(), rows);
    co_await std::move(saving);
    if (self)
      showSnack(this, u"Exported "_s + QString::number(all.size()) + u" event"_s + (all.size() == 1 ? QString() : u"s"_s) +
                          u"."_s + (more ? u" The log holds more: the file has the first 10,000."_s : QString()));
  } catch (const std::exception &e) {
    if (self) showSnack(this, u"Couldn't export the log: "_s + cpErrorText(e));
  }
  if (!self) co_return;
  // Reached after success and after a caught error alike, so the button comes back in both cases.
  exporting_ = false;
  refreshExport();
}

} // namespace kavrel::superadmin
