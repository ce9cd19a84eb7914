/*
 * Joins the guardian's children to their section and class rows, and derives short texts, filters
 * and dates from school records. loadChildren reads the children first, then both lookup lists,
 * and passes each child's section row to childLabel; ChildInfo later adds the roll number to that
 * label. The remaining functions keep no state and work from their arguments or the clock.
 */
#include "features/portals/parent_data.h"

#include "core/api/kavrel_api.h"
#include "core/values/clock.h"

#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::portals {

using namespace Qt::StringLiterals;

namespace {
// A member written as text; a missing member or null reads as empty.
QString memberParent(const Json &j, const char *key) {
  // The contains test must come before j[key], because indexing a const object with a missing key
  // is undefined behaviour.
  if (!j.is_object() || !j.contains(key) || j[key].is_null()) return {};
  return textOf(j[key]);
}

// Turns a thrown error into nullopt, so a failed lookup doesn't end loadChildren. A QCoro task
// starts running when called, so the wrapped read doesn't wait for the co_await.
QCoro::Task<std::optional<std::vector<Json>>> tryRead(QCoro::Task<std::vector<Json>> read) {
  try {
    co_return co_await std::move(read);
  } catch (...) {
    co_return std::nullopt;
  }
}
} // namespace

QString ChildInfo::firstName() const { return givenNameOf(name()); }

QString ChildInfo::roll() const {
  // An empty roll number counts as missing, so the profile's value is tried next.
  if (record.rollNo && !record.rollNo->isEmpty()) return *record.rollNo;
  return memberParent(record.profile, "roll_no");
}

QString ChildInfo::line() const {
  QStringList parts;
  if (!label.isEmpty()) parts << label;
  if (const QString r = roll(); !r.isEmpty()) parts << u"Roll "_s + r;
  return parts.join(u" \u00B7 "_s);
}

QString childLabel(const Json *section, const std::map<QString, QString> &classNames) {
  if (!section) return {};
  QString className;
  if (auto it = classNames.find(memberParent(*section, "class_id")); it != classNames.end()) className = it->second;
  // Only a leading ASCII digit gets the prefix: "5" with section "A" gives "Class 5-A", while
  // "Nursery" gives "Nursery-A".
  if (!className.isEmpty() && className.front().isDigit() && className.front().unicode() < 128) className.prepend(u"Class "_s);
  QStringList parts;
  if (!className.isEmpty()) parts << className;
  if (const QString name = memberParent(*section, "name"); !name.isEmpty()) parts << name;
  return parts.join(u'-');
}

QCoro::Task<std::vector<ChildInfo>> loadChildren(KavrelApi &api) {
  const std::vector<StudentRecord> records = co_await api.erp.myChildren();
  std::vector<ChildInfo> out;
  if (records.empty()) co_return out;
  // both reads go out together; either failing empties both, so no label is half made
  auto sectionsRead = tryRead(api.erp.sections());
  auto classesRead = tryRead(api.erp.classes());
  std::optional<std::vector<Json>> sectionRows = co_await std::move(sectionsRead);
  std::optional<std::vector<Json>> classRows = co_await std::move(classesRead);
  std::vector<Json> sections, classes;
  if (sectionRows && classRows) sections = std::move(*sectionRows), classes = std::move(*classRows);
  std::map<QString, QString> classNames;
  for (const Json &c : classes) classNames[memberParent(c, "id")] = memberParent(c, "name");
  // Holds pointers into sections, so that vector must not grow or be reassigned while the map is
  // in use. A repeated id keeps the last row.
  std::map<QString, const Json *> byId;
  for (const Json &s : sections) byId[memberParent(s, "id")] = &s;
  for (const StudentRecord &r : records) {
    const Json *section = nullptr;
    if (r.sectionId)
      if (auto it = byId.find(*r.sectionId); it != byId.end()) section = it->second;
    out.push_back({r, childLabel(section, classNames)});
  }
  co_return out;
}

QString ymd(const QDateTime &at) {
  const QDate d = at.date();
  return u"%1-%2-%3"_s.arg(d.year(), 4, 10, QChar(u'0')).arg(d.month(), 2, 10, QChar(u'0')).arg(d.day(), 2, 10, QChar(u'0'));
}

// A late row counts as present, and rows of other statuses stay in the total: one present, one
// late and one absent give 66.67, rounded to 67. No rows gives nullopt, which callers can tell
// from a real 0.
std::optional<qint64> attendancePercent(const std::vector<Json> &rows) {
  if (rows.empty()) return std::nullopt;
  qint64 present = 0;
  for (const Json &r : rows) {
    const Json s = r.is_object() ? r.value("status", Json()) : Json();
    if (s.is_string() && (s == "present" || s == "late")) ++present;
  }
  return qint64(std::round(100.0 * double(present) / double(rows.size())));
}

std::vector<Json> pendingWork(const std::vector<Json> &tasks) {
  std::vector<Json> out;
  for (const Json &t : tasks) {
    const QString s = memberParent(t, "status");
    if (s == u"active" || s == u"overdue") out.push_back(t);
  }
  return out;
}

QString pendingWorkLine(const std::vector<Json> &tasks) {
  int active = 0, overdue = 0;
  for (const Json &t : tasks) {
    const Json s = t.is_object() ? t.value("status", Json()) : Json();
    if (s == "active") ++active;
    else if (s == "overdue") ++overdue;
  }
  if (active == 0 && overdue == 0) return u"All caught up"_s;
  QStringList parts;
  if (active > 0) parts << QString::number(active) + u" to do"_s;
  if (overdue > 0) parts << QString::number(overdue) + u" overdue"_s;
  return parts.join(u" \u00B7 "_s);
}

std::pair<QDateTime, QDateTime> schoolWeek() {
  const QDateTime midnight(Clock::today(), QTime(0, 0));
  // dayOfWeek() runs from 1 on Monday to 7 on Sunday, so a Sunday still belongs to the week that
  // began six days earlier.
  const QDateTime start = midnight.addSecs(-qint64(midnight.date().dayOfWeek() - 1) * 86400);
  return {start, start.addSecs(5 * 86400)};
}

bool childTaskMatches(const Json &task, const QString &query, const QString &status, const QString &subject) {
  // Status and subject must match exactly, while the query ignores case and outer spaces. An empty
  // filter excludes nothing.
  if (!status.isEmpty() && memberParent(task, "status") != status) return false;
  if (!subject.isEmpty() && memberParent(task, "subject") != subject) return false;
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) return true;
  for (const char *key : {"title", "subject", "description"})
    if (memberParent(task, key).toLower().contains(q)) return true;
  return false;
}

} // namespace kavrel::portals
