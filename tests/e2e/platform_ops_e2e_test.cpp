// The platform's servers and billing against the stand-in: a server's status changed from its
// card shows on the reloaded card, a new key's block names the server and only its last four
// characters stay, and billing opens with the figures and invoices of every school.
#include "core/app_state.h"
#include "core/session/secure_storage.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/cp_kit.h"
#include "features/common/kv_controls.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/superadmin/platform_billing_screen.h"
#include "features/superadmin/servers_screen.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::superadmin;

namespace {

class PlatformOpsE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail("superadmin"), demoPassword(), false));
    scope->session = &app->session();
    scope->attach(&window);
    window.resize(1280, 800);
    window.show();
  }
  static QWidget *card(QWidget *screen, const QString &id) {
    for (QWidget *c : screen->findChildren<QWidget *>(u"serverCard"_s))
      if (c->property("serverId").toString() == id && c->isVisibleTo(screen)) return c;
    return nullptr;
  }
  static QDialog *dialog(const QString &name) {
    // Searches the widgets of the whole application, whatever their parent; the visibility check
    // skips a closed dialog that is not yet deleted.
    for (QWidget *w : QApplication::allWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
    return nullptr;
  }
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  // Members are destroyed in reverse order, so the window takes its child screens and the scope
  // down while the session they use still exists.
  QWidget window;
  AppScope *scope = new AppScope(&window);
};

TEST_F(PlatformOpsE2e, AServersStatusAndNewKeyShowOnItsCard) {
  auto *servers = new ServersScreen(&window);
  servers->resize(1280, 800);
  servers->show();
  ASSERT_TRUE(waitUntil([&] { return servers->panel()->state() == LoadingScreen::State::filled && !servers->busy(); }));
  ASSERT_TRUE(waitUntil([&] { return card(servers, u"dep-mumbai-2"_s) != nullptr; }));
  // Looks the card up afresh on each call, as a reload may replace it, and gives an empty list
  // while there is none.
  const auto pills = [&](const QString &id) {
    QStringList out;
    if (QWidget *c = card(servers, id))
      for (KvChip *p : c->findChildren<KvChip *>()) out << p->label();
    return out;
  };
  EXPECT_TRUE(pills(u"dep-mumbai-2"_s).contains(u"draining"_s));
  card(servers, u"dep-mumbai-2"_s)->findChild<QPushButton *>(u"server-status-dep-mumbai-2"_s)->menu()
      ->findChild<QAction *>(u"status-active"_s)->trigger();
  ASSERT_TRUE(waitUntil([&] { return pills(u"dep-mumbai-2"_s).contains(u"active"_s) && servers->running(u"dep-mumbai-2"_s).isEmpty(); }));

  // The task is held, not run to its end here, because it needs both dialogs below answered first.
  auto rotating = servers->rotate(u"dep-mumbai-2"_s);
  ASSERT_TRUE(waitUntil([&] { return dialog(u"confirmDialog"_s) != nullptr; }));
  dialog(u"confirmDialog"_s)->findChild<QPushButton *>(u"confirmOk"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return dialog(u"issuedKeyDialog"_s) != nullptr; }));
  QDialog *issued = dialog(u"issuedKeyDialog"_s);
  EXPECT_TRUE(shownTexts(issued).contains(u"Key for Mumbai shared 2"_s));
  const QString block = issued->findChild<QLabel *>(u"envBlock"_s)->text();
  const qsizetype at = block.indexOf(u"CELL_SECRET="_s);
  ASSERT_GE(at, 0);
  // Skips the 12 characters of the marker: found at 30, the secret is read from 42. It is copied
  // before the click that closes the dialog.
  const QString secret = block.mid(at + 12, 40);
  issued->findChild<QPushButton *>(u"done"_s)->click();
  test::run(std::move(rotating));
  ASSERT_TRUE(waitUntil([&] {
    QWidget *c = card(servers, u"dep-mumbai-2"_s);
    return c && shownTexts(c).contains(u"…"_s + secret.right(4));
  }));
  EXPECT_FALSE(shownTexts(servers).join(u' ').contains(secret));
}

TEST_F(PlatformOpsE2e, BillingOpensWithEverySchoolsInvoices) {
  auto *billing = new PlatformBillingScreen(&window);
  billing->resize(1280, 800);
  billing->show();
  ASSERT_TRUE(waitUntil([&] { return billing->panel()->state() == LoadingScreen::State::filled && !billing->busy(); }));
  EXPECT_FALSE(billing->findChild<QWidget *>(u"summaryFailed"_s)->isVisible());
  EXPECT_TRUE(billing->findChild<QLabel *>(u"collectionLine"_s)->text().contains(u"% of ₹"_s));
  EXPECT_FALSE(billing->findChildren<PlatformRow *>(u"invoiceRow"_s).isEmpty()) << shownTexts(billing).join(u" / "_s).toStdString();
  test::run(billing->setFilter(u"unpaid"_s));
  ASSERT_TRUE(waitUntil([&] { return !billing->rowsBusy(); }));
  QStringList chips;
  ASSERT_TRUE(waitUntil([&] {
    // Each poll starts empty, so only the labels of the last pass are compared.
    chips.clear();
    for (PlatformRow *r : billing->findChildren<PlatformRow *>(u"invoiceRow"_s))
      if (r->isVisibleTo(billing)) chips << r->findChild<KvChip *>()->label();
    return !chips.isEmpty();
  }));
  // Equal only if every visible row is unpaid: two of three gives 2 against 3. The wait above
  // rules out an empty list, which would pass as 0 against 0.
  EXPECT_EQ(chips.count(u"Unpaid"_s), chips.size());
}

} // namespace
