/*
 * Loads the inventory record lists, reduces them to four totals and a table of categories with
 * product counts, and redraws the overview from that kept state. fetch() gathers the replies and
 * present() stores what is derived from them; a search or a store choice then only refilters, with
 * no new request. The page builder sets this overview in front of the record tabs and gives the
 * category tab its own filter and export. Both exports use the same file name, header and row
 * builder, one on the overview's filtered categories, the other on the rows the tab hands over.
 */
#include "features/setup/inventory_setup_screen.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/table_export.h"
#include "features/common/tap_frame.h"
#include "features/records/records_body.h"
#include "features/setup/setup_console.h"
#include "features/setup/setup_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::setup {

InventoryOverview::InventoryOverview(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"inventoryOverview"_s);
  search_ = new QLineEdit;
  search_->setObjectName(u"categorySearch"_s);
  search_->setPlaceholderText(u"Search category"_s);
  search_->setAccessibleName(u"Search category"_s);
  search_->setClearButtonEnabled(true);
  // textEdited fires for the user's edits but not for setText(), so setFilter() can update the
  // field without starting a second redraw.
  connect(search_, &QLineEdit::textEdited, this, [this](const QString &q) {
    query_ = q;
    redraw();
  });
  // listColumn() fills list_ through the pointer, so it has to run before the first redraw.
  setContent(listColumn(&list_));
  redraw();
}

// The five requests are started before the first one is awaited, so they overlap instead of
// queuing. An error in one of them fails the whole load.
QCoro::Task<Json> InventoryOverview::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw ApiError(0, u"Not signed in."_s);
  ApiClient &client = loadedOnce_ ? scope->session->client.fresh() : scope->session->client;
  // Set before any reply arrives, so a retry after a failed first load also goes through fresh().
  loadedOnce_ = true;
  auto categories = client.get(u"/api/erp/records/inv-category"_s);
  auto stores = client.get(u"/api/erp/records/inv-store"_s);
  auto units = client.get(u"/api/erp/records/inv-unit"_s);
  auto suppliers = client.get(u"/api/erp/records/inv-supplier"_s);
  auto products = client.get(u"/api/erp/records/inv-product"_s);
  // Here p takes the suppliers' reply and pr the products' reply.
  Json c = co_await categories, s = co_await stores, u = co_await units, p = co_await suppliers, pr = co_await products;
  // Units and suppliers are needed only as numbers, so their rows are dropped here; the other
  // three keep theirs for the table, the store names and the counts.
  Json out{{"categories", ApiClient::items(c)}, {"stores", ApiClient::items(s)}, {"units", ApiClient::items(u).size()},
           {"suppliers", ApiClient::items(p).size()}, {"products", ApiClient::items(pr)}};
  invCategories(out["categories"].get<std::vector<Json>>()); // unreadable rows fail the load here
  // The same trial for the products. Both results are thrown away; present() repeats the
  // conversions once they are known to work.
  productCountsByCategory(out["products"].get<std::vector<Json>>());
  co_return out;
}

void InventoryOverview::present(const Json &data) {
  categories_ = invCategories(data["categories"].get<std::vector<Json>>());
  stores_ = data["stores"].get<std::vector<Json>>();
  counts_ = productCountsByCategory(data["products"].get<std::vector<Json>>());
  totals_ = {int(categories_.size()), int(stores_.size()), data["units"].get<int>(), data["suppliers"].get<int>()};
  redraw();
}

// The store "all" means no store filter; other values are store names.
void InventoryOverview::setFilter(const QString &query, const QString &store) {
  query_ = query;
  store_ = store;
  // Setting equal text again would move the cursor, so the field is left alone when it already
  // matches.
  if (search_->text() != query) search_->setText(query);
  redraw();
}

