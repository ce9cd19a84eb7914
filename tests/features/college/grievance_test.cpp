// Grievances: the thread, the pills and lines, the days to respond; then the student's card,
// the committee's desk and the principal's page on a scripted service: days of zero or less are
// refused before anything is sent, and each side is offered only what its status allows.
#include "e2e/screen_waits.h"
#include "features/college/grievance_screens.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::college_extras {
namespace {

using test::run;
using test::settle;

// Six updates give four entries. The description comes first; the student's bare "submitted", the
// committee entry with neither status nor message, and the string are all dropped.
TEST(GrievanceTexts, TheThreadBeginsWithTheAccountAndSkipsSilentEntries) {
  const Json g = Json::parse(R"({"student":"Asha Rao","lodged_on":"2025-03-05","description":"Marks missing.","updates":[
    {"by_role":"student","status":"submitted","at":"2025-03-05"},
    {"by_role":"committee"},
    {"by_role":"committee","status":"under_review","at":"2025-03-06T10:00:00"},
    {"by_role":"student","by":"  ","message":"Any news?","at":"2025-03-08"},
    {"by_role":"committee","by":"Meera Iyer","status":"","message":"Fixed.","at":"2025-03-09"},
    "not an entry"]})");
  const std::vector<ThreadEntry> t = threadEntries(g);
  ASSERT_EQ(t.size(), 4u);
  // The first entry is built from the grievance's own student, lodged_on and description, not from
  // the updates.
  EXPECT_FALSE(t[0].committee);
  EXPECT_EQ(t[0].who, u"Asha Rao"_s);
  EXPECT_EQ(t[0].at, u"2025-03-05"_s);
  EXPECT_EQ(t[0].text, u"Marks missing."_s);
  EXPECT_TRUE(t[1].committee);
  // With no "by", a committee entry is signed with the committee's name. A blank "by" on a
  // student's entry falls back to the student, as t[2] shows.
  EXPECT_EQ(t[1].who, u"Grievance committee"_s);
  EXPECT_EQ(t[1].status, u"under_review"_s);
  // A change of status is enough to keep an entry, and its text is then unset.
  EXPECT_FALSE(t[1].text);
  EXPECT_EQ(t[2].who, u"Asha Rao"_s);
  EXPECT_EQ(t[3].who, u"Meera Iyer"_s);
  // An empty status counts as none, so the entry is kept for its message only.
  EXPECT_FALSE(t[3].status);
}

TEST(GrievanceTexts, PillsLinesAndTheDaysToRespond) {
  // The last two rows hold the fallback: a status with no label of its own is shown as received,
  // and neither it nor an empty one awaits a response.
  const struct {
    const char *status, *label;
    bool awaiting;
  } statuses[] = {{"submitted", "New", true},        {"under_review", "Under review", true}, {"appealed", "Appealed", true},
                  {"resolved", "Resolved", false},   {"rejected", "Rejected", false},        {"closed", "Closed", false},
                  {"escalated", "escalated", false}, {"", "", false}};
  for (const auto &s : statuses) {
    SCOPED_TRACE(s.status);
    const QString status = QString::fromLatin1(s.status);
    // The pill is made without a parent, so the pointer here has to free it.
    std::unique_ptr<KvChip> pill(grievanceStatusPill(status));
    EXPECT_EQ(pill->label(), QString::fromLatin1(s.label));
    EXPECT_EQ(awaitingResponse(status), s.awaiting);
    // due_on is given in every row, yet the due date is printed only while a response is awaited.
    EXPECT_EQ(lodgedLine(Json{{"status", s.status}, {"lodged_on", "2025-03-05"}, {"due_on", "2025-03-20"}}),
              s.awaiting ? u"Lodged 05 Mar 2025 · response due 20 Mar 2025"_s : u"Lodged 05 Mar 2025"_s);
  }
  EXPECT_EQ(std::unique_ptr<KvChip>(grievanceStatusPill(u"escalated"_s))->colors().text, opaque(0x4B5A75));
  // A blank batch is left out together with its separator, and one day is singular.
  EXPECT_EQ(deskFactsLine(Json::parse(R"({"student":"Asha","programme":"BCom","batch":" ","lodged_on":"2025-03-05","days_open":1})")),
            u"Asha · BCom · lodged 05 Mar 2025 · 1 day open"_s);
  // Without days_open the line still ends with a count, of 0 days, whereas an absent programme is
  // simply left out.
  EXPECT_EQ(deskFactsLine(Json::parse(R"({"student":"Asha","lodged_on":"2025-03-05"})")), u"Asha · lodged 05 Mar 2025 · 0 days open"_s);

  // Spaces around the number are trimmed, so " 7 " gives 7. "7.5" fails as text because days are
  // whole, while "0" and "-3" are read as numbers and then fail the lower bound; 400 fails the
  // upper bound of 365.
  const struct {
    const char *typed;
    std::optional<qint64> days;
    const char *problem;
  } days[] = {
      {"15", 15, ""},
      {" 7 ", 7, ""},
      {"", std::nullopt, "Days to respond must be a number."},
      {"7.5", std::nullopt, "Days to respond must be a number."},
      {"two weeks", std::nullopt, "Days to respond must be a number."},
      {"0", std::nullopt, "Days to respond must be at least 1."},
      {"-3", std::nullopt, "Days to respond must be at least 1."},
      {"400", std::nullopt, "Days to respond cannot exceed 365"},
  };
  for (const auto &d : days) {
    SCOPED_TRACE(d.typed);
    const DaysRead r = readResponseDays(QString::fromLatin1(d.typed));
    EXPECT_EQ(r.days, d.days);
    EXPECT_EQ(r.problem, QString::fromLatin1(d.problem));
  }
}

