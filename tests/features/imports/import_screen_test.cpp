// The import page on a scripted service: files it refuses, staff rows sent by position with the
// file of rejected rows, students placed into a class, and the progress shown while sending.
#include "core/values/clock.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"
#include "features/imports/import_screen.h"
#include "features/imports/import_specs.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

struct ImportPage : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  void SetUp() override {
    fakes = test::installFakePlugins();
    clearLastSnack();
    Clock::setForTest(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    sw.signIn(1);
    sw.fake->reply("GET", u"/api/erp/academic-years?limit=100"_s, 200,
                   Json{{"items", Json::array({Json{{"id", "y1"}, {"name", "2026-27"}, {"is_current", true}}})}});
    sw.fake->reply("GET", u"/api/erp/classes?limit=100"_s, 200, Json{{"items", Json::array({Json{{"id", "c1"}, {"name", "Class 5"}}})}});
    // the server lists B before A; the first section by name is A
    sw.fake->reply("GET", u"/api/erp/sections?limit=100&offset=0"_s, 200,
                   Json{{"items", Json::array({Json{{"id", "sec2"}, {"class_id", "c1"}, {"name", "B"}},
                                               Json{{"id", "sec1"}, {"class_id", "c1"}, {"name", "A"}}})}});
  }
  void TearDown() override { Clock::reset(); }

  ImportScreen *show(ImportScreen *w) {
    w->setParent(&sw.window);
    w->resize(1000, 900);
    sw.window.resize(1000, 900);
    sw.window.show();
    w->show();
    for (int i = 0; i < 100 && w->busy(); ++i) settle(2);
    settle(10);
    return w;
  }
  QList<Json> bodiesOf(const QByteArray &method, const QString &path) const {
    QList<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r) == path) out << test::FakeTransport::bodyOf(r);
    return out;
  }
};

TEST_F(ImportPage, FilesAreCheckedBeforeAnythingIsRead) {
  struct Case {
    const char *name;
    QByteArray bytes;
    bool workbooks; // the student kind takes workbooks, the staff kind does not
    QString snack;  // empty: accepted
  };
  const QByteArray full(5 * 1024 * 1024, ' '); // blank, so no rows are drawn
  const Case cases[] = {
      {"big.csv", full + "a", false, u"That file is over 5 MB."_s},
      {"exact.csv", full, false, QString()},
      {"notes.PDF", "Name,Email\n", false, u"\"notes.PDF\" is a PDF. Only Excel (.xlsx) or CSV files can be uploaded."_s},
      {"scan.csv", "%PDF-1.4", false, u"\"scan.csv\" is a PDF. Only Excel (.xlsx) or CSV files can be uploaded."_s},
      {"short.csv", "%PD", false, QString()},
      {"list.txt", "PK\x03\x04junk", false, u"That looks like an Excel file. Save it as CSV, then upload the .csv."_s},
      {"list.txt", "PK\x03\x04junk", true, u"Could not read that workbook — save it as .csv."_s},
  };
  for (const Case &c : cases) {
    clearLastSnack();
    auto *screen = show(new ImportScreen(c.workbooks ? studentImportSpec() : staffImportSpec()));
    PickedFile file;
    file.name = QString::fromLatin1(c.name);
    file.bytes = c.bytes;
    test::run(screen->useFile(file));
    EXPECT_EQ(lastSnack(), c.snack) << c.name;
    delete screen;
  }
}

// Staff rows go by position: a header line is dropped but counted in the row numbers, a row
// the runner refuses is listed with the kind's reason and offered as a file.
TEST_F(ImportPage, StaffRowsByPositionListTheRejectedRowsWithTheirLineNumbers) {
  sw.fake->reply("POST", u"/api/erp/staff"_s, 201, Json{{"id", "t1"}});
  auto *screen = show(new ImportScreen(staffImportSpec()));
  screen->setText(u"Name,Email,Phone\nKavya Menon,kavya@school.in,98450 11111\nRavi,not-an-email\n"_s);
  EXPECT_EQ(screen->readyRows(), 2);
  test::run(screen->run());
  ASSERT_EQ(bodiesOf("POST", u"/api/erp/staff"_s).size(), 1);
  EXPECT_EQ(screen->result(), u"Imported 1 row · skipped 1"_s);
  ASSERT_EQ(screen->rejected().size(), 1);
  EXPECT_EQ(screen->rejected()[0],
            (QStringList{u"Pasted rows"_s, u"3"_s, u"Ravi · not-an-email"_s, staffImportSpec().hint}));
  settle(5);
  auto *download = screen->findChild<QPushButton *>(u"downloadRejected"_s);
  ASSERT_TRUE(download);
  EXPECT_EQ(download->text(), u"Download 1 rejected row"_s);
  download->click();
  settle(10);
  ASSERT_FALSE(fakes.share->shared.empty());
  EXPECT_EQ(fakes.share->shared.back().fileName, u"rejected-rows.csv"_s);
  EXPECT_TRUE(QString::fromUtf8(fakes.share->shared.back().bytes).startsWith(u"file,row,record,reason"_s));
  // the import is remembered under the kind's key, newest first
  EXPECT_EQ(screen->recentKey(), u"recent_imports_staff_upload"_s);
}

