// The conversation thread on a scripted service: a long thread held as an item model and paged
// backwards, sending with files typed by what they hold, the edit window, and the options menu
// with its reports and the block whose read-back fails.
#include "core/messaging/messaging.h"
#include "core/values/clock.h"
#include "features/common/comm_changes.h"
#include "features/common/common_fixture.h"
#include "features/common/loading_panel.h"
#include "features/common/snack.h"
#include "features/messages/report_sheet.h"
#include "features/messages/thread_model.h"
#include "features/messages/thread_screen.h"
#include "support/clock_guard.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace kavrel::messages {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

// The whole address with its query is what the fake service matches and counts, so a change of
// page size in the screen has to be made here too.
const QString pagePath = u"/api/comm/conversations/c1/messages?limit=100"_s;

// Message i of a long thread, one minute apart, ending at the frozen now.
Json numbered(int i, int of, const char *sender = "p2") {
  // The last message, i = of - 1, falls on noon exactly. With 5000 messages the first is 4999
  // minutes earlier, so the thread spans several days.
  const QDateTime at = QDateTime(QDate(2026, 12, 30), QTime(12, 0)).addSecs(-60LL * (of - 1 - i));
  // Adding 100000 gives each id six digits, so ids sort the same as text and as numbers, and a
  // handler gets the index back by subtracting 100000.
  return Json{{"id", QString::number(100000 + i).toStdString()},
              {"sender_id", sender},
              {"body", "Message " + std::to_string(i)},
              {"created_at", at.toUTC().toString(Qt::ISODate).toStdString()},
              {"read_at", "2026-12-30T06:00:00Z"}};
}

