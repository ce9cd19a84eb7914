#pragma once
// The few line icons the shared controls draw, painted at draw time in any colour.
#include "core/values/kv.h"

#include <QIcon>
#include <QPixmap>
#include <optional>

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
  close,
  // Fields, scanning, family and dashboard blocks (kv_icons_more.cpp).
  camera,
  upload,
  uploadFile,
  person,
  users,
  personRemove,
  image,
  brokenImage,
  school,
  torch,
  privacy,
  openInNew,
  document,
  trash,
  wallet,
  eye,
  graduationCap,
  layers,
  award
};

QPixmap kvPixmap(KvIcon icon, Argb color, int size = 24, qreal dpr = 1.0);
QIcon kvIcon(KvIcon icon, Argb color, int size = 24);

// The icon drawn for a dashboard icon name ("wallet", "triangle-alert" …), or nothing.
std::optional<KvIcon> kvIconNamed(const QString &name);

} // namespace kavrel
