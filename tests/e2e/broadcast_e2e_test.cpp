// The principal's broadcast pages against the stand-in: templates fill the message, the channel
// choice swaps the template list and the log, and a send shows in the log it reloads.
#include "core/academic/json_read.h"
#include "core/values/clock.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/kv_picker.h"
#include "features/common/loading_panel.h"
#include "features/common/snack.h"
#include "features/messages/broadcast_screen.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace kavrel;
using namespace kavrel::e2e;
using messages::BroadcastKind;
using messages::BroadcastScreen;

namespace {

// Drives the broadcast page through its own methods in the signed-in window, then checks both what
// it shows and what the service stored. Each test signs in before open(), and a send is run to its
// end through test::run before lastSnack() is read. logOf() asks the service rather than the page,
// so a stored message can be told from one that is only displayed. A change of channel or dates
// reloads the log, so logSettled() has to come before the page's log is read.
class BroadcastE2e : public SignedInTest {
protected:
  // Two loads have to end: the page's own, which must reach filled, and the log panel's, which may
  // end in any state but loading, since a channel with no messages yet is a valid start. The check
  // is an EXPECT because ASSERT cannot be used in a function that returns a value, so after a
  // timeout the test is marked failed but goes on with the screen.
  BroadcastScreen *open(BroadcastKind kind) {
    auto *screen = new BroadcastScreen(kind, &window);
    screen->resize(window.size());
    screen->show();
    const bool ready = waitUntil([&] {
      return !screen->busy() && screen->state() == LoadingScreen::State::filled && !screen->logPanel()->busy() &&
             screen->logPanel()->state() != LoadingScreen::State::loading;
    });
    EXPECT_TRUE(ready);
    return screen;
  }

  // Gives false on a timeout instead of failing by itself; callers wrap it in ASSERT_TRUE so that
  // they stop before reading the rows of the previous channel or range.
  bool logSettled(BroadcastScreen *screen) {
    return waitUntil([&] {
      return !screen->logPanel()->busy() && screen->logPanel()->state() != LoadingScreen::State::loading;
    });
  }

  // Callers take front() as the message just sent, so they rely on the service listing the newest
  // first.
  std::vector<Json> logOf(const QString &channel) {
    return ApiClient::items(test::run(app->session().client.fresh().get(messages::sendLogPath(channel, {}, {}))));
  }
};

TEST_F(BroadcastE2e, StaffSmsTakesATemplateSendsNoHiddenSubjectAndShowsInTheLog) {
  signIn("principal");
  BroadcastScreen *screen = open(BroadcastKind::employees);
  ASSERT_EQ(screen->logPanel()->state(), LoadingScreen::State::filled); // the seeded SMS log
  for (const Json &row : screen->log()) EXPECT_EQ(academic::textAt(row, "channel"), u"sms"_s);

  screen->chooseTemplate(u"fee_reminder"_s);
  EXPECT_TRUE(screen->messageField()->toPlainText().startsWith(u"Dear parent, the term fee"_s));

  // e-mail: the other template list and log; a template's subject fills a blank subject only
  screen->chooseEmail(true);
  ASSERT_TRUE(logSettled(screen));
  EXPECT_TRUE(screen->subjectShown());
  for (const Json &row : screen->log()) EXPECT_EQ(academic::textAt(row, "channel"), u"email"_s);
  screen->subjectField()->setText(u"Typed subject"_s);
  screen->chooseTemplate(u"staff_meeting"_s);
  EXPECT_EQ(screen->subjectField()->text(), u"Typed subject"_s);
  EXPECT_EQ(screen->messageField()->toPlainText(), u"The staff meeting moves to 3 pm in the library."_s);

  // back on SMS the subject is hidden: it stays typed but is not sent
  screen->chooseEmail(false);
  ASSERT_TRUE(logSettled(screen));
  EXPECT_FALSE(screen->subjectShown());
  EXPECT_EQ(screen->subjectField()->text(), u"Typed subject"_s);
  // One choice gives two stored values: the label "Teaching department" for people to read and the
  // value "teacher", both checked in the log row below.
  screen->chooseDepartment(u"Teaching"_s);
  // Cleared so that the text read after the send cannot be one left by an earlier step.
  clearLastSnack();
  test::run(screen->send());
  EXPECT_TRUE(lastSnack().startsWith(u"No SMS provider connected — delivered in-app to "_s)) << lastSnack().toStdString();
  EXPECT_TRUE(screen->messageField()->toPlainText().isEmpty());

  const std::vector<Json> sms = logOf(u"sms"_s);
  ASSERT_FALSE(sms.empty());
  const Json &sent = sms.front();
  EXPECT_EQ(academic::textAt(sent, "audience_label"), u"Teaching department"_s);
  EXPECT_EQ(academic::textAt(sent, "audience_value"), u"teacher"_s);
  EXPECT_FALSE(sent.contains("subject")); // the hidden subject was not sent
  // the log's day is the stamp's text before its "T"
  const QString day = academic::textAt(sent, "created_at").section(u'T', 0, 0);
  // A stamp such as 2027-02-19T09:30:00 gives 2027-02-19, ten characters. section() returns the
  // whole text when there is no "T", so a longer stamp without one stops here.
  ASSERT_EQ(day.size(), 10) << day.toStdString();
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(u"Teaching department · "_s + day); }))
      << shownTexts(screen).join(u" | "_s).toStdString();
}

