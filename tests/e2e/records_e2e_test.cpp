// The record console's main road against the stand-in: the store's products and stock list
// every seeded row, a stock receipt whose reply is lost waits in the outbox and is stored once,
// the stock screen counts it, a store order fulfilled leaves the stock once, a renamed product keeps
// its stock, the demo's two stock pages open on one set of items, and a document list adds a row
// to its settings document.
#include "core/api/kavrel_api.h"
#include "core/app_state.h"
#include "core/finance/inventory_book.h"
#include "core/records/student_store.h"
#include "core/records/doc_list_table.h"
#include "core/records/record_module.h"
#include "core/records/options.h"
#include "core/net/swr.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/records/doc_list_screen.h"
#include "features/records/record_form_sheet.h"
#include "features/records/records_body.h"
#include "features/records/stock_screens.h"

#include <QPointer>
#include <QSet>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Lets the writes through but loses the reply of the first `spoil` of them.
class LosingReplies : public HttpTransport {
public:
  std::shared_ptr<HttpTransport> live;
  int spoil = 0;
  QCoro::Task<HttpReply> send(HttpRequest r) override {
    const bool spoilt = r.method != "GET" && spoil > 0 && spoil--;
    HttpReply reply = co_await live->send(std::move(r));
    if (spoilt) throw TransportError(false);
    co_return reply;
  }
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest r) override { return live->open(std::move(r)); }
};

class RecordsE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    Swr::clear();
    Options::instance().clear();
    clearLastSnack();
    net = std::make_shared<LosingReplies>();
    net->live = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port());
    app = std::make_unique<AppState>(AppState::Options{net, &storage, dir.path()});
    app->outbox().load();
    test::run(app->session().loginWithEmail(demoEmail("principal"), demoPassword(), false));
    ASSERT_EQ(app->session().stage(), SessionStage::ready);
    scope->session = &app->session();
    scope->outbox = &app->outbox();
    scope->attach(&window);
    window.resize(1280, 800);
    window.show();
  }
  template <typename W> W *show(W *w) {
    w->setParent(&window);
    w->resize(window.size());
    w->show();
    return w;
  }
  std::shared_ptr<LosingReplies> net;
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope;
};

TEST_F(RecordsE2e, AStockReceiptWithALostReplyIsStoredOnceAndCounted) {
  const std::optional<RecordModuleConfig> products = recordModuleFor(u"/orders/products"_s);
  ASSERT_TRUE(products);
  auto *list = show(new records::RecordsBody(*products));
  ASSERT_TRUE(waitUntil([&] { return !list->busy() && list->model()->rowCount() > 0; }));
  EXPECT_EQ(list->model()->rowCount(), 8);
  EXPECT_FALSE(list->error());

  const std::optional<RecordModuleConfig> stockIn = recordModuleFor(u"/orders/stock-in"_s);
  ASSERT_TRUE(stockIn);
  auto *body = show(new records::RecordsBody(*stockIn));
  ASSERT_TRUE(waitUntil([&] { return !body->busy(); }));
  const int before = body->model()->rowCount();
  body->add();
  records::RecordFormSheet *sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<records::RecordFormSheet *>()) && !sheet->loading(); }));
  sheet->setValue(u"product"_s, "Sports T-shirt (House)");
  sheet->findChild<QLineEdit *>(u"qty"_s)->setText(u"25"_s);
  QTest::keyClicks(sheet->findChild<QLineEdit *>(u"qty"_s), u"0"_s); // 250
  sheet->setValue(u"mode"_s, "Purchase");
  QTest::keyClicks(sheet->findChild<QWidget *>(u"description"_s), u"House shirts for sports day"_s);
  net->spoil = 1; // the first send reaches the server, its answer is lost
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  const QPointer<records::RecordFormSheet> held = sheet; // the sheet is freed once it closes
  ASSERT_TRUE(waitUntil([&] { return !held || !held->isVisible(); })) << lastSnack().toStdString();
  EXPECT_EQ(lastSnack(), records::RecordsBody::queuedText);
  ASSERT_EQ(app->outbox().waiting().size(), 1);
  test::run(app->outbox().flush());
  EXPECT_TRUE(app->outbox().waiting().isEmpty());
  test::run(body->reloadAfterWrite());
  EXPECT_EQ(body->model()->rowCount(), before + 1); // stored once although it was sent twice

  auto *stock = show(new records::StoreStockScreen);
  ASSERT_TRUE(waitUntil([&] { return !stock->busy() && stock->findChild<QWidget *>(u"stockCard"_s); }));
  bool found = false;
  for (QLabel *l : stock->findChildren<QLabel *>())
    if (l->text() == u"250"_s) found = true; // the shirt's stock in, and its stock on hand
  EXPECT_TRUE(found);
}

