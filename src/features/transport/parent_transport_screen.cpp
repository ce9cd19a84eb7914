#include "features/transport/parent_transport_screen.h"

#include "core/api/erp_api.h"
#include "core/api/family_ops.h"
#include "core/api/payments_api.h"
#include "core/net/api_error.h"
#include "core/values/bounded_number.h"
#include "core/values/platform_format.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/load_client.h"
#include "features/common/platform_glue.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/transport/transport_kit.h"
#include "features/transport/transport_request_sheet.h"
#include "core/values/field_read.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::transport {

using namespace Qt::StringLiterals;

namespace {

QString atParentTransport(const Json &map, const char *key) { return map.is_object() ? txt(map.value(key, Json())) : QString(); }

std::vector<Json> mapsParentTransport(const Json &v) { return objectsIn(v); }

// amounts from the server: rupees inside the bounds of money, else 0
double amountOf(const Json &v) { return boundedValue(v, amountRule()).value_or(0); }
double amountOf(const QString &text) { return amountOf(Json(text.trimmed().toStdString())); }

// Each child with a route, one after another; a failed read keeps that child's last reading.
QCoro::Task<std::map<QString, Json>> readBuses(ApiClient &c, std::vector<Json> children, std::map<QString, Json> before) {
  std::map<QString, Json> out;
  ErpApi erp(c);
  for (const Json &child : children) {
    const QString id = atParentTransport(child, "student_id");
    if (id.isEmpty() || !child.value("route", Json()).is_object()) continue;
    try {
      const std::optional<Json> reading = co_await erp.childBus(id);
      out[id] = reading.value_or(Json());
    } catch (...) {
      auto it = before.find(id);
      out[id] = it == before.end() ? Json() : it->second;
    }
  }
  co_return out;
}

// A chip-coloured line that wraps rather than widening a narrow page.
QLabel *toneLine(const QString &text, KvTone tone) {
  const KvToneColors c = Kv::tone(tone);
  QLabel *l = plainLine(text, nullptr, c.text, 12, 600);
  l->setObjectName(u"alertsLine"_s);
  l->setStyleSheet(u"QLabel { background: %1; border-radius: 10px; padding: 3px 10px; }"_s.arg(kvCss(c.background)));
  return l;
}

QWidget *infoRow(const QString &icon, const QString &label, const QString &value, bool highlight,
                 std::function<void()> onTap = {}) {
  auto *w = new QWidget;
  w->setObjectName(u"transportFact"_s);
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 2, 0, 2);
  row->setSpacing(8);
  auto *glyph = new QLabel;
  glyph->setPixmap(kvKeyPixmap(icon, kvColor(highlight ? Kv::brand : Kv::muted), 16));
  row->addWidget(glyph);
  row->addWidget(plainLine(label, nullptr, Kv::muted, 12.5, 500));
  row->addStretch(1);
  if (onTap) {
    auto *b = new QPushButton(value);
    b->setProperty("kind", u"text"_s);
    b->setAccessibleName(label + u' ' + value);
    QObject::connect(b, &QPushButton::clicked, b, onTap);
    row->addWidget(b);
  } else {
    QLabel *v = plainLine(value, nullptr, highlight ? Kv::brand : Kv::ink, 13, 700);
    v->setAlignment(Qt::AlignRight);
    row->addWidget(v, 2);
  }
  return w;
}

} // namespace

ParentTransportScreen::ParentTransportScreen(std::chrono::milliseconds period, QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"parentTransportScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Transport"_s, .actions = {refreshButton()}}, this));
  setFailureSentence(u"Could not load transport details."_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(12);
  col->addWidget(plainLine(u"Your child's school bus: where it is now, the route and times, and the plan."_s, nullptr,
                           Kv::secondary, 13, 400));
  list_ = new QVBoxLayout;
  list_->setSpacing(12);
  col->addLayout(list_);
  col->addStretch(1);
  setContent(readableScroll(page, 760));
  timer_.setInterval(period);
  QPointer<ParentTransportScreen> self(this);
  connect(&timer_, &QTimer::timeout, this, [self] {
    if (self) self->loadBuses();
  });
  timer_.start();
}

QCoro::Task<Json> ParentTransportScreen::fetch() {
  ApiClient &c = loadClient(this, freshRead());
  auto out = fetched_;
  const std::map<QString, Json> before = data_.buses;
  FamilyApi family(c);
  PaymentsApi payments(c);
  auto children = family.myTransportList();
  auto requests = family.myTransportRequests();
  auto invoices = payments.myInvoices();
  FamilyTransport d;
  d.children = co_await std::move(children);
  // the requests and the invoices are soft: without them the page shows none and the fare
  try { d.requests = co_await std::move(requests); } catch (...) { d.requests.clear(); }
  try { d.invoices = co_await std::move(invoices); } catch (...) { d.invoices.clear(); }
  d.buses = co_await readBuses(c, d.children, before);
  *out = std::move(d);
  co_return Json{{"read", true}};
}

void ParentTransportScreen::present(const Json &) {
  data_ = *fetched_;
  draw();
}

