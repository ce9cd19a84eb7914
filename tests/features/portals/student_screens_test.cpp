// The student's home and timetable, the children overview and the profile chip on a scripted
// service: figures, edge cases of the day and the week, and stale child replies dropped.
#include "core/session/active_child.h"
#include "core/values/clock.h"
#include "features/common/common_fixture.h"
#include "features/common/family_bits.h"
#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "features/portals/child_scope.h"
#include "features/portals/children_overview_screen.h"
#include "features/portals/home_rules.h"
#include "features/portals/student_home_screen.h"
#include "features/portals/student_profile_chip.h"
#include "features/portals/student_timetable_screen.h"
#include "support/clock_guard.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::portals {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

// Collects what a user could read under w, grouped by widget class and not by place on screen, so
// callers test for presence and not for order. isVisibleTo(w) asks whether a widget would show if
// w did, so a part hidden anywhere below w is left out. The list's contains() compares entire
// entries: a search for "3" is not met by "30 Dec".
QStringList textsStudent(QWidget *w) {
  QStringList out;
  for (QLabel *l : w->findChildren<QLabel *>())
    if (l->isVisibleTo(w)) out << l->text();
  for (QPushButton *b : w->findChildren<QPushButton *>())
    if (b->isVisibleTo(w)) out << b->text();
  for (KvChip *c : w->findChildren<KvChip *>())
    if (c->isVisibleTo(w)) out << c->label();
  for (PlatformSelect *s : w->findChildren<PlatformSelect *>())
    if (s->isVisibleTo(w)) out << s->shownText();
  return out;
}

TEST(StudentRules, TimesDaysAndNames) {
  // The hour is not padded: "8:30" stays as it is, while the seconds of "08:30:00" are cut. A null
  // value gives an empty text and no error.
  EXPECT_EQ(hhmm(Json("8:30")), u"8:30"_s);
  EXPECT_EQ(hhmm(Json("08:30:00")), u"08:30"_s);
  EXPECT_EQ(hhmm(Json()), QString());
  // The weekday counts both as the text "2" and as the number 2. The "x" row matches no day; if it
  // were let in, its 07:00 would put it first in the sorted result.
  const std::vector<Json> rows{{{"day_of_week", "2"}, {"start_time", "09:15"}, {"subject", "B"}},
                               {{"day_of_week", 2}, {"start_time", "08:30"}, {"subject", "A"}},
                               {{"day_of_week", 2}, {"subject", "untimed"}},
                               {{"day_of_week", 2}, {"is_break", true}, {"start_time", "10:00"}},
                               {{"day_of_week", 2}, {"is_break", "true"}, {"start_time", "10:30"}},
                               {{"day_of_week", "x"}, {"start_time", "07:00"}}};
  // The last argument says whether breaks stay. Of six rows, "x" falls out for its day and the row
  // with the boolean true for being a break, which leaves four; with true below, the break is back
  // and five remain.
  const auto classes = periodsOn(rows, 2, false);
  ASSERT_EQ(classes.size(), 4u); // the text "true" is no break
  // The result is ordered by start time and not by input: A at 08:30 comes before B at 09:15,
  // although B's row stands first.
  EXPECT_EQ(classes[0]["subject"], "A");
  EXPECT_EQ(classes[1]["subject"], "B");
  EXPECT_EQ(classes[3]["subject"], "untimed"); // a missing time reads "null", after any digit
  EXPECT_EQ(periodsOn(rows, 2, true).size(), 5u);
  // Two words at most give a letter, counted from the front: Aarav and Kumar make AK, and Singh
  // adds nothing. The double space must not count as an empty word.
  EXPECT_EQ(studentInitials(u"Aarav  Kumar Singh"_s), u"AK"_s);
  EXPECT_EQ(studentInitials(QString()), QString());
  // No profile at all and a profile without names differ: the first gets the fallback word, the
  // second stays empty.
  EXPECT_EQ(studentFullName(std::nullopt), u"Student"_s);
  EXPECT_EQ(studentFullName(Json::object()), QString());
  // The title keeps its first two parts between the em dashes; one with just two parts comes back
  // unchanged.
  EXPECT_EQ(shortExamTitle(u"Term 1 \u2014 Maths \u2014 Paper 2"_s), u"Term 1 \u2014 Maths"_s);
  EXPECT_EQ(shortExamTitle(u"Term 1 \u2014 Maths"_s), u"Term 1 \u2014 Maths"_s);
  // The month stands on both ends when the range crosses into another one, and once at the end
  // when it does not.
  EXPECT_EQ(weekRangeText(QDate(2025, 12, 29), QDate(2026, 1, 3)), u"29 Dec \u2013 3 Jan"_s);
  EXPECT_EQ(weekRangeText(QDate(2025, 12, 15), QDate(2025, 12, 20)), u"15\u201320 Dec"_s);
  ChildInfo kid{StudentRecord::fromJson(Json{{"id", "a"}, {"first_name", "Aarav"}, {"roll_no", "3"}}), u"Class 8-A"_s};
  EXPECT_EQ(childLine(kid, {}), u"Class 8-A \u00B7 Roll 3"_s);
  // The parts follow a fixed order, pending, exams, fees, whatever the caller sets. 999.5 is
  // rounded to whole rupees and grouped, giving 1,000.
  EXPECT_EQ(childLine(kid, {.due = 999.5, .exams = 1, .pending = 3}),
            u"Class 8-A \u00B7 Roll 3 \u00B7 3 pending \u00B7 1 exam ahead \u00B7 \u20B91,000 due"_s);
  // A due of 0 is an answer and reads "fees clear", whereas the due left unset above adds no fee
  // part. The pending count is unset here and is left out in the same way.
  EXPECT_EQ(childLine(kid, {.due = 0, .exams = 2}), u"Class 8-A \u00B7 Roll 3 \u00B7 2 exams ahead \u00B7 fees clear"_s);
}

