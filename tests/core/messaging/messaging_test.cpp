/*
 * Fixes the behaviour of the messaging helpers: merging pages of messages into one thread, wording
 * times and presence, filtering and previewing conversations, and deciding what may be edited or
 * attached. Rules that depend on the current time take it as an argument, and the tests pass one
 * constant moment, so results do not change with the day they run. MessageThread keeps state
 * between calls, so its test is a sequence in which later expectations rest on the pages added
 * before. Attachments are judged in two ways, by name and size and by their leading bytes.
 */
#include "core/messaging/messaging.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

// a Wednesday afternoon, local time
const QDateTime now(QDate(2026, 12, 30), QTime(15, 0), Qt::LocalTime);
// The text carries no zone, which matches now being local time. A negative ms gives a moment after
// now, as when the sender's clock runs ahead.
QString ago(qint64 ms) { return now.addMSecs(-ms).toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s); }
Json msg(Json id, const char *at, const char *body = "") { return Json{{"id", id}, {"created_at", at}, {"body", body}}; }
// Ids may be numbers or text in the JSON; turning both into text lets one expected list cover
// either kind.
std::vector<QString> ids(const std::vector<Json> &list) {
  std::vector<QString> out;
  for (const Json &m : list) out.push_back(textOf(m["id"]));
  return out;
}

} // namespace

TEST(MessageThread, MergesPagesWithoutDuplicatesInTimeThenIdOrder) {
  MessageThread t;
  EXPECT_FALSE(t.hasEarlier());
  EXPECT_FALSE(t.newestId());
  const std::vector<Json> newest{msg(3, "2026-12-30T10:00:00", "hi"), msg(4, "2026-12-30T11:00:00")};
  t.addLatest(newest, 4);
  // Adding the same page again must leave two messages, not four. Only 2 are held against the 4
  // given as the second argument, so hasEarlier is true.
  t.addLatest(newest, 4);
  EXPECT_EQ(ids(t.messages()), (std::vector<QString>{u"3"_s, u"4"_s}));
  EXPECT_TRUE(t.hasEarlier());
  EXPECT_EQ(t.oldestId(), u"3"_s);

  // an edit in the newest page replaces the held copy in its place
  t.addLatest({msg(3, "2026-12-30T10:00:00", "hi again")}, 4);
  EXPECT_EQ(t.messages()[0]["body"], "hi again");
  // an earlier page repeating a held message keeps the held copy
  t.addEarlier({msg(1, "2026-12-29T09:00:00"), msg(3, "2026-12-30T10:00:00", "stale")});
  EXPECT_EQ(ids(t.messages()), (std::vector<QString>{u"1"_s, u"3"_s, u"4"_s}));
  EXPECT_EQ(t.messages()[1]["body"], "hi again");
  // The last page given to addLatest held only message 3, yet the newest id is still 4: it follows
  // the merged order, not the page that arrived last.
  EXPECT_EQ(t.newestId(), u"4"_s);

  // same time: by id text, so 10 before 9; an unreadable time sorts by its raw text
  EXPECT_EQ(ids(mergeThread({msg(9, "2026-12-30T10:00:00"), msg(10, "2026-12-30T10:00:00")}, {})),
            (std::vector<QString>{u"10"_s, u"9"_s}));
  // The message without a time comes first, and "soon" sorts after "2026-12-30T10:00:00" because
  // letters follow digits, which gives c, b, a.
  EXPECT_EQ(ids(mergeThread({msg("b", "2026-12-30T10:00:00"), msg("a", "soon")}, {Json{{"id", "c"}}})),
            (std::vector<QString>{u"c"_s, u"b"_s, u"a"_s}));
}

