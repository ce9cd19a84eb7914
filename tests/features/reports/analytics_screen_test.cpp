// The report catalogue screen over a scripted service: which category opens and what it
// generates, what is sent of the filters, the result's cells and exports, the two views, and the
// schedules, templates and activity cards with their actions.
#include "features/common/common_fixture.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/common/snack.h"
#include "features/reports/analytics_screen.h"
#include "features/reports/register_reports.h"
#include "features/shell/module_builder.h"
#include "features/shell/route_table.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro6/qcoro/qcorosignal.h>

namespace kavrel {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

// Two categories whose optional fields differ on purpose: fee_due has no "filters" and staff_hr no
// "description". The order matters, since an unknown category falls back to the first entry, and
// the platform test erases index 1 to leave only fees.
Json catalogue() {
  return Json::parse(R"({"categories":[
    {"key":"fees","label":"Fees & Billing","description":"Money in and out.","reports":[
      {"key":"fee_collection","title":"Fee collection","filters":["date_from","payment_mode","class_id"]},
      {"key":"fee_due","title":"Dues"}]},
    {"key":"staff_hr","label":"Staff","reports":[{"key":"staff_directory","title":"Staff directory","filters":["department"]}]}
  ]})");
}

// Builds a one-row generation reply with columns keyed c0, c1 and so on. It needs at least one
// column, because the header of the first is erased below.
Json generated(const std::string &title, int columns) {
  Json cols = Json::array(), row = Json::object();
  for (int i = 0; i < columns; ++i) {
    const std::string key = "c" + std::to_string(i);
    cols.push_back(Json{{"key", key}, {"header", "Col " + std::to_string(i)}});
    // A double on purpose: the table must show 7.0 as "7" and 7.25 as it stands. With three
    // columns the row therefore reads "7", "7.25" and an empty cell.
    row[key] = 7.0;
  }
  cols[0].erase("header"); // a header that is missing is the key
  row["c1"] = 7.25;
  row.erase("c2"); // a missing cell is empty
  return Json{{"title", title},
              {"categoryLabel", "Fees & Billing"},
              {"generatedAt", "2026-04-02 09:00"},
              {"generatedBy", "office@school.in"},
              {"filtersApplied", Json{{"payment_mode", "cash"}}},
              {"live", true},
              {"summary", Json::array({Json{{"label", "Collected"}, {"value", "₹3,21,820.00"}}})},
              {"columns", cols},
              {"rows", Json::array({row})}};
}

// Holds the generation of one report until the test lets it through.
struct Release : QObject {
  Q_OBJECT
Q_SIGNALS:
  // Resumes the send() that is waiting on it. A signal emitted while nothing waits is lost, so a
  // test must emit it only after the held request has gone out.
  void go();
};

// Delays one report's generation and passes every other request straight on. The wait comes before
// the base send, so a held request gets its scripted reply only after the release, when later
// requests may already be answered.
struct HeldTransport : test::FakeTransport {
  QString heldKey;
  Release release;
  // The request is taken by value because the coroutine may suspend; a reference could outlive the
  // caller's object.
  QCoro::Task<HttpReply> send(HttpRequest r) override {
    const Json body = bodyOf(r);
    if (pathOf(r) == u"/api/reports/generate" && qs(body.value("reportKey", "")) == heldKey) co_await qCoro(&release, &Release::go);
    // The request is moved away only here, after its path and body have been read.
    auto sending = FakeTransport::send(std::move(r));
    co_return co_await std::move(sending);
  }
};

// Opens the screen in a signed-in window whose service is scripted by the fields below. The
// handler reads those fields at each request, so a test can change them before open() to shape the
// first load, or later to shape the next reply. The transport is declared before the window
// because the window is built from it.
struct Catalogue : ::testing::Test {
  std::shared_ptr<HeldTransport> held = std::make_shared<HeldTransport>();
  test::ScopedWindow sw{held};
  test::FakePlugins fakes;
  Json catalog = catalogue();
  Json reply = generated("Fee collection", 3);
  // Any value but 200 makes generation fail with that status and a fixed "detail" message, and the
  // reply field is then ignored.
  int generateStatus = 200;
  Json schedules = Json::array(), templates = Json::array(), audit = Json::array();
  Json runReply = Json{{"last_status", "ok"}};

