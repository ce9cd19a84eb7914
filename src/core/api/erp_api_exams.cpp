// Formal exams, grading schemes, date sheets, marks, results and report cards.
#include "core/api/erp_api.h"

#include "core/api/erp_shapes.h"

namespace kavrel {

using namespace erp;

namespace {
void addPart(QStringList &parts, const char *key, const QString &value) {
  if (!value.isEmpty()) parts << QString::fromUtf8(key) + u'=' + enc(value);
}

// "?section_id=" + the id, only for a given, non-empty id.
QString sectionQuery(const std::optional<QString> &sectionId) {
  return sectionId && !sectionId->isEmpty() ? u"?section_id="_s + enc(*sectionId) : QString();
}
} // namespace

QCoro::Task<ErpApi::List> ErpApi::formalExams(ExamFilter filter) {
  QStringList parts{u"limit=100"_s};
  addPart(parts, "class_year_detail_id", filter.classYearDetailId);
  addPart(parts, "section_id", filter.sectionId);
  addPart(parts, "class_id", filter.classId);
  addPart(parts, "academic_year_id", filter.academicYearId);
  return list(u"/api/erp/exams?"_s + parts.join(u'&'));
}

QCoro::Task<ErpApi::List> ErpApi::myFormalExams() { return list(u"/api/erp/exams/mine"_s); }
QCoro::Task<ErpApi::List> ErpApi::childExams(QString childId) { return list(child(childId, u"exams"_s)); }

QCoro::Task<Json> ErpApi::createFormalExam(Json body) {
  if (body.is_object() && !body.contains("grading_scheme_id")) {
    if (auto scheme = co_await defaultGradingSchemeId()) body["grading_scheme_id"] = ss(*scheme);
  }
  const QString path = u"/api/erp/exams"_s;
  co_return asMap(co_await client_.post(path, body));
}

QCoro::Task<Json> ErpApi::updateFormalExam(QString examId, Json body) {
  return client_.patch(u"/api/erp/exams/"_s + enc(examId), body);
}

QCoro::Task<Json> ErpApi::deleteFormalExam(QString examId) {
  return client_.del(u"/api/erp/exams/"_s + enc(examId));
}

QCoro::Task<Json> ErpApi::examsSummary(QString sectionId) {
  return map(u"/api/erp/exams/summary"_s + sectionQuery(sectionId));
}

QCoro::Task<ErpApi::List> ErpApi::gradingSchemes() { return list(u"/api/erp/grading-schemes"_s); }

QCoro::Task<std::optional<QString>> ErpApi::defaultGradingSchemeId() {
  try {
    for (const Json &scheme : co_await gradingSchemes()) {
      if (!scheme.is_object() || scheme.value("is_default", Json()) != Json(true)) continue;
      if (scheme.value("is_enabled", Json()) == Json(false)) continue;
      auto id = scheme.find("id");
      if (id == scheme.end() || id->is_null()) continue;
      co_return textOf(*id);
    }
  } catch (const std::exception &) {
  }
  co_return std::nullopt;
}

QCoro::Task<Json> ErpApi::createGradingScheme(Json body) {
  return mapOf(client_.post(u"/api/erp/grading-schemes"_s, body));
}

QCoro::Task<Json> ErpApi::updateGradingScheme(QString schemeId, Json body) {
  return client_.patch(u"/api/erp/grading-schemes/"_s + enc(schemeId), body);
}

QCoro::Task<Json> ErpApi::deleteGradingScheme(QString schemeId) {
  return client_.del(u"/api/erp/grading-schemes/"_s + enc(schemeId));
}

// ---- date sheets, marks, attendance, results --------------------------------------------

QCoro::Task<ErpApi::List> ErpApi::examPapers(QString examId) {
  return list(u"/api/erp/exams/"_s + enc(examId) + u"/papers"_s);
}

QCoro::Task<Json> ErpApi::saveExamPapers(QString examId, Json papers) {
  return client_.put(u"/api/erp/exams/"_s + enc(examId) + u"/papers"_s, papers);
}

QCoro::Task<Json> ErpApi::publishExamSchedule(QString examId) {
  return client_.post(u"/api/erp/exams/"_s + enc(examId) + u"/schedule/publish"_s);
}

QCoro::Task<Json> ErpApi::unpublishExamSchedule(QString examId) {
  return client_.post(u"/api/erp/exams/"_s + enc(examId) + u"/schedule/unpublish"_s);
}

QCoro::Task<Json> ErpApi::paperMarks(QString paperId) {
  return map(u"/api/erp/exams/papers/"_s + enc(paperId) + u"/marks"_s);
}

QCoro::Task<Json> ErpApi::savePaperMarks(QString paperId, Json marks) {
  return client_.put(u"/api/erp/exams/papers/"_s + enc(paperId) + u"/marks"_s, Json{{"marks", marks}});
}

QCoro::Task<Json> ErpApi::examAttendance(QString examId) {
  return map(u"/api/erp/exams/"_s + enc(examId) + u"/attendance"_s);
}

QCoro::Task<Json> ErpApi::saveExamAttendance(QString examId, Json entries) {
  return client_.put(u"/api/erp/exams/"_s + enc(examId) + u"/attendance"_s, Json{{"entries", entries}});
}

QCoro::Task<ErpApi::List> ErpApi::formalExamResults(QString examId) {
  return list(u"/api/erp/exams/"_s + enc(examId) + u"/results"_s);
}

QCoro::Task<Json> ErpApi::publishExamResults(std::optional<QString> sectionId) {
  return mapOf(client_.post(u"/api/erp/exams/publish"_s + sectionQuery(sectionId)));
}

QCoro::Task<ErpApi::List> ErpApi::hallTickets(QString examId) {
  return list(u"/api/erp/exams/"_s + enc(examId) + u"/hall-tickets"_s);
}

QCoro::Task<Json> ErpApi::myHallTicket(QString examId) {
  return map(u"/api/erp/exams/"_s + enc(examId) + u"/hall-ticket/mine"_s);
}

QCoro::Task<std::optional<Json>> ErpApi::myExamResult(QString examId) {
  co_return asMapOrNull(co_await client_.get(u"/api/erp/exams/"_s + enc(examId) + u"/results/mine"_s));
}

QCoro::Task<Json> ErpApi::childExamResult(QString childId, QString examId) {
  return map(child(childId, u"exam-results/"_s + enc(examId)));
}

QCoro::Task<ErpApi::List> ErpApi::childGrades(QString childId) { return list(child(childId, u"grades"_s)); }

QCoro::Task<Json> ErpApi::childAssignmentGrades(QString childId) {
  return map(child(childId, u"assignment-grades"_s));
}

QCoro::Task<ErpApi::List> ErpApi::resultsByStudent(QString studentId) {
  return list(u"/api/lms/results/by-student/"_s + enc(studentId));
}

// ---- report cards ---------------------------------------------------------------------

QCoro::Task<ErpApi::List> ErpApi::myReportCards() { return list(u"/api/erp/report-cards/mine"_s); }

QCoro::Task<ErpApi::List> ErpApi::childReportCards(QString childId) {
  return list(u"/api/erp/report-cards/child/"_s + enc(childId));
}

QCoro::Task<academic::SectionReportCards> ErpApi::sectionReportCards(QString sectionId, QString term) {
  const QString path = u"/api/erp/report-cards/section/"_s + enc(sectionId) + u"?term="_s + encodeUriComponent(term);
  co_return academic::SectionReportCards::fromJson(co_await map(path));
}

QCoro::Task<academic::SectionReportCards> ErpApi::childReportCard(QString childId, QString term) {
  const QString path =
      u"/api/erp/report-cards/child/"_s + enc(childId) + u"/card?term="_s + encodeUriComponent(term);
  co_return academic::SectionReportCards::fromJson(co_await map(path));
}

QCoro::Task<academic::SectionReportCards> ErpApi::myReportCard(QString term) {
  const QString path = u"/api/erp/report-cards/mine/card?term="_s + encodeUriComponent(term);
  co_return academic::SectionReportCards::fromJson(co_await map(path));
}

QCoro::Task<academic::ReportCardIssue> ErpApi::issueReportCards(std::optional<QString> reason, bool reissue,
                                                                QString sectionId, QStringList studentIds,
                                                                QString term, QString verifyBaseUrl) {
  Json ids = Json::array();
  for (const QString &id : studentIds)
    ids.push_back(ss(id));
  const Json body{{"section_id", ss(sectionId)},
                  {"term", ss(term)},
                  {"student_ids", ids},
                  {"reissue", reissue},
                  {"reason", reason ? Json(ss(*reason)) : Json(nullptr)},
                  {"verify_base_url", ss(verifyBaseUrl)}};
  const Json reply = co_await client_.post(u"/api/erp/report-cards/issue"_s, body);
  co_return academic::ReportCardIssue::fromJson(asMap(reply));
}

QCoro::Task<Json> ErpApi::setReportCardRelease(QString sectionId, QString term, bool published) {
  return client_.put(u"/api/erp/report-cards/"_s + enc(sectionId),
                     Json{{"term", ss(term)}, {"published", published}});
}

} // namespace kavrel
