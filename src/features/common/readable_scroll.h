#pragma once
// A page's content at most `maxWidth` wide, centred, in a vertical scroll area: wrapped texts
// get the height they need at every width.
class QScrollArea;
class QWidget;

namespace kavrel {

QScrollArea *readableScroll(QWidget *page, int maxWidth);

} // namespace kavrel
