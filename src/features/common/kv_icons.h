#pragma once
// The one icon set: our own drawings in assets/icons/ (24-unit stroke icons), built into the
// resources as ":/icons/<key>.svg" and tinted at draw time.
#include "core/values/kv.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <optional>

class QPainter;

namespace kavrel {

// Icons the shared controls name in code; each is one file of the set.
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
  award,
  menu,
  bell,
  accountCircle,
  swap,
  construction,
  chevron,
  lock,
  mail,
  settings
};

// The file name of an icon, without ".svg".
QString kvIconKey(KvIcon icon);
// Whether the set has a drawing named `key`.
bool kvIconExists(const QString &key);

// Draws the icon `key` into `box` in `color`; a key the set lacks draws nothing (and warns once).
void kvPaintIcon(QPainter &p, const QString &key, const QRectF &box, const QColor &color);
QPixmap kvKeyPixmap(const QString &key, const QColor &color, int size = 24, qreal dpr = 1.0);
// An icon that renders sharp at whatever size it is shown; disabled it is drawn faded.
QIcon kvKeyIcon(const QString &key, const QColor &color);

QPixmap kvPixmap(KvIcon icon, Argb color, int size = 24, qreal dpr = 1.0);
QIcon kvIcon(KvIcon icon, Argb color, int size = 24);

// The icon of a dashboard icon name ("wallet", "triangle-alert" …), or nothing.
std::optional<KvIcon> kvIconNamed(const QString &name);

} // namespace kavrel
