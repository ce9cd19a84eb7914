/*
 * Holds the chosen route, student and stop pair, and draws a form above a list of existing
 * mappings from them and from data_. Each choice updates a member and redraws both parts. assign()
 * checks the choices, sends them and reloads, so the seat count and the list come from the
 * server's answer and not from a local change. unassign() hands its request to write(), which the
 * base class provides. Both writes are coroutines, and the screen can be closed while they wait.
 */
#include "features/transport/assign_student_screen.h"

#include "core/api/erp_api.h"
#include "core/api/ops_api.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/save_failure.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/plain_text.h"
#include "features/transport/transport_kit.h"
#include "features/transport/transport_rules.h"
#include "features/transport/transport_student_picker.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::transport {

using namespace Qt::StringLiterals;

namespace {

// value() works on an object only, so anything else reads as an empty string.
QString atAssignStudent(const Json &map, const char *key) { return map.is_object() ? txt(map.value(key, Json())) : QString(); }

} // namespace

// Pickup A with drop B sends both names; pickup A with drop A sends stop_name alone. The mapping
// list relies on this and shows a missing drop stop as the pickup.
Json assignmentBody(const QString &studentId, const QString &routeId, const QString &pickup, const QString &drop) {
  Json body{{"student_id", studentId.toStdString()}, {"route_id", routeId.toStdString()}};
  if (!pickup.isEmpty()) body["stop_name"] = pickup.toStdString();
  if (!drop.isEmpty() && drop != pickup) body["drop_stop_name"] = drop.toStdString();
  return body;
}

// form_ and list_ are separate layouts in one scrolled page, so draw can empty each of them and
// leave the page and its stretch standing.
AssignStudentScreen::AssignStudentScreen(QWidget *parent) : TransportOfficeScreen({.vehicles = true}, parent) {
  setObjectName(u"assignStudentScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Assign Student To Route"_s, .actions = {refreshButton()}}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);
  form_ = new QVBoxLayout;
  form_->setSpacing(10);
  col->addLayout(form_);
  list_ = new QVBoxLayout;
  list_->setSpacing(6);
  col->addLayout(list_);
  col->addStretch(1);
  setContent(readableScroll(page, 760));
}

// Points into data_.routes and holds only until the routes are loaded again. Null means that
// nothing is picked or that the picked route is not in the loaded data.
const Json *AssignStudentScreen::route() const {
  if (routeId_.isEmpty()) return nullptr;
  for (const Json &r : data_.routes)
    if (atAssignStudent(r, "id") == routeId_) return &r;
  return nullptr;
}

// Stops belong to a route, so the pair is cleared with it. The student does not depend on the
// route and is kept.
void AssignStudentScreen::chooseRoute(const QString &routeId) {
  routeId_ = routeId;
  stops_ = {};
  problem_.reset();
  draw();
}

void AssignStudentScreen::chooseStudent(const StudentRecord &student) {
  student_ = student;
  draw();
}

// The pair may be changed by StopPair's own rules, so the redraw sets both boxes from stops_ and
// not just the one touched.
void AssignStudentScreen::choosePickup(const QString &stop) {
  stops_.choosePickup(stop);
  draw();
}

void AssignStudentScreen::chooseDrop(const QString &stop) {
  stops_.chooseDrop(stop);
  draw();
}

QCoro::Task<void> AssignStudentScreen::pickStudent() {
  QPointer<AssignStudentScreen> self(this);
  const std::optional<StudentRecord> picked = co_await pickTransportStudent(this);
  // A picker closed without a choice leaves the earlier student, and self is null if the screen
  // went away meanwhile.
  if (self && picked) self->chooseStudent(*picked);
}

