// The conversations list against the stand-in: the teacher's seeded conversations open filled,
// a thread takes a reply, and the list shows it once the thread closes.
#include "core/academic/json_read.h"
#include "core/messaging/daily_diary.h"
#include "core/messaging/messaging.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/snack.h"
#include "features/messages/diary_feed_screen.h"
#include "features/messages/messages_screen.h"
#include "features/messages/teacher_feedback_screen.h"
#include "features/messages/thread_model.h"
#include "features/messages/thread_screen.h"
#include "features/portals/child_scope.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Drives the conversation list, its threads, the diary feed and the teacher feedback, signed in as
// the demo teacher, parent or principal. In the thread tests a page opened from the list is only
// recorded by this navigator; openThread then puts it in the window, and the test closes it by
// deleting it, since popping does nothing here. Screens load on their own time, so a test waits
// until one is no longer busy before reading its rows. The feedback is checked twice, once by
// direct requests and once through its screen.
struct Pages : Navigator {
  QList<QWidget *> pushed;
  void push(QWidget *page) override { pushed.append(page); }
  bool canPop(const QWidget *) const override { return false; }
  void pop(QWidget *) override {}
  void popToRoot() override {}
};

// A test that opens threads must point scope->navigator at pages before it calls openThread, or
// the opened page is not recorded here.
class MessagesE2e : public SignedInTest {
protected:
  // The body runs before pages is destroyed and before the base class tears down, so the scope is
  // not left pointing at a dead navigator.
  ~MessagesE2e() override { scope->navigator = nullptr; }
  // Opens `conversation` from the list and shows its thread in the window.
  messages::ThreadScreen *openThread(messages::MessagesScreen *screen, const Json &conversation) {
    // Entries from earlier calls may point at deleted threads. Clearing them also makes a count of
    // 1 below mean that this call pushed exactly one page; none, several or a page of another type
    // gives null.
    pages.pushed.clear();
    screen->open(conversation);
    if (pages.pushed.size() != 1) return nullptr;
    auto *thread = qobject_cast<messages::ThreadScreen *>(pages.pushed.last());
    if (!thread) return nullptr;
    // The window now owns the thread. Qt hides a widget when its parent changes, so show() has to
    // come after this.
    thread->setParent(&window);
    thread->resize(window.size());
    thread->show();
    return thread;
  }
  Pages pages;
};

TEST_F(MessagesE2e, TeacherRepliesWithAFileEditsItAndTheListShowsIt) {
  scope->navigator = &pages;
  signIn("teacher");
  auto *screen = new messages::MessagesScreen(&window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
  ASSERT_GE(screen->conversations().size(), 2u);
  EXPECT_FALSE(screen->contacts().isEmpty());
  const auto rows = screen->visible();
  // The conversation is found by how its last message begins, so its place in the list is free to
  // change.
  const auto parent = std::find_if(rows.begin(), rows.end(), [](const Json &c) {
    return academic::textAt(c, "last_message").startsWith(u"Also, can we meet"_s);
  });
  ASSERT_NE(parent, rows.end());
  EXPECT_EQ(conversationUnread(*parent), 2);

  auto *thread = openThread(screen, *parent);
  ASSERT_TRUE(thread);
  ASSERT_TRUE(waitUntil([&] { return !thread->busy(); }));
  EXPECT_EQ(thread->messages().size(), 4u);
  EXPECT_EQ(thread->view()->model()->rowCount(), 4);

  // a reply with a PDF: the stand-in keeps the file, and the thread shows it once read back
  thread->takePicked({PickedFile{u"worksheet.pdf"_s, QByteArray("%PDF-1.4\n%fractions\n"), std::nullopt}});
  thread->composer()->setPlainText(u"Yes: the fractions worksheet, pages 12 and 13."_s);
  test::run(thread->send());
  // The 4 seeded messages and this reply make 5, so the reply has index 4, the one held further
  // down.
  ASSERT_EQ(thread->messages().size(), 5u);
  const Json mine = thread->messages().back();
  EXPECT_EQ(mine["body"], "Yes: the fractions worksheet, pages 12 and 13.");
  ASSERT_EQ(mine["attachments"].size(), 1u);
  EXPECT_EQ(mine["attachments"][0]["type"], "application/pdf");
  EXPECT_TRUE(thread->composer()->toPlainText().isEmpty());

  // the fresh message is still in its edit window: the change shows in place
  QTimer::singleShot(0, [] {
    // This runs on the first turn of the event loop inside holdMessage, so the action sheet must
    // be open by then.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *sheet = w->findChild<QWidget *>(u"messageActions"_s)) sheet->findChild<QPushButton *>(u"editMessage"_s)->click();
  });
  // The edit dialog appears some time after the sheet's button is clicked, so this looks for it
  // every 10 ms and stops once it has saved. The lambda holds a reference to the variable it is
  // stored in, so that variable must outlive each pending timer.
  std::function<void()> answer = [&answer] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = w->findChild<QDialog *>(u"editDialog"_s); d && d->isVisible()) {
        d->findChild<QPlainTextEdit *>(u"editField"_s)->setPlainText(u"Yes: the fractions worksheet, pages 12 to 14."_s);
        d->findChild<QPushButton *>(u"editSave"_s)->click();
        return;
      }
    QTimer::singleShot(10, answer);
  };
  // Both timers are armed before holdMessage, because the lines after it are reached only when the
  // sheet and the dialog have been answered.
  QTimer::singleShot(10, answer);
  test::run(thread->holdMessage(4));
  EXPECT_EQ(thread->messages().back()["body"], "Yes: the fractions worksheet, pages 12 to 14.");
  EXPECT_FALSE(thread->messages().back()["edited_at"].is_null());

  // muting is the user's own flag, read back by the list
  test::run(thread->choose(messages::ThreadScreen::Option::mute));
  EXPECT_EQ(lastSnack(), u"Muted: no notifications from this conversation."_s);
  delete thread; // closing the thread reads the list again

  ASSERT_TRUE(waitUntil([&] {
    return shownTexts(screen).contains(u"You: Yes: the fractions worksheet, pages 12 to 14."_s);
  }));
  // The conversation just replied to is expected at the top of the list. Its unread count was 2
  // before the thread was opened.
  const Json first = screen->visible().front();
  EXPECT_TRUE(first["muted"].get<bool>());
  EXPECT_EQ(conversationUnread(first), 0); // the thread's read mark reached the server
}

