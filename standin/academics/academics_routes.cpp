// The academic structure as the principal edits it: each class's year or semester rows, the
// subjects list, and who teaches each subject in each section (the teaching assignments the
// teacher desk and the timetable read).
#include "college/college_desk.h"
#include "records/desk_rows.h"
#include "service/list_query.h"
#include "service/routes.h"
#include "setup/class_years.h"

#include <QSet>
#include <QSqlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {


// A missing key and a null both come back as an empty string, and a value that is not a string
// comes back as its JSON text, so 7 reads "7". Callers can therefore compare ids and test for
// blank without checking the type first.
QString textAt(const Json &j, const char *key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return {};
  if (it->is_string()) return qstr(it->get<std::string>());
  return qstr(it->dump());
}

// ---- class details -------------------------------------------------------------------------

// "a", "a and b", "a, b and c".
QString inWords(const QStringList &names) {
  // QStringList::value gives an empty string for an empty list, so no names make an empty phrase
  // and one name stands alone. With a, b and c, the first two are joined by the comma and the last
  // is added after "and".
  if (names.size() < 2) return names.value(0);
  return names.mid(0, names.size() - 1).join(u", "_s) + u" and "_s + names.back();
}

// Whether two year numbers name one year: 2 and "2" alike.
bool sameYearNo(const Json &a, const Json &b) {
  const std::optional<double> x = valueNumber(a), y = valueNumber(b);
  // Once either side reads as a number the two optionals are compared, so a number never equals a
  // text that is not one. The trimmed texts decide only when neither side is a number.
  if (x || y) return x == y;
  return valueText(a).trimmed() == valueText(b).trimmed();
}

// What still names a class's year row, in words ("the exams A and B and the subject C" are
// set on it), and how many they are.
std::pair<QString, qsizetype> namedOn(Service &s, const QString &school, const QString &rowId) {
  // The count goes back beside the words because the caller needs it twice: zero means the row is
  // free to go, and one or more picks the singular or plural of the refusal.
  QStringList exams, subjects;
  for (QSqlQuery q = s.db.run(u"SELECT json_extract(data, '$.name') FROM exams WHERE school_id = ? "
                              "AND json_extract(data, '$.class_year_detail_id') = ? ORDER BY created_at, id"_s,
                              {school, rowId});
       q.next();)
    exams << q.value(0).toString();
  // The year row a subject belongs to is kept in its subject_extra row, which shares the subject's
  // id. The join fetches the name and also leaves out extras whose subject no longer exists.
  for (QSqlQuery q = s.db.run(u"SELECT su.name FROM desk_rows x JOIN subjects su ON su.id = x.id AND su.school_id = x.school_id "
                              "WHERE x.school_id = ? AND x.kind = 'subject_extra' "
                              "AND json_extract(x.data, '$.class_year_detail_id') = ? ORDER BY su.name"_s,
                              {school, rowId});
       q.next();)
    subjects << q.value(0).toString();
  QStringList out;
  if (!exams.isEmpty()) out << (exams.size() == 1 ? u"the exam "_s : u"the exams "_s) + inWords(exams);
  if (!subjects.isEmpty()) out << (subjects.size() == 1 ? u"the subject "_s : u"the subjects "_s) + inWords(subjects);
  // The outer inWords joins the two groups, so exams A and B with subject C give "the exams A and
  // B and the subject C" and a count of 3. If only one group has names, it stands without an
  // "and".
  return {inWords(out), exams.size() + subjects.size()};
}

