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
// The largest file a message carries; a picked file past it is never read.
inline constexpr qint64 kMaxMessageFileBytes = 5'242'880;
// The type a file is sent as: the allowed kind its first bytes show. A name says nothing of what
// a file holds (a ".pdf" may hold a web page), so a content that shows no allowed kind has none
// and the file is refused.
std::optional<QString> messageAttachmentMime(const QString &name, const QByteArray &head);
// A picked file judged by what it holds: the size sentence past 5 MB, the type sentence when its
// first bytes show no allowed kind, else none.
std::optional<QString> refuseMessageFile(const QString &name, const QByteArray &bytes);

QString messageDayLabel(const QString &createdAt, const QDateTime &now);
// The conversation list's time column and the time under a bubble.
QString friendlyWhen(const QString &at, const QDateTime &now);
QString clockTime(const QString &at);

} // namespace kavrel
