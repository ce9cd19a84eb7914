#pragma once
// The homework screens' shared rules: the checks and bodies of the forms, the report line of
// one student, the teacher list's tiles and pills, the student's and the parent's badges and
// scores, the course figures and export rows. Plain values in, new values out; nothing sent.
#include "core/values/json.h"
#include "core/values/kv.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace kavrel::homework {

using namespace Qt::StringLiterals;

enum class HwMark { completed, late, notSubmitted };
enum class HomeworkTile { all, active, overdue, subs };
enum class HomeworkFilter { all, todo, overdue, done };

// "HwMark.late" and the like.
QString enumText(HwMark m);
QString enumText(HomeworkTile t);
QString enumText(HomeworkFilter f);

// One student's line of the class report.
struct HwReportRow {
  HwMark mark = HwMark::notSubmitted;
  QString grade;
  QString feedback;
  static HwReportRow of(const std::optional<Json> &submission);
  HwReportRow copyWith(HwMark m, QString g, QString f) const { return {m, std::move(g), std::move(f)}; }
};

// The whole-number reading: numbers cut to their whole part, text parsed as a whole number, else 0.
qint64 wholeOf(const Json &value);
// A member as text; missing or null gives "".
QString textAt(const Json &map, const char *key);

// ---- whose homework ----------------------------------------------------------------------
// The member set it: made it (its login in `created_by`), or it names the member's staff record.
bool setsHomework(const Json &row, const std::optional<QString> &staffId, const QString &userId);
// The member marks its hand-ins: sets it, or looks after it.
bool marksHomework(const Json &row, const std::optional<QString> &staffId, const QString &userId);

// ---- checks and bodies -------------------------------------------------------------------
std::optional<QString> validateHomeworkCreate(const QString &homeworkDate, const std::optional<QString> &sectionId,
                                              const QString &status, const std::optional<QString> &subjectId,
                                              const QString &submissionDate, const QString &title, const QString &today);
std::optional<QString> validateHomeworkEdit(const QString &title);
Json homeworkEditBody(const QString &title, const QString &dueDate);
// The teacher's and on-behalf form's check.
std::optional<QString> validateHomework(const QString &homeworkDate, bool isEdit, const QString &dueDate,
                                        const QString &marks, const std::optional<QString> &sectionId, const QString &title);
// A new homework stored without the total marks its follow-up write was to add: what was saved,
// the service's reason, and where to finish it (never a second copy).
QString homeworkSavedWithoutMarks(const QString &reason);
// The marks text as a number, none when empty or unreadable.
std::optional<double> marksOf(const QString &text);

// ---- the report ----------------------------------------------------------------------------
HwMark hwMarkOf(const std::optional<Json> &submission);
bool hwRowChanged(const std::optional<Json> &stored, const HwReportRow &row);
Json hwRecordBody(const HwReportRow &row);
qint64 hwPending(const Json &homework);
QString hwMarkLabel(HwMark m);
KvTone hwMarkTone(HwMark m);
// Share of `part` in `whole` as a whole per cent, halves away from zero; 0 for an empty whole.
qint64 percentOf(qint64 part, qint64 whole);

// ---- course figures ------------------------------------------------------------------------
std::array<std::pair<QString, qint64>, 4> courseSplit(const std::optional<Json> &summary);
struct CourseKpi {
  QString label, sublabel;
  qint64 value = 0;
};
std::array<CourseKpi, 4> courseKpis(const std::optional<Json> &summary);
std::vector<QStringList> courseTaskRows(const std::vector<Json> &homework, const QHash<QString, QString> &teachers,
                                        const QHash<QString, QString> &subjects);
QStringList courseTaskHeader();
// "05 Apr 2025" of the UTC date of a date or stamp (utcDateOf), or "—".
QString exportDate(const Json &value);

// ---- the teacher's list --------------------------------------------------------------------
bool homeworkTileMatches(HomeworkTile tile, const Json &row);
int homeworkBucket(const Json &row);
QString publishStatusOf(const Json &row); // "published" when missing
bool homeworkIsDraft(const Json &row);
bool homeworkIsPublished(const Json &row);
std::pair<QString, KvTone> homeworkPill(const Json &row);
// Section label · due date · hand-ins.
QString homeworkLine(const Json &row, const QString &sectionLabel);
// The snack bar after checking every hand-in.
QString checkEverythingSummary(qint64 queued, int failed, int skipped, bool cancelled = false);

// ---- the hand-ins --------------------------------------------------------------------------
bool submissionMarked(const Json &submission);
// The total of a suggestion: ai_max_marks, else the homework's max_marks, else nothing.
std::optional<QString> suggestionTotal(const Json &submission, const Json &homework);
// "Suggested 7/10".
QString suggestionText(const Json &submission, const Json &homework);
// What "Use suggestion" puts in the grade field.
QString suggestionGrade(const Json &submission, const Json &homework);

// ---- the student's list --------------------------------------------------------------------
bool homeworkMatches(HomeworkFilter filter, const Json &homework);
std::pair<QString, KvTone> homeworkBadge(const Json &homework);
struct HomeworkScore {
  bool fromAi = false;
  std::optional<QString> total;
  QString caption;
  QString score;
  QString text() const { return total ? score + u"/"_s + *total : score; }
};
std::optional<HomeworkScore> homeworkScore(const Json &submission, const Json &maxMarks);
bool homeworkChecked(const Json &submission);
QString homeworkLockMessage(const Json &homework, const Json &submission);
// The student's own hand-in, when `my_submission` is a map.
std::optional<Json> mySubmission(const Json &homework);
// A hand-in that has a mark of any kind (the sheet warns it will be cleared).
bool handInMarked(const Json &homework);
// Homework by due date, earliest first, undated last.
void sortByDueAscending(std::vector<Json> &rows);

// ---- the parent's list ---------------------------------------------------------------------
std::pair<QString, KvTone> childHomeworkBadge(const Json &status, bool late);

// ---- files ---------------------------------------------------------------------------------
// The extension after the last "." (not first or last character), lower-cased; "" when none.
QString extensionOf(const QString &name);
// The homework form's type: "application/pdf" or "image/" + extension ("jpg" as "jpeg").
QString formFileType(const QString &name);
// The hand-in's type: pdf, png, else jpeg.
QString handInFileType(const QString &name);
Json attachmentOf(const QString &name, const QString &type, const QByteArray &bytes);
// Names of the sent files that the server's reply does not list among its attachments; none
// when the reply lists no attachments at all (a reply that says nothing confirms nothing).
QStringList filesMissingFrom(const std::vector<Json> &sent, const Json &reply);
// The student's own submission of homework `homeworkId` in a list read back after a hand-in, as
// {"attachments": the files the server holds}; nothing when the homework is not in the list.
std::optional<Json> heldSubmission(const std::vector<Json> &homework, const QString &homeworkId);

// ---- the AI draft --------------------------------------------------------------------------
int questionCount(const QString &text);
QString aiDraftQuestion(const QString &topic, const QString &className, const QString &subjectName,
                        const QString &difficulty, int count);
// The object in the answer, or nothing when it is not a usable draft.
std::optional<Json> parseAiDraft(const QString &answer);

// ---- dates ---------------------------------------------------------------------------------
QString dayOf(const Json &value); // the first 10 characters of the text form
QString laterOf(const QString &a, const QString &b);

} // namespace kavrel::homework
