#pragma once
// The camera barcode scanner: frames of the back camera (or the first one) through Qt
// Multimedia, decoded with ZXing-C++, with the torch where the camera has one.
#include "barcode_decode.h"
#include "platform/plugins.h"

#include <QElapsedTimer>
#include <QPointer>

class QCamera;
class QCameraDevice;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoWidget;

namespace kavrel {

// The back camera, else the default one, else the first; null when there is none.
QCameraDevice preferredCamera();

class CameraScannerSession : public ScannerSession {
  Q_OBJECT
public:
  explicit CameraScannerSession(QWidget *parent);
  ~CameraScannerSession() override;
  QWidget *viewfinder() override;
  bool hasTorch() const override;
  void setTorch(bool on) override;
  void stop() override;

private:
  void onFrame(const QVideoFrame &frame);
  void failLater(const QString &sentence);

  QPointer<QWidget> view_;
  QCamera *camera_ = nullptr;
  QMediaCaptureSession *capture_ = nullptr;
  QElapsedTimer sinceDecode_;
  CodeDeduper deduper_;
  bool failed_ = false;
};

class CameraBarcodeScanner : public BarcodeScanner {
public:
  std::unique_ptr<ScannerSession> start(QWidget *parent) override;
};

} // namespace kavrel
