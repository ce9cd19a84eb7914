#pragma once
// Pushing a full page on the shell's stack, and learning when it is gone.
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel {

// `whenGone` runs once the page has been taken off and deleted (the screen below reads again).
// Without a stack the page shows as a window of its own, deleted when it closes.
void pushPage(QWidget *from, QWidget *page, std::function<void()> whenGone = {});
// Without a stack the page is dropped at once.
void pushPageOrDrop(QWidget *from, QWidget *page);
// Without a stack the page is dropped at once.
QCoro::Task<void> pushPageAndWait(QWidget *from, QWidget *page);
// Takes the page holding `w` off the stack.
void popPageOf(QWidget *w);

} // namespace kavrel
