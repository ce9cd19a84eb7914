/*
 * Draws the fleet from one tracking read, as a card for each route or as a list of riders, and
 * reads it again on a timer. A shown load goes through fetch and present, a tick through
 * quietLoad; both read with readFleet and keep the result with store, and draw then rebuilds the
 * figures and the list from the members. Riders are first read when the student view is picked,
 * and from then on with every read. Handlers change a member before they call draw, so the widgets
 * in the list can be thrown away each time. The screen may be gone after a wait, so the coroutines
 * that go on to use it check a QPointer first.
 */
#include "features/transport/fleet_tracking_screen.h"

#include "core/api/erp_api.h"
#include "core/api/ops_api.h"
#include "core/forms/transport_forms.h"
#include "core/net/api_error.h"
#include "core/values/bounded_number.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/load_client.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/transport/transport_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::transport {

using namespace Qt::StringLiterals;

namespace {

// Anything that is not an array, null included, gives an empty list, so a read without the key
// counts as no entries and does not throw.
std::vector<Json> listOf(const Json &v) {
  std::vector<Json> out;
  if (v.is_array())
    for (const Json &e : v) out.push_back(e);
  return out;
}

// Starting from Json::array() keeps an empty list an array; a default Json with nothing pushed
// would stay null.
Json arrayOf(const std::vector<Json> &v) {
  Json out = Json::array();
  for (const Json &e : v) out.push_back(e);
  return out;
}

// value() throws on anything but an object, so the check lets callers pass a null `last` and get
// an empty string.
QString atFleetTracking(const Json &map, const char *key) { return map.is_object() ? txt(map.value(key, Json())) : QString(); }

// Reads the tracking list, and the riders with it when they are wanted; both go out together.
QCoro::Task<Json> readFleet(ApiClient &c, bool withRiders) {
  OpsApi ops(c);
  ErpApi erp(c);
  auto tracking = ops.fleetTracking();
  std::optional<QCoro::Task<ErpApi::List>> riders;
  // A QCoro task starts when it is called, not when it is awaited, so this request is already out
  // before the first co_await below. The two reads overlap, and `ops` and `erp` live in the
  // coroutine frame until both are done.
  if (withRiders) riders.emplace(erp.allPages(u"/api/erp/transport/assignments"_s));
  Json out = Json::object();
  out["tracking"] = arrayOf(co_await std::move(tracking));
  // The key is written only when riders were asked for, and store takes its absence to mean that
  // the held list stays. If either read throws, no partial result comes back.
  if (riders) out["riders"] = arrayOf(co_await std::move(*riders));
  co_return out;
}

QPushButton *button(const QString &label, const QString &name, const QString &icon = {}) {
  auto *b = new QPushButton(label);
  b->setObjectName(name);
  b->setProperty("kind", u"text"_s);
  if (!icon.isEmpty()) b->setIcon(QIcon(kvKeyPixmap(icon, kvColor(Kv::brand), 18)));
  return b;
}

} // namespace

FleetTrackingScreen::FleetTrackingScreen(std::chrono::milliseconds period, QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"fleetTrackingScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Tracking"_s, .actions = {refreshButton()}}, this));
  setFailureSentence(u"Couldn't load tracking."_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);

  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  figures_ = new QVBoxLayout;
  col->addLayout(figures_);
  auto *live = new QHBoxLayout;
  auto *glyph = new QLabel;
  glyph->setPixmap(kvKeyPixmap(u"tracking"_s, kvColor(Kv::okText), 16, devicePixelRatioF()));
  live->addWidget(glyph);
  // The cast drops part seconds: 30000 ms reads "30s" and 1500 ms reads "1s".
  live->addWidget(plainLine(u"Live · refreshes every "_s + QString::number(std::chrono::duration_cast<std::chrono::seconds>(period).count()) + u"s"_s,
                            nullptr, Kv::okText, 12.5, 600),
                  1);
  col->addLayout(live);
  // The segment and search callbacks are plain functions with no receiver for Qt to watch, so they
  // hold a QPointer and do nothing once the screen is gone.
  QPointer<FleetTrackingScreen> self(this);
  segments_ = new PlatformSegments({u"Bus Tracker"_s, u"Student Tracker"_s}, 0, [self](int i) {
    if (self) self->selectView(i);
  });
  segments_->setObjectName(u"trackerView"_s);
  segments_->setAccessibleName(u"Bus Tracker or Student Tracker"_s);
  col->addWidget(segments_);
  searchBox_ = new PlatformSearch(u"Search child, stop or route…"_s, [self](const QString &t) {
    if (self) self->setSearch(t);
  });
  searchBox_->setObjectName(u"riderSearch"_s);
  searchBox_->setAccessibleName(u"Search child, stop or route"_s);
  // Hidden until draw finds the student view picked and the riders read; before that there is
  // nothing to search.
  searchBox_->hide();
  col->addWidget(searchBox_);
  count_ = plainLine(QString(), nullptr, Kv::muted, 12.5, 600);
  count_->setObjectName(u"riderCount"_s);
  count_->hide();
  col->addWidget(count_);
  list_ = new QVBoxLayout;
  list_->setSpacing(10);
  col->addLayout(list_);
  col->addStretch(1);
  setContent(readableScroll(page, 880));

  // The first tick comes one full period after construction, whatever the first load is doing by
  // then.
  timer_.setInterval(period);
  connect(&timer_, &QTimer::timeout, this, [self] {
    if (self) self->quietLoad();
  });
  timer_.start();
}

