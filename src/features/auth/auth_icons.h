#pragma once
// The sign-in screens' icons (files of the shared set) and the product's wordmark.
#include <QColor>
#include <QIcon>
#include <QPixmap>

class QPainter;

namespace kavrel::auth {

enum class AuthIcon {
  crown,
  users,
  graduationCap,
  usersRound,
  security,
  lock,
  play,
  mail,
  building,
  badge,
  eye,
  eyeOff,
  error,
  chevron,
  checkCircle,
  arrowForward
};

// The file name an icon stands for ("crown", "graduation-cap" …), for screen-reader names.
QString iconName(AuthIcon icon);
void paintAuthIcon(QPainter &p, AuthIcon icon, const QRectF &box, const QColor &color);
QPixmap authPixmap(AuthIcon icon, const QColor &color, int size = 24, qreal dpr = 1.0);
QIcon authIcon(AuthIcon icon, const QColor &color, int size = 24);

// The product's lockup: the mark and the name "Kavrel Bot", width to height 5:1.
void paintLockup(QPainter &p, const QRectF &box);
QPixmap lockupPixmap(int width, qreal dpr = 1.0);

} // namespace kavrel::auth
