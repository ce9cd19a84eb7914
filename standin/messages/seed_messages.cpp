// A few more one-to-one conversations between the demo accounts (the parent's thread with the
// teacher comes with the admissions seed), some still unread, so every role's list opens filled.
#include "records/desk_rows.h"
#include "service/seed_parts.h"

#include <QDateTime>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// Fills a demo school with newsletters, diary entries, message templates, sent broadcasts, message
// reports, conversations and teacher feedback. seedMessages and seedTeacherFeedback are the two
// ways in, and both count their times back from the now they are given, so the data looks recent
// whenever it is made. The demo accounts are looked up by role in userOfRole. Rows go into the
// records table as JSON, except the broadcasts, which go through insertDeskRow. Ids are made anew
// on each call, so a second run on the same school adds a second set.
struct Line {
  int from; // 0: the first person, 1: the second
  int minutesAgo;
  const char *body;
  bool read;
};

void conversation(School &s, const QDateTime &now, const char *roleA, const char *roleB, std::initializer_list<Line> lines) {
  const QString a = s.userOfRole.value(QString::fromLatin1(roleA)), b = s.userOfRole.value(QString::fromLatin1(roleB));
  // A school without one of the two accounts gets no conversation at all, and nothing has been
  // written by this point.
  if (a.isEmpty() || b.isEmpty()) return;
  const QString id = newId();
  const auto at = [&](int minutesAgo) { return now.addSecs(-60LL * minutesAgo).toUTC().toString(Qt::ISODateWithMs); };
  const QString started = at(std::data(lines)[0].minutesAgo + 5);
  const Json c{{"id", str(id)}, {"user_a", str(a)}, {"user_b", str(b)}, {"created_at", str(started)}};
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, s.id, u"conversation"_s, jsonText(c), started, started});
  for (const Line &l : lines) {
    const QString sender = l.from == 0 ? a : b, when = at(l.minutesAgo);
    QSqlQuery q = s.db.run(u"SELECT full_name FROM users WHERE id = ?"_s, {sender});
    const QString name = q.next() ? q.value(0).toString() : QString();
    Json m{{"id", str(newId())}, {"conversation_id", str(id)}, {"sender_id", str(sender)}, {"sender_user_id", str(sender)},
           {"sender_name", str(name)}, {"body", l.body}, {"created_at", str(when)}};
    // A read message is marked as read one minute after it was sent, and an unread one has no
    // read_at at all. A read line therefore needs minutesAgo of at least 1, or it would be read in
    // the future.
    if (l.read) m["read_at"] = str(at(l.minutesAgo - 1));
    s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
             {qstr(m["id"].get<std::string>()), s.id, u"message"_s, jsonText(m), when, when});
  }
}