// The rows are written back whole, but each keeps its id: other records (exams, subjects) name
// a row by it. The row of the same year number keeps the id it had, so the first save of a
// class keeps the derived row's; a row taken out while anything names it is refused.
Reply saveClassDetails(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  // a college's programme is named as its batches' class
  const std::optional<QString> named = optionalText(body, "class_name");
  // A class_name is looked up as a college programme and must match one; class_id is required only
  // when no name was sent. From here on the programme's id serves as the class id, so both kinds
  // of school share the rest of the method.
  const std::optional<college::DeskProgramme> programme =
      named ? college::deskProgramme(s.db, r.school(), *named) : std::nullopt;
  if (named && !programme) fail(404, u"Class not found."_s);
  const QString classId = programme ? programme->id : requiredText(body, "class_id");
  if (!programme &&
      !s.db.scalar(u"SELECT 1 FROM classes WHERE school_id = ? AND id = ?"_s, {r.school(), classId})
           .isValid())
    fail(404, u"Class not found."_s);
  const QString year = optionalText(body, "academic_year_id").value_or(QString());
  const auto years = body.find("years");
  if (years == body.end() || !years->is_array()) invalid(422, u"years must be a list."_s, u"invalid_field"_s, Json{{"field", "years"}});
  // The old rows are read before anything is written, since both the matching of ids and the
  // in-use check below depend on them.
  const std::vector<Json> before = classyears::rowsOf(s.db, r.school(), classId, programme, year);
  // One flag for each old row, set when a sent year claims it. A claimed row cannot be claimed
  // again, so if year 2 is sent twice the first takes the old id and the second gets a new one.
  // Flags still false at the end mark the rows being taken out.
  std::vector<bool> kept(before.size(), false);
  const QString session = year.isEmpty() ? classyears::currentYear(s.db, r.school()) : year;
  Json stored = Json::array();
  for (const Json &y : *years) {
    if (!y.is_object()) invalid(422, u"Each year must be an object."_s, u"invalid_field"_s, Json{{"field", "years"}});
    const Json *was = nullptr;
    for (size_t i = 0; i < before.size() && !was; ++i)
      if (!kept[i] && sameYearNo(before[i].value("year_no", Json()), y.value("year_no", Json()))) {
        kept[i] = true;
        was = &before[i];
      }
    Json row = Json::object();
    // Exams and subjects point at this id, so a matched row must carry it over; a fresh id here
    // would leave them naming a row that is gone.
    row["id"] = was ? (*was)["id"] : Json(str(newId()));
    row["class_id"] = str(classId);
    // the year sent, else the one the row had, else the session the rows are read for
    const Json had = was ? was->value("academic_year_id", Json()) : Json();
    row["academic_year_id"] = !year.isEmpty() ? Json(str(year)) : !had.is_null() ? had : session.isEmpty() ? Json() : Json(str(session));
    // Just these keys are taken from the request. One that was not sent is stored as null, not
    // filled from the old row, so the caller has to send each year complete.
    for (const char *k : {"year_no", "name", "code", "max_internal_exam", "best_internal_count", "elective_subject_count",
                          "is_enabled"})
      row[k] = y.value(k, Json());
    const Json most = row["max_internal_exam"], best = row["best_internal_count"];
    // The limit is checked only when both counts are whole numbers, so a blank on either side
    // passes. Best 3 of 2 is refused, while best 2 of 2 is accepted.
    if (most.is_number_integer() && best.is_number_integer() && best.get<qint64>() > most.get<qint64>())
      invalid(422, u"Best-of count can't exceed the number of internal exams."_s, u"invalid_field"_s,
              Json{{"field", "best_internal_count"}});
    stored.push_back(row);
  }
  // Old rows that no sent year claimed are about to disappear. This loop runs before the delete,
  // so a refusal leaves the stored rows as they were. The first row still in use stops the save,
  // and its message names what holds it.
  for (size_t i = 0; i < before.size(); ++i) {
    if (kept[i]) continue;
    const auto [holders, count] = namedOn(s, r.school(), valueText(before[i].value("id", Json())));
    if (count == 0) continue;
    QString label = valueText(before[i].value("name", Json())).trimmed();
    // A row without a name is called by its number in the message, for example "Year 2".
    if (label.isEmpty()) label = u"Year "_s + valueText(before[i].value("year_no", Json()));
    invalid(409, label + u" can't be taken out: "_s + holders + (count == 1 ? u" is set on it. Move or delete it first."_s : u" are set on it. Move or delete them first."_s),
            u"in_use"_s, Json{{"field", "years"}});
  }
  // The delete must come before the inserts: it clears by owner, and the new rows go in under that
  // same owner, so running it afterwards would remove them too.
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND kind = 'class_year' AND owner = ?"_s,
           {r.school(), classyears::ownerOf(classId, year)});
  for (const Json &row : stored) insertDeskRow(s.db, r.school(), "class_year", classyears::ownerOf(classId, year), row);
  return {200, Json{{"items", stored}}};
}

// ---- subjects ------------------------------------------------------------------------------

const char *const subjectExtras[] = {"academic_year_id", "class_year_detail_id", "sort_order", "total_marks",
                                     "passing_marks",   "is_elective",          "is_enabled"};

