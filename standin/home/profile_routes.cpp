// The staff view of one student: the student itself, its class history, progress figures,
// the portfolio, the document vault, bus rides and custom fields; and quick admissions.
#include "attendance/period_marks.h"
#include "college/college_desk.h"
#include "exams/grading.h"
#include "fees/fee_store.h"
#include "service/list_query.h"
#include "records/placements.h"
#include "records/pupil_copies.h"
#include "service/routes.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QSqlQuery>
#include <array>
#include <cmath>
#include <map>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

const QString documentKind = u"student-document"_s;
const QString studentRecordKind = u"student-record"_s;
const QString ratingKind = u"student-rating"_s;

QString schoolProfile(const Request &r) { return *r.who().schoolId; }

QString textOf(const Json &o, const char *key) {
  const auto it = o.find(key);
  if (it == o.end() || it->is_null()) return {};
  if (it->is_string()) return qstr(it->get<std::string>());
  return qstr(it->dump());
}

const QString studentColumns =
    u"st.id, st.admission_no, st.first_name, st.last_name, st.gender, st.date_of_birth, st.roll_no, st.section_id, "
    "st.status, st.user_id, st.profile, c.name, se.name"_s;

Json studentJson(QSqlQuery &q) {
  Json row = studentBasics(q);
  row["class_name"] = textOrNull(q.value(11));
  row["section_name"] = textOrNull(q.value(12));
  return row;
}

Json studentOf(Service &s, const QString &schoolId, const QString &id) {
  // a college's student is on its roll with a batch, whether or not the student signs in
  if (auto college = college::deskStudent(s.db, schoolId, id)) return *college;
  QSqlQuery q = s.db.run(u"SELECT "_s + studentColumns +
                             u" FROM students st LEFT JOIN sections se ON se.id = st.section_id "
                             "LEFT JOIN classes c ON c.id = se.class_id WHERE st.school_id = ? AND st.id = ?"_s,
                         {schoolId, id});
  if (!q.next()) fail(404, u"Student not found."_s);
  return withLoginEmail(s.db, studentJson(q));
}

Json docRow(QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  Json data = jsonColumn(q.value(1));
  for (auto it = data.begin(); it != data.end(); ++it)
    if (it.key() != "id") row[it.key()] = it.value();
  row["created_at"] = str(q.value(2).toString());
  return row;
}

std::vector<Json> docsOf(Service &s, const QString &schoolId, const QString &kind) {
  QSqlQuery q = s.db.run(u"SELECT id, data, created_at FROM records WHERE school_id = ? AND kind = ? ORDER BY created_at, rowid"_s,
                         {schoolId, kind});
  std::vector<Json> out;
  while (q.next()) out.push_back(docRow(q));
  return out;
}

Json listOf(const std::vector<Json> &rows) {
  Json items = Json::array();
  for (const Json &r : rows) items.push_back(r);
  Json meta = Json::object();
  meta["total"] = qint64(rows.size());
  meta["page"] = 1;
  meta["pages"] = 1;
  return Json{{"items", items}, {"meta", meta}};
}

// ---- the student ---------------------------------------------------------------------------

Reply oneStudent(Service &s, const Request &r) {
  mayReadStudent(s, r, r.params[0]);
  // a college keeps its students with their batches, the roll its office lists
  return {200, studentOf(s, schoolProfile(r), r.params[0])};
}

// The body's "section_id", when it names one, as a section of the school or a running batch of a
// college; any other answers 422.
std::optional<QString> knownSection(Service &s, const QString &school, const Json &body) {
  const std::optional<QString> section = optionalText(body, "section_id");
  if (section && !college::sectionNames(s.db, school, *section))
    invalid(422, u"section_id names no section of this school."_s, u"invalid_field"_s, Json{{"field", "section_id"}});
  return section;
}

// The login a pupil record names: one this school made for a pupil (New Admission's), which signs
// in nowhere but as a pupil here and is no other pupil's. Anyone else's account is refused, so no
// record can hand a pupil's login, or a pupil's records, to someone else.
std::optional<QString> pupilLogin(Service &s, const QString &school, const Json &body, const QString &studentId = {}) {
  const std::optional<QString> named = optionalText(body, "user_id");
  if (!named || named->trimmed().isEmpty()) return std::nullopt;
  const QString userId = named->trimmed();
  const bool made = s.db.scalar(u"SELECT 1 FROM login_homes WHERE user_id = ? AND school_id = ?"_s, {userId, school}).isValid() &&
                    s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ? AND school_id = ? AND role = 'student'"_s,
                                {userId, school})
                        .isValid() &&
                    !s.db.scalar(u"SELECT 1 FROM memberships WHERE user_id = ? AND (school_id <> ? OR role <> 'student')"_s,
                                 {userId, school})
                         .isValid();
  const bool taken = s.db.scalar(u"SELECT 1 FROM students WHERE user_id = ? AND id IS NOT ?"_s, {userId, studentId}).isValid();
  if (!made || taken)
    invalid(409, u"That account is not a pupil's login this school made, or another pupil already signs in with it, so "
                 "this record cannot name it. Use \"Create login\" on the student to make the pupil's own login."_s,
            u"account_elsewhere"_s, Json{{"field", "user_id"}});
  return userId;
}

