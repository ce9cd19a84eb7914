/*
 * Paints a rounded track and its filled part from values fixed at construction, in a widget class
 * private to this file.
 */
#include "features/common/fill_bar.h"

#include "features/common/kv_theme.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace kavrel {

namespace {
class FillBar : public QWidget {
public:
  // The fill is clamped here once, so 1.4 paints a full bar and -0.2 just the track, and
  // paintEvent() can multiply by it without leaving the widget.
  FillBar(double fill, Argb colour, int height, Argb track, QWidget *parent)
      : QWidget(parent), fill_(std::clamp(fill, 0.0, 1.0)), colour_(colour), track_(track) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kvColor(track_));
    // Half the height as the radius makes each end a half circle.
    const double radius = height() / 2.0;
    p.drawRoundedRect(rect(), radius, radius);
    if (fill_ <= 0) return;
    p.setBrush(kvColor(colour_));
    p.drawRoundedRect(QRectF(0, 0, width() * fill_, height()), radius, radius);
  }

private:
  double fill_;
  Argb colour_;
  Argb track_;
};
} // namespace

QWidget *fillBar(double fill, Argb colour, int height, Argb track, QWidget *parent) {
  return new FillBar(fill, colour, height, track, parent);
}

} // namespace kavrel
