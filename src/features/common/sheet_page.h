#pragma once
// A sheet's body as one scrolling page: frameless, never scrolled sideways, edge to edge.
#include <QMargins>

class QVBoxLayout;
class QWidget;

namespace kavrel {

// The column of a fresh page inside a scroll that fills `body`; the margins and spacing are the
// sheet's own. A bottom sheet's body, which scrolls already, takes the column itself.
QVBoxLayout *scrollingSheetPage(QWidget *body, QMargins margins, int spacing);

} // namespace kavrel