  void SetUp() override {
    fakes = test::installFakePlugins();
    clearLastSnack();
    sw.signIn(1);
    // The handler already in place is kept and called for paths that are not about reports, so the
    // rest of the window is still answered.
    auto base = sw.fake->handler;
    // The order of the tests matters. The exact paths and "/run" must come before the general
    // "/api/reports/" line, which answers ok to whatever is left: saving templates, scheduling,
    // deleting and export notices.
    sw.fake->handler = [this, base](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r);
      auto json = [](int status, const Json &j) { return test::Scripted{status, QByteArray::fromStdString(j.dump())}; };
      if (path == u"/api/reports/catalog") return json(200, catalog);
      if (path == u"/api/reports/generate")
        return generateStatus == 200 ? json(200, reply) : json(generateStatus, Json{{"detail", "The report service is down."}});
      if (path == u"/api/reports/schedules") return json(200, schedules);
      // Only the GET returns the list. A POST to the same path saves a template and falls through
      // to the general ok reply.
      if (path == u"/api/reports/templates" && r.method == "GET") return json(200, templates);
      if (path.startsWith(u"/api/reports/audit")) return json(200, audit);
      if (path.endsWith(u"/run")) return json(200, runReply);
      if (path.startsWith(u"/api/reports/")) return json(200, Json{{"ok", true}});
      return base(r);
    };
  }
  void TearDown() override { fakes.share->shared.clear(); }

  // The window is the screen's parent and owns it unless the test deletes it first. The final
  // settle lets the catalogue load and the first report generate, so a test that needs other
  // replies must set them before calling this.
  AnalyticsScreen *open(const QString &category, bool platform = false) {
    auto *w = new AnalyticsScreen(category, u"Fees Reports"_s, platform, &sw.window);
    sw.window.resize(1000, 900);
    w->resize(1000, 900);
    sw.window.show();
    w->show();
    settle(20);
    return w;
  }
  // Bodies come in the order they were sent, so back() is the latest request. The path must match
  // exactly.
  std::vector<Json> bodies(const char *method, const QString &path) const {
    std::vector<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r) == path) out.push_back(test::FakeTransport::bodyOf(r));
    return out;
  }
  // Passes over hidden widgets of the same name and returns null when none is visible within the
  // given parent. This lets a test check that a control is absent as well as present.
  template <typename W> W *shown(QWidget *in, const QString &name) {
    for (W *w : in->findChildren<W *>(name))
      if (w->isVisibleTo(in)) return w;
    return nullptr;
  }
  // A missing button ends only this helper, as a fatal assertion leaves just the function it
  // stands in; the test goes on with the failure recorded. The settle lets work started by the
  // click finish before the caller checks it.
  void click(QWidget *in, const QString &name) {
    auto *b = shown<QAbstractButton>(in, name);
    ASSERT_TRUE(b) << qPrintable(name);
    b->click();
    settle(10);
  }
};

TEST_F(Catalogue, AnUnknownCategoryOpensTheFirstAndGeneratesItsFirstReport) {
  auto *screen = open(u"nowhere"_s);
  EXPECT_EQ(screen->label(), u"Fees & Billing"_s);
  EXPECT_EQ(screen->selected(), u"fee_collection"_s);
  const std::vector<Json> sent = bodies("POST", u"/api/reports/generate"_s);
  ASSERT_EQ(sent.size(), 1u);
  // Compared as text, so the order of the keys counts too, and empty filters must be sent as an
  // object rather than left out.
  EXPECT_EQ(sent[0].dump(), R"({"reportKey":"fee_collection","filters":{}})");
  EXPECT_TRUE(screen->result());
  // the side lists are read once the catalogue is in and again after the generation
  EXPECT_GE(sw.fake->count("GET", u"/api/reports/schedules"_s), 1);
  EXPECT_EQ(sw.fake->count("GET", u"/api/reports/templates"_s), 0); // the module-hub view reads none
}

