// The placement desk's texts, offers and exports; then the drive's applicants, the company
// form and the student's drives on a scripted service: an offer that is no number sends
// nothing and keeps what was typed, a typed offer goes with any stage, and a refused withdraw
// still reads the drives again.
#include "e2e/screen_waits.h"
#include "features/college/placement_screens.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"

#include <QComboBox>
#include <QLabel>
#include "features/common/kv_picker.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::college_extras {
namespace {

using test::run;
using test::Scripted;
using test::settle;

TEST(PlacementTexts, DriveLinesEligibilityAndPills) {
  // The CTC arrives as the string "7.0" and is printed as 7. One backlog is singular, and
  // programmes are given as a count, not by name.
  const Json full = Json::parse(R"({"company":"Infosys","role":"Systems Engineer","ctc_lpa":"7.0","location":"Pune",
    "drive_date":"2025-02-12","apply_by":"2025-02-05","min_cgpa":6.5,"max_backlogs":1,"programme_ids":["p1","p2","p3"],
    "applicants":40,"selected":3})");
  EXPECT_EQ(driveLine(full), u"7 LPA · Pune · on 12 Feb 2025 · apply by 05 Feb 2025"_s);
  EXPECT_EQ(driveRoleLine(full), u"Systems Engineer · 7 LPA"_s);
  EXPECT_EQ(driveCountsLine(full), u"12 Feb 2025 · 40 applied · 3 selected"_s);
  EXPECT_EQ(eligibilityLine(full), u"Eligibility: CGPA 6.5+, at most 1 backlog, 3 programmes"_s);

  // A blank location is dropped like an absent one, so driveLine has nothing left and returns an
  // empty string. A max_backlogs of 0 is a real limit and is still printed.
  const Json bare = Json::parse(R"({"role":"Trainee","location":"  ","max_backlogs":0,"programme_ids":["p1"],"applicants":0,"selected":0})");
  EXPECT_EQ(driveLine(bare), QString());
  EXPECT_EQ(driveRoleLine(bare), u"Trainee"_s);
  EXPECT_EQ(driveCountsLine(bare), u"Date to be set · 0 applied · 0 selected"_s);
  EXPECT_EQ(eligibilityLine(bare), u"Eligibility: at most 0 backlogs, 1 programme"_s);
  // With no limits at all the line says so outright instead of being empty.
  EXPECT_EQ(eligibilityLine(Json::object()), u"Eligibility: all programmes"_s);
  // A CTC that is present but unreadable shows a dash, whereas an absent one leaves the whole part
  // out, as with the bare drive.
  EXPECT_EQ(driveRoleLine(Json::parse(R"({"role":"X","ctc_lpa":"abc"})")), u"X · — LPA"_s);

  // The offer is added to the label only for a selected application: the shortlisted row has 9 and
  // does not show it. A null offer adds nothing, and an unknown status keeps its own text in grey.
  const struct {
    const char *application, *label;
    Tone tone;
  } pills[] = {
      {R"({"status":"applied"})", "Applied", tone::grey},
      {R"({"status":"shortlisted","offer_ctc_lpa":9})", "Shortlisted", tone::amber},
      {R"({"status":"selected","offer_ctc_lpa":8})", "Selected · 8 LPA", tone::green},
      {R"({"status":"selected","offer_ctc_lpa":null})", "Selected", tone::green},
      {R"({"status":"rejected"})", "Not selected", tone::red},
      {R"({"status":"withdrawn"})", "Withdrawn", tone::grey},
      {R"({"status":"on_hold"})", "on_hold", tone::grey},
  };
  for (const auto &p : pills) {
    SCOPED_TRACE(p.application);
    const ApplicationLook look = applicationLook(Json::parse(p.application));
    // The expected labels contain a middle dot, so they are read as UTF-8.
    EXPECT_EQ(look.label, QString::fromUtf8(p.label));
    EXPECT_EQ(look.tone.fg, p.tone.fg);
  }
}

