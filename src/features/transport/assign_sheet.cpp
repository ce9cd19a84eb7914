/*
 * Builds a form sheet with a student field and two stop boxes and turns the choices into one
 * assignment write. The student comes from an awaited picker. Stop choices go into stops_ and both
 * boxes are then set again from it, so that pair, not the boxes, is what firstProblem checks and
 * submit sends. The route, its stops and the seat hint are worked out once, at construction, from
 * the data passed in.
 */
#include "features/transport/assign_sheet.h"

#include "core/api/erp_api.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/platform_widgets.h"
#include "features/common/screen_kit.h"
#include "features/transport/assign_student_screen.h"
#include "features/transport/transport_kit.h"
#include "features/transport/transport_student_picker.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>

namespace kavrel::transport {

using namespace Qt::StringLiterals;

namespace {
QString at(const Json &map, const char *key) { return map.is_object() ? txt(map.value(key, Json())) : QString(); }
} // namespace

// The base is built first, so the title reads route before route_ takes it by move. routeStops_ is
// then read from route_, which must stay declared ahead of it.
AssignSheet::AssignSheet(Json route, const TransportData &data, QWidget *parent)
    : FormSheet(u"Assign to "_s + txt(route.value("name", Json())), u"Assign"_s, parent), route_(std::move(route)),
      routeStops_(routeStops(route_)) {
  setObjectName(u"assignSheet"_s);
  setFailureInSheet(true);
  QPointer<AssignSheet> self(this);
  studentField_ = new PlatformTapField(u"Select a student"_s, [self] {
    if (self) self->pickStudent();
  }, KvIcon::dropDown);
  studentField_->setObjectName(u"assignSheetStudent"_s);
  studentField_->setAccessibleName(u"Student"_s);
  addWidget(new FieldLabel(u"Student"_s, studentField_));
  const QString empty = routeStops_.empty() ? u"This route has no stops"_s : u"Select a stop"_s;
  pickup_ = stopPicker(u"assignSheetPickup"_s, routeStops_, {}, empty, true);
  pickup_->setAccessibleName(u"Pickup stop"_s);
  drop_ = stopPicker(u"assignSheetDrop"_s, routeStops_, {}, empty, false);
  drop_->setAccessibleName(u"Drop stop"_s);
  // activated fires for a user's choice only, so showStops can set the index without landing here
  // again.
  connect(pickup_, &QComboBox::activated, this, [this](int i) { choosePickup(pickup_->itemData(i).toString()); });
  connect(drop_, &QComboBox::activated, this, [this](int i) { chooseDrop(drop_->itemData(i).toString()); });
  addWidget(new FieldLabel(u"Pickup stop"_s, pickup_));
  addWidget(new FieldLabel(u"Drop stop"_s, drop_));
  const QString id = at(route_, "id");
  const std::optional<int> seats = seatsFor(route_.value("vehicle_no", Json()), data.vehicles);
  QString hint = u"Seat capacity unknown — set it on Manage Vehicle Detail."_s;
  // With 40 seats and 12 assignments on this route the hint starts "12 of 40 seats taken". A fare
  // that money gives as a dash adds nothing.
  if (seats) {
    hint = QString::number(assignedTo(id, data.assignments)) + u" of "_s + QString::number(*seats) + u" seats taken"_s;
    if (const QString fare = money(route_.value("fare", Json())); fare != u"—"_s)
      hint += u" · "_s + fare + u" is billed to each student assigned"_s;
  }
  auto *seatHint = new PlatformHint(hint, KvIcon::warning);
  seatHint->setObjectName(u"seatHint"_s);
  seatHint->setAccessibleName(hint);
  addWidget(seatHint);
}

QCoro::Task<void> AssignSheet::pickStudent() {
  QPointer<AssignSheet> self(this);
  const std::optional<StudentRecord> picked = co_await pickTransportStudent(this);
  // The sheet may be gone by the time the picker returns, and a picker left without a choice keeps
  // the earlier student.
  if (self && picked) self->chooseStudent(*picked);
}

void AssignSheet::chooseStudent(const StudentRecord &s) {
  student_ = s;
  studentField_->setText(studentChoice(s));
}

// findData gives -1 for a stop the box does not hold; max turns that into 0, the first entry.
void AssignSheet::showStops() {
  pickup_->setCurrentIndex(std::max(0, pickup_->findData(stops_.pickup)));
  drop_->setCurrentIndex(std::max(0, drop_->findData(stops_.drop)));
}

void AssignSheet::choosePickup(const QString &stop) {
  stops_.choosePickup(stop);
  showStops();
}

void AssignSheet::chooseDrop(const QString &stop) {
  stops_.chooseDrop(stop);
  showStops();
}

// A route without stops needs only a student, since its boxes offer nothing to pick.
std::optional<QString> AssignSheet::firstProblem(const Json &) const {
  if (!student_) return u"Pick a student."_s;
  if (!routeStops_.empty() && stops_.pickup.isEmpty()) return u"Pick the pickup stop."_s;
  if (!routeStops_.empty() && stops_.drop.isEmpty()) return u"Pick the drop stop."_s;
  return std::nullopt;
}

// student_ is read unchecked, so firstProblem must have passed before this runs. Without a session
// it throws, so that a write never sent does not end like a finished one.
QCoro::Task<void> AssignSheet::submit(Json) {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  const Json body = assignmentBody(student_->id, at(route_, "id"), stops_.pickup, stops_.drop);
  co_await ErpApi(sheetWrites(*client)).assignTransport(body);
}

QString AssignSheet::failureText(const QString &message) const { return message; }

} // namespace kavrel::transport