TEST_F(ImportPage, StudentsArePlacedIntoTheClassAndItsFirstSectionByName) {
  sw.fake->reply("POST", u"/api/erp/students?source=import"_s, 201, Json{{"id", "n1"}});
  auto *screen = show(new ImportScreen(studentImportSpec()));
  screen->setText(u"Name,DOB,Admission No\nAsha Rao,18/04/2012,ADM-9\nRavi Kumar,2012,\nZoya Khan,,\n"_s, u"class5.csv"_s);
  screen->place(u"session"_s, QString());
  test::run(screen->run());
  EXPECT_EQ(lastSnack(), u"Select a Session first."_s);
  screen->place(u"session"_s, u"2026-27"_s);
  test::run(screen->run());
  EXPECT_EQ(lastSnack(), u"Select a Class first."_s);
  EXPECT_TRUE(bodiesOf("POST", u"/api/erp/students?source=import"_s).isEmpty());

  screen->place(u"classId"_s, u"c1"_s);
  settle(5);
  auto *section = screen->findChild<KvPicker *>(u"importSection"_s);
  ASSERT_TRUE(section);
  EXPECT_EQ(section->hintText(), u"Default: A"_s);
  test::run(screen->run());
  const QList<Json> sent = bodiesOf("POST", u"/api/erp/students?source=import"_s);
  ASSERT_EQ(sent.size(), 2); // the bare year is refused on the client
  EXPECT_EQ(sent[0]["section_id"], "sec1");
  EXPECT_EQ(sent[0]["profile"]["className"], "Class 5");
  EXPECT_EQ(sent[0]["date_of_birth"], "2012-04-18");
  EXPECT_EQ(screen->result(), u"Imported 2 rows into Class 5 - A · 1 not imported"_s);
  EXPECT_EQ(screen->problems(), QStringList{u"Row 3: DOB \"2012\" is a year, not a date (use YYYY-MM-DD)."_s});
}

// A reply lost on the way once left nothing behind: the same file again sent every row, and a
// row without its own code got a new made-up one, so the staff member went in twice.
TEST_F(ImportPage, ARetryOfTheSameFileSendsOnlyWhatDidNotGoInWithTheSameCodes) {
  int posts = 0;
  const auto handler = sw.fake->handler;
  sw.fake->handler = [&](const HttpRequest &r) -> test::Scripted {
    if (r.method == "POST" && test::FakeTransport::pathOf(r) == u"/api/erp/staff"_s) {
      if (++posts == 2) return test::Scripted{.status = 0, .fail = true}; // the second row's reply is lost
      return {201, QByteArray("{\"id\":1}")};
    }
    return handler(r);
  };
  const QString file = u"Kavya Menon,kavya@school.in\nRavi Rao,ravi@school.in\nZoya Khan,zoya@school.in\n"_s;
  auto *first = show(new ImportScreen(staffImportSpec()));
  first->setText(file, u"staff.csv"_s);
  test::run(first->run());
  EXPECT_EQ(first->result(), u"Imported 2 rows · skipped 1"_s);
  delete first;

  auto *again = show(new ImportScreen(staffImportSpec()));
  again->setText(file, u"staff.csv"_s);
  test::run(again->run());
  EXPECT_EQ(again->result(), u"Imported 1 row · 2 were already imported"_s);
  QList<HttpRequest> sent;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "POST" && test::FakeTransport::pathOf(r) == u"/api/erp/staff"_s) sent << r;
  ASSERT_EQ(sent.size(), 4);
  const Json lost = test::FakeTransport::bodyOf(sent[1]), retried = test::FakeTransport::bodyOf(sent[3]);
  EXPECT_EQ(retried["email"], "ravi@school.in");
  EXPECT_EQ(retried["employee_no"], lost["employee_no"]); // the same made-up code
  EXPECT_EQ(sent[3].header("Idempotency-Key"), sent[1].header("Idempotency-Key"));
  EXPECT_NE(test::FakeTransport::bodyOf(sent[0])["employee_no"], lost["employee_no"]);
  sw.fake->handler = handler;
}

