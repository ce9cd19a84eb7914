/*
 * Shows a dialog with the live camera picture and suspends until it closes, then returns the photo
 * as a JPEG or a sentence saying what failed. The signal handlers write into a shared result and
 * close the dialog, which lets the waiting coroutine go on. The camera, capture session and image
 * capture are children of the dialog and end with it.
 */
#include "photo_camera.h"

#include "camera_scanner.h"
#include "platform/dialog_wait.h"

#include <QCamera>
#include <QCameraDevice>
#include <QDialog>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QLoggingCategory>
#include <QMediaCaptureSession>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoWidget>

Q_LOGGING_CATEGORY(lcPhoto, "kavrel.photo")

namespace kavrel {

using namespace Qt::StringLiterals;

QCoro::Task<CameraPhoto> MediaPhotoCamera::takePhoto(QWidget *parent, int maxWidth, int quality) {
  const QCameraDevice device = preferredCamera();
  if (device.isNull()) co_return CameraPhoto{{}, u"No camera was found on this computer."_s};

  auto *dialog = new QDialog(parent);
  dialog->setObjectName(u"photoCameraDialog"_s);
  dialog->setWindowTitle(u"Take a photo"_s);
  // Closing the dialog also deletes the camera objects below it, so nothing owned by the dialog
  // can be relied on after the wait.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->resize(720, 560);
  auto *column = new QVBoxLayout(dialog);
  auto *video = new QVideoWidget(dialog);
  video->setAccessibleName(u"Camera picture"_s);
  column->addWidget(video, 1);
  auto *row = new QHBoxLayout;
  row->addStretch();
  auto *cancel = new QPushButton(u"Cancel"_s, dialog);
  auto *shutter = new QPushButton(u"Take photo"_s, dialog);
  shutter->setDefault(true);
  // Stays disabled until the capture object reports that it is ready; the same signal enables the
  // button again after a press.
  shutter->setEnabled(false);
  row->addWidget(cancel);
  row->addWidget(shutter);
  column->addLayout(row);

  auto *camera = new QCamera(device, dialog);
  auto *session = new QMediaCaptureSession(dialog);
  auto *capture = new QImageCapture(dialog);
  session->setCamera(camera);
  session->setImageCapture(capture);
  session->setVideoOutput(video);

  // Shared between the handlers and this coroutine, because it is read after the dialog and its
  // connections may be gone.
  auto result = std::make_shared<CameraPhoto>();
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(capture, &QImageCapture::readyForCaptureChanged, shutter, &QWidget::setEnabled);
  QObject::connect(shutter, &QPushButton::clicked, capture, [capture, shutter] {
    shutter->setEnabled(false); // one photo per press
    capture->capture();
  });
  QObject::connect(capture, &QImageCapture::imageCaptured, dialog,
                   [dialog, result, maxWidth, quality](int, const QImage &image) {
                     // An empty JPEG counts as a failure, yet the dialog is still accepted; the
                     // outcome is read from the result, not from the dialog code.
                     result->jpeg = photoJpeg(image, maxWidth, quality);
                     if (result->jpeg.isEmpty()) result->failure = u"The photo could not be taken."_s;
                     dialog->accept();
                   });
  QObject::connect(capture, &QImageCapture::errorOccurred, dialog,
                   [dialog, result](int, QImageCapture::Error, const QString &text) {
                     qCWarning(lcPhoto) << "capture error:" << text;
                     result->failure = u"The photo could not be taken."_s;
                     dialog->reject();
                   });
  QObject::connect(camera, &QCamera::errorOccurred, dialog, [dialog, result](QCamera::Error, const QString &text) {
    qCWarning(lcPhoto) << "camera error:" << text;
    result->failure = u"The camera could not start."_s;
    dialog->reject();
  });
  camera->start();
  // Tells after the wait whether the camera still exists; it may have been deleted together with
  // the dialog.
  QPointer<QCamera> guard(camera);
  auto waiting = openAndWait(dialog);
  co_await std::move(waiting);
  if (guard) guard->stop();
  // Cancel sets neither field, so a caller can tell it from a failure, which carries a sentence.
  co_return *result;
}

} // namespace kavrel