// The last few school days' diary of the demo student's section and the demo parent's children's.
void diary(School &s, const QDateTime &now) {
  QStringList sections;
  // The left joins keep a student who has no guardian, who can still match as the demo student.
  // DISTINCT is needed because two children in one section, or one child matched through several
  // guardians, would repeat that section.
  QSqlQuery q = s.db.run(u"SELECT DISTINCT st.section_id FROM students st LEFT JOIN student_guardians sg ON sg.student_id = st.id "
                         "LEFT JOIN guardians g ON g.id = sg.guardian_id WHERE st.school_id = ? AND st.section_id IS NOT NULL "
                         "AND (st.user_id = ? OR g.user_id = ?)"_s,
                         {s.id, s.userOfRole.value(u"student"_s), s.userOfRole.value(u"parent"_s)});
  while (q.next()) sections << q.value(0).toString();
  // and the section the demo teacher leads, so the teacher's own diary opens filled
  QSqlQuery led = s.db.run(u"SELECT se.id FROM sections se JOIN staff sf ON sf.id = se.class_teacher_id WHERE se.school_id = ? "
                           "AND sf.user_id = ?"_s,
                           {s.id, s.userOfRole.value(u"teacher"_s)});
  // A section already found through the student or the parent is skipped, since a repeat would
  // give it two entries for each day, which the diary routes refuse when an entry is written
  // through them.
  while (led.next())
    if (!sections.contains(led.value(0).toString())) sections << led.value(0).toString();
  QSqlQuery t = s.db.run(u"SELECT full_name FROM users WHERE id = ?"_s, {s.userOfRole.value(u"teacher"_s)});
  const QString author = t.next() ? t.value(0).toString() : u"Class teacher"_s;
  // The day loop below takes one text per day by index, so its count of 4 must not exceed the
  // texts here.
  static const char *const texts[] = {"Maths: fractions on a number line, exercise 4.2 done in class. Bring the geometry box tomorrow.",
                                      "English: read chapter 6 aloud; learn the new spellings for Friday's dictation.",
                                      "Science: the water cycle. Bring an empty plastic bottle for the activity.",
                                      "Social studies: map work on rivers of India. Complete the map at home."};
  for (const QString &section : sections) {
    QSqlQuery names = s.db.run(u"SELECT c.name, se.name FROM sections se JOIN classes c ON c.id = se.class_id WHERE se.id = ?"_s, {section});
    const QString className = names.next() ? names.value(0).toString() : QString(), sectionName = names.value(1).toString();
    QDate day = now.date();
    for (int i = 0; i < 4; ++i, day = day.addDays(-1)) {
      // Sundays are stepped over, and the loop's own step then goes on from the Saturday. Starting
      // on a Monday gives Monday, Saturday, Friday and Thursday; starting on a Sunday gives
      // Saturday back to Wednesday.
      if (day.dayOfWeek() == Qt::Sunday) day = day.addDays(-1);
      const QString id = newId(), at = QDateTime(day, QTime(15, 30)).toUTC().toString(Qt::ISODateWithMs);
      // No bells are rung here: delivered is a fixed number. The demo teacher's id as author_id is
      // what lets that account change these entries later.
      Json d{{"id", str(id)}, {"section_id", str(section)}, {"date", str(day.toString(Qt::ISODate))}, {"diary", texts[i]},
             {"author", str(author)}, {"author_id", str(s.userOfRole.value(u"teacher"_s))}, {"class_name", str(className)}, {"section_name", str(sectionName)}, {"delivered", 64},
             {"created_at", str(at)}};
      // The second newest entry is marked as changed at 17:00 on its own day, an hour and a half
      // after it was written.
      if (i == 1) d["updated_at"] = str(QDateTime(day, QTime(17, 0)).toUTC().toString(Qt::ISODateWithMs));
      s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
               {id, s.id, u"diary"_s, jsonText(d), at, at});
    }
  }
}

// The office's message templates, which the broadcast pages offer.
void templates(School &s, const QDateTime &now) {
  const struct {
    const char *kind, *name, *sms, *body, *subject;
  } rows[] = {
      {"cfg-sms-template", "fee_reminder", "Dear parent, the term fee is due on the 10th. Please pay at the office or online.",
       nullptr, nullptr},
      {"cfg-sms-template", "holiday_notice", nullptr, "The school stays closed tomorrow for the local holiday.", nullptr},
      {"cfg-sms-template", "ptm_invite", "Parent-teacher meeting this Saturday, 9:30 to 12:30. Please come with your ward.",
       nullptr, nullptr},
      {"cfg-email-template", "term_newsletter", nullptr,
       "Dear families,\n\nHere is what happened at school this term, and what is coming next.", "This term at school"},
      {"cfg-email-template", "staff_meeting", nullptr, "The staff meeting moves to 3 pm in the library.", "Staff meeting today"}};
  int n = 0;
  for (const auto &t : rows) {
    Json d{{"name", t.name}, {"enabled", true}};
    // A template has just the keys for its filled columns: holiday_notice gets a body and no
    // smsBody, term_newsletter a body and a subject.
    if (t.sms) d["smsBody"] = t.sms;
    if (t.body) d["body"] = t.body;
    if (t.subject) d["subject"] = t.subject;
    // Each row is one hour newer than the one before: the first is 40 hours old, the fifth 36. n
    // goes up inside this expression, so it must be evaluated once per row.
    const QString id = newId(), when = now.addSecs(-3600LL * (40 - n++)).toUTC().toString(Qt::ISODateWithMs);
    s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
             {id, s.id, QString::fromLatin1(t.kind), jsonText(d), when, when});
  }
  // earlier broadcasts on the e-mail and app channels
  const struct {
    const char *channel, *label, *subject, *body;
    int sent, reached, daysAgo;
  } sent[] = {{"email", "All students", "This term at school", "Dear families, here is what happened at school this term.", 212, 198, 6},
              {"email", "Teaching department", "Staff meeting today", "The staff meeting moves to 3 pm in the library.", 18, 18, 2},
              {"app", "All students", "Sports day", "Sports day is on Friday. Come in your house colours.", 212, 212, 3},
              {"app", "All students", "Library week", "Return overdue books by Saturday to join the library week quiz.", 212, 207, 9}};
  for (const auto &b : sent) {
    Json row{{"id", str(newId())}, {"channel", b.channel}, {"subject", b.subject},
             {"audience_type", "role"}, {"audience_value", "student"}, {"audience_label", b.label}, {"body", b.body},
             {"recipient_count", b.sent}, {"delivered_count", b.reached}, {"provider_status", "not_configured"},
             {"created_at", str(now.addDays(-b.daysAgo).toUTC().toString(Qt::ISODateWithMs))}};
    // These land among the desk rows of kind outbound, where the outbound log reads them. The
    // table is not in time order, but that log sorts by created_at and lists them as 2, 3, 6 and 9
    // days old.
    insertDeskRow(s.db, s.id, "outbound", QString(), row);
  }
}

