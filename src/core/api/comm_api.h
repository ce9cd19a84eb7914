/*
 * Declares the messaging calls and the small structs they take and return. A CommApi holds nothing
 * but a reference to its client, and its methods are coroutines that use that reference after they
 * have been suspended. Both the object and the client must therefore outlive every task still
 * running. Drafts, ids and texts are taken by value so that each coroutine owns its arguments
 * while it waits.
 */
#pragma once
// Notices, notifications, conversations, moderation and teacher feedback under /api/comm.
#include "core/net/api_client.h"
#include "core/values/models.h"

#include <optional>
#include <vector>

namespace kavrel {

// One stretch of a conversation, as messagePage returns it.
struct MessagePage {
  std::vector<Json> items;
  // The server's count for the conversation when it gives a readable one, otherwise the size of
  // `items`; it can be larger than `items`.
  qint64 total = 0;
};

struct AnnouncementDraft {
  QString title;
  QString body;
  QString audienceType = u"school"_s;           // "school" or "role"
  // Left unset for the whole school, and then not sent.
  std::optional<QString> audienceValue;          // "student", "staff", "parent" for a role
  std::optional<QString> startsOn;
  std::optional<QString> endsOn;
  bool isPinned = false;
};

// A partial change: each field has three states, and an unset one is not sent. Use false, not
// nullopt, to turn something off.
struct ConversationPrefs {
  std::optional<bool> archived;
  std::optional<bool> muted;
  std::optional<bool> unread;
  std::optional<bool> blocked;
};

class CommApi {
public:
  explicit CommApi(ApiClient &client) : client_(client) {}
  ApiClient &client() const { return client_; }

  QCoro::Task<std::vector<Announcement>> announcements(int limit = 100);
  QCoro::Task<Json> createAnnouncement(AnnouncementDraft draft);
  QCoro::Task<Json> updateAnnouncement(QString id, Json body);
  QCoro::Task<Json> deleteAnnouncement(QString id);

  QCoro::Task<std::vector<Json>> notifications();
  QCoro::Task<qint64> unreadCount(); // never fails: 0
  QCoro::Task<Json> markNotificationRead(QString id);
  QCoro::Task<Json> markAllNotificationsRead();

  QCoro::Task<std::vector<Json>> contacts();
  QCoro::Task<std::vector<Json>> conversations();
  QCoro::Task<Json> startConversation(QString recipientUserId);
  // Without `before` the query names no starting point; with it, the value is passed on to ask for
  // earlier messages.
  QCoro::Task<MessagePage> messagePage(QString conversationId, std::optional<QString> before = std::nullopt);
  QCoro::Task<Json> sendMessage(QString conversationId, QString text, std::vector<Json> attachments = {});
  QCoro::Task<Json> markConversationRead(QString conversationId);
  QCoro::Task<Json> setConversationPrefs(QString conversationId, ConversationPrefs prefs);
  QCoro::Task<Json> deleteConversation(QString conversationId);
  QCoro::Task<Json> reportConversation(QString conversationId, bool block, std::optional<QString> messageId,
                                       QString note, QString reason);
  QCoro::Task<Json> messageAttachment(QString messageId, int index);
  QCoro::Task<Json> editMessage(QString messageId, QString text);
  QCoro::Task<Json> deleteMessage(QString messageId);
  QCoro::Task<std::optional<qint64>> messagesUnreadCount(); // never fails: none

  QCoro::Task<std::vector<Json>> messageReports();
  QCoro::Task<Json> resolveMessageReport(QString reportId, QString status, std::optional<QString> note);
  QCoro::Task<std::vector<Json>> teacherFeedback();
  QCoro::Task<std::vector<Json>> myTeacherFeedback();
  QCoro::Task<Json> submitTeacherFeedback(QString category, std::optional<QString> comment, int rating,
                                          QString submitterRole, QString teacherId);

  // Rules of the two readers, open for tests.
  static MessagePage messagePageOf(const Json &reply);
  // Reads a whole number from a JSON value by way of its text; none when that text is not one.
  static std::optional<qint64> wholeNumberText(const Json &value);

private:
  ApiClient &client_;
};

} // namespace kavrel