// The stock-out rows the "/orders/stock-out" list shows, with their shown values.
std::vector<Json> shownStockOut(records::RecordsBody *list) {
  std::vector<Json> out;
  for (const records::RecordRowView &r : list->model()->all()) out.push_back(r.merged);
  return out;
}

TEST_F(RecordsE2e, AFulfilledStoreOrderLeavesTheStockOnceAndComesBackWhenItIsNoLongerDelivered) {
  KavrelApi api(app->client());
  const auto stock = [&] {
    const StoreBook book = test::run(StoreBook::load(api));
    QHash<QString, double> out;
    for (const StoreProduct &p : book.products()) out.insert(p.name, book.stockOf(p.name));
    return out;
  };
  const auto storeOrderRows = [&](const QString &orderId) {
    std::vector<Json> out;
    for (const Json &row : ApiClient::items(test::run(app->client().fresh().get(u"/api/erp/records/inv-store-stock-out"_s))))
      if (qs(row["data"].value("storeOrderId", Json(""))) == orderId) out.push_back(row);
    return out;
  };
  // the seed's delivered orders are off the shelf already, each once, and no shelf is below nothing
  const std::vector<Json> orders = ApiClient::items(test::run(app->client().fresh().get(u"/api/erp/records/orders"_s)));
  int delivered = 0;
  for (const Json &o : orders)
    if (o["data"]["status"] == "Delivered") {
      ++delivered;
      EXPECT_EQ(storeOrderRows(qs(o["id"])).size(), 1u) << o.dump();
    }
  EXPECT_EQ(delivered, 4);
  const QHash<QString, double> before = stock();
  for (auto it = before.begin(); it != before.end(); ++it) EXPECT_GE(it.value(), 0) << it.key().toStdString();
  EXPECT_EQ(before.value(u"School Diary 2026"_s), 150);

  // Order Fulfilment's "Fulfill" on a diary order
  const std::optional<RecordModuleConfig> fulfil = recordModuleFor(u"/orders/my"_s);
  ASSERT_TRUE(fulfil);
  auto *open = show(new records::RecordsBody(*fulfil));
  ASSERT_TRUE(waitUntil([&] { return !open->busy() && open->model()->rowCount() > 0; }));
  QString diary, other;
  double qty = 0;
  for (const records::RecordRowView *r : open->model()->scoped()) {
    const Json &d = r->row["data"];
    if (diary.isEmpty() && d["item"] == "School Diary 2026") diary = r->id, qty = d["quantity"].get<double>();
    else if (other.isEmpty() && d["item"] != "School Diary 2026") other = r->id;
  }
  ASSERT_FALSE(diary.isEmpty());
  ASSERT_FALSE(other.isEmpty());
  test::run(open->quick(diary));
  QHash<QString, double> after = stock();
  EXPECT_EQ(after.value(u"School Diary 2026"_s), 150 - qty);
  // an order still open leaves every other shelf alone
  for (auto it = before.begin(); it != before.end(); ++it)
    if (it.key() != u"School Diary 2026"_s) EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
  EXPECT_TRUE(storeOrderRows(other).empty());

  // the store's movements show it as the order's, once, even when the order is saved again
  test::run(app->client().patch(u"/api/erp/records/orders/"_s + diary, Json{{"data", {{"status", "Delivered"}}}}));
  const std::vector<Json> made = storeOrderRows(diary);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]["data"]["product"], "School Diary 2026");
  EXPECT_EQ(made[0]["data"]["category"], "Books");
  EXPECT_EQ(made[0]["data"]["qty"].get<double>(), qty);
  EXPECT_FALSE(qs(made[0]["data"]["mode"]).isEmpty());
  EXPECT_EQ(qs(made[0]["data"]["date"]).left(10), QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate));
  const std::optional<RecordModuleConfig> stockOut = recordModuleFor(u"/orders/stock-out"_s);
  ASSERT_TRUE(stockOut);
  auto *moves = show(new records::RecordsBody(*stockOut));
  ASSERT_TRUE(waitUntil([&] { return !moves->busy() && moves->model()->rowCount() > 0; }));
  int shownAsOrder = 0;
  for (const Json &m : shownStockOut(moves))
    if (m.value("productShown", Json("")) == "School Diary 2026" && m.value("reference", Json("")) == "Store order") ++shownAsOrder;
  EXPECT_EQ(shownAsOrder, 1);
  auto *shelf = show(new records::StoreStockScreen);
  ASSERT_TRUE(waitUntil([&] { return !shelf->busy() && shelf->findChild<QWidget *>(u"stockCard"_s); }));
  bool shown = false;
  for (QLabel *l : shelf->findChildren<QLabel *>()) shown = shown || l->text() == QString::number(150 - qty);
  EXPECT_TRUE(shown);

  // taken off Delivered, the order gives its goods back
  test::run(app->client().patch(u"/api/erp/records/orders/"_s + diary, Json{{"data", {{"status", "Paid"}}}}));
  EXPECT_TRUE(storeOrderRows(diary).empty());
  EXPECT_EQ(stock().value(u"School Diary 2026"_s), 150);

  // an order entered as delivered leaves the shelf as it is saved, and deleted it gives it back
  Json sold = orders.front()["data"];
  sold["product"] = sold["item"] = "School Tie";
  sold["category"] = "Uniform";
  sold["quantity"] = 2;
  sold["status"] = "Delivered";
  const QString tie = qs(test::run(app->client().post(u"/api/erp/records/orders"_s, Json{{"data", sold}}))["id"]);
  EXPECT_EQ(storeOrderRows(tie).size(), 1u);
  EXPECT_EQ(stock().value(u"School Tie"_s), before.value(u"School Tie"_s) - 2);
  test::run(app->client().del(u"/api/erp/records/orders/"_s + tie));
  EXPECT_TRUE(storeOrderRows(tie).empty());
  EXPECT_EQ(stock().value(u"School Tie"_s), before.value(u"School Tie"_s));
}

