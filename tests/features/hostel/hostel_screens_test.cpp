// The hostel router, the residents overview and the room board on a scripted service, and
// the allocation sheet: the class list offers only students who may take the bed, and a
// student found by name is held to the same two rules before anything is sent. Then the
// registrations list, its cancel sheet and the registration form.
#include "core/values/clock.h"
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/kpi.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"
#include "features/hostel/hostel_billing_screen.h"
#include "features/hostel/hostel_complaints_screen.h"
#include "features/hostel/hostel_mess_screen.h"
#include "features/hostel/hostel_passes_screen.h"
#include "features/hostel/hostel_registrations_screen.h"
#include "features/hostel/hostel_residents_screen.h"
#include "features/hostel/hostel_resident_form.h"
#include "features/hostel/hostel_room_form.h"
#include "features/hostel/hostel_rooms_screen.h"
#include "features/hostel/hostel_transport_module.h"
#include "features/transport/ht_common.h"
#include "platform/plugins.h"
#include "support/fake_plugins.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace kavrel::hostel {
namespace {

using test::Scripted;
using test::settle;

// Lets a fixture stay as raw reply text, so a test can hand the code a number written as a string,
// a blank or an explicit null just as it would arrive.
Json readJson(const char *text) { return parseJson(std::string(text)); }

// A null return is how buildModuleScreen refuses. The table pairs near misses with hits: a
// trailing slash or a capital letter is enough to be refused, and the role counts as much as the
// path, since "/driver" is built for the teacher and not for the principal.
TEST(HostelRouter, OnlyTheExactHrefsOfTheRightRole) {
  const struct {
    const char *role, *href;
    bool built;
  } cases[] = {{"principal", "/hostel", true},   {"principal", "/hostel/rooms", true}, {"principal", "/hostel/", false},
               {"principal", "/Hostel", false},  {"teacher", "/hostel", false},        {"principal", "/driver", false},
               {"teacher", "/driver", true},     {"teacher", "/driver/", false},       {"parent", "/hostel/rooms", false}};
  for (const auto &c : cases) {
    QWidget *w = buildModuleScreen(QString::fromLatin1(c.role), QString::fromLatin1(c.href));
    EXPECT_EQ(w != nullptr, c.built) << c.role << c.href;
    // The widget was made without a parent, so the test owns it. Deleting null does nothing, which
    // lets the refused cases share this line.
    delete w;
  }
}

TEST(RoomBoardRules, EndedStaysAndTheFilter) {
  std::vector<Json> ten;
  // The second stay has a blank name and must read "a student" in the sentence. Eight of the ten
  // are listed by name and the rest are counted: 10 - 8 gives "and 2 more".
  for (int i = 0; i < 10; ++i)
    ten.push_back(Json{{"name", i == 1 ? "" : "S" + std::to_string(i)}, {"session", "2024-25"}, {"last_day", "2025-03-31"}});
  EXPECT_EQ(endedStaysSentence({ten[0]}),
            u"1 stay ended with the 2024-25 session (last day 31 Mar 2025), so that bed is free again: S0."_s);
  EXPECT_EQ(endedStaysSentence(ten),
            u"10 stays ended with the 2024-25 session (last day 31 Mar 2025), so those beds are free again: S0, a student, S2, "
            u"S3, S4, S5, S6, S7 and 2 more."_s);
  EXPECT_TRUE(roomPasses(readJson(R"({"block":"A","free":1})"), u"A"_s, true));
  EXPECT_FALSE(roomPasses(readJson(R"({"block":"a","free":1})"), u"A"_s, false)); // exact
  // With the last argument true a room needs a free count above nothing. A count that is text, or
  // is missing, is read as no free bed, so the room is left out instead of raising an error.
  EXPECT_FALSE(roomPasses(readJson(R"({"block":"A","free":"x"})"), u""_s, true));
  EXPECT_FALSE(roomPasses(readJson(R"({"block":"A"})"), u""_s, true));
}

// Gives every screen test a signed-in window, scripted replies on sw.fake, fake plugins and a
// fixed clock. A derived fixture that overrides SetUp must call this one first, because it goes on
// to script replies on the same sw.fake.
struct HostelScreens : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  void SetUp() override {
    fakes = test::installFakePlugins();
    // The last snack is kept outside the fixture, so a message left by an earlier test could
    // otherwise satisfy a check in this one.
    clearLastSnack();
    // Many expected values are literals that follow from this moment: the "from_date" of an
    // allocation, the mess path with on=2025-06-10, the June billing preview and the times a new
    // gate pass starts with.
    Clock::setForTest(QDateTime(QDate(2025, 6, 10), QTime(10, 0)));
    sw.signIn(1);
    sw.window.show();
  }
  // The order matters: pending work is settled while the fixed clock and the fake plugins are
  // still in place, and they are reset after that. The last line runs the deletions Qt has
  // postponed, which would otherwise wait for an event loop and reach into the next test.
  void TearDown() override {
    settle();
    Clock::reset();
    Plugins::resetForTest();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Puts the screen under the test window, which then owns it, and waits for its first load. It
  // returns in the error state as well as in the filled one, so a test must check state() before
  // it relies on the content.
  template <typename S> S *open(S *s) {
    s->setParent(&sw.window);
    s->resize(900, 700);
    s->show();
    // The wait is bounded at 40 turns, so a load that does not end shows up as a failed state
    // check and not as a hanging test. The two extra turns after it let the widgets built from the
    // reply appear.
    for (int i = 0; i < 40 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
    return s;
  }
  // The query is part of the scripted path, so limit and offset must be the ones the screen asks
  // for. A failing status still carries the rows, which shows that the status decides and not the
  // body.
  void records(const char *kind, const Json &rows, int status = 200) {
    sw.fake->reply("GET", u"/api/erp/records/"_s + QString::fromLatin1(kind) + u"?limit=100&offset=0"_s, status,
                   Json{{"items", rows}});
  }
  // Compares whole texts, not fragments: "Residents: Bed 1: Asha" matches only if nothing else
  // stands in that text. For a heading that ends in a count, filter() on the list of texts finds a
  // part.
  static bool shows(QWidget *w, const QString &text) { return e2e::shownTexts(w).contains(text); }
};

// The rooms are built to disagree. "10" comes before "2", blocks "B" and "b" differ only in case,
// r2's bed has no "resident" key, and r3 counts two free beds but lists none. The one listed empty
// bed in an active room is bed 2 of r1, and several tests below count on that.
const char *kRooms = R"({"totals":{"rooms":4,"beds":6,"occupied":1,"free":5},
  "blocks":[{"block":"A","free":3},{"block":"B","free":1},{"block":"b","free":1}],
  "rooms":[{"id":"r1","block":"A","room_no":"10","status":"active","beds":2,"occupied":1,"free":1,
            "bed_list":[{"bed_no":1,"resident":{"name":"Asha","student_id":"s9"}},{"bed_no":2,"resident":null}]},
           {"id":"r2","block":"b","room_no":"1","status":"blocked","beds":1,"occupied":0,"free":1,"bed_list":[{"bed_no":1}]},
           {"id":"r3","block":"A","room_no":"2","status":"active","beds":2,"occupied":0,"free":2,"bed_list":[]},
           {"id":"r4","block":"B","room_no":"3","status":"maintenance","for_gender":"girls","beds":1,"occupied":0,"free":1,
            "bed_list":[{"bed_no":1,"resident":null}]}]})";

TEST_F(HostelScreens, ResidentsSortByBlockCodeThenRoomAndFilterExactly) {
  sw.fake->reply("GET", u"/api/erp/hostel/rooms"_s, 200, readJson(kRooms));
  records("hostel-block", readJson(R"([{"data":{"name":"A ","warden":"Mr. Lal"}},{"data":{"name":" a","warden":"Mrs. Rao"}},
                                {"data":{"name":"B","warden":"null"}}])"));
  records("hostel", readJson(R"([{"data":{"block":"A","room":" ","capacity":3,"occupied":1,"warden":"Lal"}}])"));
  auto *s = open(new HostelResidentsScreen);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  QStringList order;
  for (const Json &r : s->shownRooms()) order << htTxt(r["block"]) + u" "_s + htTxt(r["room_no"]);
  // Blocks go by character code, so "B" (66) comes before "b" (98), and room numbers go as
  // numbers: as text, "10" would come before "2".
  EXPECT_EQ(order, (QStringList{u"A 2"_s, u"A 10"_s, u"B 3"_s, u"b 1"_s}));
  // blocks differing in case and blanks share one warden, the later winning; "null" is none
  EXPECT_TRUE(shows(s, u"Warden: Mrs. Rao"_s));
  EXPECT_TRUE(shows(s, u"Warden: —"_s));
  // Only beds with someone in them are listed. Bed 2 of room 10 has a null resident and leaves no
  // trace in the line, and a room with nobody in it shows a dash.
  EXPECT_TRUE(shows(s, u"Residents: Bed 1: Asha"_s));
  EXPECT_TRUE(shows(s, u"Residents: —"_s));
  EXPECT_TRUE(shows(s, u"Typed into the old register · 1"_s));
  // No room is in block C. The heading keeps the total beside the count, so it is clear that the
  // filter emptied the list and not the service.
  s->setBlockFilter(u"C"_s);
  settle(2);
  EXPECT_TRUE(shows(s, u"Rooms · 0 of 4"_s));
  EXPECT_TRUE(shows(s, u"No matches. Try another block."_s));
}

TEST_F(HostelScreens, ResidentsKeepRoomsWhenTheBlockRecordsFail) {
  sw.fake->reply("GET", u"/api/erp/hostel/rooms"_s, 200, readJson(kRooms));
  // The rooms decide the screen's state, and the block records only add wardens to them. A 503
  // here must therefore cost the warden names and leave the rooms filled.
  records("hostel-block", Json::array(), 503);
  records("hostel", readJson(R"([{"data":{"block":"A"}}])"));
  auto *s = open(new HostelResidentsScreen);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  // The old register's own read succeeds in this test, yet its section stays away once the block
  // records fail. The texts are searched by a part because the heading ends in a count.
  EXPECT_FALSE(e2e::shownTexts(s).filter(u"Typed into the old register"_s).size());
  EXPECT_FALSE(shows(s, u"Warden: Mr. Lal"_s));
  EXPECT_TRUE(shows(s, u"Warden: —"_s));
}

