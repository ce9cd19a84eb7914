/*
 * Exercises the store's rules as plain functions, without an API or record modules.
 * StoreBook::from builds the book from product, stock-in and stock-out rows; a product and its
 * stock are then given to storeOrderProblem, which returns an empty text when it finds nothing
 * wrong. storeOrderData turns the same kind of entry into the order's data.
 */
#include "core/records/student_store.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

TEST(StoreOrder, AmountToThePaisa) {
  // Half a paisa rounds up, 0.125 to 0.13. A whole amount is held as an integer, and a quantity
  // that can't be read gives 0.
  EXPECT_EQ(storeOrderAmount(u"1"_s, u"0.125"_s), Json(0.13));
  EXPECT_EQ(storeOrderAmount(u"2"_s, u"50"_s), Json(100));
  EXPECT_TRUE(storeOrderAmount(u"2"_s, u"50"_s).is_number_integer());
  EXPECT_EQ(storeOrderAmount(u"x"_s, u"50"_s), Json(0));
}

TEST(StoreOrder, MobileNumbers) {
  // Spaces, dashes and a leading 91 or 0 are removed. What remains must be ten digits, and one
  // starting with 5 is turned down with an empty text.
  const std::pair<const char *, const char *> cases[] = {
      {"+91 98765 43210", "9876543210"},
      {"09876-543210", "9876543210"},
      {"9876543210", "9876543210"},
      {"5876543210", ""},
      {"98765", ""},
      {"91 5876543210", ""},
  };
  for (const auto &[in, out] : cases)
    EXPECT_EQ(mobileOf(Json(in)), QString::fromLatin1(out)) << in;
  EXPECT_EQ(mobileOf(Json(9876543210LL)), u"9876543210"_s);
  EXPECT_EQ(mobileOf(Json()), QString());
}

Json row(const char *id, Json data) { return Json{{"id", id}, {"data", std::move(data)}}; }

TEST(StoreBookRules, StockAndOrderProblems) {
  // The Diary has 3 + 4 - 6 = 1 left: the retired 9 is not counted, and " Diary " is trimmed so
  // that the movements match it. The inactive Tie is not among the names offered.
  const StoreBook book =
      StoreBook::from({row("p1", {{"name", " Diary "}, {"opening", "3"}, {"category", "Books"}}),
                       row("p2", {{"name", "Tie"}, {"status", "Inactive"}})},
                      {row("i1", {{"product", "Diary"}, {"qty", 4}})},
                      {row("o1", {{"product", "Diary"}, {"qty", "6"}}),
                       row("o2", {{"product", "Diary"}, {"qty", 9}, {"retired", true}})});
  EXPECT_EQ(book.stockOf(u"Diary"_s), 1);
  EXPECT_EQ(book.productNames(), QStringList{u"Diary"_s});

  StoreOrderEntry e{false, u"50"_s, u"Diary"_s, u"2"_s, u"Delivered"_s};
  const auto diary = book.productOf(u"Diary"_s);
  EXPECT_EQ(storeOrderProblem(e, false, diary, 1), u"Find the student by admission number first."_s);
  EXPECT_EQ(storeOrderProblem(e, true, diary, 1), u"Insufficient stock: Diary has only 1 in the store."_s);
  // The same order for 2 passes with 1 in stock once it is Pending, so the stock check depends on
  // the status.
  e.status = u"Pending"_s;
  EXPECT_EQ(storeOrderProblem(e, true, diary, 1), QString());
  e.unitPrice = u"20000000"_s;
  EXPECT_EQ(storeOrderProblem(e, true, diary, 1), u"Unit price can be at most 1,00,00,000."_s);
  e.unitPrice = u"50"_s;
  e.quantity = u"1e20"_s;
  EXPECT_EQ(storeOrderProblem(e, true, diary, 1), u"Quantity can be at most 1,00,000."_s);
  // Both fields are wrong here, and the quantity's message wins over the price's.
  e.unitPrice = u"20000000"_s;
  e.quantity = u"1.5"_s;
  EXPECT_EQ(storeOrderProblem(e, true, diary, 1), u"Quantity must be a whole number of 1 or more."_s);
}

TEST(StoreBookRules, OrderDataLeavesOutOrNullsMissingValues) {
  const Json student{{"student", "Aarav"}, {"student_id", "s1"}, {"phone", " "}};
  StoreOrderEntry e{false, u"50"_s, u"Diary"_s, u"2"_s, u"Pending"_s};
  StoreProduct diary;
  diary.name = u"Diary"_s;
  const Json created = storeOrderData(student, e, std::nullopt, diary);
  EXPECT_FALSE(created.contains("phone"));
  EXPECT_EQ(created["product"], "Diary");
  EXPECT_EQ(created["amount"], 100);
  e.editing = true;
  // An edit writes null where a new order leaves the key out. With no product at hand, the name is
  // kept from the stored order.
  const Json edited = storeOrderData(student, e, Json{{"product", "Old Diary"}}, std::nullopt);
  EXPECT_EQ(edited["phone"], nullptr);
  EXPECT_EQ(edited["product"], "Old Diary");
  EXPECT_EQ(edited["category"], nullptr);
}

TEST(StoreBookRules, UnitNames) {
  // With no rows seven built-in names are used, but a list holding just inactive units gives none.
  EXPECT_EQ(unitNamesFrom({}).size(), 7);
  EXPECT_TRUE(unitNamesFrom({row("u", {{"name", "Box"}, {"status", "Inactive"}})}).isEmpty());
}

} // namespace
} // namespace kavrel
