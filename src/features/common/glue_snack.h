#pragma once
// The snack bar through which the platform glue speaks. Screens share one snack helper; until
// the glue is joined to it, this shows a plain one of its own, and tests can catch the texts.
#include <QString>
#include <functional>

class QWidget;

namespace kavrel {

// Shows `text` as a snack bar at the bottom of `near`'s window; nothing when `near` is null.
void glueSnack(QWidget *near, const QString &text);

// Tests: every glue message goes to `sink` instead (an empty function restores the snack bar).
void setGlueSnackSink(std::function<void(QWidget *, QString)> sink);

} // namespace kavrel
