// The demo school's formal exams: a unit test of Term 1 (sat, marked and published), the
// half-yearly of Term 1 (sat, marks partly in) and a unit test of Term 2 still to come, one of
// each per section, with their date sheets; and the school's grading schemes, the Grading page's
// bands taken from the default one.
#include "service/seed_parts.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

struct Subject {
  QString id, name;
};

QList<Subject> subjectsOfClass(School &s, const QString &classId) {
  QSqlQuery q = s.db.run(u"SELECT id, name FROM subjects WHERE school_id = ? AND (class_id = ? OR class_id IS NULL) "
                         "ORDER BY class_id IS NULL, name"_s,
                         {s.id, classId});
  QList<Subject> out;
  while (q.next()) out.push_back({q.value(0).toString(), q.value(1).toString()});
  return out;
}

// Exam days skip Sundays.
QDate examDay(QDate first, int paper) {
  QDate d = first;
  for (int i = 0; i < paper; ++i) {
    d = d.addDays(1);
    if (d.dayOfWeek() == Qt::Sunday) d = d.addDays(1);
  }
  return d;
}

struct Plan {
  const char *name, *type, *term, *resultStatus, *marksStatus;
  QDate first;
  int maxMarks, passMarks;
  int markedPapers; // the first papers whose marks are in
};

struct SchemeBand {
  const char *grade;
  int from, to, points;
  const char *remark;
};

