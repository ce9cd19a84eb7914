#include "features/transport/transport_drivers_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/bounded_number.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/screen_kit.h"
#include "features/common/wrap_check.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

namespace {

QVBoxLayout *stack(QWidget *parent, int spacing = 8) {
  auto *c = new QVBoxLayout(parent);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(spacing);
  return c;
}

int wholeOf(const Json &v) {
  const double n = htNum(v);
  return std::isfinite(n) && std::abs(n) < 1e9 ? int(n) : 0;
}

} // namespace

TransportDriversScreen::TransportDriversScreen(std::chrono::milliseconds alertsPeriod, QWidget *parent)
    : HtPage(u"Driver Alerts"_s, u"Could not load the routes and drivers."_s, parent) {
  setObjectName(u"transportDriversScreen"_s);
  QPointer<TransportDriversScreen> self(this);
  QVBoxLayout *col = column();
  col->addWidget(plainLine(u"Give each route a driver login, and tell families when the bus is near their stop."_s, nullptr,
                           Kv::secondary, 13));
  auto *routes = new QWidget;
  routes_ = stack(routes, 10);
  col->addWidget(new KvCard(routes, u"Route drivers"_s));

  auto *rule = new QWidget;
  QVBoxLayout *r = stack(rule, 10);
  switch_ = new WrapCheck(u"Tell families when the bus is near"_s);
  switch_->setObjectName(u"alertsSwitch"_s);
  switch_->setChecked(true);
  r->addWidget(switch_);
  near_ = new QLineEdit(u"1000"_s);
  near_->setObjectName(u"alertsNear"_s);
  near_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  r->addWidget(new FieldLabel(u"When the bus is within (metres)"_s, near_));
  saveRule_ = new QPushButton(u"Save"_s);
  saveRule_->setObjectName(u"alertsSave"_s);
  saveRule_->setProperty("kind", u"filled"_s);
  connect(saveRule_, &QPushButton::clicked, this, [self] {
    if (self) self->saveRule();
  });
  connect(near_, &QLineEdit::returnPressed, this, [self] {
    if (self) self->saveRule();
  });
  r->addWidget(saveRule_, 0, Qt::AlignRight);
  r->addWidget(plainLine(u"Each stop is told once per trip, through the app notification and (where set up) SMS or email."_s,
                         nullptr, Kv::muted, 12.5));
  col->addWidget(new KvCard(rule, u"Bus-near alerts"_s));

  auto *sent = new QWidget;
  sentBox_ = stack(sent, 6);
  col->addWidget(new KvCard(sent, u"Alerts sent, last 7 days"_s));
  col->addStretch(1);

  timer_ = new QTimer(this);
  timer_->setInterval(int(alertsPeriod.count()));
  connect(timer_, &QTimer::timeout, this, [self] {
    if (self) self->loadAlerts();
  });
  timer_->start();
  drawSent();
}

bool TransportDriversScreen::alertsOn() const { return switch_->isChecked(); }

QCoro::Task<Json> TransportDriversScreen::load() {
  ApiClient &c = client();
  // the sent alerts are read beside the drivers, on opening and on every pull-down
  readAlerts(&c);
  const Json reply = co_await c.get(u"/api/erp/transport/drivers"_s);
  if (!reply.is_object()) throw std::runtime_error("not an object");
  co_return reply;
}

void TransportDriversScreen::present(const Json &data) {
  reply_ = data;
  const Json &rule = htAt(reply_, "alerts");
  const Json &enabled = htAt(rule, "enabled");
  switch_->setChecked(!(enabled.is_boolean() && !enabled.get<bool>()));
  const Json &near = htAt(rule, "near_metres");
  near_->setText(near.is_null() ? u"1000"_s : htTxt(near));
  draw();
}

QCoro::Task<void> TransportDriversScreen::loadAlerts() {
  ApiClient *c = sessionClientOf(this);
  if (!c) co_return;
  co_await readAlerts(c);
}

QCoro::Task<void> TransportDriversScreen::readAlerts(ApiClient *client) {
  QPointer<TransportDriversScreen> self(this);
  std::exception_ptr failure;
  Json got;
  try {
    got = co_await client->get(u"/api/erp/transport/alerts?days=7"_s);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    sentError_ = htErr(failure, u"Could not load the alerts."_s);
  } else {
    sent_ = htMaps(got);
    sentError_.reset();
  }
  drawSent();
}

