// What students and families read of their exams (hall tickets, result sheets, assignment
// grades) and the office's exam-wide work on marks: the marks import from a sheet, the merit
// list ranked across a class's sections, merit awards and an exam's analysis.
#include "exams/exam_pass.h"
#include "exams/exam_roll.h"
#include "exams/grading.h"
#include "exams/paper_marks.h"
#include "college/college_desk.h"
#include "college/college_store.h"
#include "service/list_query.h"
#include "home/audit_trail.h"
#include "service/routes.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// The optional is dereferenced unchecked, so a handler that calls this must only be reached by an
// account that belongs to a school.
QString schoolResult(const Request &r) { return *r.who().schoolId; }
double round1(double v) { return std::round(v * 10.0) / 10.0; }


// Filled by position in pupilFrom and pupilSitting, so a field added or moved here has to be
// matched in both and in the column order of pupilColumns.
struct Pupil {
  QString id, first, last, roll, admission, sectionId, sectionName, classId, className, guardian;
  QString name() const { return QString(first + u' ' + last).trimmed(); }
};

// Reads columns 0 to 9 by position, in exactly the order pupilColumns selects them. A SQL NULL,
// such as the section of an unplaced pupil, comes out as an empty string.
Pupil pupilFrom(QSqlQuery &q) {
  return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
          q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString(),
          q.value(8).toString(), q.value(9).toString()};
}

// The text stops before WHERE so that each lookup can add its own condition. The LEFT JOINs keep a
// pupil who has no section or class, and the guardian subquery with its LIMIT 1 keeps a pupil with
// several guardians to one row.
const QString pupilColumns =
    u"SELECT st.id, st.first_name, COALESCE(st.last_name, ''), COALESCE(st.roll_no, ''), st.admission_no, st.section_id, "
    "se.name, se.class_id, c.name, (SELECT TRIM(g.first_name || ' ' || COALESCE(g.last_name, '')) FROM student_guardians sg "
    "JOIN guardians g ON g.id = sg.guardian_id WHERE sg.student_id = st.id ORDER BY "_s + guardianOrder() + u" LIMIT 1) "
    "FROM students st LEFT JOIN sections se ON se.id = st.section_id LEFT JOIN classes c ON c.id = se.class_id "_s;

// A college student's row holds no section: the batch the college keeps them in stands for it.
Pupil placed(Service &s, const QString &schoolId, Pupil p) {
  // A section on the row itself wins; the college is asked only when the row has none.
  if (!p.sectionId.isEmpty()) return p;
  p.sectionId = college::pupilSection(s.db, schoolId, p.id);
  // When the section found has no names, only sectionId is changed and the class and section names
  // stay as they were.
  if (const auto names = college::sectionNames(s.db, schoolId, p.sectionId)) {
    p.classId = names->classId;
    p.className = names->className;
    p.sectionName = names->name;
  }
  return p;
}

// Finds the pupil through the signed-in account and not through an id in the request, so the
// routes built on it can only show the caller's own record.
Pupil ownPupil(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(pupilColumns + u"WHERE st.school_id = ? AND st.user_id = ? LIMIT 1"_s, {schoolResult(r), r.who().userId});
  if (!q.next()) fail(404, u"No student record for this account."_s);
  return placed(s, schoolResult(r), pupilFrom(q));
}

// The school is part of the condition, so an id that belongs to another school gives the same 404
// as an id that does not exist.
Pupil pupilById(Service &s, const QString &schoolId, const QString &id) {
  QSqlQuery q = s.db.run(pupilColumns + u"WHERE st.school_id = ? AND st.id = ? LIMIT 1"_s, {schoolId, id});
  if (!q.next()) fail(404, u"Student not found."_s);
  return placed(s, schoolId, pupilFrom(q));
}

// A pupil of an exam's roll, placed in the section she sat it in.
Pupil pupilSitting(Service &s, const QString &schoolId, const college::SectionPupil &p, const QString &sectionId) {
  // a college student may sign in with no row of the students table
  Pupil out = college::isCollegeSchool(s.db, schoolId)
                  ? placed(s, schoolId, Pupil{p.id, p.first, p.last, p.roll, p.admission, {}, {}, {}, {}, {}})
                  : pupilById(s, schoolId, p.id);
  // The roll may list a pupil who has since moved. She is shown under the exam's section, and
  // classExam later picks her papers by this sectionId, so without the change it would look among
  // the papers of her present section.
  if (out.sectionId != sectionId)
    if (const auto names = college::sectionNames(s.db, schoolId, sectionId)) {
      // Only the section is replaced; the class fields keep the values of her present placing.
      out.sectionId = sectionId;
      out.sectionName = names->name;
    }
  return out;
}

// ---- one exam and its papers ------------------------------------------------------------

struct ExamPaper {
  QString id, subject, date, start, end, reporting, room;
  double max = 100, pass = 33;
};

// An exam that cannot be found is reported by found staying false, not by an error. Callers choose
// their own answer, and the ones in this file turn it into a 404.
struct ExamInfo {
  QString id, name, type, sectionId, classId, resultStatus;
  bool found = false;
  std::vector<ExamPaper> papers;
  grading::Scale scale; // what its marks are graded by
};

// Reads the exam row, then its papers, and settles each paper's subject, maximum and pass mark
// once, so the rest of the file works from ExamPaper and not from the stored JSON.
ExamInfo examInfo(Service &s, const QString &schoolId, const QString &id) {
  ExamInfo e;
  QSqlQuery q = s.db.run(u"SELECT data FROM exams WHERE school_id = ? AND id = ?"_s, {schoolId, id});
  if (!q.next()) return e;
  const Json data = jsonColumn(q.value(0));
  e = {id, valueText(data.value("name", Json())), valueText(data.value("exam_type", Json())),
       valueText(data.value("section_id", Json())), valueText(data.value("class_id", Json())),
       valueText(data.value("result_status", Json())), true, {}, grading::examScale(s.db, schoolId, data)};
  // The order by position, with the id to settle ties, is the order papers take on the hall
  // ticket, in results and in the class-wide subject list. The LEFT JOIN keeps a paper whose
  // subject_id matches no subject.
  QSqlQuery p = s.db.run(u"SELECT p.id, p.data, sj.name FROM exam_papers p LEFT JOIN subjects sj ON sj.school_id = p.school_id AND "
                         "sj.id = json_extract(p.data, '$.subject_id') WHERE p.school_id = ? AND p.exam_id = ? ORDER BY p.position, p.id"_s,
                         {schoolId, id});
  while (p.next()) {
    const Json d = jsonColumn(p.value(1));
    // the date sheet's name of the subject, else the school's
    QString subject = valueText(d.value("subject_name", Json())).trimmed();
    if (subject.isEmpty()) subject = p.value(2).toString();
    e.papers.push_back({p.value(0).toString(), subject, valueText(d.value("paper_date", Json())),
                        valueText(d.value("start_time", Json())), valueText(d.value("end_time", Json())),
                        valueText(d.value("reporting_time", Json())), valueText(d.value("room", Json())),
                        paperMaxMarks(d), paperPassMarks(d)});
  }
  return e;
}

} // namespace

// ---- who sits an exam ------------------------------------------------------------------------
QStringList examsSatElsewhere(Db &db, const QString &schoolId, const QString &studentId, const QString &sectionId) {
  // Exams outside the given section for which the pupil has at least one row in paper_marks. An
  // absence is such a row too, and the IN subquery lists an exam once however many of its papers
  // she has rows on.
  QStringList out;
  // by paper, then the pupil's mark on it: the marks are kept by paper and pupil
  QSqlQuery q = db.run(u"SELECT e.id FROM exams e WHERE e.school_id = ? AND COALESCE(e.section_id, '') <> ? AND e.id IN "
                       "(SELECT p.exam_id FROM exam_papers p JOIN paper_marks m ON m.paper_id = p.id AND m.school_id = p.school_id "
                       "WHERE p.school_id = ? AND m.student_id = ?) ORDER BY e.created_at, e.id"_s,
                       {schoolId, sectionId, schoolId, studentId});
  while (q.next()) out << q.value(0).toString();
  return out;
}

