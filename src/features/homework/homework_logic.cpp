/*
 * Turns homework, hand-in and summary JSON into the texts, tones, counts and checks that pages
 * show, and builds the bodies they send; it draws nothing and sends nothing. Rows are read through
 * memberOf, textAt and wholeOf, which answer a missing key with null, empty text or 0 instead of
 * throwing. Form checks return the first complaint, or nothing when the input may go on. Days are
 * compared as text, which holds only while they are written as yyyy-MM-dd. No function keeps state
 * between calls.
 */
#include "features/homework/homework_logic.h"

#include "core/values/month_names.h"
#include "core/values/platform_format.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kavrel::homework {

QString enumText(HwMark m) {
  switch (m) {
  case HwMark::completed: return u"HwMark.completed"_s;
  case HwMark::late: return u"HwMark.late"_s;
  case HwMark::notSubmitted: return u"HwMark.notSubmitted"_s;
  }
  return {};
}

QString enumText(HomeworkTile t) {
  switch (t) {
  case HomeworkTile::all: return u"HomeworkTile.all"_s;
  case HomeworkTile::active: return u"HomeworkTile.active"_s;
  case HomeworkTile::overdue: return u"HomeworkTile.overdue"_s;
  case HomeworkTile::subs: return u"HomeworkTile.subs"_s;
  }
  return {};
}

QString enumText(HomeworkFilter f) {
  switch (f) {
  case HomeworkFilter::all: return u"HomeworkFilter.all"_s;
  case HomeworkFilter::todo: return u"HomeworkFilter.todo"_s;
  case HomeworkFilter::overdue: return u"HomeworkFilter.overdue"_s;
  case HomeworkFilter::done: return u"HomeworkFilter.done"_s;
  }
  return {};
}

// Missing, null and non-object input all read as empty, so callers can't tell a cleared value from
// one never sent. Null has to be caught before textOf, which would write it as the word null.
QString textAt(const Json &map, const char *key) {
  if (!map.is_object()) return {};
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return {};
  return textOf(*it);
}

namespace {
// Hands back a reference into the map, or to one lasting null, so nothing is copied; the map must
// outlive the result, and a temporary must not be passed.
const Json &memberOf(const Json &map, const char *key) {
  static const Json none;
  if (!map.is_object()) return none;
  auto it = map.find(key);
  return it == map.end() ? none : *it;
}
bool isTrue(const Json &v) { return v.is_boolean() && v.get<bool>(); }
} // namespace

// Reads a count from a number or from digits in a string: 12.9 gives 12, "12" gives 12, "12.5" and
// "" give 0. Text too long for 64 bits also gives 0, so a 0 may mean unreadable as well as none.
qint64 wholeOf(const Json &value) {
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number()) {
    const double d = value.get<double>();
    return std::isfinite(d) ? qint64(std::trunc(d)) : 0;
  }
  const QString t = value.is_null() ? QString() : textOf(value);
  static const QRegularExpression whole(u"^[+-]?\\d+$"_s);
  if (!whole.match(t).hasMatch()) return 0;
  bool ok = false;
  const qint64 n = t.toLongLong(&ok);
  return ok ? n : 0;
}

HwReportRow HwReportRow::of(const std::optional<Json> &submission) {
  if (!submission) return {};
  return {hwMarkOf(submission), textAt(*submission, "grade"), textAt(*submission, "feedback")};
}

// ---- checks and bodies -------------------------------------------------------------------

std::optional<QString> validateHomeworkCreate(const QString &homeworkDate, const std::optional<QString> &sectionId,
                                              const QString &status, const std::optional<QString> &subjectId,
                                              const QString &submissionDate, const QString &title, const QString &today) {
  if (!sectionId || sectionId->isEmpty()) return u"Please select a class"_s;
  if (title.trimmed().isEmpty()) return u"Please enter a title"_s;
  if (homeworkDate.isEmpty()) return u"Please select the date of homework"_s;
  if (submissionDate.isEmpty()) return u"Please select the date of submission"_s;
  // Text order equals day order for yyyy-MM-dd. The order of the checks picks the message: with
  // today the 10th, homework set for the 8th and due on the 9th is told that the submission date
  // is past, not the homework date.
  if (submissionDate < homeworkDate) return u"The submission date can't be before the homework date"_s;
  if (submissionDate < today) return u"The submission date can't be in the past"_s;
  if (homeworkDate < today) return u"The date of homework cannot be in the past. Pick today or a later date."_s;
  if (!subjectId || subjectId->isEmpty()) return u"Please select a subject"_s;
  if (status.isEmpty()) return u"Please select a homework status"_s;
  return std::nullopt;
}

