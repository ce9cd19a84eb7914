// The school's structure as the set-up screens change it: classes and sections, academic
// years, houses, the student count of each section and the set-up completeness report.
#include "service/list_query.h"
#include "service/paging.h"
#include "college/college_desk.h"
#include "service/routes.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {


// Serves the routes that create, change and delete classes, sections, academic years and houses,
// and two reports on them. A write handler first checks the caller, then the ids and fields, then
// writes, and where a row remains it answers by reading that row back, so the reply shows what was
// stored. The helpers fail and invalid end the request: the code after them relies on their not
// returning. Queries are bound to the caller's school, so an id from another school is reported as
// not found. Classes, sections and years have tables of their own, while a house is a JSON
// document in the records table.
std::optional<qint64> optionalWhole(const Json &body, const char *key) {
  auto it = body.find(key);
  // A missing key and an explicit null mean the same, so a PATCH cannot clear a number by sending
  // null; the stored value stays.
  if (it == body.end() || it->is_null()) return std::nullopt;
  // A float without a fraction is accepted, so 40.0 is read as 40 while 40.5 is refused. Text such
  // as "40" is refused too.
  if (!it->is_number() || (it->is_number_float() && it->get<double>() != std::trunc(it->get<double>())))
    invalid(422, QString::fromLatin1(key) + u" must be a whole number."_s, u"invalid_field"_s, Json{{"field", key}});
  return it->get<qint64>();
}

// Raises a 404 unless the row belongs to the school. A table name cannot be a bound parameter, so
// it is joined into the SQL text; the callers pass fixed literals, and a new caller must do the
// same.
void requireRow(Service &s, const char *table, const QString &schoolId, const QString &id) {
  if (!s.db.scalar(u"SELECT 1 FROM "_s + QString::fromLatin1(table) + u" WHERE school_id = ? AND id = ?"_s, {schoolId, id})
           .isValid())
    fail(404, u"Not found."_s);
}

// The one stored sort_order goes out under two names, sort_order and level. The write handlers
// read it from the body only as level.
Json classJson(Service &s, const QString &schoolId, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT id, name, sort_order FROM classes WHERE school_id = ? AND id = ?"_s, {schoolId, id});
  if (!q.next()) fail(404, u"Class not found."_s);
  return Json{{"id", str(q.value(0).toString())},
              {"name", str(q.value(1).toString())},
              {"sort_order", q.value(2).toLongLong()},
              {"level", q.value(2).toLongLong()}};
}

// Besides building replies, this is how updateSection learns the section's stored name and class.
// A capacity that is NULL in the table comes out as 0.
Json sectionJson(Service &s, const QString &schoolId, const QString &id) {
  QSqlQuery q = s.db.run(
      u"SELECT id, class_id, name, capacity, class_teacher_id FROM sections WHERE school_id = ? AND id = ?"_s,
      {schoolId, id});
  if (!q.next()) fail(404, u"Section not found."_s);
  return Json{{"id", str(q.value(0).toString())},
              {"class_id", str(q.value(1).toString())},
              {"name", str(q.value(2).toString())},
              {"capacity", q.value(3).toLongLong()},
              {"class_teacher_id", textOrNull(q.value(4))}};
}

// Both ends are allowed, 1 and 200. No capacity passes, because creation then uses 40 and an
// update leaves the stored value alone.
void checkCapacity(std::optional<qint64> capacity) {
  if (capacity && (*capacity < 1 || *capacity > 200))
    invalid(422, u"Capacity must be between 1 and 200."_s, u"invalid_field"_s, Json{{"field", "capacity"}});
}

// A missing or null teacher passes, since null is how a section is left without one. Any other
// value must be the id of a staff member of the same school.
void checkTeacher(Service &s, const QString &schoolId, const Json &body) {
  auto it = body.find("class_teacher_id");
  if (it == body.end() || it->is_null()) return;
  if (!it->is_string()) invalid(422, u"class_teacher_id must be text."_s, u"invalid_field"_s);
  if (!s.db.scalar(u"SELECT 1 FROM staff WHERE school_id = ? AND id = ?"_s, {schoolId, qstr(it->get<std::string>())})
           .isValid())
    invalid(422, u"That staff member is not on this school's staff."_s, u"invalid_field"_s);
}