// Holding a row is what counts, not holding a number: a pupil recorded only as absent is in the
// set as well. DISTINCT reduces a pupil with rows on six papers to one.
QSet<QString> examMarkHolders(Db &db, const QString &schoolId, const QString &examId) {
  QSet<QString> out;
  QSqlQuery m = db.run(u"SELECT DISTINCT m.student_id FROM paper_marks m JOIN exam_papers p ON p.id = m.paper_id AND "
                       "p.school_id = m.school_id WHERE m.school_id = ? AND p.exam_id = ?"_s,
                       {schoolId, examId});
  while (m.next()) out.insert(m.value(0).toString());
  return out;
}

// A twin is an exam of the same school, name and class but of another section. For the exam "Half
// Yearly" of section A it returns everyone with a row on the papers of section B's "Half Yearly",
// including pupils who also hold rows in A, so callers pass that fact along separately. An exam
// without a class id gives an empty set.
QSet<QString> satInAnotherSection(Db &db, const QString &schoolId, const QString &examId) {
  QSet<QString> out;
  // a college's batch stands above no class: its exam has no twin
  QSqlQuery q = db.run(u"SELECT DISTINCT m.student_id FROM exams e JOIN exams t ON t.school_id = e.school_id AND t.id <> e.id AND "
                       "COALESCE(t.section_id, '') <> COALESCE(e.section_id, '') AND "
                       "json_extract(t.data, '$.name') = json_extract(e.data, '$.name') AND "
                       "json_extract(t.data, '$.class_id') = json_extract(e.data, '$.class_id') "
                       "JOIN exam_papers p ON p.school_id = t.school_id AND p.exam_id = t.id "
                       "JOIN paper_marks m ON m.school_id = p.school_id AND m.paper_id = p.id "
                       "WHERE e.school_id = ? AND e.id = ? AND COALESCE(json_extract(e.data, '$.class_id'), '') <> ''"_s,
                       {schoolId, examId});
  while (q.next()) out.insert(q.value(0).toString());
  return out;
}

// The one-pupil form of the rule examRoll applies to a whole roll. The two must agree, or a pupil
// could be ranked in an exam her family cannot open, or the other way round.
bool examIsPupils(Db &db, const QString &schoolId, const QString &examId, const QString &examSection, bool resultsPublished,
                  const QString &studentId, const QString &pupilSection) {
  const bool marked = examMarkHolders(db, schoolId, examId).contains(studentId);
  // Outside her present section an exam is hers only through a row on its papers; publication and
  // twins play no part.
  if (examSection != pupilSection) return marked;
  // The twin lookup is the costly part, and the conditions in front of it mean it runs only for an
  // unmarked pupil of an unpublished exam.
  return ownSectionExamIsHers(resultsPublished, marked,
                              !marked && !resultsPublished && satInAnotherSection(db, schoolId, examId).contains(studentId));
}

std::vector<college::SectionPupil> examRoll(Db &db, const QString &schoolId, const QString &examId,
                                            const QString &sectionId, bool resultsPublished) {
  // Both sets are read once before the pupils are walked, so testing a pupil costs a lookup and
  // not a query.
  const QSet<QString> marked = examMarkHolders(db, schoolId, examId);
  // For a published exam the set is left empty, so ownSectionExamIsHers is told that nobody sat
  // elsewhere and decides from the other two values.
  const QSet<QString> elsewhere = resultsPublished ? QSet<QString>() : satInAnotherSection(db, schoolId, examId);
  std::vector<college::SectionPupil> out;
  // a college's batch keeps its own roll
  if (college::isCollegeSchool(db, schoolId)) {
    // Only the batch's present members are considered here, in the order the college gives them;
    // the search below for mark holders in other sections is not made for a college.
    for (college::SectionPupil &p : college::sectionPupils(db, schoolId, sectionId))
      if (ownSectionExamIsHers(resultsPublished, marked.contains(p.id), elsewhere.contains(p.id))) out.push_back(std::move(p));
    return out;
  }
  // the section's pupils, a pupil who left among them while she holds a mark or an absence on
  // its papers (what she sat stays hers, and the exam's figures with it), then every pupil now
  // elsewhere who holds one
  const QString holders = u"SELECT m.student_id FROM paper_marks m JOIN exam_papers p ON p.id = m.paper_id AND "
                          "p.school_id = m.school_id WHERE m.school_id = ? AND p.exam_id = ?"_s;
  // Shared by both queries, which must therefore select id, first name, last name, roll number,
  // admission number and section in this order. It appends, so pupils of the section come before
  // those now elsewhere.
  const auto take = [&](QSqlQuery &q, QSet<QString> &listed) {
    while (q.next()) {
      college::SectionPupil p{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                              q.value(4).toString(), q.value(5).toString()};
      if (listed.contains(p.id)) continue;
      listed.insert(p.id);
      // The rule is asked only about pupils whose present section is the exam's. Pupils from the
      // second query are in another section and were selected because they hold a row, which is
      // already enough.
      if (p.section == sectionId && !ownSectionExamIsHers(resultsPublished, marked.contains(p.id), elsewhere.contains(p.id)))
        continue;
      out.push_back(std::move(p));
    }
  };
  QSet<QString> listed;
  // The holders subquery takes the last two bound values, so the school is bound twice. The cast
  // sorts roll numbers as numbers, with "9" before "10"; as text it would be the reverse.
  QSqlQuery own = db.run(u"SELECT id, first_name, COALESCE(last_name, ''), COALESCE(roll_no, ''), admission_no, "
                         "COALESCE(section_id, '') FROM students WHERE school_id = ? AND section_id = ? AND "
                         "(status = 'active' OR id IN ("_s + holders + u")) ORDER BY CAST(roll_no AS INTEGER), first_name"_s,
                         {schoolId, sectionId, schoolId, examId});
  take(own, listed);
  // The second query could only return pupils from this set, so an exam nobody has marks in needs
  // no second read.
  if (marked.isEmpty()) return out;
  QSqlQuery q = db.run(u"SELECT st.id, st.first_name, COALESCE(st.last_name, ''), COALESCE(st.roll_no, ''), st.admission_no, "
                       "COALESCE(st.section_id, '') FROM students st WHERE st.school_id = ? AND "
                       "COALESCE(st.section_id, '') <> ? AND st.id IN ("_s + holders + u") "
                       "ORDER BY CAST(st.roll_no AS INTEGER), st.first_name"_s,
                       {schoolId, sectionId, schoolId, examId});
  take(q, listed);
  return out;
}

// Moves the exam's own status on after marks are stored. marksImport calls it inside its
// transaction, so the marks and the status are kept or dropped together.
void noteMarksEntered(Db &db, const QString &schoolId, const QString &examId) {
  const QVariant stored = db.scalar(u"SELECT data FROM exams WHERE school_id = ? AND id = ?"_s, {schoolId, examId});
  // An exam that is not there is passed over quietly; nothing is created for it.
  if (!stored.isValid()) return;
  Json exam = jsonColumn(stored);
  exam["marks_status"] = "in_progress";
  // Only an upcoming exam moves to draft. Any other result status, a published one included, is
  // left as it stands.
  if (exam.value("result_status", Json()) == Json("upcoming")) exam["result_status"] = "draft";
  db.run(u"UPDATE exams SET data = ? WHERE school_id = ? AND id = ?"_s, {jsonText(exam), schoolId, examId});
}