std::optional<QString> validateHomeworkEdit(const QString &title) {
  const QString t = title.trimmed();
  if (t.isEmpty()) return u"Title is required."_s;
  if (t.size() > 256) return u"Title can be at most 256 characters."_s;
  return std::nullopt;
}

Json homeworkEditBody(const QString &title, const QString &dueDate) {
  Json body = Json::object();
  body["title"] = ss(title.trimmed());
  // An emptied date goes out as an explicit null, not as a missing key, so the body says that
  // there is no due date.
  body["due_date"] = dueDate.isEmpty() ? Json(nullptr) : Json(ss(dueDate));
  return body;
}

std::optional<double> marksOf(const QString &text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  return readNumber(t);
}

// The tests for empty ids matter: a row without created_by reads as empty text and would otherwise
// match a user whose id is empty.
bool setsHomework(const Json &row, const std::optional<QString> &staffId, const QString &userId) {
  return (!userId.isEmpty() && textAt(row, "created_by") == userId) ||
         (staffId && !staffId->isEmpty() && textAt(row, "teacher_id") == *staffId);
}

bool marksHomework(const Json &row, const std::optional<QString> &staffId, const QString &userId) {
  return setsHomework(row, staffId, userId) || (staffId && !staffId->isEmpty() && textAt(row, "looked_after_by") == *staffId);
}

QString homeworkSavedWithoutMarks(const QString &reason) {
  QString out = u"The homework was saved, but its total marks were not."_s;
  if (!reason.trimmed().isEmpty()) out += u' ' + reason.trimmed();
  return out + u" Open it from your homework list to set them."_s;
}

std::optional<QString> validateHomework(const QString &homeworkDate, bool isEdit, const QString &dueDate,
                                        const QString &marks, const std::optional<QString> &sectionId, const QString &title) {
  // The section is asked for only on creation. Marks may stay blank, and the dates are compared
  // only when both are set; unlike validateHomeworkCreate, today plays no part.
  if (!isEdit && (!sectionId || sectionId->isEmpty())) return u"Pick a class & section."_s;
  if (title.trimmed().isEmpty()) return u"Enter a title."_s;
  if (!marks.trimmed().isEmpty()) {
    const std::optional<double> m = marksOf(marks);
    if (!m || *m <= 0) return u"Total marks must be a number above 0."_s;
  }
  if (!homeworkDate.isEmpty() && !dueDate.isEmpty() && dueDate < homeworkDate)
    return u"Last date of submission can't be before the date of homework."_s;
  return std::nullopt;
}

// ---- the report ----------------------------------------------------------------------------

HwMark hwMarkOf(const std::optional<Json> &submission) {
  if (!submission) return HwMark::notSubmitted;
  return isTrue(memberOf(*submission, "is_late")) ? HwMark::late : HwMark::completed;
}

bool hwRowChanged(const std::optional<Json> &stored, const HwReportRow &row) {
  // With nothing stored, a row counts as changed only once marked as handed in, whatever is typed
  // in its grade. With something stored, withdrawing the hand-in or changing the mark is enough;
  // otherwise the trimmed texts decide, so " 8 " against a stored "8" is no change.
  const bool submitted = row.mark != HwMark::notSubmitted;
  if (!stored) return submitted;
  if (!submitted || row.mark != hwMarkOf(stored)) return true;
  return textAt(*stored, "grade") != row.grade.trimmed() || textAt(*stored, "feedback") != row.feedback.trimmed();
}

