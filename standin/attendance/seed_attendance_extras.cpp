// The attendance desk's extras in the demo school: smart card numbers on the students, the
// attendance rules, absence alert rules and the alerts sent, a few corrections and late or
// early entries, and the period register of the last two school weeks.
#include "service/http.h"
#include "service/seed_parts.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>
#include <algorithm>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// Minutes count from 08:00 UTC, so 75 gives 09:15. QTime wraps at midnight without moving the
// date, so minutes must stay below 960.
QString stampOf(const QDate &day, int minutes) {
  return QDateTime(day, QTime(8, 0).addSecs(minutes * 60), QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

// One stamp fills both created_at and updated_at, so a seeded record reads as never edited. Values
// bind by position and must keep the column order.
void putRecord(School &s, const char *kind, const Json &data, const QString &stamp) {
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {newId(), s.id, QString::fromLatin1(kind), jsonText(data), stamp, stamp});
}

// School days before today, newest first.
QList<QDate> schoolDaysBefore(const School &s, const QDate &today, int count) {
  QList<QDate> out;
  // Counting back starts at yesterday and stops at the start of the year, so early in the year the
  // list can be shorter than count, or empty.
  for (QDate d = today.addDays(-1); d >= yearStart() && out.size() < count; d = d.addDays(-1)) {
    if (d.dayOfWeek() == Qt::Sunday) continue;
    // A closed range includes both its first and its last day.
    if (std::any_of(s.closed.cbegin(), s.closed.cend(), [&](const auto &r) { return d >= r.first && d <= r.second; })) continue;
    out << d;
  }
  return out;
}

struct Person {
  QString id, name, extra;
};

// The query must select id, name and extra in that order and take one placeholder, the school id.
// What extra holds is the query's choice: the section for pupils, the employee number for staff.
QList<Person> people(School &s, const QString &sql) {
  QList<Person> out;
  QSqlQuery q = s.db.run(sql, {s.id});
  while (q.next()) out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
  return out;
}

} // namespace

