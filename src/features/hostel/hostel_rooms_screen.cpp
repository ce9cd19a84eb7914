/*
 * Runs the room board and the sheets opened from it. HostelRoomsScreen loads the board, plus a
 * registration if it was opened for one, and draw() rebuilds the cards from board_, filter_ and
 * onlyFree_. A tap on a bed or an edit button first reads the hostel set-up and then opens a
 * sheet; a sheet that ends with a message comes back through done(), which reloads the board.
 * AllocateForm needs init() after it is built: that loads its lists, then sync() fills the charges
 * and draw() lays out the form. After an await the coroutines test a QPointer, because the widget
 * may be gone.
 */
#include "features/hostel/hostel_rooms_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/records/options.h"
#include "core/values/class_order.h"
#include "core/values/clock.h"
#include "core/values/platform_format.h"
#include "features/common/clamp_text.h"
#include "features/common/field_parts.h"
#include "features/common/kv_theme.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/hostel/hostel_resident_form.h"
#include "features/hostel/hostel_room_form.h"
#include "features/common/save_failure.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

namespace {


// For picking within a class, where the roll number helps: "Name · Roll 12 · 1042". A missing or
// blank roll number is left out together with its caption.
QString studentLabel(const StudentRecord &s) {
  QString out = s.name();
  if (s.rollNo && !s.rollNo->trimmed().isEmpty()) out += u" · Roll "_s + *s.rollNo;
  return out + u" · "_s + s.admissionNo;
}

// The find-by-name list searches this same text, so what can be typed to find a student is exactly
// what the row shows.
QString choiceLabel(const StudentRecord &s) {
  return s.admissionNo.isEmpty() ? s.name() : s.name() + u" · "_s + s.admissionNo;
}

QLabel *greyLine(const QString &text) { return htGrey(text); }


} // namespace

// ---- set-up ----------------------------------------------------------------------------------

QCoro::Task<HostelSetup> loadHostelSetup(ApiClient &client) {
  ErpApi erp(client.fresh());
  // The three reads are started before the first await, so they overlap instead of running one
  // after another.
  auto blocks = erp.allPages(u"/api/erp/records/hostel-block"_s);
  auto types = erp.allPages(u"/api/erp/records/hostel-room-type"_s);
  auto meals = erp.allPages(u"/api/erp/records/hostel-meal"_s);
  // Keeps the first failure in the order blocks, types, meals; later ones are dropped. A partly
  // filled set-up is not returned, so a caller gets the complete one or an exception.
  std::exception_ptr failure;
  HostelSetup out;
  // all three are awaited before the first failure is raised
  try { out.blocks = setupBlocks(co_await std::move(blocks)); } catch (...) { failure = std::current_exception(); }
  try { out.types = roomTypeChoices(co_await std::move(types)); } catch (...) { if (!failure) failure = std::current_exception(); }
  try { out.meals = mealPlanChoices(co_await std::move(meals)); } catch (...) { if (!failure) failure = std::current_exception(); }
  if (failure) std::rethrow_exception(failure);
  co_return out;
}

// Names at most eight students and counts the rest: with 10 stays it lists 8 names and adds "and 2
// more". The session and its last day are taken from the first entry. No entries give an empty
// string.
QString endedStaysSentence(const std::vector<Json> &ended) {
  const size_t n = ended.size();
  if (n == 0) return {};
  QStringList names;
  for (size_t i = 0; i < n && i < 8; ++i) {
    const QString name = htTxt(htAt(ended[i], "name"));
    names << (name.isEmpty() ? u"a student"_s : name);
  }
  QString who = names.join(u", "_s);
  if (n > 8) who += u" and "_s + QString::number(n - 8) + u" more"_s;
  return QString::number(n) + u" stay"_s + (n == 1 ? u""_s : u"s"_s) + u" ended with the "_s +
         htTxt(htAt(ended[0], "session")) + u" session (last day "_s + htDay(htTxt(htAt(ended[0], "last_day"))) +
         u"), so "_s + (n == 1 ? u"that bed is"_s : u"those beds are"_s) + u" free again: "_s + who + u"."_s;
}

// An empty block lets rooms of any block through. Otherwise the text must match exactly, and a
// room whose block is not a string fails. The two conditions combine: with "North" and onlyFree
// set, a full room in North is left out.
bool roomPasses(const Json &room, const QString &block, bool onlyFree) {
  if (!block.isEmpty()) {
    const Json &b = htAt(room, "block");
    if (!b.is_string() || qs(b.get<std::string>()) != block) return false;
  }
  return !onlyFree || htNum(htAt(room, "free")) > 0;
}

// ---- board -----------------------------------------------------------------------------------

HostelRoomsScreen::HostelRoomsScreen(QString regId, QWidget *parent)
    : HtPage(u"Rooms & Beds"_s, u"Could not load the rooms."_s, parent), regId_(std::move(regId)) {
  setObjectName(u"hostelRoomsScreen"_s);
  QPointer<HostelRoomsScreen> self(this);
  setAddAction(u"Add room"_s, [self] {
    if (self) self->roomForm(std::nullopt);
  });
}

QCoro::Task<Json> HostelRoomsScreen::load() {
  ApiClient &c = client();
  // Copied because regId_ can be cleared by "Not now" or a given bed while the requests are under
  // way. The copy travels with the data so that present() can tell whether it is still wanted.
  const QString regId = regId_;
  const Json board = co_await c.get(u"/api/erp/hostel/rooms"_s);
  requireObject(board);
  // Stays null when no registration was asked for or the id is no longer among the applied ones;
  // present() then shows no banner.
  Json reg;
  if (!regId.isEmpty()) {
    const Json regs = co_await c.get(registrationsPath(u"applied"_s));
    for (const Json &r : htMaps(htAt(regs, "items")))
      if (htTxt(htAt(r, "id")) == regId) {
        reg = r;
        break;
      }
  }
  co_return Json{{"board", board}, {"reg", reg}, {"regId", ss(regId)}};
}