Json hwRecordBody(const HwReportRow &row) {
  Json body = Json::object();
  // Both flags are sent each time: not submitted is false and false, late is true and true. Blank
  // grade and feedback leave their keys out.
  body["submitted"] = row.mark != HwMark::notSubmitted;
  body["is_late"] = row.mark == HwMark::late;
  if (const QString g = row.grade.trimmed(); !g.isEmpty()) body["grade"] = ss(g);
  if (const QString f = row.feedback.trimmed(); !f.isEmpty()) body["feedback"] = ss(f);
  return body;
}

qint64 hwPending(const Json &homework) {
  // Held at 0, since hand-ins can outnumber the class total: 30 students and 32 hand-ins would
  // give -2.
  return std::max<qint64>(0, wholeOf(memberOf(homework, "total_students")) - wholeOf(memberOf(homework, "submissions_count")));
}

QString hwMarkLabel(HwMark m) {
  switch (m) {
  case HwMark::completed: return u"Completed"_s;
  case HwMark::late: return u"Late"_s;
  case HwMark::notSubmitted: return u"Not Submitted"_s;
  }
  return {};
}

KvTone hwMarkTone(HwMark m) {
  return m == HwMark::completed ? KvTone::ok : m == HwMark::late ? KvTone::danger : KvTone::warn;
}

qint64 percentOf(qint64 part, qint64 whole) {
  // Guards the division. Halves round away from zero, so 1 of 8 is 12.5 and gives 13; the result
  // isn't capped, and 12 of 10 gives 120.
  if (whole <= 0) return 0;
  return qint64(std::round(double(part) * 100.0 / double(whole)));
}

// ---- course figures ------------------------------------------------------------------------

std::array<std::pair<QString, qint64>, 4> courseSplit(const std::optional<Json> &summary) {
  const Json s = summary.value_or(Json());
  return {{{u"Submitted"_s, wholeOf(memberOf(s, "submitted"))},
           {u"Pending"_s, wholeOf(memberOf(s, "pending"))},
           {u"Late"_s, wholeOf(memberOf(s, "late"))},
           {u"Reviewed"_s, wholeOf(memberOf(s, "reviewed"))}}};
}

std::array<CourseKpi, 4> courseKpis(const std::optional<Json> &summary) {
  const Json s = summary.value_or(Json());
  return {{{u"Active Homework"_s, u"Not yet completed"_s, wholeOf(memberOf(s, "active_homework"))},
           {u"Active Assignments"_s, u"Not yet completed"_s, wholeOf(memberOf(s, "active_assignments"))},
           {u"Pending Submissions"_s, u"Needs follow-up"_s, wholeOf(memberOf(s, "pending_submissions"))},
           {u"Overdue Tasks"_s, u"Past due date"_s, wholeOf(memberOf(s, "overdue_tasks"))}}};
}

QString exportDate(const Json &value) {
  // a stamp with a zone is a moment: the day it falls on in UTC, never the zone's own day
  const QDate day = utcDateOf(value.is_null() ? QString() : textOf(value));
  return day.isValid() ? dayMonthYear(day, true) : u"—"_s;
}

// The order here is the order of the cells in courseTaskRows; a column added or moved in one must
// be changed in the other.
QStringList courseTaskHeader() {
  return {u"Title"_s, u"Subject"_s, u"Teacher"_s, u"Type"_s, u"Assigned Date"_s, u"Due Date"_s, u"Submissions"_s, u"Pending"_s, u"Status"_s};
}