void insertStudentRow(Service &s, const Request &r, const QString &id, const QString &admissionNo, const QString &first,
                      const std::optional<QString> &section, const std::optional<QString> &login, const Json &profile);

// A pupil's names, as the forms send them, at most 200 characters each: the forms' one "Name"
// field is what is refused.
void requirePupilNameBound(const Json &body) {
  for (const char *key : {"first_name", "last_name"})
    if (optionalText(body, key).value_or(QString()).trimmed().size() > 200)
      invalid(422, u"The name is too long: at most 200 characters."_s, u"invalid_field"_s, Json{{"field", key}});
}

// The year a placement names: the body's `academic_year_id` when the school has that year (any
// other is refused), else none, which places her in the current year.
QString placementYear(Service &s, const Request &r, const Json &body) {
  const std::optional<QString> year = body.contains("academic_year_id") && !body["academic_year_id"].is_null()
                                          ? optionalText(body, "academic_year_id")
                                          : std::nullopt;
  if (!year || year->trimmed().isEmpty()) return {};
  if (!s.db.scalar(u"SELECT 1 FROM academic_years WHERE school_id = ? AND id = ?"_s, {schoolProfile(r), year->trimmed()}).isValid())
    invalid(422, u"No such academic year."_s, u"invalid_field"_s, Json{{"field", "academic_year_id"}});
  return year->trimmed();
}

Reply createStudent(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  // a blank number lets the school's series issue the next one; the number the form was given
  // from the series is issued as it is saved, so the series moves past it
  QString admissionNo = optionalText(body, "admission_no").value_or(QString()).trimmed();
  if (admissionNo.isEmpty() || admissionNo == nextAdmissionNumber(s, schoolProfile(r)))
    admissionNo = issueAdmissionNumber(s, schoolProfile(r));
  const QString first = requiredText(body, "first_name").trimmed();
  if (admissionNo.isEmpty()) invalid(422, u"admission_no is required."_s, u"missing_field"_s, Json{{"field", "admission_no"}});
  if (first.isEmpty()) invalid(422, u"first_name is required."_s, u"missing_field"_s, Json{{"field", "first_name"}});
  requirePupilNameBound(body);
  if (s.db.scalar(u"SELECT COUNT(*) FROM students WHERE school_id = ? AND admission_no = ?"_s, {schoolProfile(r), admissionNo}).toInt() > 0)
    invalid(409, u"Admission number "_s + admissionNo + u" is already taken."_s, u"duplicate"_s, Json{{"field", "admission_no"}});
  std::optional<QString> section = knownSection(s, schoolProfile(r), body);
  const std::optional<QString> login = pupilLogin(s, schoolProfile(r), body);
  const QString id = newId();
  const Json profile = body.contains("profile") && body["profile"].is_object() ? body["profile"] : Json::object();
  // a college keeps its students on its own roll, with their batches; its row here holds the login
  Json withNumber = body;
  withNumber["admission_no"] = str(admissionNo);
  std::optional<Json> onRoll;
  s.db.atomically([&] {
    onRoll = college::deskAdmitStudent(s.db, schoolProfile(r), id, withNumber);
    if (onRoll) section.reset();
    insertStudentRow(s, r, id, admissionNo, first, section, login, profile);
    if (section) placements::place(s.db, schoolProfile(r), id, placementYear(s, r, body));
    // its admission fee is the class's: the section's class, else the class the form names, when the school has it
    QVariant klass;
    if (section)
      klass = s.db.scalar(u"SELECT c.name FROM sections se JOIN classes c ON c.id = se.class_id WHERE se.school_id = ? AND se.id = ?"_s,
                          {schoolProfile(r), *section});
    else if (profile.contains("className") && profile["className"].is_string())
      klass = s.db.scalar(u"SELECT name FROM classes WHERE school_id = ? AND name = ?"_s,
                          {schoolProfile(r), qstr(profile["className"].get<std::string>()).trimmed()});
    noteAdmission(s.db, schoolProfile(r), id, klass.isValid() ? klass.toString() : QString());
    // the one section whose rolls this login's admission then renumbers
    if (section)
      s.db.run(u"INSERT OR REPLACE INTO admitted_sections (school_id, user_id, section_id) VALUES (?, ?, ?)"_s,
               {schoolProfile(r), r.who().userId, *section});
  });
  if (onRoll) return {201, *onRoll};
  return {201, studentOf(s, schoolProfile(r), id)};
}