void HostelRoomsScreen::present(const Json &data) {
  board_ = data["board"];
  // a registration looked up before "Not now" or a bed given no longer counts
  if (!regId_.isEmpty() && qs(data["regId"].get<std::string>()) == regId_ && data["reg"].is_object())
    reg_ = data["reg"];
  else
    reg_.reset();
  draw();
}

void HostelRoomsScreen::setBlockFilter(const QString &block) {
  filter_ = block;
  draw();
}

void HostelRoomsScreen::setOnlyFree(bool on) {
  onlyFree_ = on;
  draw();
}

// Collects the students who hold a bed in any room on the board, whatever the filter shows, so
// AllocateForm can refuse a second bed.
QSet<QString> HostelRoomsScreen::housed() const {
  QSet<QString> out;
  for (const Json &room : htMaps(htAt(board_, "rooms")))
    for (const Json &bed : htMaps(htAt(room, "bed_list")))
      if (htAt(bed, "resident").is_object()) out.insert(htTxt(htAt(htAt(bed, "resident"), "student_id")));
  // A resident without an id would put an empty string in the set, and a student with an empty id
  // would then count as housed.
  out.remove(QString());
  return out;
}

// Rebuilds the column from the members alone and sends no request, so the filter setters can call
// it freely.
void HostelRoomsScreen::draw() {
  QVBoxLayout *col = column();
  clearLayout(col);
  col->addWidget(plainLine(u"Each room's beds and who is in them. Tap a free bed to give it to a student, or a resident to "
                           u"move or check them out."_s,
                           nullptr));
  const Json &totals = htAt(board_, "totals");
  const auto figure = [&totals](const char *key) {
    const Json &v = htAt(totals, key);
    return v.is_null() ? u"0"_s : htTxt(v);
  };
  auto *kpis = new KpiRow({new KpiTile(u"Rooms"_s, figure("rooms"), KvIcon::school),
                           new KpiTile(u"Beds"_s, figure("beds"), KvIcon::layers), new KpiTile(u"Occupied"_s, figure("occupied"), KvIcon::person),
                           new KpiTile(u"Free"_s, figure("free"), KvIcon::checkCircle, Kv::okText)});
  kpis->setObjectName(u"boardKpis"_s);
  col->addWidget(kpis);
  const std::vector<Json> ended = htMaps(htAt(board_, "ended_by_session"));
  if (!ended.empty()) {
    QLabel *line = plainLine(endedStaysSentence(ended), nullptr, Kv::warnText, 13, 600);
    line->setObjectName(u"endedStays"_s);
    auto *card = new KvTile(line, {0, 0, 0, 0});
    col->addWidget(card);
  }
  col->addWidget(greyLine(u"A stay ends on its own when its session closes and the next session has begun; its last day is "
                          u"the session's last day."_s));
  QPointer<HostelRoomsScreen> self(this);
  KvPicker *picker = htBlockPicker(
      this, filter_, htMaps(htAt(board_, "blocks")),
      [](const Json &b, const QString &name) -> QString { return name + u" ("_s + htTxt(htAt(b, "free")) + u" free)"_s; },
      [this](QString id) { setBlockFilter(id); });
  picker->setObjectName(u"boardBlock"_s);
  col->addWidget(picker);
  auto *free = new QCheckBox(u"Only rooms with a free bed"_s);
  free->setObjectName(u"onlyFree"_s);
  // Set before the toggled signal is connected. The other way round, restoring the tick during a
  // redraw would itself ask for another redraw.
  free->setChecked(onlyFree_);
  connect(free, &QCheckBox::toggled, this, [self](bool on) {
    // setOnlyFree() redraws and so clears the checkbox that is sending this signal; the change is
    // passed through htLater() instead of being made here.
    if (self) htLater(self, [self, on] { if (self) self->setOnlyFree(on); });
  });
  col->addWidget(free);
  // The banner stays until the student gets a bed or "Not now" is pressed; while it stands,
  // allocate() fills in this student.
  if (reg_) {
    auto *banner = new QWidget;
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *text = plainLine(registrationBanner(*reg_), nullptr, Kv::brand, 13, 600);
    text->setObjectName(u"placingBanner"_s);
    row->addWidget(text, 1);
    auto *notNow = new QPushButton(u"Not now"_s);
    notNow->setObjectName(u"notNow"_s);
    notNow->setProperty("kind", u"text"_s);
    connect(notNow, &QPushButton::clicked, this, [self] {
      if (!self) return;
      htLater(self, [self] {
        if (!self) return;
        // Both must go: reg_ holds the present banner, while regId_ would bring it back with the
        // next load, or with one already on its way.
        self->regId_.clear();
        self->reg_.reset();
        self->draw();
      });
    });
    row->addWidget(notNow, 0, Qt::AlignTop);
    col->addWidget(new KvTile(banner, {0, 0, 0, 0}));
  }
  const std::vector<Json> rooms = htMaps(htAt(board_, "rooms"));
  // Counted so that an empty board can say why: no rooms exist at all, or the filters hide those
  // that do.
  int shown = 0;
  for (const Json &room : rooms)
    if (roomPasses(room, filter_, onlyFree_)) {
      col->addWidget(roomCard(room));
      ++shown;
    }
  if (shown == 0) {
    auto *note = new Note(rooms.empty() ? u"No rooms yet. Add the hostel's rooms to start giving out beds."_s
                                        : u"No rooms match."_s);
    note->setObjectName(u"boardNote"_s);
    col->addWidget(note);
  }
  col->addStretch(1);
}

