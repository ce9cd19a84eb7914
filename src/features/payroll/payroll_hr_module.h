#pragma once
// The payroll group's router: the screen of a role key and a module href, or null (the shell
// then shows its own "not wired in" page). Only the principal has payroll screens.
#include <QString>

class QWidget;

namespace kavrel::payroll_hr {

QWidget *buildModuleScreen(const QString &roleKey, const QString &href);

} // namespace kavrel::payroll_hr