// The seeded history puts the reader's own earlier messages on the right, in both seats of the
// parent's thread with the teacher and in the teacher's thread with the principal.
TEST_F(MessagesE2e, OwnSeededMessagesSitOnTheRightInEveryReadersView) {
  // The two seats view the same four messages, so their flags are opposites: row 1 is the
  // teacher's, and rows 0, 2 and 3 are the parent's.
  const struct {
    const char *role;
    QString lastMessage;
    std::vector<bool> mine; // oldest first
  } seats[] = {
      {"teacher", u"Also, can we meet"_s, {false, true, false, false}},
      {"parent", u"Also, can we meet"_s, {true, false, true, true}},
  };
  for (const auto &seat : seats) {
    SCOPED_TRACE(seat.role);
    scope->navigator = &pages;
    signIn(seat.role);
    auto *screen = new messages::MessagesScreen(&window);
    screen->resize(window.size());
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
    const auto rows = screen->visible();
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const Json &c) {
      return academic::textAt(c, "last_message").startsWith(seat.lastMessage);
    });
    ASSERT_NE(found, rows.end());
    auto *thread = openThread(screen, *found);
    ASSERT_TRUE(thread);
    // Waiting for the exact row count also keeps the index into seat.mine below within its range.
    ASSERT_TRUE(waitUntil([&] { return !thread->busy() && thread->view()->model()->rowCount() == int(seat.mine.size()); }));
    QAbstractItemModel *model = thread->view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
      EXPECT_EQ(model->index(row, 0).data(messages::mineRole).toBool(), seat.mine[size_t(row)]) << "row " << row;
    // The thread goes first, while the list that reads again on its closing still exists. Then the
    // list goes too, so the next sign-in starts without a screen of the previous reader.
    delete thread;
    delete screen;
  }
  // the teacher's own line in the thread with the principal, which the other seed writes
  signIn("teacher");
  auto *screen = new messages::MessagesScreen(&window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
  bool sawOwn = false;
  for (const Json &c : screen->visible()) {
    auto *thread = openThread(screen, c);
    ASSERT_TRUE(thread);
    ASSERT_TRUE(waitUntil([&] { return !thread->busy() && thread->view()->model()->rowCount() > 0; }));
    QAbstractItemModel *model = thread->view()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      const bool mine = model->index(row, 0).data(messages::mineRole).toBool();
      // The cast holds only while the view uses the ThreadModel directly; a proxy model in between
      // would break it.
      const Json &m = static_cast<messages::ThreadModel *>(model)->at(row);
      EXPECT_EQ(mine, academic::textAt(m, "sender_user_id") == app->session().user()->id) << academic::textAt(m, "body").toStdString();
      // Without this flag the test would also pass if no row were the teacher's, since false would
      // equal false on each one.
      sawOwn = sawOwn || mine;
    }
    delete thread;
  }
  EXPECT_TRUE(sawOwn);
}

} // namespace

