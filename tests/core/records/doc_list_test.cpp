/*
 * Checks lists that live inside a JSON settings document, from the paths that reach them up to the
 * consoles that show them. A path such as "lists>roles" names nested keys, and a tab joins such a
 * path to the seed rows that stand in until the document holds a list of its own. Adding, updating
 * and deleting take a document and return the changed one, so calls can be chained. The later
 * tests read the built-in consoles, whose seeds, figures and filters are picked by position.
 */
#include "core/records/doc_list.h"
#include "core/records/doc_list_callbacks.h"
#include "core/records/doc_list_table.h"
#include "support/clock_guard.h"

#include <gtest/gtest.h>

using namespace kavrel;

namespace {

// The ids leave a gap, 1 and 4, so that a new id taken from the highest one (5) differs from one
// taken from the row count (3).
DocListTab seededTab() {
  DocListTab t;
  t.title = u"Roles"_s;
  t.listPath = u"lists>roles"_s;
  t.titleKey = u"name"_s;
  t.seed = {Json{{"id", 1}, {"name", "Principal"}}, Json{{"id", 4}, {"name", "Clerk"}}};
  return t;
}

} // namespace

TEST(SettingPaths, MergeReplacesNonObjectsAlongThePathAndKeepsTheBase) {
  const Json base{{"head", "x"}, {"keep", {{"a", 1}}}};
  // "head" holds a text, which cannot take a key, so it is replaced by an object. The neighbour
  // "keep" is left alone.
  const Json merged = mergeSettingValues(base, Json{{"head>name", "X"}});
  EXPECT_EQ(merged, (Json{{"head", {{"name", "X"}}}, {"keep", {{"a", 1}}}}));
  EXPECT_EQ(base["head"], "x");
  // A later entry for a>b builds on an earlier one for a.
  const Json both = mergeSettingValues(Json(), SettingValues{{u"a"_s, Json{{"z", 1}}}, {u"a>b"_s, 2}});
  // Starting from a null document works too: the first entry creates the object and the second
  // adds b beside z.
  EXPECT_EQ(both, (Json{{"a", {{"z", 1}, {"b", 2}}}}));
}

TEST(SettingPaths, ReadStopsAtNonObjectsAndFindsNulls) {
  const Json doc{{"lists", {{"sources", Json::array()}}}, {"gone", nullptr}, {"text", "t"}};
  // An empty list counts as found, which keeps it distinct from a list that was never stored.
  EXPECT_TRUE(readSettingPath(doc, u"lists>sources"_s).found);
  EXPECT_FALSE(readSettingPath(doc, u"text>deeper"_s).found);
  const SettingRead gone = readSettingPath(doc, u"gone"_s);
  EXPECT_TRUE(gone.found);
  // A stored null is found but has no value, so a caller can tell it from a missing key.
  EXPECT_FALSE(gone.value.has_value());
}

TEST(DocList, NextIdReadsNumbersAndNumericTexts) {
  EXPECT_EQ(nextDocListId({}), 1);
  // The highest usable id is the text "7", which gives 8. The word and the row without an id are
  // passed over.
  EXPECT_EQ(nextDocListId({Json{{"id", 3.7}}, Json{{"id", "7"}}, Json{{"id", "bonafide"}}, Json::object()}), 8);
  // A prefixed id is not a number, so counting starts at 1.
  EXPECT_EQ(nextDocListId({Json{{"id", "BK-1"}}}), 1);
}

TEST(DocList, FirstChangeOnASeededTabStoresTheSeedsWithIt) {
  const DocListTab tab = seededTab();
  const Json doc{{"other", 1}};
  EXPECT_TRUE(docListIsSeeded(doc, tab.listPath, tab.seed));
  // The id 99 passed in is not kept; the row gets 5, one above the highest seed.
  const Json added = docListAdd(doc, tab, Json{{"name", "Driver"}, {"id", 99}});
  const Json rows = added["lists"]["roles"];
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2]["id"], 5);
  EXPECT_EQ(added["other"], 1);
  EXPECT_FALSE(docListIsSeeded(added, tab.listPath, tab.seed));
  // Removing every row stores an empty list; the seeds do not come back.
  Json emptied = docListDelete(docListDelete(doc, tab, 1), tab, 4);
  // The inner delete stores the seeds without row 1, and the outer one takes row 4 from that
  // stored list. What remains is an empty list, not a missing one.
  EXPECT_TRUE(docListItems(emptied, tab.listPath, tab.seed).empty());
}

