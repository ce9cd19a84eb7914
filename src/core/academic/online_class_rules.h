#pragma once
// Online classes as the backend lists them: when a class runs, how its date and times read, the
// order they are listed in, what the scheduling form must hold and which address a participant
// joins. Plain values only: no state, no requests.
#include "core/values/json.h"

#include <QDateTime>
#include <optional>
#include <utility>
#include <vector>

namespace kavrel::academic {

enum class ClassStatus { scheduled, ongoing, completed };

QString classStatusLabel(ClassStatus status);

// "H:MM" or "HH:MM", seconds after it ignored, as a two-digit "HH:mm"; nothing for anything else.
std::optional<QString> clockText(const QString &text);

// The class's start and end on its day, local time; nothing without a readable date and times.
std::optional<std::pair<QDateTime, QDateTime>> classWindow(const Json &row);
ClassStatus classStatus(const Json &row, const QDateTime &now);

QString fmtClassTime(const QString &text); // "14:05" -> "02:05 PM"
QString fmtClassDate(const QString &text); // "2025-03-05" -> "05 Mar 2025"

// Running classes first, then the coming ones soonest first, then the finished ones newest first.
std::vector<Json> sortClasses(const std::vector<Json> &rows, const QDateTime &now);

struct OnlineClassForm {
  std::optional<QString> classId;
  QString date;
  QString end;
  bool hasStaffRecord = false;
  bool adminView = false;
  std::optional<QString> sectionId;
  std::optional<QString> sessionId;
  QString start;
  std::optional<QString> subjectId;
  std::optional<QString> teacherId;
  QString title;
};
std::optional<QString> validateOnlineClass(const OnlineClassForm &form);

// Whether a teacher's list offers to edit and delete a class: the teacher it is for (`teacher_id`,
// a staff id) and who scheduled it (`created_by`, a user id) change it; the school's other
// classes are only joined from there.
bool teacherChangesClass(const Json &row, const std::optional<QString> &staffId, const QString &userId);
// What a row's action sheet offers beyond joining: the admin view changes every class; a teacher
// its own, and edits only with a staff record, since the teacher's form saves in its name.
struct ClassChanges {
  bool edit = false;
  bool remove = false;
};
ClassChanges classChangesOffered(const Json &row, const std::optional<QString> &staffId, const QString &userId,
                                 bool adminView);

// The address of the shared video room of a section, or of one class without a section.
QString builtInRoom(const QString &classId, const std::optional<QString> &sectionId = std::nullopt);
// The address to join: the hand-entered link, else the Zoom link, else the built-in room.
QString meetingLink(const Json &row);
// Where that address came from, in one line.
QString linkNote(const Json &row);

} // namespace kavrel::academic
