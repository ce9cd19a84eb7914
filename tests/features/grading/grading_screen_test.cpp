// The grading set-up on a scripted service: what the principal sees, what each save sends, and
// what a save whose grading-scheme copy fails tells.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/grading/grading_assessment_screen.h"
#include "features/grading/grading_config.h"
#include "features/grading/register_grading.h"
#include "features/shell/open_by_href.h"
#include "support/fake_plugins.h"
#include "support/json_literal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::grading {
namespace {

using test::settle;

using kavrel::test::J;

struct GradingScreen : test::WithFakePlugins {
  test::ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  std::optional<Json> stored;            // the settings document's value; none answers 404
  int readStatus = 200, putStatus = 200, schemeStatus = 200;
  Json schemes = Json::array();

  void SetUp() override {
    WithFakePlugins::SetUp();
    clearLastSnack();
    sw.signIn(1);
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString key = QString::fromLatin1(r.method) + u' ' + test::FakeTransport::pathOf(r);
      auto reply = [](int status, const Json &j) { return test::Scripted{status, QByteArray::fromStdString(j.dump())}; };
      if (key == u"GET /api/erp/settings/grading_config") {
        if (readStatus != 200) return reply(readStatus, {{"detail", "Settings are offline."}});
        if (!stored) return reply(404, {{"detail", "No settings document named grading_config."}});
        return reply(200, {{"key", "grading_config"}, {"value", *stored}});
      }
      if (key == u"PUT /api/erp/settings/grading_config") {
        if (putStatus != 200) return reply(putStatus, {{"detail", "Disk full."}});
        stored = test::FakeTransport::bodyOf(r)["value"];
        return reply(200, {{"value", *stored}});
      }
      if (key == u"GET /api/erp/grading-schemes") return reply(200, {{"items", schemes}});
      if (key.contains(u"/api/erp/grading-schemes"_s)) {
        if (schemeStatus != 200) return reply(schemeStatus, {{"detail", "Schemes are read-only today."}});
        return reply(200, {{"id", "new"}});
      }
      return base(r);
    };
  }
  GradingAssessmentScreen *open() {
    auto *w = new GradingAssessmentScreen;
    w->setParent(&sw.window);
    w->resize(1280, 800);
    sw.window.show();
    w->show();
    settle(80);
    return w;
  }
  QStringList sent(const char *method, const QString &pathPart) const {
    QStringList out;
    for (const auto &r : sw.fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r).contains(pathPart))
        out << test::FakeTransport::pathOf(r) + u' ' + qs(test::FakeTransport::bodyOf(r).dump());
    return out;
  }
  Json lastBody(const char *method, const QString &pathPart) const {
    Json out;
    for (const auto &r : sw.fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r).contains(pathPart)) out = test::FakeTransport::bodyOf(r);
    return out;
  }
  template <typename D = QDialog> D *dialog(const QString &name) {
    settle();
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<D *>(w); d && d->objectName() == name && d->isVisible()) return d;
    return nullptr;
  }
  static QList<QWidget *> shown(QWidget *root, const QString &name) {
    QList<QWidget *> out;
    for (QWidget *w : root->findChildren<QWidget *>(name))
      if (w->isVisible()) out << w;
    return out;
  }
  static QStringList texts(QWidget *root, const QString &name) {
    QStringList out;
    for (QLabel *l : root->findChildren<QLabel *>(name))
      if (l->isVisible()) out << l->text();
    return out;
  }
  void click(QWidget *root, const QString &name, int at = 0) {
    settle(); // rows of a redraw show on the next turn of the event loop
    const QList<QWidget *> found = shown(root, name);
    ASSERT_GT(found.size(), at) << name.toStdString();
    QTest::mouseClick(found[at], Qt::LeftButton);
    settle(40);
  }
  void saveAndWait(GradingAssessmentScreen *s) {
    click(s, u"save"_s);
    ASSERT_TRUE(QTest::qWaitFor([s] { return !s->saving(); }, 3000));
    settle(20);
  }
};

