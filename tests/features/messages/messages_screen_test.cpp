// The conversations list on a scripted service: its order, filters, search and states, and a
// poll that fails while conversations are held.
#include "core/values/clock.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "features/messages/messages_screen.h"
#include "features/messages/thread_screen.h"
#include "support/clock_guard.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::messages {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

// Kept in one place with its query, so the tests script the same list request.
const QString listPath = u"/api/comm/conversations?limit=100"_s;

// Builds a conversation between u1 and a partner named after the id, so id 2 gives p2. Fields in
// extra are set last and can therefore override the defaults, such as the last message, or add new
// ones, such as unread.
Json conv(const char *id, const char *name, const char *role, Json at, Json extra = Json::object()) {
  Json c{{"id", id}, {"participant_a", "u1"}, {"participant_b", std::string("p") + id}, {"other_name", name},
         {"other_role", role}, {"last_message_at", at}, {"last_message", "Hello"}, {"last_sender_id", "u1"}};
  for (auto it = extra.begin(); it != extra.end(); ++it) c[it.key()] = it.value();
  return c;
}

// Reads the rows the screen holds after filter and search, not the widgets, so it needs no
// settling. The name must be a string, or get throws.
QStringList titles(const MessagesScreen *s) {
  QStringList out;
  for (const Json &c : s->visible()) out << QString::fromStdString(c["other_name"].get<std::string>());
  return out;
}

// Gathers label texts that are visible within the widget, so a hidden message doesn't count as
// said.
QStringList shownTexts(QWidget *w) {
  QStringList out;
  for (QLabel *l : w->findChildren<QLabel *>())
    if (l->isVisibleTo(w)) out << l->text();
  return out;
}

struct MessagesList : ::testing::Test {
  test::ScopedWindow sw;
  test::FrozenClock clock;
  void SetUp() override {
    // The time is fixed to noon on 30 December 2026, so what the screen shows doesn't depend on
    // the day of the run.
    Clock::setForTest(QDateTime(QDate(2026, 12, 30), QTime(12, 0)));
    sw.window.resize(1280, 800);
  }
  // The sign-in and replies have to be in place first, since showing the screen starts its reads
  // and the state is checked right after the settling.
  MessagesScreen *open() {
    auto *screen = new MessagesScreen(&sw.window);
    screen->resize(sw.window.size());
    sw.window.show();
    screen->show();
    settle(60);
    return screen;
  }
};

TEST_F(MessagesList, ListsNewestFirstFiltersAndSearches) {
  sw.signIn(1, "parent");
  // The rows arrive in neither time order nor its reverse. Number 4 is the newest but archived, so
  // it must be missing from the first list, and number 5 has no time, which puts it last.
  sw.fake->reply("GET", listPath, 200,
                 Json{{"items", Json::array({conv("1", "Asha Rao", "principal", "2026-12-28T09:00:00"),
                                             conv("2", "Meera Iyer", "teacher", "2026-12-30T11:00:00", {{"unread", 2}}),
                                             conv("3", "Ravi Kumar", "parent", "2026-12-29T09:00:00",
                                                  {{"last_message", "The maths homework"}}),
                                             conv("4", "Old Thread", "teacher", "2026-12-30T11:30:00", {{"archived", true}}),
                                             conv("5", "No Time", "teacher", nullptr)})}});
  sw.fake->reply("GET", u"/api/comm/contacts"_s, 200, Json{{"items", Json::array({Json{{"user_id", "p9"}, {"name", "Kiran"}}})}});
  MessagesScreen *s = open();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_EQ(titles(s), (QStringList{u"Meera Iyer"_s, u"Ravi Kumar"_s, u"Asha Rao"_s, u"No Time"_s}));
  // the unread count is the theme's chip, read out with what it counts
  const QList<KvChip *> pills = s->findChildren<KvChip *>(u"unreadPill"_s);
  // One of the five conversations has unread messages, so one chip is expected; a chip for a zero
  // count would fail here.
  ASSERT_EQ(pills.size(), 1);
  EXPECT_EQ(pills.front()->label(), u"2"_s);
  EXPECT_EQ(pills.front()->accessibleName(), u"2 unread"_s);
  // both reads went out with the first load
  EXPECT_EQ(sw.fake->count("GET", u"/api/comm/contacts"_s), 1);

  s->setFilter(u"unread"_s);
  EXPECT_EQ(titles(s), QStringList{u"Meera Iyer"_s});
  // Staff takes in the principal as well as teachers and leaves out the parent Ravi Kumar.
  s->setFilter(u"staff"_s);
  EXPECT_EQ(titles(s), (QStringList{u"Meera Iyer"_s, u"Asha Rao"_s, u"No Time"_s}));
  s->setFilter(u"archived"_s);
  EXPECT_EQ(titles(s), QStringList{u"Old Thread"_s});
  s->setFilter(u"all"_s);
  // The search ignores case and outer blanks and looks in the last message too: "maths" is in Ravi
  // Kumar's message, not in his name.
  s->setSearch(u"  MATHS "_s);
  EXPECT_EQ(titles(s), QStringList{u"Ravi Kumar"_s});
  s->setSearch(u"old"_s); // archived stays out of every other filter
  EXPECT_TRUE(titles(s).isEmpty());
  // The labels are read after a short settle, while the rows themselves could be checked at once.
  settle(5);
  EXPECT_TRUE(shownTexts(s).contains(u"No conversation matches"_s));
  // Under the archived filter the empty text speaks of archived conversations, even when it is the
  // search that matches nothing.
  s->setFilter(u"archived"_s);
  s->setSearch(u"nobody"_s);
  settle(5);
  EXPECT_TRUE(shownTexts(s).contains(u"No archived conversations"_s));
}

