// The AI chat and the online classes against the stand-in: a principal asks the assistant twice
// in one conversation and sees the credits fall, reopens it from the list; a teacher schedules
// an online class and finds it in the list, then deletes it.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/ai_assist/ai_chat_screen.h"
#include "features/ai_assist/online_classes_screen.h"
#include "features/ai_assist/tutor_screens.h"
#include "features/common/kv_controls.h"
#include "features/common/snack.h"
#include "support/fake_plugins.h"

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
