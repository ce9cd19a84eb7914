/*
 * Pins the texts, order and refusals that the exam management helpers produce from stored exam
 * data. Labels, clock times and dates are formatted singly, and the fact list and the CSV rows
 * show the same kinds of text put together for a whole exam. The date checks return a message to
 * refuse and std::nullopt to accept. They take today as an argument, so these tests need no frozen
 * clock.
 */
#include "core/academic/exam_mgmt.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::academic;

namespace {
using kavrel::test::J;
// The expected texts with long or short dashes go through here, so that their bytes are decoded as
// UTF-8.
QString Q(const char *utf8) { return QString::fromUtf8(utf8); }
} // namespace

TEST(ExamLabels, KnownCodesUnknownAndMissing) {
  EXPECT_EQ(examTypeLabel(Json("pre_board")), u"Pre-Board"_s);
  // An unknown code is shown unchanged so that it stays visible, while a missing one gives an
  // empty text.
  EXPECT_EQ(examTypeLabel(Json("weekly")), u"weekly"_s);
  EXPECT_EQ(examTypeLabel(Json()), u""_s);
  EXPECT_EQ(marksStatusLabel(Json("in_progress")), u"In Progress"_s);
  EXPECT_EQ(resultStatusLabel(Json("not_published")), u"Not Published"_s);
}

TEST(SortPapers, DateThenTimeUndatedLastInputUntouched) {
  const Json papers = J(R"([
    {"id":1},
    {"id":2,"paper_date":"2025-03-12","start_time":"09:00"},
    {"id":3,"paper_date":"2025-03-10"},
    {"id":4,"paper_date":"2025-03-10","start_time":"13:00"},
    {"id":5,"paper_date":"2025-03-10","start_time":"09:30"}])");
  // The copy is taken before sorting; comparing with it afterwards shows that the caller's list
  // keeps its order.
  const Json before = papers;
  const Json sorted = sortPapers(papers);
  std::vector<int> ids;
  for (const Json &p : sorted)
    ids.push_back(p["id"].get<int>());
  // On 10 March 09:30 comes before 13:00, and the paper without a time follows both. Then comes 12
  // March, and the undated paper closes the list although it was first in the input.
  EXPECT_EQ(ids, (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_EQ(papers, before);
}

TEST(FmtClock, TwelveHourTable) {
  struct Case {
    const char *in;
    const char *out;
  };
  // Hour 0 and hour 12 both print as 12 and differ in AM or PM. Seconds are dropped and minutes
  // are printed as written, so "9:5" is not padded. Without a colon or a numeric hour the result
  // is a dash.
  const Case cases[] = {{"09:30", "9:30 AM"},
                        {"00:05", "12:05 AM"},
                        {"12:00", "12:00 PM"},
                        {"18:45", "6:45 PM"},
                        {"23:59:00", "11:59 PM"},
                        {"9:5", "9:5 AM"},
                        {"", "—"},
                        {"0930", "—"},
                        {"ab:30", "—"}};
  for (const auto &c : cases)
    EXPECT_EQ(fmtClock(QString::fromUtf8(c.in)), Q(c.out)) << c.in;
  EXPECT_EQ(fmtClock(Json()), Q("—"));
}

TEST(ExamDates, TextsAndRanges) {
  EXPECT_EQ(fmtExamDate(u"2025-03-05"_s), u"05 Mar 2025"_s);
  EXPECT_EQ(fmtExamDate(u"2025-03-05T23:30:00+05:30"_s), u"05 Mar 2025"_s); // as written, no zone change
  // The two date helpers differ on unreadable input: this one gives an empty text,
  // fmtManageExamDate a dash.
  EXPECT_EQ(fmtExamDate(u"5 March"_s), u""_s);
  EXPECT_EQ(fmtManageExamDate(Json("2025-03-05")), u"05 Mar, 2025"_s);
  EXPECT_EQ(fmtManageExamDate(Json("soon")), Q("—"));

  EXPECT_EQ(fmtExamRange(Json(), Json("")), Q("—"));
  EXPECT_EQ(fmtExamRange(Json("2025-03-05"), Json("2025-03-09")), Q("05 Mar 2025 – 09 Mar 2025"));
  EXPECT_EQ(fmtExamRange(Json("2025-03-05"), Json("2025-03-05")), u"05 Mar 2025"_s);
  // A missing start leaves its side empty but keeps the separator, hence the leading space.
  EXPECT_EQ(fmtExamRange(Json(""), Json("2025-03-09")), Q(" – 09 Mar 2025"));
}

TEST(ExamFacts, EightFactsWithDefaults) {
  // Staff are keyed by text, yet the exam below holds the coordinator as the number 7, so the
  // lookup has to convert it.
  const StaffNames staff = {{u"7"_s, u"Asha Rao"_s}};
  const Facts full = examDetailFacts(J(R"({"exam_type":"final","subject_scope":"All","coordinator_id":7,
      "start_date":"2025-03-05","end_date":"2025-03-09","marks_status":"completed","result_status":"draft",
      "pass_pct":40,"total_students":32})"),
                                     staff);
  ASSERT_EQ(full.size(), 8);
  EXPECT_EQ(full[0], qMakePair(u"Type"_s, u"Final"_s));
  EXPECT_EQ(full[2].second, u"Asha Rao"_s);
  EXPECT_EQ(full[3].second, Q("05 Mar 2025 – 09 Mar 2025"));
  EXPECT_EQ(full[6], qMakePair(u"Pass %"_s, u"40%"_s));
  EXPECT_EQ(full[7].second, u"32"_s);

  // Coordinator 9 is not in the staff list and gives a dash, as do the missing dates and the blank
  // pass mark. The type stays empty, and the missing student total reads 0.
  const Facts bare = examDetailFacts(J(R"({"coordinator_id":9,"pass_pct":""})"), staff);
  EXPECT_EQ(bare[0].second, u""_s);
  EXPECT_EQ(bare[2].second, Q("—"));
  EXPECT_EQ(bare[3].second, Q("—"));
  EXPECT_EQ(bare[6].second, Q("—"));
  EXPECT_EQ(bare[7].second, u"0"_s);
}

