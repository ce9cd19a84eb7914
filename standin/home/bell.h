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
// out `except` (the one whose act it is). Answers how many rows were made.
int ring(Db &db, const QString &school, const QStringList &to, const Note &note, const QString &except = {});

// Who is told. Each answers login ids, without repeats, of active pupils only.
// The active pupils of a section and their guardians' logins.
QStringList sectionFamilies(Db &db, const QString &school, const QString &sectionId);
// A pupil's own login and her guardians' logins (nothing for a pupil who has left).
QStringList pupilFamily(Db &db, const QString &school, const QString &studentId);
// Only the guardians' logins of a pupil (a parent's reminder, a parent's request).
QStringList guardianLogins(Db &db, const QString &school, const QString &studentId);
// The logins of staff records.
QStringList staffLogins(Db &db, const QString &school, const QStringList &staffIds);
// The logins holding one of these roles in the school (active memberships).
QStringList roleLogins(Db &db, const QString &school, const QStringList &roles);

} // namespace kavrel::standin::bell
