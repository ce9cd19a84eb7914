#pragma once
// The attendance-and-exams group's router: the screen for a role key and a module href, or
// null (the shell then shows its own "not wired in" page).
#include <QString>

class QWidget;

namespace kavrel::attendance {

QWidget *buildModuleScreen(const QString &roleKey, const QString &href);
// Makes the group's modules reachable from the shell and the teacher's periods tab.
void registerAttendanceExamsGroup();

} // namespace kavrel::attendance