// Answers the dialog or sheet named `name` once it shows.
void whenShown(const QString &name, std::function<void(QWidget *)> act, int tries = 200) {
  // Call this before the step that opens the dialog, since that step may not return until the
  // dialog closes. Each try waits for one pass of the event loop; after the first and 200 more it
  // gives up silently, so a test has to check the outcome itself. The lambda copies name and act
  // because it runs after the caller has returned.
  QTimer::singleShot(0, [=] {
    for (QWidget *w : QApplication::topLevelWidgets())
      for (QWidget *d : w->findChildren<QWidget *>(name))
        if (d->isVisible()) return act(d);
    // findChildren() does not return the widget it is called on, so a dialog that is itself a
    // top-level window needs this second search.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->objectName() == name && w->isVisible()) return act(w);
    if (tries > 0) whenShown(name, act, tries - 1);
  });
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper; the
// calling test carries on. A disabled button ignores click().
void click(QWidget *in, const char *name) {
  auto *b = in->findChild<QAbstractButton *>(QString::fromLatin1(name));
  ASSERT_TRUE(b) << name;
  b->click();
}

// Each test signs in as a teacher with the clock at noon on 30 December 2026. Replies are scripted
// before open(), which shows the thread and lets its first read finish.
struct Thread : ::testing::Test {
  test::ScopedWindow sw;
  test::FrozenClock clock;
  void SetUp() override {
    Clock::setForTest(QDateTime(QDate(2026, 12, 30), QTime(12, 0)));
    sw.window.resize(1280, 800);
    sw.signIn(1, "teacher");
    clearLastSnack();
  }
  // The default last seen time is thirty seconds before the frozen noon, recent enough for the
  // heading to say Online.
  ThreadScreen *open(ThreadFlags flags = {}, std::optional<QString> lastSeen = u"2026-12-30T11:59:30"_s) {
    auto *t = new ThreadScreen(u"c1"_s, u"Meera Iyer"_s, u"Parent"_s, flags, lastSeen, {}, &sw.window);
    t->resize(sw.window.size());
    sw.window.show();
    t->show();
    settle(60);
    return t;
  }
  int sent(const QByteArray &method, const QString &path) const { return sw.fake->count(method, path); }
  // Searches from the newest request back. If none matches it returns a JSON null, so a comparison
  // with an expected object fails instead of passing on an older body.
  Json lastBody(const QByteArray &method, const QString &path) const {
    for (auto it = sw.fake->requests.rbegin(); it != sw.fake->requests.rend(); ++it)
      if (it->method == method && test::FakeTransport::pathOf(*it) == path) return test::FakeTransport::bodyOf(*it);
    return nullptr;
  }
};

TEST_F(Thread, FiveThousandMessagesScrollAsAModelOpenAtTheNewestAndPageBackOnScroll) {
  constexpr int all = 5000;
  std::vector<Json> every;
  for (int i = 0; i < all; ++i) every.push_back(numbered(i, all));
  auto base = sw.fake->handler;
  sw.fake->handler = [&, base](const HttpRequest &r) -> test::Scripted {
    const QString path = test::FakeTransport::pathOf(r);
    if (!path.startsWith(u"/api/comm/conversations/c1/messages"_s)) return base(r);
    const QUrlQuery q(QUrl(path).query());
    int end = all;
    // The id in "before" is itself left out: before=104900 gives end 4900, and the page holds
    // messages 4899 down to 4800.
    if (q.hasQueryItem(u"before"_s)) end = q.queryItemValue(u"before"_s).toInt() - 100000;
    Json items = Json::array();
    for (int i = end - 1; i >= 0 && i >= end - 100; --i) items.push_back(every[size_t(i)]); // newest first
    return {200, QByteArray::fromStdString(Json{{"items", items}, {"meta", {{"total", all}}}}.dump())};
  };
  sw.fake->reply("PATCH", u"/api/comm/conversations/c1/read"_s, 200, Json::object());
  // Noted before the screen opens, so that the rise checked below comes from this thread's read
  // mark.
  const quint64 changes = CommChanges::instance().value();
  ThreadScreen *t = open();
  ASSERT_EQ(t->panel()->state(), LoadingScreen::State::filled);
  EXPECT_EQ(t->thread().messages().size(), 100u);
  EXPECT_EQ(t->view()->model()->rowCount(), 100);
  EXPECT_TRUE(t->thread().hasEarlier());
  settle(10);
  EXPECT_TRUE(t->view()->atNewest());
  // the first read marks the conversation read, and the badges hear of it
  EXPECT_EQ(sent("PATCH", u"/api/comm/conversations/c1/read"_s), 1);
  EXPECT_GT(CommChanges::instance().value(), changes);

  // scrolling up to the oldest held message reads the page before it
  QScrollBar *bar = t->view()->verticalScrollBar();
  // Message 104900 is the oldest held after the first page, so reaching the top asks for the page
  // before that id. The count of one below also shows that a single scroll does not ask for the
  // same page twice.
  bar->setValue(0);
  settle(20);
  ASSERT_EQ(t->thread().messages().size(), 200u);
  EXPECT_EQ(sent("GET", pagePath + u"&before=104900"_s), 1);
  // the page came in above: what the user looked at stays in view, not jumped to the top
  EXPECT_GT(bar->value(), t->view()->viewport()->height());

  // From 200 messages this takes 48 more pages. The check that each page adds something ends the
  // test if paging stalls, where the loop would otherwise never finish.
  while (t->thread().hasEarlier()) {
    const size_t before = t->thread().messages().size();
    test::run(t->loadEarlier());
    ASSERT_GT(t->thread().messages().size(), before);
  }
  EXPECT_EQ(t->view()->model()->rowCount(), all);
  // The service sends newest first, but the thread holds oldest first, so the front is the lowest
  // id.
  EXPECT_EQ(t->thread().messages().front()["id"], "100000");
  EXPECT_EQ(t->thread().messages().back()["id"], "104999");
  // rows are painted, not built: no widget per message
  EXPECT_LT(t->findChildren<QWidget *>().size(), 200);

  // a quiet poll that brings one newer message inserts it without resetting the rest
  every.push_back(numbered(all, all + 1));
  // numbered() gave this message noon, the same time as message 104999. In a zone five and a half
  // hours ahead of UTC this value is thirty seconds after noon, so the message sorts last.
  every.back()["created_at"] = "2026-12-30T06:30:30Z";
  every.back()["id"] = "105000";
  // Connected only after all paging is done, so the counters see nothing but the poll.
  int inserted = 0, resets = 0;
  QObject::connect(t->view()->model(), &QAbstractItemModel::rowsInserted, t, [&] { ++inserted; });
  QObject::connect(t->view()->model(), &QAbstractItemModel::modelReset, t, [&] { ++resets; });
  sw.fake->handler = [&, base](const HttpRequest &r) -> test::Scripted {
    if (!test::FakeTransport::pathOf(r).startsWith(u"/api/comm/conversations/c1/messages"_s)) return base(r);
    Json items = Json::array();
    // Serves messages 5000 down to 4901: one new and 99 already held. The thread has to merge them
    // by id and keep the older ones that the page leaves out, which gives 5001.
    for (int i = all; i > all - 100; --i) items.push_back(every[size_t(i)]);
    return {200, QByteArray::fromStdString(Json{{"items", items}, {"meta", {{"total", all + 1}}}}.dump())};
  };
  test::run(t->load(true));
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(t->thread().messages().size(), size_t(all + 1));
}

TEST_F(Thread, AFailedFirstReadOffersRetryAndAQuietPollFailureChangesNothing) {
  sw.fake->reply("GET", pagePath, 500, Json{{"detail", "down"}});
  ThreadScreen *t = open();
  EXPECT_EQ(t->panel()->state(), LoadingScreen::State::error);
  // The word "down" sent with status 500 is not shown; the user gets the screen's own sentence.
  EXPECT_EQ(*t->panel()->error(), u"Could not load the messages."_s);
  // the composer stays usable under a failed list
  EXPECT_TRUE(t->composer()->isVisibleTo(t));

  sw.fake->reply("GET", pagePath, 200, Json{{"items", Json::array()}, {"meta", {{"total", 0}}}});
  sw.fake->reply("PATCH", u"/api/comm/conversations/c1/read"_s, 200, Json::object());
  test::run(t->load(true)); // the next tick retries the first read
  EXPECT_EQ(t->panel()->state(), LoadingScreen::State::empty);

  sw.fake->reply("GET", pagePath, 200, Json{{"items", Json::array({numbered(0, 1)})}, {"meta", {{"total", 1}}}});
  test::run(t->load(true));
  ASSERT_EQ(t->panel()->state(), LoadingScreen::State::filled);
  // Once messages are shown, a failed quiet read leaves the state, the list and the snack as they
  // were. SetUp cleared the snack, so an empty one proves that nothing was said.
  sw.fake->reply("GET", pagePath, 503, Json{{"detail", "busy"}});
  test::run(t->load(true));
  EXPECT_EQ(t->panel()->state(), LoadingScreen::State::filled);
  EXPECT_EQ(t->thread().messages().size(), 1u);
  EXPECT_TRUE(lastSnack().isEmpty());
}

TEST_F(Thread, FilesAreTypedByWhatTheyHoldAndUnknownOnesAreRefused) {
  sw.fake->reply("GET", pagePath, 200, Json{{"items", Json::array()}, {"meta", {{"total", 0}}}});
  sw.fake->reply("PATCH", u"/api/comm/conversations/c1/read"_s, 200, Json::object());
  sw.fake->reply("POST", u"/api/comm/conversations/c1/messages"_s, 201, Json{{"id", "m1"}});
  ThreadScreen *t = open();
  // Only the leading signature is real and the rest is filler, so these files are accepted for
  // their first bytes alone.
  const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(40, 'x');
  const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(40, 'x');

  struct Case {
    const char *name;
    QByteArray bytes;
    const char *refusal; // null: taken
  } cases[] = {
      {".png", png, nullptr},                                          // a hidden file is typed by its content
      {".png", QByteArray(40, 'x'), "\".png\" is not a photo (JPG, PNG, WebP) or PDF, so it cannot be sent."},
      {"notes.txt", QByteArray(40, 'x'), "\"notes.txt\" is not a photo (JPG, PNG, WebP) or PDF, so it cannot be sent."},
      // a web page saved with a PDF's name is not a PDF
      {"report.pdf", QByteArray("<!DOCTYPE html><html><body>x</body></html>"),
       "\"report.pdf\" is not a photo (JPG, PNG, WebP) or PDF, so it cannot be sent."},
      {"big.jpg", QByteArray("\xFF\xD8\xFF", 3) + QByteArray(6 * 1024 * 1024, 'x'), "\"big.jpg\" is over 5 MB."},
  };
  for (const Case &c : cases) {
    // Cleared for each case, so that a refusal left by the case before cannot pass for this one;
    // an accepted file leaves it empty.
    clearLastSnack();
    t->takePicked({PickedFile{QString::fromLatin1(c.name), c.bytes, std::nullopt}});
    EXPECT_EQ(lastSnack(), c.refusal ? QString::fromUtf8(c.refusal) : QString()) << c.name;
  }
  // Of the five files only the first is kept, so a refused file never joins the pending ones.
  ASSERT_EQ(t->pending().size(), 1u);

  // empty text with a file: the body is the empty text and the type is the content's
  test::run(t->send());
  Json body = lastBody("POST", u"/api/comm/conversations/c1/messages"_s);
  EXPECT_EQ(body["body"], "");
  ASSERT_EQ(body["attachments"].size(), 1u);
  EXPECT_EQ(body["attachments"][0]["content_type"], "image/png");
  EXPECT_EQ(body["attachments"][0]["file_name"], ".png");
  EXPECT_TRUE(t->pending().empty());

  // four good files with none pending: three are kept
  clearLastSnack();
  // The limit does not refuse the whole pick: the first three files stay, the fourth is dropped
  // and the snack says why.
  t->takePicked({{u"a.pdf"_s, pdf, {}}, {u"b.pdf"_s, pdf, {}}, {u"c.png"_s, png, {}}, {u"d.png"_s, png, {}}});
  EXPECT_EQ(t->pending().size(), 3u);
  EXPECT_EQ(lastSnack(), u"Up to 3 files a message."_s);
  // Each drop moves the others down by one, so index 0 three times empties the list.
  t->dropPending(0);
  t->dropPending(0);
  t->dropPending(0);

  // text alone leaves the files out
  t->composer()->setPlainText(u"  See you at 3.  "_s);
  test::run(t->send());
  body = lastBody("POST", u"/api/comm/conversations/c1/messages"_s);
  // The whole body is compared, so an attachments key, even an empty one, would fail here. The
  // outer spaces of the text are trimmed.
  EXPECT_EQ(body, (Json{{"body", "See you at 3."}}));
  EXPECT_TRUE(t->composer()->toPlainText().isEmpty());
}

// The picker is told the limit, so a file past 5 MB is refused by its size and never read.
TEST_F(Thread, AFilePastTheLimitIsRefusedUnread) {
  sw.fake->reply("GET", pagePath, 200, Json{{"items", Json::array()}, {"meta", {{"total", 0}}}});
  sw.fake->reply("PATCH", u"/api/comm/conversations/c1/read"_s, 200, Json::object());
  auto fakes = test::installFakePlugins();
  ThreadScreen *t = open();
  const QByteArray jpeg = QByteArray("\xFF\xD8\xFF", 3) + QByteArray(40, 'x');
  // The first file is 6 MB against the 5 MB limit. Refusing it must not lose the small one picked
  // with it.
  fakes.filePicker->nextMany = {PickedFile{u"huge.jpg"_s, QByteArray(6 * 1024 * 1024, 'x'), {}},
                                PickedFile{u"small.jpg"_s, jpeg, {}}};
  clearLastSnack();
  test::run(t->attach());
  EXPECT_EQ(fakes.filePicker->lastManyLimit, kMaxMessageFileBytes);
  EXPECT_EQ(lastSnack(), u"\"huge.jpg\" is over 5 MB."_s);
  ASSERT_EQ(t->pending().size(), 1u);
  EXPECT_EQ(t->pending()[0].name, u"small.jpg"_s);
  // The plugins are set for the whole program, so the fakes have to be taken out before another
  // test runs.
  Plugins::resetForTest();
}

TEST_F(Thread, AFailedSendKeepsTheTextAndFiles) {
  sw.fake->reply("GET", pagePath, 200, Json{{"items", Json::array()}, {"meta", {{"total", 0}}}});
  sw.fake->reply("PATCH", u"/api/comm/conversations/c1/read"_s, 200, Json::object());
  sw.fake->reply("POST", u"/api/comm/conversations/c1/messages"_s, 422, Json{{"detail", "This chat is blocked."}});
  ThreadScreen *t = open();
  t->takePicked({{u"a.pdf"_s, QByteArray("%PDF-1.4"), {}}});
  t->composer()->setPlainText(u"Hello"_s);
  test::run(t->send());
  EXPECT_EQ(lastSnack(), u"This chat is blocked."_s);
  // The text and the file stay so that the user can try again, and sending() has to be false again
  // for the next attempt.
  EXPECT_EQ(t->composer()->toPlainText(), u"Hello"_s);
  EXPECT_EQ(t->pending().size(), 1u);
  EXPECT_FALSE(t->sending());
}

TEST_F(Thread, OwnMessagesChangeForFifteenMinutesAndOthersAreReported) {
  // At noon this message is exactly fifteen minutes old and may still be changed; the next one, a
  // second older, may not.
  Json fresh{{"id", "m1"}, {"sender_id", "u1"}, {"body", "Bring the atlas"}, {"created_at", "2026-12-30T11:45:00"}};
  Json stale{{"id", "m2"}, {"sender_id", "u1"}, {"body", "Old"}, {"created_at", "2026-12-30T11:44:59"}};
  Json theirs{{"id", "m3"}, {"sender_id", "p2"}, {"body", ""}, {"created_at", "2026-12-30T11:50:00"}, {"read_at", nullptr},
              {"attachments", Json::array({Json{{"index", 0}, {"name", "leave.pdf"}, {"type", "application/pdf"}}})}};
  // The items are not in order of time. The thread sorts them to m2, m1, m3, and the calls to
  // holdMessage() below use those positions.
  sw.fake->reply("GET", pagePath, 200, Json{{"items", Json::array({fresh, stale, theirs})}, {"meta", {{"total", 3}}}});
  sw.fake->reply("PATCH", u"/api/comm/conversations/c1/read"_s, 200, Json::object());
  sw.fake->reply("PATCH", u"/api/comm/messages/m1"_s, 200, Json::object());
  sw.fake->reply("POST", u"/api/comm/conversations/c1/report"_s, 201, Json::object());
  // The read of the flags after the report gets this answer; it is what turns the thread blocked
  // and hides the composer.
  sw.fake->reply("GET", u"/api/comm/conversations?limit=100"_s, 200, Json{{"items", Json::array({Json{{"id", "c1"}, {"blocked", true}, {"can_send", false}}})}});
  ThreadScreen *t = open();
  ASSERT_EQ(t->thread().messages().size(), 3u);

  // oldest first: the stale one is past its window, and holding it does nothing
  ASSERT_EQ(t->thread().messages()[0]["id"], "m2");
  test::run(t->holdMessage(0));
  EXPECT_EQ(sent("PATCH", u"/api/comm/messages/m2"_s), 0);

  // the same text, then only spaces, sends nothing; a new text is sent trimmed
  for (const QString &typed : {u"Bring the atlas"_s, u"   "_s, u" Bring the atlas and a ruler "_s}) {
    // The wait for the edit dialog is set before editMessage is clicked, since that click may not
    // return while the dialog is open.
    whenShown(u"messageActions"_s, [typed](QWidget *sheet) {
      whenShown(u"editDialog"_s, [typed](QWidget *d) {
        d->findChild<QPlainTextEdit *>(u"editField"_s)->setPlainText(typed);
        click(d, "editSave");
      });
      click(sheet, "editMessage");
    });
    test::run(t->holdMessage(1));
  }
  // Three edits were saved but only the third changed the text, so exactly one request is
  // expected.
  EXPECT_EQ(sent("PATCH", u"/api/comm/messages/m1"_s), 1);
  EXPECT_EQ(lastBody("PATCH", u"/api/comm/messages/m1"_s), (Json{{"body", "Bring the atlas and a ruler"}}));

  // holding the other person's message reports it: a file-only body, a note of spaces, and a block
  whenShown(u"reportSheet"_s, [](QWidget *w) {
    auto *sheet = static_cast<ReportSheet *>(w);
    EXPECT_TRUE(sheet->findChild<QLabel *>(u"reportedMessage"_s)->text() == u"(a photo or file)"_s);
    EXPECT_FALSE(sheet->sendButton()->isEnabled()); // until a reason is chosen
    // A reason has to be chosen before the click, because the send button is disabled until then
    // and would ignore it.
    sheet->chooseReason(u"spam"_s);
    sheet->note()->setPlainText(u"   "_s);
    sheet->setBlock(true);
    sheet->sendButton()->click();
  });
  // The body expected next has no note key: a note of only spaces is left out, not sent as empty
  // text.
  test::run(t->holdMessage(2));
  EXPECT_EQ(lastBody("POST", u"/api/comm/conversations/c1/report"_s),
            (Json{{"reason", "spam"}, {"message_id", "m3"}, {"block", true}}));
  // the block chosen in the sheet shows once the flags are read again
  EXPECT_TRUE(t->flags().blocked);
  EXPECT_FALSE(t->composer()->isVisibleTo(t));
  EXPECT_EQ(lastSnack(), u"Reported to the principal. Thank you for telling the school."_s);
}

TEST_F(Thread, ARefusedReportStaysOpenWithTheServersSentence) {
  sw.fake->reply("GET", pagePath, 200, Json{{"items", Json::array()}, {"meta", {{"total", 0}}}});
  sw.fake->reply("PATCH", u"/api/comm/conversations/c1/read"_s, 200, Json::object());
  sw.fake->reply("POST", u"/api/comm/conversations/c1/report"_s, 429, Json{{"detail", "You reported this chat already today."}});
  ThreadScreen *t = open(ThreadFlags{.blocked = true, .canSend = false});
  // Starts false and is set only inside the sheet, so the check at the end also fails if the sheet
  // never opened.
  bool sawNoBlockBox = false;
  whenShown(u"reportSheet"_s, [&](QWidget *w) {
    auto *sheet = static_cast<ReportSheet *>(w);
    sawNoBlockBox = !sheet->findChild<QCheckBox *>(u"report-block"_s);
    sheet->chooseReason(u"harassment"_s);
    // Waits for the refusal to arrive before the sheet's error is read.
    test::run(sheet->sendReport());
    EXPECT_EQ(sheet->error().value_or(QString()), u"You reported this chat already today."_s);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->sendButton()->isEnabled());
    // A refused report leaves the sheet open, so it has to be cancelled for choose() to finish.
    click(sheet, "reportCancel");
  });
  test::run(t->choose(ThreadScreen::Option::report));
  EXPECT_TRUE(sawNoBlockBox);
  // A sheet without the block box still sends block as false.
  EXPECT_EQ(lastBody("POST", u"/api/comm/conversations/c1/report"_s), (Json{{"reason", "harassment"}, {"block", false}}));
  EXPECT_TRUE(lastSnack().isEmpty());
}

