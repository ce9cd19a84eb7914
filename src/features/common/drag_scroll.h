#pragma once
// Lists and pages scroll when their content is dragged, with any pointer: a mouse, a finger or
// a pen (Qt hands on the touches and pen strokes no widget takes as mouse events). A press that
// moves past the drag distance scrolls the nearest area under it that can move that way and is
// no click then; a press that stays put is the click it always was. Selectable text, fields,
// sliders, views whose drag selects or moves their items, and surfaces that keep their own drag
// are left to themselves.
class QApplication;
class QWidget;

namespace kavrel {

void installDragScroll(QApplication &app);

// For a widget that uses a dragging pointer itself (a drawing surface): no area scrolls under it.
void keepOwnDrag(QWidget *w);

} // namespace kavrel
