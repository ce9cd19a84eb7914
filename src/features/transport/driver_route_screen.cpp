/*
 * Shows a card for each route of the signed-in driver and starts or ends trips on it. fetch()
 * reads the routes, present() keeps them in routes_, and draw() builds the cards from there, so a
 * redraw needs no new read. Both trip buttons lead through start() or end() to tripAction(), which
 * marks the route busy, posts, and reloads on success. Busy mark and errors are kept by route id
 * outside the cards, because the cards are rebuilt on every draw.
 */
#include "features/transport/driver_route_screen.h"

#include "core/values/month_names.h"
#include "core/values/twelve_hour.h"
#include "core/values/count_text.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/bounded_number.h"
#include "core/session/app_config.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/load_client.h"
#include "features/common/once_writes.h"
#include "features/common/platform_glue.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/transport/transport_rules.h"
#include "core/values/field_read.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::transport {

using namespace Qt::StringLiterals;

namespace {

// In seconds: 5 hours and 30 minutes are 18000 + 1800. The shift is fixed, so the times shown do
// not depend on the phone's own time zone.
constexpr int indiaOffset = 19800; // the school's clock: India time

QString atDriverRoute(const Json &map, const char *key) { return map.is_object() ? txt(map.value(key, Json())) : QString(); }

std::vector<Json> maps(const Json &v) { return objectsIn(v); }

long long wholeOf(const Json &v) { return boundedCountOr(v); }

std::optional<QDateTime> timeOf(const Json &map, const char *key) { return parseIsoDateTime(atDriverRoute(map, key)); }

// Rethrows to sort the failure by type. The service's own words are shown when it gave any; a
// blank message, or an exception of another type, gives the fallback.
QString serviceMessage(const std::exception_ptr &e, const QString &fallback) {
  try {
    std::rethrow_exception(e);
  } catch (const ApiError &a) {
    return a.message.trimmed().isEmpty() ? fallback : a.message;
  } catch (...) {
    return fallback;
  }
}

// The numbered badge of a stop, blue for the stop the bus passed last.
class StopBadge : public QWidget {
public:
  // The fixed 26 by 26 size makes the drawn ellipse a circle.
  StopBadge(int number, bool passed) : number_(number), passed_(passed) { setFixedSize(26, 26); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kvColor(passed_ ? Kv::brand : Kv::brandTint));
    // One pixel is kept free on each side, so the smoothed edge is not cut off; the circle is 24
    // across.
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    p.setPen(kvColor(passed_ ? Kv::white : Kv::muted));
    p.setFont(kvFont(11.5, 700));
    p.drawText(rect(), Qt::AlignCenter, QString::number(number_));
  }

private:
  int number_;
  bool passed_;
};

// position counts from 0 in the order shown, so the first row carries 1 on a drop trip too, where
// the stops are reversed.
QWidget *stopRow(int position, const Json &stop, const QString &passedStop) {
  auto *w = new QWidget;
  w->setObjectName(u"driverStop"_s);
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 2, 0, 2);
  row->setSpacing(10);
  const QString name = atDriverRoute(stop, "name");
  // The passed stop is known by name only. The empty check keeps a stop without a name from being
  // marked when no stop was passed.
  const bool passed = !passedStop.isEmpty() && passedStop == name;
  row->addWidget(new StopBadge(position + 1, passed), 0, Qt::AlignTop);
  auto *text = new QVBoxLayout;
  text->setSpacing(2);
  QString head = name;
  if (const QString time = atDriverRoute(stop, "time"); !time.isEmpty()) head += u" · "_s + time;
  text->addWidget(plainLine(head, nullptr, Kv::ink, 13.5, 700));
  // Only a real true counts as located. A missing field, null or the text "true" brings up the
  // warning.
  if (!(stop.value("located", Json()).is_boolean() && stop["located"].get<bool>())) {
    QLabel *off = plainLine(u"Not on the map, no alert"_s, nullptr, Kv::warnText, 12, 600);
    off->setObjectName(u"notLocated"_s);
    text->addWidget(off);
  }
  QStringList kids;
  for (const Json &s : maps(stop.value("students", Json()))) {
    const QString cls = atDriverRoute(s, "class");
    // The class goes in brackets, as in "Name (5B)", and the brackets are dropped when there is
    // none.
    kids << atDriverRoute(s, "name") + (cls.isEmpty() ? QString() : u" ("_s + cls + u")"_s);
  }
  text->addWidget(plainLine(kids.isEmpty() ? u"No students"_s : kids.join(u", "_s), nullptr, Kv::muted, 12.5, 400));
  row->addLayout(text, 1);
  return w;
}

} // namespace

