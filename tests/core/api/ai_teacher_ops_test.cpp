/*
 * Checks the lesson calls, above all teachLive, which reads a lesson as a stream of newline-ended
 * JSON records. A lesson record opens the script, step records add to it, and a done record, an
 * error, silence or the end of the stream closes it. The caller gets the shared LessonScript at
 * the first step, or at done if there was none, and then waits on stepReady for more. A failure
 * before that handover fails the call itself; a later one is stored in the script.
 */
#include "facade_fixture.h"

using namespace kavrel;
using namespace kavrel::test;
using namespace std::chrono_literals;

namespace {

const QString kStream = u"/api/ai/tutor/lesson/stream"_s;

// The newline ends the record. Tests that join or cut records rely on it being part of the bytes.
QByteArray line(const char *event) { return QByteArray(event) + '\n'; }

class AiTeacherOpsTest : public FacadeTest {
protected:
  // Scripts the stream as separate pieces, so a test decides which bytes arrive together and, with
  // a duration on a piece, how long the stream stays quiet.
  void stream(std::vector<Piece> pieces) { fake->reply("POST", kStream, Scripted{.pieces = std::move(pieces)}); }
  // Returns the script as soon as teachLive hands it over, which may be before the stream has
  // ended.
  std::shared_ptr<LessonScript> teach() {
    return run(api.aiTeacher.teachLive(std::nullopt, std::nullopt, u"en"_s, u"What is a prism?"_s));
  }
  // Sends the same request as teach(), for streams that must fail before any script is delivered.
  ApiError teachFails() {
    return failure(api.aiTeacher.teachLive(std::nullopt, std::nullopt, u"en"_s, u"What is a prism?"_s));
  }
};

// Holds values that later checks tell apart: language "hi" against the requested "en", a check
// question that done replaces, and an embedded step that must not be counted.
const char *kLesson = R"({"type":"lesson","title":"Prisms","language":"hi","conversation_id":"c1","check_question":"Old?","steps":[{"say":"ignored"}]})";
const char *kStep1 = R"({"type":"step","step":{"say":"A prism bends light.","ops":[{"kind":"write","text":"Prism"}]}})";
const char *kStep2 = R"({"type":"step","step":{"say":"Colours split."}})";
// The empty title is deliberate input: it must not wipe out "Prisms".
const char *kDone = R"({"type":"done","title":"","check_question":"Why a rainbow?"})";

} // namespace

TEST_F(AiTeacherOpsTest, OperationsSendTheirRequests) {
  // Argument order differs from the body: uploadTutorFile takes the data before the file name, and
  // its empty title is still sent. In teach the conversation id and image come first, the question
  // last.
  checkCalls({
      {"lessonConfig", [](KavrelApi &a) { return drop(a.aiTeacher.lessonConfig()); }, "GET", u"/api/ai/tutor/lesson/config"_s},
      {"teach", [](KavrelApi &a) { return drop(a.aiTeacher.teach(u"c1"_s, u"data:image/png;base64,AA"_s, u"en"_s, u"Q"_s)); },
       "POST", u"/api/ai/tutor/lesson"_s,
       j(R"({"question":"Q","language":"en","image":"data:image/png;base64,AA","conversation_id":"c1"})")},
      {"lessonPicture", [](KavrelApi &a) { return drop(a.aiTeacher.lessonPicture(u"a prism"_s)); }, "POST",
       u"/api/ai/tutor/picture"_s, j(R"({"prompt":"a prism"})")},
      {"lessonSpeech", [](KavrelApi &a) { return drop(a.aiTeacher.lessonSpeech(u"Hello"_s, u"en"_s)); }, "POST",
       u"/api/ai/tutor/speech"_s, j(R"({"text":"Hello","language":"en"})")},
      {"tutorFiles", [](KavrelApi &a) { return drop(a.aiTeacher.tutorFiles()); }, "GET", u"/api/ai/tutor/files"_s},
      {"uploadTutorFile", [](KavrelApi &a) { return drop(a.aiTeacher.uploadTutorFile(u"QUJD"_s, u"notes.pdf"_s)); }, "POST",
       u"/api/ai/tutor/files"_s, j(R"({"file_name":"notes.pdf","title":"","data":"QUJD"})")},
      {"tutorFileBytes", [](KavrelApi &a) { return drop(a.aiTeacher.tutorFileBytes(u"f1"_s)); }, "GET", u"/api/ai/tutor/files/f1/file"_s},
      {"deleteTutorFile", [](KavrelApi &a) { return drop(a.aiTeacher.deleteTutorFile(u"f1"_s)); }, "DELETE", u"/api/ai/tutor/files/f1"_s},
  });
}