void insertStudentRow(Service &s, const Request &r, const QString &id, const QString &admissionNo, const QString &first,
                      const std::optional<QString> &section, const std::optional<QString> &login, const Json &profile) {
  const Json &body = r.body;
  s.db.run(u"INSERT INTO students (id, school_id, user_id, admission_no, first_name, last_name, gender, date_of_birth, roll_no, "
           "section_id, status, profile) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
           {id, schoolProfile(r), nullable(login), admissionNo, first, nullable(optionalText(body, "last_name")), nullable(optionalText(body, "gender")),
            nullable(optionalText(body, "date_of_birth")), nullable(optionalText(body, "roll_no")), nullable(section),
            optionalText(body, "status").value_or(u"active"_s), jsonText(profile)});
}

// The pages that change a pupil's file; the other pages that open the edit only renumber.
const QString fileEditPages = u"admission::/students,admission::/students/bulk-update,admission::/students/promote"_s;

// Start Admission's renumbering of the section it has just admitted a pupil into: one pupil's
// roll, set to the place its name takes in that section's name order (equal names share their
// places), and nothing else of the pupil.
void requireRenumbering(Service &s, const Request &r, const Json &body) {
  const QString school = schoolProfile(r);
  if (body.size() != 1 || !body.contains("roll_no"))
    fail(403, u"Start Admission renumbers only the rolls of the section it admitted a pupil into; a pupil's other "
              "details are changed on All Students."_s);
  const std::optional<QString> roll = optionalText(body, "roll_no");
  QSqlQuery own = s.db.run(u"SELECT section_id, first_name, last_name FROM students WHERE school_id = ? AND id = ?"_s,
                           {school, r.params[0]});
  if (!own.next()) fail(404, u"Student not found."_s);
  const QVariant admitted = s.db.scalar(
      u"SELECT section_id FROM admitted_sections WHERE school_id = ? AND user_id = ?"_s, {school, r.who().userId});
  if (own.value(0).isNull() || !admitted.isValid() || own.value(0).toString() != admitted.toString())
    fail(403, u"Start Admission renumbers only the rolls of the section it has just admitted a pupil into."_s);
  const auto nameKey = [](const QVariant &first, const QVariant &last) {
    return QString(first.toString() + u' ' + last.toString()).trimmed().toLower();
  };
  const QString key = nameKey(own.value(1), own.value(2));
  qint64 before = 0, upTo = 0;
  QSqlQuery q = s.db.run(u"SELECT first_name, last_name FROM students WHERE school_id = ? AND section_id = ?"_s,
                         {school, own.value(0)});
  while (q.next()) {
    const int order = QString::compare(nameKey(q.value(0), q.value(1)), key, Qt::CaseSensitive);
    before += order < 0;
    upTo += order <= 0;
  }
  bool ok = false;
  const qint64 n = roll ? roll->toLongLong(&ok) : 0;
  if (!ok || n <= before || n > upTo || *roll != QString::number(n))
    invalid(422,
            u"Rolls run 1, 2, 3… in the order of the pupils' names; this pupil's roll in its section is "_s +
                (upTo - before > 1 ? QString::number(before + 1) + u" to "_s + QString::number(upTo)
                                   : QString::number(upTo)) +
                u"."_s,
            u"invalid_field"_s, Json{{"field", "roll_no"}});
}

