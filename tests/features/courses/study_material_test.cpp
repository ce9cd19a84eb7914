// The study material of a class on a scripted service: the size and row texts, the search over
// titles and file names, the chips that ask the server again, downloads that fail in words,
// and the parent's view, which asks nothing without a child and drops another child's reply.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/courses/study_material_screen.h"
#include "features/portals/child_scope.h"
#include "support/fake_plugins.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::courses {
namespace {

using test::settle;

// Keeps what stands before the first "?", so "/x/materials?category=note" gives "/x/materials"; a
// path with no query comes back whole.
QString pathOnly(const HttpRequest &r) { return test::FakeTransport::pathOf(r).section(u'?', 0, 0); }

// The rows lose their fields step by step: m1 has everything, m2 has no title, and m3 has neither
// title nor file name and gives its size as text. The tests pick rows by index and expect results
// that hang on these gaps, so a new row belongs at the end and a filled gap changes what is
// tested.
const Json kRows = Json{{"items", Json::array({
                                      Json{{"id", "m1"}, {"title", "Chapter 3 notes"}, {"file_name", "linear-equations.pdf"},
                                           {"category", "note"}, {"subject_name", "Mathematics"}, {"created_at", "2025-06-07T09:00:00Z"},
                                           {"file_size", 1536}},
                                      Json{{"id", "m2"}, {"file_name", "grammar.txt"}, {"category", "resource"}},
                                      Json{{"id", "m3"}, {"category", "lesson_plan"}, {"file_size", "0"}},
                                  })}};

// Replies are looked up when a request arrives, not when the screen is built, so a test may add or
// replace an answer while the screen is open. A request with no listed answer goes to the handler
// that was there before.
struct StudyMaterial : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  std::function<test::Scripted(const HttpRequest &)> auth;
  // The match is on the whole string: "mine" and "mine?category=note" are two separate entries,
  // and a query that is not listed does not fall back to the bare path.
  QHash<QString, test::Scripted> answers; // "path?query" -> reply

  void SetUp() override {
    fakes = test::installFakePlugins();
    clearLastSnack();
    // The old handler is copied before the new one takes its place. Copied afterwards, it would be
    // the new one, and an unlisted request would call itself without end.
    auth = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString full = test::FakeTransport::pathOf(r);
      if (answers.contains(full)) return answers.value(full);
      return auth(r);
    };
  }
  void TearDown() override { Plugins::resetForTest(); }
  // Sign in and insert the first answers before calling this: the screen loads while settle runs,
  // and the tests read its rows straight afterwards. With family true it is the parent's view.
  StudyMaterialScreen *open(bool family) {
    auto *w = new StudyMaterialScreen(family, &sw.window);
    w->resize(390, 800);
    sw.window.show();
    w->show();
    settle(80);
    return w;
  }
  // Adds 1 for each request whose path and query match exactly. It counts from the start of the
  // test, so a repeated check of 1 means that nothing more was sent in between.
  int sent(const QString &pathAndQuery) const {
    int n = 0;
    for (const HttpRequest &r : sw.fake->requests) n += test::FakeTransport::pathOf(r) == pathAndQuery;
    return n;
  }
  static test::Scripted ok(const Json &j) { return {200, QByteArray::fromStdString(j.dump())}; }
};

