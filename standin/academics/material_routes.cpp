// Course materials: what a teacher shares as lesson plans and resources, the file of each, and
// the changes only the teacher who shared it may make. Files travel as base64 in the JSON.
#include "college/college_desk.h"
#include "records/desk_rows.h"
#include "ai/ai_plan.h"
#include "service/routes.h"
#include "service/row_rules.h"

#include <QDateTime>
#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 sizeLimit = 10 * 1024 * 1024;

QString schoolMaterial(const Request &r) { return *r.who().schoolId; }

QString textMaterial(const Json &row, const char *key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? qstr(it->get<std::string>()) : qstr(it->dump());
}

// The row without its file, as lists give it.
Json listed(Json row) {
  row.erase("file_data");
  return row;
}

// A material is its maker's (with a staff record or without) and its teacher's.
bool ownMaterial(const Json &row, const Request &r, const std::optional<QString> &me) {
  return madeByCaller(row, r.who()) || (me && textMaterial(row, "teacher_id") == *me);
}

DeskRow mineOr404(Service &s, const Request &r) {
  requireStaff(r.who());
  auto row = deskRowById(s.db, schoolMaterial(r), "course_material", r.params[0]);
  if (!row) fail(404, u"No such material."_s);
  // the office looks after every material of the school; a teacher only their own
  if (r.who().role == u"principal"_s) return *row;
  if (!ownMaterial(row->data, r, ownStaffId(s, r))) fail(403, u"Only the teacher who shared it can change it."_s);
  return *row;
}

void checkSection(Service &s, const Request &r, const Json &body) {
  const QString section = textMaterial(body, "section_id");
  if (section.isEmpty()) return;
  // a college shares with its running batches
  if (!s.db.scalar(u"SELECT 1 FROM sections WHERE school_id = ? AND id = ?"_s, {schoolMaterial(r), section}).isValid() &&
      !college::deskHasSection(s.db, schoolMaterial(r), section))
    fail(422, u"That class is not in this school."_s);
}

// A subject's name, a college's course's title; none for an id neither names.
std::optional<QString> subjectName(Service &s, const Request &r, const QString &subject) {
  if (subject.isEmpty()) return std::nullopt;
  const QVariant name = s.db.scalar(u"SELECT name FROM subjects WHERE school_id = ? AND id = ?"_s, {schoolMaterial(r), subject});
  if (name.isValid()) return name.toString();
  return college::deskSubjectName(s.db, schoolMaterial(r), subject);
}

// The section a student's materials come from: a college student's batch.
QString sectionOfStudent(Service &s, const Request &r, const QString &studentId) {
  if (const auto onRoll = college::deskStudent(s.db, schoolMaterial(r), studentId)) return textMaterial(*onRoll, "section_id");
  const QVariant section = s.db.scalar(u"SELECT section_id FROM students WHERE school_id = ? AND id = ?"_s, {schoolMaterial(r), studentId});
  return section.isValid() ? section.toString() : QString();
}

// Who a material shows to: its teacher always; the staff once it is shared with a class (what a
// teacher keeps for themselves is nobody else's); a pupil and a family only when it is shared with
// their class and made visible to students. The lists and the file read both ask this.
bool showsTo(Service &s, const Request &r, const Json &m, const std::optional<QString> &me) {
  const QString section = textMaterial(m, "section_id");
  const std::optional<QSet<QString>> family = familyStudents(s, r);
  if (!family) return ownMaterial(m, r, me) || !section.isEmpty();
  if (section.isEmpty() || m.value("visible_to_students", false) != true) return false;
  return std::any_of(family->begin(), family->end(),
                     [&](const QString &pupil) { return sectionOfStudent(s, r, pupil) == section; });
}

Reply list(Service &s, const Request &r) {
  const QString category = r.arg(u"category"_s).value_or(QString());
  const bool mineOnly = r.arg(u"mine_only"_s).value_or(QString()) == u"true";
  const QString section = r.arg(u"section_id"_s).value_or(QString());
  const QString subject = r.arg(u"subject_id"_s).value_or(QString());
  const std::optional<QString> me = ownStaffId(s, r);
  Json items = Json::array();
  for (const DeskRow &row : deskRows(s.db, schoolMaterial(r), "course_material")) {
    // what a teacher keeps for themselves is nobody else's to list
    const bool own = ownMaterial(row.data, r, me);
    if (mineOnly && !own) continue;
    if (!showsTo(s, r, row.data, me)) continue;
    if (!category.isEmpty() && textMaterial(row.data, "category") != category) continue;
    if (!section.isEmpty() && textMaterial(row.data, "section_id") != section) continue;
    if (!subject.isEmpty() && textMaterial(row.data, "subject_id") != subject) continue;
    items.push_back(listed(row.data));
  }
  return {200, Json{{"items", items}}};
}