// The family's exams of a pupil: the school's own exams she sits (those of her section, and
// those she sat in an earlier section, examRoll) whose date sheet the office has published, each
// with its papers as the date sheet holds them. Results are out only once the office has
// published them; an exam held back reads as not published.
std::vector<Json> familyExamRows(Service &s, const QString &schoolId, const QString &sectionId, const QString &studentId) {
  std::vector<Json> out;
  const QStringList earlier = examsSatElsewhere(s.db, schoolId, studentId, sectionId);
  // With no section and no marks from elsewhere there is nothing to match, so the school's exams
  // are not read at all.
  if (sectionId.isEmpty() && earlier.isEmpty()) return out;
  QHash<QString, QString> subjectNames;
  for (QSqlQuery q = s.db.run(u"SELECT id, name FROM subjects WHERE school_id = ?"_s, {schoolId}); q.next();)
    subjectNames.insert(q.value(0).toString(), q.value(1).toString());
  QSqlQuery q = s.db.run(u"SELECT id, data, section_id FROM exams WHERE school_id = ? ORDER BY created_at, id"_s, {schoolId});
  while (q.next()) {
    // A cheap first filter on section or earlier marks. It comes before the JSON is parsed and
    // before examIsPupils, which runs queries of its own for each exam that gets that far.
    if (q.value(2).toString() != sectionId && !earlier.contains(q.value(0).toString())) continue;
    const Json data = jsonColumn(q.value(1));
    // An exam with no is_enabled value counts as enabled; only a stored false hides it.
    if (data.value("is_enabled", Json(true)) == Json(false)) continue;
    // A date sheet whose publishing time is absent and one whose time is null are treated alike:
    // not out yet.
    if (data.value("schedule_published_at", Json()).is_null()) continue;
    const QString id = q.value(0).toString();
    const bool published = valueText(data.value("result_status", Json())) == u"published";
    if (!examIsPupils(s.db, schoolId, id, q.value(2).toString(), published, studentId, sectionId)) continue;
    Json papers = Json::array();
    QSqlQuery p = s.db.run(u"SELECT data FROM exam_papers WHERE school_id = ? AND exam_id = ? ORDER BY position, id"_s, {schoolId, id});
    while (p.next()) {
      const Json d = jsonColumn(p.value(0));
      QString subject = valueText(d.value("subject_name", Json())).trimmed();
      if (subject.isEmpty()) subject = subjectNames.value(valueText(d.value("subject_id", Json())));
      Json paper{{"subject", str(subject)}};
      // Each key is copied even when the paper lacks it, as null, so a reader finds the same keys
      // on every paper.
      for (const char *key : {"paper_date", "start_time", "end_time", "reporting_time", "room", "max_marks", "pass_marks"})
        paper[key] = d.value(key, Json());
      papers.push_back(std::move(paper));
    }
    out.push_back(Json{{"id", str(id)},
                       {"name", data.value("name", Json())},
                       {"exam_type", data.value("exam_type", Json())},
                       {"exam_term", data.value("exam_term", Json())},
                       {"start_date", data.value("start_date", Json())},
                       {"end_date", data.value("end_date", Json())},
                       {"result_status", str(published ? u"published"_s : u"not_published"_s)},
                       {"results_published", published},
                       {"papers", std::move(papers)}});
  }
  return out;
}

