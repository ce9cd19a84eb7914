// The principal's courses console on a scripted service: the task lines, the file types of
// uploads, the first section chosen and its three reads, a school without classes or a class
// without sections, a failed section read, the upload sheet's body, and removals asked first.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_picker.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/courses/principal_courses_screen.h"
#include "features/courses/study_documents_screen.h"
#include "support/fake_plugins.h"
#include "support/shown_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::courses {
namespace {

using test::settle;

TEST(PrincipalCoursesRules, TaskLinesAndUploadTypes) {
  // The parts come in a fixed order. The time is cut from the due date, due_soon becomes "Due
  // Soon", and 31 of 30 is shown as it is, not capped at the total.
  EXPECT_EQ(taskLine(Json{{"task_type", "homework"}, {"due_date", "2025-03-05T10:00:00"}, {"submissions_count", 31},
                          {"total_students", 30}, {"status", "due_soon"}},
                     u"Mathematics"_s),
            u"homework · Mathematics · due 2025-03-05 · 31/30 in · Due Soon");
  // Missing type, subject and due date drop out together with their separators, while missing
  // counts read as 0.
  EXPECT_EQ(taskLine(Json{{"status", "paused"}}, QString()), u"0/0 in") << "an unknown status adds nothing";
  // The type follows what comes after the last dot, in any letter case: "a.b.jpeg" counts as jpeg.
  // An unlisted extension, or none at all, gives the general binary type.
  for (const auto &[name, type] : {std::pair{"Report.PDF", "application/pdf"}, std::pair{"a.b.jpeg", "image/jpeg"},
                                   std::pair{"sheet.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
                                   std::pair{"archive.zip", "application/octet-stream"}, std::pair{"README", "application/octet-stream"}})
    EXPECT_EQ(uploadFileType(QString::fromUtf8(name)), QString::fromUtf8(type)) << name;
  // The number is pinned, so a change to the accepted extensions has to be made here too.
  EXPECT_EQ(uploadExtensions().size(), 13);
}

// SetUp scripts a small school: two classes, two sections that both belong to class 1, one
// subject, and the three reads for section 11. A test that needs something else inserts its own
// reply under the same key before it calls open().
struct PrincipalCourses : ::testing::Test {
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
      // Bodies are kept whatever the reply will be, so a refused upload is in the list too.
      if (key == u"POST /api/erp/course-materials") posted << test::FakeTransport::bodyOf(r);
      // The full key is tried before the bare path, so a reply for one section wins over one that
      // serves any query.
      if (answers.contains(key)) return answers.value(key);
      // With no question mark in the key, section() returns all of it, so this lookup then just
      // repeats the one above.
      if (const QString bare = key.section(u'?', 0, 0); answers.contains(bare)) return answers.value(bare);
      return auth(r);
    };
    sw.signIn(1, "principal");
    answers.insert(u"GET /api/erp/classes"_s, ok(Json{{"items", Json::array({Json{{"id", 1}, {"name", "Class 8"}},
                                                                            Json{{"id", 2}, {"name", "Class 9"}}})}}));
    // B is listed before A, so opening on section 11 shows that the choice goes by name and not by
    // the order of the reply.
    answers.insert(u"GET /api/erp/sections"_s, ok(Json{{"items", Json::array({Json{{"id", 12}, {"class_id", 1}, {"name", "B"}},
                                                                             Json{{"id", 11}, {"class_id", 1}, {"name", "A"}}})}}));
    answers.insert(u"GET /api/erp/subjects"_s, ok(Json{{"items", Json::array({Json{{"id", 5}, {"name", "Mathematics"}}})}}));
    answers.insert(u"GET /api/erp/staff"_s, ok(Json{{"items", Json::array()}}));
    // This and the next two replies are the reads made for a section: tasks, materials and the
    // summary. Their keys must match the request exactly, down to the order of the parameters.
    answers.insert(u"GET /api/erp/homework?limit=100&section_id=11"_s,
                   ok(Json{{"items", Json::array({Json{{"id", "t1"}, {"title", "Fractions"}, {"task_type", "homework"}, {"subject_id", 5},
                                                       {"status", "active"}, {"submissions_count", 3}, {"total_students", 30}}})}}));
    // m1 points to subject 99, which the subjects list lacks, and m2 has neither title nor file
    // name; the materials tab has to cope with both.
    answers.insert(u"GET /api/erp/course-materials?limit=100&section_id=11"_s,
                   ok(Json{{"items", Json::array({Json{{"id", "m1"}, {"file_name", "notes.pdf"}, {"subject_id", 99}}, Json{{"id", "m2"}}})}}));
    answers.insert(u"GET /api/erp/homework/summary?section_id=11"_s, ok(Json{{"active_homework", 1}, {"submitted", 3}}));
  }
  void TearDown() override { Plugins::resetForTest(); }
  static test::Scripted ok(const Json &j) { return {200, QByteArray::fromStdString(j.dump())}; }
  // The window owns the screen. The wait has to cover reads in two stages, since the section's
  // reads need an id that comes from the school lists.
  PrincipalCoursesScreen *open() {
    auto *w = new PrincipalCoursesScreen(&sw.window);
    w->resize(390, 800);
    sw.window.show();
    w->show();
    settle(100);
    return w;
  }
  // Counts by the start of the path, whatever the method. "/api/erp/homework" takes in the summary
  // and single tasks as well, while "/api/erp/homework?" matches the list reads alone.
  int sent(const QString &start) const {
    int n = 0;
    for (const HttpRequest &r : sw.fake->requests) n += test::FakeTransport::pathOf(r).startsWith(start);
    return n;
  }
  // isVisibleTo leaves out rows on a tab that is not in front, so a test has to show the tab
  // before it asks for its rows. A row without a subtitle gives an empty text after the bar.
  static QStringList rows(QWidget *w, const QString &name) {
    QStringList out;
    for (PlatformRow *r : w->findChildren<PlatformRow *>(name))
      if (r->isVisibleTo(w)) out << r->titleLabel()->text() + u" | "_s + (r->subtitleLabel() ? r->subtitleLabel()->text() : QString());
    return out;
  }
};

