// The ID card template's rules, and its screen on a scripted service.
#include "core/api/erp_api.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/id_cards/id_card_sample.h"
#include "features/id_cards/id_card_template_logic.h"
#include "features/id_cards/id_card_template_screen.h"
#include "support/json_literal.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::school_config {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Shows order and switches in one string, with + for on and - for off.
QString shown(const IdFields &f) {
  QStringList out;
  for (const auto &[key, on] : f) out << key + (on ? u"+"_s : u"-"_s);
  return out.join(u' ');
}

TEST(IdCardRules, StoredFieldsAreNormalised) {
  // The editor's list ends with the eight known keys, once each. Unknown keys and non-objects are
  // dropped, and if no known key remains the defaults apply. Otherwise the stored order leads and
  // missing keys follow, switched off, in default order. For a repeat the first entry wins: name
  // on, then name off, gives name+. Values other than a real true count as off.
  const std::pair<const char *, const char *> cases[] = {
      {"null", "photo+ name+ classDesig+ idNo+ blood+ address- phone+ validTill+"},
      {"[]", "photo+ name+ classDesig+ idNo+ blood+ address- phone+ validTill+"},
      {R"([{"key":"logo","on":true},3,"name"])", "photo+ name+ classDesig+ idNo+ blood+ address- phone+ validTill+"},
      {R"([{"key":"name","on":true},{"key":"photo","on":true}])",
       "name+ photo+ classDesig- idNo- blood- address- phone- validTill-"},
      {R"([{"key":"name","on":true},{"key":"name","on":false},{"key":"phone","on":"true"},{"key":"blood","on":1}])",
       "name+ phone- blood- photo- classDesig- idNo- address- validTill-"},
  };
  for (const auto &[stored, want] : cases) EXPECT_EQ(shown(normaliseIdFields(J(stored))), QString::fromLatin1(want)) << stored;
}