void TransportDriversScreen::draw() {
  clearLayout(routes_);
  const std::vector<Json> routes = htMaps(htAt(reply_, "routes"));
  const std::vector<Json> staff = htMaps(htAt(reply_, "staff"));
  if (routes.empty()) {
    QLabel *none = plainLine(u"No routes yet. Add them in Manage Transport Route."_s, nullptr, Kv::muted, 13);
    none->setObjectName(u"driversNoRoutes"_s);
    routes_->addWidget(none);
  }
  for (const Json &r : routes) routes_->addWidget(routeBox(r, staff));
  routes_->addWidget(plainLine(u"Only staff with a login are listed. The driver signs in to the Staff Portal (or this app) and "
                               u"opens My Bus Route to start a trip; their phone then shares the bus's position."_s,
                               nullptr, Kv::muted, 12.5));
  saveRule_->setText(savingRule_ ? u"Saving…"_s : u"Save"_s);
  saveRule_->setEnabled(!savingRule_);
}

QWidget *TransportDriversScreen::routeBox(const Json &route, const std::vector<Json> &staff) {
  auto *box = new QFrame;
  box->setObjectName(u"driverRouteBox"_s);
  box->setStyleSheet(u"QFrame#driverRouteBox { border: 1px solid #E3EAF8; border-radius: 12px; }"_s);
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(12, 10, 12, 10);
  col->setSpacing(6);
  auto *head = new QHBoxLayout;
  auto *names = new QVBoxLayout;
  names->setSpacing(0);
  names->addWidget(plainLine(htTxt(htAt(route, "name")), nullptr, Kv::ink, 14, 700));
  if (const QString v = htTxt(htAt(route, "vehicle_no")); !v.isEmpty()) names->addWidget(plainLine(v, nullptr, Kv::muted, 12.5));
  head->addLayout(names, 1);
  const Json &running = htAt(route, "trip_running");
  if (running.is_boolean() && running.get<bool>()) head->addWidget(new KvChip(u"Trip running"_s, KvTone::ok), 0, Qt::AlignTop);
  col->addLayout(head);
  QStringList driver;
  for (const char *key : {"driver_name", "driver_phone"})
    if (const QString t = htTxt(htAt(route, key)); !t.isEmpty()) driver << t;
  col->addWidget(plainLine(u"Driver (as typed): "_s + (driver.isEmpty() ? u"—"_s : driver.join(u" · "_s)), nullptr, Kv::secondary, 13));
  const int stops = wholeOf(htAt(route, "stops")), located = wholeOf(htAt(route, "stops_located"));
  const bool short_ = located < stops;
  QLabel *map = plainLine(u"Stops on the map: "_s + QString::number(located) + u" of "_s + QString::number(stops) +
                              (short_ ? u" (place them in Bus & Student Tracking)"_s : QString()),
                          nullptr, stops > 0 && short_ ? opaque(0xB45309) : Kv::muted, 12.5);
  map->setObjectName(u"driverStopsLine"_s);
  col->addWidget(map);

  std::vector<Choice> choices{{QString(), u"No login"_s}};
  for (const Json &s : staff) {
    QString label = htTxt(htAt(s, "name"));
    if (const QString d = htTxt(htAt(s, "designation")); !d.isEmpty()) label += u" ("_s + d + u")"_s;
    choices.push_back({htTxt(htAt(s, "staff_id")), label});
  }
  const QString current = htTxt(htAt(route, "driver_staff_id"));
  const QString routeId = htTxt(htAt(route, "route_id"));
  QPointer<TransportDriversScreen> self(this);
  auto *pick = new KvPicker({.label = u"Driver login"_s,
                             .value = current,
                             .choices = choices,
                             .onChanged =
                                 [self, routeId, current](QString id) {
                                   if (!self || id == current) return;
                                   self->assign(routeId, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
                                 },
                             .hint = u"Select…"_s,
                             .enabled = !assigning_,
                             .labelAbove = true});
  pick->setObjectName(u"driverLogin"_s);
  col->addWidget(pick);
  return box;
}

void TransportDriversScreen::drawSent() {
  clearLayout(sentBox_);
  if (sentError_) {
    QLabel *e = plainLine(*sentError_, nullptr, Kv::danger, 13, 600);
    e->setObjectName(u"alertsSentError"_s);
    sentBox_->addWidget(e);
    return;
  }
  if (sent_.empty()) {
    QLabel *none = plainLine(u"None yet."_s, nullptr, Kv::muted, 13);
    none->setObjectName(u"alertsNone"_s);
    sentBox_->addWidget(none);
    return;
  }
  for (const Json &a : sent_) {
    const int recipients = wholeOf(htAt(a, "recipients"));
    const QString distance = htAt(a, "distance_m").is_null() ? u"—"_s : htTxt(htAt(a, "distance_m"));
    const QString sub = htTxt(htAt(a, "route")) + u" · "_s + htTxt(htAt(a, "direction")) + u'\n' + distance + u" m away · "_s +
                        QString::number(recipients) + u" famil"_s + (recipients == 1 ? u"y"_s : u"ies"_s) + u" · "_s +
                        htWhen(htAt(a, "sent_at").is_string() ? std::optional<QString>(htTxt(htAt(a, "sent_at"))) : std::nullopt);
    auto *row = new PlatformRow({.icon = KvIcon::bell, .title = htTxt(htAt(a, "stop")), .subtitle = sub});
    row->setObjectName(u"alertSentRow"_s);
    sentBox_->addWidget(row);
  }
}

QCoro::Task<void> TransportDriversScreen::assign(QString routeId, std::optional<QString> staffId) {
  ApiClient *c = sessionClientOf(this);
  if (!c || assigning_) co_return;
  QPointer<TransportDriversScreen> self(this);
  assigning_ = true;
  draw();
  std::exception_ptr failure;
  Json reply;
  try {
    const Json body{{"staff_id", staffId ? Json(staffId->toStdString()) : Json(nullptr)}};
    const QString path = u"/api/erp/transport/routes/"_s + encodeComponent(routeId) + u"/driver"_s;
    reply = co_await once(this, *c).put(path, body);
    if (!reply.is_object()) throw std::runtime_error("not an object");
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) {
    htSay(this, htAt(reply, "driver_staff_id").is_null() ? u"Driver login removed"_s : u"Driver login set"_s);
    co_await reload();
    if (!self) co_return;
  } else {
    htSay(this, htErr(failure, u"Could not set the driver"_s));
  }
  assigning_ = false;
  draw();
}

QCoro::Task<void> TransportDriversScreen::saveRule() {
  if (savingRule_) co_return;
  const QString typed = near_->text().trimmed();
  const BoundedNumber metres = readBounded(typed, u"Distance"_s, markRule(10000, 100));
  std::optional<double> value = metres.value;
  // the reader keeps two decimals; a finer distance is still a distance
  static const QRegularExpression decimal(u"^\\d+\\.\\d+$"_s);
  if (!value && metres.fault == NumberFault::decimals && decimal.match(typed).hasMatch())
    if (const double v = typed.toDouble(); v >= 100 && v <= 10000) value = v;
  if (!value) {
    htSay(this, u"Give a distance between 100 and 10,000 metres"_s);
    co_return;
  }
  const bool digits = QRegularExpression(u"^\\d+$"_s).match(typed).hasMatch();
  ApiClient *c = sessionClientOf(this);
  if (!c) co_return;
  QPointer<TransportDriversScreen> self(this);
  savingRule_ = true;
  draw();
  const Json near = digits ? Json(qint64(*value)) : Json(*value);
  const Json body{{"value", {{"enabled", switch_->isChecked()}, {"near_metres", near}}}};
  std::exception_ptr failure;
  try {
    const QString path = u"/api/erp/settings/transport_alerts"_s;
    co_await once(this, *c).put(path, body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) {
    htSay(this, u"Alert settings saved"_s);
    co_await reload();
    if (!self) co_return;
  } else {
    htSay(this, htErr(failure, u"Could not save"_s));
  }
  savingRule_ = false;
  draw();
}

} // namespace kavrel::hostel
