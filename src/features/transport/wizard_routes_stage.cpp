/*
 * Keeps one route draft and shows it beside the list of saved routes. The name and fare live in
 * their line edits, while the bus, driver, ordered stops and pending stop pick live in members
 * that the pickers write and the draw methods read back. A change to the stops is therefore
 * followed by drawStops(), and a change of editing_ or saving_ by drawButtons(). save() takes a
 * snapshot with form(), lets wizardRouteProblem() and wizardRouteBody() check and convert it, and
 * passes the request to stageWrite(), whose success callback resets the draft. setLists()
 * refreshes what can be picked without clearing the draft.
 */
#include "features/transport/wizard_routes_stage.h"

#include "core/api/erp_api.h"
#include "core/api/ops_api.h"
#include "core/hostel/ht_values.h"
#include "features/common/date_pick.h"
#include "features/common/field_parts.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/screen_kit.h"
#include "features/transport/ht_common.h"
#include "features/transport/transport_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;
using transport::recordData;

namespace {

QVBoxLayout *column(QWidget *parent = nullptr) {
  auto *c = new QVBoxLayout(parent);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(8);
  return c;
}

// The glyph alone says nothing to a screen reader, so the tooltip doubles as the accessible name.
QToolButton *smallButton(const QString &glyph, const QString &name, const QString &tip) {
  auto *b = new QToolButton;
  b->setText(glyph);
  b->setObjectName(name);
  b->setAutoRaise(true);
  b->setToolTip(tip);
  b->setAccessibleName(tip);
  return b;
}

} // namespace

