// The designation screen's road against the stand-in: the principal narrows one teacher's
// pages to a single one and saves; opened again, the screen shows that teacher's custom access.
// The screen shows the school's stored document, saving it unchanged leaves it as it was, and
// what it holds is what the service gives the accountant.
#include "core/access/privilege_tree.h"
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/access/designation_screen.h"
#include "features/access/privilege_tree_view.h"
#include "features/common/snack.h"
#include "features/common/tap_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class DesignationsE2e : public SignedInTest {
protected:
  access::DesignationScreen *open() {
    auto *s = new access::DesignationScreen(&window);
    s->resize(window.size());
    s->show();
    EXPECT_TRUE(waitUntil([&] { return !s->busy() && !s->designations().empty(); }));
    return s;
  }
  TapFrame *firstTeacher(access::DesignationScreen *s) {
    for (TapFrame *b : s->findChildren<TapFrame *>())
      if (b->objectName().startsWith(u"teacher:"_s) && b->isVisibleTo(s)) return b;
    return nullptr;
  }
};

TEST_F(DesignationsE2e, ATeachersNarrowedAccessIsSavedAndShownAgain) {
  signIn("principal");
  access::DesignationScreen *s = open();
  TapFrame *row = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (row = firstTeacher(s)) != nullptr; }));
  const QString id = row->objectName().mid(8);
  row->tap();
  ASSERT_TRUE(waitUntil([&] { return s->teacherTree() != nullptr; }));
  s->teacherTree()->set(allTreeIds(), false);
  s->teacherTree()->set({allTreeIds().first()}, true);
  QTest::mouseClick(s->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return lastSnack().startsWith(u"Access saved for "_s); }));
  delete s;

  access::DesignationScreen *again = open();
  TapFrame *same = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (same = again->findChild<TapFrame *>(u"teacher:"_s + id)) != nullptr; }));
  same->tap();
  ASSERT_TRUE(waitUntil([&] { return again->teacherTree() != nullptr; }));
  EXPECT_EQ(again->workingGrant(), (QSet<QString>{allTreeIds().first()}));
  // rows added show on the next turn of the loop
  EXPECT_TRUE(waitUntil([&] { return shownTexts(again).join(u'\n').contains(u" · custom access"_s); }));
}

TEST_F(DesignationsE2e, TheStoredDocumentIsShownAndSavingItUnchangedKeepsIt) {
  signIn("principal");
  const auto stored = [&] {
    return test::run(
        app->session().client.fresh().get(u"/api/erp/settings/designation_privileges"_s))["value"];
  };
  const Json before = stored();
  ASSERT_FALSE(before["designations"].empty());
  access::DesignationScreen *s = open();
  EXPECT_EQ(Json(s->designations()), before["designations"]);
  s->setMode(access::DesignationScreen::Mode::designation);
  QTest::mouseClick(s->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Privileges saved"_s; }));
  EXPECT_EQ(stored(), before);
  delete s;

  // the service gives the accountant what the document's entry holds
  signIn("accountant");
  const Json office = test::run(app->session().client.get(u"/api/erp/staff/me/office-access"_s));
  Json granted;
  for (const Json &e : before["designations"])
    if (e["name"] == "Accountant") granted = e["granted"];
  EXPECT_EQ(office["grants"], granted);
  EXPECT_EQ(office["modules"], Json::array({"fees", "payments"}));
}

} // namespace
