// The principal's review of reported messages against the stand-in: the seeded open reports
// show with their kept messages, one is marked reviewed with a note and then opened again.
#include "core/academic/json_read.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/snack.h"
#include "features/messages/message_reports_screen.h"

#include <QPlainTextEdit>

using namespace kavrel;
using namespace kavrel::e2e;
using messages::MessageReportsScreen;

namespace {

// Takes one reported message through review with a note and back to open as the principal,
// checking at each step what the screen holds, what it shows and what the snack says. After each
// change the test waits for the screen to settle, as the open list goes from 2 rows to 1 and back
// to 2. The last step signs in as a teacher, whose read of the reports must be refused.
class MessageReportsE2e : public SignedInTest {};

TEST_F(MessageReportsE2e, AReportIsReviewedWithANoteAndOpenedAgain) {
  signIn("principal");
  auto *screen = new MessageReportsScreen(&window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
  const std::vector<Json> open = screen->shown();
  ASSERT_EQ(open.size(), 2u); // the first view shows open reports only
  // This refers into the local copy of the rows, so it stays valid when the screen reads its list
  // again.
  const Json &first = open.front();
  const QString id = academic::textAt(first, "id");
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"Reported 1 time before"_s); }));
  EXPECT_TRUE(shownTexts(screen).contains(u"(a photo or file)"_s));

  QPlainTextEdit *note = screen->noteOf(id);
  ASSERT_TRUE(note);
  note->setPlainText(u"Called the parent."_s);
  test::run(screen->resolve(id, u"reviewed"_s));
  EXPECT_EQ(lastSnack(), u"Marked reviewed"_s);
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->shown().size() == 1; }));

  // No wait stands between this and the read below, so setStatus must have the reviewed rows ready
  // when it returns.
  screen->setStatus(u"reviewed"_s);
  const auto done = screen->shown();
  const auto it = std::find_if(done.begin(), done.end(), [&](const Json &r) { return academic::textAt(r, "id") == id; });
  ASSERT_NE(it, done.end());
  EXPECT_EQ(academic::textAt(*it, "resolution_note"), u"Called the parent."_s);
  // Only the two ends of the line are matched, so whatever the screen puts between them does not
  // matter.
  EXPECT_TRUE(waitUntil([&] {
    for (const QString &t : shownTexts(screen))
      if (t.startsWith(u"Reviewed "_s) && t.endsWith(u": Called the parent."_s)) return true;
    return false;
  }));

  test::run(screen->resolve(id, u"open"_s));
  EXPECT_EQ(lastSnack(), u"Opened again"_s);
  screen->setStatus(u"open"_s);
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->shown().size() == 2; }));
  EXPECT_EQ(screen->noteOf(id)->toPlainText(), u"Called the parent."_s); // the note field keeps its text

  signIn("teacher");
  EXPECT_EQ(failureOf(app->session().client.get(u"/api/comm/message-reports?limit=100"_s)).status, 403);
}

} // namespace