QCoro::Task<Json> FleetTrackingScreen::fetch() {
  ApiClient &c = loadClient(this, freshRead());
  // Once riders have been read they are read again even from the bus view, so going back to the
  // student view shows a list as recent as the buses.
  co_return co_await readFleet(c, view_ == 1 || riders_.has_value());
}

// riders_ has three states that draw tells apart: no value means never read, an empty vector means
// read with nobody in it, and otherwise it holds the riders.
void FleetTrackingScreen::store(const Json &data) {
  entries_ = listOf(data.value("tracking", Json()));
  if (data.contains("riders")) riders_ = listOf(data["riders"]);
}

void FleetTrackingScreen::present(const Json &data) {
  store(data);
  draw();
}

QCoro::Task<void> FleetTrackingScreen::quietLoad() {
  ApiClient *c = sessionClientOf(this);
  if (!c) co_return;
  QPointer<FleetTrackingScreen> self(this);
  try {
    Json data = co_await readFleet(*c, view_ == 1 || riders_.has_value());
    // a quiet read that lands while a shown load runs leaves the screen to that load
    if (!self || self->busy()) co_return;
    self->store(data);
    // In a state other than filled or empty the tick does not draw by itself but hands over to a
    // full reload, which reads once more. Nothing touches `self` after that wait.
    if (self->state() != State::filled && self->state() != State::empty) {
      co_await self->reload();
      co_return;
    }
    self->draw();
  } catch (...) {
    // a failed tick changes nothing; the next one tries again
  }
}

QCoro::Task<void> FleetTrackingScreen::readRiders() {
  if (riders_) co_return;
  ApiClient *c = sessionClientOf(this);
  if (!c) co_return;
  QPointer<FleetTrackingScreen> self(this);
  std::vector<Json> read;
  try {
    read = co_await ErpApi(*c).allPages(u"/api/erp/transport/assignments"_s);
  } catch (...) {
    read.clear(); // counts as read, so the next load asks again
  }
  if (!self) co_return;
  // A load or a tick may have stored riders while this read was out. Those are kept, and this
  // result, which is empty after a failure, is dropped.
  if (!self->riders_) self->riders_ = std::move(read);
  self->draw();
}

// view_ changes before the control is told, so if the control reports the change back, the first
// test ends the round trip.
void FleetTrackingScreen::selectView(int view) {
  if (view_ == view) return;
  view_ = view;
  segments_->setSelected(view);
  draw();
  // Comes after draw, which has already put up the "Loading riders…" line. The task is not
  // awaited: it runs on by itself and draws again when the list is in.
  if (view == 1) readRiders();
}

void FleetTrackingScreen::setSearch(const QString &text) {
  search_ = text;
  // Text typed in the box arrives here already equal, so it is not set again; setting it would
  // move the cursor and could call back into this method.
  if (searchBox_->text() != text) searchBox_->setText(text);
  draw();
}

// At most one route is open. With "R1" open, toggling "R1" closes it, while toggling "R2" opens
// that one in its place.
void FleetTrackingScreen::toggleRoute(const QString &routeId) {
  openRoute_ = openRoute_ == routeId ? QString() : routeId;
  draw();
}

