#pragma once
// What the platform console's screens share: the dialog that shows a secret (a temporary
// password, a server key) once, in text the administrator can select and copy.
#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel::superadmin {

// An e-mail address that may break after "@" and each "." (zero-width spaces), for wrapped
// labels; other texts come back as they are.
QString breakableAddress(const QString &text);

// A label-value line of the console's cards: the grey label in a 130-point column, the value
// bold; an empty value reads "—". Both wrap rather than being cut.
QWidget *factLine(const QString &label, const QString &value);

// Completes when the administrator presses "Done" or closes the dialog; the text is kept nowhere.
QCoro::Task<void> showOnceText(QWidget *context, QString title, QString text);

} // namespace kavrel::superadmin
