/*
 * Checks the school chooser in two ways: static text helpers fed with hand-built membership lists,
 * and live widgets driven through a session that talks to a scripted service. The widget tests
 * fill in the fixture's memberships and replies first, log in, and only then build the screen
 * inside the fixture's window and show it. The switch tests then click a row and read the outcome
 * from the session. settle() stands between each click and the session checks, because the switch
 * finishes asynchronously.
 */
#include "auth_fixture.h"
#include "features/auth/school_picker_screen.h"
#include "features/common/snack.h"

#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::auth;
using namespace kavrel::test;

namespace {
// Builds memberships from pairs of school id and role. The name is made from the id, so "a"
// becomes "School a", which the one-school introduction quotes. Pairs that repeat an id stand for
// several roles at the same school.
std::vector<Membership> ms(std::initializer_list<std::pair<const char *, const char *>> rows) {
  std::vector<Membership> out;
  for (auto [school, role] : rows) {
    Membership m;
    m.schoolId = QString::fromLatin1(school);
    m.schoolName = u"School "_s + m.schoolId;
    m.role = QString::fromLatin1(role);
    out.push_back(m);
  }
  return out;
}
} // namespace

TEST(SchoolPicker, TitlesAndIntroductions) {
  struct Case {
    std::vector<Membership> list;
    const char16_t *title;
    const char16_t *intro;
  };
  // The title turns to "Choose a role" when several rows share a single school; one lone row still
  // says "Choose a school". When a school repeats among others, the sentence counts roles and
  // schools separately: the seven rows over a, b and c give "7 roles across three schools". Small
  // counts are spelled out, while 6 and 7 appear as digits.
  const std::vector<Case> cases{
      {ms({{"a", "principal"}, {"b", "teacher"}}), u"Choose a school",
       u"You are a member of two schools. Pick the one you want to open."},
      {ms({{"a", "principal"}}), u"Choose a school", u"You are a member of one school. Pick the one you want to open."},
      {ms({{"a", "principal"}, {"a", "teacher"}, {"a", "parent"}}), u"Choose a role",
       u"You have three roles at School a. Pick the one you want to open."},
      {ms({{"a", "principal"}, {"a", "teacher"}, {"b", "parent"}, {"b", "teacher"}, {"c", "hr"}, {"c", "staff"},
           {"c", "tutor"}}),
       u"Choose a school", u"You have 7 roles across three schools. Pick the one you want to open."},
      {ms({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}, {"f", "6"}}), u"Choose a school",
       u"You are a member of 6 schools. Pick the one you want to open."},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(SchoolPickerScreen::pickerTitle(c.list), QString::fromUtf16(c.title));
    EXPECT_EQ(SchoolPickerScreen::pickerIntro(c.list), QString::fromUtf16(c.intro));
  }
  // Known role keys have a label of their own, which need not resemble the key; an unknown key
  // such as "librarian" comes back unchanged.
  EXPECT_EQ(SchoolPickerScreen::roleLabel(u"accountant"_s), u"Accounts"_s);
  EXPECT_EQ(SchoolPickerScreen::roleLabel(u"superadmin"_s), u"Platform admin"_s);
  EXPECT_EQ(SchoolPickerScreen::roleLabel(u"librarian"_s), u"librarian"_s);
}

TEST(SchoolPicker, RowsShowRoleAndStatusAndSwitchOnTap) {
  AuthFixture f;
  // The rows cover three statuses: the fixture's default, "suspended", and an empty text. Only the
  // suspended one adds a suffix to its role label.
  f.memberships = Json::array({AuthFixture::membership("s1", "principal"),
                               AuthFixture::membership("s2", "teacher", "suspended"),
                               AuthFixture::membership("s3", "librarian", "")});
  test::run(f.session.loginWithEmail(u"a@b.c"_s, u"pw"_s, true));
  // With several memberships and none chosen, login stops here instead of reaching ready. Without
  // this stage a tap on a row would prove nothing about the switch.
  ASSERT_EQ(f.session.stage(), SessionStage::needsSchool);
  auto *picker = new SchoolPickerScreen(f.session, true, &f.window);
  picker->resize(800, 600);
  f.window.show();
  settle();
  EXPECT_EQ(picker->findChild<QLabel *>(u"pickerIntro"_s)->text(),
            u"You are a member of three schools. Pick the one you want to open."_s);
  QStringList roles;
  for (auto *l : picker->findChildren<QLabel *>(u"schoolRole"_s)) roles << l->text();
  EXPECT_EQ(roles, (QStringList{u"Principal"_s, u"Teacher · Suspended"_s, u"librarian"_s}));
  // No membership is active yet, so no row is marked as current. The same lookup after the switch
  // must find exactly one mark.
  EXPECT_EQ(picker->findChildren<QLabel *>(u"currentMark"_s).size(), 0);

  bool closed = false;
  QObject::connect(picker, &SchoolPickerScreen::closeRequested, [&] { closed = true; });
  auto rows = picker->findChildren<QWidget *>(u"schoolRow"_s);
  ASSERT_EQ(rows.size(), 3);
  QTest::mouseClick(rows[1], Qt::LeftButton);
  settle();
  EXPECT_EQ(f.session.stage(), SessionStage::ready);
  // Must hold before the next line dereferences the membership, hence ASSERT and not EXPECT.
  ASSERT_TRUE(f.session.membership());
  EXPECT_EQ(f.session.membership()->schoolId, u"s2"_s);
  EXPECT_TRUE(closed);
  settle();
  EXPECT_EQ(picker->findChildren<QLabel *>(u"currentMark"_s).size(), 1);
}