// Three issues of the school newsletter; the oldest has no publish date of its own.
void newsletters(School &s, const QDateTime &now) {
  const struct {
    const char *title, *body;
    int daysAgo;
    bool dated;
  } rows[] = {{"December at school", "Annual day rehearsals begin on Monday. The science exhibition drew 300 visitors, and the "
                                     "under-14 football team reached the district final.\n\nWinter uniform is now in use.",
               6, true},
              {"November at school", "Parent-teacher meetings are done; thank you for coming. Unit test 2 results are on the portal.",
               36, true},
              {"Welcome back", "A new term and a new library wing. Students may borrow two books a week.", 70, false}};
  for (const auto &n : rows) {
    const QDateTime at = now.addDays(-n.daysAgo);
    Json d{{"title", n.title}, {"body", n.body}, {"enabled", true}, {"createDate", str(at.toString(u"dd MMM, yyyy HH:mm"_s))}};
    // The undated issue leaves out publishDate, so the newsletter route falls back to the
    // created_at column. At 70 days old it still comes after the issues of 6 and 36 days.
    if (n.dated) d["publishDate"] = str(at.date().toString(Qt::ISODate));
    const QString id = newId(), when = at.toUTC().toString(Qt::ISODateWithMs);
    s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
             {id, s.id, u"comm-newsletter"_s, jsonText(d), when, when});
  }
}

// Messages people reported to the principal: two still open, one reviewed.
void reports(School &s, const QDateTime &now) {
  const QString teacher = s.userOfRole.value(u"teacher"_s), parent = s.userOfRole.value(u"parent"_s),
                student = s.userOfRole.value(u"student"_s), principal = s.userOfRole.value(u"principal"_s);
  if (teacher.isEmpty() || parent.isEmpty() || student.isEmpty()) return;
  const auto name = [&](const QString &id) {
    QSqlQuery q = s.db.run(u"SELECT full_name FROM users WHERE id = ?"_s, {id});
    return q.next() ? q.value(0).toString() : QString();
  };
  const auto at = [&](int hoursAgo) { return now.addSecs(-3600LL * hoursAgo).toUTC().toString(Qt::ISODateWithMs); };
  // One message of the copied chat. byReported picks its sender: the reported person when true,
  // the reporter when false.
  struct Kept {
    bool byReported;
    int hoursAgo;
    const char *body;
  };
  const struct {
    QString reporter, reported;
    const char *reason, *note;
    int pick; // the kept message reported, or -1 for the whole chat
    int hoursAgo;
    const char *status, *resolution;
    std::vector<Kept> kept;
  } rows[] = {
      {teacher, parent, "harassment", "Messages late at night about the unit test marks, three days running.", 1, 20, "open", nullptr,
       {{true, 70, "Why did my son get 12 in the unit test?"}, {true, 26, "Answer me now. I will complain to the principal."},
        {false, 25, "I will share the paper with you at the meeting on Saturday."}}},
      {parent, student, "spam", nullptr, -1, 44, "open", nullptr,
       {{true, 50, "Buy the new game pass, link in my bio!!"}, {true, 49, ""}}},
      {teacher, parent, "inappropriate", "Shouting in capitals.", 0, 300, "reviewed", "Spoke to the parent at the meeting.",
       {{true, 301, "THE BUS WAS LATE AGAIN TODAY"}}},
  };
  for (const auto &row : rows) {
    const QString id = newId(), created = at(row.hoursAgo);
    Json messages = Json::array();
    QString reportedMessage;
    for (size_t i = 0; i < row.kept.size(); ++i) {
      const QString mid = newId();
      // pick counts from 0. In the first report pick 1 chooses the message from 26 hours ago; -1
      // matches no index, so message_id becomes null for a report on the whole chat.
      if (int(i) == row.pick) reportedMessage = mid;
      messages.push_back(Json{{"id", str(mid)}, {"sender_user_id", str(row.kept[i].byReported ? row.reported : row.reporter)},
                              {"body", row.kept[i].body}, {"created_at", str(at(row.kept[i].hoursAgo))}});
    }
    Json report{{"id", str(id)}, {"reporter_id", str(row.reporter)}, {"reporter_name", str(name(row.reporter))},
                {"reported_user_id", str(row.reported)}, {"reported_name", str(name(row.reported))}, {"reason", row.reason},
                {"note", row.note ? Json(row.note) : Json(nullptr)},
                {"message_id", reportedMessage.isEmpty() ? Json(nullptr) : Json(str(reportedMessage))},
                {"messages", messages}, {"status", row.status}, {"created_at", str(created)}};
    if (row.resolution) {
      report["resolution_note"] = row.resolution;
      // The report counts as settled 30 hours after it was made, here 300 - 30 = 270 hours ago. A
      // row with a resolution must be at least 30 hours old, or this time lies in the future.
      report["resolved_at"] = str(at(row.hoursAgo - 30));
      report["resolved_by"] = str(principal);
    }
    s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
             {id, s.id, u"message-report"_s, jsonText(report), created, created});
  }
}

} // namespace

