#pragma once
// Reports about students and the school's activity: U-DISE enrolment, new admissions, the
// enquiry funnel, homework hand-in and the activity log.
#include "core/values/models.h"
#include "core/reports/report_table.h"

#include <QHash>

namespace kavrel::reports {

// "General", "OBC", "SC", "ST", "EWS" or "Other" for a student's category text.
QString udiseCategory(const QString &text);
bool isBoy(const std::optional<QString> &gender);
bool isGirl(const std::optional<QString> &gender);

// One row per student of the section for one homework task.
Rows homeworkReportRows(const QString &title, const std::vector<StudentRecord> &students,
                        const QHash<QString, Json> &submissionsByStudent);

// Rows from lists already read.
Rows udiseRows(const std::vector<StudentRecord> &students, const std::vector<Json> &classes,
               const std::vector<Json> &sections, const std::vector<StaffRecord> &staff);
Rows enquiryRows(const Json &summary);
Rows activityRows(const std::vector<Json> &events);

QCoro::Task<Rows> udiseReport(KavrelApi &api, FilterValues values);
QCoro::Task<Rows> newAdmissionReport(KavrelApi &api, FilterValues values);
QCoro::Task<Rows> enquiryReport(KavrelApi &api, FilterValues values);
QCoro::Task<Rows> homeworkReport(KavrelApi &api, FilterValues values);
QCoro::Task<Rows> activityReport(KavrelApi &api, FilterValues values);

} // namespace kavrel::reports
