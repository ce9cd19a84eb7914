/*
 * Checks how report card replies are read into models and how those models become the short texts
 * shown for them. The fromJson readers take loosely typed replies, filling defaults or skipping
 * entries they can't use, and the text helpers then work on the results. Remarks are different:
 * they stay in a JSON document, grouped by student and term, and saving returns a changed copy.
 */
#include "core/academic/card_remarks.h"
#include "core/academic/report_card_texts.h"
#include "core/academic/report_cards.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::academic;

namespace {
using kavrel::test::J;
// Expected texts with a dash or a middle dot are written as UTF-8 bytes and must be decoded before
// they are compared with a QString.
QString ReportCardsQ(const char *utf8) { return QString::fromUtf8(utf8); }
} // namespace

TEST(ReportCardModels, ReadsASectionReply) {
  // Nearly every value here has an awkward type: numbers as text, text where a list belongs,
  // blanks, nulls and a stray string among the cards.
  const SectionReportCards r =
      SectionReportCards::fromJson(J(R"({"section_id":12,"class_label":"5 A","term":"Term 1",
      "class_teacher":"  ","scheme":"CBSE","published_at":null,"exams":["UT 1",null],"held_back":"x",
      "cards":["text",{"student_id":"s1","student_name":"   ","total_obtained":"412.5","total_max":"oops",
        "percentage":82.5,"rank":"3.0","class_size":40,"attendance_present":"180","result":" Pass",
        "subjects":[{"subject":null,"obtained":"45","max":50,"pct":"90","passed":"true","papers":[]},
                    {"subject":"Maths","passed":true}],
        "co_scholastic":[{"area":"Art","grade":"A"},{"area":"Music","grade":""},{"area":"Sport","grade":null}]},
        {"student_id":"s2","student_name":"Ravi"}]})"));
  EXPECT_EQ(r.sectionId, u"12"_s);
  EXPECT_EQ(r.classTeacher, std::nullopt);
  EXPECT_EQ(r.scheme, u"CBSE"_s);
  EXPECT_EQ(r.publishedAt, std::nullopt);
  // A null exam becomes an empty string instead of being dropped, so the list keeps its length and
  // positions.
  EXPECT_EQ(r.exams, (QStringList{u"UT 1"_s, u""_s}));
  EXPECT_TRUE(r.heldBack.isEmpty());
  // The stray "text" entry is skipped. Ravi's card is kept though it holds only an id and a name,
  // but it doesn't count as one with results.
  ASSERT_EQ(r.cards.size(), 2);
  EXPECT_EQ(r.withResults(), 1);

  const ReportCard &c = r.cards[0];
  EXPECT_EQ(c.studentName, u"Student"_s);
  EXPECT_DOUBLE_EQ(c.totalObtained, 412.5);
  // An unreadable total becomes 0, whereas the missing attendance total below stays empty, so a
  // caller can tell that one apart from a real zero.
  EXPECT_DOUBLE_EQ(c.totalMax, 0);
  EXPECT_EQ(c.rank, 3);
  EXPECT_EQ(c.classSize, 40);
  EXPECT_EQ(c.attendancePresent, 180);
  EXPECT_EQ(c.attendanceTotal, std::nullopt);
  // The result keeps its leading space, unlike the names, where blank text gives way to a default.
  EXPECT_EQ(c.result, u" Pass"_s);
  ASSERT_EQ(c.subjects.size(), 2);
  EXPECT_EQ(c.subjects[0].subject, u"Subject"_s);
  EXPECT_DOUBLE_EQ(c.subjects[0].obtained, 45);
  EXPECT_EQ(c.subjects[0].pct, 90.0);
  // Only a JSON true counts as passed; the text "true" doesn't.
  EXPECT_FALSE(c.subjects[0].passed);
  EXPECT_TRUE(c.subjects[1].passed);
  // Areas with an empty or null grade are left out, so only Art remains of the three.
  ASSERT_EQ(c.coScholastic.size(), 1);
  EXPECT_EQ(c.coScholastic[0].area, u"Art"_s);

  EXPECT_TRUE(SectionReportCards::fromJson(J(R"({"cards":{"a":1}})")).cards.isEmpty());
  EXPECT_TRUE(SectionReportCards::fromJson(Json("not a map")).cards.isEmpty());
}

