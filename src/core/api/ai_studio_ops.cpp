/*
 * Turns a teacher's actions into requests through the shared `client_` and hands the JSON replies
 * back, keeping nothing between calls. Notes live among the course materials and quizzes among the
 * online exams, so the reads pick them out with query parameters. Quizzes and homework are read
 * page by page through readWholeList, while notes come from a single request.
 */
#include "core/api/ai_studio_ops.h"

#include "core/api/erp_api.h"
#include "core/api/paging.h"
#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

namespace {
QString material(const QString &id) { return u"/api/erp/course-materials/"_s + idPart(id); }
} // namespace

QCoro::Task<Json> AiStudioApi::aiPolicy() { co_return asMap(co_await client_.get(u"/api/ai/policy"_s)); }

QCoro::Task<Json> AiStudioApi::aiTeacherGenerate(Json body) {
  co_return asMap(co_await client_.post(u"/api/ai/teacher/generate"_s, std::move(body)));
}

// An empty id counts as no id and its filter is left out. With section "7" and no subject the
// query is category=note, mine_only=true and section_id=7.
QCoro::Task<std::vector<Json>> AiStudioApi::myNotes(std::optional<QString> sectionId, std::optional<QString> subjectId) {
  QStringList q{u"category=note"_s, u"mine_only=true"_s};
  if (sectionId && !sectionId->isEmpty()) q << u"section_id="_s + encodeComponent(*sectionId);
  if (subjectId && !subjectId->isEmpty()) q << u"subject_id="_s + encodeComponent(*subjectId);
  co_return asList(co_await client_.get(withQuery(u"/api/erp/course-materials"_s, q)));
}

// The body goes out as given. myNotes asks for the category "note" and nothing here adds it, so
// the caller has to set it.
QCoro::Task<Json> AiStudioApi::createNote(Json body) {
  co_return asMap(co_await client_.post(u"/api/erp/course-materials"_s, std::move(body)));
}

QCoro::Task<Json> AiStudioApi::setNoteShared(QString materialId, bool visible) {
  Json body = Json{{"visible_to_students", visible}};
  co_return co_await client_.patch(material(materialId), std::move(body));
}

QCoro::Task<Json> AiStudioApi::reindexNote(QString materialId) {
  co_return co_await client_.post(material(materialId) + u"/reindex"_s, Json::object());
}

QCoro::Task<Json> AiStudioApi::deleteNote(QString materialId) { co_return co_await client_.del(material(materialId)); }

// Every page: a teacher with more than one page of quizzes or tasks sees them all, and the
// "To mark" count sums every task.
QCoro::Task<std::vector<Json>> AiStudioApi::myQuizzes() {
  const PagedList quizzes{limitOffsetAfter(u"/api/erp/online-exams?mine_only=true&exam_type=quiz"_s), PageEnd::announced};
  co_return co_await readWholeList(client_, quizzes);
}

// As with notes, the caller names the kind of exam: myQuizzes asks for exam_type=quiz, and that
// member is not filled in here.
QCoro::Task<Json> AiStudioApi::createOnlineExam(Json body) {
  co_return asMap(co_await client_.post(u"/api/erp/online-exams"_s, std::move(body)));
}

QCoro::Task<Json> AiStudioApi::addExamQuestionsBulk(QString examId, std::vector<Json> questions) {
  Json body = Json{{"questions", Json(questions)}};
  // A QCoro task starts when it is created, so the post is already under way when examWrite
  // receives it.
  co_return co_await ErpApi::examWrite(
      client_, client_.post(u"/api/erp/online-exams/"_s + idPart(examId) + u"/questions/bulk"_s, std::move(body)));
}

QCoro::Task<std::vector<Json>> AiStudioApi::homeworkTasks() {
  const PagedList tasks{limitOffsetAfter(u"/api/erp/homework"_s), PageEnd::announced};
  co_return co_await readWholeList(client_, tasks);
}

QCoro::Task<Json> AiStudioApi::createHomeworkWithGuide(Json body) {
  co_return asMap(co_await client_.post(u"/api/erp/homework"_s, std::move(body)));
}

} // namespace kavrel
