/*
 * Works out which logins should hear of something, composes the note, and writes or removes rows
 * of home_notifications. A caller picks an audience with one of the family, staff or role queries,
 * builds a Note and hands both to ring, which checks membership and the user's own switches again
 * before it inserts. The kind and reference id stored there are what withdraw later searches by.
 * The table itself is created by ensureHomeData, so that has to run first.
 */
#include "home/bell.h"

#include "college/college_desk.h"
#include "records/desk_rows.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTimeZone>
#include <QSqlQuery>

namespace kavrel::standin::bell {

using namespace Qt::StringLiterals;

namespace {

// Takes the first column of a query already run, keeping the order of first appearance. A pupil or
// guardian without a login comes back as NULL, reads as an empty string and is dropped here; a
// guardian with two children in one section comes back twice and is kept once.
QStringList column(QSqlQuery q) {
  QStringList out;
  QSet<QString> seen;
  while (q.next()) {
    const QString id = q.value(0).toString();
    if (!id.isEmpty() && !seen.contains(id)) {
      seen.insert(id);
      out << id;
    }
  }
  return out;
}

// The switch of the notification preferences a kind answers to; empty for a kind no switch names.
const char *preferenceOf(const QString &kind) {
  if (kind == u"announcement" || kind == u"notice") return "announcements";
  if (kind == u"homework" || kind == u"assignment") return "assignments";
  if (kind == u"result" || kind == u"grade") return "grades";
  if (kind == u"attendance") return "attendance";
  if (kind == u"fee" || kind == u"fees" || kind == u"payment") return "fees";
  // Kinds such as "leave", "exam" or "meeting" match none of these lines, so a user cannot mute
  // them.
  if (kind == u"message") return "messages";
  return nullptr;
}

// Only an explicit false under the kind's key mutes it. With no stored preferences, no such key or
// a value that is not a boolean, the bell still rings.
bool switchedOff(Db &db, const QString &school, const QString &user, const QString &kind) {
  const char *key = preferenceOf(kind);
  if (!key) return false;
  const QVariant stored =
      db.scalar(u"SELECT value FROM preferences WHERE school_id = ? AND user_id = ? AND key = 'notifications'"_s, {school, user});
  if (!stored.isValid()) return false;
  const Json doc = jsonColumn(stored);
  return doc.is_object() && doc.contains(key) && doc[key].is_boolean() && !doc[key].get<bool>();
}

} // namespace

int ring(Db &db, const QString &school, const QStringList &to, const Note &note, const QString &except) {
  // Taken once, so the rows of one call share the same created_at.
  const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  QSet<QString> seen;
  int made = 0;
  for (const QString &user : to) {
    if (user.isEmpty() || user == except || seen.contains(user)) continue;
    // Marked before the checks below, so a repeated id is looked up once and can never get a
    // second row.
    seen.insert(user);
    // another school's login, or one switched off here, is nobody this school tells
    if (!db.scalar(u"SELECT 1 FROM memberships m JOIN users u ON u.id = m.user_id WHERE m.user_id = ? AND m.school_id = ? "
                   "AND m.status = 'active' AND u.is_active = 1"_s,
                   {user, school})
             .isValid())
      continue;
    if (switchedOff(db, school, user, note.kind)) continue;
    db.run(u"INSERT INTO home_notifications (id, school_id, user_id, title, body, kind, created_at, read_at, reference_id) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, NULL, ?)"_s,
           // a note without a body (a newsletter with no text yet) stores an empty one, never none
           {newId(), school, user, note.title.isNull() ? u""_s : note.title, note.body.isNull() ? u""_s : note.body, note.kind, stamp,
            note.referenceId.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(note.referenceId)});
    ++made;
  }
  return made;
}

// Turns the instant into the school's time zone; a zone name Qt does not know falls back to
// India's. 2027-01-09T05:00:00Z at +5:30 gives "9 Jan 2027, 10:30 AM". The C locale keeps month
// names and AM/PM in English whatever the machine is set to.
QString onSchoolClock(Db &db, const QString &school, const QString &instant) {
  const QDateTime at = QDateTime::fromString(instant, Qt::ISODateWithMs);
  if (!at.isValid()) return {};
  QTimeZone zone(db.scalar(u"SELECT timezone FROM schools WHERE id = ?"_s, {school}).toString().toUtf8());
  if (!zone.isValid()) zone = QTimeZone("Asia/Kolkata");
  return QLocale::c().toString(at.toTimeZone(zone), u"d MMM yyyy, h:mm AP"_s);
}

Note messageReported(const QString &reporter, const QString &reported, const QString &reason, const QString &reportId) {
  static const QHash<QString, QString> reasons{{u"harassment"_s, u"harassment"_s}, {u"inappropriate"_s, u"inappropriate content"_s},
                                               {u"spam"_s, u"spam"_s}, {u"other"_s, u"another reason"_s}};
  return {u"message_report"_s, u"A message was reported"_s,
          reporter + u" reported a message from "_s + reported + u" for "_s + reasons.value(reason) + u"."_s, reportId};
}

Note leaveDecided(const Json &leave, const QString &whose) {
  // A member that is absent or not a string reads as empty, which is how a leave without a
  // from_date loses its " for ..." part below.
  const auto member = [&](const char *key) {
    const auto it = leave.find(key);
    return it != leave.end() && it->is_string() ? qstr(it->get<std::string>()) : QString();
  };
  // Any status other than "approved", a pending one included, is worded as turned down, so this is
  // for decided leaves only.
  const bool approved = member("status") == u"approved";
  const QString days = member("from_date").isEmpty() ? QString() : u" for "_s + leaveDaysText(leave);
  return {u"leave"_s, whose + (approved ? u" was approved"_s : u" was not approved"_s),
          whose + days + (approved ? u" is approved."_s : u" was turned down."_s), member("id")};
}

Note homeworkSet(const QString &subject, const QString &title, const QString &due, const QString &homeworkId) {
  return {u"homework"_s, subject.isEmpty() ? u"New homework"_s : u"New homework in "_s + subject,
          title + (due.isEmpty() ? u"."_s : u" is due on "_s + dayInWords(due) + u"."_s), homeworkId};
}

int withdraw(Db &db, const QString &school, const QString &kind, const QString &referenceId) {
  // ring stores NULL for a note without a reference, and such a note cannot be taken back by this
  // route. Rows already read stay as the user's history.
  if (referenceId.isEmpty()) return 0;
  return db.run(u"DELETE FROM home_notifications WHERE school_id = ? AND kind = ? AND reference_id = ? AND read_at IS NULL"_s,
                {school, kind, referenceId})
      .numRowsAffected();
}

QStringList sectionFamilies(Db &db, const QString &school, const QString &sectionId) {
  // a college's batch keeps its roll in the college's records: its pupils are told through their own rows
  if (college::isCollegeSchool(db, school)) {
    QStringList out;
    for (const college::SectionPupil &p : college::sectionPupils(db, school, sectionId))
      for (const QString &user : pupilFamily(db, school, p.id))
        if (!out.contains(user)) out << user;
    return out;
  }
  // Pupils' own logins come first, then the guardians'. UNION ALL lets repeats through because
  // column removes them; each half has its own placeholders, so school and section are bound
  // twice.
  return column(db.run(u"SELECT st.user_id FROM students st WHERE st.school_id = ? AND st.section_id = ? AND st.status = 'active' "
                       "UNION ALL SELECT g.user_id FROM students st JOIN student_guardians sg ON sg.student_id = st.id "
                       "JOIN guardians g ON g.id = sg.guardian_id WHERE st.school_id = ? AND st.section_id = ? "
                       "AND st.status = 'active'"_s,
                       {school, sectionId, school, sectionId}));
}

QStringList pupilFamily(Db &db, const QString &school, const QString &studentId) {
  return column(db.run(u"SELECT st.user_id FROM students st WHERE st.school_id = ? AND st.id = ? AND st.status = 'active' "
                       "UNION ALL SELECT g.user_id FROM students st JOIN student_guardians sg ON sg.student_id = st.id "
                       "JOIN guardians g ON g.id = sg.guardian_id WHERE st.school_id = ? AND st.id = ? AND st.status = 'active'"_s,
                       {school, studentId, school, studentId}));
}

// The same two halves as pupilFamily without the status test, so a pupil who has left is still
// reached about money.
QStringList billFamily(Db &db, const QString &school, const QString &studentId) {
  return column(db.run(u"SELECT st.user_id FROM students st WHERE st.school_id = ? AND st.id = ? "
                       "UNION ALL SELECT g.user_id FROM students st JOIN student_guardians sg ON sg.student_id = st.id "
                       "JOIN guardians g ON g.id = sg.guardian_id WHERE st.school_id = ? AND st.id = ?"_s,
                       {school, studentId, school, studentId}));
}

QStringList guardianLogins(Db &db, const QString &school, const QString &studentId) {
  return column(db.run(u"SELECT g.user_id FROM students st JOIN student_guardians sg ON sg.student_id = st.id "
                       "JOIN guardians g ON g.id = sg.guardian_id WHERE st.school_id = ? AND st.id = ? AND st.status = 'active'"_s,
                       {school, studentId}));
}

QStringList staffLogins(Db &db, const QString &school, const QStringList &staffIds) {
  QStringList out;
  for (const QString &id : staffIds) {
    // The ids are staff records, not logins. An unknown or inactive record gives no row and one
    // without a login gives NULL, hence the two tests below.
    const QVariant user = db.scalar(u"SELECT user_id FROM staff WHERE school_id = ? AND id = ? AND status = 'active'"_s, {school, id});
    if (user.isValid() && !user.isNull() && !out.contains(user.toString())) out << user.toString();
  }
  return out;
}

QStringList roleLogins(Db &db, const QString &school, const QStringList &roles) {
  // column removes repeats within one role; the check below catches a user who holds two of the
  // roles.
  QStringList out;
  for (const QString &role : roles)
    for (const QString &id : column(db.run(u"SELECT user_id FROM memberships WHERE school_id = ? AND role = ? AND status = 'active'"_s,
                                           {school, role})))
      if (!out.contains(id)) out << id;
  return out;
}

} // namespace kavrel::standin::bell