TEST(DocList, IdsCompareByText) {
  DocListTab tab = seededTab();
  tab.seed = {};
  const Json doc{{"lists", {{"roles", {Json{{"id", "7"}, {"name", "A"}}, Json{{"id", 8}, {"name", "B"}}}}}}};
  // The number 7 finds the row stored under the text "7", and below, the text "8" finds the row
  // stored under a number.
  const Json changed = docListUpdate(doc, tab, 7, Json{{"name", "Z"}});
  EXPECT_EQ(changed["lists"]["roles"][0]["name"], "Z");
  const Json removed = docListDelete(doc, tab, "8");
  EXPECT_EQ(removed["lists"]["roles"].size(), 1u);
}

TEST(DocList, PrefixedIdsUseTheClock) {
  // The clock has to be frozen before the row is added, because the id is the prefix followed by
  // the current time in milliseconds.
  test::FrozenClock clock(QDateTime::fromMSecsSinceEpoch(1700000000123));
  DocListTab tab;
  tab.listPath = u"items"_s;
  tab.idPrefix = u"BK-"_s;
  const Json doc = docListAdd(Json::object(), tab, Json{{"title", "T"}});
  EXPECT_EQ(doc["items"][0]["id"], "BK-1700000000123");
}

TEST(DocList, ClashesNameTheUniqueFieldOrQuoteTheTitle) {
  DocListTab tab = seededTab();
  // Names are compared without case or outer spaces, yet the message quotes the name as it was
  // typed.
  EXPECT_EQ(docListClash(tab, tab.seed, Json{{"name", " clerk "}}).value_or(u""_s), u"\" clerk \" is already on the list."_s);
  // The last argument is the id of the row being edited, which may keep its own name.
  EXPECT_FALSE(docListClash(tab, tab.seed, Json{{"name", "Clerk"}}, Json(4)));
  // Blank names never clash, so this check does not refuse an empty one.
  EXPECT_FALSE(docListClash(tab, tab.seed, Json{{"name", ""}}));
  tab.uniqueKey = u"barcode"_s;
  tab.fields = {{.key = u"barcode"_s, .label = u"Barcode / Accession No"_s}};
  // With a unique key set, that field is compared instead of the title, and the message uses its
  // label.
  EXPECT_EQ(docListClash(tab, {Json{{"id", 1}, {"barcode", "B1"}}}, Json{{"barcode", "b1"}}).value_or(u""_s),
            u"An entry with this Barcode / Accession No already exists."_s);
}

TEST(DocList, LeaveTypeWithAnUsedDerivedCodeIsRefused) {
  const DocListConsole *console = docListConsoleFor(u"/employee-leave/leave-type"_s);
  ASSERT_NE(console, nullptr);
  const DocListTab &tab = console->tabs[0];
  // An empty document yields the seeds, so the clash below is with a built-in leave type.
  const DocRows rows = docListItems(Json::object(), tab.listPath, tab.seed);
  // "Sick" is a new name, but derives the code of "Sick Leave".
  EXPECT_EQ(docListClash(tab, rows, Json{{"name", "Sick"}}).value_or(u""_s),
            u"The code \"sick\" is already used by another leave type."_s);
  EXPECT_FALSE(docListClash(tab, rows, Json{{"name", "Study"}}));
  // Editing a row keeps its own code without a clash.
  EXPECT_FALSE(docListClash(tab, rows, Json{{"name", "Sick Leave"}, {"default_days", 8}}, Json("sick")));
}

TEST(DocList, FiltersAddStatusAndFilterRows) {
  DocListTab tab;
  tab.filters = {{.label = u"Entity"_s, .key = u"entity"_s, .options = {u"Student"_s}, .allLabel = u"All"_s, .chips = true}};
  const DocRows rows{Json{{"entity", "Student"}, {"active", true}, {"head", {{"name", "Asha"}}}},
                     Json{{"entity", "Staff"}, {"active", false}}};
  // Status comes after the tab's own filter. The choices below are keyed by position in this list:
  // 0 is Entity, 1 is Status.
  const auto filters = docListFilters(tab, rows);
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[1].label, u"Status"_s);
  EXPECT_EQ(docListFiltered(tab, rows, {}, {{1, u"Inactive"_s}}, filters).size(), 1u);
  // The text of allLabel stands for no choice and lets both rows through.
  EXPECT_EQ(docListFiltered(tab, rows, {}, {{0, u"All"_s}}, filters).size(), 2u);
  EXPECT_EQ(docListFiltered(tab, rows, u" ASHA"_s, {}, filters).size(), 1u); // nested objects are searched
  const DocListFilter open{.label = u"Teacher"_s, .key = u"teacher"_s, .allLabel = u"All Teachers"_s};
  // This filter has no options of its own and no row has a teacher, so "All Teachers" is the sole
  // entry.
  EXPECT_EQ(docFilterOptions(open, rows), QStringList{u"All Teachers"_s});
}

