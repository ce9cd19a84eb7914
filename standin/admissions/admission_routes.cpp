// Student records by kind, the admissions register with enrolment, guardians, parent-teacher
// meetings, ratings, student documents and the admission seat payments (the fee invoices are the fee routes').
// Each document lives in the generic records table under its own kind.
#include "admissions/admission_receipts.h"
#include "admissions/number_series.h"
#include "records/placements.h"
#include "college/college_desk.h"
#include "fees/fee_store.h"
#include "records/meeting_store.h"
#include "service/clock.h"
#include "service/list_query.h"
#include "service/routes.h"
#include "service/row_rules.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

// These strings are stored in the kind column, and the queries below bind them as they stand.
// Changing one hides the rows already saved under the old text.
const QString recordKind = u"student-record"_s;
const QString admissionKind = u"admission"_s;
const QString documentKind = u"student-document"_s;
const QString ratingKind = u"student-rating"_s;
const QString seatKind = u"admission-payment"_s;

// UTC with milliseconds keeps stamps at one width and in one zone, so comparing two of them as
// text gives their order in time. listAdmissions sorts on created_at that way.
QString stamp() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// An absent member and a null one both come back as empty text, so callers test isEmpty() for "not
// given". A string gives its own text and any other value its JSON text: 5 becomes "5" and true
// becomes "true".
QString textAdmission(const Json &o, const char *key) {
  const auto it = o.find(key);
  if (it == o.end() || it->is_null()) return {};
  if (it->is_string()) return qstr(it->get<std::string>());
  return qstr(it->dump());
}

// A stored document as the client sees it: its data with the id and the two stamps.
Json flat(QSqlQuery &q) {
  // Columns are read by position, so a query handed to this must select id, data, created_at and
  // updated_at in that order and already stand on a row.
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  Json data = jsonColumn(q.value(1));
  // An id inside the stored data is skipped so that the column's id wins. The stamps need no such
  // test, because they are written after the loop and replace whatever the data held.
  for (auto it = data.begin(); it != data.end(); ++it)
    if (it.key() != "id") row[it.key()] = it.value();
  row["created_at"] = str(q.value(2).toString());
  row["updated_at"] = str(q.value(3).toString());
  return row;
}

// Reads the whole kind for the school, oldest first, with rowid settling rows created in the same
// millisecond. Callers filter, reverse or sort the result in memory and rely on that starting
// order for ties.
std::vector<Json> allOf(Service &s, const QString &school, const QString &kind) {
  QSqlQuery q = s.db.run(u"SELECT id, data, created_at, updated_at FROM records WHERE school_id = ? AND kind = ? "
                         "ORDER BY created_at, rowid"_s,
                         {school, kind});
  std::vector<Json> out;
  while (q.next()) out.push_back(flat(q));
  return out;
}

// The school is part of the condition, so an id that belongs to another school gives the same 404
// as one that does not exist. Callers that have just written or read the row pass an empty text
// for the error.
Json oneOf(Service &s, const QString &school, const QString &kind, const QString &id, const QString &missing) {
  QSqlQuery q = s.db.run(u"SELECT id, data, created_at, updated_at FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s,
                         {school, kind, id});
  if (!q.next()) fail(404, missing);
  return flat(q);
}

// Takes a copy and strips what the table keeps in its own columns. Without this, a row read
// through flat() and saved again would carry a second id and old stamps inside its data.
Json storedData(Json row) {
  for (const char *k : {"id", "created_at", "updated_at"}) row.erase(k);
  return row;
}

// Both stamps start equal. An empty at means the present moment; a caller may pass its own stamp
// to date the document otherwise.
QString insertDoc(Service &s, const QString &school, const QString &kind, const Json &data, const QString &at = {}) {
  const QString id = newId();
  const QString now = at.isEmpty() ? stamp() : at;
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, school, kind, jsonText(storedData(data)), now, now});
  return id;
}

// Replaces the whole data column, so the row must be the full document, normally read with oneOf
// and then patched. An id that matches nothing changes nothing and raises no error, which is why
// callers read the row first.
void saveDoc(Service &s, const QString &school, const QString &kind, const QString &id, const Json &row) {
  s.db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE school_id = ? AND kind = ? AND id = ?"_s,
           {jsonText(storedData(row)), stamp(), school, kind, id});
}

