// The members console on a scripted service: counts and pages, the own row kept out of edits,
// bulk invites that report failures and hand over the temporary passwords once, and an edit
// that sends only what changed.
#include "core/net/api_error.h"
#include "features/access/members_access_screen.h"
#include "features/common/card_list.h"
#include "features/common/common_fixture.h"
#include "features/common/form_sheet.h"
#include "features/common/kpi.h"
#include "features/common/snack.h"
#include "support/run_task.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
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

// The list is matched with its query, while the invite below is posted to the same path without
// one.
const QString kList = u"/api/tenancy/schools/s1/rbac/members?limit=100"_s;

// Fixture whose handler plays the member service and records what is written: created holds the
// bodies of invites, patched the membership id and body of each edit.
struct MembersConsole : ::testing::Test {
  ScopedWindow sw;
  Json members = Json::array();
  QList<Json> created;
  QList<std::pair<QString, Json>> patched;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    // This is the row the signed-in user counts as their own, and it comes first, so members()[n]
    // is member mn in these tests.
    members.push_back(Json{{"id", "m0"}, {"user_id", "u1"}, {"email", "a@b.c"}, {"full_name", "Me"}, {"role", "principal"}, {"status", "active"}});
    // Eleven teachers, the first two invited. With the principal that makes 12 members, 10 active
    // and 2 invited, enough to fill one page of ten and start a second.
    for (int i = 1; i <= 11; ++i)
      members.push_back(Json{{"id", "m" + std::to_string(i)}, {"user_id", "x" + std::to_string(i)},
                             {"email", "t" + std::to_string(i) + "@x.in"}, {"full_name", "Teacher " + std::to_string(i)},
                             {"role", "teacher"}, {"status", i <= 2 ? "invited" : "active"}});
    // Copied before the handler is replaced, so requests not scripted here still get the window's
    // usual replies.
    const auto scripted = sw.fake->handler;
    sw.fake->handler = [this, scripted](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r);
      const Json body = test::FakeTransport::bodyOf(r);
      auto json = [](int status, const Json &j) { return test::Scripted{status, QByteArray::fromStdString(j.dump())}; };
      if (r.method == "GET" && path == kList) return json(200, Json{{"items", members}});
      if (r.method == "POST" && path == u"/api/tenancy/schools/s1/rbac/members"_s) {
        // Recorded before the reply is chosen, so a refused invite is counted as well.
        created << body;
        if (body["email"] == "c@x.in") return json(409, Json{{"detail", "Taken"}});
        // The password is built from the address, which lets a test check that each one is shown
        // beside the right person.
        return json(201, Json{{"id", "new"}, {"temp_password", "pw-" + body["email"].get<std::string>()}});
      }
      if (r.method == "PATCH" && path.startsWith(u"/api/tenancy/memberships/"_s)) {
        // The prefix "/api/tenancy/memberships/" is 25 characters long, so what remains is the id,
        // such as m3.
        patched << std::pair{path.mid(25), body};
        return json(200, Json{{"id", "m3"}});
      }
      return scripted(r);
    };
  }
  MembersAccessScreen *show() {
    auto *s = new MembersAccessScreen(&sw.window);
    s->resize(800, 600);
    sw.window.show();
    s->show();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s->busy(); }, 5000));
    settle();
    return s;
  }
  // Looks for a visible dialog, since a closed one may still be a child of the window. Gives null
  // when none is shown, so it can be polled with qWaitFor.
  QDialog *shownDialog(const QString &name) {
    for (QDialog *d : sw.window.findChildren<QDialog *>(name))
      if (d->isVisible()) return d;
    return nullptr;
  }
};

TEST_F(MembersConsole, CountsAllMembersAndPagesTheFilteredOnes) {
  MembersAccessScreen *s = show();
  QStringList figures;
  for (KpiTile *t : s->kpiRow()->findChildren<KpiTile *>()) figures << t->valueLabel()->text();
  EXPECT_EQ(figures, (QStringList{u"12"_s, u"10"_s, u"2"_s, u"0"_s}));
  EXPECT_EQ(s->pageCaption()->text(), u"Showing 1 to 10 of 12 entries"_s);
  QTest::mouseClick(s->nextButton(), Qt::LeftButton);
  EXPECT_EQ(s->pageCaption()->text(), u"Showing 11 to 12 of 12 entries"_s);
  EXPECT_FALSE(s->nextButton()->isEnabled());
  // Matches Teacher 1, 10 and 11, whatever the case. The search starts from page 2, and three hits
  // fill just one page, so staying there would show an empty list.
  QTest::keyClicks(s->searchField(), u"TEACHER 1"_s); // back to page 1, counts unchanged
  EXPECT_EQ(s->pageCaption()->text(), u"Showing 1 to 3 of 3 entries"_s);
  s->resetFilters();
  EXPECT_TRUE(s->searchField()->text().isEmpty());
  EXPECT_EQ(lastSnack(), u"Filters cleared"_s);
}

