// The demo school's exam halls and hall plans, the sitting plan of the first section's
// half-yearly, and who sat each paper of the unit test already held (from its marks).
#include "service/seed_parts.h"

#include <QDateTime>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// Stores one document in the records table and returns its new id, so that later records can point
// to it. order becomes seconds after a fixed morning: 0 gives 09:00:00 and 6 gives 09:00:06.
// Callers raise it with each call, which keeps the records in the order they were made when sorted
// by created_at.
QString putRecord(School &s, const QString &kind, const Json &data, int order) {
  const QString id = newId();
  const QString at = QDateTime(QDate(2026, 8, 1), QTime(9, 0), Qt::UTC).addSecs(order).toString(Qt::ISODateWithMs);
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, s.id, kind, jsonText(data), at, at});
  return id;
}

} // namespace

// Exams, papers and marks have to be in the database first, because this reads them back. Without
// a half-yearly for the first section there is no sitting plan, and without marks there are no
// attendance rows.
void seedExamHalls(School &s) {
  struct Hall {
    const char *name, *building;
    int capacity;
    bool enabled;
  };
  // Hall A has to stay first, with room for 40: the sitting plan below takes hallIds[0] and
  // repeats the name and capacity as literals.
  const Hall halls[] = {{"Hall A", "Main Block", 40, true},      {"Hall B", "Main Block", 40, true},
                        {"Hall C", "Science Block", 30, true},   {"Auditorium", "Main Block", 120, true},
                        {"Library Reading Room", "Library", 24, true}, {"Old Gym", "Sports Block", 60, false}};
  int order = 0;
  QStringList hallIds;
  for (const Hall &h : halls)
    hallIds << putRecord(s, u"exam-hall-detail"_s,
                         Json{{"name", h.name},
                              {"capacity", h.capacity},
                              {"building", h.building},
                              {"address", ""},
                              {"enabled", h.enabled}},
                         order++);
  // The id is kept because the sitting plan refers to this hall plan; nothing below needs the id
  // of the second one.
  const QString termPlan = putRecord(s, u"exam-hall-plan"_s, Json{{"name", "Term 1 seating"}, {"enabled", true}}, order++);
  putRecord(s, u"exam-hall-plan"_s, Json{{"name", "Board practice"}, {"enabled", true}}, order++);

  // the first section sits its half-yearly in Hall A
  if (!s.sections.isEmpty()) {
    const QString section = s.sections.front().id;
    QSqlQuery e = s.db.run(u"SELECT id, data FROM exams WHERE school_id = ? AND section_id = ? ORDER BY created_at"_s,
                           {s.id, section});
    QString examId, examName;
    // The loop runs to the end without a break, so if the section had two half-yearlies the later
    // created one would be used.
    while (e.next()) {
      const Json data = jsonColumn(e.value(1));
      // An exam without a type yields a JSON null here, which does not equal the string, so it is
      // passed over.
      if (data.value("exam_type", Json()) == Json("half_yearly")) {
        examId = e.value(0).toString();
        examName = qstr(data.value("name", std::string()));
      }
    }
    const QString label = s.db
                              .scalar(u"SELECT c.name || ' · Section ' || s.name FROM sections s JOIN classes c ON c.id = s.class_id "
                                      "WHERE s.id = ?"_s,
                                      {section})
                              .toString();
    // examId is still empty when no half-yearly was found, and a plan without an exam is not
    // written.
    if (!examId.isEmpty()) {
      // Seats are handed out in the order of this query, so the sort by name has to agree with the
      // sort_by value stored in the plan.
      QSqlQuery st = s.db.run(u"SELECT id, first_name, last_name, roll_no, admission_no FROM students WHERE school_id = ? "
                              "AND section_id = ? AND status = 'active' ORDER BY first_name, last_name"_s,
                              {s.id, section});
      Json seats = Json::array();
      qint64 seat = 0;
      // seat is raised inside the record, so numbers start at 1 and the loop ends after seat 40 or
      // the last student. A section of 45 leaves five without a seat. The name is trimmed so that
      // an empty last name leaves no trailing space, and a missing roll number stays null.
      while (st.next() && seat < 40)
        seats.push_back(Json{{"hall_id", str(hallIds[0])},
                             {"hall_name", "Hall A"},
                             {"seat_no", ++seat},
                             {"student_id", str(st.value(0).toString())},
                             {"student_name", str(QString(st.value(1).toString() + u' ' + st.value(2).toString()).trimmed())},
                             {"roll_no", st.value(3).isNull() ? Json() : Json(str(st.value(3).toString()))},
                             {"admission_no", str(st.value(4).toString())}});
      // After the loop, seat equals the number of students placed, so it doubles as the hall's
      // seated count: 32 students give 32 allocations and seated 32.
      putRecord(s, u"exam-sitting-plan"_s,
                Json{{"exam_id", str(examId)},
                     {"exam_name", str(examName)},
                     {"section_id", str(section)},
                     {"section_label", str(label)},
                     {"hall_plan_id", str(termPlan)},
                     {"hall_plan_name", "Term 1 seating"},
                     {"sort_by", "Name"},
                     {"halls", Json::array({Json{{"id", str(hallIds[0])}, {"name", "Hall A"}, {"capacity", 40}, {"seated", seat}}})},
                     {"allocations", seats},
                     {"generated_at", "2026-09-10T05:30:00Z"}},
                order++);
    }
  }

  // every paper already marked: present unless the marks say absent, as the marks were taken
  s.db.run(u"INSERT OR IGNORE INTO exam_attendance (school_id, exam_id, paper_id, student_id, status) "
           "SELECT m.school_id, p.exam_id, m.paper_id, m.student_id, CASE m.is_absent WHEN 1 THEN 'absent' ELSE 'present' END "
           "FROM paper_marks m JOIN exam_papers p ON p.id = m.paper_id "
           "WHERE m.school_id = ? AND (m.marks_obtained IS NOT NULL OR m.is_absent = 1) ORDER BY p.position, m.rowid"_s,
           {s.id});
}

} // namespace kavrel::standin::seeding