// Shared base of the screen tests: a window on a scripted service and a clock that stands still. A
// test scripts its replies first and then calls open, because the screen loads while open waits.
// Derived fixtures run this SetUp before their own, so that their date replaces the Sunday set
// here.
struct StudentScreens : ::testing::Test {
  test::ScopedWindow sw;
  test::FrozenClock clock;
  void SetUp() override {
    // With Monday as day 0 a Sunday is day 6, which no scripted timetable row uses.
    Clock::setForTest(QDateTime(QDate(2026, 12, 27), QTime(9, 0))); // a Sunday
    sw.window.resize(1280, 800);
  }
  // Puts the screen into the window, which owns it from then on unless the test deletes it first.
  // setParent hides a widget, so the explicit show is needed. The wait lets the scripted replies
  // arrive; tests then assert that busy() has ended before they trust the texts.
  template <typename S> S *open(S *screen) {
    screen->setParent(&sw.window);
    screen->resize(sw.window.size());
    sw.window.show();
    screen->show();
    settle(60);
    return screen;
  }
  // One consistent set of answers for the home screen. A test that needs another figure scripts
  // the same address again afterwards, and the later reply counts.
  void studentReplies() {
    // One present out of two marked days gives the 50% the home test looks for.
    sw.fake->reply("GET", u"/api/erp/attendance/mine"_s, 200, Json{{"items", {{{"status", "present"}}, {{"status", "absent"}}}}});
    sw.fake->reply("GET", u"/api/erp/homework/mine"_s, 200,
                   Json{{"items", {{{"title", "Essay"}, {"subject", "English"}, {"due_date", "2026-12-30"}, {"status", "active"}},
                                   {{"title", "Map"}, {"status", "Submitted"}}}}});
    // The undated exam stands first on purpose of the check: the next exam has to be the dated
    // one, shown as "5 Jan".
    sw.fake->reply("GET", u"/api/erp/exams/mine"_s, 200,
                   Json{{"items", {{{"name", "Undated test"}}, {{"name", "Unit Test 3"}, {"start_date", "2027-01-05"}}}}});
    sw.fake->reply("GET", u"/api/lms/my-grades"_s, 200, Json{{"items", Json::array()}});
    // The balance takes in both invoices: 1000 + 100 billed less 1200 paid is -100, shown with its
    // minus sign. The cancelled one is part of the sum and of "Across 2 invoices", but its old due
    // date must not become the next one.
    sw.fake->reply("GET", u"/api/payments/invoices/me?limit=100"_s, 200,
                   Json{{"items", {{{"id", "i1"}, {"amount", "1000"}, {"amount_paid", "1200"}, {"status", "paid"}, {"due_date", "2026-04-15"}},
                                   {{"id", "i2"}, {"amount", "100"}, {"amount_paid", "0"}, {"status", "cancelled"}, {"due_date", "2026-01-01"}}}}});
    sw.fake->reply("GET", u"/api/comm/announcements?limit=20"_s, 200, Json{{"items", Json::array()}});
    // The section id "sa" is what the courses request below is built from, so the courses can be
    // asked for only after this reply is in.
    sw.fake->reply("GET", u"/api/erp/students/me/profile"_s, 200,
                   Json{{"student", {{"id", "s1"}, {"first_name", "Aarav"}, {"last_name", "Kumar"}, {"admission_no", "ADM1"}, {"section_id", "sa"}}}});
    sw.fake->reply("GET", u"/api/lms/courses?section_id=sa"_s, 200, Json{{"items", {{{"id", "c1"}}, {{"id", "c2"}}, {{"id", "c3"}}}}});
    Json week = Json::array();
    // Days 0 to 5 are Monday to Saturday. These rows are also the one place where the name "Class
    // 8-A" occurs; the profile carries just the section's id.
    for (int d = 0; d < 6; ++d)
      week.push_back(Json{{"section", "Class 8-A"}, {"day_of_week", d}, {"subject", "Maths"}, {"start_time", "08:30:00"}});
    sw.fake->reply("GET", u"/api/erp/timetable/mine"_s, 200, Json{{"items", week}});
  }
};

