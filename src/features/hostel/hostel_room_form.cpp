/*
 * Edits one room in a Json, values_, which the pickers write directly and the line edits reach
 * through copyFields(). draw() lays the form out again after each pick, since the block decides
 * whether the floor is a list or free text and the type may set the beds; typing only runs
 * refreshHints(). problem() pulls the fields in and checks them, and save() relies on that before
 * it builds the request from values_. stored_ holds the values an existing room came with, so that
 * a choice the set-up no longer lists can still be recognised.
 */
#include "features/hostel/hostel_room_form.h"

#include "core/net/api_client.h"
#include "features/common/kv_picker.h"
#include "features/common/once_writes.h"
#include "features/common/screen_kit.h"
#include "features/common/length_limit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

namespace {

QString textIn(const Json &v) { return v.is_null() ? QString() : textOf(v).trimmed(); }

// Text that is not a whole number counts as 0: " 4 " gives 4, while "four" and an empty field give
// 0. The form's check then sees that 0.
int bedsOf(const QString &typed) {
  bool ok = false;
  const int n = typed.trimmed().toInt(&ok);
  return ok ? n : 0;
}

// A new room passes through the same code with an empty object, which is where its defaults come
// from: 2 beds, for "any", status "active" and empty texts.
Json initialValues(const std::optional<Json> &room) {
  const Json r = room.value_or(Json::object());
  Json v = Json::object();
  for (const char *key : {"block", "room_no", "floor", "room_type"}) v[key] = ss(htTxt(htAt(r, key)));
  const Json &beds = htAt(r, "beds");
  const double n = htNum(beds);
  // The range test comes before the cast because turning a double that does not fit into an int is
  // undefined. A stored 3 stays 3, while 2e9 becomes 0.
  v["beds"] = beds.is_null() ? 2 : (std::abs(n) < 1e6 ? int(n) : 0);
  const QString g = htTxt(htAt(r, "for_gender")), st = htTxt(htAt(r, "status"));
  v["for_gender"] = ss(g.isEmpty() ? u"any"_s : g);
  v["status"] = ss(st.isEmpty() ? u"active"_s : st);
  v["notes"] = ss(htTxt(htAt(r, "notes")));
  return v;
}

// Gives the check trimmed texts and a plain int; a bed value that is not a JSON integer becomes 0.
RoomFormValues formValues(const Json &v) {
  return {textIn(htAt(v, "block")), textIn(htAt(v, "room_no")), textIn(htAt(v, "floor")), textIn(htAt(v, "room_type")),
          htAt(v, "beds").is_number_integer() ? int(htAt(v, "beds").get<qint64>()) : 0, textIn(htAt(v, "notes"))};
}

QLineEdit *field(const QString &name, const QString &text, int maxLength) {
  auto *f = new QLineEdit(text);
  f->setObjectName(name);
  if (maxLength > 0) limitLength(f, maxLength);
  return f;
}


} // namespace

// Writes all eight keys whatever is missing from the input. Beds go out as a number even when they
// arrive as text: "4" becomes 4 and "x" becomes 0, while an integer is passed through unchanged.
Json roomRequestBody(const Json &values) {
  Json b = Json::object();
  for (const char *key : {"block", "room_no", "floor", "room_type", "beds", "for_gender", "status", "notes"}) {
    const Json &v = htAt(values, key);
    if (std::string(key) == "beds") {
      if (v.is_number_integer()) {
        b[key] = v;
      } else {
        bool ok = false;
        const int n = textIn(v).toInt(&ok);
        b[key] = ok ? n : 0;
      }
      continue;
    }
    b[key] = ss(textIn(v));
  }
  return b;
}