// Fills the demo school step by step, and the order matters: the corrections change attendance
// rows that the absence messages and the period register read afterwards. Students, staff,
// subjects, timetable and attendance must be in place first, since nothing here creates them. A
// second run would insert its records beside the first ones, not replace them.
void seedAttendanceExtras(School &s, const QDate &today) {
  // ---- smart cards: every student carries "RF" and the digits of the admission number ----
  {
    // Updates are gathered while the query is read and written in one batch after it.
    QList<QVariantList> rows;
    QSqlQuery q = s.db.run(u"SELECT id, admission_no, profile FROM students WHERE school_id = ?"_s, {s.id});
    while (q.next()) {
      Json profile = jsonColumn(q.value(2));
      // mid(3) drops the first three characters, so "ABC1042" would give "RF1042", and a number of
      // three characters or fewer leaves just "RF". The profile's other keys are written back with
      // it.
      profile["smartCard"] = str(u"RF"_s + q.value(1).toString().mid(3));
      rows.push_back({jsonText(profile), q.value(0)});
    }
    s.db.runMany(u"UPDATE students SET profile = ? WHERE id = ?"_s, rows);
  }

  // Index 0 is the latest school day before today and higher indexes lie further back. The steps
  // below that are dated by school day share this list.
  const QList<QDate> days = schoolDaysBefore(s, today, 12);

  // ---- attendance rules and absence alert rules ----
  const struct {
    const char *rule, *value, *applies, *notes;
  } rules[] = {{"Late arrival threshold", "09:15", "Employees", "Staff arriving after this are marked Late."},
               {"Early-out threshold", "15:30", "Employees", "Leaving before this is an early departure."},
               {"Student late bell", "08:10", "Students", "Pupils after the bell are marked Late."},
               {"Grace period", "10 minutes", "Both", ""},
               {"Working days", "Monday to Saturday", "Both", "Second Saturdays off."}};
  // The counter runs on through both lists, giving each record its own minute: the five rules get
  // 08:00 to 08:04 and the three alerts 08:05 to 08:07, so sorting by created_at keeps the order
  // written here.
  int order = 0;
  for (const auto &r : rules)
    putRecord(s, "attendance-settings",
              Json{{"rule", r.rule}, {"value", r.value}, {"appliesTo", r.applies}, {"notes", r.notes}},
              stampOf(yearStart(), order++));
  const struct {
    const char *audience, *event, *channel, *message, *status;
  } alerts[] = {{"Parents", "Absent", "SMS", "Dear parent, {student} is absent today. Please call the office.", "Active"},
                {"Parents", "Late", "App Push", "{student} reached school late today at {time}.", "Active"},
                {"Parents", "Below Threshold", "Email", "{student}'s attendance this month is below {threshold}%.", "Paused"}};
  for (const auto &a : alerts)
    putRecord(s, "attendance-notifications",
              Json{{"audience", a.audience}, {"event", a.event}, {"channel", a.channel}, {"message", a.message}, {"status", a.status}},
              stampOf(yearStart(), order++));

  // ---- corrections and late or early entries ----
  const QList<Person> pupils = people(s, u"SELECT id, first_name || coalesce(' ' || last_name, ''), section_id FROM students "
                                          "WHERE school_id = ? ORDER BY admission_no LIMIT 40"_s);
  // Joining text with NULL gives NULL in SQL, so coalesce keeps the first name of someone without
  // a last name. Sorting before the limit settles which people the indexes below pick.
  const QList<Person> staff = people(s, u"SELECT id, first_name || coalesce(' ' || last_name, ''), employee_no FROM staff "
                                         "WHERE school_id = ? ORDER BY employee_no LIMIT 12"_s);
  const char *reasons[] = {"Marked absent by mistake; the pupil was at the sports meet.",
                           "Came in with a late slip from the gate.", "Register entered against the wrong roll number."};
  for (int i = 0; i < 3 && i < pupils.size() && i < days.size(); ++i) {
    // Steps of seven spread the picks: with 40 pupils they are 0, 7 and 14. The remainder keeps
    // the index inside a shorter list.
    const Person &p = pupils[i * 7 % pupils.size()];
    const QDate day = days[i + 1];
    const char *from[] = {"Absent", "Absent", "Present"}, *to[] = {"Present", "Late", "Absent"};
    putRecord(s, "attendance-correction",
              Json{{"person", str(p.name)}, {"person_id", str(p.id)}, {"person_type", "student"},
                   {"date", str(day.toString(Qt::ISODate))}, {"from", from[i]}, {"to", to[i]}, {"reason", reasons[i]}},
              stampOf(day.addDays(1), 90 + i));
    // Brings the day's register into line with the correction, in lower case because the steps
    // below compare with 'absent' and 'late'. Only an existing row changes; none is added for a
    // pupil without one.
    s.db.run(u"UPDATE attendance SET status = ? WHERE school_id = ? AND person_type = 'student' AND person_id = ? AND date = ?"_s,
             {QString::fromLatin1(to[i]).toLower(), s.id, p.id, day.toString(Qt::ISODate)});
  }
  if (!staff.isEmpty() && days.size() > 2) {
    // With 12 staff this is index 3, with two it is 1. As days run backwards, the correction for
    // days[2] is stamped 10:00 on the following school day, days[1].
    const Person &e = staff[3 % staff.size()];
    putRecord(s, "attendance-correction",
              Json{{"person", str(e.name)}, {"person_id", str(e.id)}, {"person_type", "staff"},
                   {"date", str(days[2].toString(Qt::ISODate))}, {"from", "Absent"}, {"to", "Present"},
                   {"reason", "On exam duty at the board centre; approved by the principal."}},
              stampOf(days[1], 120));
  }
  // who and day are indexes into staff and days. An arrival at 09:40 is past the 09:15 threshold
  // and marked Late, while 09:10 is within it and stays Present.
  const struct {
    int who, day;
    const char *type, *time, *reason, *marked, *threshold;
  } entries[] = {{1, 0, "Late In", "09:40", "Traffic on the ring road", "Late", "09:15"},
                 {4, 1, "Early Out", "14:10", "Medical appointment", "Present", "15:30"},
                 {6, 2, "Late In", "09:10", "", "Present", "09:15"},
                 {9, 3, "Early Out", "13:30", "Child unwell at home", "Present", "15:30"}};
  for (const auto &e : entries) {
    // The staff index wraps round a short list, but a day beyond the list drops the entry. The
    // empty check has to come before the remainder below, which is undefined for a size of zero.
    if (staff.isEmpty() || e.day >= days.size()) continue;
    const Person &p = staff[e.who % staff.size()];
    putRecord(s, "attendance-late-early",
              Json{{"person", str(p.name)}, {"person_id", str(p.id)}, {"employee_no", str(p.extra)},
                   {"date", str(days[e.day].toString(Qt::ISODate))}, {"type", e.type}, {"time", e.time}, {"reason", e.reason},
                   {"marked", e.marked}, {"threshold", e.threshold}},
              stampOf(days[e.day], 200));
  }

  // ---- the messages the school sent: absence alerts among the others ----
  {
    QList<QVariantList> rows;
    // The rows go in as one batch at the end, so their sequence is counted in memory. It starts at
    // the school's highest, or 0 without rows, and ++seq puts the first new row one above.
    qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) FROM desk_rows WHERE school_id = ?"_s, {s.id}).toLongLong();
    const char *states[] = {"sent", "sent", "partial", "not_configured", "sent", "failed", "suppressed", "sent"};
    int n = 0;
    // Covers at most the six latest days, oldest first, so later days get higher sequence numbers.
    // With no days it starts at -1 and the loop is passed over.
    for (int d = qsizetype(days.size()) > 6 ? 5 : int(days.size()) - 1; d >= 0; --d) {
      const QString date = days[d].toString(Qt::ISODate);
      // Reads the register as corrected above, so a pupil corrected to absent can be picked and
      // one corrected away from it is not.
      QSqlQuery q = s.db.run(u"SELECT st.first_name || coalesce(' ' || st.last_name, ''), st.profile FROM attendance a "
                             "JOIN students st ON st.id = a.person_id WHERE a.school_id = ? AND a.person_type = 'student' "
                             "AND a.date = ? AND a.status = 'absent' ORDER BY st.admission_no LIMIT 3"_s,
                             {s.id, date});
      while (q.next()) {
        const QString name = q.value(0).toString();
        const Json profile = jsonColumn(q.value(1));
        const QString parent = profile.contains("parent") ? qstr(profile["parent"].get<std::string>()) : u"Parent"_s;
        // n runs on across the days, so the states don't restart each morning. The third message,
        // n = 2, is partial: whatsapp, 2 recipients, 1 delivered. The fourth is not_configured:
        // sms, 1 recipient, 0 delivered.
        const char *state = states[n % 8];
        const bool delivered = QByteArray(state) == "sent" || QByteArray(state) == "partial";
        Json row{{"id", str(newId())},
                 {"template", "student_absent"},
                 {"audience_label", str(parent + u" (parent of "_s + name + u")"_s)},
                 {"body", str(u"Dear parent, "_s + name + u" is absent today ("_s + date + u"). Please call the office."_s)},
                 {"channel", n % 3 == 2 ? "whatsapp" : "sms"},
                 {"recipient_count", QByteArray(state) == "partial" ? 2 : 1},
                 {"delivered_count", delivered ? 1 : 0},
                 {"provider_status", state},
                 {"created_at", str(stampOf(days[d], 75 + n))}};
        rows.push_back({newId(), s.id, u"outbound"_s, QVariant(), jsonText(row), ++seq});
        ++n;
      }
      // One fee reminder joins each day of the loop, absences or not, so absence alerts must be
      // told apart by their template.
      Json notice{{"id", str(newId())}, {"template", "fee_reminder"}, {"audience_label", "Parents of Class 9"},
                  {"body", "The second term fee is due on the 10th."}, {"channel", "sms"}, {"recipient_count", 42},
                  {"delivered_count", 40}, {"provider_status", "partial"}, {"created_at", str(stampOf(days[d], 30))}};
      rows.push_back({newId(), s.id, u"outbound"_s, QVariant(), jsonText(notice), ++seq});
    }
    s.db.runMany(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, ?, ?, ?, ?)"_s, rows);
  }

  // ---- the period register of the last ten school days, from each day's register ----
  {
    QHash<QString, QString> subjectNames;
    QSqlQuery sq = s.db.run(u"SELECT id, name FROM subjects WHERE school_id = ?"_s, {s.id});
    while (sq.next()) subjectNames.insert(sq.value(0).toString(), sq.value(1).toString());
    QList<Json> timetable;
    QSqlQuery tq = s.db.run(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = 'timetable' ORDER BY seq"_s, {s.id});
    while (tq.next()) {
      Json row = jsonColumn(tq.value(0));
      // Breaks are left out here, so they get no period sheet; an entry without is_break counts as
      // a lesson.
      if (!row.value("is_break", false)) timetable.push_back(std::move(row));
    }
    QList<QVariantList> rows;
    // Read again because the message batch above may have raised the highest sequence.
    qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) FROM desk_rows WHERE school_id = ?"_s, {s.id}).toLongLong();
    // Uses at most ten of the days, oldest first, so sheets read by seq come in date order.
    for (int d = int(std::min<qsizetype>(days.size(), 10)) - 1; d >= 0; --d) {
      const QDate day = days[d];
      const QString date = day.toString(Qt::ISODate);
      QHash<QString, QList<std::pair<QString, QString>>> bySection; // section -> (student, day status)
      // The date is tested in the join, not in WHERE, so an active student without a row that day
      // stays in the list and counts as present. Its placeholder comes first, hence date before
      // the school id.
      QSqlQuery aq = s.db.run(u"SELECT st.section_id, st.id, coalesce(a.status, 'present') FROM students st "
                              "LEFT JOIN attendance a ON a.school_id = st.school_id AND a.person_type = 'student' "
                              "AND a.person_id = st.id AND a.date = ? WHERE st.school_id = ? AND st.status = 'active'"_s,
                              {date, s.id});
      while (aq.next()) bySection[aq.value(0).toString()].push_back({aq.value(1).toString(), aq.value(2).toString()});
      for (const Json &p : timetable) {
        // The timetable counts Monday as 0 and Qt counts it as 1, so a Tuesday compares as 2 - 1 =
        // 1. The default -1 matches no day, which skips an entry without one.
        if (p.value("day_of_week", -1) != day.dayOfWeek() - 1) continue;
        const QString section = qstr(p.value("section_id", std::string()));
        const int no = p.value("period_no", 0);
        Json marks = Json::object();
        // A section with no active students yields an empty list, and its sheet is still written
        // with empty marks.
        for (const auto &[student, status] : bySection.value(section)) {
          // Absence covers every period but lateness only the first: a late pupil is late in
          // period 1 and starts as present in period 2. Other statuses count as present.
          QString mark = status == u"absent"_s ? u"absent"_s : status == u"late"_s && no == 1 ? u"late"_s : u"present"_s;
          // The draw is made only for present marks, so absent and late ones stay as the register
          // has them.
          if (mark == u"present"_s && s.draw.chance(3)) mark = u"absent"_s; // a period missed now and then
          marks[student.toStdString()] = str(mark);
        }
        Json data{{"date", str(date)}, {"period_no", no},
                  {"subject", str(subjectNames.value(qstr(p.value("subject_id", std::string()))))}, {"marks", marks}};
        // The section is the owner and the student ids are keys inside marks, which is where
        // pupilPeriodMarks looks a pupil up.
        rows.push_back({newId(), s.id, u"period-mark"_s, section, jsonText(data), ++seq});
      }
    }
    s.db.runMany(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, ?, ?, ?, ?)"_s, rows);
  }
}

} // namespace kavrel::standin::seeding