// What a section's students see: material shared with the section for students, newest first,
// each with its subject's name.
Json sectionMaterials(Service &s, const Request &r, const QString &section, const QString &category) {
  std::vector<Json> rows;
  if (!section.isEmpty())
    for (const DeskRow &row : deskRows(s.db, schoolMaterial(r), "course_material", QVariant())) {
      if (textMaterial(row.data, "section_id") != section || !showsTo(s, r, row.data, std::nullopt)) continue;
      if (!category.isEmpty() && textMaterial(row.data, "category") != category) continue;
      Json item = listed(row.data);
      const auto name = subjectName(s, r, textMaterial(row.data, "subject_id"));
      item["subject_name"] = name ? Json(str(*name)) : Json(nullptr);
      rows.push_back(item);
    }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Json &a, const Json &b) { return textMaterial(a, "created_at") > textMaterial(b, "created_at"); });
  Json items = Json::array();
  for (Json &row : rows) items.push_back(std::move(row));
  return Json{{"items", items}};
}

Reply myMaterials(Service &s, const Request &r) {
  if (r.who().role != u"student"_s) fail(403, u"Only a student has their own study material."_s);
  const QVariant me = s.db.scalar(u"SELECT id FROM students WHERE school_id = ? AND user_id = ?"_s, {schoolMaterial(r), r.who().userId});
  return {200, sectionMaterials(s, r, me.isValid() ? sectionOfStudent(s, r, me.toString()) : QString(),
                                r.arg(u"category"_s).value_or(QString()))};
}

Reply childMaterials(Service &s, const Request &r) {
  const QString child = ownChild(s, r, r.params[0]);
  return {200, sectionMaterials(s, r, sectionOfStudent(s, r, child), r.arg(u"category"_s).value_or(QString()))};
}

// What the AI reads: documents, slides, sheets, text and pictures; not sound, film or archives.
bool noteReadable(const QString &fileName) {
  static const QStringList unread{u"mp3"_s, u"wav"_s, u"m4a"_s, u"ogg"_s, u"mp4"_s, u"webm"_s, u"mov"_s, u"avi"_s, u"mkv"_s, u"zip"_s};
  return !unread.contains(fileName.section(u'.', -1).toLower());
}

Reply file(Service &s, const Request &r) {
  auto row = deskRowById(s.db, schoolMaterial(r), "course_material", r.params[0]);
  if (!row) fail(404, u"No such material."_s);
  const Json &m = row->data;
  // one the caller may not be shown is one it has no way to name
  if (!showsTo(s, r, m, isFamily(r.who()) ? std::nullopt : ownStaffId(s, r))) fail(404, u"No such material."_s);
  return {200, Json{{"file_name", m.value("file_name", Json(nullptr))},
                    {"file_type", m.value("file_type", Json(nullptr))},
                    {"file_data", m.value("file_data", Json(""))}}};
}

