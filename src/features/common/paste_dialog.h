#pragma once
// Text pasted for an import: a heading, a sentence on what to paste, the text box and Cancel /
// the confirming button, awaited without a nested event loop. Tests find the dialog by its
// `name`, the box by "importText" and the buttons by "cancel" and "importSubmit".
#include <QString>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel {

// What a submit made of the pasted text: no problem closes the dialog; a problem keeps it open
// with its sentence and `keep` in the box (what is still to send), or the text as it was.
struct PasteOutcome {
  std::optional<QString> problem;
  std::optional<QString> keep;
};

struct PasteArgs {
  QString name; // the dialog's objectName
  QString title;
  QString help; // none when empty
  QString placeholder;
  QString boxName; // the text box's accessible name; the title when empty
  QString okLabel = QStringLiteral("Import");
  bool fixedFont = false; // for column-aligned text
  int width = 420;
  // When set, the confirming button runs it and the dialog stays open, nothing lost, until it
  // succeeds; the problem sentence is found by "importProblem".
  std::function<QCoro::Task<PasteOutcome>(QString text)> submit;
};

// The text as pasted, or nothing when cancelled.
QCoro::Task<std::optional<QString>> askPastedText(QWidget *context, PasteArgs args);

} // namespace kavrel
