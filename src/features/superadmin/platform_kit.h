#pragma once
// What the platform console's screens share: the dialog that shows a secret (a temporary
// password, a server key) once, in text the administrator can select and copy.
#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel::superadmin {

// Completes when the administrator presses "Done" or closes the dialog; the text is kept nowhere.
QCoro::Task<void> showOnceText(QWidget *context, QString title, QString text);

} // namespace kavrel::superadmin
