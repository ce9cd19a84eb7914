// The co-scholastic grades of Term 1 for the first sections, in the settings document the
// report cards and the co-scholastic screen read. No draws: the seeds after it stay the same.
#include "service/seed_parts.h"

#include <QDateTime>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

// The first four sections are graded, or fewer if the school has fewer; active students are the
// ones read.
void seedCoScholastic(School &s) {
  static const char *const areas[] = {"Work Education", "Art Education", "Health & Physical Education", "Discipline",
                                      "Attitude & Values"};
  static const char *const grades[] = {"A+", "A", "B", "A", "C", "A+", "B"};
  Json byGroup = Json::object();
  // The counter runs on across students and sections. With seven grades over five areas,
  // neighbours differ: the first student gets A+, A, B, A, C and the next A+, B, A+, A, B.
  int turn = 0;
  for (qsizetype i = 0; i < s.sections.size() && i < 4; ++i) {
    const QString section = s.sections[i].id;
    QSqlQuery st = s.db.run(u"SELECT id FROM students WHERE school_id = ? AND section_id = ? AND status = 'active' "
                            "ORDER BY first_name"_s,
                            {s.id, section});
    Json group = Json::object();
    while (st.next()) {
      Json mine = Json::object();
      for (const char *area : areas) mine[area] = grades[turn++ % 7];
      group[st.value(0).toString().toStdString()] = std::move(mine);
    }
    // A section with no active students still gets its key, holding an empty object.
    byGroup[QString(section + u"::Term 1"_s).toStdString()] = std::move(group);
  }
  const Json document{{"byGroup", byGroup}};
  // The document is written whole, after the loop: a row it replaces is not merged, so its earlier
  // grades are gone.
  s.db.run(u"INSERT OR REPLACE INTO settings (school_id, key, value, updated_at) VALUES (?, 'nonsubject_results', ?, ?)"_s,
           {s.id, jsonText(document), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
}

void seedClassYearExams(School &s) {
  // Without this return, sections[0] below would read past the end of an empty list.
  if (s.sections.isEmpty()) return;
  const QString classId = s.db.scalar(u"SELECT class_id FROM sections WHERE id = ?"_s, {s.sections[0].id}).toString();
  const QString classYear = u"cyd-"_s + classId + u'-' + s.yearId;
  struct Plan {
    const char *name, *type, *term, *start, *end;
    bool enabled;
  };
  static const Plan plans[] = {
      {"Periodic Test 1", "unit_test", "Term 1", "2026-07-13", "2026-07-17", true},
      {"Internal Assessment 1", "internal", "Term 1", "2026-08-10", "2026-08-12", true},
      {"Half Yearly", "half_yearly", "Term 1", "2026-09-21", "2026-09-30", true},
      {"Practical Record", "practical", "Term 2", "2027-01-11", "2027-01-12", false},
      {"Annual Examination", "final", "Annual", "2027-03-01", "2027-03-12", true},
  };
  int n = 0;
  for (const Plan &p : plans) {
    // created after every section exam, so lists cut at 100 keep the ones they had
    const QString created = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC).addSecs(n++).toString(Qt::ISODate);
    // n was already raised while created was worked out, so it counts from 1 here. It is 2 for
    // Internal Assessment 1, which makes that the one plan with marks_include false.
    const Json exam{{"name", p.name},
                    {"exam_type", p.type},
                    {"exam_term", p.term},
                    {"class_id", str(classId)},
                    {"class_year_detail_id", str(classYear)},
                    {"academic_year_id", str(s.yearId)},
                    {"start_date", p.start},
                    {"end_date", p.end},
                    {"description", ""},
                    {"marks_include", n != 2},
                    {"is_enabled", p.enabled},
                    {"result_status", "upcoming"},
                    {"created_at", str(created)}};
    // section_id stays NULL because the exam belongs to a class. A query by section, such as the
    // one in seedExamHalls, therefore passes over it and cannot take this Half Yearly for the
    // section's own.
    s.db.run(u"INSERT INTO exams (id, school_id, section_id, data, created_at) VALUES (?, ?, NULL, ?, ?)"_s,
             {newId(), s.id, jsonText(exam), created});
  }
}

} // namespace kavrel::standin::seeding