TEST(IdCardRules, DesignFallsBackOnEmptyOrWrongValues) {
  // An empty theme and a numeric accent fall back to their defaults, and so does the missing
  // orientation. A non-empty text is kept without checking it against known choices, as the odd
  // card size shows.
  const IdDesign d = idDesignFrom(J(R"({"theme":"","accent":7,"customHex":"#112233","cardSize":"Huge 1 x 1 m"})"));
  EXPECT_EQ(d.value(u"theme"_s), u"modern"_s);
  EXPECT_EQ(d.value(u"accent"_s), u"brand"_s);
  EXPECT_EQ(d.value(u"customHex"_s), u"#112233"_s);
  EXPECT_EQ(d.value(u"orientation"_s), u"Portrait"_s);
  EXPECT_EQ(d.value(u"cardSize"_s), u"Huge 1 x 1 m"_s);
  // The label depends on the kind of card: one key stands for the roll number or the employee ID.
  // An unknown key is shown as it is.
  EXPECT_EQ(idFieldLabel(u"idNo"_s, false), u"Roll No"_s);
  EXPECT_EQ(idFieldLabel(u"idNo"_s, true), u"Employee ID"_s);
  EXPECT_EQ(idFieldLabel(u"logo"_s, true), u"logo"_s);
}

TEST(IdCardRules, MovesTogglesAndTheMergeKeepWhatOthersStored) {
  const IdFields f = defaultIdFields();
  // A move past either end, or of an unknown key, returns the list unchanged, so callers need no
  // bounds check.
  EXPECT_EQ(moveIdField(f, u"photo"_s, -1), f);
  EXPECT_EQ(moveIdField(f, u"validTill"_s, 1), f);
  EXPECT_EQ(moveIdField(f, u"nope"_s, 1), f);
  EXPECT_EQ(moveIdField(f, u"name"_s, -1)[0].first, u"name"_s);
  EXPECT_FALSE(toggleIdField(f, u"photo"_s)[0].second);
  EXPECT_TRUE(f[0].second); // the argument is left as it was

  // Stands for the stored document at the time of saving. It holds a setting and two field keys
  // that the editor doesn't know and must not lose.
  const Json fresh = J(R"({"theme":"curve","printer":"front desk","fields":[{"key":"photo","on":true},{"key":"qr","on":true},{"key":"logo","on":false}]})");
  IdDesign design = idDesignFrom(fresh);
  design = applyIdPreset(design, idCardPresets()[0]);
  // The design replaces the known settings in the stored document, so curve becomes the preset's
  // corner, while printer survives.
  const Json merged = mergeIdTemplate(fresh, design, f);
  EXPECT_EQ(merged["printer"], "front desk");
  EXPECT_EQ(merged["theme"], "corner");
  EXPECT_EQ(merged["accent"], "amber");
  EXPECT_EQ(merged["orientation"], "Portrait");
  // Eight known fields plus the two unknown ones, which go after them with their switches
  // untouched.
  ASSERT_EQ(merged["fields"].size(), 10u);
  EXPECT_EQ(merged["fields"][8], J(R"({"key":"qr","on":true})"));
  EXPECT_EQ(merged["fields"][9], J(R"({"key":"logo","on":false})"));
}

TEST(IdCardRules, SampleAndColours) {
  // The doubled hyphen adds no empty part, so three words give three letters.
  EXPECT_EQ(schoolInitials(u"green-valley--high"_s), u"GVH"_s);
  EXPECT_EQ(schoolDomainWord(u"Green-Valley 2!"_s), u"greenvalley2"_s);
  // With no letter or digit left, the word falls back to "school".
  EXPECT_EQ(schoolDomainWord(u"--"_s), u"school"_s);
  // The sample takes its initials from the slug, so green-valley gives GV in both the ID and the
  // e-mail; the empty school name becomes "School".
  const IdCardData student = idCardSample(false, QString(), u"green-valley"_s);
  EXPECT_EQ(student.school, u"School"_s);
  EXPECT_EQ(student.fields.value(u"idNo"_s), u"GV/2025/0001"_s);
  EXPECT_EQ(student.email, u"parent.gv@gmail.com"_s);
  EXPECT_EQ(idCardSample(true, u"X"_s, QString()).fields.value(u"idNo"_s), u"EMP/2025/0042"_s);
  // The leading # is optional and case doesn't matter, but there must be exactly six hex digits;
  // the result is opaque.
  EXPECT_EQ(parseHex(u"#12ab9F"_s), std::optional(opaque(0x12AB9F)));
  EXPECT_EQ(parseHex(u"12ab9"_s), std::nullopt);
  EXPECT_EQ(parseHex(u"12ab9g"_s), std::nullopt);
  EXPECT_EQ(IdCardTemplate::resolve(u"odd"_s, u"teal"_s, QString(), Json()).theme, IdCardTheme::modern);
  EXPECT_EQ(IdCardTemplate::resolve(u"wave"_s, u"teal"_s, QString(), Json()).primary, opaque(0x14B8A6));
  // An unreadable custom colour and an unknown accent both end at the same brand colour.
  EXPECT_EQ(IdCardTemplate::resolve(u"wave"_s, u"custom"_s, u"zz"_s, Json()).primary, opaque(0x6C4BFF));
  EXPECT_EQ(IdCardTemplate::resolve(u"wave"_s, u"nope"_s, QString(), Json()).primary, opaque(0x6C4BFF));
}

// Lets a test start the leave question without waiting, since the test itself must click the
// answer. The result is written through the pointer after the dialog closes, so the caller's
// variable has to live until then.
QCoro::Task<void> ask(IdCardTemplateScreen *s, bool *stays) {
  const bool leave = co_await s->confirmLeave();
  *stays = !leave;
}

// Fixture that scripts the template document and records what is written to it; other requests go
// to the handler that was there before.
struct IdCardScreen : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  std::deque<std::pair<int, Json>> reads; // replies to the document's GETs, in turn (the last repeats)
  std::optional<Json> written;
  int putStatus = 200;

  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      if (test::FakeTransport::pathOf(r) == u"/api/erp/settings/id_card_template") {
        if (r.method == "PUT") {
          // Keeps the whole body of the latest write, so an empty value means that no save reached
          // the service.
          written = test::FakeTransport::bodyOf(r);
          return {putStatus, QByteArray::fromStdString(Json{{"detail", "refused"}}.dump())};
        }
        // A test must fill the replies before opening the screen, as front() needs at least one.
        // The last reply is never removed and answers further reads.
        auto reply = reads.front();
        if (reads.size() > 1) reads.pop_front();
        return {reply.first, QByteArray::fromStdString(reply.second.dump())};
      }
      return base(r);
    };
  }
  IdCardTemplateScreen *open() {
    auto *screen = new IdCardTemplateScreen;
    screen->setParent(&sw.window);
    screen->resize(1280, 800);
    sw.window.show();
    screen->show();
    settle(60);
    return screen;
  }
};