void seedMessages(School &s, const QDateTime &now) {
  newsletters(s, now);
  diary(s, now);
  templates(s, now);
  reports(s, now);
  // Times are minutes before now, so a smaller number is later: the answer, with 30 taken off,
  // comes half an hour after the request.
  conversation(s, now, "principal", "teacher",
               {{0, 3 * 24 * 60, "Please share the Class 5 unit test results by Friday.", true},
                {1, 3 * 24 * 60 - 30, "Will do. Two papers are still being checked.", true},
                {0, 95, "Thanks. Can you also join the staff meeting at 3?", true}});
  // The principal's answer from 25 hours ago is the one unread message in these three threads, and
  // it waits for the student.
  conversation(s, now, "student", "principal",
               {{0, 26 * 60, "Sir, may our class put up the science exhibits in the hall?", true},
                {1, 25 * 60, "Yes, on Thursday after assembly.", false}});
  conversation(s, now, "principal", "parent", {{0, 6 * 24 * 60, "The annual day rehearsal starts at 9 on Saturday.", true}});
}

void seedTeacherFeedback(School &s, const QDateTime &now) {
  QSqlQuery q = s.db.run(u"SELECT id FROM staff WHERE school_id = ? AND lower(designation) LIKE '%teacher%' ORDER BY employee_no LIMIT 4"_s, {s.id});
  QStringList teachers;
  while (q.next()) teachers << q.value(0).toString();
  // Besides leaving nobody to rate, an empty list would make the remainder below divide by zero.
  if (teachers.isEmpty()) return;
  const struct {
    int teacher, rating;
    const char *category, *role, *comment, *status;
    int daysAgo;
  } rows[] = {{0, 5, "teaching", "parent", "Explains fractions patiently; my son looks forward to maths.", "new", 2},
              {1, 2, "communication", "parent", "Homework notes reach us late and we miss the deadlines.", "new", 4},
              {0, 4, "support", "student", "Stays after class to help with doubts.", "reviewed", 9},
              {2, 3, "fairness", "student", nullptr, "new", 12},
              {1, 3, "general", "parent", "Kind, but the class is often noisy.", "dismissed", 20}};
  for (const auto &r : rows) {
    const QString id = newId(), when = now.addDays(-r.daysAgo).toUTC().toString(Qt::ISODateWithMs);
    // teacher is an index into the list found above, wrapped round when the school has fewer
    // teachers than the table uses. With two teachers, index 2 becomes 2 % 2 = 0, the first one.
    Json d{{"id", str(id)}, {"teacher_id", str(teachers.value(r.teacher % int(teachers.size())))}, {"rating", r.rating},
           {"category", r.category}, {"submitter_role", r.role}, {"submitted_by", ""},
           {"comment", r.comment ? Json(r.comment) : Json(nullptr)}, {"status", r.status}, {"created_at", str(when)}};
    // The view compares characters, where comparing the bare pointers would compare addresses.
    // Feedback that is no longer new was reviewed one day after it came in: for 9 days ago, 1 - 9
    // = -8 gives 8 days ago.
    if (QByteArrayView(r.status) != "new") d["reviewed_at"] = str(now.addDays(1 - r.daysAgo).toUTC().toString(Qt::ISODateWithMs));
    s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
             {id, s.id, u"teacher-feedback"_s, jsonText(d), when, when});
  }
}

} // namespace kavrel::standin::seeding
