/*
 * Covers announcements, notifications, conversations, reports and teacher feedback, each call
 * building a path and body for `client_` and shaping the reply. Optional values are mostly left
 * out of a body when unset, so the server can tell "not given" from a given value. Errors pass to
 * the caller except in the two unread counters, which serve badges and swallow them. Message pages
 * and the message counter share wholeNumberText, which reads a count sent as a number or as text.
 */
#include "core/api/comm_api.h"

#include "core/api/shapes.h"

namespace kavrel {

using namespace shapes;

namespace {
QString conv(const QString &id) { return u"/api/comm/conversations/"_s + idPart(id); }
QString msg(const QString &id) { return u"/api/comm/messages/"_s + idPart(id); }
} // namespace

QCoro::Task<std::vector<Announcement>> CommApi::announcements(int limit) {
  co_return asModels<Announcement>(co_await client_.get(u"/api/comm/announcements?limit="_s + QString::number(limit)));
}

QCoro::Task<Json> CommApi::createAnnouncement(AnnouncementDraft d) {
  Json body = {{"title", ss(d.title)}, {"body", ss(d.body)}, {"audience_type", ss(d.audienceType)}};
  // Only an unset value is left out, here and for the two dates; an empty string that was set is
  // still sent.
  if (d.audienceValue) body["audience_value"] = ss(*d.audienceValue);
  body["is_pinned"] = d.isPinned;
  if (d.startsOn) body["starts_on"] = ss(*d.startsOn);
  if (d.endsOn) body["ends_on"] = ss(*d.endsOn);
  co_return co_await client_.post(u"/api/comm/announcements"_s, body);
}

QCoro::Task<Json> CommApi::updateAnnouncement(QString id, Json body) {
  co_return co_await client_.patch(u"/api/comm/announcements/"_s + idPart(id), std::move(body));
}

QCoro::Task<Json> CommApi::deleteAnnouncement(QString id) {
  co_return co_await client_.del(u"/api/comm/announcements/"_s + idPart(id));
}

QCoro::Task<std::vector<Json>> CommApi::notifications() {
  co_return asList(co_await client_.get(u"/api/comm/notifications?limit=100"_s));
}

// A failed request, a reply that is not an object and a missing or non-integer "unread" all give
// 0, so the caller cannot tell failure from nothing unread. A count sent as the text "5" also
// gives 0 here, unlike in messagesUnreadCount.
QCoro::Task<qint64> CommApi::unreadCount() {
  Json reply;
  try {
    reply = co_await client_.get(u"/api/comm/notifications/unread-count"_s);
  } catch (...) {
    co_return 0;
  }
  if (!reply.is_object()) co_return 0;
  auto it = reply.find("unread");
  if (it == reply.end() || !it->is_number_integer()) co_return 0;
  co_return it->get<qint64>();
}

QCoro::Task<Json> CommApi::markNotificationRead(QString id) {
  co_return co_await client_.patch(u"/api/comm/notifications/"_s + idPart(id) + u"/read"_s);
}

QCoro::Task<Json> CommApi::markAllNotificationsRead() {
  co_return co_await client_.post(u"/api/comm/notifications/read-all"_s);
}

QCoro::Task<std::vector<Json>> CommApi::contacts() { co_return asList(co_await client_.get(u"/api/comm/contacts"_s)); }

QCoro::Task<std::vector<Json>> CommApi::conversations() {
  co_return asList(co_await client_.get(u"/api/comm/conversations?limit=100"_s));
}

QCoro::Task<Json> CommApi::startConversation(QString recipientUserId) {
  Json body = Json{{"recipient_user_id", ss(recipientUserId)}};
  co_return asMap(co_await client_.post(u"/api/comm/conversations"_s, std::move(body)));
}

// The text "42" gives 42. Empty text, "4.5", "12 new" and a number too large for 64 bits give
// none, which lets callers keep their own fallback.
std::optional<qint64> CommApi::wholeNumberText(const Json &value) {
  bool ok = false;
  const qint64 n = textOf(value).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

// Starts from the number of items received and replaces it only when meta.total can be read. Two
// items with a total of "57" give 57; the same two items without `meta`, or with an unreadable
// total, give 2.
MessagePage CommApi::messagePageOf(const Json &reply) {
  MessagePage page{asList(reply), 0};
  page.total = qint64(page.items.size());
  if (reply.is_object()) {
    auto meta = reply.find("meta");
    if (meta != reply.end() && meta->is_object()) {
      auto total = meta->find("total");
      if (total != meta->end())
        if (auto n = wholeNumberText(*total)) page.total = *n;
    }
  }
  return page;
}

// Asks for up to 100 messages. `before` is encoded because a character such as + or & in it would
// change the meaning of the query.
QCoro::Task<MessagePage> CommApi::messagePage(QString conversationId, std::optional<QString> before) {
  QString path = conv(conversationId) + u"/messages?limit=100"_s;
  if (before) path += u"&before="_s + encodeComponent(*before);
  co_return messagePageOf(co_await client_.get(path));
}

QCoro::Task<Json> CommApi::sendMessage(QString conversationId, QString text, std::vector<Json> attachments) {
  Json body = {{"body", ss(text)}};
  // A message without attachments carries no such key, rather than an empty array.
  if (!attachments.empty()) body["attachments"] = Json(attachments);
  co_return asMap(co_await client_.post(conv(conversationId) + u"/messages"_s, body));
}

QCoro::Task<Json> CommApi::markConversationRead(QString conversationId) {
  co_return co_await client_.patch(conv(conversationId) + u"/read"_s);
}

// Sends just the preferences that were set, so the others are not mentioned to the server. Setting
// only `muted` to false sends {"muted": false}, which is a change and not the same as leaving it
// unset.
QCoro::Task<Json> CommApi::setConversationPrefs(QString conversationId, ConversationPrefs p) {
  Json body = Json::object();
  if (p.archived) body["archived"] = *p.archived;
  if (p.muted) body["muted"] = *p.muted;
  if (p.unread) body["unread"] = *p.unread;
  if (p.blocked) body["blocked"] = *p.blocked;
  co_return co_await client_.patch(conv(conversationId) + u"/prefs"_s, body);
}

QCoro::Task<Json> CommApi::deleteConversation(QString conversationId) {
  co_return co_await client_.del(conv(conversationId));
}

// The block travels in the same request as the report, so no second call is needed. A note of
// spaces only is dropped, and `message_id` is present only when the report names one message.
QCoro::Task<Json> CommApi::reportConversation(QString conversationId, bool block, std::optional<QString> messageId,
                                              QString note, QString reason) {
  Json body = {{"reason", ss(reason)}};
  const QString trimmed = note.trimmed();
  if (!trimmed.isEmpty()) body["note"] = ss(trimmed);
  if (messageId) body["message_id"] = ss(*messageId);
  body["block"] = block;
  co_return asMap(co_await client_.post(conv(conversationId) + u"/report"_s, body));
}

QCoro::Task<Json> CommApi::messageAttachment(QString messageId, int index) {
  co_return asMap(co_await client_.get(msg(messageId) + u"/attachments/"_s + QString::number(index)));
}

QCoro::Task<Json> CommApi::editMessage(QString messageId, QString text) {
  Json body = Json{{"body", ss(text)}};
  co_return asMap(co_await client_.patch(msg(messageId), std::move(body)));
}

QCoro::Task<Json> CommApi::deleteMessage(QString messageId) { co_return co_await client_.del(msg(messageId)); }

// None means the figure is unknown, while 0 means the server said nothing is unread. A caller can
// therefore keep its last figure after a failed request.
QCoro::Task<std::optional<qint64>> CommApi::messagesUnreadCount() {
  Json reply;
  try {
    // The path is cacheable; the badge must always see the server's figure.
    reply = co_await client_.fresh().get(u"/api/comm/messages/unread-count"_s);
  } catch (...) {
    co_return std::nullopt;
  }
  if (!reply.is_object()) co_return std::nullopt;
  auto it = reply.find("unread");
  if (it == reply.end()) co_return std::nullopt;
  co_return wholeNumberText(*it);
}

QCoro::Task<std::vector<Json>> CommApi::messageReports() {
  co_return asList(co_await client_.get(u"/api/comm/message-reports?limit=100"_s));
}

// The note is always in the body: a missing or blank one goes out as an explicit null, while the
// report's own note in reportConversation is left out when blank.
QCoro::Task<Json> CommApi::resolveMessageReport(QString reportId, QString status, std::optional<QString> note) {
  const QString trimmed = note ? note->trimmed() : QString();
  Json body = {{"status", ss(status)}, {"resolution_note", trimmed.isEmpty() ? Json(nullptr) : Json(ss(trimmed))}};
  co_return asMap(co_await client_.patch(u"/api/comm/message-reports/"_s + idPart(reportId), body));
}

QCoro::Task<std::vector<Json>> CommApi::teacherFeedback() {
  co_return asList(co_await client_.get(u"/api/comm/teacher-feedback?limit=100"_s));
}

QCoro::Task<std::vector<Json>> CommApi::myTeacherFeedback() {
  co_return asList(co_await client_.get(u"/api/comm/teacher-feedback/mine"_s));
}

QCoro::Task<Json> CommApi::submitTeacherFeedback(QString category, std::optional<QString> comment, int rating,
                                                 QString submitterRole, QString teacherId) {
  Json body = {{"teacher_id", ss(teacherId)}, {"rating", rating}, {"submitter_role", ss(submitterRole)},
               {"category", ss(category)}};
  // An empty comment is treated like none and left out.
  if (comment && !comment->isEmpty()) body["comment"] = ss(*comment);
  co_return co_await client_.post(u"/api/comm/teacher-feedback"_s, body);
}

} // namespace kavrel
