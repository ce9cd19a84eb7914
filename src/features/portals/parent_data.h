#pragma once
// The guardian's children with their class labels, and the family rules the family screens
// and several staff screens share.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QDateTime>
#include <optional>
#include <utility>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {
class KavrelApi;
}

namespace kavrel::portals {

struct ChildInfo {
  StudentRecord record;
  QString label; // "Class 5-A"; empty when the section or class is unknown

  QString id() const { return record.id; }
  QString name() const { return record.name(); }
  QString firstName() const;
  QString roll() const;
  QString line() const;
};

// The signed-in guardian's children in server order. Fails only when the children cannot be
// read; a failed class or section read leaves every label empty.
QCoro::Task<std::vector<ChildInfo>> loadChildren(KavrelApi &api);

// One child's label from its section row (or none) and the class names by id.
QString childLabel(const Json *section, const std::map<QString, QString> &classNames);

QString ymd(const QDateTime &at);
std::optional<qint64> attendancePercent(const std::vector<Json> &rows);
std::vector<Json> pendingWork(const std::vector<Json> &tasks);
QString pendingWorkLine(const std::vector<Json> &tasks);
// Monday 00:00 of this week and the Saturday after, on the device clock.
std::pair<QDateTime, QDateTime> schoolWeek();
bool childTaskMatches(const Json &task, const QString &query, const QString &status, const QString &subject);

} // namespace kavrel::portals
