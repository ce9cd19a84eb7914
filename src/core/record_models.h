#pragma once
// Records shared by facades and screens, read from the service's JSON rows. A member of the
// wrong JSON type fails the read (ApiFormatError), so a broken row never shows as valid.
#include "core/json.h"

#include <QStringList>
#include <optional>

namespace kavrel {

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
  double outstanding() const;
  bool isPayable() const;
};

struct Announcement {
  QString id;
  QString title;
  QString body;
  QString createdAt;
  bool pinned = false;
  QString audienceType = u"school"_s;
  std::optional<QString> audienceValue;
  std::optional<QString> startsOn;
  std::optional<QString> endsOn;

  static Announcement fromJson(const Json &j);
};

struct AtRiskStudent {
  std::optional<QString> studentId;
  QString name = u"Student"_s;
  std::optional<QString> admissionNo;
  QString risk = u"ok"_s;
  std::optional<double> attendancePercent;
  std::optional<double> averageScore;
  std::optional<QString> outstanding;
  QStringList flags;

  static AtRiskStudent fromJson(const Json &j);
};

} // namespace kavrel
