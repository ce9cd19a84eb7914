#pragma once
// The one client through which the app talks to the service: JSON over HTTPS, bearer and
// identity headers, one time limit per call, token renewal (before expiry and once after a
// 401), every failure as ApiError, and the GET cache with request joining.
#include "core/net/api_error.h"
#include "core/net/http_transport.h"
#include "core/values/json.h"
#include "core/net/shared_task.h"
#include "core/net/once_key.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kavrel {

struct PageMeta {
  bool hasNext = false;
  qint64 limit = 0;
  qint64 offset = 0;
  qint64 total = 0;
  std::optional<qint64> pages;
};

using Fields = QList<QPair<QString, QString>>;

// The AI teacher's lesson stream: one JSON map per line.
class JsonLines {
public:
  explicit JsonLines(std::unique_ptr<HttpStream> stream);
  // The next map, or nothing at the end. Throws ApiError when the server goes silent for
  // 90 s, ApiFormatError for a line that is not a JSON map.
  QCoro::Task<std::optional<Json>> next();

  static constexpr std::chrono::milliseconds silence{90'000};
  // A longer line fails the stream as too large.
  static constexpr qsizetype maxLine = 8 << 20;

private:
  std::optional<Json> takeLine();
  int status() const { return stream_ ? stream_->status() : 200; }
  std::unique_ptr<HttpStream> stream_;
  QByteArray buffer_;
  qsizetype start_ = 0;   // where the unread text begins
  qsizetype scanned_ = 0; // bytes before this hold no line end past start_
  bool skipLf_ = false;
  bool ended_ = false;
};

class ApiClient : public QObject {
  Q_OBJECT
public:
  using Refresher = std::function<QCoro::Task<std::optional<QString>>()>;
  using ms = std::chrono::milliseconds;

  explicit ApiClient(std::shared_ptr<HttpTransport> inner = nullptr, QObject *parent = nullptr);

  QCoro::Task<Json> get(QString path);
  QCoro::Task<Json> post(QString path, std::optional<Json> body = std::nullopt);
  QCoro::Task<Json> put(QString path, Json body);
  QCoro::Task<Json> patch(QString path, std::optional<Json> body = std::nullopt);
  QCoro::Task<Json> del(QString path);
  QCoro::Task<Json> postSlow(QString path, Json body, ms limit);
  QCoro::Task<Json> postAs(QString path, Json body, std::optional<QString> bearer);
  QCoro::Task<QByteArray> getBytes(QString path, ms limit);
  QCoro::Task<QByteArray> postForBytes(Json body);
  QCoro::Task<std::unique_ptr<JsonLines>> postLines(Json body);
  QCoro::Task<Json> postMultipart(Fields fields, QByteArray bytes, QString contentType, QString fileName);
  // A write the server may receive more than once (a replay after a lost reply): every
  // attempt carries `key` as "Idempotency-Key", so the server stores it once.
  QCoro::Task<Json> writeOnce(QByteArray method, QString path, std::optional<Json> body, QString key);

  QCoro::Task<std::optional<QString>> renew(bool force = false, std::optional<QString> stale = std::nullopt);

  const std::optional<QString> &token() const { return root().token_; }
  void setToken(std::optional<QString> token);
  const std::optional<QString> &identity() const { return root().identity_; }
  void setIdentity(std::optional<QString> identity) { root().identity_ = std::move(identity); }
  void setRefresher(Refresher refresher) { root().refresher_ = std::move(refresher); }
  bool hasRefresher() const { return bool(root().refresher_); }
  std::optional<QDateTime> renewDue() const { return root().renewDue_; }
  const std::shared_ptr<HttpTransport> &inner() const { return root().inner_; }

  void clearCache();
  // Ends every exchange still under way and refuses any new one, while the client and what
  // waits on it still stand: the root calls it before its screens go.
  void close();
  int cachedCount() const { return int(root().cacheOrder_.size()); }

  // A view of this client whose GETs skip the cache lookup (their replies still refresh it):
  // hand it to the reads that must see the server's current state. Token, cache and every
  // other call are this client's own; other reads of the app are not affected.
  ApiClient &fresh();
  // A view of this client whose writes (post, put, patch, delete, multipart) carry the keys of
  // `keys` as "Idempotency-Key": a retried write is stored once. Reads, token and cache are
  // this client's own. One view per key set; it lasts while the set does, and a while after,
  // so a write still under way on it ends safely.
  ApiClient &keyedBy(const std::shared_ptr<OnceKeys> &keys);

