/*
 * Draws one editable card per route with its tracker ID and stop coordinates, and saves each card
 * to its own route. GpsStage::draw rebuilds the notices from the current lists but keeps the
 * cards, keyed by route id, so unsaved text stays in place across a reload. A card's save checks
 * what was typed, sends it through stageWrite and then waits for the wizard's reload, which can
 * come back into draw while that save is still running. The provider status is fetched separately
 * on first show, and its arrival triggers another draw.
 */
#include "features/transport/wizard_gps_stage.h"

#include "core/api/ops_api.h"
#include "core/hostel/ht_values.h"
#include "core/net/try_load.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/once_writes.h"
#include "features/common/screen_kit.h"
#include "features/transport/ht_common.h"
#include "features/transport/transport_rules.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

namespace {

// A stored coordinate as a field starts: its text, empty for none.
QString coordinateText(const Json &v) { return htTxt(v); }

// The input hint only suggests a number keyboard to input methods; it rejects nothing. Whatever is
// typed reaches gpsBody unchanged at save.
QLineEdit *coordinateField(const QString &name, const QString &hint, const QString &text) {
  auto *e = new QLineEdit(text);
  e->setObjectName(name);
  e->setPlaceholderText(hint);
  e->setAccessibleName(hint);
  e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  return e;
}

} // namespace

// ---- one route -------------------------------------------------------------------------------