Reply updateStudent(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  if (!actsAsPrincipal(r.who()) && !grantedTree(s, r.who(), fileEditPages)) requireRenumbering(s, r, body);
  const bool renamed = body.contains("first_name") || body.contains("last_name") || body.contains("section_id");
  requirePupilNameBound(body);
  if (auto college = college::deskUpdateStudent(s.db, schoolProfile(r), r.params[0], body)) {
    if (renamed) refreshPupilCopies(s.db, schoolProfile(r), r.params[0]);
    return {200, *college};
  }
  const Json before = studentOf(s, schoolProfile(r), r.params[0]);
  knownSection(s, schoolProfile(r), body); // checked before anything is written
  const QString year = placementYear(s, r, body);
  const bool placing = body.contains("section_id") || !year.isEmpty();
  if (placing) placements::settle(s.db, schoolProfile(r), r.params[0]);
  // a record is given a login once; "Delete student" is what releases it
  const QString held = before["user_id"].is_string() ? qstr(before["user_id"].get<std::string>()) : QString();
  std::optional<QString> login;
  if (body.contains("user_id")) {
    login = pupilLogin(s, schoolProfile(r), body, r.params[0]);
    if (!held.isEmpty() && login.value_or(QString()) != held)
      invalid(409, u"This student already has a login; a record keeps the login it was given."_s, u"account_elsewhere"_s,
              Json{{"field", "user_id"}});
  }
  const auto profile = body.find("profile");
  if (profile != body.end() && !profile->is_object())
    invalid(422, u"profile must be an object."_s, u"invalid_field"_s, Json{{"field", "profile"}});
  for (const char *key : {"roll_no", "section_id", "status", "first_name", "last_name", "gender", "date_of_birth"}) {
    if (!body.contains(key)) continue;
    // a student always has a first name and a status: those may be changed, not cleared
    const bool kept = qstrcmp(key, "first_name") == 0 || qstrcmp(key, "status") == 0;
    s.db.run(u"UPDATE students SET "_s + QString::fromLatin1(key) + u" = ? WHERE school_id = ? AND id = ?"_s,
             {kept ? QVariant(requiredText(body, key).trimmed()) : nullable(optionalText(body, key)), schoolProfile(r), r.params[0]});
  }
  if (login && held.isEmpty())
    s.db.run(u"UPDATE students SET user_id = ? WHERE school_id = ? AND id = ?"_s, {*login, schoolProfile(r), r.params[0]});
  if (profile != body.end()) {
    // the edit form sends the details it shows; what it does not show (the login's address, the
    // admission's facts) stays as stored
    Json stored = studentOf(s, schoolProfile(r), r.params[0])["profile"];
    if (!stored.is_object()) stored = Json::object();
    for (auto it = profile->begin(); it != profile->end(); ++it)
      stored[it.key()] = it.value();
    s.db.run(u"UPDATE students SET profile = ? WHERE school_id = ? AND id = ?"_s,
             {jsonText(stored), schoolProfile(r), r.params[0]});
  }
  // her bills, bed, passes, leave and loans name her as she is now
  if (renamed) refreshPupilCopies(s.db, schoolProfile(r), r.params[0]);
  if (placing) placements::place(s.db, schoolProfile(r), r.params[0], year);
  return {200, studentOf(s, schoolProfile(r), r.params[0])};
}

Reply deleteStudent(Service &s, const Request &r) {
  requireStaff(r.who());
  return {200, deactivateStudent(s, schoolProfile(r), r.params[0])};
}

// The pupil's placements, latest first: her enrolment and each promotion with the year it named.
Reply enrollments(Service &s, const Request &r) {
  mayReadStudent(s, r, r.params[0]);
  studentOf(s, schoolProfile(r), r.params[0]);
  return {200, Json{{"items", placements::history(s.db, schoolProfile(r), r.params[0])}}};
}

// ---- progress ------------------------------------------------------------------------------

// A pupil's marks paper by paper, each flagged with whether its exam's result is out, whichever
// section she sat them in. A family gets no mark of a result the school holds back, nor of an
// exam switched off: those rows are left out, not only flagged.
std::vector<Json> resultRows(Service &s, const QString &schoolId, const QString &studentId, bool family,
                             std::map<QString, grading::Scale> *scales = nullptr) {
  std::vector<Json> rows;
  std::map<QString, grading::Scale> byScheme; // each exam is graded by its own scheme
  // a college's marks are its published course results, the ones its student's own pages read
  if (const auto grades = college::studentGrades(s.db, schoolId, studentId)) {
    for (Json row : (*grades)["items"]) {
      row["is_absent"] = false;
      row["grade_letter"] = row.value("grade", Json());
      rows.push_back(std::move(row));
    }
    return rows;
  }
  QSqlQuery q = s.db.run(u"SELECT e.data, p.data, m.marks_obtained, m.is_absent, m.remarks FROM paper_marks m "
                         "JOIN exam_papers p ON p.id = m.paper_id JOIN exams e ON e.id = p.exam_id "
                         "WHERE m.school_id = ? AND m.student_id = ? ORDER BY e.created_at, p.position"_s,
                         {schoolId, studentId});
  while (q.next()) {
    const Json exam = jsonColumn(q.value(0));
    const bool published = exam.value("result_status", Json()) == Json("published");
    if (family && !published) continue;
    // an exam switched off is hidden from families, as their Exams page hides it
    if (family && exam.value("is_enabled", Json(true)) == Json(false)) continue;
    const Json paper = jsonColumn(q.value(1));
    const bool absent = q.value(3).toInt() != 0;
    const double max = paper.value("max_marks", 0.0);
    Json row = Json::object();
    row["exam"] = exam.value("name", Json(""));
    row["exam_type"] = exam.value("exam_type", Json(""));
    row["exam_date"] = paper.value("paper_date", Json(""));
    row["subject"] = paper.value("subject_name", Json(""));
    const double marks = q.value(2).toDouble();
    // whole marks go out as whole numbers, as a marks sheet writes them
    row["marks_obtained"] = q.value(2).isNull() ? Json(nullptr) : marks == std::floor(marks) ? Json(qint64(marks)) : Json(marks);
    row["max_marks"] = max == std::floor(max) ? Json(qint64(max)) : Json(max);
    row["is_absent"] = absent;
    row["published"] = published;
    const double pct = q.value(2).isNull() || max <= 0 ? -1 : q.value(2).toDouble() / max * 100;
    const QString scheme = valueText(exam.value("grading_scheme_id", Json()));
    if (!byScheme.count(scheme)) byScheme.emplace(scheme, grading::examScale(s.db, schoolId, exam));
    const grading::Scale &scale = byScheme.at(scheme);
    if (scales) scales->emplace(textOf(exam, "name"), scale);
    row["grade_letter"] = pct < 0 ? Json(nullptr) : Json(str(scale.letterFor(pct)));
    row["remarks"] = textOrNull(q.value(4));
    rows.push_back(row);
  }
  return rows;
}