TEST_F(Catalogue, AnEmptyCatalogueSaysSoAndGeneratesNothing) {
  // Replaced before open(), because the screen asks for the catalogue as it opens.
  catalog = Json{{"categories", Json::array()}};
  auto *screen = open(u"fees"_s);
  EXPECT_TRUE(shown<Note>(screen, u"note"_s));
  EXPECT_EQ(shown<Note>(screen, u"note"_s)->text(), u"No reports in this category yet."_s);
  EXPECT_EQ(sw.fake->count("POST", u"/api/reports/generate"_s), 0);
}

TEST_F(Catalogue, ACatalogueThatFailsShowsTheServiceMessageWithoutRetry) {
  // This scripted reply has to win over the fixture's handler, which would answer the same path
  // with 200.
  sw.fake->reply("GET", u"/api/reports/catalog"_s, 503, Json{{"detail", "Reports are being upgraded."}});
  auto *screen = open(u"fees"_s);
  EXPECT_EQ(screen->state(), LoadingScreen::State::error);
  EXPECT_EQ(screen->error(), u"Reports are being upgraded."_s);
  EXPECT_FALSE(shown<QPushButton>(screen, u"retry"_s));
}

TEST_F(Catalogue, FilterValuesAreSentTrimmedAndTheSameChipStartsAfresh) {
  auto *screen = open(u"fees"_s);
  // Every filter of the report has an entry from the start, even with no value. The keys come out
  // sorted, not in the catalogue's order of date_from, payment_mode, class_id.
  ASSERT_EQ(screen->values().keys(), (QStringList{u"class_id"_s, u"date_from"_s, u"payment_mode"_s}));
  // A text filter's name holds the report key as well as the filter key, while the picker further
  // down is named by the filter key alone.
  auto *cls = shown<QLineEdit>(screen, u"filter:fee_collection/class_id"_s);
  ASSERT_TRUE(cls);
  cls->setText(u"   "_s);
  screen->setValue(u"date_from"_s, u" 2026-04-01 "_s);
  click(screen, u"reportGenerate"_s);
  // Three filters give one entry: the date loses its outer blanks, class_id is only blanks and so
  // is dropped, and payment_mode was never set.
  EXPECT_EQ(bodies("POST", u"/api/reports/generate"_s).back()["filters"].dump(), R"({"date_from":"2026-04-01"})");
  // a select with nothing stored shows its first option ("All") and sends nothing
  auto *mode = shown<KvPicker>(screen, u"filter:payment_mode"_s);
  ASSERT_TRUE(mode);
  EXPECT_EQ(mode->shownText(), u"All"_s);
  // the chip of the report already chosen clears its values and generates it again
  click(screen, u"report:fee_collection"_s);
  EXPECT_EQ(screen->values().value(u"date_from"_s), QString());
  EXPECT_EQ(bodies("POST", u"/api/reports/generate"_s).back()["filters"].dump(), "{}");
  // a report without filters says so
  click(screen, u"report:fee_due"_s);
  // fee_due lists no filters, so there are no keys at all, unlike a cleared report, which keeps
  // its keys with empty values.
  EXPECT_TRUE(screen->values().isEmpty());
}

