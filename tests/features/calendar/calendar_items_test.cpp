// The calendar's day keys and items, its "coming up" list, and the holiday form's check and body.
#include "features/calendar/calendar_items.h"
#include "features/calendar/school_calendar_screen.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

namespace kavrel::calendar {
namespace {

using kavrel::test::J;
std::vector<Json> rowsOf(const char *text) {
  std::vector<Json> out;
  for (const Json &r : Json::parse(text)) out.push_back(r);
  return out;
}
// Reduces items to their days, so that a test can compare the number, order and repeats of the
// days in one go.
QStringList datesOf(const std::vector<CalendarItem> &items) {
  QStringList out;
  for (const CalendarItem &i : items) out << i.date;
  return out;
}

TEST(CalendarDays, DayKeysAndServerDates) {
  EXPECT_EQ(dayKey(QDate(2025, 1, 5)), u"2025-01-05"_s);
  EXPECT_EQ(dayKey(QDate(2024, 12, 31)), u"2024-12-31"_s);
  // Surrounding blanks are trimmed and a text with a T is cut down to its day, even when what
  // follows is no time at all. "2025-3-4" is passed through as it stands and not padded, so a
  // result is not always in dayKey's form.
  struct Case {
    QString text, day;
  } cases[] = {{u"2025-03-04"_s, u"2025-03-04"_s},
               {u"  2025-03-04 "_s, u"2025-03-04"_s},
               {u"2025-3-4"_s, u"2025-3-4"_s},
               {u"2025-03-04Tnoon"_s, u"2025-03-04"_s},
               {u"2025-03-04T10:00:00"_s, u"2025-03-04"_s}};
  for (const Case &c : cases) EXPECT_EQ(calendarDay(c.text), c.day) << c.text.toStdString();
  // a moment is the device's own day: late evening UTC is the next day five and a half hours ahead
  const QDateTime moment(QDate(2025, 3, 4), QTime(22, 30), Qt::UTC);
  // The expected day is worked out with the machine's own time zone, so the check holds wherever
  // the tests run.
  EXPECT_EQ(calendarDay(u"2025-03-04T22:30:00Z"_s), dayKey(moment.toLocalTime().date()));
}

TEST(CalendarDays, AcademicRowsGiveOneItemPerDay) {
  // The rows cross a month end and a leap day, and the output keeps the order of the input:
  // February 2024 follows February 2025. A row that ends before it starts gives no items, and
  // neither does one without a date.
  const std::vector<CalendarItem> across = academicItems(rowsOf(R"([
    {"date": "2025-01-30", "end_date": "2025-02-02", "name": "Winter", "type": "Vacation", "description": "Closed"},
    {"date": "2024-02-28", "end_date": "2024-03-01", "title": "Leap"},
    {"date": "2025-05-10", "end_date": "2025-05-01", "name": "Backwards"},
    {"name": "No date"},
    {"date": "2025-06-01", "source": "event"}])"));
  EXPECT_EQ(datesOf(across), (QStringList{u"2025-01-30"_s, u"2025-01-31"_s, u"2025-02-01"_s, u"2025-02-02"_s,
                                          u"2024-02-28"_s, u"2024-02-29"_s, u"2024-03-01"_s, u"2025-06-01"_s}));
  EXPECT_EQ(across[0], (CalendarItem{u"2025-01-30"_s, u"holiday"_s, u"Winter"_s, u"Closed"_s, u"Vacation"_s}));
  // The title stands in when a row has no name; a missing description becomes nullopt and not an
  // empty text.
  EXPECT_EQ(across[4].label, u"Leap"_s);
  EXPECT_EQ(across[4].note, std::nullopt);
  EXPECT_EQ(across.back().kind, u"event"_s);
  EXPECT_EQ(across.back().label, u"Event"_s);
  // a long row stops after 62 days
  EXPECT_EQ(academicItems(rowsOf(R"([{"date": "2025-01-01", "end_date": "2025-04-10"}])")).size(), 62u);
}

TEST(CalendarDays, ExamsAndMeetings) {
  // An exam with dated papers gives one item per dated paper and does not use its own start date.
  // Papers without a date, and entries that are not objects, are dropped. With no papers the exam
  // itself is the item. That makes 2 + 1 + 1 = 4, as the undated and blank exams add nothing.
  const std::vector<CalendarItem> exams = examItems(rowsOf(R"([
    {"name": "Unit Test", "start_date": "2025-03-01",
     "papers": [{"paper_date": "2025-03-03", "subject": "Maths"}, {"subject": "Art"}, {"paper_date": "2025-03-05"}, "x"]},
    {"name": "Mid Term", "start_date": "2025-04-01", "papers": []},
    {"papers": [{"paper_date": "2025-05-02"}]},
    {"name": "Undated"},
    {"name": "Blank", "start_date": "   "}])"));
  ASSERT_EQ(exams.size(), 4u);
  EXPECT_EQ(exams[0].label, u"Maths \u2014 Unit Test"_s);
  EXPECT_EQ(exams[1].label, u"Paper \u2014 Unit Test"_s);
  EXPECT_EQ(exams[2], (CalendarItem{u"2025-04-01"_s, u"exam"_s, u"Mid Term"_s, std::nullopt, std::nullopt}));
  EXPECT_EQ(exams[3].label, u"Paper \u2014 Exam"_s);

  // A cancelled meeting is still listed; only the one without a time is left out.
  const std::vector<CalendarItem> meetings =
      ptmItems(rowsOf(R"([{"scheduled_at": "2025-03-07", "title": "Term review", "status": "cancelled"},
                          {"scheduled_at": "2025-03-08"}, {"title": "No time"}])"));
  ASSERT_EQ(meetings.size(), 2u);
  EXPECT_EQ(meetings[0].label, u"Term review"_s);
  EXPECT_EQ(meetings[1].label, u"Parent-teacher meeting"_s);
}

TEST(CalendarDays, ComingUpKeepsWhatIsNotOverSortedAndCut) {
  // With 10 March as today, "Running" stays because it ends on the 12th, while "Over" ended on the
  // 9th. "Backwards" is kept here although academicItems would give it no days. "Short" has no
  // full date and is dropped. Of the child's own items, the one on the 9th is already past.
  const std::vector<Json> rows = rowsOf(R"([
    {"date": "2025-03-08", "end_date": "2025-03-12", "name": "Running", "source": "event"},
    {"date": "2025-03-01", "end_date": "2025-03-09", "name": "Over"},
    {"date": "2025-03-20", "end_date": "2025-03-18", "name": "Backwards"},
    {"date": "2025-03", "name": "Short"},
    {"date": "2025-03-15", "source": "event"},
    {"date": "2025-01-01", "end_date": "2025-04-10", "name": "Long"}])");
  const std::vector<CalendarItem> child{{u"2025-03-10"_s, u"exam"_s, u"Maths"_s, std::nullopt, std::nullopt},
                                        {u"2025-03-09"_s, u"ptm"_s, u"Met"_s, std::nullopt, std::nullopt}};
  const std::vector<UpcomingItem> all = upcomingItems(rows, child, u"2025-03-10"_s, u"all"_s, 10);
  QStringList labels;
  for (const UpcomingItem &u : all) labels << u.label;
  // Sorted by start day, with the child's items mixed in among the school's: 1 January, 8 March,
  // 10 March, 15 March, 20 March.
  EXPECT_EQ(labels, (QStringList{u"Long"_s, u"Running"_s, u"Maths"_s, u"Holiday"_s, u"Backwards"_s}));
  EXPECT_EQ(all[0].end, u"2025-04-10"_s); // the whole span, past the 62 days of the grid
  EXPECT_EQ(all[3].kind, u"event"_s);     // an unnamed event is still labelled "Holiday" here
  // The kind "exam" leaves only the child's item, since no row of the school's list is an exam.
  const std::vector<UpcomingItem> exams = upcomingItems(rows, child, u"2025-03-10"_s, u"exam"_s, 10);
  ASSERT_EQ(exams.size(), 1u);
  EXPECT_EQ(exams[0].label, u"Maths"_s);
  EXPECT_EQ(upcomingItems(rows, child, u"2025-03-10"_s, u"all"_s, 2).size(), 2u);
}

TEST(CalendarDays, WeeksStartOnSundayOrMonday) {
  // February 2026 starts on a Sunday
  EXPECT_EQ(leadingBlanks(QDate(2026, 2, 1), true), 0);
  // With Monday first, a Sunday is the last column, so six blanks come before it.
  EXPECT_EQ(leadingBlanks(QDate(2026, 2, 1), false), 6);
  EXPECT_EQ(leadingBlanks(QDate(2025, 1, 1), true), 3); // a Wednesday
  EXPECT_EQ(leadingBlanks(QDate(2025, 1, 1), false), 2);
}

TEST(HolidayForm, FirstProblemThenBody) {
  struct Case {
    QString start, end, name;
    std::optional<QString> problem;
  } cases[] = {{u"2025-01-26"_s, {}, u"   "_s, u"Holiday name is required."_s},
               {{}, {}, u"Diwali"_s, u"A start date is required."_s},
               {u"2025-01-26"_s, u"2025-01-25"_s, u"Diwali"_s, u"The end date cannot be before the start date."_s},
               {u"2025-01-26"_s, u"2025-01-26"_s, u"Diwali"_s, std::nullopt},
               {u"2020-01-26"_s, {}, u"Diwali"_s, std::nullopt}};
  // A name made only of blanks counts as missing. The end may be left empty or equal the start,
  // and a start in the past is accepted.
  for (const Case &c : cases) EXPECT_EQ(holidayFormProblem(c.start, c.end, c.name), c.problem) << c.name.toStdString();

  // The arguments are start, note, end, name and type. Name and note are trimmed, and an empty end
  // is sent as the start day, so the service receives an end date either way.
  EXPECT_EQ(holidayBody(u"2025-10-20"_s, u"  lights "_s, {}, u" Diwali "_s, u"Vacation"_s),
            J(R"({"name": "Diwali", "date": "2025-10-20", "end_date": "2025-10-20", "type": "Vacation", "description": "lights"})"));
  EXPECT_EQ(holidayBody(u"2025-10-20"_s, {}, u"2025-10-22"_s, u"Diwali"_s, u"Public Holiday"_s)["end_date"], "2025-10-22");
}

TEST(HolidayForm, ListDatesAndOrder) {
  // Takes the raw JSON value and not a text, because the service may send null; null and
  // unreadable dates both show a dash.
  EXPECT_EQ(holidayDateText(J(R"("2025-01-26")")), u"26 Jan 2025"_s);
  EXPECT_EQ(holidayDateText(J(R"("2025-01-06T10:00:00Z")")), u"06 Jan 2025"_s);
  EXPECT_EQ(holidayDateText(Json()), u"\u2014"_s);
  EXPECT_EQ(holidayDateText(J(R"("soon")")), u"\u2014"_s);
  const std::vector<Json> sorted = sortedHolidays(rowsOf(R"([{"name": "b", "date": "2025-03-01"}, {"name": "a"},
                                                            {"name": "c", "date": "2025-01-01"}])"));
  // A holiday without a date sorts ahead of the dated ones, so "a" comes before 1 January.
  EXPECT_EQ(sorted[0]["name"], "a");
  EXPECT_EQ(sorted[1]["name"], "c");
}

} // namespace
} // namespace kavrel::calendar
