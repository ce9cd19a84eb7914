#pragma once
// The college extras' router: the screen of a role key and a module href, or null. Role and
// href are compared exactly; one href leads to different screens by role.
#include <QString>

class QWidget;

namespace kavrel::college_extras {

QWidget *buildModuleScreen(const QString &roleKey, const QString &href);

} // namespace kavrel::college_extras
