// The AI chat on a scripted service: personas, the credit chip, the provider notice, the
// colours of bold figures, the conversation carried from answer to answer, a failed ask, the
// upgrade enquiry after an allowance used up, and the enquiry's own form.
#include "features/ai_assist/ai_chat_rules.h"
#include "features/ai_assist/ai_chat_screen.h"
#include "core/session/role_key.h"
#include "features/ai_assist/answer_view.h"
#include "features/ai_assist/register_ai_assist.h"
#include "features/common/ask_ai_button.h"
#include "features/ai_assist/upgrade_sheet.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::ai_assist {
namespace {

using test::settle;

// The third argument may be left out and counts as false. For a superadmin either flag alone turns
// platform into admin, while a principal stays principal with the third one set. A login with no
// role at all falls back to teacher.
TEST(AiPersona, ByRoleAndSchool) {
  EXPECT_EQ(assistantPersonaFor(u"principal"_s, false), u"principal"_s);
  EXPECT_EQ(assistantPersonaFor(u"principal"_s, false, true), u"principal"_s);
  EXPECT_EQ(assistantPersonaFor(u"superadmin"_s, false), u"platform"_s);
  EXPECT_EQ(assistantPersonaFor(u"superadmin"_s, false, true), u"admin"_s);
  EXPECT_EQ(assistantPersonaFor(u"superadmin"_s, true), u"admin"_s);
  EXPECT_EQ(assistantPersonaFor(std::nullopt, false), u"teacher"_s);
}

// The first three values are limit, remaining and locked. A lock, or a remainder of zero or less,
// reads as no credits: -2 gives the same text as a locked 0. One credit of 10 is drawn in another
// colour than 7 of 10, and the fourth flag takes the chip away altogether.
TEST(AiQuotaChip, ColoursByWhatIsLeft) {
  EXPECT_EQ(quotaChip({10, 0, true, false})->text, u"No credits left"_s);
  EXPECT_EQ(quotaChip({10, -2, false, false})->text, u"No credits left"_s);
  const auto one = quotaChip({10, 1, false, false});
  EXPECT_EQ(one->text, u"1 of 10 credits"_s);
  EXPECT_EQ(one->fg, opaque(0xB45309));
  EXPECT_EQ(quotaChip({10, 7, false, false})->fg, opaque(0x4B5A75));
  EXPECT_FALSE(quotaChip({10, 7, false, true}));
}

// The notice needs a JSON boolean false. A missing key and the string "false" both give no notice.
// A blank provider and "mock" count as no provider and share one text, while a named provider such
// as openai gets the other.
TEST(AiProviderNotice, OnlyWhenLiveIsFalse) {
  const QString notSetUp = *providerNotice(Json{{"live", false}});
  EXPECT_TRUE(notSetUp.startsWith(u"AI is not set up"_s));
  EXPECT_EQ(providerNotice(Json{{"live", false}, {"provider", "mock"}}), notSetUp);
  EXPECT_EQ(providerNotice(Json{{"live", false}, {"provider", ""}}), notSetUp);
  EXPECT_TRUE(providerNotice(Json{{"live", false}, {"provider", "openai"}})->startsWith(u"The AI service is reachable"_s));
  EXPECT_FALSE(providerNotice(Json{{"live", true}}));
  EXPECT_FALSE(providerNotice(Json{{"provider", "x"}}));
  EXPECT_FALSE(providerNotice(Json{{"live", "false"}}));
}

// The colour comes from the status words in the bold run or, when it is a bare figure, from the
// text around it. In the long sentence "overdue" stands too far before the 5 to count, so the 5
// stays plain.
TEST(AiFigures, BoldRunsTakeTheirStatusColour) {
  struct Case {
    const char *answer;
    std::vector<std::pair<const char *, std::optional<Argb>>> runs;
  };
  const std::optional<Argb> none;
  const Case cases[] = {
      {"Students absent today: **4**", {{"4", verdictBad}}},
      {"Fees: **12 paid**", {{"12 paid", verdictGood}}},
      {"**pending** and **overdue**", {{"pending", verdictWaiting}, {"overdue", verdictBad}}},
      // the text before 30 holds both a good and a bad word
      {"paid **120** and unpaid **30**", {{"120", verdictGood}, {"30", none}}},
      {"**up-to-date** then **up**", {{"up-to-date", none}, {"up", verdictGood}}},
      {"overdue, then a long stretch of words that say nothing at all about it here **5**", {{"5", none}}},
      {"absent **2** and absent **2**", {{"2", verdictBad}, {"2", verdictBad}}},
  };
  for (const Case &c : cases) {
    // One builder serves the whole answer and is asked for its runs in the order they stand there,
    // so the repeated 2 is asked for twice and has to get its colour both times.
    FigureBuilder b = FigureBuilder::forAnswer(QString::fromUtf8(c.answer));
    for (const auto &[run, colour] : c.runs) EXPECT_EQ(b.colourFor(QString::fromUtf8(run)), colour) << c.answer << " / " << run;
  }
  // a run over a line break is judged by its own words
  FigureBuilder across = FigureBuilder::forAnswer(u"overdue **3\nlate**"_s);
  // The run is asked for with a space where the answer has its line break, so the builder has to
  // match the two.
  EXPECT_EQ(across.colourFor(u"3 late"_s), verdictBad);
}

TEST(AiAnswerView, DrawsMarkdownWithoutLoadingAnything) {
  // The image points at a local file, so an img tag in the result could make the view read from
  // disk. The raw b tag must come out as text and not as markup.
  const QString html = answerHtml(u"## Fees\n\nUnpaid: **30**\n\n![x](file:///etc/passwd) <b>raw</b> [site](https://x.example)"_s);
  EXPECT_FALSE(html.contains(u"<img"_s));
  EXPECT_FALSE(html.contains(u"<b>raw"_s));
  EXPECT_TRUE(html.contains(u"&lt;b&gt;raw"_s) || html.contains(u"raw"_s));
  EXPECT_TRUE(html.contains(u"#d41f1f"_s, Qt::CaseInsensitive)); // 30 in red
}

// Signs in a principal and answers the AI paths from the fields below; other requests fall through
// to the handler that was there before. A test may change quota before open(), and has to fill
// asks before it sends a question.
struct Chat : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  std::function<test::Scripted(const HttpRequest &)> base;
  std::deque<test::Scripted> asks; // the last repeats
  QList<Json> askBodies;
  Json quota = Json{{"limit", 10}, {"remaining", 7}};

