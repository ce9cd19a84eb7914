// Correcting a day's mark and recording late arrivals and early departures: the checks, the
// thresholds, what is written, and that a mark that could not be read is never overwritten.
#include "desk_fixture.h"
#include "core/values/field_read.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_correction_screen.h"
#include "features/attendance/late_early_screen.h"
#include "features/common/date_control.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::attendance {
namespace {

using test::Desk;
using kavrel::test::run;

// Choosing a section or a person starts reads, and the assertions that follow need their replies
// to be in.
void settleLong() { kavrel::test::settle(200); }

// The name serves as the record id too, so two rules with the same name also share an id.
Json rule(const char *name, const char *value, const char *applies) {
  return Json{{"id", name}, {"data", {{"rule", name}, {"value", value}, {"appliesTo", applies}}}};
}

// Returns the list by value, so a test should copy what it takes out of it and not keep a
// reference.
QList<Json> bulks(const Desk &d) { return d.sw.bulkBodies; }

TEST(CorrectionRules, EverySentenceAtOnce) {
  const QString today = u"2025-03-10"_s;
  // The arguments are the current mark, day, person, person type, reason, new status and today. A
  // reason of blanks counts as missing, and today itself is an allowed day, so three errors come
  // back together.
  auto e = correctionErrors({}, today, std::nullopt, u"student"_s, u"  "_s, std::nullopt, today);
  EXPECT_EQ(e[u"person"_s], u"Pick a class, section and student."_s);
  EXPECT_EQ(e[u"to"_s], u"Choose the corrected status."_s);
  EXPECT_EQ(e[u"reason"_s], u"A reason is required so the change is traceable."_s);
  EXPECT_FALSE(e.contains(u"date"_s));
  // An empty person id is treated like a missing one, and the sentence follows the person type.
  // The day is one past today, and the new status equals the current one, so both are refused.
  e = correctionErrors(u"late"_s, u"2025-03-11"_s, u""_s, u"staff"_s, u"ok"_s, u"late"_s, today);
  EXPECT_EQ(e[u"person"_s], u"Pick an employee."_s);
  EXPECT_EQ(e[u"date"_s], u"Attendance can't be corrected for a future date."_s);
  EXPECT_EQ(e[u"to"_s], u"Already marked Late — choose a different status."_s);
  // A day with no mark can be corrected to present, since there is no current status for it to
  // repeat.
  EXPECT_TRUE(correctionErrors({}, today, u"a1"_s, u"student"_s, u"typo"_s, u"present"_s, today).empty());
  EXPECT_EQ(capMark({}), u"Not marked"_s);
  EXPECT_EQ(capMark(u"absent"_s), u"Absent"_s);
}

TEST(LateEarlyRules, ClockTimesThresholdsAndOutcomes) {
  EXPECT_EQ(hhmm(Json("9:30")), u"09:30"_s);
  EXPECT_EQ(hhmm(Json("18:45:00")), u"18:45"_s);
  // Only the clock digits are read: the hour is padded, and seconds or a trailing "PM" change
  // nothing. The next text has no hour and minute, so it yields no value.
  EXPECT_EQ(hhmm(Json("9:30 PM")), u"09:30"_s);
  EXPECT_EQ(hhmm(Json("15 minutes")), std::nullopt);
  EXPECT_EQ(hhmm(Json()), std::nullopt);

  // Without rules the defaults apply, 09:00 and 16:00, and lateFromRule stays false.
  Thresholds none = lateEarlyThresholds({});
  EXPECT_EQ(none.late, u"09:00"_s);
  EXPECT_EQ(none.early, u"16:00"_s);
  EXPECT_FALSE(none.lateFromRule);
  // The first two rules speak of lateness but hold no clock time, so they cannot set a threshold.
  // 08:10 is meant for students, which leaves 9:15 as the late limit. The early rule counts
  // although it names no group.
  Thresholds t = lateEarlyThresholds({rule("Late grace", "15 minutes", "Both"), rule("Late arrival", "  Students ", "Both"),
                                      rule("LATE for pupils", "08:10", " students "), rule("Late arrival", "9:15", "Employees"),
                                      rule("Early out", "15:30", "")});
  EXPECT_EQ(t.late, u"09:15"_s);
  EXPECT_EQ(t.early, u"15:30"_s);
  EXPECT_TRUE(t.lateFromRule);
  Thresholds earlyOnly = lateEarlyThresholds({rule("Early leave", "15:00", "Employees")});
  EXPECT_EQ(earlyOnly.early, u"15:00"_s);
  // The flag speaks for the late threshold alone; an early rule does not raise it.
  EXPECT_FALSE(earlyOnly.lateFromRule);
  // A name with both words sets both thresholds to the same time.
  Thresholds both = lateEarlyThresholds({rule("late or early", "10:00", "Both")});
  EXPECT_EQ(both.late, u"10:00"_s);
  EXPECT_EQ(both.early, u"10:00"_s);

  const Thresholds d;
  // The threshold minute itself is still on time: 09:00 stays present and 09:01 is late. An
  // unmarked day is treated as present.
  EXPECT_EQ(lateEarlyOutcome({}, u"Late In"_s, d, u"09:00"_s).status, u"present"_s);
  EXPECT_EQ(lateEarlyOutcome({}, u"Late In"_s, d, u"09:00"_s).sentence,
            u"09:00 is within the late threshold 09:00 — the day stays Present."_s);
  EXPECT_EQ(lateEarlyOutcome({}, u"Late In"_s, d, u"09:01"_s).status, u"late"_s);
  // An early departure keeps the day's mark, so absent stays absent. The limit is strict: leaving
  // at 16:00 is not early, while 14:10 below is.
  const Outcome atEdge = lateEarlyOutcome(u"absent"_s, u"Early Out"_s, d, u"16:00"_s);
  EXPECT_EQ(atEdge.status, u"absent"_s);
  EXPECT_EQ(atEdge.sentence, u"16:00 is not before the early-out threshold 16:00; logged for the record."_s);
  const Outcome early = lateEarlyOutcome({}, u"Early Out"_s, d, u"14:10"_s);
  EXPECT_EQ(early.status, u"present"_s);
  EXPECT_EQ(early.sentence, u"Leaving at 14:10, before 16:00, is logged as an early departure."_s);
}

struct Corrections : ::testing::Test {
  Desk d;
  void SetUp() override {
    // The last message outlives a single test, so it is cleared first; otherwise an assertion
    // could match one shown by an earlier test.
    clearLastSnack();
    d.sw.staff = Json::array({{{"id", "st1"}, {"employee_no", "E7"}, {"first_name", "Meena"}, {"last_name", "Iyer"}, {"status", "active"}}});
    d.sw.signIn();
  }
};

TEST_F(Corrections, AStudentsDayIsCorrectedWithItsSectionAndLogged) {
  // The stored order is January, March, then the bare "2025". The newest must come first, and the
  // short stamp has to sort last without being dropped.
  d.corrections = Json::array({{{"id", "r1"}, {"created_at", "2025-01-02T10:00:00"}, {"data", {{"person", "Old"}}}},
                               {{"id", "r2"}, {"created_at", "2025-03-04T09:15:30"},
                                {"data", {{"person", "New"}, {"person_type", "staff"}, {"date", "2025-03-03"}, {"from", "Absent"},
                                          {"to", "Present"}, {"reason", "duty"}}}},
                               {{"id", "r3"}, {"created_at", "2025"}, {"data", {{"person", "Short"}}}}});
  auto *screen = d.sw.show(new AttendanceCorrectionScreen);
  settleLong();
  ASSERT_EQ(screen->logRows().size(), 3u);
  EXPECT_EQ(fieldText(recordData(screen->logRows()[0]), "person"), u"New"_s); // newest first
  EXPECT_EQ(fieldText(recordData(screen->logRows()[2]), "person"), u"Short"_s);
  EXPECT_EQ(screen->logTitle()->text(), u"Correction log · 3"_s);
  {
    // the log keeps the person type's own word, the day as stored and the stamp to the minute
    QStringList shown;
    for (QLabel *l : screen->findChildren<QLabel *>()) shown << l->text();
    EXPECT_TRUE(shown.contains(u"  employee  ·  2025-03-03"_s)) << shown.join(u" | "_s).toStdString();
    EXPECT_TRUE(shown.contains(u"2025-03-04 09:15"_s));
    auto *date = screen->findChild<DateControl *>(u"dateButton"_s);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->text(), ymd(today()));
  }
  // a section whose class is unknown is not offered
  EXPECT_EQ(screen->sectionChoices().size(), 3u);

