// The family portals: the family rules, the children and the active child, the parent's home
// and a child's detail on a scripted service.
#include "core/session/active_child.h"
#include "core/values/clock.h"
#include "features/common/common_fixture.h"
#include "features/common/family_bits.h"
#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "features/home/family_panels.h"
#include "features/portals/child_detail_screen.h"
#include "features/portals/child_scope.h"
#include "features/portals/home_rules.h"
#include "features/portals/parent_data.h"
#include "features/portals/parent_home_screen.h"
#include "support/clock_guard.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::portals {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

// Both attendance and homework rows carry their state in "status", so these one-field rows can
// stand in for either, and one list can serve both.
std::vector<Json> statuses(std::initializer_list<const char *> list) {
  std::vector<Json> out;
  for (const char *s : list) out.push_back(Json{{"status", s}});
  return out;
}

// A bare class number gains the word "Class" while a named class such as Nursery does not. A
// section without a name leaves no trailing dash, an unknown class id leaves just the section
// name, and a null section gives an empty string.
TEST(FamilyRules, ClassLabels) {
  const std::map<QString, QString> classes{{u"c5"_s, u"5"_s}, {u"c10"_s, u"10"_s}, {u"n"_s, u"Nursery"_s}, {u"c7"_s, u"7"_s}};
  const struct {
    Json section;
    const char *label;
  } cases[] = {
      {{{"class_id", "c5"}, {"name", "A"}}, "Class 5-A"},
      {{{"class_id", "c10"}, {"name", "B"}}, "Class 10-B"},
      {{{"class_id", "n"}, {"name", "B"}}, "Nursery-B"},
      {{{"class_id", "c7"}}, "Class 7"},
      {{{"class_id", "zz"}, {"name", "C"}}, "C"},
  };
  for (const auto &c : cases) EXPECT_EQ(childLabel(&c.section, classes), QString::fromUtf8(c.label)) << c.label;
  EXPECT_EQ(childLabel(nullptr, classes), QString());
}

// The top-level roll_no is null here, so the roll comes from the profile, where the number 7
// becomes the text "7". With the label cleared, the line drops the separator dot along with it.
TEST(FamilyRules, ChildLineTakesTheProfileRoll) {
  ChildInfo kid{StudentRecord::fromJson(Json{{"id", "s1"}, {"first_name", "Diya"}, {"last_name", "Kumar"}, {"roll_no", nullptr},
                                             {"profile", {{"roll_no", 7}}}}),
                u"Class 4-A"_s};
  EXPECT_EQ(kid.roll(), u"7"_s);
  EXPECT_EQ(kid.line(), u"Class 4-A \u00B7 Roll 7"_s);
  kid.label.clear();
  EXPECT_EQ(kid.line(), u"Roll 7"_s);
  EXPECT_EQ(kid.firstName(), u"Diya"_s);
}

TEST(FamilyRules, CountsOfAttendanceAndWork) {
  // No attendance rows means no percentage at all, which callers must keep apart from a real 0%.
  EXPECT_EQ(attendancePercent({}), std::nullopt);
  // Late counts as attended: two present and one late out of four rows make 75.
  EXPECT_EQ(attendancePercent(statuses({"present", "present", "late", "absent"})), 75);
  EXPECT_EQ(attendancePercent(statuses({"present", "late", "absent"})), 67);
  // One of eight is 12.5%, which pins rounding a half up to 13, where truncating would give 12.
  EXPECT_EQ(attendancePercent(statuses({"present", "absent", "absent", "absent", "absent", "absent", "absent", "absent"})), 13);
  // Statuses match by exact case. The capitalised row still counts in the total, so the result is
  // 0 and not empty.
  EXPECT_EQ(attendancePercent(statuses({"Present"})), 0);
  const auto work = statuses({"active", "active", "overdue", "submitted"});
  // Active and overdue rows are pending and the submitted one is not, so three of the four remain.
  EXPECT_EQ(pendingWork(work).size(), 3u);
  // The "to do" figure counts active rows alone. Overdue work is reported beside it and not inside
  // it, and a part whose count is zero is left out, as the next case shows.
  EXPECT_EQ(pendingWorkLine(work), u"2 to do \u00B7 1 overdue"_s);
  EXPECT_EQ(pendingWorkLine(statuses({"overdue"})), u"1 overdue"_s);
  EXPECT_EQ(pendingWorkLine(statuses({"submitted"})), u"All caught up"_s);
}