void dropDoc(Service &s, const QString &school, const QString &kind, const QString &id, const QString &missing) {
  // The count of deleted rows is what tells a real delete from an unknown id, so no read is needed
  // beforehand.
  QSqlQuery q = s.db.run(u"DELETE FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s, {school, kind, id});
  if (q.numRowsAffected() < 1) fail(404, missing);
}

// Members sent replace the stored ones; null removes one.
void patchInto(Json &row, const Json &patch) {
  // The merge is one level deep: a nested object in the patch replaces the stored object whole.
  // With {"a":1,"b":2} stored, the patch {"a":null,"b":3} leaves {"b":3}.
  for (auto it = patch.begin(); it != patch.end(); ++it) {
    // Identity and stamps belong to the table's columns, so a client that sends back a whole row
    // it has read cannot alter them.
    if (it.key() == "id" || it.key() == "created_at" || it.key() == "updated_at") continue;
    if (it->is_null())
      row.erase(it.key());
    else
      row[it.key()] = it.value();
  }
}

// Pages rows that are already filtered and sorted, so the total counts the matches and not the
// page. With 25 rows, offset 20 and limit 10, it sends indexes 20 to 24; an offset past the end
// sends no items but still the total.
Json pageOfRows(const Request &r, const std::vector<Json> &rows) {
  const Page page = pageOf(r);
  Json items = Json::array();
  for (qint64 i = page.offset; i < qint64(rows.size()) && i < page.offset + page.limit; ++i) items.push_back(rows[size_t(i)]);
  return pagedReply(std::move(items), qint64(rows.size()), page);
}

// Sends the full list with a meta block that describes it as a single page: 3 rows give total 3,
// limit 3 and has_next false. An empty list still counts as 1 page, with limit 0.
Json everyRow(const std::vector<Json> &rows) {
  Json items = Json::array();
  for (const Json &row : rows) items.push_back(row);
  Json meta = Json::object();
  meta["total"] = qint64(rows.size());
  meta["offset"] = 0;
  meta["limit"] = qint64(rows.size());
  meta["has_next"] = false;
  meta["pages"] = 1;
  return Json{{"items", items}, {"meta", meta}};
}

// What the replies need to show of a pupil, keyed by pupil id in the hash studentNames builds.
// Looking up an unknown id with value() gives one whose texts are all empty.
struct StudentName {
  QString name, sectionId, admissionNo, userId;
};

// Built in two passes, the students table and then the college's roll. The second insert replaces
// the first for the same id, so the roll's name and section win there. Listing code calls this
// once and looks pupils up in it, which spares a query for each row.
QHash<QString, StudentName> studentNames(Service &s, const QString &school) {
  QHash<QString, StudentName> out;
  QSqlQuery q = s.db.run(u"SELECT id, first_name, last_name, section_id, admission_no, user_id FROM students WHERE school_id = ?"_s, {school});
  while (q.next()) {
    QString name = q.value(1).toString();
    // The space is added only with a last name, so a pupil with a single name gets no trailing
    // blank.
    if (!q.value(2).toString().isEmpty()) name += u' ' + q.value(2).toString();
    out.insert(q.value(0).toString(), {name, q.value(3).toString(), q.value(4).toString(), q.value(5).toString()});
  }
  // a college's students are on its roll, with their batches, whether or not they sign in
  for (const Json &st : college::deskRoll(s.db, school).value_or(std::vector<Json>()))
    out.insert(textAdmission(st, "id"), {QString(textAdmission(st, "first_name") + u' ' + textAdmission(st, "last_name")).trimmed(),
                                         textAdmission(st, "section_id"), textAdmission(st, "admission_no"),
                                         textAdmission(st, "user_id")});
  return out;
}

// A pupil of the school, a college's whether or not it has a login.
bool isStudent(Service &s, const QString &school, const QString &id) { return college::pupilOf(s.db, school, id).has_value(); }

// A pupil with a row of the students table, which a guardian's link names.
bool hasStudentRow(Service &s, const QString &school, const QString &id) {
  // Narrower than isStudent, which may also accept a college pupil without a row here. addGuardian
  // needs this one, because linkedStudents joins to the students table and would not show a link
  // to anyone else.
  return s.db.scalar(u"SELECT COUNT(*) FROM students WHERE school_id = ? AND id = ?"_s, {school, id}).toInt() > 0;
}

// ---- student records --------------------------------------------------------------------

const QStringList recordKinds{u"activity"_s, u"medical"_s, u"healthcare"_s, u"behaviour"_s, u"discipline"_s, u"achievement"_s};

// With creating set, the required fields must be present; otherwise only the fields the body
// carries are checked, so a patch may send a single one. A null title in a patch reads as empty
// text and is refused, so the title cannot be removed.
void checkRecordFields(const Json &body, bool creating) {
  const auto need = [&](const char *key, const QString &message) {
    // Text of blanks only counts as not given. The error names the field as well as the message,
    // so that a form can mark it.
    if (textAdmission(body, key).trimmed().isEmpty()) invalid(422, message, u"missing_field"_s, Json{{"field", key}});
  };
  if (creating) {
    need("student_id", u"student_id is required."_s);
    if (!recordKinds.contains(textAdmission(body, "kind")))
      invalid(422, u"kind must be one of activity, medical, healthcare, behaviour, discipline, achievement."_s,
              u"invalid_field"_s, Json{{"field", "kind"}});
  }
  if (creating || body.contains("title")) need("title", u"title is required."_s);
  if (creating || body.contains("occurred_on")) {
    // Static, so the pattern is compiled once and not for each request.
    static const QRegularExpression day(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    if (!day.match(textAdmission(body, "occurred_on")).hasMatch())
      invalid(422, u"occurred_on must be a date, yyyy-MM-dd."_s, u"invalid_field"_s, Json{{"field", "occurred_on"}});
  }
  // Null is let through so that a patch can clear the points; 2.5 and "3" are refused, as neither
  // is a JSON integer.
  if (body.contains("points") && !body["points"].is_null() && !body["points"].is_number_integer())
    invalid(422, u"points must be a whole number."_s, u"invalid_field"_s, Json{{"field", "points"}});
}

// The name is joined on for the reply at reading time, so a pupil renamed later shows the new name
// on old entries. The row is taken by value, so the caller's copy keeps its stored form unless it
// is moved in.
Json withStudentName(Json row, const QHash<QString, StudentName> &names) {
  row["student_name"] = str(names.value(textAdmission(row, "student_id")).name);
  return row;
}

// Kind and student are optional filters, and all matches are sent at once without paging. Who may
// see which row is settled here row by row, since the route itself admits families too.
Reply listRecords(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  const auto kind = r.arg(u"kind"_s);
  const auto student = r.arg(u"student_id"_s);
  const auto names = studentNames(s, school);
  std::vector<Json> rows;
  // newest first, as an office reads a log
  auto all = allOf(s, school, recordKind);
  // allOf gives oldest first, so turning the list round is enough and keeps the order exact even
  // for entries created in the same millisecond.
  std::reverse(all.begin(), all.end());
  // a family reads only its own child's entries
  const std::optional<QSet<QString>> reached = familyStudents(s, r);
  // No value in reached means the reader is not held to certain pupils, while an empty set means
  // it may see none. The two must not be confused: the first shows every matching row and the
  // second shows nothing.
  for (Json &row : all)
    if ((!kind || textAdmission(row, "kind") == *kind) && (!student || textAdmission(row, "student_id") == *student) &&
        (!reached || reached->contains(textAdmission(row, "student_id"))))
      rows.push_back(withStudentName(std::move(row), names));
  return {200, everyRow(rows)};
}

// A note on a student's file is written on the page of its kind: health notes by the health
// office, conduct by the discipline office, activities and achievements by the principal's.
void requireRecordPage(Service &s, const Request &r, const QString &kind) {
  // Each kind is tied to the office and the page that keep it, so a new entry in recordKinds needs
  // its line here too.
  static const QHash<QString, std::pair<const char *, const char *>> pages{
      {u"medical"_s, {"health", "/medical-room"}},  {u"healthcare"_s, {"health", "/healthcare"}},
      {u"behaviour"_s, {"discipline", "/behaviour"}}, {u"discipline"_s, {"discipline", "/discipline"}},
      {u"activity"_s, {"", "/activities/participation"}}, {u"achievement"_s, {"", "/achievements"}}};
  // A kind that is not in the table falls back to a pair of empty strings, never to another kind's
  // office.
  const auto page = pages.value(kind, {"", ""});
  requireRoles(office(page.first, page.second), r.who(),
               [&s](const Claims &who, const QString &tree, const QString &path) { return grantedTree(s, who, tree, path); });
}

// The fields are checked before the page right, because the right depends on the kind and the kind
// must first be known to be one of the list. The pupil is looked up last, before anything is
// written.
Reply createRecord(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  checkRecordFields(body, true);
  requireRecordPage(s, r, textAdmission(body, "kind"));
  if (!isStudent(s, school, textAdmission(body, "student_id"))) invalid(422, u"No such student."_s, u"invalid_field"_s, Json{{"field", "student_id"}});
  // The row is read back after the insert so that the reply carries its id and stamps, in the same
  // shape as the list.
  const QString id = insertDoc(s, school, recordKind, body);
  return {201, withStudentName(oneOf(s, school, recordKind, id, {}), studentNames(s, school))};
}

// The right to edit is judged by the kind stored in the row and not by one in the body, so naming
// another kind does not open another office's note.
Reply updateRecord(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  checkRecordFields(body, false);
  Json row = oneOf(s, school, recordKind, r.params[0], u"Record not found."_s);
  requireRecordPage(s, r, textAdmission(row, "kind"));
  Json patch = body;
  // A note stays with its pupil and its kind for life. Were kind patched, an office could move a
  // note onto a page it does not keep, past the check just made; the body is const, hence the
  // copy.
  patch.erase("student_id");
  patch.erase("kind");
  patchInto(row, patch);
  saveDoc(s, school, recordKind, r.params[0], row);
  return {200, withStudentName(oneOf(s, school, recordKind, r.params[0], {}), studentNames(s, school))};
}

Reply deleteRecord(Service &s, const Request &r) {
  requireStaff(r.who());
  // The row is read first only to learn its kind, which decides whose page may delete it. An
  // unknown id ends here with the 404, before the delete is tried.
  requireRecordPage(s, r, textAdmission(oneOf(s, *r.who().schoolId, recordKind, r.params[0], u"Record not found."_s), "kind"));
  dropDoc(s, *r.who().schoolId, recordKind, r.params[0], u"Record not found."_s);
  return {200, Json{{"deleted", true}, {"id", str(r.params[0])}}};
}

// ---- student documents -------------------------------------------------------------------

// The health pages file and open a visit's medical papers only: a pupil's other documents are
// the admission office's, whatever page reaches the route.
const QString healthDocumentKind = u"medical"_s;
// True for a caller who is neither family nor allowed to read pupils' papers in general. Families
// are excluded because documentFile holds them to their own child by a separate check.
bool healthPagesOnly(Service &s, const Claims &who) { return !isFamily(who) && !readsPupilDocuments(s, who, false); }

// The pupil comes from the path and the paper from the body. Everything is checked before the
// insert, so a refused upload leaves no row behind.
Reply uploadDocument(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  if (!isStudent(s, school, r.params[0])) fail(404, u"Student not found."_s);
  const Json &body = requiredObject(r.body);
  // the title may be left out: the file's name stands for it
  for (const char *key : {"doc_type", "file_name", "content_type", "file_data"})
    if (textAdmission(body, key).isEmpty()) invalid(422, QString::fromLatin1(key) + u" is required."_s, u"missing_field"_s, Json{{"field", key}});
  // The type the body declares decides here, and the same type is stored with the paper.
  // documentFile reads it back for its own check, so filing and opening follow one rule.
  if (textAdmission(body, "doc_type") != healthDocumentKind && healthPagesOnly(s, r.who()))
    fail(403, u"The health pages file only a visit's medical documents: a pupil's other papers are filed by the "
              "admission office."_s);
  if (!textAdmission(body, "file_data").startsWith(u"data:"_s))
    invalid(422, u"file_data must be a data URL."_s, u"invalid_field"_s, Json{{"field", "file_data"}});
  Json doc = body;
  // Set after the copy of the body, so that the pupil in the path, the one that was checked,
  // replaces any student_id sent along.
  doc["student_id"] = str(r.params[0]);
  if (textAdmission(body, "title").trimmed().isEmpty()) doc["title"] = body["file_name"];
  const QString id = insertDoc(s, school, documentKind, doc);
  // The reply is put together member by member to leave file_data out: the client has just sent
  // the file, and it can be large.
  Json reply = Json::object();
  reply["id"] = str(id);
  reply["student_id"] = str(r.params[0]);
  reply["doc_type"] = body["doc_type"];
  reply["title"] = doc["title"];
  reply["file_name"] = body["file_name"];
  reply["content_type"] = body["content_type"];
  return {201, reply};
}

Reply documentFile(Service &s, const Request &r) {
  // of the staff, those who keep pupils' papers; a family only its own child's (another's is not there for it)
  if (!isFamily(r.who())) mayReadPupilDocuments(s, r, {}, true);
  // The paper has to be read before the next check can be made, as its doc_type is what decides
  // whether a health page may open it.
  const Json doc = oneOf(s, *r.who().schoolId, documentKind, r.params[0], u"Document not found."_s);
  if (textAdmission(doc, "doc_type") != healthDocumentKind && healthPagesOnly(s, r.who()))
    fail(403, u"The health pages open only the visits' medical documents: a pupil's other papers are kept by the "
              "admission office."_s);
  if (isFamily(r.who())) {
    const QString owner = valueText(doc.value("student_id", Json()));
    // A paper without an owner cannot be matched to any child, so a family gets the 404 for it and
    // not the file.
    if (owner.isEmpty()) fail(404, u"Document not found."_s);
    try {
      // A refusal is thrown as an HttpError and turned into the same 404 an unknown id gives, so
      // the answer does not show a family that another child's paper exists.
      mayReadStudent(s, r, owner);
    } catch (const HttpError &) {
      fail(404, u"Document not found."_s);
    }
  }
  Json reply = Json::object();
  reply["id"] = doc["id"];
  // Older or sparse documents may lack a member; the reply then holds an empty string, so the
  // client finds the same members each time.
  reply["file_name"] = doc.value("file_name", Json(""));
  reply["file_type"] = doc.value("content_type", Json(""));
  reply["file_data"] = doc.value("file_data", Json(""));
  return {200, reply};
}

// A family's own child's paper, its file data as plain base64.
Reply childDocumentFile(Service &s, const Request &r) {
  // The path names both the child and the paper. ownChild settles the first against the signed-in
  // family, and its result is what the paper's owner is compared with below.
  const QString child = ownChild(s, r, r.params[0]);
  const Json doc = oneOf(s, *r.who().schoolId, documentKind, r.params[1], u"Document not found."_s);
  // The paper must belong to the very child in the path, so even a sibling's paper is a 404 here.
  if (valueText(doc.value("student_id", Json())) != child) fail(404, u"Document not found."_s);
  QString data = textAdmission(doc, "file_data");
  QString type = textAdmission(doc, "content_type");
  // Splits a data URL into its type and its content. From "data:image/png;base64,AAAA" the type is
  // the 9 characters from position 5 up to the semicolon at 14, "image/png", and the data is what
  // follows the comma at 21, "AAAA". A file stored without the "data:" start is passed on as it
  // is.
  if (data.startsWith(u"data:"_s)) {
    const qsizetype comma = data.indexOf(u',');
    // The stored content_type has precedence; the URL's own type only fills in when there is none.
    if (type.isEmpty()) type = data.mid(5, data.indexOf(u';') - 5);
    // Without a comma the URL has no content part, so the data is sent empty and the header is not
    // passed off as file content.
    data = comma < 0 ? QString() : data.mid(comma + 1);
  }
  Json reply = Json::object();
  reply["id"] = doc["id"];
  reply["file_name"] = doc.value("file_name", Json(""));
  reply["file_type"] = str(type);
  reply["file_data"] = str(data);
  return {200, reply};
}

// ---- admissions ----------------------------------------------------------------------------

const QStringList stages{u"enquiry"_s, u"application"_s, u"interview"_s, u"offer"_s, u"enrolled"_s};

// The filter runs before paging, so the total in the reply counts the enquiries of the chosen
// stage. Without a stage all are listed. The sort compares the stamps as text, newest first, and
// being stable it leaves equal stamps in the order they were entered.
Reply listAdmissions(Service &s, const Request &r) {
  const auto stage = r.arg(u"stage"_s);
  std::vector<Json> rows;
  for (Json &row : allOf(s, *r.who().schoolId, admissionKind))
    if (!stage || textAdmission(row, "stage") == *stage) rows.push_back(std::move(row));
  // the newest enquiry first
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) { return textAdmission(a, "created_at") > textAdmission(b, "created_at"); });
  return {200, pageOfRows(r, rows)};
}