  static std::vector<Json> items(const Json &reply);
  static std::optional<PageMeta> meta(const Json &reply);
  static std::optional<QDateTime> renewDueFor(const std::optional<QString> &token);
  static std::optional<std::chrono::seconds> lifetimeOf(const std::optional<QString> &token);
  // The token's "sub" claim: whose token it is.
  static std::optional<QString> subjectOf(const std::optional<QString> &token);
  static QPair<QByteArray, QByteArray> multipartBody(const Fields &fields, const QByteArray &bytes,
                                                     const QString &contentType, const QString &fileName);

  static bool isCacheable(const QString &path);
  static bool isNoClearWrite(const QString &path);
  static bool isRenewalExempt(const QString &path);
  static ApiError errorFor(int status, const QString &path, const QByteArray &body);
  static Json decode(int status, const QByteArray &body);

  static constexpr int cacheCapacity = 200;
  // Size caps of replies by kind.
  static constexpr qint64 maxJsonBytes = 32 << 20;
  static constexpr qint64 maxErrorBytes = 64 << 10; // the body of a refused lesson stream
  // Token lifetimes beyond this are not believed: no renewal is planned from them.
  static constexpr std::chrono::seconds maxLifetime{366LL * 24 * 3600};
  static constexpr ms defaultLimit{30'000};

private:
  struct Call {
    QByteArray method;
    QString path;
    std::optional<QByteArray> body;
    QByteArray contentType = "application/json";
    QByteArray accept = "application/json";
    ms limit = defaultLimit;
    qint64 maxBytes = maxJsonBytes; // 0: raw bytes, no cap
    bool explicitBearer = false;
    std::optional<QString> bearer;
    QByteArray idempotencyKey;
    std::optional<QByteArray> onceBody; // what names the write for its key, when not the body
  };
  struct CacheEntry {
    ms storedAt;
    QByteArray body;
  };
  struct InFlight {
    quint64 serial = 0;
    Joined<QByteArray> joined;
  };

  QCoro::Task<HttpReply> exchange(Call call, bool retry = false);
  QCoro::Task<Json> write(Call call);
  // A write of this client or view: keyed when the view has keys.
  QCoro::Task<Json> send(Call call);
  QCoro::Task<Json> keyedWrite(Call call, std::shared_ptr<OnceKeys> keys);
  QCoro::Task<void> dueRenewal(QString path);
  QCoro::Task<std::optional<QString>> runRefresh(quint64 serial);
  QCoro::Task<Json> read(QString path, bool fresh);
  Joined<QByteArray> fetch(const QString &path);
  QCoro::Task<QByteArray> fetchTask(QString path, quint64 serial);
  HttpRequest build(const Call &call, const std::optional<QString> &bearer) const;
  void store(const QString &path, const QByteArray &body);
  static std::optional<Json> payloadOf(const std::optional<QString> &token);
  struct ViewOf {
    ApiClient *base;
  };
  explicit ApiClient(ViewOf view);
  struct KeyedView {
    std::weak_ptr<OnceKeys> keys;
    ApiClient *view;
    std::optional<ms> goneSince;
  };
  // A view outlives its key set by this long: a facade may still hold it between two writes.
  static constexpr ms keyedViewGrace{15 * 60'000};
  ApiClient &root() { return base_ ? *base_ : *this; }
  const ApiClient &root() const { return base_ ? *base_ : *this; }

  // Set once the whole client is gone. Declared first, so it is set last: a call that resumes
  // after that (a renewal ends through the event loop) touches nothing of the client.
  struct Gone {
    std::shared_ptr<bool> flag = std::make_shared<bool>(false);
    ~Gone() { *flag = true; }
  } gone_;
  ApiClient *base_ = nullptr; // set on a fresh view: everything is the base's
  ApiClient *freshView_ = nullptr;
  std::shared_ptr<OnceKeys> onceKeys_; // set on a keyed view
  bool freshReads_ = false;            // a fresh view, or a keyed view of one
  std::vector<KeyedView> keyedViews_;

  std::optional<QString> token_;
  std::optional<QDateTime> renewDue_;
  std::optional<QString> identity_;
  Refresher refresher_;
  std::optional<QFuture<std::optional<QString>>> renewal_;
  quint64 renewalSerial_ = 0;

  QHash<QString, CacheEntry> cache_;
  std::vector<QString> cacheOrder_;
  QHash<QString, InFlight> inFlight_;
  quint64 fetchSerial_ = 0;
  quint64 cacheEpoch_ = 0;
  // The transport, declared after everything its pending exchanges touch as they end (the
  // table of reads in flight, the cache, the token), so it goes before them: closing it ends
  // what it still carries while the client stands.
  std::shared_ptr<HttpTransport> inner_;
  bool closed_ = false;
  // Owner of this client's exchanges. Declared last, so it goes first: the exchanges still
  // under way end while the rest of the client stands, and their waiters finish.
  std::unique_ptr<QObject> exchanges_ = std::make_unique<QObject>();
};

} // namespace kavrel