Reply results(Service &s, const Request &r) {
  mayReadStudent(s, r, r.params[0]);
  return {200, listOf(resultRows(s, schoolProfile(r), r.params[0], isFamily(r.who())))};
}

Json totalsOf(Service &s, const QString &schoolId, const QString &studentId, const QString &from, const QString &to) {
  // a college keeps its attendance by the hours of its classes, as its student's home counts them
  if (auto hours = college::studentHourTotals(s.db, schoolId, studentId, from, to)) return *hours;
  QSqlQuery q = s.db.run(u"SELECT COUNT(*), SUM(status = 'present'), SUM(status = 'late'), SUM(status = 'absent') FROM attendance "
                         "WHERE school_id = ? AND person_type = 'student' AND person_id = ? AND date >= ? AND date <= ?"_s,
                         {schoolId, studentId, from, to});
  q.next();
  return Json{{"working_days", q.value(0).toLongLong()},
              {"present", q.value(1).toLongLong()},
              {"late", q.value(2).toLongLong()},
              {"absent", q.value(3).toLongLong()}};
}

Reply studentTotals(Service &s, const Request &r) {
  const QString id = r.arg(u"student_id"_s).value_or(QString());
  const QString from = r.arg(u"start"_s).value_or(QString());
  const QString to = r.arg(u"end"_s).value_or(QString());
  if (id.isEmpty() || from.isEmpty() || to.isEmpty()) fail(422, u"student_id, start and end are required."_s);
  mayReadStudent(s, r, id);
  return {200, totalsOf(s, schoolProfile(r), id, from, to)};
}

// Each subject's periods held for the student in the range, from the period register, and how
// many of them the student attended (a late mark counts as attended).
Reply subjectAttendance(Service &s, const Request &r) {
  mayReadStudent(s, r, r.params[0]);
  studentOf(s, schoolProfile(r), r.params[0]); // 404 for a student the school does not hold
  const QString from = r.arg(u"from"_s).value_or(QString()), to = r.arg(u"to"_s).value_or(QString());
  struct Tally {
    qint64 held = 0, attended = 0;
  };
  QMap<QString, Tally> bySubject;
  const auto count = [&](const QString &date, const QString &subject, bool attended) {
    if ((!from.isEmpty() && date < from) || (!to.isEmpty() && date > to)) return;
    Tally &t = bySubject[subject];
    ++t.held;
    t.attended += attended;
  };
  // a college's hours of each course's classes, as its student's own attendance lists them
  if (const auto hours = college::studentClassHours(s.db, schoolProfile(r), r.params[0])) {
    for (const Json &h : *hours) count(textOf(h, "date"), textOf(h, "subject"), textOf(h, "status") == u"present"_s);
  } else {
    // every section's sheets that hold a mark of hers: a move keeps the periods attended before
    // it, as the family's figures count them
    for (const attendance::PeriodMark &p : attendance::pupilPeriodMarks(s.db, schoolProfile(r), r.params[0]))
      count(p.date, p.subjectText(), p.status != u"absent"_s);
  }
  Json subjects = Json::array();
  for (auto it = bySubject.begin(); it != bySubject.end(); ++it)
    subjects.push_back(Json{{"subject", str(it.key())}, {"held", it->held}, {"attended", it->attended},
                            {"percent", std::round(1000.0 * double(it->attended) / double(it->held)) / 10.0}});
  return {200, Json{{"subjects", subjects}}};
}

// ---- custom fields (the bus routes are transport's) -------------------------------------------------------------

