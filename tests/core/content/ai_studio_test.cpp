/*
 * Checks the functions behind the AI studio, which turn loosely typed JSON rows into what the
 * screens show and form values into request bodies. The tests go through the scope of sections and
 * subjects, the access rules for tools, quizzes, assignments, the marking of submissions and the
 * search in notes. They share no state, since the functions are called directly on literal input.
 * Request bodies are often compared as dumped text, so the order of keys and the absence of a key
 * are part of what is pinned.
 */
#include "core/content/ai_studio.h"

#include "core/net/api_error.h"

#include <gtest/gtest.h>

using namespace kavrel;

namespace {
Json jAiStudio(const char *text) { return Json::parse(text); }
// Gives the vector of rows that the functions take. The parsed array is itself the loop's range,
// so it stays alive until the loop ends.
std::vector<Json> rows(const char *text) {
  std::vector<Json> out;
  for (const Json &r : jAiStudio(text)) out.push_back(r);
  return out;
}
// Keeps the order, so comparing ids also pins the order of the tools.
QStringList toolIds(const std::vector<StudioTool> &tools) {
  QStringList out;
  for (const StudioTool &t : tools) out << t.id;
  return out;
}
// Valid by default: two filled options replace the four that a new QuizQ starts with, so a test
// spoils just what it wants reported.
QuizQ question(const QString &text, QStringList options = {u"a"_s, u"b"_s}) {
  QuizQ q;
  q.text = text;
  q.options = std::move(options);
  return q;
}
} // namespace

TEST(AiStudioScope, SectionsAndSubjects) {
  // Both lists are merged by section: s1 gets m1 from the first and m2 from the second. Rows
  // without a section or a subject are dropped, and the numbers 7 and 3 become text, which leaves
  // the two keys s1 and 7.
  const auto map = subjectIdsBySection(rows(R"([{"section_id":"s1","subject_id":"m1"},{"section_id":"s1"},{"section_id":7,"subject_id":3}])"),
                                       rows(R"([{"section_id":"s1","subject_id":"m2"},{"section_id":null,"subject_id":"x"}])"));
  EXPECT_EQ(map.size(), 2);
  EXPECT_EQ(map.value(u"s1"_s), (QSet<QString>{u"m1"_s, u"m2"_s}));
  EXPECT_EQ(map.value(u"7"_s), (QSet<QString>{u"3"_s}));

  const auto subjects = rows(R"([{"id":"1","name":"art","class_id":"c1"},{"id":"2","name":"Zoology","class_id":"c1"},
      {"id":"3","name":"Physics","class_id":"c1","is_enabled":false},{"id":"4","name":"Yoga","class_id":"c1"},
      {"id":"5","name":"Maths","class_id":"c2"}])");
  // Physics is disabled and Maths belongs to c2, so both drop out. Yoga comes first because its id
  // is in the given set; the others follow by name, case-sensitively, with "Zoology" before "art".
  EXPECT_EQ(sectionSubjects(subjects, u"c1"_s, {u"4"_s}),
            (std::vector<SectionSubject>{{u"4"_s, true, u"Yoga"_s}, {u"2"_s, false, u"Zoology"_s}, {u"1"_s, false, u"art"_s}}));
  EXPECT_TRUE(sectionSubjects(subjects, std::nullopt, {}).empty());
  EXPECT_TRUE(sectionSubjects(subjects, u""_s, {}).empty());
}

TEST(AiStudioTools, SettingsAndModuleAccess) {
  // Absent settings, settings without "allowed" and an "allowed" that is no object each leave the
  // tools open.
  for (const std::optional<Json> &open : {std::optional<Json>(), std::optional(jAiStudio("{}")), std::optional(jAiStudio(R"({"allowed":[1]})"))}) {
    EXPECT_TRUE(studioAllows(open, u"quiz"_s));
    EXPECT_TRUE(studioAllows(open, u"any"_s));
  }
  const Json none = jAiStudio(R"({"allowed":{}})");
  // An "allowed" object that is present but empty closes each tool asked for by key; a tool
  // without a key stays open.
  EXPECT_FALSE(studioAllows(none, u"quiz"_s));
  EXPECT_FALSE(studioAllows(none, u"any"_s));
  EXPECT_TRUE(studioAllows(none, std::nullopt));
  // Just a JSON true opens a key, so the text "true" leaves quiz closed. The lab tool goes by the
  // key "board".
  const Json board = jAiStudio(R"({"allowed":{"board":true,"quiz":"true"}})");
  EXPECT_EQ(toolIds(studioToolsFor(board)), QStringList{u"lab"_s});

  EXPECT_EQ(toolIds(studioToolsFor(std::nullopt)).size(), 5);
  // Refusing the homework module takes away two of the five tools.
  const ModuleCheck noHomework = [](const QString &module, const QString &) { return module != u"homework"; };
  EXPECT_EQ(toolIds(studioToolsFor(std::nullopt, noHomework)), (QStringList{u"assistant"_s, u"quiz"_s, u"lab"_s}));
  EXPECT_TRUE(studioToolOpen(u"notes"_s));
  // The check gets a module and a path, here "class" and "/notes", and can refuse that one pair.
  EXPECT_FALSE(studioToolOpen(u"notes"_s, [](const QString &m, const QString &h) { return !(m == u"class" && h == u"/notes"); }));
  // The lab stays open although this check refuses everything, so no module governs it.
  EXPECT_TRUE(studioToolOpen(u"lab"_s, [](const QString &, const QString &) { return false; }));
}