TEST_F(StudentScreens, StudentHomeFiguresOnASunday) {
  sw.signIn(1, "student");
  studentReplies();
  auto *home = open(new StudentHomeScreen);
  ASSERT_FALSE(home->busy());
  const QStringList shown = textsStudent(home);
  for (const QString &t :
       {u"School \u00B7 Class 8-A"_s, u"Aarav Kumar"_s, u"50%"_s, u"Due soon"_s, u"3"_s, u"5 Jan"_s, u"Unit Test 3"_s,
        u"-\u20B9100"_s, u"All paid"_s, u"No classes today"_s, u"Essay"_s, u"Due 30 Dec"_s, u"No results published yet."_s,
        u"Fully paid"_s, u"Across 2 invoices"_s, u"No announcements yet"_s})
    EXPECT_TRUE(shown.contains(t)) << t.toStdString();
  // With no grades the sentence "No results published yet." stands in place of this heading.
  EXPECT_FALSE(shown.contains(u"Latest results"_s));
  // the cancelled invoice never gives the next due date
  auto *next = home->findChild<QLabel *>(u"fee-Next due"_s);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->text(), u"\u2014"_s);
  auto *chip = home->findChild<StudentProfileChip *>(u"student-profile-chip"_s);
  ASSERT_TRUE(chip && chip->loaded());
  EXPECT_EQ(sw.fake->count("GET", u"/api/lms/courses?section_id=sa"_s), 1); // the courses of the profile's section
}