TEST_F(HostelScreens, AFailedBoardShowsItsSentenceAndNoAddAction) {
  sw.fake->reply("GET", u"/api/erp/hostel/rooms"_s, 200, Json::array()); // not an object
  auto *s = open(new HostelRoomsScreen(QString()));
  EXPECT_EQ(s->state(), LoadingScreen::State::error);
  EXPECT_EQ(*s->error(), u"Could not load the rooms."_s);
  // Scripting the same path again replaces the earlier reply. This one is a real failure with a
  // detail, and the service's sentence then takes the place of the screen's own.
  sw.fake->reply("GET", u"/api/erp/hostel/rooms"_s, 500, Json{{"detail", "The hostel store is down."}});
  s->refreshButton()->click(); // a refresh reads past the cache
  // click() only starts the read, so the test has to wait for busy() to clear before it looks at
  // the sentence.
  for (int i = 0; i < 20 && s->busy(); ++i) settle(1);
  EXPECT_EQ(*s->error(), u"The hostel store is down."_s);
  EXPECT_FALSE(s->addButton()->isVisible());
}

// A read or a write that succeeds with a reply of the wrong shape tells the screen's own sentence.
TEST_F(HostelScreens, AReplyThatIsNoObjectShowsTheScreensOwnSentence) {
  // This is the request the billing screen opens with: the month of the fixed clock, written as
  // its first day, with the prorate rule on.
  sw.fake->reply("GET", billingPath(QDate(2025, 6, 1), true), 200, Json::array());
  sw.fake->reply("GET", u"/api/erp/hostel/rooms"_s, 200, Json("rooms"));
  const QString passes = u"/api/erp/hostel/passes?view=requested"_s;
  sw.fake->reply("GET", passes, 200, Json::array());
  // Each row holds a function and not a screen, so a screen is built only when its turn comes and
  // starts loading under the fixture's window.
  const struct {
    std::function<LoadingScreen *()> make;
    const char *sentence;
  } cases[] = {
      {[] { return new HostelBillingScreen; }, "Could not load the hostel fees."},
      {[] { return new HostelResidentsScreen; }, "Could not load the hostel rooms."},
      {[] { return new HostelPassesScreen; }, "Could not load the passes."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sentence);
    LoadingScreen *s = open(c.make());
    EXPECT_EQ(s->state(), LoadingScreen::State::error);
    EXPECT_EQ(s->error().value_or(QString()), QString::fromUtf8(c.sentence));
    // Removes the screen from the window before the next one opens. Deleting a child widget also
    // takes it off its parent, so the window will not delete it twice.
    delete s;
  }
  sw.fake->reply("GET", passes, 200, Json{{"items", Json::array()}});
  auto *s = open(new HostelPassesScreen);
  s->refreshButton()->click(); // past the cached list
  for (int i = 0; i < 20 && s->busy(); ++i) settle(1);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  // The status says success, but an array is no pass and has no status or name to build a message
  // from, so act() falls back to its own sentence.
  sw.fake->reply("POST", u"/api/erp/hostel/passes/p1/decide"_s, 200, Json::array());
  test::run(s->act(u"/api/erp/hostel/passes/p1/decide"_s, Json{{"approve", true}, {"reason", nullptr}}));
  EXPECT_EQ(lastSnack(), u"Could not update the pass"_s);
}

TEST_F(HostelScreens, BoardShowsBedsByStateAndTheRegistrationBannerGoesForGood) {
  sw.fake->reply("GET", u"/api/erp/hostel/rooms"_s, 200, readJson(kRooms));
  sw.fake->reply("GET", u"/api/erp/hostel/registrations?view=applied"_s, 200,
                 readJson(R"({"items":[{"id":"g1","student_id":"s5","name":"Ravi","class_name":"9 A","room_type":"Triple"}]})"));
  // The id given to the screen is looked up among the applied registrations. The banner's name,
  // class and room type come from the entry found there.
  auto *s = open(new HostelRoomsScreen(u"g1"_s));
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(shows(s, u"Choose a free bed for Ravi (9 A), who asked for a Triple room."_s));
  // Buttons are drawn for listed beds, not from the counts. r3 claims two free beds with an empty
  // bed_list and so adds none, which leaves bed 2 of r1.
  EXPECT_EQ(s->findChildren<QPushButton *>(u"bedFree"_s).size(), 1);
  EXPECT_EQ(s->findChildren<QPushButton *>(u"bedNotInUse"_s).size(), 2); // a blocked and a maintenance room
  EXPECT_TRUE(shows(s, u"Maintenance"_s) || s->findChildren<KvChip *>().size() == 2);
  // Gathered from the student_id of each resident on the board. The allocation sheet takes such a
  // set to refuse a student who already has a bed.
  EXPECT_EQ(s->housed(), QSet<QString>{u"s9"_s});
  s->findChild<QPushButton *>(u"notNow"_s)->click();
  settle(2);
  EXPECT_FALSE(s->placing());
  // The scripted registration g1 is still waiting for a bed, so a reload that looked it up again
  // would bring the banner back. The count of 1 below shows that "Not now" ends the lookup as well
  // as the display.
  s->reload();
  for (int i = 0; i < 20 && s->busy(); ++i) settle(1);
  EXPECT_FALSE(s->placing());
  EXPECT_EQ(sw.fake->count("GET", u"/api/erp/hostel/registrations?view=applied"_s), 1); // no longer looked up
}

// A bed still held by a pupil who left the school reads so on the board, for the office to check
// her out; a resident still at school reads her class.
TEST_F(HostelScreens, ABedHeldByAPupilWhoLeftSaysSo) {
  // Starts from the shared rooms and changes room 10 alone: its empty second bed gets a pupil who
  // has left, and its first bed gets a class to show.
  Json rooms = readJson(kRooms);
  rooms["rooms"][0]["bed_list"][1]["resident"] = readJson(R"({"name":"Bina","student_id":"s7","class_name":"8 A","left_school":true})");
  rooms["rooms"][0]["bed_list"][0]["resident"]["class_name"] = "9 B";
  // Set to an explicit false, so the test also shows that the flag's value decides and not its
  // mere presence.
  rooms["rooms"][0]["bed_list"][0]["resident"]["left_school"] = false;
  sw.fake->reply("GET", u"/api/erp/hostel/rooms"_s, 200, rooms);
  sw.fake->reply("GET", u"/api/erp/hostel/registrations?view=applied"_s, 200, readJson(R"({"items":[]})"));
  auto *s = open(new HostelRoomsScreen(QString()));
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(shows(s, u"Left the school"_s));
  EXPECT_FALSE(shows(s, u"8 A"_s));
  EXPECT_TRUE(shows(s, u"9 B"_s));
  QStringList beds;
  // The accessible name must carry the same note as the visible text, or a screen reader user
  // would not learn that the pupil has left. The joined names are printed if the check fails.
  for (QPushButton *b : s->findChildren<QPushButton *>(u"bedTaken"_s)) beds << b->accessibleName();
  EXPECT_TRUE(beds.contains(u"Bed 2: Bina (left the school)"_s)) << beds.join(u" | "_s).toStdString();
}

// ---- the allocation sheet ---------------------------------------------------------------------

struct AllocateSheet : HostelScreens {
  HostelSetup setup;
  void SetUp() override {
    HostelScreens::SetUp();
    setup.types = roomTypeChoices({readJson(R"({"type":"Triple","beds":3,"fee":4500})")});
    setup.meals = mealPlanChoices({readJson(R"({"name":"Regular Plan","fee":3800})"), readJson(R"({"name":"Veg Plan","fee":3400.5})")});
    sw.fake->reply("GET", u"/api/erp/academic-years"_s, 200,
                   readJson(R"({"items":[{"id":"y1","name":"2025-26","start_date":"2025-04-01","end_date":"2026-03-31","is_current":true}]})"));
    sw.fake->reply("GET", u"/api/erp/classes?limit=100"_s, 200, readJson(R"({"items":[{"id":"c9","name":"9","academic_year_id":"y1"}]})"));
    // This registration is tied to the sheet through student_id: the tests hand the form "s5" and
    // not "g1". Its meal plan is in lower case while the set-up says "Veg Plan", so the match has
    // to ignore case.
    sw.fake->reply("GET", u"/api/erp/hostel/registrations?view=applied"_s, 200,
                   readJson(R"({"items":[{"id":"g1","student_id":"s5","room_type":"Triple","meal_plan":"veg plan"}]})"));
    sw.fake->reply("GET", u"/api/erp/sections?class_id=c9&limit=100&offset=0"_s, 200, readJson(R"({"items":[{"id":"sec1"}]})"));
    // One student for each rule of a boys' room. Zoya falls out by gender, Bala because he has
    // left and Chetan (s9) because form() lists him as housed, so Arun alone remains.
    sw.fake->reply("GET", u"/api/erp/students?section_id=sec1&limit=100&offset=0"_s, 200, readJson(R"({"items":[
        {"id":"s1","first_name":"Zoya","admission_no":"A1","status":"active","gender":"female"},
        {"id":"s2","first_name":"Arun","admission_no":"A2","status":"active","gender":"male"},
        {"id":"s3","first_name":"Bala","admission_no":"A3","status":"left","gender":"male"},
        {"id":"s9","first_name":"Chetan","admission_no":"A9","status":"active","gender":"male"}]})"));
  }
  // Opens the sheet for bed 2 with s9 already housed. init() starts the reads, and settle(4) gives
  // them time to finish, so a test begins with the charges and choices in place. The window is the
  // parent and owns the form.
  AllocateForm *form(const char *room, const QString &preset = {}) {
    auto *f = new AllocateForm(readJson(room), 2, QSet<QString>{u"s9"_s}, preset, setup, &sw.window);
    f->show();
    f->init();
    settle(4);
    return f;
  }
};

const char *kBoysRoom = R"({"id":"r1","room_type":"Triple","beds":3,"for_gender":"boys"})";

