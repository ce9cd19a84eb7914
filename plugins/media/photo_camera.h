#pragma once
// Still photos through Qt Multimedia: a window with the camera's picture and a shutter button.
#include "platform/plugins.h"

namespace kavrel {

class MediaPhotoCamera : public PhotoCamera {
public:
  QCoro::Task<CameraPhoto> takePhoto(QWidget *parent, int maxWidth, int quality) override;
};

} // namespace kavrel
