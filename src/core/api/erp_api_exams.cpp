// Formal exams, grading schemes, date sheets, marks, results and report cards.
#include "core/api/erp_api.h"

#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

namespace {
// Builds exam, grading and report-card requests, sends them through client_ and shapes the
// replies. Creating an exam can take two requests: the grading schemes are read first so that
// defaultSchemeOf can pick the id to post. The same helper serves defaultGradingSchemeId, which
// hides read failures, while createFormalExam lets them out. Optional filters go through addPart
// or sectionQuery, so an empty value leaves no trace in the URL. Report-card reads and issues are
// parsed into academic types; exam and scheme calls return JSON.
void addPart(QStringList &parts, const char *key, const QString &value) {
  if (!value.isEmpty()) parts << QString::fromUtf8(key) + u'=' + enc(value);
}

// "?section_id=" + the id, only for a given, non-empty id.
QString sectionQuery(const std::optional<QString> &sectionId) {
  return sectionId && !sectionId->isEmpty() ? u"?section_id="_s + enc(*sectionId) : QString();
}
} // namespace

namespace {
// The first default scheme that is not switched off, in the server's order.
std::optional<QString> defaultSchemeOf(const ErpApi::List &schemes) {
  for (const Json &scheme : schemes) {
    // The object check must come first, because value() throws on other JSON types. Only a real
    // boolean true counts as default: a missing key, null, 1 or the text "true" is passed over.
    if (!scheme.is_object() || scheme.value("is_default", Json()) != Json(true)) continue;
    // Only an explicit false switches a scheme off; one without is_enabled counts as enabled.
    if (scheme.value("is_enabled", Json()) == Json(false)) continue;
    auto id = scheme.find("id");
    // A default scheme without a usable id does not end the search. Given a disabled default, then
    // a default with a null id, then a default with id 7, the third one is chosen.
    if (id == scheme.end() || id->is_null()) continue;
    return textOf(*id);
  }
  return std::nullopt;
}
} // namespace

QCoro::Task<ErpApi::List> ErpApi::formalExams(ExamFilter filter) {
  // Starting with the limit means the list is never empty, so the "?" below is always followed by
  // something. With only classId c1 the query is "limit=100&class_id=c1".
  QStringList parts{u"limit=100"_s};
  addPart(parts, "class_year_detail_id", filter.classYearDetailId);
  addPart(parts, "section_id", filter.sectionId);
  addPart(parts, "class_id", filter.classId);
  addPart(parts, "academic_year_id", filter.academicYearId);
  return list(u"/api/erp/exams?"_s + parts.join(u'&'));
}

QCoro::Task<ErpApi::List> ErpApi::myFormalExams() { return list(u"/api/erp/exams/mine"_s); }
QCoro::Task<ErpApi::List> ErpApi::childExams(QString childId) { co_return co_await list(child(childId, u"exams"_s)); }

QCoro::Task<Json> ErpApi::createFormalExam(Json body) {
  // A failed scheme read fails the call: an exam posted without the school's default scheme
  // would be graded by the wrong bands.
  if (body.is_object() && !body.contains("grading_scheme_id")) {
    // A body that already has the key is left alone, even when its value is null, since contains()
    // looks only at the key. When no default scheme is found the exam is posted without one. The
    // edit touches this coroutine's own copy of body, not the caller's.
    if (auto scheme = defaultSchemeOf(co_await gradingSchemes())) body["grading_scheme_id"] = ss(*scheme);
  }
  const QString path = u"/api/erp/exams"_s;
  co_return asMap(co_await client_.post(path, body));
}

QCoro::Task<Json> ErpApi::updateFormalExam(QString examId, Json body) {
  co_return co_await client_.patch(u"/api/erp/exams/"_s + idPart(examId), body);
}

QCoro::Task<Json> ErpApi::deleteFormalExam(QString examId) {
  co_return co_await client_.del(u"/api/erp/exams/"_s + idPart(examId));
}