QWidget *HostelRoomsScreen::roomCard(const Json &room) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  QString where = htTxt(htAt(room, "block"));
  if (!htTxt(htAt(room, "floor")).isEmpty()) where += u" · floor "_s + htTxt(htAt(room, "floor"));
  col->addWidget(plainLine(where, nullptr, Kv::muted, 12));
  auto *top = new QHBoxLayout;
  const QString title = u"Room "_s + htTxt(htAt(room, "room_no"));
  QLabel *t = plainLine(title, nullptr, Kv::ink, 15, 700);
  t->setObjectName(u"roomTitle"_s);
  top->addWidget(t, 1);
  const Json &status = htAt(room, "status");
  // Anything but the string "active" gets the chip, a missing status included. bedRow() uses the
  // same test to decide whether a free bed can be given out.
  if (!(status.is_string() && status.get<std::string>() == "active"))
    top->addWidget(new KvChip(htTitle(status.is_null() ? QString() : textOf(status)), KvTone::warn), 0, Qt::AlignTop);
  QToolButton *edit = iconButton(KvIcon::settings, Kv::brand, u"Edit room "_s + htTxt(htAt(room, "room_no")), nullptr);
  edit->setIcon(kvKeyIcon(u"edit"_s, QColor::fromRgba(Kv::brand)));
  edit->setObjectName(u"editRoom"_s);
  QPointer<HostelRoomsScreen> self(this);
  // The lambda holds its own copy of the room, since board_ may be replaced by a reload while the
  // card is still there to be clicked.
  connect(edit, &QToolButton::clicked, this, [self, room] {
    if (self) self->roomForm(room);
  });
  top->addWidget(edit, 0, Qt::AlignTop);
  col->addLayout(top);
  QStringList bits;
  if (!htTxt(htAt(room, "room_type")).isEmpty()) bits << htTxt(htAt(room, "room_type"));
  bits << genderLabel(htAt(room, "for_gender"));
  // Reads like "2/3 occupied", from the room's own counts rather than from counting the beds
  // listed below.
  bits << htTxt(htAt(room, "occupied")) + u"/"_s + htTxt(htAt(room, "beds")) + u" occupied"_s;
  col->addWidget(greyLine(bits.join(u" · "_s)));
  for (const Json &bed : htMaps(htAt(room, "bed_list"))) col->addWidget(bedRow(room, bed));
  auto *card = new KvCard(w);
  card->setObjectName(u"roomCard"_s);
  card->setAccessibleName(htTxt(htAt(room, "block")) + u" "_s + title);
  return card;
}

// A bed is drawn in one of three ways, tested in this order: taken, free in a room in use, or not
// in use. Taken comes first, so a resident of a room under maintenance can still be opened and
// moved or checked out.
QWidget *HostelRoomsScreen::bedRow(const Json &room, const Json &bed) {
  const QString bedLabel = u"Bed "_s + htTxt(htAt(bed, "bed_no"));
  const Json &resident = htAt(bed, "resident");
  const Json &status = htAt(room, "status");
  const bool inUse = status.is_string() && status.get<std::string>() == "active";
  auto *row = new QPushButton;
  row->setProperty("kind", resident.is_object() ? u"tonal"_s : u"outlined"_s);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(12, 6, 12, 6);
  auto *glyph = new QLabel;
  glyph->setPixmap(kvKeyPixmap(u"bed"_s, QColor::fromRgba(resident.is_object() ? Kv::brand : Kv::muted), 18, devicePixelRatioF()));
  line->addWidget(glyph);
  line->addWidget(plainLine(bedLabel, nullptr, Kv::secondary, 12.5, 600));
  QString text;
  if (resident.is_object()) {
    row->setObjectName(u"bedTaken"_s);
    // one line, cut with "…" on a narrow window; the whole name stays its tooltip
    auto *name = new ClampText(htTxt(htAt(resident, "name")), 1);
    name->setObjectName(u"residentName"_s);
    name->setFont(kvFont(13, 700));
    setTextColor(name, Kv::ink);
    name->setMinimumWidth(0);
    // With the width hint ignored, a long name no longer sets a minimum width for the row and can
    // shrink with the window.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setToolTip(plainToolTip(name->fullText()));
    line->addWidget(name, 1);
    const QString cls = htTxt(htAt(resident, "class_name"));
    // a bed still held by a pupil who has left the school, for the office to check her out
    const bool left = htAt(resident, "left_school") == Json(true);
    // One short text is chosen: the notice for a pupil who has left, otherwise the class,
    // otherwise the admission number when the class is empty.
    line->addWidget(plainLine(left ? u"Left the school"_s : cls.isEmpty() ? htTxt(htAt(resident, "admission_no")) : cls, nullptr,
                              left ? Kv::warnText : Kv::muted, 12));
    text = bedLabel + u": "_s + name->fullText() + (left ? u" (left the school)"_s : QString());
    QPointer<HostelRoomsScreen> self(this);
    // A copy of the resident, for the same reason as the room in roomCard(): the click may come
    // after the board's data has been replaced.
    const Json who = resident;
    connect(row, &QPushButton::clicked, this, [self, who] {
      if (self) self->resident(who);
    });
  } else if (inUse) {
    row->setObjectName(u"bedFree"_s);
    line->addWidget(plainLine(u"Free: give to a student"_s, nullptr, Kv::secondary, 13), 1);
    text = bedLabel + u": free, give to a student"_s;
    QPointer<HostelRoomsScreen> self(this);
    // Clamped before the cast, since a double outside the range of int has no defined conversion.
    const int bedNo = int(std::clamp(htNum(htAt(bed, "bed_no")), -1e6, 1e6));
    connect(row, &QPushButton::clicked, this, [self, room, bedNo] {
      if (self) self->allocate(room, bedNo);
    });
  } else {
    row->setObjectName(u"bedNotInUse"_s);
    line->addWidget(plainLine(u"Not in use"_s, nullptr, Kv::muted, 13), 1);
    text = bedLabel + u": not in use"_s;
    // The row has no click handler, so Tab skips it.
    row->setFocusPolicy(Qt::NoFocus);
  }
  row->setAccessibleName(text);
  row->setMinimumHeight(40);
  return row;
}

