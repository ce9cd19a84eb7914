/*
 * Keeps the chosen route, child and stops as plain members and rebuilds the whole stage from them
 * in draw(), so a change shows once the member is set and draw() has run. New lists come in
 * through setLists(), which redraws over the choices already made. The pickers and the child
 * search set the choices, and add() checks them, builds the request body and sends it through
 * stageWrite(). remove() takes the same road for one rider. Both hand stageWrite() the onChanged_
 * callback, since neither edits lists_ itself. Work that resumes after a wait first checks a
 * QPointer, because the stage may have been destroyed meanwhile.
 */
#include "features/transport/wizard_students_stage.h"

#include "core/api/erp_api.h"
#include "core/api/ops_api.h"
#include "core/hostel/ht_values.h"
#include "features/common/field_parts.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/screen_kit.h"
#include "features/transport/ht_common.h"
#include "features/transport/assign_student_screen.h"
#include "features/transport/transport_student_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;
using transport::recordData;

StudentsStage::StudentsStage(const WizardLists &lists, WizardGo onGo, WizardReload onChanged, QWidget *parent)
    : WizardStage(parent), lists_(lists), onGo_(std::move(onGo)), onChanged_(std::move(onChanged)) {
  setObjectName(u"studentsStage"_s);
  col_ = new QVBoxLayout(this);
  col_->setContentsMargins(0, 0, 0, 0);
  col_->setSpacing(12);
  if (!lists_.routes.empty()) routeId_ = htTxt(htAt(lists_.routes.front(), "id"));
  draw();
}

// The chosen child and stops are kept over new lists, and so is a route id that is already set. If
// that route is no longer in the lists, route() returns null and draw() falls back to "this route"
// with no stops.
void StudentsStage::setLists(const WizardLists &lists) {
  lists_ = lists;
  // the first route is chosen once; a stage opened before any route existed takes the first that comes
  if (routeId_.isEmpty() && !lists_.routes.empty()) routeId_ = htTxt(htAt(lists_.routes.front(), "id"));
  draw();
}

// The pointer leads into lists_, so it is good only until setLists() replaces them. Do not hold it
// across a co_await.
const Json *StudentsStage::route() const {
  for (const Json &r : lists_.routes)
    if (htTxt(htAt(r, "id")) == routeId_) return &r;
  return nullptr;
}

QString StudentsStage::errorText() const { return error_; }
QString StudentsStage::childText() const { return childField_ ? childField_->text() : QString(); }

// The text is kept in error_ as well as in the label, because draw() makes a new label and fills
// it from error_. The label is null while there are no routes.
void StudentsStage::setError(const QString &text) {
  error_ = text;
  if (errorLine_) errorLine_->setText(text);
}

// The child's first assignment decides. The result has three forms: nothing when the child has no
// assignment or is already on the chosen route, the name when the other route is in the lists, and
// an empty string when the other route's id is not found there.
std::optional<QString> StudentsStage::otherRoute(const QString &studentId) const {
  for (const Json &a : lists_.assignments) {
    if (htTxt(htAt(a, "student_id")) != studentId) continue;
    const QString on = htTxt(htAt(a, "route_id"));
    if (on == routeId_) return std::nullopt;
    for (const Json &r : lists_.routes)
      if (htTxt(htAt(r, "id")) == on) return htTxt(htAt(r, "name"));
    return QString();
  }
  return std::nullopt;
}

// Stop names belong to one route, so both stops are cleared while the child stays chosen.
// Resetting dropTouched_ lets the drop follow the pickup again.
void StudentsStage::chooseRoute(const QString &id) {
  if (id.isEmpty()) return;
  routeId_ = id;
  pickup_.clear();
  drop_.clear();
  dropTouched_ = false;
  // The route picker that calls this is among the widgets draw() clears away, so the redraw goes
  // through htLater rather than running inside the picker's own callback.
  htLater(this, [this] { draw(); });
}

void StudentsStage::chooseChild(const StudentRecord &child) {
  child_ = child;
  draw();
}

// The drop copies the pickup until someone picks a drop by hand. Pickup "Gate" sets the drop to
// "Gate"; after choosing drop "Park", changing the pickup to "Mill" leaves "Park" in place.
void StudentsStage::choosePickup(const QString &stop) {
  pickup_ = stop;
  if (!dropTouched_) drop_ = stop;
  htLater(this, [this] { draw(); });
}

// No redraw is needed, as no other part of the stage shows the drop stop.
void StudentsStage::chooseDrop(const QString &stop) {
  drop_ = stop;
  dropTouched_ = true;
}

// Closing the search without a choice gives nothing back and leaves the earlier child in place.
QCoro::Task<void> StudentsStage::pickChild() {
  QPointer<StudentsStage> self(this);
  const std::optional<StudentRecord> picked = co_await transport::pickTransportStudent(this);
  if (self && picked) self->chooseChild(*picked);
}

