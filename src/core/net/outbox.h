#pragma once
// Writes that could not reach the server (no answer, a server error, a reply that is not the
// service's), kept in "outbox.json" and replayed later, each only under the user, school and
// role it was queued under. Writes to one path go in the order they were made; each carries
// its idempotency key on every attempt.
#include "core/net/api_client.h"
#include "core/net/pending_write.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace kavrel {

class Outbox : public QObject {
  Q_OBJECT
public:
  using ScopeSource = std::function<OutboxScope()>;

  // `directory` holds "outbox.json" (the app's data folder: defaultDirectory()); `scope`
  // names the session's user, school and role at the moment it is asked.
  Outbox(ApiClient &client, QString directory, ScopeSource scope, QObject *parent = nullptr);

  static QString defaultDirectory();
  QString filePath() const;

  // Reads the file once and puts its writes ahead of any queued meanwhile, then saves. A file
  // that cannot be read is moved aside and named in problem(); it is never overwritten.
  void load();

  // True when the write reached the server now, false when it was queued (and is on disk).
  // A refusal (status 1 to 499) is the caller's: it is thrown and nothing is queued. A write
  // that can neither go nor be stored throws ApiError(0, notKept). A write to a path with
  // queued writes waits behind them; a write that goes through starts a replay of the rest.
  QCoro::Task<bool> send(QString path, Json body, QString label);
  // As send(), with the service's reply when the write reached it now; nothing when queued.
  QCoro::Task<std::optional<Json>> sendAnswered(QString path, Json body, QString label);

  // What the service's reply says it left out of a write ("skipped" with "skipped_names" and
  // "skipped_reason"); nothing when it kept all that was sent.
  struct LeftOut {
    qint64 count = 0;
    QStringList names;
    QString reason;
    QString whom() const; // the names, else "1 entry"
  };
  static std::optional<LeftOut> leftOut(const Json &reply);
  // "<label>: not saved for Rohan Malhotra (has left the school)."; nothing when all was kept.
  static std::optional<QString> leftOutNote(const QString &label, const Json &reply);

  // Replays the current scope's writes, oldest first. No answer, a server error or a reply
  // that is not the service's ends the replay; any other failure holds back only the later
  // writes to the same path, as a stuck write does. Never fails.
  QCoro::Task<void> flush();

  // Drops one of the current scope's writes (the banner's way out of a stuck write).
  bool discard(const QString &id);

  const QList<PendingWrite> &queue() const { return queue_; } // every scope, oldest first
  QList<PendingWrite> waiting() const;                         // the current scope's
  QList<PendingWrite> stuck() const;                           // the current scope's, 5+ attempts
  bool flushing() const { return flushing_; }
  // What went wrong reading "outbox.json", or what the service left out of a replayed write
  // (leftOutNote), for the user, until acknowledged; nothing when all was read and kept.
  const std::optional<QString> &problem() const { return problem_; }
  void acknowledgeProblem();

  static const QString fileName;
  static const QString notKept;

Q_SIGNALS:
  void changed();

private:
  void enqueue(QString path, Json body, QString label, QString key, OutboxScope scope);
  bool save();
  void removeLeftovers() const;
  void keepAside(const QString &why);
  QString newId();
  qsizetype indexOf(const QString &id) const;
  qsizetype firstInScope(const OutboxScope &scope) const;
  QCoro::Task<Json> replay(const PendingWrite &w);

  ApiClient &client_;
  QString directory_;
  ScopeSource scope_;
  QList<PendingWrite> queue_;
  bool flushing_ = false;
  bool loaded_ = false;
  bool storeBlocked_ = false;
  std::optional<QString> problem_;
  qint64 lastId_ = 0;
};

} // namespace kavrel
