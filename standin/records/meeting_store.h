#pragma once
// Parent-teacher meetings, whoever books them (the register, a teacher, a family asking, the
// seed): one "ptm-meeting" document each among the school's records, so the register, the
// teacher's desk and the family's pages read the same meetings.
#include "service/db.h"
#include "service/http.h"

#include <optional>
#include <vector>

namespace kavrel::standin {

inline const QString kMeetingKind = QStringLiteral("ptm-meeting");

// A meeting as the pages read it: its members with its "id", "created_at" and "updated_at".
std::vector<Json> schoolMeetings(Db &db, const QString &school);
std::optional<Json> meetingById(Db &db, const QString &school, const QString &id);
// Stores `data` (an "id" or stamps in it are not kept) and answers the stored meeting; `at`
// stamps it (now when empty).
Json insertMeeting(Db &db, const QString &school, const Json &data, const QString &at = {});
Json saveMeeting(Db &db, const QString &school, const QString &id, const Json &meeting);
// Rings the bells a meeting's change concerns (`before` is none for a new one; `actor` is left
// out): booked, confirmed, moved, declined or cancelled, the pupil's family; asked for by a
// family, the teacher. Marking it done or a no-show tells nobody.
void tellMeeting(Db &db, const QString &school, const std::optional<Json> &before, const Json &after, const QString &actor);
// An employee who leaves: their meetings stay, with no teacher.
void unassignMeetings(Db &db, const QString &school, const QString &staffId);

// A store written before the teacher's desk read the school's records keeps its meetings, its
// calendar events and the teachers' late/early entries as desk rows: they move, once, to the
// records every page reads (an event the office's Events already has by title stays there once).
void carryDeskRowsIntoRecords(Db &db);

} // namespace kavrel::standin