// Counts the enquiries of one academic year, or of all years when none or an empty one is given.
// The year is compared as text, so it must be written just as the enquiry holds it.
Reply admissionsSummary(Service &s, const Request &r) {
  const auto year = r.arg(u"academic_year"_s);
  qint64 total = 0, applications = 0, offers = 0, enrolled = 0;
  QList<QString> order;
  QHash<QString, qint64> bySource;
  for (const Json &row : allOf(s, *r.who().schoolId, admissionKind)) {
    if (year && !year->isEmpty() && textAdmission(row, "academic_year") != *year) continue;
    ++total;
    // The position in stages is the measure of progress, so the order of that list matters. An
    // enquiry at "offer" is at 3: it counts as an application and an offer but not as enrolled. An
    // absent or unknown stage gives -1 and counts in the total only.
    const qsizetype at = stages.indexOf(textAdmission(row, "stage"));
    if (at >= 1) ++applications;
    if (at >= 3) ++offers;
    if (at == 4) ++enrolled;
    const QString source = textAdmission(row, "source").isEmpty() ? u"other"_s : textAdmission(row, "source");
    // A QHash has no dependable order, so the sources are also listed as they first appear. The
    // test must come before the increment, which itself creates the entry.
    if (!bySource.contains(source)) order << source;
    ++bySource[source];
  }
  Json sources = Json::array();
  for (const QString &source : order) sources.push_back(Json{{"source", str(source)}, {"value", bySource.value(source)}});
  Json reply = Json::object();
  reply["total_enquiries"] = total;
  reply["applications_received"] = applications;
  reply["offers_sent"] = offers;
  reply["enrolled_students"] = enrolled;
  reply["sources"] = sources;
  return {200, reply};
}

