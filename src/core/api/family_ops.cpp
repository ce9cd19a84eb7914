/*
 * Serves the student and family screens by turning each call into one request on the shared
 * client. Lists pass through asList and most single replies through asMap, while paths for a child
 * come from ErpApi::child. The calendar is the exception and is handed to a helper of its own. No
 * state is kept between calls, so they may come in any order.
 */
#include "core/api/family_ops.h"

#include "core/api/calendar_reads.h"
#include "core/api/erp_api.h"
#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

namespace {
// Gives an empty string when there is no category, so callers can append it without a check. It
// opens with '?', so it fits only paths that have no query yet.
QString categoryQuery(const std::optional<QString> &category) {
  return category ? u"?category="_s + encodeComponent(*category) : QString();
}
} // namespace

QCoro::Task<std::vector<Json>> FamilyApi::academicCalendar() { return academicCalendarWithHolidays(client_); }

QCoro::Task<std::vector<Json>> FamilyApi::myTransportList() {
  co_return asList(co_await client_.get(u"/api/erp/transport/mine"_s));
}

QCoro::Task<std::vector<Json>> FamilyApi::myTransportRequests() {
  co_return asList(co_await client_.get(u"/api/erp/transport/requests/mine"_s));
}

// Builds the body step by step because the new stop is optional.
QCoro::Task<Json> FamilyApi::requestTransportChange(QString startDate, QString kind, std::optional<QString> newStop,
                                                    QString reason, QString studentId) {
  Json body = {{"student_id", ss(studentId)}, {"kind", ss(kind)}};
  // An absent stop and an empty one are treated alike: the key is left out, so the server never
  // sees an empty stop.
  if (newStop && !newStop->isEmpty()) body["new_stop"] = ss(*newStop);
  body["from_date"] = ss(startDate);
  body["reason"] = ss(reason);
  co_return asMap(co_await client_.post(u"/api/erp/transport/requests/mine"_s, body));
}

QCoro::Task<std::vector<Json>> FamilyApi::childDocuments(QString childId) {
  co_return asList(co_await client_.get(ErpApi::child(childId, u"documents"_s)));
}

// Only the document id goes through idPart here; the slashes around it are part of the path and
// must stay as they are.
QCoro::Task<Json> FamilyApi::childDocumentFile(QString childId, QString documentId) {
  co_return asMap(co_await client_.get(ErpApi::child(childId, u"documents/"_s + idPart(documentId) + u"/file"_s)));
}

QCoro::Task<std::vector<Json>> FamilyApi::myMaterials(std::optional<QString> category) {
  co_return asList(co_await client_.get(u"/api/erp/course-materials/mine"_s + categoryQuery(category)));
}

QCoro::Task<std::vector<Json>> FamilyApi::childMaterials(QString childId, std::optional<QString> category) {
  co_return asList(co_await client_.get(ErpApi::child(childId, u"materials"_s) + categoryQuery(category)));
}

QCoro::Task<Json> FamilyApi::materialFile(QString materialId) {
  co_return asMap(co_await client_.get(u"/api/erp/course-materials/"_s + idPart(materialId) + u"/file"_s));
}

// Asks for up to 100 lessons in one request and does not follow further pages; courseAssignments
// does the same.
QCoro::Task<std::vector<Json>> FamilyApi::courseLessons(QString courseId) {
  co_return asList(co_await client_.get(u"/api/lms/courses/"_s + idPart(courseId) + u"/lessons?limit=100"_s));
}

QCoro::Task<std::vector<Json>> FamilyApi::courseAssignments(QString courseId) {
  co_return asList(
      co_await client_.get(u"/api/lms/courses/"_s + idPart(courseId) + u"/assignments?limit=100"_s));
}

// The kind is fixed to achievement, so despite the general name no other kind of record is
// returned.
QCoro::Task<std::vector<Json>> FamilyApi::studentRecords(QString studentId) {
  co_return asList(co_await client_.get(u"/api/erp/student-records?kind=achievement&student_id="_s +
                                        encodeComponent(studentId)));
}

QCoro::Task<std::vector<Json>> FamilyApi::tutorMessages(QString conversationId) {
  co_return asList(
      co_await client_.get(u"/api/ai/tutor/conversations/"_s + idPart(conversationId) + u"?limit=100"_s));
}

// A missing value, or one that is not an object, reads as an empty object, so a stored list or
// number comes back as {}. A failed request still throws.
QCoro::Task<Json> FamilyApi::preference(QString key) {
  const Json reply = co_await client_.get(u"/api/erp/preferences/"_s + idPart(key));
  if (reply.is_object()) {
    auto it = reply.find("value");
    if (it != reply.end() && it->is_object()) co_return *it;
  }
  co_return Json::object();
}

// Wraps the document under "value", the key preference reads back. Pass an object, since
// preference returns nothing else.
QCoro::Task<Json> FamilyApi::putPreference(QString key, Json document) {
  Json body = Json{{"value", std::move(document)}};
  co_return co_await client_.put(u"/api/erp/preferences/"_s + idPart(key), std::move(body));
}

} // namespace kavrel