TEST(StudyMaterialTexts, SizesAndSubtitles) {
  struct Case {
    Json size;
    QString text;
  };
  // Units are steps of 1024: 1536 is 1.5 KB and rounds to "2 KB", while 1048576 is exactly 1024 ×
  // 1024 and is shown with one decimal. A number given as text is read like a number. Zero, a
  // negative size, a word and null all give an empty text, which lets the subtitle leave the size
  // out.
  for (const Case &c : {Case{Json(500), u"500 B"_s}, Case{Json(1536), u"2 KB"_s}, Case{Json(1048576), u"1.0 MB"_s},
                        Case{Json(10485760), u"10.0 MB"_s}, Case{Json("2048"), u"2 KB"_s}, Case{Json(0), QString()},
                        Case{Json(-5), QString()}, Case{Json("big"), QString()}, Case{Json(), QString()}})
    EXPECT_EQ(fileSize(c.size), c.text) << c.size.dump();
  EXPECT_EQ(materialSubtitle(kRows["items"][0]), u"Teacher's notes · Mathematics · 7 Jun · linear-equations.pdf · 2 KB");
  // The size "0" gives no text, so the part goes together with its separator and only the category
  // is left.
  EXPECT_EQ(materialSubtitle(kRows["items"][2]), u"Lesson plan");
  // A category without words of its own falls back to "Resource".
  EXPECT_EQ(materialSubtitle(Json{{"category", "worksheet"}}), u"Resource");
  // the file name is searched as well as the title
  EXPECT_TRUE(materialMatches(kRows["items"][0], u"  LINEAR "_s));
  // The search is trimmed first, so blanks alone count as no search and match every row;
  // untrimmed, three spaces would not be found in "grammar.txt".
  EXPECT_TRUE(materialMatches(kRows["items"][1], u"   "_s));
  EXPECT_FALSE(materialMatches(kRows["items"][1], u"notes"_s));
}

TEST_F(StudyMaterial, StudentListsFiltersAndAsksAgainForAChip) {
  sw.signIn(1, "student");
  answers.insert(u"/api/erp/course-materials/mine"_s, ok(kRows));
  // This reply holds m1 alone, so the fall from three rows to one shows that the list came from
  // the second request.
  answers.insert(u"/api/erp/course-materials/mine?category=note"_s, ok(Json{{"items", Json::array({kRows["items"][0]})}}));
  auto *screen = open(false);
  ASSERT_EQ(screen->materials().size(), 3u);
  QStringList titles;
  // The three titles follow the three kinds of row: the title itself, the file name when there is
  // no title, and a plain word when there is neither.
  for (PlatformRow *row : screen->findChildren<PlatformRow *>(u"materialRow"_s)) titles << row->titleLabel()->text();
  EXPECT_EQ(titles, (QStringList{u"Chapter 3 notes"_s, u"grammar.txt"_s, u"Material"_s}));

  screen->setSearch(u"zebra"_s);
  // The empty state comes from the search here, not from the server, whose three rows were loaded
  // just before. The search is cleared again so that it cannot hide the rows of the next step.
  EXPECT_EQ(screen->state(), LoadingScreen::State::empty);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Nothing matches that search"_s));
  screen->setSearch(QString());

  screen->chooseCategory(1);
  settle(60);
  EXPECT_EQ(sent(u"/api/erp/course-materials/mine?category=note"_s), 1);
  ASSERT_EQ(screen->materials().size(), 1u);
  screen->chooseCategory(1); // the chip already chosen asks nothing
  settle(20);
  EXPECT_EQ(sent(u"/api/erp/course-materials/mine?category=note"_s), 1);

  // Replaces the good reply under the same key. The plain list would still answer 200, so the
  // error below also shows that reload keeps the chosen category.
  answers.insert(u"/api/erp/course-materials/mine?category=note"_s, {500, R"({"detail":"down"})"});
  test::run(screen->reload());
  settle(20);
  ASSERT_TRUE(screen->error().has_value());
  // The screen uses its own sentence here, whereas a refused download further down shows the
  // server's detail.
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Couldn't load the study material just now."_s));
}

