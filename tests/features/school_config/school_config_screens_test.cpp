// The three configuration screens on a scripted service: what the principal sees and what is
// written, with the secrets that must never come back into view.
#include "features/common/common_fixture.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/school_config/config_tiles.h"
#include "features/common/snack.h"
#include "features/school_config/online_class_integration_screen.h"
#include "features/school_config/payment_gateway_screen.h"
#include "features/school_config/roles_permissions_screen.h"
#include "support/json_literal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kavrel::school_config {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Puts a scripted settings store in front of the window's fake service. Tests fill gets before
// they show a screen, work the widgets as a user would, then read back what was sent through puts.
// Requests that the script doesn't cover go on to base.
struct ConfigScreens : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  // answers to "GET <path>" in turn (the last repeats); PUTs are answered 200 unless `putStatus`
  QHash<QString, QList<std::pair<int, Json>>> gets;
  int putStatus = 200;

  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    // The earlier handler is copied before it is replaced; copied afterwards, base would call
    // itself without end.
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r);
      auto reply = [](int status, const Json &j) { return test::Scripted{status, QByteArray::fromStdString(j.dump())}; };
      // An accepted write echoes the value it was sent. It does not change gets, so a later read
      // still gives the scripted document until a test replaces it. putStatus is looked at on each
      // request and can be changed in the middle of a test.
      if (r.method == "PUT" && path.startsWith(u"/api/erp/settings/"_s))
        return reply(putStatus, putStatus == 200 ? Json{{"value", test::FakeTransport::bodyOf(r)["value"]}}
                                                 : Json{{"detail", "The store is read-only."}});
      if (r.method == "GET" && gets.contains(path)) {
        // A reference, because taking an answer has to use it up. Each list needs at least one
        // entry, since front() is called on whatever is left.
        auto &list = gets[path];
        const auto next = list.size() > 1 ? list.takeFirst() : list.front();
        return reply(next.first, next.second);
      }
      return base(r);
    };
  }
  // Giving a widget a new parent hides it, so it is shown again here. The window then owns it, and
  // the settling time lets the first load finish before a test looks at the screen.
  template <typename W> W *show(W *w) {
    w->setParent(&sw.window);
    w->resize(1280, 800);
    sw.window.show();
    w->show();
    settle(60);
    return w;
  }
  // Bodies come in the order of the requests, so index 0 is the first write to that path.
  QList<Json> puts(const QString &path) const {
    QList<Json> out;
    for (const auto &r : sw.fake->requests)
      if (r.method == "PUT" && test::FakeTransport::pathOf(r) == path) out << test::FakeTransport::bodyOf(r);
    return out;
  }
  // Every text a user can see or hear on the screen.
  static QString everything(QWidget *root) {
    QStringList out;
    for (QWidget *w : root->findChildren<QWidget *>()) {
      // Asks whether the widget would show with root, so widgets hidden by the screen itself are
      // left out.
      if (!w->isVisibleTo(root)) continue;
      out << w->accessibleName() << w->accessibleDescription() << w->toolTip();
      if (auto *l = qobject_cast<QLabel *>(w)) out << l->text();
      // For a password field displayText() holds the mask and text() the real content, so a secret
      // put back into the field would be caught.
      if (auto *e = qobject_cast<QLineEdit *>(w)) out << e->text() << e->placeholderText() << e->displayText();
      if (auto *b = qobject_cast<QAbstractButton *>(w)) out << b->text();
    }
    return out.join(u'\n');
  }
  // Gives each visible tile as label=value, with the value taken from the accessible name after
  // the first colon and space: "Total Roles: 2" becomes Total Roles=2. A further colon stays in
  // the value.
  static QStringList kpi(QWidget *root) {
    QStringList out;
    for (auto *t : root->findChildren<KpiTile *>())
      if (t->isVisibleTo(root)) out << t->label()->text() + u'=' + t->accessibleName().section(u": "_s, 1);
    return out;
  }
  // Finds a visible top-level window by type and object name, after pending events have run. Null
  // also serves tests that expect a sheet to have closed.
  template <typename D> D *dialog(const QString &name) {
    settle();
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<D *>(w); d && d->objectName() == name && d->isVisible()) return d;
    return nullptr;
  }
  static void click(QWidget *w) {
    // A fatal assertion needs a function returning void and leaves only this helper: a missing
    // widget is reported, and the calling test goes on.
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton);
    settle(40);
  }
};

