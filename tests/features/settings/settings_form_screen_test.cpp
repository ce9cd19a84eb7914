// The settings form screen on a scripted service: what it shows from the stored document, what
// it writes back, and that it never writes over a document it could not read.
#include "core/records/settings_forms.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/settings/setting_input.h"
#include "features/settings/settings_form_screen.h"
#include "support/json_literal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::settings {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Each test runs the settings screen against a fake transport that answers one settings path from
// memory and hands other requests to the handler in place after sign-in. A GET is served from
// `stored`, which a test may replace between reads; any other method on that path lands in `puts`.
// `gets` counts the reads, which lets a test prove that a save reads again first. Tests call
// show(), edit through set(), run save() or handleBack(), then check the puts, the status label
// and the last snack.
struct FormScreen : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  // Status and body for the next GET. The two spaces are a stored blank, which differs from a
  // missing key, and extra.kept tells which read a later write was merged into.
  std::pair<int, Json> stored{200, J(R"({"value": {"followUpIn": "  ", "extra": {"kept": 1}}})")};
  std::vector<Json> puts;
  int gets = 0;

  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    // Taken before the handler is replaced; read afterwards, base would be the new lambda and
    // would call itself without end.
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      if (test::FakeTransport::pathOf(r) == u"/api/erp/settings/front_office_config") {
        if (r.method == "GET") {
          ++gets;
          return {stored.first, QByteArray::fromStdString(stored.second.dump())};
        }
        // The status in `stored` governs reads only, so a write that reaches this point is
        // recorded and answered with 200.
        puts.push_back(test::FakeTransport::bodyOf(r));
        return {200, "{}"};
      }
      return base(r);
    };
  }
  SettingsFormScreen *show() {
    const SettingsForm *form = settingsFormFor({}, u"/setup/front-office/settings"_s);
    EXPECT_TRUE(form);
    auto *w = new SettingsFormScreen(*form, &sw.window);
    w->resize(1280, 800);
    sw.window.show();
    w->show();
    // Tests assert on state() as soon as show() returns, so the load has to be finished by here.
    settle(60);
    return w;
  }
  static QString status(QWidget *w) { return w->findChild<QLabel *>(u"settingsStatus"_s)->text(); }
};

// The stored document changes between load and save. The write must hold the edit, "1 week", next
// to kept 2 from the second read; a body built from the copy loaded first would carry kept 1 and
// undo the other change.
TEST_F(FormScreen, StoredBlanksStayAndAnEditIsWrittenMergedIntoAFreshRead) {
  SettingsFormScreen *w = show();
  ASSERT_EQ(w->state(), LoadingScreen::State::filled);
  EXPECT_EQ(w->values()["followUpIn"], "  "); // blanks that are stored are kept; only a missing key takes the default
  EXPECT_EQ(status(w), u"All changes saved"_s);
  w->set(u"followUpIn"_s, Json("1 week"));
  EXPECT_EQ(status(w), u"Unsaved changes"_s);
  stored.second = J(R"({"value": {"extra": {"kept": 2}}})"); // changed elsewhere meanwhile
  test::run(w->save());
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(gets, 2); // read again just before the write
  EXPECT_EQ(puts[0]["value"]["followUpIn"], "1 week");
  EXPECT_EQ(puts[0]["value"]["extra"]["kept"], 2);
  EXPECT_EQ(lastSnack(), u"Settings saved"_s);
  EXPECT_FALSE(w->dirty());
}

// Reading can fail at two moments: at load, where the screen is in error and save() sends nothing,
// and at the reread inside save(), where the screen was filled and an edit is waiting.
TEST_F(FormScreen, NothingIsWrittenOverADocumentThatCouldNotBeRead) {
  stored = {500, J(R"({"detail": "down"})")};
  SettingsFormScreen *w = show();
  EXPECT_EQ(w->state(), LoadingScreen::State::error);
  test::run(w->save());
  EXPECT_TRUE(puts.empty());
  // read fine, then the fresh read before the write fails: the write does not go out
  stored = {200, J(R"({"value": {}})")};
  // An empty value object is still a readable document, so the reload takes the screen from error
  // to filled.
  test::run(w->reload());
  settle(20);
  ASSERT_EQ(w->state(), LoadingScreen::State::filled);
  w->set(u"followUpIn"_s, Json("2 days"));
  stored = {403, J(R"({"detail": "busy"})")};
  test::run(w->save());
  EXPECT_TRUE(puts.empty());
  EXPECT_TRUE(lastSnack().startsWith(u"Could not save: "_s)) << lastSnack().toStdString();
  // The failed save keeps the edit, so the user can try again without typing it anew.
  EXPECT_TRUE(w->dirty());
}