TEST(AiStudioQuiz, DraftsAndChecks) {
  // The entry 7 is skipped but {} is kept as a question without options. The option 2 becomes
  // text, and the index 1.9 is cut to 1.
  const auto qs = quizFromDraft(jAiStudio(R"({"draft":{"questions":[{"question":"Q1","options":["a",2],"correct_index":1.9},7,{}]}})"));
  ASSERT_EQ(qs.size(), 2u);
  EXPECT_EQ(qs[0].options, (QStringList{u"a"_s, u"2"_s}));
  EXPECT_EQ(qs[0].correct, 1);
  EXPECT_TRUE(qs[1].options.isEmpty());
  EXPECT_TRUE(quizFromDraft(jAiStudio("{}")).empty());
  // Skipping stops at entries that are no objects: a wrong type in the draft, in its list or in a
  // question's fields throws.
  for (const char *bad : {R"({"draft":[]})", R"({"draft":{"questions":{}}})", R"({"draft":{"questions":[{"correct_index":"1"}]}})",
                          R"({"draft":{"questions":[{"question":"Q","options":"a,b"}]}})"})
    EXPECT_THROW(quizFromDraft(jAiStudio(bad)), ApiError) << bad;
  EXPECT_EQ(QuizQ().options.size(), 4);

  // 5 * 3600 + 1800 seconds is an offset of +05:30, so 10:00 here is 04:30 in UTC, as the
  // scheduled time below expects.
  const QDateTime opens(QDate(2025, 1, 31), QTime(10, 0), QTimeZone(5 * 3600 + 1800));
  // The blocker reports one problem at a time, in a fixed order: the title, then having questions,
  // then faults in them, then the opening time. Here the title wins although the questions are
  // missing too.
  EXPECT_EQ(quizSaveBlocker(std::nullopt, true, {}, u" "_s), u"Give the quiz a title."_s);
  EXPECT_EQ(quizSaveBlocker(std::nullopt, true, {}, u"T"_s), u"The quiz has no questions."_s);
  const std::vector<QuizQ> second = {question(u"ok"_s), question(u" "_s, {u"a"_s, u" "_s})};
  // Questions are numbered from 1 in messages, and this lists each fault where the blocker gives
  // just the first.
  EXPECT_EQ(quizProblems(second), (QStringList{u"Question 2 has no text."_s, u"Question 2 has a blank option."_s}));
  EXPECT_EQ(quizSaveBlocker(std::nullopt, true, second, u"T"_s), u"Question 2 has no text."_s);
  EXPECT_EQ(quizSaveBlocker(std::nullopt, true, {question(u"ok"_s)}, u"T"_s),
            u"Choose when the quiz opens before publishing it."_s);
  // No result means that the quiz can be saved; a draft needs no opening time.
  EXPECT_FALSE(quizSaveBlocker(std::nullopt, false, {question(u"ok"_s)}, u"T"_s));
  EXPECT_FALSE(quizSaveBlocker(opens, true, {question(u"ok"_s)}, u"T"_s));

  // Each question is worth one mark. The pass marks tested fit 40% rounded up: 3 questions give
  // 1.2, so 2, and 10 give 4. Without an opening time or a subject, their keys are left out.
  EXPECT_EQ(quizExamBody({.durationMins = 20, .instructions = u" "_s, .numQuestions = 3, .sectionId = u"s"_s, .title = u" Q "_s}).dump(),
            R"({"section_id":"s","title":"Q","exam_type":"quiz","duration_mins":20,"total_marks":3,"pass_marks":2,"num_questions":3,"status":"draft"})");
  const Json published = quizExamBody({.opensAt = opens, .publish = true, .numQuestions = 10, .subjectId = u"m"_s});
  EXPECT_EQ(published["scheduled_at"], "2025-01-31T04:30:00.000Z");
  EXPECT_EQ(published["pass_marks"], 4);
  EXPECT_EQ(published["status"], "scheduled");
  for (const auto [n, pass] : {std::pair{1, 1}, std::pair{5, 2}})
    EXPECT_EQ(quizExamBody({.numQuestions = n})["pass_marks"], pass);

  QuizQ q = question(u" What? "_s, {u" a "_s, u"b"_s});
  q.correct = 1;
  // Positions start at 0, so the second question gets 1. Text and options are trimmed.
  const auto rowsOut = quizQuestionRows({question(u"x"_s), q});
  EXPECT_EQ(rowsOut[1].dump(), R"({"text":"What?","options":["a","b"],"correct_index":1,"marks":1,"position":1})");

  EXPECT_EQ(quizGenerateBody({.classLabel = u""_s, .numQuestions = 5, .difficulty = u"easy"_s, .instructions = u" x "_s,
                              .materialIds = {u"n1"_s}, .sectionId = u"s"_s, .topic = u" Light "_s}).dump(),
            R"({"kind":"quiz","topic":"Light","subject":"","section_id":"s","material_ids":["n1"],"num_questions":5,"difficulty":"easy","instructions":"x"})");
}

