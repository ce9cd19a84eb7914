// The document lists on a scripted service: paging, duplicates refused before anything is sent,
// the seed banner, writes of the whole fresh document, and the CSV import's text rules.
#include "core/net/swr.h"
#include "core/records/doc_list_table.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/records/doc_csv_import.h"
#include "features/records/doc_list_screen.h"
#include "features/records/record_image_input.h"
#include "features/records/record_values.h"
#include "features/records/record_form_sheet.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTabBar>
#include <gtest/gtest.h>

namespace kavrel::records {
namespace {

using test::ScopedWindow;
using test::settle;

// Runs the document list screen and its import dialog in a real window while a fake transport
// answers requests by method and path. A test scripts the GET of the settings document, lets the
// screen load, acts on it, and then checks the labels, the last snack and the requests the fake
// has recorded. Replies have to be scripted before the action that needs them; a later reply for
// the same method and path replaces the earlier one, which is how a failing service recovers
// within a test. The fixture first clears what outlives a test, the snack and the Swr cache. The
// closing tests need no service and work on import text and picture inputs directly.
const QString kPath = u"/api/erp/settings/hr_setup"_s;

DocListConsole departments() {
  DocListConsole c;
  c.href = u"/setup/hr"_s;
  c.title = u"HR Setup"_s;
  c.path = kPath;
  DocListTab t;
  t.title = u"Departments"_s;
  // The ">" steps into nested objects: the rows sit at lists, then departments, inside the
  // document's "value", which is the shape document() builds.
  t.listPath = u"lists>departments"_s;
  t.titleKey = u"name"_s;
  t.addLabel = u"Add department"_s;
  t.pageSize = 10;
  DocField name;
  name.key = u"name"_s;
  name.label = u"Department"_s;
  name.required = true;
  t.fields = {name};
  t.columns = {{u"name"_s, u"Department"_s}};
  // Shown only while the service has no document. The duplicate test relies on this name, so
  // changing it means changing the typed "SCIENCE" too.
  t.seed = {Json{{"id", 1}, {"name", "Science"}}};
  c.tabs = {t};
  return c;
}

struct DocLists : ::testing::Test {
  ScopedWindow sw;
  void SetUp() override {
    clearLastSnack();
    // The tests share kPath, so an answer cached by one test could otherwise stand in for the
    // reply scripted by the next.
    Swr::clear();
    sw.signIn(1);
  }
  void document(int rows) {
    Json list = Json::array();
    for (int i = 1; i <= rows; ++i) list.push_back(Json{{"id", i}, {"name", "Dept " + std::to_string(i)}});
    // "title" and "roles" belong to no tab of the test console. They are there so that the write
    // test can see them come back untouched in the PUT.
    sw.fake->reply("GET", kPath, 200, Json{{"value", {{"title", "kept"}, {"lists", {{"departments", list}, {"roles", {"x"}}}}}}});
  }
  DocListScreen *show() {
    auto *s = new DocListScreen(departments(), &sw.window);
    s->resize(800, 600);
    sw.window.show();
    s->show();
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile in a
    // function that returns a pointer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s->busy(); }, 5000));
    settle();
    return s;
  }
  // Opens the add form, types the name and submits it; the sheet, or null when none opened.
  RecordFormSheet *addTyped(DocListScreen *s, const QString &name) {
    s->add(0);
    settle();
    auto *sheet = sw.window.findChild<RecordFormSheet *>();
    if (!sheet) return nullptr;
    // Real key events go through the field as a user's typing does; setText would skip the
    // textEdited signal and any validator.
    QTest::keyClicks(sheet->findChild<QLineEdit *>(u"name"_s), name);
    QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
    return sheet;
  }
  // A missing label and a blank one both give empty text, so an isEmpty check on the result holds
  // for either.
  QString label(QWidget *w, const char *name) const {
    auto *l = w->findChild<QLabel *>(QString::fromLatin1(name));
    return l ? l->text() : QString();
  }
};

TEST_F(DocLists, PagesByTenAndClampsThePageWhenTheListShrinks) {
  // One row more than the page size of 10, so the second page holds a single row.
  document(11);
  DocListScreen *s = show();
  EXPECT_EQ(label(s, "showing"), u"Showing 1 to 10 of 11"_s);
  EXPECT_EQ(label(s, "pageOf"), u"1 / 2"_s);
  EXPECT_EQ(s->listOf(0)->model()->rowCount(), 10);
  // Page numbers count from 0 here, while the "pageOf" label counts from 1.
  s->setPage(0, 1);
  settle();
  EXPECT_EQ(label(s, "showing"), u"Showing 11 to 11 of 11"_s);
  // Typed while the second page is open. Three matches fill one page only, so keeping page index 1
  // would leave the list empty.
  s->searchOf(0)->setText(u"dept 1"_s); // Dept 1, 10, 11
  settle();
  EXPECT_EQ(s->listOf(0)->model()->rowCount(), 3);
  EXPECT_TRUE(label(s, "showing").isEmpty()); // no pager, back on the first page
  EXPECT_EQ(label(s, "count"), u"3 of 11 departments"_s);
}

TEST_F(DocLists, SeedRowsShowWithTheBannerAndADuplicateIsRefusedBeforeSending) {
  // A 404 means that no document has been saved yet. The screen then starts from the seed rows and
  // does not report an error.
  sw.fake->reply("GET", kPath, 404, Json{{"detail", "Not found."}});
  DocListScreen *s = show();
  EXPECT_TRUE(label(s, "seedBanner").startsWith(u"These departments are examples to start from"_s));
  EXPECT_EQ(s->itemsOf(0).size(), 1u);
  // Differs from the seed "Science" in case and outer spaces only. The comparison ignores both,
  // and the message quotes the trimmed text in the case it was typed.
  RecordFormSheet *sheet = addTyped(s, u"  SCIENCE "_s);
  ASSERT_TRUE(sheet);
  settle();
  EXPECT_EQ(lastSnack(), u"\"SCIENCE\" is already on the list."_s);
  for (const HttpRequest &r : sw.fake->requests) EXPECT_NE(r.method, "PUT");
  // the form stays with what was typed, to be corrected
  ASSERT_EQ(sw.window.findChild<RecordFormSheet *>(), sheet);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->findChild<QLineEdit *>(u"name"_s)->text(), u"  SCIENCE "_s);
}

TEST_F(DocLists, AFailedSaveKeepsTheFormAndWhatWasTyped) {
  document(2);
  DocListScreen *s = show();
  sw.fake->reply("PUT", kPath, 503, Json{{"detail", "Settings are resting."}});
  RecordFormSheet *sheet = addTyped(s, u"Arts"_s);
  ASSERT_TRUE(sheet);
  // Waits for the end of the failed save from both sides: the sheet takes clicks again and the
  // screen has stopped saving.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->submitButton()->isEnabled() && !s->saving(); }, 5000));
  settle();
  // The same pointer shows that the sheet stayed open, and was not closed and replaced by a new
  // one.
  ASSERT_EQ(sw.window.findChild<RecordFormSheet *>(), sheet);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->findChild<QLineEdit *>(u"name"_s)->text(), u"Arts"_s);
  // told above the sheet, on the window it rises over, where it covers none of the sheet's buttons
  bool told = false;
  for (QLabel *l : sw.window.findChildren<QLabel *>())
    if (l->isVisible() && l->text() == u"Could not save: Settings are resting."_s) told = true;
  EXPECT_TRUE(told);
  // The refused row must not linger in the list: still the two rows of the document.
  EXPECT_EQ(s->itemsOf(0).size(), 2u);
  // the service is back: the same form saves
  sw.fake->reply("PUT", kPath, 200, Json::object());
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastSnack() == u"Added"_s; }, 5000)) << lastSnack().toStdString();
  EXPECT_EQ(s->itemsOf(0).size(), 3u);
}

