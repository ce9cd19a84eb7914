// The day's register and the month reports on a scripted school.
#include "attendance_fixture.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/attendance/attendance_register_screen.h"
#include "features/attendance/class_monthly_screen.h"
#include "features/attendance/monthly_report_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::attendance {
namespace {

using kavrel::test::FakeTransport;
using test::SchoolWindow;

// Gives the report's loads time to finish; a check of what happens at once, before any reply, is
// made ahead of this call.
void settleLongReports() { kavrel::test::settle(200); }

// Signs in for each test. Rows, holidays and sections are scripted afterwards, before the screen
// that reads them is shown.
struct Reports : ::testing::Test {
  SchoolWindow sw;
  void SetUp() override {
    clearLastSnack();
    sw.signIn();
  }
};

TEST_F(Reports, TheRegisterOfADayCountsFiltersSearchesAndExportsWhatIsShown) {
  sw.latest = "2024-06-03";
  sw.roster[u"s5a"_s][0]["first_name"] = "Zo\"ya"; // a quote in a name
  // The third record names a person who is no longer in any section, the fourth has no person at
  // all. Both must still appear in the day's register.
  sw.dayRows = Json::array({{{"person_id", "a1"}, {"date", "2024-06-03"}, {"status", "late"}},
                            {{"person_id", "a2"}, {"date", "2024-06-03"}, {"status", "present"}},
                            {{"person_id", "gone"}, {"date", "2024-06-03"}, {"status", "absent"}},
                            {{"date", "2024-06-03"}, {"status", "holiday"}}});
  auto *screen = sw.show(new AttendanceRegisterScreen);
  settleLongReports();
  EXPECT_EQ(screen->date(), QDate(2024, 6, 3)); // opens on the last marked day
  const auto counts = screen->counts();
  EXPECT_EQ(counts.value(u"late"_s), 1);
  // This absence belongs to the person who left the roll, so the counts cover all records of the
  // day and not only current students.
  EXPECT_EQ(counts.value(u"absent"_s), 1);
  const auto all = screen->visible();
  ASSERT_EQ(all.size(), 4u);
  // plain code-unit order: upper case first
  EXPECT_EQ(all[0].name, u"Amit Rao"_s);
  EXPECT_EQ(all[1].name, u"Not on the current roll"_s);
  EXPECT_EQ(all[2].name, u"Unknown"_s);
  EXPECT_EQ(all[3].name, u"Zo\"ya Rao"_s);

  // The search text is trimmed and its case ignored, so this finds only Zo"ya.
  screen->setSearch(u"  ZO "_s);
  EXPECT_EQ(screen->visible().size(), 1u);
  screen->setSearch(u"GON"_s); // the id matches too
  EXPECT_EQ(screen->visible().size(), 1u);
  screen->setSearch({});
  screen->setFilter(u"late"_s);
  // The file holds only the filtered row. A field with a quote is wrapped in quotes and its own
  // quote doubled; the others stay bare.
  EXPECT_EQ(screen->exportText(), u"Name,Date,Status\n\"Zo\"\"ya Rao\",2024-06-03,late\n"_s);
  EXPECT_EQ(screen->exportName(), u"attendance-student-2024-06-03-to-2024-06-03.csv"_s);
  screen->setFilter(u"absent"_s);
  screen->setSearch(u"nobody"_s);
  EXPECT_EQ(screen->message()->title(), u"No records match."_s);
  // The button follows the day's records, not the filter, so it stays on while the table is empty.
  // A day without any record turns it off, as the next test shows.
  EXPECT_TRUE(screen->exportButton()->isEnabled()); // the day has records
}

TEST_F(Reports, ARegisterOfADayWithNothingMarked) {
  auto *screen = sw.show(new AttendanceRegisterScreen);
  settleLongReports();
  // No last marked day is scripted here, so the screen falls back to today.
  EXPECT_EQ(screen->date(), today());
  EXPECT_EQ(screen->message()->title(), u"Nothing marked for this day."_s);
  EXPECT_FALSE(screen->exportButton()->isEnabled());
}

TEST_F(Reports, TheClassReportTotalsEveryClass) {
  sw.rangeRows = Json::array({{{"person_id", "a1"}, {"section_id", "s5a"}, {"status", "present"}},
                              {{"person_id", "b1"}, {"section_id", "s5b"}, {"status", "absent"}},
                              {{"person_id", "zz"}, {"section_id", "nowhere"}, {"status", "absent"}}});
  auto *screen = sw.show(new ClassMonthlyAttendanceScreen);
  settleLongReports();
  // Class 5 adds up its two sections: one present in s5a, none late, one absent in s5b.
  EXPECT_EQ(screen->tallies().value(u"c5"_s), (Tally{1, 0, 1}));
  EXPECT_EQ(screen->schoolTally(), (Tally{1, 0, 1})); // the unknown record counts nowhere
  // No marks at all give a dash, since 0% would read as a class that never came.
  EXPECT_EQ(ClassMonthlyAttendanceScreen::pctText(Tally{}), u"—"_s);
  struct Case {
    Tally t;
    Argb colour;
  } cases[] = {{{3, 0, 1}, inkOf(Mark::present)}, {{74, 0, 26}, inkOf(Mark::late)}, {{1, 0, 1}, inkOf(Mark::late)},
               {{49, 0, 51}, inkOf(Mark::absent)}, {{}, Kv::muted}};
  // Both limits belong to the better colour: 3 of 4 is 75 and still reads as present, 74 as late,
  // 1 of 2 is 50 and still late, 49 absent. An empty tally is muted.
  for (const Case &c : cases) EXPECT_EQ(ClassMonthlyAttendanceScreen::pctColour(c.t), c.colour) << c.t.pct();
  screen->openClass(u"c5"_s);
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  // The cast is not checked at run time, so openClass must push exactly this type of screen. The
  // month goes along, so the report opens on the one being looked at.
  EXPECT_EQ(static_cast<AttendanceMonthlyReportScreen *>(sw.navigator.pushed[0])->month(), screen->month());
}

TEST_F(Reports, AFailedMonthOfTheClassReportKeepsTheMonthButton) {
  bool down = false;
  // Keeps a copy of the school's handler, which the new one calls for whatever it does not fail
  // itself. Holding a reference to handler instead would make the new one call itself without end.
  auto answer = sw.fake().handler;
  sw.fake().handler = [&down, answer](const HttpRequest &r) {
    if (down && FakeTransport::pathOf(r).startsWith(u"/api/erp/attendance/range"_s))
      return kavrel::test::Scripted{500, R"({"detail":"The attendance service is down"})"};
    return answer(r);
  };
  sw.rangeRows = Json::array({{{"person_id", "a1"}, {"section_id", "s5a"}, {"status", "present"}}});
  auto *screen = sw.show(new ClassMonthlyAttendanceScreen);
  settleLongReports();
  auto *month = screen->findChild<QPushButton *>(u"monthButton"_s);
  ASSERT_TRUE(month);
  // Switched on only after a first good load, so there are tallies on screen for the failure to
  // leave in place.
  down = true;
  screen->setMonth(u"2024-05"_s);
  settleLongReports();
  // The button moves to the chosen month even though its load failed, so the retry is for May and
  // not for the month before the change.
  EXPECT_EQ(month->text(), u"Month 2024-05"_s); // the month as the reports key it
  ASSERT_TRUE(screen->error());
  EXPECT_EQ(*screen->error(), u"The attendance service is down"_s);
  // the last tallies stay on screen under the message and its retry
  auto *note = screen->findChild<QLabel *>(u"loadErrorNote"_s);
  ASSERT_TRUE(note);
  EXPECT_TRUE(note->isVisibleTo(&sw.window));
  EXPECT_EQ(note->text(), u"The attendance service is down"_s);
  EXPECT_EQ(screen->schoolTally(), (Tally{1, 0, 0}));
  EXPECT_TRUE(screen->findChild<QWidget *>(u"schoolTiles"_s)->isVisibleTo(&sw.window));
  // The full failure page is not used here, since older tallies can still be shown; the note above
  // them does the work.
  EXPECT_FALSE(screen->findChild<QWidget *>(u"loadFailure"_s)->isVisibleTo(&sw.window));
  EXPECT_TRUE(month->isVisibleTo(&sw.window));
  EXPECT_TRUE(month->isEnabled());
  // Must come before the click, or the retry would meet the same 500.
  down = false;
  auto *retry = screen->findChild<QPushButton *>(u"noteRetry"_s);
  ASSERT_TRUE(retry && retry->isVisibleTo(&sw.window));
  retry->click();
  settleLongReports();
  EXPECT_FALSE(screen->error());
  EXPECT_FALSE(note->isVisibleTo(&sw.window));
  EXPECT_EQ(screen->month(), u"2024-05"_s);
  EXPECT_EQ(screen->schoolTally(), (Tally{1, 0, 0}));
}

TEST_F(Reports, TheMonthGridShowsLettersHolidaysAndExportsWhatIsShown) {
  sw.holidays = Json::array({{{"date", "2024-08-15"}, {"name", "Independence Day"}}});
  sw.rangeRows = Json::array({{{"person_id", "a1"}, {"date", "2024-08-15"}, {"status", "present"}},
                              {{"person_id", "a1"}, {"date", "2024-08-01"}, {"status", "late"}},
                              {{"person_id", "a2"}, {"date", "2024-08-01"}, {"status", "absent"}}});
  auto *screen = sw.show(new AttendanceMonthlyReportScreen(u"c5"_s, u"2024-08"_s));
  settleLongReports();
  ASSERT_TRUE(screen->findChild<QPushButton *>(u"monthButton"_s));
  EXPECT_EQ(screen->findChild<QPushButton *>(u"monthButton"_s)->text(), u"Month 2024-08"_s);
  MonthGridModel *grid = screen->grid();
  ASSERT_EQ(grid->rowCount(), 3);
  // One name column, the 31 days of August and four count columns. Day n is therefore column n.
  EXPECT_EQ(grid->columnCount(), 1 + 31 + 4);
  EXPECT_EQ(grid->index(0, 0).data().toString(), u"Amit Rao"_s);
  EXPECT_EQ(grid->index(0, 1).data().toString(), u"A"_s);
  EXPECT_EQ(grid->index(2, 15).data().toString(), u"P"_s); // the mark wins over the holiday
  // The same day for a student without a mark, where the holiday letter does show.
  EXPECT_EQ(grid->index(0, 15).data().toString(), u"H"_s);
  EXPECT_EQ(grid->headerData(15, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(0xFF0A55EB));
  // The last count column is the percentage, a dash for a student with no marks.
  EXPECT_EQ(grid->index(1, grid->firstCountColumn() + 3).data().toString(), u"—"_s);
  EXPECT_EQ(screen->exportName(), u"attendance-monthly-Class 5-2024-08.csv"_s);
  const auto rows = screen->exportRows();
  ASSERT_EQ(rows.size(), 3);
  // A file row has three leading cells, the 31 days and five totals, one more than the grid's
  // count columns.
  EXPECT_EQ(rows[1].size(), 3 + 31 + 5);
  // In the file the missing percentage is an empty cell, not the dash of the screen.
  EXPECT_EQ(rows[1].mid(3 + 31), (QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, QString()}));
  // One present, one late, none absent, two in all. Late counts as attended, hence 100%; the
  // present mark on the holiday counts like any other.
  EXPECT_EQ(rows[2].mid(3 + 31), (QStringList{u"1"_s, u"1"_s, u"0"_s, u"2"_s, u"100%"_s}));

  screen->chooseSection(u"s5a"_s);
  settleLongReports();
  EXPECT_EQ(screen->exportName(), u"attendance-monthly-Class 5-A-2024-08.csv"_s);
}

// A holiday's name in the heading's tooltip reads as the school typed it, markup and all.
TEST(MonthGrid, AHolidaysTooltipShowsItsNameAsTyped) {
  MonthGridModel grid;
  const QString name = u"<b>Founders</b> & Day"_s;
  grid.setGrid({u"2024-08-15"_s, u"2024-08-16"_s}, {}, Holidays{{u"2024-08-15"_s, name}});
  // Section 0 heads the name column, so the two days are sections 1 and 2. The plain second day
  // shows that nothing is added without a holiday.
  for (const auto &[section, expected] : {std::pair<int, QString>{1, u"2024-08-15 · "_s + name}, std::pair<int, QString>{2, u"2024-08-16"_s}}) {
    const QString tip = grid.headerData(section, Qt::Horizontal, Qt::ToolTipRole).toString();
    QString shown = tip;
    // Qt applies this same test to a tooltip and renders it as HTML when it says yes. Going the
    // same way compares what a user would read, whether or not the model escapes the name.
    if (Qt::mightBeRichText(tip)) {
      QTextDocument doc;
      doc.setHtml(tip);
      shown = doc.toPlainText();
    }
    EXPECT_EQ(shown, expected);
  }
}

// A slow load of an earlier choice never overwrites a newer one; a new choice empties the grid
// at once; the export is named after the grid on screen.
TEST_F(Reports, TheMonthGridFollowsTheNewestChoice) {
  auto *screen = sw.show(new AttendanceMonthlyReportScreen(u"c5"_s, u"2024-08"_s));
  settleLongReports();
  ASSERT_EQ(screen->grid()->rowCount(), 3);

  sw.net->hold = [](const HttpRequest &r) { return FakeTransport::pathOf(r).contains(u"section_id=s6a"_s); };
  screen->chooseClass(u"c6"_s);
  // Checked before any settling: the grid must be emptied by the choice itself, not by the reply,
  // which is still held.
  EXPECT_EQ(screen->grid()->rowCount(), 0); // the old class's grid is gone under the new filter
  EXPECT_FALSE(screen->exportButton()->isEnabled());
  EXPECT_TRUE(screen->exportName().isEmpty());
  settleLongReports();
  sw.net->hold = nullptr;
  screen->chooseClass(u"c5"_s);
  // Follows the class choice without a pause, so the load for the whole class is overtaken too and
  // only the section's single student may remain.
  screen->chooseSection(u"s5b"_s);
  settleLongReports();
  ASSERT_EQ(screen->grid()->rowCount(), 1);
  // The reply for class 6 arrives when its choice is two steps old and must change neither the
  // rows nor the export name.
  sw.net->release(0); // class 6 answers last
  settleLongReports();
  ASSERT_EQ(screen->grid()->rowCount(), 1);
  EXPECT_EQ(screen->grid()->rows()[0].student.id, u"b1"_s);
  EXPECT_EQ(screen->exportName(), u"attendance-monthly-Class 5-B-2024-08.csv"_s);
}

TEST_F(Reports, AClassWithoutSectionsHasNoStudents) {
  sw.sections = Json::array();
  auto *screen = sw.show(new AttendanceMonthlyReportScreen(u"c5"_s, u"2024-02"_s));
  settleLongReports();
  EXPECT_EQ(screen->message()->title(), u"No students in that class."_s);
  // The range runs to the real end of the month, the 29th in the leap year 2024, and is read once
  // even though the class has no sections.
  EXPECT_EQ(sw.fake().count("GET", u"/api/erp/attendance/range?start=2024-02-01&end=2024-02-29&person_type=student"_s), 1);
  // Opened without a class or month, it asks for a class and falls back to the current month.
  auto *fromRoute = sw.show(new AttendanceMonthlyReportScreen);
  settleLongReports();
  EXPECT_EQ(fromRoute->message()->title(), u"Pick a class to see its month."_s);
  EXPECT_EQ(fromRoute->month(), ymd(today()).left(7));
}

} // namespace
} // namespace kavrel::attendance