// Summed as doubles, 0.1 + 0.2 billed and 0.3 paid left 5.55e-17 due and "Partially paid".
TEST_F(StudentScreens, StudentHomeSumsFeesInPaise) {
  sw.signIn(1, "student");
  studentReplies();
  // Replaces the invoices of studentReplies. In paise the sum is 10 + 20 billed less 30 paid,
  // exactly 0, so both the status and the figure read as paid.
  sw.fake->reply("GET", u"/api/payments/invoices/me?limit=100"_s, 200,
                 Json{{"items", {{{"id", "i1"}, {"amount", "0.1"}, {"amount_paid", "0.3"}, {"status", "paid"}},
                                 {{"id", "i2"}, {"amount", "0.2"}, {"amount_paid", "0"}, {"status", "paid"}}}}});
  auto *home = open(new StudentHomeScreen);
  ASSERT_FALSE(home->busy());
  const QStringList shown = textsStudent(home);
  EXPECT_TRUE(shown.contains(u"Fully paid"_s));
  EXPECT_TRUE(shown.contains(u"All paid"_s));
  EXPECT_FALSE(shown.contains(u"Partially paid"_s));
}

TEST_F(StudentScreens, StudentHomeWithoutAnswersKeepsDashes) {
  sw.signIn(1, "student");
  auto *home = open(new StudentHomeScreen);
  // Nothing is scripted in this test, and loading still has to come to an end.
  ASSERT_FALSE(home->busy());
  const QStringList shown = textsStudent(home);
  // A lower bound, so that another figure without an answer may show a dash too.
  EXPECT_GE(shown.count(u"\u2014"_s), 5);
  EXPECT_TRUE(shown.contains(u"Welcome"_s));
  EXPECT_TRUE(shown.contains(u"Student"_s)); // the chip without a profile
  EXPECT_TRUE(shown.contains(u"No invoices yet."_s));
}

TEST_F(StudentScreens, OwnTimetableKeepsSaturdayOnASunday) {
  sw.signIn(1, "student");
  Json rows = Json::array();
  // Rows exist for Monday to Friday alone, so the Saturday that the screen opens on comes from the
  // screen and not from the data.
  for (int d = 0; d < 5; ++d) rows.push_back(Json{{"day_of_week", d}, {"subject", "Maths"}, {"start_time", "08:30:00"}});
  // Two breaks that differ in their label: Lunch has none and Snack has an empty one. The checks
  // below want the subject "Lunch" as well as the word "Break" on Monday.
  rows.push_back(Json{{"day_of_week", 0}, {"is_break", true}, {"subject", "Lunch"}, {"start_time", "10:00:00"}});
  rows.push_back(Json{{"day_of_week", 0}, {"is_break", true}, {"label", ""}, {"subject", "Snack"}, {"start_time", "11:00:00"}});
  sw.fake->reply("GET", u"/api/erp/timetable/mine"_s, 200, Json{{"items", rows}});
  auto *screen = open(new StudentTimetableScreen(false));
  // Sunday has no day of its own here, so the selection falls back to Saturday, day 5.
  EXPECT_EQ(screen->selectedDay(), 5);
  EXPECT_TRUE(textsStudent(screen).contains(u"No classes on Saturday"_s));
  screen->selectDay(0);
  settle(10);
  const QStringList monday = textsStudent(screen);
  for (const QString &t : {u"Maths"_s, u"Lunch"_s, u"Break"_s, u"08:30"_s, u"Monday"_s})
    EXPECT_TRUE(monday.contains(t)) << t.toStdString();
  // The student's own timetable has no buttons to move between weeks; the child's view below does
  // move by week.
  EXPECT_FALSE(screen->findChild<QPushButton *>(u"nextWeek"_s));
  // After a good load, a failed refresh must show the error sentence, so the reload has to reach
  // the service and not stop at the answer it already had.
  sw.fake->reply("GET", u"/api/erp/timetable/mine"_s, 500, Json{{"detail", "down"}});
  test::run(screen->refresh());
  settle(10);
  EXPECT_TRUE(textsStudent(screen).contains(u"Could not load your timetable."_s));
}

