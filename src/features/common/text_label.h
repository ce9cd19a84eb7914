#pragma once
#include "core/values/kv.h"

#include <QString>

class QLabel;
class QWidget;

namespace kavrel {

// One line of plain text in the given type and colour, not wrapped.
QLabel *textLabel(const QString &text, double size, int weight, Argb color, QWidget *parent);

} // namespace kavrel