TEST_F(PrincipalCourses, OpensOnTheFirstSectionWithItsTasksAndMaterials) {
  auto *screen = open();
  EXPECT_EQ(screen->sectionId(), u"11"_s) << "the first section of the first class, by name";
  // The task has no due date, so that part is missing from the line.
  EXPECT_EQ(rows(screen, u"taskRow"_s), QStringList{u"Fractions | homework · Mathematics · 3/30 in · Active"_s});
  EXPECT_TRUE(screen->exportButton()->isEnabled());
  screen->showTab(1);
  settle(20);
  // a subject that is not loaded leaves only the file name; no title nor file name reads "Material"
  EXPECT_EQ(rows(screen, u"materialRow"_s), (QStringList{u"notes.pdf | notes.pdf"_s, u"Material | "_s}));

  // a class without sections empties the lists at once and asks for nothing
  const int before = sent(u"/api/erp/homework?"_s);
  // Both sections carry class_id 1, so class 2 has none to choose.
  screen->chooseClass(u"2"_s);
  settle(40);
  EXPECT_FALSE(screen->sectionId().has_value());
  EXPECT_TRUE(screen->tasks().empty());
  EXPECT_TRUE(screen->materials().empty());
  // The count taken before the choice must stand still: without a section there is no id to read
  // tasks for.
  EXPECT_EQ(sent(u"/api/erp/homework?"_s), before);
  QStringList hints;
  // Only pickers in view are asked, so the hint is one the principal can really see.
  for (KvPicker *p : screen->findChildren<KvPicker *>())
    if (p->isVisibleTo(screen)) hints << p->shownText();
  EXPECT_TRUE(hints.contains(u"No sections"_s));
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"No material shared with this section yet."_s));
  // With the tasks emptied, an export ends in a snack that says there is nothing to write.
  test::run(screen->exportTasks());
  EXPECT_EQ(lastSnack(), u"Nothing to export for this section.");
}

