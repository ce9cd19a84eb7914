/*
 * Checks the stock, product, category and purchase order rules, mostly by calling them directly on
 * small JSON rows. Stock is not stored anywhere: an InventoryBook works it out by product name
 * from opening quantities, receipts and issues, and both the shortfall check and the product list
 * use that figure. The StockHooks tests go through the client instead, with the same kind of rows
 * scripted in SetUp, and count requests to show when the inventory is read. Results are compared
 * as exact text or JSON dumps, so wording, rounding and key order all matter.
 */
#include "core/finance/inventory_book.h"
#include "core/finance/inventory_records.h"
#include "core/finance/purchase_records.h"
#include "finance_fixture.h"
#include "support/clock_guard.h"

using namespace kavrel;
using namespace kavrel::finance;
using namespace kavrel::finance::test;

namespace {

InventoryBook sampleBook() {
  InventoryBook book;
  // Two products share the name Pen, so their openings add up: 2 + 1 = 3, with "1" read as a
  // number. Receipts of 3 and an issue of 1 bring the stock to 5. The category comes from the
  // first Pen.
  book.products = {row(1, {{"name", "Pen"}, {"category", "Stationery"}, {"opening", 2}}),
                   row(2, {{"name", "Pen"}, {"category", "Other"}, {"opening", "1"}}),
                   row(3, {{"name", "Cap"}, {"opening", 0}})};
  book.stockIn = {row(4, {{"product", "Pen"}, {"qty", 3}}), row(5, {{"product", "Cap"}, {"qty", 1.5}})};
  book.stockOut = {row(6, {{"product", "Pen"}, {"qty", 1}})};
  return book;
}

// Type and description are filled in so that the form checks pass and only the stock can decide.
Json issue(const char *product, double qty) {
  return Json{{"product", product}, {"qty", qty}, {"mode", "Sale"}, {"description", "d"}};
}

} // namespace

TEST(InventoryBookRules, StockByName) {
  const InventoryBook book = sampleBook();
  EXPECT_DOUBLE_EQ(book.openingOf(u"Pen"_s), 3);
  EXPECT_DOUBLE_EQ(book.stockOf(u"Pen"_s), 5);
  EXPECT_DOUBLE_EQ(book.stockOf(u"Cap"_s), 1.5);
  // An unknown product has zero stock and an empty category rather than being an error.
  EXPECT_DOUBLE_EQ(book.stockOf(u"Ink"_s), 0);
  EXPECT_EQ(book.categoryOf(u"Pen"_s), u"Stationery"_s);
  EXPECT_EQ(book.categoryOf(u"Ink"_s), u""_s);
}

TEST(StockMovements, FormChecksAndShortfall) {
  // The flag is true for stock out and false for stock in, and it changes the wording of the
  // missing type. The cases fill in one more field at a time, which shows the order of the checks:
  // product, quantity, type, description.
  EXPECT_EQ(movementFormProblem({{"qty", 1}}, true), u"Please select a product"_s);
  EXPECT_EQ(movementFormProblem({{"product", "Pen"}, {"qty", "0"}}, true), u"Quantity must be greater than zero"_s);
  EXPECT_EQ(movementFormProblem({{"product", "Pen"}, {"qty", 1}}, true), u"Please select a stock out type"_s);
  EXPECT_EQ(movementFormProblem({{"product", "Pen"}, {"qty", 1}}, false), u"Please select a stock in type"_s);
  EXPECT_EQ(movementFormProblem({{"product", "Pen"}, {"qty", 1}, {"mode", "x"}}, false), u"Description is required"_s);

  const InventoryBook book = sampleBook();
  // Issuing exactly what is left is allowed; only 6 against a stock of 5 falls short.
  EXPECT_EQ(stockShortfall(issue("Pen", 5), book), std::nullopt);
  EXPECT_EQ(stockShortfall(issue("Pen", 6), book), u"Insufficient stock — Pen has only 5 in stock"_s);
  EXPECT_EQ(stockShortfall(issue("Cap", 2), book), u"Insufficient stock — Cap has only 1.5 in stock"_s);
  EXPECT_EQ(stockShortfall(issue("Ink", 1), book), u"Insufficient stock — Ink has only 0 in stock"_s);
}