TEST_F(StudyMaterial, DownloadsSaveTheFileOrSayWhyNot) {
  sw.signIn(1, "student");
  answers.insert(u"/api/erp/course-materials/mine"_s, ok(kRows));
  auto *screen = open(false);
  // The file travels as base64 inside the JSON, so the bytes compared below have been decoded on
  // the way to the share sheet.
  answers.insert(u"/api/erp/course-materials/m1/file"_s,
                 ok(Json{{"file_type", "application/pdf"}, {"file_data", QByteArray("%PDF-1.4").toBase64().toStdString()}}));
  test::run(downloadMaterial(screen, kRows["items"][0]));
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  EXPECT_EQ(fakes.share->shared.back().fileName, u"linear-equations.pdf") << "the row's file name when the reply has none";
  EXPECT_EQ(fakes.share->shared.back().bytes, QByteArray("%PDF-1.4"));

  // A 200 reply with no data is still a failed download and gets the general sentence, not an
  // empty file.
  answers.insert(u"/api/erp/course-materials/m2/file"_s, ok(Json{{"file_type", "text/plain"}, {"file_data", ""}}));
  test::run(downloadMaterial(screen, kRows["items"][1]));
  EXPECT_EQ(lastSnack(), u"Couldn't download that file — try again.");
  // When the server gives a reason, its detail is shown word for word.
  answers.insert(u"/api/erp/course-materials/m3/file"_s, {404, R"({"detail":"No such material."})"});
  test::run(downloadMaterial(screen, kRows["items"][2]));
  EXPECT_EQ(lastSnack(), u"No such material.");
  // Still the one file from the first download: neither failure reached the share sheet.
  EXPECT_EQ(fakes.share->shared.size(), 1u);
}

TEST_F(StudyMaterial, ParentWithoutAChildAsksForNothing) {
  sw.signIn(1, "parent");
  answers.insert(u"/api/erp/guardians/me/children"_s, ok(Json{{"items", Json::array()}}));
  auto *screen = open(true);
  EXPECT_EQ(screen->state(), LoadingScreen::State::empty);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"No child is linked to your account yet"_s));
  // Looks at every request since the start of the test. The query is cut off first, or
  // "/materials?category=note" would slip past endsWith.
  for (const HttpRequest &r : sw.fake->requests) EXPECT_FALSE(pathOnly(r).endsWith(u"/materials"_s)) << pathOnly(r).toStdString();
}

TEST_F(StudyMaterial, ParentSeesTheActiveChildsMaterialAndSwitching) {
  sw.signIn(1, "parent");
  answers.insert(u"/api/erp/guardians/me/children"_s,
                 ok(Json{{"items", Json::array({Json{{"id", "c1"}, {"first_name", "Aarav"}, {"admission_no", "1"}, {"status", "active"}},
                                                Json{{"id", "c2"}, {"first_name", "Diya"}, {"admission_no", "2"}, {"status", "active"}}})}}));
  answers.insert(u"/api/erp/guardians/me/children/c1/materials"_s, ok(kRows));
  answers.insert(u"/api/erp/guardians/me/children/c2/materials"_s, ok(Json{{"items", Json::array({kRows["items"][1]})}}));
  auto *screen = open(true);
  // Has to stop the test when no child is active, because the next line dereferences the id.
  ASSERT_TRUE(screen->scope()->activeId().has_value());
  const QString first = *screen->scope()->activeId();
  // The test does not assume which child comes first: c1 has three materials and c2 has one, and
  // the expected count follows whichever is active.
  const size_t expected = first == u"c1" ? 3u : 1u;
  EXPECT_EQ(screen->materials().size(), expected);
  const QString other = first == u"c1" ? u"c2"_s : u"c1"_s;
  // The chip is found by the child's first name, and clicking it goes the same way as a user's
  // choice.
  for (QPushButton *chip : screen->findChildren<QPushButton *>())
    if (chip->text() == (other == u"c1" ? u"Aarav"_s : u"Diya"_s)) chip->click();
  settle(60);
  EXPECT_EQ(screen->scope()->activeId(), other);
  // The two children have different counts, so rows left over from the first child would fail
  // here.
  EXPECT_EQ(screen->materials().size(), other == u"c1" ? 3u : 1u);
}

} // namespace
} // namespace kavrel::courses