namespace {

// One of the family's exams: one the pupil sits (familyExamRows) whose date sheet is out.
ExamInfo familyExam(Service &s, const QString &schoolId, const Pupil &p, const QString &id) {
  // Gives the same 404 for an exam that does not exist, has no section, is not the pupil's, is
  // disabled or has no published date sheet. The conditions mirror those in familyExamRows; change
  // one and the other needs the same change, or the list will offer exams that do not open.
  ExamInfo e = examInfo(s, schoolId, id);
  if (!e.found || e.sectionId.isEmpty() ||
      !examIsPupils(s.db, schoolId, id, e.sectionId, e.resultStatus == u"published", p.id, p.sectionId))
    fail(404, u"Exam not found."_s);
  // ExamInfo does not keep the raw JSON, so the row is read again for the two fields it leaves
  // out.
  const Json data = jsonColumn(s.db.scalar(u"SELECT data FROM exams WHERE school_id = ? AND id = ?"_s, {schoolId, id}));
  if (data.value("is_enabled", Json(true)) == Json(false) || data.value("schedule_published_at", Json()).is_null())
    fail(404, u"Exam not found."_s);
  return e;
}

// The student's own admit card: the one the office prints for them, number, centre and
// instructions as the exam keeps them.
Reply hallTicket(Service &s, const Request &r) {
  const Pupil p = ownPupil(s, r);
  const ExamInfo e = familyExam(s, schoolResult(r), p, r.params[0]);
  // Start date, centre and instructions are not part of ExamInfo, hence the second read.
  // familyExam has already established that the pupil may see this exam.
  const Json data = jsonColumn(s.db.scalar(u"SELECT data FROM exams WHERE school_id = ? AND id = ?"_s, {schoolResult(r), e.id}));
  Json papers = Json::array();
  for (const ExamPaper &x : e.papers)
    papers.push_back(Json{{"subject", str(x.subject)}, {"paper_date", str(x.date)}, {"reporting_time", str(x.reporting)},
                          {"start_time", str(x.start)}, {"end_time", str(x.end)}, {"room", str(x.room)}, {"max_marks", x.max}});
  // The year and the last part of the admission number make the ticket number: a start date of
  // 2031-09-15 and admission number "AB/2029/0142" give HT2031-0142. An admission number without a
  // slash is used whole.
  const QString year = valueText(data.value("start_date", Json())).left(4);
  const QString centre = valueText(data.value("exam_center", Json())).trimmed();
  const QString instructions = valueText(data.value("instructions", Json())).trimmed();
  return {200, Json{{"exam", str(e.name)},
                    {"exam_type", str(e.type)},
                    {"hall_ticket_no", str(u"HT"_s + year + u"-"_s + p.admission.section(u'/', -1))},
                    {"student_name", str(p.name())},
                    {"class_name", str(p.className)},
                    {"section", str(p.sectionName)},
                    {"roll_no", p.roll.isEmpty() ? Json() : Json(str(p.roll))},
                    {"admission_no", str(p.admission)},
                    {"guardian_name", p.guardian.isEmpty() ? Json() : Json(str(p.guardian))},
                    {"exam_center", centre.isEmpty() ? Json() : Json(str(centre))},
                    {"papers", papers},
                    {"instructions", instructions.isEmpty() ? Json() : Json(str(instructions))}}};
}

// A pupil's marks in an exam's papers: the total, the maximum of the papers marked or missed, the lines.
struct Marked {
  double got = 0, max = 0;
  // Papers with neither a mark nor an absence. They add nothing to got or max, so a result with
  // papers still to be marked is measured on the others alone.
  qint64 awaiting = 0;
  Json subjects = Json::array();
};

// Runs one query for each paper of the exam. The lines keep the order of the papers, and each
// paper gets a line whether or not anything is recorded for it.
Marked markedIn(Service &s, const QString &schoolId, const QString &studentId, const ExamInfo &e) {
  Marked out;
  for (const ExamPaper &x : e.papers) {
    Json line{{"subject", str(x.subject)}, {"is_absent", false}, {"max_marks", x.max}, {"pass_marks", x.pass}};
    std::optional<double> mark;
    bool absent = false;
    QSqlQuery m = s.db.run(u"SELECT marks_obtained, is_absent, remarks FROM paper_marks WHERE school_id = ? AND paper_id = ? AND student_id = ?"_s,
                           {schoolId, x.id, studentId});
    if (m.next()) {
      absent = m.value(1).toInt() == 1;
      if (!m.value(0).isNull()) mark = m.value(0).toDouble();
      if (!m.value(2).isNull() && !m.value(2).toString().isEmpty()) line["remarks"] = str(m.value(2).toString());
    }
    line["is_absent"] = absent;
    // Each paper takes one of three ways. With three papers of 100, a mark of 60, an absence and
    // no row at all give got 60, max 200 and awaiting 1, which resultOf shows as 30 percent. A row
    // with neither a mark nor an absence waits just as no row does.
    if (mark) {
      line["marks_obtained"] = *mark;
      line["grade_letter"] = str(e.scale.letterFor(*mark * 100.0 / x.max));
      out.got += *mark;
      out.max += x.max;
    } else if (absent) {
      // a paper missed is 0 of its maximum, as the merit list and the report cards count it
      out.max += x.max;
    } else {
      ++out.awaiting;
    }
    out.subjects.push_back(std::move(line));
  }
  return out;
}

// The result once published: the pupil's marks, and their rank on the exam's roll by the share
// of the marks of the papers marked or missed.
Json resultOf(Service &s, const QString &schoolId, const Pupil &p, const ExamInfo &e) {
  // Before publication the answer holds no marks, totals or rank, only the flag and an empty list,
  // so the page can tell a result held back from an exam it may not open.
  if (e.resultStatus != u"published") return Json{{"published", false}, {"subjects", Json::array()}};
  const Marked mine = markedIn(s, schoolId, p.id, e);
  Json out{{"published", true}, {"subjects", mine.subjects}, {"total_marks", mine.got}, {"total_max", mine.max}};
  // When every paper still waits for its mark there is nothing to divide by, and both percentage
  // and rank are left out of the answer.
  if (mine.max > 0) {
    // ranked by the percentage shown, as the merit list ranks it
    const double pct = round1(mine.got * 100.0 / mine.max);
    out["percentage"] = pct;
    // The rank is one more than the number of pupils strictly above, so equal percentages share a
    // rank and the next one is skipped: 91, 88, 88 and 70 rank 1, 2, 2 and 4.
    qint64 above = 0;
    // Passing true is correct because an unpublished exam returned earlier. Each classmate costs
    // one query per paper, so a roll of 40 with 6 papers makes about 240 reads for a single
    // result.
    for (const college::SectionPupil &other : examRoll(s.db, schoolId, e.id, e.sectionId, true)) {
      if (other.id == p.id) continue;
      const Marked theirs = markedIn(s, schoolId, other.id, e);
      if (theirs.max > 0 && round1(theirs.got * 100.0 / theirs.max) > pct) ++above;
    }
    out["rank"] = above + 1;
  }
  out["awaiting_papers"] = mine.awaiting;
  return out;
}

Reply myResult(Service &s, const Request &r) {
  const Pupil p = ownPupil(s, r);
  return {200, resultOf(s, schoolResult(r), p, familyExam(s, schoolResult(r), p, r.params[0]))};
}

Reply childResult(Service &s, const Request &r) {
  // The child's id from the path goes through ownChild before any pupil is read, and only the id
  // it returns is used. From there the result is built exactly as for the pupil's own page.
  const Pupil p = pupilById(s, schoolResult(r), ownChild(s, r, r.params[0]));
  return {200, resultOf(s, schoolResult(r), p, familyExam(s, schoolResult(r), p, r.params[1]))};
}

// The child's homework as the teachers marked it: each hand-in with a teacher's grade, read as
// the pupil's own homework page reads it ("8/10"; a bare "8" out of the homework's marks; a letter
// such as "B+" listed as written, with no percent and out of the average), or the marker's
// suggestion while the teacher has not marked it (provisional).
Reply assignmentGrades(Service &s, const Request &r) {
  const QString school = schoolResult(r);
  const Pupil p = pupilById(s, school, ownChild(s, r, r.params[0]));
  QHash<QString, QString> subjects;
  for (QSqlQuery q = s.db.run(u"SELECT id, name FROM subjects WHERE school_id = ?"_s, {school}); q.next();)
    subjects.insert(q.value(0).toString(), q.value(1).toString());
  QHash<QString, Json> homework;
  // All of the school's homework is read once and kept by id, so that each hand-in below finds its
  // title, subject and total without a query of its own.
  for (QSqlQuery q = s.db.run(u"SELECT id, data FROM desk_rows WHERE school_id = ? AND kind = 'homework'"_s, {school}); q.next();)
    homework.insert(q.value(0).toString(), jsonColumn(q.value(1)));
  Json items = Json::array();
  double sum = 0;
  qint64 scored = 0;
  const grading::Scale scale = grading::schoolScale(s.db, school);
  // a score out of a total gives a percent and the scale's letter; anything else is listed as written
  const auto percentOf = [](std::optional<double> got, std::optional<double> out) -> std::optional<double> {
    // A total that is absent, zero or negative gives no percent, which also keeps the division
    // below from dividing by zero.
    if (!got || !out || *out <= 0) return std::nullopt;
    return round1(*got * 100.0 / *out);
  };
  static const QRegularExpression bareNumber(u"^\\d+(\\.\\d+)?$"_s);
  QSqlQuery q = s.db.run(u"SELECT owner, data FROM desk_rows WHERE school_id = ? AND kind = 'hw_submission' ORDER BY seq"_s, {school});
  while (q.next()) {
    const Json sub = jsonColumn(q.value(1));
    // The pupil's id is inside the JSON, so the school's hand-ins are all read and the others
    // dropped here. The owner column holds the id of the homework handed in.
    if (valueText(sub.value("student_id", Json())) != p.id) continue;
    // A hand-in whose homework is no longer found is still listed, with an empty title, and a bare
    // number on it gives no percent because there is no total to set it against.
    const Json hw = homework.value(q.value(0).toString(), Json::object());
    const std::optional<double> homeworkTotal = valueNumber(hw.value("max_marks", Json()));
    std::optional<double> pct;
    QString written; // the grade as shown when it gives no percent
    const QString grade = valueText(sub.value("grade", Json())).trimmed();
    // The teacher's grade decides alone: as soon as one is written, the marker's suggestion and
    // its feedback are no longer read.
    const bool provisional = grade.isEmpty();
    if (!provisional) {
      written = grade;
      // Only the first two parts are used. "8/10" gives 80 and "7/9" gives 77.8, while "A/B" does
      // not convert and is listed as written.
      if (grade.contains(u'/')) {
        bool a = false, b = false;
        const double got = grade.section(u'/', 0, 0).trimmed().toDouble(&a), out = grade.section(u'/', 1, 1).trimmed().toDouble(&b);
        if (a && b) pct = percentOf(got, out);
      } else if (bareNumber.match(grade).hasMatch()) {
        pct = percentOf(grade.toDouble(), homeworkTotal);
      }
    } else {
      const Json ai = sub.value("ai_marks", Json());
      // With neither a teacher's grade nor a finished suggestion there is nothing to show, so the
      // hand-in is left out of the list and of the counts.
      if (valueText(sub.value("ai_status", Json())) != u"graded" || ai.is_null()) continue;
      const std::optional<double> aiMax = valueNumber(sub.value("ai_max_marks", Json()));
      // The total the marker worked with comes first; the homework's own total is used only when
      // the suggestion carries none.
      pct = percentOf(valueNumber(ai), aiMax ? aiMax : homeworkTotal);
      written = valueText(ai);
    }
    // A suggestion's percent goes into the average just as a teacher's does, so the average can
    // change when the teacher later enters a grade.
    if (pct) {
      sum += *pct;
      ++scored;
    }
    const QString feedback = valueText(sub.value(provisional ? "ai_feedback" : "feedback", Json()));
    // A percent turns the shown grade into the scale's letter; without one the grade appears as
    // written. So "8/10" is listed with its letter and 80, and "B+" as "B+" with a null percent.
    items.push_back(Json{{"title", hw.value("title", Json(""))},
                         {"subject", str(subjects.value(valueText(hw.value("subject_id", Json()))))},
                         {"task_type", "Homework"},
                         {"source", "homework"},
                         {"submitted_at", sub.value("submitted_at", Json())},
                         {"is_late", sub.value("is_late", Json(false))},
                         {"provisional", provisional},
                         {"feedback", feedback.isEmpty() ? Json() : Json(str(feedback))},
                         {"grade", str(pct ? scale.letterFor(*pct) : written)},
                         {"percent", pct ? Json(*pct) : Json()}});
  }
  // her graded hand-ins of course assignments, at a school's courses and a college's alike
  QHash<QString, Json> assignments, courses;
  // One query fetches both kinds, and the kind column sends each row to its map. Courses are
  // needed only to name the subject of an assignment.
  for (QSqlQuery a = s.db.run(u"SELECT id, kind, data FROM desk_rows WHERE school_id = ? AND kind IN ('course_assignment', 'course')"_s, {school});
       a.next();)
    (a.value(1).toString() == u"course"_s ? courses : assignments).insert(a.value(0).toString(), jsonColumn(a.value(2)));
  const Json college = college::load(s.db, school);
  QSqlQuery handed = s.db.run(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = 'submission' ORDER BY seq"_s, {school});
  while (handed.next()) {
    const Json sub = jsonColumn(handed.value(0));
    if (valueText(sub.value("student_id", Json())) != p.id || valueText(sub.value("status", Json())) != u"graded"_s) continue;
    const Json task = assignments.value(valueText(sub.value("assignment_id", Json())), Json::object());
    const std::optional<double> got = valueNumber(sub.value("points", Json())), out = valueNumber(task.value("max_points", Json()));
    // A course hand-in without points or a usable maximum is skipped altogether, whereas a
    // homework grade without a percent is still listed.
    if (!got || !out || *out <= 0) continue;
    const double pct = round1(*got * 100.0 / *out);
    sum += pct;
    ++scored;
    // the course's subject, else its title (a college's course is its subject)
    const QString courseId = valueText(task.value("course_id", Json()));
    const Json course = courses.value(courseId, Json::object());
    QString subject = subjects.value(valueText(course.value("subject_id", Json())));
    if (subject.isEmpty()) subject = valueText(course.value("title", Json()));
    // The college's own list is searched only when neither the subject nor the course title gave a
    // name. The pointer leads into the college object loaded above, which must stay alive and
    // unchanged while it is used.
    if (const Json *held = subject.isEmpty() && college.is_object() && college.contains("courses")
                               ? college::findById(college["courses"], courseId)
                               : nullptr)
      subject = college::text(*held, "title");
    const QString feedback = valueText(sub.value("feedback", Json()));
    items.push_back(Json{{"title", task.value("title", Json(""))},
                         {"subject", str(subject)},
                         {"task_type", "Assignment"},
                         {"source", "course"},
                         {"submitted_at", sub.value("submitted_at", Json())},
                         {"is_late", sub.value("is_late", Json(false))},
                         {"provisional", false},
                         {"feedback", feedback.isEmpty() ? Json() : Json(str(feedback))},
                         {"grade", str(scale.letterFor(pct))},
                         {"percent", pct}});
  }
  // The average covers only items with a percent, while graded counts every item listed: 80, 90
  // and a "B+" give an average of 85, scored 2 and graded 3. With nothing scored the average is
  // null, not 0.
  return {200, Json{{"items", items},
                    {"summary", {{"average_percent", scored ? Json(round1(sum / double(scored))) : Json()},
                                 {"scored", scored},
                                 {"graded", qint64(items.size())}}}}};
}

// ---- the class-wide picture of an exam ---------------------------------------------------

struct Sat {
  // One pupil's line in the class-wide picture. Her sectionId is the section she sat the exam in,
  // and both the section rank and the choice of papers depend on it.
  Pupil pupil;
  // Three states to keep apart: a number is a mark, an empty value is an absence, and no entry at
  // all means nothing is recorded for that subject yet.
  std::map<QString, std::optional<double>> marks; // subject -> marks, nothing when absent
  double total = 0, max = 0;
  // Empty until at least one paper is marked or missed. The ranks are set only when this is, and a
  // pupil without it is never counted as passed.
  std::optional<double> pct;
  bool passed = false;
  std::vector<QString> failedIn;
  std::optional<qint64> classRank, sectionRank;
};

struct ClassExam {
  QString name, className;
  grading::Scale scale;
  QStringList sections;  // names
  QStringList subjects;  // in paper order
  // Both maps receive an entry whenever a name is added to subjects, which is why later code may
  // call at() for any listed subject.
  std::map<QString, double> subjectMax, subjectPass;
  // The status of the exam that was asked for; the same exam in the other sections may stand
  // differently.
  bool published = false;
  std::vector<Sat> sat;
};

ClassExam classExam(Service &s, const Request &r, const QString &examId) {
  // The merit list, the analysis and classExamPassPct have no staff check of their own and rely on
  // this one, so it has to stay ahead of any reading.
  requireStaff(r.who());
  const QString schoolId = schoolResult(r);
  const ExamInfo chosen = examInfo(s, schoolId, examId);
  if (!chosen.found) fail(404, u"Exam not found."_s);
  ClassExam out;
  out.name = chosen.name;
  out.scale = chosen.scale;
  out.published = chosen.resultStatus == u"published";
  out.className = s.db.scalar(u"SELECT name FROM classes WHERE school_id = ? AND id = ?"_s, {schoolId, chosen.classId}).toString();
  // A college exam carries no class id, so its class name is taken from the batch. With a class id
  // the name read from the classes table is kept.
  if (const auto batch = college::sectionNames(s.db, schoolId, chosen.sectionId); batch && chosen.classId.isEmpty())
    out.className = batch->className;
  // the same exam of every section of the class is ranked together
  std::vector<ExamInfo> exams;
  QSqlQuery q = s.db.run(u"SELECT id, data FROM exams WHERE school_id = ? ORDER BY created_at, id"_s, {schoolId});
  while (q.next()) {
    const Json d = jsonColumn(q.value(1));
    // a college's batch stands above no class: its exam is ranked alone
    const bool together = chosen.classId.isEmpty() ? q.value(0).toString() == examId
                                                   : valueText(d.value("class_id", Json())) == chosen.classId;
    // Sections are tied together by class and exact exam name, so renaming the exam in one section
    // takes that section out of the shared ranking.
    if (together && valueText(d.value("name", Json())) == chosen.name)
      exams.push_back(examInfo(s, schoolId, q.value(0).toString()));
  }
  QStringList sectionIds;
  for (const ExamInfo &e : exams) {
    if (e.sectionId.isEmpty() || sectionIds.contains(e.sectionId)) continue;
    sectionIds << e.sectionId;
    for (const ExamPaper &p : e.papers)
      if (!out.subjects.contains(p.subject)) {
        out.subjects << p.subject;
        // The first section in which a subject turns up sets the maximum and pass mark shown for
        // the class. A pupil's own total and her failed papers are worked out from her own
        // section's paper further down.
        out.subjectMax[p.subject] = p.max;
        out.subjectPass[p.subject] = p.pass;
      }
  }
  // each pupil once, in the section of the exam whose roll she is on (examRoll)
  std::vector<Pupil> roll;
  QSet<QString> placedIds;
  for (const QString &section : sectionIds)
    for (const ExamInfo &e : exams) {
      if (e.sectionId != section) continue;
      for (const college::SectionPupil &p : examRoll(s.db, schoolId, e.id, section, e.resultStatus == u"published")) {
        // The first section whose roll lists her wins, in the order the exams were created.
        // Without this a pupil on two rolls would appear twice and push everyone below her down a
        // rank.
        if (placedIds.contains(p.id)) continue;
        placedIds.insert(p.id);
        roll.push_back(pupilSitting(s, schoolId, p, section));
      }
    }
  for (const Pupil &p : roll) {
    if (!out.sections.contains(p.sectionName)) out.sections << p.sectionName;
    Sat sat{p, {}, 0, 0, std::nullopt, true, {}, std::nullopt, std::nullopt};
    for (const ExamInfo &e : exams) {
      // Only papers of the section she was placed in count, so marks on another section's papers
      // are not added to the total a second time.
      if (e.sectionId != p.sectionId) continue;
      for (const ExamPaper &x : e.papers) {
        QSqlQuery m = s.db.run(u"SELECT marks_obtained, is_absent FROM paper_marks WHERE school_id = ? AND paper_id = ? AND student_id = ?"_s,
                               {schoolId, x.id, p.id});
        // Nothing recorded means not yet marked: the paper enters neither the total nor the
        // maximum, and it is not a failure.
        if (!m.next()) continue;
        // An absence, or a row without a mark, scores nothing out of the full maximum and counts
        // as a failed subject.
        if (m.value(1).toInt() == 1 || m.value(0).isNull()) {
          sat.marks[x.subject] = std::nullopt;
          sat.failedIn.push_back(x.subject);
          sat.max += x.max;
          continue;
        }
        const double v = m.value(0).toDouble();
        sat.marks[x.subject] = v;
        sat.total += v;
        sat.max += x.max;
        // A mark equal to the pass mark passes; only a lower one fails.
        if (v < x.pass) sat.failedIn.push_back(x.subject);
      }
    }
    // With papers of 100, marks of 80 and 70 and one absence make 150 of 300, so 50 percent. She
    // still does not pass, because the missed paper is in failedIn.
    if (sat.max > 0) sat.pct = round1(sat.total * 100.0 / sat.max);
    sat.passed = sat.pct && sat.failedIn.empty();
    out.sat.push_back(std::move(sat));
  }
  // Expects a pupil who has a percentage, since it reads hers unchecked; the loop below calls it
  // only for those. Equal percentages share a rank, as in resultOf.
  const auto rankIn = [&](const Sat &me, bool sameSection) {
    qint64 above = 0;
    for (const Sat &o : out.sat)
      if (o.pct && (!sameSection || o.pupil.sectionId == me.pupil.sectionId) && *o.pct > *me.pct) ++above;
    return above + 1;
  };
  for (Sat &x : out.sat)
    if (x.pct) {
      x.classRank = rankIn(x, false);
      x.sectionRank = rankIn(x, true);
    }
  // Pupils without a rank get a value larger than any real one and go last, and a stable sort
  // leaves ties in roll order. The merit list and the top five of the analysis use this order
  // without sorting again.
  std::stable_sort(out.sat.begin(), out.sat.end(),
                   [](const Sat &a, const Sat &b) { return a.classRank.value_or(1 << 30) < b.classRank.value_or(1 << 30); });
  return out;
}

Reply meritList(Service &s, const Request &r) {
  const ClassExam c = classExam(s, r, r.arg(u"exam_id"_s).value_or(QString()));
  Json rows = Json::array();
  for (const Sat &x : c.sat) {
    Json subjects = Json::object();
    // An absence is written as null, and a subject with nothing recorded has no key at all, so the
    // reader can still tell the two apart.
    for (const auto &[subject, mark] : x.marks) subjects[str(subject)] = mark ? Json(*mark) : Json();
    Json failedIn = Json::array();
    for (const QString &subject : x.failedIn) failedIn.push_back(str(subject));
    rows.push_back(Json{{"class_rank", x.classRank ? Json(*x.classRank) : Json()},
                        {"section_rank", x.sectionRank ? Json(*x.sectionRank) : Json()},
                        {"name", str(x.pupil.name())},
                        {"admission_no", str(x.pupil.admission)},
                        {"section", str(x.pupil.sectionName)},
                        {"total", x.total},
                        {"max", x.max},
                        {"percentage", x.pct ? Json(*x.pct) : Json()},
                        {"grade", x.pct ? Json(str(c.scale.letterFor(*x.pct))) : Json()},
                        {"passed", x.passed},
                        {"failed_in", failedIn},
                        {"subjects", subjects}});
  }
  Json toppers = Json::array();
  for (const QString &subject : c.subjects) {
    // The first pass finds the highest mark and the second collects everyone who has it, so pupils
    // who tie are all named. A subject in which nobody has a mark gets no entry.
    std::optional<double> best;
    for (const Sat &x : c.sat)
      if (auto it = x.marks.find(subject); it != x.marks.end() && it->second && (!best || *it->second > *best)) best = it->second;
    if (!best) continue;
    Json names = Json::array();
    for (const Sat &x : c.sat)
      if (auto it = x.marks.find(subject); it != x.marks.end() && it->second == best) names.push_back(str(x.pupil.name()));
    toppers.push_back(Json{{"subject", str(subject)}, {"students", names}, {"marks", *best}, {"max", c.subjectMax.at(subject)}});
  }
  Json sections = Json::array(), subjects = Json::array();
  for (const QString &n : c.sections) sections.push_back(str(n));
  for (const QString &n : c.subjects) subjects.push_back(str(n));
  return {200, Json{{"exam_name", str(c.name)}, {"class_name", str(c.className)}, {"sections", sections}, {"subjects", subjects},
                    {"published", c.published}, {"subject_toppers", toppers}, {"rows", rows}}};
}

Reply awards(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString examId = valueText(body.value("exam_id", Json()));
  const ClassExam c = classExam(s, r, examId);
  // Three places are rewarded when top_n is absent or not a number.
  const qint64 top = body.value("top_n", Json(3)).is_number() ? body.value("top_n", Json(3)).get<qint64>() : 3;
  // Left out means yes; any value other than true switches the subject awards off.
  const bool toppers = body.value("subject_toppers", Json(true)) == Json(true);
  const std::optional<double> distinction = valueNumber(body.value("distinction_pct", Json()));
  const QString label = c.name + u" · "_s + c.className;
  // The key names the pupil and the reason, and with the exam id in front it becomes the row id,
  // as in "E1|S7|topper|Maths". The same award therefore gets the same id on each run, which is
  // how a repeat is recognised.
  std::vector<std::pair<QString, Json>> all; // key -> award
  for (const Sat &x : c.sat) {
    // The limit is on the rank and not on the number of awards: ranks 1, 2, 3 and 3 with a limit
    // of 3 make four awards.
    if (x.classRank && *x.classRank <= top)
      all.push_back({x.pupil.id + u"|rank"_s, Json{{"name", str(x.pupil.name())}, {"student_id", str(x.pupil.id)},
                                                   {"title", str(u"Class rank "_s + QString::number(*x.classRank))}, {"note", str(label)}}});
    // Given only when the request names a percentage, and reaching it exactly is enough. A pupil
    // can receive this besides a rank and one or more subject awards.
    if (distinction && x.pct && *x.pct >= *distinction)
      all.push_back({x.pupil.id + u"|distinction"_s, Json{{"name", str(x.pupil.name())}, {"student_id", str(x.pupil.id)},
                                                          {"title", "Distinction"}, {"note", str(QString::number(*x.pct) + u"%"_s)}}});
  }
  if (toppers)
    for (const QString &subject : c.subjects) {
      std::optional<double> best;
      for (const Sat &x : c.sat)
        if (auto it = x.marks.find(subject); it != x.marks.end() && it->second && (!best || *it->second > *best)) best = it->second;
      if (!best) continue;
      for (const Sat &x : c.sat)
        if (auto it = x.marks.find(subject); it != x.marks.end() && it->second == best)
          all.push_back({x.pupil.id + u"|topper|"_s + subject,
                         Json{{"name", str(x.pupil.name())}, {"student_id", str(x.pupil.id)}, {"title", str(u"Topper in "_s + subject)},
                              {"note", str(QString::number(*best) + u" / "_s + QString::number(c.subjectMax.at(subject)))}}});
    }
  Json fresh = Json::array();
  qint64 already = 0;
  for (const auto &[key, award] : all) {
    const QString id = examId + u"|"_s + key;
    // Awards already stored are only counted, so the answer lists just what this run adds, or
    // would add on a dry run.
    if (s.db.scalar(u"SELECT 1 FROM desk_rows WHERE school_id = ? AND kind = 'merit_award' AND id = ?"_s, {schoolResult(r), id}).isValid()) ++already;
    else fresh.push_back(award);
  }
  // Anything but a plain false is a dry run, so a request that leaves the field out previews the
  // awards and stores nothing.
  const bool dry = body.value("dry_run", Json(true)) != Json(false);
  if (!dry) {
    const QString school = schoolResult(r);
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // Each award makes two rows, one on the pupil's record and one in desk_rows, and a failure
    // part way must not leave one without the other. The next sequence number is read in the same
    // transaction that uses it.
    s.db.atomically([&] {
      qint64 seq = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) FROM desk_rows WHERE school_id = ?"_s, {school}).toLongLong();
      // The pair is copied because the achievement's id is added to the award below, while the
      // list itself stays as it was built.
      for (auto [key, award] : all) {
        const QString id = examId + u"|"_s + key;
        // Asked again inside the transaction, since the answer above was read before it began. An
        // award that exists by now is skipped and its record is not written twice.
        if (s.db.scalar(u"SELECT 1 FROM desk_rows WHERE school_id = ? AND kind = 'merit_award' AND id = ?"_s, {school, id}).isValid())
          continue;
        // the award on the pupil's record, where the achievements page, the portfolio and the profile read it
        const QString achievement = newId();
        const Json record{{"student_id", award["student_id"]}, {"kind", "achievement"}, {"title", award["title"]},
                          {"category", "Academic"},           {"note", award["note"]}, {"occurred_on", str(day)}};
        s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, 'student-record', ?, ?, ?)"_s,
                 {achievement, school, jsonText(record), now, now});
        // Keeps the id of the record just made, so the stored award can be traced to the
        // achievement on the pupil's record.
        award["achievement_id"] = str(achievement);
        s.db.run(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, 'merit_award', ?, ?, ?)"_s,
                 {id, school, examId, jsonText(award), ++seq});
      }
    });
  }
  // saved is true only when this was a real run and there was something new to store; running the
  // same awards again gives an empty list and false.
  return {200, Json{{"awards", fresh}, {"already", already}, {"saved", !dry && !fresh.empty()}}};
}