  void SetUp() override {
    fakes = test::installFakePlugins();
    sw.signIn(1, "principal");
    // Kept before the handler is replaced. Taken afterwards, base would hold the new handler,
    // which would then call itself without end for a path it doesn't know.
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r);
      if (path == u"/api/ai/provider") return json(200, Json{{"live", true}});
      // The quota request carries its persona in the query, so the path is matched by its
      // beginning.
      if (path.startsWith(u"/api/ai/assistant/quota")) return json(200, quota);
      if (path == u"/api/ai/assistant/ask" || path == u"/api/ai/tutor/ask") {
        askBodies << test::FakeTransport::bodyOf(r);
        // front() needs at least one scripted answer. The last one is not popped, so further asks
        // get it again.
        test::Scripted s = asks.front();
        if (asks.size() > 1) asks.pop_front();
        return s;
      }
      if (path == u"/api/ai/assistant/lead") return json(201, Json{{"status", "received"}});
      return base(r);
    };
  }
  void TearDown() override { Plugins::resetForTest(); }
  static test::Scripted json(int status, const Json &j) { return {status, QByteArray::fromStdString(j.dump())}; }
  // The window is the parent and so owns the screen. The wait ends after 50 rounds even if the
  // screen is still busy, which then shows up as a failed check in the test.
  AiChatScreen *open(ChatArgs args) {
    auto *s = new AiChatScreen(std::move(args), &sw.window);
    s->resize(600, 700);
    sw.window.show();
    s->show();
    for (int i = 0; i < 50 && s->busy(); ++i) settle(2);
    return s;
  }
  // The sheet is opened from inside send(), so a test has no pointer to it and looks through the
  // application's widgets. Null means it is not visible yet, and the caller tries again.
  static UpgradeSheet *upgradeSheet() {
    for (QWidget *w : QApplication::allWidgets())
      if (auto *d = qobject_cast<UpgradeSheet *>(w); d && d->isVisible()) return d;
    return nullptr;
  }
};