QCoro::Task<std::optional<HostelSetup>> HostelRoomsScreen::setupForSheet() {
  // every sheet reads the set-up afresh; without it no sheet opens
  QPointer<HostelRoomsScreen> self(this);
  // A failure is told to the user here, and the caller gets nullopt and just stops. If the screen
  // has closed meanwhile, there is nobody to tell and the error is dropped.
  try {
    HostelSetup setup = co_await loadHostelSetup(htApi(this));
    co_return setup;
  } catch (...) {
    if (self) htSay(self, htErr(std::current_exception(), u"Could not load Hostel Setup."_s));
  }
  co_return std::nullopt;
}

// The room is taken by value because this coroutine suspends while the set-up loads; a reference
// could dangle once a redraw destroys the row that was clicked.
QCoro::Task<void> HostelRoomsScreen::allocate(Json room, int bedNo) {
  QPointer<HostelRoomsScreen> self(this);
  std::optional<HostelSetup> read = co_await setupForSheet();
  if (!self || !read) co_return;
  HostelSetup setup = std::move(*read);
  // A student waiting to be placed is filled in for whichever bed is tapped. Without one, the form
  // starts with no student.
  const QString preset = reg_ ? htTxt(htAt(*reg_, "student_id")) : QString();
  HtSheet *sheet = htSheet(this, u"Room "_s + htTxt(htAt(room, "room_no")) + u", bed "_s + QString::number(bedNo),
                           htTxt(htAt(room, "block")) + u" · "_s + genderLabel(htAt(room, "for_gender")),
                           [self](std::optional<QVariant> result) {
                             // A sheet closed without a result leaves the registration in place,
                             // so the user can tap another bed for the same student.
                             if (!self || !result) return;
                             // Cleared before done(), whose reload() would otherwise look the
                             // registration up again.
                             self->regId_.clear();
                             self->reg_.reset();
                             self->done(result->toString());
                           });
  sheet->setObjectName(u"allocateSheet"_s);
  // housed() is read when the sheet opens; the form keeps that set and does not follow later
  // changes to the board.
  auto *form = new AllocateForm(room, bedNo, housed(), preset, std::move(setup));
  sheet->form()->addWidget(form);
  sheet->open();
  // The sheet is opened first, so the form can show its loading note while init() waits for its
  // reads.
  form->init();
}

QCoro::Task<void> HostelRoomsScreen::resident(Json resident) {
  QPointer<HostelRoomsScreen> self(this);
  std::optional<HostelSetup> read = co_await setupForSheet();
  if (!self || !read) co_return;
  HostelSetup setup = std::move(*read);
  QStringList sub;
  // Either part may be missing; joining a list avoids a stray separator.
  for (const char *key : {"admission_no", "class_name"})
    if (!htTxt(htAt(resident, key)).isEmpty()) sub << htTxt(htAt(resident, key));
  HtSheet *sheet = htSheet(this, htTxt(htAt(resident, "name")), sub.join(u" · "_s), [self](std::optional<QVariant> result) {
    if (self && result) self->done(result->toString());
  });
  sheet->setObjectName(u"residentSheet"_s);
  // The resident is moved away here, so the title and subtitle above must be read first. The form
  // gets the board's whole list of rooms, including those hidden by the filter.
  sheet->form()->addWidget(new ResidentForm(std::move(resident), htMaps(htAt(board_, "rooms")), std::move(setup.types)));
  sheet->open();
}

QCoro::Task<void> HostelRoomsScreen::roomForm(std::optional<Json> room) {
  QPointer<HostelRoomsScreen> self(this);
  std::optional<HostelSetup> read = co_await setupForSheet();
  if (!self || !read) co_return;
  HostelSetup setup = std::move(*read);
  // The title is taken from the room before the room is moved into the form below.
  HtSheet *sheet = htSheet(this, room ? u"Room "_s + htTxt(htAt(*room, "room_no")) : u"Add a room"_s, QString(),
                           [self](std::optional<QVariant> result) {
                             if (self && result) self->done(result->toString());
                           });
  sheet->setObjectName(u"roomSheet"_s);
  sheet->form()->addWidget(new RoomForm(std::move(room), std::move(setup)));
  sheet->open();
}

// The way back from each of the three sheets: the message is shown and the board is read again, so
// counts and beds match the change just saved.
void HostelRoomsScreen::done(const QString &message) {
  htSay(this, message);
  reload();
}

// ---- allocation form -------------------------------------------------------------------------

AllocateForm::AllocateForm(Json room, int bedNo, QSet<QString> housed, QString presetStudentId, HostelSetup setup,
                           QWidget *parent)
    : QWidget(parent), room_(std::move(room)), bedNo_(bedNo), housed_(std::move(housed)),
      presetId_(std::move(presetStudentId)), setup_(std::move(setup)), today_(htIsoDay(Clock::today())) {
  setObjectName(u"allocateForm"_s);
  box_ = new QVBoxLayout(this);
  box_->setContentsMargins(0, 0, 0, 0);
  box_->setSpacing(10);
  // Created once and kept through redraws, so typed amounts survive when the rest of the form is
  // built again.
  charges_ = new ChargesBox(this);
  // Once an amount has been typed, sync() leaves that field alone. Room and mess have a flag each,
  // so typing one still lets the other follow its standard fee.
  connect(charges_, &ChargesBox::roomTyped, this, [this] {
    roomTyped_ = true;
    updateTotals();
  });
  connect(charges_, &ChargesBox::messTyped, this, [this] {
    messTyped_ = true;
    updateTotals();
  });
  // Adds the two monthly charges: a room at 4000 and a mess at 2500 are shown as 6500 a month.
  charges_->setNote([](double room, double mess) {
    return QString(u"Room "_s + htMoney(Json(room)) + u" + mess "_s + htMoney(Json(mess)) + u" = "_s + htMoney(Json(room + mess)) +
                   u" a month. Hostel Fees bills this each month, for the days the student is here."_s);
  });
  // Enter saves only when the button would. buttons_ is null while the form is loading, so it is
  // tested first.
  for (QLineEdit *f : {charges_->room(), charges_->mess()})
    connect(f, &QLineEdit::returnPressed, this, [this] {
      if (buttons_ && buttons_->saveButton()->isEnabled()) save();
    });
  draw();
}

