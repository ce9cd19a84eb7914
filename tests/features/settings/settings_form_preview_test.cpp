// The print header and footer form, opened the way the hub and the consoles open settings
// forms, shows its letterhead above the fields and draws it again from every edit.
#include "core/records/settings_forms.h"
#include "features/common/common_fixture.h"
#include "features/settings/register_settings.h"
#include "features/shell/engine_form_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::settings {
namespace {

using test::settle;

// Opens the print form through its registered builder on a scripted service, edits it as a user
// would, and reads the letterhead after each edit. This helper finds the label by name on every
// call instead of keeping a pointer, so it reads what is shown after a redraw; it returns an empty
// string when no such label is visible.
QString shownText(QWidget *w, const QString &name) {
  for (QLabel *l : w->findChildren<QLabel *>(name))
    if (l->isVisibleTo(w)) return l->text();
  return {};
}

TEST(SettingsFormPreview, TheLetterheadFollowsTheEdits) {
  test::ScopedWindow sw;
  sw.signIn(1);
  const auto base = sw.fake->handler;
  // base is a copy taken before the replacement. Calling sw.fake->handler from in here would call
  // this lambda again without end.
  sw.fake->handler = [base](const HttpRequest &r) -> test::Scripted {
    if (test::FakeTransport::pathOf(r) == u"/api/erp/settings/print_header_footer")
      return {200, QByteArray(R"({"value": {"header": {"schoolName": "Green Valley School", "logoPos": "Left"}}})")};
    return base(r);
  };
  registerSettingsScreens();
  const SettingsForm *form = settingsFormFor(u"principal"_s, u"/setup/print"_s);
  ASSERT_TRUE(form);
  QWidget *screen = settingsFormBuilder(*form)(&sw.window);
  screen->setParent(&sw.window);
  screen->resize(1280, 800);
  sw.window.show();
  screen->show();
  settle(60);
  EXPECT_EQ(shownText(screen, u"letterheadName"_s), u"Green Valley School"_s);
  auto *name = screen->findChild<QWidget *>(u"field:header>schoolName"_s)->findChild<QLineEdit *>();
  ASSERT_TRUE(name);
  // The field already holds the stored name, so it is selected first and the typed text replaces
  // it.
  name->selectAll();
  QTest::keyClicks(name, u"Green Valley Public School"_s);
  settle(5);
  EXPECT_EQ(shownText(screen, u"letterheadName"_s), u"Green Valley Public School"_s);
  auto *format = screen->findChild<QWidget *>(u"field:footer>pageFormat"_s)->findChild<QComboBox *>();
  ASSERT_TRUE(format);
  const int at = format->findText(u"X / Y"_s);
  format->setCurrentIndex(at);
  // Qt emits activated only when a user picks an item, not on setCurrentIndex, so the test sends
  // it by hand to stand for that choice.
  Q_EMIT format->activated(at);
  settle(5);
  EXPECT_EQ(shownText(screen, u"letterheadPage"_s), u"1 / 1"_s);
}

} // namespace
} // namespace kavrel::settings