std::vector<QStringList> courseTaskRows(const std::vector<Json> &homework, const QHash<QString, QString> &teachers,
                                        const QHash<QString, QString> &subjects) {
  static const QHash<QString, QString> types{{u"homework"_s, u"Homework"_s}, {u"assignment"_s, u"Assignment"_s}};
  static const QHash<QString, QString> states{{u"active"_s, u"Active"_s},
                                              {u"due_soon"_s, u"Due Soon"_s},
                                              {u"overdue"_s, u"Overdue"_s},
                                              {u"completed"_s, u"Completed"_s}};
  // a missing id reads as the text "null", which names nobody
  const auto idKey = [](const Json &r, const char *key) {
    const Json &v = memberOf(r, key);
    return textOf(v);
  };
  std::vector<QStringList> out;
  for (const Json &r : homework) {
    const QString type = textAt(r, "task_type"), status = textAt(r, "status");
    // An id that no table knows becomes a dash, while an unknown type or status is printed as it
    // came. With 12 of 30 handed in, the cells read 12/30 and 18.
    out.push_back({textAt(r, "title"), subjects.value(idKey(r, "subject_id"), u"—"_s), teachers.value(idKey(r, "teacher_id"), u"—"_s),
                   types.value(type, type), exportDate(memberOf(r, "assigned_date")), exportDate(memberOf(r, "due_date")),
                   QString::number(wholeOf(memberOf(r, "submissions_count"))) + u"/"_s +
                       QString::number(wholeOf(memberOf(r, "total_students"))),
                   QString::number(hwPending(r)), states.value(status, status)});
  }
  return out;
}

// ---- the teacher's list --------------------------------------------------------------------

bool homeworkTileMatches(HomeworkTile tile, const Json &row) {
  const QString status = textAt(row, "status");
  switch (tile) {
  case HomeworkTile::all: return true;
  case HomeworkTile::active: return status == u"active" || status == u"due_soon";
  case HomeworkTile::overdue: return status == u"overdue";
  case HomeworkTile::subs: return wholeOf(memberOf(row, "submissions_count")) > 0;
  }
  return false;
}

int homeworkBucket(const Json &row) {
  const qint64 subs = wholeOf(memberOf(row, "submissions_count")), reviewed = wholeOf(memberOf(row, "reviewed_count"));
  // Must come first: with no hand-ins, 0 reviewed is not below 0 and the row would land in bucket
  // 2. Otherwise 3 reviewed of 5 gives 1 and 5 of 5 gives 2.
  if (subs == 0) return 0;
  return reviewed < subs ? 1 : 2;
}

QString publishStatusOf(const Json &row) {
  const Json &v = memberOf(row, "publish_status");
  return v.is_null() ? u"published"_s : textOf(v);
}
// Not the opposite of homeworkIsPublished: a status other than these two is neither, and a row
// with no status counts as published.
bool homeworkIsDraft(const Json &row) { return publishStatusOf(row) == u"draft"; }
bool homeworkIsPublished(const Json &row) { return publishStatusOf(row) == u"published"; }

std::pair<QString, KvTone> homeworkPill(const Json &row) {
  const int bucket = homeworkBucket(row);
  const qint64 total = wholeOf(memberOf(row, "total_students")), subs = wholeOf(memberOf(row, "submissions_count"));
  const QString status = textAt(row, "status");
  // The order settles rows that fit several words. A full class handed in and reviewed is All in
  // even when overdue; 20 of 28, all reviewed, is Graded; 20 with 15 reviewed is Overdue once the
  // status says so, and To mark only when no deadline word applies.
  if (bucket == 2 && total > 0 && subs >= total) return {u"All in"_s, KvTone::ok};
  if (bucket == 2) return {u"Graded"_s, KvTone::ok};
  if (status == u"overdue") return {u"Overdue"_s, KvTone::danger};
  if (status == u"due_soon") return {u"Due soon"_s, KvTone::warn};
  if (bucket == 1) return {u"To mark"_s, KvTone::brand};
  return {u"Assigned"_s, KvTone::brand};
}

QString homeworkLine(const Json &row, const QString &sectionLabel) {
  QStringList parts;
  if (!sectionLabel.isEmpty()) parts << sectionLabel;
  QString due = textAt(row, "last_submission_date");
  if (due.isEmpty()) due = textAt(row, "due_date");
  if (!due.isEmpty()) {
    const QString shown = platformShortDate(due);
    if (!shown.isEmpty()) parts << u"due "_s + shown;
  }
  const qint64 subs = wholeOf(memberOf(row, "submissions_count")), total = wholeOf(memberOf(row, "total_students"));
  // The casts give both branches one type where Qt's string builder makes + return a proxy object.
  // With a total of 0 the line says "3 in", not "3/0 in".
  parts << (total > 0 ? QString(QString::number(subs) + u"/"_s + QString::number(total) + u" in"_s) : QString(QString::number(subs) + u" in"_s));
  return parts.join(u" · "_s);
}

