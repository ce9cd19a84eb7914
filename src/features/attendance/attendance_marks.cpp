/*
 * Marks travel both ways here: switches turn a mark into its wire text, label, letter and colours,
 * and markNamed turns saved text back, with studentMarkOf and prefillStaffMarks resting on it.
 * Rows read from the server become hashes keyed by person, and the marks of a register go out
 * again as record objects that a caller hands to sendRegister in one body. The file keeps no state
 * between calls, so nothing has to be called first. Of its functions only sendRegister waits on
 * anything.
 */
#include "features/attendance/attendance_marks.h"

#include "core/values/month_names.h"
#include "core/net/api_error.h"
#include "core/net/outbox.h"
#include "core/values/clock.h"

#include <QRegularExpression>
#include <algorithm>

namespace kavrel::attendance {

QString wireOf(Mark m) {
  switch (m) {
  case Mark::present: return u"present"_s;
  case Mark::absent: return u"absent"_s;
  case Mark::late: return u"late"_s;
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler that warns
  // about unhandled enumerators can point here when a mark is added.
  return {};
}

QString labelOf(Mark m) {
  switch (m) {
  case Mark::present: return u"Present"_s;
  case Mark::absent: return u"Absent"_s;
  case Mark::late: return u"Late"_s;
  }
  return {};
}

QString letterOf(Mark m) { return labelOf(m).left(1); }

KvTone toneOf(Mark m) {
  switch (m) {
  case Mark::present: return KvTone::ok;
  case Mark::absent: return KvTone::danger;
  case Mark::late: return KvTone::warn;
  }
  return KvTone::neutral;
}

Argb inkOf(Mark m) {
  switch (m) {
  case Mark::present: return 0xFF047857;
  case Mark::absent: return 0xFFE11D48;
  case Mark::late: return 0xFFB45309;
  }
  return 0xFF4B5A75;
}

Argb tintOf(Mark m) {
  switch (m) {
  case Mark::present: return 0xFFECFDF5;
  case Mark::absent: return 0xFFFFF1F2;
  case Mark::late: return 0xFFFFFBEB;
  }
  return 0xFFF5F8FF;
}

Mark nextMark(Mark m) {
  switch (m) {
  case Mark::present: return Mark::absent;
  case Mark::absent: return Mark::late;
  case Mark::late: return Mark::present;
  }
  return Mark::present;
}

std::optional<Mark> markNamed(const QString &wire) {
  if (wire == u"present") return Mark::present;
  if (wire == u"absent") return Mark::absent;
  if (wire == u"late") return Mark::late;
  return std::nullopt;
}

Mark studentMarkOf(const QString &saved) { return markNamed(saved).value_or(Mark::present); }

// Built from zero-padded numbers, so 5 March 2025 gives "2025-03-05" and texts of this form sort
// in calendar order.
QString ymd(const QDate &d) {
  return QString::number(d.year()).rightJustified(4, u'0') + u'-' + QString::number(d.month()).rightJustified(2, u'0') +
         u'-' + QString::number(d.day()).rightJustified(2, u'0');
}

QDate today() { return Clock::today(); }

QString capMark(const QString &status) {
  if (status.isEmpty()) return u"Not marked"_s;
  return status.left(1).toUpper() + status.mid(1);
}

QString longDate(const QDate &d) {
  return dayMonthYear(d, false);
}

QString rollLine(const StudentRecord &s) {
  QString roll = s.rollNo.value_or(QString());
  // An empty roll number counts as missing, just like an absent one, so both fall through to the
  // profile and then to the admission number.
  if (roll.isEmpty()) roll = s.prof("roll_no");
  if (!roll.isEmpty()) return u"Roll "_s + roll;
  return s.admissionNo;
}

namespace {
// QString::compare promises only the sign of its result, so it is brought down to -1, 0 or 1.
int compareCodes(const QString &a, const QString &b) {
  const int c = QString::compare(a, b, Qt::CaseSensitive);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
} // namespace

bool hasLeft(const StudentRecord &s) { return s.status.toLower() == u"inactive"; }

std::vector<StudentRecord> sortRoster(std::vector<StudentRecord> students, const QString &orderKey) {
  if (orderKey == u"Roll No") {
    std::stable_sort(students.begin(), students.end(), [](const StudentRecord &a, const StudentRecord &b) {
      // A missing roll number is compared as empty text; it is not left out of the list.
      return naturalCompare(a.rollNo.value_or(QString()), b.rollNo.value_or(QString())) < 0;
    });
  } else if (orderKey == u"Admission No") {
    std::stable_sort(students.begin(), students.end(), [](const StudentRecord &a, const StudentRecord &b) {
      return naturalCompare(a.admissionNo, b.admissionNo) < 0;
    });
  } else {
    // Also the fallback for any key other than the two above, so an unknown order key sorts by
    // name.
    std::stable_sort(students.begin(), students.end(), [](const StudentRecord &a, const StudentRecord &b) {
      return compareCodes(a.name().toLower(), b.name().toLower()) < 0;
    });
  }
  return students;
}

QString staffChoiceLabel(const StaffRecord &s) {
  return s.employeeNo.isEmpty() ? s.name() : s.name() + u" ("_s + s.employeeNo + u")"_s;
}

QHash<QString, QString> statusByPerson(const std::vector<Json> &rows) {
  QHash<QString, QString> out;
  for (const Json &row : rows) {
    if (!row.is_object() || !row.contains("person_id") || row["person_id"].is_null()) continue;
    // The conditional yields a temporary copy, which the const reference keeps alive to the end of
    // the loop body. A status that is not a string is stored as empty text, so it still replaces
    // an earlier row's status.
    const Json &status = row.contains("status") ? row["status"] : Json();
    out.insert(textOf(row["person_id"]), status.is_string() ? qs(status.get<std::string>()) : QString());
  }
  return out;
}

QHash<QString, QString> prefillStaffMarks(const QStringList &ids, const std::vector<Json> &rows) {
  QHash<QString, QString> saved;
  for (const Json &row : rows) {
    if (!row.is_object() || !row.contains("person_id") || row["person_id"].is_null()) continue;
    const QString status = row.contains("status") && row["status"].is_string() ? qs(row["status"].get<std::string>()) : QString();
    // Unlike statusByPerson, a row with an unknown status is passed over, so an earlier valid
    // status for the same person stands.
    if (markNamed(status)) saved.insert(textOf(row["person_id"]), status);
  }
  QHash<QString, QString> out;
  for (const QString &id : ids) out.insert(id, saved.value(id, u"present"_s));
  return out;
}

Json studentRecordJson(const QString &personId, const std::optional<QString> &sectionId, const QString &date, Mark m) {
  Json r = Json::object();
  r["person_id"] = ss(personId);
  r["person_type"] = "student";
  // Without a section the key is still sent, as an explicit null.
  r["section_id"] = sectionId ? Json(ss(*sectionId)) : Json(nullptr);
  r["date"] = ss(date);
  r["status"] = ss(wireOf(m));
  return r;
}

Json staffRecordJson(const QString &personId, const QString &date, Mark m) {
  Json r = Json::object();
  r["person_id"] = ss(personId);
  r["person_type"] = "staff";
  r["date"] = ss(date);
  r["status"] = ss(wireOf(m));
  return r;
}

// The label is taken by value because it is used again after the wait; the outbox is only
// referenced and must outlive the task.
QCoro::Task<RegisterSent> sendRegister(Outbox &outbox, Json records, QString label) {
  Json body = Json::object();
  body["records"] = std::move(records);
  const std::optional<Json> reply = co_await outbox.sendAnswered(QString(bulkPath), std::move(body), label);
  RegisterSent out;
  out.reached = reply.has_value();
  if (reply) out.leftOut = Outbox::leftOutNote(label, *reply);
  co_return out;
}

} // namespace kavrel::attendance
