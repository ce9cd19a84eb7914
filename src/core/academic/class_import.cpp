/*
 * Turns typed lines of classes and sections into API writes, and the listed classes with their
 * sections into CSV rows. On import the lines are parsed first, then the classes and sections
 * already stored are read, and what they lack is posted, with names compared through one shared
 * key. The posts run one after another, because a section needs the id from its class's reply.
 * levelOf serves both directions: it gives the level of a new class and decides the status column
 * of the export.
 */
#include "core/academic/class_import.h"

#include "core/values/class_order.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace kavrel {

using academic_lists::all;
using academic_lists::allFresh;
using academic_lists::memberText;

namespace {

// Highest level sent for a new class: "Batch 2024" reads as 2024 and goes out as 20.
constexpr qint64 kMaxImportLevel = 20;

// Only for comparing: "grade 3 " finds "Grade 3", while the name posted keeps its spelling. Spaces
// inside the name still count.
QString nameKey(const QString &name) { return name.trimmed().toLower(); }

} // namespace

QStringList splitSectionNames(const QString &text) {
  static const QRegularExpression separators(u"[,\\s/]+"_s);
  QStringList names;
  // Without Unicode properties `\s` knows only the ASCII spaces, so the trim takes off others,
  // such as a no-break space, and a part made only of them is dropped.
  for (const QString &part : text.split(separators, Qt::SkipEmptyParts))
    if (const QString t = part.trimmed(); !t.isEmpty()) names << t;
  return names;
}

// Only the first comma divides a line: "Grade 3, A, B C" gives the name "Grade 3" and the sections
// A, B and C. A line without a comma is a class with no sections. Trimming also removes the "\r"
// of Windows line ends.
std::vector<ClassImportLine> parseClassImport(const QString &text) {
  std::vector<ClassImportLine> lines;
  for (const QString &line : text.split(u'\n')) {
    const qsizetype comma = line.indexOf(u',');
    const QString name = (comma < 0 ? line : line.left(comma)).trimmed();
    if (name.isEmpty()) continue;
    lines.push_back({name, comma < 0 ? QStringList() : splitSectionNames(line.mid(comma + 1))});
  }
  return lines;
}

qint64 levelOf(const QString &className, qint64 fallback) {
  static const QRegularExpression digits(u"[0-9]+"_s);
  const auto m = digits.match(className);
  if (!m.hasMatch()) return fallback;
  bool ok = false;
  const qint64 n = m.captured(0).toLongLong(&ok);
  // Digits too long for 64 bits count as the largest number, not as the fallback, so an import
  // clamps them to the top level and an export sees no board class.
  return ok ? n : std::numeric_limits<qint64>::max();
}

QStringList classExportRow(const Json &cls, const std::vector<Json> &detailedSections) {
  const QString id = memberText(cls, "id");
  QStringList names, teachers;
  qint64 students = 0;
  for (const auto &s : detailedSections) {
    if (memberText(s, "class_id") != id) continue;
    const QString name = memberText(s, "name");
    names << name;
    if (const QString teacher = memberText(s, "_teacher"); !teacher.isEmpty())
      teachers << name + u": "_s + teacher;
    bool ok = false;
    const qint64 n = memberText(s, "_students").trimmed().toLongLong(&ok);
    if (ok) students += n;
  }
  // Plain character order, so "10" comes before "2". The teachers keep the order of the sections
  // read.
  std::sort(names.begin(), names.end());
  const QString className = memberText(cls, "name");
  const Json level = cls.is_object() && cls.contains("level") ? cls["level"] : Json(nullptr);
  // The stored level counts only when the name has no digits: "Grade 10" is a board class whatever
  // its level, "Senior" only with a level from 10 to 12.
  const qint64 board = levelOf(className, intOf(level).value_or(0));
  return {className, names.isEmpty() ? u"—"_s : names.join(u", "_s),
          teachers.isEmpty() ? u"—"_s : teachers.join(u" · "_s), QString::number(students),
          (board >= 10 && board <= 12) ? u"Board Class"_s : u"Active"_s};
}