TEST_F(PrincipalCourses, AFailedSectionReadFillsThePage) {
  // Tasks and materials still answer here. One failure among the section's three reads is enough
  // to put the whole page in the error state, with a fixed text instead of the detail.
  answers.insert(u"GET /api/erp/homework/summary?section_id=11"_s, {500, R"({"detail":"down"})"});
  auto *screen = open();
  EXPECT_EQ(screen->error(), u"Could not load this section."_s);
  EXPECT_EQ(screen->state(), LoadingScreen::State::error);
}

TEST_F(PrincipalCourses, ASchoolWithoutClassesSendsNoTaskRead) {
  answers.insert(u"GET /api/erp/classes"_s, ok(Json{{"items", Json::array()}}));
  auto *screen = open();
  // Without a question mark the prefix covers the summary too, so no homework request of any kind
  // may have gone out.
  EXPECT_EQ(sent(u"/api/erp/homework"_s), 0);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Nothing set for this section yet."_s));
  // There is no section to set work for, so both create buttons stay disabled.
  for (const char *name : {"createHomework", "createAssignment"})
    EXPECT_FALSE(screen->findChild<QPushButton *>(QString::fromLatin1(name))->isEnabled()) << name;
}

TEST_F(PrincipalCourses, TheUploadSheetSendsTheFileWithoutACategory) {
  answers.insert(u"POST /api/erp/course-materials"_s, {201, R"({"id":"m9"})"});
  // The form lives on the stack although it has a parent. It is destroyed at the end of the test,
  // before the fixture's window, and leaves the parent's list of children by itself, so it is not
  // deleted twice.
  MaterialUploadForm form(u"11"_s, Json::array({Json{{"id", 5}, {"name", "Mathematics"}}}), &sw.window);
  test::run(form.submitForm());
  EXPECT_EQ(form.problemLabel()->text(), u"Choose a file.");
  // Only the last extension is cut off to fill the empty title.
  form.offer(u"Chapter 5.notes.pdf"_s, QByteArray("%PDF"));
  EXPECT_EQ(form.titleField()->text(), u"Chapter 5.notes");
  // One byte over the limit is the smallest size that must be refused.
  form.offer(u"big.pdf"_s, QByteArray(int(kMaxMaterialBytes) + 1, 'x'));
  EXPECT_EQ(form.problemLabel()->text(), u"File is too large (max 10 MB).");
  form.offer(u"Report.PDF"_s, QByteArray("%PDF-1"));
  EXPECT_EQ(form.titleField()->text(), u"Chapter 5.notes") << "a filled title stays";
  // The title is blanked while Report.PDF is the picked file, which sets up the fallback checked
  // on the body below.
  form.titleField()->setText(u"  "_s);
  form.setSubject(u"5"_s);
  // a refused upload says why and keeps the sheet as it was
  answers.insert(u"POST /api/erp/course-materials"_s, {422, R"({"detail":"That section is closed."})"});
  // The server's own reason follows a fixed opening, and the button gets back its text and its
  // enabled state, so the upload can be tried again.
  test::run(form.submitForm());
  EXPECT_EQ(form.problemLabel()->text(), u"Could not upload: That section is closed.");
  EXPECT_EQ(form.submitButton()->text(), u"Upload");
  EXPECT_TRUE(form.submitButton()->isEnabled());
  // The refused upload was recorded as well; clearing the list makes the count of one stand for
  // the retry alone.
  posted.clear();
  answers.insert(u"POST /api/erp/course-materials"_s, {201, R"({"id":"m9"})"});
  test::run(form.submitForm());
  ASSERT_EQ(posted.size(), 1);
  // The comparison covers the order of the keys as well as their presence, and a category key
  // would make it fail. The order is not alphabetical, so it depends on Json keeping keys as they
  // were inserted.
  std::vector<std::string> keys;
  for (const auto &[k, v] : posted[0].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"section_id", "subject_id", "title", "file_name", "file_type", "file_size", "file_data"}));
  EXPECT_EQ(posted[0]["title"], "Report.PDF") << "a blank title sends the whole file name";
  EXPECT_EQ(posted[0]["file_type"], "application/pdf");
  // The size is that of the raw file: "%PDF-1" has 6 bytes, where its base64 text would have 8.
  EXPECT_EQ(posted[0]["file_size"], 6);
}

