/*
 * Shows the hostel's rooms without editing them: load() gathers the room board, the block records
 * and the old register into one Json, present() splits that into rooms_, wardens_ and register_,
 * and draw() rebuilds the column from those members. A new block filter changes filter_ and goes
 * straight to draw(), so it costs no request. Wardens reach a room card through blockKey(), which
 * both the filling and the lookup must use. openBoard() leads to the page where changes are made,
 * and the screen reloads once that page is destroyed.
 */
#include "features/hostel/hostel_residents_screen.h"

#include "core/api/erp_api.h"
#include "core/hostel/hostel_flow.h"
#include "features/common/app_scope.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/common/screen_kit.h"
#include "features/hostel/hostel_rooms_screen.h"
#include "features/common/save_failure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

// Null gives an empty key. " North " and "north" both give "north", so a block record and a room
// that differ in case or outer spaces still meet in wardens_.
QString blockKey(const Json &value) { return (value.is_null() ? QString() : textOf(value)).trimmed().toLower(); }

HostelResidentsScreen::HostelResidentsScreen(QWidget *parent)
    : HtPage(u"Residents"_s, u"Could not load the hostel rooms."_s, parent) {
  setObjectName(u"hostelResidentsScreen"_s);
}

QCoro::Task<Json> HostelResidentsScreen::load() {
  ApiClient &c = client();
  // The rooms are read first and outside the try: without them there is nothing to show, so a
  // failed read, or a reply that requireObject() refuses, ends load() with an exception.
  const Json rooms = co_await c.get(u"/api/erp/hostel/rooms"_s);
  requireObject(rooms);
  ErpApi erp(c);
  // Both tasks are created before either is awaited; QCoro tasks start at once, so the two reads
  // overlap.
  auto blocks = erp.allPages(u"/api/erp/records/hostel-block"_s);
  auto old = erp.allPages(u"/api/erp/records/hostel"_s);
  // either read failing leaves both lists empty: wardens show "—" and the old register stays away
  Json b = Json::array(), o = Json::array();
  try {
    for (Json &row : co_await std::move(blocks)) b.push_back(std::move(row));
    for (Json &row : co_await std::move(old)) o.push_back(std::move(row));
  } catch (...) {
    b = Json::array();
    o = Json::array();
  }
  co_return Json{{"rooms", rooms}, {"blocks", b}, {"register", o}};
}

void HostelResidentsScreen::present(const Json &data) {
  rooms_ = data["rooms"];
  wardens_.clear();
  // A block with no warden leaves no entry, and its rooms then show "—". If two records give the
  // same key, the later one that has a warden wins.
  for (const Json &record : htMaps(data["blocks"])) {
    const Json &d = htAt(record, "data").is_object() ? htAt(record, "data") : Json::object();
    const QString warden = htTxt(htAt(d, "warden"));
    if (!warden.isEmpty()) wardens_[blockKey(htAt(d, "name"))] = warden;
  }
  register_ = htMaps(data["register"]);
  draw();
}

void HostelResidentsScreen::setBlockFilter(const QString &block) {
  filter_ = block;
  draw();
}

// Sorts a copy by block and then by room number through compareRoomNo(), so rooms_ keeps the order
// it came in. The block filter comes last and is exact, unlike the warden lookup: filter "North"
// leaves out a room whose block is "north" or is not a string.
std::vector<Json> HostelResidentsScreen::shownRooms() const {
  std::vector<Json> rooms = htMaps(htAt(rooms_, "rooms"));
  std::stable_sort(rooms.begin(), rooms.end(), [](const Json &a, const Json &b) {
    const QString ab = htTxt(htAt(a, "block")), bb = htTxt(htAt(b, "block"));
    if (ab != bb) return ab < bb; // by character code: capital B before small b
    return compareRoomNo(htTxt(htAt(a, "room_no")), htTxt(htAt(b, "room_no"))) < 0;
  });
  if (filter_.isEmpty()) return rooms;
  std::vector<Json> out;
  for (const Json &r : rooms)
    if (htAt(r, "block").is_string() && qs(htAt(r, "block").get<std::string>()) == filter_) out.push_back(r);
  return out;
}