  // Submitting the untouched form reports all that is missing at once and sends nothing. The day
  // is no error, because it starts as today.
  run(screen->submit());
  EXPECT_EQ(screen->errors().size(), 3u); // person, to, reason
  EXPECT_TRUE(bulks(d).isEmpty());

  // The section must come before the person, because its students are loaded when it is chosen.
  // Choosing the person then reads that day's mark, which has to be in before submitting.
  screen->chooseSection(u"s5a"_s);
  settleLong();
  ASSERT_EQ(screen->students().size(), 2u);
  screen->choosePerson(u"a2"_s);
  settleLong();
  EXPECT_EQ(screen->markRead(), MarkRead::read);
  // An empty mark after a successful read means the day is unmarked. That is a different state
  // from a failed read and allows saving.
  EXPECT_EQ(screen->current(), QString()); // nothing marked that day
  screen->chooseStatus(u"absent"_s);
  screen->reasonField()->setText(u"  Left after the first period  "_s);
  run(screen->submit());
  settleLong();
  ASSERT_EQ(bulks(d).size(), 1);
  const Json rec = bulks(d)[0]["records"][0];
  // Comparing the whole record also catches a field too many. A student's record carries the
  // section.
  EXPECT_EQ(rec.dump(), Json({{"person_type", "student"}, {"person_id", "a2"}, {"date", ss(ymd(today()))}, {"status", "absent"},
                              {"section_id", "s5a"}})
                            .dump());
  ASSERT_EQ(d.logged.size(), 1);
  EXPECT_EQ(d.loggedKind[0], u"attendance-correction"_s);
  const Json data = d.logged[0]["data"];
  // The log stores the words shown to people, "Not marked" and "Absent", while the attendance
  // record above stores the raw status.
  EXPECT_EQ(data["from"], "Not marked");
  EXPECT_EQ(data["to"], "Absent");
  EXPECT_EQ(data["reason"], "Left after the first period");
  EXPECT_EQ(data["person"], "Amit Rao");
  EXPECT_EQ(lastSnack(), u"Corrected: Amit Rao on "_s + ymd(today()) + u" is now Absent."_s);
  // The form is emptied only after both the mark and the log entry went through; the failing log
  // test below shows the other outcome.
  EXPECT_TRUE(screen->reasonField()->text().isEmpty());
}

