// The principal's study documents: the bodies sent for text, file and link documents (sizes in
// bytes, a link's too), the names they get, which links pass, how a file reply is opened, and
// the screen and sheet on a scripted service.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/courses/study_documents_screen.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::courses {
namespace {

using test::settle;

TEST(StudyDocumentRules, SlugsAndLinks) {
  // Letters become lower case and each run of other characters becomes a single hyphen, so ": "
  // and " & " give one each. When nothing is left, the name falls back to "document".
  EXPECT_EQ(titleSlug(u"Unit 3: Fractions & Decimals"_s), u"unit-3-fractions-decimals");
  EXPECT_EQ(titleSlug(u"Maths – Week 2"_s), u"maths-week-2");
  EXPECT_EQ(titleSlug(u"!!!???...,"_s), u"document");
  // The scheme may be left out and case is ignored, but a slash and something after it must follow
  // the host directly. That rules out the bare address, the m. host and a longer host that merely
  // begins with youtube.com.
  for (const auto &[link, ok] : {std::pair{"https://www.youtube.com/watch?v=abc", true}, std::pair{"HTTPS://YOUTU.BE/abc", true},
                                 std::pair{"youtube.com/watch?v=x", true}, std::pair{"https://youtube.com", false},
                                 std::pair{"https://m.youtube.com/watch?v=x", false},
                                 std::pair{"https://youtube.com.evil.example/x", false}, std::pair{"javascript:alert(1)", false}})
    EXPECT_EQ(youtubeLinkPattern().match(QString::fromUtf8(link)).hasMatch(), ok) << link;
}

TEST(StudyDocumentRules, BodiesCountBytes) {
  // a link's size is of the UTF-8 bytes sent, as a text's is
  const QString link = u"https://youtu.be/äöü"_s;
  // The spaces around the link are trimmed before it is measured and encoded. The name is the
  // title's slug with .url added.
  const Json video = studyDocumentBody(u"youtube"_s, u"Maths – Week 2"_s, {}, u"  "_s + link + u" "_s, std::nullopt, u"11"_s, u"5"_s);
  EXPECT_EQ(video["file_name"], "maths-week-2.url");
  EXPECT_EQ(video["file_type"], "text/uri-list");
  EXPECT_EQ(video["file_size"], link.toUtf8().size());
  EXPECT_EQ(video["file_size"], 23);
  EXPECT_EQ(video["file_data"], link.toUtf8().toBase64().toStdString());

  // The trimmed text has 6 bytes for the umlauts, 1 for the line break and 4 for "zwei", so 11.
  // The title "!!" leaves no slug, hence document.txt.
  const Json typed = studyDocumentBody(u"text"_s, u"!!"_s, u"  äöü\nzwei  "_s, {}, std::nullopt, u"11"_s, std::nullopt);
  std::vector<std::string> keys;
  for (const auto &[k, v] : typed.items()) keys.push_back(k);
  // No subject was given, and its key is then left out altogether instead of being sent as null.
  EXPECT_EQ(keys, (std::vector<std::string>{"section_id", "title", "category", "file_name", "file_type", "file_size", "file_data"}));
  EXPECT_EQ(typed["file_name"], "document.txt");
  EXPECT_EQ(typed["file_size"], 11);
  EXPECT_EQ(typed["category"], "resource");

  // For a file the typed text is ignored and the file's own name is kept instead of a slug of the
  // title. No type comes with it, and the .png ending alone does not supply one.
  const Json file = studyDocumentBody(u"file"_s, u"Poster"_s, u"ignored"_s, {}, DocumentFile{u"poster.png"_s, QByteArray("\x89PNG")},
                                      u"11"_s, u"5"_s);
  EXPECT_EQ(file["file_name"], "poster.png");
  EXPECT_EQ(file["file_type"], "application/octet-stream");
  EXPECT_EQ(file["file_size"], 4);
}

TEST(StudyDocumentRules, WhatOpeningAFileDoes) {
  // The entry from the list fills the gaps of the file reply: name and type are taken from it when
  // the reply does not carry them.
  const Json listed{{"title", "Poster"}, {"file_name", "poster.png"}, {"file_type", "image/png"}};
  const DocumentTarget saved = studyDocumentTarget(Json{{"file_data", QByteArray("abc").toBase64().toStdString()}}, listed);
  EXPECT_EQ(saved.bytes, QByteArray("abc"));
  EXPECT_EQ(saved.name, u"poster.png");
  EXPECT_EQ(saved.type, u"image/png");
  // The reply's own type wins over the listed image/png, so the decoded bytes are read as a link,
  // with the space and line break around it removed.
  const DocumentTarget video = studyDocumentTarget(
      Json{{"file_type", "text/uri-list"}, {"file_data", QByteArray(" https://youtu.be/x \n").toBase64().toStdString()}}, listed);
  EXPECT_EQ(video.link, u"https://youtu.be/x");
  // Data that is itself a web address is taken as the link and not decoded as base64.
  EXPECT_EQ(studyDocumentTarget(Json{{"file_data", "https://cdn.example/a.pdf"}}, listed).link, u"https://cdn.example/a.pdf");
  // Only a missing key falls back to the listed name; an empty one from the reply is kept.
  EXPECT_EQ(studyDocumentTarget(Json{{"file_name", ""}, {"file_data", ""}}, listed).name, u"") << "an empty name is a name";
  // A link document whose data yields no link throws, so a caller has to be ready for that.
  EXPECT_THROW(studyDocumentTarget(Json{{"file_type", "text/uri-list"}, {"file_data", "%%%"}}, listed), std::exception);
}

// The school has one class with two sections, two subjects, and documents for section 11 alone.
// Uploads succeed unless a test replaces that reply.
struct StudyDocuments : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  std::function<test::Scripted(const HttpRequest &)> auth;
  QHash<QString, test::Scripted> answers; // "METHOD path?query", or "METHOD path" for any query
  QList<Json> posted;

