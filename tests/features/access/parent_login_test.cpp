// The parent logins on a scripted service: a search needs a class or a phone, the child's own
// sign-in e-mail is refused before any login is made, and the manage rows switch logins off.
#include "features/access/parent_login_screen.h"
#include "features/common/card_list.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "support/run_task.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::access {
namespace {

using test::run;
using test::ScopedWindow;
using test::settle;

// Fixture that plays the server for the parent login screen. The handler set in SetUp logs search
// paths in asked and the path and body of non-GET calls in writes, and it answers searches from
// rows as they stand at that moment. A test can therefore change rows between two searches and see
// what the screen does with the new answer. The second row has no guardian_id, username or
// is_active, which is what a student without a login looks like.
struct ParentLogins : ::testing::Test {
  ScopedWindow sw;
  QStringList asked;
  QList<std::pair<QString, Json>> writes;
  Json rows = Json::array({Json{{"student_id", "st1"}, {"student_name", "Kavya"}, {"admission_no", "A1"}, {"class_name", "5"},
                                {"guardian_id", "g1"}, {"guardian_name", "Ravi"}, {"relation", "Father"}, {"username", "ravi@x.in"},
                                {"has_login", true}, {"is_active", true}},
                           Json{{"student_id", "st2"}, {"student_name", "Om"}, {"has_login", false}}});
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    // Copied before the handler is replaced, so unmatched requests still get the earlier answers;
    // calling sw.fake->handler from inside the lambda would call the lambda itself.
    const auto scripted = sw.fake->handler;
    sw.fake->handler = [this, scripted](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r);
      auto json = [](int status, const Json &j) { return test::Scripted{status, QByteArray::fromStdString(j.dump())}; };
      if (path.startsWith(u"/api/erp/classes"_s)) return json(200, Json{{"items", {Json{{"id", "c5"}, {"name", "Class 5"}}}}});
      if (r.method == "GET" && path.startsWith(u"/api/erp/parent-logins?"_s)) {
        asked << path;
        return json(200, Json{{"items", rows}});
      }
      if (path == u"/api/erp/students/st2/guardians"_s) return json(200, Json{{"items", {Json{{"id", "g2"}, {"email", " OM@School.in "}}}}});
      if (path == u"/api/erp/students/st2"_s) return json(200, Json{{"id", "st2"}, {"email", "om@school.in"}});
      // Whatever is written, the first row turns inactive, so a search made after a toggle agrees
      // with the value sent.
      if (r.method != "GET") {
        writes << std::pair{path, test::FakeTransport::bodyOf(r)};
        rows[0]["is_active"] = false;
        return json(200, Json{{"ok", true}});
      }
      return scripted(r);
    };
  }
  // The screen gets the window as parent, so tests don't delete it. The wait ends once busy() is
  // false, or fails after five seconds; it is an EXPECT because ASSERT can't be used in a function
  // that returns a value.
  ParentLoginScreen *show(bool create) {
    auto *s = new ParentLoginScreen(create, &sw.window);
    s->resize(800, 600);
    sw.window.show();
    s->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s->busy(); }, 5000));
    settle();
    return s;
  }
  CardData card(ParentLoginScreen *s, int row) { return s->list()->model()->index(row, 0).data(cardDataRole).value<CardData>(); }
};

TEST_F(ParentLogins, ASearchNeedsAClassOrAPhone) {
  ParentLoginScreen *s = show(false);
  run(s->search());
  EXPECT_EQ(s->messageLabel()->text(), u"Pick a class."_s);
  s->setByPhone(true);
  QTest::keyClicks(s->phoneField(), u"   "_s);
  run(s->search());
  EXPECT_EQ(s->messageLabel()->text(), u"Enter the registered phone."_s);
  EXPECT_TRUE(asked.isEmpty());
  // Outer spaces are dropped and the inner one is kept and encoded: " 98 76 " is sent as 98%2076.
  s->phoneField()->setText(u" 98 76 "_s);
  run(s->search());
  EXPECT_EQ(asked, (QStringList{u"/api/erp/parent-logins?phone=98%2076"_s}));
  EXPECT_EQ(card(s, 1).mutedLines.last(), u"No login yet"_s);
  EXPECT_TRUE(card(s, 1).buttons.isEmpty());
}

TEST_F(ParentLogins, DisablingAnActiveLoginSendsFalseAndShowsDisabled) {
  ParentLoginScreen *s = show(false);
  s->chooseClass(u"c5"_s);
  run(s->search());
  EXPECT_EQ(card(s, 0).pill, u"Active"_s);
  run(s->toggle(s->rows()[0]));
  ASSERT_EQ(writes.size(), 1);
  EXPECT_EQ(writes[0].first, u"/api/erp/parent-logins/g1"_s);
  // The whole body is compared, so an extra field sent with the flag would fail here.
  EXPECT_EQ(writes[0].second, (Json{{"is_active", false}}));
  EXPECT_EQ(card(s, 0).pill, u"Disabled"_s);
}

// A login made at another desk shows on the next search with the same class: the search is
// never answered from the GET cache.
TEST_F(ParentLogins, ARepeatedSearchShowsALoginMadeElsewhere) {
  ParentLoginScreen *s = show(false);
  s->chooseClass(u"c5"_s);
  run(s->search());
  EXPECT_EQ(card(s, 1).pill, u"Not created"_s);
  // Only the server's copy changes; the screen still holds the rows from its first search.
  rows[1]["has_login"] = true;
  rows[1]["is_active"] = true;
  run(s->search());
  EXPECT_EQ(asked.size(), 2);
  EXPECT_EQ(card(s, 1).pill, u"Active"_s);
}

TEST_F(ParentLogins, TheChildsOwnSignInIsRefusedBeforeAnyLoginIsMade) {
  ParentLoginScreen *s = show(true);
  s->chooseClass(u"c5"_s);
  run(s->search());
  run(s->createFor(s->rows()[1]));
  EXPECT_TRUE(writes.isEmpty());
  EXPECT_TRUE(lastSnack().startsWith(u"om@school.in is the student's own sign-in"_s)) << lastSnack().toStdString();
}

} // namespace
} // namespace kavrel::access