TEST_F(DocLists, AFailedImportKeepsThePastedTextAndAFailedExportIsTold) {
  test::FakePlugins fakes = test::installFakePlugins();
  DocListConsole c = departments();
  // Filled by position: title, column line, sample, note, parser and header test. The note and the
  // header test stay empty here.
  c.tabs[0].csvImport = DocCsvImport{u"Import Departments"_s, u"Name"_s, u"Arts"_s, {},
                                     [](const QString &text, const DocRows &) {
                                       DocRows rows;
                                       for (const QString &line : text.split(u'\n'))
                                         if (!line.trimmed().isEmpty()) rows.push_back(Json{{"name", line.trimmed().toStdString()}});
                                       return rows;
                                     },
                                     {}};
  document(1);
  // Built by hand because show() makes its own console from departments(), which has no import.
  auto *s = new DocListScreen(c, &sw.window);
  s->resize(800, 600);
  sw.window.show();
  s->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !s->busy(); }, 5000));
  sw.fake->reply("PUT", kPath, 503, Json{{"detail", "Settings are resting."}});
  s->importTab(0);
  settle();
  auto *dialog = sw.window.findChild<DocCsvImportDialog *>();
  ASSERT_TRUE(dialog);
  dialog->edit()->setPlainText(u"Arts\nMusic"_s);
  dialog->importButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->problemLabel()->isVisibleTo(dialog); }, 5000));
  EXPECT_EQ(dialog->problemLabel()->text(), u"Could not save: Settings are resting."_s);
  EXPECT_EQ(dialog->edit()->toPlainText(), u"Arts\nMusic"_s);
  EXPECT_TRUE(dialog->isVisible());
  sw.fake->reply("PUT", kPath, 200, Json::object());
  dialog->importButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastSnack() == u"Imported 2 departments"_s; }, 5000)) << lastSnack().toStdString();
  // One stored row plus the two imported; the failed first attempt added none.
  EXPECT_EQ(s->itemsOf(0).size(), 3u);

  fakes.share->failing = true;
  // run() returns once the export task has ended, so the snack can be read without waiting.
  test::run(s->exportTab(0));
  EXPECT_EQ(lastSnack(), u"Could not export: The file could not be saved."_s);
  // Takes the fakes out of the shared plugin registry so that they do not carry over into the next
  // test.
  Plugins::resetForTest();
}