TEST_F(AllocateSheet, TheClassListOffersOnlyActiveUnhousedStudentsWhoFit) {
  AllocateForm *f = form(kBoysRoom);
  f->pickClass(u"c9"_s);
  settle(4);
  // Asserted and not merely expected, because the next lines dereference it. The list is there
  // only once the read of the class has finished.
  ASSERT_TRUE(f->students());
  ASSERT_EQ(f->students()->size(), 1u);
  EXPECT_EQ(f->students()->front().id, u"s2"_s);
  EXPECT_EQ(f->roomCharge()->text(), u"4500"_s); // the room's own type, without a decimal part
}

TEST_F(AllocateSheet, AStudentFoundByNameIsCheckedBeforeAnythingIsSent) {
  AllocateForm *f = form(kBoysRoom);
  // A student found by name does not pass through the class list's filter, so the sheet has to
  // check again. Each case breaks one rule alone: Chetan is a boy but housed, and Zoya is not
  // housed but a girl.
  const struct {
    const char *student;
    const char *problem;
  } cases[] = {
      {R"({"id":"s9","first_name":"Chetan","admission_no":"A9","status":"active","gender":"male"})",
       "Chetan already has a bed in the hostel. Move or check out that stay from the board first."},
      {R"({"id":"s1","first_name":"Zoya","admission_no":"A1","status":"active","gender":"female"})",
       "This is a boys' room, so Zoya cannot be given a bed here."},
  };
  for (const auto &c : cases) {
    f->setStudent(StudentRecord::fromJson(readJson(c.student)));
    settle(1);
    EXPECT_EQ(f->studentProblem(), QString::fromUtf8(c.problem));
    EXPECT_EQ(f->problemShown(), QString::fromUtf8(c.problem));
    EXPECT_FALSE(f->buttons()->saveButton()->isEnabled());
    f->save(); // a press that got through anyway
    settle(2);
    // Calling save() goes round the disabled button, so a count of 0 shows that save() makes the
    // check itself and does not lean on the button.
    EXPECT_EQ(sw.fake->count("POST", u"/api/erp/hostel/allocations"_s), 0);
  }
}

TEST_F(AllocateSheet, ARegistrationsMealFollowsAndNoMessSendsNullOnce) {
  // A preset student is read by id on a path of its own and not picked out of a class list. Ravi
  // is in none of the section replies scripted for this fixture.
  sw.fake->reply("GET", u"/api/erp/students/s5"_s, 200,
                 readJson(R"({"id":"s5","first_name":"Ravi","admission_no":"A5","status":"active","gender":"male"})"));
  AllocateForm *f = form(kBoysRoom, u"s5"_s);
  // the registration asked for "veg plan": matched without regard to case, with its paise kept
  EXPECT_EQ(f->messCharge()->text(), u"3400.5"_s);
  // An empty meal means no mess. The charge field is switched off, and the 3400.5 it held must not
  // be sent.
  f->setMeal(QString());
  settle(2);
  EXPECT_FALSE(f->messCharge()->isEnabled());
  // a lost reply, then the press again: one stay recorded
  sw.fake->reply("POST", u"/api/erp/hostel/allocations"_s, Scripted{.status = 0, .fail = true});
  f->save();
  settle(3);
  // A lost reply leaves it open whether the stay was recorded. The sheet stays, says that
  // something went wrong and lets the same press be made again.
  EXPECT_FALSE(f->problemShown().isEmpty());
  sw.fake->reply("POST", u"/api/erp/hostel/allocations"_s, 201,
                 readJson(R"({"name":"Ravi","block":"A","room_no":"101","bed_no":2})"));
  f->save();
  settle(3);
  QStringList keys;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "POST" && test::FakeTransport::pathOf(r) == u"/api/erp/hostel/allocations"_s) {
      const Json body = test::FakeTransport::bodyOf(r);
      // Checked for both attempts. Without a meal the plan goes as null and its fee as 0, while
      // the room charge stays at the 4500 of the Triple type and the start is the clock's own day.
      EXPECT_TRUE(body["meal_plan"].is_null());
      EXPECT_EQ(body["mess_fee"], 0.0);
      EXPECT_EQ(body["room_fee"], 4500.0);
      EXPECT_EQ(body["from_date"], "2025-06-10");
      keys << QString::fromLatin1(r.header("Idempotency-Key"));
    }
  // Two requests went out with one Idempotency-Key. That is what lets a server see the second as a
  // repeat of the first and not as a new stay, so the key must outlive a failed attempt.
  ASSERT_EQ(keys.size(), 2);
  EXPECT_EQ(keys[0], keys[1]);
}

TEST_F(AllocateSheet, ATypedChargePastTheBoundsOrNoNumberIsRefusedWithASentence) {
  AllocateForm *f = form(kBoysRoom);
  // With a student who passes every rule, the charge is the one thing left that can keep the
  // button off.
  f->setStudent(StudentRecord::fromJson(readJson(R"({"id":"s2","first_name":"Arun","admission_no":"A2","status":"active","gender":"male"})")));
  settle(1);
  for (const QString &typed : {u"99999999999999"_s, u"-5"_s}) {
    f->roomCharge()->setText(typed);
    // setText() does not emit textEdited, which Qt keeps for typing by the user. The signal is
    // sent by hand so that the sheet checks the text as it would after a key press.
    Q_EMIT f->roomCharge()->textEdited(f->roomCharge()->text());
    EXPECT_TRUE(f->problemShown().startsWith(u"Room charge"_s)) << f->problemShown().toStdString();
    EXPECT_FALSE(f->buttons()->saveButton()->isEnabled());
  }
  f->roomCharge()->setText(u"abc"_s); // a word is no charge: refused, never sent as 0
  Q_EMIT f->roomCharge()->textEdited(f->roomCharge()->text());
  EXPECT_EQ(f->problemShown(), u"Room charge must be a number"_s);
  EXPECT_FALSE(f->buttons()->saveButton()->isEnabled());
  // A good charge must clear the earlier refusal and turn the button on again, so the problem is
  // worked out anew on every edit.
  f->roomCharge()->setText(u"4500"_s);
  Q_EMIT f->roomCharge()->textEdited(f->roomCharge()->text());
  EXPECT_TRUE(f->buttons()->saveButton()->isEnabled());
}

// ---- the room form ------------------------------------------------------------------------------

struct RoomSheet : HostelScreens {
  HostelSetup setup;
  void SetUp() override {
    HostelScreens::SetUp();
    setup.blocks = setupBlocks({readJson(R"({"name":"Block A","floors":3})")});
    setup.types = roomTypeChoices({readJson(R"({"type":"Triple","beds":3,"fee":4500})")});
  }
  // No room means a new one, sent with POST. A given room is an edit and is sent with PUT to its
  // own id.
  RoomForm *form(std::optional<Json> room) {
    auto *f = new RoomForm(std::move(room), setup, &sw.window);
    f->show();
    settle(1);
    return f;
  }
  static QString shownLabel(QWidget *f, const char *name) { return f->findChild<KvPicker *>(QString::fromLatin1(name))->shownText(); }
};

TEST_F(RoomSheet, ANewRoomIsCheckedBeforeSendingAndSentTrimmed) {
  sw.fake->reply("POST", u"/api/erp/hostel/rooms"_s, 201, Json{{"id", "r9"}});
  RoomForm *f = form(std::nullopt);
  EXPECT_EQ(f->bedsField()->text(), u"2"_s);
  EXPECT_EQ(shownLabel(f, "roomFor"), u"Anyone"_s);
  EXPECT_EQ(shownLabel(f, "roomStatus"), u"In use"_s);
  // Nothing has been filled in, so several fields are wanting. The block is the one named first.
  f->save();
  settle(1);
  EXPECT_EQ(f->errorShown(), u"Choose the block."_s);
  f->setBlock(u"Block A"_s);
  f->roomNoField()->setText(u" 101 "_s);
  f->setFloor(u"1"_s);
  f->setRoomType(u"Triple"_s); // a new room takes the type's beds
  settle(1);
  EXPECT_EQ(f->bedsField()->text(), u"3"_s);
  f->bedsField()->setText(u"many"_s); // no number: 0 beds, refused
  f->save();
  settle(1);
  EXPECT_EQ(f->errorShown(), u"A room has 1 to 40 beds."_s);
  EXPECT_EQ(sw.fake->count("POST", u"/api/erp/hostel/rooms"_s), 0);
  f->bedsField()->setText(u"3"_s);
  f->save();
  settle(3);
  // Asserted before the loop, because the loop compares bodies only for requests it finds and
  // would pass without checking anything if none had been sent.
  ASSERT_EQ(sw.fake->count("POST", u"/api/erp/hostel/rooms"_s), 1);
  // The dumped text is compared, so the types and the order of the keys count too. The floor goes
  // as a string and the beds as a number, and the shown "Anyone" and "In use" travel as "any" and
  // "active".
  for (const HttpRequest &r : sw.fake->requests)
    if (test::FakeTransport::pathOf(r) == u"/api/erp/hostel/rooms"_s)
      EXPECT_EQ(test::FakeTransport::bodyOf(r).dump(),
                R"({"block":"Block A","room_no":"101","floor":"1","room_type":"Triple","beds":3,"for_gender":"any","status":"active","notes":""})");
}

TEST_F(RoomSheet, AnEditKeepsTheStoredFloorAndBlockAndLeavesBedsOfAnOccupiedRoom) {
  // The stored values clash with the set-up on purpose: "Old Wing" is not among its blocks. The
  // two residents matter as well, since they keep the room type from changing the beds.
  RoomForm *f = form(readJson(R"({"id":"r1","block":"Old Wing","room_no":"7","floor":"3","room_type":"Triple","beds":3,"occupied":2})"));
  // the block is no longer in the set-up but is still offered; without floors the floor is typed
  EXPECT_EQ(shownLabel(f, "roomBlock"), u"Old Wing"_s);
  EXPECT_EQ(f->floorField()->text(), u"3"_s);
  f->setBlock(u"Block A"_s);
  settle(1);
  // moved into a block of three floors, floor 3 no longer exists there
  EXPECT_EQ(f->problem(), u"Choose the floor: Block A has 3 floors (G, 1, 2)."_s);
  // Set to 2 before the type is chosen again, because the type's own number is 3 and a refill
  // would then be seen.
  f->bedsField()->setText(u"2"_s);
  f->setRoomType(u"Triple"_s);
  EXPECT_EQ(f->bedsField()->text(), u"2"_s); // residents live here: beds are left alone
  sw.fake->reply("PUT", u"/api/erp/hostel/rooms/r1"_s, 409, Json{{"detail", "This room has 2 residents."}});
  // G is one of the block's floors, so the form's own check passes and the save reaches the
  // service, whose refusal is the one to show.
  f->setFloor(u"G"_s);
  f->save();
  settle(3);
  EXPECT_EQ(f->errorShown(), u"This room has 2 residents."_s);
  EXPECT_EQ(f->bedsField()->text(), u"2"_s);
}

