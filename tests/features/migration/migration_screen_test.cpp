// The batches screen, its dialogs and the rows sheet on a scripted service.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/migration/batch_dialogs.h"
#include "features/migration/migration_screen.h"
#include "features/migration/migration_sheets.h"
#include "support/fake_plugins.h"
#include "features/common/length_limit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;
using namespace migration;
using test::settle;

// Drives the migration screen, sheets and dialogs against scripted replies, then checks the
// labels, snacks and shared files they produce and how often each request was sent. Replies are
// registered before the step that asks for them, because show() builds the screen and waits until
// its first loading has ended. Actions that finish by themselves go through test::run; where a
// sheet has to be worked first, the test keeps the pending future, drives the sheet and then polls
// the future. The MigrationRows tests need none of this and call plain functions on JSON rows.
const QString batchesPath = u"/api/erp/migration/batches?limit=100&offset=0"_s;

// The screen names a batch by source_system, so id "17" is read back as "Batch 17". There is no
// has_file and no completion time here; tests that need the kept file add the key themselves, and
// the log test relies on the completion being absent.
Json batch(const char *id, const char *started, const char *status, int rows = 10, int errors = 0) {
  return Json{{"id", id},         {"source_system", std::string("Batch ") + id},
              {"file_name", "b.csv"}, {"status", status},
              {"total_rows", rows}, {"success_count", 0},
              {"error_count", errors}, {"started_at", started}};
}

struct Batches : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  void SetUp() override {
    fakes = test::installFakePlugins();
    // The last snack outlives a single test, so it is cleared here to keep a message from an
    // earlier test from satisfying a check.
    clearLastSnack();
    sw.signIn(1);
  }
  // The window is the screen's parent, yet tests delete the screen themselves at the end. Qt then
  // takes it off the parent's child list, so the window does not delete it again.
  MigrationScreen *show() {
    auto *w = new MigrationScreen(&sw.window);
    w->resize(1000, 900);
    sw.window.resize(1000, 900);
    sw.window.show();
    w->show();
    waitIdle(w);
    return w;
  }
  // Polls for at most 200 short rounds, so a screen that stays busy ends in failed checks and not
  // in a hang. Running out of rounds is not reported here. The last settle gives work queued by
  // the final reply time to reach the labels.
  void waitIdle(MigrationScreen *w) {
    for (int i = 0; i < 200 && (w->busy() || w->detailLoading() || w->stepRunning()); ++i) settle(2);
    settle(10);
  }
  QStringList labelTexts(QWidget *w) const {
    QStringList out;
    // Visibility is asked relative to the given widget, so this also works for a dialog that was
    // never shown, as in the delete test.
    for (QLabel *l : w->findChildren<QLabel *>())
      if (l->isVisibleTo(w)) out << l->text();
    return out;
  }
};

TEST_F(Batches, TheNewestBatchIsSelectedAndTheListPagesByEight) {
  Json items = Json::array();
  for (int i = 1; i <= 17; ++i) {
    // The day is padded to two digits, giving 01 to 17. The newest batch comes last in the reply,
    // so selecting the first item received would fail the check below.
    const std::string day = QString(u"2026-11-%1T10:00:00Z"_s).arg(i, 2, 10, QChar(u'0')).toStdString();
    items.push_back(batch(std::to_string(i).c_str(), day.c_str(), "uploaded"));
  }
  sw.fake->reply("GET", batchesPath, 200, Json{{"items", items}});
  auto *w = show();
  ASSERT_EQ(w->batches().size(), 17u);
  ASSERT_TRUE(w->selected());
  EXPECT_EQ(w->selected()->value("id", ""), "17");
  // Pages count from zero: 17 entries by eight make 8, 8 and 1, so page 2 is the third and holds
  // entry 17 alone.
  w->setPage(2);
  settle(5);
  EXPECT_TRUE(labelTexts(w).contains(u"Showing 17 to 17 of 17 entries"_s));
  EXPECT_TRUE(labelTexts(w).contains(u"3 / 3"_s));
  EXPECT_TRUE(labelTexts(w).contains(u"Import Pipeline (Selected Batch: Batch 17)"_s));
  // a shrinking list never shows an empty page
  Json fewer = Json::array();
  // Eight entries fill exactly one page, so page 2 no longer exists and the screen has to fall
  // back to page 0. The batch selected so far, 17, is not among them either.
  for (int i = 0; i < 8; ++i) fewer.push_back(items[size_t(i)]);
  sw.fake->reply("GET", batchesPath, 200, Json{{"items", fewer}});
  test::run(w->loadAll());
  waitIdle(w);
  EXPECT_EQ(w->page(), 0);
  EXPECT_TRUE(labelTexts(w).contains(u"1 / 1"_s));
  delete w;
}

