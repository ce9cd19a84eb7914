// The studio's screens on a scripted school: which tools the home lists, the quiz builder's
// draft, its save that leaves no quiz without questions behind, the assignment writer's draft
// sentence, the bulk accept stopping at its first failure, and My Notes' upload checks.
#include "core/net/api_client.h"
#include "features/ai_studio/ai_assignments_screen.h"
#include "features/ai_studio/ai_check_screen.h"
#include "features/ai_studio/ai_quiz_builder_screen.h"
#include "features/ai_studio/ai_studio_screen.h"
#include "features/ai_studio/my_notes_screen.h"
#include "features/ai_studio/note_upload_sheet.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/snack.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace kavrel::ai_studio {
namespace {

using test::settle;

test::Scripted json(int status, const Json &j) { return {status, QByteArray::fromStdString(j.dump())}; }

// A scripted school for the studio's screens. A request passes through the handler in SetUp, which
// notes writes, then tries the test's own routes, then the default school of one class, section
// and subject, and at last the handler that was there before.
struct Studio : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  std::function<test::Scripted(const HttpRequest &)> base;
  // path (no query) -> reply; writes are kept in order
  std::map<QString, std::function<test::Scripted(const HttpRequest &)>> routes;
  // Both lists grow together, one entry for each request that is not a GET, so the same index in
  // writes and bodies means the same request.
  QList<std::pair<QByteArray, QString>> writes;
  QList<Json> bodies;

  void SetUp() override {
    fakes = test::installFakePlugins();
    // The last snack outlives a test, so one left from an earlier test could otherwise satisfy a
    // check here.
    clearLastSnack();
    sw.signIn(1, "teacher");
    // The old handler must be copied before it is replaced, or the fallback at the end would call
    // itself without end.
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString full = test::FakeTransport::pathOf(r);
      // Routes are matched without the query, so a test need not know the paging or filters that a
      // screen adds.
      const QString path = full.section(u'?', 0, 0);
      // Writes are noted before a reply is chosen, so those that are answered with an error, or
      // have no route at all, are on record too.
      if (r.method != "GET") {
        writes << std::pair{r.method, path};
        bodies << test::FakeTransport::bodyOf(r);
      }
      // The test's routes come before the defaults, which lets a test replace a default such as
      // the empty list of course materials.
      if (auto it = routes.find(QString::fromLatin1(r.method) + u' ' + path); it != routes.end()) return it->second(r);
      if (path == u"/api/erp/staff/me") return json(200, Json{{"id", "st1"}, {"first_name", "Meera"}});
      if (path == u"/api/erp/classes") return json(200, Json{{"items", {{{"id", "c5"}, {"name", "Class 5"}}}}});
      // Section A of Class 5 is what the screens label 5-A; the quiz test expects that label in
      // its request.
      if (path == u"/api/erp/sections") return json(200, Json{{"items", {{{"id", "s5"}, {"class_id", "c5"}, {"name", "A"}}}}});
      if (path == u"/api/erp/subjects") return json(200, Json{{"items", {{{"id", "m5"}, {"name", "Maths"}, {"class_id", "c5"}}}}});
      if (path.startsWith(u"/api/erp/timetable"_s)) return json(200, Json{{"items", {{{"section_id", "s5"}, {"subject_id", "m5"}}}}});
      if (path == u"/api/erp/teaching-assignments/mine") return json(200, Json{{"items", Json::array()}});
      if (path == u"/api/erp/course-materials") return json(200, Json{{"items", Json::array()}});
      if (path == u"/api/erp/online-exams") return json(200, Json{{"items", Json::array()}});
      return base(r);
    };
  }
  void TearDown() override { Plugins::resetForTest(); }
  // A second call for the same method and path replaces the first, so a reply can change in the
  // middle of a test.
  void on(const char *method, const char *path, std::function<test::Scripted(const HttpRequest &)> fn) {
    routes[QString::fromLatin1(method) + u' ' + QString::fromLatin1(path)] = std::move(fn);
  }
  // The screen becomes a child of the window, which then owns it. It is shown after setParent
  // because changing the parent hides a widget, and the settle rounds give its first reads time to
  // arrive.
  template <typename S> S *show(S *s) {
    s->setParent(&sw.window);
    s->resize(1000, 800);
    sw.window.show();
    s->show();
    for (int i = 0; i < 40; ++i) settle(3);
    return s;
  }
};