// The list must not be empty, because its size is the divisor. Both callers make sure of that
// first.
double passPctOf(const std::vector<const Sat *> &with) {
  return round1(100.0 * double(std::count_if(with.begin(), with.end(), [](const Sat *x) { return x->passed; })) / double(with.size()));
}

Reply analysis(Service &s, const Request &r) {
  const ClassExam c = classExam(s, r, r.arg(u"exam_id"_s).value_or(QString()));
  // Pointers into c.sat, which stays unchanged for the whole call. They keep its rank order, so
  // the best result comes first.
  std::vector<const Sat *> with;
  for (const Sat &x : c.sat)
    if (x.pct) with.push_back(&x);
  Json out{{"exam_name", str(c.name)}, {"class_name", str(c.className)}, {"students", qint64(c.sat.size())},
           {"with_result", qint64(with.size())}};
  // Runs the calculation only when somebody has a result and gives null otherwise. The averages
  // and the unchecked reads of the largest and smallest element below depend on it.
  const auto pctOf = [&](auto pick) -> Json {
    if (with.empty()) return Json();
    return round1(pick());
  };
  out["average_pct"] = pctOf([&] {
    double sum = 0;
    for (const Sat *x : with) sum += *x->pct;
    return sum / double(with.size());
  });
  out["pass_pct"] = pctOf([&] { return passPctOf(with); });
  out["highest_pct"] = pctOf([&] { return *(*std::max_element(with.begin(), with.end(), [](auto a, auto b) { return *a->pct < *b->pct; }))->pct; });
  out["lowest_pct"] = pctOf([&] { return *(*std::min_element(with.begin(), with.end(), [](auto a, auto b) { return *a->pct < *b->pct; }))->pct; });
  // Ordered from the top down, each with its lowest percentage; the upper limit of a band is the
  // lower limit of the one before it. A percentage of 89.9 therefore falls in "75 to 89" and 90 in
  // the first, with no gap between bands.
  static const std::pair<const char *, double> bands[] = {{"90 and above", 90}, {"75 to 89", 75}, {"60 to 74", 60}, {"33 to 59", 33}, {"Below 33", 0}};
  Json dist = Json::array();
  for (size_t i = 0; i < std::size(bands); ++i) {
    // The first band has no neighbour above, so it gets a limit no percentage reaches.
    const double hi = i == 0 ? 1e9 : bands[i - 1].second;
    const qint64 n = std::count_if(with.begin(), with.end(), [&](const Sat *x) { return *x->pct >= bands[i].second && *x->pct < hi; });
    dist.push_back(Json{{"band", bands[i].first}, {"count", n}});
  }
  out["distribution"] = dist;
  Json sections = Json::array();
  for (const QString &name : c.sections) {
    std::vector<const Sat *> in;
    for (const Sat *x : with)
      if (x->pupil.sectionName == name) in.push_back(x);
    // Counts everyone on the section's roll, including pupils without a result, while the averages
    // below are taken only over those who have one.
    const qint64 count = std::count_if(c.sat.begin(), c.sat.end(), [&](const Sat &x) { return x.pupil.sectionName == name; });
    Json row{{"section", str(name)}, {"students", count}};
    if (!in.empty()) {
      double sum = 0;
      for (const Sat *x : in) sum += *x->pct;
      // max_element returns the first of equal elements, so of several pupils with the same
      // percentage the one earlier in rank order is named.
      const Sat *best = *std::max_element(in.begin(), in.end(), [](auto a, auto b) { return *a->pct < *b->pct; });
      row["average_pct"] = round1(sum / double(in.size()));
      row["pass_pct"] = round1(100.0 * double(std::count_if(in.begin(), in.end(), [](const Sat *x) { return x->passed; })) / double(in.size()));
      row["topper"] = str(best->pupil.name());
      row["topper_pct"] = *best->pct;
    }
    sections.push_back(std::move(row));
  }
  out["sections"] = sections;
  Json subjects = Json::array();
  for (const QString &subject : c.subjects) {
    qint64 appeared = 0, absent = 0, passed = 0;
    double sum = 0;
    std::optional<double> hi, lo;
    std::map<QString, qint64> grades;
    const double max = c.subjectMax.at(subject);
    for (const Sat &x : c.sat) {
      auto it = x.marks.find(subject);
      // A pupil with nothing recorded in the subject counts neither as appeared nor as absent, so
      // the two figures together can be smaller than the number of students.
      if (it == x.marks.end()) continue;
      if (!it->second) {
        ++absent;
        continue;
      }
      const double v = *it->second;
      ++appeared;
      sum += v;
      hi = hi ? std::max(*hi, v) : v;
      lo = lo ? std::min(*lo, v) : v;
      if (v >= c.subjectPass.at(subject)) ++passed;
      grades[c.scale.letterFor(v * 100.0 / max)] += 1;
    }
    Json g = Json::object();
    for (const auto &[letter, n] : grades) g[str(letter)] = n;
    Json row{{"subject", str(subject)}, {"max", max}, {"appeared", appeared}, {"absent", absent}, {"grades", g}};
    // When everyone was absent or is still unmarked, the averages, extremes and pass share are
    // left out and not shown as zero. Absent pupils do not lower the average here, although the
    // absence does lower their own percentage.
    if (appeared > 0) {
      row["average"] = round1(sum / double(appeared));
      // The share of all the marks that could be had by those who appeared: 40, 30 and 50 out of
      // 50 make 120 of 150, so 80 percent.
      row["average_pct"] = round1(sum * 100.0 / (max * double(appeared)));
      row["highest"] = *hi;
      row["lowest"] = *lo;
      row["pass_pct"] = round1(100.0 * double(passed) / double(appeared));
    }
    subjects.push_back(std::move(row));
  }
  out["subjects"] = subjects;
  Json top = Json::array(), help = Json::array();
  // The list is already in rank order, so the first five are the best five. A tie at the fifth
  // place is cut by roll order.
  for (size_t i = 0; i < with.size() && i < 5; ++i)
    top.push_back(Json{{"name", str(with[i]->pupil.name())}, {"section", str(with[i]->pupil.sectionName)},
                       {"percentage", *with[i]->pct}, {"grade", str(c.scale.letterFor(*with[i]->pct))}});
  for (const Sat *x : with) {
    // Everyone with a result who did not pass is listed, however high the percentage, because a
    // single failed or missed paper is enough.
    if (x->passed) continue;
    Json names = Json::array();
    for (const QString &n : x->failedIn) names.push_back(str(n));
    help.push_back(Json{{"name", str(x->pupil.name())}, {"section", str(x->pupil.sectionName)}, {"percentage", *x->pct},
                        {"failed_in", names}});
  }
  out["top"] = top;
  out["need_help"] = help;
  return {200, out};
}