// ---- the resident form --------------------------------------------------------------------------

TEST(ResidentBeds, OnlyFreeBedsOfRoomsInUseAreOffered) {
  const auto choices = freeBedChoices(htMaps(readJson(kRooms)["rooms"]));
  ASSERT_EQ(choices.size(), 1u); // room 10's second bed; the blocked and maintenance rooms' beds are not offered
  // The id joins the room's id and the bed number with a colon. The resident form takes the same
  // text in setTarget().
  EXPECT_EQ(choices[0].id, u"r1:2"_s);
  // Room 10 names no gender, and that is shown as "Any".
  EXPECT_EQ(choices[0].label, u"A · Room 10 · bed 2 (Any)"_s);
}

TEST_F(HostelScreens, AResidentMovesOnlyWithBothChargesAndChecksOutWithAReason) {
  const std::vector<Json> rooms = htMaps(readJson(kRooms)["rooms"]);
  const auto types = roomTypeChoices({readJson(R"({"type":"Triple","beds":3,"fee":4500})")});
  // only a monthly fee recorded: both charges start empty
  auto *f = new ResidentForm(readJson(R"({"name":"Asha","allocation_id":"al1","monthly_fee":8300})"), rooms, types, &sw.window);
  f->show();
  EXPECT_TRUE(e2e::shownTexts(f).contains(u"Not recorded apart"_s));
  f->setMode(ResidentForm::Mode::shift);
  f->setTarget(u"r1:2"_s);
  EXPECT_TRUE(f->charges()->room()->text().isEmpty());
  // A bed has been chosen, but a charge left empty is not taken as 0: both fields must hold
  // something before the move can be sent.
  EXPECT_FALSE(f->canSend());
  f->charges()->room()->setText(u"0"_s);
  f->charges()->mess()->setText(u"0"_s);
  EXPECT_TRUE(f->canSend()); // 0 is a charge
  f->setMode(ResidentForm::Mode::vacate);
  // One letter is too short for a reason, and three blanks count as nothing because the text is
  // trimmed before its length is judged.
  for (const QString &reason : {u"x"_s, u"   "_s}) {
    f->reason()->setText(reason);
    EXPECT_FALSE(f->canSend()) << reason.toStdString();
  }
  f->reason()->setText(u" Left school "_s);
  // The path carries the allocation_id of the resident's record. The stay is ended through its
  // allocation and not through the student.
  sw.fake->reply("POST", u"/api/erp/hostel/allocations/al1/end"_s, 200, Json::object());
  f->go();
  settle(3);
  // The body is checked only for a matching request, so the flag is needed to tell "sent and
  // right" from "not sent at all".
  bool sent = false;
  for (const HttpRequest &r : sw.fake->requests)
    if (test::FakeTransport::pathOf(r) == u"/api/erp/hostel/allocations/al1/end"_s) {
      sent = true;
      EXPECT_EQ(test::FakeTransport::bodyOf(r).dump(), R"({"reason":"Left school","to_date":"2025-06-10"})");
    }
  EXPECT_TRUE(sent);
  // a room charge without a mess charge starts the mess field at 0
  auto *g = new ResidentForm(readJson(R"({"name":"Ravi","allocation_id":"al2","room_fee":4500,"monthly_fee":4500})"), rooms, types,
                             &sw.window);
  EXPECT_EQ(g->charges()->mess()->text(), u"0"_s);
  EXPECT_EQ(g->charges()->room()->text(), u"4500"_s);
}

// ---- billing ----------------------------------------------------------------------------------

TEST(HostelClassPick, OffersTheKeptStudentsByNameAndAFailedReadNone) {
  const auto student = [](const char *id, const char *name) {
    return StudentRecord::fromJson(Json{{"id", id}, {"first_name", name}, {"status", "active"}});
  };
  std::optional<QString> error;
  // A class read is a pair: the students and the failure that cut it short, null here. The rule
  // drops s3, and sorting by name puts the two Ashas before Ravi, s2 ahead of s4 as they came.
  const std::vector<StudentRecord> offered =
      htOffered({{student("s1", "Ravi"), student("s2", "Asha"), student("s3", "Meena"), student("s4", "Asha")}, nullptr}, error,
                [](const StudentRecord &s) { return s.id != u"s3"; });
  QStringList ids;
  for (const StudentRecord &s : offered) ids << s.id;
  EXPECT_EQ(ids, (QStringList{u"s2"_s, u"s4"_s, u"s1"_s})) << "by name; equal names keep the server's order";
  EXPECT_FALSE(error.has_value());

  // The read failed after one student had come in. Although the rule would keep that student, none
  // is offered, because a partial class could pass for the whole one. The sentence lands in error
  // instead.
  const HtClassRead failed{{student("s1", "Ravi")}, std::make_exception_ptr(std::runtime_error("socket"))};
  EXPECT_TRUE(htOffered(failed, error, [](const StudentRecord &) { return true; }).empty());
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->isEmpty());
}

TEST(HostelBilling, MonthKeysAndTheRaiseLabel) {
  // The key carries the year, so stepping over a year's end has to change both parts: a month
  // before January 2025 is 2024-12.
  EXPECT_EQ(monthKey(QDate(2025, 1, 1).addMonths(-1)), u"2024-12"_s);
  EXPECT_EQ(monthKey(QDate(2025, 12, 1).addMonths(1)), u"2026-01"_s);
  EXPECT_EQ(billingPath(QDate(2025, 6, 1), false), u"/api/payments/hostel-billing?month=2025-06&prorate=false"_s);
  EXPECT_EQ(raiseLabel(12, false), u"Raise 12 invoices"_s);
  EXPECT_EQ(raiseLabel(0, false), u"Raise invoices"_s);
  // While the request runs the label drops the count, so 12 does not appear.
  EXPECT_EQ(raiseLabel(12, true), u"Raising…"_s);
}

// An untidy reply on purpose: "to_bill" is text, the last row is no object, and there is no
// "already_billed". The screen must read 12 from the text, skip the odd row and show 0 for what is
// absent.
const char *kJune = R"({"rows":[{"name":"Asha","admission_no":"A1","room":"A 101","amount":8300,"monthly_fee":8300,"days":30,
  "days_in_month":30,"invoice_no":"HST-1"},{"name":"Ravi","admission_no":"A2","room":"A 102","amount":0},"x"],
  "to_bill":"12","total":99600})";

TEST_F(HostelScreens, BillingRaisesOnlyThePreviewOnScreen) {
  const QString june = billingPath(QDate(2025, 6, 1), true), july = billingPath(QDate(2025, 7, 1), true);
  sw.fake->reply("GET", june, 200, readJson(kJune));
  auto *s = open(new HostelBillingScreen);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  settle(1);
  EXPECT_EQ(s->raiseButton()->text(), u"Raise 12 invoices"_s);
  EXPECT_TRUE(s->raiseButton()->isEnabled());
  EXPECT_TRUE(shows(s, u"0 students"_s)); // no already_billed
  // Three rows came, but "x" is no object and is passed over, so two chips are drawn.
  EXPECT_EQ(s->findChildren<KvChip *>(u"billingChip"_s).size(), 2);
  // July's preview fails: June's figures are gone from the screen, and so is the raise
  sw.fake->reply("GET", july, 503, Json{{"detail", "Billing is being rebuilt."}});
  s->stepMonth(1);
  for (int i = 0; i < 20 && s->busy(); ++i) settle(1);
  settle(1);
  EXPECT_EQ(*s->error(), u"Billing is being rebuilt."_s);
  EXPECT_EQ(s->raiseButton()->text(), u"Raise invoices"_s);
  EXPECT_FALSE(s->raiseButton()->isEnabled());
  // raise() is called past the disabled button. With no preview on screen there is no agreed month
  // and amount to bill, so nothing may be sent.
  s->raise(); // a press that got through anyway
  settle(2);
  EXPECT_EQ(sw.fake->count("POST", u"/api/payments/hostel-billing"_s), 0);
  // back to June with the rule changed: what is raised is the month and rule on screen
  sw.fake->reply("GET", billingPath(QDate(2025, 6, 1), false), 200, readJson(kJune));
  // The two changes follow each other without a wait, so the read for June under the old rule may
  // still be running when the rule changes. What counts in the end is the preview for June with
  // the rule off.
  s->stepMonth(-1);
  s->setProrate(false);
  for (int i = 0; i < 20 && s->busy(); ++i) settle(1);
  settle(1);
  sw.fake->reply("POST", u"/api/payments/hostel-billing"_s, 201,
                 readJson(R"({"invoices":[{"id":1},{"id":2},7],"total":16600})"));
  s->raise();
  settle(4);
  // The invoices are counted from the reply. Its third entry, 7, is no object and is left out,
  // which gives 2 and not 3, and the amount is the reply's total.
  EXPECT_EQ(lastSnack(), u"2 hostel fee invoices raised, ₹16,600 in all"_s);
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "POST" && test::FakeTransport::pathOf(r) == u"/api/payments/hostel-billing"_s)
      EXPECT_EQ(test::FakeTransport::bodyOf(r).dump(), R"({"month":"2025-06","prorate":false,"due_date":null})");
}

// ---- the mess --------------------------------------------------------------------------------------