// The last snack is not cleared between these steps. Each step expects a different sentence, so
// one left over cannot pass for the next.
TEST_F(BroadcastE2e, ChecksComeBeforeAnythingIsSent) {
  signIn("principal");
  // Taken before any attempt, so that an equal count afterwards shows that neither refused
  // WhatsApp send was stored.
  const size_t before = logOf(u"whatsapp"_s).size();
  BroadcastScreen *whatsapp = open(BroadcastKind::whatsapp);
  test::run(whatsapp->send()); // neither template nor message: the template is asked for first
  EXPECT_EQ(lastSnack(), u"Please select a WhatsApp template"_s);
  // Choosing a template also fills the message, so the field is cleared next to leave the message
  // as the one thing missing.
  whatsapp->chooseTemplate(u"ptm_invite"_s);
  whatsapp->messageField()->clear();
  test::run(whatsapp->send());
  EXPECT_EQ(lastSnack(), u"Please enter the message"_s);
  EXPECT_EQ(logOf(u"whatsapp"_s).size(), before);

  BroadcastScreen *app = open(BroadcastKind::studentApp);
  app->messageField()->setPlainText(u"Sports day is on Friday."_s);
  test::run(app->send());
  EXPECT_EQ(lastSnack(), u"Please enter a title"_s);

  BroadcastScreen *students = open(BroadcastKind::students);
  students->setOneSection(true);
  students->messageField()->setPlainText(u"Bring your atlas tomorrow."_s);
  test::run(students->send());
  EXPECT_EQ(lastSnack(), u"Please pick the class and section to message"_s);
}

TEST_F(BroadcastE2e, OneSectionIsNamedByItsClassAndAFutureRangeAsksForOtherDates) {
  signIn("principal");
  ApiClient &client = app->session().client;
  const std::vector<Json> classes = ApiClient::items(test::run(client.get(u"/api/erp/classes"_s)));
  const std::vector<Json> sections = ApiClient::items(test::run(client.get(u"/api/erp/sections"_s)));
  ASSERT_FALSE(sections.empty());
  const Json &section = sections.front();
  // A section row carries only the id of its class; the name expected in the audience label has to
  // be looked up among the classes.
  const QString classId = academic::textAt(section, "class_id");
  QString className;
  for (const Json &c : classes)
    if (academic::textAt(c, "id") == classId) className = academic::textAt(c, "name");

  BroadcastScreen *screen = open(BroadcastKind::students);
  screen->setOneSection(true);
  screen->chooseClass(classId);
  screen->chooseSection(academic::textAt(section, "id"));
  screen->messageField()->setPlainText(u"Bring your atlas tomorrow."_s);
  test::run(screen->send());
  EXPECT_TRUE(lastSnack().startsWith(u"No SMS provider connected"_s)) << lastSnack().toStdString();
  // A copy, not a reference: logOf() returns a temporary vector, which is gone at the end of this
  // statement.
  const Json sent = logOf(u"sms"_s).front();
  EXPECT_EQ(academic::textAt(sent, "audience_type"), u"section"_s);
  EXPECT_EQ(academic::textAt(sent, "audience_label"), className + u" — Section "_s + academic::textAt(section, "name"));

  // Starts tomorrow with no end date. The service's SMS log holds at least the message just sent,
  // so the empty log checked below comes from the refused range and not from a lack of messages.
  screen->setRange(Clock::today().addDays(1), std::nullopt);
  ASSERT_TRUE(logSettled(screen));
  EXPECT_TRUE(screen->log().empty());
  EXPECT_TRUE(waitUntil([&] {
    const QStringList shown = shownTexts(screen);
    return shown.contains(u"Fix the dates above to see the log."_s) && shown.contains(u"The From date cannot be in the future."_s);
  }));
}

} // namespace
