#include "core/session/session.h"

#include "core/session/active_child.h"

#include "core/values/clock.h"
#include "core/net/swr.h"

#include <QDebug>

namespace kavrel {

namespace {
const QString kRefreshKey = u"refresh_token"_s;
const QString kLastSchool = u"last_school_id"_s;
const QString kLastRole = u"last_role"_s;
const QString kSlugKey = u"school_slug"_s;

std::vector<std::function<void()>> &cacheResets() {
  static std::vector<std::function<void()>> r;
  return r;
}

template <typename F> QCoro::Task<void> quietly(F op) {
  try {
    co_await op();
  } catch (...) {
  }
}
} // namespace

const QString Session::noSchoolMessage =
    u"This account is not attached to a school yet. Ask your school to finish setting it up."_s;
const QString Session::badDetailsMessage = u"Those details did not match an account."_s;
const QString Session::notRestoredMessage = u"Could not restore your sign-in. Try again."_s;

void Session::addSchoolCacheReset(std::function<void()> reset) { cacheResets().push_back(std::move(reset)); }

Session::Session(ApiClient &client, SecureStorage &storage, QObject *parent)
    : QObject(parent), client(client), api(client), storage_(storage) {
  clientFactory = [] { return std::make_unique<ApiClient>(); };
  client.setRefresher([this]() { return refresh(); });
}

void Session::setStage(SessionStage s) {
  stage_ = s;
  Q_EMIT changed();
}

void Session::clearSchoolCaches() {
  Swr::clear();
  ErpApi::clearCache();
  // a guardian who signs out or changes school leaves no child of theirs behind
  ActiveChild::forget();
  for (const auto &reset : cacheResets()) reset();
}

// ---- tokens -----------------------------------------------------------------------------

QCoro::Task<void> Session::keepRefreshToken(const QString &token) {
  if (token.isEmpty()) co_return;
  refreshToken_ = token;
  if (!remember_) co_return;
  try {
    co_await storage_.write(kRefreshKey, token);
  } catch (...) {
  }
}

QCoro::Task<std::optional<QString>> Session::refresh() {
  if (signingOut_) co_return std::nullopt;
  const quint64 signOuts = signOuts_;
  const quint64 serial = ++refreshSerial_;
  auto running = share(refreshOnce());
  if (!running.isFinished()) refreshing_ = running;
  std::optional<QString> token;
  try {
    token = co_await awaitShared(running);
  } catch (...) {
    if (refreshSerial_ == serial) refreshing_.reset();
    throw;
  }
  if (refreshSerial_ == serial) refreshing_.reset();
  // a sign-out began meanwhile: its token must not be installed after the sign-out
  if (signOuts != signOuts_) co_return std::nullopt;
  co_return token;
}

QCoro::Task<std::optional<QString>> Session::refreshOnce() {
  if (!refreshToken_) co_return std::nullopt;
  try {
    Json body{{"refresh_token", ss(*refreshToken_)}};
    Json reply = co_await client.postAs(u"/api/auth/refresh"_s, body, std::nullopt);
    TokenPair pair = TokenPair::fromJson(reply);
    accountToken_ = pair.accessToken;
    accountDue_ = ApiClient::renewDueFor(accountToken_);
    co_await keepRefreshToken(pair.refreshToken);
    if (membership_) {
      Json sw{{"school_id", ss(membership_->schoolId)}, {"role", ss(membership_->role)}};
      ScopedToken scoped = co_await contextSwitch(sw, true);
      co_return scoped.accessToken;
    }
    if (enteredSchool_) {
      Json sw{{"school_id", ss(enteredSchool_->id)}};
      ScopedToken scoped = co_await contextSwitch(sw, true);
      co_return scoped.accessToken;
    }
    co_return std::optional<QString>(accountToken_);
  } catch (const ApiError &e) {
    if (e.status == 0) throw; // a reply that cannot be read (ModelError) counts as refused
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> Session::liveAccountToken() {
  if (!accountToken_ || (accountDue_ && Clock::now() >= *accountDue_)) co_await client.renew(true);
  co_return std::optional<QString>(accountToken_);
}

QCoro::Task<ScopedToken> Session::contextSwitch(Json body, bool fromRefresh) {
  // inside a refresh the account token is brand new; renewing again would wait on itself
  std::optional<QString> bearer;
  if (fromRefresh) bearer = accountToken_;
  else bearer = co_await liveAccountToken();
  if (!bearer) bearer = client.token();
  if (!fromRefresh) {
    try {
      Json reply = co_await client.postAs(u"/api/tenancy/context/switch"_s, body, bearer);
      co_return ScopedToken::fromJson(reply);
    } catch (const ApiError &e) {
      if (e.status != 401 || !refreshToken_) throw;
    }
    co_await client.renew(true);
    bearer = accountToken_;
  }
  {
    Json reply = co_await client.postAs(u"/api/tenancy/context/switch"_s, body, bearer);
    co_return ScopedToken::fromJson(reply);
  }
}

// ---- sign-in ----------------------------------------------------------------------------

QCoro::Task<void> Session::loginWithEmail(QString email, QString password, bool remember) {
  Json body{{"email", ss(email.trimmed())}, {"password", ss(password)}};
  co_await login(body, remember);
}

QCoro::Task<void> Session::loginWithId(QString schoolCode, QString userId, QString password, bool remember) {
  Json body{{"school_code", ss(schoolCode.trimmed().toLower())},
            {"user_id", ss(userId.trimmed())},
            {"password", ss(password)}};
  co_await login(body, remember);
}

QCoro::Task<void> Session::login(Json body, bool remember) {
  error_.reset();
  offline_ = false;
  const QString path = body.contains("user_id") ? u"/api/auth/login-by-id"_s : u"/api/auth/login"_s;
  bool accepted = false;
  std::exception_ptr failure;
  try {
    Json reply = co_await client.post(path, body);
    TokenPair pair = TokenPair::fromJson(reply);
    // another person's lists must not show
    clearSchoolCaches();
    accountToken_ = pair.accessToken;
    accountDue_ = ApiClient::renewDueFor(accountToken_);
    refreshToken_ = pair.refreshToken.isEmpty() ? std::nullopt : std::optional<QString>(pair.refreshToken);
    remember_ = remember;
    client.setToken(accountToken_);
    accepted = true;
    co_await loadUserAndMemberships();
    co_await chooseAfterMemberships();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    // Stored only now, so that a sign-in failing on the way leaves no token for the next start;
    // without "remember" an older stored sign-in must not come back either.
    co_await quietly([&]() -> QCoro::Task<void> {
      if (stage_ == SessionStage::loggedOut) co_return;
      if (remember_ && refreshToken_) co_await storage_.write(kRefreshKey, *refreshToken_);
      else co_await storage_.remove(kRefreshKey);
    });
    co_return;
  }
  if (accepted) co_await dropFailedSignIn();
  bool told = false;
  try {
    std::rethrow_exception(failure);
  } catch (const ApiFormatError &) {
    // not the service refusing: no sentence of the session's, the screen says its own
  } catch (const ApiError &e) {
    error_ = e.status == 401 ? badDetailsMessage : e.message;
    told = true;
  } catch (...) {
  }
  if (told || stage_ != SessionStage::loggedOut) setStage(SessionStage::loggedOut);
  std::rethrow_exception(failure);
}

// The service took the credentials but a later step failed: nothing of this sign-in stays.
QCoro::Task<void> Session::dropFailedSignIn() {
  if (refreshToken_) {
    Json body{{"refresh_token", ss(*refreshToken_)}};
    co_await quietly([&] { return client.post(u"/api/auth/logout"_s, body); });
  }
  co_await quietly([&] { return storage_.remove(kRefreshKey); });
  dropSignIn();
}

QCoro::Task<void> Session::loadUserAndMemberships() {
  auto me = client.get(u"/api/auth/me"_s);
  auto mine = client.get(u"/api/tenancy/memberships/me"_s);
  Json userJson = co_await me;
  Json list = co_await mine;
  user_ = UserOut::fromJson(userJson);
  memberships_.clear();
  for (const auto &item : ApiClient::items(list)) memberships_.push_back(Membership::fromJson(item));
}

QCoro::Task<void> Session::chooseAfterMemberships() {
  if (lockEnforced && lockSlug_ && !memberships_.empty()) {
    LockChoice choice = preferLockedSchool(memberships_, *lockSlug_, preferredRole);
    if (auto *m = std::get_if<Membership>(&choice)) {
      co_await selectMembership(*m);
    } else if (auto *sentence = std::get_if<QString>(&choice)) {
      const QString why = *sentence;
      Json body{{"refresh_token", refreshToken_ ? Json(ss(*refreshToken_)) : Json()}};
      co_await quietly([&] { return client.post(u"/api/auth/logout"_s, body); });
      co_await clearStoredState();
      error_ = why;
      setStage(SessionStage::loggedOut);
    } else {
      setStage(SessionStage::needsSchool);
    }
    co_return;
  }
  if (memberships_.size() == 1) {
    Membership only = memberships_.front();
    co_await selectMembership(only);
    co_return;
  }
  if (memberships_.empty()) {
    if (user_ && user_->isSuperadmin) {
      membership_.reset();
      role_ = u"superadmin"_s;
      co_await storage_.write(kLastRole, u"superadmin"_s);
      setStage(SessionStage::ready);
      co_await push.registerDevice();
      co_return;
    }
    // signed out for real, so no token of an account without a school lingers
    Json body{{"refresh_token", refreshToken_ ? Json(ss(*refreshToken_)) : Json()}};
    co_await quietly([&] { return client.post(u"/api/auth/logout"_s, body); });
    co_await clearStoredState();
    error_ = noSchoolMessage;
    setStage(SessionStage::loggedOut);
    co_return;
  }
  if (preferredRole) {
    std::vector<Membership> same;
    for (const auto &m : memberships_)
      if (sameRole(m.role, *preferredRole)) same.push_back(m);
    if (same.size() == 1) {
      co_await selectMembership(same.front());
      co_return;
    }
  }
  setStage(SessionStage::needsSchool);
}

QCoro::Task<void> Session::selectMembership(Membership m) {
  clearSchoolCaches();
  Json body{{"school_id", ss(m.schoolId)}, {"role", ss(m.role)}};
  ScopedToken scoped = co_await contextSwitch(body);
  client.setToken(scoped.accessToken);
  membership_ = m;
  role_ = scoped.role.isEmpty() ? m.role : scoped.role;
  co_await storage_.write(kLastSchool, m.schoolId);
  co_await storage_.write(kLastRole, *role_);
  setStage(SessionStage::ready);
  co_await push.registerDevice();
}

QCoro::Task<void> Session::switchTo(Membership m) {
  const SessionStage before = stage_;
  const std::optional<QString> token = client.token();
  const std::optional<Membership> membership = membership_;
  const std::optional<QString> role = role_;
  setStage(SessionStage::booting);
  std::exception_ptr failure;
  try {
    auto live = co_await liveAccountToken();
    client.setToken(live);
    co_await selectMembership(m);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  // Never left on the splash, whatever failed: the previous school stays chosen, and the
  // picker shows again where there is a choice to make.
  try {
    std::rethrow_exception(failure);
  } catch (const ApiError &e) {
    error_ = e.message;
  } catch (...) {
  }
  client.setToken(token);
  membership_ = membership;
  role_ = role;
  SessionStage back = SessionStage::needsSchool;
  if (before == SessionStage::loggedOut) back = before;
  else if (before == SessionStage::ready && memberships_.size() <= 1) back = before;
  setStage(back);
  std::rethrow_exception(failure);
}

// ---- boot -------------------------------------------------------------------------------

QCoro::Task<void> Session::boot() {
  [](Session *self) -> QCoro::Task<void> {
    std::optional<QString> slug;
    try {
      slug = co_await self->storage_.read(kSlugKey);
    } catch (...) {
    }
    if (slug && !slug->isEmpty()) co_await self->lockToSchool(*slug);
  }(this);
  co_await restore();
}

QCoro::Task<void> Session::retry() {
  if (!offline_) co_return;
  co_await restore();
}

QCoro::Task<void> Session::restore() {
  offline_ = false;
  if (stage_ != SessionStage::booting) setStage(SessionStage::booting);
  std::exception_ptr failure;
  try {
    auto stored = co_await storage_.read(kRefreshKey);
    remember_ = stored.has_value();
    if (!stored || stored->isEmpty()) {
      setStage(SessionStage::loggedOut);
      co_return;
    }
    refreshToken_ = stored;
    const std::optional<QString> token = co_await refresh(); // no network: thrown
    if (!token) {
      co_await clearStoredState();
      setStage(SessionStage::loggedOut);
      co_return;
    }
    client.setToken(token);
    co_await loadUserAndMemberships();
    std::optional<QString> lastSchool, lastRole;
    try {
      lastSchool = co_await storage_.read(kLastSchool);
      lastRole = co_await storage_.read(kLastRole);
    } catch (...) {
    }
    std::vector<Membership> there;
    for (const auto &m : memberships_)
      if (lastSchool && m.schoolId == *lastSchool) there.push_back(m);
    if (!there.empty()) {
      Membership pick = there.front();
      for (const auto &m : there)
        if (lastRole && m.role == *lastRole) {
          pick = m;
          break;
        }
      co_await selectMembership(pick);
    } else {
      co_await chooseAfterMemberships();
    }
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  // Only the service refusing the sign-in ends it; anything else keeps it for a retry.
  QString why = notRestoredMessage;
  try {
    std::rethrow_exception(failure);
  } catch (const ApiError &e) {
    if (e.status == 401 || e.status == 403) why.clear();
    else why = e.message;
  } catch (...) {
  }
  if (why.isEmpty()) {
    co_await clearStoredState();
    setStage(SessionStage::loggedOut);
    co_return;
  }
  keepForRetry(why);
}

void Session::keepForRetry(const QString &why) {
  dropSignIn();
  error_ = why;
  offline_ = true;
  setStage(SessionStage::loggedOut);
}

// ---- the school lock --------------------------------------------------------------------

QCoro::Task<void> Session::lockToSchool(QString raw) {
  const QString slug = normalizeSchoolSlug(raw);
  if (slug.isEmpty()) {
    unlockSchool();
    co_return;
  }
  const auto ticket = lockGeneration_.next();
  lockSlug_ = slug;
  if (lockedSchool_ && lockedSchool_->slug != slug) lockedSchool_.reset();
  lockError_.reset();
  lockChecking_ = true;
  Q_EMIT changed();
  QPointer<Session> self(this);
  try {
    Json reply = co_await client.get(u"/api/tenancy/schools/by-slug/"_s + encodeUriComponent(slug));
    if (!self || !lockGeneration_.isCurrent(ticket)) co_return;
    auto name = reply.is_object() && reply.contains("name") && !reply["name"].is_null() ? textOf(reply["name"]) : slug;
    auto gotSlug =
        reply.is_object() && reply.contains("slug") && !reply["slug"].is_null() ? textOf(reply["slug"]) : slug;
    lockedSchool_ = LockedSchool{name, gotSlug};
  } catch (...) {
    if (!self || !lockGeneration_.isCurrent(ticket)) co_return;
    lockedSchool_.reset();
    lockError_ = unknownSchoolMessage(slug);
  }
  lockChecking_ = false;
  try {
    co_await storage_.write(kSlugKey, slug);
  } catch (...) {
  }
  if (self) Q_EMIT changed();
}

void Session::unlockSchool() {
  lockGeneration_.invalidate();
  lockSlug_.reset();
  lockedSchool_.reset();
  lockError_.reset();
  lockChecking_ = false;
  Q_EMIT changed();
  [](SecureStorage *s) -> QCoro::Task<void> {
    try {
      co_await s->remove(kSlugKey);
    } catch (...) {
    }
  }(&storage_);
}

// ---- platform administrators in a school ------------------------------------------------

QCoro::Task<void> Session::enterSchool(QString schoolId, QString schoolName) {
  clearSchoolCaches();
  Json body{{"school_id", ss(schoolId)}};
  ScopedToken scoped = co_await contextSwitch(body);
  client.setToken(scoped.accessToken);
  enteredSchool_ = EnteredSchool{schoolId, schoolName};
  Q_EMIT changed();
}

QCoro::Task<void> Session::leaveSchool() {
  clearSchoolCaches();
  enteredSchool_.reset();
  auto live = co_await liveAccountToken();
  client.setToken(live);
  Q_EMIT changed();
}

QCoro::Task<std::unique_ptr<ApiClient>> Session::schoolClient(QString schoolId) {
  std::unique_ptr<ApiClient> temp = clientFactory();
  temp->setIdentity(client.identity());
  auto live = co_await liveAccountToken();
  temp->setToken(live ? live : client.token());
  Json body{{"school_id", ss(schoolId)}};
  Json reply = co_await temp->post(u"/api/tenancy/context/switch"_s, body);
  temp->setToken(ScopedToken::fromJson(reply).accessToken);
  co_return temp;
}

// ---- the portal seed and sign-out --------------------------------------------------------

QMap<QString, QString> Session::portalSession() const {
  QMap<QString, QString> seed;
  seed[u"token"_s] = client.token().value_or(QString());
  if (user_) {
    Json u{{"id", ss(user_->id)},
           {"email", ss(user_->email)},
           {"full_name", user_->fullName ? Json(ss(*user_->fullName)) : Json()},
           {"is_active", true},
           {"is_verified", true},
           {"is_superadmin", user_->isSuperadmin},
           {"auth_provider", "password"}};
    seed[u"user"_s] = qs(u.dump());
  } else {
    seed[u"user"_s] = u"{}"_s;
  }
  if (membership_) {
    Json s{{"school_id", ss(membership_->schoolId)},     {"school_name", ss(membership_->schoolName)},
           {"school_slug", ss(membership_->schoolSlug)}, {"role", ss(membership_->role)},
           {"status", ss(membership_->status)},          {"institution_type", ss(membership_->institutionType)}};
    seed[u"school"_s] = qs(s.dump());
  } else {
    seed[u"school"_s] = u"{}"_s;
  }
  return seed;
}

QCoro::Task<void> Session::clearStoredState() {
  clearSchoolCaches();
  try {
    co_await storage_.removeAll();
  } catch (...) {
  }
  if (lockSlug_) {
    try {
      co_await storage_.write(kSlugKey, *lockSlug_);
    } catch (...) {
    }
  }
  signOutLocally();
}

void Session::dropSignIn() {
  accountToken_.reset();
  accountDue_.reset();
  refreshToken_.reset();
  client.setToken(std::nullopt);
  user_.reset();
  membership_.reset();
  role_.reset();
  enteredSchool_.reset();
  memberships_.clear();
}

void Session::signOutLocally() {
  dropSignIn();
  offline_ = false;
  // the next person must not send this one's second identity
  client.setIdentity(std::nullopt);
  Q_EMIT signedOut();
}

QCoro::Task<void> Session::logout() {
  ++signOuts_;
  signingOut_ = true;
  co_await push.unregisterDevice();
  // A renewal under way may replace the refresh token: revoke the one it leaves, not the old one.
  if (refreshing_) co_await quietly([this] { return awaitShared(*refreshing_); });
  Json body{{"refresh_token", refreshToken_ ? Json(ss(*refreshToken_)) : Json()}};
  co_await quietly([&] { return client.post(u"/api/auth/logout"_s, body); });
  co_await clearStoredState();
  signingOut_ = false;
  setStage(SessionStage::loggedOut);
}

} // namespace kavrel