TEST(PlacementTexts, OffersAreNumbersOfLakhsOrRefused) {
  // Blank and refused both give no value; only the problem text tells them apart. Blank means no
  // offer was typed and is fine. "1e3" is refused although it could be read as 1000, and "99999"
  // is a plain number but too large.
  const struct {
    const char *typed;
    std::optional<double> value;
    bool refused;
  } cases[] = {
      {"", std::nullopt, false},     {"   ", std::nullopt, false}, {"8.5", 8.5, false}, {" 12 ", 12, false},
      {"8,5", std::nullopt, true},   {"abc", std::nullopt, true},  {"-1", std::nullopt, true},
      {"1e3", std::nullopt, true},   {"99999", std::nullopt, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    const OfferRead r = readOffer(QString::fromUtf8(c.typed));
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(!r.problem.isEmpty(), c.refused);
  }
  EXPECT_EQ(readOffer(u"8,5"_s).problem, u"Type the offer in lakhs a year as a number, such as 8.5."_s);
  // 8.0 is printed as 8, and a null offer drops the "at" part.
  EXPECT_EQ(markedText(Json::parse(R"({"status":"selected","offer_ctc_lpa":8.0})")), u"Marked selected at 8 LPA"_s);
  EXPECT_EQ(markedText(Json::parse(R"({"status":"rejected","offer_ctc_lpa":null})")), u"Marked rejected"_s);
}

TEST(PlacementTexts, ExportsKeepValuesAsReceived) {
  // The second applicant has a blank university number, so the export falls back to admission_no
  // and writes A2 in that column.
  const Json drive = Json::parse(R"({"company":"Infosys","role":"SE","applications":[
    {"name":"Asha","university_reg_no":"UNI1","admission_no":"A1","programme":"BCom","batch":"B24","cgpa":7.0,"backlogs":0,"status":"selected","offer_ctc_lpa":7.5},
    {"name":"Ravi","university_reg_no":"  ","admission_no":"A2","status":"withdrawn"}]})");
  EXPECT_EQ(applicantsFileName(drive), u"applicants-Infosys-SE.csv"_s);
  // Absent names leave both dashes in place, so the name still has its fixed shape.
  EXPECT_EQ(applicantsFileName(Json::object()), u"applicants--.csv"_s);
  const ExportRows rows = applicantRows(drive);
  ASSERT_EQ(rows.size(), 2);
  // 7.0 keeps its decimal here, unlike on screen, where the same kind of value is printed as 7.
  EXPECT_EQ(rows[0], (QStringList{u"Asha"_s, u"UNI1"_s, u"BCom"_s, u"B24"_s, u"7.0"_s, u"0"_s, u"selected"_s, u"7.5"_s}));
  // Absent values become empty cells, so each row keeps eight cells and stays under the right
  // headings.
  EXPECT_EQ(rows[1], (QStringList{u"Ravi"_s, u"A2"_s, {}, {}, {}, {}, u"withdrawn"_s, {}}));

  const Json report = Json::parse(R"({"batches":[{"batch":"B24","programme":"BCom","students":40,"placed":18,"placed_pct":45.0,"offers":20,"highest_lpa":9.5}]})");
  // The last two cells are empty because the batch has no values for them; 45.0 is again written
  // as received.
  EXPECT_EQ(reportRows(report)[0],
            (QStringList{u"B24"_s, u"BCom"_s, u"40"_s, u"18"_s, u"45.0"_s, u"20"_s, u"9.5"_s, {}, {}}));
  EXPECT_EQ(placedText(Json::parse(R"({"placed":18,"placed_pct":45})")), u"18 (45%)"_s);
  // A percentage sent as text is still read as a number. If it cannot be read it becomes a dash,
  // and if it is absent the brackets go too.
  EXPECT_EQ(placedText(Json::parse(R"({"placed":7,"placed_pct":"46.7"})")), u"7 (46.7%)"_s);
  EXPECT_EQ(placedText(Json::parse(R"({"placed":7,"placed_pct":"n/a"})")), u"7 (—%)"_s);
  EXPECT_EQ(placedText(Json::parse(R"({"placed":7})")), u"7"_s);
}