void InventoryOverview::redraw() {
  // The search field outlives the redraws. It is taken out of the old card first, because
  // clearBox() deletes that card with its children; the new card adopts it below.
  search_->setParent(nullptr);
  clearBox(list_);
  auto *box = static_cast<QVBoxLayout *>(list_->layout());
  QList<QWidget *> tiles;
  // The last number is the tab the tile opens. Tab 0 is the overview, so Stores opens tab 2; the
  // numbers must follow the order in which the console page adds its record tabs.
  const std::tuple<QString, int, int> counts[] = {{u"Categories"_s, totals_.categories, 1},
                                                  {u"Stores"_s, totals_.stores, 2},
                                                  {u"Units"_s, totals_.units, 3},
                                                  {u"Suppliers"_s, totals_.suppliers, 4}};
  QPointer self(this);
  for (const auto &[label, count, tab] : counts) {
    const int index = tab;
    auto *tap = new TapFrame([self, index] {
      // The overview holds no pointer to its page, so the tap climbs the parents until it meets
      // one. Outside a console page the tap does nothing.
      for (QWidget *w = self; w; w = w->parentWidget())
        if (auto *page = qobject_cast<SetupConsolePage *>(w)) {
          page->openTab(index);
          return;
        }
    });
    tap->setObjectName(u"inventoryTile"_s);
    tap->setAccessibleName(label + u" "_s + QString::number(count) + u", manage"_s);
    auto *inner = new QVBoxLayout(tap);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(new KpiTile(label + u" · manage →"_s, QString::number(count)));
    tiles << tap;
  }
  box->addWidget(new KpiRow(tiles));

  auto *card = new QWidget;
  auto *col = new QVBoxLayout(card);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(search_);
  auto *row = new QHBoxLayout;
  // The names come from the categories as well as the store records.
  const QStringList stores = invStoreNames(categories_, stores_);
  QStringList options{u"All Stores"_s};
  options << stores;
  // The drop-down shows "All Stores" where store_ holds "all"; the handler below translates the
  // other way.
  auto *choice = new KvChoice({.label = {}, .value = store_ == u"all"_s ? u"All Stores"_s : store_, .options = options,
                               .onChanged = [self](QString o) {
                                 // Queued because setFilter() redraws and discards this very
                                 // drop-down, which must first return from its own change signal.
                                 // The search text is read when the queued call runs, so it is the
                                 // current one.
                                 if (self)
                                   QMetaObject::invokeMethod(
                                       self, [self, o] { if (self) self->setFilter(self->query_, o == u"All Stores"_s ? u"all"_s : o); },
                                       Qt::QueuedConnection);
                               }});
  choice->setObjectName(u"storeFilter"_s);
  choice->combo()->setAccessibleName(u"Store"_s);
  row->addWidget(new FieldLabel(u"Store"_s, choice), 1);
  auto *exportButton = kitButton(u"exportCategories"_s, u"Export"_s, u"text"_s, u"upload"_s, card);
  connect(exportButton, &QPushButton::clicked, this, [this] { exportShown(); });
  row->addWidget(exportButton, 0, Qt::AlignBottom);
  col->addLayout(row);
  // Filtered once, so the table and the "Showing" line agree.
  const auto shownRows = shown();
  QList<QStringList> cells;
  // Counts are looked up by category name, and a category without products shows 0.
  for (const InvCategory &c : shownRows)
    cells << QStringList{c.name, c.code, c.store, QString::number(counts_.value(c.name, 0)), c.enabled ? u"Active"_s : u"Inactive"_s};
  // The loading text appears only while nothing has been loaded yet; during a later reload an
  // empty table still means that the filters match nothing.
  auto *table = new KvTable({u"Category"_s, u"Code"_s, u"Default Store"_s, u"Item Count"_s, u"Status"_s}, cells,
                            busy() && categories_.empty() ? u"Loading categories…"_s : u"No categories match."_s, card);
  table->setObjectName(u"categoryTable"_s);
  col->addWidget(table);
  // With 12 categories and 3 passing the filters this reads "Showing 3 of 12 entries".
  auto *showing = textLine(u"Showing "_s + QString::number(shownRows.size()) + u" of "_s + QString::number(categories_.size()) +
                               u" entries"_s,
                           card, Kv::muted, 12);
  showing->setObjectName(u"categoryShowing"_s);
  col->addWidget(showing);
  box->addWidget(new KvCard(card, u"Categories · item count"_s));
}

// The rows are built before the wait, so a filter changed while the export runs does not alter
// them.
QCoro::Task<void> InventoryOverview::exportShown() {
  const QString name = u"inventory-categories.csv"_s;
  const QList<QStringList> rows = inventoryCsvRows(shown(), counts_);
  co_await exportCsv(this, name, kInventoryHeader, rows);
}

// Works on its own copy, so the caller's configuration stays as it was. The store filter is added
// only if it is absent, and the row actions are dropped from this tab.
RecordModuleConfig categoriesWithStoreFilter(RecordModuleConfig config) {
  if (!config.filterFields.contains(u"store"_s)) config.filterFields << u"store"_s;
  config.rowActions.clear();
  return config;
}

namespace {

// The categories the tab's drop-downs let through ({"rows": their data}), with their product counts.
QCoro::Task<void> exportCategoriesTool(QWidget *context, KavrelApi &api, Json data) {
  // The tab can be closed while the products load; the guarded pointer then ends the export
  // quietly.
  QPointer<QWidget> at(context);
  const Json products = co_await api.client.get(u"/api/erp/records/inv-product"_s);
  if (!at) co_return;
  std::vector<Json> shown;
  for (const Json &row : data.value("rows", Json::array()))
    shown.push_back(row);
  const QString name = u"inventory-categories.csv"_s;
  // The tab's rows carry no product counts, which is why the products are fetched for this export.
  const QList<QStringList> rows =
      inventoryCsvRows(invCategoriesFromData(shown), productCountsByCategory(ApiClient::items(products)));
  co_await exportCsv(at, name, kInventoryHeader, rows);
}

} // namespace

QWidget *newInventorySetupScreen() {
  // Returning null for the other kinds makes the console page build its plain records body for
  // them.
  const SetupConsolePage::TabBuilder tabFor = [](const RecordModuleConfig &cfg) -> QWidget * {
    if (cfg.kind != u"inv-category"_s) return nullptr;
    return new records::RecordsBody(categoriesWithStoreFilter(cfg),
                                    {{u"exportCsv"_s, u"Export CSV"_s, u"upload"_s, exportCategoriesTool}});
  };
  auto *page = new SetupConsolePage(u"/setup/inventory"_s, new InventoryOverview, tabFor);
  page->setObjectName(u"inventorySetupScreen"_s);
  return page;
}

} // namespace kavrel::setup
