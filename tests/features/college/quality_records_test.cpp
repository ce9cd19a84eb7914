// The teacher's exam duties, the NAAC figures and the AISHE return: their texts, exports and
// bodies, then each screen on a scripted service: an answer goes once and the card shows the
// new status, a year already chosen reads nothing, and a mistyped year established sends
// nothing and keeps what was typed.
#include "college_screen_fixture.h"
#include "features/college/aishe_screen.h"
#include "features/college/exam_duties_screen.h"
#include "features/college/form_text.h"
#include "features/college/naac_screen.h"
#include "features/common/kv_picker.h"

#include <QLineEdit>
#include <QPushButton>

namespace kavrel::college_extras {
namespace {

using test::run;
using test::settle;

// The status word alone picks the pill's label and its colours. Declined and pending share the
// grey tone, so their labels are what tells them apart.
TEST(DutyTexts, StatusPillsAndFees) {
  const struct {
    const char *status, *label;
    Tone tone;
  } looks[] = {{"invited", "Invited", tone::amber},   {"accepted", "Accepted", tone::green}, {"declined", "Declined", tone::grey},
               {"completed", "Completed", tone::blue}, {"pending", "Pending", tone::grey}};
  for (const auto &l : looks) {
    SCOPED_TRACE(l.status);
    const DutyLook look = dutyLook(QString::fromLatin1(l.status));
    EXPECT_EQ(look.label, QString::fromLatin1(l.label));
    EXPECT_EQ(look.tone.bg, l.tone.bg);
  }
  // A fee may come as text or as a number, and both give whole rupees with Indian grouping: 1200.5
  // rounds up to ₹1,201. Zero, null, text that is no number, a negative amount and 1e300, which no
  // integer type can hold, give an empty string, so nothing is added to the line.
  const struct {
    Json fee;
    const char *text;
  } fees[] = {{Json("2500"), " · fee ₹2,500"}, {Json(1500), " · fee ₹1,500"}, {Json(1200.5), " · fee ₹1,201"},
              {Json(0), ""},                   {Json(), ""},                   {Json("abc"), ""},
              {Json(-40), ""},                 {Json(1e300), ""}};
  for (const auto &f : fees) EXPECT_EQ(dutyFee(f.fee), QString::fromUtf8(f.text)) << f.fee.dump();
  // A dot sets the session apart, while programme and semester are joined by a comma and read as
  // one piece.
  EXPECT_EQ(dutyLine(Json::parse(R"({"session":"Nov exams","programme":"BCom","semester_no":3})")), u"Nov exams · BCom, semester 3"_s);
}

// Figure and unit are worked out separately from one metric. The unit turns singular when the
// value equals one, be it 1, "1" or 1.0, and keeps its letter case: "activities" gives "activity"
// and "UNITS" gives "UNIT". An empty value shows a dash and leaves the unit as it came. Rupee
// numbers are rounded and grouped, so 123456.6 gives ₹1,23,457, but "12 lakh" is text and passes
// through with no sign added.
TEST(NaacTexts, FiguresAndUnits) {
  const struct {
    const char *metric, *figure, *unit;
  } cases[] = {
      {R"({"value":1,"unit":"students"})", "1", "student"},
      {R"({"value":"1","unit":"students"})", "1", "student"},
      {R"({"value":1.0,"unit":"activities"})", "1", "activity"},
      {R"({"value":2,"unit":"students"})", "2", "students"},
      {R"({"value":1,"unit":"UNITS"})", "1", "UNIT"},
      {R"({"value":"","unit":"students"})", "—", "students"},
      {R"({"value":7})", "7", ""},
      {R"({"value":123456.6,"unit":"₹"})", "₹1,23,457", "₹"},
      {R"({"value":"12 lakh","unit":"₹"})", "12 lakh", "₹"},
      {R"({"value":82.5,"unit":"%"})", "82.5%", "%"},
      {R"({"value":7.25})", "7.25", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.metric);
    const Json m = Json::parse(c.metric);
    EXPECT_EQ(naacFigure(m), QString::fromUtf8(c.figure));
    EXPECT_EQ(naacUnit(m), QString::fromUtf8(c.unit));
  }
}

TEST(NaacTexts, TheExportKeepsValuesAsReceived) {
  const Json reply = Json::parse(R"({"year":"2025-26","criteria":[{"criterion":5,"title":"Support","metrics":[
    {"code":"5.1","title":"Fees","value":250000,"unit":"₹","source":" ","notes":"see file","evidence_url":"https://x.example/f"},
    {"code":"5.2","title":"Rate","value":82.5,"unit":"%","source":"Results"}, "junk"]}, {"criterion":6}]})");
  // Two rows come from three metrics and two criteria: the entry "junk" is not an object and is
  // skipped, and criterion 6 has no metrics, so it adds nothing.
  const ExportRows rows = naacRows(reply);
  ASSERT_EQ(rows.size(), 2);
  // The value stays 250000, without the sign and commas the screen would give it, so a spreadsheet
  // can still read it as a number. The source is only a space and counts as empty, so the notes
  // take its column.
  EXPECT_EQ(rows[0], (QStringList{u"5. Support"_s, u"5.1"_s, u"Fees"_s, u"250000"_s, u"₹"_s, u"see file"_s, u"https://x.example/f"_s}));
  // The percent sign stays in the unit column, unlike on screen, where the figure would read
  // 82.5%.
  EXPECT_EQ(rows[1][3], u"82.5"_s);
  EXPECT_EQ(rows[1][5], u"Results"_s);
}

