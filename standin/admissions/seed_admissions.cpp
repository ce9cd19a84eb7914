// The demo school's student record logs, admissions pipeline, parent-teacher meetings, ratings
// and admission-fee settings.
#include "service/seed_parts.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// Reads one byte as one character, so it suits the plain ASCII name lists; text with other
// characters, such as a degree sign, goes into the JSON directly.
QString latin(const char *t) { return QString::fromLatin1(t); }

struct Pupil {
  QString id, name, userId;
};

// Sorted by admission number, so a drawn position stands for the same pupil as long as the roll is
// unchanged. A missing last name reads as empty, and the trim removes the space it leaves.
QList<Pupil> pupils(School &s) {
  QList<Pupil> out;
  QSqlQuery q = s.db.run(u"SELECT id, first_name, last_name, user_id FROM students WHERE school_id = ? ORDER BY admission_no"_s, {s.id});
  while (q.next()) out << Pupil{q.value(0).toString(), QString(q.value(1).toString() + u' ' + q.value(2).toString()).trimmed(), q.value(3).toString()};
  return out;
}

// Makes a new id and does not return it, so it suits records that nothing else here refers to.
// Both times are set to the given moment, turned into UTC, which lets a record look as old as its
// content.
void insert(School &s, const QString &kind, const Json &data, const QDateTime &at) {
  const QString when = at.toUTC().toString(Qt::ISODateWithMs);
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {newId(), s.id, kind, jsonText(data), when, when});
}

// One line of a pupil's record, without pupil or date, which are added when it is written. An
// empty note, like zero points, leaves its field out of the JSON.
struct LogEntry {
  const char *kind, *title, *category;
  int points; // 0: none
  const char *note;
};

// The order sets the dates: each entry lies nine days further back than the one before, so the
// activities are the newest and the achievements the oldest. A line added in the middle moves all
// those after it into the past.
const LogEntry logEntries[] = {
    {"activity", "Inter-house football final", "Sports", 0, "Played as goalkeeper."},
    {"activity", "Annual day dance rehearsal", "Dance", 0, ""},
    {"activity", "Science club: model rockets", "Club", 0, "Built and launched a two-stage rocket."},
    {"activity", "Debate: social media and youth", "Debate", 0, ""},
    {"activity", "School choir", "Music", 0, "Alto section."},
    {"activity", "Art exhibition entry", "Art", 0, ""},
    {"medical", "Headache during maths period", "Illness", 0, "Rested 30 minutes, parent informed."},
    {"medical", "Grazed knee at recess", "First Aid", 0, "Cleaned and dressed."},
    {"medical", "Fever 100.4°F", "Illness", 0, "Sent home with parent."},
    {"medical", "Asthma inhaler taken", "Medication", 0, ""},
    {"medical", "Sprained ankle in PE", "Injury", 0, "Ice pack applied; X-ray advised."},
    {"healthcare", "Annual health checkup", "Checkup", 0, "Height and weight normal."},
    {"healthcare", "Dental screening", "Checkup", 0, "Two cavities noted."},
    {"healthcare", "Peanut allergy", "Allergy", 0, "Carries an EpiPen."},
    {"healthcare", "HPV vaccination, dose 1", "Vaccination", 0, ""},
    {"healthcare", "Eyesight: needs spectacles", "Condition", 0, "Referred to an optometrist."},
    {"behaviour", "Helped a new classmate settle in", "Positive", 2, ""},
    {"behaviour", "Late homework three days running", "Concern", 0, "Spoke to the class teacher."},
    {"behaviour", "Led the class clean-up", "Positive", 3, ""},
    {"behaviour", "Talking during assembly", "Neutral", 0, ""},
    {"behaviour", "Returned a lost wallet", "Positive", 5, "Named at assembly."},
    {"discipline", "Mobile phone in class", "Minor", 1, "Phone returned to parent."},
    {"discipline", "Fight at the bus stop", "Major", 5, "Parents called in."},
    {"discipline", "Repeated uniform violations", "Repeated", 2, ""},
    {"discipline", "Bunked the last period", "Minor", 2, "Resolved after counselling."},
    {"achievement", "Gold, district athletics 100 m", "Sports", 10, ""},
    {"achievement", "Rank 1 in the Olympiad (school level)", "Academic", 8, ""},
    {"achievement", "Best actor, inter-school drama", "Cultural", 6, ""},
    {"achievement", "Elected school captain", "Leadership", 10, ""},
    {"achievement", "100% in mathematics, term 1", "Academic", 5, ""},
};

