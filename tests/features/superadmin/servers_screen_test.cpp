// The servers console on a scripted service: the cards' facts, each action's sentence and what
// it sends, one action per server without one server's end freeing another, and a new server's
// checks and its key shown once.
#include "e2e/screen_waits.h"
#include "features/superadmin/console_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/cp_kit.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/superadmin/servers_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::superadmin {
namespace {

using test::FakeTransport;
using test::run;
using test::settle;

// Runs the servers console on three scripted servers whose records have different gaps, and checks
// the cards, the actions and the sheet that adds a server. Each test opens the screen on a
// scripted list, starts an action and compares the message shown with the requests sent. An action
// marks its own server as busy until it ends, and a successful change reads the list again, which
// redraws the cards. Cards are therefore looked up afresh by server id each time instead of being
// kept.
const Json kServers = Json::array(
    {{{"id", "p"}, {"code", "main"}, {"name", "Main server"}, {"is_primary", true}, {"schools", 7},
      {"api_url", "http://127.0.0.1:8000"}, {"portal_urls", {{"principal", "https://app.kavrel.in"}}},
      {"secret_last4", "7f3a"}, {"last_seen_at", "2026-06-01T04:00:00Z"}, {"health", {{"ok", true}}}},
     {{"id", "r"}, {"code", "riverside"}, {"kind", "dedicated"}, {"api_url", "https://erp.rcs.in"},
      {"health", {{"ok", false}, {"error", "Connection timed out"}}}},
     {{"id", "n"}, {"code", "nashik"}, {"status", "draining"}, {"api_url", "https://n.in"}}});

struct Servers : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
  }
  // A test that stops early can leave a question or key dialog open, and the dialog lookup would
  // find it in the next test.
  void TearDown() override {
    test_support::closeDialogs();
    settle();
  }
  // The list reply is scripted here, so a test wanting a failed list passes its status and body
  // instead of scripting the GET itself.
  ServersScreen *open(int status = 200, const Json &reply = Json{{"items", kServers}}) {
    sw.fake->reply("GET", u"/api/cp/deployments"_s, status, reply);
    auto *s = new ServersScreen(&sw.window);
    s->resize(900, 700);
    s->show();
    for (int i = 0; i < 40 && (s->busy() || s->panel()->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
    return s;
  }
  // redrawn cards show after a loop turn
  static QWidget *card(ServersScreen *s, const char *id) {
    settle(2);
    // Only a card visible within the screen counts. The result is null when the id has none, and
    // callers use it unchecked, so the id must be in the scripted list.
    for (QWidget *c : s->findChildren<QWidget *>(u"serverCard"_s))
      if (c->property("serverId").toString() == QString::fromLatin1(id) && c->isVisibleTo(s)) return c;
    return nullptr;
  }
  // Labels come in the order the chips are found, so comparing the list also fixes "primary"
  // before the status.
  static QStringList pills(QWidget *card) {
    QStringList out;
    for (KvChip *p : card->findChildren<KvChip *>()) out << p->label();
    return out;
  }
  static QDialog *waitFor(const QString &name) { return test_support::shownDialog(name); }
  QList<HttpRequest> sent(const QByteArray &method, const QString &path) const {
    return test_support::sentTo(*sw.fake, method, path);
  }
};

TEST_F(Servers, CardsShowEachServersFactsWithItsGaps) {
  auto *screen = open();
  ASSERT_EQ(screen->panel()->state(), LoadingScreen::State::filled);
  // The main server has no kind and shows as shared, its key appears as the last four characters
  // after an ellipsis, and the portal address loses its https prefix.
  const QStringList main = e2e::shownTexts(card(screen, "p"));
  for (const QString t : {u"Main server"_s, u"main · shared"_s, u"…7f3a"_s, u"app.kavrel.in"_s})
    EXPECT_TRUE(main.contains(t)) << t.toStdString();
  EXPECT_EQ(pills(card(screen, "p")), (QStringList{u"primary"_s, u"active"_s}));
  EXPECT_EQ(pills(card(screen, "r")), QStringList{u"active"_s});
  EXPECT_EQ(pills(card(screen, "n")), QStringList{u"draining"_s});
  EXPECT_FALSE(card(screen, "p")->findChild<QPushButton *>(u"server-rotate-p"_s)); // the primary's key is its own
  EXPECT_TRUE(card(screen, "p")->findChild<QLabel *>(u"healthOk"_s));

  // no name, no status, no key, never seen, a failed check
  QWidget *river = card(screen, "r");
  const QStringList r = e2e::shownTexts(river);
  // Each gap has its own wording: the code stands in for the name, a missing key asks for a
  // rotation, and a missing school count reads 0.
  for (const QString t : {u"riverside"_s, u"riverside · dedicated"_s, u"unreadable — rotate it"_s,
                          u"never"_s, u"Connection timed out"_s, u"0"_s})
    EXPECT_TRUE(r.contains(t)) << t.toStdString();
  // With no portal addresses the whole row is left out instead of being shown blank.
  EXPECT_FALSE(r.contains(u"Portals"_s));
  EXPECT_TRUE(river->findChild<QPushButton *>(u"server-rotate-r"_s));
  EXPECT_TRUE(river->findChild<QLabel *>(u"healthDown"_s));
  auto *menu = river->findChild<QPushButton *>(u"server-status-r"_s)->menu();
  ASSERT_TRUE(menu);
  // A missing status counts as active in the menu as well as on the chip.
  EXPECT_TRUE(menu->findChild<QAction *>(u"status-active"_s)->isChecked());
  // a server that never answered and has no health map has no mark
  EXPECT_FALSE(card(screen, "n")->findChild<QLabel *>(u"healthOk"_s));
  EXPECT_FALSE(card(screen, "n")->findChild<QLabel *>(u"healthDown"_s));
}

TEST_F(Servers, ActionsSayTheirResultAndAFailureKeepsTheCard) {
  auto *screen = open();
  // The request succeeds with 200, but ok is false and no error text comes with it, so the
  // sentence falls back to "unknown error".
  sw.fake->reply("POST", u"/api/cp/deployments/r/check"_s, 200, Json{{"ok", false}});
  run(screen->act(u"r"_s, u"check"_s));
  EXPECT_EQ(lastSnack(), u"No answer: unknown error"_s);
  // The reply has no figure for new schools, and the sentence shows that part as 0.
  sw.fake->reply("POST", u"/api/cp/deployments/p/sync"_s, 200, Json{{"schools", 7}, {"pushed", 7}});
  run(screen->act(u"p"_s, u"sync"_s));
  EXPECT_EQ(lastSnack(), u"7 schools · 0 new · 7 policies sent"_s);

  // choosing the current status sends nothing; another one sends only it
  const int reads = sw.fake->count("GET", u"/api/cp/deployments"_s);
  // This server is already draining, so picking that entry must not cost a request.
  card(screen, "n")->findChild<QPushButton *>(u"server-status-n"_s)->menu()->findChild<QAction *>(u"status-draining"_s)->trigger();
  settle(4);
  EXPECT_TRUE(sent("PATCH", u"/api/cp/deployments/n"_s).isEmpty());
  sw.fake->reply("PATCH", u"/api/cp/deployments/n"_s, 200, Json::object());
  run(screen->act(u"n"_s, u"status"_s, u"disabled"_s));
  ASSERT_EQ(sent("PATCH", u"/api/cp/deployments/n"_s).size(), 1);
  EXPECT_EQ(FakeTransport::bodyOf(sent("PATCH", u"/api/cp/deployments/n"_s)[0]), (Json{{"status", "disabled"}}));
  EXPECT_EQ(lastSnack(), u"Saved."_s);
  // Exactly one more read: the accepted change reloads the list, and the unchanged choice before
  // it did not.
  EXPECT_EQ(sw.fake->count("GET", u"/api/cp/deployments"_s), reads + 1);

  // The server's detail becomes the message as it stands. The sync button must be usable again
  // afterwards, or a failed action would lock the server until the page is reopened.
  sw.fake->reply("POST", u"/api/cp/deployments/n/sync"_s, 502, Json{{"detail", "The server did not answer"}});
  run(screen->act(u"n"_s, u"sync"_s));
  EXPECT_EQ(lastSnack(), u"The server did not answer"_s);
  EXPECT_EQ(sw.fake->count("GET", u"/api/cp/deployments"_s), reads + 1); // no reload after a failure
  EXPECT_TRUE(card(screen, "n")->findChild<QPushButton *>(u"server-sync-n"_s)->isEnabled());
}

TEST_F(Servers, EachServerHoldsItsOwnActionMark) {
  auto *screen = open();
  sw.fake->reply("POST", u"/api/cp/deployments/r/rotate-key"_s, 200,
                 Json{{"deployment", {{"name", "Riverside"}}}, {"env", "CELL_SECRET=abcd1234"}});
  // Rotation waits twice, first on the question and then on the dialog showing the key, so the
  // task is kept and only run to its end after both are answered.
  auto rotating = screen->rotate(u"r"_s);
  QDialog *ask = waitFor(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  // The question uses the code because the listed record has no name, while the key dialog further
  // down takes "Riverside" from the reply.
  EXPECT_TRUE(e2e::shownTexts(ask).contains(u"riverside stops working until its .env carries the new key and it restarts."_s));
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  QDialog *key = waitFor(u"issuedKeyDialog"_s);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->findChild<QLabel *>(u"envBlock"_s)->text(), u"CELL_SECRET=abcd1234"_s);
  EXPECT_TRUE(e2e::shownTexts(key).contains(u"Key for Riverside"_s));
  // running() gives the name of the action holding that server, and an empty string when there is
  // none.
  EXPECT_EQ(screen->running(u"r"_s), u"rotate"_s);

  // another server's action starts and ends while the key is still shown: the key's server stays held
  sw.fake->reply("POST", u"/api/cp/deployments/n/check"_s, 200, Json{{"ok", true}});
  // This whole action runs while the rotation is still pending. With a single mark for the page,
  // its end would clear the rotation's hold.
  run(screen->act(u"n"_s, u"check"_s));
  EXPECT_EQ(lastSnack(), u"The server answered."_s);
  EXPECT_EQ(screen->running(u"n"_s), QString());
  EXPECT_EQ(screen->running(u"r"_s), u"rotate"_s);
  // Both cards are checked, since the hold must disable the buttons of its own server only.
  EXPECT_FALSE(card(screen, "r")->findChild<QPushButton *>(u"server-check-r"_s)->isEnabled());
  EXPECT_TRUE(card(screen, "n")->findChild<QPushButton *>(u"server-check-n"_s)->isEnabled());
  // and a press on the held server sends nothing
  run(screen->act(u"r"_s, u"check"_s));
  EXPECT_TRUE(sent("POST", u"/api/cp/deployments/r/check"_s).isEmpty());

  key->findChild<QPushButton *>(u"done"_s)->click();
  run(std::move(rotating));
  // The hold ends with the key dialog, not with the reply, so nothing else can be started on that
  // server while its key is on show.
  EXPECT_EQ(screen->running(u"r"_s), QString());
  EXPECT_EQ(sent("POST", u"/api/cp/deployments/r/rotate-key"_s).size(), 1);
}

TEST_F(Servers, AFailedListIsSaidAndTheAddButtonStays) {
  auto *screen = open(500, Json{{"detail", ""}});
  EXPECT_EQ(screen->panel()->state(), LoadingScreen::State::error);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Couldn't load servers."_s));
  // A list that cannot be read does not stop a new server from being added.
  EXPECT_TRUE(screen->scaffold()->addButton()->isVisible());
}

TEST_F(Servers, ANewServerIsCheckedSentOnceAndItsKeyShownOnce) {
  auto *screen = open();
  sw.fake->reply("POST", u"/api/cp/deployments"_s, 201,
                 Json{{"deployment", {{"name", "Pune 2"}}}, {"env", "CELL_ID=x\nCELL_SECRET=s3cr3t"}});
  auto adding = screen->addServer();
  QDialog *sheet = waitFor(u"addServerSheet"_s);
  ASSERT_TRUE(sheet);
  // The cast is unchecked and relies on the object name: a dialog called addServerSheet has to be
  // an AddServerSheet.
  auto *form = static_cast<AddServerSheet *>(sheet);
  auto *submit = form->submitButton();
  EXPECT_FALSE(submit->isEnabled()); // code, name and address first
  form->field(u"serverCode"_s)->setText(u"Pune_2"_s);
  form->field(u"serverName"_s)->setText(u"Pune 2"_s);
  form->field(u"serverApiUrl"_s)->setText(u"http://10.0.4.12:8000"_s);
  // The button asks only for the three fields to be filled. "Pune_2" is enough to enable it, and
  // its form is judged on the press.
  EXPECT_TRUE(submit->isEnabled());
  submit->click();
  settle(4);
  EXPECT_EQ(form->problemLabel()->text(), u"The code is 2–40 lowercase letters, digits or dashes, e.g. mumbai-2."_s);
  EXPECT_TRUE(sent("POST", u"/api/cp/deployments"_s).isEmpty());
  EXPECT_EQ(form->field(u"serverCode"_s)->text(), u"Pune_2"_s); // kept as typed

  // The underscore was what got the code refused. "Pune-2" passes with its capital and goes out as
  // "pune-2".
  form->field(u"serverCode"_s)->setText(u"Pune-2"_s);
  submit->click();
  QDialog *key = waitFor(u"issuedKeyDialog"_s);
  ASSERT_TRUE(key);
  ASSERT_EQ(sent("POST", u"/api/cp/deployments"_s).size(), 1);
  // Region and portal domain were left untouched and are sent as null, not omitted; the kind
  // defaults to shared.
  EXPECT_EQ(FakeTransport::bodyOf(sent("POST", u"/api/cp/deployments"_s)[0]).dump(),
            Json({{"code", "pune-2"}, {"name", "Pune 2"}, {"kind", "shared"}, {"region", nullptr},
                  {"api_url", "http://10.0.4.12:8000"}, {"portal_domain", nullptr}})
                .dump());
  EXPECT_EQ(key->findChild<QLabel *>(u"envBlock"_s)->text(), u"CELL_ID=x\nCELL_SECRET=s3cr3t"_s);
  key->findChild<QPushButton *>(u"copy"_s)->click();
  // Both lines must reach the clipboard unchanged, line break included, since they are meant to be
  // pasted as settings.
  EXPECT_EQ(QApplication::clipboard()->text(), u"CELL_ID=x\nCELL_SECRET=s3cr3t"_s);
  // Counted while the key is still on show, so the one extra read has to come after the dialog is
  // closed; the list is not reloaded behind the key.
  const int reads = sw.fake->count("GET", u"/api/cp/deployments"_s);
  key->findChild<QPushButton *>(u"done"_s)->click();
  run(std::move(adding));
  EXPECT_EQ(sw.fake->count("GET", u"/api/cp/deployments"_s), reads + 1);
}

} // namespace
} // namespace kavrel::superadmin
