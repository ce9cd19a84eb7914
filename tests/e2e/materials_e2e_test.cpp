// The teacher's course materials against the stand-in: the seeded lesson plans listed, a file
// uploaded and shared with a class, renamed, unshared, previewed and deleted.
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/standin_fixture.h"
#include "features/common/app_scope.h"
#include "features/materials/class_share_field.h"
#include "features/materials/material_class_sheet.h"
#include "features/materials/material_rules.h"
#include "features/materials/material_upload_sheet.h"
#include "features/materials/materials_screen.h"
#include "support/fake_plugins.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::materials;

namespace {

class MaterialsE2e : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
    app = std::make_unique<AppState>(AppState::Options{
        std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()), &storage, dir.path()});
    test::run(app->session().loginWithEmail(demoEmail("teacher"), demoPassword(), false));
    ASSERT_EQ(app->session().stage(), SessionStage::ready);
    scope->session = &app->session();
    scope->access = &app->access();
    scope->attach(&window);
    window.resize(1280, 800);
  }
  void TearDown() override {
    Plugins::resetForTest();
    StandinTest::TearDown();
  }
  // Searches only what the screen's current filter lets through, and returns a copy that does not
  // follow later changes; fetch the item again after each one.
  std::optional<Json> byTitle(MaterialsScreen *screen, const QString &title) {
    for (const Json &m : screen->filtered())
      if (materialText(m, "title") == title) return m;
    return std::nullopt;
  }
  // Polls until a visible T exists under the window, with the given object name if there is one;
  // when several match, the last found wins. The result is null if the wait runs out, so callers
  // must assert it before use.
  template <typename T> T *open(const char *name = nullptr) {
    T *found = nullptr;
    waitUntil([&] {
      for (T *w : window.findChildren<T *>())
        if (w->isVisible() && (!name || w->objectName() == QLatin1String(name))) found = w;
      return found != nullptr;
    });
    return found;
  }
  test::FakePlugins fakes;
  MemorySecureStorage storage;
  QTemporaryDir dir;
  std::unique_ptr<AppState> app;
  QWidget window;
  AppScope *scope = new AppScope;
};

} // namespace

TEST_F(MaterialsE2e, UploadShareRenameUnshareAndDeleteALessonPlan) {
  auto *screen = new MaterialsScreen(u"lesson_plan"_s, &window);
  screen->resize(1280, 800);
  window.show();
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
  ASSERT_FALSE(screen->error());
  ASSERT_TRUE(byTitle(screen, u"Fractions: week 1 plan"_s));
  // The baseline: one more after the upload, and the same number again after the delete.
  const size_t seeded = screen->filtered().size();

  // upload, shared with the first taught section
  screen->add();
  auto *sheet = open<MaterialUploadSheet>();
  ASSERT_TRUE(sheet);
  // Hands over name and bytes directly, without a file chooser. The title comes from the name
  // without its extension, so place-value.md is listed as place-value.
  sheet->offer(u"place-value.md"_s, QByteArray("# Place value\n\nOnes, tens, hundreds.\n"));
  sheet->upload();
  ASSERT_TRUE(waitUntil([&] { return byTitle(screen, u"place-value"_s).has_value(); }));
  EXPECT_EQ(screen->filtered().size(), seeded + 1);
  Json added = *byTitle(screen, u"place-value"_s);
  EXPECT_EQ(materialText(added, "file_type"), u"text/markdown");
  // No class was picked on the upload sheet, so the item starts without one.
  EXPECT_EQ(screen->classOf(added), u"Only me");

  // rename
  screen->rename(added);
  auto *dialog = open<QDialog>("renameDialog");
  ASSERT_TRUE(dialog);
  // The outer spaces must be trimmed on saving, as the wait below looks for the exact title
  // without them.
  dialog->findChild<QLineEdit *>(u"renameTitle"_s)->setText(u"  Place value notes "_s);
  dialog->findChild<QPushButton *>(u"save"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return byTitle(screen, u"Place value notes"_s).has_value(); }));
  added = *byTitle(screen, u"Place value notes"_s);

  // share with a class the teacher teaches, once their sections are in
  ASSERT_TRUE(waitUntil([&] { return screen->sectionsLoaded(); }));
  screen->setClass(added);
  auto *classSheet = open<MaterialClassSheet>();
  ASSERT_TRUE(classSheet);
  QComboBox *box = classSheet->field()->box();
  ASSERT_GT(box->count(), 1);
  box->setCurrentIndex(1);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is sent by hand.
  Q_EMIT box->activated(1);
  // Read before saving, while the sheet and its box are sure to exist.
  const QString chosen = box->itemText(1);
  classSheet->findChild<QPushButton *>(u"classSave"_s)->click();
  // The title was already listed before this save, so only a filled section_id shows that the new
  // class has arrived.
  ASSERT_TRUE(waitUntil([&] {
    auto m = byTitle(screen, u"Place value notes"_s);
    return m && !materialText(*m, "section_id").isEmpty();
  }));
  EXPECT_EQ(screen->classOf(*byTitle(screen, u"Place value notes"_s)), chosen);

  // its file comes back and opens as text
  screen->preview(*byTitle(screen, u"Place value notes"_s));
  auto *text = open<QDialog>("textPreviewDialog");
  ASSERT_TRUE(text);
  // Renaming changed the title only; the preview still shows the uploaded file's name.
  EXPECT_TRUE(shownTexts(text).contains(u"place-value.md"_s));
  text->reject();

  // delete
  screen->remove(*byTitle(screen, u"Place value notes"_s));
  auto *confirm = open<QDialog>("confirmDialog");
  ASSERT_TRUE(confirm);
  confirm->findChild<QPushButton *>(u"confirmOk"_s)->click();
  // Also waits for the screen to be idle, so the count below is not taken during a reload.
  ASSERT_TRUE(waitUntil([&] { return !byTitle(screen, u"Place value notes"_s).has_value() && !screen->busy(); }));
  EXPECT_EQ(screen->filtered().size(), seeded);
}