// ---- classes and sections -------------------------------------------------------------------

Reply createClass(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString name = requiredText(r.body, "name").trimmed();
  // A class sent without a level gets 0 and so sorts ahead of classes with a positive level.
  const qint64 level = optionalWhole(r.body, "level").value_or(0);
  // NOCASE makes "class 5" clash with "Class 5". In SQLite it folds only the ASCII letters, so
  // names that differ in the case of other letters count as different.
  if (s.db.scalar(u"SELECT 1 FROM classes WHERE school_id = ? AND name = ? COLLATE NOCASE"_s, {r.school(), name}).isValid())
    fail(409, u"A class named "_s + name + u" already exists."_s);
  const QString id = newId();
  s.db.run(u"INSERT INTO classes (id, school_id, name, sort_order) VALUES (?, ?, ?, ?)"_s, {id, r.school(), name, level});
  return {201, classJson(s, r.school(), id)};
}

Reply updateClass(Service &s, const Request &r) {
  requireStaff(r.who());
  // An UPDATE that matches no row reports no error, so the id is checked first to give a 404.
  requireRow(s, "classes", r.school(), r.params[0]);
  if (const auto name = optionalText(r.body, "name")) {
    if (name->trimmed().isEmpty()) invalid(422, u"name is required."_s, u"missing_field"_s);
    // Leaving out the class's own row lets it keep its name or change only the case of its
    // letters.
    if (s.db.scalar(u"SELECT 1 FROM classes WHERE school_id = ? AND name = ? COLLATE NOCASE AND id <> ?"_s,
                    {r.school(), name->trimmed(), r.params[0]})
            .isValid())
      fail(409, u"A class named "_s + name->trimmed() + u" already exists."_s);
    s.db.run(u"UPDATE classes SET name = ? WHERE school_id = ? AND id = ?"_s, {name->trimmed(), r.school(), r.params[0]});
  }
  if (const auto level = optionalWhole(r.body, "level"))
    s.db.run(u"UPDATE classes SET sort_order = ? WHERE school_id = ? AND id = ?"_s, {*level, r.school(), r.params[0]});
  return {200, classJson(s, r.school(), r.params[0])};
}

Reply deleteClass(Service &s, const Request &r) {
  requireStaff(r.who());
  requireRow(s, "classes", r.school(), r.params[0]);
  // Students are tied to sections, not to classes, hence the join. Only active students hold the
  // class back.
  if (s.db.scalar(u"SELECT 1 FROM students st JOIN sections se ON se.id = st.section_id "
                  "WHERE se.school_id = ? AND se.class_id = ? AND st.status = 'active'"_s,
                  {r.school(), r.params[0]})
          .isValid())
    fail(409, u"This class still has students. Move them to another class first."_s);
  // The sections go first, as they refer to the class, and both deletes share one transaction so
  // that neither happens without the other.
  return s.db.atomically([&] {
    s.db.run(u"DELETE FROM sections WHERE school_id = ? AND class_id = ?"_s, {r.school(), r.params[0]});
    s.db.run(u"DELETE FROM classes WHERE school_id = ? AND id = ?"_s, {r.school(), r.params[0]});
    return Reply{200, Json{{"deleted", true}, {"id", str(r.params[0])}}};
  });
}