// values_ is built from the member room_, not from the parameter, which has been moved from by
// then. This depends on room_ being declared before values_ in the class.
RoomForm::RoomForm(std::optional<Json> room, HostelSetup setup, QWidget *parent)
    : QWidget(parent), room_(std::move(room)), setup_(std::move(setup)), values_(initialValues(room_)) {
  setObjectName(u"roomForm"_s);
  // Taken before the user can touch anything, so it keeps what the room was saved with. For a new
  // room it stays empty, and there is no earlier value to fall back on.
  if (room_) stored_ = values_;
  // Picking a type may overwrite the bed count only for a new room or one with no residents. With
  // 2 beds occupied, the count in the field stays until someone types another.
  bedsFromType_ = !room_ || htNum(htAt(*room_, "occupied")) == 0;
  box_ = new QVBoxLayout(this);
  box_->setContentsMargins(0, 0, 0, 0);
  box_->setSpacing(8);
  roomNo_ = field(u"roomNo"_s, textIn(values_["room_no"]), 20);
  roomNo_->setPlaceholderText(u"e.g. 101"_s);
  floor_ = field(u"roomFloor"_s, textIn(values_["floor"]), 8);
  beds_ = field(u"roomBeds"_s, QString::number(values_["beds"].get<int>()), 3);
  beds_->setInputMethodHints(Qt::ImhDigitsOnly);
  notes_ = field(u"roomNotes"_s, textIn(values_["notes"]), 500);
  const std::pair<QLineEdit *, QString> named[] = {
      {roomNo_, u"Room number"_s}, {floor_, u"Floor"_s}, {beds_, u"Beds"_s}, {notes_, u"Notes"_s}};
  for (const auto &[f, label] : named) {
    f->setAccessibleName(label);
    // textEdited fires for typing but not for setText(), so the bed count filled in by
    // setRoomType() does not come through here. An edit to the notes leaves the error standing, as
    // the notes are not what it is about. The init-capture is needed because f is a structured
    // binding.
    connect(f, &QLineEdit::textEdited, this, [this, f = f] {
      if (f != notes_) error_.reset();
      refreshHints();
    });
    connect(f, &QLineEdit::returnPressed, this, [this] { save(); });
  }
  draw();
}

std::optional<RoomFormValues> RoomForm::stored() const {
  if (!stored_) return std::nullopt;
  return formValues(*stored_);
}

// The floor field is copied only while the block has no floor list. With a list, the picker has
// written values_["floor"], and the unused text field would overwrite that pick with old text.
void RoomForm::copyFields() {
  values_["room_no"] = ss(roomNo_->text());
  values_["beds"] = bedsOf(beds_->text());
  values_["notes"] = ss(notes_->text());
  if (floorsOfBlock().isEmpty()) values_["floor"] = ss(floor_->text());
}

// The first set-up block with the same name decides. An empty list, from an unknown block or one
// without floors, switches the form to the free text field.
QStringList RoomForm::floorsOfBlock() const {
  const QString block = textIn(values_["block"]);
  for (const SetupBlock &b : setup_.blocks)
    if (hostelSameName(Json(ss(b.name)), Json(ss(block)))) return floorChoices(b.floors);
  return {};
}

// Prefers the spelling found in the block's list. Failing that, a floor is still shown if the room
// was saved with it: a room stored on floor 5 keeps showing 5 after its block's list stops at 3,
// but a new room shows nothing there.
QString RoomForm::floorShown() const {
  const QString floor = textIn(values_["floor"]);
  if (const auto in = floorInList(floorsOfBlock(), floor)) return *in;
  if (!floor.isEmpty() && stored_ && hostelSameName(htAt(*stored_, "floor"), Json(ss(floor)))) return floor;
  return {};
}

// Although const, this writes values_, since the fields are copied in first so that the check sees
// what is typed now. Callers such as save() count on values_ being current afterwards.
QString RoomForm::problem() const {
  RoomForm *self = const_cast<RoomForm *>(this);
  self->copyFields();
  RoomFormValues v = formValues(values_);
  // With a floor list, the list's spelling is checked. When no floor can be shown, the raw value
  // goes in instead, so the check sees a floor that does not belong to the block rather than a
  // blank one.
  if (!floorsOfBlock().isEmpty()) v.floor = floorShown().isEmpty() ? textIn(values_["floor"]) : floorShown();
  return roomFormProblem(setup_.blocks, v, stored(), setup_.types);
}

QString RoomForm::errorShown() const { return error_.value_or(QString()); }

void RoomForm::setBlock(const QString &block) {
  values_["block"] = ss(block);
  error_.reset();
  draw();
}

void RoomForm::setFloor(const QString &floor) {
  values_["floor"] = ss(floor);
  error_.reset();
  draw();
}

void RoomForm::setRoomType(const QString &type) {
  values_["room_type"] = ss(type);
  if (bedsFromType_)
    for (const SetupRoomType &t : setup_.types)
      if (t.label == type && t.beds > 0) {
        beds_->setText(QString::number(t.beds));
        break;
      }
  error_.reset();
  draw();
}

void RoomForm::setChoice(const char *key, const QString &value) {
  if (!value.isEmpty()) values_[key] = ss(value); // a cleared choice keeps the value it had
  draw();
}

void RoomForm::refreshHints() {
  const QString p = problem();
  if (hint_) {
    hint_->setText(p);
    // The hint and the error are not shown together: while an error stands, the hint is hidden
    // even though its text is kept up to date.
    hint_->setVisible(!error_ && !p.isEmpty());
  }
  if (errorLine_) errorLine_->setText(errorShown());
  // Save stays enabled when there is a problem, so pressing it reaches save(), which then shows
  // the problem as an error.
  if (buttons_) buttons_->setState(true, busy_);
}