TEST_F(Studio, HomeListsWhatThePolicyAllows) {
  struct Case {
    Json policy;
    QStringList tools;
    bool none;
  };
  // An allowed map switches on just the tools it names, so board alone gives the lab and an empty
  // map gives none. A policy without the map, but enabled, gives all five.
  const std::vector<Case> cases{
      {Json{{"allowed", {{"board", true}}}}, {u"tool_lab"_s}, false},
      {Json{{"allowed", Json::object()}}, {}, true},
      {Json{{"enabled", true}}, {u"tool_assistant"_s, u"tool_quiz"_s, u"tool_assignments"_s, u"tool_check"_s, u"tool_lab"_s}, false},
  };
  for (const Case &c : cases) {
    on("GET", "/api/ai/policy", [c](const HttpRequest &) { return json(200, c.policy); });
    on("GET", "/api/ai/provider", [](const HttpRequest &) { return json(200, Json{{"live", false}}); });
    // Two of the three materials are indexed, and the third has no status, so the line below
    // counts 2.
    on("GET", "/api/erp/course-materials", [](const HttpRequest &) {
      return json(200, Json{{"items", {{{"id", "a"}, {"ai_status", "indexed"}}, {{"id", "b"}, {"ai_status", "indexed"}}, {{"id", "c"}}}}});
    });
    // The cases ask for the same addresses, so a reply cached in one case could hide the next
    // case's policy.
    sw.client.clearCache();
    auto *home = show(new AiStudioScreen);
    QStringList tiles;
    // Tiles are gathered in the order findChildren meets them, so the comparison checks their
    // order as well as which ones are there.
    for (QWidget *w : home->findChildren<QWidget *>())
      if (w->objectName().startsWith(u"tool_"_s) && w->isVisibleTo(home)) tiles << w->objectName();
    EXPECT_EQ(tiles, c.tools) << c.policy.dump();
    EXPECT_EQ(bool(home->findChild<Note *>(u"noTools"_s)), c.none);
    EXPECT_TRUE(home->findChild<QLabel *>(u"studioBanner"_s)); // provider says AI is off
    EXPECT_EQ(home->findChild<QLabel *>(u"notesLine"_s)->text(), u"2 of your notes are ready for the AI to write from."_s);
    // The window would otherwise keep this case's screen alive beside the next one.
    delete home;
  }
}

TEST_F(Studio, QuizDraftAndASaveWhoseQuestionsFailLeavesNoQuiz) {
  // The second entry is plain text instead of a question. It is dropped without spoiling the
  // draft, so one question is left.
  on("POST", "/api/ai/teacher/generate", [](const HttpRequest &) {
    return json(200, Json{{"draft", {{"title", "Fractions quiz"},
                                     {"questions", {{{"question", "Half of 8?"}, {"options", {"2", "4", "6", "8"}}, {"correct_index", 1}},
                                                    "not a question"}}}},
                          {"sources", {{{"title", "Fractions notes"}}}}});
  });
  on("POST", "/api/erp/online-exams", [](const HttpRequest &) { return json(201, Json{{"id", "q9"}}); });
  on("POST", "/api/erp/online-exams/q9/questions/bulk", [](const HttpRequest &) { return json(500, Json{{"detail", "Disk full"}}); });
  // The clean-up fails as well, with its own message, to show which of the two errors the teacher
  // is told.
  on("DELETE", "/api/erp/online-exams/q9", [](const HttpRequest &) { return json(500, Json{{"detail", "also down"}}); });
  auto *quiz = show(new AiQuizBuilderScreen);
  // The pick below is turned into class and subject names through the scope, so the scope has to
  // be there first.
  ASSERT_TRUE(quiz->scopeLoaded());
  quiz->setPick({u"s5"_s, u"m5"_s});
  quiz->findChild<QLineEdit *>(u"quizTopic"_s)->setText(u"  Fractions "_s);
  test::run(quiz->generate());
  ASSERT_EQ(quiz->questions().size(), 1u);
  EXPECT_EQ(lastSnack(), u"Draft ready — 1 questions. Read them through before you save."_s);
  // Generating is the only write so far, so the last body is its request.
  const Json sent = bodies.back();
  // The topic is sent without its outer blanks, the names 5-A and Maths come from the picked ids,
  // and 10 mixed questions are the untouched defaults.
  EXPECT_EQ(sent.dump(), Json({{"kind", "quiz"}, {"topic", "Fractions"}, {"class_name", "5-A"}, {"subject", "Maths"},
                               {"section_id", "s5"}, {"subject_id", "m5"}, {"material_ids", Json::array()},
                               {"num_questions", 10}, {"difficulty", "mixed"}})
                           .dump());
  // the AI's draft goes under the slow limit, not the client's 30 s
  for (const HttpRequest &r : sw.fake->requests)
    if (test::FakeTransport::pathOf(r) == u"/api/ai/teacher/generate"_s) EXPECT_EQ(r.limit, studioDraftLimit);

  // Saving takes three writes in order: create quiz q9, send its questions, and, as that fails,
  // delete q9.
  test::run(quiz->save(false));
  // the quiz made for the draft is deleted again; only the failure of the questions is told
  EXPECT_EQ(writes.back(), (std::pair<QByteArray, QString>{"DELETE", u"/api/erp/online-exams/q9"_s}));
  // The message is that of the questions, not the "also down" of the delete that came after it.
  EXPECT_EQ(lastSnack(), u"Disk full"_s);
  // The draft stays on the screen after the failed save, so the teacher's work is not lost.
  ASSERT_EQ(quiz->questions().size(), 1u);
  EXPECT_EQ(quiz->title(), u"Fractions quiz"_s);
}