void StudentsStage::draw() {
  // Clearing the layout takes the old error line and child field with it, so both pointers are
  // nulled at once. The early return below leaves them null, which is why setError() and
  // childText() test them.
  clearLayout(col_);
  errorLine_ = nullptr;
  childField_ = nullptr;
  QPointer<StudentsStage> self(this);
  if (lists_.routes.empty()) {
    col_->addWidget(noRoutesNotice(onGo_, u"studentsAddRoute"_s));
    return;
  }
  col_->addWidget(new WizardNotice(u"Choose a route, then add each child who rides it with their pickup and drop stops. A child "
                                   u"rides one route; adding them here moves them off any other. Parents then see the bus on "
                                   u"their Bus Tracker."_s,
                                   KvTone::brand));
  const Json *chosen = route();
  auto *form = new QWidget;
  auto *f = new QVBoxLayout(form);
  f->setContentsMargins(0, 0, 0, 0);
  f->setSpacing(10);
  std::vector<Choice> routes;
  for (const Json &r : lists_.routes) routes.push_back({htTxt(htAt(r, "id")), htTxt(htAt(r, "name"))});
  auto *routePick = new KvPicker({.label = u"Route"_s,
                                  .value = routeId_,
                                  .choices = routes,
                                  .onChanged = [self](QString id) { if (self) self->chooseRoute(id); },
                                  .labelAbove = true});
  routePick->setObjectName(u"studentsRoute"_s);
  f->addWidget(routePick);

  QString childLine = u"Search by name or admission no."_s;
  if (child_) {
    childLine = child_->name();
    if (!child_->admissionNo.trimmed().isEmpty()) childLine += u" · "_s + child_->admissionNo.trimmed();
    // An empty name means the other route is not in the lists, and then no note is shown. With
    // admission number 102 and another route called East, the line ends in "· 102 (on East)".
    if (const auto other = otherRoute(child_->id); other && !other->isEmpty()) childLine += u" (on "_s + *other + u")"_s;
  }
  childField_ = new PlatformTapField(childLine, [self] {
    if (self) self->pickChild();
  }, KvIcon::search);
  childField_->setObjectName(u"studentsChild"_s);
  childField_->setAccessibleName(u"Child"_s);
  f->addWidget(new FieldLabel(u"Child"_s, childField_));

  std::vector<Choice> stops;
  if (chosen)
    for (const Json &s : htMaps(htAt(*chosen, "stops"))) {
      // The stop's name serves as both value and label, so pickup_ and drop_ hold names, and those
      // names go into the request body.
      const QString n = htTxt(htAt(s, "name"));
      stops.push_back({n, n});
    }
  // This captures locals by reference and is called only inside draw(). The callbacks passed in
  // outlive draw(), so they carry the QPointer instead.
  const auto pickerOf = [&](const QString &label, const QString &name, const QString &value, std::function<void(QString)> on) {
    auto *p = new KvPicker({.label = label,
                            .value = value.isEmpty() ? std::nullopt : std::optional<QString>(value),
                            .choices = stops,
                            .onChanged = std::move(on),
                            .hint = u"Choose…"_s,
                            .emptyHint = u"This route has no stops"_s,
                            .labelAbove = true});
    p->setObjectName(name);
    f->addWidget(p);
  };
  pickerOf(u"Pickup stop"_s, u"studentsPickup"_s, pickup_, [self](QString id) { if (self) self->choosePickup(id); });
  pickerOf(u"Drop stop"_s, u"studentsDrop"_s, drop_, [self](QString id) { if (self) self->chooseDrop(id); });
  errorLine_ = new HtFormError;
  // A redraw must not lose the message, so the new line starts with the stored one.
  errorLine_->setText(error_);
  f->addWidget(errorLine_);
  QPushButton *go = wizardButton(adding_ ? u"Adding…"_s : u"Add"_s, u"plus"_s, u"filled"_s, u"studentsAdd"_s);
  go->setEnabled(!adding_);
  connect(go, &QPushButton::clicked, this, [self] {
    if (self) self->add();
  });
  f->addWidget(go, 0, Qt::AlignRight);
  col_->addWidget(new KvCard(form, u"Add a child to a route"_s));

  std::vector<Json> riders;
  for (const Json &a : lists_.assignments)
    if (htTxt(htAt(a, "route_id")) == routeId_) riders.push_back(a);
  int seats = 0;
  if (chosen)
    for (const Json &v : lists_.vehicles) {
      // The bus is matched by its number against the route's vehicle_no, and the first match
      // settles the seat count.
      const Json d = recordData(v);
      if (!sameText(htAt(d, "number"), htTxt(htAt(*chosen, "vehicle_no")))) continue;
      const double n = htNum(htAt(d, "seats"));
      // The range test comes before the cast because converting a double that does not fit an int
      // is undefined. Anything outside it counts as 0, which drops the seats from the title: 12
      // riders and 40 seats read "(12 of 40 seats)", while 0 seats read "(12)".
      seats = n >= 1 && n < 1e6 ? int(n) : 0;
      break;
    }
  const QString routeName = chosen ? htTxt(htAt(*chosen, "name")) : QString();
  const QString title = u"On "_s + (routeName.isEmpty() ? u"this route"_s : routeName) + u" ("_s +
                        QString::number(riders.size()) + (seats >= 1 ? u" of "_s + QString::number(seats) + u" seats"_s : QString()) +
                        u")"_s;
  auto *list = new QWidget;
  auto *l = new QVBoxLayout(list);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(6);
  if (riders.empty()) {
    QLabel *none = plainLine(u"No child on this route yet."_s, nullptr, Kv::muted, 13);
    none->setObjectName(u"studentsNone"_s);
    l->addWidget(none);
  }
  for (const Json &a : riders) {
    const QString name = htTxt(htAt(a, "student_name"));
    const QString stop = htTxt(htAt(a, "stop_name")), dropStop = htTxt(htAt(a, "drop_stop_name"));
    // A missing drop is shown as the pickup, so pickup "Gate" alone reads "Pickup: Gate · Drop:
    // Gate". Without a pickup the line says "No stop set", whatever the drop holds.
    QString sub = stop.isEmpty() ? u"No stop set"_s : u"Pickup: "_s + stop + u" · Drop: "_s + (dropStop.isEmpty() ? stop : dropStop);
    if (const QString adm = htTxt(htAt(a, "admission_no")); !adm.isEmpty()) sub += u" · "_s + adm;
    QToolButton *bin = iconButton(KvIcon::trash, Kv::danger, u"Take "_s + name + u" off the route"_s, nullptr);
    bin->setObjectName(u"studentsRemove"_s);
    // The id is copied for the click handler, which outlives the local riders list.
    const QString id = htTxt(htAt(a, "student_id"));
    connect(bin, &QToolButton::clicked, this, [self, id] {
      if (self) self->remove(id);
    });
    auto *row = new PlatformRow({.icon = KvIcon::person, .title = name.isEmpty() ? u"—"_s : name, .subtitle = sub, .trailing = bin});
    row->setObjectName(u"riderRow"_s);
    l->addWidget(row);
  }
  auto *card = new KvCard(list, title);
  card->setObjectName(u"ridersCard"_s);
  col_->addWidget(card);
}

