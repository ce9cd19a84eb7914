#pragma once
// The sheet in which the office chooses one student of the school, by name or admission number;
// every screen that puts a student on a bus (or a bed) asks through it.
#include "core/values/models.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel::transport {

// The student's name, and " · " with the admission number when there is one.
QString studentChoice(const StudentRecord &s);
// The students whose choice label holds the query (trimmed, any case), in order, at most `cap`.
std::vector<StudentRecord> matchingStudents(const std::vector<StudentRecord> &all, const QString &query, std::size_t cap = 200);

// The chosen student, or none when the sheet is dismissed.
QCoro::Task<std::optional<StudentRecord>> pickTransportStudent(QWidget *context);

} // namespace kavrel::transport