TEST(FamilyRules, SchoolWeekAndDates) {
  test::FrozenClock guard;
  const struct {
    QDate today, monday, saturday;
  } cases[] = {
      {{2026, 12, 23}, {2026, 12, 21}, {2026, 12, 26}},
      {{2026, 12, 27}, {2026, 12, 21}, {2026, 12, 26}},
      {{2026, 12, 28}, {2026, 12, 28}, {2027, 1, 2}},
  };
  // The three days are a Wednesday, a Sunday and a Monday. Sunday 27 December still belongs to the
  // week begun on the 21st, although that week's Saturday has passed; the new week starts on
  // Monday the 28th and its Saturday falls in the next year.
  for (const auto &c : cases) {
    Clock::setForTest(QDateTime(c.today, QTime(15, 30)));
    const auto [start, end] = schoolWeek();
    EXPECT_EQ(start.date(), c.monday);
    EXPECT_EQ(end.date(), c.saturday);
  }
  EXPECT_EQ(ymd(QDateTime(QDate(2026, 1, 5), QTime(9, 0))), u"2026-01-05"_s);
}

TEST(FamilyRules, TaskFilter) {
  const Json maths{{"title", "Maths worksheet"}, {"status", "active"}};
  // The search text is trimmed and compared without regard to case, and the two empty filters let
  // the row through.
  EXPECT_TRUE(childTaskMatches(maths, u"  MATH "_s, {}, {}));
  EXPECT_FALSE(childTaskMatches(maths, {}, u"overdue"_s, {}));
  // The last filter is not matched against the title: "Maths" rejects this row even though its
  // title starts with that word.
  EXPECT_FALSE(childTaskMatches(maths, {}, {}, u"Maths"_s));
}

TEST(FamilyRules, TodaysClassesAndFees) {
  const std::vector<Json> rows{{{"day_of_week", 0}, {"period_no", 3}, {"subject", "Hindi"}},
                               {{"day_of_week", 0}, {"period_no", 1}, {"subject", "English"}},
                               {{"day_of_week", 0}, {"period_no", 2}, {"is_break", true}},
                               {{"day_of_week", "x"}, {"period_no", 1}}};
  // Day 0 is Monday. The break is dropped, the row whose day is not a number is skipped without an
  // error, and the two lessons left come out in period order, so English (1) precedes Hindi (3)
  // despite the input order.
  const auto monday = classesOn(rows, 0);
  ASSERT_EQ(monday.size(), 2u);
  EXPECT_EQ(monday[0]["subject"], "English");
  EXPECT_TRUE(classesOn(rows, 6).empty());
  EXPECT_EQ(hhmm(u"08:30:00"_s), u"08:30"_s);
  // A time that already lacks seconds is left alone, with no leading zero added.
  EXPECT_EQ(hhmm(u"9:00"_s), u"9:00"_s);
  // Fee amounts may arrive as text with stray spaces; text that is not a number reads as 0 and
  // does not throw.
  EXPECT_EQ(feeNumber(Json{{"outstanding", " 1234.5 "}}, "outstanding"), 1234.5);
  EXPECT_EQ(feeNumber(Json{{"outstanding", "n/a"}}, "outstanding"), 0);
}

TEST(FamilyRules, ChildMarksAreAPlainMeanOfPublishedPapers) {
  const std::vector<Json> rows{
      {{"subject", "Maths"}, {"exam", "Unit Test 2 \u2014 Term 1"}, {"exam_date", "2026-07-01"}, {"marks_obtained", 40}, {"max_marks", 50}},
      {{"subject", "Maths"}, {"exam", "Half Yearly"}, {"exam_date", "2026-09-15"}, {"marks_obtained", 9}, {"max_marks", 10}},
      {{"subject", "Hindi"}, {"marks_obtained", 10}, {"max_marks", 10}, {"published", false}},
      {{"subject", "EVS"}, {"marks_obtained", 0}, {"max_marks", 10}, {"is_absent", true}},
      {{"subject", "Art"}, {"marks_obtained", 5}, {"max_marks", "ten"}},
  };
  // Just the two Maths papers count: 40/50 is 80% and 9/10 is 90%, whose mean is 85. The
  // unpublished, absent and non-numeric rows are left out of both the average and the subject
  // list; counting the absence as 0 would pull the mean down.
  const ChildMarks marks = childMarks(rows);
  EXPECT_EQ(marks.average, 85);
  ASSERT_EQ(marks.subjects.size(), 1u);
  // A subject appears once, represented by its later paper.
  EXPECT_EQ(marks.subjects[0]["exam"], "Half Yearly");
  // The home summary gives a different figure for the same two papers: pooled marks are 49 out of
  // 60, or 81.67%, shown as 82. The two calculations are not interchangeable.
  EXPECT_EQ(home::performance({rows[0], rows[1]}, true)->overallPct, 82);
  EXPECT_EQ(marksOver(Json{{"marks_obtained", 37.5}, {"max_marks", 40}}), u"37.5 / 40"_s);
  // A missing mark shows as a dash, so it can't be mistaken for a score of zero.
  EXPECT_EQ(marksOver(Json{{"max_marks", 50}}), u"\u2014 / 50"_s);
}