TEST_F(Chat, CarriesTheConversationAndTheAllowance) {
  asks = {json(200, Json{{"answer", "First."}, {"conversation_id", "c1"}, {"quota", {{"limit", 10}, {"remaining", 6}}}}),
          json(200, Json{{"answer", ""}, {"conversation_id", ""}})};
  AiChatScreen *chat = open(roleAssistantArgs(u"principal"_s));
  auto *chip = chat->findChild<KvChip *>(u"quotaChip"_s);
  EXPECT_EQ(chip->label(), u"7 of 10 credits"_s);
  // Blank text is dropped before anything happens: no request goes out and no message is added.
  test::run(chat->send(u"   "_s));
  EXPECT_TRUE(askBodies.isEmpty());
  EXPECT_TRUE(chat->messages().empty());

  test::run(chat->send(u"  How many students?  "_s));
  ASSERT_EQ(askBodies.size(), 1);
  // The whole body is compared, so this also checks that the question is trimmed and that a first
  // ask has no conversation_id key.
  EXPECT_EQ(askBodies[0], (Json{{"question", "How many students?"}, {"persona", "principal"}}));
  EXPECT_EQ(chat->conversationId(), u"c1"_s);
  // The scripted quota path still says 7, so the 6 can only come from the quota inside the answer.
  EXPECT_EQ(chip->label(), u"6 of 10 credits"_s);

  test::run(chat->send(u"And staff?"_s));
  EXPECT_EQ(askBodies[1].value("conversation_id", Json()), Json("c1"));
  EXPECT_EQ(chat->conversationId(), u"c1"_s); // an empty id keeps the open one
  ASSERT_EQ(chat->messages().size(), 4u);
  EXPECT_EQ(chat->messages()[3].text, u"(no answer)"_s);
  EXPECT_FALSE(chat->messages()[3].mine);
}

TEST_F(Chat, AFailedAskKeepsTheQuestionAndTheConversation) {
  // The answers are used in this order: the first opens c9, the second fails, and the third, which
  // names no conversation, answers the question asked again.
  asks = {json(200, Json{{"answer", "Yes."}, {"conversation_id", "c9"}}), json(500, Json{{"detail", "boom"}}),
          json(200, Json{{"answer", "Now."}})};
  AiChatScreen *chat = open(teacherAssistantArgs());
  test::run(chat->send(u"One"_s));
  test::run(chat->send(u"Two"_s));
  EXPECT_TRUE(chat->hasFailed());
  EXPECT_FALSE(chat->isBusy());
  EXPECT_EQ(chat->messages().back().text, u"Two"_s);
  EXPECT_EQ(chat->conversationId(), u"c9"_s);
  settle(2);
  auto *failed = chat->findChild<QLabel *>(u"askFailed"_s);
  ASSERT_TRUE(failed && failed->isVisibleTo(chat));
  EXPECT_EQ(failed->text(), u"The tutor couldn't answer just then. Try asking again."_s);
  // The box is emptied although the ask failed. The question is not lost, since it stays as the
  // last message.
  EXPECT_TRUE(chat->input()->toPlainText().isEmpty());
  test::run(chat->send(u"Two"_s));
  EXPECT_FALSE(chat->hasFailed());
  EXPECT_EQ(askBodies.back().value("conversation_id", Json()), Json("c9"));
}