const QString rolesPath = RolesPermissionsScreen::documentPath;

// Only Lab Assistant has a stored matrix, so Principal's must come from the seeds. The note, the
// badge and Waive are keys a save has to carry along, and staff given as text has to count as a
// number.
Json storedRoles() {
  return J(R"({"note":"kept by the web",
               "roles":[{"id":1,"name":"Principal","staff":1,"custom":false},
                        {"id":2,"name":"Lab Assistant","staff":"3","custom":true,"badge":"lab"}],
               "perms":{"Lab Assistant":{"Students":{"View":true},"Fees":{"View":true,"Waive":true}}}})");
}

// Cells are named by action and module, such as View Students. Tests look a cell up again after
// each click rather than keep a pointer that a redraw could leave dangling.
PermCell *cell(QWidget *screen, const QString &name) {
  for (auto *c : screen->findChildren<PermCell *>())
    if (c->accessibleName() == name) return c;
  return nullptr;
}

TEST(TileGrid, NarrowsBackToOneColumnAfterAWideLayout) {
  QWidget page;
  auto *column = new QVBoxLayout(&page);
  auto *grid = new TileGrid(200);
  QList<QWidget *> tiles;
  for (int i = 0; i < 4; ++i) {
    auto *tile = new QLabel(u"Role %1"_s.arg(i));
    // Four tiles in one line need at least 4 * 150 = 600, so a grid that held on to its wide
    // layout could not shrink to 300.
    tile->setMinimumWidth(150);
    tiles << tile;
  }
  grid->setTiles(tiles);
  column->addWidget(grid);
  page.show();
  page.resize(1000, 600);
  // Layouts are worked out through events, so these must run before positions are read.
  QApplication::processEvents();
  EXPECT_EQ(tiles[3]->y(), tiles[0]->y()); // four a line
  page.resize(300, 600);
  QApplication::processEvents();
  EXPECT_LE(grid->width(), 300);
  // With columns of at least 200, a width of 1000 has room for four, but 300 has room for just
  // one.
  EXPECT_EQ(tiles[1]->x(), tiles[0]->x()); // one a line
  EXPECT_GT(tiles[1]->y(), tiles[0]->y());
}

TEST_F(ConfigScreens, RolesToggleAndSaveOverTheFreshDocument) {
  gets[rolesPath] = {{200, Json{{"value", storedRoles()}}}};
  auto *screen = show(new RolesPermissionsScreen);
  ASSERT_FALSE(screen->error());
  // Staff is 1 plus the text "3", giving 4. The tiles after the first three depend on the selected
  // role and are left out here.
  EXPECT_EQ(kpi(screen).mid(0, 3), (QStringList{u"Total Roles=2"_s, u"Staff Assigned=4"_s, u"Custom Roles=1"_s}));
  EXPECT_TRUE(everything(screen).contains(u"3 staff · Custom"_s));
  EXPECT_EQ(screen->selected(), u"Principal"_s);
  EXPECT_FALSE(screen->dirty());

  screen->selectRole(u"Lab Assistant"_s);
  EXPECT_TRUE(everything(screen).contains(u"Lab Assistant Permissions"_s));
  EXPECT_FALSE(screen->dirty()); // choosing a role changes nothing
  ASSERT_TRUE(cell(screen, u"View Students"_s)->isChecked());
  click(cell(screen, u"Edit Students"_s));
  EXPECT_TRUE(cell(screen, u"Edit Students"_s)->isChecked());
  EXPECT_TRUE(screen->dirty());
  EXPECT_TRUE(screen->findChild<QLabel *>(u"unsaved"_s)->isVisibleTo(screen));
  click(cell(screen, u"Edit Students"_s)); // toggled back: nothing to save
  EXPECT_FALSE(screen->dirty());
  click(cell(screen, u"Edit Students"_s));

  // another writer added a key since the load: it survives
  Json newer = storedRoles();
  newer["theme"] = "blue";
  // The save reads the document again before it writes. Since theme exists only in this second
  // version, finding it in the written value proves that the fresh copy was the base.
  gets[rolesPath] = {{200, Json{{"value", newer}}}};
  click(screen->findChild<QPushButton *>(u"savePermissions"_s));
  const QList<Json> written = puts(rolesPath);
  ASSERT_EQ(written.size(), 1);
  const Json v = written[0]["value"];
  EXPECT_EQ(v["note"], "kept by the web");
  EXPECT_EQ(v["theme"], "blue");
  EXPECT_EQ(v["roles"][1]["badge"], "lab");
  EXPECT_EQ(v["perms"]["Lab Assistant"]["Students"]["Edit"], true);
  EXPECT_EQ(v["perms"]["Lab Assistant"]["Fees"]["Waive"], true); // kept, never shown
  // Eight seeded roles and Lab Assistant make 9, although the stored document held a single
  // matrix.
  EXPECT_EQ(v["perms"].size(), 9u);                              // the seeded matrices beside it
  EXPECT_EQ(lastSnack(), u"Permissions saved"_s);
  EXPECT_FALSE(screen->dirty());
}