TEST(ReportCardIssue, Summaries) {
  const auto three = ReportCardIssue::fromJson(J(
      R"({"documents":[{"document_no":"RC-1"},{"document_no":"RC-2"},5,{"document_no":"RC-3"}],"html":"<p>"})"));
  EXPECT_EQ(three.html, u"<p>"_s);
  // The 5 among the documents isn't counted, and the range is built from the first and last
  // numbers.
  EXPECT_EQ(issueSummary(three), ReportCardsQ("3 report cards · RC-1 – RC-3"));
  const auto again = ReportCardIssue::fromJson(J(R"({"documents":[{"document_no":"RC-7"}],"reprinted":1})"));
  // New cards are the documents less the reprints, here 1 - 1 = 0.
  EXPECT_EQ(issueSummary(again), ReportCardsQ("1 report card · RC-7 (0 new, 1 already issued — stored copy)"));
  EXPECT_EQ(issueSummary(ReportCardIssue::fromJson(Json::object())), u"0 report cards"_s);
  // A reprint count beyond the cards issued never makes a negative count of new ones.
  const auto over = ReportCardIssue::fromJson(J(R"({"documents":[{"document_no":"RC-7"}],"reprinted":4})"));
  EXPECT_EQ(issueSummary(over), ReportCardsQ("1 report card · RC-7 (0 new, 1 already issued — stored copy)"));
  const auto below = ReportCardIssue::fromJson(J(R"({"documents":[{"document_no":"RC-7"}],"reprinted":-3})"));
  // A negative reprint count is treated as none, so the bracketed part disappears.
  EXPECT_EQ(issueSummary(below), ReportCardsQ("1 report card · RC-7"));
}

TEST(ReportCardTerms, OrderAndChoice) {
  const QStringList terms = releasedTerms(J(
      R"([{"term":"Annual"},{"term":"Term 2"},{"term":"Half Year"},{"term":"Term 1"},{"term":"Term 2"},
          {"term":null},{"term":"Unit"},"junk"])"));
  // Repeated, null and non-object entries vanish, and the numbered terms come first in number
  // order.
  EXPECT_EQ(terms, (QStringList{u"Term 1"_s, u"Term 2"_s, u"Annual"_s, u"Half Year"_s, u"Unit"_s}));
  EXPECT_EQ(cardTermFor(terms, u"Term 2"_s), u"Term 2"_s);
  // A wanted term that isn't released falls back to the last one in the list, here "Unit".
  EXPECT_EQ(cardTermFor(terms, u"Term 3"_s), u"Unit"_s);
  EXPECT_EQ(cardTermFor({}, u"Term 1"_s), std::nullopt);
}

TEST(ReportCardTexts, FiguresTable) {
  struct Case {
    std::optional<double> v;
    const char *text;
  };
  // Figures are rounded to two decimals and then lose trailing zeros: 99.999 becomes 100.00 and
  // prints as "100". Negative zero must not show its sign, and a missing figure prints as a dash.
  const Case cases[] = {{85.0, "85"},    {85.5, "85.5"}, {72.456, "72.46"},
                        {0.1, "0.1"},    {100, "100"},   {66.666, "66.67"},
                        {99.999, "100"}, {-0.0, "0"},    {std::nullopt, "—"}};
  for (const auto &c : cases)
    EXPECT_EQ(cardFigure(c.v), ReportCardsQ(c.text)) << c.text;
  EXPECT_EQ(cardPct(82.5), u"82.5%"_s);
  EXPECT_EQ(cardPct(std::nullopt), ReportCardsQ("—"));
}

