// Houses: reading, figures, orders, pages, exports, the form body and the import plan.
#include "core/files/csv.h"
#include "features/setup/houses_logic.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

namespace kavrel::setup {
namespace {

using kavrel::test::J;

// House rows of loose types are read, ranked and paged, and bodies are built for the form, for
// assigning students, for awarding points and for the CSV import. Where input is unusable, the
// builders give a message or nothing in place of a body, so the caller has nothing to send. This
// helper makes a blue house whose id is its lower-cased name, so a test states just the points and
// members it needs.
House house(const char *name, qint64 points, qint64 members = 0) {
  House h;
  h.id = QString::fromLatin1(name).toLower();
  h.name = QString::fromLatin1(name);
  h.color = u"blue"_s;
  h.points = points;
  h.members = members;
  return h;
}

TEST(HouseRules, ReadsRowsAsSent) {
  // Counts are lenient: "42" is read as a number, 42.9 is cut to 42, and "n/a" and null are
  // accepted. A master that is not text throws instead.
  const House h = House::fromJson(J(R"({"id":7,"name":"Satpura","color":"Red","members":"42","points":42.9,"senior":"n/a","male":null})"));
  EXPECT_EQ(h.id, u"7"_s);
  EXPECT_EQ(h.color, u"Red"_s);
  EXPECT_EQ(h.members, 42);
  EXPECT_EQ(h.points, 42);
  EXPECT_EQ(h.senior, 0);
  EXPECT_EQ(h.master, std::nullopt);
  EXPECT_EQ(House::fromJson(J("{}")).color, u"blue"_s);
  EXPECT_THROW(House::fromJson(J(R"({"master":5})")), std::runtime_error);
  // Colour names match by exact case, so "Red" falls back to blue. A hex value is not painted as
  // given either; it too gets a fixed colour.
  EXPECT_EQ(normHouseColour(u"Red"_s), u"blue"_s);
  EXPECT_EQ(houseColour(u"#E11D48"_s), 0xFF3B82F6u);
  EXPECT_EQ(houseColour(u"violet"_s), 0xFF0054F8u);
}

TEST(HouseRules, FiguresOrdersAndPages) {
  const std::vector<House> four{house("A", 40, 10), house("B", 90, 20), house("C", 90), house("D", 10)};
  QStringList order;
  for (const House &h : houseLeaderboard(four)) order << h.name;
  EXPECT_EQ(order, (QStringList{u"B"_s, u"C"_s, u"A"_s, u"D"_s}));
  const HouseKpis k = houseKpis(four);
  EXPECT_EQ(k.leader->name, u"B"_s);
  EXPECT_EQ(k.points, 230);
  EXPECT_EQ(houseKpis({}).leader, std::nullopt);
  // two houses of 9e18 points stop at the end of 64 bits rather than summing to a negative
  EXPECT_GT(houseKpis({house("X", 9'000'000'000'000'000'000), house("Y", 9'000'000'000'000'000'000)}).points, 0);
  // On equal points the input order decides: Z leads although Y comes first by name.
  EXPECT_EQ(houseKpis({house("Z", 0), house("Y", 0)}).leader->name, u"Z"_s);
  EXPECT_EQ(houseAverage(450, 120), u"3.75"_s);
  EXPECT_EQ(houseAverage(5, 0), u"0.00"_s);
  // The average is 90 / 20 = 4.50, and the share of all points is 90 / 230 = 39.1 percent.
  EXPECT_EQ(houseReportCsvRows(four)[0], (QStringList{u"1"_s, u"B"_s, QString(), u"20"_s, u"90"_s, u"4.50"_s, u"39.1"_s}));
  std::vector<House> thirteen;
  for (int i = 0; i < 13; ++i) thirteen.push_back(house("H", i));
  // A page holds six houses, so thirteen fill three pages, and asking for page 9 gives page 3 with
  // house 13 alone. The positions count from 1; an empty list gives position 0 but still one page.
  const HousePage last = housePage(thirteen, 9);
  EXPECT_EQ(last.page, 3);
  EXPECT_EQ(last.first, 13);
  EXPECT_EQ(last.last, 13);
  EXPECT_EQ(housePage({}, 0).first, 0);
  EXPECT_EQ(housePage({}, 0).pages, 1);
  House satpura = house("Satpura", 5, 3);
  satpura.senior = 0;
  // The senior filter drops a house with no seniors, even though the house has members.
  EXPECT_TRUE(houseSummaryRows({satpura}, u"senior"_s, u"all"_s, {}).empty());
  EXPECT_EQ(houseSummaryRows({satpura}, u"all"_s, u"all"_s, u"  SAT "_s).size(), 1u);
}

TEST(HouseRules, FormBodyAndKeptColour) {
  const auto body = std::get<Json>(houseFormBody(u" Satpura "_s, u"Red"_s, u" Mr. Rao "_s, {}, {}));
  EXPECT_EQ(body.dump(), R"({"name":"Satpura","color":"blue","master":"Mr. Rao","members":0,"points":0})");
  // an edit that leaves a stored colour alone keeps it as stored
  const auto kept = std::get<Json>(houseFormBody(u"S"_s, u"blue"_s, u"M"_s, u"1"_s, u"2"_s, u"#E11D48"_s));
  // Blue is what the stored hex value normalises to, so a form that still says blue reads as
  // unchanged and the original value goes back.
  EXPECT_EQ(kept["color"], "#E11D48");
  // The checks run in field order, and the first problem is the one reported: the first row lacks
  // both name and master and names the house. Twenty digits overflow 64 bits yet are still
  // reported as too large, not as no number.
  const struct {
    const char *name, *master, *members, *points, *problem;
  } refusals[] = {{"", "", "0", "0", "House name is required."},
                  {"A", " ", "0", "0", "House master is required."},
                  {"A", "M", "-1", "0", "Members must be zero or more."},
                  {"A", "M", "99999999999999999999", "0", "Members cannot exceed 1000000000."},
                  {"A", "M", "0", "9000000000000000000", "Points cannot exceed 1000000000."},
                  {"A", "M", "1", "x", "Points must be zero or more."}};
  for (const auto &r : refusals)
    EXPECT_EQ(std::get<QString>(houseFormBody(QString::fromLatin1(r.name), u"blue"_s, QString::fromLatin1(r.master),
                                              QString::fromLatin1(r.members), QString::fromLatin1(r.points))),
              QString::fromLatin1(r.problem));
}

TEST(HouseRules, AssignAndAward) {
  House h = house("A", 120, 100);
  h.middle = 30;
  h.female = 55;
  // Just the counters that change are sent, each raised by 20: members 100 to 120, middle 30 to
  // 50, female 55 to 75. Adding 0 students gives no body.
  EXPECT_EQ(assignStudentsBody(h, u"20"_s, u"Middle (III – V)"_s, u"Female"_s)->dump(), R"({"members":120,"middle":50,"female":75})");
  EXPECT_EQ(assignStudentsBody(h, u"0"_s, u"Senior"_s, u"Male"_s), std::nullopt);
  EXPECT_EQ(awardPointsBody(h, u" 50 "_s)->dump(), R"({"points":170})");
  EXPECT_EQ(awardPointsBody(h, {}), std::nullopt);
  // totals that would pass what a count holds are no body, so nothing wraps or is sent
  EXPECT_EQ(awardPointsBody(h, u"9e18"_s), std::nullopt);
  // 100 + 999999999 is 1000000099, past the 1000000000 that the form accepts.
  EXPECT_EQ(assignStudentsBody(h, u"999999999"_s, u"Senior"_s, u"Male"_s), std::nullopt);
}

TEST(HouseImport, CsvReaderAndPlan) {
  // Doubled quotes become one, a line break inside quotes stays in its cell, and a row with
  // nothing but empty cells is dropped.
  EXPECT_EQ(parseCsv(u"a,\"b, \"\"c\"\"\"\r\n,\n\"x\ny\",z"_s),
            (QList<QStringList>{{u"a"_s, u"b, \"c\""_s}, {u"x\ny"_s, u"z"_s}}));
  House satpura = house("Satpura", 400, 120);
  satpura.color = u"#E11D48"_s;
  satpura.master = u"Mr. Rao"_s;
  satpura.senior = 70;
  // only house and points: the existing house keeps its colour, master and every other counter
  const auto plan = houseImportPlan(parseHouseCsv(u"House,Points\nsatpura,\"1,250\"\nNilgiri,12.5\n"_s), {satpura});
  ASSERT_FALSE(plan.problem);
  ASSERT_EQ(plan.entries.size(), 2u);
  // Matching ignores case, so the row updates the stored house, while the body takes the spelling
  // used in the file.
  EXPECT_EQ(plan.entries[0].id, u"satpura"_s);
  EXPECT_EQ(plan.entries[0].body.dump(),
            R"({"name":"satpura","color":"#E11D48","master":"Mr. Rao","members":120,"points":1250,"senior":70,"middle":0,"junior":0,"male":0,"female":0})");
  EXPECT_EQ(plan.entries[1].id, std::nullopt);
  // The import rounds 12.5 up to 13, whereas reading a server row cuts the fraction off. A
  // thousands comma is accepted, and a negative number becomes 0.
  EXPECT_EQ(plan.entries[1].body["points"], 13);
  EXPECT_EQ(plan.entries[1].body["members"], 0);
  EXPECT_EQ(houseImportPlan(parseHouseCsv(u"name,points\nA,-4\n"_s), {}).entries[0].body["points"], 0);
  // a cell with no digit at all counts as none, for a new house and an existing one alike
  const auto none = houseImportPlan(parseHouseCsv(u"name,members,points\nA,n/a,-\nSatpura,N/A,12\n"_s), {satpura});
  ASSERT_FALSE(none.problem);
  ASSERT_EQ(none.entries.size(), 2u);
  EXPECT_EQ(none.entries[0].body["members"], 0);
  EXPECT_EQ(none.entries[0].body["points"], 0);
  // A column that is present but holds no digit overwrites the stored 120 with 0, unlike a column
  // missing from the file, which leaves the count alone.
  EXPECT_EQ(none.entries[1].body["members"], 0);
  EXPECT_EQ(none.entries[1].body["points"], 12);
  // "1e3" is not 13: a cell that mixes digits with other text is refused with the cell named
  const auto refused = houseImportPlan(parseHouseCsv(u"name,members\nA,10\nB,1e3\n"_s), {});
  // One bad cell empties the whole plan, valid row A included, so an import never stops halfway.
  // The header counts as row 1, which makes B row 3.
  EXPECT_TRUE(refused.entries.empty());
  EXPECT_EQ(refused.problem, u"Row 3: members “1e3” is not a plain number. Nothing was imported."_s);
  // The name column wins over the house column: its blank cell is not filled from "Satpura", and a
  // row without a name is skipped.
  EXPECT_TRUE(houseImportPlan(parseHouseCsv(u"name,house\n,Satpura\n"_s), {}).entries.empty());
  EXPECT_TRUE(parseHouseCsv(u"name,points\n"_s).empty());
}

} // namespace
} // namespace kavrel::setup
