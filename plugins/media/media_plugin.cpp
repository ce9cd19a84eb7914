// The Qt Multimedia plug-in library: audio playback, the camera scanner and still photos.
#include "audio_player.h"
#include "camera_scanner.h"
#include "photo_camera.h"
#include "platform/heavy_plugins.h"

namespace kavrel {

class MediaPlugin : public QObject, public MediaPluginFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID KAVREL_MEDIA_FACTORY_IID)
  Q_INTERFACES(kavrel::MediaPluginFactory)
public:
  std::unique_ptr<AudioPlayback> createAudio() override { return std::make_unique<MediaAudioPlayback>(); }
  std::unique_ptr<BarcodeScanner> createScanner() override {
    return std::make_unique<CameraBarcodeScanner>();
  }
  std::unique_ptr<PhotoCamera> createPhotoCamera() override { return std::make_unique<MediaPhotoCamera>(); }
};

} // namespace kavrel

#include "media_plugin.moc"