TEST_F(GradingScreen, NothingStoredShowsTheDefaultsAndTheFirstSaveCreatesTheScheme) {
  auto *s = open();
  ASSERT_TRUE(s->document());
  EXPECT_FALSE(s->dirty());
  EXPECT_EQ(shown(s, u"gradeRow"_s).size(), 7);
  EXPECT_EQ(texts(s, u"alertDetail"_s).first(), u"Total is 100%"_s);
  EXPECT_EQ(texts(s, u"weightTotal"_s), QStringList{u"100% Total"_s});

  schemes = J(R"([{"id":"g1","name":"CBSE 9-point","is_default":false}])");
  saveAndWait(s);
  EXPECT_EQ(lastSnack(), u"Grading setup saved"_s);
  ASSERT_TRUE(stored);
  EXPECT_EQ(gradingSnapshot(*stored), gradingSnapshot(gradingDefaults()));
  const Json created = lastBody("POST", u"/api/erp/grading-schemes"_s);
  EXPECT_EQ(created["name"], "School Grading Scale");
  EXPECT_EQ(created["bands"].size(), 7u);
  EXPECT_EQ(created["is_default"], true);
  EXPECT_TRUE(sent("PATCH", u"grading-schemes"_s).isEmpty());
}

TEST_F(GradingScreen, ASchemeCopyThatFailsStillReportsTheDocumentSaved) {
  stored = gradingDefaults();
  (*stored)["portalTheme"] = "blue";
  schemes = J(R"([{"id":"d7","name":"Board","is_default":true}])");
  schemeStatus = 500;
  auto *s = open();
  click(s, u"status"_s); // the first band switched off
  EXPECT_TRUE(s->dirty());
  // a key another client wrote since the load survives the save
  (*stored)["portalTheme"] = "green";
  saveAndWait(s);
  EXPECT_EQ(lastSnack(), u"Grading setup saved, but the exam grading scheme was not updated: Schemes are read-only today. "
                         "Save again to update it."_s);
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["grades"][0]["active"], false);
  EXPECT_EQ((*stored)["portalTheme"], "green");
  EXPECT_EQ(lastBody("PATCH", u"/api/erp/grading-schemes/d7"_s)["bands"].size(), 6u);
  EXPECT_FALSE(s->dirty()); // the document is written: nothing to lose by leaving
  EXPECT_TRUE(shown(s, u"save"_s).first()->isEnabled());

  schemeStatus = 200;
  saveAndWait(s);
  EXPECT_EQ(lastSnack(), u"Grading setup saved"_s);
  EXPECT_EQ(sent("PATCH", u"grading-schemes/d7"_s).size(), 2);
}

TEST_F(GradingScreen, AFailedWriteSavesNothingAndKeepsTheEdits) {
  auto *s = open();
  click(s, u"delete"_s);
  EXPECT_EQ(shown(s, u"gradeRow"_s).size(), 6);
  putStatus = 500;
  saveAndWait(s);
  EXPECT_EQ(lastSnack(), u"Could not save the grading setup: Disk full."_s);
  EXPECT_TRUE(s->dirty());
  EXPECT_TRUE(sent("POST", u"grading-schemes"_s).isEmpty());
  EXPECT_FALSE(stored);

  readStatus = 500; // the re-read before the write fails: nothing is written
  putStatus = 200;
  saveAndWait(s);
  EXPECT_EQ(lastSnack(), u"Could not save the grading setup: Settings are offline."_s);
  EXPECT_TRUE(sent("PUT", u"grading_config"_s).size() == 1);
}