// The tutor's body has the question and no persona. A numeric id is kept as text, 42 becoming
// "42", and a null id leaves the open conversation as it is. A reply without an answer shows the
// same text as an empty one.
TEST_F(Chat, TutorModeAsksTheTutorWithoutCredits) {
  asks = {json(200, Json{{"answer", "Light makes food."}, {"conversation_id", 42}}), json(200, Json{{"conversation_id", nullptr}})};
  AiChatScreen *chat = open(studentTutorArgs());
  EXPECT_FALSE(chat->findChild<KvChip *>(u"quotaChip"_s)->isVisibleTo(chat));
  test::run(chat->send(u"Explain photosynthesis"_s));
  EXPECT_EQ(askBodies[0], (Json{{"question", "Explain photosynthesis"}}));
  EXPECT_EQ(chat->conversationId(), u"42"_s);
  test::run(chat->send(u"More"_s));
  EXPECT_EQ(chat->conversationId(), u"42"_s);
  EXPECT_EQ(chat->messages().back().text, u"(no answer)"_s);
  EXPECT_EQ(sw.fake->count("GET", u"/api/ai/assistant/quota?persona=student"_s), 0);
}

TEST_F(Chat, AnAllowanceUsedUpShowsTheAnswerThenTheEnquiry) {
  quota = Json{{"limit", 4}, {"remaining", 0}, {"locked", true}};
  asks = {json(200, Json{{"answer", "Here."}, {"conversation_id", "c1"}})};
  AiChatScreen *chat = open(roleAssistantArgs(u"principal"_s));
  EXPECT_EQ(chat->findChild<KvChip *>(u"quotaChip"_s)->label(), u"No credits left"_s);
  // The task is held and not run to its end, because send() doesn't finish while the sheet is
  // open. The test has to find the sheet and close it first.
  auto asking = chat->send(u"Fees?"_s);
  UpgradeSheet *sheet = nullptr;
  for (int i = 0; i < 50 && !sheet; ++i) {
    settle(2);
    sheet = upgradeSheet();
  }
  ASSERT_TRUE(sheet);
  EXPECT_EQ(chat->messages().back().text, u"Here."_s);
  // The answer is already on show, yet the chat counts as busy and Send stays off until the sheet
  // is closed.
  EXPECT_TRUE(chat->isBusy());
  EXPECT_FALSE(chat->findChild<QPushButton *>(u"sendQuestion"_s)->isEnabled());
  sheet->reject();
  test::run(std::move(asking));
  EXPECT_FALSE(chat->isBusy());
}

TEST_F(Chat, EnquiryNeedsNameAndPhoneAndSendsOnlyWhatIsGiven) {
  AiChatScreen *chat = open(roleAssistantArgs(u"principal"_s));
  auto *sheet = new UpgradeSheet(u"principal"_s, AiQuota{20, 0, true, false}, chat);
  sheet->show();
  auto *name = sheet->findChild<QLineEdit *>(u"name"_s);
  auto *phone = sheet->findChild<QLineEdit *>(u"phone"_s);
  name->setText(u"   "_s);
  test::run(sheet->submitForm());
  int required = 0;
  // Lines are counted by whether they show, as finding one by name doesn't prove it is visible.
  // The name of three spaces counts as missing, just like the untouched phone, which makes 2.
  for (QLabel *l : sheet->findChildren<QLabel *>(u"requiredLine"_s)) required += l->isVisibleTo(sheet);
  EXPECT_EQ(required, 2);
  EXPECT_EQ(sw.fake->count("POST", u"/api/ai/assistant/lead"_s), 0);
  bool header = false;
  for (QLabel *l : sheet->findChildren<QLabel *>()) header = header || l->text() == u"All 20 free credits used in this portal."_s;
  EXPECT_TRUE(header);

  name->setText(u"  Asha Rao "_s);
  // The phone is trimmed but its form is not checked, so "+91 98x" goes out as typed.
  phone->setText(u" +91 98x "_s);
  sheet->findChild<QPushButton *>(u"intentPlus"_s)->click();
  EXPECT_EQ(sheet->submitButton()->text(), u"Talk to us about Plus"_s);
  test::run(sheet->submitForm());
  Json sent;
  for (const HttpRequest &r : sw.fake->requests)
    if (test::FakeTransport::pathOf(r) == u"/api/ai/assistant/lead") sent = test::FakeTransport::bodyOf(r);
  // Equality with the full object proves that fields left empty are not sent as blank keys.
  EXPECT_EQ(sent, (Json{{"intent", "plus"}, {"name", "Asha Rao"}, {"phone", "+91 98x"}, {"persona", "principal"}}));
}