// Shared by create and update. Creating adds only that the applicant's name must be there; the
// other checks apply to whatever the body carries.
void checkAdmission(Service &s, const QString &school, const Json &body, bool creating) {
  if (body.contains("applicant_name")) optionalText(body, "applicant_name");
  // the pupil an admission enrolled is one of this school's records, and no other
  if (const std::optional<QString> pupil = optionalText(body, "enrolled_student_id");
      pupil && !isStudent(s, school, *pupil))
    invalid(422, u"enrolled_student_id names no student of this school."_s, u"invalid_field"_s,
            Json{{"field", "enrolled_student_id"}});
  // In an update a name that is sent must not be blank, and null counts as blank, so a patch can
  // change the name but not remove it.
  if ((creating || body.contains("applicant_name")) && textAdmission(body, "applicant_name").trimmed().isEmpty())
    invalid(422, u"applicant_name is required."_s, u"missing_field"_s, Json{{"field", "applicant_name"}});
  // Null passes because it is no stage at all: createAdmission drops it and then sets the default,
  // and a patch removes the member.
  if (body.contains("stage") && !body["stage"].is_null() && !stages.contains(textAdmission(body, "stage")))
    invalid(422, u"stage must be one of enquiry, application, interview, offer, enrolled."_s, u"invalid_field"_s,
            Json{{"field", "stage"}});
  if (body.contains("doc_status") && !body["doc_status"].is_null() &&
      !QStringList{u"complete"_s, u"pending"_s, u"missing"_s}.contains(textAdmission(body, "doc_status")))
    invalid(422, u"doc_status must be complete, pending or missing."_s, u"invalid_field"_s, Json{{"field", "doc_status"}});
}

// The session an enquiry is for, as its form names it, else the one it is taken in.
int enquirySession(const Json &row) {
  return series::sessionYear(textAdmission(row, "academic_year")).value_or(series::sessionYear(clock::today()));
}

// "APP-", the enquiry's session and the next count of that session's enquiries.
QString nextApplicationNo(Service &s, const QString &school, const Json &row) {
  // The session is part of the prefix, so each session has its own run of numbers: an enquiry for
  // 2025 looks only at those that begin "APP-2025-". The query has three placeholders and two
  // values are given here; the LIKE pattern is left for nextAfter to supply.
  return series::nextAfter(s.db, u"APP-"_s + QString::number(enquirySession(row)) + u'-', 4,
                           u"SELECT json_extract(data, '$.application_no') FROM records WHERE school_id = ? AND kind = ? "
                           "AND json_extract(data, '$.application_no') LIKE ?"_s,
                           {school, admissionKind});
}

Reply createAdmission(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  checkAdmission(s, school, body, true);
  Json row = Json::object();
  // Nulls are left out, so that contains() below means a real value is there and a null stage
  // still gets its default.
  for (auto it = body.begin(); it != body.end(); ++it)
    if (!it->is_null()) row[it.key()] = it.value();
  // Written after the body is copied, so a number sent by the client never stands; the next of the
  // series replaces it.
  row["application_no"] = str(nextApplicationNo(s, school, body));
  // The defaults fill only what the body left open, so a walk-in entered at a later stage keeps
  // the stage it came with.
  if (!row.contains("stage")) row["stage"] = "enquiry";
  if (!row.contains("doc_status")) row["doc_status"] = "pending";
  if (!row.contains("fee_status")) row["fee_status"] = "not_started";
  const QString id = insertDoc(s, school, admissionKind, row);
  return {201, oneOf(s, school, admissionKind, id, {})};
}

Reply oneAdmission(Service &s, const Request &r) {
  return {200, oneOf(s, *r.who().schoolId, admissionKind, r.params[0], u"Application not found."_s)};
}

// The patch is merged into the stored row and the whole row is saved. Setting the stage to
// "enrolled" here changes the enquiry alone; the pupil's row and admission number are made by
// enrolAdmission.
Reply updateAdmission(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  checkAdmission(s, school, body, false);
  Json row = oneOf(s, school, admissionKind, r.params[0], u"Application not found."_s);
  patchInto(row, body);
  saveDoc(s, school, admissionKind, r.params[0], row);
  return {200, oneOf(s, school, admissionKind, r.params[0], {})};
}

Reply deleteAdmission(Service &s, const Request &r) {
  requireStaff(r.who());
  // Deletes the enquiry's own document and nothing else: a pupil already enrolled from it keeps
  // the row in students.
  dropDoc(s, *r.who().schoolId, admissionKind, r.params[0], u"Application not found."_s);
  return {200, Json{{"deleted", true}, {"id", str(r.params[0])}}};
}

