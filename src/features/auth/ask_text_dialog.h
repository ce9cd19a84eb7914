#pragma once
// A small dialog with one text field: a title, a line of text, the field and two buttons.
// Completes with the field's text on the confirm button or Enter, with nothing otherwise.
#include <QString>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QWidget;

namespace kavrel::auth {

struct AskText {
  QString title;
  QString text;
  QString label;
  QString hint;
  QString initial;
  QString confirm;
  QString fieldName; // objectName of the field
  bool email = false;
};

QCoro::Task<std::optional<QString>> askText(QWidget *parent, AskText ask);

} // namespace kavrel::auth
