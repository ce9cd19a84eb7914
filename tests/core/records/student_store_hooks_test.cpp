/*
 * Saves products and stock-outs through recordAddValues and recordEditValues, and checks what the
 * store's hooks refuse, store and show. Each test gets its module from recordModuleFor by href and
 * hands it an API whose transport holds canned replies for the three record lists. Stock is worked
 * out from those lists as opening plus stock in less stock out, with retired movements left out. A
 * refused save gives its reason in problem, while an accepted one holds the data to store in
 * values.
 */
#include "core/records/student_store.h"

#include "core/api/kavrel_api.h"
#include "core/records/record_module.h"
#include "support/clock_guard.h"
#include "support/fake_transport.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace kavrel;
using test::FakeTransport;

namespace {

// Without a created text the row has no created_at at all, which is how the last test gets its "—"
// for the time.
Json row(const char *id, Json data, const char *created = nullptr) {
  Json r{{"id", id}, {"data", std::move(data)}};
  if (created) r["created_at"] = created;
  return r;
}

struct Store : ::testing::Test {
  // Members are built in the order they are declared: the client needs the transport and the API
  // needs the client, so these three lines can't be swapped.
  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  KavrelApi api{client};
  void SetUp() override {
    fake->reply("GET", u"/api/erp/records/inv-store-product?limit=100&offset=0"_s, 200,
                Json{{"items",
                      Json::array({row("p1", {{"name", "Diary"}, {"category", "Books"}, {"opening", 5}})})}});
    fake->reply("GET", u"/api/erp/records/inv-store-stock-in?limit=100&offset=0"_s, 200,
                Json{{"items", Json::array({row("i1", {{"product", "Diary"}, {"qty", 3}})})}});
    // The retired o2 must not count: its 50 would take the Diary far below zero instead of leaving
    // 5 + 3 - 2 = 6.
    fake->reply(
        "GET", u"/api/erp/records/inv-store-stock-out?limit=100&offset=0"_s, 200,
        Json{{"items", Json::array({row("o1", {{"product", "Diary"}, {"qty", 2}}),
                                    row("o2", {{"product", "Diary"}, {"qty", 50}, {"retired", true}})})}});
  }
};

} // namespace

TEST_F(Store, TheModulesCarryTheirHooks) {
  for (const char *href : {"/orders/products", "/orders/stock-in", "/orders/stock-out"}) {
    const auto m = recordModuleFor(QString::fromUtf8(href));
    // Stops the test when an href has no module, since the next line reads through m.
    ASSERT_TRUE(m) << href;
    EXPECT_TRUE(m->validate) << href;
  }
  EXPECT_TRUE(recordModuleFor(u"/orders/products"_s)->enrich);
  EXPECT_TRUE(recordModuleFor(u"/orders/stock-out"_s)->derive);
  EXPECT_TRUE(recordModuleFor(u"/orders/stock-out"_s)->beforeAdd);
}

TEST_F(Store, StockOutNeverTakesMoreThanIsInHand) {
  const auto out = *recordModuleFor(u"/orders/stock-out"_s);
  const Json values = {{"product", "Diary"}, {"qty", "7"}, {"mode", "Damaged"}, {"description", "wet"}};
  const RecordSave tooMany = test::run(recordAddValues(out, api, values, {}));
  EXPECT_EQ(tooMany.problem, u"Insufficient stock — Diary has only 6 in stock"_s); // 5 + 3 - 2
  Json six = values;
  six["qty"] = "6";
  // The saved date comes from the clock and is compared to the millisecond below, so time has to
  // stand still during the save.
  test::FrozenClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
  const RecordSave saved = test::run(recordAddValues(out, api, six, {}));
  ASSERT_TRUE(saved.sent()) << saved.problem.toStdString();
  // Comparing the dumped text also fixes the order of the keys. It shows the form's values being
  // turned into stored ones: the text "6" becomes a number, "Damaged" becomes DAMAGED, the
  // category is filled in from the product, and orderId is written even when empty.
  EXPECT_EQ(
      saved.values->dump(),
      R"({"product":"Diary","category":"Books","qty":6,"mode":"DAMAGED","orderId":"","description":"wet","date":"2026-03-01T09:30:00.000Z"})");
  const RecordSave none = test::run(recordAddValues(out, api, Json{{"product", "Diary"}, {"qty", "0"}}, {}));
  EXPECT_EQ(none.problem, u"Quantity must be a whole number of 1 or more"_s);
}

