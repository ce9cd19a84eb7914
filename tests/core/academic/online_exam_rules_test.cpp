/*
 * Covers what the online exam screens show and allow: the scheduled time, export rows, result rows
 * with their tally, and the status changes on offer. Missing values become a dash, an empty cell
 * or a fixed phrase depending on the column, so rows are compared whole. The result row and the
 * tally are run over the same attempts, which shows that they agree on who passed and failed.
 */
#include "core/academic/online_exam_rules.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::academic;

namespace {
using kavrel::test::J;
QString Q(const char *utf8) { return QString::fromUtf8(utf8); }
} // namespace

TEST(OnlineExams, ScheduledTime) {
  // Empty text, the text "null" and a real null all mean that no time was set. Text that is
  // present but unreadable gives a dash instead.
  EXPECT_EQ(fmtExamDateTime(Json("")), u"Not scheduled"_s);
  EXPECT_EQ(fmtExamDateTime(Json("null")), u"Not scheduled"_s);
  EXPECT_EQ(fmtExamDateTime(Json()), u"Not scheduled"_s);
  EXPECT_EQ(fmtExamDateTime(Json("tomorrow")), Q("—"));
  EXPECT_EQ(fmtExamDateTime(Json("2025-03-05T14:30:00")), u"05 Mar 2025, 14:30"_s);
  // A time marked Z is shown in the machine's own zone, so the expected text is computed; a fixed
  // one would fail elsewhere. The time above has no zone and is printed as written.
  const QDateTime utc(QDate(2025, 3, 5), QTime(9, 0), Qt::UTC);
  EXPECT_EQ(fmtExamDateTime(Json("2025-03-05T09:00:00Z")),
            utc.toLocalTime().toString(u"dd MMM yyyy, HH:mm"_s));
}

TEST(OnlineExams, CsvRows) {
  // Subject names are looked up by the id as text, so the number 7 finds "7". Subject 9 is not in
  // the map and becomes a dash.
  const auto rows = onlineExamCsvRows(
      J(R"([{"title":"Quiz 1","subject_id":7,"exam_type":"quiz","scheduled_at":"null","duration_mins":30,
             "total_marks":20,"pass_marks":8,"num_questions":10,"participants":12,"total_students":30,"status":"live"},
            {"subject_id":9,"exam_type":"test","status":"archived"}])"),
      {{u"7"_s, u"Maths"_s}});
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0], (QStringList{u"Quiz 1"_s, u"Maths"_s, u"Quiz"_s, u"Not scheduled"_s, u"30"_s, u"20"_s,
                                  u"8"_s, u"10"_s, u"12/30"_s, u"Live"_s}));
  // Missing numbers leave empty cells, but the participant count falls back to 0/0. A status
  // without a label of its own is shown as it came.
  EXPECT_EQ(rows[1], (QStringList{u""_s, Q("—"), u"Exam"_s, u"Not scheduled"_s, u""_s, u""_s, u""_s, u""_s,
                                  u"0/0"_s, u"archived"_s}));
}

TEST(OnlineExams, ResultRowsAndTally) {
  const Json attempts =
      J(R"([{"status":"submitted","roll_no":3,"student_name":"Asha","score":18,"max_score":20,
      "passed":true},{"status":"submitted","student_name":"Ravi","score":5,"max_score":20,"passed":"true"},
      {"status":"in_progress","roll_no":5,"score":9,"max_score":20,"passed":true},{"status":"Submitted"}])");
  EXPECT_EQ(onlineResultRow(attempts[0]),
            (QStringList{u"3"_s, u"Asha"_s, u"18/20"_s, u"Submitted"_s, u"Pass"_s}));
  // Only the JSON boolean true is a pass; the text "true" gives Fail.
  EXPECT_EQ(onlineResultRow(attempts[1]),
            (QStringList{Q("—"), u"Ravi"_s, u"5/20"_s, u"Submitted"_s, u"Fail"_s}));
  // Score and result stay hidden until the attempt is submitted, although this one already holds 9
  // of 20 and passed.
  EXPECT_EQ(onlineResultRow(attempts[2]), (QStringList{u"5"_s, Q("—"), Q("—"), u"In progress"_s, Q("—")}));
  // Asha and Ravi are the two submitted attempts. The one in progress is left out despite its
  // passed flag, and "Submitted" with a capital does not match.
  const OnlineResultTally t = onlineResultTally(attempts);
  EXPECT_EQ(t.submitted, 2);
  EXPECT_EQ(t.passed, 1);
  EXPECT_EQ(t.failed, 1);
}

TEST(OnlineExams, StatusMoves) {
  struct Case {
    const char *status;
    std::vector<std::pair<const char *, const char *>> moves;
  };
  // Status is matched without regard to case, as LIVE shows. An unknown status such as "paused"
  // still offers Cancel, while a completed exam offers nothing.
  const Case cases[] = {
      {"draft", {{"Cancel", "cancelled"}}},
      {"LIVE", {{"Mark completed", "completed"}, {"Cancel", "cancelled"}}},
      {"scheduled", {{"Mark completed", "completed"}, {"Cancel", "cancelled"}}},
      {"cancelled", {{"Reactivate", "scheduled"}}},
      {"completed", {}},
      {"paused", {{"Cancel", "cancelled"}}},
  };
  for (const auto &c : cases) {
    const auto moves = onlineExamStatusMoves(QString::fromUtf8(c.status));
    // Stops the test before the loop below can index past the end of a shorter list.
    ASSERT_EQ(size_t(moves.size()), c.moves.size()) << c.status;
    for (size_t i = 0; i < c.moves.size(); ++i) {
      EXPECT_EQ(moves[qsizetype(i)].label, QString::fromUtf8(c.moves[i].first)) << c.status;
      EXPECT_EQ(moves[qsizetype(i)].status, QString::fromUtf8(c.moves[i].second)) << c.status;
    }
  }
}