// Signs in and shows the window before each test, and opens screens as children of that window.
// Script the replies before open(), as it returns only after waiting for the load.
struct GrievanceScreens : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  void TearDown() override {
    settle();
    // Carries out pending deleteLater() calls while sw, and the window in it, are still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  template <typename S, typename... A> S *open(A &&...args) {
    auto *s = new S(std::forward<A>(args)..., &sw.window);
    s->resize(900, 700);
    s->show();
    waitIdle(s);
    return s;
  }
  static void waitIdle(LoadingScreen *s) {
    // Bounded at 60 turns, so a load that never ends shows up as a wrong state in the test and not
    // as a hang. The two extra turns let the last events through.
    for (int i = 0; i < 60 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
  }
  // Gives the bodies in the order they were sent, so index 0 is the first request to exactly this
  // path with this method.
  std::vector<Json> sent(const char *method, const QString &path) const {
    std::vector<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r) == path) out.push_back(test::FakeTransport::bodyOf(r));
    return out;
  }
};

TEST_F(GrievanceScreens, EachStatusOffersTheStudentOnlyWhatItAllows) {
  const QString mine = u"/api/erp/college/grievances/mine"_s;
  // One grievance for each kind of status. g2 carries an appeal_reason, which marks its one appeal
  // as used, and g4 has a status the screen has no rule for.
  sw.fake->reply("GET", mine, 200, Json::parse(R"({"response_days":15,"categories":[],"grievances":[
    {"id":"g1","status":"resolved"},
    {"id":"g2","status":"rejected","appeal_reason":"Already appealed once."},
    {"id":"g3","status":"closed"},
    {"id":"g4","status":"escalated"}]})"));
  auto *s = open<MyGrievancesScreen>();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"Raise a concern with the college's Student Grievance Redressal Committee, which answers within 15 days."_s));
  const struct {
    const char *id;
    // The buttons expected at first. A resolved grievance can be appealed, a rejected one that was
    // appealed cannot, a closed one offers nothing, and an unknown status still allows a message.
    std::vector<const char *> buttons;
  } cases[] = {{"g1", {"send", "accept", "appeal"}}, {"g2", {"send", "accept"}}, {"g3", {}}, {"g4", {"send"}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    MyGrievanceCard *card = s->card(QString::fromLatin1(c.id));
    ASSERT_TRUE(card);
    // The text field goes with the buttons: a card that offers no action has nowhere to type.
    EXPECT_EQ(card->textField() != nullptr, !c.buttons.empty());
    // submitAppeal and cancelAppeal are in no row above, so this also checks that they stay away
    // until appeal mode is entered.
    for (const char *name : {"send", "accept", "appeal", "submitAppeal", "cancelAppeal"}) {
      // Compares through string_view, since == on two char pointers would compare addresses and
      // not letters.
      const bool wanted = std::find_if(c.buttons.begin(), c.buttons.end(), [&](const char *b) { return std::string_view(b) == name; }) !=
                          c.buttons.end();
      EXPECT_EQ(card->button(QString::fromLatin1(name)) != nullptr, wanted) << name;
    }
  }

  MyGrievanceCard *g1 = s->card(u"g1"_s);
  // Length is judged after trimming: " x " is one character and too short, while "ok" is two and
  // enough.
  g1->textField()->setPlainText(u" x "_s);
  EXPECT_FALSE(g1->button(u"send"_s)->isEnabled());
  g1->textField()->setPlainText(u"ok"_s);
  EXPECT_TRUE(g1->button(u"send"_s)->isEnabled());
  // Appeal mode replaces send with submitAppeal and cancelAppeal, so buttons are looked up again
  // after each switch instead of being held in a pointer.
  g1->button(u"appeal"_s)->click();
  ASSERT_TRUE(g1->appealMode());
  EXPECT_FALSE(g1->button(u"send"_s));
  // Trimmed, this is 9 characters. That would do for a message, but an appeal asks for more; the
  // 38 characters typed next are enough.
  g1->textField()->setPlainText(u"  too short "_s);
  EXPECT_FALSE(g1->button(u"submitAppeal"_s)->isEnabled());
  g1->textField()->setPlainText(u"The reversal never reached my account."_s);
  EXPECT_TRUE(g1->button(u"submitAppeal"_s)->isEnabled());
  g1->button(u"cancelAppeal"_s)->click();
  // Leaving appeal mode keeps the typed text.
  EXPECT_EQ(g1->textField()->toPlainText(), u"The reversal never reached my account."_s);

  // a refused appeal keeps the text and the mode
  g1->setAppealMode(true);
  sw.fake->reply("POST", u"/api/erp/college/grievances/g1/appeal"_s, 409, Json{{"detail", "The appeal window has closed."}});
  // The inner run is the card's own method and the outer one is test::run. The last argument is
  // the snack for success, which must not appear here.
  run(g1->run(u"appeal"_s, Json{{"reason", "The reversal never reached my account."}}, u"Appeal submitted"_s));
  // The service's detail is shown in place of the success text.
  EXPECT_EQ(lastSnack(), u"The appeal window has closed."_s);
  EXPECT_TRUE(g1->appealMode());
  EXPECT_EQ(g1->textField()->toPlainText(), u"The reversal never reached my account."_s);
}