// Leaving mid-import stops the rows; opening the page again with the same file and class sends
// only the rest.
TEST_F(ImportPage, LeavingMidImportThenTheSameFileSendsTheRest) {
  QPointer<ImportScreen> page;
  int posts = 0;
  const auto handler = sw.fake->handler;
  sw.fake->handler = [&](const HttpRequest &r) -> test::Scripted {
    if (r.method == "POST" && test::FakeTransport::pathOf(r) == u"/api/erp/students?source=import"_s) {
      if (++posts == 2 && page) page->deleteLater(); // closed while the second row is on its way
      return {201, QByteArray("{\"id\":1}")};
    }
    return handler(r);
  };
  const QString file = u"Name,Admission No\nAsha Rao,\nRavi Kumar,\nZoya Khan,\n"_s;
  const auto open = [&](const QString &classId) {
    page = show(new ImportScreen(studentImportSpec()));
    page->setText(file, u"class5.csv"_s);
    page->place(u"session"_s, u"2026-27"_s);
    page->place(u"classId"_s, classId);
    settle(5);
  };
  open(u"c1"_s);
  auto running = page->run();
  for (int i = 0; i < 200 && page; ++i) settle(2);
  ASSERT_FALSE(page);
  EXPECT_EQ(posts, 2);

  open(u"c1"_s);
  test::run(page->run());
  EXPECT_EQ(page->result(), u"Imported 1 row into Class 5 - A · 2 were already imported"_s);
  const QList<Json> sent = bodiesOf("POST", u"/api/erp/students?source=import"_s);
  ASSERT_EQ(sent.size(), 3);
  EXPECT_EQ(sent[1]["first_name"], "Ravi");
  EXPECT_EQ(sent[2]["first_name"], "Zoya");
  // made-up codes of one file share the first attempt's stamp and end in the row number
  const QString code = qs(sent[2]["admission_no"].get<std::string>());
  EXPECT_EQ(code.section(u'-', 0, 1), qs(sent[0]["admission_no"].get<std::string>()).section(u'-', 0, 1));
  EXPECT_TRUE(code.endsWith(u"-4"_s));
  sw.fake->handler = handler;
}

// Twenty imports are kept per kind, newest first: the next one pushes the oldest out, and a list
// longer than three is folded behind "History".
TEST_F(ImportPage, RecentImportsKeepTheNewestTwenty) {
  Json stored = Json::array();
  for (int i = 0; i < 20; ++i) stored.push_back(Json{{"name", "old-" + std::to_string(i) + ".csv"}, {"rows", 3}, {"skipped", 0}, {"at", "2026-12-01T10:00:00"}});
  fakes.storage->values.insert(u"recent_imports_staff_upload"_s, qs(stored.dump()));
  sw.fake->reply("POST", u"/api/erp/staff"_s, 201, Json{{"id", "t1"}});
  auto *screen = show(new ImportScreen(staffImportSpec()));
  ASSERT_TRUE(screen->findChild<QPushButton *>(u"history"_s));
  screen->setText(u"Kavya Menon,kavya@school.in\n"_s, u"staff.csv"_s);
  test::run(screen->run());
  settle(5);
  const Json kept = parseJson(ss(fakes.storage->values.value(u"recent_imports_staff_upload"_s)));
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept[0]["name"], "staff.csv");
  EXPECT_EQ(kept[0]["rows"], 1);
  EXPECT_EQ(kept[19]["name"], "old-18.csv");
}

// While the rows go out one by one the page shows how far it has come, and stops sending the
// moment it is closed.
TEST_F(ImportPage, ProgressShowsWhileSendingAndClosingStopsTheImport) {
  auto *screen = show(new ImportScreen(*importSpecFor(u"/admissions/upload-enquiry"_s)));
  QStringList seen;
  const auto handler = sw.fake->handler;
  QPointer<ImportScreen> page(screen);
  sw.fake->handler = [&](const HttpRequest &r) -> test::Scripted {
    if (r.method == "POST" && page) {
      auto *line = page->findChild<QLabel *>(u"progressLine"_s);
      auto *bar = page->findChild<QProgressBar *>(u"importProgress"_s);
      seen << (line ? line->text() : u"no progress"_s) + u" / "_s + QString::number(bar ? bar->value() : -1);
      if (seen.size() == 2) page->deleteLater();
      return {201, QByteArray("{\"id\":1}")};
    }
    return handler(r);
  };
  screen->setText(u"Applicant Name,Phone,Email,Class,Academic Year,Source,Parent Name\n"
                  u"Asha,9845012345\nRavi,9845012346\nZoya,9845012347\n"_s);
  auto running = screen->run();
  for (int i = 0; i < 200 && page; ++i) settle(2);
  EXPECT_FALSE(page);
  EXPECT_EQ(seen, (QStringList{u"Importing 0 of 3… / 0"_s, u"Importing 1 of 3… / 1"_s}));
  sw.fake->handler = handler;
}

} // namespace
} // namespace kavrel