QString checkEverythingSummary(qint64 queued, int failed, int skipped, bool cancelled) {
  QStringList parts;
  if (cancelled) parts << u"Stopped."_s;
  parts << u"Marking "_s + QString::number(queued) + (queued == 1 ? u" hand-in"_s : u" hand-ins"_s) +
               u" — suggestions appear on each as they are read."_s;
  if (failed > 0)
    parts << QString::number(failed) + (failed == 1 ? u" assignment"_s : u" assignments"_s) + u" could not be queued."_s;
  if (skipped > 0) parts << QString::number(skipped) + u" skipped: no total set."_s;
  return parts.join(u' ');
}

// ---- the hand-ins --------------------------------------------------------------------------

bool submissionMarked(const Json &submission) {
  return textAt(submission, "status") == u"reviewed" || !textAt(submission, "grade").isEmpty();
}

std::optional<QString> suggestionTotal(const Json &submission, const Json &homework) {
  // The suggestion's own total comes before the homework's: with 20 on the hand-in and 25 on the
  // homework, marks of 17 read 17/20.
  const Json &ai = memberOf(submission, "ai_max_marks");
  if (!ai.is_null()) return textOf(ai);
  const Json &max = memberOf(homework, "max_marks");
  if (!max.is_null()) return textOf(max);
  return std::nullopt;
}

QString suggestionText(const Json &submission, const Json &homework) {
  return u"Suggested "_s + textOf(memberOf(submission, "ai_marks")) + u"/"_s + suggestionTotal(submission, homework).value_or(u"?"_s);
}

// Expects ai_marks to be there, as null would be written as a word. The slash form is what
// homeworkScore splits; an unknown total leaves it as "17/", without the question mark of
// suggestionText.
QString suggestionGrade(const Json &submission, const Json &homework) {
  return textOf(memberOf(submission, "ai_marks")) + u"/"_s + suggestionTotal(submission, homework).value_or(QString());
}

// ---- the student's list --------------------------------------------------------------------

bool homeworkMatches(HomeworkFilter filter, const Json &homework) {
  const QString status = textAt(homework, "status");
  switch (filter) {
  case HomeworkFilter::all: return true;
  case HomeworkFilter::todo: return status == u"active" || status == u"due_soon";
  case HomeworkFilter::overdue: return status == u"overdue";
  case HomeworkFilter::done: return status == u"completed";
  }
  return false;
}

std::pair<QString, KvTone> homeworkBadge(const Json &homework) {
  const QString status = textAt(homework, "status");
  if (status == u"due_soon") return {u"Due soon"_s, KvTone::warn};
  if (status == u"overdue") return {u"Overdue"_s, KvTone::danger};
  if (status == u"completed") return {u"Done"_s, KvTone::ok};
  return {u"Active"_s, KvTone::brand};
}

std::optional<HomeworkScore> homeworkScore(const Json &submission, const Json &maxMarks) {
  HomeworkScore s;
  const std::optional<QString> homeworkTotal = maxMarks.is_null() ? std::nullopt : std::optional<QString>(fmtMark(maxMarks));
  const QString grade = textAt(submission, "grade").trimmed();
  if (!grade.isEmpty()) {
    static const QRegularExpression number(u"^\\d+(\\.\\d+)?$"_s);
    // A slash brings its own total, so "17/20" ignores the homework's maximum. A plain number such
    // as "17" borrows that maximum; other grades, "A+" or "-3", stand alone with no total.
    if (grade.contains(u'/')) {
      const QStringList pieces = grade.split(u'/');
      s.score = pieces.value(0).trimmed();
      s.total = pieces.value(1).trimmed();
    } else if (number.match(grade).hasMatch()) {
      s.score = grade;
      s.total = homeworkTotal;
    } else {
      s.score = grade;
    }
    s.caption = textAt(submission, "status") == u"reviewed" ? u"Marked by your teacher"_s : u"Marked"_s;
    return s;
  }
  const Json &ai = memberOf(submission, "ai_marks");
  // Reached only when there is no grade, so an entered grade hides the automatic marks. Those
  // count only once their status is graded.
  if (textAt(submission, "ai_status") == u"graded" && !ai.is_null()) {
    s.fromAi = true;
    s.score = fmtMark(ai);
    const Json &aiMax = memberOf(submission, "ai_max_marks");
    s.total = aiMax.is_null() ? homeworkTotal : std::optional<QString>(fmtMark(aiMax));
    s.caption = u"Marked automatically — your teacher may still change it"_s;
    return s;
  }
  return std::nullopt;
}

