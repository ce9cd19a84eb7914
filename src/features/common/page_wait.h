#pragma once
// Pushing a full page on the shell's stack and waiting until it is gone (without a stack the
// page is dropped at once).
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel {

QCoro::Task<void> pushPageAndWait(QWidget *from, QWidget *page);
// Takes the page holding `w` off the stack.
void popPageOf(QWidget *w);

} // namespace kavrel