TEST_F(ConfigScreens, RolesAddThroughTheSheetAndClone) {
  // A 404 means nothing has been saved yet, so the screen opens with the seeds and no error; other
  // failures are treated differently.
  gets[rolesPath] = {{404, Json{{"detail", "No settings document"}}}};
  auto *screen = show(new RolesPermissionsScreen);
  ASSERT_FALSE(screen->error());
  EXPECT_EQ(kpi(screen), (QStringList{u"Total Roles=8"_s, u"Staff Assigned=65"_s, u"Custom Roles=3"_s,
                                      u"Full Access=10"_s, u"Restricted Modules=9"_s}));

  click(screen->findChild<QPushButton *>(u"addRole"_s));
  auto *sheet = dialog<QDialog>(u"addRoleSheet"_s);
  ASSERT_TRUE(sheet);
  auto *name = sheet->findChild<QLineEdit *>(u"roleName"_s);
  auto *problem = sheet->findChild<QLabel *>(u"problem"_s);
  click(sheet->findChild<QPushButton *>(u"submit"_s));
  EXPECT_EQ(problem->text(), u"Role name is required."_s);
  // Trimmed and without regard to case this is the seeded Admin, so the sheet must stay open with
  // the second message.
  QTest::keyClicks(name, u" admin "_s);
  EXPECT_FALSE(problem->isVisible()); // typing clears it
  click(sheet->findChild<QPushButton *>(u"submit"_s));
  EXPECT_EQ(problem->text(), u"A role with that name already exists."_s);
  // setText replaces what was typed, where more key clicks would have been added to it.
  name->setText(u"  Lab Assistant "_s);
  click(sheet->findChild<QPushButton *>(u"submit"_s));
  settle(40);
  EXPECT_FALSE(dialog<QDialog>(u"addRoleSheet"_s));
  // Adding a role writes at once, without a press on the save button.
  ASSERT_EQ(puts(rolesPath).size(), 1);
  const Json added = puts(rolesPath)[0]["value"]["roles"].back();
  EXPECT_EQ(added, J(R"({"id":9,"name":"Lab Assistant","staff":0,"custom":true})"));
  // No base role was picked in the sheet, so the new role starts with the Principal's matrix.
  EXPECT_EQ(puts(rolesPath)[0]["value"]["perms"]["Lab Assistant"], puts(rolesPath)[0]["value"]["perms"]["Principal"]);
  EXPECT_EQ(screen->selected(), u"Lab Assistant"_s);
  EXPECT_EQ(lastSnack(), u"Role added"_s);

  screen->selectRole(u"Principal"_s);
  click(screen->findChild<QPushButton *>(u"cloneRole"_s));
  EXPECT_EQ(screen->selected(), u"Principal (Copy)"_s);
  EXPECT_EQ(lastSnack(), u"Role cloned"_s);
  ASSERT_EQ(puts(rolesPath).size(), 2);
  // Cloning moved the selection to the copy, so Principal has to be chosen again to run into the
  // name that is taken.
  screen->selectRole(u"Principal"_s);
  click(screen->findChild<QPushButton *>(u"cloneRole"_s));
  EXPECT_EQ(lastSnack(), u"Clone already exists"_s);
  // The refusal comes before any request, so the count of writes stays at 2.
  EXPECT_EQ(puts(rolesPath).size(), 2);
}