bool homeworkChecked(const Json &submission) {
  return textAt(submission, "status") == u"reviewed" || !textAt(submission, "grade").trimmed().isEmpty();
}

QString homeworkLockMessage(const Json &homework, const Json &submission) {
  // A reason on the homework decides first; for any other or missing reason the hand-in tells
  // whether it was checked or only received.
  const QString reason = textAt(homework, "locked_reason");
  if (reason == u"checked") return u"Checked by your teacher. It can no longer be changed."_s;
  if (reason == u"due_passed") return u"The due date has passed."_s;
  return homeworkChecked(submission) ? u"Checked by your teacher. It can no longer be changed."_s : u"Handed in."_s;
}

std::optional<Json> mySubmission(const Json &homework) {
  const Json &s = memberOf(homework, "my_submission");
  if (!s.is_object()) return std::nullopt;
  return s;
}

bool handInMarked(const Json &homework) {
  const std::optional<Json> s = mySubmission(homework);
  if (!s) return false;
  // Counts automatic marks too, which submissionMarked leaves out.
  return textAt(*s, "status") == u"reviewed" || !textAt(*s, "grade").isEmpty() || textAt(*s, "ai_status") == u"graded";
}

void sortByDueAscending(std::vector<Json> &rows) {
  const auto key = [](const Json &h) {
    const QString d = textAt(h, "due_date");
    // Sorts after the day of any year below 9999, so undated rows come last; the stable sort keeps
    // rows of one day in the order they came.
    return d.isEmpty() ? u"9999"_s : d;
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const Json &a, const Json &b) { return key(a) < key(b); });
}

// ---- the parent's list ---------------------------------------------------------------------

std::pair<QString, KvTone> childHomeworkBadge(const Json &status, bool late) {
  const QString s = status.is_null() ? QString() : textOf(status);
  if (s == u"overdue") return {u"Overdue"_s, KvTone::danger};
  if (s == u"completed") return late ? std::pair{u"Submitted late"_s, KvTone::warn} : std::pair{u"Submitted"_s, KvTone::ok};
  if (s == u"closed") return {u"Closed"_s, KvTone::neutral};
  return {u"To do"_s, KvTone::brand};
}

// ---- files ---------------------------------------------------------------------------------

QString extensionOf(const QString &name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  // A dot that starts or ends the name marks no extension: ".pdf" and "notes." give nothing,
  // "a.b.PDF" gives pdf.
  if (dot <= 0 || dot == name.size() - 1) return {};
  return name.mid(dot + 1).toLower();
}

QString formFileType(const QString &name) {
  const QString ext = extensionOf(name);
  if (ext == u"pdf") return u"application/pdf"_s;
  // Only jpg is respelled, to match the registered image/jpeg; other extensions are passed on as
  // they are, png as image/png.
  return u"image/"_s + (ext == u"jpg" ? u"jpeg"_s : ext);
}

QString handInFileType(const QString &name) {
  const QString ext = extensionOf(name);
  if (ext == u"pdf") return u"application/pdf"_s;
  if (ext == u"png") return u"image/png"_s;
  return u"image/jpeg"_s;
}

Json attachmentOf(const QString &name, const QString &type, const QByteArray &bytes) {
  Json a = Json::object();
  a["name"] = ss(name);
  a["type"] = ss(type);
  // Carries the whole file inside the body; base64 makes 4 characters of 3 bytes, so 3 MB take
  // about 4 MB.
  a["url"] = "data:" + ss(type) + ";base64," + bytes.toBase64().toStdString();
  return a;
}