// The subject's own columns come first and its subject_extra row is laid over them, apart from the
// id. A subject without extras is returned with the columns alone. The 404 for an unknown id also
// serves updateSubject and deleteSubject as their existence check.
Json subjectJson(Service &s, const QString &schoolId, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT id, name, code, class_id FROM subjects WHERE school_id = ? AND id = ?"_s, {schoolId, id});
  if (!q.next()) fail(404, u"Subject not found."_s);
  Json j{{"id", str(q.value(0).toString())},
         {"name", str(q.value(1).toString())},
         {"code", textOrNull(q.value(2))},
         {"class_id", textOrNull(q.value(3))}};
  if (const auto extra = deskRowById(s.db, schoolId, "subject_extra", id))
    for (auto it = extra->data.begin(); it != extra->data.end(); ++it)
      if (it.key() != "id") j[it.key()] = it.value();
  return j;
}

// Only keys present in the body are changed, so a partial update leaves the other extras alone,
// while a key sent as null is stored as null. The row is made on first use under the subject's id,
// which is how subjectJson and namedOn find it again.
void keepExtras(Service &s, const QString &schoolId, const QString &id, const Json &body) {
  std::optional<DeskRow> row = deskRowById(s.db, schoolId, "subject_extra", id);
  Json data = row ? row->data : Json{{"id", str(id)}};
  for (const char *k : subjectExtras)
    if (body.contains(k)) data[k] = body[k];
  if (row) saveDeskRow(s.db, schoolId, id, data);
  else insertDeskRow(s.db, schoolId, "subject_extra", id, data);
}

// A class's subjects are told apart by their codes on mark sheets and timetables: a second
// subject of one code in one class is refused. A blank code keys nothing.
void refuseTakenSubjectCode(Service &s, const QString &school, const std::optional<QString> &classId,
                            const std::optional<QString> &code, const QString &ownId) {
  // The code is compared trimmed and in lower case, so " MA1" and "ma1" count as the same code.
  const QString wanted = code.value_or(QString()).trimmed();
  if (wanted.isEmpty()) return;
  const QString inClass = classId.value_or(QString());
  // COALESCE puts subjects without a class into one group, so they are checked against each other
  // and not against those of a class. It also covers an empty ownId on create: a null string may
  // be bound as SQL NULL, and a comparison with NULL is never true, so the query would find no
  // duplicate.
  if (s.db.scalar(u"SELECT 1 FROM subjects WHERE school_id = ? AND COALESCE(class_id, '') = COALESCE(?, '') "
                  u"AND id <> COALESCE(?, '') "
                  "AND lower(trim(code)) = lower(?) LIMIT 1"_s,
                  {school, inClass, ownId, wanted})
          .isValid())
    invalid(409,
            wanted + (inClass.isEmpty() ? u" is already the code of another subject."_s
                                        : u" is already the code of another subject of this class."_s),
            u"duplicate"_s, Json{{"field", "code"}});
}

Reply createSubject(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString name = requiredText(body, "name").trimmed();
  // The trimmed name is tested again because a name made only of spaces is empty by now.
  if (name.isEmpty()) invalid(422, u"name is required."_s, u"invalid_field"_s, Json{{"field", "name"}});
  const std::optional<QString> classId = optionalText(body, "class_id");
  if (classId && !s.db.scalar(u"SELECT 1 FROM classes WHERE school_id = ? AND id = ?"_s, {r.school(), *classId}).isValid())
    fail(404, u"Class not found."_s);
  // The code check has to run before the insert. No id exists yet, so an empty one is passed and
  // no subject is excluded from the search.
  refuseTakenSubjectCode(s, r.school(), classId, optionalText(body, "code"), {});
  const QString id = newId();
  s.db.run(u"INSERT INTO subjects (id, school_id, class_id, name, code) VALUES (?, ?, ?, ?, ?)"_s,
           {id, r.school(), nullable(classId), name, nullable(optionalText(body, "code"))});
  // The extras are written before the reply is built, because subjectJson reads both rows back
  // from the database.
  keepExtras(s, r.school(), id, body);
  return {201, subjectJson(s, r.school(), id)};
}