TEST(HostelMenu, WhatASaveSendsAndWhenTheMenuChanged) {
  // The loaded row gives its weekday as text and the typed map has the key "0:lunch". Both name
  // the same meal, so an unchanged "Rice" must not count as an edit.
  const std::vector<Json> loaded{readJson(R"({"weekday":"0","meal":"lunch","items":"Rice"})")};
  std::map<QString, QString> typed{{u"0:lunch"_s, u"Rice"_s}};
  EXPECT_FALSE(menuDirty(typed, loaded));
  EXPECT_FALSE(menuDirty({}, {}));
  typed[u"1:dinner"_s] = u"  "_s; // spaces count as a change, but are not sent
  EXPECT_TRUE(menuDirty(typed, loaded));
  // The weekday goes out as a number even though it was loaded as text, and Tuesday's blank dinner
  // is dropped because there was no row to clear.
  EXPECT_EQ(menuEntries(typed, loaded).dump(), R"([{"weekday":0,"meal":"lunch","items":"Rice"}])");
  typed[u"0:lunch"_s] = u""_s; // a cleared meal that had a row is sent empty
  EXPECT_EQ(menuEntries(typed, loaded).dump(), R"([{"weekday":0,"meal":"lunch","items":""}])");
  // Days outside 0 to 6 are held at the nearest end of a week that starts on Monday: 9 gives
  // Sunday and -1 gives Monday. Wrapping round would have made 9 a Wednesday.
  EXPECT_EQ(weekdayName(9), u"Sunday"_s);
  EXPECT_EQ(weekdayName(-1), u"Monday"_s);
}

TEST_F(HostelScreens, MessSavesOnlyAMenuItReadAndShowsTheChosenDay) {
  const QString today = u"/api/erp/hostel/mess?on=2025-06-10"_s, next = u"/api/erp/hostel/mess?on=2025-06-11"_s;
  sw.fake->reply("GET", u"/api/erp/hostel/menu"_s, 503, Json{{"detail", "Menu store is down."}});
  sw.fake->reply("GET", today, 200,
                 readJson(R"({"weekday":1,"date":"2025-06-10","residents":40,"on_leave":2,"meals":[{"meal":"lunch","expected":38,"away":0}]})"));
  auto *s = open(new HostelMessScreen);
  EXPECT_EQ(*s->error(), u"Menu store is down."_s);
  EXPECT_FALSE(s->saveButton()->isVisibleTo(s)); // no save over a menu that was not read
  // An empty array is a good answer here and means that no menu has been set yet. It fills the
  // screen, unlike the failed read before it.
  sw.fake->reply("GET", u"/api/erp/hostel/menu"_s, 200, Json::array());
  s->refreshButton()->click();
  // The menu and the day's headcount are separate reads with flags of their own, so both must have
  // cleared before the texts are checked.
  for (int i = 0; i < 20 && (s->busy() || s->dayBusy()); ++i) settle(1);
  settle(2); // rows added show on the next turn
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(shows(s, u"Tuesday, 10 Jun 2025 · 40 living in · 2 on home leave"_s));
  EXPECT_TRUE(shows(s, u"everyone in"_s));
  EXPECT_TRUE(shows(s, u"No menu set"_s));
  EXPECT_FALSE(s->saveButton()->isEnabled());
  // another day, then today again: today's headcount is what shows
  sw.fake->reply("GET", next, 200, readJson(R"({"weekday":2,"date":"2025-06-11","residents":1})"));
  // The days change twice without a wait, so the reply for the 11th can arrive when the 10th is
  // already chosen again. It must not replace the headcount of the day on screen.
  s->setDay(QDate(2025, 6, 11));
  s->setDay(QDate(2025, 6, 10));
  for (int i = 0; i < 20 && s->dayBusy(); ++i) settle(1);
  settle(2);
  // Shows that the 11th was really asked for. Without that request the check of the headcount
  // would prove nothing.
  EXPECT_EQ(sw.fake->count("GET", next), 1);
  EXPECT_TRUE(shows(s, u"Tuesday, 10 Jun 2025 · 40 living in · 2 on home leave"_s));
  // Day 2 is Wednesday, counted from Monday as 0. The blanks around the word are dropped from what
  // is sent.
  s->field(2, u"dinner"_s)->setText(u" Khichdi "_s);
  EXPECT_TRUE(s->saveButton()->isEnabled());
  sw.fake->reply("PUT", u"/api/erp/hostel/menu"_s, 200, readJson(R"([{"weekday":2,"meal":"dinner","items":"Khichdi"}])"));
  s->save();
  settle(3);
  EXPECT_EQ(lastSnack(), u"Menu saved"_s);
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "PUT")
      EXPECT_EQ(test::FakeTransport::bodyOf(r).dump(), R"({"entries":[{"weekday":2,"meal":"dinner","items":"Khichdi"}]})");
  // Once saved, the menu counts as unchanged, so the button goes off until the next edit.
  EXPECT_FALSE(s->saveButton()->isEnabled());
}

// ---- complaints ----------------------------------------------------------------------------------

TEST(HostelComplaints, TimeLineAndTheLoggedBody) {
  // A complaint still open counts the days it has waited. Once resolved, the same days_open is
  // read as the time the repair took.
  EXPECT_EQ(complaintTimeLine(readJson(R"({"raised_on":"2025-06-01","days_open":3,"status":"in_progress","resolved_on":null})")),
            u"Reported 1 Jun 2025 · 3 d open · In progress"_s);
  EXPECT_EQ(complaintTimeLine(readJson(R"({"raised_on":"2025-06-01","days_open":2,"status":"resolved","resolved_on":"2025-06-03"})")),
            u"Reported 1 Jun 2025 · fixed in 2 d · Resolved"_s);
  // A missing room and a blank assignee both go as null, so the service gets no empty strings for
  // things that were not chosen.
  EXPECT_EQ(complaintBody(u""_s, u"food"_s, u" Salty dal "_s, u"normal"_s, u"  "_s).dump(),
            R"({"room_id":null,"category":"food","description":"Salty dal","priority":"normal","assigned_to":null})");
  EXPECT_TRUE(roomOptional(u"cleanliness"_s));
  EXPECT_FALSE(roomOptional(u"electrical"_s));
  EXPECT_EQ(priorityTone(u"urgent"_s), KvTone::danger);
  // A priority the code does not know takes the neutral tone and raises no alarm.
  EXPECT_EQ(priorityTone(u"odd"_s), KvTone::neutral);
}

TEST_F(HostelScreens, ComplaintCardsOfferWhatTheirStatusAllows) {
  // The complaints come as a bare array and not as an object with "items", so here an array is the
  // right shape. The four entries cover one status each, and "withdrawn" is the one that allows no
  // step.
  sw.fake->reply("GET", u"/api/erp/hostel/complaints?view=open"_s, 200, readJson(R"([
    {"id":"c1","category":"plumbing","priority":"high","status":"open","description":"Tap drips","assigned_to":" "},
    {"id":"c2","category":"electrical","priority":"urgent","status":"in_progress","description":"Fan"},
    {"id":"c3","category":"furniture","priority":"low","status":"resolved","description":"Hinge","resolution":"Replaced",
     "resolved_on":"2025-06-03","days_open":2},
    {"id":"c4","category":"other","priority":"normal","status":"withdrawn","description":"Noise"}])"));
  auto *s = open(new HostelComplaintsScreen);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  settle(1);
  const auto cards = s->findChildren<KvCard *>(u"complaintCard"_s);
  ASSERT_EQ(cards.size(), 4);
  const auto has = [](QWidget *card, const char *name) { return card->findChild<QPushButton *>(QString::fromLatin1(name)) != nullptr; };
  // The steps follow the status: an open one can be marked as being fixed or resolved, one in
  // progress only resolved, a resolved one only reopened, and a withdrawn one has neither buttons
  // nor a priority menu.
  EXPECT_TRUE(has(cards[0], "beingFixed") && has(cards[0], "markResolved"));
  EXPECT_TRUE(!has(cards[1], "beingFixed") && has(cards[1], "markResolved"));
  EXPECT_TRUE(has(cards[2], "reopen") && !has(cards[2], "markResolved"));
  EXPECT_TRUE(!has(cards[3], "reopen") && !has(cards[3], "markResolved") && !cards[3]->findChild<QToolButton *>(u"priorityMenu"_s));
  EXPECT_FALSE(cards[2]->findChild<QToolButton *>(u"priorityMenu"_s)); // a resolved one's chip is plain
  // From the first card, which names no room and whose assignee is a single blank. A blank reads
  // as nobody and shows as a dash.
  EXPECT_TRUE(shows(s, u"No room · with —"_s));
  // a refused update keeps the list and says why
  sw.fake->reply("PATCH", u"/api/erp/hostel/complaints/c1"_s, 409, Json{{"detail", "Already being fixed."}});
  // update() reports the refusal through its result and the snack. The cards already loaded stay,
  // as the count of 4 below confirms.
  EXPECT_FALSE(test::run(s->update(u"c1"_s, Json{{"status", "in_progress"}})));
  EXPECT_EQ(lastSnack(), u"Already being fixed."_s);
  EXPECT_EQ(s->complaints().size(), 4u);
  // the resolved view, empty
  sw.fake->reply("GET", u"/api/erp/hostel/complaints?view=resolved"_s, 200, Json::array());
  s->setView(u"resolved"_s);
  for (int i = 0; i < 20 && s->busy(); ++i) settle(1);
  settle(2);
  EXPECT_TRUE(shows(s, u"No complaints here."_s));
}

TEST_F(HostelScreens, AComplaintIsLoggedOnlyWithWhatItsKindNeeds) {
  auto *f = new ComplaintForm(htMaps(readJson(kRooms)["rooms"]), &sw.window);
  f->show();
  f->description()->setPlainText(u"  ab "_s);
  EXPECT_FALSE(f->canLog()); // two characters
  f->description()->setPlainText(u"Fan is dead"_s);
  EXPECT_FALSE(f->canLog()); // maintenance names a room
  f->setKind(u"electrical"_s);
  EXPECT_FALSE(f->canLog());
  f->setRoom(u"r3"_s);
  EXPECT_TRUE(f->canLog());
  f->setKind(u"food"_s); // the room chosen stays
  // Clearing the room leaves the form ready to send, because food is one of the kinds that need
  // none. With "electrical" the same step would have blocked it.
  f->setRoom(QString());
  EXPECT_TRUE(f->canLog());
  // An empty detail is no sentence to show, so the form uses its own. What was typed must stay for
  // another try.
  sw.fake->reply("POST", u"/api/erp/hostel/complaints"_s, 500, Json{{"detail", ""}});
  test::run(f->logIt());
  EXPECT_EQ(f->errorShown(), u"Could not log the complaint"_s);
  EXPECT_EQ(f->description()->toPlainText(), u"Fan is dead"_s);
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "POST" && test::FakeTransport::pathOf(r) == u"/api/erp/hostel/complaints"_s)
      EXPECT_EQ(test::FakeTransport::bodyOf(r)["room_id"], nullptr);
}