QStringList filesMissingFrom(const std::vector<Json> &sent, const Json &reply) {
  const Json &listed = memberOf(reply, "attachments");
  // A reply with no list says nothing about the files, so none is reported missing.
  if (!listed.is_array()) return {};
  QStringList arrived;
  for (const Json &a : listed) arrived << textAt(a, "name");
  QStringList missing;
  for (const Json &a : sent) {
    const QString name = textAt(a, "name");
    // Each arrival is used up by one sent file: with a.pdf sent twice and listed once, the second
    // is reported.
    if (!arrived.contains(name)) missing << name;
    else arrived.removeOne(name);
  }
  return missing;
}

std::optional<Json> heldSubmission(const std::vector<Json> &homework, const QString &homeworkId) {
  for (const Json &h : homework) {
    if (textAt(h, "id") != homeworkId) continue;
    const Json &own = memberOf(h, "my_submission");
    const Json &files = own.is_object() ? memberOf(own, "attachments") : own;
    // A homework that is found gives an object even with no files; nothing at all means that its
    // id isn't in the list.
    return Json{{"attachments", files.is_array() ? files : Json::array()}};
  }
  return std::nullopt;
}

// ---- the AI draft --------------------------------------------------------------------------

int questionCount(const QString &text) {
  bool ok = false;
  int n = text.trimmed().toInt(&ok);
  // Text that isn't a whole number becomes 5, then the range applies: "ten" gives 5, "0" gives 1,
  // "50" gives 20.
  if (!ok) n = 5;
  return std::clamp(n, 1, 20);
}

QString aiDraftQuestion(const QString &topic, const QString &className, const QString &subjectName,
                        const QString &difficulty, int count) {
  // The reply shape asked for here must keep the keys parseAiDraft looks for, title and
  // description. Class and subject lines are left out when empty.
  QStringList lines{u"You are helping a school teacher write one assignment."_s, u"Topic: "_s + topic.trimmed()};
  if (!className.isEmpty()) lines << u"Class: "_s + className;
  if (!subjectName.isEmpty()) lines << u"Subject: "_s + subjectName;
  lines << u"Difficulty: "_s + difficulty
        << u"Write "_s + QString::number(count) + u" numbered questions that a student of this class can answer."_s
        << u"Address the student directly. Put the questions in the description, one per"_s
        << u"line, numbered '1.' onwards, with the marks for each in brackets."_s
        << u"Set max_marks to the total of those marks. Do not invent a due date."_s
        << u"Reply with JSON only, no code fence:"_s
        << uR"({"title": "...", "description": "...", "max_marks": 20})"_s;
  return lines.join(u'\n');
}

std::optional<Json> parseAiDraft(const QString &answer) {
  const QString t = answer.trimmed();
  // Cuts from the first opening brace to the last closing one, so a code fence or a sentence
  // around the object does no harm. The position test below also catches a missing closing brace,
  // whose index is -1.
  const qsizetype open = t.indexOf(u'{');
  const qsizetype close = t.lastIndexOf(u'}');
  if (open < 0 || close < open) return std::nullopt;
  const std::string text = ss(t.mid(open, close - open + 1));
  std::optional<Json> j = tryParseJson(text);
  if (!j || !j->is_object()) return std::nullopt;
  const auto asText = [&](const char *key) {
    const Json &v = memberOf(*j, key);
    return v.is_null() ? QString() : textOf(v);
  };
  // One of the two is enough; max_marks alone is no draft.
  if (asText("title").isEmpty() && asText("description").isEmpty()) return std::nullopt;
  return j;
}

// ---- dates ---------------------------------------------------------------------------------

QString dayOf(const Json &value) {
  if (value.is_null()) return {};
  // Takes the day as written, without moving it to UTC as exportDate does.
  return textOf(value).left(10);
}

// Empty text sorts before any day, so the other one wins when only one is set.
QString laterOf(const QString &a, const QString &b) { return a > b ? a : b; }

} // namespace kavrel::homework
