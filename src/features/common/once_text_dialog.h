#pragma once
// A secret the service made (a temporary password, a sign-in key) or another text to hand on,
// shown once in text the user can select and copy, with a Copy button and one button that
// closes it. The text is kept nowhere once the dialog is gone.
#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel {

// Completes when the user presses the closing button or closes the dialog. "Copy" puts
// `copyValue` on the clipboard (the whole text when it is empty).
QCoro::Task<void> showOnceText(QWidget *context, QString title, QString text, QString closeLabel = QStringLiteral("Done"),
                               QString copyValue = {});

} // namespace kavrel
