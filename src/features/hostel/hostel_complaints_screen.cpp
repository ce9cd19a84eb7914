/*
 * Lists hostel complaints by view, moves them through their states and logs new ones. load()
 * fetches the list for view_, present() keeps it in complaints_, and draw() rebuilds the page from
 * complaints_, view_ and acting_ without a request. Card actions go through update(), which lets
 * one change run at a time and reloads after success; resolve() first asks in a sheet what was
 * done. newComplaint() reads the rooms and opens a ComplaintForm, which posts the complaint itself
 * and closes its sheet, and the screen then reloads.
 */
#include "features/hostel/hostel_complaints_screen.h"

#include "core/hostel/hostel_flow.h"
#include "core/net/api_client.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/length_limit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

namespace {

// The two states in which a card offers the priority menu and the Resolved button.
bool isActive(const QString &status) { return status == u"open" || status == u"in_progress"; }

// The button has no parent until the caller adds it to a layout. name() gives the colour as
// #rrggbb, so an alpha value in color is dropped.
QPushButton *textAction(const QString &label, const QString &name, Argb color) {
  auto *b = new QPushButton(label);
  b->setObjectName(name);
  b->setProperty("kind", u"text"_s);
  b->setStyleSheet(u"color: "_s + QColor::fromRgba(color).name() + u";"_s);
  return b;
}
} // namespace

// These strings are sent as the category as well as shown through htTitle(), so rewording one
// changes the request and not just the label.
const QStringList &complaintKinds() {
  static const QStringList kinds{u"maintenance"_s, u"electrical"_s, u"plumbing"_s, u"furniture"_s, u"cleanliness"_s,
                                 u"food"_s,        u"security"_s,   u"discipline"_s, u"other"_s};
  return kinds;
}

// The order here is the order in the card's menu and in the form's picker.
const QStringList &complaintPriorities() {
  static const QStringList p{u"urgent"_s, u"high"_s, u"normal"_s, u"low"_s};
  return p;
}

// Decides both whether canLog() insists on a room and how the room picker is worded. A kind not
// named here needs a room, so one newly added to complaintKinds() does too until it is listed.
bool roomOptional(const QString &kind) {
  return kind == u"food" || kind == u"security" || kind == u"other" || kind == u"cleanliness";
}

// Normal, low and any value not known here share the neutral tone.
KvTone priorityTone(const QString &priority) {
  if (priority == u"urgent") return KvTone::danger;
  if (priority == u"high") return KvTone::warn;
  return KvTone::neutral;
}

// resolved_on, not the status, picks the wording: with days_open at 3, a null resolved_on gives "3
// d open" and a date gives "fixed in 3 d".
QString complaintTimeLine(const Json &c) {
  const QString days = htTxt(htAt(c, "days_open"));
  const QString age = htAt(c, "resolved_on").is_null() ? QString(days + u" d open"_s) : QString(u"fixed in "_s + days + u" d"_s);
  return u"Reported "_s + htDay(htTxt(htAt(c, "raised_on"))) + u" · "_s + age + u" · "_s + htTitle(htTxt(htAt(c, "status")));
}

Json complaintBody(const QString &roomId, const QString &kind, const QString &description, const QString &priority,
                   const QString &assignedTo) {
  Json b = Json::object();
  // No room is sent as null, not as an empty string; the form's first room choice has the empty id
  // that leads here.
  b["room_id"] = roomId.isEmpty() ? Json(nullptr) : Json(ss(roomId));
  b["category"] = ss(kind);
  b["description"] = ss(description.trimmed());
  b["priority"] = ss(priority);
  b["assigned_to"] = orNull(assignedTo);
  return b;
}

HostelComplaintsScreen::HostelComplaintsScreen(QWidget *parent)
    : HtPage(u"Hostel Complaints"_s, u"Could not load the complaints."_s, parent) {
  setObjectName(u"hostelComplaintsScreen"_s);
  QPointer<HostelComplaintsScreen> self(this);
  setAddAction(u"Log a complaint"_s, [self] {
    if (self) self->newComplaint();
  });
}

void HostelComplaintsScreen::setView(const QString &view) {
  view_ = view;
  reload(); // a newer load voids the older one: a late list of another view never shows
}

QCoro::Task<Json> HostelComplaintsScreen::load() {
  const QString view = view_;
  const Json reply = co_await client().get(u"/api/erp/hostel/complaints?view="_s + encodeComponent(view));
  // The list is wrapped in an object under "items", the key present() reads it back from.
  co_return Json{{"items", htMaps(reply)}};
}