struct StockHooks : FinanceFixture {
  // Pen starts with 2 + 3 = 5 in stock. Each test gets these replies afresh, because SetUp runs
  // before every one.
  void SetUp() override {
    rowsOf(u"inv-product"_s, Json::array({row(1, {{"name", "Pen"}, {"category", "Stationery"}, {"opening", 2}})}));
    rowsOf(u"inv-stock-in"_s, Json::array({row(2, {{"product", "Pen"}, {"qty", 3}})}));
    rowsOf(u"inv-stock-out"_s, Json::array());
  }
};

TEST_F(StockHooks, IssuesReadTheInventoryPastTheCacheAndReceiptsReadNothing) {
  // A receipt of 100 Ink passes although no such product exists, and without any request: receipts
  // get only the form checks.
  EXPECT_EQ(run(stockInValidate(client, issue("Ink", 100))), std::nullopt);
  EXPECT_TRUE(fake->requests.isEmpty());
  EXPECT_EQ(run(stockOutValidate(client, issue("Pen", 5))), std::nullopt);
  EXPECT_EQ(run(stockOutValidate(client, issue("Pen", 6))), u"Insufficient stock — Pen has only 5 in stock"_s);
  // One read for each of the two issues, so the second did not reuse the first one's answer.
  EXPECT_EQ(gets(u"inv-product"_s), 2);
}

TEST_F(StockHooks, BeforeAddStoresExactlyTheMovementValues) {
  FrozenClock clock(QDateTime(QDate(2025, 6, 1), QTime(10, 30, 5, 120), Qt::UTC));
  // Only known keys are kept, so "extra" is dropped. Text is trimmed, the quantity becomes a
  // number, the type goes to upper case and the order id becomes text. The date given here is
  // replaced by the frozen time, and the category is looked up from the product.
  const Json values{{"product", " Pen "}, {"qty", "4"}, {"mode", "Opening Stock"}, {"extra", "dropped"},
                    {"orderId", 77}, {"description", " first "}, {"date", "2020-01-01"}};
  EXPECT_EQ(run(stockMovementBeforeAdd(client, values)).dump(),
            R"({"product":"Pen","category":"Stationery","qty":4,"mode":"OPENING STOCK","orderId":"77",)"
            R"("description":"first","date":"2025-06-01T10:30:05.120Z"})");
  // An unknown product does not stop the movement; its category is stored empty.
  EXPECT_EQ(run(stockMovementBeforeAdd(client, {{"product", "Ink"}, {"qty", 1}, {"mode", "Purchase"}}))["category"], "");
}

TEST(Products, PrepareFieldsAndStockValues) {
  // A blank code is stored as "N/A", while a real one is only trimmed. Other values pass through
  // unchanged.
  EXPECT_EQ(inventoryProductPrepare({{"name", " Pen "}, {"code", " "}, {"rate", 5}}).dump(),
            R"({"name":"Pen","code":"N/A","rate":5})");
  EXPECT_EQ(inventoryProductPrepare({{"name", "Pen"}, {"code", " p1 "}})["code"], "p1");

  // The disabled row and the one with a blank label yield no field, which leaves two. Only a
  // literal true makes a field required, so "yes" does not, and a missing data type means text.
  const auto fields = productFieldsOf({row(1, {{"label", "Size"}, {"required", true}}),
                                       row(2, {{"label", "Made on"}, {"dataType", "Date"}, {"required", "yes"}}),
                                       row(3, {{"label", "Colour"}, {"enabled", false}, {"required", true}}),
                                       row(4, {{"label", " "}})});
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].key, u"extra.Size"_s);
  EXPECT_EQ(fields[0].type, u"text"_s);
  EXPECT_TRUE(fields[0].required);
  EXPECT_EQ(fields[0].hint, u"Enter Size"_s);
  EXPECT_EQ(fields[1].type, u"date"_s);
  EXPECT_FALSE(fields[1].required);

  // Stock is found by name and the result is keyed by the id of the row passed in: Cap is row 9
  // here but row 3 in the book. Blank extras are left out of the shown text, and the number 10 is
  // written as text.
  const Json values = productStockValues(
      {row(1, {{"name", "Pen"}, {"extra", {{"Size", "M"}, {"Note", "  "}, {"Pack", 10}}}}), row(9, {{"name", "Cap"}})},
      sampleBook());
  EXPECT_EQ(values.dump(), R"({"1":{"inStock":5,"extraShown":"Size: M, Pack: 10"},"9":{"inStock":1.5,"extraShown":""}})");
}