// Tells whether the last position belongs to the running trip. For a trip started at 07:30, a
// report of 07:30 or later counts and one from the evening before does not. If either time is
// missing or cannot be read the answer is no, so callers may rely on "at" being readable after a
// yes.
bool reportOnTrip(const Json &last, const Json &trip) {
  if (!last.is_object() || !trip.is_object()) return false;
  const auto seen = timeOf(last, "at"), started = timeOf(trip, "started_at");
  return seen && started && *seen >= *started;
}

// Any direction other than pickup is worded as a drop.
QString tripSince(const Json &trip) {
  QString out = atDriverRoute(trip, "direction") == u"pickup"_s ? u"Pickup"_s : u"Drop"_s;
  out += u" trip running since "_s;
  // Date and time are both taken after the shift, since it can change the day: 20:00 UTC on the
  // 4th is 01:30 on the 5th.
  if (const auto started = timeOf(trip, "started_at"))
    out += dayMonth(started->toOffsetFromUtc(indiaOffset).date(), false) + u", "_s +
           twelveHourText(started->toOffsetFromUtc(indiaOffset).time(), {.twoDigitHour = false, .capitals = true});
  return out;
}

// The advice line is put in once, above list_, so clearing the cards leaves it in place.
DriverRouteScreen::DriverRouteScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"driverRouteScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"My Bus Route"_s, .actions = {refreshButton()}}, this));
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  col->addWidget(plainLine(u"Start a trip at the first stop and end it at the last. Families are told when the bus is near their stop."_s,
                           nullptr, Kv::secondary, 13, 400));
  list_ = new QVBoxLayout;
  list_->setSpacing(10);
  col->addLayout(list_);
  col->addStretch(1);
  setContent(readableScroll(page, 720));
}

QString DriverRouteScreen::failureText(const QString &message) const {
  return message.trimmed().isEmpty() ? u"Could not load your route."_s : message;
}

QCoro::Task<Json> DriverRouteScreen::fetch() {
  ApiClient &c = loadClient(this, freshRead());
  // The reply is expected to be a list of route objects; present() keeps just the objects in it.
  co_return co_await c.get(u"/api/erp/transport/driver/me"_s);
}

void DriverRouteScreen::present(const Json &data) {
  routes_ = maps(data);
  draw();
}

// Also called by tripAction with unchanged routes_, to show the busy state or an error.
void DriverRouteScreen::draw() {
  clearLayout(list_);
  if (routes_.empty()) {
    showEmpty({.text = u"You are not set as the driver of any route. The school office sets this in Transport, Drivers & Alerts."_s,
               .icon = KvIcon::layers});
    return;
  }
  showContent();
  for (const Json &r : routes_) list_->addWidget(routeCard(r));
}