// A parent with two children whose lessons sit in the same slots and differ in the subject,
// Science for Aarav and EVS for Diya. One word on the screen therefore tells whose timetable is
// shown.
struct ChildTimetable : StudentScreens {
  void SetUp() override {
    StudentScreens::SetUp();
    // Has to follow the base SetUp, which would otherwise put the clock back to its Sunday. The
    // week of this date runs from 29 Dec to 2 Jan, across the new year.
    Clock::setForTest(QDateTime(QDate(2025, 12, 31), QTime(9, 0))); // a Wednesday
    sw.signIn(1, "parent");
    sw.fake->reply("GET", u"/api/erp/guardians/me/children"_s, 200,
                   Json{{"items", {{{"id", "a"}, {"first_name", "Aarav"}}, {{"id", "b"}, {"first_name", "Diya"}}}}});
    sw.fake->reply("GET", u"/api/erp/sections?limit=100&offset=0"_s, 200, Json{{"items", Json::array()}});
    sw.fake->reply("GET", u"/api/erp/classes?limit=100"_s, 200, Json{{"items", Json::array()}});
    for (const char *id : {"a", "b"}) {
      const QString base = u"/api/erp/guardians/me/children/"_s + QLatin1String(id);
      Json rows = Json::array();
      // No Saturday rows, which is why the child's week is expected to have five days.
      for (int d = 0; d < 5; ++d)
        rows.push_back(Json{{"day_of_week", d}, {"subject", id[0] == 'a' ? "Science" : "EVS"}, {"start_time", "08:30:00"}});
      sw.fake->reply("GET", base + u"/timetable?breaks=true"_s, 200, Json{{"items", rows}});
      // The paper's date is the Friday of the opening week, day 4, and not the Wednesday that is
      // selected first.
      sw.fake->reply("GET", base + u"/exams"_s, 200,
                     Json{{"items", {{{"name", "Unit Test"}, {"papers", {{{"paper_date", "2026-01-02"}, {"subject", "Maths"}}}}}}}});
    }
  }
};

TEST_F(ChildTimetable, WeekAcrossTheYearAndStaleChildDropped) {
  // Set before the screen opens, so that its first load is already for Aarav.
  ActiveChild::set(u"a"_s);
  auto *screen = open(new StudentTimetableScreen(true));
  ASSERT_FALSE(screen->busy());
  // Without Saturday lessons the child's week ends on Friday, unlike the student's own timetable,
  // which keeps Saturday. Day 2 is Wednesday, counted from Monday as 0.
  EXPECT_EQ(screen->dayCount(), 5);
  EXPECT_EQ(screen->selectedDay(), 2);
  QStringList shown = textsStudent(screen);
  EXPECT_TRUE(shown.contains(u"29 Dec \u2013 2 Jan 2026"_s));
  EXPECT_TRUE(shown.contains(u"Wednesday 31 Dec \u00B7 today"_s));
  EXPECT_TRUE(shown.contains(u"Science"_s));
  // The way back to the current week is offered only after moving away from it, as the check after
  // moveWeek(1) shows.
  EXPECT_FALSE(screen->findChild<QPushButton *>(u"thisWeek"_s));
  screen->moveWeek(1);
  settle(10);
  // This heading repeats the month at both ends even within January and adds the year;
  // weekRangeText would shorten such a range.
  EXPECT_TRUE(textsStudent(screen).contains(u"5 Jan \u2013 9 Jan 2026"_s));
  EXPECT_TRUE(screen->findChild<QPushButton *>(u"thisWeek"_s));
  screen->thisWeek();
  settle(10);

  // a switch to Diya while Aarav's slow reply is still out: Aarav's figures never show under Diya
  sw.fake->reply("GET", u"/api/erp/guardians/me/children/a/timetable?breaks=true"_s, 200,
                 Json{{"items", {{{"day_of_week", 2}, {"subject", "Late Aarav"}}}}});
  auto *switcher = screen->findChild<ChildSwitcher *>();
  ASSERT_TRUE(switcher);
  (void)screen->refresh(); // Aarav's reply is still out when the switch comes
  // The click takes the path a user takes, through the chip that carries the child's id as a
  // property.
  for (QPushButton *chip : switcher->chips())
    if (chip->property("childId") == u"b"_s) QTest::mouseClick(chip, Qt::LeftButton);
  // Aarav's late reply and Diya's own load both have to come in during this wait, or the checks
  // below would say nothing about a late answer.
  settle(60);
  shown = textsStudent(screen);
  EXPECT_EQ(screen->children()->activeId(), u"b"_s);
  // EVS proves that Diya's rows arrived. The two checks after it are separate cases: the late
  // reply was dropped, and the rows loaded before the switch are gone.
  EXPECT_TRUE(shown.contains(u"EVS"_s));
  EXPECT_FALSE(shown.contains(u"Late Aarav"_s));
  EXPECT_FALSE(shown.contains(u"Science"_s));
}

