// The office's holiday list and the families' calendar against the stand-in: a holiday added
// in the sheet shows in the list, and a parent's calendar shows the school's month.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/calendar/holiday_add_screen.h"
#include "features/calendar/school_calendar_screen.h"
#include "features/common/date_pick.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Checks holidays and calendars from two sides: the first three tests drive the screens in the
// signed-in window, while the last compares the holiday list with the academic calendar through
// service calls alone. In the add test the list screen opens a separate sheet, a hook answers its
// date picker, and a saved sheet leads to a new row in the list. That hook is shared state outside
// the fixture, so TearDown() empties it after each test. Screens load after open() returns, so
// their contents are awaited with waitUntil.
class CalendarE2e : public SignedInTest {
protected:
  // Takes a screen built without a parent and gives it to the window, which then owns it.
  // setParent() hides a widget, so show() must come after it. The concrete type is returned so
  // that tests can call the screen's own methods.
  template <typename S> S *open(S *screen) {
    screen->setParent(&window);
    screen->resize(window.size());
    screen->show();
    return screen;
  }
  void TearDown() override { datePickHooksForTest() = {}; }
};

// The sheet is a window of its own, so it is looked for among the top-level widgets. One that is
// closed but not yet deleted is passed over by the visibility check. Null means none is up yet,
// which lets the caller poll.
calendar::HolidayForm *openSheet() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *f = qobject_cast<calendar::HolidayForm *>(w); f && f->isVisible()) return f;
  return nullptr;
}

// isVisibleTo() leaves out rows hidden within the screen without depending on the window itself
// being visible. The titles keep the order findChildren() gives, which the date order check relies
// on.
QStringList rowTitles(QWidget *screen) {
  QStringList out;
  for (PlatformRow *r : screen->findChildren<PlatformRow *>(u"holidayRow"_s))
    if (r->isVisibleTo(screen)) out << r->titleLabel()->text();
  return out;
}

TEST_F(CalendarE2e, OfficeAddsAHolidayThatTheListThenShows) {
  signIn("principal");
  auto *screen = open(new calendar::HolidayAddScreen);
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
  // The rows must be there before they are counted, or the "one more" comparison after the save
  // would start from too small a number.
  ASSERT_TRUE(waitUntil([&] { return rowTitles(screen).contains(u"Republic Day"_s); }));
  const QStringList before = rowTitles(screen);
  EXPECT_FALSE(before.contains(u"Foundation Day"_s));

  screen->findChild<QPushButton *>(u"addHoliday"_s)->click();
  calendar::HolidayForm *sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = openSheet()) != nullptr; }));
  // nothing goes out while the name is missing
  sheet->submitButton()->click();
  EXPECT_EQ(sheet->problem(), u"Holiday name is required."_s);
  // The spaces around the name are deliberate: the row is later looked up as "Foundation Day", so
  // it is found only if they were trimmed.
  sheet->findChild<QLineEdit *>(u"holidayName"_s)->setText(u"  Foundation Day "_s);
  // Answers in place of the date picker, so pick() gets 19 February 2027 without a user.
  datePickHooksForTest().date = [](const DatePickArgs &) { return std::optional<QDate>(QDate(2027, 2, 19)); };
  test::run(sheet->pick(false));
  EXPECT_EQ(sheet->start(), u"2027-02-19"_s);
  sheet->chooseType(u"School Function"_s);
  sheet->submitButton()->click();

  ASSERT_TRUE(waitUntil([&] { return rowTitles(screen).contains(u"Foundation Day"_s); }));
  EXPECT_EQ(lastSnack(), u"Holiday added ✓"_s);
  // Exactly one more row: the first click, refused for the missing name, added nothing.
  EXPECT_EQ(rowTitles(screen).size(), before.size() + 1);
  bool found = false;
  for (PlatformRow *r : screen->findChildren<PlatformRow *>(u"holidayRow"_s))
    if (r->isVisibleTo(screen) && r->titleLabel()->text() == u"Foundation Day"_s) {
      found = true;
      // No end date was picked, so the holiday ends on the day it starts and the same date stands
      // on both sides of the dash.
      EXPECT_EQ(r->subtitleLabel()->text(), u"19 Feb 2027 \u2013 19 Feb 2027 \u00B7 School Function"_s);
    }
  EXPECT_TRUE(found);
  // the list stays in date order: the new day comes after Republic Day
  const QStringList after = rowTitles(screen);
  EXPECT_LT(after.indexOf(u"Republic Day"_s), after.indexOf(u"Foundation Day"_s));
}

