#pragma once
// The school-management reads the reports need, sent straight through the shared client
// (one small function per path), with the student and staff rows they return.
#include "core/api_client.h"

#include <optional>
#include <vector>

namespace kavrel::reports {

struct ReportStudent {
  QString id;
  QString admissionNo;
  QString firstName;
  std::optional<QString> lastName;
  std::optional<QString> rollNo;
  std::optional<QString> sectionId;
  QString status;
  std::optional<QString> gender;
  std::optional<QString> dateOfBirth;
  std::optional<QString> academicYearId;
  Json profile = Json::object();
  std::optional<QString> origAdmissionDate;
  std::optional<QString> createdAt;

  // Throws ApiFormatError for a row of the wrong shape.
  static ReportStudent fromJson(const Json &j);
  QString name() const;
  // The text form of a profile value, "" when missing.
  QString prof(const char *key) const;
};

struct ReportStaff {
  QString id;
  QString firstName;
  std::optional<QString> lastName;
  QString status;

  static ReportStaff fromJson(const Json &j);
  QString name() const;
};

namespace erp {

using List = std::vector<Json>;

// Every page of a list: the first page, then the rest together (at most 30 pages of 100).
QCoro::Task<List> allPages(ApiClient &client, QString path);
// Page after page, each request after the previous reply, until the paging record says there
// is no next page (without one: a page of fewer than 100), at most `maxPages`. `firstPath`
// already holds "?limit=100"; later pages add "&offset=".
QCoro::Task<List> pagedRows(ApiClient &client, QString firstPath, int maxPages, bool offsetOnFirst = true);

QCoro::Task<std::vector<ReportStudent>> allStudents(ApiClient &client,
                                                    std::optional<QString> sectionId = std::nullopt);
QCoro::Task<std::vector<ReportStaff>> allStaff(ApiClient &client);
QCoro::Task<List> classes(ApiClient &client);
QCoro::Task<List> sections(ApiClient &client);
QCoro::Task<List> academicYears(ApiClient &client);
QCoro::Task<List> transportRoutes(ApiClient &client);
QCoro::Task<List> payslips(ApiClient &client, QString month);
QCoro::Task<List> homework(ApiClient &client, QString sectionId);
QCoro::Task<List> homeworkSubmissions(ApiClient &client, QString homeworkId);
QCoro::Task<List> activity(ApiClient &client);
QCoro::Task<List> formalExams(ApiClient &client, QString sectionId);
QCoro::Task<List> examPapers(ApiClient &client, QString examId);
QCoro::Task<List> formalExamResults(ApiClient &client, QString examId);

// The id of the section named by a "Class · Section" label; nothing for an empty label.
// Throws ReportRefusal with a sentence when the label names no section.
QCoro::Task<std::optional<QString>> resolveSectionId(ApiClient &client, QString label);

} // namespace erp

// A sentence for the user, such as a section label that names no section.
struct ReportRefusal : std::exception {
  explicit ReportRefusal(QString message) : message(std::move(message)), what_(this->message.toStdString()) {}
  const char *what() const noexcept override { return what_.c_str(); }
  QString message;

private:
  std::string what_;
};

} // namespace kavrel::reports
