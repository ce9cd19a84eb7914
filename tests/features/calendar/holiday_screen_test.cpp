// The holiday list and its sheet on a scripted service: a failed save keeps everything typed,
// an edit sends the same day as its end, and a delete goes out only when confirmed.
#include "features/calendar/holiday_add_screen.h"
#include "features/common/common_fixture.h"
#include "features/common/date_pick.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "support/json_literal.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::calendar {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Signs in against the fake service, then answers the holiday paths itself and records what the
// screen tries to write. Tests steer it through writeStatus and read the outcome from writes.
struct HolidayScreen : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  // Every GET returns this same list, whatever was written before, so a test has to look at writes
  // and not at the rows to see what a save did. The second entry has a null date and no end date
  // at all.
  Json list = J(R"({"items": [
      {"id": "h2", "name": "Republic Day", "date": "2025-01-26", "end_date": "2025-01-26", "type": "Public Holiday"},
      {"id": "h1", "name": "Undated", "date": null, "type": "Special", "description": "ask the office"}]})");
  // One entry per request that is not a GET: the method and path as one text, then the body. An
  // empty vector means that nothing was sent.
  std::vector<std::pair<QString, Json>> writes;
  // Read when a write arrives, so a test can change it halfway through. Any value but 200 answers
  // with the "already taken" sentence.
  int writeStatus = 200;

  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    // The old handler has to be saved before it is replaced. It still answers all other paths, and
    // taking the copy afterwards would make the new handler call itself without end.
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString p = test::FakeTransport::pathOf(r);
      if (!p.startsWith(u"/api/erp/holidays"_s)) return base(r);
      if (r.method == "GET") return {200, QByteArray::fromStdString(list.dump())};
      writes.push_back({QString::fromLatin1(r.method) + u' ' + p, test::FakeTransport::bodyOf(r)});
      const Json reply = writeStatus == 200 ? Json::object() : Json{{"detail", "That day is already taken."}};
      return {writeStatus, QByteArray::fromStdString(reply.dump())};
    };
  }
  // The hooks are shared by all tests, and the one set below refers to a local vector. Clearing
  // them keeps a later test from calling into a vector that no longer exists.
  void TearDown() override { datePickHooksForTest() = {}; }
  HolidayAddScreen *show() {
    auto *w = new HolidayAddScreen(&sw.window);
    w->resize(1280, 800);
    sw.window.show();
    w->show();
    // Gives the screen time to fetch and lay out its list, which the tests read straight away.
    settle(60);
    return w;
  }
  // Finds the visible top-level window of type D, or null if there is none. A closed dialog that
  // has not been deleted yet is skipped, and an empty name matches any window of that type.
  template <typename D> static D *open(const QString &name) {
    settle();
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<D *>(w); d && d->isVisible() && (name.isEmpty() || d->objectName() == name)) return d;
    return nullptr;
  }
};

TEST_F(HolidayScreen, ListsByDateWithTheirSpans) {
  HolidayAddScreen *w = show();
  ASSERT_EQ(w->holidays().size(), 2u);
  QStringList subtitles;
  for (PlatformRow *r : w->findChildren<PlatformRow *>(u"holidayRow"_s)) subtitles << r->subtitleLabel()->text();
  // A subtitle reads start, end, type, then the description if there is one. The undated holiday
  // comes first, with a dash for both of its days.
  EXPECT_EQ(subtitles, (QStringList{u"\u2014 \u2013 \u2014 \u00B7 Special \u00B7 ask the office"_s,
                                    u"26 Jan 2025 \u2013 26 Jan 2025 \u00B7 Public Holiday"_s}));
}

