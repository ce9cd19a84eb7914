/*
 * Shows hostel occupancy as headline tiles, a bar per block and two actions, a report sheet and a
 * CSV export. fetch() gathers block records, wardens and the room register into one JSON object,
 * present() merges the register's tallies into blocks_, and redraw() rebuilds the view from there.
 * The tiles, the report and the export all derive their figures from blocks_, so they agree as
 * long as no load comes between them. The overview is placed inside the set-up console page by the
 * factory function at the end.
 */
#include "features/setup/hostel_setup_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/table_export.h"
#include "features/common/tap_frame.h"
#include "features/setup/setup_console.h"
#include "features/setup/setup_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::setup {

namespace {

// The label shows the true percentage while the bar shows a clamped one: 66 of 60 beds reads
// "110%" over a full bar.
QWidget *blockBar(const HostelBlock &b, QWidget *parent) {
  auto *w = new QWidget(parent);
  w->setObjectName(u"blockBar"_s);
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 4, 0, 4);
  auto *top = new QHBoxLayout;
  auto *texts = new QVBoxLayout;
  texts->addWidget(textLine(b.name.isEmpty() ? u"—"_s : b.name, w, Kv::ink, 14, 700));
  texts->addWidget(textLine(setupNumText(b.occupied) + u" / "_s + setupNumText(b.beds) + u" beds occupied"_s, w, Kv::muted, 12));
  top->addLayout(texts, 1);
  top->addWidget(textLine(QString::number(b.pct()) + u"%"_s, w, Kv::ink, 14, 700));
  col->addLayout(top);
  auto *bar = new QProgressBar(w);
  bar->setTextVisible(false);
  bar->setFixedHeight(8);
  bar->setRange(0, 100);
  // QProgressBar ignores values outside its range, so without the clamp an overfull block would
  // draw as empty.
  bar->setValue(std::clamp(b.pct(), 0, 100));
  bar->setAccessibleName(b.name + u" "_s + QString::number(b.pct()) + u"% occupied"_s);
  // The colour depends on the type being exactly "Girls"; other types, and register blocks with no
  // type, get the second colour.
  bar->setStyleSheet(u"QProgressBar { background: #E3EAF8; border: none; border-radius: 4px; } QProgressBar::chunk { "
                     "background: %1; border-radius: 4px; }"_s.arg(b.isGirls() ? u"#EC4899"_s : u"#0A55EB"_s));
  col->addWidget(bar);
  return w;
}

// A dense row: icon, title (wrapping on narrow windows) and a chevron.
TapFrame *actionRow(const QString &name, const QString &label, const QString &icon, std::function<void()> run, QWidget *parent) {
  // The callback is moved into the frame, so whatever it captures must outlive the row; the
  // callers here capture the overview that holds it.
  auto *row = new TapFrame(std::move(run), parent);
  row->setObjectName(name);
  row->setAccessibleName(label);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(4, 8, 4, 8);
  auto *mark = new QLabel(row);
  mark->setPixmap(kvKeyPixmap(icon, kvColor(Kv::brand), 20));
  line->addWidget(mark);
  line->addWidget(textLine(label, row, Kv::brand, 14, 600), 1);
  line->addWidget(textLine(u"›"_s, row, Kv::muted, 16, 600));
  return row;
}

} // namespace

// listColumn() fills in list_, which redraw() needs, so the order matters. This first draw shows
// the page before data has arrived.
HostelOverview::HostelOverview(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"hostelOverview"_s);
  setContent(listColumn(&list_));
  redraw();
}

QCoro::Task<Json> HostelOverview::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw ApiError(0, u"Not signed in."_s);
  // The first load uses the plain client and later ones fresh(). The flag is set before the
  // requests, so a retry after a failure also goes through fresh().
  ApiClient &client = loadedOnce_ ? scope->session->client.fresh() : scope->session->client;
  loadedOnce_ = true;
  // The three requests are made before the first co_await, so none of them waits for another's
  // answer. If one fails, its exception ends the load.
  auto blocks = client.get(u"/api/erp/records/hostel-block"_s);
  auto wardens = client.get(u"/api/erp/records/hostel-warden"_s);
  auto rooms = client.get(u"/api/erp/hostel/rooms"_s);
  Json b = co_await blocks, w = co_await wardens, r = co_await rooms;
  // A register answer without "blocks" gives no tallies, and the merge then sets the blocks'
  // counts to 0. A "blocks" that is present but not a list, null included, fails the load, while
  // single entries that are not objects are skipped.
  Json tallies = Json::array();
  if (r.is_object() && r.contains("blocks")) {
    if (!r["blocks"].is_array()) throw std::runtime_error("The room register's blocks are not a list.");
    for (const Json &t : r["blocks"])
      if (t.is_object()) tallies.push_back(t);
  }
  const auto rows = ApiClient::items(b);
  hostelBlocks(rows); // rows that cannot be read fail the load here
  // present() reads these exact keys from a const object, where a missing key is undefined
  // behaviour, so change both together. Wardens are reduced to a count.
  co_return Json{{"blocks", rows}, {"wardens", ApiClient::items(w).size()}, {"tallies", tallies}};
}

// The record's own room and bed figures are overwritten here by the register's tallies, and
// register blocks without a record are added at the end.
void HostelOverview::present(const Json &data) {
  blocks_ = withRoomTallies(hostelBlocks(data["blocks"].get<std::vector<Json>>()), data["tallies"].get<std::vector<Json>>());
  wardens_ = data["wardens"].get<int>();
  redraw();
}