TEST(DocListTable, TwelveConsolesWithTheirTabs) {
  EXPECT_EQ(docListConsoles().size(), 12u);
  const DocListConsole *hr = docListConsoleFor(u"/setup/hr"_s);
  ASSERT_NE(hr, nullptr);
  ASSERT_EQ(hr->tabs.size(), 5u);
  EXPECT_EQ(hr->pathOf(hr->tabs[2]), u"/api/erp/settings/leave_types"_s);
  std::vector<DocRows> seeded;
  // hrKpis receives one list of rows per tab, in tab order; here they are the seeds, as the
  // document is empty.
  for (const DocListTab &t : hr->tabs) seeded.push_back(docListItems(Json::object(), t.listPath, t.seed));
  const auto kpis = hrKpis(seeded);
  QStringList values;
  for (const auto &k : kpis) values << k.value;
  EXPECT_EQ(values, (QStringList{u"5"_s, u"6"_s, u"4"_s, u"2"_s, u"48"_s}));
}

TEST(DocListTable, FeeHeadsShowTheirFourFiguresAndCountAHeadWithoutTheFlagAsMandatory) {
  const DocListConsole *fees = docListConsoleFor(u"/setup/fees"_s);
  ASSERT_NE(fees, nullptr);
  const DocListTab &heads = fees->tabs[0];
  ASSERT_EQ(heads.figures.size(), 4u);
  const DocRows rows = {Json{{"name", "Tuition"}, {"category", "Academic"}, {"amount", 1000}, {"freq", "Monthly"}},
                        Json{{"name", "Exam"}, {"category", "Academic"}, {"amount", "500"}, {"freq", "Quarterly"},
                             {"mandatory", true}},
                        Json{{"name", "Bus"}, {"category", "Optional"}, {"amount", 900}, {"mandatory", false}},
                        Json{{"name", "Old"}, {"amount", 50}, {"active", false}}};
  // Tuition comes to 1000 × 12 = 12,000, less 10 percent 10,800. Exam adds 500 × 4 = 2,000, which
  // makes 12,800. The optional Bus and the inactive Old add nothing to the annual sum, though Old
  // still counts among the three mandatory heads. Amounts and discounts may be stored as text.
  const Json document = {{"discounts", {{"Tuition", "10"}}}};
  QStringList shown;
  for (const auto &[label, value] : heads.figures) shown << label + u": "_s + value(rows, document);
  EXPECT_EQ(shown, (QStringList{u"Mandatory Heads: 3"_s, u"Annual / Student: ₹12,800"_s, u"Optional Heads: 1"_s,
                                u"By category: Academic 2 · Facility 0 · Optional 1"_s}));
  const DocListFilter &type = heads.filters[2];
  EXPECT_TRUE(type.match(rows[0], u"Mandatory"_s)); // no `mandatory` key: mandatory
  EXPECT_FALSE(type.match(rows[2], u"Mandatory"_s));
}

TEST(DocListTable, NotificationSeedsCarryTheirEmailBodiesAndPlaceholderLists) {
  const DocListTab &t = docListConsoleFor(u"/setup/notifications"_s)->tabs[0];
  ASSERT_EQ(t.seed.size(), 12u);
  EXPECT_EQ(t.seed[0]["emailBody"], "Dear Parent,\n\nWe are delighted to confirm that {student_name} has been admitted to "
                                    "{class} at {school_name}.\n\nWelcome aboard!\n{school_name}");
  // The school's name occurs twice in the body but is listed once.
  EXPECT_EQ(t.seed[0]["variables"], Json::array({"{student_name}", "{class}", "{school_name}"}));
  EXPECT_EQ(t.seed[7]["emailBody"], "Dear {student_name},\n\nWishing you a very happy birthday from all of us at {school_name}!");
  // Reading the body as a string throws when it holds another type, so a null body fails the test
  // as well.
  for (const Json &row : t.seed) EXPECT_FALSE(row["emailBody"].get<std::string>().empty()) << row["name"];
}
