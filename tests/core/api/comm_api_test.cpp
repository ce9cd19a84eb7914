/*
 * Checks the requests for announcements, notifications, conversations, message reports and teacher
 * feedback, and how their replies are read. The table covers the requests, often with a pair of
 * rows for an optional value given and left out. The later tests script replies to show the three
 * ways of treating a bad one: message pages fall back to their own size, unread counts give 0 or
 * no value, and calls that need an object fail with an ApiError.
 */
#include "facade_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {
class CommApiTest : public FacadeTest {};
} // namespace

TEST_F(CommApiTest, OperationsSendTheirRequests) {
  // Optional values follow different rules. Empty attachments, unset preferences, dates not given
  // and an empty feedback comment leave their keys out. A note is trimmed first: for a report "
  // rude " becomes "rude" and a blank one is left out, but resolveMessageReport sends a blank note
  // as null. The false values in the preferences row do go out, so unset and false are different
  // things. The cursor "a b&c" is encoded as a%20b%26c, since a bare "&" would start a new
  // parameter.
  checkCalls({
      {"announcements", [](KavrelApi &a) { return drop(a.comm.announcements(5)); }, "GET", u"/api/comm/announcements?limit=5"_s},
      {"createAnnouncement school-wide",
       [](KavrelApi &a) { return drop(a.comm.createAnnouncement({.title = u"Fair"_s, .body = u"Sat"_s})); }, "POST",
       u"/api/comm/announcements"_s, j(R"({"title":"Fair","body":"Sat","audience_type":"school","is_pinned":false})")},
      {"createAnnouncement for a role, dated",
       [](KavrelApi &a) {
         // Filled by position: title, body, audience type, audience value, first day, last day,
         // pinned. The school-wide row above names just title and body and so covers the defaults:
         // audience "school", not pinned, no dates.
         return drop(a.comm.createAnnouncement({u"T"_s, u"B"_s, u"role"_s, u"parent"_s, u"2024-04-01"_s, u"2024-04-30"_s, true}));
       },
       "POST", u"/api/comm/announcements"_s,
       j(R"({"title":"T","body":"B","audience_type":"role","audience_value":"parent","is_pinned":true,"starts_on":"2024-04-01","ends_on":"2024-04-30"})")},
      {"updateAnnouncement", [](KavrelApi &a) { return drop(a.comm.updateAnnouncement(u"a1"_s, j(R"({"title":"X"})"))); },
       "PATCH", u"/api/comm/announcements/a1"_s, j(R"({"title":"X"})")},
      {"deleteAnnouncement", [](KavrelApi &a) { return drop(a.comm.deleteAnnouncement(u"a1"_s)); }, "DELETE", u"/api/comm/announcements/a1"_s},
      {"notifications", [](KavrelApi &a) { return drop(a.comm.notifications()); }, "GET", u"/api/comm/notifications?limit=100"_s},
      {"unreadCount", [](KavrelApi &a) { return drop(a.comm.unreadCount()); }, "GET", u"/api/comm/notifications/unread-count"_s},
      {"markNotificationRead", [](KavrelApi &a) { return drop(a.comm.markNotificationRead(u"n1"_s)); }, "PATCH", u"/api/comm/notifications/n1/read"_s},
      {"markAllNotificationsRead", [](KavrelApi &a) { return drop(a.comm.markAllNotificationsRead()); }, "POST", u"/api/comm/notifications/read-all"_s},
      {"contacts", [](KavrelApi &a) { return drop(a.comm.contacts()); }, "GET", u"/api/comm/contacts"_s},
      {"conversations", [](KavrelApi &a) { return drop(a.comm.conversations()); }, "GET", u"/api/comm/conversations?limit=100"_s},
      {"startConversation", [](KavrelApi &a) { return drop(a.comm.startConversation(u"u9"_s)); }, "POST",
       u"/api/comm/conversations"_s, j(R"({"recipient_user_id":"u9"})")},
      {"messagePage", [](KavrelApi &a) { return drop(a.comm.messagePage(u"c1"_s)); }, "GET", u"/api/comm/conversations/c1/messages?limit=100"_s},
      {"messagePage before a cursor", [](KavrelApi &a) { return drop(a.comm.messagePage(u"c1"_s, u"a b&c"_s)); }, "GET",
       u"/api/comm/conversations/c1/messages?limit=100&before=a%20b%26c"_s},
      {"sendMessage without attachments", [](KavrelApi &a) { return drop(a.comm.sendMessage(u"c1"_s, u"hi"_s, {})); }, "POST",
       u"/api/comm/conversations/c1/messages"_s, j(R"({"body":"hi"})")},
      {"sendMessage with attachments",
       [](KavrelApi &a) { return drop(a.comm.sendMessage(u"c1"_s, u"hi"_s, {j(R"({"file_name":"a.pdf"})")})); }, "POST",
       u"/api/comm/conversations/c1/messages"_s, j(R"({"body":"hi","attachments":[{"file_name":"a.pdf"}]})")},
      {"markConversationRead", [](KavrelApi &a) { return drop(a.comm.markConversationRead(u"c1"_s)); }, "PATCH", u"/api/comm/conversations/c1/read"_s},
      {"setConversationPrefs muted only", [](KavrelApi &a) { return drop(a.comm.setConversationPrefs(u"c1"_s, {.muted = true})); },
       "PATCH", u"/api/comm/conversations/c1/prefs"_s, j(R"({"muted":true})")},
      {"setConversationPrefs nothing", [](KavrelApi &a) { return drop(a.comm.setConversationPrefs(u"c1"_s, {})); }, "PATCH",
       u"/api/comm/conversations/c1/prefs"_s, j("{}")},
      {"setConversationPrefs all, in order",
       [](KavrelApi &a) { return drop(a.comm.setConversationPrefs(u"c1"_s, {false, true, false, true})); }, "PATCH",
       u"/api/comm/conversations/c1/prefs"_s, j(R"({"archived":false,"muted":true,"unread":false,"blocked":true})")},
      {"deleteConversation", [](KavrelApi &a) { return drop(a.comm.deleteConversation(u"c1"_s)); }, "DELETE", u"/api/comm/conversations/c1"_s},
      {"reportConversation with a blank note",
       [](KavrelApi &a) { return drop(a.comm.reportConversation(u"c1"_s, true, std::nullopt, u"   "_s, u"spam"_s)); }, "POST",
       u"/api/comm/conversations/c1/report"_s, j(R"({"reason":"spam","block":true})")},
      {"reportConversation with note and message",
       [](KavrelApi &a) { return drop(a.comm.reportConversation(u"c1"_s, false, u"m1"_s, u" rude "_s, u"abuse"_s)); }, "POST",
       u"/api/comm/conversations/c1/report"_s, j(R"({"reason":"abuse","note":"rude","message_id":"m1","block":false})")},
      {"messageAttachment", [](KavrelApi &a) { return drop(a.comm.messageAttachment(u"m1"_s, 2)); }, "GET", u"/api/comm/messages/m1/attachments/2"_s},
      {"editMessage", [](KavrelApi &a) { return drop(a.comm.editMessage(u"m1"_s, u"new"_s)); }, "PATCH", u"/api/comm/messages/m1"_s,
       j(R"({"body":"new"})")},
      {"deleteMessage", [](KavrelApi &a) { return drop(a.comm.deleteMessage(u"m1"_s)); }, "DELETE", u"/api/comm/messages/m1"_s},
      {"messagesUnreadCount", [](KavrelApi &a) { return drop(a.comm.messagesUnreadCount()); }, "GET", u"/api/comm/messages/unread-count"_s},
      {"messageReports", [](KavrelApi &a) { return drop(a.comm.messageReports()); }, "GET", u"/api/comm/message-reports?limit=100"_s},
      {"resolveMessageReport with a blank note",
       [](KavrelApi &a) { return drop(a.comm.resolveMessageReport(u"r1"_s, u"resolved"_s, u"  "_s)); }, "PATCH",
       u"/api/comm/message-reports/r1"_s, j(R"({"status":"resolved","resolution_note":null})")},
      {"resolveMessageReport with a note",
       [](KavrelApi &a) { return drop(a.comm.resolveMessageReport(u"r1"_s, u"dismissed"_s, u" ok "_s)); }, "PATCH",
       u"/api/comm/message-reports/r1"_s, j(R"({"status":"dismissed","resolution_note":"ok"})")},
      {"teacherFeedback", [](KavrelApi &a) { return drop(a.comm.teacherFeedback()); }, "GET", u"/api/comm/teacher-feedback?limit=100"_s},
      {"myTeacherFeedback", [](KavrelApi &a) { return drop(a.comm.myTeacherFeedback()); }, "GET", u"/api/comm/teacher-feedback/mine"_s},
      {"submitTeacherFeedback without comment",
       [](KavrelApi &a) { return drop(a.comm.submitTeacherFeedback(u"teaching"_s, u""_s, 4, u"parent"_s, u"t1"_s)); }, "POST",
       u"/api/comm/teacher-feedback"_s, j(R"({"teacher_id":"t1","rating":4,"submitter_role":"parent","category":"teaching"})")},
      {"submitTeacherFeedback with comment",
       [](KavrelApi &a) { return drop(a.comm.submitTeacherFeedback(u"teaching"_s, u"kind"_s, 5, u"student"_s, u"t1"_s)); }, "POST",
       u"/api/comm/teacher-feedback"_s,
       j(R"({"teacher_id":"t1","rating":5,"submitter_role":"student","category":"teaching","comment":"kind"})")},
  });
}