std::optional<Json> AllocateForm::year() const { return sessionOf(sessions_, sessionId_); }

// Offers the classes of the chosen session. If no session is found, or no class carries its id, it
// falls back to the complete list so that the picker is not left empty.
std::vector<Json> AllocateForm::yearClasses() const {
  const std::optional<Json> y = year();
  std::vector<Json> mine;
  if (y) {
    const QString id = htTxt(htAt(*y, "id"));
    for (const Json &c : classes_)
      if (htTxt(htAt(c, "academic_year_id")) == id) mine.push_back(c);
  }
  return classesInOrder(mine.empty() ? classes_ : mine);
}

// The applied registration of the chosen student, if there is one; the first match counts. It
// supplies the default meal plan and the hint under the student's name.
std::optional<Json> AllocateForm::registration() const {
  if (!student_) return std::nullopt;
  for (const Json &r : regs_)
    if (htTxt(htAt(r, "student_id")) == student_->id) return r;
  return std::nullopt;
}

QString AllocateForm::meal() const {
  // meal_ being unset differs from being empty: unset means nobody has picked yet and the
  // registration may decide, while an empty string means "No mess" was picked and must win over
  // the registration.
  if (meal_) return *meal_;
  if (const auto reg = registration())
    if (const auto plan = findMealPlan(setup_.meals, Json(ss(htTxt(htAt(*reg, "meal_plan")))))) return plan->name;
  return {};
}

std::optional<MealPlan> AllocateForm::mealFee() const { return findMealPlan(setup_.meals, Json(ss(meal()))); }

// Matches the room's type by name and by its number of beds. The bed count is clamped to 0 to 1e6
// before the cast. No match makes draw() offer the "Charge as room type" picker.
std::optional<SetupRoomType> AllocateForm::ownType() const {
  return findRoomType(setup_.types, htTxt(htAt(room_, "room_type")), int(std::clamp(htNum(htAt(room_, "beds")), 0.0, 1e6)));
}

// The room's own type comes first; the type picked under "Charge as" counts only when there is
// none. Without either, sync() leaves the room charge blank.
std::optional<SetupRoomType> AllocateForm::typeFee() const {
  if (auto own = ownType()) return own;
  for (const SetupRoomType &t : setup_.types)
    if (t.label == chargeAs_) return t;
  return std::nullopt;
}

// A date picked by the user wins; otherwise the start follows the session, and setSession() clears
// the pick so that it does so again.
QString AllocateForm::from() const { return from_ ? *from_ : sessionFrom(year(), today_); }

QString AllocateForm::fromProblem() const { return allocationFromProblem(year(), sessions_, from(), today_); }

QString AllocateForm::studentProblem() const {
  if (!student_) return {};
  // a student found by name is not filtered like the class list: check the same two rules here
  if (housed_.contains(student_->id))
    return student_->name() + u" already has a bed in the hostel. Move or check out that stay from the board first."_s;
  // The wording has two forms: "boys" gives "a boys' room" and any other value that refuses the
  // student gives "a girls' room".
  const QString forGender = htTxt(htAt(room_, "for_gender"));
  if (!studentFitsRoom(student_->gender, forGender))
    return u"This is a "_s + (forGender == u"boys" ? u"boys'"_s : u"girls'"_s) + u" room, so "_s + student_->name() +
           u" cannot be given a bed here."_s;
  return {};
}

QString AllocateForm::chargeProblem() const { return charges_->problem(); }

// Shows one message at a time: a failed load or save first, then the student, the date and the
// charges. Fixing one may bring up the next.
QString AllocateForm::problemShown() const {
  if (error_) return *error_;
  if (const QString p = studentProblem(); !p.isEmpty()) return p;
  if (const QString p = fromProblem(); !p.isEmpty()) return p;
  return chargeProblem();
}

// Reads what the form needs and then ends the loading state whether or not the reads worked; after
// a failure the form is still drawn, with the error on its last lines.
QCoro::Task<void> AllocateForm::init() {
  QPointer<AllocateForm> self(this);
  std::exception_ptr failure;
  try {
    ApiClient &c = htApi(this);
    ErpApi erp(c);
    auto years = erp.academicYears();
    auto classes = erp.classes();
    auto regs = c.get(registrationsPath(u"applied"_s));
    // The student named in advance is read beside the other three. An optional is used because
    // there may be no such task to await.
    std::optional<QCoro::Task<Json>> preset;
    if (!presetId_.trimmed().isEmpty()) preset.emplace(erp.student(presetId_));
    std::vector<Json> y = co_await std::move(years);
    std::vector<Json> k = co_await std::move(classes);
    const Json r = co_await std::move(regs);
    Json p;
    if (preset) p = co_await std::move(*preset);
    // The results sit in locals until here, so neither a closed form nor a half-finished load
    // leaves members partly filled: either the lists are all set together or none is.
    if (!self) co_return;
    sessions_ = std::move(y);
    classes_ = std::move(k);
    regs_ = htMaps(htAt(r, "items"));
    if (p.is_object()) student_ = StudentRecord::fromJson(p);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) error_ = htErr(failure, u"Could not load the sessions and classes."_s);
  loading_ = false;
  sync();
  draw();
}

// Brings the two amounts in line with the current room type and meal plan, skipping an amount the
// user has typed. If no fee is found, the field is emptied rather than left with the old plan's
// amount.
void AllocateForm::sync() {
  if (!roomTyped_) charges_->room()->setText(typeFee() ? chargeText(typeFee()->fee) : QString());
  if (!messTyped_) charges_->mess()->setText(mealFee() ? chargeText(mealFee()->fee) : QString());
}

void AllocateForm::setSession(const QString &id) {
  sessionId_ = id;
  // The start date, the class and the student were picked for the old session and are dropped with
  // it. Amounts typed by hand stay, since only setMeal() and the "Charge as" picker clear those
  // flags.
  from_.reset();
  classId_.clear();
  students_.reset();
  student_.reset();
  sync();
  draw();
}