RoutesStage::RoutesStage(const WizardLists &lists, WizardGo onGo, WizardReload onChanged, QWidget *parent)
    : WizardStage(parent), lists_(lists), onGo_(std::move(onGo)), onChanged_(std::move(onChanged)) {
  setObjectName(u"routesStage"_s);
  QPointer<RoutesStage> self(this);
  auto *col = column(this);
  col->setSpacing(12);
  col->addWidget(new WizardNotice(
      u"A route is one bus, its driver, and the stops it reaches in order, from the first pickup to the school."_s, KvTone::brand));
  // missing_, choices_, stopsBox_ and list_ are empty columns that their draw methods clear and
  // refill. Rebuilding one of them leaves the name and fare fields, and their cursor, undisturbed.
  missing_ = column();
  col->addLayout(missing_);

  auto *form = new QWidget;
  auto *f = column(form);
  f->setSpacing(10);
  name_ = new QLineEdit;
  name_->setObjectName(u"routeName"_s);
  name_->setPlaceholderText(u"Route 1 — North"_s);
  f->addWidget(new FieldLabel(u"Route name"_s, name_));
  choices_ = column();
  f->addLayout(choices_);
  fare_ = new QLineEdit;
  fare_->setObjectName(u"routeFare"_s);
  fare_->setPlaceholderText(u"1200"_s);
  fare_->setInputMethodHints(Qt::ImhDigitsOnly);
  // a typed point stays, so "1200.50" is refused rather than sent as 120050
  keepNumberText(fare_, false); // whole rupees: the field keeps digits only
  f->addWidget(new FieldLabel(u"Monthly fare (₹) (optional)"_s, fare_));
  for (QLineEdit *e : {name_, fare_})
    connect(e, &QLineEdit::returnPressed, this, [self] {
      if (self) self->save();
    });
  f->addWidget(plainLine(u"Stops, in the order the bus reaches them"_s, nullptr, Kv::ink, 13, 600));
  stopsBox_ = column();
  f->addLayout(stopsBox_);
  error_ = new HtFormError;
  f->addWidget(error_);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = wizardButton(u"Cancel"_s, QString(), u"text"_s, u"routeCancel"_s);
  connect(cancel_, &QPushButton::clicked, this, [self] {
    if (self) self->reset();
  });
  save_ = wizardButton(u"Add route"_s, QString(), u"filled"_s, u"routeSave"_s);
  connect(save_, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  f->addLayout(buttons);
  formCard_ = new KvCard(form, u"Add a route"_s);
  col->addWidget(formCard_);

  auto *list = new QWidget;
  list_ = column(list);
  list_->setSpacing(6);
  listCard_ = new KvCard(list, u"Your routes"_s);
  col->addWidget(listCard_);
  // The first drawing has to wait until the layouts, cards and buttons above exist, since the draw
  // methods use them without a null check.
  drawMissing();
  drawChoices();
  drawStops();
  drawButtons();
  drawList();
}

// bus_, driver_ and stops_ survive the reload, so an open draft is drawn again against the new
// lists. The buttons need no redraw because they depend on editing_ and saving_ alone.
void RoutesStage::setLists(const WizardLists &lists) {
  lists_ = lists;
  drawMissing();
  drawChoices();
  drawStops();
  drawList();
}

QString RoutesStage::errorText() const { return error_->text(); }
void RoutesStage::setError(const QString &text) { error_->setText(text); }

// Records without a name are left out, since a route refers to a stop by its name. If no record
// has one, drawMissing() reports stops as missing even though the list has rows.
QStringList RoutesStage::stopNames() const {
  QStringList out;
  for (const Json &row : lists_.stoppages)
    if (const QString n = htTxt(htAt(recordData(row), "name")); !n.isEmpty()) out << n;
  return out;
}

QStringList RoutesStage::driverNames() const {
  QStringList out;
  for (const Json &row : lists_.drivers)
    if (const QString n = htTxt(htAt(recordData(row), "name")); !n.isEmpty()) out << n;
  return out;
}

// The values are positional, so their order has to follow the fields of WizardRouteForm.
// storedFare_ goes along so that the fare text can be read against what was stored.
WizardRouteForm RoutesStage::form() const { return {name_->text(), bus_, driver_, fare_->text(), stops_, storedFare_}; }

// Shows a notice only while something a route needs is absent. Buses are judged by whether there
// are records, drivers and stops by whether there are usable names.
void RoutesStage::drawMissing() {
  clearLayout(missing_);
  QStringList words;
  if (lists_.vehicles.empty()) words << u"buses"_s;
  if (driverNames().isEmpty()) words << u"drivers"_s;
  if (stopNames().isEmpty()) words << u"stops"_s;
  if (words.isEmpty()) return;
  auto *notice = new WizardNotice(u"Add "_s + words.join(u", "_s) + u" first: a route picks from those lists."_s, KvTone::danger);
  notice->setObjectName(u"routesMissing"_s);
  auto *row = new QHBoxLayout;
  for (const QString &w : words) {
    // Turns the key into a title, "buses" into "Buses".
    const QString title = w.left(1).toUpper() + w.mid(1);
    QPushButton *b = wizardButton(u"Go to "_s + title, QString(), u"text"_s, u"goTo_"_s + w);
    // The same word serves as text and as step key: "buses", "drivers" and "stops" are keys of
    // wizard steps, so translating or rewording them would break the jump.
    connect(b, &QPushButton::clicked, this, [this, w] { onGo_(w); });
    row->addWidget(b);
  }
  row->addStretch(1);
  notice->body()->addLayout(row);
  missing_->addWidget(notice);
}

// Rebuilds both pickers from the lists. The selection is held in bus_ and driver_ rather than in
// the widgets, so it outlives the rebuild, and those members must be set before this is called.
void RoutesStage::drawChoices() {
  clearLayout(choices_);
  QPointer<RoutesStage> self(this);
  std::vector<Choice> buses;
  bool busListed = false;
  for (const Json &row : lists_.vehicles) {
    const Json d = recordData(row);
    const QString number = htTxt(htAt(d, "number"));
    // The vehicle number is the choice's id and the text adds the name: "Bus 1 · KA01-AB-1234"
    // selects KA01-AB-1234, which is what the route stores as vehicle_no.
    buses.push_back({number, htTxt(htAt(d, "name")) + u" · "_s + number});
    busListed = busListed || number == bus_;
  }
  // a route whose bus is no longer listed still shows it
  if (!bus_.isEmpty() && !busListed) buses.push_back({bus_, bus_});
  auto *bus = new KvPicker({.label = u"Bus"_s,
                            .value = bus_.isEmpty() ? std::nullopt : std::optional<QString>(bus_),
                            .choices = buses,
                            .onChanged = [self](QString id) { if (self) self->chooseBus(id); },
                            .hint = u"Choose…"_s,
                            .emptyHint = u"No buses yet"_s,
                            .labelAbove = true});
  bus->setObjectName(u"routeBus"_s);
  choices_->addWidget(bus);
  QStringList names = driverNames();
  // Drivers are chosen by name, so two records with the same name become one choice;
  // driverPhoneOf() then takes the first record that matches.
  names.removeDuplicates();
  // As with the bus, a driver who has left the list stays selectable, so editing an old route does
  // not blank the field.
  if (!driver_.isEmpty() && !names.contains(driver_)) names << driver_;
  std::vector<Choice> drivers;
  for (const QString &n : names) drivers.push_back({n, n});
  auto *driver = new KvPicker({.label = u"Driver"_s,
                               .value = driver_.isEmpty() ? std::nullopt : std::optional<QString>(driver_),
                               .choices = drivers,
                               .onChanged = [self](QString id) { if (self) self->chooseDriver(id); },
                               .hint = u"Choose…"_s,
                               .emptyHint = u"No drivers yet"_s,
                               .labelAbove = true});
  driver->setObjectName(u"routeDriver"_s);
  choices_->addWidget(driver);
}

// Rebuilds the stop rows, the stop picker and the time button from stops_, stopChoice_ and
// timeChoice_. It must run after each change to stops_, because the row handlers refer to stops by
// position.
void RoutesStage::drawStops() {
  clearLayout(stopsBox_);
  QPointer<RoutesStage> self(this);
  if (stops_.empty()) {
    QLabel *none = plainLine(u"No stops on this route yet."_s, nullptr, Kv::muted, 13);
    none->setObjectName(u"routeNoStops"_s);
    stopsBox_->addWidget(none);
  }
  for (std::size_t i = 0; i < stops_.size(); ++i) {
    // Each handler captures this position by value. It stays right because the methods that add,
    // move or drop a stop redraw the rows, which replaces the old handlers.
    const int index = int(i);
    auto *frame = new QFrame;
    frame->setObjectName(u"routeStopRow"_s);
    frame->setStyleSheet(u"QFrame#routeStopRow { border: 1px solid #E3EAF8; border-radius: 10px; }"_s);
    auto *h = new QHBoxLayout(frame);
    h->setContentsMargins(8, 6, 6, 6);
    // The badge counts from 1 while index counts from 0.
    auto *badge = new QLabel(QString::number(i + 1));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(24, 24);
    badge->setStyleSheet(u"QLabel { background: #E7EEFE; color: #0A55EB; border-radius: 12px; font-weight: 700; }"_s);
    h->addWidget(badge);
    auto *text = new QVBoxLayout;
    text->setSpacing(0);
    const QString name = htTxt(htAt(stops_[i], "name"));
    QLabel *n = plainLine(name, nullptr, Kv::ink, 13, 600);
    text->addWidget(n);
    const QString time = htTxt(htAt(stops_[i], "time"));
    // A stop without a time offers "Set time"; one with 07:15 reads "at 07:15" and can be pressed
    // to change it.
    auto *when = new QPushButton(time.isEmpty() ? u"Set time"_s : u"at "_s + time);
    when->setObjectName(u"routeStopTime"_s);
    when->setProperty("kind", u"text"_s);
    when->setAccessibleName((time.isEmpty() ? u"Set time for "_s : u"Change time of "_s) + name);
    connect(when, &QPushButton::clicked, this, [self, index] {
      if (self) self->pickStopTime(index);
    });
    text->addWidget(when, 0, Qt::AlignLeft);
    h->addLayout(text, 1);
    QToolButton *up = smallButton(u"↑"_s, u"routeStopUp"_s, u"Move up"_s);
    up->setEnabled(i > 0);
    connect(up, &QToolButton::clicked, this, [self, index] {
      if (self) self->move(index, -1);
    });
    QToolButton *down = smallButton(u"↓"_s, u"routeStopDown"_s, u"Move down"_s);
    // Written as i + 1 < size, not i < size - 1, which keeps the unsigned arithmetic clear of
    // wrapping. The first row cannot go up and the last cannot go down; move() checks the bounds
    // again.
    down->setEnabled(i + 1 < stops_.size());
    connect(down, &QToolButton::clicked, this, [self, index] {
      if (self) self->move(index, 1);
    });
    QToolButton *bin = iconButton(KvIcon::trash, Kv::danger, u"Remove"_s, nullptr);
    bin->setObjectName(u"routeStopRemove"_s);
    connect(bin, &QToolButton::clicked, this, [self, index] {
      if (self) self->dropStop(index);
    });
    h->addWidget(up);
    h->addWidget(down);
    h->addWidget(bin);
    stopsBox_->addWidget(frame);
  }
  const QStringList all = stopNames();
  std::vector<Choice> free;
  // Offers just the stops not yet on the route, compared by name. With A, B and C listed and B on
  // the route, the picker holds A and C.
  for (const QString &n : all) {
    bool onRoute = false;
    for (const Json &s : stops_) onRoute = onRoute || htTxt(htAt(s, "name")) == n;
    if (!onRoute) free.push_back({n, n});
  }
  // Passing stopChoice_ back in keeps the picked stop through a redraw, for instance the one
  // chooseTime() triggers when a time is chosen after the stop.
  auto *pick = new KvPicker({.label = u"Stop"_s,
                             .value = stopChoice_.isEmpty() ? std::nullopt : std::optional<QString>(stopChoice_),
                             .choices = free,
                             .onChanged = [self](QString id) { if (self) self->chooseStop(id); },
                             .hint = u"Choose a stop…"_s,
                             .emptyHint = all.isEmpty() ? u"No stops yet"_s : u"Every stop is on this route"_s,
                             .labelAbove = true});
  pick->setObjectName(u"routeStopPick"_s);
  stopsBox_->addWidget(pick);
  auto *row = new QHBoxLayout;
  QPushButton *clock = wizardButton(timeChoice_ ? *timeChoice_ : u"Time (optional)"_s, u"clock"_s, u"outlined"_s, u"routeStopClock"_s);
  connect(clock, &QPushButton::clicked, this, [self] {
    if (self) self->pickChoiceTime();
  });
  QPushButton *add = wizardButton(u"Add stop"_s, u"plus"_s, u"outlined"_s, u"routeAddStop"_s);
  connect(add, &QPushButton::clicked, this, [self] {
    if (self) self->addStop();
  });
  row->addWidget(clock);
  row->addWidget(add);
  row->addStretch(1);
  stopsBox_->addLayout(row);
}

// saving_ wins over editing_ in the label, so an edit in progress reads "Saving…" while the card
// title still says "Edit route".
void RoutesStage::drawButtons() {
  formCard_->titleLabel()->setText(editing_ ? u"Edit route"_s : u"Add a route"_s);
  cancel_->setVisible(bool(editing_));
  const QString label = saving_ ? u"Saving…"_s : editing_ ? u"Save route"_s : u"Add route"_s;
  save_->setText(label);
  save_->setAccessibleName(label);
  save_->setEnabled(!saving_);
}

void RoutesStage::drawList() {
  clearLayout(list_);
  listCard_->titleLabel()->setText(u"Your routes ("_s + QString::number(lists_.routes.size()) + u")"_s);
  if (lists_.routes.empty()) {
    QLabel *none = plainLine(u"None yet. Add your first route above."_s, nullptr, Kv::muted, 13);
    none->setObjectName(u"routesNone"_s);
    list_->addWidget(none);
    return;
  }
  QPointer<RoutesStage> self(this);
  for (const Json &r : lists_.routes) {
    // Route fields are read straight from the row, unlike those of buses, drivers and stops, which
    // sit inside recordData().
    const QString name = htTxt(htAt(r, "name"));
    QStringList who;
    for (const char *key : {"vehicle_no", "driver_name"})
      if (const QString t = htTxt(htAt(r, key)); !t.isEmpty()) who << t;
    QStringList stops;
    for (const Json &s : htMaps(htAt(r, "stops"))) stops << htTxt(htAt(s, "name"));
    // Two lines, such as "KA01-AB-1234 · Ravi Kumar" above "Green Park → School". Either half has
    // its own wording when it is empty.
    const QString sub = (who.isEmpty() ? u"No bus or driver"_s : who.join(u" · "_s)) + u'\n' +
                        (stops.isEmpty() ? u"No stops"_s : stops.join(u" → "_s));
    auto *ends = new QWidget;
    auto *h = new QHBoxLayout(ends);
    h->setContentsMargins(0, 0, 0, 0);
    if (!transport::routeActive(r)) h->addWidget(new KvChip(u"Off"_s, KvTone::neutral));
    // The route is copied into the handlers, since lists_ is replaced on reload while edit() and
    // remove() need the row as it was drawn.
    h->addWidget(editRemoveButtons(u"Edit "_s + name, u"Delete "_s + name, u"route"_s, [self, r] {
      if (self) self->edit(r);
    }, [self, r] {
      if (self) self->remove(r);
    }));
    auto *row = new PlatformRow({.icon = KvIcon::swap, .title = name, .subtitle = sub, .trailing = ends});
    row->setObjectName(u"routeRow"_s);
    list_->addWidget(row);
  }
}

// Moves the pending stop and time to the end of the route. An empty pick or a stop already on the
// route is refused with a message and the pick is kept.
void RoutesStage::addStop() {
  setError({});
  if (stopChoice_.isEmpty()) {
    setError(u"Pick a stop to add."_s);
    return;
  }
  for (const Json &s : stops_)
    if (htTxt(htAt(s, "name")) == stopChoice_) {
      setError(u"\""_s + stopChoice_ + u"\" is already on this route."_s);
      return;
    }
  // The time is optional and is stored as JSON null when none was picked, not as an empty string.
  stops_.push_back(Json{{"name", stopChoice_.toStdString()},
                        {"time", timeChoice_ ? Json(timeChoice_->toStdString()) : Json(nullptr)}});
  // Cleared before the redraw, so the picker does not come back with a value that has just left
  // its choices.
  stopChoice_.clear();
  timeChoice_.reset();
  drawStops();
}

// Swaps a stop with the one step places away. Both positions are checked: move(0, -1) would target
// -1 and returns without a change.
void RoutesStage::move(int index, int step) {
  const int to = index + step;
  if (index < 0 || to < 0 || index >= int(stops_.size()) || to >= int(stops_.size())) return;
  // Whole objects are swapped, so a stop takes its time with it; times are not re-sorted to suit
  // the new order.
  std::swap(stops_[std::size_t(index)], stops_[std::size_t(to)]);
  drawStops();
}

void RoutesStage::dropStop(int index) {
  if (index < 0 || index >= int(stops_.size())) return;
  stops_.erase(stops_.begin() + index);
  drawStops();
}

// Replaces the current draft with a stored route. The members are set first because drawChoices(),
// drawStops() and drawButtons() read them.
void RoutesStage::edit(const Json &route) {
  editing_ = htTxt(htAt(route, "id"));
  name_->setText(htTxt(htAt(route, "name")));
  bus_ = htTxt(htAt(route, "vehicle_no"));
  driver_ = htTxt(htAt(route, "driver_name"));
  // The raw value is kept beside the text shown in the field, because wizardRouteBody() needs both
  // to read the fare.
  storedFare_ = htAt(route, "fare");
  fare_->setText(transport::fareField(storedFare_));
  // The stored stop objects are kept whole. Keys this form does not show, such as lat and lng,
  // travel with the stop and return in the saved body, so editing a route does not lose its map
  // positions.
  stops_ = htMaps(htAt(route, "stops"));
  setError({});
  drawChoices();
  drawStops();
  drawButtons();
  name_->setFocus();
}

void RoutesStage::reset() {
  name_->clear();
  fare_->clear();
  // Goes back to null so that the next new route is not read against the fare of the route edited
  // before.
  storedFare_ = nullptr;
  bus_.clear();
  driver_.clear();
  stops_.clear();
  stopChoice_.clear();
  timeChoice_.reset();
  editing_.reset();
  setError({});
  drawChoices();
  drawStops();
  drawButtons();
}

// Asks for a time for one stop already on the route. The index is checked before the dialog opens
// and again after it closes.
QCoro::Task<void> RoutesStage::pickStopTime(int index) {
  if (index < 0 || index >= int(stops_.size())) co_return;
  QPointer<RoutesStage> self(this);
  const QString now = htTxt(htAt(stops_[std::size_t(index)], "time"));
  // The dialog opens at the stop's present time, or at 07:00 when it has none.
  const auto [h, m] = timeStart(now.isEmpty() ? std::nullopt : std::optional<QString>(now));
  const std::optional<QTime> picked = co_await pickTime(this, QTime(h, m));
  // Stops can be dropped while the dialog is open, so the upper bound is tested again. self comes
  // first because the stage itself may be gone; a cancelled dialog leaves the time as it was.
  if (!self || !picked || index >= int(self->stops_.size())) co_return;
  stops_[std::size_t(index)]["time"] = timeText(picked->hour(), picked->minute()).toStdString();
  drawStops();
}

QCoro::Task<void> RoutesStage::pickChoiceTime() {
  QPointer<RoutesStage> self(this);
  const auto [h, m] = timeStart(timeChoice_);
  const std::optional<QTime> picked = co_await pickTime(this, QTime(h, m));
  if (!self || !picked) co_return;
  // chooseTime() also redraws, which puts the picked time on the clock button. The time joins a
  // stop only when addStop() runs.
  chooseTime(timeText(picked->hour(), picked->minute()));
}

QCoro::Task<void> RoutesStage::save() {
  if (saving_) co_return;
  setError({});
  // Read once, so the check and the request body are built from the same values.
  const WizardRouteForm f = form();
  if (auto problem = wizardRouteProblem(f)) {
    setError(*problem);
    co_return;
  }
  const std::optional<QString> editing = editing_;
  // The driver's phone is looked up now and stored with the route. The last argument is true for a
  // new route, which makes the body carry is_active.
  const RouteBody built = wizardRouteBody(f, driverPhoneOf(lists_.drivers, f.driver), !editing);
  if (built.problem) {
    setError(*built.problem);
    co_return;
  }
  QPointer<RoutesStage> self(this);
  saving_ = true;
  drawButtons();
  // body has a value here because the problem case returned above. The copy goes into the request,
  // so later changes to the draft do not reach it.
  const Json body = *built.body;
  // The two cases use different clients: an existing route is updated through OpsApi, a new one is
  // created through ErpApi.
  StageSend send = [editing, body](ApiClient &c) -> QCoro::Task<Json> {
    if (editing) co_return co_await OpsApi(c).updateTransportRoute(*editing, body);
    co_return co_await ErpApi(c).createTransportRoute(body);
  };
  std::function<void()> done = [self] {
    // The draft is cleared through this callback and not after the await, so a failed save leaves
    // it in place for another try.
    if (self) self->reset();
  };
  const QString fallback = u"Could not save the route"_s;
  // the call is made apart from its await: GCC 12 mishandles temporaries inside co_await
  QCoro::Task<std::optional<QString>> writing = stageWrite(this, send, done, onChanged_, fallback);
  const std::optional<QString> failure = co_await std::move(writing);
  // Without this check a stage closed during the request would be used after its destruction.
  if (!self) co_return;
  if (failure) setError(*failure);
  saving_ = false;
  drawButtons();
}

// The route is a by-value parameter so that the coroutine owns it while the dialog is open; a list
// redraw in that time destroys the handler's copy.
QCoro::Task<void> RoutesStage::remove(Json route) {
  QPointer<RoutesStage> self(this);
  const QString name = htTxt(htAt(route, "name"));
  const QString question = u"Delete the route \""_s + name + u"\"? Its children are taken off the bus."_s;
  const bool yes = co_await confirmRemoval(this, question);
  if (!yes || !self) co_return;
  const QString id = htTxt(htAt(route, "id"));
  StageSend send = [id](ApiClient &c) -> QCoro::Task<Json> { co_return co_await ErpApi(c).deleteTransportRoute(id); };
  std::function<void()> done = [self, id] {
    // Leaves a draft of another route, or of a new one, untouched. Only a form open on the deleted
    // route is emptied, since saving it would update a record that no longer exists.
    if (self && self->editing_ == id) self->reset();
  };
  const QString fallback = u"Could not delete the route"_s;
  // the call is made apart from its await: GCC 12 mishandles temporaries inside co_await
  QCoro::Task<std::optional<QString>> writing = stageWrite(this, send, done, onChanged_, fallback);
  const std::optional<QString> failure = co_await std::move(writing);
  if (self && failure) setError(*failure);
}

} // namespace kavrel::hostel
