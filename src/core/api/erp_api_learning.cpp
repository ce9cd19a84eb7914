// Online exams, homework, course materials and online classes.
#include "core/api/erp_api.h"

#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

namespace {
// Sends the requests for online exams, homework, materials and online classes through client_, and
// shapes the replies. An exam attempt runs from startAttempt through saveAttemptAnswers to
// submitAttempt; the last two share answersBody, which puts the answers under one "answers" key.
// Edits to an existing online exam and the start of an attempt pass through examWrite, while saved
// answers go straight to the client. createHomework is the one write here that may send a second
// request, to make sure the marks were kept.
Json answersBody(const QMap<QString, qint64> &answers) {
  // Made an object from the start so that no answers gives {"answers": {}}; a default Json would
  // go out as null. One answer of 2 to q1 gives {"answers": {"q1": 2}}.
  Json map = Json::object();
  for (auto it = answers.begin(); it != answers.end(); ++it)
    map[ss(it.key())] = it.value();
  return Json{{"answers", map}};
}

// Returned without a trailing slash, so callers append tails such as "/questions" that begin with
// one.
QString onlineExam(const QString &examId) { return u"/api/erp/online-exams/"_s + idPart(examId); }
QString homeworkPath(const QString &homeworkId) { return u"/api/erp/homework/"_s + idPart(homeworkId); }
// How long the AI marking requests wait: the client's limit for slow AI calls.
constexpr std::chrono::milliseconds aiMarkingLimit{120'000};
} // namespace

QCoro::Task<ErpApi::List> ErpApi::onlineExams() { return list(u"/api/erp/online-exams?limit=100"_s); }
QCoro::Task<Json> ErpApi::onlineExamsSummary() { return map(u"/api/erp/online-exams/summary"_s); }
QCoro::Task<ErpApi::List> ErpApi::myOnlineExams() { return list(u"/api/erp/online-exams/mine"_s); }

QCoro::Task<Json> ErpApi::scheduleOnlineExam(Json body) {
  return mapOf(client_.post(u"/api/erp/online-exams"_s, body));
}

QCoro::Task<Json> ErpApi::updateOnlineExam(QString examId, Json body) {
  // The pending request is handed to examWrite together with the client and is not awaited here;
  // keep new exam edits on the same route.
  co_return co_await examWrite(client_, client_.patch(onlineExam(examId), body));
}
QCoro::Task<Json> ErpApi::deleteOnlineExam(QString examId) {
  co_return co_await examWrite(client_, client_.del(onlineExam(examId)));
}
QCoro::Task<ErpApi::List> ErpApi::examQuestions(QString examId) {
  co_return co_await list(onlineExam(examId) + u"/questions"_s);
}

QCoro::Task<Json> ErpApi::addExamQuestion(QString examId, Json body) {
  co_return co_await examWrite(client_, client_.post(onlineExam(examId) + u"/questions"_s, body));
}

QCoro::Task<Json> ErpApi::deleteExamQuestion(QString questionId) {
  // The question id alone addresses the question, so no exam id is needed.
  co_return co_await examWrite(client_, client_.del(u"/api/erp/online-exams/questions/"_s + idPart(questionId)));
}

QCoro::Task<ErpApi::List> ErpApi::onlineExamResults(QString examId) {
  co_return co_await list(onlineExam(examId) + u"/results"_s);
}
QCoro::Task<Json> ErpApi::takeExam(QString examId) { co_return co_await map(onlineExam(examId) + u"/take"_s); }

QCoro::Task<Json> ErpApi::startAttempt(QString examId) {
  // The post carries an empty object because the exam id in the path says everything. The attempt
  // is created here; takeExam is only a read.
  co_return asMap(co_await examWrite(client_, client_.post(onlineExam(examId) + u"/attempts"_s, Json::object())));
}

QCoro::Task<Json> ErpApi::saveAttemptAnswers(QString attemptId, QMap<QString, qint64> answers) {
  co_return co_await client_.patch(u"/api/erp/online-exams/attempts/"_s + idPart(attemptId) + u"/answers"_s,
                       answersBody(answers));
}

QCoro::Task<Json> ErpApi::submitAttempt(QString attemptId, QMap<QString, qint64> answers, QString key) {
  QString path = u"/api/erp/online-exams/attempts/"_s + idPart(attemptId) + u"/submit"_s;
  // Without a key this is an ordinary post. With one, the same path and body go through writeOnce
  // along with the key. Each branch returns at once, so the moved path is not used again.
  if (key.isEmpty()) co_return co_await mapOf(client_.post(std::move(path), answersBody(answers)));
  co_return asMap(co_await client_.writeOnce("POST", std::move(path), answersBody(answers), std::move(key)));
}

// ---- homework -------------------------------------------------------------------------

QCoro::Task<ErpApi::List> ErpApi::homework(HomeworkFilter filter) {
  // The path already has a query, so each filter is added with "&". With only sectionId s1 it
  // becomes "?limit=100&section_id=s1".
  QString path = u"/api/erp/homework?limit=100"_s;
  if (!filter.sectionId.isEmpty()) path += u"&section_id="_s + enc(filter.sectionId);
  if (!filter.subjectId.isEmpty()) path += u"&subject_id="_s + enc(filter.subjectId);
  if (!filter.academicYearId.isEmpty()) path += u"&academic_year_id="_s + enc(filter.academicYearId);
  return list(path);
}

QCoro::Task<ErpApi::List> ErpApi::myHomework() { return list(u"/api/erp/homework/mine"_s); }
QCoro::Task<ErpApi::List> ErpApi::childHomework(QString childId) {
  co_return co_await list(child(childId, u"homework"_s));
}

QCoro::Task<Json> ErpApi::homeworkSummary(std::optional<QString> sectionId) {
  QString path = u"/api/erp/homework/summary"_s;
  // No query exists yet at this point, hence the "?" where homework() uses "&".
  if (sectionId && !sectionId->isEmpty()) path += u"?section_id="_s + enc(*sectionId);
  return map(path);
}

QCoro::Task<Json> ErpApi::createHomework(bool allowUpload, QString description,
                                         std::optional<QString> dueDate, bool notify, QString publishStatus,
                                         QString sectionId, std::optional<QString> subjectId,
                                         QString taskType, QString title, HomeworkExtras extras) {
  // Section, title, task type, publish status and the two flags are always sent, even when empty
  // or false. The remaining keys are added only when a value was given, so the server can tell
  // "not stated" from a stated value.
  Json body = Json::object();
  body["section_id"] = ss(sectionId);
  if (!extras.academicYearId.isEmpty()) body["academic_year_id"] = ss(extras.academicYearId);
  body["title"] = ss(title);
  body["task_type"] = ss(taskType);
  body["publish_status"] = ss(publishStatus);
  body["allow_upload"] = allowUpload;
  body["notify"] = notify;
  if (!description.isEmpty()) body["description"] = ss(description);
  // One date fills both fields, so this call cannot set a last submission date later than the due
  // date; that takes an updateHomework afterwards.
  if (dueDate) {
    body["due_date"] = ss(*dueDate);
    body["last_submission_date"] = ss(*dueDate);
  }
  if (subjectId) body["subject_id"] = ss(*subjectId);
  if (extras.maxMarks) body["max_marks"] = numberJson(*extras.maxMarks);
  if (extras.assignedDate) body["assigned_date"] = ss(*extras.assignedDate);
  if (extras.teacherId) body["teacher_id"] = ss(*extras.teacherId);
  if (extras.totalStudents) body["total_students"] = *extras.totalStudents;
  if (!extras.attachments.empty()) body["attachments"] = extras.attachments;

  Json created = asMap(co_await client_.post(u"/api/erp/homework"_s, body));
  auto id = created.find("id");
  const Json marks = extras.maxMarks ? numberJson(*extras.maxMarks) : Json();
  const auto kept = created.find("max_marks");
  // a service that kept the marks with the create needs no second write
  if (extras.maxMarks && id != created.end() && !id->is_null() &&
      (kept == created.end() || !kept->is_number() || kept->get<double>() != *extras.maxMarks)) {
    // Reached only when marks were asked for, the reply has an id, and it does not show the same
    // number. With maxMarks 20, a reply holding 20 skips this, while a missing value, null, the
    // text "20" or 10 leads to the patch. The is_number test has to precede get<double>, which
    // throws on text.
    Json patch = Json::object();
    patch["max_marks"] = marks;
    try {
      co_await client_.patch(homeworkPath(textOf(*id)), patch);
    } catch (const ApiError &e) {
      // The homework already exists by now. The exception carries the created record, so a caller
      // can finish the marks and need not repeat the create, which could leave two copies.
      throw PartlyCreated(e, created);
    }
    // The create reply did not show these marks, so the returned record is brought in line with
    // the patch that just succeeded.
    created["max_marks"] = marks;
  }
  co_return created;
}

QCoro::Task<Json> ErpApi::updateHomework(QString homeworkId, Json body) {
  co_return co_await client_.patch(homeworkPath(homeworkId), body);
}

QCoro::Task<Json> ErpApi::deleteHomework(QString homeworkId) { co_return co_await client_.del(homeworkPath(homeworkId)); }

QCoro::Task<ErpApi::List> ErpApi::homeworkSubmissions(QString homeworkId) {
  co_return co_await list(homeworkPath(homeworkId) + u"/submissions"_s);
}

QCoro::Task<Json> ErpApi::submitHomework(QString homeworkId, Json body) {
  co_return co_await client_.post(homeworkPath(homeworkId) + u"/submissions"_s, body);
}

QCoro::Task<Json> ErpApi::reviewHomeworkSubmission(QString submissionId, Json body) {
  co_return co_await client_.post(u"/api/erp/homework/submissions/"_s + idPart(submissionId) + u"/review"_s, body);
}

// The marker reads the hand-ins before it answers: these wait the slow AI limit.
QCoro::Task<Json> ErpApi::aiCheckHomework(QString homeworkId) {
  // The wait is 120'000 ms, two minutes. Using the plain post here would drop that limit.
  co_return co_await mapOf(client_.postSlow(homeworkPath(homeworkId) + u"/ai-check"_s, Json::object(), aiMarkingLimit));
}

QCoro::Task<Json> ErpApi::aiGradeHomeworkSubmission(QString submissionId) {
  co_return co_await client_.postSlow(u"/api/erp/homework/submissions/"_s + idPart(submissionId) + u"/ai-grade"_s,
                                      Json::object(), aiMarkingLimit);
}

// ---- course materials and online classes ------------------------------------------------

QCoro::Task<ErpApi::List> ErpApi::courseMaterials(std::optional<QString> sectionId,
                                                  std::optional<QString> category) {
  QString path = u"/api/erp/course-materials?limit=100"_s;
  // These tests check only whether a value is set. A set but empty one is sent as an empty filter,
  // so pass nullopt to leave a filter out.
  if (category) path += u"&category="_s + enc(*category);
  if (sectionId) path += u"&section_id="_s + enc(*sectionId);
  return list(path);
}

QCoro::Task<Json> ErpApi::createCourseMaterial(Json body) {
  return client_.post(u"/api/erp/course-materials"_s, body);
}

QCoro::Task<Json> ErpApi::courseMaterialFile(QString materialId) {
  // Returns a JSON map describing the file, not a raw byte stream.
  co_return co_await map(u"/api/erp/course-materials/"_s + idPart(materialId) + u"/file"_s);
}

// Goes through allPages, where the course materials above use a single request with a limit of
// 100.
QCoro::Task<ErpApi::List> ErpApi::onlineClasses() { return allPages(u"/api/erp/online-classes"_s); }

QCoro::Task<Json> ErpApi::createOnlineClass(Json body) {
  return mapOf(client_.post(u"/api/erp/online-classes"_s, body));
}

QCoro::Task<Json> ErpApi::updateOnlineClass(QString classId, Json body) {
  // classId is the id of an online class here, not of a school class as in teachingGrid.
  co_return co_await client_.patch(u"/api/erp/online-classes/"_s + idPart(classId), body);
}

QCoro::Task<Json> ErpApi::deleteOnlineClass(QString classId) {
  co_return co_await client_.del(u"/api/erp/online-classes/"_s + idPart(classId));
}

} // namespace kavrel
