/*
 * Reads, writes and removes secrets through QtKeychain, turning its signal-driven jobs into
 * coroutines. Each operation first asks keychainServiceReachable, then builds a job for its key
 * and hands it to run, which waits for the end and maps the library's error to a Status.
 */
#include "platform/keychain_storage.h"

#include <qt6keychain/keychain.h>
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#define KAVREL_KEYCHAIN_OVER_DBUS 1
#endif
#include <memory>
#include <qcoro6/qcoro/qcorosignal.h>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

const QString service = u"Kavrel Bot"_s;

// Keeps a missing entry apart from a missing keychain, so callers can tell "nothing stored" from
// "nowhere to store"; errors not listed, such as a refused access, become failed.
KeychainBackend::Status statusOf(QKeychain::Error error) {
  switch (error) {
  case QKeychain::NoError:
    return KeychainBackend::Status::ok;
  case QKeychain::EntryNotFound:
    return KeychainBackend::Status::notFound;
  case QKeychain::NoBackendAvailable:
  case QKeychain::NotImplemented:
    return KeychainBackend::Status::unreachable;
  default:
    return KeychainBackend::Status::failed;
  }
}

// The coroutine can resume inside the job's own finished signal, so the job is deleted from the
// event loop rather than while it is still emitting.
struct Later {
  void operator()(QObject *o) const { o->deleteLater(); }
};

template <typename JobT> QCoro::Task<KeychainBackend::Reply> run(std::unique_ptr<JobT, Later> job) {
  // Never the plain-file fallback that QtKeychain offers.
  job->setInsecureFallback(false);
  // The job must outlive its finished signal, since its error and text are read afterwards; Later
  // alone deletes it.
  job->setAutoDelete(false);
  JobT *raw = job.get();
  raw->start();
  co_await qCoro(static_cast<QKeychain::Job *>(raw), &QKeychain::Job::finished);
  KeychainBackend::Reply reply{statusOf(raw->error()), {}};
  // Resolved at compile time, because write and delete jobs have no textData; their replies keep
  // an empty value.
  if constexpr (std::is_same_v<JobT, QKeychain::ReadPasswordJob>)
    if (reply.status == KeychainBackend::Status::ok) reply.value = raw->textData();
  co_return reply;
}

class QtKeychainBackend : public KeychainBackend {
public:
  QCoro::Task<Reply> read(QString key) override {
    if (!keychainServiceReachable()) co_return Reply{Status::unreachable, {}};
    std::unique_ptr<QKeychain::ReadPasswordJob, Later> job(new QKeychain::ReadPasswordJob(service));
    job->setKey(key);
    co_return co_await run(std::move(job));
  }
  QCoro::Task<Reply> write(QString key, QString value) override {
    if (!keychainServiceReachable()) co_return Reply{Status::unreachable, {}};
    std::unique_ptr<QKeychain::WritePasswordJob, Later> job(new QKeychain::WritePasswordJob(service));
    job->setKey(key);
    job->setTextData(value);
    co_return co_await run(std::move(job));
  }
  QCoro::Task<Reply> remove(QString key) override {
    if (!keychainServiceReachable()) co_return Reply{Status::unreachable, {}};
    std::unique_ptr<QKeychain::DeletePasswordJob, Later> job(new QKeychain::DeletePasswordJob(service));
    job->setKey(key);
    co_return co_await run(std::move(job));
  }
};

} // namespace

bool keychainServiceReachable() {
#ifdef KAVREL_KEYCHAIN_OVER_DBUS
  // Without a session bus or a secret service QtKeychain only says "other error"; asked once.
  static const bool reachable = [] {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface *iface = bus.isConnected() ? bus.interface() : nullptr;
    if (!iface) return false;
    // An activatable service counts even when it is not running yet, as the bus starts it on
    // demand.
    const QStringList activatable = iface->activatableServiceNames();
    for (const QString &name : {u"org.freedesktop.secrets"_s, u"org.kde.kwalletd6"_s, u"org.kde.kwalletd5"_s,
                                u"org.kde.kwalletd"_s})
      if (activatable.contains(name) || iface->isServiceRegistered(name).value()) return true;
    return false;
  }();
  return reachable;
#else
  return true;
#endif
}

std::unique_ptr<KeychainBackend> qtKeychainBackend() { return std::make_unique<QtKeychainBackend>(); }

} // namespace kavrel