// ---- the marks import ------------------------------------------------------------------

Reply marksImport(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString schoolId = schoolResult(r);
  const ExamInfo e = examInfo(s, schoolId, r.params[0]);
  if (!e.found) fail(404, u"Exam not found."_s);
  const Json &body = requiredObject(r.body);
  const Json rows = body.value("rows", Json());
  if (!rows.is_array()) invalid(422, u"rows must be a list."_s, u"invalid_field"_s, Json{{"field", "rows"}});
  // As with the awards, only a plain false stores anything; otherwise the sheet is checked and
  // reported on.
  const bool dry = body.value("dry_run", Json(true)) != Json(false);
  // Keys are matched against the exam's roll and not the section's present list, so a pupil who
  // moved away but holds marks in this exam can still be matched.
  const std::vector<college::SectionPupil> pupils = examRoll(s.db, schoolId, e.id, e.sectionId, e.resultStatus == u"published");
  // Holds pointers into e.papers, which does not change for the rest of the call.
  std::map<QString, const ExamPaper *> paperById;
  for (const ExamPaper &p : e.papers) paperById[p.id] = &p;
  Json errors = Json::array(), unknown = Json::array();
  QSet<QString> seen;
  qint64 matched = 0, marks = 0, changes = 0;
  QList<QVariantList> writes;
  // Raised before use, so the first row is reported as row 2, the number it has in a sheet whose
  // first line is the heading.
  int line = 1;
  for (const Json &row : rows) {
    ++line;
    const QString key = valueText(row.value("key", Json())).trimmed();
    using Listed = college::SectionPupil;
    const auto who = std::find_if(pupils.begin(), pupils.end(), [&](const Listed &p) { return p.admission == key; });
    const auto byRoll = std::find_if(pupils.begin(), pupils.end(), [&](const Listed &p) { return !p.roll.isEmpty() && p.roll == key; });
    // The admission number wins over the roll number. If "12" is one pupil's admission number and
    // another's roll number, the row goes to the first. Empty roll numbers are never compared, so
    // a blank key cannot match through one.
    const Listed *p = who != pupils.end() ? &*who : (byRoll != pupils.end() ? &*byRoll : nullptr);
    if (!p) {
      unknown.push_back(str(key));
      continue;
    }
    ++matched;
    seen.insert(p->id);
    const Json cells = row.value("marks", Json::object());
    // Cells are keyed by paper id. Anything but an object is treated as a row without marks: the
    // pupil counts as matched and nothing is written for her.
    for (auto it = cells.begin(); cells.is_object() && it != cells.end(); ++it) {
      const QString text = valueText(it.value()).trimmed();
      // A blank cell means no change, so a partly filled sheet leaves the marks already stored
      // alone.
      if (text.isEmpty()) continue;
      auto paper = paperById.find(qstr(it.key()));
      // A key that is not one of this exam's papers is passed over without an error.
      if (paper == paperById.end()) continue;
      ++marks;
      const bool absent = text.compare(u"AB"_s, Qt::CaseInsensitive) == 0;
      bool ok = absent;
      const double v = absent ? 0 : text.toDouble(&ok);
      // Zero and the maximum itself are allowed. ok tells the two messages apart: with a maximum
      // of 50, "55" is reported as out of range and "abc" as not a number.
      if (!ok || (!absent && (v < 0 || v > paper->second->max))) {
        errors.push_back(Json{{"row", line}, {"student", str(p->name())}, {"subject", str(paper->second->subject)}, {"value", str(text)},
                              {"message", str(ok ? u"Marks must be between 0 and "_s + QString::number(paper->second->max) + u"."_s
                                                 : u"Type a number, or AB for absent."_s)}});
        continue;
      }
      QSqlQuery m = s.db.run(u"SELECT marks_obtained, is_absent FROM paper_marks WHERE school_id = ? AND paper_id = ? AND student_id = ?"_s,
                             {schoolId, paper->first, p->id});
      const bool had = m.next();
      // Compared as values and not as text, so a stored 45 and a cell of "45.0" are the same mark
      // and not a change.
      const bool same = had && (absent ? m.value(1).toInt() == 1 : (!m.value(0).isNull() && m.value(0).toDouble() == v && m.value(1).toInt() == 0));
      if (!same) ++changes;
      // Marks that did not change are written too; only the count leaves them out. An absent pupil
      // gets a typed null for the mark, so an absence is never stored as a zero.
      writes.push_back({schoolId, paper->first, p->id, absent ? QVariant(QMetaType::fromType<double>()) : QVariant(v), absent ? 1 : 0,
                        QVariant(QMetaType::fromType<QString>())});
    }
  }
  Json missing = Json::array();
  // Pupils on the roll whom no row of the sheet matched. It is information for the office and does
  // not stop the import.
  for (const college::SectionPupil &p : pupils)
    if (!seen.contains(p.id)) missing.push_back(str(p.admission));
  bool saved = false;
  // All or nothing: a single bad cell keeps the whole sheet from being stored. Unknown keys do
  // not, they are only reported.
  if (!dry && errors.empty() && !writes.isEmpty()) {
    // Checked only when something is about to be stored, so a dry run against a published exam
    // still gives its full report.
    if (e.resultStatus == u"published") fail(409, u"The marks of this exam are locked."_s);
    s.db.atomically([&] {
      s.db.runMany(u"INSERT OR REPLACE INTO paper_marks (school_id, paper_id, student_id, marks_obtained, is_absent, remarks) "
                   "VALUES (?, ?, ?, ?, ?, ?)"_s,
                   writes);
      // as a paper's own sheet does
      noteMarksEntered(s.db, schoolId, e.id);
      // Importing the same sheet twice stores the same values again but leaves no second audit
      // entry.
      if (changes > 0)
        audit::record(s.db, schoolId, r.who(),
                      {u"grade.record"_s, e.name + u" marks imported: "_s + QString::number(changes) + (changes == 1 ? u" mark"_s : u" marks"_s),
                       u"exam"_s, e.id});
    });
    saved = true;
  }
  return {200, Json{{"rows", qint64(rows.size())}, {"matched", matched}, {"marks", marks}, {"changes", changes}, {"errors", errors},
                    {"unknown", unknown}, {"missing", missing}, {"saved", saved}}};
}

} // namespace

