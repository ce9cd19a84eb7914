/*
 * Paints a bar in layers, each over the last: the whole track, the filled share from the left,
 * then the marker tick. The constructor clamps both shares, so painting needs no range checks on
 * them.
 */
#include "features/common/share_track.h"

#include "features/common/kv_theme.h"

#include <QPainter>
#include <algorithm>

namespace kavrel {

ShareTrack::ShareTrack(double share, const ShareTrackLook &look, QWidget *parent)
    : QWidget(parent), share_(std::clamp(share, 0.0, 1.0)), look_(look) {
  if (look_.marker) look_.marker = std::clamp(*look_.marker, 0.0, 1.0);
  // The larger value wins so the track is not cut off: height 6 with thickness 10 gives a widget
  // 10 tall.
  setFixedHeight(std::max(look_.height, look_.thickness));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShareTrack::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double top = (height() - look_.thickness) / 2.0, radius = look_.thickness / 2.0;
  p.setBrush(kvColor(look_.track));
  p.drawRoundedRect(QRectF(0, top, width(), look_.thickness), radius, radius);
  if (share_ > 0) {
    p.setBrush(kvColor(look_.fill));
    p.drawRoundedRect(QRectF(0, top, width() * share_, look_.thickness), radius, radius);
  }
  if (look_.marker) {
    p.setBrush(kvColor(look_.markerColour));
    // The tick is 2 wide and drawn rightwards from x, so a marker of 1 on a 200 wide bar starts at
    // 198 and stays visible.
    const double x = std::clamp(width() * *look_.marker, 0.0, width() - 2.0);
    p.drawRect(QRectF(x, 0, 2, height()));
  }
}

QWidget *fillBar(double fill, Argb colour, int height, Argb track, QWidget *parent) {
  return new ShareTrack(fill, {.track = track, .fill = colour, .thickness = height, .height = height}, parent);
}

} // namespace kavrel
