/*
 * Holds the merged messages of a conversation and works out the labels, filters and permissions
 * the messaging screens show. MessageThread passes each page to mergeThread, where the argument
 * order decides which copy of a message wins. The time rules take `now` from the caller and read
 * timestamps through timeOf, so an unreadable time leads to an empty text or a refusal.
 * Attachments are judged twice: by name and size before reading, then by their bytes.
 */
#include "core/messaging/messaging.h"

#include "core/academic/json_read.h"
#include "core/values/month_names.h"

#include <algorithm>
#include <map>

namespace kavrel {

using namespace Qt::StringLiterals;
using academic::isTrueAt;
using academic::member;

namespace {

QString idText(const Json &m) { return textOf(member(m, "id")); }
QString rawText(const Json &m, const char *key) { return academic::textAt(m, key); }

// Folds a parsed but invalid time into none, so callers have one case to test.
std::optional<QDateTime> timeOf(const QString &text) {
  auto t = parseIsoDateTime(text);
  if (t && !t->isValid()) return std::nullopt;
  return t;
}

// Whole local days between the given time and now, each taken at its local midnight.
qint64 dayDifference(const QDateTime &at, const QDateTime &now) {
  // Calendar days count, not elapsed hours: 23:50 yesterday and 00:10 today are one day apart. A
  // time on a later day gives a negative number.
  const QDateTime a(at.toLocalTime().date(), QTime(0, 0), Qt::LocalTime);
  const QDateTime b(now.toLocalTime().date(), QTime(0, 0), Qt::LocalTime);
  return a.msecsTo(b) / 86'400'000;
}

QString twoDigitClock(const QDateTime &t) { return clockText(t.toLocalTime().time()); }
QString dayMonth(const QDateTime &t) { return kavrel::dayMonth(t.toLocalTime().date(), false); }

} // namespace

// Relies on mergeThread leaving the newest message last.
std::optional<QString> MessageThread::newestId() const {
  if (messages_.empty()) return std::nullopt;
  return idText(messages_.back());
}

std::optional<QString> MessageThread::oldestId() const {
  if (messages_.empty()) return std::nullopt;
  return idText(messages_.front());
}

// The new items go second so that they win over held copies. Only this call sets the total, which
// hasEarlier compares with the number held.
void MessageThread::addLatest(const std::vector<Json> &items, qint64 total) {
  messages_ = mergeThread(messages_, items);
  total_ = total;
}

// The arguments are swapped compared with addLatest, so held copies win; the total stays as it
// was.
void MessageThread::addEarlier(const std::vector<Json> &items) { messages_ = mergeThread(items, messages_); }

std::vector<Json> mergeThread(const std::vector<Json> &first, const std::vector<Json> &second) {
  std::vector<Json> out;
  std::map<QString, size_t> at;
  for (const auto *list : {&first, &second})
    for (const Json &m : *list) {
      const QString id = idText(m);
      auto it = at.find(id);
      if (it == at.end()) {
        at.emplace(id, out.size());
        out.push_back(m);
      } else {
        // Replaces the message in place, so the indexes already in `at` stay right.
        out[it->second] = m;
      }
    }
  // each message's time read once, not at every comparison: a long thread sorts in a blink
  struct Key {
    QString raw, id;
    std::optional<QDateTime> at;
  };
  std::vector<Key> keys;
  keys.reserve(out.size());
  for (const Json &m : out) {
    const QString raw = rawText(m, "created_at");
    keys.push_back({raw, idText(m), timeOf(raw)});
  }
  // Indexes are sorted instead of messages, so that keys[i] keeps describing out[i] throughout the
  // sort.
  std::vector<size_t> order(out.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&keys](size_t x, size_t y) {
    const Key &a = keys[x], &b = keys[y];
    if (a.at && b.at) {
      if (*a.at != *b.at) return *a.at < *b.at;
    } else if (a.raw != b.raw) {
      return a.raw < b.raw;
    }
    // Ids break ties as texts, so "10" comes before "9".
    return a.id < b.id;
  });
  std::vector<Json> sorted;
  sorted.reserve(out.size());
  // Each index occurs once in `order`, so each message is moved out once; `out` holds emptied
  // values until it is reassigned.
  for (size_t i : order) sorted.push_back(std::move(out[i]));
  out = std::move(sorted);
  return out;
}

// The limit is two minutes, exclusive: 119 seconds ago is online, 120 is not. A time ahead of
// `now` gives a negative gap and counts as online.
bool isOnline(const std::optional<QString> &lastSeen, const QDateTime &now) {
  if (!lastSeen) return false;
  const auto t = timeOf(*lastSeen);
  return t && t->msecsTo(now) < 120'000;
}

QString presenceText(const std::optional<QString> &lastSeen, const QDateTime &now) {
  const auto t = lastSeen ? timeOf(*lastSeen) : std::nullopt;
  if (!t) return {};
  // Tested before the day wording, so a time within the last two minutes, or ahead of `now`, does
  // not reach the switch.
  if (isOnline(lastSeen, now)) return u"Online"_s;
  switch (dayDifference(*t, now)) {
  case 0: return u"Last seen today at "_s + twoDigitClock(*t);
  case 1: return u"Last seen yesterday at "_s + twoDigitClock(*t);
  default: return u"Last seen "_s + dayMonth(*t);
  }
}

QString conversationPreview(const Json &c, const QString &me) {
  const QString text = rawText(c, "last_message");
  // Returned early so an empty message does not turn into a bare "You: ".
  if (text.isEmpty()) return text;
  const Json &sender = member(c, "last_sender_id");
  return sender.is_string() && qs(sender.get<std::string>()) == me ? u"You: "_s + text : text;
}