TEST_F(Batches, ApproveSendsDedupeThenStageAndStopsWhenDedupeFails) {
  sw.fake->reply("GET", batchesPath, 200, Json{{"items", Json::array({batch("b1", "2026-11-01", "validated", 20, 3)})}});
  // Approve is two requests in a row. With the first refused, the server's detail becomes the
  // snack and the stage request must not go out.
  sw.fake->reply("POST", u"/api/erp/migration/batches/b1/dedupe"_s, 409, Json{{"detail", "Already approved."}});
  auto *w = show();
  test::run(w->runStep(u"approve"_s));
  waitIdle(w);
  EXPECT_EQ(lastSnack(), u"Already approved."_s);
  EXPECT_EQ(sw.fake->count("POST", u"/api/erp/migration/batches/b1/stage"_s), 0);
  // The running flag has to drop after a failure too, because waitIdle waits on it.
  EXPECT_FALSE(w->stepRunning());

  sw.fake->reply("POST", u"/api/erp/migration/batches/b1/dedupe"_s, 200, Json{{"total_rows", 20}});
  sw.fake->reply("POST", u"/api/erp/migration/batches/b1/stage"_s, 200, Json{{"total_rows", 20}, {"error_count", 3}});
  test::run(w->runStep(u"approve"_s));
  waitIdle(w);
  EXPECT_EQ(sw.fake->count("POST", u"/api/erp/migration/batches/b1/stage"_s), 1);
  // The wording is fixed: the three errors in the stage reply do not show up in it.
  EXPECT_EQ(lastSnack(), u"Batch approved — valid rows staged for provisioning"_s);
  delete w;
}

TEST_F(Batches, StepMessagesReadTheReply) {
  // Validate derives its valid count, 20 - 3 = 17. Commit takes success_count as given, also when
  // it is the text "12", uses the singular for 1, and adds the failed part only in the case that
  // reports errors.
  struct Case {
    const char *status;
    const char *step;
    Json reply;
    QString said;
  } cases[] = {
      {"uploaded", "validate", Json{{"total_rows", 20}, {"error_count", 3}}, u"Validated — 17 valid, 3 failed"_s},
      {"staged", "commit", Json{{"total_rows", 1}, {"success_count", 1}}, u"Provisioned 1 student"_s},
      {"staged", "commit", Json{{"success_count", "12"}, {"error_count", 2}}, u"Provisioned 12 students · 2 failed"_s},
  };
  for (const Case &c : cases) {
    clearLastSnack();
    sw.fake->reply("GET", batchesPath, 200, Json{{"items", Json::array({batch("b1", "2026-11-01", c.status, 20)})}});
    sw.fake->reply("GET", u"/api/erp/migration/batches/b1/rows?limit=100&offset=0"_s, 200,
                   Json{{"items", Json::array({Json{{"id", "r1"}, {"status", "staged"}}})}});
    // For these two steps the step name is also the last part of the path. Approve differs, as it
    // maps to dedupe and stage.
    sw.fake->reply("POST", u"/api/erp/migration/batches/b1/"_s + QString::fromLatin1(c.step), 200, c.reply);
    auto *w = show();
    test::run(w->runStep(QString::fromLatin1(c.step)));
    waitIdle(w);
    EXPECT_EQ(lastSnack(), c.said) << c.step;
    delete w;
  }
}