TEST_F(ConfigScreens, RolesFailuresWriteNothing) {
  // a failed load is shown as one, never as the built-in roles a save would write over the stored ones
  gets[rolesPath] = {{503, Json{{"detail", "Service unavailable"}}}};
  auto *screen = show(new RolesPermissionsScreen);
  ASSERT_TRUE(screen->error());
  EXPECT_EQ(*screen->error(), u"Couldn't load the roles and permissions.\nService unavailable"_s);
  ASSERT_TRUE(screen->findChild<QPushButton *>(u"retry"_s));

  // The first answer serves the retry and the second the read a save makes before writing, so the
  // load works and the save fails.
  gets[rolesPath] = {{200, Json{{"value", storedRoles()}}}, {503, Json{{"detail", "Service unavailable"}}}};
  click(screen->findChild<QPushButton *>(u"retry"_s));
  settle(40);
  ASSERT_FALSE(screen->error());
  click(cell(screen, u"Delete Staff"_s));
  click(screen->findChild<QPushButton *>(u"savePermissions"_s));
  EXPECT_EQ(lastSnack(), u"Could not save roles: Service unavailable"_s);
  // Without a fresh copy to merge into, nothing may be written, or keys added by another writer
  // would be lost.
  EXPECT_TRUE(puts(rolesPath).isEmpty());
  EXPECT_TRUE(screen->dirty()); // the edit stays for the next save

  // a refresh with unsaved edits keeps them
  gets[rolesPath] = {{200, Json{{"value", storedRoles()}}}};
  screen->reload();
  settle(40);
  EXPECT_TRUE(screen->dirty());
  EXPECT_FALSE(cell(screen, u"Delete Staff"_s)->isChecked()); // the seeded grant, taken away and kept so
  EXPECT_EQ(screen->perms()["Principal"]["Staff"]["Delete"], false);
  // The fresh read now succeeds and the write itself is refused, which must keep the edit just as
  // the failed read did.
  putStatus = 500;
  click(screen->findChild<QPushButton *>(u"savePermissions"_s));
  EXPECT_TRUE(lastSnack().startsWith(u"Could not save roles: "_s));
  EXPECT_TRUE(screen->dirty());
  // True means the screen has dealt with the step back and must stay open; once the edits are
  // discarded it returns false and the screen can be left.
  EXPECT_TRUE(screen->handleBack()); // held: the leave question opens
  settle(20);
  auto *ask = dialog<QDialog>(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->findChild<QLabel *>(u"confirmText"_s)->text(), u"The permission changes have not been saved."_s);
  EXPECT_EQ(ask->findChild<QPushButton *>(u"confirmCancel"_s)->text(), u"Keep editing"_s);
  click(ask->findChild<QPushButton *>(u"confirmOk"_s)); // Discard
  EXPECT_FALSE(screen->dirty());
  EXPECT_FALSE(screen->handleBack());
}

const QString integrationPath = OnlineClassIntegrationScreen::documentPath;