TEST_F(AiTeacherOpsTest, SlowCallsGetTheirOwnLimits) {
  // Each check reads the newest request, so it has to follow its own call directly.
  run(api.aiTeacher.teach(std::nullopt, std::nullopt, u"en"_s, u"Q"_s));
  EXPECT_EQ(fake->requests.back().limit, 150s);
  run(api.aiTeacher.lessonPicture(u"p"_s));
  EXPECT_EQ(fake->requests.back().limit, 120s);
  run(api.aiTeacher.uploadTutorFile(u"QQ"_s, u"a.txt"_s));
  EXPECT_EQ(fake->requests.back().limit, 120s);
  run(api.aiTeacher.tutorFileBytes(u"f1"_s));
  EXPECT_EQ(fake->requests.back().limit, 60s);
}

TEST_F(AiTeacherOpsTest, LessonPictureIsTheImageText) {
  answerAll(200, R"({"image":"data:image/png;base64,QQ=="})");
  EXPECT_EQ(run(api.aiTeacher.lessonPicture(u"p"_s)), u"data:image/png;base64,QQ=="_s);
}

TEST_F(AiTeacherOpsTest, StreamedLessonIsDeliveredAfterTheFirstStep) {
  // One record per piece lets the script be handed over between two records.
  stream({{line(kLesson)}, {line(kStep1)}, {line(kStep2)}, {line(kDone)}});
  auto script = teach();
  ASSERT_TRUE(script);
  EXPECT_EQ(fake->requests.front().header("Accept"), "application/x-ndjson");
  // Compared as text, so key order counts as well; the absent image and conversation id leave no
  // key behind.
  EXPECT_EQ(FakeTransport::bodyOf(fake->requests.front()).dump(), R"({"question":"What is a prism?","language":"en"})");
  EXPECT_EQ(script->steps().size(), 1u); // handed over while the stream still runs
  EXPECT_FALSE(script->complete());
  EXPECT_EQ(script->steps()[0].ops[0].text, u"Prism"_s);

  // stepReady takes an index from 0. It gives true once that step is there, and false once the
  // lesson has ended without it: index 1 is the second step, index 2 never comes.
  EXPECT_TRUE(run(script->stepReady(1)));
  EXPECT_EQ(script->steps()[1].say, u"Colours split."_s);
  EXPECT_FALSE(run(script->stepReady(2)));
  EXPECT_TRUE(script->complete());
  EXPECT_EQ(script->title(), u"Prisms"_s); // an empty title at the end keeps the first
  // The question in the done record replaces "Old?" from the lesson record.
  EXPECT_EQ(script->checkQuestion(), u"Why a rainbow?"_s);
  EXPECT_EQ(script->conversationId(), u"c1"_s);
  // The language named by the server wins over the requested "en".
  EXPECT_EQ(script->language(), u"hi"_s);
  EXPECT_FALSE(script->error());
}

TEST_F(AiTeacherOpsTest, LessonWithoutStepsIsDeliveredWhenDone) {
  // No step arrives to trigger the handover, so done does it. On the way the title record replaces
  // "Prisms", and done replaces conversation c1 with c2.
  stream({{line(kLesson)}, {line(R"({"type":"title","title":"Light"})")}, {line(R"({"type":"done","conversation_id":"c2"})")}});
  auto script = teach();
  EXPECT_TRUE(script->complete());
  EXPECT_TRUE(script->steps().empty());
  EXPECT_EQ(script->title(), u"Light"_s);
  EXPECT_EQ(script->checkQuestion(), u""_s); // a done without one clears the lesson's
  EXPECT_EQ(script->conversationId(), u"c2"_s);
}

TEST_F(AiTeacherOpsTest, ErrorBeforeAnyStepFailsTheCall) {
  stream({{line(kLesson)}, {line(R"({"type":"error","message":"Quota reached"})")}});
  const ApiError e = teachFails();
  // The error came inside the stream and not as an HTTP failure, hence status 0.
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.message, u"Quota reached"_s);
}

TEST_F(AiTeacherOpsTest, ErrorAfterAStepFinishesTheScriptWithIt) {
  // With step 0 the caller already holds the script, so the call can no longer fail. The message
  // goes into the script, and the step that arrived stays usable.
  stream({{line(kLesson)}, {line(kStep1)}, {line(R"({"type":"error","message":"Quota reached"})")}});
  auto script = teach();
  EXPECT_TRUE(run(script->stepReady(0)));
  EXPECT_FALSE(run(script->stepReady(1)));
  EXPECT_TRUE(script->complete());
  EXPECT_EQ(script->error(), u"Quota reached"_s);
  EXPECT_EQ(script->steps().size(), 1u);
}