TEST_F(GrievanceScreens, TheDeskSendsANullAcknowledgementAndShowsWhatTheActionReturned) {
  const QString path = u"/api/erp/college/grievances/g1"_s;
  const Json g = Json::parse(R"({"id":"g1","ref_no":"GRV-1","status":"submitted","overdue":true,"due_on":"2025-03-20","student":"Asha"})");
  sw.fake->reply("GET", path, 200, g);
  auto *s = open<GrievanceDeskScreen>(u"g1"_s, std::vector<Json>{});
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"Past the date a response was due."_s));
  // The empty vector passed to open() leaves nobody to assign to.
  EXPECT_FALSE(s->button(u"assign"_s)); // nobody on the committee yet
  ASSERT_TRUE(s->button(u"acknowledge"_s));
  EXPECT_FALSE(s->button(u"resolve"_s)->isEnabled());
  // Spaces alone count as no message, so they must reach the service as null and not as typed.
  s->messageField()->setPlainText(u"   "_s);
  // Only the action's reply holds the new status and the cleared overdue flag; the scripted GET
  // still says submitted. The checks after act() therefore pass only if the screen takes over what
  // the POST returned.
  Json after = g;
  after["status"] = "under_review";
  after["overdue"] = false;
  sw.fake->reply("POST", path + u"/action"_s, 200, after);
  run(s->act(u"acknowledge"_s));
  ASSERT_EQ(sent("POST", path + u"/action"_s).size(), 1u);
  // The message key is present with null, not left out.
  EXPECT_EQ(sent("POST", path + u"/action"_s)[0], (Json{{"action", "acknowledge"}, {"message", nullptr}}));
  EXPECT_EQ(lastSnack(), u"Acknowledged"_s);
  // Under review there is nothing more to acknowledge, and the overdue warning goes with the flag.
  EXPECT_FALSE(s->button(u"acknowledge"_s));
  EXPECT_FALSE(e2e::shownTexts(s).contains(u"Past the date a response was due."_s));
  s->messageField()->setPlainText(u"Marks restored."_s);
  EXPECT_TRUE(s->button(u"resolve"_s)->isEnabled());
}