QCoro::Task<Json> ErpApi::examsSummary(QString sectionId) {
  // sectionQuery brings its own "?" or nothing at all, so the path in front of it must not contain
  // a query.
  return map(u"/api/erp/exams/summary"_s + sectionQuery(sectionId));
}

QCoro::Task<ErpApi::List> ErpApi::gradingSchemes() { return list(u"/api/erp/grading-schemes"_s); }

// Turns a failed read into nullopt, which the caller cannot tell from a school without a default
// scheme. That is why createFormalExam reads the schemes itself and does not call this.
QCoro::Task<std::optional<QString>> ErpApi::defaultGradingSchemeId() {
  auto read = gradingSchemes(); // made outside the try: GCC 12 and co_await temporaries
  try {
    co_return defaultSchemeOf(co_await std::move(read));
  } catch (const std::exception &) {
  }
  co_return std::nullopt;
}

QCoro::Task<Json> ErpApi::createGradingScheme(Json body) {
  return mapOf(client_.post(u"/api/erp/grading-schemes"_s, body));
}

QCoro::Task<Json> ErpApi::updateGradingScheme(QString schemeId, Json body) {
  co_return co_await client_.patch(u"/api/erp/grading-schemes/"_s + idPart(schemeId), body);
}

QCoro::Task<Json> ErpApi::deleteGradingScheme(QString schemeId) {
  co_return co_await client_.del(u"/api/erp/grading-schemes/"_s + idPart(schemeId));
}

// ---- date sheets, marks, attendance, results --------------------------------------------

QCoro::Task<ErpApi::List> ErpApi::examPapers(QString examId) {
  co_return co_await list(u"/api/erp/exams/"_s + idPart(examId) + u"/papers"_s);
}

QCoro::Task<Json> ErpApi::saveExamPapers(QString examId, Json papers) {
  // papers is the whole request body as given; savePaperMarks and saveExamAttendance wrap theirs
  // under a key.
  co_return co_await client_.put(u"/api/erp/exams/"_s + idPart(examId) + u"/papers"_s, papers);
}

QCoro::Task<Json> ErpApi::publishExamSchedule(QString examId) {
  co_return co_await client_.post(u"/api/erp/exams/"_s + idPart(examId) + u"/schedule/publish"_s);
}

QCoro::Task<Json> ErpApi::unpublishExamSchedule(QString examId) {
  co_return co_await client_.post(u"/api/erp/exams/"_s + idPart(examId) + u"/schedule/unpublish"_s);
}

QCoro::Task<Json> ErpApi::paperMarks(QString paperId) {
  co_return co_await map(u"/api/erp/exams/papers/"_s + idPart(paperId) + u"/marks"_s);
}

QCoro::Task<Json> ErpApi::savePaperMarks(QString paperId, Json marks) {
  // The double braces matter: one inner pair starting with a string makes the object {"marks":
  // ...}. With single braces the JSON library would build a two-element array.
  const Json body{{"marks", marks}};
  co_return co_await client_.put(u"/api/erp/exams/papers/"_s + idPart(paperId) + u"/marks"_s, body);
}

QCoro::Task<Json> ErpApi::examAttendance(QString examId) {
  co_return co_await map(u"/api/erp/exams/"_s + idPart(examId) + u"/attendance"_s);
}

QCoro::Task<Json> ErpApi::saveExamAttendance(QString examId, Json entries) {
  const Json body{{"entries", entries}};
  co_return co_await client_.put(u"/api/erp/exams/"_s + idPart(examId) + u"/attendance"_s, body);
}

QCoro::Task<ErpApi::List> ErpApi::formalExamResults(QString examId) {
  co_return co_await list(u"/api/erp/exams/"_s + idPart(examId) + u"/results"_s);
}

QCoro::Task<Json> ErpApi::publishExamResults(std::optional<QString> sectionId) {
  // Without a section the request carries no section filter, so its scope is not narrowed here.
  return mapOf(client_.post(u"/api/erp/exams/publish"_s + sectionQuery(sectionId)));
}