Reply customFields(Service &, const Request &r) {
  if (r.arg(u"entity"_s).value_or(u"student"_s) != u"student"_s) return {200, Json{{"items", Json::array()}}};
  Json items = Json::array();
  items.push_back(Json{{"field_key", "house"},
                       {"label", "House"},
                       {"data_type", "select"},
                       {"active", true},
                       {"options", Json::array({Json{{"value", "red"}, {"label", "Red House"}},
                                                Json{{"value", "blue"}, {"label", "Blue House"}},
                                                Json{{"value", "green"}, {"label", "Green House"}}})}});
  items.push_back(Json{{"field_key", "mother_tongue"}, {"label", "Mother tongue"}, {"data_type", "text"}, {"active", true}});
  items.push_back(Json{{"field_key", "rte_quota"}, {"label", "Admitted under RTE"}, {"data_type", "boolean"}, {"active", true}});
  items.push_back(Json{{"field_key", "old_roll"}, {"label", "Old roll number"}, {"data_type", "text"}, {"active", false}});
  return {200, Json{{"items", items}}};
}

// ---- document vault --------------------------------------------------------------------------

Json documentTypes() {
  return Json::array({Json{{"key", "birth_certificate"}, {"label", "Birth certificate"}},
                      Json{{"key", "aadhaar"}, {"label", "Aadhaar card"}},
                      Json{{"key", "transfer_certificate"}, {"label", "Transfer certificate"}},
                      Json{{"key", "report_card"}, {"label", "Previous report card"}},
                      Json{{"key", "photo"}, {"label", "Passport photo"}},
                      Json{{"key", "medical"}, {"label", "Medical certificate"}}});
}

QString typeLabel(const QString &key) {
  for (const Json &t : documentTypes())
    if (textOf(t, "key") == key) return textOf(t, "label");
  return key;
}

Json vaultRow(Json row) {
  if (!row.contains("status")) row["status"] = "pending";
  if (!row.contains("source")) row["source"] = textOf(row, "file_data").startsWith(u"data:"_s) ? "upload" : "admission";
  row["type_label"] = str(typeLabel(textOf(row, "doc_type")));
  if (!row.contains("size_bytes")) {
    const QString data = textOf(row, "file_data");
    const qsizetype comma = data.indexOf(u',');
    row["size_bytes"] = comma < 0 ? 0 : qint64((data.size() - comma - 1) * 3 / 4);
  }
  if (!row.contains("uploaded_at")) row["uploaded_at"] = row["created_at"];
  const QString expires = textOf(row, "expires_on");
  row["expired"] = !expires.isEmpty() && expires.left(10) < QDate::currentDate().toString(Qt::ISODate);
  if (!row.contains("title") || row["title"].is_null()) row["title"] = row.value("file_name", Json(""));
  row.erase("file_data");
  return row;
}

Reply studentDocuments(Service &s, const Request &r) {
  mayReadPupilDocuments(s, r, r.params[0], false);
  studentOf(s, schoolProfile(r), r.params[0]);
  std::vector<Json> rows;
  for (Json &row : docsOf(s, schoolProfile(r), documentKind))
    if (textOf(row, "student_id") == r.params[0]) rows.push_back(vaultRow(std::move(row)));
  return {200, listOf(rows)};
}

Reply documentTypesReply(Service &, const Request &) { return {200, Json{{"items", documentTypes()}}}; }

Reply setDocumentStatus(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString status = requiredText(body, "status");
  if (!QStringList{u"pending"_s, u"verified"_s, u"rejected"_s, u"archived"_s}.contains(status))
    invalid(422, u"status must be pending, verified, rejected or archived."_s, u"invalid_field"_s, Json{{"field", "status"}});
  QSqlQuery q = s.db.run(u"SELECT id, data, created_at FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s,
                         {schoolProfile(r), documentKind, r.params[0]});
  if (!q.next()) fail(404, u"Document not found."_s);
  Json data = jsonColumn(q.value(1));
  data["status"] = str(status);
  if (const auto note = optionalText(body, "note")) data["note"] = str(*note);
  else if (status == u"verified"_s) data.erase("note");
  s.db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE school_id = ? AND kind = ? AND id = ?"_s,
           {jsonText(data), QDateTime::currentDateTimeUtc().toString(Qt::ISODate), schoolProfile(r), documentKind, r.params[0]});
  QSqlQuery again = s.db.run(u"SELECT id, data, created_at FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s,
                             {schoolProfile(r), documentKind, r.params[0]});
  again.next();
  return {200, vaultRow(docRow(again))};
}

// ---- portfolio -------------------------------------------------------------------------------