TEST_F(DocLists, AnAddWritesTheWholeFreshDocument) {
  document(2);
  DocListScreen *s = show();
  sw.fake->reply("PUT", kPath, 200, Json::object());
  RecordFormSheet *sheet = addTyped(s, u"Arts"_s);
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastSnack() == u"Added"_s; }, 5000)) << lastSnack().toStdString();
  Json sent;
  // Keeps the body of the last PUT among the recorded requests.
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "PUT") sent = test::FakeTransport::bodyOf(r);
  EXPECT_EQ(sent["value"]["title"], "kept");
  EXPECT_EQ(sent["value"]["lists"]["roles"], Json::array({"x"}));
  // Checked before indexing, since reading element 2 of a shorter JSON array would not fail
  // cleanly. The new row goes to the end.
  ASSERT_EQ(sent["value"]["lists"]["departments"].size(), 3u);
  EXPECT_EQ(sent["value"]["lists"]["departments"][2]["name"], "Arts");
  // The PUT answered with an empty object and the scripted GET still holds two rows, so the third
  // comes from what the screen itself wrote.
  EXPECT_EQ(s->itemsOf(0).size(), 3u);
}

// The HR set-up's leave types live in a document of their own; with no export of its own the tab
// writes its columns as shown, under a name made of the console's address and the tab's title.
TEST_F(DocLists, TheHrLeaveTypesExportItsColumnsAsShown) {
  test::FakePlugins fakes = test::installFakePlugins();
  fakes.share->savedAt = u"/tmp/hr-leave-types.csv"_s;
  sw.fake->reply("GET", kPath, 200, Json{{"value", Json::object()}});
  // The second type lacks "default_days" and "paid" and has a comma in its name, which exercises
  // blank cells and quoting.
  sw.fake->reply("GET", u"/api/erp/settings/leave_types"_s, 200,
                 Json{{"value", {{"types", {{{"code", "casual"}, {"name", "Casual Leave"}, {"default_days", 12}, {"paid", true}, {"enabled", true}},
                                            {{"code", "unpaid"}, {"name", "Unpaid, long"}, {"enabled", false}}}}}}});
  const DocListConsole *hr = docListConsoleFor(u"/setup/hr"_s);
  ASSERT_TRUE(hr);
  auto *s = new DocListScreen(*hr, &sw.window);
  s->resize(800, 600);
  sw.window.show();
  s->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !s->busy(); }, 5000));
  // Pins the position before index 2 is used below for the rows and the tab bar.
  ASSERT_EQ(hr->tabs[2].title, u"Leave Types"_s);
  ASSERT_EQ(s->itemsOf(2).size(), 2u);
  // the tab's own Export button, on the tab's page
  auto *tabs = s->findChild<QTabBar *>();
  ASSERT_TRUE(tabs);
  tabs->setCurrentIndex(2);
  QPushButton *exportButton = nullptr;
  // Several tab pages can hold a button of this name, so the one visible within the screen is
  // taken.
  for (QPushButton *b : s->findChildren<QPushButton *>(u"export"_s))
    if (b->isVisibleTo(s)) exportButton = b;
  ASSERT_TRUE(exportButton);
  exportButton->click();
  // A click hands back no task to wait on, so this polls for the shared file, 100 rounds at most.
  for (int i = 0; i < 100 && fakes.share->shared.empty(); ++i) test::settle(1);
  ASSERT_EQ(fakes.share->shared.size(), 1u);
  EXPECT_EQ(fakes.share->shared[0].fileName, u"hr-leave-types.csv"_s);
  // The byte order mark is removed before comparing. Missing days and paid stay blank, not 0 or
  // No, while a stored false reads No.
  EXPECT_EQ(QString::fromUtf8(fakes.share->shared[0].bytes).remove(QChar(0xFEFF)).toStdString(),
            "Leave type,Days,Paid,Enabled\nCasual Leave,12,Yes,Yes\n\"Unpaid, long\",,,No");
  Plugins::resetForTest();
}

