/*
 * Builds the rows of two transport reports and one hostel report from student records, bus routes
 * and route assignments. The coroutines at the end await the lists and hand them to plain row
 * functions, which do the filtering. Routes and assignments are joined first, one entry per
 * student, so the row functions find the route in the entry itself. Hostel data comes from the
 * student record and needs no join. A filter left empty lets everything through.
 */
#include "core/reports/transport_hostel_reports.h"

#include "core/api/kavrel_api.h"
#include "core/reports/report_cells.h"
#include "core/reports/report_erp.h"
#include "core/values/status_words.h"

namespace kavrel::reports {

namespace {

// The first key's text when it is not empty, else the second's.
QString profEither(const StudentRecord &s, const char *first, const char *second) {
  const QString a = s.prof(first);
  return a.isEmpty() ? s.prof(second) : a;
}

// The thirteen cells shared by the two search reports, with the two place cells given.
Row searchRow(const StudentRecord &s, const QString &cls, const QString &place, const QString &placeNo) {
  return {s.name(),
          s.admissionNo,
          s.rollNo.value_or(QString()),
          cls,
          date(s.dateOfBirth.value_or(QString())),
          s.prof("email"),
          place,
          placeNo,
          statusWords(s.gender.value_or(QString())),
          profEither(s, "fatherName", "father_name"),
          profEither(s, "motherName", "mother_name"),
          s.prof("phone"),
          s.prof("aadhar")};
}

} // namespace

// Indexes the routes by id, then walks the assignments once. For students A, B, A the result is A
// with its second assignment, then B.
std::vector<TransportOf> joinTransport(const std::vector<Json> &routes,
                                       const std::vector<Json> &assignments) {
  QHash<QString, Json> routeById;
  for (const Json &r : routes)
    routeById.insert(cellAt(r, "id"), r);
  std::vector<TransportOf> out;
  // Holds positions rather than pointers, because push_back may move the entries of out.
  QHash<QString, size_t> at;
  for (const Json &a : assignments) {
    const QString student = cellAt(a, "student_id");
    TransportOf entry{student, a, routeById.value(cellAt(a, "route_id"), Json::object())};
    if (auto it = at.constFind(student); it != at.constEnd())
      out[*it] = std::move(entry);
    else {
      // The size before the push is the index the new entry will get, so this line must stay ahead
      // of push_back.
      at.insert(student, out.size());
      out.push_back(std::move(entry));
    }
  }
  return out;
}

QCoro::Task<std::vector<TransportOf>> transportByStudent(KavrelApi &api) {
  const std::vector<Json> routes = co_await api.erp.transportRoutes();
  const std::vector<Json> assignments =
      co_await erp::pagedRows(api.client, u"/api/erp/transport/assignments?limit=100"_s);
  co_return joinTransport(routes, assignments);
}

// Looks for the search text, ignoring case, in one string of the parts joined by spaces. A search
// can therefore run across neighbouring parts: "rao 1023" finds a name ending in Rao whose
// admission number begins with 1023. An empty search matches everybody.
bool matches(const StudentRecord &student, const QString &q, const QString &className) {
  const QString needle = q.trimmed().toLower();
  if (needle.isEmpty()) return true;
  const QStringList parts = {student.name(),
                             student.admissionNo,
                             student.rollNo.value_or(QString()),
                             className,
                             student.prof("phone"),
                             student.prof("fatherName"),
                             student.prof("father_name"),
                             student.prof("smartCard")};
  return parts.join(u' ').toLower().contains(needle);
}

Rows transportRows(const std::vector<StudentRecord> &students, const ClassNamer &namer,
                   const std::vector<TransportOf> &transport, const FilterValues &values) {
  // Pointers into the transport argument, so the map must not outlive this call. A student absent
  // from it yields a null pointer and is skipped below.
  QHash<QString, const TransportOf *> byStudent;
  for (const TransportOf &t : transport)
    byStudent.insert(t.studentId, &t);
  const QString className = valueOf(values, u"className"_s), q = valueOf(values, u"q"_s);
  Rows rows;
  for (const StudentRecord &s : students) {
    const TransportOf *t = byStudent.value(s.id);
    if (!t) continue;
    const QString cls = namer(s);
    if ((!className.isEmpty() && cls != className) || !matches(s, q, cls)) continue;
    rows.append(searchRow(s, cls, cellAt(t->route, "name"), cellAt(t->route, "vehicle_no")));
  }
  return rows;
}

// Walks the transport entries rather than the students, so an assignment whose student is not in
// the list still appears, with the name held in the assignment and no class.
Rows transportStudentRows(const std::vector<StudentRecord> &students, const ClassNamer &namer,
                          const std::vector<TransportOf> &transport, const FilterValues &values) {
  QHash<QString, const StudentRecord *> byId;
  for (const StudentRecord &s : students)
    byId.insert(s.id, &s);
  const QString route = valueOf(values, u"route"_s), stop = valueOf(values, u"stop"_s);
  Rows rows;
  for (const TransportOf &t : transport) {
    const QString routeName = cellAt(t.route, "name"), stopName = cellAt(t.assignment, "stop_name");
    // Compares the stop name as sent, before an empty one is replaced by "N/A" for display.
    if ((!route.isEmpty() && route != routeName) || (!stop.isEmpty() && stop != stopName)) continue;
    const StudentRecord *s = byId.value(t.studentId);
    // The number counts the rows kept so far, so it runs 1, 2, 3 without gaps whatever the filters
    // drop.
    rows.append({QString::number(rows.size() + 1), s ? s->name() : cellAt(t.assignment, "student_name"),
                 s ? namer(*s) : QString(), routeName, stopName.isEmpty() ? u"N/A"_s : stopName,
                 cellAt(t.route, "vehicle_no"), cellAt(t.route, "driver_name").trimmed()});
  }
  return rows;
}

Rows hostelRows(const std::vector<StudentRecord> &students, const ClassNamer &namer,
                const FilterValues &values) {
  const QString className = valueOf(values, u"className"_s), q = valueOf(values, u"q"_s);
  Rows rows;
  for (const StudentRecord &s : students) {
    // A hostel name in the record is what puts a student in this report; either spelling of the
    // key will do.
    const QString hostel = profEither(s, "hostelName", "hostel_name");
    if (hostel.isEmpty()) continue;
    const QString cls = namer(s);
    if ((!className.isEmpty() && cls != className) || !matches(s, q, cls)) continue;
    // a bed still held by a pupil who has left the school reads so, as on Rooms & Beds
    const bool left = s.status.compare(u"inactive"_s, Qt::CaseInsensitive) == 0;
    // Filter and search have already used the real class, and only the printed cell changes for a
    // leaver, so a class filter still finds that student.
    rows.append(searchRow(s, left ? u"Left the school"_s : cls, hostel, profEither(s, "hostelRoom", "hostel_room")));
  }
  return rows;
}

// Takes the filters by value because they are used after the waits, when a reference to the
// caller's copy could dangle.
QCoro::Task<Rows> transportReport(KavrelApi &api, FilterValues values) {
  const std::vector<StudentRecord> students = co_await api.erp.allStudents();
  const ClassNamer namer = co_await classNamer(api);
  const std::vector<TransportOf> transport = co_await transportByStudent(api);
  co_return transportRows(students, namer, transport, values);
}

QCoro::Task<Rows> transportStudentReport(KavrelApi &api, FilterValues values) {
  const std::vector<StudentRecord> students = co_await api.erp.allStudents();
  const ClassNamer namer = co_await classNamer(api);
  const std::vector<TransportOf> transport = co_await transportByStudent(api);
  co_return transportStudentRows(students, namer, transport, values);
}

// Passes on the students as read, without dropping leavers, since hostelRows labels them itself.
QCoro::Task<Rows> hostelReport(KavrelApi &api, FilterValues values) {
  const std::vector<StudentRecord> students = co_await api.erp.allStudents();
  const ClassNamer namer = co_await classNamer(api);
  co_return hostelRows(students, namer, values);
}

} // namespace kavrel::reports
