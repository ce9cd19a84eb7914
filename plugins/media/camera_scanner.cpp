/*
 * Runs a live camera session that shows the picture in a widget and emits the text of codes as
 * they come into view. Frames flow from the video sink to onFrame, which thins them out, decodes
 * them and passes the texts through the deduper. Without a camera the session still exists, with a
 * label as its view and camera_ left null, so the methods that use the camera check for it first.
 */
#include "camera_scanner.h"

#include <QCamera>
#include <QCameraDevice>
#include <QLabel>
#include <QLoggingCategory>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

Q_LOGGING_CATEGORY(lcScanner, "kavrel.scanner")

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// Decoding every frame would starve the event loop; a few pictures a second find a code soon.
constexpr qint64 decodeEveryMs = 150;

const QString noCamera = u"No camera was found on this computer. Type the code instead."_s;
const QString cannotStart = u"The camera could not start. Type the code instead."_s;

} // namespace

QCameraDevice preferredCamera() {
  const auto inputs = QMediaDevices::videoInputs();
  for (const QCameraDevice &device : inputs)
    if (device.position() == QCameraDevice::BackFace) return device;
  const QCameraDevice preferred = QMediaDevices::defaultVideoInput();
  if (!preferred.isNull()) return preferred;
  return inputs.isEmpty() ? QCameraDevice() : inputs.first();
}

CameraScannerSession::CameraScannerSession(QWidget *parent) {
  const QCameraDevice device = preferredCamera();
  // The session is still returned to the caller here; the failure arrives as a signal, and
  // viewfinder() has the same sentence to show.
  if (device.isNull()) {
    auto *label = new QLabel(noCamera, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(24);
    view_ = label;
    failLater(noCamera);
    return;
  }
  auto *video = new QVideoWidget(parent);
  video->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
  view_ = video;
  camera_ = new QCamera(device, this);
  capture_ = new QMediaCaptureSession(this);
  capture_->setCamera(camera_);
  capture_->setVideoOutput(video);
  connect(video->videoSink(), &QVideoSink::videoFrameChanged, this, &CameraScannerSession::onFrame);
  connect(camera_, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
    qCWarning(lcScanner) << "camera error:" << text;
    failLater(cannotStart);
  });
  camera_->start();
}

CameraScannerSession::~CameraScannerSession() {
  if (camera_) camera_->stop();
  // The parent widget may have deleted the view already. The QPointer is then null and the delete
  // does nothing.
  delete view_.data();
}

QWidget *CameraScannerSession::viewfinder() { return view_; }

bool CameraScannerSession::hasTorch() const {
  return camera_ && camera_->isTorchModeSupported(QCamera::TorchOn);
}

void CameraScannerSession::setTorch(bool on) {
  if (hasTorch()) camera_->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
}

void CameraScannerSession::stop() {
  if (camera_) camera_->stop();
}

void CameraScannerSession::failLater(const QString &sentence) {
  // Only the first failure is emitted; further camera errors are just logged.
  if (failed_) return;
  failed_ = true;
  // Queued so that the caller has connected before the sentence arrives.
  QTimer::singleShot(0, this, [this, sentence] { Q_EMIT failed(sentence); });
}

void CameraScannerSession::onFrame(const QVideoFrame &frame) {
  if (!frame.isValid()) return;
  // The timer is invalid before the first frame, so that one is decoded at once. With frames 40 ms
  // apart, those at 40, 80 and 120 ms are dropped and the one at 160 ms is decoded.
  if (sinceDecode_.isValid() && sinceDecode_.elapsed() < decodeEveryMs) return;
  // Restarted before decoding, so the time spent decoding counts towards the interval.
  sinceDecode_.start();
  for (const QString &code : deduper_.fresh(decodeCodes(frame.toImage())))
    Q_EMIT codeFound(code);
}

std::unique_ptr<ScannerSession> CameraBarcodeScanner::start(QWidget *parent) {
  return std::make_unique<CameraScannerSession>(parent);
}

} // namespace kavrel
