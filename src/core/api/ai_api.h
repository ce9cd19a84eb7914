#pragma once
// The AI area under /api/ai: provider, the assistant and its allowance, the tutor, and the
// website assistant's sessions.
#include "core/net/api_client.h"

#include <optional>
#include <vector>

namespace kavrel {

struct AiQuota {
  qint64 limit = 0;
  qint64 remaining = 0;
  bool locked = false;
  bool unlimited = false;

  // An object with a non-null `limit`, else none; a member of the wrong type is a type error.
  static std::optional<AiQuota> tryParse(const Json &value);
};

struct AssistantAnswer {
  QString answer;
  QString conversationId;
  std::optional<AiQuota> quota;
};

struct UpgradeLead {
  QString intent;
  QString name;
  QString phone;
  QString persona;
  std::optional<QString> email;
  QString schoolName;
};

class AiApi {
public:
  explicit AiApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  QCoro::Task<Json> provider();
  QCoro::Task<AssistantAnswer> ask(QString persona, QString question,
                                   std::optional<QString> conversationId = std::nullopt);
  QCoro::Task<std::optional<AiQuota>> quota(QString persona); // never fails: none
  QCoro::Task<Json> upgradeLead(UpgradeLead lead);
  QCoro::Task<Json> tutorAsk(std::optional<QString> conversationId, QString question);
  QCoro::Task<std::vector<Json>> tutorConversations();

  QCoro::Task<Json> openSiteSession();
  QCoro::Task<Json> siteBuild(QString sessionId, Json body);
  QCoro::Task<Json> siteMessage(QString sessionId, QString message, Json context);
  QCoro::Task<Json> siteKeepalive(QString sessionId);
  QCoro::Task<Json> siteStop(QString sessionId);
  QCoro::Task<Json> siteClose(QString sessionId);

  static AssistantAnswer answerOf(const Json &reply);

private:
  ApiClient &client_;
};

} // namespace kavrel