TEST_F(IdCardScreen, NothingStoredStartsFromDefaultsAndASaveWritesItWhole) {
  // A 404 means that nothing is stored yet, so the screen opens with defaults; a 500 is treated as
  // a failed load.
  reads = {{404, J(R"({"detail":"No settings document"})")}};
  IdCardTemplateScreen *screen = open();
  ASSERT_FALSE(screen->error());
  EXPECT_FALSE(screen->dirty());
  // Seven counts the fields that are on: eight defaults less address.
  EXPECT_EQ(screen->caption(), u"Modern Ribbon • Blue Accent • 7 Fields"_s);
  screen->setDesign(u"accent"_s, u"custom"_s);
  EXPECT_TRUE(screen->dirty());
  screen->typeCustomColour(u" 12ab9f "_s);
  // Typed colours are trimmed and get their #, but the letters keep their case.
  EXPECT_EQ(screen->design().value(u"customHex"_s), u"#12ab9f"_s);
  screen->typeCustomColour(u"12ab9"_s); // five digits change nothing
  EXPECT_EQ(screen->design().value(u"customHex"_s), u"#12ab9f"_s);
  EXPECT_EQ(screen->design().value(u"accent"_s), u"custom"_s);
  screen->setSide(IdCardSide::back);
  EXPECT_EQ(screen->caption(), u"Modern Ribbon • Custom Accent • Back"_s);
  ASSERT_TRUE(test::run(screen->save()));
  ASSERT_TRUE(written);
  EXPECT_EQ((*written)["value"]["customHex"], "#12ab9f");
  // Fields that are off are written too, so eight are stored and not seven.
  EXPECT_EQ((*written)["value"]["fields"].size(), 8u);
  EXPECT_EQ(lastSnack(), u"Template saved"_s);
  EXPECT_FALSE(screen->dirty());
}

TEST_F(IdCardScreen, ASaveKeepsOthersKeysAndAFailedReadWritesNothing) {
  // The first reply feeds the load, the second the read made by the save. The signature appears in
  // the second alone, so it survives because a save merges into a fresh copy.
  reads = {{200, J(R"({"key":"id_card_template","value":{"theme":"wave","fields":[{"key":"name","on":true}]}})")},
           {200, J(R"({"key":"id_card_template","value":{"theme":"wave","signature":"principal.png"}})")}};
  IdCardTemplateScreen *screen = open();
  EXPECT_EQ(shown(screen->fields()), u"name+ photo- classDesig- idNo- blood- address- phone- validTill-"_s);
  // Applying a preset also saves it, so the write is there without a call to save().
  test::run(screen->applyPreset(idCardPresets()[5])); // Sky Blue, a student design
  ASSERT_TRUE(written);
  EXPECT_EQ((*written)["value"]["signature"], "principal.png");
  EXPECT_EQ((*written)["value"]["theme"], "wave");
  EXPECT_EQ((*written)["value"]["accent"], "blue");
  EXPECT_EQ(lastSnack(), u"Applied & saved \"Sky Blue\""_s);
  EXPECT_FALSE(screen->staffCard());

  // Clears the earlier write, so the check below can tell that the failed save sent nothing.
  written.reset();
  reads = {{500, J(R"({"detail":"Database unavailable"})")}};
  screen->setFields(toggleIdField(screen->fields(), u"photo"_s));
  // The read before the write fails, and without a fresh copy to merge into, the save stops.
  EXPECT_FALSE(test::run(screen->save()));
  EXPECT_FALSE(written);
  EXPECT_EQ(lastSnack(), u"Could not save: Database unavailable"_s);
  EXPECT_TRUE(screen->dirty()); // the edit stays
}

TEST_F(IdCardScreen, ALoadFailureShowsTheErrorAndNoSave) {
  reads = {{500, J(R"({"detail":"Database unavailable"})")}};
  IdCardTemplateScreen *screen = open();
  ASSERT_TRUE(screen->error());
  EXPECT_EQ(*screen->error(), u"Could not load the template.\nDatabase unavailable"_s);
  // After a failed load the button is off, which keeps defaults from being saved over a document
  // that couldn't be read.
  EXPECT_FALSE(screen->findChild<QToolButton *>(u"saveTemplate"_s)->isEnabled());
}

TEST_F(IdCardScreen, LeavingWithEditsAsksFirst) {
  reads = {{404, J(R"({})")}};
  IdCardTemplateScreen *screen = open();
  // False means that the screen didn't take over the back action.
  EXPECT_FALSE(screen->handleBack()); // nothing changed: straight back
  screen->setDesign(u"orientation"_s, u"Landscape"_s);
  // Looks for the open question among the top-level windows and clicks the named button. The
  // visibility check skips a dialog that is closed but not yet deleted; false means there was none
  // to answer.
  const auto answer = [](const char *button) {
    settle(20);
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == u"choiceDialog" && d->isVisible()) {
        QTest::mouseClick(d->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        return true;
      }
    return false;
  };
  bool stay = true;
  ask(screen, &stay);
  ASSERT_TRUE(answer("dismiss")); // keep editing
  settle(20);
  EXPECT_TRUE(stay);
  EXPECT_FALSE(written);
  // The first answer kept the edit unsaved, so the question comes up again.
  ask(screen, &stay);
  ASSERT_TRUE(answer("alternative")); // save, then go
  // Waits longer than after a dismissal, because the save's read and write have to finish before
  // the answer is known.
  settle(60);
  EXPECT_FALSE(stay);
  ASSERT_TRUE(written);
  EXPECT_EQ((*written)["value"]["orientation"], "Landscape");
  EXPECT_FALSE(screen->dirty());
}

} // namespace
} // namespace kavrel::school_config