TEST_F(ConfigScreens, IntegrationKeepsOnlyTheLastFourOfATypedSecret) {
  // Besides ordinary settings this document holds an option and a key the screen doesn't know,
  // lobby and x, which must survive, and a secret in the clear, which must neither be shown nor
  // written back.
  gets[integrationPath] = {{200, J(R"({"value":{"provider":"meet","apiKey":"k-1","accountEmail":"m@s.edu",
      "secretLast4":"9xQ2","options":{"teacherHost":true,"lobby":true},"apiSecret":"old-secret","x":1}})")}};
  auto *screen = show(new OnlineClassIntegrationScreen);
  ASSERT_FALSE(screen->error());
  // The document has no secretSet, so the last four alone are enough for the tile to show a secret
  // on record.
  EXPECT_EQ(kpi(screen), (QStringList{u"Active Provider=Google Meet"_s, u"API Secret=•••• 9xQ2"_s}));
  EXPECT_FALSE(everything(screen).contains(u"old-secret"_s));
  EXPECT_TRUE(everything(screen).contains(u"Google Meet Configuration"_s));
  EXPECT_TRUE(screen->findChild<QLabel *>(u"redirectUrl"_s)->text().endsWith(u"/api/integrations/meet/callback"_s));
  auto *status = screen->findChild<QLabel *>(u"saveStatus"_s);
  EXPECT_EQ(status->text(), u"All changes saved"_s);
  // options missing from the stored object read as off
  EXPECT_FALSE(screen->findChild<QCheckBox *>(u"autoRecord"_s)->isChecked());
  EXPECT_TRUE(screen->findChild<QCheckBox *>(u"teacherHost"_s)->isChecked());

  auto *secret = screen->findChild<QLineEdit *>(u"apiSecret"_s);
  EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
  secret->setText(u"   "_s);
  EXPECT_EQ(status->text(), u"All changes saved"_s); // white space is no secret
  secret->setText(u"  zoom-secret-Ab12 "_s);
  EXPECT_EQ(status->text(), u"Unsaved changes"_s);
  screen->findChild<QLineEdit *>(u"apiKey"_s)->setText(u"  k-2 "_s);
  click(screen->findChild<QPushButton *>(u"saveIntegration"_s));

  const QList<Json> written = puts(integrationPath);
  ASSERT_EQ(written.size(), 1);
  const Json v = written[0]["value"];
  // The search is for the front part of the secret, because its last four, Ab12, are rightly in
  // the body.
  EXPECT_EQ(written[0].dump().find("zoom-secret"), std::string::npos);
  EXPECT_FALSE(v.contains("apiSecret"));
  EXPECT_EQ(v["secretLast4"], "Ab12");
  EXPECT_EQ(v["secretSet"], true);
  EXPECT_EQ(v["apiKey"], "k-2");
  EXPECT_EQ(v["x"], 1);
  EXPECT_EQ(v["options"]["lobby"], true);
  EXPECT_EQ(lastSnack(), u"Integration settings saved"_s);
  // After a successful save the field is emptied. It would otherwise still count as a new secret,
  // and the status could not return to saved.
  EXPECT_TRUE(secret->text().isEmpty());
  EXPECT_EQ(screen->findChild<QLineEdit *>(u"apiKey"_s)->text(), u"k-2"_s);
  EXPECT_EQ(status->text(), u"All changes saved"_s);
  EXPECT_EQ(kpi(screen)[1], u"API Secret=•••• Ab12"_s);
}

TEST_F(ConfigScreens, IntegrationSaveStopsWhenTheFreshReadFails) {
  // The load takes the 404 as an empty start; the 502 is left for the read at the start of the
  // save.
  gets[integrationPath] = {{404, Json{{"detail", "none"}}}, {502, Json{{"detail", "Bad gateway"}}}};
  auto *screen = show(new OnlineClassIntegrationScreen);
  ASSERT_FALSE(screen->error());
  EXPECT_EQ(kpi(screen), (QStringList{u"Active Provider=Zoom"_s, u"API Secret=Not set"_s}));
  // Tiles follow the order of the providers, and index 2 is teams.
  click(screen->findChildren<ChoiceTile *>(u"providerTile"_s).at(2));
  EXPECT_EQ(screen->provider(), u"teams"_s);
  screen->findChild<QLineEdit *>(u"apiSecret"_s)->setText(u"abc"_s);
  click(screen->findChild<QPushButton *>(u"saveIntegration"_s));
  EXPECT_EQ(lastSnack(), u"Couldn't save the integration settings: Bad gateway"_s);
  EXPECT_TRUE(puts(integrationPath).isEmpty());
  EXPECT_EQ(screen->findChild<QLineEdit *>(u"apiSecret"_s)->text(), u"abc"_s); // kept as typed
  EXPECT_TRUE(screen->dirty());
}

const QString gatewayPath = PaymentGatewayScreen::documentPath;

