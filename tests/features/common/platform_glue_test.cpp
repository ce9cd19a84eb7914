/*
 * Runs the link, dial, save and pick helpers against fake plugins, so nothing leaves the test
 * process. A link given to openExternal ends in one of three places: the fake URL opener, the fake
 * share sheet for data URLs, or a sentence in the snack sink together with a false result. Tests
 * therefore check both the place that was reached and that the others stayed empty. Saving and
 * picking report failure by throwing instead.
 */
#include "core/session/app_config.h"
#include "features/common/glue_snack.h"
#include "features/common/platform_glue.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

// Each test gets its own fixture, so the recorded snacks and opened links start empty.
struct Glue : ::testing::Test {
  void SetUp() override {
    fakes = test::installFakePlugins();
    setGlueSnackSink([this](QWidget *near, QString text) { snacks.emplace_back(near, text); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it must be taken out before the fixture is
    // destroyed; a later snack would otherwise write into a dead object.
    setGlueSnackSink({});
    Plugins::resetForTest();
  }
  bool open(const QString &link, std::optional<QString> name = std::nullopt) {
    return test::run(openExternal(&screen, link, std::move(name)));
  }
  // Gives an empty string when nothing was said, since back() on an empty vector is undefined.
  QString lastSnack() const { return snacks.empty() ? QString() : snacks.back().second; }
  QString openedUrl() const {
    return fakes.urls->opened.empty() ? QString() : fakes.urls->opened.back().toString();
  }

  test::FakePlugins fakes;
  QWidget screen;
  std::vector<std::pair<QWidget *, QString>> snacks;
};

} // namespace

TEST(PickedFileTest, ExtensionIsTheTextAfterTheLastDot) {
  // A dot at the very start or the very end gives no extension, and the case of the ending is
  // kept.
  const std::vector<std::pair<QString, std::optional<QString>>> cases{
      {u"report.final.pdf"_s, u"pdf"_s}, {u"photo.JPG"_s, u"JPG"_s},  {u".profile"_s, std::nullopt},
      {u"notes."_s, std::nullopt},       {u"README"_s, std::nullopt}, {u""_s, std::nullopt}};
  for (const auto &[name, ext] : cases) {
    const PickedFile file{name, {}};
    EXPECT_EQ(file.extension(), ext) << name.toStdString();
  }
}

TEST_F(Glue, LinksAreMadeAbsoluteBeforeTheSystemOpensThem) {
  // A path is put on the API base, a bare host gets https, and a link with an accepted scheme
  // stays as it is; http is not raised to https. Spaces around the link are dropped.
  const std::vector<std::pair<QString, QString>> cases{
      {u"/privacy"_s, AppConfig::apiBase() + u"/privacy"_s},
      {u"  example.org/fees "_s, u"https://example.org/fees"_s},
      {u"tel:+919876543210"_s, u"tel:+919876543210"_s},
      {u"mailto:office@school.example"_s, u"mailto:office@school.example"_s},
      {u"http://school.example/a?b=1"_s, u"http://school.example/a?b=1"_s}};
  for (const auto &[link, url] : cases) {
    EXPECT_TRUE(open(link)) << link.toStdString();
    EXPECT_EQ(openedUrl(), url);
  }
  EXPECT_TRUE(snacks.empty());
}

TEST_F(Glue, LinksFromOutsideLaunchOnlyWebMailAndPhone) {
  for (const QString &link : {u"file:///etc/passwd"_s, u"javascript:alert(1)"_s, u"smb://server/share"_s,
                              u"kavrel-admin://reset"_s}) {
    EXPECT_FALSE(open(link)) << link.toStdString();
    EXPECT_EQ(lastSnack(), u"Only web, e-mail and phone links can be opened."_s);
  }
  // Checked after the loop, so it covers all four links.
  EXPECT_TRUE(fakes.urls->opened.empty());
}

TEST_F(Glue, ProblemsAreToldInTheScreensSnackBar) {
  // Spaces alone are trimmed to nothing, which has its own sentence, apart from that for a link
  // that cannot be read.
  EXPECT_FALSE(open(u"   "_s));
  EXPECT_EQ(lastSnack(), u"There is nothing to open."_s);
  EXPECT_EQ(snacks.back().first, &screen);

  EXPECT_FALSE(open(u"http://exa mple.org"_s));
  EXPECT_EQ(lastSnack(), u"That link is not valid."_s);
  // A single word without a dot is refused, while example.org above is taken as a host.
  EXPECT_FALSE(open(u"nothing"_s));
  EXPECT_EQ(lastSnack(), u"That link is not valid."_s);

  // The system now declines to open links. The sentence names the host of a web link; a mail link
  // has none and gets the general wording.
  fakes.urls->answer = false;
  EXPECT_FALSE(open(u"https://portal.example/x"_s));
  EXPECT_EQ(lastSnack(), u"Could not open portal.example."_s);
  EXPECT_FALSE(open(u"mailto:a@b.example"_s));
  EXPECT_EQ(lastSnack(), u"Could not open that."_s);

  // An exception from the opener is caught and told as a snack, so the caller still just gets
  // false.
  fakes.urls->throwing = true;
  EXPECT_FALSE(open(u"https://portal.example/x"_s));
  EXPECT_EQ(lastSnack(), u"Could not open that link."_s);

  // A screen that is gone hears nothing.
  snacks.clear();
  EXPECT_FALSE(test::run(openExternal(nullptr, u""_s)));
  EXPECT_TRUE(snacks.empty());
}

TEST_F(Glue, PlatformLinksOpenOnlyWebPages) {
  test::run(platformOpenLink(&screen, u"  portal.example/principal "_s));
  EXPECT_EQ(openedUrl(), u"https://portal.example/principal"_s);
  EXPECT_TRUE(snacks.empty());
  // The first three would be accepted by openExternal; this entry point is narrower and takes web
  // pages only.
  for (const QString &link : {u"mailto:a@b.example"_s, u"tel:+91987"_s, u"data:text/plain;base64,YQ=="_s,
                              u"file:///etc/passwd"_s}) {
    test::run(platformOpenLink(&screen, link));
    EXPECT_EQ(lastSnack(), u"Only web links can be opened."_s) << link.toStdString();
  }
  // The single opened link is the one from the start of the test, and the empty share list shows
  // that the data link was not saved either.
  EXPECT_EQ(fakes.urls->opened.size(), 1u);
  EXPECT_TRUE(fakes.share->shared.empty());
  test::run(platformOpenLink(&screen, u""_s)); // the rest is openExternal's to tell
  EXPECT_EQ(lastSnack(), u"There is nothing to open."_s);
  fakes.urls->answer = false;
  test::run(platformOpenLink(&screen, u"https://admin.example/admin"_s));
  EXPECT_EQ(lastSnack(), u"Could not open admin.example."_s);
}

TEST_F(Glue, DataUrlsAreSavedAsFiles) {
  EXPECT_TRUE(open(u"data:application/pdf;base64,JVBERi0xLjQ="_s));
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  EXPECT_EQ(fakes.share->shared[0].fileName, u"document.pdf"_s);
  EXPECT_EQ(fakes.share->shared[0].mimeType, u"application/pdf"_s);
  EXPECT_EQ(fakes.share->shared[0].bytes, QByteArray("%PDF-1.4"));

  // The name follows the type. A missing type and one without a known ending, such as zip, both
  // give plain "file". The zip link lacks ";base64", yet its payload is still read as base64.
  const std::vector<std::pair<QString, QString>> names{{u"data:image/png;base64,AA=="_s, u"image.png"_s},
                                                       {u"data:image/jpeg;base64,AA=="_s, u"image.jpg"_s},
                                                       {u"data:text/plain;base64,aGk="_s, u"document.txt"_s},
                                                       {u"data:;base64,aGk="_s, u"file"_s},
                                                       {u"data:application/zip,aGk="_s, u"file"_s}};
  for (const auto &[link, name] : names) {
    EXPECT_TRUE(open(link));
    EXPECT_EQ(fakes.share->shared.back().fileName, name) << link.toStdString();
  }
  EXPECT_EQ(fakes.share->shared.back().mimeType, u"application/zip"_s);
  // Index 4 is the link without a type: the PDF above is 0 and the list starts at 1.
  EXPECT_EQ(fakes.share->shared[4].mimeType, u"application/octet-stream"_s);

  // A name given by the caller wins over the one made from the type.
  EXPECT_TRUE(open(u"data:application/pdf;base64,JVBERi0xLjQ="_s, u"Fee receipt.pdf"_s));
  EXPECT_EQ(fakes.share->shared.back().fileName, u"Fee receipt.pdf"_s);
  EXPECT_TRUE(fakes.urls->opened.empty());
  EXPECT_TRUE(snacks.empty());
}

TEST_F(Glue, BrokenDataUrlsCannotBeOpened) {
  // The first link has no comma and so no payload; the second has a space and an exclamation mark,
  // which base64 does not allow.
  for (const QString &link : {u"data:application/pdf;base64"_s, u"data:text/plain,not base64!"_s}) {
    EXPECT_FALSE(open(link)) << link.toStdString();
    EXPECT_EQ(lastSnack(), u"This file could not be opened."_s);
  }
  // A failing share is turned into the same sentence here, although saveFile called directly lets
  // the exception out.
  fakes.share->failing = true;
  EXPECT_FALSE(open(u"data:text/plain;base64,aGk="_s));
  EXPECT_EQ(lastSnack(), u"This file could not be opened."_s);
}

TEST_F(Glue, DialKeepsDigitsAndPlusSigns) {
  EXPECT_TRUE(test::run(dial(&screen, u"(+91) 98-76 543 210"_s)));
  EXPECT_EQ(openedUrl(), u"tel:+919876543210"_s);

  // With no digit or plus sign left there is nothing to dial, so the opener is not called and its
  // count stays at one.
  EXPECT_FALSE(test::run(dial(&screen, u" - ( ) "_s)));
  EXPECT_EQ(lastSnack(), u"No phone number on record."_s);
  EXPECT_EQ(fakes.urls->opened.size(), 1u);
}

TEST_F(Glue, SavingHandsTheFileToTheShareSheet) {
  EXPECT_EQ(test::run(saveCsv(u"marks.csv"_s, u"Name,₹\nAsha,100\n"_s)).how, SavedAs::shared);
  // saved into a folder under a numbered name: the final name is what the user is told
  fakes.share->savedAt = u"/home/u/Downloads/marks (2).csv"_s;
  const SavedFile saved = test::run(saveCsv(u"marks.csv"_s, u"x"_s));
  EXPECT_EQ(saved.how, SavedAs::downloaded);
  // Only the last part of the path is reported, with the number added on saving.
  EXPECT_EQ(saved.name, u"marks (2).csv"_s);
  // Drops the second save, so that the checks below look at the first file and its bytes.
  fakes.share->shared.pop_back();
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  EXPECT_EQ(fakes.share->shared[0].mimeType, u"text/csv"_s);
  // The three escaped bytes are the rupee sign in UTF-8. The exact match also shows that no byte
  // order mark is put in front.
  EXPECT_EQ(fakes.share->shared[0].bytes, QByteArray("Name,\xE2\x82\xB9\nAsha,100\n"));

  fakes.share->failing = true;
  EXPECT_THROW(test::run(saveFile(u"a.pdf"_s, QByteArray("x"), u"application/pdf"_s)), std::runtime_error);
}

TEST_F(Glue, PickingPassesTheChoiceAndTheCancel) {
  fakes.filePicker->nextFiles.push_back(PickedFile{u"logo.png"_s, QByteArray("png")});
  const auto picked = test::run(pickFile(PickType::images, {}, 1024));
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->name, u"logo.png"_s);
  // The one queued file is used up, so this pick is a cancel and gives an empty optional;
  // pickFiles gives an empty list instead.
  EXPECT_FALSE(test::run(pickFile(PickType::custom, {u"csv"_s}, 1024)));
  EXPECT_EQ(fakes.filePicker->asked.back().second, QStringList{u"csv"_s});
  EXPECT_TRUE(test::run(pickFiles({u"pdf"_s}, 1024)).empty());

  Plugins::resetForTest();
  // With no picker installed the call throws, so a caller can tell this from a cancel.
  EXPECT_THROW(test::run(pickFile(PickType::any, {}, 1024)), std::runtime_error);
}