Reply updateSubject(Service &s, const Request &r) {
  requireStaff(r.who());
  // The stored subject supplies the fields the request leaves out, and an unknown id ends here
  // with a 404 before the body is looked at.
  const Json current = subjectJson(s, r.school(), r.params[0]);
  const Json &body = requiredObject(r.body);
  const QString name = body.contains("name") ? requiredText(body, "name").trimmed() : qstr(current["name"].get<std::string>());
  // What matters is whether the key was sent, not whether it has a value, so leaving the code out
  // keeps the old one. textAt turns a stored null into an empty string, which is why the calls
  // below turn empty back into null.
  const std::optional<QString> code = body.contains("code") ? optionalText(body, "code") : std::optional<QString>(textAt(current, "code"));
  const std::optional<QString> classId =
      body.contains("class_id") ? optionalText(body, "class_id") : std::optional<QString>(textAt(current, "class_id"));
  refuseTakenSubjectCode(s, r.school(), classId && !classId->isEmpty() ? classId : std::nullopt, code,
                         r.params[0]);
  // An empty class must be stored as NULL: the grid finds subjects offered to the whole school
  // with "class_id IS NULL", and an empty string would match neither that test nor a class id.
  s.db.run(u"UPDATE subjects SET name = ?, code = ?, class_id = ? WHERE school_id = ? AND id = ?"_s,
           {name, nullable(code && !code->isEmpty() ? code : std::nullopt),
            nullable(classId && !classId->isEmpty() ? classId : std::nullopt), r.school(), r.params[0]});
  keepExtras(s, r.school(), r.params[0], body);
  return {200, subjectJson(s, r.school(), r.params[0])};
}

Reply deleteSubject(Service &s, const Request &r) {
  requireStaff(r.who());
  // Called for its 404 alone; the JSON it builds is not used.
  subjectJson(s, r.school(), r.params[0]);
  s.db.run(u"DELETE FROM subjects WHERE school_id = ? AND id = ?"_s, {r.school(), r.params[0]});
  // The extras live in a separate table row with the same id, so they have to be deleted along
  // with the subject.
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND kind = 'subject_extra' AND id = ?"_s, {r.school(), r.params[0]});
  return {200, Json{{"deleted", true}, {"id", str(r.params[0])}}};
}

// ---- teaching assignments ------------------------------------------------------------------

QString staffName(Service &s, const QString &schoolId, const QString &id) {
  // An unknown id gives an empty name. The trim removes the stray space when the first or last
  // name is blank.
  QSqlQuery q = s.db.run(u"SELECT first_name, last_name FROM staff WHERE school_id = ? AND id = ?"_s, {schoolId, id});
  if (!q.next()) return {};
  return QString(q.value(0).toString() + u' ' + q.value(1).toString()).trimmed();
}

// An assignment stored without a role counts as primary, and assignmentJson fills in the same
// default for the reply.
bool isPrimary(const Json &a) { return textAt(a, "role").isEmpty() || textAt(a, "role") == u"primary"; }

// Works on a copy, so the stored assignment is unchanged. The teacher's name is looked up on each
// read, since the assignment holds just the staff id, and a renamed teacher shows at once.
Json assignmentJson(Service &s, const QString &schoolId, const Json &a) {
  Json out = a;
  out["staff_name"] = str(staffName(s, schoolId, textAt(a, "staff_id")));
  if (!out.contains("role") || out["role"].is_null()) out["role"] = "primary";
  return out;
}