// Unlike the online class screen, this one does send a newly typed secret to the server. What it
// must not do is show one again, or send one when the field was left empty.
TEST_F(ConfigScreens, GatewaySecretIsWriteOnly) {
  gets[gatewayPath] = {{200, J(R"({"value":{"activeProvider":"razorpay","apiKey":"rzp_test_1","secretSet":true,
      "secretLast4":"T9w4","merchant":"Green Valley","testMode":false,"methods":{"wallet":true},"ledger":"kept"}})")}};
  auto *screen = show(new PaymentGatewayScreen);
  ASSERT_FALSE(screen->error());
  auto *secret = screen->findChild<QLineEdit *>(u"apiSecret"_s);
  EXPECT_TRUE(secret->text().isEmpty());
  EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
  EXPECT_EQ(secret->placeholderText(), u"Type a new secret to replace it"_s);
  EXPECT_EQ(screen->findChild<QLabel *>(u"secretOnRecord"_s)->text(),
            u"Saved secret: •••• T9w4. Leave the field empty to keep it."_s);
  // Four of five methods: upi, card and netbanking are on by default, wallet is on in the document
  // and emi stays off.
  EXPECT_EQ(kpi(screen), (QStringList{u"Active gateway=Razorpay"_s, u"Status=Configured"_s, u"Mode=Live"_s,
                                      u"Methods enabled=4 / 5"_s}));
  EXPECT_FALSE(screen->findChild<QWidget *>(u"sandboxNote"_s)->isVisibleTo(screen));
  auto *barSave = screen->findChild<QPushButton *>(u"barSave"_s);
  EXPECT_EQ(barSave->text(), u"Saved"_s);
  // The button reads Saved yet can still be pressed, so a save without changes is possible, as the
  // next step shows.
  EXPECT_TRUE(barSave->isEnabled());

  // saving without typing sends no secret: the stored one stays
  click(screen->findChild<QPushButton *>(u"saveConfiguration"_s));
  ASSERT_EQ(puts(gatewayPath).size(), 1);
  Json v = puts(gatewayPath)[0]["value"];
  EXPECT_FALSE(v.contains("apiSecret"));
  // The mask is written back with the rest, so the record of which secret is stored is not lost by
  // a save that leaves it alone.
  EXPECT_EQ(v["secretLast4"], "T9w4");
  EXPECT_EQ(v["ledger"], "kept");
  EXPECT_EQ(v["testMode"], false);
  EXPECT_EQ(lastSnack(), u"Gateway configuration saved"_s);

  // a typed secret goes out once, and the screen keeps only its last four
  secret->setText(u"  sk_new_secret_88Zq "_s);
  EXPECT_EQ(barSave->text(), u"Save"_s);
  click(barSave);
  ASSERT_EQ(puts(gatewayPath).size(), 2);
  v = puts(gatewayPath)[1]["value"];
  // The secret is trimmed before it is sent, and its last four are taken from the trimmed text.
  EXPECT_EQ(v["apiSecret"], "sk_new_secret_88Zq");
  EXPECT_EQ(v["secretLast4"], "88Zq");
  EXPECT_TRUE(secret->text().isEmpty());
  EXPECT_EQ(screen->secretLast4(), u"88Zq"_s);
  EXPECT_FALSE(everything(screen).contains(u"sk_new_secret"_s));
  EXPECT_EQ(barSave->text(), u"Saved"_s);
}

