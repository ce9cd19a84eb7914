// Homework of every section, set by the teachers who teach it, and the students' hand-ins:
// some marked, some with a suggested mark, some late; the demo teacher has a desk full.
#include "service/seed_parts.h"

#include <QSqlQuery>
#include <algorithm>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// Writes the demo homework and hand-ins into desk_rows. seedHomework reads the assignment rows and
// the active students, groups both by section, and lets setOne turn one assignment into a homework
// row plus its submissions. Rows gather in memory and go to the database in one batch at the end,
// so the assignments and students must already be stored. Due days, marks and who handed in come
// from index arithmetic, not from random draws.
struct Taught {
  QString staff, section, subject, subjectName;
};

} // namespace

void seedHomework(School &s, const QDate &today) {
  const QString demoTeacherUser = s.userOfRole.value(u"teacher"_s);
  QString demoTeacher;
  {
    QSqlQuery q = s.db.run(u"SELECT id FROM staff WHERE school_id = ? AND user_id = ?"_s, {s.id, demoTeacherUser});
    if (q.next()) demoTeacher = q.value(0).toString();
  }
  // what each section is taught, in the order the desk laid it out
  QHash<QString, QList<Taught>> bySection;
  QList<Taught> demoTaught;
  {
    QSqlQuery q = s.db.run(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = 'assignment' ORDER BY seq"_s, {s.id});
    while (q.next()) {
      const Json a = jsonColumn(q.value(0));
      // A missing key reads as empty text, but a key that is present must hold a string, or
      // value() throws.
      const Taught t{qstr(a.value("staff_id", "")), qstr(a.value("section_id", "")), qstr(a.value("subject_id", "")),
                     qstr(a.value("subject", ""))};
      bySection[t.section].push_back(t);
      if (t.staff == demoTeacher) demoTaught.push_back(t);
    }
  }
  struct Student {
    QString id, name;
  };
  QHash<QString, QList<Student>> students;
  {
    // Admission order fixes each student's index in the roster, and that index decides below
    // whether and how the student hands in.
    QSqlQuery q = s.db.run(u"SELECT id, first_name, last_name, section_id FROM students WHERE school_id = ? AND status = 'active' "
                           "ORDER BY admission_no"_s,
                           {s.id});
    while (q.next())
      students[q.value(3).toString()].push_back(
          {q.value(0).toString(), QString(q.value(1).toString() + u' ' + q.value(2).toString()).trimmed()});
  }
  // Numbering goes on after the school's highest seq: with 40 stored, the first new row gets 41.
  qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) FROM desk_rows WHERE school_id = ?"_s, {s.id}).toLongLong();
  QList<QVariantList> rows;
  // data must carry its id as a string already, since the row's key is taken from it.
  const auto add = [&](const char *kind, const QString &owner, const Json &data) {
    rows.push_back({qstr(data["id"].get<std::string>()), s.id, QString::fromLatin1(kind), owner, jsonText(data), ++seq});
  };
  static const char *const tasks[] = {"Chapter exercise", "Worksheet", "Revision questions", "Project notes", "Reading log", "Map work"};
  static const char *const answers[] = {
      "I solved all the questions and showed my working in the notebook.",
      "Answers: 1. 12  2. 7/8  3. x = 4  4. 36 cm  5. 0.25",
      "Please find my answers attached. Question 4 was hard.",
      "I wrote the summary in my own words and added two diagrams.",
  };
  static const char *const feedback[] = {"Neat work — well done.", "Check question 3 again.", "Good effort; show every step.",
                                         "Excellent presentation."};
  const int offsets[] = {-6, -1, 2, 6};
  int n = 0;
  const auto setOne = [&](const Taught &t, int k, bool demo) {
    // k picks the due day: k = 0 was due six days ago and assigned eleven days ago, k = 2 is due
    // in two days.
    const QDate due = today.addDays(offsets[k % 4]);
    const QDate assigned = due.addDays(-5);
    const QString id = newId();
    // Odd k is an assignment out of 20, even k homework out of 10.
    const bool assignment = k % 2 == 1;
    const QList<Student> roster = students.value(t.section);
    const int max = 10 + 10 * (k % 2);
    Json hw{{"id", str(id)},
            {"section_id", str(t.section)},
            {"academic_year_id", str(s.yearId)},
            {"title", str(t.subjectName + u": "_s + QLatin1String(tasks[(n + k) % 6]))},
            {"task_type", assignment ? "assignment" : "homework"},
            {"publish_status", demo && k == 3 ? "draft" : (offsets[k % 4] < -3 && !demo ? "closed" : "published")},
            {"allow_upload", true},
            {"notify", true},
            {"description", "Attempt all questions in your notebook. Show your working."},
            {"due_date", str(due.toString(Qt::ISODate))},
            {"last_submission_date", str(due.toString(Qt::ISODate))},
            {"subject_id", str(t.subject)},
            {"max_marks", max},
            {"assigned_date", str(assigned.toString(Qt::ISODate))},
            {"teacher_id", str(t.staff)},
            {"total_students", qint64(roster.size())},
            {"attachments", Json::array()},
            {"created_at", str(assigned.toString(Qt::ISODate) + u"T09:00:00Z"_s)}};
    // work already out has told its class: publishing it again tells nobody
    if (hw["publish_status"] != "draft") hw["section_told_at"] = hw["created_at"];
    if (k == 0)
      hw["attachments"].push_back(Json{{"name", "worksheet.pdf"}, {"type", "application/pdf"},
                                       {"url", "data:application/pdf;base64,JVBERi0xLjQKJSVFT0YK"}});
    add("homework", t.staff, hw);
    // Counted before the hand-ins, so n is 1 for the first homework's turns.
    ++n;
    if (offsets[k % 4] > 2 || (demo && k == 3)) return; // not due yet: nobody has handed in
    for (int i = 0; i < roster.size(); ++i) {
      // Ten students in a row get ten different turns. For n = 1, students 0 to 3 get 3, 0, 7 and
      // 4: past the due day that means reviewed, reviewed, late, and a suggested mark.
      const int turn = (i * 7 + n * 3) % 10;
      if (turn >= 8) continue; // two in ten have not handed in
      // work set for a day still ahead can be handed in, but not late, and not after today
      const bool late = turn == 7 && offsets[k % 4] < 0;
      const bool reviewed = offsets[k % 4] < 0 && turn < 4;
      const bool suggested = !reviewed && turn >= 4 && turn < 6;
      // Out of 10, a reviewed student with i = 1 gets 10 - 1 - 1, so 8/10. The hand-in day is
      // capped at today, so work due in two days is not handed in tomorrow.
      Json sub{{"id", str(newId())},
               {"homework_id", str(id)},
               {"student_id", str(roster[i].id)},
               {"student_name", str(roster[i].name)},
               {"content", answers[(i + n) % 4]},
               {"attachments", Json::array()},
               {"status", reviewed ? "reviewed" : "submitted"},
               {"grade", reviewed ? Json(str(QString::number(max - 1 - (i % 4)) + u"/"_s + QString::number(max))) : Json(nullptr)},
               {"feedback", reviewed ? Json(feedback[i % 4]) : Json(nullptr)},
               {"is_late", late},
               {"submitted_at", str(std::min(due.addDays(late ? 1 : -1), today).toString(Qt::ISODate) + u"T16:30:00Z"_s)}};
      if (i % 3 == 0)
        sub["attachments"].push_back(Json{{"name", "page1.jpg"}, {"type", "image/jpeg"}, {"url", "data:image/jpeg;base64,/9j/"}});
      if (suggested) {
        sub["ai_status"] = "graded";
        sub["ai_marks"] = max - 2 - (i % 3);
        sub["ai_max_marks"] = max;
        sub["ai_feedback"] = "Mostly correct; the last answer needs its working shown.";
      }
      add("hw_submission", id, sub);
    }
  };
  // The fourth, k = 3, becomes the unpublished draft; with fewer assignments there is none.
  for (int k = 0; k < demoTaught.size() && k < 4; ++k) setOne(demoTaught[k], k, true);
  for (const School::Section &se : s.sections) {
    const QList<Taught> taught = bySection.value(se.id);
    int made = 0;
    for (const Taught &t : taught) {
      // Skipped before made is raised, so these do not use up the section's three. made also
      // serves as k, so other teachers' work stops at k = 2.
      if (t.staff == demoTeacher) continue; // the demo teacher's work is above
      setOne(t, made, false);
      if (++made == 3) break;
    }
  }
  // The column order must match the list that add builds.
  s.db.runMany(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, ?, ?, ?, ?)"_s, rows);
}

} // namespace kavrel::standin::seeding
