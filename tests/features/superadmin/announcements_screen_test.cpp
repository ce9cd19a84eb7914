// A school's announcements on a scripted service: a failed read said as a failure, the phases
// and search over what was read, the compose sheet's checks and bodies, pinning and deletion.
#include "e2e/screen_waits.h"
#include "features/superadmin/console_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/date_pick.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/superadmin/announcements_screen.h"
#include "support/clock_guard.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::superadmin {
namespace {

using test::FakeTransport;
using test::run;
using test::settle;

const QString kList = u"/api/comm/announcements?limit=100"_s;

// Measured against the clock frozen on 1 June 2026: a1 starts that day and a2 has no days, so both
// are current; a3 ended on 31 May; a4 starts on 5 June and is still to come. The bodies of a1 and
// a3 both contain "house", which lets the search test show that the phase applies too. A changed
// day can move an item to another phase and break the expected lists.
const Json kItems = Json::array(
    {{{"id", "a1"}, {"title", "Sports Day"}, {"body_text", "Bring your house colours"}, {"is_pinned", true},
      {"created_at", "2026-05-20T09:00:00Z"}, {"starts_on", "2026-06-01"}},
     {{"id", "a2"}, {"title", "Fee reminder"}, {"body", "Pay by Friday"}, {"audience_type", "role"},
      {"audience_value", "parent"}, {"created_at", "2026-05-25T09:00:00Z"}},
     {{"id", "a3"}, {"title", "Trip"}, {"body_text", "House trip"}, {"created_at", "2026-05-01T09:00:00Z"},
      {"starts_on", "2026-05-02"}, {"ends_on", "2026-05-31"}, {"audience_type", "role"}, {"audience_value", "student"}},
     {{"id", "a4"}, {"title", "Results"}, {"body_text", "Term results"}, {"created_at", "2026-05-30T09:00:00Z"},
      {"starts_on", "2026-06-05"}}});

struct Announcements : ::testing::Test {
  test::ScopedWindow sw;
  // Phases, the suggested day and the last day that can be picked follow from this date, so the
  // expectations hold whenever the suite runs.
  test::FrozenClock clock{QDateTime(QDate(2026, 6, 1), QTime(10, 0))};
  void SetUp() override {
    // The last snack is kept outside the fixture, so it is cleared to keep one test from passing
    // on another's message.
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  void TearDown() override {
    test_support::closeDialogs();
    // The hook is shared state and would go on answering date picks in later tests.
    datePickHooksForTest() = {};
    settle();
  }
  // The reply is scripted before the screen is built because the screen starts its first read
  // itself. The window given as parent owns the screen, so tests don't delete it.
  AnnouncementsScreen *open(int status = 200, const Json &reply = Json{{"items", kItems}}) {
    sw.fake->reply("GET", kList, status, reply);
    auto *s = new AnnouncementsScreen(u"Communication"_s, &sw.window);
    s->resize(900, 700);
    s->show();
    // Capped at 40 turns, so a read that hangs ends in a failed expectation rather than a stuck
    // test.
    for (int i = 0; i < 40 && s->busy(); ++i) settle(1);
    settle(2);
    return s;
  }
  // Settles first so that a tap or a search made just before has reached the rows, then skips rows
  // hidden within the screen. Tests compare the order as well.
  static QStringList titles(AnnouncementsScreen *s) {
    settle(2);
    QStringList out;
    for (PlatformRow *r : s->findChildren<PlatformRow *>(u"announcementRow"_s))
      if (r->isVisibleTo(s)) out << r->titleLabel()->text();
    return out;
  }
  static QStringList subtitles(AnnouncementsScreen *s) {
    settle(2);
    QStringList out;
    for (PlatformRow *r : s->findChildren<PlatformRow *>(u"announcementRow"_s))
      if (r->isVisibleTo(s) && r->subtitleLabel()) out << r->subtitleLabel()->text();
    return out;
  }
  // Collects the text of the strip's labels without telling them apart, so callers check with
  // contains rather than by position. The strip has to exist even when the read failed.
  static QStringList figures(AnnouncementsScreen *s) {
    QStringList out;
    for (QLabel *l : s->findChild<PlatformStatStrip *>(u"announcementFigures"_s)->findChildren<QLabel *>()) out << l->text();
    return out;
  }
  static QDialog *waitFor(const QString &name) { return test_support::shownDialog(name); }
  QList<HttpRequest> sent(const QByteArray &method, const QString &path) const {
    return test_support::sentTo(*sw.fake, method, path);
  }
};

TEST_F(Announcements, AFailedReadIsSaidAsAFailureNotAnEmptyList) {
  auto *screen = open(503, Json{{"detail", "Messaging is down"}});
  EXPECT_EQ(screen->panel()->state(), LoadingScreen::State::error);
  const QStringList texts = e2e::shownTexts(screen);
  EXPECT_TRUE(texts.contains(u"Couldn't load the announcements.\n\nMessaging is down"_s));
  EXPECT_FALSE(texts.contains(u"Nothing has been announced yet."_s));
  EXPECT_FALSE(figures(screen).contains(u"0"_s)); // a failed read shows no figures
  sw.fake->reply("GET", kList, 200, Json{{"items", kItems}});
  run(screen->load(true));
  EXPECT_EQ(screen->panel()->state(), LoadingScreen::State::filled);
}

TEST_F(Announcements, PhasesAndSearchFilterWhatWasReadWhileFiguresCountAll) {
  auto *screen = open();
  EXPECT_EQ(titles(screen), (QStringList{u"Sports Day"_s, u"Fee reminder"_s}));
  const QStringList f = figures(screen);
  for (const QString v : {u"4"_s, u"3"_s, u"1"_s}) EXPECT_TRUE(f.contains(v)) << v.toStdString(); // 4 read, 3 audiences, 1 pinned
  // An item with a start day shows that day, one without shows the day it was created: a2 has no
  // start, so 25 May comes from created_at. A missing audience reads as Everyone.
  EXPECT_EQ(subtitles(screen), (QStringList{u"Everyone · 1 Jun"_s, u"Parents · 25 May"_s}));
  screen->phases()->tap(2);
  EXPECT_EQ(titles(screen), QStringList{u"Trip"_s});
  EXPECT_EQ(subtitles(screen), QStringList{u"Students · ended 31 May"_s});
  screen->phases()->tap(1);
  EXPECT_EQ(titles(screen), QStringList{u"Results"_s});

  // a word of the body in capitals, but only the chosen phase is listed
  screen->phases()->tap(0);
  screen->search()->setText(u"HOUSE"_s);
  EXPECT_EQ(titles(screen), QStringList{u"Sports Day"_s});
  EXPECT_TRUE(figures(screen).contains(u"4"_s));
  screen->search()->setText(u"nothing like it"_s);
  settle(2);
  EXPECT_EQ(screen->panel()->state(), LoadingScreen::State::empty);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Nothing matches that search."_s));
  screen->search()->clear();
  sw.fake->reply("GET", kList, 200, Json{{"items", Json::array()}});
  run(screen->load(true));
  settle(2);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Nothing has been announced yet."_s));
  // With no items read, the sentence depends on the chosen phase: the first speaks of the list
  // itself, this one of scheduled items.
  screen->phases()->tap(1);
  settle(2);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Nothing is scheduled to go out."_s));
}

TEST_F(Announcements, ANewAnnouncementNeedsATitleAndABodyAndIsSentWithItsDays) {
  auto *screen = open();
  // Takes the place of the date dialog and checks the range it is asked for: from 1 June 2026 the
  // suggestion is 2 June and the last day 1 June 2027. It answers 3 June, not the suggestion, so
  // the body sent later shows that the pick was used.
  datePickHooksForTest().date = [](const DatePickArgs &a) -> std::optional<QDate> {
    EXPECT_EQ(a.initial, QDate(2026, 6, 2)); // tomorrow
    EXPECT_EQ(a.last, QDate(2026, 6, 1).addDays(365));
    return QDate(2026, 6, 3);
  };
  // The task stays unfinished while the sheet is open, so it is kept and run to its end after the
  // sheet has been submitted.
  auto composing = screen->compose(std::nullopt);
  auto *sheet = static_cast<ComposeSheet *>(waitFor(u"composeSheet"_s));
  ASSERT_TRUE(sheet);
  sheet->titleField()->setText(u"Sports Day"_s);
  sheet->submitButton()->click();
  settle(2);
  EXPECT_EQ(sheet->problemLabel()->text(), u"An announcement needs a title and a body."_s);
  EXPECT_TRUE(sent("POST", u"/api/comm/announcements"_s).isEmpty());

  sheet->bodyField()->setPlainText(u"  At the main ground  "_s);
  sheet->setAudience(u"Students"_s);
  sheet->pinSwitch()->setChecked(true);
  run(sheet->pickStart());
  EXPECT_TRUE(e2e::shownTexts(sheet).contains(u"Send on 3 Jun"_s));
  sw.fake->reply("POST", u"/api/comm/announcements"_s, 201, Json{{"id", "a9"}});
  sheet->submitButton()->click();
  run(std::move(composing));
  ASSERT_EQ(sent("POST", u"/api/comm/announcements"_s).size(), 1);
  const Json body = FakeTransport::bodyOf(sent("POST", u"/api/comm/announcements"_s)[0]);
  // The body is trimmed, Students becomes role and student, and an end day that was not picked is
  // left out rather than sent as null.
  EXPECT_EQ(body, (Json{{"title", "Sports Day"}, {"body", "At the main ground"}, {"audience_type", "role"},
                        {"audience_value", "student"}, {"is_pinned", true}, {"starts_on", "2026-06-03"}}));
  EXPECT_GE(sw.fake->count("GET", kList), 2); // read again after the save
}

TEST_F(Announcements, AnEditChecksItsTitleAndSendsClearedDaysAsNull) {
  auto *screen = open();
  Announcement trip = Announcement::fromJson(kItems[2]);
  auto editing = screen->compose(trip);
  auto *sheet = static_cast<ComposeSheet *>(waitFor(u"composeSheet"_s));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->audience(), u"Students"_s);
  EXPECT_FALSE(sheet->pinSwitch()); // pinning is the detail sheet's
  sheet->titleField()->setText(u"T"_s);
  sheet->submitButton()->click();
  settle(2);
  EXPECT_EQ(sheet->problemLabel()->text(), u"Give it a title."_s);

