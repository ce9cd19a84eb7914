/*
 * Drives the scan page and its button with a fake scanner, whose last session lets a test play the
 * camera by reporting codes, failures and torch changes. Each scan starts as a task that stays
 * open while its page is up, so the test acts on the page first and runs the task last to collect
 * the code or nothing.
 */
#include "features/common/scan_button.h"
#include "features/common/scan_page.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace Qt::StringLiterals;

namespace {

struct Scan : ::testing::Test {
  void SetUp() override {
    fakes = test::installFakePlugins();
    window.resize(400, 700);
  }
  void TearDown() override { Plugins::resetForTest(); }
  // Searched anew on each call, so it gives null when the window holds no page.
  ScanPage *page() const { return window.findChild<ScanPage *>(); }
  test::FakePlugins fakes;
  QWidget window;
};

} // namespace

TEST_F(Scan, FirstCodeWithTextClosesThePageOnce) {
  auto task = scanBarcode(&window, u"Scan book"_s);
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(page()->findChild<QLabel *>(u"scanTitle"_s)->text(), u"Scan book"_s);
  ASSERT_TRUE(fakes.scanner->last);
  fakes.scanner->last->see(QString()); // a code without text never closes the page
  EXPECT_TRUE(page()->isVisible());
  fakes.scanner->last->see(u"B-1042"_s);
  fakes.scanner->last->see(u"B-9999"_s); // late detections are ignored
  EXPECT_EQ(test::run(std::move(task)), std::optional<QString>(u"B-1042"_s));
  EXPECT_EQ(fakes.scanner->started, 1);
  // The session may already be gone with its page; if it still exists, it must have been stopped.
  EXPECT_TRUE(!fakes.scanner->last || fakes.scanner->last->stopped);
}

TEST_F(Scan, LeavingWithoutACodeGivesNothing) {
  auto task = scanBarcode(&window, u"Scan student ID"_s);
  page()->backButton()->click();
  EXPECT_EQ(test::run(std::move(task)), std::nullopt);
}

TEST_F(Scan, RefusedCameraIsExplainedOnThePage) {
  auto task = scanBarcode(&window, u"Scan"_s);
  ScanPage *p = page();
  fakes.scanner->last->fail(kCameraRefused);
  EXPECT_EQ(p->problem(), kCameraRefused);
  // A failure without a sentence falls back to the general one, so the page never shows an empty
  // problem.
  fakes.scanner->last->fail(QString());
  EXPECT_EQ(p->problem(), kCameraCannotStart);
  p->reject();
  EXPECT_EQ(test::run(std::move(task)), std::nullopt);
}

TEST_F(Scan, TorchSwitchesOnAndOff) {
  auto task = scanBarcode(&window, u"Scan"_s);
  ScanPage *p = page();
  EXPECT_EQ(p->torchButton()->toolTip(), u"Torch"_s);
  p->torchButton()->click();
  EXPECT_TRUE(fakes.scanner->last->torchOn);
  p->torchButton()->click();
  EXPECT_FALSE(fakes.scanner->last->torchOn);
  p->reject();
  test::run(std::move(task));
}

TEST_F(Scan, WithoutAScannerThePageSaysTheCameraCannotStart) {
  Plugins::resetForTest();
  ScanPage p(u"Scan"_s, &window);
  EXPECT_EQ(p.problem(), kCameraCannotStart);
}

TEST_F(Scan, ButtonHandsOverTrimmedTextOnly) {
  QStringList got;
  ScanButton button([&](QString s) { got << s; }, u"Scan book"_s, &window);
  EXPECT_EQ(button.toolTip(), u"Scan with camera"_s);
  // Calls the hand-over directly, without a scan: text is trimmed, and blank or absent text never
  // reaches the callback.
  button.deliver(u"  LIB-7 "_s);
  button.deliver(u"   "_s);
  button.deliver(std::nullopt);
  EXPECT_EQ(got, QStringList{u"LIB-7"_s});

  button.click();
  test::settle();
  ASSERT_NE(page(), nullptr);
  fakes.scanner->last->see(u" 42 "_s);
  test::settle();
  EXPECT_EQ(got, (QStringList{u"LIB-7"_s, u"42"_s}));
}