TEST(ReportCardTexts, RankAttendanceAndSummaryRow) {
  ReportCard c =
      ReportCard::fromJson(J(R"({"student_name":"Asha","rank":2,"class_size":38,"attendance_pct":91.456,
      "attendance_present":182,"total_obtained":412.5,"total_max":500,"percentage":82.5,"grade":"A1",
      "result":"Pass","subjects":[{"subject":"Maths"}]})"));
  EXPECT_EQ(cardRank(c), u"Rank 2 / 38"_s);
  // The reply has days present but no total, so the total shows as 0 while the percentage is still
  // taken from the reply.
  EXPECT_EQ(cardAttendance(c), u"Attendance 182/0 days (91.46%)"_s);
  EXPECT_EQ(reportCardSummaryRow(c),
            (QStringList{u"Asha"_s, u"412.5/500"_s, u"82.5%"_s, u"A1"_s, u"Pass"_s, u"2"_s}));

  const ReportCard bare = ReportCard::fromJson(J(R"({"student_name":"Ravi","rank":4})"));
  EXPECT_EQ(cardRank(bare), u"Rank 4"_s);
  EXPECT_EQ(cardAttendance(bare), std::nullopt);
  EXPECT_EQ(cardRank(ReportCard::fromJson(Json::object())), std::nullopt);
  const QString dash = ReportCardsQ("—");
  // Only the name has a default; each of the other five columns shows a dash, so the row keeps its
  // six cells.
  EXPECT_EQ(reportCardSummaryRow(ReportCard::fromJson(Json::object())),
            (QStringList{u"Student"_s, dash, dash, dash, dash, dash}));
}

TEST(CardRemarks, ReadAndSaveByTerm) {
  EXPECT_EQ(cardGroupKey(u"s1"_s, u"Term 1"_s), u"s1::Term 1"_s);
  const Json doc = J(R"({"keep":true,"byStudent":{"a":"Old","b":null},
      "byTerm":{"s1::Term 1":{"a":"Good","b":"Neat","c":7},"s2::Term 1":{"z":"Other"}}})");
  const Remarks read = termRemarks(doc, u"s1"_s, u"Term 1"_s);
  EXPECT_EQ(read.value(u"c"_s), u"7"_s);
  // The entry for s2 in the same term must not leak into this student's remarks.
  EXPECT_EQ(read.size(), 3);
  EXPECT_EQ(legacyRemarks(doc).value(u"b"_s), u""_s);
  EXPECT_TRUE(termRemarks(Json("x"), u"s1"_s, u"Term 1"_s).isEmpty());

  const Json before = doc;
  // The given remarks replace the whole group instead of merging into it. "Better" is trimmed, b
  // and c are blank and so removed, and d is new.
  const Json saved =
      withTermRemarks(doc, u"s1"_s, u"Term 1"_s,
                      {{u"a"_s, u"  Better  "_s}, {u"b"_s, u""_s}, {u"c"_s, u"   "_s}, {u"d"_s, u"New"_s}});
  // The document passed in stays untouched; callers have to keep the returned one.
  EXPECT_EQ(doc, before);
  EXPECT_EQ(saved["byTerm"]["s1::Term 1"].dump(), R"({"a":"Better","d":"New"})");
  EXPECT_EQ(saved["byTerm"]["s2::Term 1"]["z"], "Other");
  EXPECT_EQ(saved["keep"], true);
  EXPECT_EQ(saved["byStudent"], doc["byStudent"]);

  // A "byTerm" of the wrong type is replaced by an object, since a list can't hold keyed groups.
  const Json replaced = withTermRemarks(J(R"({"byTerm":["x"]})"), u"s1"_s, u"Term 2"_s, {{u"a"_s, u"Hi"_s}});
  EXPECT_EQ(replaced.dump(), R"({"byTerm":{"s1::Term 2":{"a":"Hi"}}})");
  // Saving no remarks still writes an empty group, even when starting from a null document.
  EXPECT_EQ(withTermRemarks(Json(), u"s"_s, u"T"_s, {}).dump(), R"({"byTerm":{"s::T":{}}})");
}