// Turns an enquiry into a pupil. The body may be empty, and can add gender, date of birth and roll
// number, which are read from the body and not from the enquiry.
Reply enrolAdmission(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json body = r.body.is_null() ? Json::object() : requiredObject(r.body);
  // The reading and all the writes sit in one atomic block, as the pupil, the issued number, the
  // enquiry's mark, the fee note and the placement belong together. Both returns spell out Reply
  // so that the lambda has a single return type.
  return s.db.atomically([&] {
    Json row = oneOf(s, school, admissionKind, r.params[0], u"Application not found."_s);
    Json reply = Json::object();
    // Makes the call repeatable: a second enrolment finds the id left by the first, answers with
    // that pupil and issues no new number. This comes before the body's checks, so a repeat is
    // answered whatever it sends.
    if (!textAdmission(row, "enrolled_student_id").isEmpty()) {
      const auto names = studentNames(s, school);
      const StudentName n = names.value(textAdmission(row, "enrolled_student_id"));
      reply["already_enrolled"] = true;
      reply["student_id"] = row["enrolled_student_id"];
      reply["student_name"] = str(n.name);
      reply["admission_no"] = str(n.admissionNo);
      return Reply{200, reply};
    }
    const QString gender = textAdmission(body, "gender");
    if (!gender.isEmpty() && !QStringList{u"male"_s, u"female"_s, u"other"_s}.contains(gender))
      invalid(422, u"gender must be male, female or other."_s, u"invalid_field"_s, Json{{"field", "gender"}});
    const QString dob = textAdmission(body, "date_of_birth");
    if (!dob.isEmpty() && !QDate::fromString(dob, Qt::ISODate).isValid())
      invalid(422, u"date_of_birth must be a date, yyyy-MM-dd."_s, u"invalid_field"_s, Json{{"field", "date_of_birth"}});
    // The applicant's name is one field and the pupil's is two: the first word is the first name
    // and the rest the last. "One  Two Three" gives "One" and "Two Three"; a single word leaves
    // the last name null, and no word at all gives "Student".
    const QStringList words = textAdmission(row, "applicant_name").simplified().split(u' ', Qt::SkipEmptyParts);
    const QString first = words.value(0, u"Student"_s);
    const QString last = words.size() > 1 ? QStringList(words.mid(1)).join(u' ') : QString();
    // the first section of the class applied for, when the school has that class
    const QVariant section = s.db.scalar(u"SELECT se.id FROM sections se JOIN classes c ON c.id = se.class_id "
                                         "WHERE se.school_id = ? AND lower(c.name) = lower(?) ORDER BY se.name LIMIT 1"_s,
                                         {school, textAdmission(row, "class_applied")});
    // the admission rule's next number, the form's; with the rule switched off, the count of the
    // enquiry's session the form gives too
    const QString admissionNo = issueAdmissionNumber(s, school, enquirySession(row));
    const QString id = newId();
    // A null that still has a string type, bound wherever a field was left empty, so the column
    // holds NULL and not an empty text.
    const QVariant none(QMetaType::fromType<QString>());
    // The family's contact details are copied from the enquiry only where it has them, so the
    // profile holds no empty members. admission_id points back to the enquiry, as
    // enrolled_student_id points from it to the pupil.
    Json profile = Json::object();
    if (!textAdmission(row, "parent_name").isEmpty()) profile["guardianName"] = row["parent_name"];
    if (!textAdmission(row, "phone").isEmpty()) profile["contact"] = row["phone"];
    if (!textAdmission(row, "email").isEmpty()) profile["parentEmail"] = row["email"];
    profile["admission_id"] = str(r.params[0]);
    // user_id is NULL because enrolment makes no login. The school's pupil is complete without
    // one, and starts as 'active'.
    s.db.run(u"INSERT INTO students (id, school_id, user_id, admission_no, first_name, last_name, gender, date_of_birth, "
             "roll_no, section_id, status, profile) VALUES (?, ?, NULL, ?, ?, ?, ?, ?, ?, ?, 'active', ?)"_s,
             {id, school, admissionNo, first, last.isEmpty() ? none : QVariant(last), gender.isEmpty() ? none : QVariant(gender),
              dob.isEmpty() ? none : QVariant(dob), textAdmission(body, "roll_no").trimmed().isEmpty() ? none : QVariant(textAdmission(body, "roll_no").trimmed()),
              section.isValid() ? section : none, jsonText(profile)});
    // The id written here is what the test at the top looks for on the next call, so it must be
    // saved in the same block as the pupil's row.
    row["stage"] = "enrolled";
    row["enrolled_student_id"] = str(id);
    saveDoc(s, school, admissionKind, r.params[0], row);
    // the register raises its fee for the class applied for, as the enquiry names it
    noteAdmission(s.db, school, id, textAdmission(row, "class_applied"));
    // Like the fee note above, this takes the new pupil's id, so both follow the insert into
    // students.
    placements::place(s.db, school, id);
    reply["already_enrolled"] = false;
    reply["student_id"] = str(id);
    reply["student_name"] = str(last.isEmpty() ? first : first + u' ' + last);
    reply["admission_no"] = str(admissionNo);
    return Reply{200, reply};
  });
}

// The fees taken before admission: one enquiry's, or the office's register of a period with
// its totals by kind (cancelled payments listed but not counted).
Reply seatPayments(Service &s, const Request &r) {
  const auto application = r.arg(u"application_id"_s);
  const auto kind = r.arg(u"kind"_s);
  const auto from = r.arg(u"from"_s), to = r.arg(u"to"_s);
  // The sums stay in the unit the payments are stored in. paidAdmissionReceipts, further down,
  // multiplies by 100 for paise, so the two results must not be mixed.
  double total = 0;
  Json items = Json::array();
  Json byKind = Json::object();
  for (const Json &p : allOf(s, *r.who().schoolId, seatKind)) {
    if (application && textAdmission(p, "application_id") != *application) continue;
    if (kind && !kind->isEmpty() && textAdmission(p, "kind") != *kind) continue;
    // Only the date part is kept, so a payment stamped later on the last day still falls within
    // it: "2025-04-30T09:15" becomes "2025-04-30", which is not after a to of "2025-04-30". The
    // comparison is of text and needs dates written yyyy-MM-dd. An undated payment falls before
    // any from.
    const QString day = textAdmission(p, "paid_on").left(10);
    if (from && day < *from) continue;
    if (to && day > *to) continue;
    // The item is added before the test for cancelled and the sums come after it; swapping them
    // would drop cancelled payments from the register.
    items.push_back(p);
    if (textAdmission(p, "status") == u"cancelled"_s) continue;
    const double amount = p.value("amount", 0.0);
    total += amount;
    const std::string key = textAdmission(p, "kind").toStdString();
    // value() supplies 0 the first time a kind is seen, so kinds with nothing but cancelled
    // payments do not appear in the totals.
    byKind[key] = byKind.value(key, 0.0) + amount;
  }
  // Giving either end of a period asks for the register: newest payment first, with the totals by
  // kind. Without one, the payments come in the order they were entered, with the plain total
  // only.
  if (from || to) {
    std::stable_sort(items.begin(), items.end(),
                     [](const Json &a, const Json &b) { return textAdmission(a, "paid_on") > textAdmission(b, "paid_on"); });
    return {200, Json{{"items", items}, {"by_kind", byKind}, {"total", total}}};
  }
  return {200, Json{{"items", items}, {"total", total}}};
}

Reply onePayment(Service &s, const Request &r) {
  requireStaff(r.who());
  Json p = oneOf(s, *r.who().schoolId, seatKind, r.params[0], u"This receipt could not be found."_s);
  // The wording is added to the reply and not stored, so it follows admissionKindWording for old
  // receipts too.
  p["kind_label"] = admissionKindWording(textAdmission(p, "kind"));
  return {200, p};
}

// ---- guardians -------------------------------------------------------------------------------

const QStringList relations{u"father"_s, u"mother"_s, u"guardian"_s, u"other"_s};

// Reads by position, in the order of guardianColumns. The optional texts go out through
// textOrNull, and the 0 or 1 in is_primary becomes a JSON boolean.
Json guardianJson(QSqlQuery &q) {
  Json g = Json::object();
  g["id"] = str(q.value(0).toString());
  g["first_name"] = str(q.value(1).toString());
  g["last_name"] = textOrNull(q.value(2));
  g["relation"] = str(q.value(3).toString());
  g["phone"] = textOrNull(q.value(4));
  g["email"] = textOrNull(q.value(5));
  g["user_id"] = textOrNull(q.value(6));
  g["is_primary"] = q.value(7).toInt() != 0;
  return g;
}

// The order is a contract with guardianJson, which reads by index. studentGuardians writes out the
// same list with its table's prefix, so a change has to be made in all three places.
const QString guardianColumns = u"id, first_name, last_name, relation, phone, email, user_id, is_primary"_s;

// The inner join leaves out links whose pupil has no row in students. A guardian with no pupils
// gets an empty array, not null.
Json linkedStudents(Service &s, const QString &guardianId) {
  QSqlQuery q = s.db.run(u"SELECT st.id, st.first_name, st.last_name, st.section_id FROM student_guardians sg "
                         "JOIN students st ON st.id = sg.student_id WHERE sg.guardian_id = ? ORDER BY st.admission_no"_s,
                         {guardianId});
  Json out = Json::array();
  while (q.next()) {
    QString name = q.value(1).toString();
    if (!q.value(2).toString().isEmpty()) name += u' ' + q.value(2).toString();
    out.push_back(Json{{"student_id", str(q.value(0).toString())}, {"student_name", str(name)}, {"section_id", textOrNull(q.value(3))}});
  }
  return out;
}

