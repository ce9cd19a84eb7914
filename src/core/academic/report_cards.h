#pragma once
// Reply models of the report-card requests: a section's cards for a term (also the shape of a
// child's card and the student's own), one card, one subject row, and an issue run.
#include "core/values/json.h"

#include <QList>
#include <optional>

namespace kavrel::academic {

struct CardSubject {
  std::optional<QString> grade;
  std::optional<QString> teacher;
  QString subject; // "Subject" when blank
  double obtained = 0;
  double max = 0;
  std::optional<double> pct;
  bool passed = false;

  static CardSubject fromJson(const Json &j);
};

struct CoScholastic {
  QString area;
  QString grade;
};

struct ReportCard {
  QString studentId;
  QString studentName; // "Student" when blank
  std::optional<QString> rollNo;
  std::optional<QString> admissionNo;
  std::optional<QString> grade;
  std::optional<QString> remark;
  QList<CardSubject> subjects;
  double totalObtained = 0;
  double totalMax = 0;
  std::optional<double> percentage;
  std::optional<double> attendancePct;
  QString result;
  std::optional<qint64> rank;
  std::optional<qint64> classSize;
  std::optional<qint64> attendancePresent;
  std::optional<qint64> attendanceTotal;
  QList<CoScholastic> coScholastic;

  bool hasResults() const { return !subjects.isEmpty(); }
  static ReportCard fromJson(const Json &j);
};

struct SectionReportCards {
  QString sectionId;
  QString classLabel;
  QString term;
  std::optional<QString> classTeacher;
  std::optional<QString> scheme;      // nothing: the built-in scale
  std::optional<QString> publishedAt; // set once released to families
  QStringList exams;
  QStringList heldBack;
  QStringList noTerm;
  QList<ReportCard> cards;

  int withResults() const;
  static SectionReportCards fromJson(const Json &j);
};

struct ReportCardIssue {
  QStringList documentNos;
  QString html;
  qint64 reprinted = 0;

  static ReportCardIssue fromJson(const Json &j);
};

} // namespace kavrel::academic