// ---- screens on a scripted service --------------------------------------------------------

const QString kidsPath = u"/api/erp/guardians/me/children"_s;

// The roll is given at the top level and the profile is empty, the opposite of the profile case
// above. The section id must be one the fixture scripts ("sa" or "sb") for a class label to
// resolve.
Json kid(const char *id, const char *first, const char *section) {
  return Json{{"id", id}, {"first_name", first}, {"last_name", "Kumar"}, {"roll_no", "3"}, {"section_id", section}, {"profile", Json::object()}};
}

// Scripts the replies shared by the screen tests for children "a" and "b". The children list
// itself is left out on purpose: a test that needs it must script it before the screen opens or
// the list is read.
struct PortalScreens : ::testing::Test {
  test::ScopedWindow sw;
  test::FrozenClock clock;
  void SetUp() override {
    // The weekday matters: the timetable rows below use day 0, so they count as today's classes
    // only on a Monday.
    Clock::setForTest(QDateTime(QDate(2026, 12, 28), QTime(9, 0))); // a Monday
    sw.signIn(1, "parent");
    // One class is named "Class 8" and the other plain "4", so the labels "Class 8-A" and "Class
    // 4-A" check that the prefix is neither doubled nor missed.
    sw.fake->reply("GET", u"/api/erp/sections?limit=100&offset=0"_s, 200,
                   Json{{"items", {{{"id", "sa"}, {"class_id", "c8"}, {"name", "A"}}, {{"id", "sb"}, {"class_id", "c4"}, {"name", "A"}}}}});
    sw.fake->reply("GET", u"/api/erp/classes?limit=100"_s, 200,
                   Json{{"items", {{{"id", "c8"}, {"name", "Class 8"}}, {{"id", "c4"}, {"name", "4"}}}}});
    sw.fake->reply("GET", u"/api/comm/announcements?limit=20"_s, 200, Json{{"items", Json::array()}});
    sw.fake->reply("GET", u"/api/comm/notifications/unread-count"_s, 200, Json{{"unread", 4}});
    // The children differ in attendance (75% for "a", 100% for "b"), in their one subject and in
    // the fees owed, so a screen showing the wrong child's data is caught. Homework and grades are
    // the same for both.
    for (const char *id : {"a", "b"}) {
      const QString base = kidsPath + u'/' + QLatin1String(id);
      const bool first = QByteArrayView(id) == "a";
      sw.fake->reply("GET", base + u"/attendance"_s, 200, Json{{"items", statuses({"present", "present", "late", first ? "absent" : "present"})}});
      sw.fake->reply("GET", base + u"/timetable"_s, 200,
                     Json{{"items", {{{"day_of_week", 0}, {"period_no", 1}, {"subject", first ? "Science" : "EVS"}, {"start_time", "08:30:00"}}}}});
      sw.fake->reply("GET", base + u"/homework"_s, 200, Json{{"items", statuses({"active", "overdue", "submitted"})}});
      sw.fake->reply("GET", base + u"/exams"_s, 200, Json{{"items", Json::array()}});
      sw.fake->reply("GET", base + u"/grades"_s, 200,
                     Json{{"items", {{{"subject", "Maths"}, {"exam", "Half Yearly"}, {"exam_date", "2026-10-01"}, {"marks_obtained", 45}, {"max_marks", 50}}}}});
      sw.fake->reply("GET", base + u"/fees"_s, 200,
                     Json{{"billed", "5000"}, {"paid", "5000"}, {"outstanding", first ? "1234.5" : "0"}, {"invoices", Json::array({1, 2})}});
    }
  }
  // Replies must be scripted before this call, because the screen loads while it settles. The
  // window is the screen's parent and so owns it; tests must not delete the returned pointer.
  ParentHomeScreen *open() {
    auto *screen = new ParentHomeScreen(&sw.window);
    screen->resize(sw.window.size());
    sw.window.show();
    screen->show();
    settle(60);
    return screen;
  }
  // The trailing slash keeps the children list request out of the count, leaving reads for a
  // particular child. The count runs over the whole test and is not reset between steps.
  int childReads() const {
    int n = 0;
    for (const HttpRequest &r : sw.fake->requests)
      if (test::FakeTransport::pathOf(r).startsWith(kidsPath + u'/')) ++n;
    return n;
  }
  // Explicitly hidden widgets are skipped, so a text left in a hidden block does not count as
  // shown. Labels come first, then buttons, then chips, which is not the order on screen; compare
  // by membership and not by position.
  static QStringList texts(QWidget *w) {
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>())
      if (l->isVisibleTo(w)) out << l->text();
    for (QPushButton *b : w->findChildren<QPushButton *>())
      if (b->isVisibleTo(w)) out << b->text();
    for (KvChip *c : w->findChildren<KvChip *>())
      if (c->isVisibleTo(w)) out << c->label();
    return out;
  }
};

