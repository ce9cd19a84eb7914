// The AI chat and the online classes against the stand-in: a principal asks the assistant twice
// in one conversation and sees the credits fall, reopens it from the list; a teacher schedules
// an online class and finds it in the list, then deletes it.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/ai_assist/ai_chat_screen.h"
#include "features/ai_assist/online_classes_screen.h"
#include "features/ai_assist/tutor_screens.h"
#include "features/ai_assist/upgrade_sheet.h"
#include "features/common/kv_controls.h"
#include "features/common/snack.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QLabel>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::ai_assist;

namespace {

class AiAssistRoad : public SignedInTest {
protected:
  template <typename W> W *put(W *w) {
    w->setParent(&window);
    w->resize(window.size());
    w->show();
    return w;
  }
  void TearDown() override { Plugins::resetForTest(); }
  static bool filled(const LoadingScreen *s) { return s->state() == LoadingScreen::State::filled && !s->busy(); }
};

TEST_F(AiAssistRoad, PrincipalAsksInOneConversation) {
  signIn("principal");
  auto *chat = put(new AiChatScreen(roleAssistantArgs(u"principal"_s)));
  auto *chip = chat->findChild<KvChip *>(u"quotaChip"_s);
  ASSERT_TRUE(waitUntil([&] { return filled(chat) && chip->isVisibleTo(chat); }));
  const QString before = chip->label();
  EXPECT_FALSE(chat->notice()); // the demo school's plan carries its AI: no trial, no notice
  test::run(chat->send(u"How many students are enrolled?"_s));
  ASSERT_FALSE(chat->hasFailed());
  ASSERT_TRUE(chat->conversationId());
  const QString conversation = *chat->conversationId();
  EXPECT_TRUE(chat->messages().back().text.contains(u"students are active"_s));
  test::run(chat->send(u"And how many staff?"_s));
  EXPECT_EQ(chat->conversationId(), conversation);
  EXPECT_NE(chip->label(), before);
  EXPECT_TRUE(chip->label().endsWith(u" of 50 credits"_s));

  // the conversation list holds it, and its messages read back in order
  const std::vector<Json> listed = test::run(app->session().api.ai.tutorConversations());
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(QString::fromStdString(listed.front()["id"].get<std::string>()), conversation);
  const std::vector<Json> messages = test::run(app->session().api.family.tutorMessages(conversation));
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[2]["content"], "And how many staff?");
}

// The sheet the chat opens when the allowance is spent, once it shows.
UpgradeSheet *upgradeShown() {
  for (QWidget *w : QApplication::allWidgets())
    if (auto *d = qobject_cast<UpgradeSheet *>(w); d && d->isVisible()) return d;
  return nullptr;
}

// A question asked on the screen; an enquiry it opens is waited for and closed. True when it opened.
bool askAndCloseEnquiry(AiChatScreen *chat, const QString &question) {
  auto asking = chat->send(question);
  UpgradeSheet *sheet = nullptr;
  waitUntil([&] { return !chat->isBusy() || (sheet = upgradeShown()) != nullptr; });
  if (sheet) sheet->reject();
  test::run(std::move(asking));
  return sheet != nullptr;
}

