/*
 * Checks how finance heads are exported, imported, compared and seeded. CSV text goes through a
 * simple line parser, and the same parser reads back an exported sheet to show what survives.
 * Seeding reads the stored heads first and posts the defaults that are missing, matched by type
 * and name, while importing posts whatever was parsed. The scripted transport records the posts,
 * so their content and order can be compared.
 */
#include "core/finance/finance_heads.h"
#include "core/finance/money_values.h"
#include "finance_fixture.h"

using namespace kavrel;
using namespace kavrel::finance;
using namespace kavrel::finance::test;

namespace {

// Each field is read as a string, so a parsed head that lacks one of the four makes the test fail
// here.
QString headText(const Json &h) {
  return qs(h["type"].get<std::string>()) + u'|' + qs(h["name"].get<std::string>()) + u'|' +
         qs(h["code"].get<std::string>()) + u'|' + qs(h["description"].get<std::string>());
}

// Every parsed head is also checked to be enabled, so the cases do not need to repeat it.
QStringList parsed(const QString &text) {
  QStringList out;
  for (const Json &h : parseFinanceHeadsCsv(text)) {
    EXPECT_EQ(h["enabled"], true);
    out << headText(h);
  }
  return out;
}

// The shared CSV export's quoting: a cell with a comma, quote or line break is quoted.
QString csvText(const CsvSheet &sheet) {
  auto line = [](const QStringList &cells) {
    QStringList out;
    for (QString c : cells) {
      if (c.contains(u',') || c.contains(u'"') || c.contains(u'\n')) c = u'"' + c.replace(u"\""_s, u"\"\""_s) + u'"';
      out << c;
    }
    return out.join(u',');
  };
  // The header goes through the same quoting as the rows, and the lines are joined without a final
  // line break.
  QStringList lines{line(sheet.header)};
  for (const auto &r : sheet.rows) lines << line(r);
  return lines.join(u'\n');
}

} // namespace

TEST(FinanceHeadsCsv, ParsesLines) {
  struct Case { const char *text; QStringList heads; };
  // A blank code is built from the name's first three letters, and a given one is reduced to
  // capitals and digits: "h-m 1" becomes HM1. Cells past the third are trimmed and joined by a
  // bare comma as the description. Quotes do not protect a comma, so "Gifts, cash" is split into
  // name and code. "Type,Amount" is no header, so it becomes a head, while lines without a name
  // are skipped.
  const Case cases[] = {
      {"Type,Name,Code,Description\nExpense, Bus Repairs, , Tyres, batteries",
       {u"Expense|Bus Repairs|BUS|Tyres,batteries"_s}},
      {"income,Fee Waiver", {u"Income|Fee Waiver|FEE|"_s}},
      {"x,Lab", {u"Income|Lab|LAB|"_s}},
      {"E,Hostel Mess,h-m 1", {u"Expense|Hostel Mess|HM1|"_s}},
      {"Type,Amount", {u"Income|Amount|AMO|"_s}},
      {"TYPE;NAME\r\nexpense,Rent\r\n\r\n  \nonly\n,\n e ,  ,X", {u"Expense|Rent|REN|"_s}},
      {"Income,\"Gifts, cash\",GC", {u"Income|\"Gifts|CASH|GC"_s}},
  };
  for (const auto &c : cases) EXPECT_EQ(parsed(QString::fromUtf8(c.text)), c.heads) << c.text;
}

TEST(FinanceHeadsCsv, ExportThenImportRoundTrip) {
  // The rows cover an enabled head, a disabled one whose description holds a comma, and one with
  // fields missing.
  const std::vector<Json> rows{
      {{"type", "Income"}, {"name", "Tuition Fees"}, {"code", "TF"}, {"description", "Term fees"}, {"enabled", true}},
      {{"type", "Expense"}, {"name", "Utilities"}, {"code", "UTL"}, {"description", "Power, water"}, {"enabled", false}},
      {{"type", "Expense"}, {"name", "Rent"}}};
  const auto sheet = financeHeadsExport(rows);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->header, (QStringList{u"Type"_s, u"Name"_s, u"Code"_s, u"Description"_s, u"Status"_s}));
  EXPECT_EQ(sheet->rows[1], (QStringList{u"Expense"_s, u"Utilities"_s, u"UTL"_s, u"Power, water"_s, u"Inactive"_s}));
  // Missing fields export as blank cells, and a head that does not say whether it is enabled
  // counts as Active.
  EXPECT_EQ(sheet->rows[2], (QStringList{u"Expense"_s, u"Rent"_s, u""_s, u""_s, u"Active"_s}));
  EXPECT_EQ(kFinanceHeadsCsvName, u"finance-heads.csv"_s);

  // Names, types and codes come back; the status cell joins the description, a quoted
  // description keeps its quotes, and every imported head is enabled.
  EXPECT_EQ(parsed(csvText(*sheet)), (QStringList{u"Income|Tuition Fees|TF|Term fees,Active"_s,
                                                  u"Expense|Utilities|UTL|\"Power,water\",Inactive"_s,
                                                  u"Expense|Rent|REN|,Active"_s}));
  // With no rows there is no sheet at all, rather than one with just a header.
  EXPECT_FALSE(financeHeadsExport({}));
}