TEST_F(ConfigScreens, GatewayNeverShowsASecretAnOlderStoreHoldsInTheClear) {
  gets[gatewayPath] = {{200, J(R"({"value":{"activeProvider":"stripe","apiKey":"pk_1","apiSecret":"sk_live_998877"}})")}};
  auto *screen = show(new PaymentGatewayScreen);
  ASSERT_FALSE(screen->error());
  EXPECT_FALSE(everything(screen).contains(u"998877"_s));
  EXPECT_TRUE(screen->findChild<QLineEdit *>(u"apiSecret"_s)->text().isEmpty());
  EXPECT_TRUE(everything(screen).contains(u"This server has no webhook endpoint for Stripe yet — only Razorpay events are received."_s));
  EXPECT_FALSE(screen->findChild<QLabel *>(u"webhookUrl"_s)->isVisibleTo(screen));
  // Index 0 is Razorpay, the provider with a webhook, so its address takes the place of the note.
  click(screen->findChildren<ChoiceTile *>(u"gatewayTile"_s).at(0));
  EXPECT_TRUE(screen->findChild<QLabel *>(u"webhookUrl"_s)->isVisibleTo(screen));

  // an address that is not one stops the save before anything is sent
  screen->findChild<QLineEdit *>(u"successUrl"_s)->setText(u"pay.example/ok"_s);
  click(screen->findChild<QPushButton *>(u"saveConfiguration"_s));
  EXPECT_EQ(lastSnack(), u"Payment success URL must be a web address starting with http:// or https://"_s);
  EXPECT_TRUE(puts(gatewayPath).isEmpty());
  EXPECT_EQ(screen->findChild<QLineEdit *>(u"successUrl"_s)->text(), u"pay.example/ok"_s);

  // such a store keeps its secret through a save: the field's emptiness never clears it
  screen->findChild<QLineEdit *>(u"successUrl"_s)->setText(u"  https://pay.example/ok "_s);
  click(screen->findChild<QPushButton *>(u"saveConfiguration"_s));
  ASSERT_EQ(puts(gatewayPath).size(), 1);
  const Json v = puts(gatewayPath)[0]["value"];
  // The secret comes from the document read afresh for the save; the screen itself has none to
  // send.
  EXPECT_EQ(v["apiSecret"], "sk_live_998877");
  // Spaces are ignored when the address is checked, but it is written as typed.
  EXPECT_EQ(v["successUrl"], "  https://pay.example/ok ");
  EXPECT_EQ(v["activeProvider"], "razorpay");
}

TEST_F(ConfigScreens, GatewayLoadAndSaveFailures) {
  gets[gatewayPath] = {{500, Json{{"detail", "Database down"}}}};
  auto *screen = show(new PaymentGatewayScreen);
  ASSERT_TRUE(screen->error());
  EXPECT_EQ(*screen->error(), u"Couldn't load the gateway configuration.\nDatabase down"_s);
  // With nothing loaded, saving is blocked, so the defaults in the fields cannot replace a stored
  // configuration.
  EXPECT_FALSE(screen->findChild<QPushButton *>(u"barSave"_s)->isEnabled());

  gets[gatewayPath] = {{404, Json{{"detail", "none"}}}};
  click(screen->findChild<QPushButton *>(u"retry"_s));
  settle(40);
  ASSERT_FALSE(screen->error());
  // With no document wallet is off as well, which leaves upi, card and netbanking: 3 of 5.
  EXPECT_EQ(kpi(screen), (QStringList{u"Active gateway=Razorpay"_s, u"Status=Not configured"_s, u"Mode=Test"_s,
                                      u"Methods enabled=3 / 5"_s}));
  EXPECT_EQ(screen->findChild<QLineEdit *>(u"merchant"_s)->text(), u"School"_s);
  EXPECT_TRUE(screen->findChild<QWidget *>(u"sandboxNote"_s)->isVisibleTo(screen));
  screen->findChild<QLineEdit *>(u"apiKey"_s)->setText(u"rzp"_s);
  screen->findChild<QLineEdit *>(u"apiSecret"_s)->setText(u"s3cr"_s);
  // Follows the fields as they stand, before anything has been saved.
  EXPECT_TRUE(screen->configured());
  // The 404 is still scripted and counts as an empty document, so the save goes on to its write,
  // and that is what fails.
  putStatus = 500;
  click(screen->findChild<QPushButton *>(u"saveConfiguration"_s));
  EXPECT_EQ(lastSnack(), u"Couldn’t save — The store is read-only."_s);
  // The secret is cleared only after a successful write, so it need not be typed again for the
  // next attempt.
  EXPECT_EQ(screen->findChild<QLineEdit *>(u"apiSecret"_s)->text(), u"s3cr"_s);
  EXPECT_EQ(screen->findChild<QPushButton *>(u"barSave"_s)->text(), u"Save"_s);
}

} // namespace
} // namespace kavrel::school_config