TEST_F(Batches, AHeaderOnlyFileOpensNoSheetAndKeptFilesSaveByType) {
  sw.fake->reply("GET", batchesPath, 200, Json{{"items", Json::array({batch("b1", "2026-11-01", "uploaded")})}});
  auto *w = show();
  // One header line and no data row: upload() ends with a snack and without opening a sheet, which
  // is why test::run can wait for it directly.
  fakes.filePicker->nextFiles.push_back(PickedFile{u"only-header.csv"_s, "Name,DOB\n", std::nullopt});
  test::run(w->upload());
  EXPECT_EQ(lastSnack(), u"The file needs a header row and at least one data row."_s);
  EXPECT_EQ(sw.window.findChild<MapSheet *>(), nullptr);

  // The type follows the file extension whatever its case, while the saved name keeps its own
  // spelling. A batch without a name is saved as import.csv, and an extension that is not known
  // gives the general binary type.
  struct Case {
    Json name;
    QString saved, type;
  } cases[] = {{Json(), u"import.csv"_s, u"text/csv"_s},
               {Json("Old.XLSX"), u"Old.XLSX"_s, u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s},
               {Json("old.xls"), u"old.xls"_s, u"application/vnd.ms-excel"_s},
               {Json("dump.tar"), u"dump.tar"_s, u"application/octet-stream"_s}};
  sw.fake->replyText("GET", u"/api/erp/migration/batches/b1/file"_s, 200, "a,b\n");
  for (const Case &c : cases) {
    Json b = batch("b1", "2026-11-01", "uploaded");
    b["has_file"] = true;
    if (c.name.is_null()) b.erase("file_name");
    else b["file_name"] = c.name;
    // Emptied in each round, so the size check of 1 counts this download alone.
    fakes.share->shared.clear();
    test::run(w->downloadFile(b));
    ASSERT_EQ(fakes.share->shared.size(), 1u);
    EXPECT_EQ(fakes.share->shared.back().fileName, c.saved);
    EXPECT_EQ(fakes.share->shared.back().mimeType, c.type);
  }
  waitIdle(w);
  delete w;
}

// A sheet given up after its rows failed to arrive leaves no empty batch behind.
TEST_F(Batches, ClosingTheSheetAfterAFailedUploadRemovesTheEmptyBatch) {
  sw.fake->reply("GET", batchesPath, 200, Json{{"items", Json::array()}});
  sw.fake->reply("POST", u"/api/erp/migration/batches"_s, 201, Json{{"id", "b9"}});
  // The batch is created but its rows are refused, so the server is left with b9 and nothing in
  // it.
  sw.fake->reply("POST", u"/api/erp/migration/batches/b9/rows"_s, 500, Json{{"detail", "Lost."}});
  sw.fake->reply("DELETE", u"/api/erp/migration/batches/b9"_s, 200, Json{{"deleted", true}});
  auto *w = show();
  EXPECT_EQ(w->state(), LoadingScreen::State::empty);
  fakes.filePicker->nextFiles.push_back(PickedFile{
      u"one.csv"_s,
      "Name,DOB,Gender,Admission No,Class,Section,Father Name,Father Phone,Aadhaar,Father Aadhaar,Mother Aadhaar\n"
      "Asha Rao,2012-06-14,F,A-1,Class 7,A,Ravi Rao,9812345678,234523452345,345634563456,456745674567\n",
      std::nullopt});
  // upload() stays pending while its sheet is open, so running it to the end here would block. The
  // future is kept, and the loop below waits for the sheet to appear as a child of the window.
  auto uploading = w->upload();
  MapSheet *sheet = nullptr;
  for (int i = 0; i < 50 && !sheet; ++i) {
    settle(2);
    sheet = sw.window.findChild<MapSheet *>();
  }
  ASSERT_TRUE(sheet);
  test::run(sheet->submitForm());
  EXPECT_EQ(sheet->problemLabel()->text(), u"Lost."_s);
  // Counted just before closing, so the + 1 below stands for the single reload that follows the
  // clean-up and not for earlier loads.
  const int loads = sw.fake->count("GET", batchesPath);
  // Giving up the sheet is what triggers the DELETE; the failed submit alone leaves the batch in
  // place so that it can be tried again.
  sheet->reject();
  for (int i = 0; i < 100 && !uploading.isReady(); ++i) settle(2);
  ASSERT_TRUE(uploading.isReady());
  EXPECT_EQ(sw.fake->count("DELETE", u"/api/erp/migration/batches/b9"_s), 1);
  EXPECT_EQ(sw.fake->count("GET", batchesPath), loads + 1);
  delete w;
}

TEST_F(Batches, TheLogListsEveryBatchWithADashForNoCompletion) {
  Json items = Json::array();
  // Ten batches are more than one page of eight, so a log built from the visible page alone would
  // come out short: 1 header + 10 rows = 11 lines.
  for (int i = 1; i <= 10; ++i) items.push_back(batch(std::to_string(i).c_str(), "2026-11-01T10:00:00Z", "uploaded"));
  sw.fake->reply("GET", batchesPath, 200, Json{{"items", items}});
  auto *w = show();
  test::run(w->exportLog());
  ASSERT_FALSE(fakes.share->shared.empty());
  EXPECT_EQ(fakes.share->shared.back().fileName, u"import-batch-log.csv"_s);
  // Skipping empty parts drops the piece after a closing newline, which would otherwise count as a
  // line.
  const QStringList lines = QString::fromUtf8(fakes.share->shared.back().bytes).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 11);
  EXPECT_EQ(lines[0].trimmed(), u"Batch,Source File,Uploaded By,Rows,Provisioned,Failed,Started,Completed,Status"_s);
  EXPECT_TRUE(lines[1].trimmed().endsWith(u",—,Uploaded"_s)) << lines[1].toStdString();
  delete w;
}