  void SetUp() override {
    fakes = test::installFakePlugins();
    clearLastSnack();
    auth = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString key = QString::fromLatin1(r.method) + u' ' + test::FakeTransport::pathOf(r);
      // Recorded ahead of the lookup, so an empty list proves that the sheet sent nothing, not
      // merely that nothing was accepted.
      if (r.method == "POST" && key == u"POST /api/erp/course-materials") posted << test::FakeTransport::bodyOf(r);
      if (answers.contains(key)) return answers.value(key);
      // the school lists by path alone, whatever page they ask for
      if (const QString bare = key.section(u'?', 0, 0); answers.contains(bare)) return answers.value(bare);
      return auth(r);
    };
    sw.signIn(1, "principal");
    answers.insert(u"GET /api/erp/classes"_s, ok(Json{{"items", Json::array({Json{{"id", 1}, {"name", "Class 8"}}})}}));
    answers.insert(u"GET /api/erp/sections"_s, ok(Json{{"items", Json::array({Json{{"id", 12}, {"class_id", 1}, {"name", "B"}},
                                                                             Json{{"id", 11}, {"class_id", 1}, {"name", "A"}}})}}));
    answers.insert(u"GET /api/erp/subjects"_s, ok(Json{{"items", Json::array({Json{{"id", 5}, {"name", "Mathematics"}},
                                                                             Json{{"id", 6}, {"name", "Science"}}})}}));
    // The category is part of the key, so the documents appear only if the screen asks for
    // resources. d2 names subject 9, which is not among the subjects, and has no file name.
    answers.insert(u"GET /api/erp/course-materials?limit=100&category=resource&section_id=11"_s,
                   ok(Json{{"items", Json::array({Json{{"id", "d1"}, {"title", "Fractions"}, {"subject_id", 5}, {"file_name", "fractions.txt"}},
                                                  Json{{"id", "d2"}, {"title", "Video"}, {"subject_id", 9}, {"file_type", "text/uri-list"}}})}}));
    answers.insert(u"POST /api/erp/course-materials"_s, {201, R"({"id":"d3"})"});
  }
  void TearDown() override { Plugins::resetForTest(); }
  static test::Scripted ok(const Json &j) { return {200, QByteArray::fromStdString(j.dump())}; }
  // Returns with no class or section chosen; a test has to choose both before there are documents
  // to see.
  StudyDocumentsScreen *open() {
    auto *w = new StudyDocumentsScreen(false, &sw.window);
    w->resize(390, 800);
    sw.window.show();
    w->show();
    settle(80);
    return w;
  }
  // Counts only rows in view, so documents that the subject filter hides are left out.
  static QStringList rows(QWidget *w) {
    QStringList out;
    for (PlatformRow *r : w->findChildren<PlatformRow *>(u"documentRow"_s))
      if (r->isVisibleTo(w)) out << r->titleLabel()->text() + u" | "_s + r->subtitleLabel()->text();
    return out;
  }
};

