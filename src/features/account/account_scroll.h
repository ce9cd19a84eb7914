#pragma once
// The scrolling column of the account pages: centred, at most `maxWidth` wide, and as tall as
// its content needs (it scrolls rather than squeezing the rows).
class QScrollArea;
class QWidget;

namespace kavrel::account {

QScrollArea *readableScroll(QWidget *page, int maxWidth);

} // namespace kavrel::account
