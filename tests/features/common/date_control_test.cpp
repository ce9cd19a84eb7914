#include "features/common/date_control.h"
#include "features/common/date_pick.h"
#include "support/clock_guard.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

// Answers the picker with `answer` and keeps what it was asked.
struct PickerStandIn {
  // Empty until the first opening and overwritten by each later one, so it always holds the latest
  // request.
  std::optional<DatePickArgs> asked;
  int opened = 0;
  explicit PickerStandIn(std::optional<QDate> answer) {
    datePickHooksForTest().date = [this, answer](const DatePickArgs &a) -> std::optional<QDate> {
      asked = a;
      ++opened;
      return answer;
    };
  }
  ~PickerStandIn() { datePickHooksForTest() = {}; }
};

} // namespace

TEST(DateControl, WritesTheDayAsTheScreenAsks) {
  struct Case {
    DateControlArgs args;
    // `text` is what the face shows, `heard` is its accessible name. They differ where the label
    // is not part of the shown text.
    QString text, heard;
  };
  // A one-digit day tells the writings apart: 5, 05 and 2024-04-05.
  const QDate day(2024, 4, 5);
  const Case cases[] = {
      {{.label = u"Day"_s, .value = day}, u"5 Apr 2024"_s, u"Day, 5 Apr 2024"_s},
      {{.label = u"Day"_s, .value = day, .writing = DayWriting::twoDigit}, u"05 Apr 2024"_s, u"Day, 05 Apr 2024"_s},
      {{.label = u"Day"_s, .value = day, .writing = DayWriting::iso, .look = DateLook::box}, u"2024-04-05"_s, u"Day, 2024-04-05"_s},
      {{.label = u"From"_s, .value = day, .caption = DateCaption::inText}, u"From 5 Apr 2024"_s, u"From 5 Apr 2024"_s},
      {{.value = day, .caption = DateCaption::inText}, u"5 Apr 2024"_s, u"Date, 5 Apr 2024"_s},
      {{.label = u"Due"_s, .emptyText = u"Pick a date"_s}, u"Pick a date"_s, u"Due, Pick a date"_s},
      // a value that was there but is no day says so, never passes for an empty one
      {{.label = u"Due"_s, .unread = u"—"_s}, u"—"_s, u"Due, —"_s},
  };
  for (const Case &c : cases) {
    DateControl control(c.args);
    EXPECT_EQ(control.text(), c.text);
    EXPECT_EQ(control.face()->accessibleName(), c.heard);
  }
}

TEST(DateControl, PicksWithinItsLimitsByClickOrKey) {
  // Today is past the last allowed day, so an empty control has to open on 31 March and not on 1
  // June.
  test::FrozenClock clock(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
  QWidget window;
  auto *control = new DateControl({.label = u"On"_s,
                                   .first = QDate(2026, 1, 1),
                                   .last = QDate(2026, 3, 31),
                                   .heading = u"Choose the day"_s},
                                  &window);
  window.show();
  QSignalSpy changed(control, &DateControl::changed);
  {
    PickerStandIn picker(QDate(2026, 2, 14));
    control->face()->setFocus();
    QTest::keyClick(control->face(), Qt::Key_Return);
    test::settle(5);
    // Stops here if nothing opened, as `asked` would be empty and is dereferenced next.
    ASSERT_EQ(picker.opened, 1);
    // while empty it opens on today, held inside the limits
    EXPECT_EQ(picker.asked->initial, QDate(2026, 3, 31));
    EXPECT_EQ(picker.asked->first, QDate(2026, 1, 1));
    EXPECT_EQ(picker.asked->last, QDate(2026, 3, 31));
    EXPECT_EQ(picker.asked->help, u"Choose the day"_s);
    QTest::keyClick(control->face(), Qt::Key_Space);
    test::settle(5);
    EXPECT_EQ(picker.opened, 2);
    // The day picked first is now held and lies inside the limits, so it is passed on unchanged.
    EXPECT_EQ(picker.asked->initial, QDate(2026, 2, 14));
  }
  EXPECT_EQ(control->value(), QDate(2026, 2, 14));
  EXPECT_EQ(control->isoValue(), u"2026-02-14"_s);
  // The second pick gave the day already held and was announced all the same.
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed.at(0).at(0).toDate(), QDate(2026, 2, 14));

  // a cancelled picker changes nothing and tells nobody
  PickerStandIn cancelled(std::nullopt);
  control->face()->click();
  test::settle(5);
  EXPECT_EQ(cancelled.opened, 1);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(control->value(), QDate(2026, 2, 14));
}

TEST(DateControl, AnOwnerThatShowsPicksItselfIsOnlyTold) {
  PickerStandIn picker(QDate(2025, 7, 9));
  QString told;
  // With `holdsPick` off, the callback and the signal carry 9 July while the control goes on
  // showing 1 July until its owner sets another value.
  DateControl control({.label = u"On"_s, .value = QDate(2025, 7, 1), .holdsPick = false, .onIsoChanged = [&](QString v) { told = v; }});
  QSignalSpy changed(&control, &DateControl::changed);
  test::run(control.pick());
  EXPECT_EQ(told, u"2025-07-09"_s);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toDate(), QDate(2025, 7, 9));
  EXPECT_EQ(control.value(), QDate(2025, 7, 1));
  EXPECT_EQ(control.face()->text(), u"1 Jul 2025"_s);
}