// Both layouts are emptied and filled again, so no widget pointer may be kept from one call to the
// next. The mapping list comes last because an empty one ends the method early.
void AssignStudentScreen::draw() {
  clearLayout(form_);
  clearLayout(list_);
  showContent();
  QPointer<AssignStudentScreen> self(this);
  const Json *chosen = route();
  // Without a route there are no stops, and the two boxes then show the text that asks for one.
  const std::vector<RouteStop> stops = chosen ? routeStops(*chosen) : std::vector<RouteStop>{};

  auto *routes = new QComboBox;
  routes->setObjectName(u"assignRoute"_s);
  routes->setAccessibleName(u"Route Name"_s);
  routes->addItem(data_.routes.empty() ? u"No routes yet"_s : u"Select…"_s, QString());
  for (const Json &r : data_.routes) routes->addItem(atAssignStudent(r, "name"), atAssignStudent(r, "id"));
  routes->setCurrentIndex(std::max(0, routes->findData(routeId_)));
  connect(routes, &QComboBox::activated, this, [self, routes](int i) {
    if (self) self->chooseRoute(routes->itemData(i).toString());
  });
  form_->addWidget(new FieldLabel(u"Route Name *"_s, routes));

  auto *studentField = new PlatformTapField(student_ ? studentChoice(*student_) : u"Select…"_s, [self] {
    if (self) self->pickStudent();
  }, KvIcon::dropDown);
  studentField->setObjectName(u"assignStudent"_s);
  studentField->setAccessibleName(u"Student"_s);
  form_->addWidget(new FieldLabel(u"Student *"_s, studentField));

  const QString none = chosen ? u"Select…"_s : u"Pick a route first"_s;
  QComboBox *pickupBox = stopPicker(u"assignPickup"_s, stops, stops_.pickup, none, true);
  pickupBox->setAccessibleName(u"Pickup Stop"_s);
  connect(pickupBox, &QComboBox::activated, this, [self, pickupBox](int i) {
    if (self) self->choosePickup(pickupBox->itemData(i).toString());
  });
  form_->addWidget(new FieldLabel(u"Pickup Stop *"_s, pickupBox));
  QComboBox *dropBox = stopPicker(u"assignDrop"_s, stops, stops_.drop, none, false);
  dropBox->setAccessibleName(u"Drop Stop"_s);
  connect(dropBox, &QComboBox::activated, this, [self, dropBox](int i) {
    if (self) self->chooseDrop(dropBox->itemData(i).toString());
  });
  form_->addWidget(new FieldLabel(u"Drop Stop *"_s, dropBox));

  if (chosen) {
    // With 40 seats and 12 students the line says "12 of 40 seats taken". An unknown capacity is
    // said in words, because a count alone would not tell whether there is room.
    const std::optional<int> seats = seatsFor(chosen->value("vehicle_no", Json()), data_.vehicles);
    const int taken = assignedTo(routeId_, data_.assignments);
    const QString vehicle = atAssignStudent(*chosen, "vehicle_no");
    QString line = atAssignStudent(*chosen, "name") + u" runs "_s + (vehicle.isEmpty() ? u"no vehicle"_s : vehicle) + u" · "_s;
    line += seats ? QString::number(taken) + u" of "_s + QString::number(*seats) + u" seats taken"_s
                  : u"seat capacity unknown — set it on Manage Vehicle Detail"_s;
    const QString fare = money(chosen->value("fare", Json()));
    if (fare != u"—"_s) line += u" · "_s + fare + u" is billed to each student assigned"_s;
    // Turns red from the last seat on: 39 of 40 is plain, 40 of 40 is red. An unknown capacity
    // stays plain. The colour only informs; assign() does not look at the seats.
    QLabel *box = plainLine(line, nullptr, seats && taken >= *seats ? Kv::danger : Kv::ink, 13, 600);
    box->setObjectName(u"seatLine"_s);
    box->setStyleSheet(u"QLabel { background: #F5F8FF; border-radius: 10px; padding: 8px 10px; }"_s);
    form_->addWidget(box);
  }
  if (problem_) {
    QLabel *p = plainLine(*problem_, nullptr, Kv::danger, 13, 700);
    p->setObjectName(u"assignProblem"_s);
    form_->addWidget(p);
  }
  auto *go = new QPushButton(assigning_ ? u"Assigning…"_s : u"Assign"_s);
  go->setObjectName(u"assignButton"_s);
  go->setProperty("kind", u"filled"_s);
  go->setEnabled(!assigning_);
  connect(go, &QPushButton::clicked, this, [self] {
    if (self) self->assign();
  });
  form_->addWidget(go);
  setTabOrder(routes, studentField);
  setTabOrder(studentField, pickupBox);
  setTabOrder(pickupBox, dropBox);
  setTabOrder(dropBox, go);

  // With no route picked the title has no suffix and the list holds all mappings; a picked id that
  // is not in the loaded routes shows a dash.
  list_->addWidget(new PlatformSection(u"Student Route Mapping List"_s +
                                       (routeId_.isEmpty() ? QString() : u" · "_s + (chosen ? atAssignStudent(*chosen, "name") : u"—"_s))));
  std::vector<Json> rows;
  for (const Json &a : data_.assignments)
    if (routeId_.isEmpty() || atAssignStudent(a, "route_id") == routeId_) rows.push_back(a);
  if (rows.empty()) {
    QLabel *n = plainLine(u"No data available in table"_s, nullptr, Kv::muted, 13, 500);
    n->setObjectName(u"noMappings"_s);
    list_->addWidget(n);
    return;
  }
  for (const Json &a : rows) {
    QStringList bits;
    if (const QString adm = atAssignStudent(a, "admission_no"); !adm.isEmpty()) bits << adm;
    // The dash stays when the mapping's route is not among those loaded, so the row can still be
    // seen and removed.
    QString routeName = u"—"_s;
    for (const Json &r : data_.routes)
      if (atAssignStudent(r, "id") == atAssignStudent(a, "route_id")) {
        routeName = atAssignStudent(r, "name");
        break;
      }
    bits << routeName;
    const QString stop = atAssignStudent(a, "stop_name"), dropStop = atAssignStudent(a, "drop_stop_name");
    // A row with stop_name A and no drop stop reads "Pickup: A · Drop: A", the reverse of what
    // assignmentBody leaves out.
    bits << (stop.isEmpty() ? u"No pickup stop"_s : u"Pickup: "_s + stop + u" · Drop: "_s + (dropStop.isEmpty() ? stop : dropStop));
    const QString name = atAssignStudent(a, "student_name");
    auto *remove = new QToolButton;
    remove->setObjectName(u"removeMapping"_s);
    remove->setIcon(kvIcon(KvIcon::trash, Kv::danger));
    remove->setToolTip(plainToolTip(u"Remove "_s + name));
    remove->setAccessibleName(u"Remove "_s + name);
    remove->setEnabled(!acting());
    // The row is captured as a copy, since rows ends with this call and the click comes later.
    connect(remove, &QToolButton::clicked, this, [self, a] {
      if (self) self->unassign(a);
    });
    auto *row = new PlatformRow({.icon = KvIcon::person, .title = name, .subtitle = bits.join(u" · "_s), .trailing = remove});
    row->setObjectName(u"mappingRow"_s);
    list_->addWidget(row);
  }
}