TEST_F(GradingScreen, RestoredEditsAreCleanAndNoActiveBandSendsNoScheme) {
  stored = gradingDefaults();
  auto *s = open();
  click(s, u"status"_s);
  click(s, u"status"_s);
  EXPECT_FALSE(s->dirty());
  auto *attendance = s->findChild<QLineEdit *>(u"promo:attendance"_s);
  ASSERT_TRUE(attendance);
  QTest::keyClick(attendance, Qt::Key_Backspace);
  EXPECT_TRUE(s->dirty());
  QTest::keyClicks(attendance, u"5"_s);
  EXPECT_FALSE(s->dirty());
  QTest::keyClicks(attendance, u"x"_s); // digits only
  EXPECT_EQ(attendance->text(), u"75"_s);

  for (int i = 0; i < 7; ++i) click(s, u"status"_s, i);
  saveAndWait(s);
  EXPECT_EQ(lastSnack(), u"Grading setup saved"_s);
  EXPECT_TRUE(sent("GET", u"grading-schemes"_s).isEmpty());
  EXPECT_TRUE(sent("POST", u"grading-schemes"_s).isEmpty());
}

TEST_F(GradingScreen, LoadFailures) {
  readStatus = 500;
  auto *s = open();
  EXPECT_FALSE(s->document());
  ASSERT_TRUE(s->error());
  EXPECT_EQ(*s->error(), u"Could not load the grading setup.\nSettings are offline."_s);

  readStatus = 200;
  click(s, u"retry"_s);
  ASSERT_TRUE(s->document());
  click(s, u"delete"_s);
  readStatus = 500; // a failed reload keeps the document and its edits
  s->reload();
  settle(60);
  const qsizetype reads = sent("GET", u"grading_config"_s).size();
  QDialog *ask = dialog(u"confirmDialog"_s); // the edits are asked about first
  ASSERT_TRUE(ask);
  click(ask, u"confirmOk"_s);
  settle(40);
  EXPECT_EQ(sent("GET", u"grading_config"_s).size(), reads + 1);
  EXPECT_FALSE(s->error());
  EXPECT_EQ(shown(s, u"gradeRow"_s).size(), 6);
}

TEST_F(GradingScreen, DialogsCheckTheirFieldsAndAddRows) {
  auto *s = open();
  s->addGrade();
  QDialog *d = dialog(u"gradeDialog"_s);
  ASSERT_TRUE(d);
  d->findChild<QLineEdit *>(u"grade"_s)->setText(u" O "_s);
  d->findChild<QLineEdit *>(u"from"_s)->setText(u"90"_s);
  d->findChild<QLineEdit *>(u"to"_s)->setText(u"80"_s);
  QTest::mouseClick(d->findChild<QPushButton *>(u"dialogOk"_s), Qt::LeftButton);
  EXPECT_EQ(texts(d, u"dialogError"_s), QStringList{u"'From %' cannot exceed 'To %'."_s});
  d->findChild<QLineEdit *>(u"to"_s)->setText(u"90"_s);
  QTest::mouseClick(d->findChild<QPushButton *>(u"dialogOk"_s), Qt::LeftButton);
  settle(40);
  const Json added = s->document()->at("grades").back();
  EXPECT_EQ(added, J(R"({"id":15,"grade":"O","from":90,"to":90,"gpa":0,"remark":"—","active":true})"));
  EXPECT_FALSE(gradingAlerts(*s->document())[1].passes);

  s->editRule(-1);
  d = dialog(u"ruleDialog"_s);
  ASSERT_TRUE(d);
  QTest::mouseClick(d->findChild<QPushButton *>(u"dialogOk"_s), Qt::LeftButton);
  EXPECT_EQ(texts(d, u"dialogError"_s), QStringList{u"Class group is required."_s});
  d->findChild<QLineEdit *>(u"group"_s)->setText(u"Nursery"_s);
  d->findChild<QLineEdit *>(u"passing"_s)->clear();
  QTest::mouseClick(d->findChild<QPushButton *>(u"dialogOk"_s), Qt::LeftButton);
  settle(40);
  EXPECT_EQ(s->document()->at("classRules").back(),
            J(R"({"id":16,"group":"Nursery","format":"Marks + Grade","passing":33,"pattern":"Standard","promotion":"Subject-wise passing","active":true})"));
  EXPECT_EQ(lastSnack(), u"Class group mapped to a grading rule"_s);
}

