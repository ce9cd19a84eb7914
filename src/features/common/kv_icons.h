#pragma once
// The few line icons the shared controls draw, painted at draw time in any colour.
#include "core/kv.h"

#include <QIcon>
#include <QPixmap>

namespace kavrel {

enum class KvIcon {
  logout,
  sparkles,
  cloudOff,
  search,
  plus,
  back,
  dropDown,
  forward,
  checkCircle,
  warning,
  refresh,
  close
};

QPixmap kvPixmap(KvIcon icon, Argb color, int size = 24, qreal dpr = 1.0);
QIcon kvIcon(KvIcon icon, Argb color, int size = 24);

} // namespace kavrel
