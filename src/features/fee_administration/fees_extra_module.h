#pragma once
// The fee administration group's router: the screen of a role key and a module href, or
// null (the shell then shows its own "not wired in" page). Only the principal has screens.
#include <QString>

class QWidget;

namespace kavrel::fees_extra {

QWidget *buildModuleScreen(const QString &roleKey, const QString &href);

} // namespace kavrel::fees_extra