Reply createSection(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString classId = requiredText(r.body, "class_id");
  // Ensures the section is placed under a class of the caller's own school.
  requireRow(s, "classes", r.school(), classId);
  const QString name = requiredText(r.body, "name").trimmed();
  const auto capacity = optionalWhole(r.body, "capacity");
  checkCapacity(capacity);
  checkTeacher(s, r.school(), r.body);
  // A name has to be unique only within its class, so Class 1 and Class 2 can each have a section
  // A. Unlike the check for classes, this one does not ask for case to be ignored.
  if (s.db.scalar(u"SELECT 1 FROM sections WHERE school_id = ? AND class_id = ? AND name = ?"_s, {r.school(), classId, name})
          .isValid())
    fail(409, u"Section "_s + name + u" already exists in this class."_s);
  const QString id = newId();
  // Without a capacity the section gets 40, and without a teacher the column is set to NULL.
  s.db.run(u"INSERT INTO sections (id, school_id, class_id, name, capacity, class_teacher_id) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, r.school(), classId, name, capacity.value_or(40), nullable(optionalText(r.body, "class_teacher_id"))});
  return {201, sectionJson(s, r.school(), id)};
}

// The staff pages' one change of a section: Add Employee makes the employee it has just added the
// class teacher, once, the employee edit the employee it saves. True when the write is Add
// Employee's step, which an accepted write then uses up.
bool requireClassTeacherStep(Service &s, const Request &r) {
  // The body may hold this one field and nothing else. A teacher sent together with a capacity is
  // refused as a whole, not applied in part.
  const std::optional<QString> teacher = r.body.size() == 1 ? optionalText(r.body, "class_teacher_id") : std::nullopt;
  if (!teacher)
    fail(403, u"The staff pages only make an employee a section's class teacher; the rest of a section is changed on "
              "Class Details."_s);
  // A caller who holds the employee edit may name any staff member who passed checkTeacher.
  // Returning false tells updateSection to leave the added_staff row alone.
  if (grantedTree(s, r.who(), u"employee::/staff"_s)) return false;
  // The row holds the staff id that this user may still make a class teacher. No row, or another
  // id than the one sent, is refused.
  const QVariant added =
      s.db.scalar(u"SELECT staff_id FROM added_staff WHERE school_id = ? AND user_id = ?"_s, {r.school(), r.who().userId});
  if (!added.isValid() || added.toString() != *teacher)
    fail(403, u"Add Employee makes only the employee it has just added a class teacher, once; a later change is "
              "made on Class Details or in the employee's edit."_s);
  // Nothing is deleted here: the row is removed together with the write, so a request refused by a
  // later check does not use up the permission.
  return true;
}

Reply updateSection(Service &s, const Request &r) {
  requireStaff(r.who());
  // a teacher who is on no staff is a wrong id, whoever sends it
  checkTeacher(s, r.school(), r.body);
  // The order of the three tests matters. The last one can itself refuse the request, so it must
  // run only when neither of the first two lets the caller through.
  const bool addStep = !actsAsPrincipal(r.who()) && !grantedTree(s, r.who(), QString()) && requireClassTeacherStep(s, r);
  // Gives the 404 for an unknown section before anything is written, and supplies the class id
  // that the duplicate check needs.
  const Json current = sectionJson(s, r.school(), r.params[0]);
  const auto capacity = optionalWhole(r.body, "capacity");
  checkCapacity(capacity);
  // A name equal to the stored one after trimming skips both the check and the write, so a form
  // may send back all its fields unchanged.
  if (const auto name = optionalText(r.body, "name"); name && name->trimmed() != qstr(current["name"])) {
    if (s.db.scalar(u"SELECT 1 FROM sections WHERE school_id = ? AND class_id = ? AND name = ? AND id <> ?"_s,
                    {r.school(), qstr(current["class_id"]), name->trimmed(), r.params[0]})
            .isValid())
      fail(409, u"Section "_s + name->trimmed() + u" already exists in this class."_s);
    s.db.run(u"UPDATE sections SET name = ? WHERE school_id = ? AND id = ?"_s, {name->trimmed(), r.school(), r.params[0]});
  }
  if (capacity)
    s.db.run(u"UPDATE sections SET capacity = ? WHERE school_id = ? AND id = ?"_s, {*capacity, r.school(), r.params[0]});
  // Tests for the key and not for a value, because null is meaningful here: it removes the
  // teacher, while a missing key leaves the teacher as is.
  if (r.body.contains("class_teacher_id"))
    s.db.atomically([&] {
      s.db.run(u"UPDATE sections SET class_teacher_id = ? WHERE school_id = ? AND id = ?"_s,
               {nullable(optionalText(r.body, "class_teacher_id")), r.school(), r.params[0]});
      // In the same transaction as the teacher's update, so the permission is used up exactly when
      // the change is stored.
      if (addStep) s.db.run(u"DELETE FROM added_staff WHERE school_id = ? AND user_id = ?"_s, {r.school(), r.who().userId});
    });
  return {200, sectionJson(s, r.school(), r.params[0])};
}

Reply deleteSection(Service &s, const Request &r) {
  requireStaff(r.who());
  requireRow(s, "sections", r.school(), r.params[0]);
  // Only active students block the deletion, as with a class.
  if (s.db.scalar(u"SELECT 1 FROM students WHERE school_id = ? AND section_id = ? AND status = 'active'"_s,
                  {r.school(), r.params[0]})
          .isValid())
    fail(409, u"This section still has students. Move them to another section first."_s);
  s.db.run(u"DELETE FROM sections WHERE school_id = ? AND id = ?"_s, {r.school(), r.params[0]});
  return {200, Json{{"deleted", true}, {"id", str(r.params[0])}}};
}

Reply studentCounts(Service &s, const Request &r) {
  // The status test belongs in the join condition: in the WHERE clause it would drop the sections
  // that have no active student. COUNT(st.id) skips the NULL that such a section yields and gives
  // 0, where COUNT(*) would give 1.
  QSqlQuery q = s.db.run(u"SELECT se.id, COUNT(st.id) FROM sections se LEFT JOIN students st ON st.section_id = se.id "
                         "AND st.status = 'active' WHERE se.school_id = ? GROUP BY se.id"_s,
                         {r.school()});
  Json rows = Json::array();
  while (q.next()) rows.push_back(Json{{"section_id", str(q.value(0).toString())}, {"count", q.value(1).toLongLong()}});
  // a college's running batches stand for its sections
  if (const auto batches = college::deskSections(s.db, r))
    for (const Json &b : batches->body["items"])
      rows.push_back(Json{{"section_id", b["id"]},
                          {"count", qint64(college::sectionPupils(s.db, r.school(), valueText(b["id"])).size())}});
  return {200, rows};
}

// ---- academic years -------------------------------------------------------------------------

std::optional<QString> dayOf(const Json &body, const char *key) {
  const auto text = optionalText(body, key);
  if (!text) return std::nullopt;
  // The pattern demands the padded form and QDate then rejects days that do not exist: 2025-4-1
  // fails the first test and 2025-02-30 the second. The fixed form matters because checkOrder
  // compares dates as text.
  static const QRegularExpression day(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
  if (!day.match(*text).hasMatch() || !QDate::fromString(*text, Qt::ISODate).isValid())
    invalid(422, QString::fromLatin1(key) + u" must be a date (yyyy-mm-dd)."_s, u"invalid_field"_s, Json{{"field", key}});
  return text;
}

// An unset date goes out as null, which updateYear relies on to tell a stored date from a missing
// one.
Json yearJson(Service &s, const QString &schoolId, const QString &id) {
  QSqlQuery q = s.db.run(
      u"SELECT id, name, start_date, end_date, is_current FROM academic_years WHERE school_id = ? AND id = ?"_s,
      {schoolId, id});
  if (!q.next()) fail(404, u"Academic year not found."_s);
  return Json{{"id", str(q.value(0).toString())},
              {"name", str(q.value(1).toString())},
              {"start_date", textOrNull(q.value(2))},
              {"end_date", textOrNull(q.value(3))},
              {"is_current", q.value(4).toInt() != 0}};
}

// Works on text because yyyy-mm-dd sorts the same way as the dates themselves. A year with only
// one of the two dates passes.
void checkOrder(const std::optional<QString> &start, const std::optional<QString> &end) {
  if (start && end && *end < *start) invalid(422, u"The end date must be after the start date."_s, u"invalid_field"_s);
}

// Missing and null both read as false, so a new year is current only when the body says so.
// Numbers such as 1 are refused.
bool currentFlag(const Json &body) {
  auto it = body.find("is_current");
  if (it == body.end() || it->is_null()) return false;
  if (!it->is_boolean()) invalid(422, u"is_current must be true or false."_s, u"invalid_field"_s);
  return it->get<bool>();
}

Reply createYear(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString name = requiredText(r.body, "name").trimmed();
  const auto start = dayOf(r.body, "start_date"), end = dayOf(r.body, "end_date");
  checkOrder(start, end);
  const bool current = currentFlag(r.body);
  const QString id = newId();
  // Clearing the old current year and adding the new one share a transaction; otherwise a failed
  // insert could leave the school with no current year.
  return s.db.atomically([&] {
    // one year is current at a time
    if (current) s.db.run(u"UPDATE academic_years SET is_current = 0 WHERE school_id = ?"_s, {r.school()});
    s.db.run(u"INSERT INTO academic_years (id, school_id, name, start_date, end_date, is_current) VALUES (?, ?, ?, ?, ?, ?)"_s,
             {id, r.school(), name, nullable(start), nullable(end), current ? 1 : 0});
    return Reply{201, yearJson(s, r.school(), id)};
  });
}

Reply updateYear(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json current = yearJson(s, r.school(), r.params[0]);
  const auto start = dayOf(r.body, "start_date"), end = dayOf(r.body, "end_date");
  // Gives the stored date, or nothing when it is null, so that a change of one date is checked
  // against the other. With a stored start of 2025-04-01, sending only an end of 2025-03-31 is
  // refused.
  const auto was = [&](const char *key) {
    return current[key].is_string() ? std::optional<QString>(qstr(current[key])) : std::nullopt;
  };
  checkOrder(start ? start : was("start_date"), end ? end : was("end_date"));
  return s.db.atomically([&] {
    if (const auto name = optionalText(r.body, "name")) {
      if (name->trimmed().isEmpty()) invalid(422, u"name is required."_s, u"missing_field"_s);
      s.db.run(u"UPDATE academic_years SET name = ? WHERE school_id = ? AND id = ?"_s, {name->trimmed(), r.school(), r.params[0]});
    }
    if (start) s.db.run(u"UPDATE academic_years SET start_date = ? WHERE school_id = ? AND id = ?"_s, {*start, r.school(), r.params[0]});
    if (end) s.db.run(u"UPDATE academic_years SET end_date = ? WHERE school_id = ? AND id = ?"_s, {*end, r.school(), r.params[0]});
    // A missing key leaves the flag alone, while a null that is sent counts as false.
    if (r.body.contains("is_current")) {
      const bool flag = currentFlag(r.body);
      // All years are cleared before this one is set. In the reverse order the clearing would wipe
      // the flag just written.
      if (flag) s.db.run(u"UPDATE academic_years SET is_current = 0 WHERE school_id = ?"_s, {r.school()});
      s.db.run(u"UPDATE academic_years SET is_current = ? WHERE school_id = ? AND id = ?"_s, {flag ? 1 : 0, r.school(), r.params[0]});
    }
    return Reply{200, yearJson(s, r.school(), r.params[0])};
  });
}

Reply deleteYear(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json year = yearJson(s, r.school(), r.params[0]);
  // Other reads find the session by its is_current flag, so the year that carries it has to stay
  // until another takes over.
  if (year["is_current"].get<bool>()) fail(409, u"The current academic year cannot be deleted. Make another year current first."_s);
  s.db.run(u"DELETE FROM academic_years WHERE school_id = ? AND id = ?"_s, {r.school(), r.params[0]});
  return {200, Json{{"deleted", true}, {"id", str(r.params[0])}}};
}

// ---- houses (kept as records of the kind "house") -------------------------------------------

const char *const kHouseCounters[] = {"members", "points", "senior", "middle", "junior", "male", "female"};

// Expects a row of id and data in that order. Both the paged list and readHouse select those two
// columns, so a change here affects both. Counters missing from the document are given as 0 and a
// missing colour as blue.
Json houseJson(QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  const Json data = jsonColumn(q.value(1));
  row["name"] = data.value("name", "");
  row["color"] = data.value("color", "blue");
  row["master"] = data.contains("master") ? data["master"] : Json(nullptr);
  for (const char *key : kHouseCounters) row[key] = data.value(key, 0);
  return row;
}

// Lays the body over the given document, which is the defaults for a new house and the stored data
// for an existing one. Keys that are not sent keep their value, and stored keys unknown to this
// function survive.
Json houseData(const Json &body, Json data) {
  requiredObject(body);
  // Only the master can be cleared with null. A null name or colour leaves the value already
  // there.
  for (const char *key : {"name", "color", "master"})
    if (auto t = optionalText(body, key)) data[key] = str(t->trimmed());
    else if (body.contains(key) && std::string_view(key) == "master") data[key] = nullptr;
  for (const char *key : kHouseCounters)
    if (const auto v = optionalWhole(body, key)) {
      if (*v < 0) invalid(422, QString::fromLatin1(key) + u" cannot be negative."_s, u"invalid_field"_s, Json{{"field", key}});
      data[key] = *v;
    }
  // Tested on the merged document and not on the body: creating a house without a name fails,
  // while an update that leaves the name out passes on the stored one.
  if (data.value("name", "").empty()) invalid(422, u"name is required."_s, u"missing_field"_s, Json{{"field", "name"}});
  return data;
}

Json readHouse(Service &s, const QString &schoolId, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = 'house' AND id = ?"_s, {schoolId, id});
  if (!q.next()) fail(404, u"House not found."_s);
  return houseJson(q);
}

QString nowSetup() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

Reply houses(Service &s, const Request &r) {
  // The rowid breaks ties between equal creation times, so a house does not move from one page to
  // another between requests. Both queries need the same filter, or the total would not fit the
  // rows.
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM records WHERE school_id = ? AND kind = 'house'"_s,
                          u"SELECT id, data FROM records WHERE school_id = ? AND kind = 'house' ORDER BY created_at, rowid "
                          "LIMIT ? OFFSET ?"_s,
                          {r.school()}},
                         houseJson)};
}

