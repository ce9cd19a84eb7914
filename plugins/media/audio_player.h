#pragma once
// Plays received audio bytes on Qt Multimedia.
#include "platform/plugins.h"

#include <QPointer>
#include <QPromise>

class QAudioOutput;
class QBuffer;
class QMediaPlayer;

namespace kavrel {

class MediaAudioPlayback : public QObject, public AudioPlayback {
  Q_OBJECT
public:
  MediaAudioPlayback();
  ~MediaAudioPlayback() override;
  QCoro::Task<void> play(QByteArray bytes, QString mimeType) override;
  void stop() override;

private:
  // Completes the waiting play(): an empty text for an end, else what went wrong.
  void finish(const QString &error);

  QMediaPlayer *player_;
  QAudioOutput *output_;
  QPointer<QBuffer> buffer_;
  std::shared_ptr<QPromise<QString>> current_;
};

// A file name whose extension tells the media framework the format ("audio.mp3").
QString audioNameHint(const QString &mimeType);

} // namespace kavrel
