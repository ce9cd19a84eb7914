#pragma once
// Who rides the school's buses now. A seat keeps the pupil's id; her name and admission number are
// read from her record when a list is answered, and the seat of a pupil who has left is kept but
// read by nobody (riders, stops, counts, alerts, her family's bus) until she is marked active.
#include "records/desk_rows.h"
#include "service/db.h"
#include "service/http.h"

#include <QHash>
#include <optional>
#include <vector>

namespace kavrel::standin::transport {

struct Pupil {
  QString name, admission;
  bool onRoll = false; // false once she has left
};

class Riders {
public:
  Riders(Db &db, const QString &school) : db_(db), school_(school) {}
  // The pupil as her record reads now; none when no record of the school has her.
  const Pupil *pupil(const QString &studentId);
  bool onRoll(const QString &studentId) {
    const Pupil *p = pupil(studentId);
    return p && p->onRoll;
  }
  // The seats of pupils on the roll, oldest first, named as they are now; only one route's when
  // `routeId` is given.
  std::vector<DeskRow> seats(const QString &routeId = {});
  // A row that names a pupil (`student_id`, `student_name`), with her name as it is now.
  Json named(Json row);

private:
  Db &db_;
  QString school_;
  QHash<QString, std::optional<Pupil>> known_;
};

// The families of these pupils, each the logins that hear of her (her own and her guardians'):
// pupils who share a login are one family. A pupil who has left, or with no login, adds none.
std::vector<QStringList> familiesOf(Db &db, const QString &school, const QStringList &students);

// The school's bus-near alert rule ("transport_alerts"): `enabled` and `near_metres`, the stored
// keys over the defaults (on, 1000 m).
Json alertRule(Db &db, const QString &school);
// Whether the rule tells families: on unless `enabled` is false.
bool alertsOn(const Json &rule);

// A route's bus: the first vehicle record (in the records' own order) whose number is the route's
// `vehicle_no`, compared trimmed and in lower case; an empty object when none is.
Json vehicleOf(Db &db, const QString &school, const Json &route);
// A route's seat capacity: its bus's seats, when above 0.
std::optional<int> seatsFor(Db &db, const QString &school, const Json &route);

} // namespace kavrel::standin::transport
