// The homework rules: the two checks, the report line, the course figures and rows, the
// teacher's pills, the student's scores and locks, the parent's badges, files and drafts.
#include "features/homework/homework_logic.h"

#include <gtest/gtest.h>

namespace kavrel::homework {
namespace {

// Lets the cases below be written as the JSON a server would send, with the types kept exactly:
// "3" and 3 are different inputs.
Json j(const char *text) { return parseJson(std::string(text)); }

TEST(HomeworkRules, CreateCheckGivesTheFirstProblemInOrder) {
  const QString today = u"2025-06-10"_s;
  // Some cases are wrong in more than one field, and that is what fixes the order. The second
  // lacks both a subject and a status and gets the subject message. The third has both dates in
  // the past and is told about the submission date. Today is passed in, so the results do not
  // depend on the clock.
  struct Case {
    QString hwDate;
    std::optional<QString> section;
    QString status;
    std::optional<QString> subject;
    QString subDate, title;
    std::optional<QString> want;
  } cases[] = {
      {{}, std::nullopt, {}, std::nullopt, {}, {}, u"Please select a class"_s},
      {u"2025-06-11"_s, u"s"_s, {}, std::nullopt, u"2025-06-12"_s, u"T"_s, u"Please select a subject"_s},
      {u"2025-06-09"_s, u"s"_s, u"published"_s, u"m"_s, u"2025-06-09"_s, u"T"_s, u"The submission date can't be in the past"_s},
      {u"2025-06-09"_s, u"s"_s, u"published"_s, u"m"_s, u"2025-06-10"_s, u"T"_s,
       u"The date of homework cannot be in the past. Pick today or a later date."_s},
      {u"2025-06-20"_s, u"s"_s, u"published"_s, u"m"_s, u"2025-06-15"_s, u"T"_s, u"The submission date can't be before the homework date"_s},
      {u"2025-06-10"_s, u"s"_s, {}, u"m"_s, u"2025-06-10"_s, u" T "_s, u"Please select a homework status"_s},
      {u"2025-06-10"_s, u"s"_s, u"draft"_s, u"m"_s, u"2025-06-10"_s, u"T"_s, std::nullopt},
      {u"2025-06-10"_s, u"s"_s, u"draft"_s, u"m"_s, u"2025-06-10"_s, u"   "_s, u"Please enter a title"_s},
  };
  for (const Case &c : cases)
    EXPECT_EQ(validateHomeworkCreate(c.hwDate, c.section, c.status, c.subject, c.subDate, c.title, today), c.want)
        << c.want.value_or(u"none"_s).toStdString();
}

TEST(HomeworkRules, EditCheckCountsTrimmedCodeUnits) {
  EXPECT_EQ(validateHomeworkEdit(u"   "_s), u"Title is required."_s);
  EXPECT_EQ(validateHomeworkEdit(QString(256, u'a')), std::nullopt);
  // The limit applies after trimming: 260 characters with four outer spaces pass, while 257
  // letters do not.
  EXPECT_EQ(validateHomeworkEdit(u"  "_s + QString(256, u'a') + u"  "_s), std::nullopt);
  EXPECT_EQ(validateHomeworkEdit(QString(257, u'a')), u"Title can be at most 256 characters."_s);
  const Json body = homeworkEditBody(u"  Ex 4  "_s, QString());
  // The title is sent trimmed, and an empty due date is sent as null, not left out.
  EXPECT_EQ(body.dump(), R"({"title":"Ex 4","due_date":null})");
}

TEST(HomeworkRules, TeacherFormCheckAndMarks) {
  // Zero, a negative number and plain text share one message, since the total has to be a number
  // above 0.
  for (const char *bad : {"0", "-5", "abc"})
    EXPECT_EQ(validateHomework({}, false, {}, QString::fromLatin1(bad), u"s"_s, u"T"_s), u"Total marks must be a number above 0."_s);
  EXPECT_EQ(validateHomework({}, false, {}, u"20"_s, std::nullopt, u"T"_s), u"Pick a class & section."_s);
  EXPECT_EQ(validateHomework({}, true, {}, u"20"_s, std::nullopt, u"T"_s), std::nullopt); // an edit keeps its class
  // The total is left empty here and the answer is still about the dates, so an empty total is not
  // treated as a bad number.
  EXPECT_EQ(validateHomework(u"2025-06-10"_s, false, u"2025-06-09"_s, {}, u"s"_s, u"T"_s),
            u"Last date of submission can't be before the date of homework."_s);
  EXPECT_EQ(marksOf(u"12.5"_s), 12.5);
  // Blank text means no total was given, which is kept apart from a total of 0.
  EXPECT_EQ(marksOf(u" "_s), std::nullopt);
}

TEST(HomeworkRules, ReportLines) {
  EXPECT_EQ(hwMarkOf(std::nullopt), HwMark::notSubmitted);
  EXPECT_EQ(hwMarkOf(j(R"({"is_late":"true"})")), HwMark::completed); // only the truth value means late
  EXPECT_EQ(hwMarkOf(j(R"({"is_late":true})")), HwMark::late);
  // A pupil with no stored hand-in who is still marked as not submitted has nothing to save.
  EXPECT_FALSE(hwRowChanged(std::nullopt, {HwMark::notSubmitted, {}, {}}));
  EXPECT_TRUE(hwRowChanged(std::nullopt, {HwMark::completed, {}, {}}));
  // Only the typed grade is trimmed. A stored " 8" differs from a typed "8" and needs saving,
  // while a typed " 8 " against a stored "8" does not.
  EXPECT_TRUE(hwRowChanged(j(R"({"grade":" 8"})"), {HwMark::completed, u"8"_s, {}}));
  EXPECT_FALSE(hwRowChanged(j(R"({"grade":"8"})"), {HwMark::completed, u" 8 "_s, {}}));
  EXPECT_TRUE(hwRowChanged(j(R"({"grade":"8"})"), {HwMark::notSubmitted, u"8"_s, {}}));
  // A blank grade is left out of the body, not sent as empty text, while the feedback is kept.
  EXPECT_EQ(hwRecordBody({HwMark::late, u"   "_s, u"Good"_s}).dump(), R"({"submitted":true,"is_late":true,"feedback":"Good"})");
  EXPECT_EQ(hwRecordBody({HwMark::notSubmitted, {}, {}}).dump(), R"({"submitted":false,"is_late":false})");
  EXPECT_EQ(percentOf(2, 3), 67);
  EXPECT_EQ(percentOf(1, 3), 33);
  EXPECT_EQ(percentOf(1, 8), 13); // 12.5 goes away from zero
  EXPECT_EQ(enumText(HwMark::late), u"HwMark.late"_s);
}

TEST(HomeworkRules, WholeNumbersPendingAndCourseFigures) {
  // Fractions are cut towards zero, so -2.5 gives -2. Text must itself be a whole number: "12.5"
  // gives 0, not 12.
  EXPECT_EQ(wholeOf(Json(-2.5)), -2);
  EXPECT_EQ(wholeOf(Json("12.5")), 0);
  EXPECT_EQ(wholeOf(Json()), 0);
  // More hand-ins than students, 31 against 30, must not give a negative number of pending ones.
  EXPECT_EQ(hwPending(j(R"({"total_students":30,"submissions_count":31})")), 0);
  // The total is read from text as 30 and the count is cut from 12.7 to 12, which leaves 18.
  EXPECT_EQ(hwPending(j(R"({"total_students":"30","submissions_count":12.7})")), 18);
  for (const CourseKpi &k : courseKpis(std::nullopt)) EXPECT_EQ(k.value, 0);
  EXPECT_EQ(courseSplit(j(R"({"late":"3"})"))[2].second, 3);
  // Ids are looked up as text, so the number 7 finds the key "7". An id the row does not have is
  // looked up as "null", which is how this row gets the name Nobody.
  const auto rows = courseTaskRows({j(R"({"title":"A","teacher_id":7,"task_type":"assignment","assigned_date":"2025-04-05T10:00:00",
                                          "status":"archived","submissions_count":12,"total_students":30})")},
                                   {{u"7"_s, u"Ms Rao"_s}}, {{u"null"_s, u"Nobody"_s}});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (QStringList{u"A"_s, u"Nobody"_s, u"Ms Rao"_s, u"Assignment"_s, u"05 Apr 2025"_s, u"—"_s, u"12/30"_s, u"18"_s,
                                  u"archived"_s}));
  // a stamp with a zone gives its UTC day: 02:00 in India on 1 April is still 31 March in UTC
  const auto zoned = courseTaskRows({j(R"({"assigned_date":"2025-04-01T02:00:00+05:30","due_date":"2025-04-08T00:00:00Z"})")}, {}, {});
  // 02:00 at +05:30 is 20:30 UTC on the day before.
  EXPECT_EQ(zoned[0][4], u"31 Mar 2025"_s);
  EXPECT_EQ(zoned[0][5], u"08 Apr 2025"_s);
  const auto plain = courseTaskRows({j(R"({"status":"due_soon"})")}, {}, {});
  EXPECT_EQ(plain[0][1], u"—"_s);
  // A status such as due_soon is turned into words, whereas the "archived" above is shown exactly
  // as it came.
  EXPECT_EQ(plain[0][8], u"Due Soon"_s);
}

TEST(HomeworkRules, TeacherPillsTilesAndSummary) {
  struct Case {
    const char *row, *pill;
    int bucket;
  } cases[] = {
      {R"({"submissions_count":3,"reviewed_count":3,"total_students":3})", "All in", 2},
      {R"({"submissions_count":3,"reviewed_count":3})", "Graded", 2},
      {R"({"submissions_count":2,"reviewed_count":1,"status":"overdue"})", "Overdue", 1},
      {R"({"status":"due_soon"})", "Due soon", 0},
      {R"({"submissions_count":2})", "To mark", 1},
      {R"({})", "Assigned", 0},
  };
  // The cases show which rule wins. All students reviewed gives "All in", and the same counts
  // without a total give only "Graded". Overdue comes before unmarked hand-ins, and an empty row
  // is simply "Assigned". The bucket is checked on the same row, so pill and group cannot drift
  // apart.
  for (const Case &c : cases) {
    EXPECT_EQ(homeworkPill(j(c.row)).first, QString::fromUtf8(c.pill)) << c.row;
    EXPECT_EQ(homeworkBucket(j(c.row)), c.bucket) << c.row;
  }
  // A row without a status counts as published, not as a draft.
  EXPECT_TRUE(homeworkIsPublished(j("{}")));
  EXPECT_FALSE(homeworkIsDraft(j("{}")));
  EXPECT_TRUE(homeworkTileMatches(HomeworkTile::active, j(R"({"status":"due_soon"})")));
  // The arguments are hand-ins being marked, assignments that failed to queue, and assignments
  // skipped for want of a total. A zero in either of the last two drops its sentence, and 1 takes
  // the singular.
  EXPECT_EQ(checkEverythingSummary(1, 0, 1), u"Marking 1 hand-in — suggestions appear on each as they are read. 1 skipped: no total set."_s);
  EXPECT_EQ(checkEverythingSummary(4, 2, 0),
            u"Marking 4 hand-ins — suggestions appear on each as they are read. 2 assignments could not be queued."_s);
}

TEST(HomeworkRules, SuggestionsOnHandIns) {
  const Json noTotal = j("{}");
  const Json sub = j(R"({"ai_marks":7})");
  // With no total, the text shown has a question mark, but the grade to be filled in stops after
  // the slash so that no "?" ends up in a saved grade.
  EXPECT_EQ(suggestionText(sub, noTotal), u"Suggested 7/?"_s);
  EXPECT_EQ(suggestionGrade(sub, noTotal), u"7/"_s);
  EXPECT_EQ(suggestionGrade(sub, j(R"({"max_marks":10})")), u"7/10"_s);
  // Either sign is enough: a reviewed status without a grade, or a grade without a status.
  EXPECT_TRUE(submissionMarked(j(R"({"status":"reviewed"})")));
  EXPECT_TRUE(submissionMarked(j(R"({"grade":"B"})")));
}

TEST(HomeworkRules, StudentScoresBadgesAndLocks) {
  auto score = homeworkScore(j(R"({"grade":"8","status":"reviewed"})"), Json(10));
  ASSERT_TRUE(score);
  EXPECT_EQ(score->text(), u"8/10"_s);
  EXPECT_EQ(score->caption, u"Marked by your teacher"_s);
  // A grade that brings its own total keeps it, so the task's 10 is ignored. A letter grade gets
  // no total at all.
  EXPECT_EQ(homeworkScore(j(R"({"grade":"7/20"})"), Json(10))->text(), u"7/20"_s);
  EXPECT_EQ(homeworkScore(j(R"({"grade":"A+"})"), Json(10))->text(), u"A+"_s);
  // There is no teacher's grade, so the automatic marks are used, with their own maximum because
  // the task gives none. They count only once ai_status is "graded"; "pending" gives no score.
  score = homeworkScore(j(R"({"ai_status":"graded","ai_marks":7.5,"ai_max_marks":10})"), Json());
  ASSERT_TRUE(score);
  EXPECT_TRUE(score->fromAi);
  EXPECT_EQ(score->text(), u"7.5/10"_s);
  EXPECT_EQ(homeworkScore(j(R"({"ai_status":"graded","ai_marks":7.0})"), Json())->text(), u"7"_s);
  EXPECT_FALSE(homeworkScore(j(R"({"ai_status":"pending"})"), Json(10)));
  EXPECT_EQ(homeworkLockMessage(j(R"({"locked_reason":"due_passed"})"), j("{}")), u"The due date has passed."_s);
  // With no stated reason, the message depends on the hand-in: reviewed gives the stronger
  // wording, and anything unknown falls back to "Handed in."
  EXPECT_EQ(homeworkLockMessage(j("{}"), j(R"({"status":"reviewed"})")), u"Checked by your teacher. It can no longer be changed."_s);
  EXPECT_EQ(homeworkLockMessage(j("{}"), j("{}")), u"Handed in."_s);
  EXPECT_EQ(homeworkBadge(j(R"({"status":"completed"})")).first, u"Done"_s);
  EXPECT_TRUE(homeworkMatches(HomeworkFilter::todo, j(R"({"status":"due_soon"})")));
  std::vector<Json> rows{j(R"({"id":1})"), j(R"({"id":2,"due_date":"2025-06-02"})"), j(R"({"id":3,"due_date":"2025-06-01"})")};
  sortByDueAscending(rows);
  // ID 3 is due on 1 June and ID 2 on 2 June, so the order becomes 3, 2, 1.
  EXPECT_EQ(rows[0]["id"], 3);
  EXPECT_EQ(rows[2]["id"], 1); // undated last
  // Text in place of an object is treated as no hand-in.
  EXPECT_FALSE(mySubmission(j(R"({"my_submission":"x"})")));
}

TEST(HomeworkRules, ParentBadges) {
  // The second argument says whether the hand-in was late. It turns a completed task into a
  // warning.
  EXPECT_EQ(childHomeworkBadge(Json("completed"), true), (std::pair{u"Submitted late"_s, KvTone::warn}));
  EXPECT_EQ(childHomeworkBadge(Json("due_soon"), false), (std::pair{u"To do"_s, KvTone::brand}));
  EXPECT_EQ(childHomeworkBadge(Json(), false).first, u"To do"_s);
  EXPECT_EQ(childHomeworkBadge(Json("closed"), false).second, KvTone::neutral);
}

TEST(HomeworkRules, FileTypesAndMissingFiles) {
  // Only the last extension decides, so "scan.HEIC.jpg" is a JPEG, and its case does not matter.
  EXPECT_EQ(handInFileType(u"scan.HEIC.jpg"_s), u"image/jpeg"_s);
  EXPECT_EQ(handInFileType(u"notes.PDF"_s), u"application/pdf"_s);
  EXPECT_EQ(formFileType(u"a.jpg"_s), u"image/jpeg"_s);
  EXPECT_EQ(formFileType(u"a.webp"_s), u"image/webp"_s);
  // With no extension the type is left as a bare prefix, and the test pins that.
  EXPECT_EQ(formFileType(u"noext"_s), u"image/"_s);
  // The file travels inside the JSON as a data URL; "aGk=" is "hi" in Base64.
  EXPECT_EQ(textAt(attachmentOf(u"a.png"_s, u"image/png"_s, "hi"), "url"), u"data:image/png;base64,aGk="_s);
  const std::vector<Json> sent{j(R"({"name":"a.pdf"})"), j(R"({"name":"b.png"})")};
  // Files are compared by name: a.pdf is in the reply, so only b.png is reported.
  EXPECT_EQ(filesMissingFrom(sent, j(R"({"attachments":[{"name":"a.pdf"}]})")), QStringList{u"b.png"_s});
  EXPECT_TRUE(filesMissingFrom(sent, j("{}")).isEmpty()); // a reply that lists nothing confirms nothing
  const std::vector<Json> mine{j(R"({"id":1})"), j(R"({"id":2,"my_submission":{"attachments":[{"name":"a.pdf"}]}})"),
                               j(R"({"id":3,"my_submission":"none"})")};
  // The id is given as text and still finds the number 2.
  EXPECT_EQ(heldSubmission(mine, u"2"_s), j(R"({"attachments":[{"name":"a.pdf"}]})"));
  EXPECT_EQ(heldSubmission(mine, u"3"_s), j(R"({"attachments":[]})")); // the server holds no file
  EXPECT_EQ(heldSubmission(mine, u"1"_s), j(R"({"attachments":[]})"));
  // A task that is not in the list gives no answer at all, unlike a known task without files,
  // which gives an empty list. Callers can tell "not known" from "nothing held".
  EXPECT_FALSE(heldSubmission(mine, u"9"_s));
}

TEST(HomeworkRules, AiDraftQuestionAndAnswer) {
  // The count is kept between 1 and 20, and an empty field means 5.
  EXPECT_EQ(questionCount(u"0"_s), 1);
  EXPECT_EQ(questionCount(u"50"_s), 20);
  EXPECT_EQ(questionCount(QString()), 5);
  const QString q = aiDraftQuestion(u" Fractions "_s, QString(), u"Maths"_s, u"challenging"_s, 3);
  EXPECT_TRUE(q.contains(u"Topic: Fractions\nSubject: Maths\nDifficulty: challenging\nWrite 3 numbered"_s));
  // The class was left empty, so its line is missing altogether instead of standing there without
  // a value.
  EXPECT_FALSE(q.contains(u"Class:"_s));
  EXPECT_TRUE(q.endsWith(uR"({"title": "...", "description": "...", "max_marks": 20})"_s));
  // The object is picked out of the chatter around it, so a reply does not have to be pure JSON.
  auto d = parseAiDraft(uR"(Sure! Here it is: {"title":"T","description":"1. Q","max_marks":4} Enjoy.)"_s);
  ASSERT_TRUE(d);
  EXPECT_EQ((*d)["max_marks"], 4);
  EXPECT_FALSE(parseAiDraft(u"no braces here"_s));
  // Valid JSON is not enough: a draft with neither title nor description is refused.
  EXPECT_FALSE(parseAiDraft(uR"({"title":"","description":""})"_s));
  EXPECT_EQ(laterOf(u"2025-06-11"_s, u"2025-06-10"_s), u"2025-06-11"_s);
  EXPECT_EQ(dayOf(Json("2025-06-11T10:00:00")), u"2025-06-11"_s);
}

} // namespace
} // namespace kavrel::homework
