#pragma once
// A dialog never outgrows the window it opens over: as it shows, and whenever that window
// changes its size or the dialog's content grows, a dialog wider than the window (less a margin either side)
// is narrowed to it, and a dialog is kept inside the window's edges, as tall as its wrapping rows need at
// that width; fields that scroll while the window has room below grow it to show them, and a
// refusal's sentence (a label named for an error or a problem) that appears among them is scrolled
// to. Sheets place themselves and are left be. A menu opened from a button of a window
// (a bar's Export, a row's More) opens inside that window too.
class QApplication;

namespace kavrel {

void installDialogFit(QApplication &app);

} // namespace kavrel