void HostelComplaintsScreen::present(const Json &data) {
  complaints_ = data["items"].get<std::vector<Json>>();
  draw();
}

// Safe to repeat at any time after a load, is not the point; it is needed after each change of
// acting_, because cards take their enabled state from it only while being built.
void HostelComplaintsScreen::draw() {
  QVBoxLayout *col = column();
  clearLayout(col);
  col->addWidget(plainLine(u"Repairs and other problems in the hostel, from being reported to being put right."_s, nullptr));
  QPointer<HostelComplaintsScreen> self(this);
  auto *views = new HtViews({{u"open"_s, u"Open"_s}, {u"resolved"_s, u"Resolved"_s}, {u"all"_s, u"All"_s}}, view_,
                            [self](QString key) {
                              // Put off by one turn, since setView() leads to a draw that clears
                              // away the very HtViews whose callback is running. The screen can go
                              // in between, so self is tested again.
                              if (self) htLater(self, [self, key] { if (self) self->setView(key); });
                            });
  col->addWidget(views);
  if (complaints_.empty()) {
    auto *note = new Note(view_ == u"open" ? u"Nothing open."_s : u"No complaints here."_s, KvIcon::construction);
    note->setObjectName(u"complaintsNote"_s);
    col->addWidget(note);
  }
  for (const Json &c : complaints_) col->addWidget(card(c));
  col->addStretch(1);
}

// The status decides the controls: open gets the priority menu, Being fixed and Resolved;
// in_progress gets the menu and Resolved; resolved gets Reopen alone. Any other status shows the
// card without actions.
QWidget *HostelComplaintsScreen::card(const Json &c) {
  const QString id = htTxt(htAt(c, "id")), status = htTxt(htAt(c, "status")), priority = htTxt(htAt(c, "priority"));
  const bool active = isActive(status);
  QPointer<HostelComplaintsScreen> self(this);
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  auto *top = new QHBoxLayout;
  top->addWidget(plainLine(htTitle(htTxt(htAt(c, "category"))), nullptr, Kv::secondary, 13, 700), 1);
  auto *chip = new KvChip(htTitle(priority), priorityTone(priority));
  chip->setObjectName(u"priorityChip"_s);
  top->addWidget(chip, 0, Qt::AlignTop);
  if (active) {
    auto *pick = new QToolButton;
    pick->setObjectName(u"priorityMenu"_s);
    pick->setIcon(kvIcon(KvIcon::dropDown, Kv::secondary));
    pick->setToolTip(u"Priority"_s);
    pick->setAccessibleName(u"Priority: "_s + htTitle(priority));
    pick->setPopupMode(QToolButton::InstantPopup);
    pick->setEnabled(!acting_);
    auto *menu = new QMenu(pick);
    for (const QString &p : complaintPriorities())
      menu->addAction(htTitle(p), this, [self, id, p] {
        if (self) self->update(id, Json{{"priority", ss(p)}});
      });
    pick->setMenu(menu);
    top->addWidget(pick, 0, Qt::AlignTop);
  }
  col->addLayout(top);
  col->addWidget(plainLine(htTxt(htAt(c, "description")), nullptr, Kv::ink, 13.5));
  const QString resolution = htTxt(htAt(c, "resolution"));
  if (!resolution.isEmpty()) {
    QLabel *done = plainLine(resolution, nullptr, Kv::okText, 13);
    done->setObjectName(u"resolution"_s);
    col->addWidget(done);
  }
  const QString room = htTxt(htAt(c, "room")), student = htTxt(htAt(c, "student")), to = htTxt(htAt(c, "assigned_to"));
  // A missing room is spelled out and a missing student is skipped, while a missing assignee shows
  // as a dash. With room "B-12" and nothing else the line reads "B-12 · with —".
  QStringList who{room.isEmpty() ? u"No room"_s : room};
  if (!student.isEmpty()) who << student;
  who << u"with "_s + (to.isEmpty() ? u"—"_s : to);
  col->addWidget(plainLine(who.join(u" · "_s), nullptr, Kv::muted, 12.5));
  col->addWidget(plainLine(complaintTimeLine(c), nullptr, Kv::muted, 12.5));
  if (active || status == u"resolved") {
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    if (status == u"open") {
      QPushButton *fixing = textAction(u"Being fixed"_s, u"beingFixed"_s, Kv::brand);
      fixing->setEnabled(!acting_);
      connect(fixing, &QPushButton::clicked, this, [self, id] {
        if (self) self->update(id, Json{{"status", "in_progress"}});
      });
      row->addWidget(fixing);
    }
    if (active) {
      QPushButton *resolved = textAction(u"Resolved"_s, u"markResolved"_s, Kv::okText);
      resolved->setEnabled(!acting_);
      // Takes a copy of the whole complaint, since the sheet shows its room and description and
      // complaints_ can be replaced by a reload meanwhile.
      connect(resolved, &QPushButton::clicked, this, [self, c] {
        if (self) self->resolve(c);
      });
      row->addWidget(resolved);
    } else {
      QPushButton *reopen = textAction(u"Reopen"_s, u"reopen"_s, Kv::muted);
      reopen->setEnabled(!acting_);
      connect(reopen, &QPushButton::clicked, this, [self, id] {
        if (self) self->update(id, Json{{"status", "open"}});
      });
      row->addWidget(reopen);
    }
    col->addLayout(row);
  }
  auto *card = new KvCard(w);
  card->setObjectName(u"complaintCard"_s);
  card->setAccessibleName(htTitle(htTxt(htAt(c, "category"))) + u": "_s + htTxt(htAt(c, "description")));
  return card;
}

