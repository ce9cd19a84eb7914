#pragma once
// The drawing of the later icons, on the same 24-unit grid; kv_icons.cpp strokes `path`.
#include "features/common/kv_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace kavrel {

void drawMoreIcon(QPainter &p, QPainterPath &path, KvIcon icon);

} // namespace kavrel