void FleetTrackingScreen::draw() {
  clearLayout(figures_);
  const FleetSummary f = fleetSummary(entries_);
  struct Figure {
    const char *name;
    QString label;
    int value;
    Argb accent;
  };
  const Figure shown[] = {{"kpiBuses", u"Buses"_s, f.buses, Kv::brand},
                          {"kpiMoving", u"On the move"_s, f.moving, Kv::okText},
                          {"kpiStopped", u"Stopped"_s, f.idle, Kv::warnText},
                          {"kpiSilent", u"Not reporting"_s, f.notReporting, Kv::danger}};
  QList<QWidget *> tiles;
  for (const Figure &s : shown) {
    auto *tile = new KpiTile(s.label, QString::number(s.value), std::nullopt, s.accent);
    tile->setObjectName(QLatin1String(s.name));
    tiles << tile;
  }
  figures_->addWidget(new KpiRow(tiles));

  clearLayout(list_);
  // With no entries the hint about adding routes wins over the student view, so drawStudents can
  // count on at least one entry.
  const bool students = view_ == 1 && !entries_.empty();
  searchBox_->setVisible(students && riders_.has_value());
  // Hidden on every redraw; only drawStudents shows it again, once it has riders to count.
  count_->setVisible(false);
  if (entries_.empty()) {
    list_->addWidget(new PlatformHint(u"No bus routes exist yet. Add them under Transport → Routes and they will appear here."_s,
                                      KvIcon::layers));
    showContent();
    return;
  }
  showContent();
  if (students) {
    drawStudents();
    return;
  }
  for (const Json &entry : entries_) list_->addWidget(busCard(entry));
}

void FleetTrackingScreen::drawStudents() {
  if (!riders_) {
    auto *wait = plainLine(u"Loading riders…"_s, nullptr, Kv::muted, 13, 500);
    wait->setObjectName(u"ridersLoading"_s);
    list_->addWidget(wait);
    return;
  }
  const std::vector<TrackedRider> shown = trackedRiders(*riders_, entries_, search_);
  // Counts the rows drawn below, after the search has been applied, not everyone in riders_.
  count_->setText(QString::number(shown.size()) + u" riding"_s);
  count_->setVisible(true);
  if (shown.empty()) {
    QLabel *none = plainLine(search_.isEmpty() ? u"No child is assigned to a bus yet — assign them under Transport."_s
                                               : u"No child matches that search."_s,
                             nullptr, Kv::muted, 13, 500);
    none->setObjectName(u"noRiders"_s);
    list_->addWidget(none);
    return;
  }
  for (const TrackedRider &r : shown) {
    QStringList bits;
    if (r.adm) bits << *r.adm;
    const QString route = r.route ? atFleetTracking(*r.route, "route_name") : QString();
    // The route and the stop always take their place, with a dash for a missing one. A rider with
    // adm "A12" on route "North" and no stop reads "A12 · North · —"; without adm the line starts
    // at the route.
    bits << (route.isEmpty() ? u"—"_s : route) << r.stop.value_or(u"—"_s);
    QWidget *chip = r.route ? busStatusChip(r.route->value("status", Json()), r.route->value("minutes_since_ping", Json()))
                            : nullptr;
    auto *row = new PlatformRow({.icon = KvIcon::person, .title = r.name, .subtitle = bits.join(u" · "_s), .trailing = chip});
    row->setObjectName(u"riderRow"_s);
    list_->addWidget(row);
  }
}