// Checks run in the order of the form, so the message names the first field still open. The old
// problem is cleared first, or it would block a corrected form.
QCoro::Task<void> AssignStudentScreen::assign() {
  if (assigning_) co_return;
  problem_.reset();
  const Json *chosen = route();
  // Stops are asked for only when the route has some; otherwise nobody could be put on a route
  // without stops.
  const bool hasStops = chosen && !routeStops(*chosen).empty();
  if (routeId_.isEmpty()) problem_ = u"Please select a route."_s;
  else if (!student_) problem_ = u"Please select a student."_s;
  else if (hasStops && stops_.pickup.isEmpty()) problem_ = u"Please select the pickup stop."_s;
  else if (hasStops && stops_.drop.isEmpty()) problem_ = u"Please select the drop stop."_s;
  if (problem_) {
    draw();
    co_return;
  }
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer<AssignStudentScreen> self(this);
  assigning_ = true;
  draw();
  // The body is built before the write, so a choice changed while it runs does not reach it.
  const Json body = assignmentBody(student_->id, routeId_, stops_.pickup, stops_.drop);
  // The exception is carried out of the catch block so that the check on self comes before any
  // member is touched.
  std::exception_ptr failure;
  try {
    ApiClient &writer = onceParts(this, *client);
    co_await ErpApi(writer).assignTransport(body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  assigning_ = false;
  if (failure) {
    problem_ = failureMessage(failure);
    draw();
    co_return;
  }
  // Reached after a successful write only; the failure path returns above without calling
  // onceDone.
  onceDone(this);
  showSnack(this, u"Student assigned ✓"_s);
  // The route stays picked, so the next student can be put on it straight away, while student and
  // stops start empty.
  student_.reset();
  stops_ = {};
  co_await reload();
}

// The mapping is removed by student id, not by an id of its own. The lambda is a coroutine and
// reads student from its own closure, so write() has to keep the action alive until its task ends;
// it is moved in for that.
QCoro::Task<void> AssignStudentScreen::unassign(Json row) {
  const QString student = atAssignStudent(row, "student_id");
  auto action = [student](ApiClient &c) -> QCoro::Task<Json> { co_return co_await OpsApi(c).unassignTransport(student); };
  QString done = u"Mapping removed ✓"_s;
  co_await write(std::move(action), std::move(done));
}

} // namespace kavrel::transport