TEST(FinanceHeadsDuplicate, SameNameAndTypeIsRefused) {
  const std::vector<Json> rows{row(1, {{"type", "Income"}, {"name", "  tuition fees "}}), row(2, Json())};
  // The message quotes the stored name with its own spaces and case, not the name being added. The
  // row with null data is passed over.
  EXPECT_EQ(duplicateHeadProblem({{"type", "Income"}, {"name", "Tuition Fees"}}, rows),
            u"\"  tuition fees \" already exists as an income head"_s);
  EXPECT_EQ(duplicateHeadProblem({{"type", "Expense"}, {"name", "Tuition Fees"}}, rows), std::nullopt);
  EXPECT_EQ(duplicateHeadProblem({{"type", "Income"}, {"name", "Transport"}}, rows), std::nullopt);
}

struct SeedHeads : FinanceFixture {
  const QString path = u"/api/erp/records/fin-head"_s;
  // Names are listed in the order they were sent, so a test can check both the selection and the
  // sequence.
  QStringList postedNames() const {
    QStringList out;
    for (const Json &b : posted(path)) out << qs(b["data"]["name"].get<std::string>());
    return out;
  }
};

TEST_F(SeedHeads, AllDefaultsPresentInAnyCaseAndBlanksPostsNothing) {
  Json rows = Json::array();
  int id = 1;
  // Each default is stored with a padded upper-case name and a lower-case type, so a comparison of
  // the raw text would post them all again.
  for (const Json &h : defaultFinanceHeads()) {
    Json d = h;
    d["name"] = " " + QString::fromStdString(h["name"].get<std::string>()).toUpper().toStdString() + " ";
    d["type"] = QString::fromStdString(h["type"].get<std::string>()).toLower().toStdString();
    rows.push_back(row(id++, d));
  }
  rowsOf(u"fin-head"_s, rows);
  // The POST is scripted although none is expected, so an unwanted one would be recorded and show
  // up in postedNames.
  fake->reply("POST", path, 200, Json{{"id", 99}});
  const int added = run(seedDefaultHeads(client));
  EXPECT_EQ(added, 0);
  EXPECT_TRUE(postedNames().isEmpty());
  EXPECT_EQ(seedMessage(added), u"The default heads are already there"_s);
}

TEST_F(SeedHeads, PostsTheMissingOnesInOrderMatchingByType) {
  // "Staff Salaries" is stored here as Income, so the Expense default of that name is still
  // missing and must be posted. "Tuition Fees" matches in both type and name and is skipped, which
  // leaves nine.
  rowsOf(u"fin-head"_s, Json::array({row(1, {{"type", "Income"}, {"name", "tuition fees"}}),
                                     row(2, {{"type", "Income"}, {"name", "Staff Salaries"}})}));
  fake->reply("POST", path, 200, Json{{"id", 99}});
  const int added = run(seedDefaultHeads(client));
  EXPECT_EQ(added, 9);
  EXPECT_EQ(postedNames(), (QStringList{u"Admission Fee"_s, u"Transport Fees"_s, u"Donations"_s, u"Miscellaneous"_s,
                                        u"Staff Salaries"_s, u"Utilities"_s, u"Maintenance"_s, u"Supplies"_s,
                                        u"Events"_s}));
  EXPECT_EQ(posted(path)[0].dump(), R"({"data":{"type":"Income","name":"Admission Fee","code":"AF",)"
                                    R"("description":"One-time fee at new enrolment.","enabled":true}})");
  EXPECT_EQ(seedMessage(added), u"Default heads added"_s);
}

TEST_F(SeedHeads, ReadsEveryStoredHeadPastTheCache) {
  rowsOf(u"fin-head"_s, Json::array());
  fake->reply("POST", path, 200, Json{{"id", 99}});
  run(moduleRows(client, u"fin-head"_s)); // now cached
  run(seedDefaultHeads(client));
  // The first request filled the cache and the second is the seeding itself. Working from a cached
  // list could add a head that someone has stored since.
  EXPECT_EQ(gets(u"fin-head"_s), 2);
}

TEST_F(SeedHeads, AFailedPostStopsAtThatHead) {
  rowsOf(u"fin-head"_s, Json::array());
  fake->reply("POST", path, 200, Json{{"id", 1}});
  // The first post succeeds and the second fails, so a count of two shows that no third was tried.
  // The head already stored stays, and seeding again would skip it by name and type.
  fake->reply("POST", path, 500, Json{{"detail", "full"}});
  EXPECT_TRUE(run(failureOf(seedDefaultHeads(client))));
  EXPECT_EQ(posted(path).size(), 2u);
}

TEST_F(SeedHeads, ImportPostsEveryParsedHead) {
  fake->reply("POST", path, 200, Json{{"id", 1}});
  // Importing does not look for duplicates: "Fees" is posted twice. The header and the line with a
  // lone comma are not counted.
  EXPECT_EQ(run(importFinanceHeads(client, u"Type,Name\nIncome,Fees\nIncome,Fees\n,\nExpense,Rent"_s)), 3);
  EXPECT_EQ(postedNames(), (QStringList{u"Fees"_s, u"Fees"_s, u"Rent"_s}));
  EXPECT_EQ(importMessage(3), u"Imported 3 heads"_s);
  EXPECT_EQ(importMessage(1), u"Imported 1 head"_s);
  // Zero takes the plural, so just a count of one drops the "s".
  EXPECT_EQ(importMessage(0), u"Imported 0 heads"_s);
}