namespace {

// The principal reads the seeded feedback and its summary and reviews one; a teacher may not.
TEST_F(MessagesE2e, PrincipalReviewsTeacherFeedback) {
  signIn("principal");
  ApiClient &client = app->session().client;
  const auto list = ApiClient::items(test::run(client.get(u"/api/comm/teacher-feedback?limit=100"_s)));
  ASSERT_GE(list.size(), 5u);
  const Json before = test::run(client.get(u"/api/comm/teacher-feedback/summary"_s));
  // The total can match the list only while the school has no more than the 100 entries asked for.
  EXPECT_EQ(before["total"], qint64(list.size()));
  const Json &byTeacher = before["by_teacher"];
  ASSERT_GE(byTeacher.size(), 2u);
  EXPECT_LE(byTeacher[0]["average"].get<double>(), byTeacher[1]["average"].get<double>()); // lowest first
  const auto fresh = std::find_if(list.begin(), list.end(), [](const Json &f) { return f["status"] == "new"; });
  ASSERT_NE(fresh, list.end());
  // Setting the status to new is refused and must leave the entry as it was, so the next request
  // still moves it from new to reviewed.
  EXPECT_EQ(failureOf(client.patch(u"/api/comm/teacher-feedback/"_s + academic::textAt(*fresh, "id"), Json{{"status", "new"}})).status, 422);
  test::run(client.patch(u"/api/comm/teacher-feedback/"_s + academic::textAt(*fresh, "id"), Json{{"status", "reviewed"}}));
  const Json after = test::run(client.fresh().get(u"/api/comm/teacher-feedback/summary"_s));
  // One entry moves between the two counts: 3 new and 1 reviewed would become 2 and 2.
  EXPECT_EQ(after["new_count"].get<qint64>(), before["new_count"].get<qint64>() - 1);
  EXPECT_EQ(after["reviewed_count"].get<qint64>(), before["reviewed_count"].get<qint64>() + 1);

  signIn("teacher");
  EXPECT_EQ(failureOf(app->session().client.get(u"/api/comm/teacher-feedback?limit=100"_s)).status, 403);
}

} // namespace

namespace {

// The demo parent reads the seeded diary of their child's section, one child at a time.
TEST_F(MessagesE2e, ParentReadsTheDiaryOfTheActiveChild) {
  signIn("parent");
  auto *feed = new messages::DiaryFeedScreen(true, &window);
  feed->resize(window.size());
  feed->show();
  // Waiting for any state but loading lets an empty or failed feed show up in the next check as
  // its actual state instead of as a timeout.
  ASSERT_TRUE(waitUntil([&] { return !feed->busy() && feed->state() != LoadingScreen::State::loading; }));
  ASSERT_EQ(feed->state(), LoadingScreen::State::filled);
  ASSERT_TRUE(feed->scope()->activeId());
  const auto rows = feed->shown();
  // An empty list would pass the loop below without checking anything, and rows.front() needs at
  // least one row.
  ASSERT_FALSE(rows.empty());
  for (const Json &e : rows) EXPECT_EQ(academic::textAt(e, "student_id"), *feed->scope()->activeId());
  EXPECT_TRUE(waitUntil([&] { return shownTexts(feed).contains(fmtDiaryDate(academic::textAt(rows.front(), "date"))); }));
}

} // namespace

namespace {

// The principal marks one seeded feedback reviewed on the screen, which reads it back so.
TEST_F(MessagesE2e, PrincipalMarksFeedbackReviewedOnTheScreen) {
  signIn("principal");
  auto *screen = new messages::TeacherFeedbackScreen(&window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
  ASSERT_TRUE(screen->summary());
  const auto fresh = std::find_if(screen->feedback().begin(), screen->feedback().end(),
                                  [](const Json &f) { return academic::textAt(f, "status") == u"new"; });
  ASSERT_NE(fresh, screen->feedback().end());
  // The id and the count are copied before the review, because the screen then reads its feedback
  // and summary again and the iterator may no longer be valid.
  const QString id = academic::textAt(*fresh, "id");
  const qint64 waiting = (*screen->summary())["new_count"].get<qint64>();
  test::run(screen->review(id, u"reviewed"_s));
  // The summary is tested before it is read, as it may be absent during the reload. Its count
  // drops by exactly one.
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->summary() && (*screen->summary())["new_count"] == waiting - 1; }));
  // The entry is looked up again by id, so the status comes from the rows read after the review.
  const auto after = std::find_if(screen->feedback().begin(), screen->feedback().end(),
                                  [&](const Json &f) { return academic::textAt(f, "id") == id; });
  ASSERT_NE(after, screen->feedback().end());
  EXPECT_EQ(academic::textAt(*after, "status"), u"reviewed"_s);
  EXPECT_EQ(lastSnack(), u"Marked reviewed"_s);
}

} // namespace
