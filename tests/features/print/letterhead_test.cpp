/*
 * Checks how letterhead settings are read, from the single getters to the load over the client. A
 * Letterhead takes its JSON as it is and judges a value when a getter asks for it, so a malformed
 * part raises its error there and not in the constructor. letterheadOf unwraps a settings reply
 * and gives nothing when there is no usable letterhead; loadLetterhead fetches that reply and
 * turns a failed request into the same empty result.
 */
#include "print_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

TEST(Letterhead, GettersDefaultsAndSwitches) {
  const Letterhead blank(Json::object());
  EXPECT_EQ(blank.logoPos(), u"Left"_s);
  EXPECT_EQ(blank.lineColor(), u"#0054F8"_s);
  EXPECT_EQ(blank.signatoryLabel(), u"Authorised Signatory"_s);
  // The switches do not share one default: name, logo and separator start on, the page number
  // starts off.
  EXPECT_TRUE(blank.showName());
  EXPECT_TRUE(blank.showLogo());
  EXPECT_TRUE(blank.separator());
  EXPECT_FALSE(blank.showPageNumber());
  EXPECT_FALSE(blank.hasFooter());

  const Letterhead set(Json::parse(R"({"header":{"schoolName":"Green Vale","contactLine":98450,
    "showName":false,"showLogo":"no","logoLabel":null},
    "footer":{"showPageNumber":"yes","contactRepeat":true,"showSignatory":1}})"));
  EXPECT_EQ(set.contact(), u"98450"_s); // a number prints as its digits
  EXPECT_FALSE(set.showName());
  EXPECT_TRUE(set.showLogo()); // only exactly false switches it off
  EXPECT_EQ(set.logoLabel(), u""_s);
  EXPECT_FALSE(set.showPageNumber()); // only exactly true switches it on
  EXPECT_FALSE(set.showSignatory());
  EXPECT_TRUE(set.contactRepeat());
  EXPECT_TRUE(set.hasFooter());

  const Letterhead broken(Json::parse(R"({"header":"top","footer":[1]})"));
  EXPECT_THROW(broken.schoolName(), LetterheadError);
  EXPECT_THROW(broken.hasFooter(), LetterheadError);
}

TEST(Letterhead, LineColour) {
  // Unreadable text falls back to #1565C0, which is not the #0054F8 used when no colour is set. A
  // '#' is dropped wherever it stands. "-12345" has the right length, but the minus sign is no hex
  // digit.
  const std::vector<std::pair<QString, QColor>> cases = {
      {u"#12345"_s, QColor(0x15, 0x65, 0xC0)}, {u"0A55EB"_s, QColor(0x0A, 0x55, 0xEB)},
      {u"#0A#55EB"_s, QColor(0x0A, 0x55, 0xEB)}, {u"#0054f8"_s, QColor(0x00, 0x54, 0xF8)},
      {u"#GG0000"_s, QColor(0x15, 0x65, 0xC0)}, {u"-12345"_s, QColor(0x15, 0x65, 0xC0)},
      {u""_s, QColor(0x15, 0x65, 0xC0)},
  };
  for (const auto &[text, colour] : cases) EXPECT_EQ(letterheadColor(text), colour) << text.toStdString();
}

TEST(Letterhead, ReadFromTheSettingsReply) {
  EXPECT_FALSE(letterheadOf(Json()));
  EXPECT_FALSE(letterheadOf(Json::parse(R"({"value":{}})")));
  EXPECT_FALSE(letterheadOf(Json::parse(R"({"value":"on"})")));
  // Only the boolean false switches the letterhead off; the text "false" in the next case leaves
  // it on.
  EXPECT_FALSE(letterheadOf(Json::parse(R"({"value":{"enabled":false,"header":{"schoolName":"A"}}})")));
  const auto on = letterheadOf(Json::parse(R"({"value":{"enabled":"false","header":{"schoolName":"A"}}})"));
  ASSERT_TRUE(on);
  EXPECT_EQ(on->schoolName(), u"A"_s);
}

TEST_F(PrintTest, LoadLetterheadReadsTheSettingAndSwallowsFailures) {
  letterhead(Json{{"header", {{"schoolName", "Green Vale"}}}});
  const auto got = run(loadLetterhead(client));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->schoolName(), u"Green Vale"_s);
  EXPECT_EQ(FakeTransport::pathOf(fake->requests.back()), u"/api/erp/settings/print_header_footer"_s);

  fake->reply("GET", u"/api/erp/settings/print_header_footer"_s, 404, Json{{"detail", "Not found"}});
  // Without this the good reply from before could answer again and hide the failure.
  client.clearCache();
  EXPECT_FALSE(run(loadLetterhead(client)));
  fake->reply("GET", u"/api/erp/settings/print_header_footer"_s, Scripted{0, {}, {}, true});
  client.clearCache();
  EXPECT_FALSE(run(loadLetterhead(client)));
}