TEST_F(PortalScreens, FailedChildrenShowRetryAndReadNoChild) {
  sw.fake->reply("GET", kidsPath, 500, Json{{"detail", "down"}});
  ParentHomeScreen *screen = open();
  // Loaded means the attempt has finished, not that it worked, so the error has to be checked as
  // well.
  EXPECT_TRUE(screen->children()->kidsLoaded());
  EXPECT_EQ(screen->children()->kidsError(), ChildScope::loadFailure);
  EXPECT_EQ(childReads(), 0); // never ".../children//homework"
  EXPECT_TRUE(texts(screen).contains(u"Could not load your children."_s));
  // the children block fails on its own: the rest of the home stays
  EXPECT_EQ(screen->childrenPanel()->state(), LoadingScreen::State::error);
  EXPECT_TRUE(texts(screen).contains(u"Announcements"_s));
  auto *retry = screen->childrenPanel()->findChild<QPushButton *>(u"retry"_s);
  ASSERT_TRUE(retry);
  EXPECT_EQ(retry->text(), u"Pull down to try again"_s);
  // The new reply has to be in place before the click, since the click starts the second read of
  // the list.
  sw.fake->reply("GET", kidsPath, 200, Json{{"items", {kid("a", "Aarav", "sa")}}});
  QTest::mouseClick(retry, Qt::LeftButton);
  settle(60);
  EXPECT_FALSE(screen->children()->kidsError());
  EXPECT_EQ(screen->children()->activeId(), u"a"_s);
  EXPECT_GT(childReads(), 0);
}

TEST_F(PortalScreens, HomeFillsForTheActiveChildAndFollowsTheSwitcher) {
  // Set before the screen opens, and to the second child, so that simply falling back to the first
  // in the list would fail.
  ActiveChild::set(u"b"_s);
  sw.fake->reply("GET", kidsPath, 200, Json{{"items", {kid("a", "Aarav", "sa"), kid("b", "Diya", "sb")}}});
  ParentHomeScreen *screen = open();
  ASSERT_EQ(screen->children()->kids().size(), 2u);
  EXPECT_EQ(screen->children()->kids()[0].line(), u"Class 8-A \u00B7 Roll 3"_s);
  EXPECT_EQ(screen->children()->kids()[1].label, u"Class 4-A"_s);
  EXPECT_EQ(screen->children()->activeId(), u"b"_s); // the remembered child
  EXPECT_FALSE(screen->busy());
  QStringList shown = texts(screen);
  // For Diya, 100% is four attended days of four, 90% is 45 out of 50, and the lone "4" is the
  // unread notification count.
  for (const QString &t : {u"Here's how Diya is doing"_s, u"100%"_s, u"1 to do \u00B7 1 overdue"_s, u"Nothing outstanding"_s, u"EVS"_s,
                           u"Diya's schedule today"_s, u"Fully paid"_s, u"Across 2 invoices"_s, u"4"_s, u"90%"_s})
    EXPECT_TRUE(shown.contains(t)) << t.toStdString();
  // Science is on Aarav's timetable alone, so its absence shows that the two children's data are
  // not mixed.
  EXPECT_FALSE(shown.contains(u"Science"_s));

  auto *switcher = screen->findChild<ChildSwitcher *>();
  ASSERT_TRUE(switcher);
  QPushButton *aarav = nullptr;
  for (QPushButton *chip : switcher->chips())
    if (chip->property("childId") == u"a"_s) aarav = chip;
  ASSERT_TRUE(aarav);
  QTest::mouseClick(aarav, Qt::LeftButton);
  settle(60);
  EXPECT_EQ(ActiveChild::id(), u"a"_s);
  EXPECT_EQ(screen->children()->activeId(), u"a"_s);
  shown = texts(screen);
  // The 1234.5 owed is rounded to whole rupees and grouped as 1,235.
  for (const QString &t : {u"Here's how Aarav is doing"_s, u"75%"_s, u"\u20B91,235"_s, u"Pay now"_s, u"Science"_s,
                           u"1 to do \u00B7 1 overdue"_s})
    EXPECT_TRUE(shown.contains(t)) << t.toStdString();
  EXPECT_FALSE(shown.contains(u"EVS"_s));
}