// ---- rows and the fix ------------------------------------------------------------------------

TEST(MigrationRows, TheSubtitleShowsProblemsOfBadRowsAndProvisioningOfOthers) {
  // Class and section are joined by a slash, and a dash stands in when neither has text, a blank
  // section counting as none. Validation errors are listed for the invalid row; the failed row
  // leaves its provisioning out, and the provisioned one lists the pairs in the order of the
  // reply.
  struct Case {
    Json row;
    QString subtitle;
  } cases[] = {
      {Json{{"status", "invalid"},
            {"raw", {{"class_name", "Class 7"}, {"section_name", "A"}}},
            {"validation_errors", {"Gender: must be Male", "DOB: bad"}}},
       u"Class 7 / A · invalid · Gender: must be Male; DOB: bad"_s},
      {Json{{"status", "invalid"}, {"raw", {{"class_name", "Class 7"}}}}, u"Class 7 · invalid"_s},
      {Json{{"status", "failed"}, {"raw", Json::object()}, {"provisioning", {{"student", "S1"}}}}, u"— · failed"_s},
      {Json{{"status", "provisioned"}, {"raw", {{"section_name", ""}}}, {"provisioning", {{"student", "S1"}, {"class", 7}}}},
       u"— · provisioned · student: S1 · class: 7"_s},
  };
  for (const Case &c : cases) EXPECT_EQ(migrationRowSubtitle(c.row), c.subtitle) << c.row.dump();
  // The index counts from zero and may arrive as text: "4" is shown as row 5.
  const Json row{{"row_index", "4"}, {"raw", {{"admission_no", "A-9"}, {"first_name", "Asha"}}}};
  EXPECT_EQ(migrationRowNumber(row), 5);
  EXPECT_EQ(migrationRowTitle(row), u"A-9 · Asha"_s);
}

TEST(MigrationRows, AFixSendsExactlyTheTwentyTwoFieldsWithBlanksAsNull) {
  Json values = Json::object();
  values["first_name"] = "  Asha ";
  values["gender"] = "   ";
  values["remarks"] = "not sent";
  // Three keys go in and 22 come out: text is trimmed, blank or absent fields turn into null, and
  // a key outside the set is dropped. As raw is const, operator[] cannot add a key, so the null
  // for admission_no belongs to a field that is really there.
  const Json raw = fixedRaw(values);
  EXPECT_EQ(raw.size(), 22u);
  EXPECT_EQ(raw["first_name"], "Asha");
  EXPECT_TRUE(raw["gender"].is_null());
  EXPECT_TRUE(raw["admission_no"].is_null());
  EXPECT_FALSE(raw.contains("remarks"));
}

TEST_F(Batches, ASavedFixReloadsTheRowsAndAFailedOneKeepsTheSheet) {
  const QString rowsPath = u"/api/erp/migration/batches/b1/rows?limit=100&offset=0"_s;
  sw.fake->reply("GET", rowsPath, 200,
                 Json{{"items", Json::array({Json{{"id", "r1"},
                                                   {"row_index", 0},
                                                   {"status", "invalid"},
                                                   {"raw", {{"admission_no", "A-1"}, {"first_name", "Asha"}, {"gender", "Boy"}}},
                                                   {"validation_errors", {"Gender: must be Male, Female or Other"}}}})}});
  // The two PATCH replies are used in order: the first submit gets the 422, the second the 200.
  sw.fake->reply("PATCH", u"/api/erp/migration/batches/b1/rows/r1"_s, 422, Json{{"detail", "Gender is not known."}});
  sw.fake->reply("PATCH", u"/api/erp/migration/batches/b1/rows/r1"_s, 200, Json{{"id", "r1"}});
  auto *sheet = new RowsSheet(batch("b1", "", "validated"), sw.session.client, &sw.window);
  sheet->show();
  for (int i = 0; i < 100 && sheet->rows().empty(); ++i) settle(2);
  ASSERT_EQ(sheet->rows().size(), 1u);
  // Stays pending until the fix sheet closes, so the sheet is looked up and filled in while this
  // future is held.
  auto fixing = sheet->fixRow(0);
  FixRowSheet *fix = nullptr;
  for (int i = 0; i < 50 && !fix; ++i) {
    settle(2);
    fix = sheet->findChild<FixRowSheet *>();
  }
  ASSERT_TRUE(fix);
  // The input is found by its object name, which equals the key in the row's raw data.
  auto *gender = fix->findChild<QLineEdit *>(u"gender"_s);
  ASSERT_TRUE(gender);
  EXPECT_EQ(gender->text(), u"Boy"_s);
  gender->setText(u"Male"_s);
  test::run(fix->submitForm());
  EXPECT_EQ(fix->problemLabel()->text(), u"Gender is not known."_s);
  EXPECT_TRUE(fix->isVisible());
  EXPECT_EQ(gender->text(), u"Male"_s);
  test::run(fix->submitForm());
  for (int i = 0; i < 50 && !fixing.isReady(); ++i) settle(2);
  EXPECT_EQ(lastSnack(), u"Row corrected — retry the failed rows to re-process it"_s);
  // One load when the sheet opened and one after the saved fix; the refused attempt causes none.
  EXPECT_EQ(sw.fake->count("GET", rowsPath), 2);
  delete sheet;
}