Reply createHouse(Service &s, const Request &r) {
  requireStaff(r.who());
  // The name is not among the defaults, so houseData demands it from the body.
  const Json data = houseData(r.body, Json{{"color", "blue"}});
  const QString id = newId();
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, 'house', ?, ?, ?)"_s,
           {id, r.school(), jsonText(data), nowSetup(), nowSetup()});
  return {201, readHouse(s, r.school(), id)};
}

Reply updateHouse(Service &s, const Request &r) {
  requireStaff(r.who());
  QSqlQuery q = s.db.run(u"SELECT data FROM records WHERE school_id = ? AND kind = 'house' AND id = ?"_s, {r.school(), r.params[0]});
  if (!q.next()) fail(404, u"House not found."_s);
  // The complete merged document is written back, so it must start from the stored data and not
  // from an empty object, which would lose the fields that were not sent.
  const Json data = houseData(r.body, jsonColumn(q.value(0)));
  s.db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE school_id = ? AND kind = 'house' AND id = ?"_s,
           {jsonText(data), nowSetup(), r.school(), r.params[0]});
  return {200, readHouse(s, r.school(), r.params[0])};
}

Reply deleteHouse(Service &s, const Request &r) {
  requireStaff(r.who());
  // No lookup is needed beforehand: a delete that touches no row means the house is not there.
  QSqlQuery q = s.db.run(u"DELETE FROM records WHERE school_id = ? AND kind = 'house' AND id = ?"_s, {r.school(), r.params[0]});
  if (q.numRowsAffected() < 1) fail(404, u"House not found."_s);
  return {200, Json{{"deleted", true}, {"id", str(r.params[0])}}};
}