// The query must already stand on a guardian's row. The pupils are fetched with a query of their
// own, one for each guardian listed.
Json guardianWithStudents(Service &s, QSqlQuery &q) {
  Json g = guardianJson(q);
  g["students"] = linkedStudents(s, qstr(g["id"].get<std::string>()));
  return g;
}

Reply listGuardians(Service &s, const Request &r) {
  // a family reads only the guardians of its own child or children, and only those children
  const StudentReach reach = studentReach(r, u"sg.student_id"_s);
  const std::optional<QSet<QString>> reached = familyStudents(s, r);
  // The same condition and binds serve both the count and the page, so the total always agrees
  // with what is listed. Binds must be added in the order their placeholders appear: the school
  // first, then the family's.
  QString where = u"school_id = ?"_s;
  QVariantList binds{*r.who().schoolId};
  if (reached) {
    where += u" AND id IN (SELECT sg.guardian_id FROM student_guardians sg WHERE "_s + reach.where + u")"_s;
    binds << reach.binds;
  }
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM guardians WHERE "_s + where,
                          u"SELECT "_s + guardianColumns + u" FROM guardians WHERE "_s + where +
                              u" ORDER BY last_name, first_name, id LIMIT ? OFFSET ?"_s,
                          binds},
                         [&s, &reached](QSqlQuery &q) {
                           Json g = guardianWithStudents(s, q);
                           // The condition has chosen the guardians, but each may also be linked
                           // to pupils outside the family's reach. Their links are filtered here,
                           // so that those pupils' names do not go out.
                           if (reached) {
                             Json own = Json::array();
                             for (const Json &link : g["students"])
                               if (reached->contains(valueText(link["student_id"]))) own.push_back(link);
                             g["students"] = std::move(own);
                           }
                           return g;
                         })};
}

// A guardian's body once checked: first is not blank and relation is one of the list, while last,
// phone and email may be empty and are then stored as NULL.
struct GuardianFields {
  QString first, last, relation, phone, email;
  std::optional<bool> primary; // none when the body leaves it out
};

// Used for both adding and editing, so an edit must send first_name and relation again. Names,
// phone and email are trimmed; the relation is not, and has to match the list exactly.
GuardianFields guardianFields(const Json &body) {
  GuardianFields f{textAdmission(body, "first_name").trimmed(), textAdmission(body, "last_name").trimmed(), textAdmission(body, "relation"),
                   textAdmission(body, "phone").trimmed(), textAdmission(body, "email").trimmed(), std::nullopt};
  // A null flag is treated like one left out, so primary stays without a value and an edit leaves
  // the stored flag as it is.
  if (body.contains("is_primary") && !body["is_primary"].is_null()) f.primary = optionalFlag(body, "is_primary", false);
  if (f.first.isEmpty()) invalid(422, u"first_name is required."_s, u"missing_field"_s, Json{{"field", "first_name"}});
  if (!relations.contains(f.relation))
    invalid(422, u"relation must be father, mother, guardian or other."_s, u"invalid_field"_s, Json{{"field", "relation"}});
  static const QRegularExpression email(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_s);
  if (!f.email.isEmpty() && !email.match(f.email).hasMatch())
    invalid(422, u"Enter a valid email address."_s, u"invalid_field"_s, Json{{"field", "email"}});
  return f;
}

// The null keeps a string type, so that an empty field is stored as NULL and is later sent as
// null, not as "".
QVariant orNull(const QString &v) { return v.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v); }

// Serves as the existence check as well as the reply: updateGuardian calls it first for its 404
// alone and again at the end for the saved row.
Json readGuardian(Service &s, const QString &school, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT "_s + guardianColumns + u" FROM guardians WHERE school_id = ? AND id = ?"_s, {school, id});
  if (!q.next()) fail(404, u"Guardian not found."_s);
  return guardianWithStudents(s, q);
}

// A student has one primary guardian, the ID card's contact: the one made primary leaves the
// student's others not.
void keepOnePrimary(Service &s, const QString &school, const QString &guardianId) {
  // Works outward from the links: the pupils of this guardian, then all the guardians of those
  // pupils, less this one. If G2 is made primary and shares pupil S1 with G1, G1's flag is
  // cleared. The flag sits on the guardian's row, not on the link.
  s.db.run(u"UPDATE guardians SET is_primary = 0 WHERE school_id = ? AND id <> ? AND id IN (SELECT sg.guardian_id FROM "
           "student_guardians sg WHERE sg.student_id IN (SELECT student_id FROM student_guardians WHERE guardian_id = ?))"_s,
           {school, guardianId, guardianId});
}

Reply addGuardian(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  if (!hasStudentRow(s, school, r.params[0])) fail(404, u"Student not found."_s);
  const GuardianFields f = guardianFields(requiredObject(r.body));
  const QString id = newId();
  // The guardian, the link to the pupil and the primary flag are written as one unit, so no
  // guardian is left without the pupil it was added for.
  s.db.atomically([&] {
    s.db.run(u"INSERT INTO guardians (id, school_id, user_id, first_name, last_name, relation, phone, email, is_primary) "
             "VALUES (?, ?, NULL, ?, ?, ?, ?, ?, ?)"_s,
             {id, school, f.first, orNull(f.last), f.relation, orNull(f.phone), orNull(f.email), f.primary.value_or(false) ? 1 : 0});
    // The link has to exist before keepOnePrimary runs, since that finds the pupil's other
    // guardians through it.
    s.db.run(u"INSERT INTO student_guardians (student_id, guardian_id) VALUES (?, ?)"_s, {r.params[0], id});
    if (f.primary.value_or(false)) keepOnePrimary(s, school, id);
  });
  return {201, readGuardian(s, school, id)};
}

Reply updateGuardian(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  // Called for its 404 only, so an unknown guardian is reported before any fault in the body.
  readGuardian(s, school, r.params[0]);
  const GuardianFields f = guardianFields(requiredObject(r.body));
  s.db.atomically([&] {
    // All five columns are written each time, so leaving out last_name, phone or email clears it.
    // Only the primary flag can be left out and kept.
    s.db.run(u"UPDATE guardians SET first_name = ?, last_name = ?, relation = ?, phone = ?, email = ? WHERE school_id = ? AND id = ?"_s,
             {f.first, orNull(f.last), f.relation, orNull(f.phone), orNull(f.email), school, r.params[0]});
    // an edit that leaves the flag out keeps it
    if (!f.primary) return;
    s.db.run(u"UPDATE guardians SET is_primary = ? WHERE school_id = ? AND id = ?"_s, {*f.primary ? 1 : 0, school, r.params[0]});
    // Only making a guardian primary touches the others. Taking the flag away names no successor,
    // and the pupil may then have none.
    if (*f.primary) keepOnePrimary(s, school, r.params[0]);
  });
  return {200, readGuardian(s, school, r.params[0])};
}

