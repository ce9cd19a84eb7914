// Online classes of the demo school: one running now in the demo student's section, two more
// today, a few this week, and some already held, taught by the demo teacher and two others.
#include "service/seed_parts.h"

#include <QSqlQuery>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

// Both functions gather rows in a list and write them to desk_rows with one runMany at the end,
// each row holding its payload as JSON next to its id, kind, owner and seq. They read the highest
// seq of the school first and count on from it, so the second one to run has to see the rows the
// first one stored. The classes are built from students, staff, sections, subjects and the
// academic year, which must already be in the database; dates are worked out from today, so the
// data depends on when seeding runs.
void seedOnlineClasses(School &s) {
  const QDateTime now = QDateTime::currentDateTime();
  struct Section {
    QString id, name, classId, className;
  };
  // An id that matches no section gives nullopt, and `add` then leaves that class out instead of
  // storing one with blank class names.
  const auto sectionOf = [&](const QString &id) -> std::optional<Section> {
    QSqlQuery q = s.db.run(u"SELECT se.id, se.name, c.id, c.name FROM sections se JOIN classes c ON c.id = se.class_id WHERE se.id = ?"_s, {id});
    if (!q.next()) return std::nullopt;
    return Section{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
  };
  QString demoSection =
      s.db.scalar(u"SELECT section_id FROM students WHERE school_id = ? AND user_id = ?"_s, {s.id, s.userOfRole.value(u"student"_s)}).toString();
  // A demo student without a section falls back to the school's first one. With no sections at all
  // the id stays empty.
  if (demoSection.isEmpty() && !s.sections.isEmpty()) demoSection = s.sections.first().id;
  QSqlQuery t = s.db.run(u"SELECT id, first_name, COALESCE(last_name, '') FROM staff WHERE school_id = ? AND user_id = ?"_s,
                         {s.id, s.userOfRole.value(u"teacher"_s)});
  QString teacherId, teacherName;
  // The trim removes the space left at the end when the last name is NULL, which the query turns
  // into an empty string.
  if (t.next()) teacherId = t.value(0).toString(), teacherName = QString(t.value(1).toString() + u' ' + t.value(2).toString()).trimmed();
  QString teacherSection = s.db.scalar(u"SELECT id FROM sections WHERE school_id = ? AND class_teacher_id = ?"_s, QVariantList{s.id, teacherId}).toString();
  // A teacher who is class teacher of no section teaches the demo student's section instead, so
  // their classes still have a place to go.
  if (teacherSection.isEmpty()) teacherSection = demoSection;
  const QString yearName = s.db.scalar(u"SELECT name FROM academic_years WHERE id = ?"_s, {s.yearId}).toString();
  // Matches by prefix, so "Math" finds a subject called "Mathematics", among the subjects of the
  // class and those tied to no class; the lowest code wins. With no match the given name comes
  // back with an empty id, and `add` stores a null subject_id beside it.
  const auto subjectOf = [&](const Section &sec, const char *name) -> std::pair<QString, QString> {
    QSqlQuery q = s.db.run(u"SELECT id, name FROM subjects WHERE school_id = ? AND (class_id = ? OR class_id IS NULL) AND name LIKE ? "
                           "ORDER BY code LIMIT 1"_s,
                           {s.id, sec.classId, QString(QString::fromLatin1(name) + u'%')});
    if (q.next()) return {q.value(0).toString(), q.value(1).toString()};
    return {QString(), QString::fromLatin1(name)};
  };
  // COALESCE makes the first class number 1 in a school without desk rows; with a highest seq of
  // 40 the first class gets 41.
  qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) FROM desk_rows WHERE school_id = ?"_s, {s.id}).toLongLong();
  QList<QVariantList> rows;
  // who scheduled the class: the teacher, or the principal for the teacher
  QString maker = s.userOfRole.value(u"principal"_s);
  // `dayOffset` from today; `startMinutes` from now, rounded to a quarter hour
  const auto add = [&](const QString &sectionId, const char *title, const char *subject, int dayOffset, int startMinutes, int length,
                       const char *zoomStatus) {
    const std::optional<Section> sec = sectionOf(sectionId);
    if (!sec) return;
    QDateTime start = now.addDays(dayOffset).addSecs(qint64(startMinutes) * 60);
    // Integer division rounds down to the quarter and drops the seconds: at 10:07 a start of 90
    // minutes gives 11:37, then 37 / 15 * 15 = 30, so 11:30.
    start.setTime(QTime(start.time().hour(), start.time().minute() / 15 * 15));
    // Tested on the offsets as given, before rounding: -20 and 60 leave 40 minutes to go. Rounding
    // moves the start back by less than 15 of them, so the class is still running.
    const bool runningNow = dayOffset == 0 && startMinutes <= 0 && startMinutes + length > 0;
    if (runningNow) {
      // the class running now runs now at any hour: it starts today at the earliest and is cut at midnight
      if (start.date() != now.date()) start = QDateTime(now.date(), QTime(0, 0));
    } else if (start.time() > QTime(22, 30)) {
      // a class that would run past midnight keeps to its own day
      start.setTime(QTime(22, 0));
    }
    // The end may fall on the next day, and end_time is then stored as 23:59:59. A running class
    // seeded at 23:40 starts at 23:15 and would end at 00:15, which as a bare time would come
    // before its start.
    const QDateTime end = start.addSecs(qint64(length) * 60);
    const auto [subjectId, subjectName] = subjectOf(*sec, subject);
    Json data{{"id", str(newId())},
              {"title", title},
              {"academic_year_id", str(s.yearId)},
              {"session_name", str(yearName)},
              {"class_id", str(sec->classId)},
              {"class_name", str(sec->className)},
              {"section_id", str(sec->id)},
              {"section_name", str(u"Section "_s + sec->name)},
              {"class_date", str(start.date().toString(Qt::ISODate))},
              {"teacher_id", str(teacherId)},
              {"teacher_name", str(teacherName)},
              {"subject_id", subjectId.isEmpty() ? Json() : Json(str(subjectId))},
              {"subject_name", str(subjectName)},
              {"start_time", str(start.time().toString(u"HH:mm:ss"_s))},
              {"end_time", str((end.date() == start.date() ? end.time() : QTime(23, 59, 59)).toString(u"HH:mm:ss"_s))},
              {"platform", "builtin"},
              {"zoom_status", zoomStatus}};
    // The QByteArray makes this compare the text; two plain char pointers would be compared by
    // address.
    if (QByteArray(zoomStatus) == "booked") data["zoom_join_url"] = "https://zoom.example/j/8143220917";
    if (QByteArray(zoomStatus) == "error") data["zoom_error"] = "The Zoom account needs to be connected again.";
    // The row's id is read back from the payload, so the column and the JSON hold the same one.
    // The order of values follows the column list of the INSERT below.
    rows.push_back({qstr(data["id"].get<std::string>()), s.id, u"online_class"_s, maker, jsonText(data), ++seq});
  };
  // the class running now and the next one the principal booked for the teacher; the rest are its own
  add(demoSection, "Fractions — adding unlike fractions", "Math", 0, -20, 60, "none");
  add(demoSection, "Photosynthesis recap", "Science", 0, 90, 45, "booked");
  // `add` captures maker by reference, so this assignment changes the owner of the classes added
  // after it; moving a call across this line changes who booked it.
  maker = s.userOfRole.value(u"teacher"_s);
  add(teacherSection, "Unit test revision", "English", 0, 180, 40, "error");
  add(demoSection, "Grammar: tenses", "English", 1, 0, 45, "none");
  add(teacherSection, "Chapter 5 revision — Trigonometry", "Math", 2, 60, 60, "booked");
  add(demoSection, "Map reading practice", "Social", 3, 30, 45, "none");
  // Negative day offsets give classes already held, and the start minutes still count from the
  // present time of day.
  add(demoSection, "Light and shadows", "Science", -1, 0, 45, "none");
  add(teacherSection, "Essay planning", "English", -2, 30, 40, "booked");
  add(demoSection, "Mental maths drill", "Math", -3, 0, 30, "none");
  s.db.runMany(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, ?, ?, ?, ?)"_s, rows);
}

} // namespace kavrel::standin::seeding

