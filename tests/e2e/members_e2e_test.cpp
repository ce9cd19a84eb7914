// The members console's main road against the stand-in: the principal sees the demo school's
// members with a pending invitation, invites a new teacher, is shown the temporary password
// once, and then finds the teacher on the list as a pending invite.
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

} // namespace
