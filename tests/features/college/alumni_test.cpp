// The alumni: the directory's path, lines and export, the record's save body and form, the
// message's result; then the directory and the graduate's own record on a scripted service.
#include "college_screen_fixture.h"
#include "features/college/alumni_screens.h"
#include "features/college/form_text.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace kavrel::college_extras {
namespace {

using test::run;
using test::settle;

TEST(AlumniTexts, PathsLinesAndTheExport) {
  // A filter that is empty or only blanks leaves no parameter behind. The search is trimmed at
  // both ends before its inner spaces become plus signs, and the ampersand in "a&b c" must go as
  // %26, or it would start a new parameter.
  const struct {
    const char *batch, *occupation, *search, *path;
  } paths[] = {
      {"", "", "", "/api/erp/college/alumni"},
      {"", "", "   ", "/api/erp/college/alumni"},
      {"", "employed", " north campus ", "/api/erp/college/alumni?occupation=employed&q=north+campus"},
      {"42", "business", "", "/api/erp/college/alumni?batch_id=42&occupation=business"},
      {"", "", "a&b c", "/api/erp/college/alumni?q=a%26b+c"},
  };
  for (const auto &p : paths)
    EXPECT_EQ(alumniPath(QString::fromLatin1(p.batch), QString::fromLatin1(p.occupation), QString::fromLatin1(p.search)),
              QString::fromLatin1(p.path));

  EXPECT_EQ(alumnusNowLine(Json::parse(R"({"occupation_label":"Employed","designation":"Analyst","organisation":"Infosys"})")),
            u"Employed · Analyst, Infosys"_s);
  EXPECT_EQ(alumnusNowLine(Json::parse(R"({"occupation_label":"Employed","designation":" "})")), u"Employed"_s);
  // The occupation label decides first: when it is blank the line says "Not known", even with a
  // designation present.
  EXPECT_EQ(alumnusNowLine(Json::parse(R"({"occupation_label":" ","designation":"Analyst"})")), u"Not known"_s);
  EXPECT_EQ(alumnusContactLine(Json::parse(R"({"email":"a@b.c","phone":"98450"})")), u"a@b.c · 98450"_s);
  EXPECT_EQ(alumnusContactLine(Json::object()), QString());

  // The phone arrives as a number and still has to come out as text. The second record has just a
  // name, which shows what missing values turn into.
  const ExportRows rows = alumniRows({Json::parse(R"({"name":"Asha","phone":98450,"consent":true})"), Json::parse(R"({"name":"Ravi"})")});
  EXPECT_EQ(rows[0][9], u"98450"_s);
  EXPECT_EQ(rows[0][11], u"Yes"_s);
  EXPECT_EQ(rows[1][11], u"No"_s);
  // A sparse record must still fill its whole row, or its cells would slide under the wrong
  // headings in the export.
  EXPECT_EQ(rows[1].size(), alumniHeader().size());
}

TEST(AlumniTexts, TheSaveBodySendsHiddenFieldsAndKeepsAnUnknownOccupation) {
  // The consent here is the string "yes", not a boolean, and reads as no consent.
  AlumnusDraft d = AlumnusDraft::of(Json::parse(
      R"({"email":" a@b.c ","organisation":"Infosys","designation":"","occupation":"unknown","consent":"yes"})"));
  EXPECT_FALSE(d.consent);
  // Empty values go as null instead of being left out, and the email loses its outer blanks.
  EXPECT_EQ(d.toJson(), Json::parse(R"({"email":"a@b.c","phone":null,"city":null,"organisation":"Infosys","designation":null,
    "linkedin":null,"occupation":"unknown","consent":false})"));
  // Sorted keys would put "city" first, so this shows that the body keeps the order in which its
  // keys were written.
  EXPECT_EQ(d.toJson().begin().key(), "email");

  int changes = 0;
  AlumnusFields f(&d, [&] { ++changes; });
  // an id outside the four shows the hint and both fields under their own labels
  EXPECT_FALSE(f.occupationPicker()->selectedId());
  ASSERT_TRUE(f.field("organisation"));
  EXPECT_EQ(f.field("organisation")->findChild<FieldLabel *>()->caption(), u"Organisation"_s);
  // The same two fields serve both cases; the occupation just changes their captions, to
  // Institution and Course here.
  f.chooseOccupation(u"higher_studies"_s);
  EXPECT_EQ(f.field("organisation")->findChild<FieldLabel *>()->caption(), u"Institution"_s);
  EXPECT_EQ(f.field("designation")->findChild<FieldLabel *>()->caption(), u"Course"_s);
  f.field("designation")->setText(u" MBA "_s);
  f.chooseOccupation(u"other"_s);
  EXPECT_FALSE(f.field("organisation"));
  f.consentBox()->setChecked(true);
  EXPECT_EQ(changes, 3);
  // The body is made from the draft, not from the fields on view, so the course typed under higher
  // studies is still sent, trimmed, after the switch to "other".
  EXPECT_EQ(d.toJson()["designation"], Json("MBA"));
  EXPECT_EQ(d.toJson()["occupation"], Json("other"));
  EXPECT_EQ(d.toJson()["consent"], Json(true));
  // An empty choice clears the occupation, which then goes as null.
  f.chooseOccupation(QString());
  EXPECT_EQ(d.toJson()["occupation"], Json());
}

TEST(AlumniTexts, WhoGotTheMessage) {
  const struct {
    const char *reply, *sentence, *line, *addresses;
  } cases[] = {
      {R"({"in_app":1,"unreachable":0})", "1 alumnus got it in the app.", "", ""},
      {R"({"in_app":12,"unreachable":1,"by_email":[{"email":"a@b.c"}]})", "12 alumni got it in the app. 1 has no email and no login.",
       "One cannot sign in; send it by email:", "a@b.c"},
      {R"({"in_app":0,"unreachable":3,"by_email":[{"email":"a@b.c"},{},{"email":"c@d.e"}]})",
       "0 alumni got it in the app. 3 have no email and no login.", "These 3 cannot sign in; send it to them by email:", "a@b.c, , c@d.e"},
      {R"("sent")", "0 alumni got it in the app.", "", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.reply);
    // The last reply is a bare string. mapOf turns it into an empty map, so its counts read as 0
    // and both email lines stay empty.
    const Json r = college_core::mapOf(Json::parse(c.reply));
    EXPECT_EQ(sentSentence(r), QString::fromLatin1(c.sentence));
    EXPECT_EQ(byEmailLine(r), QString::fromLatin1(c.line));
    EXPECT_EQ(byEmailAddresses(r), QString::fromLatin1(c.addresses));
  }
}

TEST_F(CollegeScreens, TheMessageWaitsForItsLengthsAndGoesToEveryBatchTrimmed) {
  WriteToAlumniSheet w({}, &sw.window);
  // Lengths are taken after trimming: " AB " has four characters but counts as two and is refused,
  // while " Meet " counts as four and passes.
  w.titleField()->setText(u" AB "_s);
  w.messageField()->setText(u"Hello there"_s);
  EXPECT_FALSE(w.submitButton()->isEnabled());
  w.titleField()->setText(u" Meet "_s);
  EXPECT_TRUE(w.submitButton()->isEnabled());
  // The message is measured the same way: three letters are too few and the five of "Hello" are
  // enough.
  w.messageField()->setText(u" Hi! "_s);
  EXPECT_FALSE(w.submitButton()->isEnabled());
  w.messageField()->setText(u" Hello "_s);
  // The sheet was opened without a batch, and a null batch_id stands for every batch.
  EXPECT_EQ(w.sendBody(), Json::parse(R"({"title":"Meet","body":"Hello","batch_id":null})"));
}

TEST_F(CollegeScreens, TheDirectoryOffersExportAndWritingOnlyWhenThereIsSomethingToDo) {
  // Scripted before the screen opens, because opening it starts the read.
  sw.fake->reply("GET", u"/api/erp/college/alumni"_s, 200,
                 Json::parse(R"({"summary":{"alumni":0,"consent":0},"alumni":[],"batches":[]})"));
  auto *s = open<AlumniDirectoryScreen>();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"No graduates yet: students become alumni when their batch graduates."_s));
  // isHidden() asks whether the button itself was hidden, whatever the state of the widgets around
  // it.
  EXPECT_TRUE(s->exportButton()->isHidden());
  EXPECT_TRUE(s->writeButton()->isHidden());

  sw.fake->reply("GET", u"/api/erp/college/alumni?occupation=unknown"_s, 200,
                 Json::parse(R"({"summary":{"alumni":4,"consent":0},"alumni":[{"name":"Asha","student_id":"s1"}],"batches":[]})"));
  s->setOccupation(u"unknown"_s);
  waitIdle(s);
  EXPECT_FALSE(s->exportButton()->isHidden());
  // rows but nobody who may be contacted: still no writing
  EXPECT_TRUE(s->writeButton()->isHidden());
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"Not to be contacted"_s));

  // typing waits for the pause, then reads with the search
  sw.fake->reply("GET", u"/api/erp/college/alumni?occupation=unknown&q=zz"_s, 200,
                 Json::parse(R"({"summary":{"alumni":4,"consent":2},"alumni":[],"batches":[]})"));
  QTest::keyClicks(s->searchField(), u"zz"_s);
  EXPECT_TRUE(s->searchTimer()->isActive());
  // Taken after both keystrokes and before the pause ends, so the two letters together may add
  // just one read.
  const int reads = int(sent("GET").size());
  // Stopping the timer and raising its signal by hand skips the wait. A timer left running could
  // fire again and spoil the count of reads.
  s->searchTimer()->stop();
  QMetaObject::invokeMethod(s->searchTimer(), "timeout");
  waitIdle(s);
  EXPECT_EQ(int(sent("GET").size()), reads + 1);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"Nobody matches."_s));
  // Writing follows the summary's count of people who consent, here 2, and not the rows on view,
  // of which there are none.
  EXPECT_FALSE(s->writeButton()->isHidden());
}