TEST_F(AiAssistRoad, ABasicSchoolsTrialThenTheWall) {
  // Sunrise Academy is on Basic: no AI of its own, ten free assistant questions for each person
  signInEmail(u"head@sunrise.example"_s);
  auto *chat = put(new AiChatScreen(roleAssistantArgs(u"principal"_s)));
  auto *chip = chat->findChild<KvChip *>(u"quotaChip"_s);
  ASSERT_TRUE(waitUntil([&] { return filled(chat) && chip->isVisibleTo(chat) && chat->notice(); }));
  EXPECT_EQ(chip->label(), u"10 of 10 credits"_s);
  EXPECT_TRUE(chat->notice()->startsWith(u"AI is not set up for this school yet"_s)) << chat->notice()->toStdString();
  for (int i = 1; i <= 10; ++i) {
    const bool enquiry = askAndCloseEnquiry(chat, u"How many students are enrolled? (%1)"_s.arg(i));
    ASSERT_FALSE(chat->hasFailed()) << i;
    EXPECT_TRUE(chat->messages().back().text.contains(u"students are active"_s)) << i;
    // the last free answer says the trial is spent, and offers the enquiry with it
    EXPECT_EQ(enquiry, i == 10) << i;
    ASSERT_TRUE(chat->quota());
    EXPECT_EQ(chat->quota()->remaining, 10 - i);
  }
  // the eleventh is answered with the wall's sentence, a locked quota and the enquiry
  EXPECT_TRUE(askAndCloseEnquiry(chat, u"What is today's attendance?"_s));
  EXPECT_FALSE(chat->hasFailed());
  EXPECT_TRUE(chat->messages().back().text.startsWith(u"You have used the 10 free questions"_s)) << chat->messages().back().text.toStdString();
  EXPECT_TRUE(chat->quota()->locked);
  EXPECT_EQ(chip->label(), u"No credits left"_s);
  // nothing past the wall was kept as asked: the conversation holds the ten answered
  const std::vector<Json> messages = test::run(app->session().api.family.tutorMessages(*chat->conversationId()));
  EXPECT_EQ(messages.size(), 20u);

  // opened again, the chat reads the spent trial at once
  auto *again = put(new AiChatScreen(roleAssistantArgs(u"principal"_s)));
  ASSERT_TRUE(waitUntil([&] { return filled(again) && again->quota(); }));
  EXPECT_TRUE(again->quota()->locked);
  EXPECT_EQ(again->quota()->limit, 10);
  EXPECT_EQ(again->findChild<KvChip *>(u"quotaChip"_s)->label(), u"No credits left"_s);

  // every other tool of the plan stays off with its sentence
  ApiClient &api = app->session().client;
  try {
    test::run(api.post(u"/api/ai/teacher/generate"_s, Json{{"topic", "Fractions"}, {"kind", "quiz"}}));
    ADD_FAILURE() << "a quiz was drafted on a plan without AI";
  } catch (const ApiError &e) {
    EXPECT_EQ(e.status, 403);
  }
}

TEST_F(AiAssistRoad, TeacherSchedulesAClassThatTheListShows) {
  [[maybe_unused]] const test::FakePlugins fakes = test::installFakePlugins();
  signIn("teacher");
  auto *desk = put(new OnlineClassesScreen(false));
  ASSERT_TRUE(waitUntil([&] { return filled(desk); }));
  ASSERT_FALSE(desk->classes().empty());
  EXPECT_TRUE(desk->runningClass()); // the demo school has a class running now
  ASSERT_FALSE(desk->sections().empty());
  const Json section = desk->sections().front();
  desk->openForm();
  desk->setFormValue("title", u"Road test class"_s);
  desk->chooseClass(QString::fromStdString(section["class_id"].get<std::string>()));
  desk->setFormValue("section", QString::fromStdString(section["id"].get<std::string>()));
  std::optional<QString> subject;
  const std::vector<Json> subjects = test::run(app->session().api.erp.subjects());
  for (const Json &s : subjectChoices(subjects, QString::fromStdString(section["class_id"].get<std::string>())))
    if (!subject) subject = QString::fromStdString(s["id"].get<std::string>());
  ASSERT_TRUE(subject);
  desk->setFormValue("subject", *subject);
  desk->setFormValue("date", QDate::currentDate().addDays(5).toString(Qt::ISODate));
  desk->setFormValue("start", u"09:15"_s);
  desk->setFormValue("end", u"10:00"_s);
  test::run(desk->save());
  EXPECT_EQ(lastSnack(), u"Online class scheduled ✓"_s);
  ASSERT_TRUE(waitUntil([&] {
    for (const Json &r : desk->classes())
      if (r.value("title", Json()) == "Road test class") return true;
    return false;
  }));
  ASSERT_TRUE(waitUntil([&] { return shownTexts(desk).join(u'\n').contains(u"Road test class"_s); }));
}

TEST_F(AiAssistRoad, StudentFindsATutorAndSendsARequest) {
  signIn("student");
  auto *directory = put(new FindTutorScreen);
  ASSERT_TRUE(waitUntil([&] { return filled(directory); }));
  ASSERT_FALSE(directory->tutors().empty());
  directory->setMode(u"online"_s);
  ASSERT_TRUE(waitUntil([&] { return filled(directory) && directory->mode() == u"online"; }));
  for (const Json &t : directory->tutors()) EXPECT_EQ(t["mode"], "online");
  auto *sheet = new BookSessionSheet(directory->tutors().front(), directory);
  sheet->show();
  test::run(sheet->send());
  ASSERT_TRUE(sheet->reply());
  EXPECT_EQ(sheet->reply()->value("status", Json()), "requested");
  EXPECT_TRUE(sheet->reply()->contains("student_id")); // the demo student's own id went with it
  ASSERT_TRUE(waitUntil([&] { return shownTexts(sheet).contains(u"Request sent"_s); }));
}

} // namespace