TEST(AiStudioAssignments, BodiesAndDrafts) {
  // A total of 0 means not set and leaves total_marks out of the body; 20 below is sent.
  EXPECT_EQ(assignmentGenerateBody({.classLabel = u"10 A"_s, .numQuestions = 3, .difficulty = u"hard"_s, .questionType = u"short"_s,
                                    .sectionId = u"s"_s, .subjectId = u"m"_s, .subjectName = u"Maths"_s, .topic = u"Sets"_s,
                                    .totalMarks = 0}).dump(),
            R"({"kind":"assignment","topic":"Sets","class_name":"10 A","subject":"Maths","section_id":"s","subject_id":"m","material_ids":[],"num_questions":3,"question_type":"short","difficulty":"hard"})");
  EXPECT_EQ(assignmentGenerateBody({.totalMarks = 20})["total_marks"], 20);

  // The description and marking guide sit beside "draft", not inside it, so they are still read
  // when the draft is missing. A mark of 20.0 is shown as "20".
  const auto d = assignmentFromDraft(jAiStudio(R"({"draft":{"title":"Sets","max_marks":20.0},"description":"D","marking_guide":"G"})"));
  EXPECT_EQ(d.maxMarks, u"20"_s);
  EXPECT_EQ(d.title, u"Sets"_s);
  const auto bare = assignmentFromDraft(jAiStudio(R"({"description":"D","marking_guide":"G"})"));
  EXPECT_EQ(bare.title, u""_s);
  EXPECT_EQ(bare.maxMarks, u""_s);
  EXPECT_EQ(bare.description, u"D"_s);
  EXPECT_EQ(bare.markingGuide, u"G"_s);
  EXPECT_THROW(assignmentFromDraft(jAiStudio(R"({"draft":"x"})")), ApiError);
  EXPECT_THROW(draftSources(jAiStudio(R"({"sources":{}})")), ApiError);
  // The 3 is skipped, while an object without a title keeps its place with a blank one.
  EXPECT_EQ(draftSources(jAiStudio(R"({"sources":[{"title":"N1"},3,{}]})")), (QStringList{u"N1"_s, u""_s}));
  EXPECT_EQ(draftTitle(jAiStudio(R"({"draft":{"title":"T"}})")), u"T"_s);

  struct Marks { const char *typed; Json sent; };
  // Zero, negative and unreadable marks are sent as null instead of being refused. Spaces around a
  // number are ignored and fractions are kept.
  const Marks marks[] = {{"", nullptr}, {"0", nullptr}, {"-5", nullptr}, {"abc", nullptr}, {"12.5", 12.5}, {" 20 ", 20}};
  for (const Marks &m : marks)
    EXPECT_EQ(assignmentHomeworkBody({.maxMarks = QString::fromUtf8(m.typed)})["max_marks"], m.sent) << m.typed;
  // The title is trimmed but the description keeps its spaces, and a blank marking guide becomes
  // null. The due date is also sent as the last submission date.
  const Json body = assignmentHomeworkBody({.allowUpload = true, .description = u" D "_s, .dueDate = u"2025-02-01"_s,
                                            .markingGuide = u" "_s, .maxMarks = u"10"_s, .publish = true,
                                            .sectionId = u"s"_s, .title = u" T "_s});
  EXPECT_EQ(body.dump(), R"({"section_id":"s","title":"T","description":" D ","marking_guide":null,"task_type":"assignment","max_marks":10,"due_date":"2025-02-01","last_submission_date":"2025-02-01","allow_upload":true,"notify":false,"publish_status":"published"})");
}

