#pragma once
// Puts the home pages in the role route tables and the home tab and bell on the shell.
#include <QString>

class QWidget;

namespace kavrel::home {

void registerHomeScreens();
// The home tab of a role: the principal's dashboard; none for a role whose table has its own
// "/dashboard" (the shell opens that); else the role home.
QWidget *homePageFor(const QString &roleKey, QWidget *context);

} // namespace kavrel::home