TEST_F(Corrections, AMarkThatCouldNotBeReadIsNeverOverwritten) {
  auto *screen = d.sw.show(new AttendanceCorrectionScreen);
  settleLong();
  screen->setPersonType(u"staff"_s);
  // Set before the person is chosen, because that choice starts the read which has to fail.
  d.dayReadFails = 503;
  screen->choosePerson(u"st1"_s);
  settleLong();
  EXPECT_EQ(screen->markRead(), MarkRead::failed);
  EXPECT_NE(screen->currentLine()->text().indexOf(u"couldn't read"_s), -1);
  screen->chooseStatus(u"present"_s);
  screen->reasonField()->setText(u"was on duty"_s);
  run(screen->submit());
  settleLong();
  EXPECT_TRUE(bulks(d).isEmpty()); // nothing sent over a mark nobody saw
  EXPECT_EQ(screen->errors().at(u"mark"_s), u"The current mark couldn't be read — try again before saving."_s);
  EXPECT_EQ(screen->reasonField()->text(), u"was on duty"_s); // nothing typed is lost

  d.dayReadFails.reset();
  d.sw.staffRows = Json::array({{{"person_id", "st1"}, {"status", "absent"}}});
  // Reads the mark again for the person already chosen. Status and reason were kept after the
  // refusal, so the next submit goes through without filling in anything again.
  run(screen->refreshCurrent());
  EXPECT_EQ(screen->current(), u"absent"_s);
  run(screen->submit());
  settleLong();
  ASSERT_EQ(bulks(d).size(), 1);
  // True for a stored null and for an absent key alike, since operator[] on a non-const Json adds
  // a missing key as null. Either way no section is sent for staff.
  EXPECT_TRUE(bulks(d)[0]["records"][0]["section_id"].is_null());
  EXPECT_EQ(d.logged[0]["data"]["from"], "Absent");
}

// Saving takes two writes, first the mark and then the log entry. If the second one fails the
// first is not undone, and the form keeps the reason so that it is not lost.
TEST_F(Corrections, ALogThatFailsAfterTheMarkKeepsTheForm) {
  auto *screen = d.sw.show(new AttendanceCorrectionScreen);
  settleLong();
  screen->setPersonType(u"staff"_s);
  screen->choosePerson(u"st1"_s);
  settleLong();
  screen->chooseStatus(u"late"_s);
  screen->reasonField()->setText(u"bus broke down"_s);
  d.logWriteFails = 500;
  run(screen->submit());
  settleLong();
  EXPECT_EQ(bulks(d).size(), 1); // the mark stays changed
  EXPECT_EQ(lastSnack(), u"The log is closed."_s);
  EXPECT_EQ(screen->reasonField()->text(), u"bus broke down"_s);
}