// A leave type of fewer than 0 days is refused on the form of either console, and nothing is sent.
TEST_F(DocLists, ALeaveTypeOfNegativeDaysIsRefusedBeforeSending) {
  sw.fake->reply("GET", kPath, 200, Json{{"value", Json::object()}});
  sw.fake->reply("GET", u"/api/erp/settings/leave_types"_s, 200,
                 Json{{"value", {{"types", {{{"code", "casual"}, {"name", "Casual Leave"}, {"default_days", 12}, {"enabled", true}}}}}}});
  // The PUT would succeed if it were sent, so the refusal has to come from the form and not from
  // the service.
  sw.fake->reply("PUT", u"/api/erp/settings/leave_types"_s, 200, Json::object());
  // The two consoles label the same field differently, and the sentence is built with each one's
  // own label.
  const std::pair<QString, QString> consoles[] = {{u"/setup/hr"_s, u"Days per year cannot be less than 0."_s},
                                                  {u"/employee-leave/leave-type"_s, u"Days cannot be less than 0."_s}};
  for (const auto &[href, sentence] : consoles) {
    SCOPED_TRACE(href.toStdString());
    const DocListConsole *console = docListConsoleFor(href);
    ASSERT_TRUE(console);
    int tab = 0;
    while (tab < int(console->tabs.size()) && console->tabs[size_t(tab)].title != u"Leave Types"_s) ++tab;
    // The search stops at the size of the list when no title matches, so this guards the use of
    // the index.
    ASSERT_LT(tab, int(console->tabs.size()));
    auto *s = new DocListScreen(*console, &sw.window);
    s->resize(800, 600);
    sw.window.show();
    s->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s->busy(); }, 5000));
    s->add(tab);
    settle();
    auto *sheet = sw.window.findChild<RecordFormSheet *>();
    ASSERT_TRUE(sheet);
    // Each console adds its own name; a second "Study Leave" could be refused as a duplicate of
    // the row saved in the first pass.
    QTest::keyClicks(sheet->findChild<QLineEdit *>(u"name"_s), href.contains(u"setup"_s) ? u"Study Leave"_s : u"Exam Leave"_s);
    auto *days = sheet->findChild<QLineEdit *>(u"default_days"_s);
    ASSERT_TRUE(days);
    QTest::keyClicks(days, u"-3"_s);
    QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
    settle(3);
    bool told = false;
    for (QLabel *l : sw.window.findChildren<QLabel *>()) told = told || (l->isVisible() && l->text() == sentence);
    EXPECT_TRUE(told);
    for (const HttpRequest &r : sw.fake->requests) EXPECT_NE(r.method, "PUT");
    // 0 days is a leave type that allows none, and saves
    days->clear();
    QTest::keyClicks(days, u"0"_s);
    QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastSnack() == u"Added"_s; }, 5000)) << lastSnack().toStdString();
    // A leftover "Added" would end the next pass's wait at once, and a leftover PUT would fail its
    // check that nothing was sent.
    clearLastSnack();
    sw.fake->requests.clear();
    delete s;
  }
}

