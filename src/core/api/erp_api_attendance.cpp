// Daily attendance, the timetable and who teaches what.
#include "core/api/erp_api.h"
#include "core/values/class_order.h"

#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

// Builds the paths and bodies for attendance, timetable and teaching-assignment requests, sends
// them through the shared client_ and shapes the replies. Reads go through list, map or allPages
// where the reply stays JSON, and a few are parsed into typed values such as TeachingGrid. Query
// values given by the caller pass through enc, ids placed in a path through idPart. No state is
// kept here between calls. myPeriods chains two reads: it looks up the caller's staff record, then
// hands its id to timetable.
QCoro::Task<ErpApi::List> ErpApi::attendanceOn(QString date, QString personType) {
  return list(u"/api/erp/attendance?date="_s + enc(date) + u"&person_type="_s + enc(personType));
}

QCoro::Task<ErpApi::List> ErpApi::attendanceRange(QString start, QString end, QString personType) {
  return list(u"/api/erp/attendance/range?start="_s + enc(start) + u"&end="_s + enc(end) +
              u"&person_type="_s + enc(personType));
}

QCoro::Task<std::optional<AttendanceSummary>> ErpApi::attendanceSummary(QString date) {
  auto reply = asMapOrNull(
      co_await client_.get(u"/api/erp/attendance/summary?date="_s + enc(date) + u"&person_type=student"_s));
  // Nothing from asMapOrNull becomes nullopt, not a summary of default values, so a caller can
  // tell "no summary" from a day of zeros. A failed request is not caught and still throws.
  if (!reply) co_return std::nullopt;
  co_return AttendanceSummary::fromJson(*reply);
}

QCoro::Task<std::optional<QString>> ErpApi::attendanceLatestDate(QString personType) {
  const Json reply =
      asMap(co_await client_.get(u"/api/erp/attendance/latest-date?person_type="_s + enc(personType)));
  co_return fields::optText(reply, "date");
}

QCoro::Task<Json> ErpApi::markAttendanceBulk(Json records) {
  // The caller passes the bare records; the wrapping under "records" happens here.
  return client_.post(u"/api/erp/attendance/bulk"_s, Json{{"records", records}});
}

QCoro::Task<ErpApi::List> ErpApi::myAttendance() { return list(u"/api/erp/attendance/mine"_s); }
QCoro::Task<ErpApi::List> ErpApi::childAttendance(QString childId) {
  co_return co_await list(child(childId, u"attendance"_s));
}

QCoro::Task<Json> ErpApi::childAttendanceDays(QString childId, QString month) {
  // The query is part of the tail handed to child, so month has to be encoded before the call.
  co_return co_await map(child(childId, u"attendance/days?month="_s + enc(month)));
}

QCoro::Task<Json> ErpApi::childSubjectAttendance(QString childId) {
  co_return co_await map(u"/api/erp/period-attendance/child/"_s + idPart(childId));
}

// ---- timetable ------------------------------------------------------------------------

QCoro::Task<ErpApi::List> ErpApi::timetable(std::optional<QString> teacherId,
                                            std::optional<QString> sectionId) {
  // Filters are gathered first so that the "?" appears only when one is left; unset and empty ids
  // both mean no filter. With section s1 and teacher t7 the path ends in
  // "?section_id=s1&teacher_id=t7". The teacher is the first parameter and both have the same
  // type, so swapped arguments would still compile.
  QStringList query;
  if (sectionId && !sectionId->isEmpty()) query << u"section_id="_s + enc(*sectionId);
  if (teacherId && !teacherId->isEmpty()) query << u"teacher_id="_s + enc(*teacherId);
  QString path = u"/api/erp/timetable"_s;
  if (!query.isEmpty()) path += u'?' + query.join(u'&');
  // The path may or may not carry a query by now, so allPages has to cope with both forms.
  return allPages(path);
}

QCoro::Task<ErpApi::List> ErpApi::timetableByTeacher(QString teacherId) {
  // One request with a fixed limit of 100, where timetable() goes through allPages. An empty
  // teacherId is still sent as a filter here.
  return list(u"/api/erp/timetable?teacher_id="_s + enc(teacherId) + u"&limit=100"_s);
}

QCoro::Task<ErpApi::List> ErpApi::myTimetable() { return list(u"/api/erp/timetable/mine"_s); }

