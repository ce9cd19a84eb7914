#pragma once
// The "Idempotency-Key" of the writes a user starts. Each write (method, path and body) keeps its
// key while the user retries it after a lost reply or a timeout, so the server stores it once.
// Changed content is a new write with a new key; so is a write the server answered: at once for
// a press that makes one write, and for a submission of several writes once all of it
// succeeded (`forget`), so a retry of a submission that failed part-way replays the parts
// already stored.
#include "core/values/json.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <deque>
#include <memory>
#include <optional>

namespace kavrel {

class ApiClient;

// The keys of one form or screen, shared with the writes still in flight.
class OnceKeys {
public:
  explicit OnceKeys(bool perWrite) : perWrite_(perWrite) {}
  // An answered write takes a new key next time without waiting for `clear`.
  bool perWrite() const { return perWrite_; }
  // What a write is, as a short digest of its method, path and body.
  static QByteArray what(const QByteArray &method, const QString &path, const QByteArray &body);
  QString keyFor(const QByteArray &what);
  // The server refused this write, so nothing of it is stored: a press after it is new.
  void answered(const QByteArray &what);
  void clear();

  // Kept per form; the oldest go first past this many.
  static constexpr int capacity = 256;

private:
  QHash<QByteArray, QString> keys_;
  std::deque<QByteArray> order_;
  bool perWrite_;
};

class OnceKey {
public:
  enum class Span {
    write,      // each press makes one write
    submission, // a press makes several; the owner calls `forget` when all succeeded
  };
  explicit OnceKey(Span span = Span::write);
  ~OnceKey();
  OnceKey(const OnceKey &) = delete;
  OnceKey &operator=(const OnceKey &) = delete;

  // `client` seen through these keys: every post, put, patch and delete made on it, by a screen
  // or by a facade built on it, carries the key of its write.
  ApiClient &through(ApiClient &client);
  // The key of one write, for a call that takes its key by hand; `path` may be any name of the
  // thing written.
  QString keyFor(const QString &method, const QString &path, const Json &body);
  // The submission succeeded: every write after this is new.
  void forget();

private:
  std::shared_ptr<OnceKeys> keys_;
};

} // namespace kavrel