TEST_F(Thread, OptionsSetTheFlagsAndSayWhatHappened) {
  sw.fake->reply("GET", pagePath, 200, Json{{"items", Json::array({numbered(0, 1)})}, {"meta", {{"total", 1}}}});
  sw.fake->reply("PATCH", u"/api/comm/conversations/c1/read"_s, 200, Json::object());
  sw.fake->reply("PATCH", u"/api/comm/conversations/c1/prefs"_s, 200, Json::object());
  ThreadScreen *t = open();
  // seen 30 seconds ago: online, then the role
  EXPECT_EQ(t->findChild<QLabel *>(u"threadLine"_s)->accessibleName(), u"Online · Parent"_s);
  test::run(t->choose(ThreadScreen::Option::mute));
  EXPECT_EQ(lastBody("PATCH", u"/api/comm/conversations/c1/prefs"_s), (Json{{"muted", true}}));
  EXPECT_EQ(lastSnack(), u"Muted: no notifications from this conversation."_s);
  EXPECT_TRUE(t->findChild<QLabel *>(u"mutedStrip"_s)->isVisibleTo(t));

  // cancelling the block question sends nothing
  const int before = sent("PATCH", u"/api/comm/conversations/c1/prefs"_s);
  // Has to be set before choose(), which waits for the answer to the question.
  whenShown(u"choiceDialog"_s, [](QWidget *d) { click(d, "dismiss"); });
  test::run(t->choose(ThreadScreen::Option::block));
  EXPECT_EQ(sent("PATCH", u"/api/comm/conversations/c1/prefs"_s), before);

  // mark unread ends the thread: no further read and no read mark follow
  const int reads = sent("PATCH", u"/api/comm/conversations/c1/read"_s);
  bool closed = false;
  QObject::connect(t, &ThreadScreen::closing, t, [&] { closed = true; });
  test::run(t->choose(ThreadScreen::Option::unread));
  EXPECT_EQ(lastBody("PATCH", u"/api/comm/conversations/c1/prefs"_s), (Json{{"unread", true}}));
  EXPECT_TRUE(closed);
  EXPECT_FALSE(t->pollTimer()->isActive());
  // A read after closing has to do nothing, since a new read mark would undo the unread flag just
  // set.
  test::run(t->load(true));
  EXPECT_EQ(sent("PATCH", u"/api/comm/conversations/c1/read"_s), reads);
}

