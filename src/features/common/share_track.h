#pragma once
// A thin rounded track whose first share is filled, for a figure read against its whole; a
// marker share, when given, stands as a thin upright tick across it (the minimum the figure is
// held to).
#include "core/values/kv.h"

#include <QWidget>
#include <optional>

namespace kavrel {

struct ShareTrackLook {
  Argb track, fill;
  // the track's own height, centred in the widget's
  int thickness = 6;
  int height = 6;
  std::optional<double> marker;
  Argb markerColour = opaque(0x6B7690);
};

class ShareTrack : public QWidget {
public:
  // `share` and the marker are held within 0..1.
  ShareTrack(double share, const ShareTrackLook &look, QWidget *parent = nullptr);
  double share() const { return share_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  double share_;
  ShareTrackLook look_;
};

// A plain track `height` points tall with `fill` (0 to 1) of its width in `colour`.
QWidget *fillBar(double fill, Argb colour, int height, Argb track, QWidget *parent = nullptr);

} // namespace kavrel