TEST(MessagingRules, PresenceAndTimeTexts) {
  // Online means seen less than 120 seconds ago: 119 seconds passes and exactly 120 does not. A
  // time one minute ahead of now still counts as online, while unreadable text does not.
  EXPECT_TRUE(isOnline(ago(119'000), now));
  EXPECT_FALSE(isOnline(ago(120'000), now));
  EXPECT_TRUE(isOnline(ago(-60'000), now));
  EXPECT_FALSE(isOnline(u"yesterday"_s, now));
  EXPECT_EQ(presenceText(std::nullopt, now), u""_s);
  EXPECT_EQ(presenceText(ago(60'000), now), u"Online"_s);
  EXPECT_EQ(presenceText(u"2026-12-30T09:05:00"_s, now), u"Last seen today at 09:05"_s);
  // Yesterday is judged by the calendar day, not by 24 hours: 23:59 on the 29th is only 15 hours
  // and 1 minute before now.
  EXPECT_EQ(presenceText(u"2026-12-29T23:59:00"_s, now), u"Last seen yesterday at 23:59"_s);
  EXPECT_EQ(presenceText(u"2026-12-03T08:00:00"_s, now), u"Last seen 3 Dec"_s);

  // The steps run from "now" under a minute (and for times ahead of now), to whole minutes, to
  // whole hours rounded down, so 61 minutes is "1h ago". After that the calendar decides: 17 hours
  // ago on the 29th is "Yesterday", two days ago is a weekday name, and eight days ago is a date.
  // An unreadable time gives empty text.
  struct Case { QString at; QString want; } cases[] = {
      {ago(59'000), u"now"_s},          {ago(-3'600'000), u"now"_s},     {ago(5 * 60'000), u"5m ago"_s},
      {ago(61 * 60'000), u"1h ago"_s},  {u"2026-12-29T22:00:00"_s, u"Yesterday"_s},
      {u"2026-12-28T12:00:00"_s, u"Mon"_s}, {u"2026-12-22T12:00:00"_s, u"22 Dec"_s}, {u"soon"_s, u""_s}};
  for (const Case &c : cases) EXPECT_EQ(friendlyWhen(c.at, now), c.want) << c.at.toStdString();
  EXPECT_EQ(messageDayLabel(u"2026-12-30T01:00:00"_s, now), u"Today"_s);
  EXPECT_EQ(messageDayLabel(u"2026-12-29T01:00:00"_s, now), u"Yesterday"_s);
  EXPECT_EQ(messageDayLabel(u"2025-01-05T01:00:00"_s, now), u"5 Jan 2025"_s);
  EXPECT_EQ(clockTime(u"2026-12-30T07:04:00"_s), u"07:04"_s);
  EXPECT_EQ(clockTime(u"x"_s), u""_s);
}

TEST(MessagingRules, UnreadFiltersAndPreview) {
  // The count may arrive as text. A conversation marked unread by hand counts as 1 even when its
  // own count is 0, and a count that is not a number is taken as 0.
  EXPECT_EQ(conversationUnread(Json{{"unread", "0"}, {"marked_unread", true}}), 1);
  EXPECT_EQ(conversationUnread(Json{{"unread", 3}}), 3);
  EXPECT_EQ(conversationUnread(Json{{"unread", "lots"}}), 0);
  // An archived conversation belongs to the archived filter alone: its 2 unread messages do not
  // bring it into "unread", nor does "all" include it. A conversation with no role is not staff.
  const Json teacher{{"other_role", "Teacher"}}, parent{{"other_role", "PARENT"}}, archived{{"archived", true}, {"unread", 2}};
  EXPECT_TRUE(conversationInFilter(teacher, u"staff"_s));
  EXPECT_FALSE(conversationInFilter(parent, u"staff"_s));
  EXPECT_FALSE(conversationInFilter(Json::object(), u"staff"_s));
  EXPECT_TRUE(conversationInFilter(archived, u"archived"_s));
  EXPECT_FALSE(conversationInFilter(archived, u"unread"_s));
  EXPECT_FALSE(conversationInFilter(archived, u"all"_s));
  EXPECT_FALSE(conversationInFilter(teacher, u"archived"_s));
  EXPECT_EQ(conversationPreview(Json{{"last_message", "See you"}, {"last_sender_id", "u1"}}, u"u1"_s), u"You: See you"_s);
  EXPECT_EQ(conversationPreview(Json{{"last_message", "See you"}, {"last_sender_id", "u2"}}, u"u1"_s), u"See you"_s);
  EXPECT_EQ(conversationPreview(Json::object(), u"u1"_s), u""_s);
}

TEST(MessagingRules, EditWindow) {
  const auto own = [](QString at) { return Json{{"id", 1}, {"sender_id", "u1"}, {"created_at", ss(at)}}; };
  // The window is 900'000 ms, or 15 minutes, with the last millisecond included. A message stamped
  // slightly ahead of now can still be changed, but one sent by another user cannot.
  EXPECT_TRUE(canChangeMessage(own(ago(900'000)), u"u1"_s, now));
  EXPECT_FALSE(canChangeMessage(own(ago(900'001)), u"u1"_s, now));
  EXPECT_TRUE(canChangeMessage(own(ago(-5'000)), u"u1"_s, now));
  EXPECT_FALSE(canChangeMessage(own(ago(1000)), u"u2"_s, now));
  // A deleted message is closed to changes even though its sender and its age of one second would
  // allow them.
  Json gone = own(ago(1000));
  gone["deleted_at"] = "2026-12-30T14:59:59";
  EXPECT_FALSE(canChangeMessage(gone, u"u1"_s, now));
}

TEST(MessagingRules, AttachmentsAreTypedByWhatTheyHold) {
  const QString type = u"Only photos (JPG, PNG, WebP) and PDFs can be sent."_s;
  // This check needs only the name and the size. The extension is matched without regard to case,
  // and a name without one is refused.
  EXPECT_EQ(rejectMessageAttachment(u"photo.JPG"_s, 100), std::nullopt);
  EXPECT_EQ(rejectMessageAttachment(u"notes.txt"_s, 100), type);
  EXPECT_EQ(rejectMessageAttachment(u"README"_s, 100), type);
  // a hidden file is not a PDF because of its name
  EXPECT_EQ(rejectMessageAttachment(u".pdf"_s, 100), type);
  // The limit is 5 × 1024 × 1024 = 5'242'880 bytes, itself allowed; one byte more is refused.
  EXPECT_EQ(rejectMessageAttachment(u"scan.pdf"_s, 5'242'880), std::nullopt);
  EXPECT_EQ(rejectMessageAttachment(u"scan.pdf"_s, 5'242'881), u"\"scan.pdf\" is over 5 MB."_s);

  EXPECT_EQ(messageAttachmentMime(u".pdf"_s, "plain words"), std::nullopt);
  EXPECT_EQ(messageAttachmentMime(u"scan"_s, "%PDF-1.7\n"), u"application/pdf"_s);
  // The leading bytes decide the type, so a PNG named photo.pdf is sent as image/png.
  EXPECT_EQ(messageAttachmentMime(u"photo.pdf"_s, QByteArray("\x89PNG\r\n\x1A\n", 8)), u"image/png"_s);
  // The explicit length of 16 matters: the four size bytes are zero, and a plain C string would
  // end at the first of them, before "WEBP".
  EXPECT_EQ(messageAttachmentMime(u"p.webp"_s, QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16)), u"image/webp"_s);
  // the name never vouches for the content
  EXPECT_EQ(messageAttachmentMime(u"P.JPEG"_s, ""), std::nullopt);
  EXPECT_EQ(messageAttachmentMime(u"report.pdf"_s, "<!DOCTYPE html><html>"), std::nullopt);
  EXPECT_EQ(refuseMessageFile(u"report.pdf"_s, "<!DOCTYPE html><html>"),
            u"\"report.pdf\" is not a photo (JPG, PNG, WebP) or PDF, so it cannot be sent."_s);
  // the size is judged first: a file past it is refused whatever it holds
  EXPECT_EQ(refuseMessageFile(u"big.txt"_s, QByteArray(kMaxMessageFileBytes + 1, 'x')), u"\"big.txt\" is over 5 MB."_s);
}