TEST_F(HolidayScreen, AFailedSaveKeepsTheSheetAndItsValues) {
  HolidayAddScreen *w = show();
  (void)w->openForm(std::nullopt);
  auto *sheet = open<HolidayForm>(u"holidayForm"_s);
  ASSERT_TRUE(sheet);
  sheet->findChild<QLineEdit *>(u"holidayName"_s)->setText(u"Diwali"_s);
  // The form checks itself first: with no start date the click must stop at the sheet and send no
  // request.
  sheet->submitButton()->click();
  EXPECT_EQ(sheet->problem(), u"A start date is required."_s);
  EXPECT_TRUE(writes.empty());
  std::vector<QDate> openedOn;
  // Stands in for the date dialog and notes the day each call would open on. The first call
  // answers 20 October and the second 19 October, which puts the end before the start.
  datePickHooksForTest().date = [&openedOn](const DatePickArgs &a) {
    openedOn.push_back(a.initial);
    return std::optional<QDate>(openedOn.size() == 1 ? QDate(2025, 10, 20) : QDate(2025, 10, 19));
  };
  test::run(sheet->pick(false));
  test::run(sheet->pick(true));
  EXPECT_EQ(sheet->end(), u"2025-10-19"_s);
  // the end picker opens on the start day while no end is set
  ASSERT_EQ(openedOn.size(), 2u);
  EXPECT_EQ(openedOn[1], QDate(2025, 10, 20));
  sheet->submitButton()->click();
  EXPECT_EQ(sheet->problem(), u"The end date cannot be before the start date."_s);
  // Without an end the range check passes, so the next click gets as far as the service and meets
  // the 409.
  sheet->clearEnd();
  writeStatus = 409;
  sheet->submitButton()->click();
  settle(30);
  ASSERT_EQ(writes.size(), 1u);
  // Shows the form's defaults: the end falls back to the start day, the type is "Public Holiday",
  // and an untouched description goes out as an empty text.
  EXPECT_EQ(writes[0].second, J(R"({"name": "Diwali", "date": "2025-10-20", "end_date": "2025-10-20",
                                   "type": "Public Holiday", "description": ""})"));
  ASSERT_TRUE(open<HolidayForm>(u"holidayForm"_s));
  EXPECT_EQ(sheet->problemLabel()->text(), u"That day is already taken."_s);
  EXPECT_EQ(sheet->findChild<QLineEdit *>(u"holidayName"_s)->text(), u"Diwali"_s);
  // The button has to be usable again after the refusal, or the user could not retry with the
  // values that were kept.
  EXPECT_TRUE(sheet->submitButton()->isEnabled());
  sheet->reject();
}

TEST_F(HolidayScreen, EditingAnUnknownTypeSendsAPublicHolidayOnItsOwnDay) {
  HolidayAddScreen *w = show();
  (void)w->openForm(J(R"({"id": "h9", "name": "Founders", "date": "2025-03-03", "end_date": "2025-03-03", "type": "Special"})"));
  auto *sheet = open<HolidayForm>(u"holidayForm"_s);
  ASSERT_TRUE(sheet);
  // An end equal to the start is shown as no end at all; on saving, the start day is filled in
  // again, as the body below shows.
  EXPECT_EQ(sheet->end(), QString());
  // The form falls back to "Public Holiday" for a stored type of "Special", so saving changes the
  // type even though the user touched nothing.
  EXPECT_EQ(sheet->type(), u"Public Holiday"_s);
  sheet->submitButton()->click();
  settle(40);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, u"PATCH /api/erp/holidays/h9"_s);
  EXPECT_EQ(writes[0].second["end_date"], "2025-03-03");
  EXPECT_EQ(writes[0].second["type"], "Public Holiday");
  EXPECT_EQ(lastSnack(), u"Holiday updated ✓"_s);
}

TEST_F(HolidayScreen, DeleteGoesOutOnlyWhenConfirmed) {
  HolidayAddScreen *w = show();
  // Undated holidays sort first, so the last entry is the dated "h2", whose id the DELETE path
  // must carry.
  const Json day = w->holidays().back();
  (void)w->remove(day);
  auto *ask = open<QDialog>(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  ask->findChild<QPushButton *>(u"confirmCancel"_s)->click();
  settle(20);
  EXPECT_TRUE(writes.empty());
  (void)w->remove(day);
  // Each call to remove() asks anew, so the dialog has to be looked up again; the cancelled one is
  // no longer visible.
  ask = open<QDialog>(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  settle(40);
  // Exactly one write in total, so the cancelled round sent nothing, not even late.
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, u"DELETE /api/erp/holidays/h2"_s);
  EXPECT_EQ(lastSnack(), u"Holiday deleted ✓"_s);
}

} // namespace
} // namespace kavrel::calendar
