#pragma once
// The principal's account menu, opened from the shell's "Account" action, and the routes and
// hooks of the account pages.
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel::account {

QCoro::Task<void> showAccountMenu(QWidget *context);
// Puts the profile and settings pages in the role route tables and the menu on the shell.
void registerAccountScreens();

} // namespace kavrel::account
