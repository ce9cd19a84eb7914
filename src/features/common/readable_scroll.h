#pragma once
// A scrolling column: centred, at most `maxWidth` wide, and as tall as its content needs (it
// scrolls rather than squeezing the rows).
class QScrollArea;
class QWidget;

namespace kavrel {

QScrollArea *readableScroll(QWidget *page, int maxWidth);

} // namespace kavrel
