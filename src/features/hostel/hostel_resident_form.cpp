/*
 * Shows one hostel resident's stay and lets the user move them to a free bed or check them out. A
 * mode decides what draw() builds: the facts with two buttons, the move form or the check-out
 * form. The reason line and the charges box are built once and put back on redraws, while the rest
 * is made anew from the members. Edits end in refresh(), which sets the error line and the send
 * button by canSend(). go() posts the change, then closes the enclosing sheet with a sentence or
 * shows the failure.
 */
#include "features/hostel/hostel_resident_form.h"

#include "core/net/api_client.h"
#include "core/values/clock.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_picker.h"
#include "features/common/once_writes.h"
#include "features/common/screen_kit.h"
#include "features/common/length_limit.h"
#include "features/common/save_failure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

namespace {


// The fixed label width lines the values up in one column over successive rows; the value takes
// the remaining width.
QWidget *fact(const QString &label, const QString &value) {
  auto *w = new QWidget;
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  QLabel *l = plainLine(label, nullptr, Kv::muted, 12.5);
  l->setFixedWidth(110);
  row->addWidget(l, 0, Qt::AlignTop);
  row->addWidget(plainLine(value, nullptr, Kv::ink, 13, 700), 1);
  return w;
}


} // namespace

// Each choice's id is the room id, a colon and the bed number, so bed 3 of room id 12 gives
// "12:3". targetRoom() and go() split it at the first colon, so a room id must not contain one.
// for_gender shows in the label and filters nothing here.
std::vector<Choice> freeBedChoices(const std::vector<Json> &rooms) {
  std::vector<Choice> out;
  for (const Json &room : rooms) {
    const Json &status = htAt(room, "status");
    if (!(status.is_string() && status.get<std::string>() == "active")) continue;
    for (const Json &bed : htMaps(htAt(room, "bed_list"))) {
      // A bed counts as free only while its resident is null.
      if (!htAt(bed, "resident").is_null()) continue;
      out.push_back({htTxt(htAt(room, "id")) + u":"_s + htTxt(htAt(bed, "bed_no")),
                     htTxt(htAt(room, "block")) + u" · Room "_s + htTxt(htAt(room, "room_no")) + u" · bed "_s +
                         htTxt(htAt(bed, "bed_no")) + u" ("_s + genderLabel(htAt(room, "for_gender")) + u")"_s});
    }
  }
  return out;
}

ResidentForm::ResidentForm(Json resident, std::vector<Json> rooms, std::vector<SetupRoomType> types, QWidget *parent)
    : QWidget(parent), resident_(std::move(resident)), rooms_(std::move(rooms)), types_(std::move(types)),
      date_(Clock::today()) {
  setObjectName(u"residentForm"_s);
  box_ = new QVBoxLayout(this);
  box_->setContentsMargins(0, 0, 0, 0);
  box_->setSpacing(8);
  reason_ = new QLineEdit;
  reason_->setObjectName(u"vacateReason"_s);
  reason_->setAccessibleName(u"Reason"_s);
  reason_->setPlaceholderText(u"e.g. Left school, became a day scholar"_s);
  limitLength(reason_, 200);
  // textEdited fires for the user's typing, not for setText.
  connect(reason_, &QLineEdit::textEdited, this, [this] { refresh(); });
  // Enter reaches go() without passing the button, so go() has to test canSend() itself.
  connect(reason_, &QLineEdit::returnPressed, this, [this] { go(); });
  charges_ = new ChargesBox(this);
  charges_->hide();
  connect(charges_, &ChargesBox::roomTyped, this, [this] {
    // From here sync() leaves the room charge alone, until another bed is picked.
    roomTyped_ = true;
    refresh();
  });
  connect(charges_, &ChargesBox::messTyped, this, [this] { refresh(); });
  // Captured by value as the fee before the move; the note sets it beside the new total, so room
  // 3000 and mess 2000 read as 5000 a month.
  const double was = htNum(htAt(resident_, "monthly_fee"));
  charges_->setNote([was](double room, double mess) {
    return QString(u"From the moving day the new stay is billed room "_s + htMoney(Json(room)) + u" + mess "_s +
                   htMoney(Json(mess)) + u" = "_s + htMoney(Json(room + mess)) + u" a month (was "_s + htMoney(Json(was)) +
                   u")."_s);
  });
  // With only a room fee recorded, mess starts at 0. With neither recorded it stays blank, and
  // canSend() then holds the move back until an amount is typed.
  if (!htAt(resident_, "mess_fee").is_null())
    charges_->mess()->setText(chargeText(htNum(htAt(resident_, "mess_fee"))));
  else if (!htAt(resident_, "room_fee").is_null())
    charges_->mess()->setText(u"0"_s);
  sync();
  draw();
}

