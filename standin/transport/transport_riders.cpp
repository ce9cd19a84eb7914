/*
 * Works out who rides a school's buses, which logins make up a family, and what alert rule and
 * seat capacity apply. Riders joins stored seats to the pupils' present records and remembers
 * every pupil it has looked up, so one object should serve a whole list. The free functions keep
 * no state: they read the database afresh on each call and fall back to defaults or empty results
 * instead of failing. seatsFor builds on vehicleOf, which matches a route to its bus by number.
 */
#include "transport/transport_riders.h"

#include "college/college_desk.h"
#include "home/bell.h"
#include "service/routes.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace kavrel::standin::transport {

using namespace Qt::StringLiterals;

namespace {

QString textOf(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? qstr(it->get<std::string>()).trimmed() : qstr(it->dump());
}

} // namespace

// Asks the college roll first and the students table second, then answers from `known_` on later
// calls. The result points into `known_` and is not a copy.
const Pupil *Riders::pupil(const QString &studentId) {
  auto it = known_.find(studentId);
  if (it == known_.end()) {
    std::optional<Pupil> found;
    // a college's student is on its roll whether or not she signs in; her record reads "active"
    // while she studies there
    if (const auto st = college::deskStudent(db_, school_, studentId)) {
      found = Pupil{QString(textOf(*st, "first_name") + u' ' + textOf(*st, "last_name")).trimmed(),
                    textOf(*st, "admission_no"), textOf(*st, "status") == u"active"_s};
    } else {
      QSqlQuery q = db_.run(u"SELECT first_name || COALESCE(' ' || last_name, ''), admission_no, status FROM students "
                            "WHERE school_id = ? AND id = ?"_s,
                            {school_, studentId});
      if (q.next()) found = Pupil{q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString() == u"active"_s};
    }
    // A miss is stored too, as an empty optional, so an unknown id costs its queries once per
    // Riders object.
    it = known_.insert(studentId, found);
  }
  return it->has_value() ? &**it : nullptr;
}

// Filters by route before looking up the pupil, which spares the lookups for riders of other
// routes. The fresh name and admission number go into the returned rows; nothing is saved here.
std::vector<DeskRow> Riders::seats(const QString &routeId) {
  std::vector<DeskRow> out;
  for (DeskRow &seat : deskRows(db_, school_, "transport_assignment")) {
    if (!routeId.isEmpty() && textOf(seat.data, "route_id") != routeId) continue;
    const Pupil *p = pupil(textOf(seat.data, "student_id"));
    if (!p || !p->onRoll) continue;
    seat.data["student_name"] = str(p->name);
    seat.data["admission_no"] = str(p->admission);
    out.push_back(std::move(seat));
  }
  return out;
}

Json Riders::named(Json row) {
  // With no record, or a record with a blank name, the name stored on the row stays.
  if (const Pupil *p = pupil(textOf(row, "student_id")); p && !p->name.isEmpty()) row["student_name"] = str(p->name);
  return row;
}

std::vector<QStringList> familiesOf(Db &db, const QString &school, const QStringList &students) {
  std::vector<QStringList> out;
  for (const QString &student : students) {
    const QStringList logins = bell::pupilFamily(db, school, student);
    if (logins.isEmpty()) continue;
    // Logins decide kinship: a pupil with logins A and B followed by one with B and C gives the
    // single family A, B, C, so login B is told once, not twice.
    auto same = std::find_if(out.begin(), out.end(), [&](const QStringList &family) {
      return std::any_of(logins.begin(), logins.end(), [&](const QString &l) { return family.contains(l); });
    });
    if (same == out.end()) {
      out.push_back(logins);
      continue;
    }
    for (const QString &l : logins)
      if (!same->contains(l)) *same << l;
  }
  return out;
}

Json alertRule(Db &db, const QString &school) {
  Json rule{{"enabled", true}, {"near_metres", 1000}};
  QSqlQuery q = db.run(u"SELECT value FROM settings WHERE school_id = ? AND key = 'transport_alerts'"_s, {school});
  if (!q.next()) return rule;
  const Json stored = jsonColumn(q.value(0));
  // Just these two keys are taken over the defaults; a stored value that is no object leaves the
  // defaults whole.
  if (stored.is_object())
    for (const char *key : {"enabled", "near_metres"})
      if (stored.contains(key)) rule[key] = stored[key];
  return rule;
}

// A missing `enabled`, or one that is not a boolean, leaves the alerts on.
bool alertsOn(const Json &rule) { return !(rule.contains("enabled") && rule["enabled"].is_boolean() && !rule["enabled"].get<bool>()); }

Json vehicleOf(Db &db, const QString &school, const Json &route) {
  const QString number = textOf(route, "vehicle_no").toLower();
  // Without this return a route with no bus number would match the first vehicle that has no
  // number either.
  if (number.isEmpty()) return Json::object();
  QSqlQuery q = db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = 'transport-vehicle' ORDER BY created_at, rowid"_s,
                       {school});
  while (q.next()) {
    const Json data = jsonColumn(q.value(0));
    if (data.is_object() && textOf(data, "number").toLower() == number) return data;
  }
  return Json::object();
}

std::optional<int> seatsFor(Db &db, const QString &school, const Json &route) {
  // the first vehicle of that number decides, as the assignment page reads it
  const std::optional<double> seats = valueNumber(vehicleOf(db, school, route).value("seats", Json()));
  // Fractions are cut, so 40.9 gives 40 and 0.5 gives 0. A value that is not finite, or is 1e6 or
  // more, also becomes 0, which the next line turns into "capacity unknown".
  const int whole = seats && std::isfinite(*seats) && *seats < 1e6 ? int(std::trunc(*seats)) : 0;
  return whole > 0 ? std::optional<int>(whole) : std::nullopt;
}

} // namespace kavrel::standin::transport