// ---- gate passes ---------------------------------------------------------------------------------

TEST(HostelPasses, OutcomesMomentsAndTheExportRow) {
  EXPECT_EQ(passOutcome(readJson(R"({"status":"returned","late":true})")), u"is back, late"_s);
  EXPECT_EQ(passOutcome(readJson(R"({"status":"returned"})")), u"is back"_s);
  EXPECT_EQ(passOutcome(readJson(R"({"status":"out"})")), u"is out"_s);
  // A status the code does not know is passed through as it came, so the message still says
  // something.
  EXPECT_EQ(passOutcome(readJson(R"({"status":"on_hold"})")), u"on_hold"_s);
  const QDateTime at(QDate(2026, 12, 21), QTime(16, 0));
  EXPECT_EQ(shownMoment(at), u"21 Dec 2026, 4:00 pm"_s);
  // The twelve-hour clock writes the first hour of the day as 12, not 0: 00:05 becomes 12:05 am.
  EXPECT_EQ(shownMoment(QDateTime(QDate(2026, 12, 21), QTime(0, 5))), u"21 Dec 2026, 12:05 am"_s);
  EXPECT_EQ(localMoment(at), u"2026-12-21T16:00"_s);
  EXPECT_EQ(passesPath(u"leave"_s), u"/api/erp/hostel/passes?view=all&kind=leave"_s);
  const QStringList row = passCsvRow(readJson(R"({"pass_no":" GP-1 ","name":"Asha","reason":"null","status":"returned","late":true,
                                           "leave_from":"2024-03-05T18:45:00Z"})"));
  // Row and header are built apart and must keep the same number of columns. This is asserted
  // first because the checks below reach into the row by position.
  ASSERT_EQ(row.size(), passCsvHeader().size());
  EXPECT_EQ(row[0], u"GP-1"_s);
  EXPECT_EQ(row[5], u""_s);
  // The stored time is in UTC and the export shows it 5 hours 30 minutes ahead: 18:45 on 5 March
  // becomes 00:15 on 6 March, so the date moves as well.
  EXPECT_EQ(row[10], u"06 Mar, 12:15 am"_s);
  EXPECT_EQ(row[12], u"—"_s);
  EXPECT_EQ(row[14], u"returned late"_s);
}

TEST_F(HostelScreens, PassesShowOverdueOfferTheirStepsAndPollQuietly) {
  const QString path = u"/api/erp/hostel/passes?view=requested"_s;
  // The reply mixes statuses and the cards follow each pass's own fields, not the view that was
  // asked for. The blank pass number and the absent overdue count test what is shown in their
  // place.
  sw.fake->reply("GET", path, 200, readJson(R"({"counts":{"requested":1,"out":1},"items":[
    {"id":"p1","pass_no":"","kind":"outing","status":"requested","name":"Ravi","reason":"Dentist"},
    {"id":"p2","pass_no":"GP-2","kind":"leave","status":"out","overdue":true,"name":"Asha","going_to":"Home","reason":"Festival",
     "escort_name":"Mr. Rao","escort_relation":"Father","escort_phone":"98450"}]})"));
  auto *s = open(new HostelPassesScreen);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  settle(1);
  // In milliseconds, so the list is read again once a minute.
  EXPECT_EQ(s->pollTimer()->interval(), 60000);
  EXPECT_TRUE(shows(s, u"— · Outing"_s));
  EXPECT_TRUE(shows(s, u"Festival · with Mr. Rao (Father), 98450"_s));
  // An overdue pass gets a card with an object name of its own. Its chip says "Overdue" in place
  // of the status, while the button to mark her in stays, since she is still out.
  QWidget *overdue = s->findChild<QWidget *>(u"passCardOverdue"_s);
  ASSERT_TRUE(overdue);
  EXPECT_EQ(overdue->findChild<KvChip *>(u"passChip"_s)->label(), u"Overdue"_s);
  EXPECT_TRUE(overdue->findChild<QPushButton *>(u"markIn"_s));
  const auto tiles = s->findChildren<KpiTile *>();
  ASSERT_EQ(tiles.size(), 4);
  EXPECT_EQ(tiles[2]->valueLabel()->text(), u"0"_s); // no overdue count sent
  // a pass without a number comes back late
  sw.fake->reply("POST", u"/api/erp/hostel/passes/p1/decide"_s, 200, readJson(R"({"status":"returned","late":true,"name":"Ravi"})"));
  test::run(s->act(u"/api/erp/hostel/passes/p1/decide"_s, Json{{"approve", true}, {"reason", nullptr}}));
  EXPECT_EQ(lastSnack(), u"Pass: Ravi is back, late"_s);
  // a failed poll changes nothing and says nothing
  clearLastSnack();
  sw.fake->reply("GET", path, 503, Json{{"detail", "down"}});
  // A poll runs without the user asking, so its failure must not disturb the screen: the state
  // stays filled, both passes remain and the snack cleared above stays empty.
  test::run(s->poll());
  settle(1);
  EXPECT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_EQ(htMaps(s->reply()["items"]).size(), 2u);
  EXPECT_EQ(lastSnack(), QString());
  // an empty view: the note and no export
  sw.fake->reply("GET", u"/api/erp/hostel/passes?view=history"_s, 200, Json{{"items", Json::array()}});
  s->setView(u"history"_s);
  for (int i = 0; i < 20 && s->busy(); ++i) settle(1);
  settle(2);
  EXPECT_TRUE(shows(s, u"No passes here."_s));
  // The loop holds whether the button was not made or is merely hidden; both mean that an empty
  // list cannot be exported.
  for (QPushButton *b : s->findChildren<QPushButton *>(u"exportPasses"_s)) EXPECT_FALSE(b->isVisibleTo(s));
}

TEST_F(HostelScreens, ANewPassNeedsAStudentAndAReason) {
  auto *f = new PassForm(&sw.window);
  f->show();
  f->reason()->setText(u"Dentist"_s);
  EXPECT_FALSE(f->canRaise());
  f->setStudent(StudentRecord::fromJson(readJson(R"({"id":"s5","first_name":"Ravi","admission_no":"A5","status":"active"})")));
  // Trimmed, this is a single letter, which is too short for a reason. The length is judged
  // without the blanks around it.
  f->reason()->setText(u" x "_s);
  EXPECT_FALSE(f->canRaise());
  f->reason()->setText(u" Dentist "_s);
  EXPECT_TRUE(f->canRaise());
  // The times are those a new pass starts with on the clock's day, 4 pm to 7 pm, written as local
  // time without a zone. Details left blank go as null and the reason goes trimmed.
  EXPECT_EQ(f->body().dump(),
            R"({"student_id":"s5","kind":"outing","reason":"Dentist","going_to":null,"escort_name":null,"escort_relation":null,)"
            R"("escort_phone":null,"leave_from":"2025-06-10T16:00","return_by":"2025-06-10T19:00"})");
  sw.fake->reply("POST", u"/api/erp/hostel/passes"_s, 422, Json{{"detail", "Ravi does not live in the hostel."}});
  test::run(f->raise());
  EXPECT_EQ(f->errorShown(), u"Ravi does not live in the hostel."_s);
  // After a refusal the field still holds the text as typed, blanks included; trimming applies to
  // what is sent and not to what is shown.
  EXPECT_EQ(f->reason()->text(), u" Dentist "_s);
}

} // namespace

// ---- registrations ----------------------------------------------------------------------------

TEST(HostelRegistrations, StatusWordsAndTheCardsLines) {
  EXPECT_EQ(registrationStatusLabel(u"applied"_s), u"Waiting for a bed"_s);
  EXPECT_EQ(registrationStatusTone(u"allotted"_s), KvTone::ok);
  // An unknown status is made readable: the underscore becomes a space and the first letter a
  // capital. Its tone stays neutral.
  EXPECT_EQ(registrationStatusLabel(u"on_hold"_s), u"On hold"_s);
  EXPECT_EQ(registrationStatusTone(u"on_hold"_s), KvTone::neutral);
  // Covers both halves of each line going missing in turn. A missing session shows a dash but
  // keeps the date, a missing room type leaves the meal without a separator, and the word "null"
  // counts as nothing.
  const struct {
    const char *registration;
    const char *session, *wants;
  } cases[] = {
      {R"({"session":"2025-26","wanted_from":"2025-07-01","room_type":"Triple","meal_plan":"Veg Plan"})",
       "2025-26, from 1 Jul 2025", "Triple · Veg Plan"},
      {R"({"wanted_from":"2025-07-01","meal_plan":" Veg Plan "})", "—, from 1 Jul 2025", "Veg Plan"},
      {R"({"session":"2025-26","room_type":"null"})", "2025-26", "—"},
  };
  for (const auto &c : cases) {
    const auto lines = registrationLines(readJson(c.registration));
    ASSERT_EQ(lines.size(), 4u) << c.registration; // no bed: no fee line
    EXPECT_EQ(lines[0].second, QString::fromUtf8(c.session)) << c.registration;
    EXPECT_EQ(lines[1].second, QString::fromUtf8(c.wants)) << c.registration;
    EXPECT_EQ(lines[2].second, u"—"_s); // applied_on missing
    EXPECT_EQ(lines[3].second, u"—"_s);
  }
}

struct RegistrationsScreen : HostelScreens {
  // Builds n candidates with ids c0, c1 and so on. The first has the word "null" for its class,
  // and its line must then show the admission number alone.
  static Json candidates(int n) {
    Json out = Json::array();
    for (int i = 0; i < n; ++i)
      out.push_back(Json{{"student_id", "c" + std::to_string(i)}, {"name", "Kid " + std::to_string(i)},
                         {"class_name", i == 0 ? Json("null") : Json("7 A")}, {"admission_no", "AD" + std::to_string(i)}});
    return out;
  }
  // Lists the buttons by object name, so a comparison with the full list also catches a button too
  // many, which a search for one name would miss.
  static QStringList buttonsOf(QWidget *card) {
    QStringList out;
    for (QPushButton *b : card->findChildren<QPushButton *>()) out << b->objectName();
    return out;
  }
};