RouteGpsCard::RouteGpsCard(Json route, QString vehicleGpsId, QString deviceHint, WizardReload onChanged, QWidget *parent)
    : QWidget(parent), route_(std::move(route)), vehicleGpsId_(std::move(vehicleGpsId)), onChanged_(std::move(onChanged)) {
  // The stops are copied out of the route here and stay as they are for the card's life. pos_[i]
  // holds the fields of stops_[i], and save relies on the two having the same order and length.
  setObjectName(u"routeGpsCard"_s);
  stops_ = htMaps(htAt(route_, "stops"));
  QPointer<RouteGpsCard> self(this);
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto *head = new QHBoxLayout;
  name_ = plainLine(QString(), nullptr, Kv::ink, 15, 700);
  head->addWidget(name_, 1);
  linked_ = new KvChip(u"Tracker linked"_s, KvTone::brand);
  head->addWidget(linked_, 0, Qt::AlignTop);
  col->addLayout(head);
  placed_ = plainLine(QString(), nullptr, Kv::muted, 12.5);
  placed_->setObjectName(u"gpsPlaced"_s);
  col->addWidget(placed_);

  // The route's own tracker wins over the bus's. With none on the route and "T1" on the bus, the
  // field starts as "T1", and saving passes "T1" on as if it had been typed.
  const QString own = htTxt(htAt(route_, "gps_device_id"));
  device_ = new QLineEdit(own.isEmpty() ? vehicleGpsId_ : own);
  device_->setObjectName(u"gpsDevice"_s);
  device_->setPlaceholderText(u"Tracker ID"_s);
  device_->addAction(kvKeyIcon(u"tracking"_s, Kv::muted), QLineEdit::LeadingPosition);
  QFont mono = device_->font();
  mono.setFamily(u"monospace"_s);
  mono.setStyleHint(QFont::Monospace);
  device_->setFont(mono);
  col->addWidget(new FieldLabel(u"GPS tracker"_s, device_));
  hint_ = plainLine(QString(), nullptr, Kv::muted, 12);
  hint_->setObjectName(u"gpsHint"_s);
  col->addWidget(hint_);
  fromBus_ = plainLine(u"Taken from this bus's record on Manage Vehicle Detail."_s, nullptr, Kv::muted, 12.5);
  fromBus_->setObjectName(u"gpsFromBus"_s);
  col->addWidget(fromBus_);
  connect(device_, &QLineEdit::textEdited, this, [this] { edited(); });

  if (stops_.empty()) {
    QLabel *none = plainLine(u"This route has no stops yet."_s, nullptr, Kv::muted, 13);
    none->setObjectName(u"gpsNoStops"_s);
    col->addWidget(none);
  }
  for (std::size_t i = 0; i < stops_.size(); ++i) {
    const QString stop = htTxt(htAt(stops_[i], "name"));
    col->addWidget(plainLine(QString::number(i + 1) + u". "_s + stop, nullptr, Kv::ink, 13, 600));
    auto *row = new QHBoxLayout;
    QLineEdit *lat = coordinateField(u"gpsLat"_s, u"Latitude"_s, coordinateText(htAt(stops_[i], "lat")));
    QLineEdit *lng = coordinateField(u"gpsLng"_s, u"Longitude"_s, coordinateText(htAt(stops_[i], "lng")));
    // Replaces the plain hint as the accessible name, since a screen reader would otherwise meet
    // the same "Latitude" for every stop.
    lat->setAccessibleName(u"Latitude of "_s + stop);
    lng->setAccessibleName(u"Longitude of "_s + stop);
    for (QLineEdit *e : {lat, lng}) {
      connect(e, &QLineEdit::textEdited, this, [this] { edited(); });
      connect(e, &QLineEdit::returnPressed, this, [self] {
        if (self) self->save();
      });
    }
    row->addWidget(new FieldLabel(u"Latitude"_s, lat), 1);
    row->addWidget(new FieldLabel(u"Longitude"_s, lng), 1);
    col->addLayout(row);
    pos_.emplace_back(lat, lng);
  }
  error_ = new HtFormError;
  col->addWidget(error_);
  save_ = new QPushButton;
  save_->setObjectName(u"gpsSave"_s);
  save_->setProperty("kind", u"filled"_s);
  connect(save_, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  col->addWidget(save_, 0, Qt::AlignRight);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(new KvCard(inner));
  // These run last because they write to labels, the chip and the button, which must all exist by
  // now.
  setDeviceHint(deviceHint);
  drawHead();
  drawButton();
}

// Takes the fresh route for the heading, the chip and the id used by save. The fields, stops_ and
// the bus's tracker are left alone, so typed text is not overwritten and pos_ still lines up with
// stops_.
void RouteGpsCard::setRoute(Json route) {
  route_ = std::move(route);
  drawHead();
}

void RouteGpsCard::setDeviceHint(const QString &hint) {
  hint_->setText(hint);
  hint_->setVisible(!hint.isEmpty());
}

QString RouteGpsCard::errorText() const { return error_->text(); }

void RouteGpsCard::drawHead() {
  name_->setText(htTxt(htAt(route_, "name")));
  const bool own = !htTxt(htAt(route_, "gps_device_id")).isEmpty();
  linked_->setVisible(own);
  // the count follows the stops as first shown, which the fields stand for
  placed_->setText(QString::number(placedStops(stops_)) + u" of "_s + QString::number(stops_.size()) + u" stops placed"_s);
  // The note shows only while the field still holds the bus's tracker and the route has none. With
  // "T1" from the bus, typing "T12" hides it and going back to "T1" shows it again.
  fromBus_->setVisible(!own && !vehicleGpsId_.isEmpty() && device_->text() == vehicleGpsId_);
}

// saving_ outranks saved_: after a successful write both are true until the reload ends, and the
// button keeps reading "Saving…" until then.
void RouteGpsCard::drawButton() {
  const QString label = saving_ ? u"Saving…"_s : saved_ ? u"Saved"_s : u"Save this route"_s;
  save_->setText(label);
  save_->setAccessibleName(label);
  save_->setIcon(kvKeyIcon(saved_ && !saving_ ? u"check"_s : u"place"_s, Kv::white));
  save_->setEnabled(!saving_);
}

// Any typing withdraws "Saved", as the fields may now differ from what was sent.
void RouteGpsCard::edited() {
  saved_ = false;
  drawHead();
  drawButton();
}

// Runs from the button or from Enter in a coordinate field. Those callers drop the returned task;
// the coroutine starts at once and carries on without it.
QCoro::Task<void> RouteGpsCard::save() {
  if (saving_) co_return;
  error_->setText({});
  saved_ = false;
  std::vector<std::pair<QString, QString>> typed;
  for (const auto &[lat, lng] : pos_) typed.emplace_back(lat->text(), lng->text());
  // A problem ends the save before anything is sent. The body is read only after this test.
  const GpsBody built = gpsBody(device_->text(), stops_, typed);
  if (built.problem) {
    error_->setText(*built.problem);
    drawButton();
    co_return;
  }
  QPointer<RouteGpsCard> self(this);
  const QString id = htTxt(htAt(route_, "id"));
  // Set before the first wait, so a second call returns at the top. Disabling the button is not
  // enough, because Enter in a coordinate field also calls save.
  saving_ = true;
  drawButton();
  const Json body = *built.body;
  StageSend send = [id, body](ApiClient &c) -> QCoro::Task<Json> { co_return co_await OpsApi(c).updateTransportRoute(id, body); };
  // stageWrite calls this after the write succeeds and before the reload, so the card is marked
  // saved even if the reload then removes it.
  std::function<void()> done = [self] {
    if (!self) return;
    self->saved_ = true;
    self->drawButton();
  };
  const QString fallback = u"Could not save this route"_s;
  // the call is made apart from its await: GCC 12 mishandles temporaries inside co_await
  QCoro::Task<std::optional<QString>> writing = stageWrite(this, send, done, onChanged_, fallback);
  const std::optional<QString> failure = co_await std::move(writing);
  // The reload may have dropped this route and its card, so no member may be touched before this
  // check.
  if (!self) co_return;
  if (failure) error_->setText(*failure);
  saving_ = false;
  drawButton();
}

// ---- the stage -------------------------------------------------------------------------------

GpsStage::GpsStage(const WizardLists &lists, WizardGo onGo, WizardReload onChanged, QWidget *parent)
    : WizardStage(parent), lists_(lists), onGo_(std::move(onGo)), onChanged_(std::move(onChanged)) {
  setObjectName(u"gpsStage"_s);
  col_ = new QVBoxLayout(this);
  col_->setContentsMargins(0, 0, 0, 0);
  col_->setSpacing(12);
  // Notices and cards have separate layouts, so draw can clear the notices without destroying the
  // cards and their typed text.
  top_ = new QVBoxLayout;
  top_->setSpacing(12);
  col_->addLayout(top_);
  cardsBox_ = new QVBoxLayout;
  cardsBox_->setSpacing(12);
  col_->addLayout(cardsBox_);
  draw();
}

// A widget is shown again each time the user returns to it. The flag is set before the request, so
// the status is asked for once per stage, even if that request fails.
void GpsStage::showEvent(QShowEvent *e) {
  WizardStage::showEvent(e);
  if (statusAsked_) return;
  statusAsked_ = true;
  readStatus();
}

QString GpsStage::deviceHint() const { return status_ ? htTxt(htAt(*status_, "device_hint")) : QString(); }

// The first vehicle with the route's number decides, even when its tracker is blank. The result is
// used only when a card is built, so a later change to the bus does not reach an existing card.
QString GpsStage::vehicleGpsId(const Json &route) const {
  const QString number = htTxt(htAt(route, "vehicle_no"));
  for (const Json &v : lists_.vehicles) {
    const Json d = transport::recordData(v);
    if (htTxt(htAt(d, "number")) == number) return storedBlank(htAt(d, "gpsId"));
  }
  return {};
}

QString GpsStage::providerText() const {
  const auto *n = findChild<WizardNotice *>(u"gpsProvider"_s);
  return n ? n->text() : QString();
}

// Without a client, or with an answer that is not an object, status_ stays empty and the stage
// simply shows no provider notice. The stage can be destroyed during the request, hence the check
// before status_ is set.
QCoro::Task<void> GpsStage::readStatus() {
  QPointer<GpsStage> self(this);
  ApiClient *client = nullptr;
  try {
    client = &htApi(this);
  } catch (...) {
    co_return;
  }
  std::function<QCoro::Task<Json>()> read = [client]() -> QCoro::Task<Json> {
    co_return co_await client->get(u"/api/erp/transport/gps-status"_s);
  };
  const std::optional<Json> got = co_await tryLoad<Json>(std::move(read));
  if (!self || !got || !got->is_object()) co_return;
  status_ = *got;
  draw();
}

void GpsStage::setLists(const WizardLists &lists) {
  lists_ = lists;
  draw();
}

void GpsStage::draw() {
  clearLayout(top_);
  if (lists_.routes.empty()) {
    // The cards are hidden at once because deleteLater waits for the event loop. Deleting directly
    // would be unsafe: a card's own save may be what led here.
    for (RouteGpsCard *c : std::as_const(cards_)) {
      c->hide();
      c->deleteLater();
    }
    cards_.clear();
    WizardNotice *notice = noRoutesNotice(onGo_, u"gpsAddRoute"_s);
    top_->addWidget(notice);
    return;
  }
  top_->addWidget(new WizardNotice(u"Optional, and what makes the tracking live. For each bus: enter its tracker, then where each "
                                   u"stop is (latitude and longitude). A bus without a tracker can still be tracked by hand from "
                                   u"the Tracking page."_s,
                                   KvTone::brand));
  if (status_) {
    const QString label = htTxt(htAt(*status_, "label"));
    // Only a real boolean true counts as connected; a missing value or the text "true" gives the
    // "not connected yet" notice.
    const Json &connected = htAt(*status_, "connected");
    WizardNotice *n = connected.is_boolean() && connected.get<bool>()
                          ? new WizardNotice(u"GPS provider: "_s + label + u", connected. A linked bus's position arrives on its own."_s,
                                             KvTone::ok)
                          : new WizardNotice(u"GPS provider: "_s + label + u", not connected yet. "_s +
                                                 htTxt(htAt(*status_, "reason")) +
                                                 u" You can link trackers and place stops now; positions start once it is connected."_s,
                                             KvTone::brand);
    n->setObjectName(u"gpsProvider"_s);
    top_->addWidget(n);
  }
  // cards are kept by route id, so typed positions outlive a reload
  QMap<QString, RouteGpsCard *> kept;
  // removeWidget only takes a card out of the layout; the widget lives on and can be added again
  // in the new order.
  for (RouteGpsCard *c : std::as_const(cards_)) cardsBox_->removeWidget(c);
  for (const Json &r : lists_.routes) {
    const QString id = htTxt(htAt(r, "id"));
    // Should two routes share an id, the first gets the card and the later one is skipped.
    if (kept.contains(id)) continue;
    // Taking a card out of cards_ leaves behind those whose route has gone. With cards A, B, C and
    // routes C, A, D, the loop reuses C and A and builds D, and B is left to be deleted below.
    RouteGpsCard *card = cards_.take(id);
    if (card) card->setRoute(r);
    else card = new RouteGpsCard(r, vehicleGpsId(r), deviceHint(), onChanged_);
    // Reused cards need this too: they may have been built before the status arrived, when the
    // hint was still empty.
    card->setDeviceHint(deviceHint());
    kept.insert(id, card);
    cardsBox_->addWidget(card); // in the routes' order
  }
  for (RouteGpsCard *gone : std::as_const(cards_)) {
    gone->hide();
    gone->deleteLater();
  }
  cards_ = kept;
}

} // namespace kavrel::hostel