TEST(DateControl, ClearEmptiesAndIsOfferedOnlyWhileSet) {
  DateControl fixed({.label = u"On"_s, .value = QDate(2025, 7, 1)});
  EXPECT_EQ(fixed.clearButton(), nullptr);

  DateControl control({.label = u"Until"_s, .value = QDate(2025, 7, 1), .clearable = true});
  QSignalSpy changed(&control, &DateControl::changed);
  ASSERT_NE(control.clearButton(), nullptr);
  // The control is never shown, so isVisible() would be false in either state; isHidden() tells
  // only whether the button itself was hidden.
  EXPECT_FALSE(control.clearButton()->isHidden());
  EXPECT_EQ(control.clearButton()->accessibleName(), u"Clear Until"_s);
  control.clearButton()->click();
  ASSERT_EQ(changed.count(), 1);
  // Clearing is announced as an invalid date, which listeners have to expect.
  EXPECT_FALSE(changed.at(0).at(0).toDate().isValid());
  EXPECT_EQ(control.face()->text(), u"Not set"_s);
  EXPECT_EQ(control.isoValue(), QString());
  EXPECT_TRUE(control.clearButton()->isHidden());
}

TEST(DateControl, TheFirstDayCanFollowAnotherField) {
  QDate earliest(2025, 6, 10);
  PickerStandIn picker(QDate(2025, 6, 20));
  // The limit is read through a reference at each pick, so changing `earliest` needs no call on
  // the control.
  DateControl control({.label = u"Due"_s, .firstNow = [&] { return earliest; }});
  test::run(control.pick());
  EXPECT_EQ(picker.asked->first, QDate(2025, 6, 10));
  // The control holds 20 June from the first pick, which is now five days too early.
  earliest = QDate(2025, 6, 25);
  test::run(control.pick());
  EXPECT_EQ(picker.asked->first, QDate(2025, 6, 25));
  // the held day is moved up to the new first day
  EXPECT_EQ(picker.asked->initial, QDate(2025, 6, 25));
  // An invalid date from the owner sets no limit of its own, and the picker gets 1 January 2000.
  earliest = QDate();
  test::run(control.pick());
  EXPECT_EQ(picker.asked->first, QDate(2000, 1, 1));
}

TEST(DateControl, AMonthStepsAndStopsAtItsLimits) {
  test::FrozenClock clock(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
  DateControl month({.value = QDate(2025, 11, 20), .last = QDate(2025, 12, 31), .month = true});
  QSignalSpy changed(&month, &DateControl::changed);
  EXPECT_EQ(month.face()->text(), u"Nov 2025"_s);
  EXPECT_EQ(month.isoValue(), u"2025-11"_s);
  month.nextButton()->click();
  EXPECT_EQ(month.face()->text(), u"Dec 2025"_s);
  EXPECT_FALSE(month.nextButton()->isEnabled());
  // A direct call gets past the disabled button, so step() has to keep to the limit itself.
  month.step(1);
  EXPECT_EQ(month.isoValue(), u"2025-12"_s);
  month.previousButton()->click();
  EXPECT_EQ(month.isoValue(), u"2025-11"_s);
  // One for each click; the step refused at December sent nothing.
  EXPECT_EQ(changed.count(), 2);

  // a month that was no month reads as it came and steps from this month
  DateControl odd({.unread = u"2025-4"_s, .month = true});
  EXPECT_EQ(odd.face()->text(), u"2025-4"_s);
  // The unread text gives no month to count from, so the frozen June 2026 is used and one step
  // back is May.
  odd.step(-1);
  EXPECT_EQ(odd.isoValue(), u"2026-05"_s);
}

TEST(DateControl, ARangeTellsEachEnd) {
  PickerStandIn picker(QDate(2025, 4, 30));
  DateRangeControl range({.from = {.value = QDate(2025, 4, 1)}, .to = {.value = QDate(2025, 4, 15)}});
  QSignalSpy from(&range, &DateRangeControl::fromChanged);
  QSignalSpy to(&range, &DateRangeControl::toChanged);
  EXPECT_EQ(range.fromControl()->label(), u"From"_s);
  EXPECT_EQ(range.toControl()->label(), u"To"_s);
  // Only the end that was picked may report, so the other spy has to stay at zero.
  test::run(range.toControl()->pick());
  EXPECT_EQ(from.count(), 0);
  ASSERT_EQ(to.count(), 1);
  EXPECT_EQ(to.at(0).at(0).toDate(), QDate(2025, 4, 30));
  EXPECT_EQ(range.toControl()->face()->text(), u"30 Apr 2025"_s);
}
