/*
 * Reads class, section, subject and staff lists from the API and joins them in memory for display.
 * The two with... functions add fields whose names start with an underscore to copies of the rows,
 * keeping order and count. Another function creates the sections typed along with a class, and the
 * last one counts figures for a summary. Ids are matched as text throughout.
 */
#include "core/academic/academic_lists.h"
#include "core/values/field_read.h"
#include "core/academic/class_import.h"
#include "core/api/paging.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace kavrel {

using academic_lists::all;
using academic_lists::allFresh;
using academic_lists::memberText;

namespace academic_lists {

QString memberText(const Json &row, const char *key) { return fieldText(row, key); }

QCoro::Task<std::vector<Json>> all(ApiClient &client, QString path) {
  return readWholeList(client, {limitOffsetAfter(std::move(path))});
}

QCoro::Task<std::vector<Json>> allFresh(ApiClient &client, QString path) {
  co_return co_await all(client.fresh(), std::move(path));
}

} // namespace academic_lists

namespace {

// Tasks are made outside the try blocks: GCC 12 destroys temporaries of a co_await
// expression inside a try block twice.
QCoro::Task<std::vector<Json>> allOrEmpty(ApiClient &client, QString path) {
  auto pages = all(client, path);
  try {
    co_return co_await std::move(pages);
  } catch (const ApiError &) {
    // The caller cannot tell a failed read from an empty list, so this suits only lookups whose
    // absence leaves a blank. Errors other than ApiError still pass through.
    co_return std::vector<Json>{};
  }
}

// Used for comparing only; a new section is posted with its name as typed.
QString sectionKey(const QString &name) { return name.trimmed().toLower(); }

} // namespace

QCoro::Task<std::vector<Json>> withSectionNames(ApiClient &client, std::vector<Json> classes) {
  std::vector<Json> sections;
  auto pages = all(client, u"/api/erp/sections"_s);
  try {
    sections = co_await std::move(pages);
  } catch (const ApiError &) {
    // The names are an extra, so a failed read returns the classes unchanged, without a
    // "_sections" field.
    co_return classes;
  }
  QHash<QString, QStringList> names;
  for (const auto &s : sections)
    names[memberText(s, "class_id")] << memberText(s, "name");
  std::vector<Json> out;
  out.reserve(classes.size());
  for (Json row : classes) {
    QStringList own = names.value(memberText(row, "id"));
    // Sorted by character code, so "A10" comes before "A2". A class with sections B and A shows
    // "A, B", and one with none shows "N/A".
    std::sort(own.begin(), own.end());
    if (row.is_object()) row["_sections"] = ss(own.isEmpty() ? u"N/A"_s : own.join(u", "_s));
    out.push_back(std::move(row));
  }
  co_return out;
}

QCoro::Task<std::vector<Json>> withSectionDetails(ApiClient &client, std::vector<Json> sections) {
  const auto staff = co_await allOrEmpty(client, u"/api/erp/staff"_s);
  const auto classes = co_await allOrEmpty(client, u"/api/erp/classes"_s);
  // Stays empty when the read fails, and every section then shows 0 students.
  std::vector<Json> counts;
  auto countsRead = client.get(u"/api/erp/sections/student-counts"_s);
  try {
    counts = ApiClient::items(co_await std::move(countsRead));
  } catch (const ApiError &) {
  }
  QHash<QString, QString> teacherOf, classOf, countOf;
  for (const auto &s : staff)
    teacherOf.insert(memberText(s, "id"),
                     QString(memberText(s, "first_name") + u' ' + memberText(s, "last_name")).trimmed());
  for (const auto &c : classes)
    classOf.insert(memberText(c, "id"), memberText(c, "name"));
  for (const auto &c : counts)
    countOf.insert(memberText(c, "section_id"), memberText(c, "count"));

  std::vector<Json> out;
  out.reserve(sections.size());
  for (Json row : sections) {
    if (row.is_object()) {
      row["_class"] = ss(classOf.value(memberText(row, "class_id")));
      const QString teacherId = memberText(row, "class_teacher_id");
      // An empty id skips the lookup, since a staff row without an id would be stored under the
      // empty key and be shown as the teacher.
      row["_teacher"] = ss(teacherId.isEmpty() ? QString() : teacherOf.value(teacherId));
      const QString count = countOf.value(memberText(row, "id"));
      row["_students"] = ss(count.isEmpty() ? u"0"_s : count);
    }
    out.push_back(std::move(row));
  }
  co_return out;
}

QCoro::Task<std::optional<QString>> createTypedSections(ApiClient &client, Json created, Json values) {
  const QStringList names = splitSectionNames(memberText(values, "sections"));
  if (names.isEmpty()) co_return std::nullopt;
  // The id keeps its JSON type for the request body, while the text form below serves the query
  // and the comparison.
  const Json classId = created.is_object() && created.contains("id") ? created["id"] : Json(nullptr);
  const QString classText = memberText(created, "id");

  // A repeated run after a part-way failure must not make the same section twice.
  QSet<QString> existing;
  const auto present =
      co_await allFresh(client, u"/api/erp/sections?class_id="_s + encodeComponent(classText));
  for (const auto &s : present) {
    const QString owner = memberText(s, "class_id");
    // A row that names no class is taken as belonging to this one, as the query already asked for
    // this class.
    if (owner.isEmpty() || owner == classText) existing.insert(sectionKey(memberText(s, "name")));
  }
  qsizetype made = 0; // the message counts what was created, not what was typed
  // With " a" already present and A, B, b typed, A is skipped, B is created and b then matches B,
  // giving "with 1 section". A failed post ends the run with an exception and leaves the earlier
  // sections in place.
  for (const QString &name : names) {
    if (existing.contains(sectionKey(name))) continue;
    Json body = Json::object();
    body["class_id"] = classId;
    body["name"] = ss(name);
    co_await client.post(u"/api/erp/sections"_s, body);
    existing.insert(sectionKey(name));
    ++made;
  }
  // Nothing typed and everything already present give the same empty answer.
  if (made == 0) co_return std::nullopt;
  co_return u"with "_s + QString::number(made) + (made > 1 ? u" sections"_s : u" section"_s);
}

QCoro::Task<AcademicFigures> academicsKpis(ApiClient &client, std::vector<Json> classes) {
  // Neither read is caught here, so a failure reaches the caller instead of showing as a zero.
  const auto sections = co_await all(client, u"/api/erp/sections"_s);
  const auto subjects = co_await all(client, u"/api/erp/subjects"_s);
  const auto withTeacher = std::count_if(sections.begin(), sections.end(), [](const Json &s) {
    return !memberText(s, "class_teacher_id").isEmpty();
  });
  QString assigned = u"0"_s;
  // Guards the division: without sections the figure is a plain "0". With 2 of 3 assigned, 66.67
  // rounds to 67 and the text is "2 (67%)".
  if (!sections.empty()) {
    const auto percent = qint64(roundHalfAway(double(withTeacher) * 100.0 / double(sections.size())));
    assigned = QString::number(withTeacher) + u" ("_s + QString::number(percent) + u"%)"_s;
  }
  co_return AcademicFigures{{u"Total Classes"_s, QString::number(classes.size())},
                            {u"Total Sections"_s, QString::number(sections.size())},
                            {u"Total Subjects"_s, QString::number(subjects.size())},
                            {u"Assigned Class Teachers"_s, assigned}};
}

} // namespace kavrel