TEST(DocCsvImport, FileTextAndReadyLines) {
  const auto header = [](const QString &line) { return line.toLower().contains(u"name"_s) && line.toLower().contains(u"code"_s); };
  // The header goes, CRLF becomes LF, blank lines are dropped and no line break is left at the
  // end.
  EXPECT_EQ(docCsvFileText(u"Name, Code, Type\r\n\r\nBiology, BIO\r\n  \nGeo, GEO\r\n"_s, header), u"Biology, BIO\nGeo, GEO"_s);
  EXPECT_EQ(docCsvFileText(u"Biology, BIO\n"_s, header), u"Biology, BIO"_s);
  EXPECT_EQ(docCsvReadyLines(u"\n  \n"_s), 0);
  EXPECT_EQ(docCsvReadyLines(u", x\nb"_s), 2); // lines, not parsed rows

  DocCsvImport config{u"Import Subjects"_s, u"Name, Code"_s, u"Biology, BIO\nGeography, GEO"_s, u"note"_s, {}, header};
  DocCsvImportDialog dialog(config, nullptr);
  EXPECT_EQ(dialog.readyLabel()->text(), u"No rows yet"_s);
  // With no ready lines there is nothing to import, so the button stays off.
  EXPECT_FALSE(dialog.importButton()->isEnabled());
  // The sample has two lines, and both the label and the button must count 2.
  dialog.loadSample();
  EXPECT_EQ(dialog.readyLabel()->text(), u"2 rows ready to import"_s);
  EXPECT_EQ(dialog.importButton()->text(), u"Import 2"_s);
}

} // namespace
} // namespace kavrel::records

namespace kavrel::records {
namespace {

// A picture past its limit is refused unread: each picker is given its limit and says why.
TEST(RecordPictures, EachPickerReadsNoMoreThanItsLimit) {
  test::FakePlugins fakes = test::installFakePlugins();
  RecordField field;
  field.label = u"Photo"_s;
  RecordInlineImageInput inline_(field, {}, {}, {});
  // One byte past the limit, the smallest size that has to be refused.
  fakes.filePicker->nextFiles.push_back(PickedFile{u"class.png"_s, QByteArray(kInlineImageMaxBytes + 1, 'x')});
  test::run(inline_.pick());
  EXPECT_EQ(fakes.filePicker->lastLimit, kInlineImageMaxBytes);
  EXPECT_EQ(inline_.errorText(), u"class.png is over 512 KB — pick a smaller picture."_s);
  // A refused picture leaves no name behind, so the input still counts as empty.
  EXPECT_TRUE(inline_.fileName().isEmpty());

  RecordImageInput uploaded(field, {}, {});
  fakes.filePicker->nextFiles.push_back(PickedFile{u"hall.jpg"_s, QByteArray(kUploadImageMaxBytes + 1, 'x')});
  test::run(uploaded.pick());
  EXPECT_EQ(fakes.filePicker->lastLimit, kUploadImageMaxBytes);
  EXPECT_EQ(uploaded.errorText(), u"hall.jpg is over 10 MB — pick a smaller picture."_s);
  EXPECT_TRUE(uploaded.value().isEmpty());
  Plugins::resetForTest();
}

} // namespace
} // namespace kavrel::records