// A store product deleted keeps its movements on the lists, marked as the deleted product's,
// and they count towards no stock; the other products' movements stay as they were.
TEST_F(RecordsE2e, ADeletedStoreProductsMovementsAreRetired) {
  QString box;
  for (const Json &p : ApiClient::items(test::run(app->client().fresh().get(u"/api/erp/records/inv-store-product"_s))))
    if (p["data"]["name"] == "Geometry Box") box = qs(p["id"]);
  ASSERT_FALSE(box.isEmpty());
  test::run(app->client().del(u"/api/erp/records/inv-store-product/"_s + box));
  const std::optional<RecordModuleConfig> stockOut = recordModuleFor(u"/orders/stock-out"_s);
  ASSERT_TRUE(stockOut);
  auto *moves = show(new records::RecordsBody(*stockOut));
  ASSERT_TRUE(waitUntil([&] { return !moves->busy() && moves->model()->rowCount() > 0; }));
  int retired = 0, kept = 0;
  for (const Json &m : shownStockOut(moves)) {
    if (m.value("productShown", Json("")) == "Geometry Box (deleted product)") ++retired;
    else if (m.value("retired", Json(false)) != Json(true)) ++kept;
  }
  EXPECT_EQ(retired, 2); // the damaged boxes and the delivered order's
  EXPECT_GT(kept, 0);
  KavrelApi api(app->client());
  const StoreBook book = test::run(StoreBook::load(api));
  EXPECT_EQ(book.outOf(u"Geometry Box"_s), 0);
  EXPECT_GT(book.outOf(u"Winter Sweater"_s), 0);
}