TEST(ExamsCsv, OneRowPerExam) {
  // The class name comes from the argument, not from the exam. With no end date the date column
  // holds the start alone, and the unknown status "weird" goes through as it is.
  const auto rows =
      examsCsvRows(J(R"([{"name":"Unit Test 1","subject_scope":"Maths","start_date":"2025-04-01",
      "coordinator_id":"3","marks_status":"weird","result_status":"published","pass_pct":"35"}])"),
                   u"Class 5"_s, {{u"3"_s, u"R K"_s}});
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0], (QStringList{u"Unit Test 1"_s, u"Class 5"_s, u"Maths"_s, u"01 Apr 2025"_s, u"R K"_s,
                                  u"weird"_s, u"Published"_s, u"35%"_s}));
}

TEST(ExamDateChecks, PastStartOrEndAndPaperDates) {
  const QString today = u"2025-06-10"_s;
  // Today is still allowed as a start, and a blank date is not checked.
  EXPECT_EQ(examDatesProblem(today, u""_s, today), std::nullopt);
  EXPECT_EQ(examDatesProblem(u"2025-06-09"_s, u"2025-06-20"_s, today),
            u"An exam cannot start in the past. Pick today or a later date."_s);
  EXPECT_EQ(examDatesProblem(u""_s, u"2024-12-01"_s, today),
            u"An exam cannot end in the past. Pick today or a later date."_s);
  EXPECT_EQ(examDatesProblem(u""_s, u""_s, today), std::nullopt);

  // The second argument is the date the paper had before. Leaving a past date unchanged is
  // accepted, so an exam whose papers are over can still be saved.
  EXPECT_EQ(paperDateProblem(u"2025-06-01"_s, u"2025-06-01"_s, today, u"Maths"_s), std::nullopt);
  // Moving the paper to another past day is refused. The subject is trimmed for the message, and a
  // blank one is replaced by "A paper".
  EXPECT_EQ(paperDateProblem(u"2025-06-02"_s, u"2025-06-01"_s, today, u" Maths "_s),
            u"Maths: that date has passed. Pick today or a later date."_s);
  EXPECT_EQ(paperDateProblem(u"2025-06-02"_s, u""_s, today, u"  "_s),
            u"A paper: that date has passed. Pick today or a later date."_s);
  EXPECT_EQ(paperDateProblem(today, u""_s, today, u"Maths"_s), std::nullopt);
  EXPECT_EQ(paperDateProblem(u""_s, u"2025-06-01"_s, today, u"Maths"_s), std::nullopt);
}