void AllocateForm::setMeal(const QString &name) {
  meal_ = name;
  // A new plan has its own fee, so an amount typed for the previous plan gives way to it.
  messTyped_ = false;
  sync();
  draw();
}

QCoro::Task<void> AllocateForm::pickClass(QString classId) {
  classId_ = classId;
  // Cleared and drawn before the read, so the student picker says "Loading students…" and cannot
  // offer students of the previous class meanwhile.
  students_.reset();
  draw();
  if (classId.isEmpty()) co_return;
  QPointer<AllocateForm> self(this);
  HtClassRead read = co_await htReadClass(this, classId);
  // an answer for a class the user has since left is dropped
  if (!self || self->classId_ != classId) co_return;
  const QString forGender = htTxt(htAt(room_, "for_gender"));
  // Offers active students who have no bed yet and who fit the room. Students found by name do not
  // pass through here, which is why studentProblem() repeats the last two tests.
  students_ = htOffered(std::move(read), error_, [this, &forGender](const StudentRecord &st) {
    return st.status == u"active" && !housed_.contains(st.id) && studentFitsRoom(st.gender, forGender);
  });
  draw();
}

void AllocateForm::setStudent(std::optional<StudentRecord> student) {
  student_ = std::move(student);
  error_.reset();
  // The student's registration may name a meal plan, so the mess charge can change along with the
  // student.
  sync();
  draw();
}

// For changes that come from a field draw() is about to remove, such as the date field; the redraw
// goes through htLater() instead of happening inside that field's callback.
void AllocateForm::redrawSoon() {
  QPointer<AllocateForm> self(this);
  htLater(this, [self] {
    if (self) self->draw();
  });
}

// Updates the charges note, the error and the button without rebuilding anything, so the cursor
// stays in the field while an amount is typed. Saving needs a student and no problem with the
// student, the date or the charges.
void AllocateForm::updateTotals() {
  charges_->refresh();
  if (errorLine_) errorLine_->setText(problemShown());
  if (buttons_) buttons_->setState(student_ && fromProblem().isEmpty() && studentProblem().isEmpty() && chargeProblem().isEmpty(), saving_);
}