void seedGradingSchemes(School &s) {
  const SchemeBand cbse[] = {{"A1", 91, 100, 10, "Outstanding"}, {"A2", 81, 90, 9, "Excellent"},
                             {"B1", 71, 80, 8, "Very good"},     {"B2", 61, 70, 7, "Good"},
                             {"C1", 51, 60, 6, "Fair"},          {"C2", 41, 50, 5, "Average"},
                             {"D", 33, 40, 4, "Pass"},           {"E", 0, 32, 0, "Needs improvement"}};
  const SchemeBand primary[] = {{"A", 80, 100, 4, "Excellent"}, {"B", 60, 79, 3, "Good"},
                                {"C", 40, 59, 2, "Satisfactory"}, {"D", 0, 39, 1, "Needs support"}};
  auto bands = [](const auto &list) {
    Json out = Json::array();
    for (const SchemeBand &b : list)
      out.push_back(Json{{"grade", b.grade}, {"min_pct", b.from}, {"max_pct", b.to}, {"points", b.points}, {"remark", b.remark}});
    return out;
  };
  const Json schemes[] = {
      Json{{"name", "CBSE 9-point"},
           {"description", "Classes 1–12, the board's nine-point scale"},
           {"is_default", true},
           {"is_enabled", true},
           {"bands", bands(cbse)}},
      Json{{"name", "Primary (A–D)"},
           {"description", "Kept for the pre-primary wing"},
           {"is_default", false},
           {"is_enabled", false},
           {"bands", bands(primary)}},
  };
  const QString ids[] = {u"cbse-9-point"_s, newId()};
  QList<QVariantList> rows;
  for (int i = 0; i < 2; ++i) rows.push_back({ids[i], s.id, jsonText(schemes[i]), i});
  s.db.runMany(u"INSERT INTO grading_schemes (id, school_id, data, seq) VALUES (?, ?, ?, ?)"_s, rows);
  // the Grading page's grade bands are the default scheme's, so a save from it keeps every letter
  Json grades = Json::array();
  int id = 0;
  for (const SchemeBand &b : cbse)
    grades.push_back(Json{{"id", ++id}, {"grade", b.grade}, {"from", b.from}, {"to", b.to}, {"gpa", b.points},
                          {"remark", b.remark}, {"active", true}});
  s.db.run(u"INSERT OR REPLACE INTO settings (school_id, key, value, updated_at) VALUES (?, 'grading_config', ?, ?)"_s,
           {s.id, jsonText(Json{{"grades", grades}}), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
}

// Draw `r` of 0..top as a mark: 0 falls just under the pass mark, the rest run from 40 % (never
// under the pass mark) to the maximum, rounded to whole marks.
double markAbovePass(int r, int top, int maxMarks, int passMarks) {
  if (r == 0) return double(std::max(0, passMarks - 1));
  const double low = std::max(double(passMarks), std::round(maxMarks * 0.4));
  return std::round(low + (maxMarks - low) * double(r) / double(top));
}

} // namespace

void seedExams(School &s) {
  seedGradingSchemes(s);
  const Plan plans[] = {
      {"Unit Test 1", "unit_test", "Term 1", "published", "completed", {2026, 7, 20}, 25, 9, 99},
      {"Half Yearly Examination", "half_yearly", "Term 1", "draft", "in_progress", {2026, 9, 21}, 80, 27, 2},
      {"Unit Test 3", "unit_test", "Term 2", "upcoming", "scheduled", {2027, 1, 18}, 25, 9, 0},
  };
  QList<QVariantList> exams, papers, marks;
  int order = 0;
  for (const School::Section &section : s.sections) {
    const QString classId =
        s.db.scalar(u"SELECT class_id FROM sections WHERE id = ?"_s, {section.id}).toString();
    const QList<Subject> subjects = subjectsOfClass(s, classId);
    QSqlQuery st = s.db.run(u"SELECT id FROM students WHERE school_id = ? AND section_id = ? AND status = 'active'"_s,
                            {s.id, section.id});
    QStringList students;
    while (st.next()) students << st.value(0).toString();
    for (const Plan &plan : plans) {
      const QString examId = newId();
      const int count = int(subjects.size());
      Json exam{{"name", plan.name},
                {"exam_type", plan.type},
                {"exam_term", plan.term},
                {"subject_scope", "All Subjects"},
                {"section_id", str(section.id)},
                {"class_id", str(classId)},
                {"total_students", qint64(students.size())},
                {"academic_year_id", str(s.yearId)},
                {"coordinator_id", nullptr},
                {"grading_scheme_id", "cbse-9-point"},
                {"start_date", str(plan.first.toString(Qt::ISODate))},
                {"end_date", str(examDay(plan.first, count - 1).toString(Qt::ISODate))},
                {"description", ""},
                {"marks_include", true},
                {"is_enabled", true},
                {"result_status", plan.resultStatus},
                {"results_published", QLatin1StringView(plan.resultStatus) == "published"_L1},
                {"marks_status", plan.marksStatus},
                {"marks_locked_at", nullptr},
                {"schedule_published_at", "2026-09-01T04:30:00Z"},
                {"pass_pct", QLatin1StringView(plan.resultStatus) == "published"_L1 ? Json(91.5) : Json()}};
      const QString created = QDateTime(QDate(2026, 8, 20), QTime(9, 0), Qt::UTC).addSecs(order++).toString(Qt::ISODate);
      exam["created_at"] = str(created);
      // results out to families have told them: held back and published again, they tell nobody
      if (QLatin1StringView(plan.resultStatus) == "published"_L1) exam["results_told_at"] = exam["schedule_published_at"];
      exams.push_back({examId, s.id, section.id, jsonText(exam), created});
      for (int i = 0; i < count; ++i) {
        const QString paperId = newId();
        Json paper{{"subject_id", str(subjects[i].id)},
                   {"subject_name", str(subjects[i].name)},
                   {"paper_date", str(examDay(plan.first, i).toString(Qt::ISODate))},
                   {"start_time", "09:30:00"},
                   {"end_time", plan.maxMarks > 50 ? "12:30:00" : "10:30:00"},
                   {"reporting_time", "09:00:00"},
                   {"room", str(u"Room "_s + QString::number(100 + section.grade))},
                   {"max_marks", plan.maxMarks},
                   {"pass_marks", plan.passMarks},
                   {"position", i}};
        papers.push_back({paperId, s.id, examId, i, jsonText(paper)});
        // the unit test is marked whole, the half-yearly's first two papers; the rest wait
        if (i < plan.markedPapers)
          for (const QString &student : students) {
            // a believable class: about one paper in a hundred missed and one under its pass
            // mark, the rest spread from just above it to full marks (one draw each, as before)
            const bool absent = s.draw.chance(1);
            const double mark = plan.maxMarks == 80 ? markAbovePass(s.draw.below(61), 60, plan.maxMarks, plan.passMarks)
                                                    : markAbovePass(s.draw.below(71), 70, plan.maxMarks, plan.passMarks);
            marks.push_back({s.id, paperId, student, absent ? QVariant(QMetaType::fromType<double>()) : QVariant(mark),
                             absent ? 1 : 0, QVariant(QMetaType::fromType<QString>())});
          }
      }
    }
  }
  s.db.runMany(u"INSERT INTO exams (id, school_id, section_id, data, created_at) VALUES (?, ?, ?, ?, ?)"_s, exams);
  s.db.runMany(u"INSERT INTO exam_papers (id, school_id, exam_id, position, data) VALUES (?, ?, ?, ?, ?)"_s, papers);
  s.db.runMany(u"INSERT INTO paper_marks (school_id, paper_id, student_id, marks_obtained, is_absent, remarks) "
               "VALUES (?, ?, ?, ?, ?, ?)"_s,
               marks);
}

} // namespace kavrel::standin::seeding