TEST_F(PortalScreens, NoChildrenLeaveOnlyTheSchoolParts) {
  sw.fake->reply("GET", kidsPath, 200, Json{{"items", Json::array()}});
  ParentHomeScreen *screen = open();
  // With no child to label, the section list is not fetched at all.
  EXPECT_EQ(sw.fake->count("GET", u"/api/erp/sections?limit=100&offset=0"_s), 0);
  EXPECT_FALSE(screen->busy());
  const QStringList shown = texts(screen);
  for (const QString &t : {u"School \u00B7 parent"_s, u"No children linked yet"_s, u"Marked to date"_s, u"Nothing outstanding"_s,
                           u"No announcements yet"_s})
    EXPECT_TRUE(shown.contains(t)) << t.toStdString();
  EXPECT_FALSE(shown.contains(u"Upcoming exams"_s));
  EXPECT_EQ(childReads(), 0);
}

// The child is handed straight to the screen, so neither the children list nor the active child is
// set up here.
TEST_F(PortalScreens, ChildDetailShowsItsOwnChild) {
  sw.fake->reply("GET", kidsPath + u"/c/grades"_s, 200,
                 Json{{"items", {{{"subject", "Maths"}, {"exam", "Unit Test 2 \u2014 Term 1 \u2014 Maths"}, {"exam_date", "2026-10-01"},
                                  {"marks_obtained", 40}, {"max_marks", 50}},
                                 {{"subject", "EVS"}, {"marks_obtained", 9}, {"max_marks", 10}}}}});
  // One mixed list serves both reads: as attendance, one present row in three gives 33%; as
  // homework, the active and overdue rows give 2 pending.
  for (const char *rest : {"/c/attendance", "/c/homework"})
    sw.fake->reply("GET", kidsPath + QLatin1String(rest), 200, Json{{"items", statuses({"present", "active", "overdue"})}});
  ChildInfo diya{StudentRecord::fromJson(kid("c", "Diya", "sb")), u"Class 4-A"_s};
  auto *screen = new ChildDetailScreen(diya, &sw.window);
  screen->resize(sw.window.size());
  sw.window.show();
  screen->show();
  settle(60);
  const QStringList shown = texts(screen);
  // The 85% is the mean of 80% and 90%, and the long exam title is cut to the part before its
  // first dash.
  for (const QString &t : {u"Class 4-A"_s, u"33%"_s, u"85%"_s, u"2"_s, u"Unit Test 2"_s, u"40 / 50"_s, u"9 / 10"_s})
    EXPECT_TRUE(shown.contains(t)) << t.toStdString();
  // One read each for grades, attendance and homework; a further request for this child would
  // break the count.
  EXPECT_EQ(childReads(), 3);
}

} // namespace
} // namespace kavrel::portals

namespace kavrel::portals {
namespace {

// Exercises the lookup without a screen. A failed list must throw with the message the home shows,
// so that a failure can't pass for a family with no children.
TEST_F(PortalScreens, FamilyListsPickTheActiveChildOrStop) {
  sw.fake->reply("GET", kidsPath, 500, Json{{"detail", "down"}});
  try {
    test::run(activeChildOf(sw.session.api));
    ADD_FAILURE() << "no error";
  } catch (const ApiError &e) {
    EXPECT_EQ(e.message, u"Could not load your children."_s);
  }
  sw.fake->reply("GET", kidsPath, 200, Json{{"items", {kid("a", "Aarav", "sa"), kid("b", "Diya", "sb")}}});
  ActiveChild::set(u"b"_s);
  const std::optional<ActiveChildPick> pick = test::run(activeChildOf(sw.session.api));
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->id, u"b"_s);
  EXPECT_EQ(pick->sectionId, u"sb"_s);
  // Picking the child needs the list alone, so neither call reads anything under a child's own
  // path.
  EXPECT_EQ(childReads(), 0);
}

} // namespace
} // namespace kavrel::portals
