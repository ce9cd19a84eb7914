// The office's transport requests: the decision body, the status word and the detail line, and
// the decline form that sends its reason and keeps it when the decision fails.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/transport/transport_fixture.h"
#include "features/transport/transport_requests_screen.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::transport {
namespace {

using test::settle;

// Whole Json objects are compared, so an extra key fails too. A note of three spaces must leave
// "note" out of the body instead of sending an empty text, and " Full bus " goes out as "Full
// bus".
TEST(TransportRequestRules, BodyStatusAndLine) {
  EXPECT_EQ(transportDecisionBody(u"approved"_s, {}), (Json{{"status", "approved"}}));
  EXPECT_EQ(transportDecisionBody(u"declined"_s, u"   "_s), (Json{{"status", "declined"}}));
  EXPECT_EQ(transportDecisionBody(u"declined"_s, u" Full bus "_s), (Json{{"status", "declined"}, {"note", "Full bus"}}));
  EXPECT_EQ(transportRequestStatus(u"pending"_s), u"Waiting");
  EXPECT_EQ(transportRequestStatus(u"declined"_s), u"Declined");
  EXPECT_EQ(transportRequestStatus(QString()), u"");
  struct Case {
    Json row;
    const char *want;
  } cases[] = {
      {{{"route_name", "North"}, {"kind", "change_stop"}, {"current_stop", "Gate"}, {"new_stop", "Market"}, {"from_date", "2027-01-04"}},
       "Route North · from Gate to Market · from 04 Jan 2027"},
      {{{"kind", "change_stop"}, {"current_stop", "null"}, {"new_stop", "Market"}, {"from_date", "2027-01-04T00:00"}},
       "from no stop to Market · from 04 Jan 2027"},
      {{{"route_name", "North"}, {"kind", "stop_service"}, {"from_date", nullptr}}, "Route North · from "},
  };
  // The rows differ in what they lack. Without a route name the line starts at "from"; the text
  // "null" as current stop reads as "no stop"; a date with a time shows its day alone. A null date
  // still leaves "from " with its trailing space, which the comparison counts. The expected texts
  // hold a middle dot, so they must be decoded as UTF-8.
  for (const Case &c : cases) EXPECT_EQ(transportRequestLine(c.row), QString::fromUtf8(c.want));
}

// Signs in and scripts the pending list before the screen is built, so that its first load finds
// an answer. The first row has no status, and its id "q/1" holds a slash, which puts the path
// encoding to the test.
struct RequestsScreen : test::WithFakePlugins {
  test::ScopedWindow sw;
  TransportRequestsScreen *s = nullptr;
  void SetUp() override {
    WithFakePlugins::SetUp();
    sw.signIn(1, "principal");
    sw.window.show();
    sw.fake->reply("GET", u"/api/erp/transport/requests?status=pending"_s, 200,
                   Json::array({Json{{"id", "q/1"}, {"student_name", "Asha"}, {"kind", "change_stop"}, {"kind_label", "Change of stop"},
                                     {"new_stop", "Market"}, {"from_date", "2027-01-04"}, {"reason", "Moved"}},
                                Json{{"id", "q2"}, {"status", "pending"}, {"student_name", "Kiran"}, {"kind", "stop_service"}}}));
    s = new TransportRequestsScreen(&sw.window);
    s->resize(900, 700);
    s->show();
    // The wait is bounded: a load that never finishes ends after 200 rounds and fails the
    // assertions that follow, where an open loop would hang the run.
    for (int i = 0; i < 200 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(2);
    settle(4);
  }
};

TEST_F(RequestsScreen, DeclineSendsTheTrimmedReasonAndAFailureKeepsIt) {
  ASSERT_EQ(s->requests().size(), 2u);
  // a request without a status waits, with its decision buttons
  EXPECT_EQ(s->findChildren<QPushButton *>(u"approveRequest"_s).size(), 2);
  s->openDecline(u"q2"_s);
  // Opening the form for a second request moves it there from "q2": declining() holds one id at a
  // time, and the note starts empty.
  s->openDecline(u"q/1"_s);
  EXPECT_EQ(s->declining(), u"q/1");
  EXPECT_TRUE(s->noteField()->text().isEmpty());
  s->noteField()->setText(u"  The bus is full  "_s);
  // The slash in the id has to travel as %2F. Sent raw, "q/1" would become two path segments and
  // miss this reply.
  sw.fake->reply("PATCH", u"/api/erp/transport/requests/q%2F1"_s, 500, Json{{"detail", "Service down"}});
  test::run(s->decide(s->requests().front(), u"declined"_s, s->noteField()->text()));
  EXPECT_EQ(lastSnack(), u"Service down");
  EXPECT_EQ(s->declining(), u"q/1");
  // The field keeps the text as typed, outer spaces included; trimming applies to the body alone.
  EXPECT_EQ(s->noteField()->text(), u"  The bus is full  ");

  sw.fake->reply("PATCH", u"/api/erp/transport/requests/q%2F1"_s, 200, Json{{"id", "q/1"}, {"status", "declined"}});
  // The same call is repeated with the text that survived the failure, so a retry needs no
  // retyping. Success is what clears declining().
  test::run(s->decide(s->requests().front(), u"declined"_s, s->noteField()->text()));
  EXPECT_EQ(lastBody(*sw.fake, "PATCH"), (Json{{"status", "declined"}, {"note", "The bus is full"}}));
  EXPECT_EQ(lastSnack(), u"Declined; the family has been told");
  EXPECT_TRUE(s->declining().isEmpty());
}

TEST_F(RequestsScreen, AllShowsEveryRequestAndAnEmptyListSaysSo) {
  // An empty filter asks for the path without a status query, so this reply has to be in place
  // before setFilter() starts the load.
  sw.fake->reply("GET", u"/api/erp/transport/requests"_s, 200, Json::array());
  s->setFilter(QString());
  for (int i = 0; i < 100 && s->busy(); ++i) settle(2);
  settle(2);
  EXPECT_EQ(s->state(), LoadingScreen::State::empty);
  bool said = false;
  // findChildren() also returns hidden labels, so the visibility check is needed to prove that the
  // message is on show.
  for (QLabel *l : s->findChildren<QLabel *>()) said = said || (l->isVisibleTo(s) && l->text() == u"No requests yet.");
  EXPECT_TRUE(said);
}

} // namespace
} // namespace kavrel::transport
