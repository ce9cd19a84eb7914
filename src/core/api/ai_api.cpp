/*
 * Sends the AI requests for the assistant, the tutor and the site builder through client_ and
 * checks the shape of the replies. Most calls return the JSON for the caller to read; the
 * assistant's answer and quota are parsed into types of their own. Site calls need the session id
 * from openSiteSession, which site() puts into their paths. Parameters of the coroutines are taken
 * by value, so they stay alive while a request is suspended.
 */
#include "core/api/ai_api.h"

#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

namespace {
// an answer drawn from the school's data can take a while
constexpr std::chrono::milliseconds answerLimit{120'000};

QString site(const QString &id) { return u"/api/ai/site/session/"_s + idPart(id); }

// Treats an explicit null like a missing key. The pointer leads into j and is valid only while j
// lives unchanged.
const Json *present(const Json &j, const char *key) {
  auto it = j.find(key);
  return it == j.end() || it->is_null() ? nullptr : &*it;
}

QString textOrEmpty(const Json &j, const char *key) {
  const Json *v = present(j, key);
  if (!v) return {};
  // A value of the wrong type is an error, not an empty text.
  if (!v->is_string()) typeError();
  return qs(v->get<std::string>());
}
} // namespace

std::optional<AiQuota> AiQuota::tryParse(const Json &value) {
  if (!value.is_object()) return std::nullopt;
  // The limit decides whether there is a quota at all; the other fields default to 0 or false when
  // absent.
  const Json *limit = present(value, "limit");
  if (!limit) return std::nullopt;
  auto whole = [](const Json *v) {
    if (!v) return qint64(0);
    if (!v->is_number_integer()) typeError();
    return v->get<qint64>();
  };
  auto flag = [](const Json *v) {
    if (!v) return false;
    if (!v->is_boolean()) typeError();
    return v->get<bool>();
  };
  return AiQuota{whole(limit), whole(present(value, "remaining")), flag(present(value, "locked")),
                 flag(present(value, "unlimited"))};
}

QCoro::Task<Json> AiApi::provider() { co_return asMap(co_await client_.get(u"/api/ai/provider"_s)); }

AssistantAnswer AiApi::answerOf(const Json &reply) {
  // Kept in a local because the quota pointer below refers into it.
  const Json j = asMap(reply);
  AssistantAnswer a{textOrEmpty(j, "answer"), textOrEmpty(j, "conversation_id"), std::nullopt};
  if (const Json *q = present(j, "quota")) a.quota = AiQuota::tryParse(*q);
  return a;
}

QCoro::Task<AssistantAnswer> AiApi::ask(QString persona, QString question, std::optional<QString> conversationId) {
  Json body = {{"question", ss(question)}, {"persona", ss(persona)}};
  // Left out of the body, not sent as null, when no conversation is given.
  if (conversationId) body["conversation_id"] = ss(*conversationId);
  co_return answerOf(co_await client_.postSlow(u"/api/ai/assistant/ask"_s, body, answerLimit));
}

// Any failure, be it the request or a field of the wrong type, ends as no quota, so callers cannot
// tell it from a reply without a limit. In answerOf, by contrast, a malformed quota fails the
// whole answer.
QCoro::Task<std::optional<AiQuota>> AiApi::quota(QString persona) {
  try {
    const Json reply = co_await client_.get(u"/api/ai/assistant/quota?persona="_s + encodeComponent(persona));
    co_return AiQuota::tryParse(reply);
  } catch (...) {
  }
  co_return std::nullopt;
}

QCoro::Task<Json> AiApi::upgradeLead(UpgradeLead lead) {
  Json body = {{"intent", ss(lead.intent)}, {"name", ss(lead.name)}, {"phone", ss(lead.phone)},
               {"persona", ss(lead.persona)}};
  // Optional details are sent only when filled in.
  if (lead.email && !lead.email->isEmpty()) body["email"] = ss(*lead.email);
  if (!lead.schoolName.isEmpty()) body["school_name"] = ss(lead.schoolName);
  co_return co_await client_.post(u"/api/ai/assistant/lead"_s, body);
}

QCoro::Task<Json> AiApi::tutorAsk(std::optional<QString> conversationId, QString question) {
  Json body = {{"question", ss(question)}};
  if (conversationId) body["conversation_id"] = ss(*conversationId);
  co_return asMap(co_await client_.postSlow(u"/api/ai/tutor/ask"_s, body, answerLimit));
}

QCoro::Task<std::vector<Json>> AiApi::tutorConversations() {
  co_return asList(co_await client_.get(u"/api/ai/tutor/conversations?limit=100"_s));
}

QCoro::Task<Json> AiApi::openSiteSession() {
  co_return asMap(co_await client_.post(u"/api/ai/site/session"_s, Json::object()));
}

QCoro::Task<Json> AiApi::siteBuild(QString sessionId, Json body) {
  co_return asMap(co_await client_.post(site(sessionId) + u"/build"_s, std::move(body)));
}

QCoro::Task<Json> AiApi::siteMessage(QString sessionId, QString message, Json context) {
  Json body = {{"message", ss(message)}, {"context", std::move(context)}};
  co_return asMap(co_await client_.post(site(sessionId) + u"/message"_s, body));
}

QCoro::Task<Json> AiApi::siteKeepalive(QString sessionId) {
  co_return asMap(co_await client_.post(site(sessionId) + u"/keepalive"_s));
}

// Stop and close return the reply as it comes, without asMap.
QCoro::Task<Json> AiApi::siteStop(QString sessionId) { co_return co_await client_.post(site(sessionId) + u"/stop"_s); }

QCoro::Task<Json> AiApi::siteClose(QString sessionId) { co_return co_await client_.del(site(sessionId)); }

} // namespace kavrel