// One registration for each kind of card: one waiting, one with a status the code does not know,
// and one with a bed. The bed's charges add up: 4500 + 3400 = 7900.
const char *kRegistrations = R"({"items":[
  {"id":"g1","status":"applied","name":"Ravi","class_name":"9 A","admission_no":"A5","applied_on":"2025-06-07T09:00:00Z"},
  {"id":"g2","status":"on_hold","name":"Meena"},
  {"id":"g3","status":"allotted","name":"Tara","bed":{"block":"A","room_no":"10","bed_no":1,"room_fee":4500,"mess_fee":3400,"monthly_fee":7900}}]})";

TEST_F(RegistrationsScreen, CountsCandidatesAndWhatEachStatusAllows) {
  sw.fake->reply("GET", u"/api/erp/hostel/registrations?view=open"_s, 200, readJson(kRegistrations)); // no counts at all
  sw.fake->reply("GET", u"/api/erp/hostel/registrations/candidates"_s, 200, candidates(73));
  auto *s = open(new HostelRegistrationsScreen);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  const auto tiles = s->findChildren<KpiTile *>();
  ASSERT_EQ(tiles.size(), 4);
  for (KpiTile *t : tiles) EXPECT_EQ(t->valueLabel()->text(), u"0"_s) << t->label()->text().toStdString();
  auto *card = s->findChild<KvCard *>(u"candidatesCard"_s);
  ASSERT_TRUE(card);
  EXPECT_TRUE(shows(card, u"Asked for the hostel at admission (73)"_s));
  // The heading counts all 73 candidates, but the card draws 50 rows at most, so the two numbers
  // differ.
  EXPECT_EQ(card->findChildren<QPushButton *>(u"registerCandidate"_s).size(), 50);
  EXPECT_TRUE(shows(card, u"AD0"_s)); // the class read as "null" is left out
  const auto cards = s->findChildren<KvCard *>(u"registrationCard"_s);
  ASSERT_EQ(cards.size(), 3);
  EXPECT_EQ(buttonsOf(cards[0]), (QStringList{u"giveBed"_s, u"cancelRegistration"_s}));
  EXPECT_TRUE(shows(cards[0], u"7 Jun 2025"_s));
  EXPECT_TRUE(shows(cards[1], u"On hold"_s));
  // A status the code does not know gets a label but no buttons, since nothing says which steps it
  // allows.
  EXPECT_TRUE(buttonsOf(cards[1]).isEmpty());
  EXPECT_EQ(buttonsOf(cards[2]), QStringList{u"registrationBoard"_s});
  EXPECT_TRUE(shows(cards[2], registrationFeeLine(readJson(kRegistrations)["items"][2]["bed"])));
  // "Give a bed" opens the board for that registration
  cards[0]->findChild<QPushButton *>(u"giveBed"_s)->click();
  settle(2);
  ASSERT_FALSE(sw.navigator.pushed.isEmpty());
  EXPECT_TRUE(qobject_cast<HostelRoomsScreen *>(sw.navigator.pushed.back()));
}

TEST_F(RegistrationsScreen, AFailedCandidatesReadLeavesTheListAndAFailedListShowsItsSentence) {
  sw.fake->reply("GET", u"/api/erp/hostel/registrations?view=open"_s, 200, readJson(kRegistrations));
  // The candidates are an extra to the list. If they cannot be read, their card is left out and
  // the registrations still show.
  sw.fake->reply("GET", u"/api/erp/hostel/registrations/candidates"_s, 500, Json::object());
  auto *s = open(new HostelRegistrationsScreen);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_FALSE(s->findChild<KvCard *>(u"candidatesCard"_s));
  EXPECT_EQ(s->findChildren<KvCard *>(u"registrationCard"_s).size(), 3);

  const struct {
    Json body;
    const char *shown;
  } failures[] = {{Json{{"detail", "Registrations are offline"}}, "Registrations are offline"},
                  {Json{{"detail", " "}}, "Could not load the registrations."}};
  for (const auto &f : failures) {
    sw.fake->reply("GET", u"/api/erp/hostel/registrations?view=closed"_s, 503, f.body);
    // On the second pass the view is already "closed". Choosing it again must still read it again,
    // or the sentence of the first failure would remain on screen.
    s->setView(u"closed"_s);
    for (int i = 0; i < 20 && s->busy(); ++i) settle(1);
    EXPECT_EQ(s->state(), LoadingScreen::State::error);
    EXPECT_EQ(s->error().value_or(QString()), QString::fromUtf8(f.shown));
  }
  EXPECT_FALSE(s->addButton()->isVisible());
}

TEST_F(RegistrationsScreen, ACancelNeedsTwoLettersSendsTheReasonTrimmedOnceAndKeepsItOnFailure) {
  sw.fake->reply("GET", u"/api/erp/hostel/registrations?view=open"_s, 200, readJson(kRegistrations));
  sw.fake->reply("GET", u"/api/erp/hostel/registrations/candidates"_s, 200, Json::array());
  auto *s = open(new HostelRegistrationsScreen);
  s->cancelRegistration(readJson(kRegistrations)["items"][0]);
  settle(2);
  auto *sheet = sw.window.findChild<HtSheet *>(u"cancelRegistrationSheet"_s);
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(shows(sheet, u"Cancel Ravi's registration"_s));
  auto *reason = sheet->findChild<QLineEdit *>(u"cancelReason"_s);
  auto *buttons = sheet->findChild<HtFormButtons *>();
  // One letter inside blanks is refused and two are enough, so the blanks do not count towards the
  // length.
  reason->setText(u"  a  "_s);
  EXPECT_FALSE(buttons->saveButton()->isEnabled());
  reason->setText(u"  ab  "_s);
  EXPECT_TRUE(buttons->saveButton()->isEnabled());
  const QString path = u"/api/erp/hostel/registrations/g1/cancel"_s;
  sw.fake->reply("POST", path, Scripted{.status = 0, .fail = true}); // the reply is lost
  buttons->saveButton()->click();
  settle(3);
  // After a lost reply the sheet stays open with the reason as typed, blanks included, so the
  // press can be repeated without typing again.
  ASSERT_TRUE(sheet->isVisible());
  EXPECT_EQ(reason->text(), u"  ab  "_s);
  EXPECT_FALSE(sheet->findChild<HtFormError *>()->text().isEmpty());
  sw.fake->reply("POST", path, 200, readJson(R"({"id":"g1","status":"cancelled"})"));
  buttons->saveButton()->click();
  settle(4);
  EXPECT_EQ(lastSnack(), u"Ravi's hostel registration is cancelled"_s);
  QStringList keys;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "POST" && test::FakeTransport::pathOf(r) == path) {
      EXPECT_EQ(test::FakeTransport::bodyOf(r), readJson(R"({"reason":"ab"})"));
      keys << QString::fromLatin1(r.header("Idempotency-Key"));
    }
  // Both presses reached the service under one key, so a cancel that had gone through the first
  // time is not taken as a second one.
  ASSERT_EQ(keys.size(), 2);
  EXPECT_EQ(keys[0], keys[1]);
}

// A school's registrations come 40 cards at a time: "Show more" adds the next page after the
// cards shown, in reply order, until every one is shown; a reload keeps how far the list was
// opened, another view starts again at its first page.
TEST_F(RegistrationsScreen, ALongListComesAPageAtATimeAndShowMoreReachesEveryRegistration) {
  const auto registrations = [](int n, const char *status) {
    Json items = Json::array();
    for (int i = 0; i < n; ++i)
      items.push_back(Json{{"id", "g" + std::to_string(i)}, {"status", status}, {"name", "Kid " + std::to_string(i)}});
    return Json{{"items", items}};
  };
  // 95 makes two full pages of 40 and a rest of 15, and 45 makes one page and a rest of 5, so
  // every list ends on a part page.
  sw.fake->reply("GET", u"/api/erp/hostel/registrations?view=open"_s, 200, registrations(95, "allotted"));
  sw.fake->reply("GET", u"/api/erp/hostel/registrations?view=closed"_s, 200, registrations(45, "left"));
  sw.fake->reply("GET", u"/api/erp/hostel/registrations/candidates"_s, 200, Json::array());
  auto *s = open(new HostelRegistrationsScreen);
  // Counts visible cards only, because those of an earlier draw can still be children of the
  // screen while they wait to be deleted.
  const auto shown = [s] {
    QStringList out;
    for (KvCard *c : s->findChildren<KvCard *>(u"registrationCard"_s))
      if (c->isVisibleTo(s)) out << c->accessibleName();
    return out;
  };
  const auto first = [](int n, const QString &label) {
    QStringList out;
    for (int i = 0; i < n; ++i) out << u"Kid "_s + QString::number(i) + u", "_s + label;
    return out;
  };
  const auto more = [s]() -> QPushButton * { // an earlier draw's waits hidden for its deletion
    for (QPushButton *b : s->findChildren<QPushButton *>(u"registrationsMore"_s))
      if (b->isVisibleTo(s)) return b;
    return nullptr;
  };
  const auto settled = [s] {
    for (int i = 0; i < 40 && s->busy(); ++i) settle(1);
    settle(2);
  };
  const struct {
    int cards;
    const char *more; // null: every registration is shown
  } pages[] = {{40, "Show more (55 left)"}, {80, "Show more (15 left)"}, {95, nullptr}};
  // Each round checks the cards shown so far and then opens the next page. The last entry has no
  // text for the button, so the loop must end there and not press it.
  for (const auto &p : pages) {
    EXPECT_EQ(shown(), first(p.cards, u"In a bed"_s));
    if (!p.more) {
      EXPECT_FALSE(more());
      break;
    }
    ASSERT_TRUE(more()) << p.cards;
    EXPECT_EQ(more()->text(), QString::fromUtf8(p.more));
    more()->click();
    settle(2);
  }
  s->reload(); // back from the board, or after a cancel
  settled();
  EXPECT_EQ(shown(), first(95, u"In a bed"_s));
  s->setView(u"closed"_s);
  settled();
  EXPECT_EQ(shown(), first(40, u"Left the hostel"_s));
  ASSERT_TRUE(more());
  EXPECT_EQ(more()->text(), u"Show more (5 left)"_s);
}