Reply studentGuardians(Service &s, const Request &r) {
  // The right to read is checked before the pupil is looked up, so a reader without it is turned
  // away in the same manner whether or not the id exists.
  mayReadStudent(s, r, r.params[0]);
  if (!isStudent(s, *r.who().schoolId, r.params[0])) fail(404, u"Student not found."_s);
  QSqlQuery q = s.db.run(u"SELECT g.id, g.first_name, g.last_name, g.relation, g.phone, g.email, g.user_id, g.is_primary FROM guardians g "
                         "JOIN student_guardians sg ON sg.guardian_id = g.id WHERE g.school_id = ? AND sg.student_id = ? ORDER BY "_s +
                             guardianOrder(),
                         {*r.who().schoolId, r.params[0]});
  Json items = Json::array();
  while (q.next()) items.push_back(guardianJson(q));
  return {200, Json{{"items", items}}};
}

// Finds children through the guardian rows tied to the signed-in user, so no id from the request
// is involved. DISTINCT keeps a child once when two such rows lead to it. childRatings uses the
// list as its access check.
QStringList childrenOf(Service &s, const Request &r) {
  QSqlQuery q = s.db.run(u"SELECT DISTINCT sg.student_id FROM guardians g JOIN student_guardians sg ON sg.guardian_id = g.id "
                         "JOIN students st ON st.id = sg.student_id WHERE g.school_id = ? AND g.user_id = ? ORDER BY st.admission_no"_s,
                         {*r.who().schoolId, r.who().userId});
  QStringList out;
  while (q.next()) out << q.value(0).toString();
  return out;
}

Reply myChildren(Service &s, const Request &r) {
  Json items = Json::array();
  for (const QString &id : childrenOf(s, r)) {
    QSqlQuery q = s.db.run(u"SELECT id, admission_no, first_name, last_name, gender, date_of_birth, roll_no, section_id, status, user_id, profile "
                           "FROM students WHERE id = ?"_s,
                           {id});
    // A child without a readable row is passed over, so that one gap does not cost the parent the
    // whole list.
    if (!q.next()) continue;
    Json row = studentBasics(q);
    items.push_back(row);
  }
  return {200, Json{{"items", items}}};
}

// ---- ratings ---------------------------------------------------------------------------------

Json ratingsSummary(Service &s, const QString &school, const QString &studentId) {
  // One pass over the school's ratings collects the pupil's entries, the sums by category, the
  // overall sum and the terms. Categories and terms keep the order in which they first appear.
  Json ratings = Json::array();
  QList<QString> categories;
  QHash<QString, std::pair<double, int>> byCategory;
  QStringList terms;
  double sum = 0;
  for (const Json &row : allOf(s, school, ratingKind)) {
    if (textAdmission(row, "student_id") != studentId) continue;
    Json out = Json::object();
    // Only these members are copied out; ids, stamps and whatever else the rating holds stay
    // behind.
    for (const char *k : {"category", "rating", "remark", "rated_by_name", "term"})
      if (row.contains(k)) out[k] = row[k];
    ratings.push_back(out);
    const QString c = textAdmission(row, "category");
    if (!byCategory.contains(c)) categories << c;
    // The lookup creates an entry of 0 and 0 for a new category, so the contains() test above must
    // run first. The names refer to the stored pair, and changing them changes the hash.
    auto &[total, count] = byCategory[c];
    total += row.value("rating", 0);
    ++count;
    sum += row.value("rating", 0);
    if (!terms.contains(textAdmission(row, "term"))) terms << textAdmission(row, "term");
  }
  Json cats = Json::array();
  for (const QString &c : categories) {
    const auto [total, count] = byCategory.value(c);
    // Rounds to two decimals by way of hundredths: ratings 4, 4 and 5 add up to 13, and 13 / 3 *
    // 100 is 433.33, so 433 and an average of 4.33. The count is at least 1, as a category exists
    // only through a rating.
    cats.push_back(Json{{"category", str(c)}, {"average", std::round(total / count * 100) / 100}, {"count", count}});
  }
  Json reply = Json::object();
  // Without ratings both scores are left out of the reply, which avoids a division by zero and
  // lets a client tell "not rated" from a score of 0.
  if (!ratings.empty()) {
    const double overall = std::round(sum / double(ratings.size()) * 100) / 100;
    reply["overall"] = overall;
    // Doubles the already rounded overall and keeps one decimal: 4.33 * 2 * 10 is 86.6, rounded to
    // 87, so 8.7.
    reply["year_score"] = std::round(overall * 2 * 10) / 10;
  }
  Json termList = Json::array();
  for (const QString &t : terms) termList.push_back(str(t));
  reply["terms"] = termList;
  reply["by_category"] = cats;
  reply["ratings"] = ratings;
  return reply;
}

Reply myRatings(Service &s, const Request &r) {
  // The pupil is found by the signed-in user and not by an id in the request, so an account can
  // only ever ask for its own ratings.
  const QVariant id = s.db.scalar(u"SELECT id FROM students WHERE school_id = ? AND user_id = ?"_s, {*r.who().schoolId, r.who().userId});
  if (!id.isValid()) fail(404, u"No student record for this account."_s);
  return {200, ratingsSummary(s, *r.who().schoolId, id.toString())};
}

Reply childRatings(Service &s, const Request &r) {
  // Any pupil who is not among the user's own children gets the same 404, whether or not the id
  // exists.
  if (!childrenOf(s, r).contains(r.params[0])) fail(404, u"Child not found."_s);
  return {200, ratingsSummary(s, *r.who().schoolId, r.params[0])};
}

// ---- parent-teacher meetings -----------------------------------------------------------------

Reply listMeetings(Service &s, const Request &r) {
  const QString school = *r.who().schoolId;
  const auto names = studentNames(s, school);
  std::vector<Json> rows;
  for (Json &row : schoolMeetings(s.db, school)) {
    // A meeting that names no pupil goes out without a student_name member; one whose pupil is not
    // found gets an empty name.
    if (!textAdmission(row, "student_id").isEmpty()) row["student_name"] = str(names.value(textAdmission(row, "student_id")).name);
    rows.push_back(std::move(row));
  }
  // Latest meeting first, by the text of scheduled_at. Sorting comes before paging, or each page
  // would be ordered only within itself.
  std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) { return textAdmission(a, "scheduled_at") > textAdmission(b, "scheduled_at"); });
  return {200, pageOfRows(r, rows)};
}

const QStringList modes{u"in_person"_s, u"online"_s, u"phone"_s};
const QStringList meetingStatuses{u"scheduled"_s, u"completed"_s, u"cancelled"_s, u"no_show"_s};

Reply createMeeting(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  if (textAdmission(body, "title").trimmed().isEmpty()) invalid(422, u"title is required."_s, u"missing_field"_s, Json{{"field", "title"}});
  if (!QDateTime::fromString(textAdmission(body, "scheduled_at"), Qt::ISODateWithMs).isValid())
    invalid(422, u"scheduled_at must be an ISO date-time."_s, u"invalid_field"_s, Json{{"field", "scheduled_at"}});
  if (!modes.contains(textAdmission(body, "mode"))) invalid(422, u"mode must be in_person, online or phone."_s, u"invalid_field"_s, Json{{"field", "mode"}});
  // A meeting may leave the pupil out altogether, but a student_id that is sent has to name one of
  // this school's.
  if (body.contains("student_id") && !isStudent(s, school, textAdmission(body, "student_id")))
    invalid(422, u"No such student."_s, u"invalid_field"_s, Json{{"field", "student_id"}});
  Json row = body;
  // Set after the body is copied, so a new meeting always starts as scheduled whatever status was
  // sent.
  row["status"] = "scheduled";
  const Json made = insertMeeting(s.db, school, row);
  // The empty second argument stands where updateMeeting passes the earlier state: a new meeting
  // has none.
  tellMeeting(s.db, school, std::nullopt, made, r.who().userId);
  return {201, made};
}

