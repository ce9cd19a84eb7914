#pragma once
// The hostel-and-transport group's router: the screen of a role key and a module href, or null
// (the shell then says the screen is not wired in). Both are compared exactly.
#include <QString>

class QWidget;

namespace kavrel::hostel {

QWidget *buildModuleScreen(const QString &roleKey, const QString &href);

} // namespace kavrel::hostel