// handleBack() returns true when the screen holds the page back to ask, and false when the page
// may go.
TEST_F(FormScreen, LeavingWithUnsavedChangesAsksFirst) {
  SettingsFormScreen *w = show();
  EXPECT_FALSE(w->handleBack()); // nothing changed: the page goes at once
  w->set(u"followUpIn"_s, Json("1 week"));
  EXPECT_TRUE(w->handleBack());
  // The dialog is searched for among the top-level widgets after the event loop has run. The
  // visibility check matters on the second call, when the dialog cancelled earlier may still
  // exist.
  const auto ask = [] {
    settle();
    for (QWidget *t : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(t); d && d->isVisible() && d->objectName() == u"confirmDialog"_s) return d;
    return static_cast<QDialog *>(nullptr);
  };
  QDialog *d = ask();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QLabel *>(u"confirmTitle"_s)->text(), u"Discard unsaved changes?"_s);
  d->findChild<QPushButton *>(u"confirmCancel"_s)->click(); // "Keep editing"
  settle(10);
  EXPECT_TRUE(w->dirty());
  EXPECT_TRUE(w->handleBack());
  d = ask();
  ASSERT_TRUE(d);
  d->findChild<QPushButton *>(u"confirmOk"_s)->click();
  settle(10);
  // Confirming drops the edit locally; no write goes out for it.
  EXPECT_FALSE(w->dirty());
  EXPECT_TRUE(puts.empty());
}

// Six hex digits work with or without the hash, and of eight digits the last six give the colour.
// A colour name is refused, although QColor itself would accept "blue".
TEST(SettingInputs, SwatchesAndRowColumns) {
  EXPECT_EQ(swatchColour(u"#0054F8"_s), QColor(0x00, 0x54, 0xF8));
  EXPECT_EQ(swatchColour(u"0054F8"_s), QColor(0x00, 0x54, 0xF8));
  EXPECT_EQ(swatchColour(u"FF0054F8"_s), QColor(0x00, 0x54, 0xF8));
  EXPECT_EQ(swatchColour(u"blue"_s), std::nullopt);
  // Only the first colon splits a column, so the label may hold more of them: "name:Stop: main"
  // gives "name" and "Stop: main". Without a colon the text serves as both key and label.
  const auto columns = rowColumns({u"name:Stop: main"_s, u"fare"_s});
  EXPECT_EQ(columns[0], (std::pair<QString, QString>{u"name"_s, u"Stop: main"_s}));
  EXPECT_EQ(columns[1], (std::pair<QString, QString>{u"fare"_s, u"fare"_s}));
}

// Wed starts out chosen. Clicking Mon appends it, giving Wed, Mon, although Mon stands first among
// the options; clicking Wed then takes it out and leaves Mon. Rebuilding the list from the options
// would lose this order.
TEST(SettingInputs, AMultiselectKeepsTheOrderOfChoosing) {
  SettingField f{.key = u"days"_s, .label = u"Days"_s, .type = u"multiselect"_s};
  Json last;
  SettingInput input(f, J(R"(["Wed"])"), {u"Mon"_s, u"Tue"_s, u"Wed"_s}, [&](Json v) { last = std::move(v); });
  QList<QPushButton *> chips = input.findChildren<QPushButton *>();
  ASSERT_EQ(chips.size(), 3);
  chips[0]->click();
  EXPECT_EQ(last, J(R"(["Wed", "Mon"])"));
  chips[2]->click();
  EXPECT_EQ(last, J(R"(["Mon"])"));
}

} // namespace
} // namespace kavrel::settings