TEST_F(GradingScreen, ImportAddsBandsAndExportWritesTheWorkingCopy) {
  auto *s = open();
  fakes.filePicker->nextFiles.push_back(PickedFile{u"bands.csv"_s, QByteArray("Grade,From,To\nA+,90,100,10,Outstanding\n")});
  s->importBands();
  QDialog *d = dialog(u"importDialog"_s);
  ASSERT_TRUE(d);
  QTest::mouseClick(d->findChild<QPushButton *>(u"chooseFile"_s), Qt::LeftButton);
  settle(40);
  EXPECT_EQ(d->findChild<QPushButton *>(u"chooseFile"_s)->text(), u"bands.csv"_s);
  QTest::mouseClick(d->findChild<QPushButton *>(u"dialogOk"_s), Qt::LeftButton);
  settle(40);
  EXPECT_EQ(lastSnack(), u"Imported 1 grade band from bands.csv"_s);
  EXPECT_EQ(shown(s, u"gradeRow"_s).size(), 8);

  s->importBands();
  d = dialog(u"importDialog"_s);
  ASSERT_TRUE(d);
  d->findChild<QPlainTextEdit *>(u"importText"_s)->setPlainText(u"nothing here"_s);
  QTest::mouseClick(d->findChild<QPushButton *>(u"dialogOk"_s), Qt::LeftButton);
  settle(40);
  EXPECT_EQ(lastSnack(), u"No grade bands found"_s);

  s->exportSetup();
  d = dialog(u"confirmDialog"_s);
  ASSERT_TRUE(d);
  QTest::mouseClick(d->findChild<QPushButton *>(u"confirmOk"_s), Qt::LeftButton);
  settle(60);
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  EXPECT_EQ(fakes.share->shared[0].fileName, u"grading-setup.csv"_s);
  EXPECT_EQ(QString::fromUtf8(fakes.share->shared[0].bytes).split(u'\n').size(), 16); // the unsaved band too
  EXPECT_TRUE(sent("PUT", u"grading_config"_s).isEmpty());
}

TEST_F(GradingScreen, PreviewFollowsTheWorkingSwitches) {
  auto *s = open();
  s->findChild<QCheckBox *>(u"report:Show GPA"_s)->click();
  s->findChild<QCheckBox *>(u"report:Show rank"_s)->click();
  s->previewReport();
  QDialog *d = dialog(u"reportPreview"_s);
  ASSERT_TRUE(d);
  EXPECT_EQ(texts(d, u"previewSchool"_s), QStringList{u"School"_s});
  auto *table = d->findChild<QTableWidget *>();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->columnCount(), 4);
  EXPECT_EQ(table->rowCount(), 5);
  const QStringList details = texts(d, u"previewDetail"_s);
  EXPECT_FALSE(details.contains(u"Class Rank: 3 / 42"_s));
  EXPECT_TRUE(details.contains(u"Attendance: 94%"_s));
  QTest::mouseClick(d->findChild<QPushButton *>(u"previewClose"_s), Qt::LeftButton);
  settle();
  EXPECT_TRUE(sent("PUT", u"grading_config"_s).isEmpty());
}

TEST_F(GradingScreen, TheSetupLinkOpensThisScreen) {
  registerGradingScreens();
  openModuleByHref(&sw.window, u"/setup/grading"_s);
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  EXPECT_TRUE(qobject_cast<GradingAssessmentScreen *>(sw.navigator.pushed[0]));
  delete sw.navigator.pushed[0];
}

} // namespace
} // namespace kavrel::grading