void RoomForm::draw() {
  // Typed text goes into values_ before the pickers below are rebuilt from it.
  copyFields();
  for (QLineEdit *f : {roomNo_, floor_, beds_, notes_}) {
    f->setParent(this);
    f->hide();
  }
  clearLayout(box_);
  hint_ = nullptr;
  errorLine_ = nullptr;
  buttons_ = nullptr;
  QPointer<RoomForm> self(this);
  const auto caption = [this](const QString &text) { box_->addWidget(plainLine(text, nullptr, Kv::secondary, 12.5, 600)); };
  const auto put = [this](QLineEdit *f) {
    f->setParent(nullptr);
    box_->addWidget(f);
    f->show();
  };
  QStringList blockNames;
  for (const SetupBlock &b : setup_.blocks) blockNames << b.name;
  // The saved block is passed in beside the set-up's names. The picker then marks a block as
  // chosen only if it is in the resulting list, and otherwise shows its hint.
  const QStringList blocks = choicesKeeping(blockNames, stored_ ? std::optional(textIn((*stored_)["block"])) : std::nullopt);
  std::vector<Choice> blockChoices;
  for (const QString &b : blocks) blockChoices.push_back({b, b});
  const QString block = textIn(values_["block"]);
  // setBlock() ends in draw(), which clears the layout holding this picker. The change therefore
  // goes through htLater() instead of running inside the picker's own callback, and self is tested
  // again when it runs.
  auto *blockPick = new KvPicker({.label = u"Block / building"_s,
                                  .value = blocks.contains(block) ? std::optional(block) : std::nullopt,
                                  .choices = blockChoices,
                                  .onChanged = [self](QString id) { if (self) htLater(self, [self, id] { if (self) self->setBlock(id); }); },
                                  .hint = u"Choose a block"_s,
                                  .emptyHint = u"No blocks in Hostel Setup"_s,
                                  .labelAbove = true});
  blockPick->setObjectName(u"roomBlock"_s);
  box_->addWidget(blockPick);
  caption(u"Room number"_s);
  put(roomNo_);
  const QStringList floors = floorsOfBlock();
  if (!floors.isEmpty()) {
    const QString shown = floorShown();
    std::vector<Choice> choices;
    // A floor kept from the saved room may be missing from the block's list; it is put first so
    // that the picker has an entry for its value.
    if (!shown.isEmpty() && !floors.contains(shown)) choices.push_back({shown, shown});
    for (const QString &f : floors) choices.push_back({f, f == u"G" ? u"G (ground)"_s : u"Floor "_s + f});
    auto *floorPick = new KvPicker({.label = u"Floor"_s,
                                    .value = shown.isEmpty() ? std::nullopt : std::optional(shown),
                                    .choices = choices,
                                    .onChanged = [self](QString id) { if (self) htLater(self, [self, id] { if (self) self->setFloor(id); }); },
                                    .hint = u"Choose a floor"_s,
                                    .labelAbove = true});
    floorPick->setObjectName(u"roomFloorPick"_s);
    box_->addWidget(floorPick);
    QString line;
    for (const SetupBlock &b : setup_.blocks)
      if (hostelSameName(Json(ss(b.name)), Json(ss(block)))) {
        if (!b.hostel.isEmpty()) line = b.hostel + u" · "_s;
        break;
      }
    const int n = int(floors.size());
    // Reads, for example, "North has 1 floor, from Hostel Setup" or "North has 3 floors, from
    // Hostel Setup", after the hostel's name if the block has one.
    line += block + u" has "_s + QString::number(n) + u" floor"_s + (n == 1 ? u""_s : u"s"_s) + u", from Hostel Setup"_s;
    box_->addWidget(plainLine(line, nullptr, Kv::muted, 12.5));
  } else {
    caption(u"Floor"_s);
    put(floor_);
    box_->addWidget(plainLine(u"A number, or G for ground"_s, nullptr, Kv::muted, 12.5));
  }
  QStringList typeLabels;
  for (const SetupRoomType &t : setup_.types) typeLabels << t.label;
  const QStringList types = choicesKeeping(typeLabels, stored_ ? std::optional(textIn((*stored_)["room_type"])) : std::nullopt);
  std::vector<Choice> typeChoices;
  for (const QString &t : types) {
    // The plain label stays as the choice's id and is what gets saved; the fuller text from
    // roomTypeOption() is only for display. A type that is not in the set-up shows its bare label.
    QString label = t;
    for (const SetupRoomType &st : setup_.types)
      if (hostelSameName(Json(ss(st.label)), Json(ss(t)))) {
        label = roomTypeOption(st);
        break;
      }
    typeChoices.push_back({t, label});
  }
  const QString type = textIn(values_["room_type"]);
  auto *typePick = new KvPicker({.label = u"Room type"_s,
                                 .value = types.contains(type) ? std::optional(type) : std::nullopt,
                                 .choices = typeChoices,
                                 .onChanged = [self](QString id) { if (self) htLater(self, [self, id] { if (self) self->setRoomType(id); }); },
                                 .hint = u"Choose a room type"_s,
                                 .emptyHint = u"No room types in Hostel Setup"_s,
                                 .labelAbove = true});
  typePick->setObjectName(u"roomType"_s);
  box_->addWidget(typePick);
  caption(u"Beds"_s);
  put(beds_);
  const auto choicePicker = [&](const char *key, const QString &label, std::vector<Choice> choices, const QString &name) {
    const QString k = QString::fromLatin1(key);
    auto *p = new KvPicker({.label = label,
                            .value = textIn(values_[key]),
                            .choices = std::move(choices),
                            .onChanged =
                                [self, k](QString id) {
                                  // The key travels as a QString and is turned back into one of
                                  // two literals here, so setChoice() gets a pointer that is valid
                                  // whenever the delayed call runs.
                                  if (self) htLater(self, [self, k, id] { if (self) self->setChoice(k == u"status" ? "status" : "for_gender", id); });
                                },
                            .hint = u"Select…"_s,
                            .labelAbove = true});
    p->setObjectName(name);
    box_->addWidget(p);
  };
  choicePicker("for_gender", u"For"_s, {{u"any"_s, u"Anyone"_s}, {u"boys"_s, u"Boys"_s}, {u"girls"_s, u"Girls"_s}}, u"roomFor"_s);
  choicePicker("status", u"Status"_s,
               {{u"active"_s, u"In use"_s}, {u"maintenance"_s, u"Under maintenance"_s}, {u"closed"_s, u"Closed"_s}},
               u"roomStatus"_s);
  caption(u"Notes"_s);
  put(notes_);
  hint_ = plainLine(QString(), nullptr, Kv::muted, 12.5);
  hint_->setObjectName(u"roomHint"_s);
  box_->addWidget(hint_);
  if (setup_.blocks.empty() || setup_.types.empty())
    box_->addWidget(plainLine(u"Blocks and room types are kept in Hostel Setup; add them there and they appear here."_s, nullptr,
                              Kv::muted, 12.5));
  errorLine_ = new HtFormError;
  box_->addWidget(errorLine_);
  buttons_ = new HtFormButtons(u"Save"_s, u"Cancel"_s);
  connect(buttons_, &HtFormButtons::saveClicked, this, [self] {
    if (self) self->save();
  });
  box_->addWidget(buttons_);
  // Must come last: it fills the hint, the error line and the button state, which exist only from
  // this point on.
  refreshHints();
}