void HostelResidentsScreen::draw() {
  QVBoxLayout *col = column();
  clearLayout(col);
  col->addWidget(plainLine(u"Manage hostel blocks, rooms and occupancy."_s, nullptr));
  const Json &totals = htAt(rooms_, "totals");
  // A total that is missing shows as "0" rather than as a blank tile.
  const auto figure = [&totals](const char *key) {
    const Json &v = htAt(totals, key);
    return v.is_null() ? u"0"_s : htTxt(v);
  };
  auto *kpis = new KpiRow({new KpiTile(u"Rooms"_s, figure("rooms")), new KpiTile(u"Beds"_s, figure("beds")),
                           new KpiTile(u"Occupied"_s, figure("occupied")),
                           new KpiTile(u"Free"_s, figure("free"), std::nullopt, Kv::okText)});
  kpis->setObjectName(u"residentKpis"_s);
  col->addWidget(kpis);

  auto *board = new QPushButton(u"Rooms && Beds"_s); // "&&": a single "&" would mark a shortcut key
  board->setAccessibleName(u"Rooms & Beds"_s);
  board->setObjectName(u"openRoomBoard"_s);
  board->setProperty("kind", u"filled"_s);
  board->setIcon(kvKeyIcon(u"bed"_s, QColor::fromRgba(Kv::white)));
  connect(board, &QPushButton::clicked, this, [this] { openBoard(); });
  auto *boardRow = new QHBoxLayout;
  boardRow->addWidget(board);
  boardRow->addStretch(1);
  col->addLayout(boardRow);

  const std::vector<Json> shown = shownRooms();
  // The count before filtering: with 12 rooms and 3 in the chosen block the heading reads "Rooms ·
  // 3 of 12". It also tells an empty filter result from a hostel without rooms in the note below.
  const size_t all = htMaps(htAt(rooms_, "rooms")).size();
  QLabel *heading = plainLine(u"Rooms · "_s + QString::number(shown.size()) + u" of "_s + QString::number(all), nullptr,
                              Kv::ink, 15, 700);
  heading->setObjectName(u"roomsHeading"_s);
  col->addWidget(heading);
  col->addWidget(plainLine(u"The rooms and residents in Rooms & Beds. Add a room or give out a bed there and it shows here."_s,
                           nullptr));
  KvPicker *picker = htBlockPicker(
      this, filter_, htMaps(htAt(rooms_, "blocks")), [](const Json &, const QString &name) { return name; },
      [this](QString id) { setBlockFilter(id); });
  picker->setObjectName(u"blockPicker"_s);
  col->addWidget(picker);
  if (shown.empty()) {
    auto *note = new Note(all > 0 ? u"No matches. Try another block."_s
                                  : u"No rooms yet. Add the hostel's rooms under Hostel > Rooms & Beds."_s);
    note->setObjectName(u"roomsNote"_s);
    col->addWidget(note);
  }
  for (const Json &room : shown) col->addWidget(roomCard(room));
  if (!register_.empty()) {
    auto *box = new QWidget;
    auto *bc = new QVBoxLayout(box);
    bc->setContentsMargins(0, 0, 0, 0);
    bc->addWidget(plainLine(u"These were typed in by hand before this page read Rooms & Beds. They are kept as typed but not "
                            u"counted above. Add each real room in Rooms & Beds."_s,
                            nullptr));
    QList<QStringList> rows;
    for (const Json &r : register_) {
      const Json &d = htAt(r, "data").is_object() ? htAt(r, "data") : Json::object();
      QStringList cells;
      for (const char *key : {"block", "room", "capacity", "occupied", "warden"}) {
        const Json &v = htAt(d, key);
        // The trim only decides whether the cell counts as blank; other text is shown as typed,
        // spaces included.
        const QString t = v.is_null() ? QString() : textOf(v);
        cells << (t.trimmed().isEmpty() ? u"—"_s : t);
      }
      rows << cells;
    }
    bc->addWidget(new KvTable({u"Block"_s, u"Room No."_s, u"Capacity"_s, u"Occupied"_s, u"Warden"_s}, rows));
    auto *card = new KvCard(box, u"Typed into the old register · "_s + QString::number(register_.size()));
    card->setObjectName(u"oldRegister"_s);
    col->addWidget(card);
  }
  col->addStretch(1);
}

QWidget *HostelResidentsScreen::roomCard(const Json &room) const {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  auto *top = new QHBoxLayout;
  const QString title = htTxt(htAt(room, "block")) + u" · Room "_s + htTxt(htAt(room, "room_no"));
  top->addWidget(plainLine(title, nullptr, Kv::ink, 14.5, 700), 1);
  const Json &status = htAt(room, "status");
  const QString st = status.is_null() ? QString() : textOf(status);
  // A missing or non-string status counts as not active, so such a room gets the chip too.
  if (!(status.is_string() && status.get<std::string>() == "active"))
    top->addWidget(new KvChip(htTitle(st), KvTone::warn), 0, Qt::AlignTop);
  col->addLayout(top);
  const auto as = [&room](const char *key) {
    const Json &v = htAt(room, key);
    return v.is_null() ? QString() : textOf(v);
  };
  col->addWidget(plainLine(u"Capacity "_s + as("beds") + u" · Occupied "_s + as("occupied") + u" · Free "_s + as("free"),
                           nullptr));
  QStringList residents;
  // A free bed has no resident object and is skipped; a room with no bed taken reads "Residents:
  // —".
  for (const Json &bed : htMaps(htAt(room, "bed_list")))
    if (htAt(bed, "resident").is_object())
      residents << u"Bed "_s + htTxt(htAt(bed, "bed_no")) + u": "_s + htTxt(htAt(htAt(bed, "resident"), "name"));
  QLabel *who = plainLine(u"Residents: "_s + (residents.isEmpty() ? u"—"_s : residents.join(u", "_s)), nullptr, Kv::ink);
  who->setObjectName(u"roomResidents"_s);
  col->addWidget(who);
  // This must be the key present() stored under: the raw block text would miss an entry that
  // differs only in case.
  auto it = wardens_.find(blockKey(htAt(room, "block")));
  QLabel *warden = plainLine(u"Warden: "_s + (it == wardens_.end() ? u"—"_s : it->second), nullptr);
  warden->setObjectName(u"roomWarden"_s);
  col->addWidget(warden);
  auto *card = new KvCard(w);
  card->setObjectName(u"residentRoomCard"_s);
  card->setAccessibleName(title);
  return card;
}

void HostelResidentsScreen::openBoard() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->navigator) return;
  // The empty registration id opens the board without a student waiting to be placed.
  auto *page = new HostelRoomsScreen(QString());
  QPointer<HostelResidentsScreen> self(this);
  // Rooms and residents may have changed on the board, so the totals and cards are read again when
  // it goes away. The connection ends with this screen, and the QPointer keeps the callback from
  // reaching a dead one.
  connect(page, &QObject::destroyed, this, [self] {
    if (self) self->reload();
  });
  scope->navigator->push(page);
}

} // namespace kavrel::hostel