TEST_F(CommApiTest, IdsAreEncodedIntoPaths) {
  // The slash must become %2F; left as it is, it would split the id into two path segments and
  // address something else.
  run(api.comm.markConversationRead(u"a/b c"_s));
  EXPECT_EQ(lastPath(), u"/api/comm/conversations/a%2Fb%20c/read"_s);
}

TEST(CommMessagePage, TotalFromMetaElseThePageSize) {
  // The reply, the number of items expected from it and the expected total.
  struct Case { const char *reply; size_t items; qint64 total; };
  // The total in meta wins, even as the text "41". If it is missing, unreadable like "many", or
  // meta is no object, the number of items on this page is used. A bare array counts as a page
  // without meta, so three entries give a total of 3.
  const Case cases[] = {
      {R"({"items":[{"id":1},{"id":2}],"meta":{"total":40}})", 2, 40},
      {R"({"items":[{"id":1},{"id":2}],"meta":{"total":"41"}})", 2, 41},
      {R"({"items":[{"id":1},{"id":2}]})", 2, 2},
      {R"({"items":[{"id":1}],"meta":{"total":"many"}})", 1, 1},
      {R"({"items":[{"id":1}],"meta":"x"})", 1, 1},
      {R"([{"id":1},{"id":2},{"id":3}])", 3, 3},
  };
  for (const auto &c : cases) {
    // Reads the parsed reply directly, so no request or fake transport is involved.
    const MessagePage page = CommApi::messagePageOf(Json::parse(c.reply));
    EXPECT_EQ(page.items.size(), c.items) << c.reply;
    EXPECT_EQ(page.total, c.total) << c.reply;
  }
}

