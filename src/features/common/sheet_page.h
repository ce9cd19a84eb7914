#pragma once
// A sheet's body as one scrolling page: frameless, never scrolled sideways, edge to edge.
#include <QMargins>

class QVBoxLayout;
class QWidget;

namespace kavrel {

// A sheet's column keeps this much room either side: at a phone's width a field then has all the
// window gives it less a thumb's margin, so its placeholder shows whole.
inline constexpr int sheetSide = 16;
inline QMargins sheetMargins(int top, int bottom) { return {sheetSide, top, sheetSide, bottom}; }

// The column of a fresh page inside a scroll that fills `body`; the margins and spacing are the
// sheet's own. A bottom sheet's body, which scrolls already, takes the column itself.
QVBoxLayout *scrollingSheetPage(QWidget *body, QMargins margins, int spacing);

} // namespace kavrel