TEST_F(Corrections, ALateArrivalIsWeighedAndMarksTheDay) {
  d.settings = Json::array({rule("Late arrival", "9:15", "Employees")});
  // The second entry has no type and must still be listed. It is dated a day later, so it is
  // expected on top.
  d.sw.lateEarly = Json::array({{{"id", "l1"}, {"data", {{"person", "A"}, {"date", "2025-03-01"}, {"time", "09:40"}, {"type", "Late In"}}}},
                                {{"id", "l2"}, {"data", {{"person", "B"}, {"date", "2025-03-02"}, {"time", "08:00"}}}}});
  auto *screen = d.sw.show(new LateEarlyScreen);
  settleLong();
  // The rule's "9:15" is shown padded, and the early limit falls back to 16:00 because no rule
  // sets it.
  EXPECT_EQ(screen->caption()->text(), u"Late threshold 09:15 · Early-out threshold 16:00 — from Attendance → Settings"_s);
  ASSERT_EQ(screen->logRows().size(), 2u);
  EXPECT_EQ(fieldText(recordData(screen->logRows()[0]), "person"), u"B"_s);
  {
    QStringList shown;
    for (QLabel *l : screen->findChildren<QLabel *>()) shown << l->text();
    EXPECT_TRUE(shown.contains(u"2025-03-01 09:40 · Late In"_s)) << shown.join(u" | "_s).toStdString();
    auto *date = screen->findChild<DateControl *>(u"dateButton"_s);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->text(), ymd(today()));
  }

  run(screen->submit());
  EXPECT_EQ(screen->errors().size(), 3u);
  EXPECT_EQ(screen->errors().at(u"kind"_s), u"Choose Late In or Early Out."_s);

  screen->choosePerson(u"st1"_s);
  settleLong();
  screen->setType(u"Late In"_s);
  // One minute past the 09:15 limit, so the outcome is late. It is available before submitting, so
  // the user can see what will be saved.
  screen->setTime(QTime(9, 16));
  ASSERT_TRUE(screen->outcome());
  EXPECT_EQ(screen->outcome()->status, u"late"_s);
  screen->reasonField()->setText(u" traffic "_s);
  run(screen->submit());
  settleLong();
  ASSERT_EQ(bulks(d).size(), 1);
  const Json rec = bulks(d)[0]["records"][0];
  // The staff record has no section_id key at all, which comparing the whole dump confirms.
  EXPECT_EQ(rec.dump(), Json({{"person_type", "staff"}, {"person_id", "st1"}, {"date", ss(ymd(today()))}, {"status", "late"}}).dump());
  const Json data = d.logged[0]["data"];
  // The entry keeps the threshold it was weighed against, so it stays readable after the rule
  // changes. The reason is stored without its outer blanks.
  EXPECT_EQ(data.dump(), Json({{"person", "Meena Iyer"}, {"person_id", "st1"}, {"employee_no", "E7"}, {"date", ss(ymd(today()))},
                               {"type", "Late In"}, {"time", "09:16"}, {"reason", "traffic"}, {"marked", "Late"},
                               {"threshold", "09:15"}})
                             .dump());
  EXPECT_EQ(lastSnack(), u"Late In recorded for Meena Iyer at 09:16."_s);
}

TEST_F(Corrections, AnEarlyOutOverAnUnreadMarkIsRefused) {
  auto *screen = d.sw.show(new LateEarlyScreen);
  settleLong();
  // No settings are scripted here, so the caption marks the thresholds as defaults.
  EXPECT_TRUE(screen->caption()->text().endsWith(u" (default)"_s));
  d.dayReadFails = 500;
  screen->choosePerson(u"st1"_s);
  settleLong();
  screen->setType(u"Early Out"_s);
  screen->setTime(QTime(14, 0));
  // An early departure writes the day's current mark back, so a mark that was never read leaves
  // nothing known to write. The save is refused under the key "mark" and no bulk request goes out.
  run(screen->submit());
  settleLong();
  EXPECT_TRUE(bulks(d).isEmpty());
  EXPECT_TRUE(screen->errors().contains(u"mark"_s));
}

} // namespace
} // namespace kavrel::attendance