QCoro::Task<std::optional<QString>> importClassesTool(AcademicToolContext &context) {
  const auto typed = co_await context.askText(u"Import Classes"_s, u"One class per line — Name, Sections"_s,
                                              u"Grade 3, A B C\nGrade 4, A B"_s);
  if (!typed) co_return std::nullopt;
  const auto lines = parseClassImport(*typed);
  ApiClient &client = context.client;

  // What the school already has: a run repeated after a part-way failure skips it.
  QHash<QString, Json> classIds;
  QHash<QString, QSet<QString>> sectionNames;
  if (!lines.empty()) {
    const auto classes = co_await allFresh(client, u"/api/erp/classes"_s);
    for (const auto &c : classes) {
      const QString key = nameKey(memberText(c, "name"));
      // Of two stored classes with the same key, the first one receives the sections.
      if (!key.isEmpty() && !classIds.contains(key)) classIds.insert(key, c.value("id", Json()));
    }
    const auto sections = co_await allFresh(client, u"/api/erp/sections"_s);
    for (const auto &s : sections)
      sectionNames[memberText(s, "class_id")].insert(nameKey(memberText(s, "name")));
  }

  const qint64 listed = qint64(context.rows.size());
  qsizetype done = 0; // lines that created a class or a section
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto &line = lines[i];
    bool made = false;
    Json classId;
    if (auto found = classIds.constFind(nameKey(line.name)); found != classIds.constEnd()) {
      classId = *found;
    } else {
      // Without digits in the name the level follows the position: with 12 classes listed,
      // "Nursery" on the first line gets 0 + 12 + 1 = 13.
      const qint64 level = std::clamp<qint64>(levelOf(line.name, qint64(i) + listed + 1), 0, kMaxImportLevel);
      Json body = Json::object();
      body["name"] = ss(line.name);
      body["level"] = level;
      const Json reply = co_await client.post(u"/api/erp/classes"_s, body);
      // Without an id the sections could not be attached, so the line is given up uncounted and
      // the next one goes on.
      if (!reply.is_object() || !reply.contains("id")) continue;
      classId = reply["id"];
      // A later line with the same name then adds its sections to this class and does not create
      // it again.
      classIds.insert(nameKey(line.name), classId);
      made = true;
    }
    // The key must be the id as text, as in the sections read above. A new class starts with an
    // empty set here, and the reference stays valid because nothing else is inserted into the map
    // during the loop.
    QSet<QString> &present = sectionNames[classId.is_null() ? QString() : textOf(classId)];
    for (const QString &section : line.sections) {
      if (present.contains(nameKey(section))) continue;
      Json body = Json::object();
      body["class_id"] = classId;
      body["name"] = ss(section);
      co_await client.post(u"/api/erp/sections"_s, body);
      // Keeps a section named twice, as in "A a", from being posted twice.
      present.insert(nameKey(section));
      made = true;
    }
    // A line with a new class and three sections counts once, a line that found everything in
    // place not at all.
    if (made) ++done;
  }
  const auto n = done;
  co_return QString::number(n) + u" class"_s + (n == 1 ? u""_s : u"es"_s) + u" imported ✓"_s;
}

QCoro::Task<std::optional<QString>> exportClassesTool(AcademicToolContext &context) {
  auto plain = co_await all(context.client, u"/api/erp/sections"_s);
  const auto sections = co_await withSectionDetails(context.client, std::move(plain));
  QList<QStringList> rows;
  for (const auto &cls : classesInOrder(context.rows))
    rows << classExportRow(cls, sections);
  const QStringList header = {u"Class"_s, u"Sections"_s, u"Class Teacher"_s, u"Students"_s, u"Status"_s};
  co_await context.saveCsv(u"classes.csv"_s, header, rows);
  co_return std::nullopt;
}

} // namespace kavrel