// A positive count wins. Otherwise a conversation marked unread by hand counts as 1, which also
// lets it through the "unread" filter.
qint64 conversationUnread(const Json &c) {
  bool ok = false;
  const qint64 n = textOf(member(c, "unread")).toLongLong(&ok);
  if (ok && n > 0) return n;
  return isTrueAt(c, "marked_unread") ? 1 : 0;
}

// Archived conversations appear under "archived" alone. An unknown filter acts like "all", and a
// blank role does not count as staff.
bool conversationInFilter(const Json &c, const QString &filter) {
  const bool archived = isTrueAt(c, "archived");
  if (filter == u"archived") return archived;
  if (archived) return false;
  if (filter == u"unread") return conversationUnread(c) > 0;
  if (filter == u"staff") {
    const QString role = rawText(c, "other_role").toLower();
    return !role.isEmpty() && role != u"parent" && role != u"student";
  }
  return true;
}

bool canChangeMessage(const Json &m, const QString &me, const QDateTime &now) {
  if (rawText(m, "sender_id") != me) return false;
  if (!member(m, "deleted_at").is_null()) return false;
  const auto t = timeOf(rawText(m, "created_at"));
  // Fifteen minutes, inclusive: exactly 900,000 ms still allows the change, one more does not. An
  // unreadable time refuses it.
  return t && t->msecsTo(now) <= 900'000;
}

// mimeOfExtension reads this list too, so a new entry lets the name pass; the file's bytes still
// need their own test in messageAttachmentMime.
const std::vector<AttachmentType> &messageAttachmentTypes() {
  static const std::vector<AttachmentType> types{{u"jpg"_s, u"image/jpeg"_s},
                                                 {u"jpeg"_s, u"image/jpeg"_s},
                                                 {u"png"_s, u"image/png"_s},
                                                 {u"webp"_s, u"image/webp"_s},
                                                 {u"pdf"_s, u"application/pdf"_s}};
  return types;
}

namespace {

std::optional<QString> mimeOfExtension(const QString &name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot <= 0) return std::nullopt; // no dot, or a hidden file's leading one
  const QString ext = name.mid(dot + 1).toLower();
  for (const AttachmentType &t : messageAttachmentTypes())
    if (t.extension == ext) return t.mime;
  return std::nullopt;
}

} // namespace

// Needs only name and size, so it can run before the file is read. Exactly 5,242,880 bytes is
// accepted.
std::optional<QString> rejectMessageAttachment(const QString &name, qint64 size) {
  if (!mimeOfExtension(name)) return u"Only photos (JPG, PNG, WebP) and PDFs can be sent."_s;
  if (size > kMaxMessageFileBytes) return u"\""_s + name + u"\" is over 5 MB."_s;
  return std::nullopt;
}

std::optional<QString> messageAttachmentMime(const QString &, const QByteArray &head) {
  if (head.startsWith("\xFF\xD8\xFF")) return u"image/jpeg"_s;
  if (head.startsWith("\x89PNG\r\n\x1A\n")) return u"image/png"_s;
  // RIFF also starts other formats such as WAV, so the mark at bytes 8 to 11 decides; the four
  // bytes between hold a length. This test needs at least 12 bytes of `head`.
  if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") return u"image/webp"_s;
  if (head.startsWith("%PDF-")) return u"application/pdf"_s;
  return std::nullopt;
}

std::optional<QString> refuseMessageFile(const QString &name, const QByteArray &bytes) {
  if (bytes.size() > kMaxMessageFileBytes) return u"\""_s + name + u"\" is over 5 MB."_s;
  // Sixteen bytes cover the longest signature test, which reads 12.
  if (!messageAttachmentMime(name, bytes.left(16)))
    return u"\""_s + name + u"\" is not a photo (JPG, PNG, WebP) or PDF, so it cannot be sent."_s;
  return std::nullopt;
}

QString messageDayLabel(const QString &createdAt, const QDateTime &now) {
  const auto t = timeOf(createdAt);
  if (!t) return {};
  switch (dayDifference(*t, now)) {
  case 0: return u"Today"_s;
  case 1: return u"Yesterday"_s;
  // A day later than today also lands here and is shown as a date.
  default: return dayMonth(*t) + u' ' + QString::number(t->toLocalTime().date().year());
  }
}

QString friendlyWhen(const QString &at, const QDateTime &now) {
  const auto t = timeOf(at);
  if (!t) return {};
  const qint64 ms = t->msecsTo(now);
  const qint64 minutes = ms / 60'000;
  // Also catches times ahead of `now`, whose minutes are zero or negative.
  if (minutes < 1) return u"now"_s;
  // Comes before the day tests, so 23:50 seen at 00:10 reads "20m ago"; 23:00 seen at 01:00 goes
  // on to "Yesterday".
  if (minutes < 60) return QString::number(minutes) + u"m ago"_s;
  const qint64 days = dayDifference(*t, now);
  if (days == 0) return QString::number(ms / 3'600'000) + u"h ago"_s;
  if (days == 1) return u"Yesterday"_s;
  // Stops at six because a message seven days old would carry today's weekday name.
  if (days >= 2 && days <= 6) {
    return shortDayName(t->toLocalTime().date().dayOfWeek());
  }
  return dayMonth(*t);
}

QString clockTime(const QString &at) {
  const auto t = timeOf(at);
  return t ? twoDigitClock(*t) : QString();
}

} // namespace kavrel