// Several movements, their quantities stored as numbers or as texts: the shortfall names the
// product and the stock the book works out (3 + 4 - 6).
TEST(StoreShortfall, NamesTheProductAndItsWholeStock) {
  auto fake = std::make_shared<FakeTransport>();
  ApiClient client{fake};
  KavrelApi api{client};
  fake->reply("GET", u"/api/erp/records/inv-store-product?limit=100&offset=0"_s, 200,
              Json{{"items", Json::array({row("p1", {{"name", "Diary"}}), row("p2", {{"name", "Pen"}, {"opening", "3"}})})}});
  fake->reply("GET", u"/api/erp/records/inv-store-stock-in?limit=100&offset=0"_s, 200,
              Json{{"items", Json::array({row("i1", {{"product", "Pen"}, {"qty", 1}}), row("i2", {{"product", "Pen"}, {"qty", "3"}})})}});
  // The Diary's stock-out must not lower the Pen's stock. The Pen's own "6" is a text: if it were
  // skipped, 7 would be left and the 5 asked for would go through.
  fake->reply("GET", u"/api/erp/records/inv-store-stock-out?limit=100&offset=0"_s, 200,
              Json{{"items", Json::array({row("o1", {{"product", "Pen"}, {"qty", "6"}}), row("o2", {{"product", "Diary"}, {"qty", 1}})})}});
  const auto out = *recordModuleFor(u"/orders/stock-out"_s);
  const Json values = {{"product", "Pen"}, {"qty", "5"}, {"mode", "Damaged"}, {"description", "broken"}};
  EXPECT_EQ(test::run(recordAddValues(out, api, values, {})).problem, u"Insufficient stock — Pen has only 1 in stock"_s);
}

// The stock-out being changed is already taken from the book: its own quantity is back on the
// shelf while it is edited, and only for its own product.
TEST_F(Store, AStockOutBeingEditedCountsItsOwnQuantityAsInHand) {
  const auto out = *recordModuleFor(u"/orders/stock-out"_s);
  const Json stored = row("o1", {{"product", "Diary"}, {"qty", 2}, {"mode", "DAMAGED"}, {"description", "wet"}});
  const Json values = {{"product", "Diary"}, {"qty", "9"}, {"mode", "Damaged"}, {"description", "wet"}};
  // The stored row goes in twice, once in the list and once as the row being edited. With its 2
  // returned, 9 is one more than the 8 available.
  const RecordSave tooMany = test::run(recordEditValues(out, api, values, {stored}, stored));
  EXPECT_EQ(tooMany.problem, u"Insufficient stock — Diary has only 8 in stock"_s); // 6 in hand + its own 2
  Json eight = values;
  eight["qty"] = "8";
  // Taking exactly what is available is allowed, so the limit itself passes.
  EXPECT_TRUE(test::run(recordEditValues(out, api, eight, {stored}, stored)).problem.isEmpty());
}

TEST_F(Store, ProductNamesAreUniqueAndTheListShowsItsColumns) {
  const auto products = *recordModuleFor(u"/orders/products"_s);
  const std::vector<Json> listed = {row("p1", {{"name", "Diary"}})};
  // Names are compared without outer spaces or letter case, so " diary " clashes with Diary; the
  // message quotes the trimmed text as typed.
  const RecordSave twice =
      test::run(recordAddValues(products, api, Json{{"name", " diary "}, {"price", 10}}, listed));
  EXPECT_EQ(twice.problem, u"“diary” is already on the list. Pick a different product name."_s);
  const RecordSave badOpening =
      test::run(recordAddValues(products, api, Json{{"name", "Pencil Box"}, {"opening", "2.5"}}, listed));
  EXPECT_EQ(badOpening.problem, u"Opening Stock must be a whole number from 0 to 100000."_s);
  const RecordSave renamed =
      test::run(recordEditValues(products, api, Json{{"name", "Diary"}}, listed, listed[0]));
  EXPECT_TRUE(renamed.sent()); // the edited row is not its own clash

  // The listed row has no opening stock, so the "6" can only come from the records read through
  // the API. The result is keyed by row id, with the stock as text.
  const Json stock = test::run(products.enrich(api, listed));
  EXPECT_EQ(stock["p1"]["stock"], "6");
  // An orderId is shown trimmed. A row with just a storeOrderId gets the general words instead of
  // the number, and a retired row has its product marked as deleted.
  const Json shown =
      storeMovementDerive({row("o1", {{"product", "Diary"}, {"orderId", " B-7 "}}, "2026-03-01T09:30:00Z"),
                           row("o2", {{"product", "Pen"}, {"retired", true}, {"storeOrderId", "9"}})});
  EXPECT_EQ(shown["o1"]["reference"], "B-7");
  EXPECT_EQ(shown["o2"]["productShown"], "Pen (deleted product)");
  EXPECT_EQ(shown["o2"]["reference"], "Store order");
  EXPECT_EQ(shown["o2"]["when"], "—");
}
