/*
 * Exercises register and exam-list helpers on small JSON arrays and compares whole results, so a
 * change in order, page size or cell text shows up at once. The paging tests feed rows from
 * numbered(), whose n equals the row's 1-based position, which tells exactly which rows reached a
 * page. The sorting tests pass their result through namesOf(), so a complete order is compared in
 * one assertion.
 */
#include "core/academic/exam_list.h"
#include "core/academic/exam_register.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::academic;

namespace {
using kavrel::test::J;

Json numbered(int n) {
  Json rows = Json::array();
  for (int i = 1; i <= n; ++i)
    rows.push_back(Json{{"n", i}});
  return rows;
}

// dump() keeps the JSON quotes, which is why expected names look like "\"Amit\"". The contains()
// check must come first: indexing a const Json with a missing key is undefined.
std::vector<std::string> namesOf(const Json &rows, const char *key = "name") {
  std::vector<std::string> out;
  for (const Json &r : rows)
    out.push_back(r.contains(key) ? r[key].dump() : "-");
  return out;
}
} // namespace

TEST(Register, RowHasDashesForMissingValues) {
  // The second argument comes back as the first cell. The value missing in the third cell turns
  // into a dash, while the last two stay empty strings.
  EXPECT_EQ(registerRow(J(R"({"roll_no":12,"student_name":"Ravi"})"), 8),
            (QStringList{u"8"_s, u"12"_s, QString::fromUtf8("—"), u"Ravi"_s, u""_s, u""_s}));
}

TEST(Register, PageSizes) {
  struct Case {
    int rows, first, later;
    std::vector<size_t> sizes;
  };
  // 20 rows with 7 then 9 per page split into 7 + 9 + 4. Sizes of 0 act as 1, so 3 rows still give
  // three pages, and 16 rows fill 7 + 9 with no empty page after them.
  const Case cases[] = {
      {20, 7, 9, {7, 9, 4}}, {3, 0, 0, {1, 1, 1}}, {5, 7, 9, {5}}, {0, 7, 9, {}}, {16, 7, 9, {7, 9}}};
  for (const auto &c : cases) {
    const auto pages = paginateRegister(numbered(c.rows), c.first, c.later);
    std::vector<size_t> sizes;
    for (const Json &p : pages)
      sizes.push_back(p.size());
    EXPECT_EQ(sizes, c.sizes) << c.rows << " " << c.first << " " << c.later;
  }
  // Sizes alone would not reveal a repeated or skipped row, so the first row of page two (7 + 1 =
  // 8) and the very last row are checked too.
  const auto pages = paginateRegister(numbered(20), 7, 9);
  EXPECT_EQ(pages[1][0]["n"], 8);
  EXPECT_EQ(pages[2][3]["n"], 20);
}

TEST(Register, CandidateOrders) {
  const Json c = J(R"([{"roll_no":"10","admission_no":"B2","student_name":"Zoya"},
      {"roll_no":"9","admission_no":"A9","student_name":"Amit"},
      {"admission_no":"A1","student_name":"Mira"},
      {"roll_no":"2a","student_name":"Bela"}])");
  // Roll numbers compare as numbers, so 9 comes before 10 although "10" is smaller as text. A
  // missing roll and the unreadable "2a" follow, in input order.
  EXPECT_EQ(namesOf(sortCandidates(c, u"Roll No"_s), "student_name"),
            (std::vector<std::string>{"\"Amit\"", "\"Zoya\"", "\"Mira\"", "\"Bela\""}));
  // Here the missing value goes first: Bela has no admission number and stands before A1, A9 and
  // B2.
  EXPECT_EQ(namesOf(sortCandidates(c, u"Admission No"_s), "student_name"),
            (std::vector<std::string>{"\"Bela\"", "\"Mira\"", "\"Amit\"", "\"Zoya\""}));
  EXPECT_EQ(namesOf(sortCandidates(c, u"Name"_s), "student_name"),
            (std::vector<std::string>{"\"Amit\"", "\"Bela\"", "\"Mira\"", "\"Zoya\""}));
}

TEST(ListPaging, ClampsAndCounts) {
  const ListPage none = pageOf(Json::array(), 3, 10);
  EXPECT_EQ(none.first, 0);
  EXPECT_EQ(none.page, 1);
  EXPECT_EQ(none.pages, 1);
  EXPECT_TRUE(none.rows.empty());
  EXPECT_EQ(none.end, 0);

  // 35 rows at 10 a page make 4 pages, so page 9 is pulled back to 4. Its first row is 3 × 10 + 1
  // = 31, and both bounds count from 1 and are inclusive.
  const ListPage last = pageOf(numbered(35), 9, 10);
  EXPECT_EQ(last.page, 4);
  EXPECT_EQ(last.pages, 4);
  EXPECT_EQ(last.first, 31);
  EXPECT_EQ(last.end, 35);
  ASSERT_EQ(last.rows.size(), 5u);
  EXPECT_EQ(last.rows[0]["n"], 31);
  EXPECT_EQ(showingText(last, 35), u"Showing 31 to 35 of 35 entries"_s);

  EXPECT_EQ(pageOf(numbered(35), 0, 25).page, 1);
}

TEST(ListSearchSort, FiltersByNameTypeOrTermAndSortsStably) {
  const Json exams = J(R"([
    {"name":"Maths Weekly","exam_type":"unit_test","exam_term":"Term 1","start_date":"2025-04-10","is_enabled":true},
    {"name":"science","exam_type":"final","exam_term":"Term 2","start_date":"2025-03-01","is_enabled":false},
    {"name":"Art","exam_type":"mid_term","exam_term":"Term 1","is_enabled":true},
    {"name":"Hindi","exam_type":"practical","exam_term":"Term 2","start_date":"bad"}])");
  // The search text is trimmed and its case ignored. "unit" occurs in the exam_type of Maths
  // Weekly, not in its name.
  EXPECT_EQ(namesOf(searchSortExams(exams, true, u"  UNIT "_s, u"name"_s)),
            (std::vector<std::string>{"\"Maths Weekly\""}));
  EXPECT_EQ(namesOf(searchSortExams(exams, true, u"term 2"_s, u"name"_s)),
            (std::vector<std::string>{"\"Hindi\"", "\"science\""}));
  // Descending order must not reverse ties: science stays ahead of Hindi within Term 2, and Maths
  // Weekly ahead of Art within Term 1, as in the input.
  EXPECT_EQ(namesOf(searchSortExams(exams, false, u""_s, u"exam_term"_s)),
            (std::vector<std::string>{"\"science\"", "\"Hindi\"", "\"Maths Weekly\"", "\"Art\""}));
  EXPECT_EQ(namesOf(searchSortExams(exams, true, u""_s, u"exam_type"_s)),
            (std::vector<std::string>{"\"science\"", "\"Art\"", "\"Hindi\"", "\"Maths Weekly\""}));
  EXPECT_EQ(namesOf(searchSortExams(exams, false, u""_s, u"is_enabled"_s)),
            (std::vector<std::string>{"\"Maths Weekly\"", "\"Art\"", "\"science\"", "\"Hindi\""}));
  // Missing and unreadable dates count as 0.
  EXPECT_EQ(namesOf(searchSortExams(exams, true, u""_s, u"start_date"_s)),
            (std::vector<std::string>{"\"Art\"", "\"Hindi\"", "\"science\"", "\"Maths Weekly\""}));
}
