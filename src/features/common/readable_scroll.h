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

} // namespace kavrel