const char *const applicantFirst[] = {"Aarav", "Diya", "Kabir", "Myra", "Reyansh", "Anika", "Vihaan", "Ira", "Arjun",
                                      "Navya", "Dhruv", "Kiara", "Ishaan", "Saanvi", "Rudra", "Aadhya", "Advik", "Pari",
                                      "Atharv", "Meher", "Krishna", "Avni", "Shaurya", "Riya"};
const char *const applicantLast[] = {"Rao", "Menon", "Kulkarni", "Shetty", "Bhat", "Hegde", "Pai", "Kamath", "Nayak",
                                     "Acharya", "Gowda", "Prabhu"};
const char *const parentFirst[] = {"Ramesh", "Sunita", "Girish", "Kavita", "Prakash", "Deepa", "Naveen", "Lakshmi"};
// A value listed twice has two places in the draw, so campaign and walk_in each hold two of the
// seven.
const char *const sources[] = {"website", "walk_in", "referral", "campaign", "campaign", "walk_in", "other"};
// Three of the eight places are enquiries. "enrolled" can be drawn too, but the pipeline loop
// turns it into an offer, so offers hold two places in effect.
const char *const stages[] = {"enquiry", "enquiry", "enquiry", "application", "application", "interview", "offer", "enrolled"};
const char *const docStatuses[] = {"pending", "complete", "missing", "pending"};

} // namespace

