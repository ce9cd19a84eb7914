#pragma once
// The tabs of the student profile that show what the profile read when it opened.
#include "core/records/student_profile_data.h"
#include "core/values/models.h"
#include "features/students/student_profile_screen.h"
#include "features/students/student_progress.h"

class QWidget;

namespace kavrel::students {

QWidget *identifiersTab(const Json &profile, const std::vector<IdentifierLine> &ids, const std::vector<Json> &customFields,
                        QWidget *context);
QWidget *guardiansTab(const std::vector<Json> &guardians);
QWidget *feesTab(const std::vector<Invoice> &invoices, const FeeTotals &totals, const SessionRange &range, const ModuleLinks &links);
QWidget *documentsTab(const Json &profile, const QString &studentId, QWidget *context);
QWidget *historyTab(const std::vector<Json> &enrollments, const std::vector<Json> &promotions);
// A stored admission document: previewed, saved or opened by what its link holds.
QCoro::Task<void> openAdmissionDocument(QWidget *context, Json document);

} // namespace kavrel::students