Reply create(Service &s, const Request &r) {
  requireStaff(r.who());
  const Json &body = requiredObject(r.body);
  const QString title = requiredText(body, "title").trimmed();
  const QString name = requiredText(body, "file_name").trimmed();
  if (title.isEmpty()) fail(422, u"A title is needed."_s);
  if (name.isEmpty()) fail(422, u"The file has no name."_s);
  // a material sent without a category is a shared resource
  const QString category = textMaterial(body, "category").isEmpty() ? u"resource"_s : textMaterial(body, "category");
  if (category != u"lesson_plan" && category != u"resource" && category != u"note")
    fail(422, u"Unknown material category."_s);
  const auto bytes = QByteArray::fromBase64Encoding(textMaterial(body, "file_data").toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
  if (!bytes || bytes.decoded.isEmpty()) fail(422, u"The file is empty or not readable."_s);
  if (bytes.decoded.size() > sizeLimit) fail(413, u"The file is larger than 10 MB."_s);
  checkSection(s, r, body);
  const auto me = ownStaffId(s, r);
  const QString subject = textMaterial(body, "subject_id");
  if (!subject.isEmpty() && !subjectName(s, r, subject)) fail(422, u"That subject is not in this school."_s);
  Json m{{"id", str(newId())},
         {"title", str(title)},
         {"file_name", str(name)},
         {"file_type", body.value("file_type", Json("application/octet-stream"))},
         {"file_size", qint64(bytes.decoded.size())},
         {"file_data", body.at("file_data")},
         {"category", str(category)},
         {"section_id", textMaterial(body, "section_id").isEmpty() ? Json(nullptr) : Json(str(textMaterial(body, "section_id")))},
         {"visible_to_students", !textMaterial(body, "section_id").isEmpty()},
         {"subject_id", subject.isEmpty() ? Json(nullptr) : Json(str(subject))},
         {"teacher_id", me ? Json(str(*me)) : Json(nullptr)},
         // its maker keeps it, with a staff record or without
         {"created_by", str(r.who().userId)},
         {"created_at", str(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}};
  if (category == u"note") {
    // a note is the teacher's own: shared only when asked, and read by the AI at once
    m["visible_to_students"] = !textMaterial(body, "section_id").isEmpty() && body.value("visible_to_students", Json(false)) == Json(true);
    m["description"] = body.value("description", Json(nullptr));
    m["ai_status"] = noteReadable(name) ? "indexed" : "unsupported";
  }
  insertDeskRow(s.db, schoolMaterial(r), "course_material", me.value_or(QString()), m);
  return {201, listed(m)};
}

Reply update(Service &s, const Request &r) {
  DeskRow row = mineOr404(s, r);
  const Json &body = requiredObject(r.body);
  if (body.contains("title")) {
    const QString title = textMaterial(body, "title").trimmed();
    if (title.isEmpty()) fail(422, u"A title is needed."_s);
    row.data["title"] = str(title);
  }
  if (body.contains("section_id")) {
    checkSection(s, r, body);
    const QString section = textMaterial(body, "section_id");
    row.data["section_id"] = section.isEmpty() ? Json(nullptr) : Json(str(section));
    row.data["visible_to_students"] = !section.isEmpty() && optionalFlag(body, "visible_to_students", true);
  }
  if (body.contains("visible_to_students") && !body.contains("section_id"))
    row.data["visible_to_students"] = !textMaterial(row.data, "section_id").isEmpty() && body["visible_to_students"] == Json(true);
  saveDeskRow(s.db, schoolMaterial(r), row.id, row.data);
  return {200, listed(row.data)};
}

// A note sent to the AI again is read at once; a kind it cannot read stays so.
Reply reindex(Service &s, const Request &r) {
  DeskRow row = mineOr404(s, r);
  if (textMaterial(row.data, "category") != u"note") fail(422, u"Only notes are read by the AI."_s);
  ai::use(s.db, r, u"notes"_s);
  row.data["ai_status"] = noteReadable(textMaterial(row.data, "file_name")) ? "indexed" : "unsupported";
  row.data.erase("ai_error");
  saveDeskRow(s.db, schoolMaterial(r), row.id, row.data);
  return {200, listed(row.data)};
}

Reply remove(Service &s, const Request &r) {
  DeskRow row = mineOr404(s, r);
  s.db.run(u"DELETE FROM desk_rows WHERE school_id = ? AND id = ?"_s, {schoolMaterial(r), row.id});
  return {200, Json{{"deleted", true}}};
}

} // namespace

void addMaterialRoutes(Router &router, Service &s) {
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &), Rule rule = Access::school) {
    router.add(method, QString::fromLatin1(path), rule, [&s, fn](const Request &r) { return fn(s, r); });
  };
  on("GET", "/api/erp/course-materials", list);
  on("POST", "/api/erp/course-materials", create);
  on("GET", "/api/erp/course-materials/mine", myMaterials, members);
  on("GET", "/api/erp/guardians/me/children/{}/materials", childMaterials, members);
  on("GET", "/api/erp/course-materials/{}/file", file, members);
  on("PATCH", "/api/erp/course-materials/{}", update);
  on("DELETE", "/api/erp/course-materials/{}", remove);
  on("POST", "/api/erp/course-materials/{}/reindex", reindex);
}

} // namespace kavrel::standin