TEST_F(Studio, QuizDraftOfTheWrongShapeKeepsTheQuestions) {
  int calls = 0;
  // The first reply gives the options as a list, the second as one text, which is the wrong shape
  // for a question.
  on("POST", "/api/ai/teacher/generate", [&calls](const HttpRequest &) {
    return ++calls == 1 ? json(200, Json{{"draft", {{"questions", {{{"question", "Q"}, {"options", Json::array({"a", "b"})}}}}}}})
                        : json(200, Json{{"draft", {{"questions", {{{"question", "Q"}, {"options", "a,b"}}}}}}});
  });
  auto *quiz = show(new AiQuizBuilderScreen);
  // The class is picked without a subject, which is enough to generate a draft.
  quiz->setPick({u"s5"_s, QString()});
  quiz->findChild<QLineEdit *>(u"quizTopic"_s)->setText(u"ab"_s);
  test::run(quiz->generate());
  ASSERT_EQ(quiz->questions().size(), 1u);
  test::run(quiz->generate());
  EXPECT_EQ(lastSnack(), u"The AI could not complete that. Try again."_s);
  EXPECT_EQ(quiz->questions().size(), 1u);
  // The options are those of the first reply, so the failed second draft has replaced nothing.
  EXPECT_EQ(quiz->questions()[0]->options, (QStringList{u"a"_s, u"b"_s}));
}

// A quiz's chip reads its status as the server sent it.
TEST_F(Studio, QuizListShowsTheRawStatus) {
  // The route is set before the screen is shown, because the list is read as the screen opens.
  on("GET", "/api/erp/online-exams", [](const HttpRequest &) {
    return json(200, Json{{"items", {{{"id", "q1"}, {"title", "Fractions"}, {"status", "scheduled"}, {"section_id", "s5"}}}}});
  });
  auto *quiz = show(new AiQuizBuilderScreen);
  auto *chip = quiz->findChild<KvChip *>(u"quizStatus"_s);
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->label(), u"scheduled"_s);
}

TEST(QuizMinutes, BoundedToOneToSixHundred) {
  // Text that is no number, zero and negatives give 1, and 900 is cut to 600. The last value does
  // not fit a 32-bit int, yet has to end at the upper bound and not be taken for unreadable text,
  // which would give 1.
  for (const auto &[text, want] : std::vector<std::pair<QString, int>>{
           {u"abc"_s, 1}, {u"0"_s, 1}, {u"-5"_s, 1}, {u"45"_s, 45}, {u"900"_s, 600}, {u"99999999999999"_s, 600}})
    EXPECT_EQ(quizMinutesOf(text), want) << text.toStdString();
}

TEST_F(Studio, AssignmentSavedAsDraftIsNotSaidToReachStudents) {
  // The title and marks stand inside the draft, while the description and the marking guide stand
  // beside it. The guide holds just blanks.
  on("POST", "/api/ai/teacher/generate", [](const HttpRequest &) {
    return json(200, Json{{"draft", {{"title", "Fractions"}, {"max_marks", 12.7}}}, {"description", "1. Add 1/2 and 1/3."},
                          {"marking_guide", "  "}});
  });
  on("POST", "/api/erp/homework", [](const HttpRequest &) { return json(201, Json{{"id", "h1"}, {"title", "Fractions"}}); });
  auto *writer = show(new AiAssignmentsScreen);
  writer->setPick({u"s5"_s, QString()});
  writer->findChild<QLineEdit *>(u"assignmentTopic"_s)->setText(u"Fractions"_s);
  writer->findChild<QLineEdit *>(u"assignmentTotalMarks"_s)->setText(u"20.5"_s);
  test::run(writer->generate());
  EXPECT_FALSE(bodies.back().contains("total_marks")); // a decimal is no whole number of marks
  ASSERT_TRUE(writer->draftOpen());
  // 12.7 is cut to 12; rounding would have shown 13.
  EXPECT_EQ(writer->findChild<QLineEdit *>(u"assignmentOutOf"_s)->text(), u"12"_s);
  test::run(writer->send(false));
  // A guide of blanks is sent as null, not as empty text.
  EXPECT_EQ(bodies.back()["marking_guide"], Json(nullptr));
  EXPECT_EQ(bodies.back()["publish_status"], "draft");
  // A successful save closes the draft and leaves the outcome sentence in its place. Both the
  // sentence and the snack speak of a draft, with no word of students having received it.
  EXPECT_FALSE(writer->draftOpen());
  ASSERT_TRUE(writer->outcome());
  EXPECT_EQ(*writer->outcome(), u"“Fractions” was saved as a draft."_s);
  EXPECT_EQ(writer->findChild<QLabel *>(u"assignmentOutcome"_s)->text(), u"“Fractions” was saved as a draft."_s);
  EXPECT_EQ(lastSnack(), u"Saved as a draft."_s);
}