TEST_F(Catalogue, TheResultShowsItsCellsAndExportsUnderTheTitle) {
  reply = generated("Fee collection (April)", 3);
  // a code column and a day, which the service words and writes itself
  reply["columns"].push_back(Json{{"key", "status"}, {"header", "Status"}});
  reply["columns"].push_back(Json{{"key", "paid_on"}, {"header", "Paid on"}});
  reply["rows"][0]["status"] = "Paid in full";
  reply["rows"][0]["paid_on"] = "2026-12-31";
  auto *screen = open(u"fees"_s);
  auto *table = shown<KvTable>(screen, u"reportTable"_s);
  ASSERT_TRUE(table);
  ASSERT_TRUE(table->table());
  EXPECT_EQ(table->table()->horizontalHeaderItem(0)->text(), u"c0"_s); // a missing header is the key
  EXPECT_EQ(table->table()->horizontalHeaderItem(1)->text(), u"Col 1"_s);
  // cells and the moment of generation as the service sent them
  EXPECT_EQ((QStringList{table->cell(0, 0), table->cell(0, 1), table->cell(0, 2), table->cell(0, 3),
                         table->cell(0, 4)}),
            (QStringList{u"7"_s, u"7.25"_s, QString(), u"Paid in full"_s, u"2026-12-31"_s}));
  EXPECT_FALSE(shown<QLabel>(screen, u"sampleNotice"_s));
  EXPECT_EQ(shown<QLabel>(screen, u"reportMeta"_s)->text(), u"Fees & Billing · Generated 2026-04-02 09:00 · by office@school.in"_s);

  test::run(screen->exportAs(u"csv"_s));
  ASSERT_FALSE(fakes.share->shared.empty());
  // The title "Fee collection (April)" becomes a file name: the blank and bracket together give
  // one underscore, and the closing bracket leaves none at the end.
  EXPECT_EQ(fakes.share->shared.back().fileName, u"Fee_collection_April.csv"_s);
  // the files carry the cells as the table shows them
  const QString csv = QString::fromUtf8(fakes.share->shared.back().bytes);
  EXPECT_TRUE(csv.contains(u"Paid in full"_s) && csv.contains(u"2026-12-31"_s)) << qPrintable(csv);
  // The day must not be rewritten in another date format, nor the status put into title case.
  EXPECT_FALSE(csv.contains(u"31 Dec 2026"_s) || csv.contains(u"Paid In Full"_s)) << qPrintable(csv);
  test::run(screen->exportAs(u"excel"_s));
  // The format is called "excel" in the call and in the notice to the service, but the file ends
  // in .xls.
  EXPECT_EQ(fakes.share->shared.back().fileName, u"Fee_collection_April.xls"_s);
  const QString xls = QString::fromUtf8(fakes.share->shared.back().bytes);
  EXPECT_TRUE(xls.contains(u"Paid in full"_s) && xls.contains(u"2026-12-31"_s));
  // Gives the export notices time to reach the transport before they are counted.
  settle(10);
  // each export is told to the service with the filters the server applied
  const std::vector<Json> told = bodies("POST", u"/api/reports/export"_s);
  ASSERT_EQ(told.size(), 2u);
  // The cash filter comes from filtersApplied in the reply. The screen's own filter fields were
  // never filled here, so sending those would give an empty object.
  EXPECT_EQ(told[0].dump(), R"({"reportKey":"fee_collection","format":"csv","filters":{"payment_mode":"cash"}})");
  EXPECT_EQ(told[1]["format"], "excel");
  for (const HttpRequest &r : sw.fake->requests) {
    if (test::FakeTransport::pathOf(r) == u"/api/reports/export") {
      EXPECT_FALSE(r.header("Idempotency-Key").isEmpty());
    }
  }

  // The count is taken first so that only this export is measured. A PDF goes to the printing
  // plugin, not to sharing, and keeps the title as it is, brackets included.
  const size_t printed = fakes.printing->printed.size();
  test::run(screen->exportAs(u"pdf"_s));
  EXPECT_EQ(fakes.printing->printed.size(), printed + 1);
  EXPECT_EQ(fakes.printing->printed.back().second, u"Fee collection (April)"_s);
}

