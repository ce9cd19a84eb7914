// The student data migration against the stand-in: the office sees the demo school's batches,
// uploads a sheet as a new batch, validates it, corrects the refused row and sees it corrected.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/card_list.h"
#include "features/common/snack.h"
#include "features/migration/migration_screen.h"
#include "features/migration/migration_sheets.h"
#include "support/fake_plugins.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::migration;

namespace {

// Drives one spreadsheet import through the real screen, from picking the file to correcting a bad
// row. The fixture signs in and swaps the plugins for fakes, so the file picker hands over a CSV
// held in memory. Each step starts a screen task, finds the sheet that task opens, acts on it as a
// user would, then waits for the task to finish. The steps must keep their order, because
// validation needs the uploaded batch and the correction needs the row that validation refused.
class MigrationE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
  }
  test::FakePlugins fakes;
};

TEST_F(MigrationE2e, ASheetIsUploadedValidatedAndItsRefusedRowCorrected) {
  signIn("principal");
  auto *screen = new MigrationScreen(&window);
  screen->resize(1280, 800);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->detailLoading(); }));
  // Later counts are relative to this one, so the demo school may gain batches without breaking
  // the test.
  const size_t seeded = screen->batches().size();
  ASSERT_GE(seeded, 2u);
  EXPECT_TRUE(shownTexts(screen).contains(u"Top Alerts"_s));

  // Queued before the upload starts. Only the second row is meant to fail: its birth date is
  // 03/04/2014, while the first row uses 2014-02-03.
  fakes.filePicker->nextFiles.push_back(PickedFile{u"term-two.csv"_s,
                                                   "Student Name,DOB,Gender,Adm No,Class,Section,Father Name,Father Phone,"
                                                   "Aadhaar,Father Aadhaar,Mother Aadhaar\n"
                                                   "Tara Bose,2014-02-03,Female,E2E-MIG-1,Class 5,A,Amal Bose,9876543210,"
                                                   "234523452345,345634563456,456745674567\n"
                                                   "Neel Sen,03/04/2014,Male,E2E-MIG-2,Class 5,A,Rana Sen,9876543211,"
                                                   "234523452346,345634563457,456745674568\n",
                                                   std::nullopt});
  // The task ends only after the mapping sheet is submitted, so waiting for it here would stall;
  // the test waits for the sheet instead.
  auto uploading = screen->upload();
  MapSheet *sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<MapSheet *>()) != nullptr; }));
  ASSERT_TRUE(sheet->missing().isEmpty()) << sheet->missing().join(u", "_s).toStdString();
  sheet->nameField()->setText(u"Term two joiners"_s);
  sheet->submitButton()->click();
  ASSERT_TRUE(waitUntil([&] { return uploading.isReady(); }));
  EXPECT_EQ(lastSnack(), u"Batch uploaded — 2 rows mapped"_s);
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->detailLoading(); }));
  ASSERT_EQ(screen->batches().size(), seeded + 1);
  ASSERT_TRUE(screen->selected());
  // The name typed in the mapping sheet is stored as the batch's source_system.
  EXPECT_EQ(screen->selected()->value("source_system", ""), "Term two joiners");
  EXPECT_EQ(screen->selected()->value("has_file", false), true);

  auto validating = screen->runStep(u"validate"_s);
  ASSERT_TRUE(waitUntil([&] { return validating.isReady(); }));
  EXPECT_EQ(lastSnack(), u"Validated — 1 valid, 1 failed"_s);
  EXPECT_EQ(screen->selected()->value("status", ""), "validated");

  auto opening = screen->openRows(*screen->selected());
  RowsSheet *rows = nullptr;
  // The sheet can appear before its rows have loaded, so both are awaited.
  ASSERT_TRUE(waitUntil([&] { return (rows = window.findChild<RowsSheet *>()) != nullptr && rows->rows().size() == 2; }));
  int bad = -1;
  for (size_t i = 0; i < rows->rows().size(); ++i)
    if (rows->rows()[i].value("status", "") == "invalid") bad = int(i);
  // The index stays -1 when no row is invalid; stopping here keeps it from being cast to a huge
  // size_t below.
  ASSERT_GE(bad, 0);
  EXPECT_TRUE(migrationRowSubtitle(rows->rows()[size_t(bad)]).contains(u"Date of Birth"_s));
  auto fixing = rows->fixRow(bad);
  FixRowSheet *fix = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (fix = rows->findChild<FixRowSheet *>()) != nullptr; }));
  auto *dob = fix->findChild<QLineEdit *>(u"date_of_birth"_s);
  ASSERT_TRUE(dob);
  // The field shows the refused value exactly as uploaded.
  EXPECT_EQ(dob->text(), u"03/04/2014"_s);
  dob->setText(u"2014-04-03"_s);
  fix->submitButton()->click();
  ASSERT_TRUE(waitUntil([&] { return fixing.isReady(); }));
  EXPECT_EQ(lastSnack(), u"Row corrected — retry the failed rows to re-process it"_s);
  // Reuses the earlier index, so a corrected row must keep its place in the list.
  ASSERT_TRUE(waitUntil([&] { return rows->rows().size() == 2 && rows->rows()[size_t(bad)].value("status", "") == "corrected"; }));
  EXPECT_EQ(rows->rows()[size_t(bad)]["raw"].value("date_of_birth", ""), "2014-04-03");
  // Closing the rows sheet is what lets the opening task finish.
  rows->reject();
  ASSERT_TRUE(waitUntil([&] { return opening.isReady(); }));
  ASSERT_TRUE(waitUntil([&] { return !screen->busy() && !screen->detailLoading(); }));
  // the correction is on the batch's activity
  EXPECT_TRUE(waitUntil([&] { return !shownTexts(screen).filter(u"Fixed a row · "_s).isEmpty(); }));
  // Deleting a child widget also removes it from its parent, so the window will not delete it
  // again.
  delete screen;
}

} // namespace