TEST_F(CommApiTest, UnreadCountsNeverFail) {
  // One reply is read by both calls, with different results on failure: the notification count
  // falls back to 0, while the message count stays empty, so its caller can tell "unknown" from
  // "none unread".
  struct Case { int status; const char *body; qint64 notifications; std::optional<qint64> messages; };
  const Case cases[] = {
      {200, R"({"unread":3})", 3, 3},
      {200, R"({"unread":"3"})", 0, 3},   // text: only the message count reads it
      {200, R"({})", 0, std::nullopt},
      {200, R"([1,2])", 0, std::nullopt},
      {200, R"({"unread":"lots"})", 0, std::nullopt},
      {500, R"({"detail":"down"})", 0, std::nullopt},
  };
  for (const auto &c : cases) {
    // Every path gets the same reply, so one script serves both calls below.
    answerAll(c.status, c.body);
    EXPECT_EQ(run(api.comm.unreadCount()), c.notifications) << c.body;
    EXPECT_EQ(run(api.comm.messagesUnreadCount()), c.messages) << c.body;
  }
  // Here the request itself fails instead of coming back with an error status; the message count
  // has to absorb that as well.
  fake->handler = [](const HttpRequest &) { return Scripted{.fail = true}; };
  EXPECT_EQ(run(api.comm.messagesUnreadCount()), std::nullopt);
}

TEST_F(CommApiTest, MessagesUnreadCountAlwaysReachesTheServer) {
  // Two calls in a row must make two requests. A count kept from the first call would show an old
  // number of unread messages.
  fake->reply("GET", u"/api/comm/messages/unread-count"_s, 200, j(R"({"unread":1})"));
  run(api.comm.messagesUnreadCount());
  run(api.comm.messagesUnreadCount());
  EXPECT_EQ(fake->count("GET", u"/api/comm/messages/unread-count"_s), 2);
}

TEST_F(CommApiTest, AnnouncementsAreRecords) {
  // Called without an argument, announcements asks for 100; the scripted path matches only with
  // that limit.
  fake->reply("GET", u"/api/comm/announcements?limit=100"_s, 200,
              j(R"({"items":[{"id":"a1","title":"Fair","body":"Bring a friend","is_pinned":true}]})"));
  const auto list = run(api.comm.announcements());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].body, u"Bring a friend"_s);
  EXPECT_TRUE(list[0].isPinned);
  // The reply names no audience type, so the record reads "school", the same value
  // createAnnouncement sends by default.
  EXPECT_EQ(list[0].audienceType, u"school"_s);
}

TEST_F(CommApiTest, MapRepliesMustBeObjects) {
  // The status is 200 but the body is an array, so the call fails with the message of a format
  // error and does not return an empty map.
  fake->reply("POST", u"/api/comm/conversations"_s, 200, j("[1]"));
  EXPECT_EQ(failure(api.comm.startConversation(u"u1"_s)).message, ApiFormatError(200).message);
  // The empty error body gives no detail to show, yet the status must still reach the caller.
  fake->reply("DELETE", u"/api/comm/messages/m1"_s, 403, j("{}"));
  EXPECT_EQ(failure(api.comm.deleteMessage(u"m1"_s)).status, 403);
}
