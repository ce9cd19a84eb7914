#pragma once
// The day the service numbers its documents by: the machine's, or moved by --today to another
// (for tests of a later session), going on from there as the machine's does.
#include <QDate>

namespace kavrel::standin::clock {

QDate today();

// Makes `day` today from now on.
void startOn(const QDate &day);

} // namespace kavrel::standin::clock