TEST(PlacementTexts, DriveNumbersAreBoundedAndTheBacklogsWhole) {
  // Blank fields are sent as null, not 0. Backlogs are cut to a whole number, so 2.7 goes as 2,
  // while 6.125 keeps all its decimals. A comma is refused, not taken as a decimal point.
  const struct {
    const char *ctc, *cgpa, *backlogs;
    const char *body; // the three as sent, or null when refused
    const char *problem;
  } cases[] = {
      {"", " ", "", R"([null,null,null])", ""},
      {"6", "6.5", "2.7", R"([6,6.5,2])", ""},
      {"6,5", "", "", nullptr, "CTC, CGPA and backlogs must be numbers."},
      {"6.125", "", "", R"([6.125,null,null])", ""},
      {"", "11", "", nullptr, "The minimum CGPA cannot exceed 10"},
      {"", "", "-1", nullptr, "The most backlogs cannot be negative"},
  };
  for (const auto &c : cases) {
    // Starting from a std::string makes each + join text; two char pointers could not be added.
    SCOPED_TRACE(std::string(c.ctc) + "|" + c.cgpa + "|" + c.backlogs);
    const DriveNumbers n = driveNumbers(QString::fromUtf8(c.ctc), QString::fromUtf8(c.cgpa), QString::fromUtf8(c.backlogs));
    // An empty expected problem means the numbers were accepted. Only the start is compared, so a
    // row need not hold the whole message.
    if (*c.problem) EXPECT_TRUE(n.problem.startsWith(QString::fromUtf8(c.problem))) << n.problem.toStdString();
    else EXPECT_TRUE(n.problem.isEmpty()) << n.problem.toStdString();
    // Comparing the text tells 6 from 6.0, which a comparison by value would treat as equal; a
    // whole CTC is sent without a decimal.
    if (c.body) EXPECT_EQ(Json::array({n.ctc, n.minCgpa, n.maxBacklogs}).dump(), Json::parse(c.body).dump());
  }
  EXPECT_EQ(postedText(Json{{"notified", 1}}), u"Drive posted; 1 eligible student told"_s);
  // No notified count reads as 0, which takes the plural.
  EXPECT_EQ(postedText(Json::object()), u"Drive posted; 0 eligible students told"_s);
}

// Each test gets a fresh signed-in window. Replies must be in place before open(), and waitIdle()
// is called again after an action that makes the screen reload.
struct PlacementScreens : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  void TearDown() override {
    settle();
    // Finishes pending deleteLater() calls before the window that holds the screens is destroyed.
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
    // Stops after 60 turns even if the screen is still busy, leaving the test's own checks to
    // fail.
    for (int i = 0; i < 60 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
  }
  // Filters by method only, so a test that expects one PATCH also proves that none went to another
  // path.
  std::vector<Json> sent(const char *method) const {
    std::vector<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method) out.push_back(test::FakeTransport::bodyOf(r));
    return out;
  }
};

// One applicant for each case: a1 can be given an offer, a2 is selected with a null offer, and a3
// has withdrawn. The same text, with one stage altered, later serves as the reloaded drive.
const char *kDrive = R"({"id":"d1","company":"Infosys","role":"SE","ctc_lpa":6.5,"status":"open","applications":[
  {"id":"a1","name":"Asha","status":"applied"},
  {"id":"a2","name":"Ravi","status":"selected","offer_ctc_lpa":null},
  {"id":"a3","name":"Mira","status":"withdrawn"}]})";