  sheet->titleField()->setText(u"Trip to the zoo"_s);
  // An edit may clear the body; the title is then sent in its place.
  sheet->bodyField()->clear();
  sheet->setAudience(u"School-wide"_s);
  sheet->clearStart();
  sw.fake->reply("PATCH", u"/api/comm/announcements/a3"_s, 200, Json::object());
  sheet->submitButton()->click();
  run(std::move(editing));
  ASSERT_EQ(sent("PATCH", u"/api/comm/announcements/a3"_s).size(), 1);
  // The cleared start goes out as an explicit null, while the untouched end day keeps 2026-05-31.
  // School-wide has no value to name, so audience_value is null too.
  EXPECT_EQ(FakeTransport::bodyOf(sent("PATCH", u"/api/comm/announcements/a3"_s)[0]).dump(),
            Json({{"title", "Trip to the zoo"}, {"body", "Trip to the zoo"}, {"audience_type", "school"},
                  {"audience_value", nullptr}, {"starts_on", nullptr}, {"ends_on", "2026-05-31"}})
                .dump());
}

TEST_F(Announcements, PinAndDeleteSayTheirOutcome) {
  auto *screen = open();
  const Announcement fees = Announcement::fromJson(kItems[1]);
  sw.fake->reply("PATCH", u"/api/comm/announcements/a2"_s, 200, Json::object());
  // The item has no is_pinned, which counts as unpinned, so the toggle sends true and no other
  // field.
  run(screen->togglePin(fees));
  EXPECT_EQ(FakeTransport::bodyOf(sent("PATCH", u"/api/comm/announcements/a2"_s)[0]), (Json{{"is_pinned", true}}));
  EXPECT_EQ(lastSnack(), u"Pinned to the top"_s);

  sw.fake->reply("DELETE", u"/api/comm/announcements/a2"_s, 500, Json{{"detail", "Store offline"}});
  auto removing = screen->remove(fees);
  QDialog *ask = waitFor(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  EXPECT_TRUE(e2e::shownTexts(ask).contains(u"Delete \"Fee reminder\"?"_s));
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  run(std::move(removing));
  EXPECT_EQ(sent("DELETE", u"/api/comm/announcements/a2"_s).size(), 1);
  EXPECT_EQ(lastSnack(), u"Could not delete: Store offline"_s);

  // dismissing the question sends nothing
  auto again = screen->remove(fees);
  ask = waitFor(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  ask->reject();
  run(std::move(again));
  // The count still includes the confirmed deletion above, so 1 means that nothing was added.
  EXPECT_EQ(sent("DELETE", u"/api/comm/announcements/a2"_s).size(), 1);
}

} // namespace
} // namespace kavrel::superadmin
