#pragma once
// The teacher's own leave: the school's leave types and allowances, days used and left, the
// days a request asks for, the tiles' filter, and the sheet's first problem.
#include "core/academic/school_hours.h"
#include "core/values/json.h"
#include "core/values/models.h"

#include <QString>
#include <QValidator>
#include <optional>
#include <vector>

namespace kavrel::teacher {

struct LeaveType {
  QString code;
  double days = 0;
  bool enabled = true;
  QString name;
};

const std::vector<LeaveType> &builtInLeaveTypes();
std::vector<LeaveType> parseLeaveTypes(const std::optional<Json> &setting);
double leaveUsed(const std::vector<LeaveRequest> &requests, const QString &code);
double leaveBalance(const std::vector<LeaveType> &types, const std::vector<LeaveRequest> &requests, const QString &code);
int leaveRequestDays(const QString &from, const QString &to);
QString leaveFigure(double n);

enum class LeaveTile { all, casual, sick, pending, taken };
bool leaveTileMatches(LeaveTile tile, const LeaveRequest &r);

// The first problem of the apply sheet, or nothing.
std::optional<QString> leaveProblem(const QString &from, const QString &to, const QString &reason, const SchoolHours &hours);
// The allowance note: the text and whether it is over the allowance; nothing when none shows.
struct AllowanceNote {
  QString text;
  bool over = false;
};
std::optional<AllowanceNote> allowanceNote(const std::vector<LeaveType> &enabled, const std::vector<LeaveRequest> &requests,
                                           const QString &type, const QString &from, const QString &to);

// Turns what is typed into capitals, leaving the cursor where it was.
class UpperCaseFormatter : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString &input, int &pos) const override;
};

} // namespace kavrel::teacher