Reply updateMeeting(Service &s, const Request &r) {
  requireStaff(r.who());
  const QString school = *r.who().schoolId;
  const Json &body = requiredObject(r.body);
  if (body.contains("status") && !meetingStatuses.contains(textAdmission(body, "status")))
    invalid(422, u"status must be scheduled, completed, cancelled or no_show."_s, u"invalid_field"_s, Json{{"field", "status"}});
  std::optional<Json> row = meetingById(s.db, school, r.params[0]);
  if (!row) fail(404, u"Meeting not found."_s);
  // Copied before the patch, because patchInto changes the row in place and tellMeeting needs the
  // state both before and after.
  const Json before = *row;
  patchInto(*row, body);
  const Json saved = saveMeeting(s.db, school, r.params[0], *row);
  tellMeeting(s.db, school, before, saved, r.who().userId);
  return {200, saved};
}

} // namespace

void addAdmissionRoutes(Router &router, Service &s) {
  // Adapts a plain handler, which takes the service and the request, to the router, which passes
  // the request alone. The service is captured by reference, so it must outlive the router. A
  // route that names no rule gets Access::school.
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  // The rule on the route is only the first gate. Where it is members, the handler itself narrows
  // a family to its own children, so such a handler must not lose that check.
  on("GET", "/api/erp/student-records", listRecords, members);
  on("POST", "/api/erp/student-records", createRecord);
  on("PATCH", "/api/erp/student-records/{}", updateRecord);
  on("DELETE", "/api/erp/student-records/{}", deleteRecord);
  on("POST", "/api/erp/students/{}/documents", uploadDocument);
  on("GET", "/api/erp/student-documents/{}/file", documentFile, members);

  on("GET", "/api/erp/admissions/summary", admissionsSummary,
     officePages("admission", {"/admissions", "/admissions/enquiry-report"}));
  on("GET", "/api/erp/admissions", listAdmissions,
     officePages("admission", {"/admissions", "/enquiries", "/admissions/start"}));
  // the register's "Add a student" opens the new admission form, which enters the walk-in admission
  on("POST", "/api/erp/admissions", createAdmission,
     officePages("admission", {"/admissions", "/enquiries", "/admissions/enquiry", "/admissions/start", "/students"}));
  on("POST", "/api/erp/admissions/{}/enroll", enrolAdmission,
     officePages("admission", {"/admissions", "/enquiries"}));
  on("GET", "/api/erp/admissions/{}", oneAdmission,
     officePages("admission", {"/admissions", "/enquiries", "/admissions/start"}));
  on("PATCH", "/api/erp/admissions/{}", updateAdmission,
     officePages("admission", {"/admissions", "/enquiries", "/admissions/start"}));
  on("DELETE", "/api/erp/admissions/{}", deleteAdmission,
     officePages("admission", {"/admissions", "/enquiries"}));
  // the admission pages read what an applicant paid before raising its fee
  on("GET", "/api/erp/admission-payments", seatPayments,
     officePages("admission", {"/admissions/payments", "/admissions", "/enquiries", "/admissions/start"}));
  on("GET", "/api/erp/admission-payments/{}", onePayment, office("admission", "/admissions/payments"));

  // The "me" routes take the parent from the signed-in account. Where a child's id is in the path,
  // the handler checks it against that parent's own children.
  on("GET", "/api/erp/guardians/me/children", myChildren, members);
  on("GET", "/api/erp/guardians/me/children/{}/ratings", childRatings, members);
  on("GET", "/api/erp/guardians/me/children/{}/documents/{}/file", childDocumentFile, members);
  on("GET", "/api/erp/guardians", listGuardians);
  on("PATCH", "/api/erp/guardians/{}", updateGuardian);
  on("GET", "/api/erp/students/{}/guardians", studentGuardians, members);
  on("POST", "/api/erp/students/{}/guardians", addGuardian);
  on("GET", "/api/erp/student-ratings/mine", myRatings, members);

  // a member of the teacher's desk keeps their own meetings; the office sees the school's
  on("GET", "/api/erp/ptm/meetings", [](Service &s, const Request &r) {
    // The lambdas take the service as a parameter and capture nothing, because only then do they
    // convert to the function pointer that on() expects. The choice between the two handlers is
    // made anew for each request.
    return heldToOwnWork(s, r.who()) ? teacherMeetings(s, r) : listMeetings(s, r);
  });
  on("POST", "/api/erp/ptm/meetings", [](Service &s, const Request &r) {
    return heldToOwnWork(s, r.who()) ? teacherCreateMeeting(s, r) : createMeeting(s, r);
  });
  on("PATCH", "/api/erp/ptm/meetings/{}", [](Service &s, const Request &r) {
    return heldToOwnWork(s, r.who()) ? teacherUpdateMeeting(s, r) : updateMeeting(s, r);
  });
}

// Returns string literals, so the pointer stays valid and the caller frees nothing. Any other
// kind, an empty one included, reads as "Admission charges".
const char *admissionKindWording(const QString &kind) {
  if (kind == u"form"_s) return "Admission form fee";
  if (kind == u"registration"_s) return "Registration fee";
  if (kind == u"seat"_s) return "Seat confirmation";
  return "Admission charges";
}

// Filters the stored payments in code, since status, date and amount lie inside the JSON data. One
// that cannot be read as a paid, dated sum is left out, and the rest are still reported.
std::vector<AdmissionReceipt> paidAdmissionReceipts(Db &db, const QString &schoolId, const QString &from, const QString &to) {
  std::vector<AdmissionReceipt> out;
  QSqlQuery q = db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = ? ORDER BY created_at, rowid"_s, {schoolId, seatKind});
  while (q.next()) {
    const Json d = jsonColumn(q.value(1));
    // Asks for exactly "paid", so a payment without a status or with any other is left out too,
    // not just a cancelled one.
    if (!d.is_object() || textAdmission(d, "status") != u"paid"_s) continue;
    const QString day = textAdmission(d, "paid_on").left(10);
    const auto amount = valueNumber(d.value("amount", Json()));
    // Dates compare as text, which gives day order for yyyy-MM-dd and includes both ends. The
    // amount must be there and finite before it is rounded, as llround has no defined result for
    // infinity or NaN.
    if (day < from || day > to || !amount || !std::isfinite(*amount)) continue;
    // The stored amount times 100 gives paise, and rounding rather than cutting off takes up the
    // binary fraction: 1.15 * 100 comes out just under 115, and a plain cast would lose a paisa.
    // The values follow the order of the struct's members.
    out.push_back({q.value(0).toString(), textAdmission(d, "receipt_no"), textAdmission(d, "applicant_name"), textAdmission(d, "kind"),
                   textAdmission(d, "method"), textAdmission(d, "reference"), day, qint64(std::llround(*amount * 100))});
  }
  // Rows arrive by the time they were entered, which can differ from the day of payment. The
  // stable sort orders them by day and keeps the order of entry within one day.
  std::stable_sort(out.begin(), out.end(), [](const AdmissionReceipt &a, const AdmissionReceipt &b) { return a.paidOn < b.paidOn; });
  return out;
}

} // namespace kavrel::standin