namespace kavrel::standin::seeding {

// Stores a profile for each tutor, followed by up to three reviews whose owner column holds the
// profile's id; that column is how the reviews route finds them.
void seedTutors(School &s) {
  struct Tutor {
    const char *name, *headline, *city, *mode, *bio;
    std::initializer_list<const char *> subjects;
    int rate, years;
    double rating;
    int ratings;
  };
  const Tutor tutors[] = {
      {"Kavya Menon", "Maths and physics for Classes 8 to 10", "Kochi", "online",
       "Ten years of board-exam coaching; I set a short test each week and go over every mistake.", {"Mathematics", "Physics"}, 900, 10, 4.8, 23},
      {"Arjun Sethi", "English grammar and essay writing", "Delhi", "hybrid", "Former school teacher; small groups on weekends.",
       {"English", "essay writing"}, 650, 6, 4.4, 11},
      {"Farah Qureshi", "Chemistry made simple", "Lucknow", "in_person", "", {"Chemistry"}, 1200, 8, 0, 0},
      {"Rohan Das", "Coding for beginners", "Pune", "online", "Scratch and Python for Classes 5 to 9.", {"Computer Science"}, 0, 3, 4.9, 7},
      {"Meenakshi Iyer", "Hindi and Sanskrit", "Chennai", "hybrid", "", {"Hindi", "Sanskrit"}, 500, 15, 4.6, 31},
  };
  qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) FROM desk_rows WHERE school_id = ?"_s, {s.id}).toLongLong();
  QList<QVariantList> rows;
  const char *comments[] = {"Explains slowly and checks that you followed.", "", "Very patient, my marks went up."};
  for (const Tutor &t : tutors) {
    Json subjects = Json::array();
    for (const char *sub : t.subjects) subjects.push_back(sub);
    // Kept in a variable because the profile's row, its payload and its reviews' owner column all
    // need the same id.
    const QString id = newId();
    Json data{{"id", str(id)},           {"display_name", t.name},    {"headline", t.headline}, {"city", t.city},
              {"subjects", subjects},    {"mode", t.mode},            {"hourly_rate", t.rate},  {"experience_years", t.years},
              {"rating_avg", t.rating},  {"rating_count", t.ratings}, {"bio", t.bio}};
    rows.push_back({id, s.id, u"tutor_profile"_s, QString(), jsonText(data), ++seq});
    // The limit of 3 matches the length of `comments`, so a longer loop needs more texts there. A
    // tutor with 23 ratings gets three reviews, one with 0 gets none; rating_count keeps the
    // figure from the table.
    for (int i = 0; i < std::min(3, t.ratings); ++i) {
      // Ratings run 5, 4, 5, dated 7, 14 and 21 days back; the profile's average is a fixed figure
      // and is not worked out from them.
      const Json review{{"id", str(newId())},
                        {"rating", 5 - i % 2},
                        {"comment", comments[i]},
                        {"created_at", str(QDate::currentDate().addDays(-7 * (i + 1)).toString(Qt::ISODate) + u"T10:00:00Z"_s)}};
      rows.push_back({qstr(review["id"].get<std::string>()), s.id, u"tutor_review"_s, id, jsonText(review), ++seq});
    }
  }
  s.db.runMany(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, ?, ?, ?, ?)"_s, rows);
}

} // namespace kavrel::standin::seeding