TEST_F(MessagesList, AFirstFailureOffersRetryAndALaterPollChangesNothing) {
  sw.signIn(1, "principal");
  // Nothing is held yet, so the failure takes over the screen, together with the service's own
  // detail.
  sw.fake->reply("GET", listPath, 500, Json{{"detail", "Service unavailable"}});
  sw.fake->reply("GET", u"/api/comm/contacts"_s, 200, Json{{"items", Json::array()}});
  MessagesScreen *s = open();
  ASSERT_EQ(s->state(), LoadingScreen::State::error);
  EXPECT_TRUE(shownTexts(s).contains(u"Could not load: Service unavailable"_s));

  sw.fake->reply("GET", listPath, 200, Json{{"items", Json::array({conv("1", "Asha Rao", "teacher", "2026-12-30T09:00:00")})}});
  test::run(s->reload());
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_EQ(titles(s), QStringList{u"Asha Rao"_s});

  // With a conversation held, a failed quiet load must leave both the state and the rows as they
  // were; otherwise a passing outage would wipe the list.
  sw.fake->reply("GET", listPath, 500, Json{{"detail", "Service unavailable"}});
  test::run(s->quietLoad());
  EXPECT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_EQ(titles(s), QStringList{u"Asha Rao"_s});
}

TEST_F(MessagesList, NoConversationsSaysHowToStartAndOpensAThread) {
  sw.signIn(1, "teacher");
  sw.fake->reply("GET", listPath, 200, Json{{"items", Json::array()}});
  sw.fake->reply("GET", u"/api/comm/contacts"_s, 200, Json{{"items", Json::array()}});
  MessagesScreen *s = open();
  EXPECT_EQ(s->state(), LoadingScreen::State::empty);
  EXPECT_TRUE(shownTexts(s).contains(u"Tap the pencil to start one."_s));

  // a conversation without a name or role of its own takes the contact's
  QHash<QString, Json> contacts{{u"p7"_s, Json{{"user_id", "p7"}, {"name", "Kiran"}, {"role", "class_teacher"}}}};
  // The signed-in user is u1, here in the second place, so the other person is p7 and the name and
  // role come from that contact. With no participants to look up, the general name is used.
  const auto l = lookupsOf(Json{{"participant_a", "p7"}, {"participant_b", "u1"}}, contacts, u"u1"_s);
  EXPECT_EQ(l.name, u"Kiran"_s);
  EXPECT_EQ(l.role, u"class_teacher"_s);
  EXPECT_EQ(lookupsOf(Json::object(), {}, u"u1"_s).name, u"School member"_s);

  // The id comes as a number and must reach the thread as the text "42". A blocked conversation
  // that can't be sent to hides the send button.
  s->open(Json{{"id", 42}, {"other_name", "Kiran"}, {"other_role", "class_teacher"}, {"blocked", true}, {"can_send", false}});
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  // The thread is picked up from the recorded pushes, and the test deletes it itself at the end.
  auto *thread = qobject_cast<ThreadScreen *>(sw.navigator.pushed.last());
  ASSERT_TRUE(thread);
  EXPECT_EQ(thread->conversationId(), u"42"_s);
  EXPECT_FALSE(thread->sendButton()->isVisibleTo(thread));
  delete thread;
}

// Parents and students get the staff filter between unread and archived; a principal, being staff,
// does without it.
TEST(MessagesRules, FamiliesAlsoFilterByTeachers) {
  EXPECT_EQ(conversationFilters(u"parent"_s), (QStringList{u"all"_s, u"unread"_s, u"staff"_s, u"archived"_s}));
  EXPECT_EQ(conversationFilters(u"student"_s).size(), 4);
  EXPECT_EQ(conversationFilters(u"principal"_s), (QStringList{u"all"_s, u"unread"_s, u"archived"_s}));
}

} // namespace
} // namespace kavrel::messages