TEST_F(PrincipalCourses, ARemovalAsksFirstThenSaysHowItWent) {
  auto *screen = open();
  // Looked up afresh after each start, since every removal asks through a dialog of its own.
  const auto ask = [&] { return test::shownDialog(&sw.window, u"confirmDialog"_s); };
  // start is a function and not a finished task, because each case is started three times and a
  // coroutine runs only once.
  struct Case {
    const char *what;
    std::function<QCoro::Task<void>()> start;
    QString path, title, done, failed;
  };
  // Both are copies, so they stay valid when a removal makes the screen read its lists again.
  const Json task = screen->tasks().at(0), material = screen->materials().at(0);
  const std::vector<Case> cases{
      {"task", [&] { return screen->deleteTask(task); }, u"/api/erp/homework/t1"_s, u"Delete “Fractions”?"_s, u"Task deleted"_s,
       u"Couldn't delete that task."_s},
      {"material", [&] { return screen->removeMaterial(material); }, u"/api/erp/course-materials/m1"_s, u"Remove “”?"_s,
       u"Material removed"_s, u"Couldn't remove it."_s}};
  // Each case is cancelled, then refused by the service, then accepted. The order matters for the
  // counts: 0 requests after the first round and 2 after the last.
  for (const Case &c : cases) {
    const QString key = u"DELETE "_s + c.path;
    // a cancelled ask sends nothing
    QCoro::Task<void> cancelled = c.start();
    // The task is held in a variable and not run to its end, because it waits for an answer that
    // the clicks below have to give.
    QDialog *d = ask();
    // Fatal, since the following lines use the pointer.
    ASSERT_TRUE(d) << c.what;
    EXPECT_EQ(d->findChild<QLabel *>(u"confirmTitle"_s)->text(), c.title) << c.what;
    d->findChild<QPushButton *>(u"confirmCancel"_s)->click();
    settle(20);
    EXPECT_EQ(sent(c.path), 0) << c.what;

    // The 500 is turned into the case's fixed text; its detail does not reach the snack.
    answers.insert(key, {500, R"({"detail":"down"})"});
    QCoro::Task<void> refused = c.start();
    ask()->findChild<QPushButton *>(u"confirmOk"_s)->click();
    EXPECT_TRUE(e2e::waitUntil([&] { return lastSnack() == c.failed; })) << c.what << " " << lastSnack().toStdString();

    // Replaces the refusal under the same key before the removal is tried again.
    answers.insert(key, {200, "{}"});
    // Taken before the removal starts, so that a list read made after it shows as a higher count.
    const int reads = sent(u"/api/erp/homework?"_s);
    QCoro::Task<void> removed = c.start();
    ask()->findChild<QPushButton *>(u"confirmOk"_s)->click();
    EXPECT_TRUE(e2e::waitUntil([&] { return lastSnack() == c.done; })) << c.what << " " << lastSnack().toStdString();
    // Both cases wait for the homework list, so removing a material also reloads the section's
    // tasks, not just its materials.
    EXPECT_TRUE(e2e::waitUntil([&] { return sent(u"/api/erp/homework?"_s) > reads; })) << c.what << ": the section is read again";
    EXPECT_EQ(sent(c.path), 2) << c.what << ": one send per confirmed ask";
  }
}

} // namespace
} // namespace kavrel::courses