TEST_F(PlacementScreens, AnOfferThatIsNoNumberSendsNothingAndATypedOneGoesWithAnyStage) {
  const QString path = u"/api/erp/college/placement/drives/d1"_s;
  sw.fake->reply("GET", path, 200, Json::parse(kDrive));
  auto *s = open<DriveDetailScreen>(u"d1"_s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  // withdrawn: no stage to choose; selected: no offer to type, its empty offer reads as a dash
  EXPECT_FALSE(s->statusPicker(u"a3"_s));
  ASSERT_TRUE(s->statusPicker(u"a2"_s));
  EXPECT_FALSE(s->offerField(u"a2"_s));
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"— LPA"_s));
  ASSERT_TRUE(s->offerField(u"a1"_s));
  // The drive's own CTC is only a hint in the empty field; it is not typed text.
  EXPECT_EQ(s->offerField(u"a1"_s)->placeholderText(), u"6.5"_s);

  // Typed with key events, so this also shows that the field lets a comma in; the refusal comes
  // later, from update().
  QTest::keyClicks(s->offerField(u"a1"_s), u"8,5"_s);
  run(s->update(u"a1"_s, u"selected"_s));
  EXPECT_TRUE(sent("PATCH").empty());
  EXPECT_EQ(lastSnack(), u"Type the offer in lakhs a year as a number, such as 8.5."_s);
  EXPECT_EQ(s->offerField(u"a1"_s)->text(), u"8,5"_s);
  // The picker shows the stored stage again, not the one that was refused.
  EXPECT_EQ(s->statusPicker(u"a1"_s)->currentData().toString(), u"applied"_s);

  // choosing the stored stage sends nothing either
  s->statusPicker(u"a1"_s)->activated(0);
  settle(2);
  EXPECT_TRUE(sent("PATCH").empty());

  s->offerField(u"a1"_s)->setText(u"8.5"_s);
  sw.fake->reply("PATCH", u"/api/erp/college/placement/applications/a1"_s, 200, Json{{"status", "shortlisted"}, {"offer_ctc_lpa", 8.5}});
  // The reloaded drive has the new stage but no offer for a1, so the 8.5 found in the field at the
  // end can only be what was typed.
  Json after = Json::parse(kDrive);
  after["applications"][0]["status"] = "shortlisted";
  // Scripted before update(), which reads the drive again once the PATCH has succeeded.
  sw.fake->reply("GET", path, 200, after);
  run(s->update(u"a1"_s, u"shortlisted"_s));
  // Waits for the reload, as the picker is checked against the new stage.
  waitIdle(s);
  ASSERT_EQ(sent("PATCH").size(), 1u);
  // The offer goes along although the stage is shortlisted and not selected.
  EXPECT_EQ(sent("PATCH")[0], (Json{{"status", "shortlisted"}, {"offer_ctc_lpa", 8.5}}));
  EXPECT_EQ(lastSnack(), u"Marked shortlisted at 8.5 LPA"_s);
  // the reload shows the new stage, and what was typed is still there
  EXPECT_EQ(s->statusPicker(u"a1"_s)->currentData().toString(), u"shortlisted"_s);
  EXPECT_EQ(s->offerField(u"a1"_s)->text(), u"8.5"_s);
  EXPECT_FALSE(s->statusBusy());
}

