#pragma once
// Opens a dialog with open() (no nested event loop) and completes with its result. A dialog
// destroyed before it finishes (its window closed) counts as rejected.
#include <qcoro6/qcoro/qcorotask.h>

class QDialog;

namespace kavrel {

QCoro::Task<int> openAndWait(QDialog *dialog);

} // namespace kavrel