// A signed-in parent on a Wednesday, with no sections or classes. The list of children is left to
// each test, which has to script it before opening the screen.
struct ChildrenOverview : StudentScreens {
  void SetUp() override {
    StudentScreens::SetUp();
    Clock::setForTest(QDateTime(QDate(2026, 12, 30), QTime(9, 0))); // Wednesday; the week runs 28 Dec – 2 Jan
    sw.signIn(1, "parent");
    sw.fake->reply("GET", u"/api/erp/sections?limit=100&offset=0"_s, 200, Json{{"items", Json::array()}});
    sw.fake->reply("GET", u"/api/erp/classes?limit=100"_s, 200, Json{{"items", Json::array()}});
  }
};

TEST_F(ChildrenOverview, NoChildrenOnlyTheSentence) {
  sw.fake->reply("GET", u"/api/erp/guardians/me/children"_s, 200, Json{{"items", Json::array()}});
  auto *screen = open(new ParentChildrenScreen);
  const QStringList shown = textsStudent(screen);
  EXPECT_TRUE(shown.contains(u"No children linked yet"_s));
  EXPECT_FALSE(shown.contains(u"This week"_s));
  // Without children the tiles are not built at all, rather than shown with zeros.
  EXPECT_FALSE(screen->findChild<CountTiles *>());
  // A failed request must not read like an empty list: it has a sentence of its own.
  sw.fake->reply("GET", u"/api/erp/guardians/me/children"_s, 500, Json{{"detail", "down"}});
  test::run(screen->refresh());
  settle(10);
  EXPECT_TRUE(textsStudent(screen).contains(u"Could not load your children."_s));
}

