#pragma once
// The floating button of a screen: at the bottom right corner, kept there as the screen resizes.
// The screen's layout ends above a band as tall as the button, so no list or page ever scrolls
// under it and hides a card's figure or badge behind it.
#include <QString>

class QPushButton;
class QWidget;

namespace kavrel {

// The extended floating button: an icon and a label.
QPushButton *addFloatingButton(QWidget *screen, const QString &iconKey, const QString &label, const QString &objectName);

// Keeps `button` (a child of `screen`) floating at its bottom right corner, clear of the
// screen's layout; the band goes while the button is hidden.
void keepFloating(QWidget *screen, QWidget *button);

} // namespace kavrel
