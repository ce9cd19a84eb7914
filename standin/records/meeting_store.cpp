/*
 * Keeps parent-teacher meetings as JSON documents in the records table, rings the bells for their
 * changes, and moves older desk rows into records. The id and the two stamps live in columns:
 * stored strips them from a document before each write and shown puts them back on each read, so a
 * meeting read here can be changed and saved as it is. tellMeeting writes no meeting itself; it
 * compares the states before and after a change, so its caller must hold on to the earlier one.
 */
#include "records/meeting_store.h"

#include "home/bell.h"

#include <QDateTime>
#include <QSqlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// The columns win over members of the same name: "id" is skipped in the loop and the stamps are
// written after it. A document that is not an object yields just the id and stamps.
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

// Works on its own copy, so the caller's meeting keeps its id and stamps. Erasing a key that is
// absent does nothing.
Json stored(Json row) {
  for (const char *k : {"id", "created_at", "updated_at"})
    row.erase(k);
  return row;
}

// A missing, null or non-string member reads as empty text, so the comparisons in tellMeeting
// treat them alike.
QString member(const Json &row, const char *key) {
  const auto it = row.find(key);
  return it != row.end() && it->is_string() ? qstr(it->get<std::string>()) : QString();
}

// The meeting's time on the school's clock, as the family keeps it.
QString whenOf(Db &db, const QString &school, const Json &m) {
  const QString when = bell::onSchoolClock(db, school, member(m, "scheduled_at"));
  // The fallback is worded to fit after "on" and "for" in the messages, so a meeting without a
  // time still reads as a sentence.
  return when.isEmpty() ? u"a time to be told"_s : when;
}

} // namespace

void tellMeeting(Db &db, const QString &school, const std::optional<Json> &before, const Json &after, const QString &actor) {
  const QString status = member(after, "status"), was = before ? member(*before, "status") : QString();
  const QString id = member(after, "id"), student = member(after, "student_id");
  const QString title = member(after, "title").isEmpty() ? u"Parent-teacher meeting"_s : member(after, "title");
  const QString when = whenOf(db, school, after);
  const QString about = member(after, "student_name").trimmed();
  // A meeting with no pupil has no family to tell, so it rings nothing.
  const auto family = [&](const QString &headline, const QString &body) {
    if (student.isEmpty()) return;
    bell::ring(db, school, bell::pupilFamily(db, school, student), {u"meeting"_s, headline, body, id}, actor);
  };
  // A new meeting rings for two statuses only: a request goes to the teacher, if one is named, and
  // a booking goes to the family. The return keeps it away from the comparisons below, which read
  // `before`.
  if (!before) {
    if (status == u"requested") {
      const QString teacher = member(after, "teacher_id");
      if (!teacher.isEmpty())
        bell::ring(db, school, bell::staffLogins(db, school, {teacher}),
                   {u"meeting"_s, u"Meeting requested"_s,
                    (about.isEmpty() ? u"A family"_s : about + u"'s family"_s) + u" asked to meet on "_s + when + u"."_s, id},
                   actor);
    } else if (status == u"scheduled") {
      family(u"Meeting booked: "_s + title, u"A meeting is set for "_s + when + u"."_s);
    }
    return;
  }
  // Comparing with the earlier status keeps a second save of a cancelled meeting from ringing
  // again. The earlier status also picks the headline: a request is declined, anything else is
  // cancelled.
  if (status == u"cancelled" && was != u"cancelled") {
    const QString reason = member(after, "cancelled_reason").trimmed();
    family(was == u"requested" ? u"Meeting request declined"_s : u"Meeting cancelled: "_s + title,
           u"The meeting on "_s + when + u" is off"_s + (reason.isEmpty() ? u"."_s : u": "_s + reason + u"."_s));
  } else if (status == u"scheduled" && was == u"requested") {
    family(u"Meeting confirmed: "_s + title, u"The teacher confirmed the meeting on "_s + when + u"."_s);
  } else if (status == u"scheduled" && was == u"scheduled" && student != member(*before, "student_id")) {
    // Tested before the time, so a meeting given to another pupil and moved in one save rings
    // once, as a booking for the new pupil's family. For them it is not a move.
    family(u"Meeting booked: "_s + title, u"A meeting is set for "_s + when + u"."_s);
  } else if (status == u"scheduled" && was == u"scheduled" && member(after, "scheduled_at") != member(*before, "scheduled_at")) {
    family(u"Meeting moved: "_s + title, u"The meeting now takes place on "_s + when + u"."_s);
  }
}

// Oldest first; meetings with the same stamp keep the order in which they were added.
std::vector<Json> schoolMeetings(Db &db, const QString &school) {
  QSqlQuery q =
      db.run(u"SELECT id, data, created_at, updated_at FROM records WHERE school_id = ? AND kind = ? "
             "ORDER BY created_at, rowid"_s,
             {school, kMeetingKind});
  std::vector<Json> out;
  while (q.next())
    out.push_back(shown(q));
  return out;
}