TEST_F(Studio, BulkAcceptStopsAtTheFirstFailure) {
  on("GET", "/api/erp/homework", [](const HttpRequest &) {
    return json(200, Json{{"items", {{{"id", "h1"}, {"title", "Fractions"}, {"publish_status", "published"},
                                      {"submissions_count", 3}, {"reviewed_count", "1"}}}}});
  });
  // Graded with high confidence, so each of the three submissions counts towards the bulk accept.
  const auto sub = [](const char *id) {
    return Json{{"id", id}, {"student_name", id}, {"ai_status", "graded"}, {"ai_confidence", "high"}, {"ai_marks", 16.0},
                {"ai_max_marks", 20}, {"ai_feedback", "Good"}};
  };
  on("GET", "/api/erp/homework/h1/submissions", [sub](const HttpRequest &) { return json(200, Json{{"items", {sub("a"), sub("b"), sub("c")}}}); });
  on("POST", "/api/erp/homework/submissions/a/review", [](const HttpRequest &) { return json(200, Json::object()); });
  // The second review fails. The third has no route of its own, but a request for it would still
  // show up in writes.
  on("POST", "/api/erp/homework/submissions/b/review", [](const HttpRequest &) { return json(500, Json{{"detail", "Locked"}}); });
  auto *check = show(new AiCheckScreen);
  auto *segments = check->findChild<QWidget *>(u"checkSegments"_s);
  ASSERT_TRUE(segments);
  // Opening the homework is what loads its submissions, and the accept button depends on them.
  check->toggle(u"h1"_s);
  for (int i = 0; i < 20; ++i) settle(3);
  auto *accept = check->findChild<QPushButton *>(u"acceptAll"_s);
  ASSERT_TRUE(accept);
  EXPECT_EQ(accept->text(), u"Accept 3 high-confidence marks"_s);
  accept->click();
  for (int i = 0; i < 30; ++i) settle(3);
  QStringList reviews;
  for (const auto &[method, path] : writes) reviews << path;
  // Reviews go out one after the other in list order. The one for a stays accepted, b fails, and c
  // is not tried.
  EXPECT_EQ(reviews, (QStringList{u"/api/erp/homework/submissions/a/review"_s, u"/api/erp/homework/submissions/b/review"_s}));
  // The marks arrive as 16.0 but are written without the decimal, over the maximum: 16/20.
  EXPECT_EQ(bodies.front().dump(), Json({{"grade", "16/20"}, {"feedback", "Good"}}).dump());
  EXPECT_EQ(lastSnack(), u"Locked"_s);
}

