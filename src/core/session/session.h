#pragma once
// The signed-in state: the only place that signs in, chooses a school and role, renews the
// access token and signs out. Screens rebuild on `changed()`.
#include "core/api/kavrel_api.h"
#include "core/net/api_client.h"
#include "core/net/generation.h"
#include "core/session/secure_storage.h"
#include "core/session/session_models.h"

#include <QMap>
#include <QObject>
#include <functional>
#include <memory>

namespace kavrel {

enum class SessionStage { booting, loggedOut, needsSchool, ready };

// Device push registration is not part of this client: both calls complete at once.
class PushService {
public:
  QCoro::Task<void> registerDevice() { co_return; }
  QCoro::Task<void> unregisterDevice() { co_return; }
};

struct LockedSchool {
  QString name;
  QString slug;
};

struct EnteredSchool {
  QString id;
  QString name;
};

class Session : public QObject {
  Q_OBJECT
public:
  using ClientFactory = std::function<std::unique_ptr<ApiClient>()>;

  Session(ApiClient &client, SecureStorage &storage, QObject *parent = nullptr);

  PushService push;
  ApiClient &client;
  KavrelApi api;

  SessionStage stage() const { return stage_; }
  const std::optional<UserOut> &user() const { return user_; }
  const std::vector<Membership> &memberships() const { return memberships_; }
  const std::optional<Membership> &membership() const { return membership_; }
  const std::optional<QString> &role() const { return role_; }
  const std::optional<QString> &error() const { return error_; }
  const std::optional<QString> &accountToken() const { return accountToken_; }
  const std::optional<QString> &refreshToken() const { return refreshToken_; }
  bool remember() const { return remember_; }
  const std::optional<QString> &lockSlug() const { return lockSlug_; }
  const std::optional<LockedSchool> &lockedSchool() const { return lockedSchool_; }
  const std::optional<QString> &lockError() const { return lockError_; }
  bool lockChecking() const { return lockChecking_; }
  const std::optional<EnteredSchool> &enteredSchool() const { return enteredSchool_; }
  bool isCollege() const { return membership_ && membership_->institutionType == u"college"; }

  // Written by the sign-in screen before each attempt.
  bool lockEnforced = true;
  std::optional<QString> preferredRole;
  ClientFactory clientFactory;

  QCoro::Task<void> boot();
  // After a start that could not restore the stored sign-in for a reason other than a refusal
  // (no network, a server failure): the sign-in stays stored and `retry` tries again.
  bool offline() const { return offline_; }
  QCoro::Task<void> retry();
  QCoro::Task<void> loginWithEmail(QString email, QString password, bool remember);
  QCoro::Task<void> loginWithId(QString schoolCode, QString userId, QString password, bool remember);
  QCoro::Task<void> selectMembership(Membership m);
  QCoro::Task<void> switchTo(Membership m);
  QCoro::Task<void> lockToSchool(QString slug);
  void unlockSchool();
  QCoro::Task<void> enterSchool(QString schoolId, QString schoolName);
  QCoro::Task<void> leaveSchool();
  QCoro::Task<void> logout();
  QMap<QString, QString> portalSession() const;

  // Runs `work` on a temporary client scoped to another school; nothing of this session changes.
  template <typename T> QCoro::Task<T> inSchool(QString schoolId, std::function<QCoro::Task<T>(ApiClient &)> work);

  // Caches that depend on the school or the user register here (the form option lists); the
  // screen data store and the ERP reference memo are cleared directly. All are cleared at every
  // change of school, of user and at sign-out.
  static void addSchoolCacheReset(std::function<void()> reset);

  static const QString noSchoolMessage;
  static const QString badDetailsMessage;
  static const QString notRestoredMessage;

Q_SIGNALS:
  void changed();
  void signedOut();

private:
  QCoro::Task<std::optional<QString>> refresh();
  QCoro::Task<std::optional<QString>> refreshOnce();
  QCoro::Task<void> restore();
  QCoro::Task<void> dropFailedSignIn();
  void keepForRetry(const QString &why);
  QCoro::Task<std::optional<QString>> liveAccountToken();
  QCoro::Task<ScopedToken> contextSwitch(Json body, bool fromRefresh = false);
  QCoro::Task<void> login(Json body, bool remember);
  QCoro::Task<void> loadUserAndMemberships();
  QCoro::Task<void> chooseAfterMemberships();
  QCoro::Task<void> clearStoredState();
  QCoro::Task<void> keepRefreshToken(const QString &token);
  QCoro::Task<std::unique_ptr<ApiClient>> schoolClient(QString schoolId);
  void clearSchoolCaches();
  void setStage(SessionStage s);
  void dropSignIn();
  void signOutLocally();

  SecureStorage &storage_;
  SessionStage stage_ = SessionStage::booting;
  std::optional<UserOut> user_;
  std::vector<Membership> memberships_;
  std::optional<Membership> membership_;
  std::optional<QString> role_;
  std::optional<QString> error_;
  std::optional<QString> accountToken_;
  std::optional<QDateTime> accountDue_;
  std::optional<QString> refreshToken_;
  bool remember_ = true;
  std::optional<QString> lockSlug_;
  std::optional<LockedSchool> lockedSchool_;
  std::optional<QString> lockError_;
  bool lockChecking_ = false;
  Generation lockGeneration_;
  std::optional<EnteredSchool> enteredSchool_;
  bool offline_ = false;
  // The renewal in flight, which a sign-out waits for so that it revokes what the renewal made.
  std::optional<QFuture<std::optional<QString>>> refreshing_;
  quint64 refreshSerial_ = 0;
  quint64 signOuts_ = 0; // raised when a sign-out starts; a renewal that saw an older value is void
  bool signingOut_ = false;
};

template <typename T>
QCoro::Task<T> Session::inSchool(QString schoolId, std::function<QCoro::Task<T>(ApiClient &)> work) {
  try {
    std::unique_ptr<ApiClient> temp = co_await schoolClient(schoolId);
    co_return co_await work(*temp);
  } catch (const ApiError &e) {
    if (e.status != 401 || !refreshToken_) throw;
  }
  // one more attempt after a forced renewal; its failure is the caller's
  co_await client.renew(true);
  std::unique_ptr<ApiClient> temp = co_await schoolClient(schoolId);
  co_return co_await work(*temp);
}

} // namespace kavrel