// Writes everything in one pass, from log entries to fee settings. With no pupils on the roll it
// returns at once, so the pipeline, meetings and settings are not written either. Dates count from
// one reading of the clock, apart from the enrolled intake, which is placed by the start of the
// year.
void seedStudentLogs(School &s) {
  const QList<Pupil> all = pupils(s);
  if (all.isEmpty()) return;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const QDate today = now.date();

  int n = 0;
  for (const LogEntry &e : logEntries) {
    // The draw is used as a position in the list, so the list must not be empty; the early return
    // above sees to that.
    const Pupil &p = all[s.draw.below(int(all.size()))];
    Json row = Json::object();
    row["student_id"] = str(p.id);
    row["kind"] = e.kind;
    row["title"] = e.title;
    row["category"] = e.category;
    if (e.points) row["points"] = e.points;
    // The first entry is 3 days old, the second 12 and the thirtieth 264. The record's creation
    // time below uses the same sum, so the two agree.
    row["occurred_on"] = str(today.addDays(-(3 + 9 * n)).toString(Qt::ISODate));
    if (*e.note) row["note"] = e.note;
    // QByteArray compares the text; == on two plain char pointers would compare addresses. Only
    // these two kinds get the empty attachment list.
    if (QByteArray(e.kind) == "medical" || QByteArray(e.kind) == "healthcare") row["attachments"] = Json::array();
    insert(s, u"student-record"_s, row, now.addDays(-(3 + 9 * n)));
    ++n;
  }
  // the demo student's own record, so their profile shows what they have won this year
  const QVariant demoStudent = s.db.scalar(u"SELECT id FROM students WHERE school_id = ? AND user_id = ?"_s,
                                           {s.id, s.userOfRole.value(u"student"_s)});
  // Without a pupil linked to the student login, both the record and the leave requests below are
  // left out.
  if (demoStudent.isValid()) {
    // Fixed entries with their own ages in days, so what this pupil shows does not depend on the
    // draw.
    const struct {
      const char *kind, *title, *category;
      int points, daysAgo;
    } own[] = {{"achievement", "Second place, inter-school quiz", "Academic", 8, 12},
               {"achievement", "Best project, science exhibition", "Academic", 6, 47},
               {"achievement", "Silver, 200 m at the annual sports meet", "Sports", 6, 85},
               {"activity", "Eco club: campus tree survey", "Club", 0, 30},
               {"activity", "School choir, annual day", "Music", 0, 25},
               {"behaviour", "Helped a new classmate settle in", "Positive", 2, 40},
               {"behaviour", "Talking during assembly", "Neutral", 0, 18},
               {"discipline", "Late to class three days running", "Minor", 1, 55},
               {"healthcare", "Annual health checkup", "Checkup", 0, 120},
               {"healthcare", "Eyesight: needs spectacles", "Condition", 0, 120},
               {"medical", "Grazed knee at recess", "First Aid", 0, 33}};
    // Matched to the entries above by position, eleven of each, so an entry added or moved there
    // needs the same change here. The fifth note, for instance, belongs to the choir.
    const char *const notes[] = {"", "", "", "", "Alto section.", "", "", "Spoke to the class teacher.", "Height and weight normal.",
                                 "Referred to an optometrist.", "Cleaned and dressed."};
    int k = 0;
    for (const auto &e : own) {
      Json row{{"student_id", str(demoStudent.toString())}, {"kind", e.kind}, {"title", e.title}, {"category", e.category},
               {"occurred_on", str(today.addDays(-e.daysAgo).toString(Qt::ISODate))}};
      if (e.points) row["points"] = e.points;
      if (*notes[k]) row["note"] = notes[k];
      if (QByteArray(e.kind) == "medical" || QByteArray(e.kind) == "healthcare") row["attachments"] = Json::array();
      insert(s, u"student-record"_s, row, now.addDays(-e.daysAgo));
      ++k;
    }
    // the leave his parents asked for this year, one taken and one coming up
    const QString section = s.db.scalar(u"SELECT section_id FROM students WHERE id = ?"_s, {demoStudent}).toString();
    // In SQL, joining text to NULL gives NULL, so without COALESCE a pupil with no last name would
    // lose the whole name. The space left at the end is trimmed when the row is built.
    const QString name = s.db.scalar(u"SELECT first_name || ' ' || COALESCE(last_name, '') FROM students WHERE id = ?"_s, {demoStudent}).toString();
    // Carries on from the school's highest seq, whatever the kind of row, so the two requests take
    // the next two values. An empty table gives 0 and the first becomes 1.
    qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) FROM desk_rows WHERE school_id = ?"_s, {s.id}).toLongLong();
    // from and to are days counted from today, negative for the past. Both ends are included, so
    // -62 to -61 makes -61 + 62 + 1 = 2 days.
    const struct {
      int from, to;
      const char *type, *reason, *status;
    } leave[] = {{-62, -61, "sick", "Fever", "approved"}, {6, 7, "casual", "Travelling to a family wedding", "pending"}};
    for (const auto &l : leave) {
      const QString id = newId();
      // The owner is the pupil's section, not the pupil. The id stands both in its column and
      // inside the data, and the two must stay the same.
      s.db.run(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, 'student_leave', ?, ?, ?)"_s,
               {id, s.id, section,
                jsonText(Json{{"id", str(id)}, {"student_id", str(demoStudent.toString())}, {"student_name", str(name.trimmed())}, {"section_id", str(section)},
                              {"leave_type", l.type}, {"days", l.to - l.from + 1},
                              {"from_date", str(today.addDays(l.from).toString(Qt::ISODate))},
                              {"to_date", str(today.addDays(l.to).toString(Qt::ISODate))}, {"reason", l.reason}, {"status", l.status}}),
                ++seq});
    }
  }

  // the pipeline of the coming year, newest enquiry last in time; a large register for trying
  // the filters at scale when KAVREL_STANDIN_APPLICANTS asks for one
  const int applicants = std::clamp(qEnvironmentVariableIntValue("KAVREL_STANDIN_APPLICANTS"), 36, 20000);
  // The variable reads as 0 when unset and is raised to 36; a request above 20000 is cut to that.
  for (int i = 0; i < applicants; ++i) {
    Json row = Json::object();
    // Drawn once and used for the child, the parent and the mail name, so the family shares a
    // surname.
    const QString last = latin(s.draw.pick(applicantLast));
    row["application_no"] = str(u"APP-2026-"_s + QString::number(i + 1).rightJustified(4, u'0'));
    // With 36 applicants the ages run from 60 days down to 25, one a day. A larger register has
    // about 25 a day: with 1000, the first is 40 days old and the last came today.
    const int daysAgo = applicants > 36 ? (applicants - i) / 25 : 60 - i;
    row["applicant_name"] = str(latin(s.draw.pick(applicantFirst)) + u' ' + last);
    // Every ninth application belongs to the year before, which makes four among 36.
    row["academic_year"] = i % 9 == 8 ? "2025-2026" : "2026-2027";
    const int grade = 1 + s.draw.below(10);
    row["class_applied"] = str(u"Class "_s + QString::number(grade));
    row["parent_name"] = str(latin(s.draw.pick(parentFirst)) + u' ' + last);
    // The sum lies between 10000 and 99998, so it has five digits without padding and the phone
    // number has ten.
    const int mobile = 10000 + s.draw.below(89999);
    row["phone"] = str(u"98450"_s + QString::number(mobile));
    row["email"] = str(last.toLower() + QString::number(i + 1) + u"@mail.example"_s);
    row["source"] = s.draw.pick(sources);
    const char *stage = s.draw.pick(stages);
    // enrolment goes through the enrol route in the demo; the seed keeps the pipeline short of it
    if (QByteArray(stage) == "enrolled") stage = "offer";
    row["stage"] = stage;
    const char *docs = s.draw.pick(docStatuses);
    row["doc_status"] = docs;
    // A count from 1 to 3, present only when the status says documents are missing.
    if (QByteArray(docs) == "missing") row["missing_docs"] = 1 + s.draw.below(3);
    // Has to come after an enrolled stage has been turned into an offer, or those applications
    // would show no fee paid.
    row["fee_status"] = QByteArray(stage) == "offer" ? "registration_paid" : "not_started";
    if (i % 5 == 0) row["notes"] = "Sibling studies here.";
    // where the family lives, as the enquiry took it down: a pincode, a town, or nothing
    static const char *const whereabouts[][2] = {{"560034", nullptr}, {"560038", nullptr}, {"560041", nullptr}, {nullptr, "Hosur"},
                                                 {"560076", nullptr}, {"560102", nullptr}, {nullptr, nullptr},     {"560068", nullptr},
                                                 {"560034", nullptr}, {nullptr, "Kengeri Satelite"}, {"560038", nullptr}};
    // Goes round the eleven pairs by position, so the fourth applicant has only a town and the
    // seventh has neither. A null means not given and is tested before it is stored.
    const auto &where = whereabouts[size_t(i) % std::size(whereabouts)];
    if (where[0]) row["pincode"] = where[0];
    if (where[1]) row["city"] = where[1];
    // Takes off up to six hours so the times vary. With 36 applicants a day lies between
    // neighbours, so the order by creation time still follows i.
    insert(s, u"admission"_s, row, now.addDays(-daysAgo).addSecs(-3600 * (i % 7)));
  }
  // the demo parent has written to the demo teacher, who has not opened the thread yet
  {
    const QString parent = s.userOfRole.value(u"parent"_s), teacher = s.userOfRole.value(u"teacher"_s);
    // Both logins are needed, since each message names its sender; without either one the whole
    // thread is left out.
    if (!parent.isEmpty() && !teacher.isEmpty()) {
      const auto nameOf = [&](const QString &user) { return s.db.scalar(u"SELECT full_name FROM users WHERE id = ?"_s, {user}).toString(); };
      // Unlike insert, this uses the id inside the data as the record's id, so messages can name
      // their conversation. The data must therefore hold a text id, and the time must already be
      // UTC, because it is not converted here.
      const auto put = [&](const char *kind, const Json &data, const QDateTime &at) {
        const QString when = at.toString(Qt::ISODateWithMs);
        s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
                 {qstr(data["id"].get<std::string>()), s.id, QString::fromLatin1(kind), jsonText(data), when, when});
      };
      const QString conversation = newId();
      // Dated six days back, which is 144 hours and so before the first message at 140.
      put("conversation", Json{{"id", str(conversation)}, {"user_a", str(parent)}, {"user_b", str(teacher)},
                               {"created_at", str(now.addDays(-6).toString(Qt::ISODateWithMs))}},
          now.addDays(-6));
      // Listed from oldest to newest. The last two, both from the parent, are unread.
      const struct {
        bool fromParent;
        const char *body;
        int hoursAgo;
        bool read;
      } thread[] = {{true, "Good morning. Aarav was unwell yesterday; could you share the maths homework?", 140, true},
                    {false, "Of course. It is exercise 4.2, questions 1 to 10, due on Friday.", 138, true},
                    {true, "Thank you. Is there a class test next week?", 20, false},
                    {true, "Also, can we meet at the parent-teacher meeting on Saturday?", 19, false}};
      for (const auto &m : thread) {
        const QString from = m.fromParent ? parent : teacher;
        const QDateTime at = now.addSecs(-3600 * m.hoursAgo);
        Json row{{"id", str(newId())}, {"conversation_id", str(conversation)}, {"sender_id", str(from)},
                 {"sender_user_id", str(from)},
                 {"sender_name", str(nameOf(from))}, {"body", m.body}, {"created_at", str(at.toString(Qt::ISODateWithMs))}};
        // A message counts as read by having this field, here half an hour after it was sent; an
        // unread one has no such key.
        if (m.read) row["read_at"] = str(at.addSecs(1800).toString(Qt::ISODateWithMs));
        put("message", row, at);
      }
    }
  }
  // this year's Class 1 intake came in through the register: their applications stand enrolled,
  // each linked to the pupil it put on the roll
  QSqlQuery intake = s.db.run(u"SELECT st.id, st.first_name || coalesce(' ' || st.last_name, ''), st.profile FROM students st "
                              "JOIN sections se ON se.id = st.section_id JOIN classes c ON c.id = se.class_id "
                              "WHERE st.school_id = ? AND c.sort_order = 1 ORDER BY st.admission_no LIMIT 4"_s,
                              {s.id});
  // Runs at most four times, as the query is limited, and not at all when the first class has no
  // pupils.
  for (int k = 0; intake.next(); ++k) {
    const Json profile = jsonColumn(intake.value(2));
    Json row = Json::object();
    // Carries on where the pipeline stopped, so no number is used twice: after 36 applicants these
    // are 0037 to 0040.
    row["application_no"] = str(u"APP-2026-"_s + QString::number(applicants + k + 1).rightJustified(4, u'0'));
    row["applicant_name"] = str(intake.value(1).toString());
    row["academic_year"] = "2026-2027";
    row["class_applied"] = "Class 1";
    // The object test comes first because value() throws on JSON of another kind. A profile
    // without a parent's name as text gives the plain word "Parent".
    row["parent_name"] = profile.is_object() && profile.value("parent", Json()).is_string() ? profile["parent"] : Json("Parent");
    row["source"] = s.draw.pick(sources);
    row["stage"] = "enrolled";
    row["doc_status"] = "complete";
    row["fee_status"] = "paid";
    // The link to the pupil on the roll, which the pipeline's applications do not have.
    row["enrolled_student_id"] = str(intake.value(0).toString());
    // Placed 3, 7, 11 and 15 days after the start of the year, not counted back from today.
    insert(s, u"admission"_s, row, QDateTime(yearStart().addDays(3 + 4 * k), QTime(10, 30), Qt::UTC));
  }

  // One title for each turn of the loop below, so the two sizes must change together.
  const char *const titles[] = {"Term 1 progress", "Attendance concern", "Mathematics support", "Annual day rehearsal plan",
                                "Behaviour follow-up", "Term 2 progress"};
  const char *const meetingModes[] = {"in_person", "online", "phone"};
  // The first three meetings lie 14, 10 and 6 days back and the others 5, 6 and 7 days ahead. The
  // hour grows with i and odd ones start at half past, from 10:00 to 15:30.
  for (int i = 0; i < 6; ++i) {
    const Pupil &p = all[s.draw.below(int(all.size()))];
    Json row = Json::object();
    row["title"] = titles[i];
    // in school hours on the school's clock, whatever zone the machine running the seed is set to
    const QDateTime when = QDateTime(today.addDays(i < 3 ? -(14 - i * 4) : 2 + i), QTime(10 + i, i % 2 ? 30 : 0),
                                     QTimeZone(QByteArrayLiteral("Asia/Kolkata")))
                               .toUTC();
    // Stored as UTC: ten in the morning in Kolkata is written as 04:30.
    row["scheduled_at"] = str(when.toString(Qt::ISODate));
    row["mode"] = s.draw.pick(meetingModes);
    row["student_id"] = str(p.id);
    row["status"] = i == 0 ? "completed" : i == 1 ? "no_show" : "scheduled";
    if (i == 0) {
      row["outcome"] = "Extra reading at home";
      row["notes"] = "Review again after the unit test.";
    }
    // Created 20 to 15 days ago, so each record is older than the meeting it describes.
    insert(s, u"ptm-meeting"_s, row, now.addDays(-20 + i));
  }
  {
    // the register's meeting about the demo family's younger child, on the family's own page
    QSqlQuery kid = s.db.run(u"SELECT sg.student_id FROM guardians g JOIN student_guardians sg ON sg.guardian_id = g.id "
                             "JOIN students st ON st.id = sg.student_id WHERE g.school_id = ? AND g.user_id = ? "
                             "ORDER BY st.admission_no DESC LIMIT 1"_s,
                             {s.id, s.userOfRole.value(u"parent"_s)});
    if (kid.next()) {
      // Eleven in the morning in Kolkata, which is 05:30 in UTC, five days from today.
      const QDateTime when = QDateTime(today.addDays(5), QTime(11, 0), QTimeZone(QByteArrayLiteral("Asia/Kolkata"))).toUTC();
      insert(s, u"ptm-meeting"_s,
             Json{{"title", "Reading progress"}, {"scheduled_at", str(when.toString(Qt::ISODate))}, {"mode", "in_person"},
                  {"student_id", str(kid.value(0).toString())}, {"topic", "The reading log and the library books this term."},
                  {"status", "scheduled"}},
             now.addDays(-2));
    }
  }

  // ratings of the demo student and of every child of the demo parent
  QStringList rated;
  QSqlQuery who = s.db.run(u"SELECT id FROM students WHERE school_id = ? AND user_id = ?"_s, {s.id, s.userOfRole.value(u"student"_s)});
  while (who.next()) rated << who.value(0).toString();
  QSqlQuery kids = s.db.run(u"SELECT sg.student_id FROM guardians g JOIN student_guardians sg ON sg.guardian_id = g.id "
                            "WHERE g.school_id = ? AND g.user_id = ?"_s,
                            {s.id, s.userOfRole.value(u"parent"_s)});
  // The demo student may also be a child of the demo parent; without this test that pupil would
  // get every rating twice.
  while (kids.next())
    if (!rated.contains(kids.value(0).toString())) rated << kids.value(0).toString();
  const char *const categories[] = {"academics", "behaviour", "co_curricular", "sports"};
  const char *const remarks[] = {"Consistent effort.", "Participates well in class.", "Needs to revise regularly.",
                                 "A team player.", ""};
  const char *const teachers[] = {"Meera Iyer", "Rahul Deshpande", "Farah Khan"};
  // Two terms and four categories give eight ratings for each pupil.
  for (const QString &id : rated)
    for (const char *term : {"Term 1", "Term 2"})
      for (const char *category : categories) {
        Json row = Json::object();
        row["student_id"] = str(id);
        row["category"] = category;
        // Falls between 3 and 5, as the draw adds 0, 1 or 2.
        row["rating"] = 3 + s.draw.below(3);
        // The empty remark is stored as an empty text here, while the log entries above leave an
        // empty note out.
        row["remark"] = s.draw.pick(remarks);
        row["rated_by_name"] = s.draw.pick(teachers);
        row["term"] = term;
        insert(s, u"student-rating"_s, row, now);
      }

  Json classFees = Json::object();
  // Class 1 comes to 11000 and Class 12 to 22000. The keys are spelled like class_applied in the
  // applications, so the two can be matched as text.
  for (int grade = 1; grade <= 12; ++grade) classFees[str(u"Class "_s + QString::number(grade))] = 10000 + grade * 1000;
  Json settings = Json::object();
  settings["fee"] = 15000;
  settings["classFees"] = classFees;
  // A row that clashes on a unique key is replaced whole, so a value changed earlier under this
  // key is not merged but lost.
  s.db.run(u"INSERT OR REPLACE INTO settings (school_id, key, value, updated_at) VALUES (?, 'admission_settings', ?, ?)"_s,
           {s.id, jsonText(settings), now.toString(Qt::ISODateWithMs)});
}

} // namespace kavrel::standin::seeding