// At a phone's size the figures wrap to two rows: every figure's caption shows whole, and the
// pager sits below the list rather than over its cards.
TEST_F(MembersConsole, AtAPhonesSizeNothingIsLaidOverAnother) {
  MembersAccessScreen *s = show();
  s->resize(390, 788);
  settle();
  // Labels and tiles sit at different depths, so their positions are mapped to the screen before
  // they can be compared.
  const auto inScreen = [s](const QWidget *w) { return QRect(w->mapTo(s, QPoint(0, 0)), w->size()); };
  for (KpiTile *t : s->kpiRow()->findChildren<KpiTile *>())
    for (QLabel *l : t->findChildren<QLabel *>()) {
      if (l->text().isEmpty()) continue;
      EXPECT_TRUE(inScreen(s->kpiRow()).contains(inScreen(l))) << l->text().toStdString() << " is cut by its row";
    }
  const QRect list = inScreen(s->findChild<QWidget *>(u"memberList"_s));
  const QRect caption = inScreen(s->pageCaption());
  EXPECT_GE(caption.top(), list.bottom()) << "the pager at " << caption.top() << " lies over the list, which ends at "
                                          << list.bottom();
}

TEST_F(MembersConsole, TheOwnRowCannotBeEditedOrSuspended) {
  MembersAccessScreen *s = show();
  const SchoolMember own = s->members()[0];
  ASSERT_TRUE(s->isOwn(own));
  // Called directly, past the menu: the method itself has to refuse, not just the disabled button
  // checked below.
  run(s->toggleSuspend(own));
  EXPECT_TRUE(patched.isEmpty());
  EXPECT_EQ(lastSnack(), u"You can't change your own role or access here. Another principal of the school can."_s);
  s->rowMenu(own);
  settle();
  QDialog *menu = shownDialog(u"memberMenu"_s);
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->findChild<QPushButton *>(u"edit"_s)->isEnabled());
  EXPECT_FALSE(menu->findChild<QPushButton *>(u"suspend"_s)->isEnabled());
  // Removal stays open on the own row; just the edit and the suspension are blocked.
  EXPECT_TRUE(menu->findChild<QPushButton *>(u"remove"_s)->isEnabled());
  menu->reject();
  settle();
}

TEST_F(MembersConsole, BulkInvitesReportTheSkippedRowAndShowThePasswordsOnce) {
  MembersAccessScreen *s = show();
  // Three kinds of line: complete, without a role, and with the role in lower case. The last one
  // is sent as staff.
  s->bulkInviteText(u"Asha, a@x.in, Teacher\nBad, c@x.in\nRavi, r@x.in, teacher\n"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownDialog(u"onceTextDialog"_s) != nullptr; }, 5000));
  // The refusal of the second row does not stop the third.
  EXPECT_EQ(created.size(), 3);
  EXPECT_EQ(created[2]["role"], "staff");
  EXPECT_EQ(created[0]["status"], "invited");
  EXPECT_EQ(lastSnack(), u"2 invites sent, 1 skipped — c@x.in: Taken"_s);
  QDialog *once = shownDialog(u"onceTextDialog"_s);
  const QString shown = once->findChild<QLabel *>(u"onceText"_s)->text();
  EXPECT_TRUE(shown.contains(u"Asha (a@x.in): pw-a@x.in"_s));
  EXPECT_TRUE(shown.contains(u"Ravi (r@x.in): pw-r@x.in"_s));
  QTest::mouseClick(once->findChild<QPushButton *>(u"copy"_s), Qt::LeftButton);
  // The clipboard gets one line for each invite that succeeded, and nothing for the refused
  // address.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Asha (a@x.in): pw-a@x.in\nRavi (r@x.in): pw-r@x.in"_s);
  QTest::mouseClick(once->findChild<QPushButton *>(u"done"_s), Qt::LeftButton);
  settle();
}

TEST_F(MembersConsole, AnEditWithTheSameRoleSendsOnlyTheStatus) {
  MembersAccessScreen *s = show();
  // Index 3 is m3, Teacher 3, who is already active.
  const SchoolMember teacher = s->members()[3];
  s->edit(teacher);
  settle();
  FormSheet *sheet = nullptr;
  for (FormSheet *f : sw.window.findChildren<FormSheet *>(u"memberSheet"_s))
    if (f->isVisible()) sheet = f;
  ASSERT_TRUE(sheet);
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !patched.isEmpty(); }, 5000));
  EXPECT_EQ(patched[0].first, u"m3"_s);
  // The untouched role is left out of the body, while the status is sent even though it is the
  // same as before.
  EXPECT_EQ(patched[0].second, (Json{{"status", "active"}}));
  // The patch is recorded when the request arrives, before the screen has handled the reply, so
  // the message needs a wait of its own.
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastSnack() == u"Teacher 3 updated"_s; }, 5000));
}

} // namespace
} // namespace kavrel::access