std::optional<Json> meetingById(Db &db, const QString &school, const QString &id) {
  QSqlQuery q = db.run(
      u"SELECT id, data, created_at, updated_at FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s,
      {school, kMeetingKind, id});
  if (!q.next()) return std::nullopt;
  return shown(q);
}

Json insertMeeting(Db &db, const QString &school, const Json &data, const QString &at) {
  const QString id = newId();
  // One value serves both columns, so a meeting booked with `at` also counts as last updated then.
  const QString stamp = at.isEmpty() ? now() : at;
  db.run(
      u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
      {id, school, kMeetingKind, jsonText(stored(data)), stamp, stamp});
  return *meetingById(db, school, id);
}

// `id` must name an existing meeting of this school, because the read-back at the end is used
// without a test. The document is replaced whole and created_at stays as it was.
Json saveMeeting(Db &db, const QString &school, const QString &id, const Json &meeting) {
  db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE school_id = ? AND kind = ? AND id = ?"_s,
         {jsonText(stored(meeting)), now(), school, kMeetingKind, id});
  return *meetingById(db, school, id);
}

// The teacher_id member stays in the document as null, which member reads as no teacher.
// updated_at is not touched.
void unassignMeetings(Db &db, const QString &school, const QString &staffId) {
  db.run(u"UPDATE records SET data = json_set(data, '$.teacher_id', json('null')) "
         "WHERE school_id = ? AND kind = ? AND json_extract(data, '$.teacher_id') = ?"_s,
         {school, kMeetingKind, staffId});
}

void carryDeskRowsIntoRecords(Db &db) {
  // With none of the three kinds left there is nothing to carry, so later calls end here after one
  // small query.
  if (!db.scalar(u"SELECT 1 FROM desk_rows WHERE kind IN ('ptm', 'event', 'late_early') LIMIT 1"_s).isValid())
    return;
  const QString stamp = now();
  // The copies and the delete belong together: if one statement fails, the desk rows must still be
  // there for the next try.
  db.atomically([&] {
    // A meeting keeps the teacher it names and otherwise takes the row's owner. Ids already in
    // records are skipped, here and in the two copies below.
    db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) "
           "SELECT id, school_id, 'ptm-meeting', json_remove(json_set(data, '$.teacher_id', "
           "COALESCE(json_extract(data, '$.teacher_id'), owner)), '$.id'), "
           "?, ? FROM desk_rows WHERE kind = 'ptm' AND id NOT IN (SELECT id FROM records)"_s,
           {stamp, stamp});
    // The desk's "name" becomes "title", and the title check looks within the same school only. An
    // event skipped for its title still loses its desk row in the delete below.
    db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) "
           "SELECT d.id, d.school_id, 'events', json_object('title', json_extract(d.data, '$.name'), 'date', "
           "json_extract(d.data, '$.date'), "
           "'end_date', json_extract(d.data, '$.end_date'), 'venue', '', 'description', "
           "COALESCE(json_extract(d.data, '$.description'), ''), "
           "'type', json_extract(d.data, '$.type')), ?, ? FROM desk_rows d WHERE d.kind = 'event' AND d.id "
           "NOT IN (SELECT id FROM records) "
           "AND NOT EXISTS (SELECT 1 FROM records e WHERE e.school_id = d.school_id AND e.kind = 'events' "
           "AND json_extract(e.data, '$.title') = json_extract(d.data, '$.name'))"_s,
           {stamp, stamp});
    // Stamped from the entry's own day, not the day of the move, so the entries sort by when they
    // happened: 2027-01-04 becomes 2027-01-04T11:00:00.000Z. An owner no longer among the staff
    // leaves the name and employee number empty.
    db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) "
           "SELECT d.id, d.school_id, 'attendance-late-early', json_set(d.data, '$.person_id', d.owner, "
           "'$.person', "
           "COALESCE((SELECT trim(st.first_name || ' ' || COALESCE(st.last_name, '')) FROM staff st WHERE "
           "st.id = d.owner), ''), "
           "'$.employee_no', COALESCE((SELECT st.employee_no FROM staff st WHERE st.id = d.owner), '')), "
           "json_extract(d.data, '$.date') || 'T11:00:00.000Z', json_extract(d.data, '$.date') || "
           "'T11:00:00.000Z' "
           "FROM desk_rows d WHERE d.kind = 'late_early' AND d.id NOT IN (SELECT id FROM records)"_s);
    // Must come last, as the three copies read these rows.
    db.run(u"DELETE FROM desk_rows WHERE kind IN ('ptm', 'event', 'late_early')"_s);
  });
}

} // namespace kavrel::standin