std::optional<Json> ResidentForm::targetRoom() const {
  if (target_.isEmpty()) return std::nullopt;
  const QString id = target_.section(u':', 0, 0);
  for (const Json &room : rooms_)
    if (htTxt(htAt(room, "id")) == id) return room;
  return std::nullopt;
}

// Empty when no bed is picked or its room isn't in rooms_. The bed count is clamped before the
// cast because converting a double outside int's range is undefined.
std::optional<SetupRoomType> ResidentForm::targetType() const {
  const auto room = targetRoom();
  if (!room) return std::nullopt;
  return findRoomType(types_, htTxt(htAt(*room, "room_type")), int(std::clamp(htNum(htAt(*room, "beds")), 0.0, 1e6)));
}

// Prefills the room charge: the target type's fee first, else the resident's present room fee,
// else blank. A charge the user typed is never overwritten.
void ResidentForm::sync() {
  if (roomTyped_) return;
  if (const auto t = targetType())
    charges_->room()->setText(chargeText(t->fee));
  else if (!htAt(resident_, "room_fee").is_null())
    charges_->room()->setText(chargeText(htNum(htAt(resident_, "room_fee"))));
  else
    charges_->room()->clear();
}

void ResidentForm::setMode(Mode mode) {
  mode_ = mode;
  // A failed save's message goes once the user steps back to the facts.
  if (mode == Mode::view) error_.reset();
  draw();
}

void ResidentForm::setTarget(const QString &bedKey) {
  target_ = bedKey;
  // A charge typed for the previous bed doesn't carry over; it must be cleared before sync(),
  // which would otherwise return at once.
  roomTyped_ = false;
  sync();
  draw();
}

bool ResidentForm::canSend() const {
  if (mode_ == Mode::shift)
    return !target_.isEmpty() && !charges_->room()->text().trimmed().isEmpty() &&
           !charges_->mess()->text().trimmed().isEmpty() && charges_->problem().isEmpty();
  // The reason counts trimmed, so spaces alone or a single letter keep check-out disabled.
  if (mode_ == Mode::vacate) return reason_->text().trimmed().size() >= 2;
  return false;
}

void ResidentForm::refresh() {
  charges_->refresh();
  // a charge that is no amount says why the button is off
  if (errorLine_) errorLine_->setText(error_ || mode_ != Mode::shift ? errorShown() : charges_->problem());
  if (buttons_) buttons_->setState(canSend(), saving_);
}

