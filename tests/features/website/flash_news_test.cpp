// The flash news on a scripted service: the strip, adding over a freshly read document,
// hiding the only item, and a document whose content cannot be read.
#include "features/common/snack.h"
#include "features/website/flash_news_screen.h"
#include "website_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace kavrel::website {
namespace {

using test::FakeTransport;
using test::run;

const QString kSettings = u"/api/erp/site/settings"_s;

using Flash = WebsiteFixture;

TEST_F(Flash, AnItemIsAddedOverTheDocumentAsItIsNowAndTheFieldsClear) {
  // Four entries are served and three survive: A, C and B in that order. C is switched off, so it
  // counts as an item but stays out of the strip, which reads A and B only.
  sw.fake->reply("GET", kSettings, 200,
                 Json{{"status", "draft"},
                      {"content", {{"flash_news", Json::array({Json{{"text", "A"}}, Json{{"text", ""}},
                                                              Json{{"id", "c"}, {"text", "C"}, {"enabled", false}},
                                                              Json{{"id", "b"}, {"text", "B"}}})}}}});
  auto *screen = open(new FlashNewsScreen);
  EXPECT_EQ(screen->items().size(), 3u); // the entry without text is dropped
  EXPECT_EQ(screen->findChild<QPushButton *>(u"publishFlash"_s)->text(), u"Publish"_s);
  EXPECT_TRUE(screen->findChild<QPushButton *>(u"publishFlash"_s)->isEnabled()); // a site not live still publishes
  EXPECT_TRUE(shown(screen).contains(u"A  ·  B"_s));

  // Both fields are still empty, so the click must stop at the message before a PUT is sent. The
  // click starts the work without a task to wait for, hence the turns of the loop before the
  // checks.
  screen->findChild<QPushButton *>(u"addFlash"_s)->click();
  test::settle(2);
  EXPECT_EQ(lastSnack(), u"Enter the flash news text"_s);
  EXPECT_TRUE(sent("PUT", kSettings).isEmpty());

  // meanwhile another screen changed the tagline
  sw.fake->reply("GET", kSettings, 200,
                 Json{{"status", "draft"}, {"content", {{"tagline", "New"}, {"flash_news", Json::array()}}}});
  sw.fake->reply("PUT", kSettings, 200, Json::object());
  screen->textField()->setText(u" Fees due "_s);
  screen->linkField()->setText(u"   "_s);
  // The list that is sent comes from the screen and the rest of the content from a new read. The
  // second GET has an empty flash_news and a new tagline, yet the PUT carries the three items held
  // plus the new one, and that tagline. Saving the document from the first read would undo the
  // other screen's change.
  run(screen->add());
  const auto puts = sent("PUT", kSettings);
  ASSERT_EQ(puts.size(), 1);
  const Json content = FakeTransport::bodyOf(puts[0])["content"];
  EXPECT_EQ(FakeTransport::bodyOf(puts[0]).size(), 1u); // only the content
  EXPECT_EQ(content["tagline"], "New");
  EXPECT_EQ(content["flash_news"].size(), 4u);
  // The new item goes last, at index 3, with its text trimmed, and a link of blanks only becomes
  // an empty string.
  EXPECT_EQ(content["flash_news"][3]["text"], "Fees due");
  EXPECT_EQ(content["flash_news"][3]["link"], "");
  EXPECT_EQ(content["site.ticker"], "A  ·  B  ·  Fees due");
  EXPECT_TRUE(screen->textField()->text().isEmpty());
  EXPECT_EQ(lastSnack(), u"Flash news added — publish to put it on the website"_s);
  EXPECT_TRUE(shown(screen).contains(u"—"_s));
}

TEST_F(Flash, HidingTheOnlyItemEmptiesTheStripAndAFailedSaveKeepsTheList) {
  const Json doc{{"status", "published"}, {"content", {{"flash_news", Json::array({Json{{"id", "x"}, {"text", "Only"}}})}}}};
  sw.fake->reply("GET", kSettings, 200, doc);
  sw.fake->reply("PUT", kSettings, 200, Json::object());
  auto *screen = open(new FlashNewsScreen);
  EXPECT_EQ(screen->findChild<QPushButton *>(u"publishFlash"_s)->text(), u"Publish changes"_s);
  // Hiding switches the item off but keeps it in the list, so the strip is saved as an empty
  // string while the item count is still one further down.
  run(screen->toggle(screen->items()[0]));
  EXPECT_EQ(FakeTransport::bodyOf(sent("PUT", kSettings).back())["content"]["site.ticker"], "");
  EXPECT_EQ(lastSnack(), u"Item hidden from the strip"_s);
  EXPECT_TRUE(shown(screen).contains(u"Nothing to show yet"_s));

  // From here the save fails. The new item must not stay in the list, and the typed text must stay
  // in its field so that it can be sent again.
  sw.fake->reply("PUT", kSettings, 500, Json{{"detail", "Locked."}});
  screen->textField()->setText(u"Kept"_s);
  run(screen->add());
  EXPECT_EQ(lastSnack(), u"Locked."_s);
  EXPECT_EQ(screen->items().size(), 1u);
  EXPECT_EQ(screen->textField()->text(), u"Kept"_s);
}

TEST_F(Flash, AContentThatIsNotAMapIsAnErrorNotAnEmptyList) {
  // Content is a string here where a map is expected. Taken as an empty list, it would invite a
  // save over a document that was never understood.
  sw.fake->reply("GET", kSettings, 200, Json{{"content", "broken"}});
  auto *screen = open(new FlashNewsScreen);
  EXPECT_EQ(screen->state(), LoadingScreen::State::error);
  EXPECT_TRUE(sent("PUT", kSettings).isEmpty());
}

} // namespace
} // namespace kavrel::website