// ---- completeness ---------------------------------------------------------------------------

Reply completeness(Service &s, const Request &r) {
  const QString id = r.school();
  const auto batches = college::deskSections(s.db, r);
  // A college school can answer with an empty list of batches, so the list being present is not
  // enough; it must hold at least one.
  const bool runningBatches = batches && !batches->body["items"].empty();
  // Binds the school id as the only parameter, so a query passed here needs exactly one
  // placeholder. Any row at all makes the check pass.
  const auto has = [&](const QString &sql) { return s.db.scalar(sql, {id}).isValid(); };
  // The kind is joined into the SQL text, so it has to be a fixed literal as in the calls below.
  const auto records = [&](const char *kind) {
    return s.db.scalar(u"SELECT 1 FROM records WHERE school_id = ? AND kind = '"_s + QString::fromLatin1(kind) + u"'"_s, {id})
        .isValid();
  };
  // The label also serves as the key, so rewording a label changes the key the reader sees.
  const auto check = [](const char *label, bool required, bool done, const char *href, const char *hint) {
    return Json{{"key", label}, {"label", label}, {"required", required}, {"done", done}, {"href", href}, {"hint", hint}};
  };
  Json areas = Json::array();
  areas.push_back(Json{{"key", "school"},
                       {"checks", Json::array({check("School profile", true, has(u"SELECT 1 FROM schools WHERE id = ? AND name <> ''"_s),
                                                     "/setup/general", "Add the school's name, address and contacts."),
                                               check("School hours", false, has(u"SELECT 1 FROM school_hours WHERE school_id = ?"_s),
                                                     "/setup/general", "Set when the school day starts and ends.")})}});
  // Terms and holidays are looked for among the records, and the grading scale counts as done once
  // its settings row exists, whatever the row contains. Either ordinary sections or a college's
  // running batches fulfil the check for classes and sections.
  areas.push_back(Json{
      {"key", "academics"},
      {"checks", Json::array({check("Academic year", true, has(u"SELECT 1 FROM academic_years WHERE school_id = ? AND is_current = 1"_s),
                                    "/setup/academic-year", "Add the academic year and mark it current."),
                              check("Terms", true, records("academic-term"), "/setup/academic-year",
                                    "Divide the year into terms."),
                              check("Classes and sections", true,
                                    has(u"SELECT 1 FROM sections WHERE school_id = ?"_s) || runningBatches,
                                    "/setup/classes", "Add the classes with their sections."),
                              check("Class teachers", false,
                                    has(u"SELECT 1 FROM sections WHERE school_id = ? AND class_teacher_id IS NOT NULL"_s),
                                    "/setup/classes", "Give each section its class teacher."),
                              check("Holidays", false, records("academic-holiday"), "/setup/academic-year",
                                    "Add the holidays and exam breaks."),
                              check("Grading scale", false,
                                    has(u"SELECT 1 FROM settings WHERE school_id = ? AND key = 'grading_config'"_s),
                                    "/setup/grading", "Review the grade bands, weightage and report card.")})}});
  areas.push_back(Json{{"key", "people"},
                       {"checks", Json::array({check("Staff", true, has(u"SELECT 1 FROM staff WHERE school_id = ?"_s), "/staff",
                                                     "Add the teaching and office staff."),
                                               check("Students", true, has(u"SELECT 1 FROM students WHERE school_id = ?"_s),
                                                     "/students", "Admit or import the students."),
                                               check("Houses", false, records("house"), "/setup/houses",
                                                     "Create the houses and assign members.")})}});
  // At least one active fee structure is needed; inactive ones do not count.
  areas.push_back(Json{{"key", "fees"},
                       {"checks", Json::array({check("Fee structure", true, has(u"SELECT 1 FROM fee_structures WHERE school_id = ? AND is_active = 1"_s), "/setup/fees",
                                                     "Set up the fee heads and instalments.")})}});
  // A single hostel block or a single inventory category is enough here. The wardens, room types
  // and stores that the hints mention are not looked up.
  areas.push_back(Json{{"key", "operations"},
                       {"checks", Json::array({check("Hostel", false, records("hostel-block"), "/setup/hostel",
                                                     "Add the hostel blocks, room types and wardens."),
                                               check("Inventory", false, records("inv-category"), "/setup/inventory",
                                                     "Add the stock categories and stores.")})}});
  return {200, Json{{"areas", areas}}};
}

} // namespace

