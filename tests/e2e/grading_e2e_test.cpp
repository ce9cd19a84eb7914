// The principal's grading set-up against the stand-in: a band edited and saved reaches the
// school's grading scheme, the report card sample shows the school, and the setup exports.
#include "core/api/erp_api.h"
#include "core/app_state.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/grading/grading_assessment_screen.h"
#include "features/grading/grading_config.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

QDialog *openDialog(const QString &name) {
  QDialog *found = nullptr;
  waitUntil([&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == name && d->isVisible()) found = d;
    return found != nullptr;
  });
  return found;
}

class GradingE2e : public SignedInTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    fakes = test::installFakePlugins();
    signIn("principal");
  }
  void TearDown() override {
    Plugins::resetForTest();
    StandinTest::TearDown();
  }
  std::vector<Json> schemes() { return test::run(ErpApi(app->session().client.fresh()).gradingSchemes()); }

  test::FakePlugins fakes{};
};

TEST_F(GradingE2e, EditABandSaveAndTheSchemeFollows) {
  auto *screen = new grading::GradingAssessmentScreen(&window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->document().has_value(); })) << (screen->error() ? screen->error()->toStdString() : "");
  EXPECT_FALSE(screen->dirty());

  // the top band's remark, through its dialog
  (void)screen->editGrade(0);
  QDialog *edit = openDialog(u"gradeDialog"_s);
  ASSERT_TRUE(edit);
  edit->findChild<QLineEdit *>(u"remark"_s)->setText(u"Distinction"_s);
  edit->findChild<QLineEdit *>(u"gpa"_s)->setText(u"9.5"_s);
  edit->findChild<QPushButton *>(u"dialogOk"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return screen->dirty(); }));

  (void)screen->save();
  ASSERT_TRUE(waitUntil([&] { return !screen->saving() && !lastSnack().isEmpty(); }));
  EXPECT_EQ(lastSnack(), u"Grading setup saved"_s);
  EXPECT_FALSE(screen->dirty());

  const std::optional<Json> picked = grading::pickGradingScheme(schemes());
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->value("is_default", Json()), true);
  const Json bands = picked->value("bands", Json::array());
  ASSERT_EQ(bands.size(), 7u);
  EXPECT_EQ(bands[0]["grade"], "A+");
  EXPECT_EQ(bands[0]["remark"], "Distinction");
  EXPECT_EQ(bands[0]["points"], 9.5);

  // what was saved is what a fresh screen reads
  auto *again = new grading::GradingAssessmentScreen(&window);
  again->resize(window.size());
  again->show();
  ASSERT_TRUE(waitUntil([&] { return again->document().has_value(); }));
  EXPECT_EQ(again->document()->at("grades")[0]["remark"], "Distinction");
  delete again;

  // the sample report card carries the school's name
  (void)screen->previewReport();
  QDialog *preview = openDialog(u"reportPreview"_s);
  ASSERT_TRUE(preview);
  const QString school = app->session().membership()->schoolName;
  EXPECT_TRUE(shownTexts(preview).contains(school)) << school.toStdString();
  preview->accept();

  // the whole setup as CSV
  (void)screen->exportSetup();
  QDialog *ask = openDialog(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return !fakes.share->shared.empty(); }));
  EXPECT_EQ(fakes.share->shared[0].fileName, u"grading-setup.csv"_s);
  const QString csv = QString::fromUtf8(fakes.share->shared[0].bytes);
  EXPECT_TRUE(csv.contains(u"\"Grade\",\"A+\",\"90-100%\",\"GPA 9.5\",\"Distinction\",\"Active\""_s)) << csv.toStdString();
}

} // namespace
