#pragma once
#include <QString>

class QToolButton;
class QWidget;

namespace kavrel {

// The "More" button that opens its menu at once; the caller gives it the menu.
QToolButton *kvMoreButton(const QString &name, QWidget *parent = nullptr);

} // namespace kavrel