QCoro::Task<ErpApi::List> ErpApi::hallTickets(QString examId) {
  co_return co_await list(u"/api/erp/exams/"_s + idPart(examId) + u"/hall-tickets"_s);
}

QCoro::Task<Json> ErpApi::myHallTicket(QString examId) {
  co_return co_await map(u"/api/erp/exams/"_s + idPart(examId) + u"/hall-ticket/mine"_s);
}

QCoro::Task<std::optional<Json>> ErpApi::myExamResult(QString examId) {
  // A missing result is a normal outcome and comes back as nullopt, while childExamResult goes
  // through map and has no such empty case.
  co_return asMapOrNull(co_await client_.get(u"/api/erp/exams/"_s + idPart(examId) + u"/results/mine"_s));
}

QCoro::Task<Json> ErpApi::childExamResult(QString childId, QString examId) {
  // The exam id is encoded here because it is part of the tail that child receives.
  co_return co_await map(child(childId, u"exam-results/"_s + idPart(examId)));
}

QCoro::Task<ErpApi::List> ErpApi::childGrades(QString childId) { co_return co_await list(child(childId, u"grades"_s)); }

QCoro::Task<Json> ErpApi::childAssignmentGrades(QString childId) {
  co_return co_await map(child(childId, u"assignment-grades"_s));
}

QCoro::Task<ErpApi::List> ErpApi::resultsByStudent(QString studentId) {
  // This read goes to the /api/lms routes, unlike the others in this group, which use /api/erp.
  co_return co_await list(u"/api/lms/results/by-student/"_s + idPart(studentId));
}

// ---- report cards ---------------------------------------------------------------------

QCoro::Task<ErpApi::List> ErpApi::myReportCards() { return list(u"/api/erp/report-cards/mine"_s); }

QCoro::Task<ErpApi::List> ErpApi::childReportCards(QString childId) {
  // Report cards for a child hang under report-cards/child, so the path is written out and not
  // made with child().
  co_return co_await list(u"/api/erp/report-cards/child/"_s + idPart(childId));
}

QCoro::Task<academic::SectionReportCards> ErpApi::sectionReportCards(QString sectionId, QString term) {
  // The term is text inside a query, so it must be encoded: "Term 1" goes out as "Term%201", and
  // an "&" in it cannot start a new parameter.
  const QString path = u"/api/erp/report-cards/section/"_s + idPart(sectionId) + u"?term="_s + encodeUriComponent(term);
  co_return academic::SectionReportCards::fromJson(co_await map(path));
}

QCoro::Task<academic::SectionReportCards> ErpApi::childReportCard(QString childId, QString term) {
  const QString path =
      u"/api/erp/report-cards/child/"_s + idPart(childId) + u"/card?term="_s + encodeUriComponent(term);
  // One child's card arrives in the same shape as a whole section's, so both share one parser;
  // myReportCard relies on this too.
  co_return academic::SectionReportCards::fromJson(co_await map(path));
}

QCoro::Task<academic::SectionReportCards> ErpApi::myReportCard(QString term) {
  const QString path = u"/api/erp/report-cards/mine/card?term="_s + encodeUriComponent(term);
  co_return academic::SectionReportCards::fromJson(co_await map(path));
}

QCoro::Task<academic::ReportCardIssue> ErpApi::issueReportCards(std::optional<QString> reason, bool reissue,
                                                                QString sectionId,
                                                                std::optional<QStringList> studentIds,
                                                                QString term, QString verifyBaseUrl) {
  Json ids; // null: the whole section
  if (studentIds) {
    // A given but empty list is sent as [], which is not the null of an unset one. Callers who
    // want the whole section must pass nullopt, not an empty list.
    ids = Json::array();
    for (const QString &id : *studentIds)
      ids.push_back(ss(id));
  }
  // All six keys are always present; an unset reason is sent as null.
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
  // One method both releases and withdraws the cards: the flag states the wanted end state and is
  // not a toggle.
  const Json body{{"term", ss(term)}, {"published", published}};
  co_return co_await client_.put(u"/api/erp/report-cards/"_s + idPart(sectionId), body);
}

} // namespace kavrel