QCoro::Task<void> ParentTransportScreen::loadBuses() {
  ApiClient *c = sessionClientOf(this);
  if (!c || busy() || state() != State::filled) co_return;
  QPointer<ParentTransportScreen> self(this);
  std::map<QString, Json> read = co_await readBuses(*c, data_.children, data_.buses);
  // a full load that ran meanwhile brought readings of its own
  if (!self || self->busy()) co_return;
  self->data_.buses = std::move(read);
  self->draw();
}

void ParentTransportScreen::draw() {
  clearLayout(list_);
  if (data_.children.empty()) {
    showEmpty({.text = u"Transport details appear once a child is linked to your account"_s,
               .title = u"No children linked"_s,
               .icon = KvIcon::users});
    return;
  }
  showContent();
  for (const Json &child : data_.children) list_->addWidget(childCard(child));
}

QWidget *ParentTransportScreen::childCard(const Json &child) {
  const Json route = child.value("route", Json()).is_object() ? child["route"] : Json();
  const QString id = atParentTransport(child, "student_id");
  const QString name = atParentTransport(child, "student_name").isEmpty() ? u"Child"_s : atParentTransport(child, "student_name");
  const QString boarding = atParentTransport(child, "stop_name");
  const QString phone = atParentTransport(route, "driver_phone");
  QPointer<ParentTransportScreen> self(this);

  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto *headBox = new QWidget;
  auto *head = new FlowLayout(headBox, 8);
  auto *glyph = new QLabel;
  glyph->setPixmap(kvKeyPixmap(u"transport"_s, kvColor(Kv::brand), 20));
  head->addWidget(glyph);
  head->addWidget(plainLine(name, nullptr, Kv::ink, 15, 700));
  if (route.is_object()) head->addWidget(new KvChip(u"Route: "_s + atParentTransport(route, "name"), KvTone::brand));
  col->addWidget(headBox);
  auto *card = new KvCard(w);
  card->setObjectName(u"childTransportCard"_s);
  card->setAccessibleName(name);
  if (!route.is_object()) {
    col->addWidget(plainLine(u"No transport assigned. Contact the school office to opt in."_s, nullptr, Kv::muted, 13, 500));
    return card;
  }

  const std::vector<RouteStop> stops = routeStops(route);
  std::vector<std::pair<QString, QString>> pairs;
  for (const RouteStop &s : stops) pairs.emplace_back(s.name, s.time.value_or(QString()));
  auto found = data_.buses.find(id);
  const Json reading = found == data_.buses.end() ? Json() : found->second;
  const Json busRoute = reading.is_object() && reading.value("route", Json()).is_object() ? reading["route"] : Json();
  const QString status = atParentTransport(busRoute, "status");
  const bool reporting = status == u"moving"_s || status == u"idle"_s;
  const int current = reporting ? stopIndex(stops, atParentTransport(busRoute.value("last", Json()), "last_stop")) : -1;
  QString boardingTime;
  for (const auto &[n, t] : pairs)
    if (n == boarding) {
      boardingTime = t;
      break;
    }

  if (busRoute.is_object()) {
    const Headline h = busHeadline(reading.value("stops_away", Json()), status);
    QLabel *headline = plainLine(h.text, nullptr, h.color, 15, 700);
    headline->setObjectName(u"busHeadline"_s);
    col->addWidget(headline);
    QLabel *seen = plainLine(busSeenLine(busRoute, pairs), nullptr, Kv::secondary, 12.5, 500);
    seen->setObjectName(u"busSeen"_s);
    col->addWidget(seen);
  }
  if (!boardingTime.isEmpty()) {
    auto *due = new KvChip(u"Due at "_s + boarding + u": "_s + boardingTime, KvTone::brand);
    due->setObjectName(u"dueChip"_s);
    col->addWidget(due, 0, Qt::AlignLeft);
  }
  if (reading.is_object()) {
    const bool alerts = reading.value("alerts_on", Json()).is_boolean() && reading["alerts_on"].get<bool>();
    col->addWidget(toneLine(alerts ? u"You get a notification as the bus nears your stop"_s
                                   : u"The school has not turned on bus-near-stop alerts"_s,
                            alerts ? KvTone::ok : KvTone::neutral),
                   0, Qt::AlignLeft);
  }

  const auto orDash = [](const QString &t) { return t.isEmpty() ? u"—"_s : t; };
  col->addWidget(infoRow(u"transport"_s, u"Vehicle"_s, orDash(atParentTransport(route, "vehicle_no")), false));
  col->addWidget(infoRow(u"user"_s, u"Driver"_s, orDash(atParentTransport(route, "driver_name")), false));
  std::function<void()> call;
  if (!phone.isEmpty())
    call = [self, phone] {
      if (self) dial(self, phone);
    };
  col->addWidget(infoRow(u"phone"_s, u"Driver phone"_s, orDash(phone), false, call));
  const QString attendant = atParentTransport(child, "attendant_name"), attendantPhone = atParentTransport(child, "attendant_phone");
  col->addWidget(infoRow(u"user"_s, u"Attendant"_s, attendant.isEmpty() ? u"Not recorded"_s : attendant, false));
  if (!attendantPhone.isEmpty())
    col->addWidget(infoRow(u"phone"_s, u"Attendant phone"_s, attendantPhone, false, [self, attendantPhone] {
      if (self) dial(self, attendantPhone);
    }));
  col->addWidget(infoRow(u"place"_s, u"Boarding stop"_s, orDash(boarding), true));
  const QString drop = atParentTransport(child, "drop_stop_name");
  col->addWidget(infoRow(u"place"_s, u"Gets off at"_s, !drop.isEmpty() ? drop : orDash(boarding), false));
  QString fare;
  if (const std::optional<Invoice> bill = transportBill(data_.invoices, id)) {
    const double amount = amountOf(bill->amount);
    fare = platformInr(amount) + u" · "_s +
           (bill->status == u"paid"_s ? u"paid"_s : platformInr(amount - amountOf(bill->amountPaid)) + u" due"_s);
  } else {
    const double f = amountOf(route.value("fare", Json()));
    fare = f == 0 ? u"Not billed yet"_s : platformInr(f);
  }
  QWidget *fareRow = infoRow(u"wallet"_s, u"Fare"_s, fare, false);
  fareRow->setObjectName(u"transportFare"_s);
  col->addWidget(fareRow);
  if (!phone.isEmpty()) {
    auto *callDriver = new QPushButton(u"Call driver"_s);
    callDriver->setObjectName(u"callDriver"_s);
    callDriver->setProperty("kind", u"outlined"_s);
    connect(callDriver, &QPushButton::clicked, this, call);
    col->addWidget(callDriver);
  }
  QStringList offered;
  for (const RouteStop &s : stops)
    if (!s.name.isEmpty() && s.name != boarding) offered << s.name;
  col->addWidget(requestBlock(child, offered));
  col->addWidget(plainLine(u"ROUTE STOPS"_s, nullptr, Kv::muted, 11.5, 700));
  if (stops.empty()) {
    col->addWidget(plainLine(u"No stops listed."_s, nullptr, Kv::muted, 13, 500));
  } else {
    RouteDrawingArgs args{.stops = stops};
    args.boarding = boarding;
    args.passedUpTo = current;
    args.busAt = current;
    args.moving = status == u"moving"_s;
    col->addWidget(new RouteDrawing(std::move(args)));
  }
  return card;
}