QCoro::Task<void> StudentsStage::add() {
  if (adding_) co_return;
  // Clearing the old message first lets the error_ test below speak for this attempt alone.
  setError({});
  const Json *chosen = route();
  // Stops are required only when the route has some; a route without stops takes a child with both
  // left empty.
  const bool hasStops = chosen && !htMaps(htAt(*chosen, "stops")).empty();
  if (routeId_.isEmpty()) setError(u"Choose a route."_s);
  else if (!child_) setError(u"Choose a child."_s);
  else if (hasStops && pickup_.isEmpty()) setError(u"Choose the pickup stop."_s);
  else if (hasStops && drop_.isEmpty()) setError(u"Choose the drop stop."_s);
  if (!error_.isEmpty()) co_return;
  QPointer<StudentsStage> self(this);
  // The body is fixed here, before the wait, so choices changed while the request runs do not
  // alter what is sent.
  const Json body = transport::assignmentBody(child_->id, routeId_, pickup_, drop_);
  // Set before draw(), so the button comes back disabled and reads "Adding…"; a second call stops
  // at the guard above.
  adding_ = true;
  draw();
  // The lambda is itself a coroutine and reads body from its closure, so the closure has to live
  // until the call ends.
  StageSend send = [body](ApiClient &c) -> QCoro::Task<Json> { co_return co_await ErpApi(c).assignTransport(body); };
  // The route is left alone, so the next child can be added to the same one.
  std::function<void()> done = [self] {
    if (!self) return;
    self->child_.reset();
    self->pickup_.clear();
    self->drop_.clear();
    self->dropTouched_ = false;
    self->draw();
  };
  const QString fallback = u"Could not add the child"_s;
  // the call is made apart from its await: GCC 12 mishandles temporaries inside co_await
  QCoro::Task<std::optional<QString>> writing = stageWrite(this, send, done, onChanged_, fallback);
  const std::optional<QString> failure = co_await std::move(writing);
  if (!self) co_return;
  // Writing error_ directly is enough, because the draw() below puts it in the new error line.
  // adding_ must be false before that draw(), or the button would stay disabled.
  if (failure) error_ = *failure;
  adding_ = false;
  draw();
}

// The id is taken by value so the coroutine owns it through the wait. The row is not removed here;
// it goes when setLists() brings assignments without it.
QCoro::Task<void> StudentsStage::remove(QString studentId) {
  QPointer<StudentsStage> self(this);
  StageSend send = [studentId](ApiClient &c) -> QCoro::Task<Json> { co_return co_await OpsApi(c).unassignTransport(studentId); };
  std::function<void()> done = nullptr;
  const QString fallback = u"Could not take the child off"_s;
  // the call is made apart from its await: GCC 12 mishandles temporaries inside co_await
  QCoro::Task<std::optional<QString>> writing = stageWrite(this, send, done, onChanged_, fallback);
  const std::optional<QString> failure = co_await std::move(writing);
  if (self && failure) setError(*failure);
}

} // namespace kavrel::hostel
