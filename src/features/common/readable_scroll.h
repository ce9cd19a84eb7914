#pragma once
// A scrolling column, centred and at most `maxWidth` wide, as tall as its content needs (it
// scrolls rather than squeezing the rows).
class QScrollArea;
class QWidget;

namespace kavrel {

QScrollArea *readableScroll(QWidget *page, int maxWidth);

} // namespace kavrel