TEST_F(ChildrenOverview, WeekAndTotals) {
  sw.fake->reply("GET", u"/api/erp/guardians/me/children"_s, 200,
                 Json{{"items", {{{"id", "a"}, {"first_name", "Aarav"}}, {{"id", "b"}, {"first_name", "Diya"}}}}});
  for (const char *id : {"a", "b"}) {
    const QString base = u"/api/erp/guardians/me/children/"_s + QLatin1String(id);
    // Aarav gets real figures, Diya the empty or unusable ones, so each section is tested with
    // both.
    const bool first = id[0] == 'a';
    // 21 Dec lies in the week before and must not count. That leaves one present out of two days
    // and one absence, not two out of three.
    sw.fake->reply("GET", base + u"/attendance"_s, 200,
                   first ? Json{{"items", {{{"date", "2026-12-28"}, {"status", "present"}}, {{"date", "2026-12-29"}, {"status", "absent"}},
                                           {{"date", "2026-12-21"}, {"status", "absent"}}}}}
                         : Json{{"items", Json::array()}});
    sw.fake->reply("GET", base + u"/homework"_s, 200, Json{{"items", {{{"status", first ? "active" : "submitted"}}}}});
    // Undated exams count as ahead: each child has one dated and one undated, which makes 2 per
    // child and 4 in the tile.
    sw.fake->reply("GET", base + u"/exams"_s, 200,
                   Json{{"items", {{{"name", first ? "Term 1 \u2014 Maths \u2014 Paper 2" : "Later"}, {"start_date", first ? "2027-01-04" : "2027-02-01"}},
                                   {{"name", "Undated"}}}}});
    // The text "999.5" is read as a number. "n/a" gives no figure, so Diya's line ends after her
    // exams, without "fees clear", and the total is Aarav's amount alone, rounded to 1,000.
    sw.fake->reply("GET", base + u"/fees"_s, 200, Json{{"outstanding", first ? "999.5" : "n/a"}});
  }
  auto *screen = open(new ParentChildrenScreen);
  ASSERT_FALSE(screen->busy());
  const QStringList shown = textsStudent(screen);
  // A text may also just end with the expected one, since a line can begin with other details of
  // the child. For Diya this also shows that nothing about fees follows her exams.
  for (const QString &t : {u"Aarav \u00B7 1 of 2 days"_s, u"1 absent"_s, u"Diya \u00B7 not marked yet"_s, u"None yet"_s,
                           u"Aarav \u00B7 1 pending"_s, u"1 due"_s, u"Done"_s, u"Term 1 \u2014 Maths"_s, u"Aarav \u00B7 from 4 Jan"_s,
                           u"Upcoming"_s, u"28 Dec \u2013 2 Jan"_s, u"1 pending \u00B7 2 exams ahead \u00B7 \u20B91,000 due"_s, u"0 pending \u00B7 2 exams ahead"_s})
    EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [&](const QString &s) { return s == t || s.endsWith(t); }))
        << t.toStdString() << " in " << shown.join(u" | "_s).toStdString();
  // The tiles are compared as a list, so their order matters along with the label and value in
  // each accessible name.
  QStringList tiles;
  for (QWidget *tile : screen->findChild<CountTiles *>()->tileWidgets()) tiles << tile->accessibleName();
  EXPECT_EQ(tiles, (QStringList{u"Children: 2"_s, u"Pending work: 1"_s, u"Upcoming exams: 4"_s, u"Outstanding fees: \u20B91,000"_s}));
}

} // namespace
} // namespace kavrel::portals

namespace kavrel::portals {
namespace {

// The fixture is in reach here because an unnamed namespace reopened in the same source file is
// the same namespace.
TEST_F(ChildrenOverview, SigningOutLeavesNoChildForTheNextParent) {
  sw.fake->reply("GET", u"/api/erp/guardians/me/children"_s, 200, Json{{"items", {{{"id", "a"}, {"first_name", "Aarav"}}}}});
  ActiveChild::set(u"a"_s);
  auto *first = open(new ParentChildrenScreen);
  EXPECT_TRUE(textsStudent(first).contains(u"Aarav"_s));
  // Deleting the screen also takes it out of the window, so the second parent's screen is opened
  // without the first beside it.
  delete first;
  test::run(sw.session.logout());
  // The choice lives in two places, in memory and in storage, and signing out has to clear both.
  EXPECT_TRUE(ActiveChild::id().isEmpty());
  EXPECT_FALSE(test::run(sw.storage.read(ActiveChild::storageKey)).has_value());
  // another parent of the same run: their own first child, nothing of the first family
  sw.signIn(1, "parent");
  // The address is the one the first parent used, so an answer kept past the sign-out would bring
  // Aarav back.
  sw.fake->reply("GET", u"/api/erp/guardians/me/children"_s, 200,
                 Json{{"items", {{{"id", "c"}, {"first_name", "Kabir"}}, {{"id", "d"}, {"first_name", "Meera"}}}}});
  auto *screen = open(new ParentChildrenScreen);
  const QStringList shown = textsStudent(screen);
  EXPECT_TRUE(shown.contains(u"Kabir"_s)) << shown.join(u" | "_s).toStdString();
  EXPECT_FALSE(shown.contains(u"Aarav"_s));
  // With no remembered child among the ids, the choice falls on the first of them.
  EXPECT_EQ(test::run(ActiveChild::choose({u"c"_s, u"d"_s})), u"c"_s);
}

} // namespace
} // namespace kavrel::portals