// Sends just the fields in body for one complaint and yields true when the request went through. A
// call made while another is running yields false and sends nothing.
QCoro::Task<bool> HostelComplaintsScreen::update(QString id, Json body) {
  if (acting_) co_return false;
  QPointer<HostelComplaintsScreen> self(this);
  acting_ = true;
  // Redrawn at once so that the actions on every card are disabled while the request runs.
  draw();
  std::exception_ptr failure;
  try {
    ApiClient &writer = once(this, htApi(this));
    co_await writer.patch(u"/api/erp/hostel/complaints/"_s + encodeComponent(id), body);
  } catch (...) {
    failure = std::current_exception();
  }
  // The screen is gone, so no member may be touched, but the caller still learns how the request
  // ended.
  if (!self) co_return !failure;
  if (failure) {
    htSay(this, htErr(failure, u"Could not update the complaint"_s));
    acting_ = false;
    draw();
    co_return false;
  }
  // A body that changes only the priority has no "status"; the empty default then selects the
  // general message.
  htSay(this, body.value("status", Json("")) == "resolved" ? u"Marked resolved"_s : u"Complaint updated"_s);
  co_await reload();
  if (!self) co_return true;
  // Cards drawn during the reload were built with acting_ still true and are disabled, so the flag
  // is cleared and the page drawn once more.
  acting_ = false;
  draw();
  co_return true;
}

QCoro::Task<void> HostelComplaintsScreen::resolve(Json complaint) {
  const QString room = htTxt(htAt(complaint, "room"));
  const QString subtitle = (room.isEmpty() ? QString() : room + u" · "_s) + htTxt(htAt(complaint, "description"));
  const QString id = htTxt(htAt(complaint, "id"));
  QPointer<HostelComplaintsScreen> self(this);
  // The sheet hands back the typed text, or no value, in which case nothing is sent. The id is
  // copied because the complaint itself is not kept by the callback.
  HtSheet *sheet = htSheet(this, u"Mark resolved"_s, subtitle, [self, id](std::optional<QVariant> result) {
    if (self && result) self->update(id, Json{{"status", "resolved"}, {"resolution", ss(result->toString())}});
  });
  sheet->setObjectName(u"resolveSheet"_s);
  sheet->form()->addWidget(plainLine(u"What was done"_s, nullptr, Kv::secondary, 12.5, 600));
  auto *text = new QLineEdit;
  text->setObjectName(u"resolutionText"_s);
  text->setAccessibleName(u"What was done"_s);
  text->setPlaceholderText(u"e.g. Washer replaced"_s);
  limitLength(text, 2000);
  sheet->form()->addWidget(text);
  auto *buttons = new HtFormButtons(u"Resolved"_s, u"Back"_s);
  // The first argument says whether saving is possible, the second whether a save is running. The
  // field starts empty, so saving starts off.
  buttons->setState(false, false);
  // Spaces at the ends do not count: " ok " has two characters and is enough, "k" is not.
  connect(text, &QLineEdit::textChanged, buttons, [buttons](const QString &t) { buttons->setState(t.trimmed().size() >= 2, false); });
  connect(buttons, &HtFormButtons::saveClicked, sheet, [sheet, text] {
    if (text->text().trimmed().size() >= 2) sheet->finishWith(text->text().trimmed());
  });
  // Enter does not pass through the button, so its disabled state does not help here and the
  // length is tested again.
  connect(text, &QLineEdit::returnPressed, sheet, [sheet, text] {
    if (text->text().trimmed().size() >= 2) sheet->finishWith(text->text().trimmed());
  });
  sheet->form()->addWidget(buttons);
  sheet->open();
  co_return;
}