TEST_F(Catalogue, NothingToExportAndSampleFiguresAreSaid) {
  reply = generated("?!", 2);
  // Only the rows are emptied; the columns stay, so there is still a table to print but nothing to
  // export.
  reply["rows"] = Json::array();
  reply["live"] = "yes"; // anything but true is a sample
  auto *screen = open(u"fees"_s);
  EXPECT_TRUE(shown<QLabel>(screen, u"sampleNotice"_s));
  test::run(screen->exportAs(u"csv"_s));
  EXPECT_EQ(lastSnack(), u"Nothing to export yet"_s);
  EXPECT_TRUE(fakes.share->shared.empty());
  EXPECT_TRUE(bodies("POST", u"/api/reports/export"_s).empty());
  // Print prints the empty table too, and is not told as an export
  const size_t printed = fakes.printing->printed.size();
  test::run(screen->print());
  EXPECT_EQ(fakes.printing->printed.size(), printed + 1);
  EXPECT_TRUE(bodies("POST", u"/api/reports/export"_s).empty());
}

TEST_F(Catalogue, AFailedGenerationShowsItsMessageAndKeepsTheFilters) {
  auto *screen = open(u"fees"_s);
  screen->setValue(u"class_id"_s, u"5"_s);
  // Changed after opening, so the first generation succeeded and its table was there. The checks
  // below show that the failure takes that table away.
  generateStatus = 500;
  test::run(screen->generate());
  settle(5);
  EXPECT_EQ(screen->generationError(), u"The report service is down."_s);
  EXPECT_TRUE(shown<Note>(screen, u"generationError"_s));
  EXPECT_FALSE(shown<KvTable>(screen, u"reportTable"_s));
  // The typed value must survive the failure, so the user can try again without filling it in
  // anew.
  EXPECT_EQ(screen->values().value(u"class_id"_s), u"5"_s);
}

TEST_F(Catalogue, ThePlatformViewHasItsCategoryPickerNoExcelAndTemplates) {
  // Both views open on the same catalogue. Excel export belongs to the hub view alone, the
  // category picker and the templates card to the platform view alone.
  for (const bool platform : {false, true}) {
    auto *screen = open(u"fees"_s, platform);
    EXPECT_EQ(bool(shown<QPushButton>(screen, u"exportExcel"_s)), !platform);
    EXPECT_TRUE(shown<QPushButton>(screen, u"exportCsv"_s));
    EXPECT_TRUE(shown<QPushButton>(screen, u"exportPdf"_s));
    EXPECT_EQ(bool(shown<KvPicker>(screen, u"reportCategory"_s)), platform);
    EXPECT_EQ(bool(shown<QWidget>(screen, u"templatesCard"_s)), platform);
    delete screen;
  }
  // The count covers both passes of the loop. The hub view reads no templates, as the first test
  // checks, so these reads come from the platform pass.
  EXPECT_EQ(sw.fake->count("GET", u"/api/reports/templates"_s) > 0, true);
  catalog["categories"].erase(1);
  auto *one = open(u"fees"_s, true);
  EXPECT_FALSE(shown<KvPicker>(one, u"reportCategory"_s)); // one category: no drop-down
}