QWidget *FleetTrackingScreen::busCard(const Json &entry) {
  const QString id = atFleetTracking(entry, "route_id");
  const QString name = atFleetTracking(entry, "route_name");
  QPointer<FleetTrackingScreen> self(this);
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);

  auto *headBox = new QWidget;
  auto *head = new FlowLayout(headBox, 8);
  head->addWidget(plainLine(name, nullptr, Kv::ink, 14.5, 700));
  if (const QString vehicle = atFleetTracking(entry, "vehicle_no"); !vehicle.isEmpty()) {
    auto *plate = new QLabel(vehicle);
    plate->setObjectName(u"vehicleNo"_s);
    plate->setTextFormat(Qt::PlainText);
    QFont mono(u"monospace"_s);
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(10.5);
    plate->setFont(mono);
    plate->setStyleSheet(u"QLabel { border: 1px solid #E3EAF8; border-radius: 4px; padding: 1px 5px; color: #4B5A75; }"_s);
    head->addWidget(plate);
  }
  head->addWidget(busStatusChip(entry.value("status", Json()), entry.value("minutes_since_ping", Json())));
  col->addWidget(headBox);

  QStringList facts;
  const int n = boundedCountOr(entry.value("students", Json()));
  // Only 1 takes the singular, so an empty bus reads "0 children".
  facts << QString::number(n) + (n == 1 ? u" child"_s : u" children"_s);
  const QString driver = atFleetTracking(entry, "driver_name"), phone = atFleetTracking(entry, "driver_phone");
  // The phone number is written only beside a driver's name, while the call button further down
  // needs just the number.
  if (!driver.isEmpty()) facts << u"Driver: "_s + driver + (phone.isEmpty() ? QString() : u" · "_s + phone);
  const Json last = entry.value("last", Json());
  if (last.is_object()) {
    const Json lat = last.value("lat", Json()), lng = last.value("lng", Json());
    // a position without both numbers is left out rather than shown as 0, 0
    if (lat.is_number() && lng.is_number())
      facts << QString::number(lat.get<double>(), 'f', 5) + u", "_s + QString::number(lng.get<double>(), 'f', 5);
    // Six significant digits without trailing zeros: 42.50 reads "42.5" and 40.0 reads "40". A
    // report without a numeric speed leaves this part out.
    if (const Json speed = last.value("speed_kmph", Json()); speed.is_number())
      facts << QString::number(speed.get<double>(), 'g', 6) + u" km/h"_s;
  }
  QLabel *factLine = plainLine(facts.join(u" · "_s), nullptr, Kv::secondary, 12.5, 500);
  factLine->setObjectName(u"busFacts"_s);
  col->addWidget(factLine);

  // An empty openRoute_ means that none is open. Without the first test an entry lacking an id
  // would match it and show as open.
  const bool open = !openRoute_.isEmpty() && openRoute_ == id;
  auto *buttonsBox = new QWidget;
  auto *buttons = new FlowLayout(buttonsBox, 6);
  QPushButton *view = button(open ? u"Hide route"_s : u"View route"_s, u"viewRoute"_s, u"place"_s);
  view->setAccessibleName((open ? u"Hide route "_s : u"View route "_s) + name);
  connect(view, &QPushButton::clicked, this, [self, id] {
    if (self) self->toggleRoute(id);
  });
  buttons->addWidget(view);
  if (!phone.isEmpty()) {
    QPushButton *call = button(u"Call driver"_s, u"callDriver"_s, u"phone"_s);
    connect(call, &QPushButton::clicked, this, [self, phone] {
      if (self) dial(self, phone);
    });
    buttons->addWidget(call);
  }
  QPushButton *record = button(u"Record a position"_s, u"recordPosition"_s, u"pin"_s);
  record->setAccessibleName(u"Record a position for "_s + name);
  // The entry is copied into the handler because the reference points into entries_, which a tick
  // can replace before the button is pressed.
  connect(record, &QPushButton::clicked, this, [self, entry] {
    if (self) self->ping(entry);
  });
  buttons->addWidget(record);
  col->addWidget(buttonsBox);

  if (open) {
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(u"color: #E5E7EB;"_s);
    col->addWidget(rule);
    std::vector<RouteStop> stops = routeStops(entry);
    if (stops.empty()) {
      col->addWidget(plainLine(u"This route has no stops."_s, nullptr, Kv::muted, 13, 500));
    } else {
      const QString status = atFleetTracking(entry, "status");
      RouteDrawingArgs args{.stops = stops};
      // Places the bus by looking up the last report's stop among this route's stops. With no
      // report `last` is null and the name looked up is empty.
      args.busAt = stopIndex(stops, atFleetTracking(last, "last_stop"));
      args.moving = status == u"moving"_s;
      col->addWidget(new RouteDrawing(std::move(args)));
    }
  }
  auto *card = new KvCard(w);
  card->setObjectName(u"busCard"_s);
  card->setAccessibleName(name);
  return card;
}

void FleetTrackingScreen::ping(const Json &entry) {
  QWidget *page = pushTransportForm(this, u"/tracking/ping"_s, forms::pingScreen(entry).initial);
  if (!page) return;
  // whatever way the page closes, the list is read again quietly
  QPointer<FleetTrackingScreen> self(this);
  // With `this` as the context Qt drops the connection if the screen goes first, so a page that
  // outlives it calls nothing.
  connect(page, &QObject::destroyed, this, [self] {
    if (self) self->quietLoad();
  });
}

} // namespace kavrel::transport