// A store product renamed on Store Products keeps its stock on Store Stock: its movements and its
// orders still open take the new name, so an order delivered later leaves the renamed shelf; an
// order delivered before keeps the name it was sold under, its stock-out staying the product's
// when the order is saved again. A product with no movements reads its opening stock as before;
// a name another product holds is refused. The school inventory's items the same on Stock Levels.
TEST_F(RecordsE2e, ARenamedProductKeepsItsStockAndItsOpenOrders) {
  ApiClient &api = app->client();
  KavrelApi kapi(api);
  const auto rows = [&](const QString &kind) { return ApiClient::items(test::run(api.fresh().get(u"/api/erp/records/"_s + kind))); };
  const auto idOf = [&](const QString &kind, const char *name) {
    for (const Json &p : rows(kind))
      if (p["data"]["name"] == name) return qs(p["id"]);
    return QString();
  };
  const auto shelf = [&] {
    QHash<QString, double> out; // Store Stock's lines, by product
    for (const records::StoreStockLine &l : records::storeStockRows(test::run(StoreBook::load(kapi)), QString()).lines)
      out.insert(l.product.name, l.available);
    return out;
  };
  const auto rename = [&](const QString &kind, const QString &id, const char *name) {
    return api.patch(u"/api/erp/records/"_s + kind + u"/"_s + id, Json{{"data", {{"name", name}}}});
  };
  const QHash<QString, double> before = shelf();
  ASSERT_GT(before.value(u"Summer Uniform Shirt"_s), 60); // its receipt counts
  ASSERT_EQ(before.value(u"ID Card Holder"_s), 200);       // the control: no movement names it
  Json pendingTie, soldShirt;
  for (const Json &o : rows(u"orders"_s)) {
    if (o["data"]["product"] == "School Tie" && o["data"]["status"] == "Pending" && pendingTie.is_null()) pendingTie = o;
    if (o["data"]["product"] == "Summer Uniform Shirt" && o["data"]["status"] == "Delivered") soldShirt = o;
  }
  ASSERT_TRUE(pendingTie.is_object() && soldShirt.is_object());

  const QString product = u"inv-store-product"_s;
  test::run(rename(product, idOf(product, "Summer Uniform Shirt"), "Summer Uniform Shirt (Cotton)"));
  test::run(rename(product, idOf(product, "School Tie"), "School Tie (Navy)"));
  test::run(rename(product, idOf(product, "ID Card Holder"), "ID Card Holder (Clear)"));
  QHash<QString, double> after = shelf();
  EXPECT_EQ(after.value(u"Summer Uniform Shirt (Cotton)"_s), before.value(u"Summer Uniform Shirt"_s));
  EXPECT_EQ(after.value(u"School Tie (Navy)"_s), before.value(u"School Tie"_s));
  EXPECT_EQ(after.value(u"ID Card Holder (Clear)"_s), 200);
  EXPECT_FALSE(after.contains(u"Summer Uniform Shirt"_s));
  // the open order names the renamed tie; the delivered shirt keeps the name it was sold under
  const Json tie = test::run(api.fresh().get(u"/api/erp/records/orders/"_s + qs(pendingTie["id"])));
  EXPECT_EQ(tie["data"]["product"], "School Tie (Navy)");
  EXPECT_EQ(tie["data"]["item"], "School Tie (Navy)");
  EXPECT_EQ(test::run(api.fresh().get(u"/api/erp/records/orders/"_s + qs(soldShirt["id"])))["data"]["product"], "Summer Uniform Shirt");

  // delivered now, the tie order leaves the renamed shelf; the old sale saved again stays off it
  test::run(api.patch(u"/api/erp/records/orders/"_s + qs(pendingTie["id"]), Json{{"data", {{"status", "Delivered"}}}}));
  test::run(api.patch(u"/api/erp/records/orders/"_s + qs(soldShirt["id"]), Json{{"data", {{"phone", "9845000111"}}}}));
  after = shelf();
  EXPECT_EQ(after.value(u"School Tie (Navy)"_s), before.value(u"School Tie"_s) - pendingTie["data"]["quantity"].get<double>());
  EXPECT_EQ(after.value(u"Summer Uniform Shirt (Cotton)"_s), before.value(u"Summer Uniform Shirt"_s));
  auto *stock = show(new records::StoreStockScreen);
  ASSERT_TRUE(waitUntil([&] { return !stock->busy() && stock->findChild<QWidget *>(u"stockCard"_s); }));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(stock).contains(u"Summer Uniform Shirt (Cotton)"_s); }))
      << shownTexts(stock).join(u" | "_s).toStdString();

  // a name another product holds would merge two shelves: refused, nothing renamed
  const ApiError taken = failureOf(rename(product, idOf(product, "Winter Sweater"), "school tie (navy)"));
  EXPECT_EQ(taken.status, 409);
  EXPECT_EQ(taken.message, u"“school tie (navy)” is already on the list. Pick a different product name."_s);
  EXPECT_EQ(shelf().value(u"Winter Sweater"_s), before.value(u"Winter Sweater"_s));

  // the school inventory's paper keeps its receipt of 40 on Stock Levels
  const auto levels = [&] {
    QHash<QString, QString> out; // the Available column, by product
    for (const QStringList &r : records::productStockRows(test::run(finance::InventoryBook::load(api)), QString(), QString()))
      out.insert(r.value(1), r.value(6));
    return out;
  };
  const QString paper = levels().value(u"A4 Paper Ream"_s);
  ASSERT_FALSE(paper.isEmpty());
  test::run(rename(u"inv-product"_s, idOf(u"inv-product"_s, "A4 Paper Ream"), "A4 Paper Ream (75 gsm)"));
  EXPECT_EQ(levels().value(u"A4 Paper Ream (75 gsm)"_s), paper);
  EXPECT_FALSE(levels().contains(u"A4 Paper Ream"_s));
}