TEST(AisheTexts, GenderCellsYearEstablishedAndTheExport) {
  // The cells end with the total: 3 male, 2 female, 0 for a count the reply lacks and 1
  // unspecified sent as text make 6.
  EXPECT_EQ(genderCells(Json::parse(R"({"male":3,"female":2,"unspecified":"1"})")), (QStringList{u"3"_s, u"2"_s, u"0"_s, u"1"_s, u"6"_s}));
  // Fractions are cut, not rounded, and text that is no number counts as 0. The total adds the
  // cells as shown, so 2.9 adds 2.
  EXPECT_EQ(genderCells(Json::parse(R"({"male":2.9,"female":"x"})")), (QStringList{u"2"_s, u"0"_s, u"0"_s, u"0"_s, u"2"_s}));

  // Blank input is allowed and means no year, while a word, a decimal, a sign or a two-digit year
  // is refused. Spaces around a good year do not matter.
  const struct {
    const char *typed;
    Json value;
    bool refused;
  } years[] = {{"1987", 1987, false}, {" 1987 ", 1987, false}, {"", nullptr, false},     {"  ", nullptr, false},
               {"nineteen", nullptr, true}, {"19.87", nullptr, true}, {"-1987", nullptr, true}, {"87", nullptr, true}};
  for (const auto &y : years) {
    SCOPED_TRACE(y.typed);
    const EstablishedRead r = readEstablished(QString::fromLatin1(y.typed));
    // Blank and refused input both read as null, so the problem text is what tells "clear the
    // year" from "do not send".
    EXPECT_EQ(r.value, y.value);
    EXPECT_EQ(!r.problem.isEmpty(), y.refused);
  }
  EXPECT_EQ(readEstablished(u"nineteen"_s).problem, u"Type the year established as a number, such as 1987."_s);

  const Json reply = Json::parse(R"({"year":"2025-26","enrolment":[{"programme":"BCom","year_of_study":2,"male":4,"female":5}],
    "foreign":[{"country":"Nepal","students":2}],
    "results":[{"programme":"BCom","appeared":20,"passed":18,"passed_60":9,"female_appeared":20,"female_passed":12}]})");
  const ExportRows rows = aisheRows(reply);
  // One row each comes from enrolment, non-teaching staff, foreign students and results, in that
  // order.
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0], (QStringList{u"Enrolment"_s, u"BCom · year 2"_s, u"4"_s, u"5"_s, u"0"_s, u"0"_s, u"9"_s}));
  // the missing non-teaching staff still gives its row, of zeros
  EXPECT_EQ(rows[1], (QStringList{u"Non-teaching staff"_s, u"All"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
  // The reply gives no split by gender here, so those cells stay empty instead of claiming zeros,
  // and the 2 students stand in the total.
  EXPECT_EQ(rows[2], (QStringList{u"Foreign students"_s, u"Nepal"_s, {}, {}, {}, {}, u"2"_s}));
  // The columns count those who passed: 12 women and 18 in total. The number who appeared is kept
  // in the text of the second cell.
  EXPECT_EQ(rows[3], (QStringList{u"Final-year results"_s, u"BCom: appeared 20, passed 18, 60%+ 9"_s, {}, u"12"_s, {}, {}, u"18"_s}));
}

TEST_F(CollegeScreens, ADutyIsAnsweredOnceAndTheCardShowsItsNewStatus) {
  const QString path = u"/api/erp/college/examiners/mine"_s;
  Json duties = Json::parse(R"([
    {"id":"d1","role_label":"Evaluator","code":"FA101","title":"Accounting","status":"accepted","fee":"2500"},
    {"id":"d2","role_label":"Moderator","code":"EC102","title":"Economics","status":"completed"},
    {"id":"d3","role_label":"Setter","code":"MK201","title":"Marketing","status":"on_hold"}])");
  // The list is scripted before the screen opens, because opening reads it and the next check
  // expects the cards to be there.
  sw.fake->reply("GET", path, 200, duties);
  auto *s = open<ExamDutiesScreen>();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  // An accepted duty can still be declined, but offers no second accept.
  EXPECT_FALSE(s->findChild<QPushButton *>(u"accept_d1"_s));
  EXPECT_TRUE(s->findChild<QPushButton *>(u"decline_d1"_s));
  // A completed duty is closed, so it takes no answer at all.
  EXPECT_FALSE(s->findChild<QPushButton *>(u"accept_d2"_s));
  EXPECT_FALSE(s->findChild<QPushButton *>(u"decline_d2"_s));
  // A status the screen does not know keeps both buttons, so a new word from the service does not
  // lock the teacher out.
  EXPECT_TRUE(s->findChild<QPushButton *>(u"accept_d3"_s));
  EXPECT_TRUE(s->findChild<QPushButton *>(u"decline_d3"_s));
  QStringList pills;
  for (KvChip *p : s->findChildren<KvChip *>()) pills << p->label();
  // An unknown status is shown as it came with its first letter raised: on_hold gives On_hold,
  // with the underscore kept.
  EXPECT_TRUE(pills.contains(u"On_hold"_s)) << pills.join(u"|"_s).toStdString();

  // a refusal leaves the card as it was
  sw.fake->reply("POST", u"/api/erp/college/examiners/d1/respond"_s, 409, Json{{"detail", "The paper is already set."}});
  // The 409 carries its reason in "detail", and that text reaches the user as it stands. The
  // decline button has to be usable again afterwards, or the teacher could not retry.
  run(s->respond(u"d1"_s, false));
  EXPECT_EQ(lastSnack(), u"The paper is already set."_s);
  EXPECT_TRUE(s->findChild<QPushButton *>(u"decline_d1"_s)->isEnabled());

  sw.fake->reply("POST", u"/api/erp/college/examiners/d1/respond"_s, 200,
                 Json{{"role_label", "Evaluator"}, {"code", "FA101"}, {"status", "declined"}});
  // The list is given the new status as well, so a read made after the answer agrees with the
  // answer's own reply.
  duties[0]["status"] = "declined";
  sw.fake->reply("GET", path, 200, duties);
  run(s->respond(u"d1"_s, false));
  waitIdle(s);
  EXPECT_EQ(lastBody("POST"), (Json{{"accept", false}}));
  // The message is put together from the role, code and status in the reply to the POST.
  EXPECT_EQ(lastSnack(), u"Evaluator for FA101: declined"_s);
  // Declining swaps the buttons: accept is offered again and decline goes.
  EXPECT_TRUE(s->findChild<QPushButton *>(u"accept_d1"_s));
  EXPECT_FALSE(s->findChild<QPushButton *>(u"decline_d1"_s));
  EXPECT_FALSE(s->answering());
}

TEST_F(CollegeScreens, NaacReadsTheChosenYearAndTheEntryKeepsTheTypedFigure) {
  // The first request names no year; the screen takes the year it shows from this reply. Metric
  // 1.3 is manual with a null value, which is why 1 of the 2 counts as filled.
  const Json reply = Json::parse(R"({"year":"2025-26","years":["2025-26","2024-25"],"filled":1,"total":2,"criteria":[
    {"criterion":1,"title":"Curricular","metrics":[
      {"code":"1.1","title":"Courses","kind":"computed","value":12,"unit":"courses","source":"Counted"},
      {"code":"1.3","title":"Value-added","kind":"manual","value":null,"unit":"courses"}]}]})");
  sw.fake->reply("GET", u"/api/erp/college/naac"_s, 200, reply);
  auto *s = open<NaacScreen>();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_EQ(s->year(), u"2025-26"_s);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"Entered by the IQAC"_s));
  EXPECT_TRUE(e2e::shownTexts(s).contains(u" of 2 metrics have a figure"_s));
  // The count is taken before the year already on show is chosen again, so an extra read would
  // show up as a difference.
  const int reads = int(sent("GET").size());
  s->chooseYear(u"2025-26"_s);
  settle(3);
  EXPECT_EQ(int(sent("GET").size()), reads);

  // Only the year differs from the first reply, and it is scripted under the address that carries
  // the query, so the screen must ask for 2024-25 by name to get it.
  Json older = reply;
  older["year"] = "2024-25";
  sw.fake->reply("GET", u"/api/erp/college/naac?year=2024-25"_s, 200, older);
  s->chooseYear(u"2024-25"_s);
  waitIdle(s);
  EXPECT_EQ(test::FakeTransport::pathOf(sent("GET").back()), u"/api/erp/college/naac?year=2024-25"_s);
  EXPECT_EQ(s->year(), u"2024-25"_s);

  // The sheet opens on a metric that already has a value and notes, so the body below also proves
  // that old notes can be cleared.
  NaacEntrySheet entry(Json::parse(R"({"code":"1.3","title":"Value-added","unit":"courses","value":4,"notes":"old"})"), s->year(), s);
  entry.field(0)->setText(u" 5 "_s);
  entry.field(1)->setText(u"   "_s);
  // The figure goes out as the text typed, spaces included, and not as a number. Notes of only
  // spaces and an evidence link not given both go as null.
  EXPECT_EQ(entry.saveBody(), Json::parse(R"({"metric_code":"1.3","year":"2024-25","value":" 5 ","notes":null,"evidence_url":null})"));
}

