#pragma once
// Follows one connection's requests through their bytes as they come, ahead of the HTTP
// server's reading of them: each request's head is weighed against its route's limit, and a
// chunked body is counted chunk by chunk, its framing with it and each chunk as 1 KB at least,
// so a body past its limit is known at the bytes that pass it, whether its head names a length
// or not. It keeps no body, only a line at a time.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

namespace kavrel::standin {

class BodyMeter {
public:
  using LimitOf = std::function<qint64(const QByteArray &method, const QString &path)>;
  explicit BodyMeter(LimitOf limitOf) : limitOf_(std::move(limitOf)) {}

  // Takes the next bytes of the connection. Once a body passes its limit the meter goes on
  // following that body, weighing nothing, until it ends; it takes nothing after that end,
  // nor after bytes it cannot follow.
  void take(QByteArrayView bytes);

  bool refused() const { return refused_; }        // a body passed its limit (`limit()`)
  bool ended() const { return ended_; }            // ... and has all come since
  bool unreadable() const { return unreadable_; }  // bytes that are no request it can follow
  bool headTooLong() const { return headTooLong_; } // a head past the longest it reads (an address of 100,000 characters)
  qint64 limit() const { return limit_; }

private:
  enum class Stage { head, body, chunkSize, chunkData, chunkEnd, trailer };

  void takeLine(QByteArrayView text); // a whole line of a chunked body's framing
  void weigh(qint64 bytes);           // adds to a chunked body's weight
  void headDone();
  void bodyDone();
  bool stopped() const { return ended_ || unreadable_ || headTooLong_; }

  LimitOf limitOf_;
  Stage stage_ = Stage::head;
  QByteArray line_;  // the head so far, or the framing line so far
  qint64 left_ = 0;  // bytes still to come of the body or of the chunk
  qint64 taken_ = 0; // a chunked body's bytes so far as they come, its framing among them
  qint64 limit_ = 0; // the current request's limit
  bool refused_ = false, ended_ = false, unreadable_ = false, headTooLong_ = false;
};

} // namespace kavrel::standin