QCoro::Task<ErpApi::List> ErpApi::childTimetable(QString childId, bool breaks) {
  const QString path = breaks ? u"timetable?breaks=true"_s : u"timetable"_s;
  co_return co_await list(child(childId, path));
}

QCoro::Task<ErpApi::List> ErpApi::myPeriods() {
  // Only a refusal or a missing record means "no staff record"; no answer is an error, never
  // an empty timetable.
  auto read = client_.get(u"/api/erp/staff/me"_s);
  // Starts as null and stays null when the catch below absorbs a 403 or 404.
  Json record;
  try {
    record = co_await std::move(read);
  } catch (const ApiError &e) {
    // The bare throw passes on the original exception, so a 500, for example, reaches the caller
    // unchanged.
    if (e.status != 403 && e.status != 404) throw;
  }
  // A successful reply with a null body ends here too, and counts as "no staff record".
  if (record.is_null()) co_return List{};
  co_return co_await timetable(StaffRecord::fromJson(record).id);
}

QCoro::Task<Json> ErpApi::createTimetableSlot(Json body) {
  return client_.post(u"/api/erp/timetable"_s, body);
}

QCoro::Task<Json> ErpApi::updateTimetableSlot(QString slotId, Json body) {
  // As a coroutine, this keeps an exception from building the path inside the task until the
  // caller awaits it; the methods that return a task directly would throw at the call itself.
  co_return co_await client_.patch(u"/api/erp/timetable/"_s + idPart(slotId), body);
}

QCoro::Task<Json> ErpApi::deleteTimetableSlot(QString slotId) {
  co_return co_await client_.del(u"/api/erp/timetable/"_s + idPart(slotId));
}

QCoro::Task<Json> ErpApi::generateTimetable(Json body) {
  return mapOf(client_.post(u"/api/erp/timetable/generate"_s, body));
}

// ---- teaching assignments -------------------------------------------------------------

QCoro::Task<ErpApi::List> ErpApi::myTeachingAssignments() {
  return list(u"/api/erp/teaching-assignments/mine"_s);
}

QCoro::Task<TeachingGrid> ErpApi::teachingGrid(QString classId) {
  // a college's batches stand under their programme's name, not a class of the school
  const std::optional<QString> named = namedClassName(classId);
  // Just one of the two keys is sent: class_name when namedClassName gives a name, otherwise
  // class_id with the id as it came.
  const QString path = named ? u"/api/erp/teaching-assignments/grid?class_name="_s + enc(*named)
                             : u"/api/erp/teaching-assignments/grid?class_id="_s + enc(classId);
  co_return TeachingGrid::fromJson(co_await map(path));
}

QCoro::Task<std::vector<UnmatchedMapping>> ErpApi::unmatchedSubjectMappings() {
  const QString path = u"/api/erp/teaching-assignments/unmatched"_s;
  const List rows = co_await list(path);
  std::vector<UnmatchedMapping> out;
  // One entry per row in the server's order; no row is filtered out.
  out.reserve(rows.size());
  for (const Json &row : rows)
    out.push_back(unmatchedFromJson(row));
  co_return out;
}

QCoro::Task<Json> ErpApi::addTeachingAssignment(QString role, QString sectionId, QString staffId,
                                                QString subjectId) {
  // The four parameters share one type and stand in a different order from the keys below, so
  // check call sites by name when changing either.
  return client_.post(u"/api/erp/teaching-assignments"_s, Json{{"section_id", ss(sectionId)},
                                                               {"subject_id", ss(subjectId)},
                                                               {"staff_id", ss(staffId)},
                                                               {"role", ss(role)}});
}

QCoro::Task<Json> ErpApi::endTeachingAssignment(QString assignmentId) {
  co_return co_await client_.del(u"/api/erp/teaching-assignments/"_s + idPart(assignmentId));
}

QCoro::Task<Json> ErpApi::setTeachingCell(QString sectionId, std::optional<QString> staffId,
                                          QString subjectId) {
  // An unset staffId is sent as an explicit null and not left out, so the request always states
  // who holds the cell, even when that is nobody.
  return client_.put(u"/api/erp/teaching-assignments/cell"_s,
                     Json{{"section_id", ss(sectionId)},
                          {"subject_id", ss(subjectId)},
                          {"staff_id", staffId ? Json(ss(*staffId)) : Json(nullptr)}});
}

} // namespace kavrel