Reply grid(Service &s, const Request &r) {
  // When the college desk returns a reply, that is the answer; with none, the school's own classes
  // and sections are read.
  if (auto college = college::deskTeachingGrid(s, r)) return *college;
  const QString classId = r.arg(u"class_id"_s).value_or(QString());
  QSqlQuery c = s.db.run(u"SELECT id, name FROM classes WHERE school_id = ? AND id = ?"_s, {r.school(), classId});
  if (!c.next()) fail(404, u"Class not found."_s);
  const QString className = c.value(1).toString();
  Json sections = Json::array();
  QStringList sectionIds;
  QSqlQuery q = s.db.run(u"SELECT id, name, class_teacher_id FROM sections WHERE school_id = ? AND class_id = ? ORDER BY name"_s,
                         {r.school(), classId});
  while (q.next()) {
    const QString teacher = q.value(2).isNull() ? QString() : staffName(s, r.school(), q.value(2).toString());
    sections.push_back(Json{{"id", str(q.value(0).toString())},
                            {"name", str(q.value(1).toString())},
                            {"class_teacher", teacher.isEmpty() ? Json() : Json(str(teacher))}});
    sectionIds << q.value(0).toString();
  }
  Json cells = Json::object();
  QSet<QString> subjectsInClass;
  // Assignments are read for the whole school and narrowed to this class by their section id. The
  // class id stored inside the assignment is not consulted.
  for (const DeskRow &row : deskRows(s.db, r.school(), "assignment")) {
    const QString section = textAt(row.data, "section_id");
    if (!sectionIds.contains(section)) continue;
    // Section and subject ids joined by a colon name a cell, as in "s1:m1". A cell holds a list
    // because one subject can have a primary teacher, co-teachers and a lab teacher in the same
    // section. Cells without teachers have no entry.
    const std::string key = str(section + u':' + textAt(row.data, "subject_id"));
    if (!cells.contains(key)) cells[key] = Json::array();
    cells[key].push_back(assignmentJson(s, r.school(), row.data));
    subjectsInClass.insert(textAt(row.data, "subject_id"));
  }
  // a subject of no class is offered to every class; it counts as taught once someone teaches it here
  Json subjects = Json::array();
  bool schoolWide = false;
  qint64 unassigned = 0;
  QSqlQuery sq = s.db.run(u"SELECT id, name, class_id FROM subjects WHERE school_id = ? AND (class_id IS NULL OR class_id = ?) "
                          "ORDER BY name"_s,
                          {r.school(), classId});
  while (sq.next()) {
    const QString id = sq.value(0).toString();
    const bool wide = sq.value(2).isNull();
    schoolWide = schoolWide || wide;
    // A subject of this class is always taught. One offered to the whole school needs at least one
    // assignment here, in whatever role, or it would add an empty cell for each section to the
    // unassigned count.
    const bool taught = !wide || subjectsInClass.contains(id);
    subjects.push_back(Json{{"id", str(id)}, {"name", str(sq.value(1).toString())}, {"taught", taught}});
    if (!taught) continue;
    for (const QString &section : sectionIds) {
      bool staffed = false;
      if (auto it = cells.find(str(section + u':' + id)); it != cells.end())
        for (const Json &a : *it) staffed = staffed || isPrimary(a);
      // Only a primary teacher fills a cell, so one with just a co-teacher still counts. With 2
      // sections and 3 taught subjects there are 6 cells; if 4 have a primary teacher, unassigned
      // is 2.
      if (!staffed) ++unassigned;
    }
  }
  return {200, Json{{"class", Json{{"id", str(classId)}, {"name", str(className)}}},
                    {"school_wide_subjects", schoolWide},
                    {"sections", sections},
                    {"subjects", subjects},
                    {"cells", cells},
                    {"unassigned", unassigned}}};
}

// A checked section and subject with their names, gathered once by placeOf so that
// insertAssignment needs no lookups of its own.
struct Place {
  QString sectionId, sectionName, classId, className, subjectId, subjectName;
};

Place placeOf(Service &s, const Request &r, const Json &body) {
  Place p;
  p.sectionId = requiredText(body, "section_id");
  p.subjectId = requiredText(body, "subject_id");
  // The class is taken from the section through the join and not from the request, so the two
  // cannot disagree.
  QSqlQuery q = s.db.run(u"SELECT se.name, c.id, c.name FROM sections se JOIN classes c ON c.id = se.class_id "
                         "WHERE se.school_id = ? AND se.id = ?"_s,
                         {r.school(), p.sectionId});
  if (!q.next()) fail(404, u"Section not found."_s);
  p.sectionName = q.value(0).toString();
  p.classId = q.value(1).toString();
  p.className = q.value(2).toString();
  QSqlQuery sub = s.db.run(u"SELECT name FROM subjects WHERE school_id = ? AND id = ?"_s, {r.school(), p.subjectId});
  if (!sub.next()) fail(404, u"Subject not found."_s);
  p.subjectName = sub.value(0).toString();
  return p;
}

void requireActiveStaff(Service &s, const Request &r, const QString &staffId) {
  if (!s.db.scalar(u"SELECT 1 FROM staff WHERE school_id = ? AND id = ? AND status = 'active'"_s, {r.school(), staffId}).isValid())
    fail(404, u"No active staff member with that id."_s);
}

// The section, class and subject names are stored as copies beside their ids, so they stay as they
// were when the assignment was made. The row is owned by the staff id.
void insertAssignment(Service &s, const Request &r, const Place &p, const QString &staffId, const QString &role) {
  insertDeskRow(s.db, r.school(), "assignment", staffId,
                Json{{"id", str(newId())}, {"staff_id", str(staffId)}, {"section_id", str(p.sectionId)},
                     {"section", str(p.sectionName)}, {"class_id", str(p.classId)}, {"class_name", str(p.className)},
                     {"subject_id", str(p.subjectId)}, {"subject", str(p.subjectName)}, {"role", str(role)}});
}

void dropAssignment(Service &s, const Request &r, const QString &id) {
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND kind = 'assignment' AND id = ?"_s, {r.school(), id});
}

