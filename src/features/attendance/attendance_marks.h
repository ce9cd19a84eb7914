#pragma once
// A day's mark of one person: the three statuses the registers write, the records as sent in
// the one bulk write, and the date and text helpers every attendance screen shares.
#include "core/values/json.h"
#include "core/values/kv.h"
#include "core/values/models.h"
#include "core/values/natural_order.h"
#include "features/common/save_failure.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {
class Outbox;
}

namespace kavrel::attendance {

using namespace Qt::StringLiterals;

// In the order of the tap cycle and of the status buttons.
enum class Mark { present, absent, late };

QString wireOf(Mark m);   // "present"
QString labelOf(Mark m);  // "Present"
QString letterOf(Mark m); // "P"
KvTone toneOf(Mark m);
Argb inkOf(Mark m);
Argb tintOf(Mark m);
// present -> absent -> late -> present
Mark nextMark(Mark m);
// Only the three wire values; anything else is nothing.
std::optional<Mark> markNamed(const QString &wire);
// The student register's reading of a saved status: absent and late as such, all else present.
Mark studentMarkOf(const QString &saved);

// "yyyy-MM-dd", the year padded to four digits.
QString ymd(const QDate &d);
// The device's calendar day (the attendance screens never use the school clock).
QDate today();
// "Not marked" for an empty status, else the first character upper-cased.
QString capMark(const QString &status);
// "5 Mar 2025"
QString longDate(const QDate &d);
// "Roll " + the roll number (the record's, else its profile's), else the admission number.
QString rollLine(const StudentRecord &s);

// "Name" (lower-cased names by code units), "Roll No" or "Admission No" (natural order); a
// stable sort, so equal keys keep the order they came in.
std::vector<StudentRecord> sortRoster(std::vector<StudentRecord> students, const QString &orderKey);
// A student whose status is "inactive" (any case) has left: off the daily register, as an
// inactive employee is off the staff register.
bool hasLeft(const StudentRecord &s);
// An employee as the pickers name them: "Asha Rao (EMP-7)", or the name alone without a number.
QString staffChoiceLabel(const StaffRecord &s);

// person_id (as text) -> status, over the rows that have a person_id; a later row wins.
QHash<QString, QString> statusByPerson(const std::vector<Json> &rows);
// For each id, its saved status when it is one of the three, else "present".
QHash<QString, QString> prefillStaffMarks(const QStringList &ids, const std::vector<Json> &rows);

Json studentRecordJson(const QString &personId, const std::optional<QString> &sectionId, const QString &date, Mark m);
Json staffRecordJson(const QString &personId, const QString &date, Mark m);

inline const QString bulkPath = u"/api/erp/attendance/bulk"_s;
// One register through the outbox: `reached` when the server took it, else it was queued;
// `leftOut` names the marks the server did not keep (a pupil who has left). A refusal (status
// 1 to 499) is thrown and nothing is queued.
struct RegisterSent {
  bool reached = false;
  std::optional<QString> leftOut;
};
QCoro::Task<RegisterSent> sendRegister(Outbox &outbox, Json records, QString label);

} // namespace kavrel::attendance
