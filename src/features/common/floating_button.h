#pragma once
// The extended floating button of a screen: an icon and a label at the bottom right corner,
// kept there as the screen resizes.
#include <QString>

class QPushButton;
class QWidget;

namespace kavrel {

QPushButton *addFloatingButton(QWidget *screen, const QString &iconKey, const QString &label, const QString &objectName);

} // namespace kavrel
