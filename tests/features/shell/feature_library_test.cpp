#include "features/shell/app_shell.h"
#include "features/shell/feature_library.h"
#include "features/shell/register_shell.h"
#include "features/shell/route_table.h"
#include "main.h"
#include "shell_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

namespace {
bool mappedFeatureLibrary(const QByteArray &library) {
  QFile maps(u"/proc/self/maps"_s);
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

bool attendanceRouted() { return nativeBuildersFor(u"principal"_s).contains(u"/attendance/student"_s); }
} // namespace

// This program links no feature area: their routes appear only once the library is loaded,
// and it is loaded after the window's first paint, not before.
TEST(FeatureLibrary, LoadsAfterTheFirstPaintAndLaysDownTheRoutes) {
  if (mappedFeatureLibrary("libkavrel_features")) GTEST_SKIP() << "another test of this run loaded the library";
  useFeatureLibrary(u"kavrel_features"_s, u"kavrel_register_features"_s);
  EXPECT_FALSE(attendanceRouted());
  QWidget window;
  window.resize(320, 200);
  loadFeaturesAfterFirstPaint(&window);
  settleEvents();
  EXPECT_FALSE(mappedFeatureLibrary("libkavrel_features")); // nothing before the window paints

  window.show();
  QElapsedTimer clock;
  clock.start();
  while (!attendanceRouted() && clock.elapsed() < 10000) QApplication::processEvents();
  EXPECT_TRUE(mappedFeatureLibrary("libkavrel_features"));
  EXPECT_TRUE(attendanceRouted());
  EXPECT_TRUE(ensureFeatures()); // already there: nothing laid down twice
  clearRoutesForTest();
  resetFeatureLibraryForTest();
}

TEST(FeatureLibrary, AMissingLibraryIsReportedAndLoadsNothing) {
  useFeatureLibrary(u"kavrel_features_gone"_s, u"kavrel_register_features"_s);
  EXPECT_FALSE(ensureFeatures());
  EXPECT_FALSE(attendanceRouted());
  resetFeatureLibraryForTest();
  EXPECT_TRUE(ensureFeatures()); // no library named: the program registered its areas itself
}

// A remembered session reaches the shell before anything has painted: the shell's stage loads
// the library first, so the shell is built with every area's routes.
TEST(FeatureLibrary, ARestoredSessionLoadsThemBeforeItsShell) {
  if (mappedFeatureLibrary("libkavrel_features")) GTEST_SKIP() << "another test of this run loaded the library";
  useFeatureLibrary(u"kavrel_features"_s, u"kavrel_register_features"_s);
  registerShellScreens();
  auto fake = std::make_shared<FakeTransport>();
  MemorySecureStorage storage;
  storage.values = {{u"refresh_token"_s, u"rt-1"_s}, {u"last_school_id"_s, u"s1"_s}};
  fake->reply("POST", u"/api/auth/refresh"_s, 200, Json{{"access_token", "acct"}, {"refresh_token", "rt-2"}});
  fake->reply("GET", u"/api/auth/me"_s, 200, Json{{"id", "u1"}});
  fake->reply("GET", u"/api/tenancy/memberships/me"_s, 200,
              Json{{"items", {{{"school_id", "s1"}, {"role", "principal"}}}}});
  fake->reply("POST", u"/api/tenancy/context/switch"_s, 200, Json{{"access_token", "scoped"}, {"role", "principal"}});
  QTemporaryDir dir;
  {
    KavrelApp app{AppState::Options{fake, &storage, dir.path()}};
    app.state().start();
    for (int i = 0; i < 50 && app.state().session().stage() != SessionStage::ready; ++i) settle(1);
    ASSERT_EQ(app.state().session().stage(), SessionStage::ready);
    EXPECT_TRUE(qobject_cast<AppShell *>(app.page()));
    EXPECT_TRUE(mappedFeatureLibrary("libkavrel_features"));
    EXPECT_TRUE(attendanceRouted());
  }
  clearRoutesForTest();
  resetFeatureLibraryForTest();
}