void ResidentForm::draw() {
  // The two lasting inputs leave the layout before it is cleared, so their widgets and typed text
  // outlive the redraw.
  box_->removeWidget(charges_);
  charges_->hide();
  box_->removeWidget(reason_);
  reason_->setParent(this);
  reason_->hide();
  clearLayout(box_);
  // Null until this pass makes new ones; the view mode returns before that, and refresh() tests
  // both for null.
  errorLine_ = nullptr;
  buttons_ = nullptr;
  const Json &r = resident_;
  box_->addWidget(fact(u"Room"_s, htTxt(htAt(r, "block")) + u" "_s + htTxt(htAt(r, "room_no")) + u", bed "_s +
                                      htTxt(htAt(r, "bed_no"))));
  box_->addWidget(fact(u"Since"_s, htDay(htTxt(htAt(r, "from_date")))));
  const QString meal = htTxt(htAt(r, "meal_plan"));
  box_->addWidget(fact(u"Meal plan"_s, meal.isEmpty() ? u"—"_s : meal));
  const Json &roomFee = htAt(r, "room_fee"), &messFee = htAt(r, "mess_fee");
  box_->addWidget(fact(u"Room charge"_s, roomFee.is_null() ? u"Not recorded apart"_s : htMoney(roomFee)));
  box_->addWidget(fact(u"Mess charge"_s, messFee.is_null() ? u"Not recorded apart"_s : htMoney(messFee)));
  box_->addWidget(fact(u"Monthly fee"_s, htMoney(htAt(r, "monthly_fee")) +
                                             (!roomFee.is_null() || !messFee.is_null() ? u" (room + mess)"_s : u""_s)));
  QPointer<ResidentForm> self(this);
  if (mode_ == Mode::view) {
    // on a phone the second button takes a line of its own
    auto *row = new FlowLayout(nullptr, 8, Qt::AlignRight);
    auto *out = new QPushButton(u"Check out"_s);
    out->setObjectName(u"toVacate"_s);
    out->setProperty("kind", u"outlined"_s);
    // The mode change goes through htLater because draw() clears away the very button whose click
    // is being handled. The guarded pointer is tested again inside, as the form may be gone by
    // then.
    connect(out, &QPushButton::clicked, this, [self] { if (self) htLater(self, [self] { if (self) self->setMode(Mode::vacate); }); });
    row->addWidget(out);
    auto *move = new QPushButton(u"Move to another bed"_s);
    move->setObjectName(u"toShift"_s);
    move->setProperty("kind", u"filled"_s);
    connect(move, &QPushButton::clicked, this, [self] { if (self) htLater(self, [self] { if (self) self->setMode(Mode::shift); }); });
    row->addWidget(move);
    box_->addLayout(row);
    return;
  }
  if (mode_ == Mode::shift) {
    auto *to = new KvPicker({.label = u"Move to"_s,
                             .value = target_.isEmpty() ? std::nullopt : std::optional(target_),
                             .choices = freeBedChoices(rooms_),
                             .onChanged = [self](QString id) { if (self) htLater(self, [self, id] { if (self) self->setTarget(id); }); },
                             .hint = u"Choose a free bed…"_s,
                             .emptyHint = u"No free bed in a room in use"_s,
                             .labelAbove = true});
    to->setObjectName(u"shiftTarget"_s);
    box_->addWidget(to);
  } else {
    box_->addWidget(plainLine(u"Reason"_s, nullptr, Kv::secondary, 12.5, 600));
    box_->addWidget(reason_);
    reason_->show();
  }
  // The chosen day is kept in date_, so the field made by the next redraw starts from it.
  auto *date = htDateField(mode_ == Mode::shift ? u"Moving on"_s : u"Leaving on"_s, date_, [self](QDate d) {
    if (self) self->date_ = d;
  });
  date->setObjectName(u"residentDate"_s);
  box_->addWidget(date);
  // The charges appear only once a bed is picked, since the prefilled room charge and its caption
  // depend on that room's type.
  if (mode_ == Mode::shift && !target_.isEmpty()) {
    const auto t = targetType();
    charges_->setCaptions(t ? QString(u"Standard charge, "_s + t->label) : u"New room's type not in Hostel Setup"_s,
                          meal.isEmpty() ? u"No mess plan"_s : meal);
    charges_->setMessEnabled(true);
    box_->addWidget(charges_);
    charges_->show();
  }
  errorLine_ = new HtFormError;
  box_->addWidget(errorLine_);
  buttons_ = new HtFormButtons(mode_ == Mode::shift ? u"Move"_s : u"Check out"_s, u"Back"_s);
  buttons_->setOnCancel([self] {
    if (self) htLater(self, [self] { if (self) self->setMode(Mode::view); });
  });
  connect(buttons_, &HtFormButtons::saveClicked, this, [self] {
    if (self) self->go();
  });
  box_->addWidget(buttons_);
  refresh();
}

// Sends the move or the check-out. The form can be destroyed while the request runs, so after the
// co_await only locals are read until self has been tested.
QCoro::Task<void> ResidentForm::go() {
  if (saving_ || !canSend()) co_return;
  QPointer<ResidentForm> self(this);
  saving_ = true;
  error_.reset();
  refresh();
  // Copied out of resident_ beforehand, since the success message is put together after the wait.
  const QString allocation = htTxt(htAt(resident_, "allocation_id"));
  const QString name = htTxt(htAt(resident_, "name"));
  std::exception_ptr failure;
  QString message;
  try {
    ApiClient &writer = once(this, htApi(this));
    if (mode_ == Mode::shift) {
      bool ok = false;
      const int bed = target_.section(u':', 1).toInt(&ok);
      Json body = shiftBody(target_.section(u':', 0, 0), bed, htIsoDay(date_), charges_->roomCharge(), charges_->messCharge());
      // toInt gives 0 for text that is no number, so null is sent rather than a bed 0; "12:3"
      // gives bed 3.
      if (!ok) body["bed_no"] = nullptr;
      const Json reply = co_await writer.post(shiftPath(allocation), body);
      requireObject(reply);
      message = name + u" moved to "_s + htTxt(htAt(reply, "block")) + u" room "_s + htTxt(htAt(reply, "room_no")) + u", bed "_s +
                htTxt(htAt(reply, "bed_no"));
    } else {
      Json body = Json::object();
      body["reason"] = ss(reason_->text().trimmed());
      body["to_date"] = ss(htIsoDay(date_));
      co_await writer.post(vacatePath(allocation), body);
      message = name + u" checked out of the hostel"_s;
    }
  } catch (...) {
    // Held until after the self test, because showing the error writes to members.
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Reset before refresh(), so that after a failure the button can be used again with the input
  // still in place.
  saving_ = false;
  if (failure) {
    error_ = htErr(failure, u"Could not save"_s);
    refresh();
    co_return;
  }
  if (BottomSheet *sheet = BottomSheet::of(this)) sheet->finishWith(message);
}

} // namespace kavrel::hostel
