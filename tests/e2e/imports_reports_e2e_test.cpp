// The import and report pages against the stand-in: the office pastes a class list, places it
// into a class and sees what was imported (a year typed alone as a date of birth is refused and
// named); the students are then on the roll, and the receipt details report lists the year's
// receipts from the payment transactions.
#include "core/api/erp_api.h"
#include "core/reports/report_specs.h"
#include "core/values/clock.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/kv_picker.h"
#include "features/common/loading_panel.h"
#include "features/imports/import_screen.h"
#include "features/imports/import_specs.h"
#include "features/reports/report_screen.h"

#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class ImportsReportsE2e : public SignedInTest {};

TEST_F(ImportsReportsE2e, AClassListIsImportedIntoAClassAndTheReceiptReportListsTheYear) {
  signIn("principal");
  auto *screen = new ImportScreen(studentImportSpec(), &window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->placement().value(u"session"_s).isEmpty(); }));
  auto *classes = screen->findChild<KvPicker *>(u"importClass"_s);
  ASSERT_TRUE(classes && classes->combo()->count() > 0);
  const QString classId = classes->combo()->itemData(0).toString();
  const QString className = classes->combo()->itemText(0);
  screen->place(u"classId"_s, classId);
  screen->setText(u"Name,Gender,DOB,Admission No\n"
                  u"Meera Iyer,girl,18/04/2015,E2E-IMP-1\n"
                  u"Kabir Shah,boy,2015-6-2,E2E-IMP-2\n"
                  u"Nila Das,girl,2015,E2E-IMP-3\n"_s,
                  u"new-pupils.csv"_s);
  ASSERT_EQ(screen->readyRows(), 3);
  auto importing = screen->run();
  ASSERT_TRUE(waitUntil([&] { return importing.isReady(); }));
  ASSERT_TRUE(screen->result().has_value());
  const QString result = *screen->result();
  EXPECT_TRUE(result.startsWith(u"Imported 2 rows into "_s + className + u" - "_s)) << result.toStdString();
  EXPECT_TRUE(result.endsWith(u" · 1 not imported"_s)) << result.toStdString();
  EXPECT_TRUE(waitUntil([&] { return shownTexts(screen).contains(result); }));
  EXPECT_EQ(screen->problems(), QStringList{u"Row 4: DOB \"2015\" is a year, not a date (use YYYY-MM-DD)."_s});

  // on the roll, in the chosen class, with the date read from the day-first form
  auto reading = app->session().client.get(u"/api/erp/students?limit=100&q=E2E-IMP"_s);
  const Json found = test::run(std::move(reading));
  const std::vector<Json> rows = ApiClient::items(found);
  ASSERT_EQ(rows.size(), 2u);
  for (const Json &r : rows) {
    EXPECT_FALSE(r.value("section_id", Json()).is_null());
    if (r.value("admission_no", "") == "E2E-IMP-1") EXPECT_EQ(r.value("date_of_birth", ""), "2015-04-18");
  }
  delete screen;

  // the receipts of this school year, for the first session offered
  auto *report = new ReportScreen(*reports::reportSpecFor(u"/reports/receipt-details"_s), &window);
  report->resize(1280, 800);
  report->show();
  ASSERT_TRUE(waitUntil([&] {
    for (const Choice &c : report->choicesOf(u"session"_s))
      if (!c.id.isEmpty()) return true;
    return false;
  }));
  report->set(u"session"_s, report->choicesOf(u"session"_s).front().id);
  const QDate today = Clock::today();
  report->set(u"from"_s, QDate(today.month() >= 4 ? today.year() : today.year() - 1, 4, 1).toString(Qt::ISODate));
  report->set(u"to"_s, today.toString(Qt::ISODate));
  auto running = report->run();
  ASSERT_TRUE(waitUntil([&] { return running.isReady(); }));
  ASSERT_TRUE(report->table()) << report->results()->error().value_or(QString()).toStdString();
  EXPECT_FALSE(report->table()->rows.isEmpty());
  EXPECT_TRUE(report->table()->totalRow.has_value());
  EXPECT_TRUE(waitUntil([&] { return shownTexts(report).contains(QString::number(report->table()->rows.size()) + u" rows"_s); }));
}

} // namespace