TEST_F(PlacementScreens, AFailedLoadSaysWhyAndTheCompanyBodyNullsClearedFields) {
  sw.fake->reply("GET", u"/api/erp/college/placement/drives/d9"_s, 404, Json{{"detail", "No such drive."}});
  auto *s = open<DriveDetailScreen>(u"d9"_s);
  EXPECT_EQ(s->state(), LoadingScreen::State::error);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"No such drive."_s));

  // website, contact_name and contact_phone are absent from the stored company, and saveBody() has
  // to give them as null.
  auto *sheet = new CompanySheet(Json::parse(R"({"id":"c1","name":"Infosys","sector":"IT","contact_email":"a@b.c","notes":"Old"})"), s);
  // Field 4 is the contact email. Clearing it must send null, so that the stored address is
  // removed and not kept.
  sheet->field(4)->clear();
  sheet->field(0)->setText(u" I "_s);
  // " I " trims to one character, which is too short for a name. " IBM " is accepted and is saved
  // without its spaces.
  EXPECT_FALSE(sheet->submitButton()->isEnabled());
  sheet->field(0)->setText(u" IBM "_s);
  EXPECT_TRUE(sheet->submitButton()->isEnabled());
  EXPECT_EQ(sheet->saveBody(), Json::parse(R"({"name":"IBM","sector":"IT","website":null,"contact_name":null,
    "contact_email":null,"contact_phone":null,"notes":"Old"})"));
  // Equality does not depend on the order of keys here, so the first key is checked apart; sorted
  // by name it would be contact_email.
  EXPECT_EQ(sheet->saveBody().begin().key(), "name");
  delete sheet;
}

TEST_F(PlacementScreens, TheStudentSeesTheServersVerdictAndARefusedWithdrawStillReloads) {
  const QString mine = u"/api/erp/college/placement/mine"_s;
  // Each drive stands for one outcome: d1 may be applied to again, d2 is refused with the
  // service's reason, d3 is selected and offers neither button, and d4 can still be withdrawn.
  const Json reply = Json::parse(R"({"me":{"programme":"BCom","batch":"B24","cgpa":7.25,"backlogs":1},"drives":[
    {"id":"d1","company":"Infosys","role":"SE","eligible":true,"application":{"status":"withdrawn"}},
    {"id":"d2","company":"TCS","role":"Analyst","eligible":false,"reason":"Needs a CGPA of 8 or more."},
    {"id":"d3","company":"HDFC","role":"Officer","eligible":true,"application":{"status":"selected","offer_ctc_lpa":8}},
    {"id":"d4","company":"Wipro","role":"Dev","eligible":true,"application":{"status":"shortlisted"}}]})");
  sw.fake->reply("GET", mine, 200, reply);
  auto *s = open<MyPlacementsScreen>();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  const QStringList shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"BCom · B24 · CGPA 7.25 · 1 backlog"_s));
  EXPECT_TRUE(shown.contains(u"Needs a CGPA of 8 or more."_s));
  EXPECT_TRUE(s->findChild<QPushButton *>(u"apply_d1"_s)); // withdrawn: may apply again
  EXPECT_FALSE(s->findChild<QPushButton *>(u"apply_d2"_s));
  EXPECT_FALSE(s->findChild<QPushButton *>(u"apply_d3"_s));
  EXPECT_FALSE(s->findChild<QPushButton *>(u"withdraw_d3"_s));
  ASSERT_TRUE(s->findChild<QPushButton *>(u"withdraw_d4"_s));

  sw.fake->reply("POST", u"/api/erp/college/placement/drives/d4/withdraw"_s, 409, Json{{"detail", "Interviews have begun."}});
  sw.fake->reply("GET", mine, 200, reply);
  // Counted before the action, so the comparison below sees just the reload and not the first
  // load.
  const int reads = sw.fake->count("GET", mine);
  // The second argument is false for withdrawing: the request goes to the withdraw path scripted
  // above.
  run(s->act(u"d4"_s, false));
  waitIdle(s);
  EXPECT_EQ(lastSnack(), u"Interviews have begun."_s);
  EXPECT_EQ(sw.fake->count("GET", mine), reads + 1);
  EXPECT_FALSE(s->actionBusy());
  // The same reply is read again, so d4 is still shortlisted and its button must be usable once
  // more.
  EXPECT_TRUE(s->findChild<QPushButton *>(u"withdraw_d4"_s)->isEnabled());
}