// The card takes copies of what its buttons need, because a reload replaces routes_ while the
// card's handlers still exist.
QWidget *DriverRouteScreen::routeCard(const Json &route) {
  const QString id = atDriverRoute(route, "route_id");
  // Anything but an object becomes null, so a single is_null() test below decides between the
  // start buttons and the trip panel.
  const Json trip = route.value("trip", Json()).is_object() ? route["trip"] : Json();
  const Json last = route.value("last", Json()).is_object() ? route["last"] : Json();
  std::vector<Json> stops = maps(route.value("stops", Json()));
  // Stops are listed in pickup order, and a drop trip runs them backwards: A, B, C is shown as C,
  // B, A. This must come before the rows are built, as the badges number the order shown.
  if (atDriverRoute(trip, "direction") == u"drop"_s) std::reverse(stops.begin(), stops.end());
  const long long riders = wholeOf(route.value("riders", Json()));
  const bool onTrip = reportOnTrip(last, trip);
  // A report older than the trip names a stop of some earlier run, so it marks none.
  const QString passed = onTrip ? atDriverRoute(last, "last_stop") : QString();
  // Disables the buttons of this route's card alone. The empty check keeps a route without an id
  // from matching the idle state, in which busyRoute_ is empty.
  const bool busy = !busyRoute_.isEmpty() && busyRoute_ == id;
  QPointer<DriverRouteScreen> self(this);

  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto *head = new QHBoxLayout;
  auto *glyph = new QLabel;
  glyph->setPixmap(kvKeyPixmap(u"transport"_s, kvColor(Kv::brand), 20, devicePixelRatioF()));
  head->addWidget(glyph);
  head->addWidget(plainLine(atDriverRoute(route, "name"), nullptr, Kv::ink, 15, 700), 1);
  col->addLayout(head);
  QStringList facts;
  if (const QString v = atDriverRoute(route, "vehicle_no"); !v.isEmpty()) facts << v;
  facts << countText(riders, u"student"_s) << countText((long long)stops.size(), u"stop"_s);
  QLabel *factLine = plainLine(facts.join(u" · "_s), nullptr, Kv::secondary, 12.5, 500);
  factLine->setObjectName(u"driverFacts"_s);
  col->addWidget(factLine);

  // No trip is running: both directions are offered, and the reload after a start swaps them for
  // the end button.
  if (trip.is_null()) {
    auto *buttons = new QHBoxLayout;
    auto *pickup = new QPushButton(u"Start pickup"_s);
    pickup->setObjectName(u"startPickup"_s);
    pickup->setProperty("kind", u"filled"_s);
    auto *drop = new QPushButton(u"Start drop"_s);
    drop->setObjectName(u"startDrop"_s);
    drop->setProperty("kind", u"outlined"_s);
    for (QPushButton *b : {pickup, drop}) {
      b->setEnabled(!busy);
      // The route name is added for screen readers, since several cards can carry the same button
      // text.
      b->setAccessibleName(b->text() + u" on "_s + atDriverRoute(route, "name"));
      buttons->addWidget(b, 1);
    }
    connect(pickup, &QPushButton::clicked, this, [self, route] {
      if (self) self->start(route, u"pickup"_s);
    });
    connect(drop, &QPushButton::clicked, this, [self, route] {
      if (self) self->start(route, u"drop"_s);
    });
    col->addLayout(buttons);
  } else {
    auto *endTrip = new QPushButton(u"End trip"_s);
    endTrip->setObjectName(u"endTrip"_s);
    endTrip->setProperty("kind", u"filled"_s);
    endTrip->setStyleSheet(u"QPushButton { background: #E11D48; color: white; }"_s);
    endTrip->setEnabled(!busy);
    connect(endTrip, &QPushButton::clicked, this, [self, route, trip] {
      if (self) self->end(route, trip);
    });
    col->addWidget(endTrip);
    auto *panel = new QWidget;
    panel->setObjectName(u"tripPanel"_s);
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(u"#tripPanel { background: #FFFBEB; border-radius: 12px; }"_s);
    auto *p = new QVBoxLayout(panel);
    p->setContentsMargins(12, 10, 12, 10);
    p->setSpacing(6);
    p->addWidget(plainLine(tripSince(trip), nullptr, Kv::warnText, 13, 700));
    QString seen = u"No position sent on this trip yet."_s;
    if (onTrip) {
      // The time can be read without a check because onTrip is true only when "at" was parsed.
      seen = u"Last position "_s + twelveHourText(timeOf(last, "at")->toOffsetFromUtc(indiaOffset).time(),
                                                          {.twoDigitHour = false, .seconds = true, .capitals = true});
      if (!passed.isEmpty()) seen += u" · passed "_s + passed;
    }
    QLabel *seenLine = plainLine(seen, nullptr, Kv::ink, 12.5, 500);
    seenLine->setObjectName(u"lastPosition"_s);
    p->addWidget(seenLine);
    p->addWidget(plainLine(u"This app cannot share the phone's location. Open My Bus Route in the phone's browser and keep it open so the bus shows on Live Tracking and families get the bus-near alerts."_s,
                           nullptr, Kv::secondary, 12, 400));
    auto *share = new QPushButton(u"Share location from the browser"_s);
    share->setObjectName(u"shareLocation"_s);
    share->setProperty("kind", u"outlined"_s);
    share->setIcon(kvIcon(KvIcon::openInNew, Kv::brand));
    connect(share, &QPushButton::clicked, this, [self] {
      // Opens the driver page of the teacher portal outside the app.
      if (self) openExternal(self, AppConfig::portalFor(u"teacher"_s) + u"/driver"_s);
    });
    p->addWidget(share);
    col->addWidget(panel);
  }
  // The error survives redraws and stays on its own card until tripAction next starts on this
  // route.
  if (const QString err = tripErrors_.value(id); !err.isEmpty()) {
    QLabel *e = plainLine(err, nullptr, Kv::danger, 12.5, 600);
    e->setObjectName(u"tripError"_s);
    col->addWidget(e);
  }
  if (stops.empty()) col->addWidget(plainLine(u"This route has no stops yet."_s, nullptr, Kv::muted, 13, 500));
  for (std::size_t i = 0; i < stops.size(); ++i) col->addWidget(stopRow(int(i), stops[i], passed));
  // Riders with no stop are named under the stops, so that the driver still knows they are on the
  // bus. Entries without a name are skipped.
  QStringList loose;
  for (const Json &s : maps(route.value("unassigned_stop", Json())))
    if (const QString n = atDriverRoute(s, "name"); !n.isEmpty()) loose << n;
  if (!loose.isEmpty())
    col->addWidget(plainLine(u"On this bus with no stop set: "_s + loose.join(u", "_s), nullptr, Kv::warnText, 12.5, 500));
  auto *card = new KvCard(w);
  card->setObjectName(u"driverRouteCard"_s);
  card->setAccessibleName(atDriverRoute(route, "name"));
  return card;
}