// Sets or clears the primary teacher of one cell; a request without staff_id clears it. The
// section, subject and teacher are checked before a row is dropped, so a bad id leaves the cell
// unchanged.
Reply setCell(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const std::optional<QString> staffId = optionalText(body, "staff_id");
  if (auto college = college::deskSetTeachingCell(s, r, staffId)) return *college;
  const Place p = placeOf(s, r, body);
  if (staffId) requireActiveStaff(s, r, *staffId);
  // Say A is primary, B has the lab and C is co-teacher. Setting B drops the rows of A and B,
  // keeps C and then adds B as primary, so B is not listed twice. Clearing the cell drops A alone.
  for (const DeskRow &row : deskRows(s.db, r.school(), "assignment")) {
    if (textAt(row.data, "section_id") != p.sectionId || textAt(row.data, "subject_id") != p.subjectId) continue;
    // the new subject teacher leaves any other role on the cell; the old one leaves the cell
    if (isPrimary(row.data) || (staffId && textAt(row.data, "staff_id") == *staffId)) dropAssignment(s, r, row.id);
  }
  if (staffId) insertAssignment(s, r, p, *staffId, u"primary"_s);
  return {200, Json{{"section_id", str(p.sectionId)}, {"subject_id", str(p.subjectId)}, {"staff_id", staffId ? Json(str(*staffId)) : Json()}}};
}

Reply addAssignment(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString staffId = requiredText(body, "staff_id");
  const QString role = optionalText(body, "role").value_or(u"co-teacher"_s);
  // The check is a lambda because its place differs: a college request has its role checked before
  // being handed over, while a school request first answers for an unknown section, subject or
  // teacher. Primary is refused in both, since setCell is where a primary teacher is replaced.
  const auto checkRole = [&] {
    if (role != u"co-teacher" && role != u"lab")
      invalid(422, u"role must be co-teacher or lab."_s, u"invalid_field"_s, Json{{"field", "role"}});
  };
  if (college::isCollegeSchool(s.db, r.school())) {
    checkRole();
    return *college::deskAddTeaching(s, r, staffId);
  }
  const Place p = placeOf(s, r, body);
  requireActiveStaff(s, r, staffId);
  checkRole();
  // The role is not compared, so the primary teacher of a cell cannot be added to it again as
  // co-teacher or for the lab.
  for (const DeskRow &row : deskRows(s.db, r.school(), "assignment"))
    if (textAt(row.data, "section_id") == p.sectionId && textAt(row.data, "subject_id") == p.subjectId &&
        textAt(row.data, "staff_id") == staffId)
      fail(409, u"This teacher already teaches this subject in this section."_s);
  insertAssignment(s, r, p, staffId, role);
  return {201, Json{{"ok", true}}};
}

Reply endAssignment(Service &s, const Request &r) {
  requireStaff(r.who());
  if (auto college = college::deskEndTeaching(s, r)) return *college;
  // The row is looked up first because a DELETE that matches nothing still succeeds, and the reply
  // would report a deletion that never happened.
  if (!deskRowById(s.db, r.school(), "assignment", r.params[0])) fail(404, u"Assignment not found."_s);
  dropAssignment(s, r, r.params[0]);
  return {200, Json{{"deleted", true}, {"id", str(r.params[0])}}};
}

Reply unmatched(Service &s, const Request &r) {
  Json items = Json::array();
  for (const DeskRow &row : deskRows(s.db, r.school(), "unmatched_mapping")) items.push_back(row.data);
  return {200, Json{{"items", items}}};
}

} // namespace

void addAcademicsRoutes(Router &router, Service &s) {
  // Wraps a plain function as a route handler. The handler keeps a reference to the service, not a
  // copy, so the service must outlive the router. Each "{}" in a path arrives in r.params, where
  // the handlers read it as the first entry.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &)) {
    router.add(method, QString::fromLatin1(path), Access::school, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("PUT", "/api/erp/class-details", saveClassDetails);
  on("POST", "/api/erp/subjects", createSubject);
  on("PATCH", "/api/erp/subjects/{}", updateSubject);
  on("DELETE", "/api/erp/subjects/{}", deleteSubject);
  on("GET", "/api/erp/teaching-assignments/grid", grid);
  on("GET", "/api/erp/teaching-assignments/unmatched", unmatched);
  on("PUT", "/api/erp/teaching-assignments/cell", setCell);
  on("POST", "/api/erp/teaching-assignments", addAssignment);
  on("DELETE", "/api/erp/teaching-assignments/{}", endAssignment);
}

} // namespace kavrel::standin