TEST(AiStudioCheck, CountsAndMarks) {
  struct Case { const char *task; qint64 pending; };
  // Pending is submitted minus reviewed, never below 0: 3 - 5 gives 0. Whole numbers in text
  // count, but "2.5" reads as 0. In the last case the difference of 18e18 would overflow 64 bits,
  // so the result is held at 1 << 30.
  const Case cases[] = {{R"({"submissions_count":3,"reviewed_count":5})", 0}, {R"({"submissions_count":"5","reviewed_count":"2"})", 3},
                        {R"({"submissions_count":"2.5"})", 0}, {R"({"submissions_count":9e18,"reviewed_count":-9e18})", 1 << 30}};
  for (const Case &c : cases) EXPECT_EQ(pendingOf(jAiStudio(c.task)), c.pending) << c.task;

  const auto tasks = rows(R"([{"publish_status":"draft","submissions_count":4},{"submissions_count":4,"reviewed_count":4},
      {"publish_status":"published","submissions_count":2,"reviewed_count":1}])");
  // 4 + 0 + 1 = 5: the draft's submissions count here, although checkTasks(tasks, true) below
  // leaves that task out.
  EXPECT_EQ(toMarkTotal(tasks), 5);
  EXPECT_EQ(checkTasks(tasks, false).size(), 2u);
  ASSERT_EQ(checkTasks(tasks, true).size(), 1u);
  EXPECT_EQ(checkTasks(tasks, true)[0]["publish_status"], "published");

  // An AI mark can be accepted when its confidence is high and the submission is not yet reviewed;
  // just the second row meets both.
  const auto subs = rows(R"([{"status":"reviewed","ai_status":"graded","ai_confidence":"high"},
      {"ai_status":"graded","ai_confidence":"high"},{"ai_status":"graded","ai_confidence":"low"}])");
  EXPECT_EQ(acceptableSubs(subs).size(), 1u);

  struct Mark { const char *sub; std::optional<QString> want; };
  // Marks are withheld until the status is graded, even when ai_marks is already there. After that
  // a missing half is left blank, as in "8.5/" and "/10".
  const Mark marks[] = {{R"({"ai_status":"pending","ai_marks":8})", std::nullopt},
                        {R"({"ai_status":"graded","ai_marks":8,"ai_max_marks":10})", u"8/10"_s},
                        {R"({"ai_status":"graded","ai_marks":7.0,"ai_max_marks":"10"})", u"7/10"_s},
                        {R"({"ai_status":"graded","ai_marks":8.5})", u"8.5/"_s},
                        {R"({"ai_status":"graded","ai_max_marks":10})", u"/10"_s}};
  for (const Mark &m : marks) EXPECT_EQ(aiMarkOf(jAiStudio(m.sub)), m.want) << m.sub;
}

TEST(AiStudioNotes, LabelsCountsAndSearch) {
  struct Label { std::optional<QString> status; const char *want; };
  const Label labels[] = {{u"indexed"_s, "AI ready"}, {u"pending"_s, "Reading…"}, {std::nullopt, "Not sent to AI"},
                          {u""_s, "Not sent to AI"}, {u"unsupported"_s, "AI can't read this type"},
                          {u"empty"_s, "No text found"}, {u"failed"_s, "AI read failed"}};
  // Read as UTF-8 because the ellipsis in one label does not exist in Latin-1.
  for (const Label &l : labels) EXPECT_EQ(noteAiLabel(l.status), QString::fromUtf8(l.want));

  const auto notes = rows(R"([{"ai_status":"indexed","visible_to_students":true,"title":"Light"},
      {"ai_status":"pending","visible_to_students":"true","file_name":"optics.pdf"},
      {"ai_status":"empty","description":"About LIGHT and lenses"}])");
  // One note is indexed, one is visible and there are three in total; the text "true" does not
  // count as visible.
  EXPECT_EQ(notesCounts(notes), (NotesCounts{1, 1, 3}));
  EXPECT_EQ(notesReadyLine(notes), u"1 of your notes are ready for the AI to write from."_s);
  EXPECT_TRUE(notesReadyLine({}).startsWith(u"Upload notes under My Notes"_s));
  // Notes that are indexed or still being read cannot be sent again; one that came out empty or
  // has no status can.
  EXPECT_FALSE(canReindexNote(notes[0]));
  EXPECT_FALSE(canReindexNote(notes[1]));
  EXPECT_TRUE(canReindexNote(notes[2]));
  EXPECT_TRUE(canReindexNote(jAiStudio("{}")));
  // The search ignores case and outer spaces and looks in title, file name and description:
  // "light" matches the first note by title and the third by description.
  EXPECT_EQ(searchNotes(notes, u" light "_s).size(), 2u);
  EXPECT_EQ(searchNotes(notes, u"OPTICS"_s).size(), 1u);
  EXPECT_EQ(searchNotes(notes, u""_s).size(), 3u);
}
