#pragma once
#include "core/values/kv.h"

class QWidget;

namespace kavrel {

// A round-ended track in `track`, `height` points tall, with `fill` (0 to 1) of its width in
// `colour`; it takes the width its row gives it.
QWidget *fillBar(double fill, Argb colour, int height, Argb track, QWidget *parent = nullptr);

} // namespace kavrel