void addSetupRoutes(Router &router, Service &s) {
  // Turns a plain handler function into a route. The function pointer is copied but the service is
  // held by reference, so it must outlive the router. The {} in a path is what the handlers read
  // as r.params[0].
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("POST", "/api/erp/classes", createClass);
  on("PATCH", "/api/erp/classes/{}", updateClass);
  on("DELETE", "/api/erp/classes/{}", deleteClass);
  on("GET", "/api/erp/sections/student-counts", studentCounts);
  on("POST", "/api/erp/sections", createSection);
  on("PATCH", "/api/erp/sections/{}", updateSection);
  on("DELETE", "/api/erp/sections/{}", deleteSection);
  on("POST", "/api/erp/academic-years", createYear);
  on("PATCH", "/api/erp/academic-years/{}", updateYear);
  on("DELETE", "/api/erp/academic-years/{}", deleteYear);
  on("GET", "/api/erp/houses", houses);
  // The house writes replace the default rule with an office rule for the house set-up page, while
  // the list above keeps the school-wide one. The handlers still call requireStaff themselves.
  on("POST", "/api/erp/houses", createHouse, office("configuration", "/setup/houses"));
  on("PATCH", "/api/erp/houses/{}", updateHouse, office("configuration", "/setup/houses"));
  on("DELETE", "/api/erp/houses/{}", deleteHouse, office("configuration", "/setup/houses"));
  on("GET", "/api/erp/setup/completeness", completeness);
}

} // namespace kavrel::standin