// ---- dialogs ---------------------------------------------------------------------------------

TEST_F(Batches, RenameSavesOnlyACleanedNewName) {
  Json b = batch("b1", "", "uploaded");
  b["source_system"] = "Term One";
  RenameBatchDialog dialog(b, &sw.window);
  // Names are compared after trimming and collapsing inner spaces. Blank text is a problem; "
  // Term   One " becomes the current name, so there is nothing to save but also no message; " Term
  // Two" is new. The order matters, since the last text stays in the field and is what the click
  // below saves.
  struct Case {
    QString typed;
    bool save;
    bool problem;
  } cases[] = {{u"   "_s, false, true}, {u"  Term   One "_s, false, false}, {u" Term  Two"_s, true, false}};
  for (const Case &c : cases) {
    dialog.field()->setText(c.typed);
    EXPECT_EQ(dialog.saveButton()->isEnabled(), c.save) << c.typed.toStdString();
    EXPECT_EQ(dialog.problemLabel()->isVisibleTo(&dialog), c.problem) << c.typed.toStdString();
  }
  EXPECT_EQ(lengthLimit(dialog.field()), 64);
  dialog.saveButton()->click();
  EXPECT_EQ(dialog.name(), std::optional<QString>(u"Term Two"_s));
  EXPECT_FALSE(dialog.viewRows());
}

TEST_F(Batches, DeleteIsAllowedOnlyWhenNothingOfTheBatchIsInTheSchool) {
  // One class record is enough to block the delete even with no students, and counts missing from
  // the reply do not block it. When the impact cannot be read the button stays off and the
  // server's message is shown.
  struct Case {
    int status;
    Json impact;
    bool hasFile;
    bool allowed;
    QString shown;
  } cases[] = {
      {200, Json{{"rows", 120}, {"students", 0}, {"class_records", 0}}, true, true,
       u"This removes the batch \"Batch b1\" and its 120 rows from Import Students, with the kept file."_s},
      {200, Json{{"rows", 1}}, false, true, u"This removes the batch \"Batch b1\" and its 1 row from Import Students."_s},
      {200, Json{{"rows", 5}, {"students", 0}, {"class_records", 1}}, false, false,
       u"It still has 1 past-session class record in the school. Deleting a batch never removes students: use Rollback "
       u"to take them out, then delete the batch."_s},
      {500, Json{{"detail", "Impact unknown."}}, false, false, u"Impact unknown."_s},
  };
  for (const Case &c : cases) {
    sw.fake->reply("GET", u"/api/erp/migration/batches/b1/impact"_s, c.status, c.impact);
    Json b = batch("b1", "", "committed");
    b["has_file"] = c.hasFile;
    DeleteBatchDialog dialog(b, sw.session.client, &sw.window);
    // Checked before events run, so the reply has not arrived yet: the button starts off and is
    // enabled only by a good answer.
    EXPECT_FALSE(dialog.deleteButton()->isEnabled());
    settle(20);
    EXPECT_EQ(dialog.deleteButton()->isEnabled(), c.allowed) << c.impact.dump();
    EXPECT_TRUE(labelTexts(&dialog).contains(c.shown)) << labelTexts(&dialog).join(u" | "_s).toStdString();
  }
}

} // namespace
} // namespace kavrel