QCoro::Task<void> HostelComplaintsScreen::newComplaint() {
  QPointer<HostelComplaintsScreen> self(this);
  std::vector<Json> rooms;
  try {
    const Json reply = co_await htApi(this).get(u"/api/erp/hostel/rooms"_s);
    rooms = htMaps(htAt(reply, "rooms"));
  } catch (...) {
    // The form still opens with no rooms, and a complaint can then be logged for the kinds where
    // roomOptional() holds.
    rooms.clear(); // silent: only the rooms' first choice is left
  }
  if (!self) co_return;
  // Runs when the sheet ends. The form has already posted the complaint by the time it gives a
  // result, so what is left is the message and a fresh list; closing without a result does
  // neither.
  HtSheet *sheet = htSheet(this, u"Log a complaint"_s, QString(), [self](std::optional<QVariant> result) {
    if (!self || !result) return;
    htSay(self, u"Complaint logged"_s);
    self->reload();
  });
  sheet->setObjectName(u"complaintSheet"_s);
  sheet->form()->addWidget(new ComplaintForm(std::move(rooms)));
  sheet->open();
}

// ---- the form ----------------------------------------------------------------------------------

ComplaintForm::ComplaintForm(std::vector<Json> rooms, QWidget *parent) : QWidget(parent), rooms_(std::move(rooms)) {
  setObjectName(u"complaintForm"_s);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(8);
  // The kind and room pickers get a layout of their own, so draw() can replace them without losing
  // the text, cursor or focus in the fields below.
  pickers_ = new QVBoxLayout;
  pickers_->setSpacing(8);
  box->addLayout(pickers_);
  box->addWidget(plainLine(u"What is wrong"_s, nullptr, Kv::secondary, 12.5, 600));
  description_ = new QPlainTextEdit;
  description_->setObjectName(u"complaintText"_s);
  description_->setAccessibleName(u"What is wrong"_s);
  description_->setTabChangesFocus(true);
  const int line = description_->fontMetrics().lineSpacing();
  // Three to five lines of text plus 12 pixels: with a line spacing of 20 the field is between 72
  // and 112 high.
  description_->setMinimumHeight(line * 3 + 12);
  description_->setMaximumHeight(line * 5 + 12);
  // Typing updates just the buttons, not the pickers. buttons_ is created further down, so the
  // text must not be changed before that point.
  connect(description_, &QPlainTextEdit::textChanged, this, [this] {
    buttons_->setState(canLog(), busy_);
  });
  limitLength(description_, 2000, u"What is wrong"_s);
  box->addWidget(description_);
  auto *priorityBox = new QVBoxLayout;
  box->addLayout(priorityBox);
  std::vector<Choice> priorities;
  for (const QString &p : complaintPriorities()) priorities.push_back({p, htTitle(p)});
  QPointer<ComplaintForm> self(this);
  // Nothing else in the form depends on the priority, so the choice is stored without a redraw. An
  // empty id is ignored and the last priority stays.
  auto *priority = new KvPicker({.label = u"Priority"_s,
                                 .value = priority_,
                                 .choices = priorities,
                                 .onChanged = [self](QString id) { if (self && !id.isEmpty()) self->priority_ = id; },
                                 .hint = u"Select…"_s,
                                 .labelAbove = true});
  priority->setObjectName(u"complaintPriority"_s);
  priorityBox->addWidget(priority);
  box->addWidget(plainLine(u"Given to"_s, nullptr, Kv::secondary, 12.5, 600));
  givenTo_ = new QLineEdit;
  givenTo_->setObjectName(u"complaintGivenTo"_s);
  givenTo_->setAccessibleName(u"Given to"_s);
  givenTo_->setPlaceholderText(u"e.g. Electrician"_s);
  limitLength(givenTo_, 120);
  connect(givenTo_, &QLineEdit::returnPressed, this, [this] { logIt(); });
  box->addWidget(givenTo_);
  errorLine_ = new HtFormError;
  box->addWidget(errorLine_);
  buttons_ = new HtFormButtons(u"Log it"_s, u"Cancel"_s);
  connect(buttons_, &HtFormButtons::saveClicked, this, [self] {
    if (self) self->logIt();
  });
  box->addWidget(buttons_);
  // Has to come last: draw() writes to errorLine_ and buttons_, which must both exist.
  draw();
}

