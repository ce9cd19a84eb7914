// The school's print header and footer against the stand-in: an edit saved on the form is what
// the form shows when it is opened again, and the stored members it does not show stay.
#include "core/api/kavrel_api.h"
#include "core/records/settings_forms.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/snack.h"
#include "features/settings/settings_form_screen.h"

#include <QLabel>
#include <QLineEdit>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class SettingsFormsE2e : public SignedInTest {
protected:
  settings::SettingsFormScreen *open() {
    const SettingsForm *form = settingsFormFor(u"principal"_s, u"/setup/print"_s);
    auto *screen = new settings::SettingsFormScreen(*form, &window);
    screen->resize(window.size());
    screen->show();
    return screen;
  }
};

TEST_F(SettingsFormsE2e, ASavedLetterheadIsWhatTheFormShowsNextTime) {
  signIn("principal");
  // a member no field of the form shows, stored beside the form's own
  KavrelApi api(app->session().client);
  test::run(api.erp.putSetting(u"print_header_footer"_s, Json{{"legacyStamp", "kept"}}));
  auto *screen = open();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->state() == LoadingScreen::State::filled; }));
  auto *name = screen->findChild<QWidget *>(u"field:header>schoolName"_s)->findChild<QLineEdit *>();
  ASSERT_TRUE(name);
  name->setText(u"Green Valley Public School"_s);
  Q_EMIT name->textEdited(name->text());
  EXPECT_TRUE(screen->dirty());
  test::run(screen->save());
  EXPECT_EQ(lastSnack(), u"Settings saved"_s);
  screen->deleteLater();

  auto *again = open();
  ASSERT_TRUE(waitUntil([&] { return !again->busy() && again->state() == LoadingScreen::State::filled; }));
  EXPECT_EQ(again->values()["header>schoolName"], "Green Valley Public School");
  const QStringList shown = shownTexts(again);
  EXPECT_TRUE(shown.contains(u"Green Valley Public School"_s)); // the live letterhead draws it
  const std::optional<Json> stored = test::run(api.erp.setting(u"print_header_footer"_s));
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["value"]["legacyStamp"], "kept");
  EXPECT_EQ((*stored)["value"]["header"]["schoolName"], "Green Valley Public School");
}

} // namespace
