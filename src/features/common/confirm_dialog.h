#pragma once
// A yes/no question in a small dialog: a title, a sentence, "Cancel" and a filled (or red)
// confirming button. With `typedWord` the user types that word before the button enables.
#include <QString>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel {

struct ConfirmArgs {
  QString title;
  QString text;
  QString confirm;
  bool danger = false;
  QString cancel = QStringLiteral("Cancel");
  // The field's label, and how its text is checked.
  std::optional<QString> typedLabel;
  bool (*typedOk)(const QString &) = nullptr;
};

// True only for the confirming button.
QCoro::Task<bool> confirmDialog(QWidget *context, ConfirmArgs args);

} // namespace kavrel
