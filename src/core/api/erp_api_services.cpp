// A guardian's child's fees and bus, certificates, parent-teacher meetings, transport, library.
#include "core/api/erp_api.h"

#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

// Wraps family, transport and library services in thin calls that build a path, send it through
// client_ and give the reply back as JSON. Requests about a child are addressed with child, while
// the signed-in user's own records come from routes containing "mine". The helpers list, map,
// mapOf and asMapOrNull settle the reply's shape, and several writes return what the client gave
// without reshaping. No state is held here between calls.
QCoro::Task<Json> ErpApi::childFees(QString childId) { co_return co_await map(child(childId, u"fees"_s)); }

QCoro::Task<std::optional<Json>> ErpApi::childBus(QString childId) {
  // A child without bus details gives nullopt, so callers need a branch for it; a failed request
  // throws instead.
  co_return asMapOrNull(co_await client_.get(child(childId, u"bus"_s)));
}

QCoro::Task<ErpApi::List> ErpApi::childCertificates(QString childId, bool requests) {
  // The flag only adds a query to the same route, and false leaves the key out instead of sending
  // "requests=false".
  const QString path = requests ? u"certificates?requests=true"_s : u"certificates"_s;
  co_return co_await list(child(childId, path));
}

QCoro::Task<Json> ErpApi::childCertificateDocument(QString childId, QString certificateId) {
  // certificateId sits in the middle of the tail, so it is encoded before the fixed "/document" is
  // added.
  co_return co_await map(child(childId, u"certificates/"_s + idPart(certificateId) + u"/document"_s));
}

QCoro::Task<Json> ErpApi::requestChildCertificate(QString childId, QString certType, QString purpose) {
  const Json body{{"cert_type", ss(certType)}, {"purpose", ss(purpose)}};
  co_return co_await mapOf(client_.post(child(childId, u"certificates/request"_s), body));
}

QCoro::Task<ErpApi::List> ErpApi::myCertificates() { return list(u"/api/erp/certificates/mine"_s); }

QCoro::Task<Json> ErpApi::myCertificateDocument(QString certificateId) {
  co_return co_await map(u"/api/erp/certificates/mine/"_s + idPart(certificateId) + u"/document"_s);
}

// ---- parent-teacher meetings ----------------------------------------------------------

QCoro::Task<ErpApi::List> ErpApi::myPtm() { return list(u"/api/erp/ptm/meetings/mine"_s); }
// The limit is fixed in the path, so a caller cannot ask for more than 100 meetings.
QCoro::Task<ErpApi::List> ErpApi::ptmMeetings() { return list(u"/api/erp/ptm/meetings?limit=100"_s); }

QCoro::Task<Json> ErpApi::createPtmMeeting(QString mode, QString scheduledAt,
                                           std::optional<QString> studentId, QString title,
                                           std::optional<QString> topic) {
  // Title, time and mode are always sent. An unset student or topic is left out altogether and not
  // sent as null, unlike the unset reason in issueReportCards.
  Json body{{"title", ss(title)}, {"scheduled_at", ss(scheduledAt)}, {"mode", ss(mode)}};
  if (studentId) body["student_id"] = ss(*studentId);
  if (topic) body["topic"] = ss(*topic);
  return mapOf(client_.post(u"/api/erp/ptm/meetings"_s, body));
}

QCoro::Task<Json> ErpApi::updatePtmMeeting(QString meetingId, Json body) {
  co_return co_await client_.patch(u"/api/erp/ptm/meetings/"_s + idPart(meetingId), body);
}

QCoro::Task<Json> ErpApi::requestPtmMeeting(QString mode, QString preferredAt, QString studentId,
                                            QString teacherId, QString topic) {
  // All five fields are required strings and always sent. The time goes out as preferred_at, where
  // createPtmMeeting sends scheduled_at, so the two bodies are not interchangeable.
  const Json body{{"student_id", ss(studentId)},
                  {"teacher_id", ss(teacherId)},
                  {"preferred_at", ss(preferredAt)},
                  {"mode", ss(mode)},
                  {"topic", ss(topic)}};
  return mapOf(client_.post(u"/api/erp/ptm/meetings/request"_s, body));
}

// ---- transport ------------------------------------------------------------------------

QCoro::Task<ErpApi::List> ErpApi::transportRoutes() { return list(u"/api/erp/transport/routes"_s); }

QCoro::Task<Json> ErpApi::createTransportRoute(Json body) {
  return mapOf(client_.post(u"/api/erp/transport/routes"_s, body));
}

QCoro::Task<Json> ErpApi::deleteTransportRoute(QString routeId) {
  co_return co_await client_.del(u"/api/erp/transport/routes/"_s + idPart(routeId));
}

QCoro::Task<Json> ErpApi::assignTransport(Json body) {
  return client_.post(u"/api/erp/transport/assignments"_s, body);
}

QCoro::Task<Json> ErpApi::recordBusPing(QString routeId, Json body) {
  // The route comes from the path and the body is passed on as given, so the caller is responsible
  // for its keys.
  co_return co_await client_.post(u"/api/erp/transport/routes/"_s + idPart(routeId) + u"/ping"_s, body);
}

// ---- library --------------------------------------------------------------------------

QCoro::Task<ErpApi::List> ErpApi::libraryBooks() { return list(u"/api/erp/lib/books?limit=100"_s); }
QCoro::Task<ErpApi::List> ErpApi::libraryLoans() { return list(u"/api/erp/lib/loans?limit=100"_s); }
QCoro::Task<ErpApi::List> ErpApi::libraryCatalogue() { return list(u"/api/erp/lib/catalogue"_s); }
QCoro::Task<ErpApi::List> ErpApi::myLoans() { return list(u"/api/erp/lib/mine"_s); }
// The body goes out unchanged, as it does in updateLibBook and issueBook; no key is checked or
// added on the way.
QCoro::Task<Json> ErpApi::createLibBook(Json body) { return client_.post(u"/api/erp/lib/books"_s, body); }

QCoro::Task<Json> ErpApi::updateLibBook(QString bookId, Json body) {
  co_return co_await client_.patch(u"/api/erp/lib/books/"_s + idPart(bookId), body);
}

QCoro::Task<Json> ErpApi::deleteLibBook(QString bookId) {
  co_return co_await client_.del(u"/api/erp/lib/books/"_s + idPart(bookId));
}
QCoro::Task<Json> ErpApi::issueBook(Json body) { return client_.post(u"/api/erp/lib/issue"_s, body); }

QCoro::Task<Json> ErpApi::returnBook(QString loanId) {
  // Takes the id of the loan, not of the book. That id is all the request needs, so the body is an
  // empty object.
  co_return co_await client_.post(u"/api/erp/lib/return/"_s + idPart(loanId), Json::object());
}

} // namespace kavrel