void AllocateForm::draw() {
  // the charges box is kept: take it out before the rest goes
  box_->removeWidget(charges_);
  // Out of the layout the box is still a child of the form, so it is hidden until it is put back;
  // the loading state returns before that point.
  charges_->hide();
  clearLayout(box_);
  // The old widgets are gone, and updateTotals() and the Enter handler test these pointers before
  // use.
  errorLine_ = nullptr;
  buttons_ = nullptr;
  if (loading_) {
    auto *wait = new Note(u"Loading the sessions and classes…"_s);
    wait->setObjectName(u"allocateLoading"_s);
    box_->addWidget(wait);
    return;
  }
  QPointer<AllocateForm> self(this);
  const std::optional<Json> y = year();
  KvPicker *session =
      htSessionPicker(sessions_, y, [self](QString id) { if (self) htLater(self, [self, id] { if (self) self->setSession(id); }); });
  session->setObjectName(u"allocSession"_s);
  box_->addWidget(session);

  if (!student_) {
    KvPicker *cls =
        htClassPicker(yearClasses(), classId_, [self](QString id) { if (self) htLater(self, [self, id] { if (self) self->pickClass(id); }); });
    cls->setObjectName(u"allocClass"_s);
    box_->addWidget(cls);
    std::vector<Choice> students;
    if (students_)
      for (const StudentRecord &s : *students_) students.push_back({s.id, studentLabel(s)});
    // An unset list means the read is not finished, while an empty one means the class has nobody
    // to offer. The picker needs a different text for each.
    const QString emptyHint = classId_.isEmpty() ? u"Choose a class first"_s
                              : !students_      ? u"Loading students…"_s
                                                : u"No student without a bed here"_s;
    auto *pick = new KvPicker({.label = u"Student"_s,
                               .value = std::nullopt,
                               .choices = students,
                               .onChanged =
                                   [self](QString id) {
                                     if (!self || !self->students_) return;
                                     for (const StudentRecord &s : *self->students_)
                                       if (s.id == id) {
                                         // Copied, because students_ may be cleared or replaced by
                                         // the time the delayed call runs.
                                         StudentRecord chosen = s;
                                         htLater(self, [self, chosen] { if (self) self->setStudent(chosen); });
                                       }
                                   },
                               .hint = u"Choose a student"_s,
                               .emptyHint = emptyHint,
                               .labelAbove = true});
    pick->setObjectName(u"allocStudent"_s);
    box_->addWidget(pick);
    auto *byName = new QPushButton(u"Or find by name"_s);
    byName->setObjectName(u"findByName"_s);
    byName->setProperty("kind", u"text"_s);
    byName->setIcon(kvIcon(KvIcon::search, Kv::brand));
    connect(byName, &QPushButton::clicked, this, [self] {
      if (!self) return;
      pickStudentByName(self, [self](std::optional<StudentRecord> s) {
        // A sheet closed without a pick passes nullopt, which must not clear a student chosen
        // before.
        if (self && s) self->setStudent(std::move(s));
      });
    });
    auto *row = new QHBoxLayout;
    row->addWidget(byName);
    row->addStretch(1);
    box_->addLayout(row);
  } else {
    box_->addWidget(plainLine(u"Student"_s, nullptr, Kv::secondary, 12.5, 600));
    auto *row = new QHBoxLayout;
    auto *field = new QPushButton(choiceLabel(*student_));
    field->setObjectName(u"chosenStudent"_s);
    field->setProperty("kind", u"outlined"_s);
    field->setAccessibleName(u"Student: "_s + choiceLabel(*student_));
    connect(field, &QPushButton::clicked, this, [self] {
      if (!self) return;
      pickStudentByName(self, [self](std::optional<StudentRecord> s) {
        if (self && s) self->setStudent(std::move(s));
      });
    });
    row->addWidget(field, 1);
    QToolButton *clear = iconButton(KvIcon::close, Kv::muted, u"Choose another student"_s, nullptr);
    clear->setObjectName(u"clearStudent"_s);
    connect(clear, &QToolButton::clicked, this, [self] {
      if (self) htLater(self, [self] { if (self) self->setStudent(std::nullopt); });
    });
    row->addWidget(clear);
    box_->addLayout(row);
    if (const auto reg = registration()) {
      QLabel *hint = greyLine(registrationHint(*reg));
      hint->setObjectName(u"registrationHint"_s);
      box_->addWidget(hint);
    }
  }

  // If the start text does not parse as an ISO date, the field opens on today.
  auto *fromField = htDateField(u"From"_s, parseIsoDate(from()).value_or(Clock::today()), [self](QDate d) {
    if (!self) return;
    self->from_ = htIsoDay(d);
    self->redrawSoon();
  });
  fromField->setObjectName(u"allocFrom"_s);
  box_->addWidget(fromField);
  if (y && !htTxt(htAt(*y, "start_date")).isEmpty() && !htTxt(htAt(*y, "end_date")).isEmpty())
    box_->addWidget(greyLine(htDay(htTxt(htAt(*y, "start_date"))) + u" to "_s + htDay(htTxt(htAt(*y, "end_date")))));

  // The empty id is the "No mess" entry. It equals what meal() returns when there is no plan, so
  // the picker shows "No mess" in that case too.
  std::vector<Choice> meals{{QString(), u"No mess"_s}};
  for (const MealPlan &m : setup_.meals) meals.push_back({m.name, m.name + u" · "_s + platformInr(m.fee) + u"/month"_s});
  auto *mealPick = new KvPicker({.label = u"Meal plan"_s,
                                 .value = meal(),
                                 .choices = meals,
                                 .onChanged = [self](QString id) { if (self) htLater(self, [self, id] { if (self) self->setMeal(id); }); },
                                 .hint = u"Select…"_s,
                                 .labelAbove = true});
  mealPick->setObjectName(u"allocMeal"_s);
  box_->addWidget(mealPick);
  if (setup_.meals.empty()) box_->addWidget(greyLine(u"No meal plans in Hostel Setup"_s));

  // the charges box: a charge-as picker over it when the room's own type is not in the set-up
  if (!ownType()) {
    auto *head = new QWidget;
    auto *hb = new QVBoxLayout(head);
    hb->setContentsMargins(0, 0, 0, 0);
    std::vector<Choice> types;
    for (const SetupRoomType &t : setup_.types) types.push_back({t.label, t.label + u" · "_s + platformInr(t.fee) + u"/month"_s});
    auto *chargeAs = new KvPicker({.label = u"Charge as room type"_s,
                                   .value = chargeAs_.isEmpty() ? std::nullopt : std::optional(chargeAs_),
                                   .choices = types,
                                   .onChanged =
                                       [self](QString id) {
                                         if (!self) return;
                                         htLater(self, [self, id] {
                                           if (!self) return;
                                           self->chargeAs_ = id;
                                           // Another type means another standard fee, so a typed
                                           // room charge is given up here and sync() fills in the
                                           // new one.
                                           self->roomTyped_ = false;
                                           self->sync();
                                           self->draw();
                                         });
                                       },
                                   .hint = u"Choose the room type to charge"_s,
                                   .emptyHint = u"No room types in Hostel Setup"_s,
                                   .labelAbove = true});
    chargeAs->setObjectName(u"chargeAs"_s);
    hb->addWidget(chargeAs);
    const QString type = htTxt(htAt(room_, "room_type"));
    // Tells apart the reasons ownType() found nothing: the room has no type, the name exists in
    // the set-up but was not enough to settle on one entry, or the name is not there.
    bool sameName = false;
    for (const SetupRoomType &t : setup_.types) sameName = sameName || hostelSameName(Json(ss(t.name)), Json(ss(type)));
    hb->addWidget(greyLine(type.isEmpty() ? u"This room has no room type"_s
                           : sameName     ? QString(u"Hostel Setup has "_s + type + u" as both AC and Non-AC"_s)
                                          : QString(type + u" is not an active room type in Hostel Setup"_s)));
    charges_->setHead(head);
  } else {
    charges_->setHead(nullptr);
  }
  const std::optional<SetupRoomType> fee = typeFee();
  // Stays unset when a meal is named but the set-up has no such plan; setCaptions() then gets no
  // mess caption.
  std::optional<QString> messCaption;
  if (const auto plan = mealFee())
    messCaption = plan->name + u", Hostel Setup"_s;
  else if (meal().trimmed().isEmpty())
    messCaption = u"No mess plan"_s;
  charges_->setCaptions(fee ? QString(u"Standard charge, "_s + fee->label)
                        : htTxt(htAt(room_, "room_type")).isEmpty() ? u"Room has no type"_s
                                                                    : u"Type not in Hostel Setup"_s,
                        messCaption);
  charges_->setMessEnabled(!meal().trimmed().isEmpty());
  // Without a plan there is nothing to charge for meals, so an amount left in the disabled field
  // is removed and does not count in the total shown.
  if (meal().trimmed().isEmpty()) charges_->mess()->clear();
  box_->addWidget(charges_);
  charges_->show();

  box_->addWidget(greyLine(allocationEndNote(y, sessionClosed(y, sessions_, today_))));
  errorLine_ = new HtFormError;
  box_->addWidget(errorLine_);
  buttons_ = new HtFormButtons(u"Give the bed"_s, u"Cancel"_s);
  connect(buttons_, &HtFormButtons::saveClicked, this, [self] {
    if (self) self->save();
  });
  box_->addWidget(buttons_);
  // Runs last because it writes to the error line and the buttons created just above.
  updateTotals();
  // Tab runs down the form in the order drawn; Esc closes the sheet (the dialog's own key)
}

