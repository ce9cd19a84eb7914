#pragma once
// A button that sends something to a family (a reminder, a message) must never act on a click
// that was meant for what opened it: a sheet or row that appears under the pointer would
// otherwise take the rest of that click, or the second half of a double-click. Guarded, the
// button takes mouse presses only once the pointer has moved since it was shown; the keyboard
// and a deliberate click after moving act as usual.
class QAbstractButton;

namespace kavrel {

void guardStrayClicks(QAbstractButton *button);

} // namespace kavrel