// Parameters are taken by value because the coroutine goes on after its caller's arguments are
// gone. ending only picks which success message is shown.
QCoro::Task<void> DriverRouteScreen::tripAction(QString routeId, QString path, Json body, QString fallback, bool ending) {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<DriverRouteScreen> self(this);
  // The mark and the cleared error must be drawn before the post, so the buttons are off for as
  // long as it runs.
  busyRoute_ = routeId;
  tripErrors_.remove(routeId);
  draw();
  std::exception_ptr failure;
  Json reply;
  try {
    ApiClient &writer = once(this, *client);
    reply = co_await writer.post(path, body);
  } catch (...) {
    failure = std::current_exception();
  }
  // The screen may have been closed during the post; members are used only after this check.
  if (!self) co_return;
  if (failure) {
    tripErrors_.insert(routeId, serviceMessage(failure, fallback));
  } else if (ending) {
    // A reply that is not an object passes null on to wholeOf. One alert reads "1 stop alert
    // sent", three read "3 stop alerts sent".
    const long long sent = wholeOf(reply.is_object() ? reply.value("alerts_sent", Json()) : Json());
    showSnack(this, u"Trip ended · "_s + QString::number(sent) + (sent == 1 ? u" stop alert"_s : u" stop alerts"_s) + u" sent"_s);
  } else {
    showSnack(this, (body.value("direction", "") == "pickup" ? u"Pickup"_s : u"Drop"_s) + u" trip started"_s);
  }
  // The reload runs while the route is still marked busy, so the old buttons cannot be pressed
  // before the new trip state is in. After a failure there is nothing new to read.
  if (!failure) co_await reload();
  // Checked again, since the reload was another wait in which the screen may have closed.
  if (!self) co_return;
  // An action on another route may have taken the mark over meanwhile, so it is cleared only if it
  // is still this route's.
  if (busyRoute_ == routeId) busyRoute_.clear();
  draw();
}

// Path and fallback are named locals moved into the call, and tripAction then owns them for the
// whole wait.
QCoro::Task<void> DriverRouteScreen::start(Json route, QString direction) {
  const QString id = atDriverRoute(route, "route_id");
  Json body{{"route_id", id.toStdString()}, {"direction", direction.toStdString()}};
  QString path = u"/api/erp/transport/driver/trips"_s, fallback = u"Could not start the trip"_s;
  co_await tripAction(id, std::move(path), std::move(body), std::move(fallback), false);
}

QCoro::Task<void> DriverRouteScreen::end(Json route, Json trip) {
  const QString id = atDriverRoute(route, "route_id");
  // The trip id is encoded so that a slash or a space in it cannot change the path.
  const QString path = u"/api/erp/transport/driver/trips/"_s + encodeComponent(atDriverRoute(trip, "id")) + u"/end"_s;
  // Json::object() sends {}, whereas a plain Json() would be null.
  Json body = Json::object();
  QString fallback = u"Could not end the trip"_s;
  co_await tripAction(id, path, std::move(body), std::move(fallback), true);
}

} // namespace kavrel::transport