// Two sessions, of which y1 is the current one. Both classes belong to y1, so a change to y0
// leaves the class list without them.
struct RegisterSheet : HostelScreens {
  void SetUp() override {
    HostelScreens::SetUp();
    sw.fake->reply("GET", u"/api/erp/academic-years"_s, 200, readJson(R"({"items":[
        {"id":"y0","name":"2024-25","start_date":"2024-04-01","end_date":"2025-03-31","is_current":false},
        {"id":"y1","name":"2025-26","start_date":"2025-04-01","end_date":"2026-03-31","is_current":true}]})"));
    sw.fake->reply("GET", u"/api/erp/classes?limit=100"_s, 200, readJson(R"({"items":[
        {"id":"c8","name":"8","academic_year_id":"y1"},{"id":"c9","name":"9","academic_year_id":"y1"}]})"));
    records("hostel-room-type", readJson(R"([{"data":{"type":"Triple","beds":3,"fee":4500}}])"));
    records("hostel-meal", readJson(R"([{"data":{"name":"Veg Plan","fee":3400}}])"));
    sw.fake->reply("GET", u"/api/erp/students/s5"_s, 200,
                   readJson(R"({"id":"s5","first_name":"Ravi","admission_no":"A5","status":"active","gender":"male"})"));
    // Gives each class one section whose id is made from the class's own, sec-c8 and sec-c9. The
    // students below can then be told apart by the class they came from.
    for (const char *c : {"c8", "c9"})
      sw.fake->reply("GET", u"/api/erp/sections?class_id="_s + QString::fromLatin1(c) + u"&limit=100&offset=0"_s, 200,
                     Json{{"items", Json::array({Json{{"id", std::string("sec-") + c}}})}});
    sw.fake->reply("GET", u"/api/erp/students?section_id=sec-c8&limit=100&offset=0"_s, 200,
                   readJson(R"({"items":[{"id":"s8","first_name":"Esha","admission_no":"A8","status":"active"}]})"));
    sw.fake->reply("GET", u"/api/erp/students?section_id=sec-c9&limit=100&offset=0"_s, 200, readJson(R"({"items":[
        {"id":"s2","first_name":"arun","admission_no":"A2","status":"active"},
        {"id":"s1","first_name":"Zoya","admission_no":"A1","status":"active"},
        {"id":"s3","first_name":"Bala","admission_no":"A3","status":"left"}]})"));
  }
  // The form lives inside a sheet, which is opened before init() starts the reads. A candidate
  // fixes the student from the start; without one the form begins with the session and class
  // pickers.
  RegisterForm *form(std::optional<Json> candidate) {
    auto *sheet = new HtSheet(&sw.window, u"Register"_s);
    auto *f = new RegisterForm(std::move(candidate));
    sheet->form()->addWidget(f);
    sheet->open();
    f->init();
    settle(4);
    return f;
  }
};

TEST_F(RegisterSheet, ACandidatesStudentIsFixedInItsOwnSessionOrTheCurrentOne) {
  // y0 is a known session and is kept although it is not the current one. y7 is not in the list,
  // so the form falls back to y1, the current one.
  const struct {
    const char *year;
    const char *expected;
  } cases[] = {{"y0", "y0"}, {"y7", "y1"}};
  for (const auto &c : cases) {
    RegisterForm *f = form(Json{{"student_id", "s5"}, {"academic_year_id", c.year}, {"guardian_phone", "+91 98450-12345"}});
    ASSERT_TRUE(f->student()) << c.year;
    EXPECT_EQ(f->student()->id, u"s5"_s);
    EXPECT_EQ(f->yearId(), QString::fromLatin1(c.expected));
    EXPECT_FALSE(f->findChild<QPushButton *>(u"regChangeStudent"_s)); // a candidate's student stays
    EXPECT_EQ(f->phone()->text(), u"9845012345"_s);
    // Closes the sheet around this form before the next case opens its own, so that only one is
    // open at a time.
    BottomSheet::of(f)->reject();
    settle(1);
  }
}

TEST_F(RegisterSheet, TheMobileIsCleanedAsTypedAndANineDigitOneKeepsRegisterOff) {
  RegisterForm *f = form(Json{{"student_id", "s5"}});
  const struct {
    const char *typed, *shown;
    bool canRegister;
  } cases[] = {{"+91 98450 12345", "9845012345", true}, {"09845012345", "9845012345", true},
               {"984501234", "984501234", false},       {"", "", true}};
  for (const auto &c : cases) {
    f->phone()->clear();
    // Sends one key at a time, so the cleaning runs on every half-typed number and not once on the
    // whole. "+91 98450 12345" must lose its prefix and "09845012345" its leading 0 along the way.
    QTest::keyClicks(f->phone(), QString::fromLatin1(c.typed));
    EXPECT_EQ(f->phone()->text(), QString::fromLatin1(c.shown)) << c.typed;
    EXPECT_EQ(f->buttons()->saveButton()->isEnabled(), c.canRegister) << c.typed;
    EXPECT_EQ(f->errorShown(), c.canRegister ? QString() : u"Enter a valid 10-digit mobile number for the guardian."_s) << c.typed;
  }
}

TEST_F(RegisterSheet, PickersFollowTheSessionAndClassAndOnlyTheLastClassChosenFills) {
  RegisterForm *f = form(std::nullopt);
  EXPECT_FALSE(f->buttons()->saveButton()->isEnabled()); // no student yet
  EXPECT_TRUE(f->errorShown().isEmpty());                // and that is not said
  // Both picks are made before anything settles, so two reads are under way. Esha, the one student
  // of c8, must not turn up in the list even if her reply comes last.
  f->pickClass(u"c8"_s);
  f->pickClass(u"c9"_s); // before the first class's students arrive
  settle(4);
  ASSERT_TRUE(f->classStudents());
  QStringList names;
  for (const StudentRecord &st : *f->classStudents()) names << st.name();
  // "Z" is 90 and "a" is 97, so Zoya comes before arun. Bala has left and is not offered.
  EXPECT_EQ(names, (QStringList{u"Zoya"_s, u"arun"_s})); // active only, by character code
  f->setStudent(f->classStudents()->front());
  f->setWantedFrom(u"2025-07-01"_s);
  settle(1);
  ASSERT_TRUE(f->findChild<QPushButton *>(u"regChangeStudent"_s));
  // A date and a class belong to a session, so both are cleared with it: 1 July 2025 would lie
  // outside 2024-25. The student belongs to no session and is kept.
  f->setSession(u"y0"_s);
  settle(1);
  EXPECT_TRUE(f->wantedFrom().isEmpty());
  EXPECT_FALSE(f->classStudents());
  ASSERT_TRUE(f->student()); // the student stays
  f->findChild<QPushButton *>(u"regChangeStudent"_s)->click();
  settle(2);
  EXPECT_FALSE(f->student());
  EXPECT_TRUE(f->findChild<KvPicker *>(u"regClass"_s));
}

TEST_F(RegisterSheet, AMealPlanAloneShowsItsFeeAndARegistrationIsSentOnceTrimmed) {
  RegisterForm *f = form(Json{{"student_id", "s5"}});
  f->guardian()->setText(u"  Mr. Rao "_s);
  // No room type is chosen, so the room counts as 0 in the sum: 0 + 3,400 = 3,400.
  f->setMealPlan(u"Veg Plan"_s);
  // The session y1 runs from 1 April 2025 to 31 March 2026, so 1 March falls a month too early and
  // the button goes off, while 1 July below lies inside.
  f->setWantedFrom(u"2025-03-01"_s); // before the session
  settle(1);
  EXPECT_TRUE(shows(f, u"Expected monthly fee: room ₹0 + mess ₹3,400 = ₹3,400. It is set when the bed is given."_s));
  EXPECT_EQ(f->errorShown(), u"The start date must fall inside the 2025-26 session."_s);
  EXPECT_FALSE(f->buttons()->saveButton()->isEnabled());
  f->setWantedFrom(u"2025-07-01"_s);
  settle(1);
  ASSERT_TRUE(f->buttons()->saveButton()->isEnabled());
  sw.fake->reply("POST", u"/api/erp/hostel/registrations"_s, Scripted{.status = 0, .fail = true});
  f->buttons()->saveButton()->click();
  settle(3);
  EXPECT_FALSE(f->errorShown().isEmpty());
  EXPECT_EQ(f->guardian()->text(), u"  Mr. Rao "_s); // nothing typed is lost
  sw.fake->reply("POST", u"/api/erp/hostel/registrations"_s, 201, readJson(R"({"id":"g9","name":"Ravi"})"));
  // Stays unset until the sheet has finished, which tells a sheet still open from one that closed
  // without a value.
  std::optional<QVariant> closedWith;
  // Connected before the press, since the sheet closes during the save. The value is copied out at
  // that moment, so the check below does not need the sheet any more.
  QObject::connect(BottomSheet::of(f), &QDialog::finished, &sw.window, [&closedWith, sheet = BottomSheet::of(f)] { closedWith = sheet->value(); });
  f->buttons()->saveButton()->click();
  settle(3);
  ASSERT_TRUE(closedWith);
  EXPECT_EQ(closedWith->toString(), u"Ravi is registered for the hostel"_s);
  QStringList keys;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "POST" && test::FakeTransport::pathOf(r) == u"/api/erp/hostel/registrations"_s) {
      // Both attempts must carry the same body: the guardian's name trimmed, the session filled in
      // by the form, and each field left empty sent as null.
      EXPECT_EQ(test::FakeTransport::bodyOf(r), readJson(R"({"student_id":"s5","academic_year_id":"y1","wanted_from":"2025-07-01",
        "room_type":null,"meal_plan":"Veg Plan","guardian_name":"Mr. Rao","guardian_phone":null,"notes":null})"));
      keys << QString::fromLatin1(r.header("Idempotency-Key"));
    }
  // The first send lost its reply and the second succeeded. Under one key the service can treat
  // them as one registration.
  ASSERT_EQ(keys.size(), 2);
  EXPECT_EQ(keys[0], keys[1]);
}

} // namespace kavrel::hostel