TEST(Products, ValidateInOrder) {
  const std::vector<Json> rows{row(1, {{"name", "Pen"}})};
  // Note is optional and missing from the sample values, which must still pass.
  const std::vector<ProductExtraField> fields{{u"extra.Size"_s, u"Size"_s, u"text"_s, true, u"Enter Size"_s},
                                              {u"extra.Note"_s, u"Note"_s, u"text"_s, false, u"Enter Note"_s}};
  const Json ok{{"name", "Ink"}, {"category", "C"}, {"unit", "pc"}, {"rate", "abc"}, {"extra", {{"Size", "M"}}}};
  // Unlike a removed key, a null passed here stays in the values, so the null unit and null extras
  // show that null counts as missing.
  auto with = [&](const char *key, Json v) {
    Json j = ok;
    j[key] = std::move(v);
    return j;
  };
  struct Case { Json values; const char *problem; };
  const Case cases[] = {
      {with("name", ""), "Name is required"},
      {with("category", " "), "Please select a product category"},
      {with("unit", Json()), "Please select a unit"},
      {with("rate", -1), "Product rate must be a number of 0 or more"},
      {with("mrp", "-0.5"), "Product MRP must be a number of 0 or more"},
      {with("opening", -2), "Opening quantity cannot be negative"},
      {with("extra", {{"Size", "  "}}), "Size is required"},
      {with("extra", Json()), "Size is required"},
      {with("name", " PEN "), "A product called \"Pen\" already exists"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(inventoryProductProblem(c.values, rows, std::nullopt, fields), QString::fromUtf8(c.problem))
        << c.values.dump();
  EXPECT_EQ(inventoryProductProblem(ok, rows, std::nullopt, fields), std::nullopt);
  // The product being edited may keep its own name.
  EXPECT_EQ(inventoryProductProblem(with("name", "Pen"), rows, row(1, Json::object()), fields), std::nullopt);
}

TEST(Categories, ValidateCategoriesAndFields) {
  // One row serves both rules: categories are compared by name and fields by label.
  const std::vector<Json> rows{row(1, {{"name", "Books"}, {"label", "Size"}})};
  EXPECT_EQ(inventoryCategoryValidate({{"parent", "BOOK"}}, rows, {}), u"Name is required"_s);
  EXPECT_EQ(inventoryCategoryValidate({{"name", "Pens"}}, rows, {}), u"Please select a parent category"_s);
  // "Books" is also taken already, so this message shows that the parent check comes before the
  // duplicate check. The parent is compared without case.
  EXPECT_EQ(inventoryCategoryValidate({{"name", "Books"}, {"parent", "BOOKS"}}, rows, {}),
            u"A category cannot be its own parent"_s);
  EXPECT_EQ(inventoryCategoryValidate({{"name", "books "}, {"parent", "BOOK"}}, rows, {}),
            u"A category called \"Books\" already exists"_s);
  EXPECT_EQ(inventoryCategoryValidate({{"name", "Books"}, {"parent", "BOOK"}}, rows, row(1, {})), std::nullopt);
  EXPECT_EQ(productFieldValidate({{"label", ""}}, rows, {}), u"Enter Display Text for the field"_s);
  EXPECT_EQ(productFieldValidate({{"label", "size"}}, rows, {}), u"A field called \"Size\" already exists"_s);
  EXPECT_EQ(productFieldValidate({{"label", "Colour"}}, rows, {}), std::nullopt);
}

TEST(PurchaseOrders, TaxRateOfOptionText) {
  struct Case { const char *text; double rate; };
  // The rate is read from a bracketed percentage at the end of the text, with blanks allowed after
  // it and before the percent sign. Text behind the bracket or a malformed number gives 0, and of
  // two brackets the last one counts, hence 28.
  const Case cases[] = {{"GST (18%)", 18},        {"GST (18 %)", 18},      {"GST 18%", 0},
                        {"GST (18%) extra", 0},   {"GST (12.5%)  ", 12.5}, {"GST (1.2.3%)", 0},
                        {"", 0},                  {"Cess (0%)", 0},        {"A (5%) B (28%)", 28}};
  for (const auto &c : cases) EXPECT_DOUBLE_EQ(taxRateOf(QString::fromUtf8(c.text)), c.rate) << c.text;
}

TEST(PurchaseOrders, PrepareComputesTaxToThePaisa) {
  // 3 × 333.33 = 999.99, and 18% of that is 179.9982, which rounds to 180.00 and gives a total of
  // 1179.99. The expected text needs the j delimiter because the tax rule contains a closing
  // bracket followed by a quote, which would end a plain raw string early.
  EXPECT_EQ(purchaseOrderPrepare({{"vendor", "V"}, {"quantity", 3}, {"unit_cost", "333.33"}, {"tax_rule", "GST (18%)"}}).dump(),
            R"j({"vendor":"V","quantity":3,"unit_cost":"333.33","tax_rule":"GST (18%)","subtotal":999.99,)j"
            R"j("tax_rate":18,"tax_amount":180,"total":1179.99})j");
  const Json plain = purchaseOrderPrepare({{"quantity", 2}, {"unit_cost", 50.5}});
  EXPECT_EQ(plain["subtotal"], 101);
  EXPECT_EQ(plain["tax_rate"], 0);
  EXPECT_EQ(plain["tax_amount"], 0);
  EXPECT_EQ(plain["total"], 101);
  // Without a unit cost the order totals 0 instead of failing.
  EXPECT_EQ(purchaseOrderPrepare({{"quantity", 1}})["total"], 0);
}

TEST(OrderTiles, PurchaseAndStoreOrders) {
  auto texts = [](const std::vector<KpiTile> &tiles, const std::vector<Json> &rows) {
    QStringList out;
    for (const auto &t : tiles) out << t.label + u'=' + t.value(rows);
    return out;
  };
  // Spend includes the cancelled order: 1179.99 + 100.5 = 1280.49, shown as ₹1,280. Tax that is
  // not a number adds nothing. The status must match exactly, so the lower-case "ordered" is not
  // awaiting delivery.
  const std::vector<Json> pos{{{"total", 1179.99}, {"tax_amount", 180}, {"status", "Ordered"}},
                              {{"total", "100.5"}, {"tax_amount", "x"}, {"status", "Cancelled"}},
                              {{"status", "ordered"}}};
  EXPECT_EQ(texts(kPurchaseOrderKpis(), pos),
            (QStringList{u"Total Spend (incl. tax)=₹1,280"_s, u"Tax Charged=₹180"_s, u"Awaiting Delivery=1"_s}));
  // Collected takes Paid and Delivered orders, 100 + 50.5 = 150.5, shown as ₹151. The 999 with the
  // status "paid" in lower case is in neither Collected nor Outstanding, but it still counts as an
  // order on file.
  const std::vector<Json> orders{{{"amount", 100}, {"status", "Paid"}},
                                 {{"amount", "50.5"}, {"status", "Delivered"}},
                                 {{"amount", 30}, {"status", "Pending"}},
                                 {{"amount", 999}, {"status", "paid"}}};
  EXPECT_EQ(texts(kAllOrderKpis(), orders),
            (QStringList{u"Collected=₹151"_s, u"Outstanding=₹30"_s, u"Delivered=1"_s}));
  EXPECT_EQ(texts(kNewOrderKpis(), orders), (QStringList{u"Collected=₹151"_s, u"Orders on file=4"_s}));
}