Reply portfolio(Service &s, const Request &r) {
  mayReadStudent(s, r, r.params[0]);
  const QString schoolId = schoolProfile(r);
  const QString id = r.params[0];
  Json st = studentOf(s, schoolId, id); // not const: a missing member reads as null
  Json student = Json::object();
  student["name"] = str(QString(textOf(st, "first_name") + u' ' + textOf(st, "last_name")).trimmed());
  student["photo"] = st["profile"].value("photoUrl", Json(""));
  student["class_name"] = st["class_name"];
  student["section_name"] = st["section_name"];
  student["admission_no"] = st["admission_no"];
  student["date_of_birth"] = st["date_of_birth"];

  // one entry per exam, its marks over the papers that were sat
  Json exams = Json::array();
  std::vector<QString> order;
  std::map<QString, Json> byExam;
  std::map<QString, grading::Scale> scales;
  for (const Json &row : resultRows(s, schoolId, id, isFamily(r.who()), &scales)) {
    const QString name = textOf(row, "exam");
    if (!byExam.count(name)) {
      order.push_back(name);
      byExam[name] = Json{{"name", str(name)},
                          {"obtained", 0.0},
                          {"max", 0.0},
                          {"subjects", Json::array()},
                          {"published", true}};
    }
    Json &e = byExam[name];
    if (row.value("published", true) != true) e["published"] = false;
    const bool absent = row.value("is_absent", false);
    e["subjects"].push_back(Json{{"subject", row["subject"]}, {"absent", absent}, {"marks", row["marks_obtained"]}, {"max", row["max_marks"]}});
    e["max"] = e["max"].get<double>() + row.value("max_marks", 0.0);
    if (row["marks_obtained"].is_number()) e["obtained"] = e["obtained"].get<double>() + row["marks_obtained"].get<double>();
  }
  for (const QString &name : order) {
    Json e = byExam[name];
    const double max = e["max"].get<double>();
    const double pct = max > 0 ? std::round(e["obtained"].get<double>() / max * 1000) / 10 : 0;
    exams.push_back(Json{{"name", e["name"]},
                         {"percentage", pct},
                         {"grade", str((scales.count(name) ? scales.at(name) : grading::schoolScale(s.db, schoolId)).letterFor(pct))},
                         {"rank", nullptr},
                         {"of", nullptr},
                         {"subjects", e["subjects"]},
                         {"published", e["published"]}});
  }

  Json attendance = Json::array();
  // a college's attendance is of its student's semester, the hours its home counts
  std::vector<std::array<QString, 3>> sessions;
  if (const QString term = college::studentTerm(s.db, schoolId, id); !term.isEmpty()) sessions.push_back({term, QString(), u"9999-12-31"_s});
  for (QSqlQuery y = s.db.run(u"SELECT name, start_date, end_date FROM academic_years WHERE school_id = ? ORDER BY start_date"_s, {schoolId});
       y.next();)
    sessions.push_back({y.value(0).toString(), y.value(1).toString(), y.value(2).toString()});
  for (const auto &[session, from, to] : sessions) {
    const Json t = totalsOf(s, schoolId, id, from, to);
    const qint64 days = t["working_days"].get<qint64>();
    const qint64 present = t["present"].get<qint64>() + t["late"].get<qint64>();
    attendance.push_back(Json{{"session", str(session)},
                              {"days", days},
                              {"present", t["present"]},
                              {"late", t["late"]},
                              {"absent", t["absent"]},
                              {"percent", days > 0 ? qint64(std::round(double(present) * 100 / double(days))) : 0}});
  }

  Json achievements = Json::array(), activities = Json::array();
  for (const Json &rec : docsOf(s, schoolId, studentRecordKind)) {
    if (textOf(rec, "student_id") != id) continue;
    const QString kind = textOf(rec, "kind");
    Json line{{"title", rec.value("title", Json(""))},
              {"category", rec.value("category", Json(""))},
              {"date", rec.value("occurred_on", Json(""))},
              {"note", rec.value("note", Json(""))}};
    if (kind == u"achievement"_s) {
      line["points"] = rec.value("points", Json(0));
      achievements.push_back(line);
    } else if (kind == u"activity"_s) {
      activities.push_back(line);
    }
  }

  Json ratings = Json::array();
  std::vector<QString> categories;
  std::map<QString, std::pair<double, int>> sums;
  for (const Json &rec : docsOf(s, schoolId, ratingKind)) {
    if (textOf(rec, "student_id") != id) continue;
    const QString c = textOf(rec, "category");
    if (!sums.count(c)) categories.push_back(c);
    sums[c].first += rec.value("rating", 0.0);
    sums[c].second += 1;
  }
  for (const QString &c : categories)
    ratings.push_back(Json{{"category", str(c)},
                           {"average", std::round(sums[c].first / sums[c].second * 100) / 100},
                           {"count", sums[c].second}});

  Json history = Json::array();
  const Reply past = enrollments(s, r); // named: a loop over a member of a temporary reads freed memory
  for (const Json &e : past.body["items"])
    history.push_back(Json{{"session", e["session_name"]},
                           {"class_name", e["class_name"]},
                           {"section_name", e["section_name"]},
                           {"status", e["is_current"].get<bool>() ? "current" : textOf(e, "status").toStdString()}});

  qint64 verified = 0, onFile = 0;
  for (const Json &doc : docsOf(s, schoolId, documentKind)) {
    if (textOf(doc, "student_id") != id) continue;
    const Json row = vaultRow(doc);
    if (textOf(row, "source") != u"upload"_s) continue;
    ++onFile;
    if (textOf(row, "status") == u"verified"_s) ++verified;
  }

  Json reply = Json::object();
  reply["student"] = student;
  reply["exams"] = exams;
  reply["attendance"] = attendance;
  reply["achievements"] = achievements;
  reply["activities"] = activities;
  reply["ratings"] = ratings;
  reply["history"] = history;
  reply["documents"] = Json{{"verified", verified}, {"on_file", onFile}};
  return {200, reply};
}

} // namespace