TEST_F(Thread, ABlockThatWentThroughButCouldNotBeReadBackSaysSo) {
  sw.fake->reply("GET", pagePath, 200, Json{{"items", Json::array()}, {"meta", {{"total", 0}}}});
  sw.fake->reply("PATCH", u"/api/comm/conversations/c1/read"_s, 200, Json::object());
  sw.fake->reply("PATCH", u"/api/comm/conversations/c1/prefs"_s, 200, Json::object());
  // The block itself is accepted and only the read of the flags after it fails, so the two
  // outcomes have to be told apart.
  sw.fake->reply("GET", u"/api/comm/conversations?limit=100"_s, 502, Json::object());
  ThreadScreen *t = open();
  whenShown(u"choiceDialog"_s, [](QWidget *d) { click(d, "confirm"); });
  test::run(t->setBlocked(true));
  EXPECT_EQ(lastBody("PATCH", u"/api/comm/conversations/c1/prefs"_s), (Json{{"blocked", true}}));
  EXPECT_TRUE(lastSnack().startsWith(u"Blocked. Could not read the chat again"_s)) << lastSnack().toStdString();
  // No flags could be read, so this value has to come from the block just written.
  EXPECT_TRUE(t->flags().blocked);
  EXPECT_TRUE(t->findChild<QWidget *>(u"thread-blocked"_s)->isVisibleTo(t));

  // unblocking from the closed bar asks nothing; a refused write says only why it was refused
  sw.fake->reply("PATCH", u"/api/comm/conversations/c1/prefs"_s, 409, Json{{"detail", "Try again in a minute."}});
  // No answer to a dialog is prepared here, so a question before unblocking would leave the
  // request unsent and the snack below wrong.
  click(t, "unblock");
  settle(20);
  EXPECT_EQ(lastSnack(), u"Try again in a minute."_s);
  EXPECT_TRUE(t->flags().blocked);
}

