#pragma once
// The fee screens' dialog that asks for a text before a step: a title, a message, one text field
// with its counter and, when asked, an amount field under it; "Cancel" and the confirm button.
// The refund and concession decisions and the fee administration's reasons are both this dialog.
#include "core/values/kv.h"

#include <QString>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel::fees {

struct NoteDialogArgs {
  QString title;
  QString message;
  QString confirm;
  QString fieldLabel; // the caption and spoken name of the text field
  QString fieldHint;
  int maxLength = 500;
  // The confirm button stays off until the trimmed text has this many characters.
  int minLength = 0;
  std::optional<QString> amountLabel;
  std::optional<QString> amountHint; // a help line under the amount field
  Argb messageColour = Kv::muted;
  // filled (red when `danger`) and the default button; or a text button, red while enabled
  enum class Confirm { filled, text } confirmKind = Confirm::filled;
  bool danger = false;
  int spacing = -1; // the layout's own when negative
  // Object names for tests and readers; an empty one leaves that part unnamed.
  struct Names {
    QString dialog, message, field, counter, amount, cancel, confirm;
  } names;
};

struct NoteAnswer {
  QString text;   // trimmed
  QString amount; // trimmed; empty without an amount field
};

// Nothing when cancelled or dismissed.
QCoro::Task<std::optional<NoteAnswer>> askNote(QWidget *context, NoteDialogArgs args);

} // namespace kavrel::fees
