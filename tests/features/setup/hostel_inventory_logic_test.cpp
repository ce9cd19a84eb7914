// Hostel blocks with the register's tallies, their totals, and inventory categories.
#include "features/setup/hostel_inventory_logic.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

namespace kavrel::setup {
namespace {

using kavrel::test::J;

// Hostel blocks come from stored records, but their figures come from room tallies matched by
// block name without regard to case or outer blanks; totals and CSV rows are then worked out from
// the merged list. Inventory categories follow a similar path, with product counts joined to them
// by category name in the export.
TEST(HostelSetupRules, TalliesTotalsAndExport) {
  const auto blocks = hostelBlocks({J(R"({"id":"b1","data":{"name":"Boys A","type":"Boys","rooms":10,"capacity":40,"occupied":12}})"),
                                    J(R"({"id":"b2","data":{"name":"Girls B","type":"Girls","warden":"Mrs. Joshi"}})"),
                                    J(R"({"id":"b3","data":{"name":"boys a"}})")});
  // The tally replaces the stored figures, so Boys A has 3 beds and not 40, and 2 of 3 rounds to
  // 67 percent. A tally is used once, by the first block of that name. Annexe matches no record,
  // so it is appended with an id made from its name.
  const auto tallied = withRoomTallies(blocks, {J(R"({"block":" BOYS A ","rooms":"3","beds":3,"occupied":2})"),
                                                J(R"({"block":"Annexe","rooms":2,"beds":10,"occupied":12})")});
  ASSERT_EQ(tallied.size(), 4u);
  EXPECT_EQ(tallied[0].beds, 3);
  EXPECT_EQ(tallied[0].pct(), 67);
  EXPECT_EQ(tallied[1].beds, 0); // no tally: the record's own figures are not used
  EXPECT_TRUE(tallied[1].isGirls());
  EXPECT_EQ(tallied[2].occupied, 0); // the same name again gets nothing
  EXPECT_EQ(tallied[3].id, u"rooms:Annexe"_s);
  EXPECT_EQ(tallied[3].status, u"Not set up"_s);
  // Occupancy is not capped: 12 people on 10 beds give 120 percent, and the export shows -2
  // vacant.
  EXPECT_EQ(tallied[3].pct(), 120);
  const HostelTotals t = hostelTotals({tallied[0]});
  EXPECT_EQ(pctText(t.occupiedPct()), u"66.67"_s);
  EXPECT_EQ(pctText(t.vacantPct()), u"33.33"_s);
  // With no beds at all everything counts as vacant, which avoids a division by zero.
  EXPECT_EQ(pctText(hostelTotals({}).vacantPct()), u"100.00"_s);
  EXPECT_EQ(hostelCsvRows({tallied[3]})[0], (QStringList{u"Annexe"_s, QString(), u"2"_s, u"10"_s, u"12"_s, u"-2"_s, u"—"_s,
                                                          u"Not set up"_s}));
  EXPECT_EQ(setupNumText(12.0), u"12"_s);
  EXPECT_EQ(setupNumText(setupNum(Json(" 2.5 "))), u"2.5"_s);
  EXPECT_EQ(setupNum(Json("beds")), 0);
  // Data that is an array raises an error; the row is not skipped.
  EXPECT_THROW(hostelBlocks({J(R"({"data":[1]})")}), std::runtime_error);
}

// Only a boolean false disables a category: the text "false" leaves Lab enabled, and a missing
// flag means enabled. The row without a name is left out, so three of four remain, and codes are
// raised to upper case.
TEST(InventorySetupRules, CategoriesCountsAndStores) {
  const auto cats = invCategories({J(R"({"id":1,"data":{"name":"Stationery","code":"stn","store":"Main"}})"),
                                   J(R"({"id":2,"data":{"name":"Lab","store":"Annex","enabled":"false"}})"),
                                   J(R"({"id":3,"data":{"name":"Old","enabled":false}})"), J(R"({"id":4,"data":{"code":"x"}})")});
  ASSERT_EQ(cats.size(), 3u);
  EXPECT_EQ(cats[0].code, u"STN"_s);
  EXPECT_TRUE(cats[1].enabled);
  EXPECT_FALSE(cats[2].enabled);
  EXPECT_EQ(filterCategories(cats, u" stn "_s, u"all"_s).size(), 1u);
  EXPECT_EQ(filterCategories(cats, {}, u"Annex"_s).at(0).name, u"Lab"_s);
  // Stores named by categories come first, then those from the store records, with Annex listed
  // once. Lab is here because of its store record, not because a category bears that name.
  EXPECT_EQ(invStoreNames(cats, {J(R"({"data":{"name":"Annex"}})"), J(R"({"data":{"name":"Lab"}})")}),
            (QStringList{u"Main"_s, u"Annex"_s, u"Lab"_s}));
  // Products are counted under the exact category name. The lower-case "stationery" does not join
  // in and the product without a name is skipped, so Stationery has 1.
  const auto counts = productCountsByCategory({J(R"({"data":{"name":"Pen","category":"Stationery"}})"),
                                               J(R"({"data":{"name":"Pad","category":"stationery"}})"),
                                               J(R"({"data":{"category":"Stationery"}})")});
  EXPECT_EQ(inventoryCsvRows(cats, counts)[0],
            (QStringList{u"Stationery"_s, u"STN"_s, QString(), u"Main"_s, u"1"_s, u"Active"_s}));
  EXPECT_EQ(inventoryCsvRows(cats, counts)[2][5], u"Inactive"_s);
}

} // namespace
} // namespace kavrel::setup