TEST_F(Catalogue, SavingAndApplyingATemplate) {
  // The first template carries a filter, "gone", that its report does not have; the second names a
  // report that is not in the catalogue. Applying them takes two different paths below.
  templates = Json::parse(R"([{"id":"t1","name":"Staff of science","report_key":"staff_directory",
                               "filters":{"department":"Science","gone":"x"},"created_at":"2026-03-01T10:00:00Z"},
                              {"id":"t2","name":"Old","report_key":"retired_report","filters":{}}])");
  auto *screen = open(u"fees"_s, true);
  // Save: the dialog starts at the report's title; the name is sent trimmed with the applied filters
  auto saving = screen->saveTemplate();
  settle(5);
  auto *name = sw.window.findChild<QLineEdit *>(u"templateName"_s);
  ASSERT_TRUE(name);
  EXPECT_EQ(name->text(), u"Fee collection"_s);
  name->setText(u"  Cash at the counter "_s);
  // Searched from the window, because the dialog is not looked for inside the screen.
  click(&sw.window, u"askTextConfirm"_s);
  test::run(std::move(saving));
  const std::vector<Json> saved = bodies("POST", u"/api/reports/templates"_s);
  ASSERT_EQ(saved.size(), 1u);
  // The saved filters are those the service reported as applied, not the contents of the filter
  // fields, which are empty here.
  EXPECT_EQ(saved[0].dump(), R"({"name":"Cash at the counter","report_key":"fee_collection","filters":{"payment_mode":"cash"}})");
  EXPECT_EQ(lastSnack(), u"Template saved"_s);

  // Apply: another category opens and the report generates with the values it still has filters for
  click(screen, u"applyTemplate:t1"_s);
  EXPECT_EQ(screen->label(), u"Staff"_s);
  EXPECT_EQ(screen->selected(), u"staff_directory"_s);
  EXPECT_EQ(bodies("POST", u"/api/reports/generate"_s).back().dump(),
            R"({"reportKey":"staff_directory","filters":{"department":"Science"}})");
  EXPECT_EQ(lastSnack(), u"Applied template \"Staff of science\""_s);
  click(screen, u"applyTemplate:t2"_s);
  EXPECT_EQ(lastSnack(), u"That report is no longer in the catalogue"_s);
  // A template that cannot be applied leaves the current report chosen.
  EXPECT_EQ(screen->selected(), u"staff_directory"_s);
  // A template whose report is gone can still be deleted.
  click(screen, u"deleteTemplate:t2"_s);
  EXPECT_EQ(sw.fake->count("DELETE", u"/api/reports/templates/t2"_s), 1);
  EXPECT_EQ(lastSnack(), u"Template deleted"_s);
}

TEST_F(Catalogue, SchedulingSendsTheTrimmedAddressesAndTheCardsShowTheLists) {
  // The first schedule has no run times, the second has them all together with a failed last run,
  // so both forms of the card's line are covered.
  schedules = Json::parse(R"([{"id":"s1","name":"Weekly fees","report_key":"fee_collection","frequency":"weekly","status":"active"},
                              {"id":"s2","name":"Monthly roll","report_key":"class_strength","frequency":"monthly",
                               "next_run_at":"2026-05-01T06:00:00Z","last_run_at":"2026-04-01T06:00:00Z","last_status":"failed","status":"active"}])");
  // 25 entries against the 20 rows the card is expected to show.
  for (int i = 0; i < 25; ++i)
    audit.push_back(Json{{"action", "report.generate"}, {"report_key", "fee_collection"}, {"actor_role", "principal"},
                         {"created_at", "2026-04-02T09:00:00Z"}});
  // The run request itself succeeds with 200; the failure is told only in the body, and the
  // message shown must take its text from last_error.
  runReply = Json{{"last_status", "failed"}, {"last_error", "The mail server refused it."}};
  auto *screen = open(u"fees"_s, true);
  auto *card = shown<QWidget>(screen, u"schedulesCard"_s);
  ASSERT_TRUE(card);
  QStringList lines;
  for (QLabel *l : card->findChildren<QLabel *>(u"rowLine"_s)) lines << l->text();
  // A missing next run shows a dash and a missing last run is left out altogether. Times are cut
  // to the day, so 2026-05-01T06:00:00Z reads 2026-05-01.
  EXPECT_EQ(lines, (QStringList{u"fee_collection · weekly · next — · active"_s,
                                u"class_strength · monthly · next 2026-05-01 · last 2026-04-01 failed · active"_s}));
  EXPECT_EQ(shown<QWidget>(screen, u"auditCard"_s)->findChildren<QWidget *>(u"auditRow"_s).size(), 20);

  auto scheduling = screen->schedule();
  settle(5);
  auto *recipients = sw.window.findChild<QLineEdit *>(u"scheduleRecipients"_s);
  ASSERT_TRUE(recipients);
  // Split at the commas and trimmed, this gives two recipients; the empty piece after the last
  // comma must not be sent as a third.
  recipients->setText(u" a@school.in , b@school.in ,"_s);
  click(&sw.window, u"scheduleConfirm"_s);
  test::run(std::move(scheduling));
  const std::vector<Json> made = bodies("POST", u"/api/reports/schedule"_s);
  ASSERT_EQ(made.size(), 1u);
  // Only the recipients were filled in, so the name, the weekly frequency and the csv format are
  // what the dialog starts with.
  EXPECT_EQ(made[0].dump(), R"({"report_key":"fee_collection","name":"Fee collection","filters":{"payment_mode":"cash"},)"
                            R"("frequency":"weekly","recipients":["a@school.in","b@school.in"],"export_format":"csv"})");
  EXPECT_EQ(lastSnack(), u"Report scheduled"_s);

  test::run(screen->runNow(schedules[1]));
  EXPECT_EQ(sw.fake->count("POST", u"/api/reports/schedules/s2/run"_s), 1);
  EXPECT_EQ(lastSnack(), u"Ran — The mail server refused it."_s);
  settle(5);
  click(screen, u"deleteSchedule:s1"_s);
  EXPECT_EQ(sw.fake->count("DELETE", u"/api/reports/schedules/s1"_s), 1);
  EXPECT_EQ(lastSnack(), u"Schedule removed"_s);
}

