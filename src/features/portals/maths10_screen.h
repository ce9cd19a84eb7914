#pragma once
// The student's web-only maths page, shown inside the app through the web-portal view.
#include <QWidget>

namespace kavrel::portals {

// A page holding the web-portal view of the maths page for the signed-in student.
QWidget *makeMaths10Screen(QWidget *context);

} // namespace kavrel::portals