// The demo's stock tells one story: Items holds each item once, in a category the set-up keeps
// (once), and Stock Overview opens on the quantities Stock Levels reads for the same items.
TEST_F(RecordsE2e, TheDemosStockOverviewAndStockLevelsOpenOnOneSetOfItems) {
  ApiClient &api = app->client();
  const auto rows = [&](const char *kind) {
    return ApiClient::items(test::run(api.fresh().get(u"/api/erp/records/"_s + QString::fromLatin1(kind) + u"?limit=500"_s)));
  };
  QSet<QString> categories;
  for (const Json &c : rows("inv-category")) {
    const QString name = qs(c["data"]["name"]).toLower();
    EXPECT_FALSE(categories.contains(name)) << name.toStdString();
    categories.insert(name);
  }
  QSet<QString> items;
  for (const Json &p : rows("inv-product")) {
    const QString name = qs(p["data"]["name"]).toLower();
    EXPECT_FALSE(items.contains(name)) << "listed twice: " << name.toStdString();
    items.insert(name);
    EXPECT_TRUE(categories.contains(qs(p["data"]["category"]).toLower())) << p.dump();
  }
  ASSERT_GE(items.size(), 5);
  QHash<QString, QString> levels; // Stock Levels' Available, by item
  for (const QStringList &r : records::productStockRows(test::run(finance::InventoryBook::load(api)), QString(), QString()))
    levels.insert(r.value(1), r.value(6));
  const std::vector<Json> overview = rows("inventory");
  EXPECT_EQ(overview.size(), std::size_t(items.size()));
  for (const Json &o : overview) {
    const QString item = qs(o["data"]["item"]);
    ASSERT_TRUE(levels.contains(item)) << "not an item of Stock Levels: " << item.toStdString();
    EXPECT_EQ(levels.value(item), textOf(o["data"]["quantity"])) << item.toStdString();
  }
  EXPECT_EQ(levels.value(u"Football"_s), u"12"_s);
}

TEST_F(RecordsE2e, ADocumentListAddsARowToItsDocument) {
  const DocListConsole *console = docListConsoleFor(u"/setup/subjects"_s);
  ASSERT_TRUE(console);
  auto *screen = show(new records::DocListScreen(*console));
  ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
  const size_t before = screen->itemsOf(0).size();
  screen->add(0);
  records::RecordFormSheet *sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<records::RecordFormSheet *>()) && !sheet->loading(); }));
  for (const DocField &f : console->tabs[0].fields) {
    if (f.type == u"text" || f.type == u"number")
      if (auto *edit = sheet->findChild<QLineEdit *>(f.key)) QTest::keyClicks(edit, f.type == u"number" ? u"7"_s : u"Astronomy"_s);
    if (f.type == u"select" && !f.options.isEmpty()) sheet->setValue(f.key, ss(f.options.first()));
  }
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Added"_s || lastSnack().startsWith(u"Could not"_s); }));
  EXPECT_EQ(lastSnack(), u"Added"_s);
  EXPECT_EQ(screen->itemsOf(0).size(), before + 1);
  const Json stored = test::run(app->client().fresh().get(console->pathOf(console->tabs[0])));
  EXPECT_NE(stored.dump().find("Astronomy"), std::string::npos);
}

} // namespace
