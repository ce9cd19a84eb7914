#pragma once
// The college group's router: the screen of a role key and a module href, or null (the shell
// then shows its own page). Only the principal has college screens.
#include <QString>

class QWidget;

namespace kavrel::college_core {

QWidget *buildModuleScreen(const QString &roleKey, const QString &href);

} // namespace kavrel::college_core