// A school's name from the service is text, never markup.
TEST(SchoolPicker, SchoolNamesArePlainText) {
  AuthFixture f;
  Json a = AuthFixture::membership("s1", "principal");
  // A QLabel left on its default automatic format would take these tags for rich text, showing
  // bold type and a link. That is why the test looks at each label's format and not at its text.
  a["school_name"] = "<b>Bold</b> <a href='x'>High</a>";
  f.memberships = Json::array({a, AuthFixture::membership("s2", "teacher")});
  test::run(f.session.loginWithEmail(u"a@b.c"_s, u"pw"_s, true));
  auto *picker = new SchoolPickerScreen(f.session, true, &f.window);
  picker->resize(800, 600);
  f.window.show();
  settle();
  for (auto *l : picker->findChildren<QLabel *>())
    if (l->objectName() == u"schoolName" || l->objectName() == u"schoolRole" || l->objectName() == u"pickerIntro")
      EXPECT_EQ(l->textFormat(), Qt::PlainText) << qPrintable(l->objectName());
}

// As the root screen the picker makes way for the splash while the switch runs; a refused switch
// still says the service's sentence, and the session goes back to the choice.
TEST(SchoolPicker, ARefusedSwitchSaysTheServicesSentenceAndLeavesTheSplash) {
  AuthFixture f;
  f.memberships = Json::array({AuthFixture::membership("s1", "principal"), AuthFixture::membership("s2", "teacher", "suspended")});
  const QString sentence = u"This school is suspended. Nobody can sign in to it until the platform reactivates it."_s;
  // The refusal has to be scripted before the click, since the row sends the switch request at
  // once. The "detail" text is what the snack must repeat word for word.
  f.fake->reply("POST", u"/api/tenancy/context/switch"_s, 423, Json{{"detail", ss(sentence)}});
  test::run(f.session.loginWithEmail(u"a@b.c"_s, u"pw"_s, true));
  ASSERT_EQ(f.session.stage(), SessionStage::needsSchool);
  // QPointer turns null when the widget is destroyed, so the test can ask whether the picker is
  // gone without touching freed memory.
  QPointer<SchoolPickerScreen> picker = new SchoolPickerScreen(f.session, false, &f.window);
  // Plays the part of the root, which removes the picker once the session is booting. The signal
  // can arrive while the picker is still handling its own click, so deletion is deferred. Passing
  // the picker as context drops the connection along with it.
  QObject::connect(&f.session, &Session::changed, picker, [&] {
    if (f.session.stage() == SessionStage::booting) picker->deleteLater();
  });
  picker->resize(800, 600);
  f.window.show();
  settle();
  // Clears what earlier steps may have raised, so the sentence found at the end can only come from
  // this switch.
  clearLastSnack();
  auto rows = picker->findChildren<QWidget *>(u"schoolRow"_s);
  ASSERT_EQ(rows.size(), 2);
  QTest::mouseClick(rows[1], Qt::LeftButton);
  // gone before the service answers, as the root takes it away for the splash
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(picker);
  // The refusal is handled only now, with the picker already destroyed. The code that raises the
  // snack therefore cannot lean on the widget, and the last check expects the snack on the window,
  // which outlives it.
  settle();
  EXPECT_EQ(f.session.stage(), SessionStage::needsSchool);
  EXPECT_FALSE(f.session.membership());
  EXPECT_EQ(lastSnack(), sentence);
  EXPECT_EQ(snackRaisedOn(&f.window), &f.window);
}