TEST_F(CalendarE2e, ParentSeesTheSchoolMonthAndWhatIsComing) {
  signIn("parent");
  auto *screen = open(new calendar::SchoolCalendarScreen(true));
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->error(); }));
  EXPECT_TRUE(screen->withChild());
  QStringList shown;
  // Each poll refills the list of texts, so the checks below read the very snapshot in which
  // "Coming up" was found.
  ASSERT_TRUE(waitUntil([&] {
    shown = shownTexts(screen);
    return shown.contains(u"Coming up"_s);
  }));
  EXPECT_TRUE(shown.contains(u"All"_s));
  EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [](const QString &t) { return t.startsWith(u"Holidays "_s); }));
  EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [](const QString &t) { return t.startsWith(u"Exams "_s); }));
  // the upcoming list holds the school's next entries, whatever the month shown
  EXPECT_FALSE(screen->upcoming().empty());
  EXPECT_LE(screen->upcoming().size(), 8u);
}

TEST_F(CalendarE2e, StudentAcademicCalendarAsksForNoChildItems) {
  signIn("student");
  auto *screen = open(new calendar::SchoolCalendarScreen(false));
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->error(); }));
  EXPECT_FALSE(screen->withChild());
  EXPECT_TRUE(screen->childItems().empty());
  const QStringList shown = shownTexts(screen);
  EXPECT_FALSE(std::any_of(shown.cbegin(), shown.cend(), [](const QString &t) { return t.startsWith(u"Exams "_s); }));
  // Shows that the calendar did load, so the missing exams and child items are not just the result
  // of an empty page.
  EXPECT_FALSE(screen->items().empty());
}

// The office's holidays are the academic calendar's: the seeded list and every holiday added,
// changed or deleted there reads the same on the calendar, for the office, a teacher and a family.
TEST_F(CalendarE2e, TheAcademicCalendarShowsEveryHolidayTheOfficeKeeps) {
  // Keyed by id, so the comparison with the list ignores row order. The "source" member is removed
  // because whole rows are compared and the list's rows do not carry it. The client is read at
  // call time, so the rows are those of whichever role is signed in then.
  const auto calendarHolidays = [&] {
    QHash<QString, Json> out;
    for (const Json &row : ApiClient::items(test::run(client->fresh().get(u"/api/erp/academic-calendar"_s))))
      if (row["source"] == "holiday") {
        Json h = row;
        h.erase("source");
        out.insert(qs(h["id"]), h);
      }
    return out;
  };
  const auto listed = [&] {
    QHash<QString, Json> out;
    for (const Json &h : ApiClient::items(test::run(client->fresh().get(u"/api/erp/holidays?limit=100"_s)))) out.insert(qs(h["id"]), h);
    return out;
  };
  enterDemoSchool("principal");
  // Without this, two empty answers would count as equal in the next check.
  ASSERT_FALSE(listed().isEmpty());
  EXPECT_EQ(calendarHolidays(), listed()) << "the seeded holidays are the list's";

  const QString id = qs(test::run(client->post(u"/api/erp/holidays"_s, Json{{"name", "Foundation Day"}, {"date", "2027-02-19"},
                                                                                {"end_date", "2027-02-19"}, {"type", "School Function"},
                                                                                {"description", "Founders' assembly"}}))["id"]);
  const Json added{{"id", ss(id)}, {"name", "Foundation Day"}, {"date", "2027-02-19"}, {"end_date", "2027-02-19"},
                   {"type", "School Function"}, {"description", "Founders' assembly"}};
  // value() gives a null Json for an unknown id, so a holiday missing from the calendar fails as a
  // plain mismatch.
  EXPECT_EQ(calendarHolidays().value(id), added);
  for (const char *role : {"teacher", "parent"}) {
    enterDemoSchool(role);
    EXPECT_EQ(calendarHolidays().value(id), added) << role;
  }

  // The loop leaves the parent signed in; the office has to be back before it changes the holiday.
  enterDemoSchool("principal");
  test::run(client->patch(u"/api/erp/holidays/"_s + id, Json{{"name", "Founders' Week"}, {"date", "2027-02-22"},
                                                             {"end_date", "2027-02-26"}, {"type", "Vacation"}}));
  const Json changed = calendarHolidays().value(id);
  EXPECT_EQ(changed["name"], "Founders' Week");
  EXPECT_EQ(changed["date"], "2027-02-22");
  EXPECT_EQ(changed["end_date"], "2027-02-26");
  // Compares every member of every row, including the type and the description, which the checks
  // above leave out.
  EXPECT_EQ(calendarHolidays(), listed());

  test::run(client->del(u"/api/erp/holidays/"_s + id));
  EXPECT_FALSE(calendarHolidays().contains(id));
  EXPECT_EQ(calendarHolidays(), listed());
  // the school's events stay beside them
  const auto rows = ApiClient::items(test::run(client->fresh().get(u"/api/erp/academic-calendar"_s)));
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const Json &r) { return r["source"] == "event"; }));
}

} // namespace