QCoro::Task<void> RoomForm::save() {
  // Enter in a field and the Save button both lead here, so a second press during a request is
  // dropped.
  if (busy_) co_return;
  const QString p = problem();
  if (!p.isEmpty()) {
    error_ = p;
    refreshHints();
    co_return;
  }
  QPointer<RoomForm> self(this);
  busy_ = true;
  error_.reset();
  refreshHints();
  // The floor is adjusted in a copy, so a refused save leaves values_ as the user entered it.
  Json working = values_;
  if (!floorsOfBlock().isEmpty()) working["floor"] = ss(floorShown().isEmpty() ? textIn(values_["floor"]) : floorShown());
  const Json body = roomRequestBody(working);
  const QString id = room_ ? htTxt(htAt(*room_, "id")) : QString();
  // The exception is kept rather than handled in the catch, so that success and failure both pass
  // the self test below before a member is touched.
  std::exception_ptr failure;
  try {
    ApiClient &writer = once(this, htApi(this));
    if (room_)
      co_await writer.put(u"/api/erp/hostel/rooms/"_s + encodeComponent(id), body);
    else
      co_await writer.post(u"/api/erp/hostel/rooms"_s, body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  busy_ = false;
  if (failure) {
    error_ = htErr(failure, u"Could not save the room"_s);
    refreshHints();
    co_return;
  }
  // Uses the number from the body that was sent, trimmed: " 101 " typed for a new room gives "Room
  // 101 added".
  const QString message = u"Room "_s + qs(body["room_no"].get<std::string>()) + (room_ ? u" saved"_s : u" added"_s);
  if (BottomSheet *sheet = BottomSheet::of(this)) sheet->finishWith(message);
}

} // namespace kavrel::hostel
