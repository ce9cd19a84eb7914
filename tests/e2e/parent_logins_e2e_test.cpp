// The parent logins against the stand-in: the office finds a class's students, creates a login
// for a parent who has none, is shown the credentials once, and the row then reads "Active".
#include "core/api/kavrel_api.h"
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/access/parent_login_screen.h"
#include "features/common/card_list.h"
#include "features/common/snack.h"
#include "support/run_task.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class ParentLoginsE2e : public SignedInTest {};

TEST_F(ParentLoginsE2e, OfficeCreatesAParentLoginAndSeesItActive) {
  signIn("principal");
  KavrelApi api(app->session().client);
  const std::vector<Json> classes = test::run(api.erp.classes());
  ASSERT_FALSE(classes.empty());
  auto *s = new access::ParentLoginScreen(true, &window);
  s->resize(window.size());
  s->show();
  ASSERT_TRUE(waitUntil([&] { return !s->busy(); }));
  int row = -1;
  for (const Json &c : classes) {
    s->chooseClass(textOf(c["id"]));
    test::run(s->search());
    for (int i = 0; i < int(s->rows().size()); ++i)
      if (s->rows()[size_t(i)].value("has_login", false) == false) row = i;
    if (row >= 0) break;
  }
  ASSERT_GE(row, 0);
  const QString student = textOf(s->rows()[size_t(row)]["student_id"]);
  s->createFor(s->rows()[size_t(row)]);
  QDialog *once = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (QDialog *d : window.findChildren<QDialog *>(u"onceTextDialog"_s))
      if (d->isVisible()) once = d;
    return once != nullptr;
  }));
  const QString shown = once->findChild<QLabel *>(u"onceText"_s)->text();
  EXPECT_TRUE(shown.startsWith(u"Username: "_s)) << shown.toStdString();
  once->findChild<QPushButton *>(u"done"_s)->click();
  ASSERT_TRUE(waitUntil([&] {
    for (int i = 0; i < int(s->rows().size()); ++i) {
      const Json &r = s->rows()[size_t(i)];
      // the service picks which of the student's guardians the login belongs to
      if (textOf(r["student_id"]) == student &&
          s->list()->model()->index(i, 0).data(cardDataRole).value<CardData>().pill == u"Active"_s)
        return true;
    }
    return false;
  }));
}

} // namespace