// An empty id leaves the kind as it was. The redraw is needed because the kind decides whether a
// room is required, which changes the room picker's wording and canLog().
void ComplaintForm::setKind(const QString &kind) {
  if (!kind.isEmpty()) kind_ = kind; // the room chosen stays
  draw();
}

// An empty id is valid here and takes the chosen room away again.
void ComplaintForm::setRoom(const QString &roomId) {
  room_ = roomId;
  draw();
}

// The description needs three characters after trimming. "Tap" with no room passes for food but
// not for plumbing, which needs a room.
bool ComplaintForm::canLog() const {
  return description_->toPlainText().trimmed().size() >= 3 && (roomOptional(kind_) || !room_.isEmpty());
}

QString ComplaintForm::errorShown() const { return error_.value_or(QString()); }

void ComplaintForm::draw() {
  clearLayout(pickers_);
  QPointer<ComplaintForm> self(this);
  std::vector<Choice> kinds;
  for (const QString &k : complaintKinds()) kinds.push_back({k, htTitle(k)});
  // Both pickers' callbacks wait one turn before setting the value, because the setters call
  // draw(), which clears away the picker that is still calling.
  auto *kind = new KvPicker({.label = u"Kind"_s,
                             .value = kind_,
                             .choices = kinds,
                             .onChanged = [self](QString id) { if (self) htLater(self, [self, id] { if (self) self->setKind(id); }); },
                             .hint = u"Select…"_s,
                             .labelAbove = true});
  kind->setObjectName(u"complaintKind"_s);
  pickers_->addWidget(kind);
  const bool optional = roomOptional(kind_);
  // The first entry has the empty id, which matches room_ while no room is chosen.
  std::vector<Choice> rooms{{QString(), optional ? u"Not one room"_s : u"Choose…"_s}};
  for (const Json &r : rooms_)
    rooms.push_back({htTxt(htAt(r, "id")), htTxt(htAt(r, "block")) + u" · Room "_s + htTxt(htAt(r, "room_no"))});
  auto *room = new KvPicker({.label = optional ? u"Room (if any)"_s : u"Room"_s,
                             .value = room_,
                             .choices = rooms,
                             .onChanged = [self](QString id) { if (self) htLater(self, [self, id] { if (self) self->setRoom(id); }); },
                             .hint = u"Select…"_s,
                             .enabled = true,
                             .labelAbove = true});
  room->setObjectName(u"complaintRoom"_s);
  pickers_->addWidget(room);
  errorLine_->setText(errorShown());
  buttons_->setState(canLog(), busy_);
}

QCoro::Task<void> ComplaintForm::logIt() {
  // Enter in the "Given to" field calls this directly, so the button's state cannot be relied on
  // to stop a second or incomplete request.
  if (busy_ || !canLog()) co_return;
  QPointer<ComplaintForm> self(this);
  busy_ = true;
  // The last error is dropped before the redraw, so it does not stay on screen during the new
  // attempt.
  error_.reset();
  draw();
  // Built before the wait, so edits made while the request runs do not reach it.
  const Json body = complaintBody(room_, kind_, description_->toPlainText(), priority_, givenTo_->text());
  std::exception_ptr failure;
  try {
    ApiClient &writer = once(this, htApi(this));
    co_await writer.post(u"/api/erp/hostel/complaints"_s, body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Cleared before draw(), which passes it to the buttons; after a failure the typed text is still
  // there and can be sent again.
  busy_ = false;
  if (failure) {
    error_ = htErr(failure, u"Could not log the complaint"_s);
    draw();
    co_return;
  }
  // Ending the sheet with a value is what makes newComplaint()'s callback show the message and
  // reload the list. Without a surrounding sheet nothing happens here.
  if (BottomSheet *sheet = BottomSheet::of(this)) sheet->finishWith(true);
}

} // namespace kavrel::hostel
