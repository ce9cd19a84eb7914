// The office's transport road against the stand-in: the seeded routes with their riders and
// seats, a student unassigned from a route's sheet and a route deleted, each shown on the
// reloaded screen; the bus of the first route moves along its stops from one read to the next.
#include "core/api/ops_api.h"
#include "core/app_state.h"
#include "core/values/field_read.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/app_scope.h"
#include "features/common/kpi.h"
#include "features/common/snack.h"
#include "features/transport/transport_routes_screen.h"
#include "support/fake_plugins.h"
#include "support/rebased_transport.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::transport;

namespace {

QDialog *visibleDialog(const QString &name) {
  for (QWidget *w : QApplication::allWidgets())
    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
  return nullptr;
}

class TransportE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
    signIn("principal", true);
  }
  void TearDown() override {
    Plugins::resetForTest();
    SignedInTest::TearDown();
  }
  static QString figure(QWidget *screen, const char *name) {
    QString out;
    for (KpiTile *tile : screen->findChildren<KpiTile *>(QLatin1String(name)))
      if (!tile->isHidden()) out = tile->valueLabel()->text();
    return out;
  }
  test::FakePlugins fakes;
};

TEST_F(TransportE2e, RoutesShowRidersAndSeatsThenUnassignAndDeleteShowOnTheReloadedScreen) {
  auto *screen = new TransportRoutesScreen(&window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->state() == LoadingScreen::State::filled && !screen->busy(); }));
  EXPECT_EQ(figure(screen, "kpiRoutes"), u"3"_s);
  const int assigned = figure(screen, "kpiAssigned").toInt();
  ASSERT_GT(assigned, 3);
  EXPECT_EQ(figure(screen, "kpiStops"), u"12"_s);
  // the first bus has 40 seats; its fare is shown in whole rupees
  const QStringList shown = shownTexts(screen);
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString &t) {
    return t.startsWith(u"KA-01-F-4421 · "_s) && t.endsWith(u" student(s) of 40 seats"_s);
  })) << shown.join(u" | "_s).toStdString();
  EXPECT_TRUE(shown.contains(u"₹1,200"_s));

  const Json route = screen->data().routes.front();
  screen->showStudents(route);
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"routeStudentsSheet"_s) != nullptr; }));
  QDialog *sheet = visibleDialog(u"routeStudentsSheet"_s);
  auto *unassign = sheet->findChild<QToolButton *>(u"unassign"_s);
  ASSERT_TRUE(unassign);
  unassign->click();
  ASSERT_TRUE(waitUntil([&] { return figure(screen, "kpiAssigned").toInt() == assigned - 1 && !screen->busy(); }));
  EXPECT_EQ(lastSnack(), u"Mapping removed ✓"_s);
  sheet->reject();

  // deleting a route takes its riders with it; the answer is read back from the server
  screen->deleteRoute(route);
  ASSERT_TRUE(waitUntil([] { return visibleDialog(u"confirmDialog"_s) != nullptr; }));
  visibleDialog(u"confirmDialog"_s)->findChild<QPushButton *>(u"confirmOk"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return figure(screen, "kpiRoutes") == u"2"_s && !screen->busy(); }));
  EXPECT_EQ(lastSnack(), u"Route deleted ✓"_s);
  EXPECT_LT(figure(screen, "kpiAssigned").toInt(), assigned - 1);
  EXPECT_EQ(screen->data().routes.size(), 2u);
}

TEST_F(TransportE2e, TheFirstBusMovesAlongItsStopsBetweenReads) {
  OpsApi ops(app->session().client.fresh());
  const std::vector<Json> first = test::run(ops.fleetTracking());
  const std::vector<Json> second = test::run(ops.fleetTracking());
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(fieldText(first[0], "status"), u"moving"_s);
  EXPECT_EQ(fieldText(first[1], "status"), u"idle"_s);
  EXPECT_EQ(fieldText(first[2], "status"), u"offline"_s);
  EXPECT_NE(first[0]["last"]["lat"], second[0]["last"]["lat"]);
  EXPECT_EQ(first[1]["last"], second[1]["last"]);
  EXPECT_GT(first[0].value("students", 0), 0);
}

} // namespace
