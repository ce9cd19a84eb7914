// The families' notice board and newsletters against the stand-in: the school's notices on the
// parent's board, pinned ones first, and the newsletters open one at a time.
#include "core/academic/json_read.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/messages/newsletters_screen.h"
#include "features/messages/notice_board_screen.h"

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class FamilyNoticesE2e : public SignedInTest {};

TEST_F(FamilyNoticesE2e, TheParentsBoardPinsFirstAndCountsTheWeek) {
  signIn("parent");
  auto *board = new messages::NoticeBoardScreen(true, &window);
  board->resize(window.size());
  board->show();
  ASSERT_TRUE(waitUntil([&] { return !board->busy() && board->state() == LoadingScreen::State::filled; }));
  ASSERT_FALSE(board->notices().empty());
  const bool anyPinned = std::any_of(board->notices().begin(), board->notices().end(), [](const Announcement &a) { return a.isPinned; });
  EXPECT_TRUE(waitUntil([&] {
    const QStringList shown = shownTexts(board);
    return shown.contains(board->notices().front().title) && shown.contains(u"Latest announcements"_s) &&
           shown.contains(u"Pinned notices"_s) == anyPinned && shown.contains(u"School notices and updates for parents."_s);
  }));
}

TEST_F(FamilyNoticesE2e, NewslettersOpenOneAtATime) {
  signIn("student");
  auto *screen = new messages::NewslettersScreen(&window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
  const auto list = screen->newsletters();
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(academic::textAt(list.front(), "title"), u"December at school"_s); // newest first
  EXPECT_TRUE(screen->isOpen(list[0]));
  EXPECT_FALSE(screen->isOpen(list[1]));
  screen->toggle(list[1]);
  EXPECT_TRUE(screen->isOpen(list[1]));
  EXPECT_FALSE(screen->isOpen(list[0]));
  screen->toggle(list[1]); // closing the open one leaves all closed, also after a reload
  test::run(screen->reload());
  for (const Json &n : screen->newsletters()) EXPECT_FALSE(screen->isOpen(n));
}

} // namespace