TEST_F(StudyDocuments, ListsTheSectionsResourcesAndFiltersBySubject) {
  auto *screen = open();
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Pick a class and section to see its documents."_s));
  screen->chooseClass(u"1"_s);
  screen->chooseSection(u"11"_s);
  settle(60);
  // The unknown subject 9 shows as a dash, and the missing file name leaves nothing after the
  // separator.
  EXPECT_EQ(rows(screen), (QStringList{u"Fractions | Mathematics · fractions.txt"_s, u"Video | — · "_s}));
  // The documents have subjects 5 and 9, so the filter for 6 matches none, and the text is the
  // same as for a section without documents.
  screen->chooseSubject(u"6"_s);
  settle(20);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"No study document for this section yet."_s));
  screen->chooseClass(u"1"_s); // the subject filter outlives the class choice
  screen->chooseSection(u"11"_s);
  settle(60);
  EXPECT_TRUE(rows(screen).isEmpty());
  // Clearing the filter brings back both rows without choosing the section again.
  screen->chooseSubject(std::nullopt);
  settle(20);
  EXPECT_EQ(rows(screen).size(), 2);
}

TEST_F(StudyDocuments, TheSheetChecksInOrderAndPublishesOnce) {
  auto *screen = open();
  // The sheet works from the lists the screen has loaded, so open() has to come first.
  StudyDocumentSheet sheet(screen->lists(), &sw.window);
  // Submits and returns the message now shown. Only the first unmet condition is reported, so each
  // step below fixes one thing and meets the next.
  const auto problem = [&] {
    test::run(sheet.submitForm());
    return sheet.problemLabel()->text();
  };
  EXPECT_EQ(problem(), u"Pick the class and section.");
  sheet.setClass(u"1"_s);
  sheet.setSection(u"11"_s);
  EXPECT_EQ(problem(), u"Pick the subject.");
  sheet.setSubject(u"5"_s);
  EXPECT_EQ(problem(), u"Give it a title.");
  sheet.findChild<QLineEdit *>(u"documentTitle"_s)->setText(u"  Week 2  "_s);
  // Text is the kind a new sheet starts with, as no kind has been set yet.
  EXPECT_EQ(problem(), u"Write the document text.");
  sheet.setKind(u"youtube"_s);
  // A proper web address on another host is still refused.
  sheet.findChild<QLineEdit *>(u"documentLink"_s)->setText(u"https://vimeo.com/1"_s);
  EXPECT_EQ(problem(), u"Please enter a valid YouTube link.");
  sheet.setKind(u"file"_s);
  EXPECT_EQ(problem(), u"Choose a file.");
  // A file of exactly the limit is accepted and one byte more is refused.
  sheet.offer(u"a.pdf"_s, QByteArray(int(kMaxMaterialBytes), 'x'));
  sheet.offer(u"b.pdf"_s, QByteArray(int(kMaxMaterialBytes) + 1, 'x'));
  EXPECT_EQ(sheet.problemLabel()->text(), u"File is too large (max 10 MB).");
  // Fatal, because the next line reads the value of the optional.
  ASSERT_TRUE(sheet.file().has_value());
  EXPECT_EQ(sheet.file()->name, u"a.pdf") << "the earlier file stays picked";
  // The six failed submits so far and the refused file sent no request.
  EXPECT_TRUE(posted.isEmpty());

  // switching back keeps the typed link; only the chosen kind is sent
  sheet.setKind(u"youtube"_s);
  // The link passes without a scheme and is sent that way, only trimmed: "youtu.be/abc" makes the
  // 12 bytes checked below.
  sheet.findChild<QLineEdit *>(u"documentLink"_s)->setText(u" youtu.be/abc "_s);
  test::run(sheet.submitForm());
  // a.pdf is still picked at this point, yet the single body is the link's, named after the
  // trimmed title.
  ASSERT_EQ(posted.size(), 1);
  EXPECT_EQ(posted[0]["title"], "Week 2");
  EXPECT_EQ(posted[0]["section_id"], "11");
  EXPECT_EQ(posted[0]["subject_id"], "5");
  EXPECT_EQ(posted[0]["file_name"], "week-2.url");
  EXPECT_EQ(posted[0]["file_size"], 12);
}

TEST_F(StudyDocuments, FailedClassListsSayWhyAndOpenNoSheet) {
  // Classes and subjects still answer; the sections read alone is enough to fail the page, and its
  // 422 detail is added to the message.
  answers.insert(u"GET /api/erp/sections"_s, {422, R"({"detail":"Sections are being rebuilt."})"});
  // Built by hand, because open() passes false as the first argument.
  auto *screen = new StudyDocumentsScreen(true, &sw.window);
  sw.window.show();
  screen->show();
  settle(80);
  EXPECT_EQ(screen->error(), u"Could not load classes: Sections are being rebuilt."_s);
  EXPECT_EQ(sw.window.findChild<StudyDocumentSheet *>(), nullptr);
  // Looked up by its base class, so the check holds for whichever kind of button carries the name.
  EXPECT_FALSE(screen->findChild<QAbstractButton *>(u"newDocument"_s)->isEnabled());
}

} // namespace
} // namespace kavrel::courses