QCoro::Task<void> AllocateForm::save() {
  // Stops a second press during a request, and makes it certain that student_ can be dereferenced
  // below.
  if (saving_ || !student_) co_return;
  // checked again here: the button's state may lag a redraw
  if (!studentProblem().isEmpty() || !fromProblem().isEmpty() || !chargeProblem().isEmpty()) {
    updateTotals();
    co_return;
  }
  QPointer<AllocateForm> self(this);
  saving_ = true;
  error_.reset();
  updateTotals();
  // The whole request is put together before the await, so edits made while it is under way do not
  // alter it. The mess charge is 0 without a plan, whatever the box holds.
  AllocationArgs args{student_->id,
                      htTxt(htAt(room_, "id")),
                      bedNo_,
                      from(),
                      meal(),
                      charges_->roomCharge(),
                      meal().trimmed().isEmpty() ? 0.0 : charges_->messCharge()};
  const Json body = allocationBody(args);
  std::exception_ptr failure;
  Json reply;
  try {
    ApiClient &writer = once(this, htApi(this));
    reply = co_await writer.post(QString::fromLatin1(kAllocationsPath), body);
    // Inside the try, so a reply that is not an object is reported like a refused request; the
    // message below reads its fields.
    requireObject(reply);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Reset on failure as well, so the user can correct the form and try again with everything still
  // filled in.
  saving_ = false;
  if (failure) {
    error_ = htErr(failure, u"Could not give the bed"_s);
    updateTotals();
    co_return;
  }
  // Built from the reply, so it names the bed the server recorded rather than the one the form
  // asked for.
  const QString message = htTxt(htAt(reply, "name")) + u" is in "_s + htTxt(htAt(reply, "block")) + u" room "_s +
                          htTxt(htAt(reply, "room_no")) + u", bed "_s + htTxt(htAt(reply, "bed_no"));
  if (BottomSheet *sheet = BottomSheet::of(this)) sheet->finishWith(message);
}

// ---- find by name ----------------------------------------------------------------------------

void pickStudentByName(QWidget *context, std::function<void(std::optional<StudentRecord>)> picked) {
  auto *sheet = new HtSheet(context, u"Select a student"_s);
  sheet->setObjectName(u"pickStudentSheet"_s);
  auto *search = new QLineEdit;
  search->setObjectName(u"pickStudentSearch"_s);
  search->setPlaceholderText(u"Name or admission no"_s);
  search->setAccessibleName(u"Name or admission no"_s);
  sheet->form()->addWidget(search);
  auto *list = new QListWidget;
  list->setObjectName(u"pickStudentList"_s);
  list->setMinimumHeight(280);
  sheet->form()->addWidget(list);
  // Three states share this one value: unset while loading, an empty list if nobody was found or
  // the read failed, and otherwise the students. It is a shared_ptr because the handlers and the
  // read below each hold it, and no single one of them outlives the rest for certain.
  auto all = std::make_shared<std::optional<std::vector<StudentRecord>>>();
  // Runs on each change of the search text and once more when the read ends. An empty search
  // matches each student.
  const auto fill = [list, search, all] {
    list->clear();
    if (!*all) {
      list->addItem(u"Loading students…"_s);
      return;
    }
    const QString q = search->text().trimmed().toLower();
    int shown = 0;
    for (const StudentRecord &s : **all) {
      // At most 200 rows are built, so a large school does not slow down typing; a narrower search
      // brings up the others.
      if (shown >= 200) break;
      if (!choiceLabel(s).toLower().contains(q)) continue;
      auto *item = new QListWidgetItem(choiceLabel(s));
      // The id marks a row as a student. The "Loading" and "No student" rows carry none, and
      // choose() ignores them for that reason.
      item->setData(Qt::UserRole, s.id);
      list->addItem(item);
      ++shown;
    }
    if (shown == 0) list->addItem(u"No student matches that."_s);
  };
  QObject::connect(search, &QLineEdit::textChanged, sheet, fill);
  auto choose = [sheet, all](QListWidgetItem *item) {
    if (!item || !*all) return;
    const QString id = item->data(Qt::UserRole).toString();
    if (id.isEmpty()) return;
    for (const StudentRecord &s : **all)
      if (s.id == id) {
        // Set before finishWith(), because the finished handler below reads this property to learn
        // who was picked.
        sheet->setProperty("htPicked", id);
        sheet->finishWith(id);
        return;
      }
  };
  // A click and an activation, such as Enter on the current row, both choose the student.
  QObject::connect(list, &QListWidget::itemActivated, sheet, choose);
  QObject::connect(list, &QListWidget::itemClicked, sheet, choose);
  // The callback runs on each way of closing: with the student after a pick, and with nullopt
  // after a cancel, since the property is then empty.
  QObject::connect(sheet, &QDialog::finished, sheet, [sheet, all, picked] {
    std::optional<StudentRecord> out;
    const QString id = sheet->property("htPicked").toString();
    if (*all)
      for (const StudentRecord &s : **all)
        if (s.id == id && !id.isEmpty()) out = s;
    if (picked) picked(out);
  });
  // The list is still unset, so this first call puts up the loading row.
  fill();
  sheet->open();
  QPointer<HtSheet> guard(sheet);
  ApiClient *client = sessionClientOf(context);
  // The coroutine takes what it needs as parameters and captures nothing. The lambda object is
  // destroyed at the end of this statement while the read is still waiting, and captures would go
  // with it; parameters live on in the coroutine's frame.
  [](QPointer<HtSheet> guard, ApiClient *client, std::shared_ptr<std::optional<std::vector<StudentRecord>>> all,
     std::function<void()> fill) -> QCoro::Task<void> {
    std::vector<StudentRecord> found;
    try {
      // Without a client the result stays empty, and the sheet ends up saying that no student
      // matches instead of loading for ever.
      if (client) found = co_await ErpApi(*client).allStudents();
    } catch (...) {
      found.clear(); // a failed read counts as no students
    }
    // The list and the search field belong to the sheet, so fill() may run only while the sheet
    // exists.
    if (!guard) co_return;
    *all = std::move(found);
    fill();
  }(guard, client, all, fill);
}

} // namespace kavrel::hostel
