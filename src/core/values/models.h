#pragma once
// Records built from the service's JSON objects and shared by facades and screens, and the
// small name rules used to greet a person. Every fromJson throws ModelError on a value of
// the wrong JSON type.
#include "core/values/json.h"
#include "core/values/model_fields.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kavrel {

struct StudentRecord {
  QString id;
  QString admissionNo;
  QString firstName;
  std::optional<QString> lastName;
  std::optional<QString> rollNo;
  std::optional<QString> sectionId;
  QString status;
  std::optional<QString> userId;
  std::optional<QString> gender;
  std::optional<QString> dateOfBirth;
  std::optional<QString> academicYearId;
  Json profile = Json::object();
  std::optional<QString> origAdmissionDate;
  std::optional<QString> createdAt;

  static StudentRecord fromJson(const Json &j);
  QString name() const;
  QString givenName() const;
  // The text form of a profile value, "" when it is missing.
  QString prof(const char *key) const;
};

// Who counts as teaching staff, by designation or role, in any case: the service counts them by
// the same words (a college's professors and lecturers among them).
inline constexpr QStringView kTeachingRole = u"teacher|faculty|hod|principal|professor|lecturer";

struct StaffRecord {
  QString id;
  QString employeeNo;
  QString firstName;
  std::optional<QString> lastName;
  std::optional<QString> email;
  std::optional<QString> phone;
  QString designation;
  QString status;
  std::optional<QString> userId;
  Json profile = Json::object();

  static StaffRecord fromJson(const Json &j);
  QString name() const;
  // On the staff now: a leaver's record stays, inactive, and counts on no staff figure.
  bool onStaff() const;
};

// Whether a role or designation names teaching staff (kTeachingRole, in any case).
bool isTeachingRole(const QString &roleOrDesignation);

struct LeaveRequest {
  QString id;
  QString staffId;
  QString leaveType = u"leave"_s;
  QString fromDate;
  QString toDate;
  std::optional<QString> staffName;
  QString status = u"pending"_s;
  qint64 days = 0;
  std::optional<QString> reason;

  static LeaveRequest fromJson(const Json &j);
};

// One day's attendance.
struct AttendanceSummary {
  QString date;
  qint64 total = 0;
  qint64 present = 0;
  qint64 absent = 0;
  qint64 late = 0;
  double presentPct = 0;

  static AttendanceSummary fromJson(const Json &j);
};

// A fee invoice; money stays text as the server sent it.
struct Invoice {
  QString id;
  QString title;
  QString amount = u"0"_s;
  QString amountPaid = u"0"_s;
  QString status;
  std::optional<QString> studentName;
  std::optional<QString> dueDate;
  std::optional<QString> studentId;
  QString discount = u"0"_s;
  QString fine = u"0"_s;
  std::optional<QString> createdAt;

  static Invoice fromJson(const Json &j);
  // Amount minus amount paid, each 0 when unreadable.
  double outstanding() const;
  bool isPayable() const;
};

struct Announcement {
  QString id;
  QString title;
  QString body;
  QString createdAt;
  bool isPinned = false;
  QString audienceType = u"school"_s;
  std::optional<QString> audienceValue;
  std::optional<QString> startsOn;
  std::optional<QString> endsOn;

  static Announcement fromJson(const Json &j);
};

// A row of the early-warning report.
struct AtRiskStudent {
  std::optional<QString> studentId;
  QString name = u"Student"_s;
  std::optional<QString> admissionNo;
  QString risk = u"ok"_s;
  std::optional<double> attendancePct;
  std::optional<double> avgScore;
  std::optional<QString> outstanding;
  QStringList flags;

  static AtRiskStudent fromJson(const Json &j);
};

// First and last name joined by one blank, empty parts left out.
QString joinName(const QString &first, const std::optional<QString> &last);

// The word to greet a person by: the first proper word, passing over titles, role words,
// initials and words with digits; for a name in capitals, its first capitalised word of
// three or more letters.
std::optional<QString> nameWordOf(const QString &fullName);
// nameWordOf, else the first word, else the name itself.
QString givenNameOf(const QString &fullName);
// "Hello, " and the name word, or "Welcome".
QString greetingFor(const std::optional<QString> &fullName);

} // namespace kavrel
