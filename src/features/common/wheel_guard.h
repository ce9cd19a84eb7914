#pragma once
// Scrolling a page with the wheel must not change the drop-down, spin box or date field that
// happens to pass under the pointer: those take the wheel only once the user has focused them.
class QApplication;

namespace kavrel {

void installWheelGuard(QApplication &app);

} // namespace kavrel
