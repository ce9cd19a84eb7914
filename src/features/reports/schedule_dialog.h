#pragma once
// The "Schedule report" dialog: a name, how often, and the addresses the report is mailed to.
#include <QString>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel {

struct ScheduleAnswer {
  QString name;
  QString frequency; // "daily", "weekly" or "monthly"
  QString recipients; // as typed
};

// Nothing unless the user pressed "Schedule".
QCoro::Task<std::optional<ScheduleAnswer>> askSchedule(QWidget *context, QString name);

} // namespace kavrel