TEST(ThreadModelUpdate, InsertsNewRowsAndUpdatesChangedOnesInPlace) {
  ThreadModel model;
  model.setMe(u"u1"_s);
  const auto m = [](const char *id, const char *at, const char *body) {
    return Json{{"id", id}, {"created_at", at}, {"body", body}, {"sender_id", "p2"}};
  };
  // The two messages fall on different days, so each begins with its own day heading.
  model.update({m("2", "2026-12-29T10:00:00", "b"), m("3", "2026-12-30T10:00:00", "c")});
  int inserts = 0, changes = 0, resets = 0;
  QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
  QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  // Message 1 is an hour older than message 2 on the same day, so it goes in at row 0 and takes
  // over the heading of the 29th. Message 2 moves to row 1 and has to report a change although its
  // own data is the same.
  model.update({m("1", "2026-12-29T09:00:00", "a"), m("2", "2026-12-29T10:00:00", "b"), m("3", "2026-12-30T10:00:00", "c edited")});
  EXPECT_EQ(inserts, 1);
  EXPECT_GE(changes, 2); // the edited message, and the one that lost its day heading
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(model.index(1).data(dayHeadingRole).toString(), QString());
  EXPECT_EQ(model.at(2)["body"], "c edited");
}

} // namespace
} // namespace kavrel::messages
