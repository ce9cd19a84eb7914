/*
 * Checks the requests of the studio calls for notes, quizzes and homework, and that the two paged
 * lists are read to their end. The table fixes method, path, query order and body for each call.
 * The paging test then scripts two pages per list on the fake transport, runs both calls and
 * counts the requests they made together.
 */
#include "facade_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {
class AiStudioOpsTest : public FacadeTest {};
} // namespace

TEST_F(AiStudioOpsTest, OperationsSendTheirRequests) {
  // The fixed filters of myNotes come first in the query, then section_id, then subject_id. An
  // empty section adds no parameter, so a subject alone follows mine_only directly. The quiz and
  // homework lists open with limit=100&offset=0, the first step of the paging tested below.
  checkCalls({
      {"aiPolicy", [](KavrelApi &a) { return drop(a.aiStudio.aiPolicy()); }, "GET", u"/api/ai/policy"_s},
      {"aiTeacherGenerate", [](KavrelApi &a) { return drop(a.aiStudio.aiTeacherGenerate(j(R"({"kind":"quiz"})"))); }, "POST",
       u"/api/ai/teacher/generate"_s, j(R"({"kind":"quiz"})")},
      {"myNotes", [](KavrelApi &a) { return drop(a.aiStudio.myNotes()); }, "GET", u"/api/erp/course-materials?category=note&mine_only=true"_s},
      {"myNotes empty section, a subject", [](KavrelApi &a) { return drop(a.aiStudio.myNotes(u""_s, u"sub1"_s)); }, "GET",
       u"/api/erp/course-materials?category=note&mine_only=true&subject_id=sub1"_s},
      {"myNotes both", [](KavrelApi &a) { return drop(a.aiStudio.myNotes(u"sec1"_s, u"sub1"_s)); }, "GET",
       u"/api/erp/course-materials?category=note&mine_only=true&section_id=sec1&subject_id=sub1"_s},
      {"createNote", [](KavrelApi &a) { return drop(a.aiStudio.createNote(j(R"({"title":"N"})"))); }, "POST",
       u"/api/erp/course-materials"_s, j(R"({"title":"N"})")},
      {"setNoteShared", [](KavrelApi &a) { return drop(a.aiStudio.setNoteShared(u"m1"_s, true)); }, "PATCH",
       u"/api/erp/course-materials/m1"_s, j(R"({"visible_to_students":true})")},
      {"reindexNote", [](KavrelApi &a) { return drop(a.aiStudio.reindexNote(u"m1"_s)); }, "POST",
       u"/api/erp/course-materials/m1/reindex"_s, j("{}")},
      {"deleteNote", [](KavrelApi &a) { return drop(a.aiStudio.deleteNote(u"m1"_s)); }, "DELETE", u"/api/erp/course-materials/m1"_s},
      {"myQuizzes", [](KavrelApi &a) { return drop(a.aiStudio.myQuizzes()); }, "GET",
       u"/api/erp/online-exams?mine_only=true&exam_type=quiz&limit=100&offset=0"_s},
      {"createOnlineExam", [](KavrelApi &a) { return drop(a.aiStudio.createOnlineExam(j(R"({"title":"Q"})"))); }, "POST",
       u"/api/erp/online-exams"_s, j(R"({"title":"Q"})")},
      {"addExamQuestionsBulk", [](KavrelApi &a) { return drop(a.aiStudio.addExamQuestionsBulk(u"e1"_s, {j(R"({"q":"?"})")})); },
       "POST", u"/api/erp/online-exams/e1/questions/bulk"_s, j(R"({"questions":[{"q":"?"}]})")},
      {"homeworkTasks", [](KavrelApi &a) { return drop(a.aiStudio.homeworkTasks()); }, "GET", u"/api/erp/homework?limit=100&offset=0"_s},
      {"createHomeworkWithGuide", [](KavrelApi &a) { return drop(a.aiStudio.createHomeworkWithGuide(j(R"({"title":"H"})"))); },
       "POST", u"/api/erp/homework"_s, j(R"({"title":"H"})")},
  });
}

// 130 quizzes or tasks come in two pages: the teacher sees all of them.
TEST_F(AiStudioOpsTest, QuizzesAndTasksAreReadToTheLastPage) {
  // Builds one reply for the half-open range from..to: page(100, 130) holds the 30 items r100 to
  // r129. Both pages report the full total of 130 and a page count of 2.
  const auto page = [](int from, int to) {
    Json items = Json::array();
    for (int i = from; i < to; ++i) items.push_back(Json{{"id", "r" + std::to_string(i)}});
    return Json{{"items", items}, {"meta", {{"total", 130}, {"pages", 2}}}};
  };
  for (const QString &path : {u"/api/erp/online-exams?mine_only=true&exam_type=quiz"_s, u"/api/erp/homework?"_s}) {
    // The homework path has no filters and ends in "?", so the paging parameters follow at once.
    // The quiz path already has parameters and needs an "&" first.
    const QString joined = path.endsWith(u'?') ? path : path + u'&';
    fake->reply("GET", joined + u"limit=100&offset=0"_s, 200, page(0, 100));
    fake->reply("GET", joined + u"limit=100&offset=100"_s, 200, page(100, 130));
  }
  const std::vector<Json> quizzes = run(api.aiStudio.myQuizzes());
  ASSERT_EQ(quizzes.size(), 130u);
  // The last item of the second page is at the end, so pages are joined in order.
  EXPECT_EQ(quizzes.back()["id"], "r129");
  const std::vector<Json> tasks = run(api.aiStudio.homeworkTasks());
  ASSERT_EQ(tasks.size(), 130u);
  // Index 100 is the first item of the second page; r100 there means nothing was lost or repeated
  // at the seam.
  EXPECT_EQ(tasks[100]["id"], "r100");
  // Two requests for each list: reading stops after the last page without asking for offset=200.
  EXPECT_EQ(fake->requests.size(), 4);
}
