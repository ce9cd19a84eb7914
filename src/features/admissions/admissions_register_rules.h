#pragma once
// The admissions register's vocabularies, its on-device filter, the bulk import lines, the
// CSV export rows and the enrolment texts.
#include "core/values/json.h"

#include <QDate>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel::students {

struct AdmissionView {
  QString href, title;
  std::optional<QString> stage;
  bool fullPipeline = false;
};
const std::vector<AdmissionView> &admissionViews();

// (key, label) of the five stages in pipeline order.
const std::vector<std::pair<QString, QString>> &admissionStages();
QString stageLabel(const QString &key);
std::optional<QString> nextStage(const QString &key);
bool isEnrolled(const Json &row);
QString rowStage(const Json &row); // "enquiry" when absent
QString admissionDocLabel(const Json &row);
const std::vector<std::pair<QString, QString>> &feeStatuses();
std::optional<QString> feeLabel(const QString &key);
const QStringList &sourceKeys();
// "05 Mar 2025" in local time, "—" when absent or unreadable.
QString whenText(const Json &row, const char *key);

struct AdmissionFilters {
  std::optional<QString> academicYear, classApplied, documents, feeStatus, source, stage;
  std::optional<QDate> from, to;
  QString search;
  // Set filters, the year left out.
  int active() const;
};
// A row's values as the filter compares them, worked out once per load.
struct AdmissionKeys {
  std::optional<QString> stage, source, documents, feeStatus; // none when absent
  QString classApplied, academicYear;
  QString haystack; // the searched texts, lower-cased
  QString phoneDigits;
  std::optional<QDateTime> when; // created_at, else updated_at, in local time
};
AdmissionKeys admissionKeys(const Json &row);
// The filters with the search and the date bounds worked out once.
struct AdmissionQuery {
  AdmissionFilters filters;
  QString query, digits;
  std::optional<QDateTime> start, end;
};
AdmissionQuery admissionQuery(const AdmissionFilters &f);
bool admissionMatches(const AdmissionKeys &row, const AdmissionQuery &q);
bool admissionMatches(const Json &row, const AdmissionFilters &f);
std::vector<Json> filterAdmissions(const std::vector<Json> &rows, const AdmissionFilters &f);

// The class filter's names: the school's classes in order, then the other names of the rows.
QStringList admissionClassNames(const std::vector<Json> &classes, const std::vector<Json> &rows);
QStringList admissionYears(const std::vector<Json> &rows);
QStringList admissionSources(const std::vector<Json> &rows, bool fullPipeline);

QString admissionSourceToEnum(const QString &text);
std::vector<Json> parseAdmissionImport(const QString &text, const std::optional<QString> &academicYear);
// The pasted lines from the one that gave import row `row` (from 0) on: what is still to send.
QString admissionImportFrom(const QString &text, int row);

QStringList admissionExportHeader();
QList<QStringList> admissionExportRows(const std::vector<Json> &rows);
QString exportQuestion(int count);

// The enrol request body from the dialog's choices.
Json enrolBody(const std::optional<QDate> &dob, const std::optional<QString> &gender, const QString &rollNo);
// The snack after an enrolment: `feeProblem` says why no invoice was raised when it failed.
QString enrolMessage(const Json &reply, bool invoiced);
// The admission form's starting values taken from an applicant's row (non-empty ones only).
Json admissionFormStart(const Json &row);

} // namespace kavrel::students
