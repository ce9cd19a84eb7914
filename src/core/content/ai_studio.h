#pragma once
// The AI studio's rules that need no screen: the teacher's subjects per section, which tools the
// AI settings and module access allow, the quiz and assignment request bodies with their checks,
// the assignment check's counts and the labels of My Notes. Pure functions over the service's
// JSON rows; nothing here sends or keeps anything.
#include "core/values/json.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <functional>
#include <optional>
#include <vector>

namespace kavrel {

// ---- scope ------------------------------------------------------------------------------

// Section id -> the subject ids the teacher teaches there, from timetable and assignment rows.
QHash<QString, QSet<QString>> subjectIdsBySection(const std::vector<Json> &timetable, const std::vector<Json> &assignments);

struct SectionSubject {
  QString id;
  bool mine = false;
  QString name;
  bool operator==(const SectionSubject &) const = default;
};
// The enabled subjects of a class, the teacher's own first, each group by name in code order.
std::vector<SectionSubject> sectionSubjects(const std::vector<Json> &subjects, const std::optional<QString> &classId,
                                            const QSet<QString> &mine);

// ---- settings and tools -----------------------------------------------------------------

// A school without AI settings allows everything; "any" asks whether any AI feature is on.
bool studioAllows(const std::optional<Json> &settings, const std::optional<QString> &key);

struct StudioTool {
  QString id;
  QString title;
  QString blurb;
  QString settingKey;
};
const std::vector<StudioTool> &studioTools();
// Whether module access allows a module key and page href.
using ModuleCheck = std::function<bool(const QString &module, const QString &href)>;
std::vector<StudioTool> studioToolsFor(const std::optional<Json> &settings, const ModuleCheck &check = {});
bool studioToolOpen(const QString &toolId, const ModuleCheck &check = {});

// ---- quiz -------------------------------------------------------------------------------

struct QuizQ {
  QString text;
  QStringList options = {QString(), QString(), QString(), QString()};
  qint64 correct = 0;
  QString explanation;
};

// Throws ApiFormatError when the draft is not the shape the studio asked for.
std::vector<QuizQ> quizFromDraft(const Json &reply);

struct QuizRequest {
  std::optional<QString> classLabel;
  qint64 numQuestions = 0;
  QString difficulty;
  QString instructions;
  QStringList materialIds;
  QString sectionId;
  QString subjectId;
  std::optional<QString> subjectName;
  QString topic;
};
Json quizGenerateBody(const QuizRequest &r);

struct QuizExam {
  qint64 durationMins = 0;
  QString instructions;
  std::optional<QDateTime> opensAt;
  bool publish = false;
  qint64 numQuestions = 0;
  QString sectionId;
  QString subjectId;
  QString title;
};
Json quizExamBody(const QuizExam &e);
std::vector<Json> quizQuestionRows(const std::vector<QuizQ> &questions);
// The first reason the quiz cannot be saved yet, as shown to the teacher.
std::optional<QString> quizSaveBlocker(const std::optional<QDateTime> &opensAt, bool publish,
                                       const std::vector<QuizQ> &questions, const QString &title);
QStringList quizProblems(const std::vector<QuizQ> &questions);

// ---- assignments ------------------------------------------------------------------------

struct AssignmentRequest {
  std::optional<QString> classLabel;
  qint64 numQuestions = 0;
  QString difficulty;
  QString instructions;
  QStringList materialIds;
  QString questionType;
  QString sectionId;
  QString subjectId;
  std::optional<QString> subjectName;
  QString topic;
  std::optional<qint64> totalMarks;
};
Json assignmentGenerateBody(const AssignmentRequest &r);

struct AssignmentDraft {
  QString description;
  QString markingGuide;
  QString maxMarks;
  QString title;
};
// Throws ApiFormatError when the draft is present but not an object.
AssignmentDraft assignmentFromDraft(const Json &reply);

struct AssignmentHomework {
  bool allowUpload = false;
  QString description;
  std::optional<QString> dueDate; // "yyyy-MM-dd"
  QString markingGuide;
  QString maxMarks; // as typed
  bool notify = false;
  bool publish = false;
  QString sectionId;
  QString subjectId;
  QString title;
};
Json assignmentHomeworkBody(const AssignmentHomework &h);

QStringList draftSources(const Json &reply);
QString draftTitle(const Json &reply);

// ---- assignment check -------------------------------------------------------------------

qint64 pendingOf(const Json &task);
qint64 toMarkTotal(const std::vector<Json> &tasks);
std::vector<Json> checkTasks(const std::vector<Json> &tasks, bool toMarkOnly);
// Hand-ins whose AI mark may be accepted all at once.
std::vector<Json> acceptableSubs(const std::vector<Json> &subs);
// "7/10", "7.5/10", "/10"; nothing until the AI has graded the hand-in.
std::optional<QString> aiMarkOf(const Json &sub);

// ---- My Notes ---------------------------------------------------------------------------

QString noteAiLabel(const std::optional<QString> &aiStatus);
QString notesReadyLine(const std::vector<Json> &notes);
struct NotesCounts {
  qint64 ready = 0;
  qint64 shared = 0;
  qint64 total = 0;
  bool operator==(const NotesCounts &) const = default;
};
NotesCounts notesCounts(const std::vector<Json> &notes);
bool canReindexNote(const Json &note);
std::vector<Json> searchNotes(const std::vector<Json> &notes, const QString &query);

} // namespace kavrel
