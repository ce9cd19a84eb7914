#include "records/meeting_store.h"

#include <QDateTime>
#include <QSqlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

Json shown(QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  const Json data = jsonColumn(q.value(1));
  if (data.is_object())
    for (auto it = data.begin(); it != data.end(); ++it)
      if (it.key() != "id") row[it.key()] = it.value();
  row["created_at"] = str(q.value(2).toString());
  row["updated_at"] = str(q.value(3).toString());
  return row;
}

Json stored(Json row) {
  for (const char *k : {"id", "created_at", "updated_at"}) row.erase(k);
  return row;
}

} // namespace

std::vector<Json> schoolMeetings(Db &db, const QString &school) {
  QSqlQuery q = db.run(u"SELECT id, data, created_at, updated_at FROM records WHERE school_id = ? AND kind = ? "
                       "ORDER BY created_at, rowid"_s,
                       {school, kMeetingKind});
  std::vector<Json> out;
  while (q.next()) out.push_back(shown(q));
  return out;
}

std::optional<Json> meetingById(Db &db, const QString &school, const QString &id) {
  QSqlQuery q = db.run(u"SELECT id, data, created_at, updated_at FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s,
                       {school, kMeetingKind, id});
  if (!q.next()) return std::nullopt;
  return shown(q);
}

Json insertMeeting(Db &db, const QString &school, const Json &data, const QString &at) {
  const QString id = newId();
  const QString stamp = at.isEmpty() ? now() : at;
  db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
         {id, school, kMeetingKind, jsonText(stored(data)), stamp, stamp});
  return *meetingById(db, school, id);
}

Json saveMeeting(Db &db, const QString &school, const QString &id, const Json &meeting) {
  db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE school_id = ? AND kind = ? AND id = ?"_s,
         {jsonText(stored(meeting)), now(), school, kMeetingKind, id});
  return *meetingById(db, school, id);
}

void unassignMeetings(Db &db, const QString &school, const QString &staffId) {
  db.run(u"UPDATE records SET data = json_set(data, '$.teacher_id', json('null')) "
         "WHERE school_id = ? AND kind = ? AND json_extract(data, '$.teacher_id') = ?"_s,
         {school, kMeetingKind, staffId});
}

} // namespace kavrel::standin
