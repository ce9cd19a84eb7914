#pragma once
// Conversations and their messages as the server sends them, and the pure rules the messaging
// screens judge and word them by. Nothing here sends a request.
#include "core/values/json.h"

#include <QByteArray>
#include <QDateTime>
#include <optional>
#include <vector>

namespace kavrel {

// The held messages of one open conversation, oldest first, merged without duplicates.
class MessageThread {
public:
  const std::vector<Json> &messages() const { return messages_; }
  qint64 total() const { return total_; }
  std::optional<QString> newestId() const;
  std::optional<QString> oldestId() const; // the cursor for the page before
  bool hasEarlier() const { return qint64(messages_.size()) < total_; }
  // The newest page replaces held copies (edits, deletions and read marks arrive this way).
  void addLatest(const std::vector<Json> &items, qint64 total);
  // An earlier page never overwrites a held copy.
  void addEarlier(const std::vector<Json> &items);

private:
  std::vector<Json> messages_;
  qint64 total_ = 0;
};

// Later lists win on a repeated id but keep the first one's place; sorted by time, then id text.
std::vector<Json> mergeThread(const std::vector<Json> &first, const std::vector<Json> &second);

bool isOnline(const std::optional<QString> &lastSeen, const QDateTime &now);
QString presenceText(const std::optional<QString> &lastSeen, const QDateTime &now);
QString conversationPreview(const Json &conversation, const QString &me);
qint64 conversationUnread(const Json &conversation);
// "all", "unread", "staff" or "archived"
bool conversationInFilter(const Json &conversation, const QString &filter);
bool canChangeMessage(const Json &message, const QString &me, const QDateTime &now);

struct AttachmentType {
  QString extension;
  QString mime;
};
// The kinds of file a message may carry, in the file picker's order.
const std::vector<AttachmentType> &messageAttachmentTypes();
// The sentence that refuses a file, or none when it may be sent. A name that is only a dot and
// an extension (".pdf") is a hidden file, not a document: it has no type.
std::optional<QString> rejectMessageAttachment(const QString &name, qint64 size);
// The type a file is sent as: its content's when the first bytes show one of the allowed kinds,
// else its extension's; none when neither says, and the file is refused.
std::optional<QString> messageAttachmentMime(const QString &name, const QByteArray &head);
// A picked file judged by what it holds as well as by its name: the type sentence when neither
// its first bytes nor its extension give an allowed kind, the size sentence past 5 MB, else none.
std::optional<QString> refuseMessageFile(const QString &name, const QByteArray &bytes);

QString messageDayLabel(const QString &createdAt, const QDateTime &now);
// The conversation list's time column and the time under a bubble.
QString friendlyWhen(const QString &at, const QDateTime &now);
QString clockTime(const QString &at);

} // namespace kavrel