TEST_F(Chat, HistoryReopensAConversation) {
  sw.fake->reply("GET", u"/api/ai/tutor/conversations?limit=100"_s, 200,
                 Json{{"items", {{{"id", 7}, {"title", ""}, {"updated_at", "2026-03-01T10:00:00Z"}}}}});
  // The first message has a time that can't be read. It must still be listed, with its time left
  // blank.
  sw.fake->reply("GET", u"/api/ai/tutor/conversations/7?limit=100"_s, 200,
                 Json{{"items", {{{"role", "user"}, {"content", "Hi"}, {"created_at", "bad"}},
                                 {{"role", "assistant"}, {"content", "Hello"}, {"created_at", "2026-03-01T10:00:00Z"}}}}});
  AiChatScreen *chat = open(studentTutorArgs());
  // history() waits for a choice, so the task is held while the test looks for the row and clicks
  // it.
  auto picking = chat->history();
  QWidget *row = nullptr;
  for (int i = 0; i < 50 && !row; ++i) {
    settle(2);
    for (QWidget *w : QApplication::allWidgets())
      if (w->objectName() == u"conversationRow" && w->isVisible()) row = w;
  }
  ASSERT_TRUE(row);
  bool untitled = false;
  for (QLabel *l : row->findChildren<QLabel *>()) untitled = untitled || l->text() == u"Untitled conversation"_s;
  EXPECT_TRUE(untitled);
  qobject_cast<PlatformRow *>(row)->click();
  test::run(std::move(picking));
  // The messages of the chosen conversation may still be loading when the picking task ends, so
  // the checks wait until the chat is idle.
  for (int i = 0; i < 50 && chat->isBusy(); ++i) settle(2);
  EXPECT_EQ(chat->conversationId(), u"7"_s);
  ASSERT_EQ(chat->messages().size(), 2u);
  EXPECT_TRUE(chat->messages()[0].mine);
  EXPECT_TRUE(chat->messages()[0].at.isEmpty());
  EXPECT_FALSE(chat->messages()[1].mine);
  chat->newChat();
  EXPECT_TRUE(chat->messages().empty());
  EXPECT_FALSE(chat->conversationId());
}

} // namespace
} // namespace kavrel::ai_assist

namespace kavrel::ai_assist {
namespace {

TEST_F(Chat, TheAiButtonOpensTheAssistantOfTheRole) {
  // The button builds its page through a factory, which has to be registered before
  // openAssistant() is called.
  registerAiAssistScreens();
  ASSERT_TRUE(AskAiButton::hasPageFactory());
  AskAiButton::openAssistant(&sw.window, u"parent"_s);
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  auto *chat = qobject_cast<AiChatScreen *>(sw.navigator.pushed[0]);
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->args().title, u"AI Assistant"_s);
  EXPECT_EQ(chat->args().mode, AiMode::assistant);
  EXPECT_EQ(chat->args().blurb, assistantBlurb(u"parent"_s));
  EXPECT_EQ(chat->args().suggestions, assistantPrompts(u"parent"_s));
  EXPECT_FALSE(chat->args().showHistory);
  delete chat;
  // The factory is static and would outlive this test, so it is cleared for the tests that follow.
  AskAiButton::setPageFactory({});
}

} // namespace
} // namespace kavrel::ai_assist
