#pragma once
// The one writer of the bell: a row per receiving user of the school, unread, with what it is about.
// Every write that the service says has told someone goes through here, so what a reply counts as
// told is what was made.
#include "service/db.h"
#include "service/http.h"

#include <QStringList>

namespace kavrel::standin::bell {

struct Note {
  QString kind;        // "homework", "announcement", "fee", "meeting", ...
  QString title;
  QString body;
  QString referenceId; // the row the note is about, as the receiver's page opens it
};

// Adds one unread row for each distinct user of `to` who is an active member of `school`, leaving
// out `except` (the one whose act it is) and a user who switched that kind of notification off
// (announcements, assignments, results, attendance, fees, messages). Answers how many rows were made.
int ring(Db &db, const QString &school, const QStringList &to, const Note &note, const QString &except = {});

// Takes back the unread rows about a thing that is gone (a notice or paper deleted), so no bell
// points at nothing. Answers how many were taken back.
int withdraw(Db &db, const QString &school, const QString &kind, const QString &referenceId);

// The notes the live writes and the demo's seed both tell, worded once.
// A message reported to the principal, for a reason the report names ("harassment", "spam", ...).
Note messageReported(const QString &reporter, const QString &reported, const QString &reason, const QString &reportId);
// A leave decided, told to the one who asked: `whose` is "Your leave", "Diya's leave", ...
Note leaveDecided(const Json &leave, const QString &whose);
// Work set for a class: its subject (empty when unknown), title and last day (yyyy-MM-dd, or empty).
Note homeworkSet(const QString &subject, const QString &title, const QString &due, const QString &homeworkId);

// An instant (ISO 8601) as a note tells it, on the school's clock: "9 Jan 2027, 10:30 AM"; empty
// when it is no time.
QString onSchoolClock(Db &db, const QString &school, const QString &instant);

// Who is told. Each answers login ids, without repeats, of active pupils only (a bill's family aside).
// The active pupils of a section (a college's running batch) and their guardians' logins.
QStringList sectionFamilies(Db &db, const QString &school, const QString &sectionId);
// A pupil's own login and her guardians' logins (nothing for a pupil who has left).
QStringList pupilFamily(Db &db, const QString &school, const QString &studentId);
// Whom a bill of a pupil concerns, whether she is on the roll or not: her own login while her
// record names it (Delete releases it) and her guardians' logins.
QStringList billFamily(Db &db, const QString &school, const QString &studentId);
// Only the guardians' logins of a pupil (a parent's reminder, a parent's request).
QStringList guardianLogins(Db &db, const QString &school, const QString &studentId);
// The logins of staff records.
QStringList staffLogins(Db &db, const QString &school, const QStringList &staffIds);
// The logins holding one of these roles in the school (active memberships).
QStringList roleLogins(Db &db, const QString &school, const QStringList &roles);

} // namespace kavrel::standin::bell