// The pass share for use elsewhere, worked out as in the analysis. It is empty when nobody has a
// result yet, which is not the same as a share of zero. The staff check and the 404 come from
// classExam.
std::optional<double> classExamPassPct(Service &s, const Request &r, const QString &examId) {
  const ClassExam c = classExam(s, r, examId);
  std::vector<const Sat *> with;
  for (const Sat &x : c.sat)
    if (x.pct) with.push_back(&x);
  if (with.empty()) return std::nullopt;
  return passPctOf(with);
}

void addResultRoutes(Router &router, Service &service) {
  Service &s = service;
  // Wraps a plain function as a route. The service is captured by reference, so it has to outlive
  // the router. A route that names no rule gets school access, and the handlers registered that
  // way make their own staff check.
  auto on = [&router, &s](const char *method, const char *path, Reply (*handler)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, handler](const Request &r) { return handler(s, r); });
  };
  on("GET", "/api/erp/exams/{}/hall-ticket/mine", hallTicket, members);
  on("GET", "/api/erp/exams/{}/results/mine", myResult, members);
  // Placeholders reach the handler in path order: the child is the first parameter and the exam
  // the second, as childResult reads them.
  on("GET", "/api/erp/guardians/me/children/{}/exam-results/{}", childResult, members);
  on("GET", "/api/erp/guardians/me/children/{}/assignment-grades", assignmentGrades, members);
  on("POST", "/api/erp/exams/{}/marks-import", marksImport);
  on("GET", "/api/erp/exams/merit-list", meritList);
  on("POST", "/api/erp/exams/awards", awards);
  on("GET", "/api/erp/exams/analysis", analysis);
}

} // namespace kavrel::standin
