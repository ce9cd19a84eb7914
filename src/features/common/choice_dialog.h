#pragma once
// A small modal question: a title, a sentence and up to three buttons, awaited without a nested
// event loop. Tests find it by objectName "choiceDialog" and its buttons by their names.
#include <QString>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel {

struct ChoiceArgs {
  QString title;
  QString text;
  QString dismiss = QStringLiteral("Cancel"); // objectName "dismiss"
  std::optional<QString> confirm;            // objectName "confirm"
  bool confirmDanger = false;
  std::optional<QString> alternative; // objectName "alternative", a filled button
};

enum class ChoiceAnswer { dismissed, confirmed, alternative };

QCoro::Task<ChoiceAnswer> askChoice(QWidget *context, ChoiceArgs args);

} // namespace kavrel
