/*
 * Turns signal-driven playback into one awaitable call. play() parks a promise in current_ and
 * waits on its future, while media signals, stop() and the destructor all complete it through
 * finish(). At most one playback is waiting at a time, because a new play() first ends the
 * previous one, whose caller then sees a normal end.
 */
#include "audio_player.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QFuture>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <qcoro6/qcoro/qcorofuture.h>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcAudio, "kavrel.audio")

namespace kavrel {

using namespace Qt::StringLiterals;

QString audioNameHint(const QString &mimeType) {
  // Parameters and case are dropped before the lookup: "Audio/OGG; codecs=opus" becomes
  // "audio/ogg" and gives "audio.ogg". An unlisted type gives plain "audio" without an extension.
  const QString type = mimeType.section(u';', 0, 0).trimmed().toLower();
  static const QHash<QString, QString> ext{
      {u"audio/mpeg"_s, u"mp3"_s},  {u"audio/mp3"_s, u"mp3"_s},  {u"audio/wav"_s, u"wav"_s},
      {u"audio/x-wav"_s, u"wav"_s}, {u"audio/wave"_s, u"wav"_s}, {u"audio/ogg"_s, u"ogg"_s},
      {u"audio/opus"_s, u"opus"_s}, {u"audio/aac"_s, u"aac"_s},  {u"audio/mp4"_s, u"m4a"_s},
      {u"audio/webm"_s, u"webm"_s}, {u"audio/flac"_s, u"flac"_s}};
  const auto it = ext.constFind(type);
  return it == ext.cend() ? u"audio"_s : u"audio."_s + *it;
}

MediaAudioPlayback::MediaAudioPlayback() : player_(new QMediaPlayer(this)), output_(new QAudioOutput(this)) {
  player_->setAudioOutput(output_);
  connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::EndOfMedia) finish({});
    if (status == QMediaPlayer::InvalidMedia) finish(u"invalid media"_s);
  });
  connect(player_, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
    if (state == QMediaPlayer::StoppedState) finish({});
  });
  connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
    finish(text.isEmpty() ? u"playback error"_s : text);
  });
}

MediaAudioPlayback::~MediaAudioPlayback() { finish({}); }

void MediaAudioPlayback::finish(const QString &error) {
  // Several signals can report the same end, so the first caller takes the promise and later calls
  // find current_ empty and return.
  auto promise = std::move(current_);
  current_.reset();
  if (!promise) return;
  promise->addResult(error);
  promise->finish();
}

void MediaAudioPlayback::stop() {
  player_->stop();
  finish({});
}

QCoro::Task<void> MediaAudioPlayback::play(QByteArray bytes, QString mimeType) {
  stop();
  // The player still refers to the old buffer until setSourceDevice replaces it, so deletion waits
  // for the event loop.
  if (buffer_) buffer_->deleteLater();
  buffer_ = new QBuffer(this);
  buffer_->setData(bytes);
  buffer_->open(QIODevice::ReadOnly);
  player_->setSourceDevice(buffer_, QUrl(audioNameHint(mimeType)));
  auto promise = std::make_shared<QPromise<QString>>();
  promise->start();
  QFuture<QString> future = promise->future();
  // Stored before playback starts, so that a signal raised inside player_->play() already finds a
  // promise to complete.
  current_ = promise;
  player_->play();
  co_await qCoro(future).waitForFinished();
  const QString error = future.result();
  if (!error.isEmpty()) {
    qCWarning(lcAudio) << "audio could not be played:" << error;
    throw std::runtime_error("The audio could not be played.");
  }
}

} // namespace kavrel
