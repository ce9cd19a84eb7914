#pragma once
// The principal dashboard's own panels: attendance, fee collection, at-risk students and the
// rows of exam performance; and the rules that order and colour them.
#include "core/values/json.h"
#include "core/values/models.h"
#include "core/values/kv.h"

#include <QWidget>
#include <functional>
#include <vector>

namespace kavrel::home {

// The exams by average, weakest first; one without a numeric average sorts as 999.
std::vector<Json> sortedExams(const std::vector<Json> &exams);
// Whether a designation counts as teaching staff.
bool countsAsTeacher(const QString &designation);
// 100 × part ÷ total to the nearest whole number, 0 when the total is 0.
qint64 shareOfTotal(qint64 part, qint64 total);
// The collected share of billed fees in percent, 0 when nothing was billed.
double collectedShare(const Json &fees);
// Text colour and fill of an average: rose below 50, amber below 70, else green.
std::pair<Argb, Argb> averageColours(double value);

QWidget *attendancePanel(const AttendanceSummary &summary, QWidget *parent = nullptr);
QWidget *feePanel(const Json &fees, QWidget *parent = nullptr);
QWidget *riskPanel(qint64 high, qint64 watch, const std::vector<AtRiskStudent> &students, std::function<void()> onTap,
                   QWidget *parent = nullptr);
QWidget *examRow(const Json &exam, QWidget *parent = nullptr);

} // namespace kavrel::home