TEST_F(AiTeacherOpsTest, ErrorWithoutMessageSaysTheLessonWasCutOff) {
  stream({{line(R"({"type":"error"})")}});
  EXPECT_EQ(teachFails().message, AiTeacherApi::cutOff);
}

TEST_F(AiTeacherOpsTest, EndOfStreamWithoutDoneCutsTheLessonOff) {
  stream({{line(kLesson)}, {line(kStep1)}, {line(kStep2)}});
  auto script = teach();
  // Waiting for a step that will not come must end with false when the stream ends, or the caller
  // would wait for ever.
  EXPECT_FALSE(run(script->stepReady(2)));
  EXPECT_EQ(script->steps().size(), 2u);
  EXPECT_TRUE(script->complete());
  EXPECT_EQ(script->error(), AiTeacherApi::cutOff);
}

TEST_F(AiTeacherOpsTest, StepsBeforeTheLessonAreIgnored) {
  // The step is dropped because no lesson record opened the script. The stream then ends with
  // nothing to deliver, which counts as cut off.
  stream({{line(kStep1)}});
  EXPECT_EQ(teachFails().message, AiTeacherApi::cutOff);
}

TEST_F(AiTeacherOpsTest, SilenceAfterAStepKeepsWhatArrived) {
  // The 91 seconds of quiet come before the second step. The stream is given up in that time, so
  // step 1 never joins, and the error is the one for silence, not the one for a cut-off lesson.
  stream({{line(kLesson)}, {line(kStep1)}, {line(kStep2), 91s}});
  auto script = teach();
  EXPECT_FALSE(run(script->stepReady(1)));
  EXPECT_EQ(script->error(), ApiError::silent);
}

TEST_F(AiTeacherOpsTest, LinesMaySplitAcrossPieces) {
  // The lesson record is longer than 110 bytes, so the cuts at 10 and 110 both fall inside it. The
  // last piece carries its tail together with two whole records: one piece may end a record and
  // bring more.
  const QByteArray all = line(kLesson) + line(kStep1) + line(kDone);
  stream({{all.left(10)}, {all.mid(10, 100)}, {all.mid(110)}});
  auto script = teach();
  EXPECT_FALSE(run(script->stepReady(1)));
  EXPECT_EQ(script->steps().size(), 1u);
  EXPECT_FALSE(script->error());
}

TEST_F(AiTeacherOpsTest, NoStreamOnTheServerAsksForTheWholeLesson) {
  // A 404 on the stream path makes teachLive post the same body to the plain lesson path. That
  // reply holds every step, so the script is complete from the start.
  fake->reply("POST", kStream, 404, j(R"({"detail":"Not found"})"));
  fake->reply("POST", u"/api/ai/tutor/lesson"_s, 200, j(R"({"title":"Prisms","steps":[{"say":"One"},{"say":"Two"}]})"));
  auto script = run(api.aiTeacher.teachLive(u"c1"_s, std::nullopt, u"en"_s, u"Q"_s));
  ASSERT_EQ(fake->requests.size(), 2);
  EXPECT_EQ(FakeTransport::bodyOf(fake->requests[0]).dump(), FakeTransport::bodyOf(fake->requests[1]).dump());
  EXPECT_EQ(FakeTransport::bodyOf(fake->requests[1]).dump(), R"({"question":"Q","language":"en","conversation_id":"c1"})");
  EXPECT_TRUE(script->complete());
  EXPECT_EQ(script->steps().size(), 2u);
}

TEST_F(AiTeacherOpsTest, OtherOpeningFailuresReachTheCaller) {
  fake->reply("POST", kStream, 500, j(R"({"detail":"Broken"})"));
  EXPECT_EQ(teachFails().message, u"Broken"_s);
  // Unlike a 404, a 500 must not start a second request for the whole lesson.
  EXPECT_EQ(fake->count("POST", u"/api/ai/tutor/lesson"_s), 0);
}

TEST_F(AiTeacherOpsTest, NothingAfterDoneJoinsTheLesson) {
  stream({{line(kLesson)}, {line(kStep1)}, {line(kDone)}, {line(kStep2)}, {line(R"({"type":"error","message":"Late"})")}});
  auto script = teach();
  EXPECT_FALSE(run(script->stepReady(1)));
  // The records after done lie beyond what stepReady waited for, so the script is checked again
  // only after settling.
  settle();
  EXPECT_EQ(script->steps().size(), 1u);
  EXPECT_FALSE(script->error());
}