// This return has empty enrolment and category lists, which bring up the empty-state texts checked
// below. The save test also copies it, with another year, as the reply to the read that follows.
const char *kAishe = R"({"year":"2025-26","blocks":[{"label":"Enrolment","status":"partial"}],
  "profile":{"aishe_code":"C-1","established_year":1987},"enrolment":[],"category":[]})";

TEST_F(CollegeScreens, AMistypedYearEstablishedIsRefusedAndAGoodOneSaved) {
  // The list of years comes from the NAAC address. Its failure must not keep the return itself
  // from filling.
  sw.fake->reply("GET", u"/api/erp/college/naac"_s, 500, Json{{"detail", "down"}});
  sw.fake->reply("GET", u"/api/erp/college/aishe"_s, 200, Json::parse(kAishe));
  auto *s = open<AisheScreen>();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  // without the NAAC years the return's own year is the only choice
  EXPECT_EQ(s->years(), QStringList{u"2025-26"_s});
  EXPECT_EQ(s->field(0)->text(), u"C-1"_s);
  EXPECT_EQ(s->field(4)->text(), u"1987"_s);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"Nobody is studying in a batch."_s));
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"No data available in table"_s));

  s->field(4)->setText(u"nineteen"_s);
  run(s->save());
  // The mistyped year is caught before anything is sent, so the other profile fields are not saved
  // on their own either.
  EXPECT_TRUE(sent("PUT").empty());
  EXPECT_EQ(lastSnack(), u"Type the year established as a number, such as 1987."_s);
  EXPECT_EQ(s->field(4)->text(), u"nineteen"_s);

  s->field(4)->setText(u" 1990 "_s);
  s->field(8)->setText(u"  "_s);
  sw.fake->reply("PUT", u"/api/erp/college/aishe/profile"_s, 200, Json{{"ok", true}});
  Json after = Json::parse(kAishe);
  after["profile"]["established_year"] = 1990;
  // The read after the save names the year on show, unlike the first one, so this address needs a
  // reply of its own.
  sw.fake->reply("GET", u"/api/erp/college/aishe?year=2025-26"_s, 200, after);
  run(s->save());
  waitIdle(s);
  const Json body = lastBody("PUT");
  EXPECT_EQ(body["established_year"], Json(1990));
  // The body is const, so looking up a key does not add it: a null address below means the key was
  // sent with null, not left out.
  EXPECT_EQ(body["aishe_code"], Json("C-1"));
  EXPECT_EQ(body["address"], Json());
  // Sorted by name, "address" would come before "aishe_code", so this also shows that the keys
  // keep the order in which the form adds them.
  EXPECT_EQ(body.begin().key(), "aishe_code");
  // The field holds the year without the spaces typed around it.
  EXPECT_EQ(s->field(4)->text(), u"1990"_s);
}

} // namespace
} // namespace kavrel::college_extras
