// Platform billing on a scripted service: a failed summary never shows zeros, the list keeps
// only the filter chosen last, and a failed list is said in its place.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/superadmin/platform_billing_screen.h"

#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace kavrel::superadmin {
namespace {

using test::run;
using test::settle;

const QString kSummary = u"/api/payments/summary"_s;
// The string has to equal the path the screen requests, query included. Without a filter the
// status_filter parameter is left out altogether, not sent empty.
QString rows(const char *filter = nullptr) {
  QString p = u"/api/payments/invoices?limit=100"_s;
  if (filter) p += u"&status_filter="_s + QString::fromLatin1(filter);
  return p;
}
// The total is passed apart from n, so a reply can be one page of a longer list, such as 100 rows
// of 250.
Json invoices(const char *status, int n, int total) {
  Json items = Json::array();
  for (int i = 0; i < n; ++i)
    items.push_back({{"title", "Tuition"}, {"student_name", "Student " + std::to_string(i)}, {"amount", 1000}, {"status", status}});
  return Json{{"items", items}, {"meta", {{"total", total}}}};
}

struct Billing : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    sw.signIn(1);
    sw.window.show();
  }
  PlatformBillingScreen *open() {
    auto *s = new PlatformBillingScreen(&sw.window);
    s->resize(900, 700);
    s->show();
    for (int i = 0; i < 40 && s->busy(); ++i) settle(1);
    settle(2);
    return s;
  }
  // Returns one status label per visible invoice row, in child order. It settles first so that
  // rows from a filter change are in place, and it relies on each visible row holding a chip.
  static QStringList chips(PlatformBillingScreen *s) {
    settle(2);
    QStringList out;
    for (PlatformRow *r : s->findChildren<PlatformRow *>(u"invoiceRow"_s))
      if (r->isVisibleTo(s)) out << r->findChild<KvChip *>()->label();
    return out;
  }
};

TEST_F(Billing, AFailedSummaryShowsNoFiguresWhileTheListStillOpens) {
  sw.fake->reply("GET", kSummary, 500, Json{{"detail", "Payments offline"}});
  sw.fake->reply("GET", rows(), 200, invoices("paid", 100, 250));
  auto *screen = open();
  // The summary's failure stays out of the panel state, which follows the list: the panel is
  // filled although one of the two reads failed.
  EXPECT_EQ(screen->panel()->state(), LoadingScreen::State::filled);
  const QStringList texts = e2e::shownTexts(screen);
  EXPECT_TRUE(screen->findChild<QWidget *>(u"summaryFailed"_s)->isVisible());
  EXPECT_EQ(screen->findChild<QLabel *>(u"collectionLine"_s)->text(), u"Unavailable"_s);
  // The scripted invoices all have an amount of 1000, so a ₹0 on the screen could not come from a
  // row.
  EXPECT_FALSE(texts.contains(u"₹0"_s));
  EXPECT_TRUE(texts.contains(u"—"_s));
  EXPECT_EQ(screen->findChild<QLabel *>(u"billingIntro"_s)->text(),
            u"Fee invoices raised across the platform — the list shows the latest 100 of 250; the totals cover all of them."_s);
  EXPECT_EQ(chips(screen).size(), 100);
}

TEST_F(Billing, TheListKeepsOnlyTheFilterChosenLast) {
  sw.fake->reply("GET", kSummary, 200,
                 Json{{"total_billed", 1000}, {"total_collected", "500"}, {"outstanding", 500}, {"unpaid_count", 1}, {"invoices", 2}});
  sw.fake->reply("GET", rows(), 200, invoices("paid", 2, 2));
  auto *screen = open();
  // 500 collected of 1000 billed gives 50 percent, with the collected sum arriving as a string.
  EXPECT_EQ(screen->findChild<QProgressBar *>(u"collectionBar"_s)->value(), 50);
  sw.fake->reply("GET", rows("paid"), 200, invoices("paid", 3, 3));
  sw.fake->reply("GET", rows("unpaid"), 200, invoices("unpaid", 1, 1));
  // Both filters are requested before either is waited for, and the older one is waited for last.
  // If its late reply were applied, the list would show three Paid chips instead of the single
  // Unpaid one.
  auto paid = screen->setFilter(u"paid"_s);
  auto unpaid = screen->setFilter(u"unpaid"_s);
  run(std::move(unpaid));
  run(std::move(paid));
  EXPECT_EQ(chips(screen), QStringList{u"Unpaid"_s});
  // The filter control has to agree with the list: 3 is the selection it reports once unpaid is
  // chosen.
  EXPECT_EQ(screen->filters()->selected(), 3);

  sw.fake->reply("GET", rows("partial"), 503, Json{{"detail", "Invoice store offline"}});
  run(screen->setFilter(u"partial"_s));
  settle(2);
  EXPECT_TRUE(e2e::shownTexts(screen).contains(u"Invoice store offline"_s));
  // The Unpaid row from the previous filter must go as well; left in place under the new filter,
  // it would pass for a partial invoice.
  EXPECT_TRUE(chips(screen).isEmpty());
}

} // namespace
} // namespace kavrel::superadmin
