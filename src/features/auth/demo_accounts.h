#pragma once
// The demo accounts of the sign-in screen, and the once-a-day check that each one still has
// data behind it (made on temporary clients of its own; nothing reaches the session).
#include "core/net/api_client.h"

#include <QMap>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kavrel::auth {

using namespace Qt::StringLiterals;

struct DemoAccount {
  QString role;
  QString label;
  QString email;
  QString password;
};

// The accounts of this build, in probe order (principal, staff, student, parent).
const std::vector<DemoAccount> &demoAccounts();
// The list from the build's comma-separated e-mails and passwords; one password serves all.
std::vector<DemoAccount> demoAccountsFrom(const QString &emails, const QString &passwords);
QStringList demoRoles(const std::vector<DemoAccount> &accounts);

// The lists that show whether a role's school has data, asked in this order.
QStringList demoProbePaths(const QString &role);

class DemoAvailability {
public:
  using ClientFactory = std::function<std::unique_ptr<ApiClient>()>;

  // Brings the answers up to date; never fails. Each account probe gets its own client.
  static QCoro::Task<void> probe(ClientFactory makeClient, std::vector<DemoAccount> accounts = demoAccounts());
  // The roles whose answer is not "empty", in their order.
  static QStringList offer(const QStringList &roles);
  static bool probed() { return !cache_.isEmpty(); }
  static const QMap<QString, bool> &cache() { return cache_; }

  // Time between two account probes.
  static std::chrono::milliseconds pause;
  static constexpr auto storageKey = "demo_availability";
  // Tests: forget this run's answers, as a fresh start would.
  static void resetForTest();

private:
  static QCoro::Task<void> load();
  static QCoro::Task<void> save();
  static QCoro::Task<std::optional<bool>> probeOne(ClientFactory makeClient, DemoAccount account, QStringList paths);
  struct ProbeAnswer {
    std::optional<bool> rows;
    QString refreshToken; // to revoke once the answer is in
  };
  static QCoro::Task<ProbeAnswer> probeSignedIn(ApiClient &client, DemoAccount account, QStringList paths);
  static QCoro::Task<std::optional<bool>> hasRows(ApiClient &client, QString path);

  static QMap<QString, bool> cache_;
  static bool loaded_;
  static bool rateLimited_;
};

} // namespace kavrel::auth
