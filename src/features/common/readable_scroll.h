#pragma once
// A scrolling column, centred and at most `maxWidth` wide, as tall as its content needs (it
// scrolls rather than squeezing the rows).
class QScrollArea;
class QWidget;

namespace kavrel {

QScrollArea *readableScroll(QWidget *page, int maxWidth);
// The same centring without the scroll: a band as wide as its place, holding `page` at most
// `maxWidth` wide, so rows above a readable scroll (filters that stay) line up with it.
QWidget *readableBand(QWidget *page, int maxWidth);
// Once the layout has taken in a message just shown, scrolls the page that holds `button` so
// that the message and then the button are in sight: a form's error banner does not push the
// button the user just pressed past the window's edge. Without a button given, the first push
// button laid out after the message is the one kept in sight.
void keepInSight(QWidget *message, QWidget *button = nullptr);

} // namespace kavrel
