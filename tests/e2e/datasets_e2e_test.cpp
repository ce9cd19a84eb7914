// The dataset screen's main road against the stand-in: the principal's "All Staff" opens on the
// engine's staff list with its figures, a row's detail sheet marks the employee inactive, and
// the card then shows the new status read back from the server.
#include "core/app_state.h"
#include "core/records/dataset_view.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/card_list.h"
#include "features/common/kpi.h"
#include "features/common/snack.h"
#include "features/records/dataset_detail.h"
#include "features/records/dataset_screen.h"
#include "features/shell/module_builder.h"

#include <QPushButton>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class DatasetsE2e : public SignedInTest {};

CardData cardOf(records::DatasetScreen *s, int row) {
  return s->list()->model()->index(row, 0).data(cardDataRole).value<CardData>();
}

TEST_F(DatasetsE2e, StaffRollMarksAnEmployeeInactiveAndShowsIt) {
  signIn("principal");
  std::optional<ScreenBuilder> build = moduleBuilderFor(u"principal"_s, u"/staff"_s, u"All Staff"_s, {});
  ASSERT_TRUE(build);
  auto *screen = qobject_cast<records::DatasetScreen *>((*build)(&window));
  ASSERT_TRUE(screen);
  screen->setParent(&window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->rows().empty() && !screen->hasMore(); }));
  ASSERT_EQ(screen->state(), LoadingScreen::State::filled);
  QStringList figures;
  for (KpiTile *t : screen->kpiRow()->findChildren<KpiTile *>()) figures << t->valueLabel()->text();
  ASSERT_EQ(figures.size(), 5);
  EXPECT_NE(figures[0], u"0"_s);

  // the first active employee
  int row = -1;
  for (int i = 0; i < int(screen->visibleRows().size()); ++i)
    if (screen->visibleRows()[size_t(i)].value("status", "") == "active") {
      row = i;
      break;
    }
  ASSERT_GE(row, 0);
  const QString id = datasetRowId(screen->visibleRows()[size_t(row)]);
  EXPECT_EQ(cardOf(screen, row).pill, u"Active"_s);
  screen->openDetail(row);
  records::DatasetDetailSheet *sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<records::DatasetDetailSheet *>()) && sheet->isVisible(); }));
  QPushButton *inactive = nullptr;
  for (QPushButton *b : sheet->buttons())
    if (b->text() == u"Mark inactive"_s) inactive = b;
  ASSERT_TRUE(inactive);
  QTest::mouseClick(inactive, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Marked inactive"_s; }));

  // read back from the server: the same employee now carries the inactive badge
  ASSERT_TRUE(waitUntil([&] {
    const std::vector<Json> rows = screen->visibleRows();
    for (int i = 0; i < int(rows.size()); ++i)
      if (datasetRowId(rows[size_t(i)]) == id) return !screen->busy() && cardOf(screen, i).pill == u"Inactive"_s;
    return false;
  }));
}

} // namespace