// The reply for a report the user has since left is not shown under the one now chosen.
TEST_F(Catalogue, AReplyForAReportSinceLeftIsDropped) {
  // Set before open(), since opening generates fee_collection at once and that is the request to
  // hold.
  held->heldKey = u"fee_collection"_s;
  const auto base = sw.fake->handler;
  // Each reply is titled with the report key that was asked for, so reportTitle() tells which
  // reply is on screen. The fixture's shared reply would give both reports the same title.
  sw.fake->handler = [base](const HttpRequest &r) -> test::Scripted {
    if (test::FakeTransport::pathOf(r) != u"/api/reports/generate") return base(r);
    const Json body = test::FakeTransport::bodyOf(r);
    return {200, QByteArray::fromStdString(generated(body.value("reportKey", ""), 2).dump())};
  };
  auto *screen = open(u"fees"_s);
  EXPECT_TRUE(screen->generating());
  // This generation is not held, so its result arrives while the first is still waiting.
  click(screen, u"report:fee_due"_s);
  ASSERT_TRUE(screen->result());
  EXPECT_EQ(screen->reportTitle(), u"fee_due"_s);
  // Lets the older reply arrive last. It must change neither the chosen report nor the result, nor
  // leave the screen marked as generating.
  Q_EMIT held->release.go();
  settle(10);
  EXPECT_EQ(screen->selected(), u"fee_due"_s);
  EXPECT_EQ(screen->reportTitle(), u"fee_due"_s);
  EXPECT_FALSE(screen->generating());
  delete screen;
}

TEST_F(Catalogue, TheHubAndThePlatformOpenTheCatalogue) {
  // The routes are shared state outside the fixture, so they are cleared before registering and
  // again at the end, to keep this test and others from seeing each other's entries.
  clearRoutesForTest();
  reports_ui::registerReportScreens();
  // every role's "/analytics/" links open their category through the module builder
  for (const QString &role : {u"principal"_s, u"teacher"_s}) {
    const std::optional<ScreenBuilder> b = moduleBuilderFor(role, u"/analytics/fees"_s, u"Fee Reports"_s, {});
    ASSERT_TRUE(b) << role.toStdString();
    // Built without a parent, so the unique_ptr is the sole owner.
    std::unique_ptr<QWidget> fees((*b)(nullptr));
    auto *a = qobject_cast<AnalyticsScreen *>(fees.get());
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->platformView());
  }
  // The superadmin's "/reports" route must build the platform view, while the module links above
  // build the hub view of the same class.
  const RouteTable platform = baseNativeBuildersFor(u"superadmin"_s);
  ASSERT_TRUE(platform.contains(u"/reports"_s));
  std::unique_ptr<QWidget> reports(platform.at(u"/reports"_s)(nullptr));
  ASSERT_TRUE(qobject_cast<AnalyticsScreen *>(reports.get()));
  EXPECT_TRUE(qobject_cast<AnalyticsScreen *>(reports.get())->platformView());
  clearRoutesForTest();
}

} // namespace
} // namespace kavrel

#include "analytics_screen_test.moc"