TEST_F(PlacementScreens, TheDriveFormKeepsWhatTheChoicesLackAndANewDriveIsOpen) {
  // The drives screen is here only as a parent for the two sheets, so an empty list will do.
  sw.fake->reply("GET", u"/api/erp/college/placement/drives"_s, 200, Json::array());
  auto *s = open<PlacementDrivesScreen>();
  // A null drive makes the sheet a form for a new one.
  auto *fresh = new DriveFormSheet(Json(), s);
  fresh->takeChoices({Json{{"id", "c1"}, {"name", "Infosys"}}}, {});
  fresh->roleField()->setText(u"SE"_s);
  EXPECT_FALSE(fresh->submitButton()->isEnabled()); // no company yet
  fresh->chooseCompany(u"c1"_s);
  EXPECT_TRUE(fresh->submitButton()->isEnabled());
  fresh->ctcField()->setText(u"6,5"_s);
  EXPECT_FALSE(fresh->submitButton()->isEnabled());
  // isHidden() looks at the banner's own flag. isVisible() would be false in any case, as the
  // sheet itself is never shown.
  EXPECT_FALSE(fresh->numberBanner()->isHidden());
  fresh->ctcField()->setText(u"six"_s);
  EXPECT_FALSE(fresh->submitButton()->isEnabled());
  // said beside the greyed-out button too, not only in the banner at the foot of the form
  EXPECT_FALSE(fresh->problemLabel()->isHidden());
  EXPECT_EQ(fresh->problemLabel()->text(), u"CTC, CGPA and backlogs must be numbers."_s);
  // An empty CTC is allowed, so both messages go away and the body below carries null.
  fresh->ctcField()->setText(u""_s);
  EXPECT_TRUE(fresh->numberBanner()->isHidden());
  EXPECT_TRUE(fresh->problemLabel()->isHidden());
  EXPECT_EQ(fresh->saveBody()["status"], "open");
  EXPECT_EQ(fresh->saveBody()["ctc_lpa"], Json());
  EXPECT_EQ(fresh->saveBody()["programme_ids"], Json::array());
  delete fresh;

  // Neither company c9 nor programme p9 is among the choices given next. Saving must not lose them
  // merely because the form cannot show them.
  const Json stored = Json::parse(R"({"id":"d1","company":"Gone Ltd","company_id":"c9","role":"SE","ctc_lpa":6.5,"status":"closed",
    "drive_date":"2025-02-12","max_backlogs":1,"programme_ids":["p1","p9"]})");
  auto *edit = new DriveFormSheet(stored, s);
  edit->takeChoices({Json{{"id", "c1"}, {"name", "Infosys"}}}, {Json{{"id", "p1"}, {"name", "BCom"}}, Json{{"id", "p2"}, {"name", "BBA"}}});
  // The picker has nothing to select for c9, yet the body still sends it: the stored id is
  // replaced only by a choice.
  EXPECT_FALSE(edit->companyPicker()->selectedId());
  auto *chip = edit->findChild<QPushButton *>(u"programme_p2"_s);
  ASSERT_TRUE(chip);
  chip->setChecked(true);
  // Clears the drive date: true picks drive_date, and the empty day is sent as null.
  edit->setDay(true, {});
  const Json body = edit->saveBody();
  EXPECT_EQ(body["company_id"], "c9");
  // Stored programmes keep their order, including the unlisted p9, and the newly ticked one is
  // added at the end.
  EXPECT_EQ(body["programme_ids"], Json::parse(R"(["p1","p9","p2"])"));
  // An edited drive keeps its stored status; only a new one starts as open.
  EXPECT_EQ(body["status"], "closed");
  EXPECT_EQ(body["drive_date"], Json());
  EXPECT_EQ(body["ctc_lpa"], 6.5);
  EXPECT_EQ(body["max_backlogs"], 1);
  // Collects the keys as the body yields them, since the order in which they are sent is part of
  // what is checked.
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"company_id", "role", "ctc_lpa", "location", "drive_date", "apply_by", "min_cgpa",
                                            "max_backlogs", "programme_ids", "description", "status"}));
  delete edit;
}

} // namespace
} // namespace kavrel::college_extras