TEST_F(Studio, AFailedReadWhileTheAiWorksKeepsWatchingForItsMarks) {
  on("GET", "/api/erp/homework", [](const HttpRequest &) {
    return json(200, Json{{"items", {{{"id", "h1"}, {"title", "Fractions"}, {"publish_status", "published"},
                                      {"submissions_count", 1}, {"reviewed_count", "0"}}}}});
  });
  // The counter picks the reply: the first read finds the marks pending, the second fails, and the
  // third brings them.
  int reads = 0;
  on("GET", "/api/erp/homework/h1/submissions", [&reads](const HttpRequest &) {
    ++reads;
    if (reads == 1) return json(200, Json{{"items", {{{"id", "a"}, {"student_name", "Asha"}, {"ai_status", "pending"}}}}});
    if (reads == 2) return json(503, Json{{"detail", "Busy"}});
    return json(200, Json{{"items", {{{"id", "a"}, {"student_name", "Asha"}, {"ai_status", "graded"}, {"ai_confidence", "high"},
                                       {"ai_marks", 16.0}, {"ai_max_marks", 20}, {"ai_feedback", "Good"}}}}});
  });
  auto *check = show(new AiCheckScreen);
  check->toggle(u"h1"_s);
  for (int i = 0; i < 20; ++i) settle(3);
  auto *poll = check->findChild<QTimer *>(u"subsPoll"_s);
  ASSERT_TRUE(poll);
  // A pending submission is what keeps the poll timer running.
  ASSERT_TRUE(poll->isActive());
  poll->setInterval(1); // the next reads at once, not four seconds on
  // Two more reads are needed, the failed one and the graded one. The loop ends early if the
  // accept button is there already.
  for (int round = 0; round < 2 && !check->findChild<QPushButton *>(u"acceptAll"_s); ++round) {
    ASSERT_TRUE(poll->isActive()) << "round " << round;
    // The count is taken before the timer is started again, so the wait ends with the first read
    // after this point. It gives up after about five seconds, and the check below then names the
    // round.
    const int before = reads;
    poll->start();
    for (int waited = 0; reads == before && waited < 5000; waited += 5) QTest::qWait(5);
    ASSERT_GT(reads, before) << "round " << round;
    // The counter rises when the request is answered, before the screen has handled the reply, so
    // the screen gets time to redraw.
    for (int i = 0; i < 20; ++i) settle(3);
  }
  // One read for opening and two for the poll: the failed read did not stop the watching, and no
  // fourth read followed the marks.
  EXPECT_EQ(reads, 3);
  EXPECT_TRUE(check->findChild<QPushButton *>(u"acceptAll"_s));
}

TEST_F(Studio, NoteUploadChecksInOrderAndRefusesLargeFiles) {
  auto *sheet = new NoteUploadSheet(nullptr, {u"s5"_s, QString()}, &sw.window);
  sheet->show();
  auto *upload = sheet->findChild<QPushButton *>(u"noteUpload"_s);
  // Neither a subject nor a file is chosen yet, and it is the subject that is asked for first.
  upload->click();
  settle(3);
  EXPECT_EQ(lastSnack(), u"Choose the subject."_s);
  // One byte over 10 × 1024 × 1024 = 10,485,760. The size is passed apart from the bytes, so no
  // large file is needed, and it still reads as 10.0 MB once rounded.
  sheet->offer(u"Chapter 3.pdf"_s, QByteArray(), 10'485'761);
  EXPECT_EQ(lastSnack(), u"“Chapter 3.pdf” is 10.0 MB — the limit is 10 MB."_s);
  EXPECT_TRUE(sheet->findChild<QLineEdit *>(u"noteTitle"_s)->text().isEmpty());
  // Exactly the limit is accepted. The title, left empty by the refused file, is now filled from
  // the file name without its ending.
  sheet->offer(u"Chapter 3.pdf"_s, QByteArray("x"), 10'485'760);
  EXPECT_EQ(sheet->findChild<QLineEdit *>(u"noteTitle"_s)->text(), u"Chapter 3"_s);
  // Checking and choosing a file send nothing to the server.
  EXPECT_TRUE(writes.isEmpty());
  delete sheet;
}

TEST(NoteTexts, SizeAndDate) {
  // A missing or zero size gives no text. Below 1 MB the size is in whole KB, with at least 1
  // shown, so 300 bytes read 1 KB and 1536 bytes, or 1.5 KB, read 2 KB. From 1,048,576 bytes on it
  // is in MB with one decimal: 2,621,440 sent as text is 2.5 MB.
  for (const auto &[bytes, want] : std::vector<std::pair<Json, QString>>{{Json(), QString()},
                                                                         {Json(0), QString()},
                                                                         {Json(1), u"1 KB"_s},
                                                                         {Json(300), u"1 KB"_s},
                                                                         {Json(1536), u"2 KB"_s},
                                                                         {Json("2621440"), u"2.5 MB"_s},
                                                                         {Json(1048576), u"1.0 MB"_s}})
    EXPECT_EQ(noteSize(bytes), want) << bytes.dump();
  // The day expected is the one written in the text; moved to a zone ahead of UTC, 23:30 could
  // fall on 06 Mar.
  EXPECT_EQ(noteDate(Json("2026-03-05T23:30:00Z")), u"05 Mar 2026"_s);
  EXPECT_EQ(noteDate(Json("soon")), QString());
  // The date on the check screen leaves out the year and also takes a plain date without a time.
  EXPECT_EQ(checkDate(Json("2026-03-05")), u"05 Mar"_s);
}

} // namespace
} // namespace kavrel::ai_studio