QWidget *ParentTransportScreen::requestBlock(const Json &child, const QStringList &offered) {
  const QString id = atParentTransport(child, "student_id");
  std::vector<Json> mine;
  for (const Json &r : data_.requests)
    if (atParentTransport(r, "student_id") == id && mine.size() < 3) mine.push_back(r);
  bool pending = false;
  for (const Json &r : mine) pending = pending || atParentTransport(r, "status") == u"pending"_s;
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 4, 0, 4);
  col->setSpacing(6);
  auto *askButton = new WrapButton(pending ? u"A request is waiting for the office"_s
                                            : u"Ask the office: change stop or stop the bus"_s);
  askButton->setObjectName(u"askOffice"_s);
  askButton->setProperty("kind", u"outlined"_s);
  askButton->setIcon(QIcon(kvKeyPixmap(u"edit"_s, kvColor(Kv::brand), 18)));
  askButton->setEnabled(!pending);
  QPointer<ParentTransportScreen> self(this);
  connect(askButton, &QPushButton::clicked, this, [self, child, offered] {
    if (self) self->ask(child, offered);
  });
  col->addWidget(askButton);
  for (const Json &r : mine) {
    QString line = atParentTransport(r, "kind_label");
    if (const QString to = atParentTransport(r, "new_stop"); !to.isEmpty()) line += u" to "_s + to;
    if (const QString note = atParentTransport(r, "decision_note"); !note.isEmpty()) line += u" · "_s + note;
    const QString status = atParentTransport(r, "status");
    auto *row = new QHBoxLayout;
    QLabel *text = plainLine(line, nullptr, Kv::ink, 12.5, 500);
    text->setObjectName(u"requestLine"_s);
    row->addWidget(text, 1);
    row->addWidget(status == u"approved"_s   ? new KvChip(u"Approved"_s, KvTone::ok)
                   : status == u"declined"_s ? new KvChip(u"Declined"_s, KvTone::neutral)
                                             : new KvChip(u"Waiting"_s, KvTone::warn),
                   0, Qt::AlignTop);
    col->addLayout(row);
  }
  return w;
}

QCoro::Task<void> ParentTransportScreen::ask(Json child, QStringList stops) {
  QPointer<ParentTransportScreen> self(this);
  const QString name = atParentTransport(child, "student_name").isEmpty() ? u"your child"_s : atParentTransport(child, "student_name");
  auto *sheet = new TransportRequestSheet(atParentTransport(child, "student_id"), name, stops, window());
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // the sheet accepts only once a request has been sent
  const int result = co_await openAndWait(sheet);
  if (self && result == QDialog::Accepted) co_await self->reload();
}

} // namespace kavrel::transport