Json deactivateStudent(Service &s, const QString &schoolId, const QString &studentId) {
  const Json st = studentOf(s, schoolId, studentId);
  s.db.run(u"UPDATE students SET status = 'inactive', user_id = NULL WHERE school_id = ? AND id = ?"_s, {schoolId, studentId});
  // a college's roll is its own record, which the row above only mirrors for a login
  college::deskDeactivateStudent(s.db, schoolId, studentId);
  // released once no record names it, so that a login nothing else holds is erased; a login the
  // platform's delete already unlinked is the one the record remembers signing in with
  QString login = st["user_id"].is_string() ? qstr(st["user_id"].get<std::string>()) : QString();
  if (login.isEmpty() && st["profile"].is_object()) login = unlinkedPupilLogin(s, schoolId, textOf(st["profile"], "loginEmail"));
  if (!login.isEmpty()) releaseStudentLogin(s, schoolId, login);
  return studentOf(s, schoolId, studentId);
}

bool readsPupilDocuments(Service &s, const Claims &who, bool fromRecords) {
  if (isFamily(who)) return false;
  if (actsAsPrincipal(who)) return true;
  // the students' list opens the profile whose Documents tab shows them; the register lists them
  for (const QString &page : {u"/students"_s, u"/students/documents"_s})
    if (grantedTree(s, who, u"admission"_s, page)) return true;
  // the health pages' entries carry documents and open them
  return fromRecords && grantedTree(s, who, u"health::/healthcare,health::/medical-room"_s);
}

void mayReadPupilDocuments(Service &s, const Request &r, const QString &studentId, bool fromRecords) {
  if (isFamily(r.who())) return mayReadStudent(s, r, studentId);
  if (!readsPupilDocuments(s, r.who(), fromRecords))
    fail(403, u"A pupil's documents are kept by the admission office: only the principal and the staff given its pages "
              "may see them."_s);
}

std::vector<Json> studentResultRows(Service &s, const QString &schoolId, const QString &studentId,
                                    bool family) {
  return resultRows(s, schoolId, studentId, family);
}

void addProfileRoutes(Router &router, Service &s) {
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("POST", "/api/erp/students", createStudent);
  on("GET", "/api/erp/students/{}", oneStudent, members);
  on("PATCH", "/api/erp/students/{}", updateStudent);
  on("DELETE", "/api/erp/students/{}", deleteStudent);
  on("GET", "/api/erp/students/{}/enrollments", enrollments, members);
  on("GET", "/api/erp/students/{}/portfolio", portfolio, members);
  // the family's own view of a child's portfolio and papers
  on("GET", "/api/erp/guardians/me/children/{}/portfolio", [](Service &s, const Request &r) {
    ownChild(s, r, r.params[0]);
    return portfolio(s, r);
  }, members);
  on("GET", "/api/erp/guardians/me/children/{}/documents", [](Service &s, const Request &r) {
    ownChild(s, r, r.params[0]);
    return studentDocuments(s, r);
  }, members);
  on("GET", "/api/erp/students/{}/documents", studentDocuments, members);
  on("GET", "/api/erp/student-documents/types", documentTypesReply);
  on("PATCH", "/api/erp/student-documents/{}", setDocumentStatus);
  on("GET", "/api/lms/results/by-student/{}", results, members);
  on("GET", "/api/erp/attendance/student-totals", studentTotals);
  on("GET", "/api/erp/period-attendance/students/{}", subjectAttendance);
  on("GET", "/api/erp/custom-fields", customFields);
}

} // namespace kavrel::standin
