/*
 * Draws a printer icon from vector shapes and puts it on a flat tool button that runs a callback
 * when clicked. The icon is plain pixels in one fixed colour, so the button draws it again when
 * its palette changes.
 */
#include "features/print/print_button.h"
#include "features/common/plain_text.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace kavrel {

QIcon outlinedPrinterIcon(const QColor &color, int size) {
  QIcon icon;
  for (int scale : {1, 2, 3}) {
    // One pixmap per screen density: for size 24 and scale 2 this is 48 by 48 pixels, and the
    // painter's factor 48 / 24 = 2 maps the 24-unit grid onto it.
    QPixmap pm(size * scale, size * scale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size * scale / 24.0, size * scale / 24.0);
    QPen pen(color, 1.8);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Paper in, body, paper out; a 24-unit grid.
    p.drawRect(QRectF(7, 3, 10, 5));
    QPainterPath body;
    body.addRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
    p.drawPath(body);
    // Erases the body's lower edge between x 6 and 18, so that its outline does not run through
    // the sheet drawn next.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(QRectF(6, 13.5, 12, 8), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawRect(QRectF(7, 14, 10, 7));
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(17.5, 11), 1, 1);
    p.end();
    // Set after painting; set earlier, it would scale the painter a second time.
    pm.setDevicePixelRatio(scale);
    icon.addPixmap(pm);
  }
  return icon;
}

PrintButton::PrintButton(const QString &label, std::function<void()> action, QWidget *parent)
    : QToolButton(parent), label_(label), action_(std::move(action)) {
  setObjectName(QStringLiteral("printButton"));
  setToolTip(plainToolTip(label));
  setAccessibleName(label);
  setAutoRaise(true);
  setIconSize(QSize(24, 24));
  paintIcon();
  connect(this, &QToolButton::clicked, this, [this] {
    if (action_) action_();
  });
}

void PrintButton::changeEvent(QEvent *event) {
  if (event->type() == QEvent::PaletteChange) paintIcon();
  QToolButton::changeEvent(event);
}

void PrintButton::paintIcon() { setIcon(outlinedPrinterIcon(palette().color(QPalette::ButtonText))); }

} // namespace kavrel