// Rebuilds the whole list, so nothing may keep a pointer to a widget inside it across calls.
void HostelOverview::redraw() {
  clearBox(list_);
  auto *box = static_cast<QVBoxLayout *>(list_->layout());
  const HostelTotals t = hostelTotals(blocks_);
  auto *kpis = new KpiRow({new KpiTile(u"Hostels · Blocks"_s, QString::number(t.blocks)),
                           new KpiTile(u"Rooms · Total Rooms"_s, setupNumText(t.rooms)),
                           new KpiTile(u"Capacity · Total Beds"_s, setupNumText(t.beds)),
                           new KpiTile(u"Occupied · "_s + pctText(t.occupiedPct()) + u"% Occupied"_s, setupNumText(t.occupied)),
                           new KpiTile(u"Vacant Beds · "_s + pctText(t.vacantPct()) + u"% Vacant"_s, setupNumText(t.vacant())),
                           new KpiTile(u"Wardens"_s, QString::number(wardens_))});
  kpis->setObjectName(u"hostelKpis"_s);
  box->addWidget(kpis);
  auto *occupancy = new QWidget;
  auto *oc = new QVBoxLayout(occupancy);
  oc->setContentsMargins(0, 0, 0, 0);
  // An empty vector can mean that a load is still running or that there are no blocks; busy()
  // tells the two apart.
  if (blocks_.empty()) oc->addWidget(new Note(busy() ? u"Loading blocks…"_s : u"No blocks configured yet."_s));
  for (const HostelBlock &b : blocks_) oc->addWidget(blockBar(b, occupancy));
  box->addWidget(new KvCard(occupancy, u"Occupancy Overview"_s));
  auto *actions = new QWidget;
  auto *ac = new QVBoxLayout(actions);
  ac->setContentsMargins(0, 0, 0, 0);
  ac->addWidget(actionRow(u"occupancyReport"_s, u"View Hostel Occupancy Report"_s, u"analytics"_s, [this] { report(); }, actions));
  ac->addWidget(actionRow(u"exportHostel"_s, u"Export Hostel Data"_s, u"upload"_s, [this] { exportBlocks(); }, actions));
  box->addWidget(new KvCard(actions, u"Actions"_s));
}

// The totals and table are a snapshot taken on opening; a load that finishes later does not change
// an open sheet.
void HostelOverview::report() {
  const HostelTotals t = hostelTotals(blocks_);
  auto *sheet = new BottomSheet(window(), 0.88, true);
  sheet->setObjectName(u"occupancyReportSheet"_s);
  // The sheet is allocated here and nothing keeps a pointer to it, so it has to delete itself on
  // closing.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  auto *col = new QVBoxLayout(sheet->body());
  col->setContentsMargins(20, 12, 20, 16);
  auto *title = new QLabel(u"Hostel Occupancy Report"_s, sheet->body());
  applyHead(title, Kv::head(17));
  col->addWidget(title);
  col->addWidget(textLine(setupNumText(t.occupied) + u" of "_s + setupNumText(t.beds) + u" beds occupied · "_s +
                              pctText(t.occupiedPct(), 1) + u"% full"_s,
                          sheet->body(), Kv::muted, 13));
  QList<QStringList> rows;
  for (const HostelBlock &b : blocks_)
    rows << QStringList{b.name, setupNumText(b.occupied) + u" / "_s + setupNumText(b.beds), setupNumText(b.beds - b.occupied),
                        QString::number(b.pct()) + u"%"_s};
  auto *table = new KvTable({u"Block"_s, u"Occupied"_s, u"Vacant"_s, u"Occupancy"_s}, rows, u"No blocks configured yet."_s,
                            sheet->body());
  col->addWidget(table, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *exportButton = kitButton(u"reportExport"_s, u"Export CSV"_s, u"outlined"_s, u"upload"_s, sheet->body());
  auto *close = kitButton(u"reportClose"_s, u"Close"_s, u"filled"_s, {}, sheet->body());
  // The overview is the context object, so the connection ends with it and the handler cannot run
  // on a destroyed screen. The export reads blocks_ at the click, not the rows shown in the table.
  connect(exportButton, &QPushButton::clicked, this, [this] { exportBlocks(); });
  connect(close, &QPushButton::clicked, sheet, &QDialog::accept);
  buttons->addWidget(exportButton);
  buttons->addWidget(close);
  col->addLayout(buttons);
  // open() returns at once, so the sheet outlives this call and its handlers must not capture
  // locals by reference.
  sheet->open();
}

// Name and rows are locals of the coroutine, so they stay alive until the export ends, and a load
// in the meantime cannot alter the rows being written.
QCoro::Task<void> HostelOverview::exportBlocks() {
  const QString name = u"hostel-blocks.csv"_s;
  const QList<QStringList> rows = hostelCsvRows(blocks_);
  co_await exportCsv(this, name, kHostelHeader, rows);
}

// The page is returned without a parent set here, so the caller has to give it one or delete it.
QWidget *newHostelSetupScreen() {
  auto *page = new SetupConsolePage(u"/setup/hostel"_s, new HostelOverview);
  page->setObjectName(u"hostelSetupScreen"_s);
  return page;
}

} // namespace kavrel::setup
