// The members console's main road against the stand-in: the principal sees the demo school's
// members with a pending invitation, invites a new teacher, is shown the temporary password
// once, and then finds the teacher on the list as a pending invite. The service keeps the
// principal's own membership and the school's last principal, and the page says its refusal;
// another member's switch-off from the page still goes through.
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/access/members_access_screen.h"
#include "features/common/form_sheet.h"
#include "features/common/kpi.h"
#include "features/common/snack.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class MembersE2e : public SignedInTest {};

QDialog *shown(QWidget &window, const QString &name) {
  for (QDialog *d : window.findChildren<QDialog *>(name))
    if (d->isVisible()) return d;
  return nullptr;
}

TEST_F(MembersE2e, PrincipalInvitesATeacherAndSeesThePendingInvite) {
  signIn("principal");
  auto *screen = new access::MembersAccessScreen(&window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->members().empty(); }));
  ASSERT_EQ(screen->state(), LoadingScreen::State::filled);
  const size_t before = screen->members().size();
  bool pending = false;
  for (const SchoolMember &m : screen->members()) pending |= m.status == u"Pending Invite"_s;
  EXPECT_TRUE(pending);

  screen->addMember(true);
  FormSheet *sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (FormSheet *f : window.findChildren<FormSheet *>(u"memberSheet"_s))
      if (f->isVisible()) sheet = f;
    return sheet != nullptr;
  }));
  QTest::keyClicks(sheet->findChild<QLineEdit *>(u"name"_s), u"Neha Kapoor"_s);
  QTest::keyClicks(sheet->findChild<QLineEdit *>(u"email"_s), u"neha.kapoor@example.in"_s);
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return shown(window, u"onceTextDialog"_s) != nullptr; }));
  QDialog *once = shown(window, u"onceTextDialog"_s);
  EXPECT_TRUE(once->findChild<QLabel *>(u"onceText"_s)->text().startsWith(u"Neha Kapoor can sign in with:"_s));
  QTest::mouseClick(once->findChild<QPushButton *>(u"done"_s), Qt::LeftButton);

  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->members().size() == before + 1; }));
  bool found = false;
  for (const SchoolMember &m : screen->members())
    if (m.email == u"neha.kapoor@example.in"_s) found = m.status == u"Pending Invite"_s && m.role == u"Staff"_s;
  EXPECT_TRUE(found);
}

TEST_F(MembersE2e, TheLastPrincipalsOwnRemovalIsRefusedInPlainWordsAndAnotherMembersSwitchOffGoesThrough) {
  signIn("principal");
  auto *screen = new access::MembersAccessScreen(&window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->members().empty(); }));
  const std::vector<SchoolMember> before = screen->members();
  const auto own = std::find_if(before.begin(), before.end(), [&](const SchoolMember &m) { return screen->isOwn(m); });
  const auto teacher = std::find_if(before.begin(), before.end(), [](const SchoolMember &m) {
    return m.email == demoEmail("teacher");
  });
  ASSERT_NE(own, before.end());
  ASSERT_NE(teacher, before.end());

  // the row menu offers the own removal; the service keeps the school's only principal
  auto removal = screen->remove(*own);
  ASSERT_TRUE(answerYes());
  test::run(std::move(removal));
  const QString said = lastSnack();
  EXPECT_TRUE(said.startsWith(u"This is the only active principal of Kavrel Demo School"_s)) << said.toStdString();
  auto *snack = window.findChild<QLabel *>(u"snackText"_s);
  ASSERT_TRUE(snack);
  EXPECT_EQ(snack->textFormat(), Qt::PlainText);
  EXPECT_EQ(snack->text(), said);
  // a change of the own row that gets past the page is refused by the service in the page's words
  const ApiError own409 = failureOf(screen->sendUpdate(own->id, Json{{"status", "suspended"}}));
  EXPECT_EQ(own409.status, 409);
  EXPECT_EQ(own409.message, u"You can't change your own role or access here. Another principal of the school can."_s);

  test::run(screen->toggleSuspend(*teacher));
  EXPECT_EQ(lastSnack(), teacher->name + u" suspended"_s);
  ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
  EXPECT_EQ(screen->members().size(), before.size());
  for (const SchoolMember &m : screen->members()) {
    if (m.id == teacher->id) EXPECT_EQ(m.status, u"Suspended"_s);
    if (m.id == own->id) EXPECT_EQ(m.status, u"Active"_s);
  }
}

} // namespace
