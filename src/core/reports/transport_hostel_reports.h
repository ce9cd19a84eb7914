#pragma once
// Students on the school's buses and in its hostel.
#include "core/reports/report_base.h"
#include "core/reports/report_table.h"

namespace kavrel::reports {

struct TransportOf {
  QString studentId;
  Json assignment;
  Json route; // an empty map when the route is not found
};

// Assignments joined with their routes, one entry per student in the order first met; a
// later assignment of a student replaces the earlier one in place.
std::vector<TransportOf> joinTransport(const std::vector<Json> &routes, const std::vector<Json> &assignments);
QCoro::Task<std::vector<TransportOf>> transportByStudent(KavrelApi &api);

bool matches(const StudentRecord &student, const QString &q, const QString &className);

Rows transportRows(const std::vector<StudentRecord> &students, const ClassNamer &namer,
                   const std::vector<TransportOf> &transport, const FilterValues &values);
Rows transportStudentRows(const std::vector<StudentRecord> &students, const ClassNamer &namer,
                          const std::vector<TransportOf> &transport, const FilterValues &values);
Rows hostelRows(const std::vector<StudentRecord> &students, const ClassNamer &namer,
                const FilterValues &values);

QCoro::Task<Rows> transportReport(KavrelApi &api, FilterValues values);
QCoro::Task<Rows> transportStudentReport(KavrelApi &api, FilterValues values);
QCoro::Task<Rows> hostelReport(KavrelApi &api, FilterValues values);

} // namespace kavrel::reports