TEST_F(CollegeScreens, TheGraduateSavesTheRecordAndSeesWhetherItWent) {
  const QString path = u"/api/erp/college/alumni/me"_s;
  // The reply says graduated but has no record, and the screen still shows the waiting text: it is
  // the record that opens the form.
  sw.fake->reply("GET", path, 200, Json::parse(R"({"graduated":true})"));
  auto *s = open<MyAlumniRecordScreen>();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"Your alumni record opens when your batch graduates."_s));
  EXPECT_TRUE(s->saveButton()->isHidden());

  sw.fake->reply("GET", path, 200,
                 Json::parse(R"({"graduated":true,"record":{"programme":"BCom","batch":"B21","graduated":"2024-06-30","email":"a@b.c",
                   "occupation":"employed","organisation":"Infosys","consent":true}})"));
  // Refresh reads past the client's cache
  s->refreshButton()->click();
  waitIdle(s);
  ASSERT_TRUE(s->fields());
  EXPECT_FALSE(s->saveButton()->isHidden());
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"BCom · B21 · graduated 2024-06-30"_s));
  EXPECT_EQ(s->fields()->consentBox()->text(), u"The college may contact me about alumni events, mentoring and placements"_s);

  // The email is emptied and the occupation changed before the first save, so both attempts carry
  // the same edits.
  s->fields()->field("email")->setText(QString());
  s->fields()->chooseOccupation(u"other"_s);
  sw.fake->reply("PUT", path, 422, Json{{"detail", "Check the phone number."}});
  run(s->save());
  settle(2);
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"Check the phone number."_s));
  EXPECT_FALSE(s->saved());
  // After a refusal the button must be usable again, or the graduate could not correct the record
  // and resend it.
  EXPECT_TRUE(s->saveButton()->isEnabled());

  sw.fake->reply("PUT", path, 200, Json{{"ok", true}});
  run(s->save());
  settle(2);
  EXPECT_TRUE(s->saved());
  EXPECT_TRUE(e2e::shownTexts(s).contains(u"Saved. Thank you for keeping in touch."_s));
  // A save that succeeds also removes the message left by the refused one.
  EXPECT_FALSE(e2e::shownTexts(s).contains(u"Check the phone number."_s));
  const Json body = lastBody("PUT");
  EXPECT_EQ(body["email"], Json());
  EXPECT_EQ(body["occupation"], Json("other"));
  // the hidden organisation still goes
  EXPECT_EQ(body["organisation"], Json("Infosys"));
}

} // namespace
} // namespace kavrel::college_extras
