// Screens that write a day, a code or a sum in a form of their own: the day as the server wrote
// it, the code as it came, the rupees in plain digits. The shared words serve every other line.
#include "core/reports/report_catalog.h"
#include "core/tenancy/activity_log.h"
#include "features/courses/principal_courses_screen.h"
#include "features/exams/manage_schedule_screen.h"
#include "features/fees/billing_rules.h"
#include "features/online_exams/my_exams_screen.h"
#include "features/online_exams/online_exams_screen.h"
#include "features/students/family_rules.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;

// One table for texts that are written in several modules. The expected values are typed out and
// not built with the shared date and money helpers, so a change to those helpers that reaches one
// of these lines shows up here.
TEST(OwnForms, EachLineKeepsTheFormItsScreenWrites) {
  struct Case {
    const char *line;
    QString shown;
    QString expected;
  };
  // Times of day and zones are cut off without conversion: "2025-03-05T06:00:00Z" gives 2025-03-05
  // in any zone. A missing count of handed-in work reads as 0, hence "0/30 in", and an audit row
  // without an actor is put down to "system". Billing figures below one lakh have no grouping, and
  // a minus stands after the rupee sign.
  const Case cases[] = {
      {"meeting card, a day alone", students::meetingTimeText(u"2025-03-05"_s, SchoolHours()), u"2025-03-05"_s},
      {"section exam card", exams::scheduleExamDetail(test::J(R"({"start_date": "2025-03-05", "end_date": "2025-03-07"})")),
       u"2025-03-05 → 2025-03-07"_s},
      {"online paper opening, a day alone", online_exams::cardOpening(Json("2025-03-05")), u"2025-03-05"_s},
      {"my exams paper line",
       online_exams::paperLine(test::J(R"({"subject": "Maths", "paper_date": "2025-03-07", "start_time": "09:30:00", "max_marks": 80})")),
       u"Maths — 2025-03-07 09:30 · max 80"_s},
      {"courses task line",
       courses::taskLine(test::J(R"({"task_type": "assignment", "due_date": "2025-03-05T10:00:00", "total_students": 30})"),
                         u"Maths"_s),
       u"assignment · Maths · due 2025-03-05 · 0/30 in"_s},
      {"report schedule line",
       reports::scheduleLine(test::J(R"({"report_key": "fees", "frequency": "daily", "next_run_at": "2025-03-05T06:00:00Z",
                                       "status": "active"})")),
       u"fees · daily · next 2025-03-05 · active"_s},
      {"report activity day", reports::shownDate(u"2025-03-05T06:00:00Z"_s), u"2025-03-05"_s},
      {"platform audit row without actor", activitySubtitle(test::J(R"({"target_type": "school", "target_id": "7"})")),
       u"system · school 7"_s},
      {"billing figure below a lakh", fees::compactMoney(99999.0), u"₹99999"_s},
      {"billing figure below zero", fees::compactMoney(-1500.0), u"₹-1500"_s},
  };
  // The row's name goes into the message, since the shown texts alone would not tell which screen
  // failed.
  for (const Case &c : cases) EXPECT_EQ(c.shown, c.expected) << c.line;
}

} // namespace
} // namespace kavrel