TEST_F(GrievanceScreens, AStaffMemberOffTheCommitteeSeesTheLockAndNoSettings) {
  // None of these makes a manager: the key is absent, or holds a string, or is false. The "yes"
  // row shows that a value that is no boolean does not count.
  for (const char *role : {R"({})", R"({"manager":"yes"})", R"({"manager":false})"}) {
    SCOPED_TRACE(role);
    // Empties the record so that the count of settings reads below belongs to this role alone.
    sw.fake->requests.clear();
    sw.fake->reply("GET", u"/api/erp/college/grievances/role"_s, 200, Json::parse(role));
    auto *s = open<CommitteeGrievancesScreen>();
    EXPECT_TRUE(e2e::shownTexts(s).contains(u"Only members of the grievance committee handle grievances."_s));
    EXPECT_EQ(sw.fake->count("GET", u"/api/erp/college/grievances/settings"_s), 0);
    EXPECT_FALSE(s->deskList());
    // Removes this round's screen before the next one opens in the same window.
    delete s;
  }
}

TEST_F(GrievanceScreens, DaysOfZeroAreRefusedAndAnInactiveMemberIsKept) {
  const QString settings = u"/api/erp/college/grievances/settings"_s;
  // "gone" is in the stored committee but not in the staff list, so no button can stand for it;
  // saving must still send it back.
  sw.fake->reply("GET", settings, 200, Json::parse(R"({"committee_staff_ids":["s1","gone"],"response_days":15,"committee":[]})"));
  sw.fake->reply("GET", u"/api/erp/college/grievances/report"_s, 200, Json::parse(R"({"received":4,"open":2,"overdue":0})"));
  sw.fake->reply("GET", u"/api/erp/college/grievances"_s, 200, Json::array());
  sw.fake->reply("GET", u"/api/erp/staff?limit=100&offset=0"_s, 200,
                 Json::parse(R"({"items":[{"id":"s1","first_name":"Meera","last_name":"Iyer","employee_no":"1","designation":"P","status":"active"},
                                 {"id":"s2","first_name":"Arjun","employee_no":"2","designation":"L","status":"active"},
                                 {"id":"s3","first_name":"Old","employee_no":"3","designation":"L","status":"left"}]})"));
  auto *s = open<PrincipalGrievancesScreen>();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  // s3 has left and is in no committee, so it is not offered.
  EXPECT_FALSE(s->findChild<QPushButton *>(u"member_s3"_s));
  EXPECT_FALSE(s->saveButton()->isEnabled());
  auto *s2 = s->findChild<QPushButton *>(u"member_s2"_s);
  ASSERT_TRUE(s2);
  s2->setChecked(true);
  EXPECT_TRUE(s->saveButton()->isEnabled());
  // Unticking returns to the loaded committee and disables saving again: the form compares its
  // values with the loaded ones and does not merely note that something was touched.
  s2->setChecked(false);
  EXPECT_FALSE(s->saveButton()->isEnabled());

  // Each text differs from the loaded 15, so the button is enabled and the refusal has to come
  // from save() itself. What was typed stays in the field.
  for (const char *typed : {"0", "-2", "7.5"}) {
    SCOPED_TRACE(typed);
    s->daysField()->setText(QString::fromLatin1(typed));
    ASSERT_TRUE(s->saveButton()->isEnabled());
    run(s->save());
    EXPECT_TRUE(sent("PUT", settings).empty());
    EXPECT_EQ(s->daysField()->text(), QString::fromLatin1(typed));
  }
  // Left by the last round, "7.5"; putting the typed values in another order would change this
  // text.
  EXPECT_EQ(lastSnack(), u"Days to respond must be a number."_s);

  s->daysField()->setText(u"10"_s);
  sw.fake->reply("PUT", settings, 200, Json::parse(R"({"committee_staff_ids":["s1","gone"],"response_days":10,"committee":[]})"));
  run(s->save());
  ASSERT_EQ(sent("PUT", settings).size(), 1u);
  // The inactive id goes back in its old place, and the committee details from the reply are not
  // sent.
  EXPECT_EQ(sent("PUT", settings)[0], Json::parse(R"({"committee_staff_ids":["s1","gone"],"response_days":10})"));
  EXPECT_EQ(lastSnack(), u"Committee saved"_s);
  // The saved values are now the ones compared against, so the form counts as unchanged.
  EXPECT_FALSE(s->changed());
}

} // namespace
} // namespace kavrel::college_extras
