/*
 * Builds the demo account list from two build-time strings and finds out, by signing in as each
 * account, whether its role has anything to show. The entry is probe: it loads a stored answer,
 * else walks the accounts with a pause between them and stores what it learned. An answer has
 * three states: true for rows found, false for none, and no value when the check could not be
 * completed; the last is not cached. The cache and its flags are static, so every caller in the
 * process shares them, and offer reads the cache without waiting.
 */
#include "demo_accounts.h"

#include "core/values/clock.h"
#include "core/values/json.h"
#include "core/session/secure_storage.h"

#include <QPointer>
#include <qcoro6/qcoro/qcorotimer.h>

#ifndef KAVREL_DEMO_PASSWORD
#define KAVREL_DEMO_PASSWORD ""
#endif
#ifndef KAVREL_DEMO_EMAILS
#define KAVREL_DEMO_EMAILS ""
#endif

namespace kavrel::auth {

namespace {

// A token of a sign-in reply by its key; empty when the reply has none.
QString tokenAt(const Json &reply, const char *key) {
  if (!reply.is_object()) return {};
  auto it = reply.find(key);
  return it != reply.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}
QString tokenOf(const Json &reply) { return tokenAt(reply, "access_token"); }
QString refreshTokenOf(const Json &reply) { return tokenAt(reply, "refresh_token"); }

QString stamp(const QDateTime &t) { return localStamp(t); }

std::optional<QDateTime> readStamp(const Json &j) {
  if (!j.is_string()) return std::nullopt;
  const QString text = QString::fromStdString(j.get<std::string>()).trimmed();
  // The form with milliseconds is tried first, then the plain one. A text that neither reads gives
  // no time, and load then ignores the whole stored answer.
  for (auto format : {Qt::ISODateWithMs, Qt::ISODate}) {
    QDateTime t = QDateTime::fromString(text, format);
    if (t.isValid()) return t;
  }
  return std::nullopt;
}

} // namespace

// E-mails are matched to the slots by position. A piece of only spaces keeps its place and is
// skipped, so "a, ,c" gives principal and student.
std::vector<DemoAccount> demoAccountsFrom(const QString &emails, const QString &passwords) {
  static const std::pair<const char16_t *, const char16_t *> slots[] = {
      {u"principal", u"Principal"}, {u"teacher", u"Staff"}, {u"student", u"Student"}, {u"parent", u"Parent"}};
  const QStringList mail = emails.split(u',', Qt::SkipEmptyParts);
  const QStringList words = passwords.split(u',');
  std::vector<DemoAccount> out;
  for (qsizetype i = 0; i < qsizetype(std::size(slots)); ++i) {
    const QString email = mail.value(i).trimmed();
    if (email.isEmpty()) continue;
    // A slot beyond the end of the password list takes the first password: with "p,q" the slots
    // get p, q, p, p.
    const QString password = i < words.size() ? words[i] : words.value(0);
    out.push_back({QString::fromUtf16(slots[i].first), QString::fromUtf16(slots[i].second), email, password});
  }
  return out;
}

const std::vector<DemoAccount> &demoAccounts() {
  // Parsed on the first call only; the returned reference stays valid for the rest of the run.
  static const std::vector<DemoAccount> list =
      demoAccountsFrom(QString::fromUtf8(KAVREL_DEMO_EMAILS), QString::fromUtf8(KAVREL_DEMO_PASSWORD));
  return list;
}

QStringList demoRoles(const std::vector<DemoAccount> &accounts) {
  QStringList roles;
  for (const auto &a : accounts) roles.append(a.role);
  return roles;
}

QStringList demoProbePaths(const QString &role) {
  if (role == u"principal")
    return {u"/api/analytics/overview"_s, u"/api/erp/students?limit=1"_s, u"/api/erp/classes?limit=1"_s};
  if (role == u"teacher") return {u"/api/erp/classes?limit=20"_s, u"/api/erp/homework"_s};
  if (role == u"student")
    return {u"/api/erp/homework/mine"_s, u"/api/erp/attendance/mine"_s, u"/api/erp/exams/mine"_s};
  if (role == u"parent") return {u"/api/erp/guardians/me/children"_s};
  // With no paths, probe skips the account, so an unknown role gets no answer and stays on offer.
  return {};
}

QMap<QString, bool> DemoAvailability::cache_;
bool DemoAvailability::loaded_ = false;
bool DemoAvailability::rateLimited_ = false;
std::chrono::milliseconds DemoAvailability::pause{1200};

void DemoAvailability::resetForTest() {
  // Only memory is cleared. The stored document stays, and the next probe reads it again.
  cache_.clear();
  loaded_ = false;
  rateLimited_ = false;
}

// A role without an answer counts as available, so an unfinished probe hides nothing. With teacher
// cached as false, {principal, teacher} becomes {principal}.
QStringList DemoAvailability::offer(const QStringList &roles) {
  QStringList out;
  for (const auto &r : roles)
    if (cache_.value(r, true)) out.append(r);
  return out;
}

// The factory and the list are taken by value, because the coroutine can still be running when the
// caller's own arguments are gone.
QCoro::Task<void> DemoAvailability::probe(ClientFactory makeClient, std::vector<DemoAccount> accounts) {
  co_await load();
  // One cached role is enough to count as probed, so the sign-ins are not repeated while there is
  // an answer to use.
  if (probed()) co_return;
  bool changed = false;
  for (size_t i = 0; i < accounts.size(); ++i) {
    const DemoAccount account = accounts[i];
    const QStringList paths = demoProbePaths(account.role);
    if (paths.isEmpty() || cache_.contains(account.role)) continue;
    const std::optional<bool> answer = co_await probeOne(makeClient, account, paths);
    if (answer) {
      cache_.insert(account.role, *answer);
      changed = true;
    }
    // After a 429 the remaining accounts are left unasked; the answers gained so far are still
    // saved below.
    if (rateLimited_) break;
    if (i + 1 < accounts.size()) co_await QCoro::sleepFor(pause);
  }
  if (changed) co_await save();
}

QCoro::Task<void> DemoAvailability::load() {
  if (loaded_) co_return;
  // Set before the wait, so a second caller does not start another read, and a failed read is not
  // repeated in this run.
  loaded_ = true;
  try {
    const std::optional<QString> stored = co_await secureStorage().read(QString::fromLatin1(storageKey));
    if (!stored) co_return;
    const Json doc = tryParseJson(stored->toStdString()).value_or(Json());
    if (!doc.is_object()) co_return;
    const auto at = readStamp(doc.value("at", Json()));
    // The age limit is one day in seconds. An answer exactly 86400 seconds old is still used.
    if (!at || at->secsTo(Clock::now()) > 86400) co_return;
    const Json roles = doc.value("roles", Json());
    if (!roles.is_object()) co_return;
    for (auto it = roles.begin(); it != roles.end(); ++it)
      if (it.value().is_boolean()) cache_.insert(QString::fromStdString(it.key()), it.value().get<bool>());
  } catch (...) {
    // an unreadable answer is as good as none
  }
}

// One time stamp covers all roles, so they expire together. If the write fails, the answers still
// hold for this run.
QCoro::Task<void> DemoAvailability::save() {
  Json roles = Json::object();
  for (auto it = cache_.cbegin(); it != cache_.cend(); ++it) roles[ss(it.key())] = it.value();
  const Json doc{{"at", ss(stamp(Clock::now()))}, {"roles", roles}};
  try {
    co_await secureStorage().write(QString::fromLatin1(storageKey), QString::fromStdString(doc.dump()));
  } catch (...) {
  }
}

QCoro::Task<std::optional<bool>> DemoAvailability::probeOne(ClientFactory makeClient, DemoAccount account,
                                                            QStringList paths) {
  // Cleared for each account, so that the check in probe sees only what this one met.
  rateLimited_ = false;
  // a bare client: no identity, no renewal, so a refused password stays refused
  std::unique_ptr<ApiClient> client = makeClient();
  client->setToken(std::nullopt);
  client->setIdentity(std::nullopt);
  client->setRefresher({});
  // The client is lent by reference; it stays alive because this frame owns it and waits for the
  // answer.
  const ProbeAnswer probe = co_await probeSignedIn(*client, account, paths);
  // the probe's sign-in ends with its answer, so no live session is left behind on the service
  if (!probe.refreshToken.isEmpty()) {
    const Json revoke{{"refresh_token", ss(probe.refreshToken)}};
    try {
      co_await client->post(u"/api/auth/logout"_s, revoke);
    } catch (...) {
    }
  }
  co_return probe.rows;
}

QCoro::Task<DemoAvailability::ProbeAnswer> DemoAvailability::probeSignedIn(ApiClient &client, DemoAccount account,
                                                                            QStringList paths) {
  ProbeAnswer out;
  try {
    Json credentials{{"email", ss(account.email)}, {"password", ss(account.password)}};
    const Json signedIn = co_await client.post(u"/api/auth/login"_s, credentials);
    // Kept before a later step can fail: out is returned after an exception too, and probeOne
    // needs this token to sign out.
    out.refreshToken = refreshTokenOf(signedIn);
    const QString token = tokenOf(signedIn);
    if (token.isEmpty()) co_return out;
    client.setToken(token);
    const std::vector<Json> mine = ApiClient::items(co_await client.get(u"/api/tenancy/memberships/me"_s));
    // No membership is a definite "nothing to show", unlike a missing token, which leaves the
    // answer open.
    if (mine.empty()) {
      out.rows = false;
      co_return out;
    }
    // The first membership decides the school and role; the token from the switch then replaces
    // the sign-in token for the list requests.
    Json pick{{"school_id", mine.front().value("school_id", Json())}, {"role", mine.front().value("role", Json())}};
    const QString scoped = tokenOf(co_await client.post(u"/api/tenancy/context/switch"_s, pick));
    if (scoped.isEmpty()) co_return out;
    client.setToken(scoped);
    bool answered = false;
    // The first list with rows settles it. Without rows, one completed reply is enough for false;
    // if every request failed, the answer stays open.
    for (const QString &path : paths) {
      const std::optional<bool> rows = co_await hasRows(client, path);
      if (rows && *rows) {
        out.rows = true;
        co_return out;
      }
      if (rows) answered = true;
    }
    if (answered) out.rows = false;
    co_return out;
  } catch (const ApiError &e) {
    if (e.status == 429) rateLimited_ = true;
  } catch (...) {
  }
  co_return out;
}

QCoro::Task<std::optional<bool>> DemoAvailability::hasRows(ApiClient &client, QString path) {
  try {
    const Json reply = co_await client.get(path);
    if (!ApiClient::items(reply).empty()) co_return true;
    if (!reply.is_object()) co_return false;
    // A reply without items may still carry counts: {"students": 12} counts as data, {"students":
    // 0} does not. Only top-level numbers are looked at.
    for (const auto &v : reply)
      if (v.is_number() && v.get<double>() > 0) co_return true;
    co_return false;
  } catch (const ApiError &e) {
    // The caller sees just a missing answer, so the flag is what carries the 429 on to probe.
    if (e.status == 429) rateLimited_ = true;
  } catch (...) {
  }
  co_return std::nullopt;
}

} // namespace kavrel::auth
