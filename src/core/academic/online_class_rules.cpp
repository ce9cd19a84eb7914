#include "core/academic/online_class_rules.h"

#include "core/values/month_names.h"
#include "core/academic/json_read.h"

#include <QRegularExpression>
#include <algorithm>

namespace kavrel::academic {

namespace {

// The public video rooms the built-in classroom uses.
const QString meetBase = u"https://meet.jit.si"_s;

bool emptyId(const std::optional<QString> &id) { return !id || id->trimmed().isEmpty(); }
bool emptyText(const QString &t) { return t.trimmed().isEmpty(); }

int rank(ClassStatus s) {
  switch (s) {
  case ClassStatus::ongoing: return 0;
  case ClassStatus::scheduled: return 1;
  case ClassStatus::completed: return 2;
  }
  return 1;
}

qint64 startMs(const Json &row) {
  const auto w = classWindow(row);
  return w ? w->first.toMSecsSinceEpoch() : 0;
}

} // namespace

QString classStatusLabel(ClassStatus status) {
  switch (status) {
  case ClassStatus::scheduled: return u"Scheduled"_s;
  case ClassStatus::ongoing: return u"Ongoing"_s;
  case ClassStatus::completed: return u"Completed"_s;
  }
  return {};
}

std::optional<QString> clockText(const QString &text) {
  // the backend writes "09:00" or "09:00:00"; hand-kept rows may say "9:00"
  static const QRegularExpression time(u"^\\s*(\\d{1,2}):(\\d{2})(:\\d{2}(\\.\\d+)?)?\\s*$"_s);
  const QRegularExpressionMatch m = time.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const int h = m.captured(1).toInt();
  const int min = m.captured(2).toInt();
  if (h > 23 || min > 59) return std::nullopt;
  return QString::number(h).rightJustified(2, u'0') + u':' + QString::number(min).rightJustified(2, u'0');
}

std::optional<std::pair<QDateTime, QDateTime>> classWindow(const Json &row) {
  const QString date = textAt(row, "class_date");
  if (date.isEmpty()) return std::nullopt;
  const std::optional<QDate> day = parseIsoDate(date);
  const std::optional<QString> start = clockText(textAt(row, "start_time"));
  const std::optional<QString> end = clockText(textAt(row, "end_time"));
  if (!day || !start || !end) return std::nullopt;
  const auto from = parseIsoDateTime(isoDate(*day) + u'T' + *start);
  const auto to = parseIsoDateTime(isoDate(*day) + u'T' + *end);
  if (!from || !to) return std::nullopt;
  return std::pair{*from, *to};
}

ClassStatus classStatus(const Json &row, const QDateTime &now) {
  const auto w = classWindow(row);
  if (!w || now < w->first) return ClassStatus::scheduled;
  if (now > w->second) return ClassStatus::completed;
  return ClassStatus::ongoing;
}

QString fmtClassTime(const QString &text) {
  const QStringList parts = text.split(u':');
  bool hOk = false, mOk = false;
  const int h = parts.size() >= 2 ? parts[0].toInt(&hOk) : 0;
  const int m = parts.size() >= 2 ? parts[1].toInt(&mOk) : 0;
  if (!hOk || !mOk) return text.isEmpty() ? u"—"_s : text;
  int shown = ((h % 12) + 12) % 12;
  if (shown == 0) shown = 12;
  return QString::number(shown).rightJustified(2, u'0') + u':' + QString::number(m).rightJustified(2, u'0') +
         (h > 11 ? u" PM"_s : u" AM"_s);
}

QString fmtClassDate(const QString &text) {
  std::optional<QDate> day = parseIsoDate(text);
  // a date-time reads by its own date fields, whatever zone it names
  if (!day && parseIsoDateTime(text)) day = parseIsoDate(text.left(10));
  if (!day) return text.isEmpty() ? u"—"_s : text;
  return dayMonthYear(*day, true);
}

std::vector<Json> sortClasses(const std::vector<Json> &rows, const QDateTime &now) {
  struct Keyed {
    int rank;
    qint64 start;
    const Json *row;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(rows.size());
  for (const Json &r : rows) keyed.push_back({rank(classStatus(r, now)), startMs(r), &r});
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.rank == 2) return a.start > b.start;
    return a.start < b.start;
  });
  std::vector<Json> out;
  out.reserve(keyed.size());
  for (const Keyed &k : keyed) out.push_back(*k.row);
  return out;
}

bool teacherChangesClass(const Json &row, const std::optional<QString> &staffId, const QString &userId) {
  const QString teacher = textAt(row, "teacher_id"), maker = textAt(row, "created_by");
  return (staffId && !staffId->isEmpty() && teacher == *staffId) || (!userId.isEmpty() && maker == userId);
}

ClassChanges classChangesOffered(const Json &row, const std::optional<QString> &staffId, const QString &userId,
                                 bool adminView) {
  if (adminView) return {true, true};
  const bool mine = teacherChangesClass(row, staffId, userId);
  return {mine && staffId && !staffId->isEmpty(), mine};
}

std::optional<QString> validateOnlineClass(const OnlineClassForm &f) {
  if (!f.adminView && !f.hasStaffRecord) return u"Your login isn't linked to a staff record yet."_s;
  if (emptyText(f.title)) return u"Meeting title is required"_s;
  if (emptyId(f.sessionId)) return u"Session is required"_s;
  if (emptyId(f.classId)) return u"Class is required"_s;
  if (emptyId(f.sectionId)) return u"Section is required"_s;
  if (emptyText(f.date)) return u"Date is required"_s;
  if (f.adminView && emptyId(f.teacherId)) return u"Teacher name is required"_s;
  if (emptyId(f.subjectId)) return f.adminView ? u"Subject name is required"_s : u"Subject is required"_s;
  if (emptyText(f.start)) return u"Start time is required"_s;
  if (emptyText(f.end)) return u"End time is required"_s;
  // compared on the clock, so a "9:00" kept from an old row still reads as nine
  const QString start = clockText(f.start).value_or(f.start);
  const QString end = clockText(f.end).value_or(f.end);
  if (!(end > start)) return u"End time must be after the start time"_s;
  return std::nullopt;
}

QString builtInRoom(const QString &classId, const std::optional<QString> &sectionId) {
  const QString room = sectionId && !sectionId->isEmpty() ? u"kavrel-live-"_s + *sectionId : u"kavrel-class-"_s + classId;
  return meetBase + u'/' + encodeUriComponent(room);
}

QString meetingLink(const Json &row) {
  if (const QString manual = textAt(row, "manual_link").trimmed(); !manual.isEmpty()) return manual;
  if (const QString zoom = textAt(row, "zoom_join_url").trimmed(); !zoom.isEmpty()) return zoom;
  const Json &section = member(row, "section_id");
  return builtInRoom(textAt(row, "id"), section.is_null() ? std::nullopt : std::optional<QString>(textOf(section)));
}

QString linkNote(const Json &row) {
  if (!textAt(row, "manual_link").trimmed().isEmpty()) return u"Entered by hand."_s;
  const QString status = textAt(row, "zoom_status", u"none"_s);
  if (status == u"booked") return u"Booked on Zoom."_s;
  if (status == u"error")
    return QString(u"Zoom booking failed, so this is the built-in room. "_s + textAt(row, "zoom_error")).trimmed();
  return u"Built-in video room — connect a Zoom account to book Zoom meetings instead."_s;
}

} // namespace kavrel::academic
