// The report catalogue's quick exports: figures, files and the printed summary agree, and a
// failed read only empties what it feeds.
#include "features/common/common_fixture.h"
#include "features/common/date_pick.h"
#include "features/home/quick_exports.h"
#include "features/home/reports_screen.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::home {
namespace {

// Amounts are passed as text and kept as text, so a test can give "499.50" or something unreadable
// and see how the export rules read it. The student is absent unless given, and the due date is
// the same for all.
Invoice invoice(const char *title, const char *amount, const char *paid, const char *status,
                std::optional<QString> student = std::nullopt) {
  Invoice i;
  i.title = QString::fromUtf8(title);
  i.amount = QString::fromUtf8(amount);
  i.amountPaid = QString::fromUtf8(paid);
  i.status = QString::fromUtf8(status);
  i.studentName = std::move(student);
  i.dueDate = u"2026-04-10"_s;
  return i;
}

TEST(QuickExportRules, NumbersRupeesAndPercentages) {
  struct {
    Json value;
    double number;
    const char *rupees;
  } cases[] = {{Json(12345.6), 12345.6, "₹12,346"}, {Json("2.5"), 2.5, "₹3"},         {Json("-2.5"), -2.5, "-₹3"},
               {Json("lots"), 0, "₹0"},           {Json(nullptr), 0, "₹0"},          {Json(true), 0, "₹0"},
               // once printed "₹32182000": the figures use the shared Indian grouping
               {Json(32182000), 32182000, "₹3,21,82,000"}};
  // Each value goes through both steps: read as a number, then printed as rupees. Text that is no
  // number, null and true all read as 0. Halves round away from zero, so 2.5 gives ₹3 and -2.5
  // gives -₹3. Grouping takes the last three digits and then pairs, so 32182000 becomes
  // 3,21,82,000.
  for (const auto &c : cases) {
    EXPECT_DOUBLE_EQ(exportNumber(c.value), c.number) << c.value.dump();
    EXPECT_EQ(exportRupees(exportNumber(c.value)), QString::fromUtf8(c.rupees)) << c.value.dump();
  }
  // One decimal is kept even for whole values, so 100 prints as 100.0.
  EXPECT_EQ(presentPercent(92.5), u"92.5"_s);
  EXPECT_EQ(presentPercent(100), u"100.0"_s);
  EXPECT_EQ(presentPercent(0), u"0.0"_s);
  // The slug starts the file names, so an empty or blank one falls back to a fixed word.
  EXPECT_EQ(exportSlug(QString()), u"school"_s);
  EXPECT_EQ(exportSlug(u"  "_s), u"school"_s);
  EXPECT_EQ(exportSlug(u"dps"_s), u"dps"_s);
}

TEST(QuickExportRules, FeeRowsLeaveOutCancelledInvoicesAndKeepDecimals) {
  const std::vector<Invoice> invoices = {invoice("Term 1", "1500", "499.50", "partial", u"Asha"_s),
                                         invoice("Bus", "900", "0", "cancelled", u"Ravi"_s),
                                         invoice("Books", "oops", "0", "pending")};
  const QList<QStringList> rows = feeCollectionRows(invoices);
  // The cancelled bus fee has no row, so "Books" moves up to index 1.
  ASSERT_EQ(rows.size(), 2);
  // The balance is worked out from the two texts: 1500 - 499.50 = 1000.5. The numbers are written
  // without grouping or trailing zeros, so "499.50" comes out as 499.5.
  EXPECT_EQ(rows[0], (QStringList{u"Asha"_s, u"Term 1"_s, u"1500"_s, u"499.5"_s, u"1000.5"_s, u"partial"_s, u"2026-04-10"_s}));
  EXPECT_EQ(rows[1][0], u"—"_s);
  // The unreadable "oops" is written as 0, and the row stays.
  EXPECT_EQ(rows[1][2], u"0"_s);
  // the footer still counts the cancelled one when the summary gives no count
  QuickExportData d;
  d.invoices = invoices;
  EXPECT_EQ(feeFigures(d).footer, u"3 invoices"_s);
  // Billed comes only from the summary. It is not added up from the invoices at hand, so without a
  // summary it is zero even though they hold amounts.
  EXPECT_EQ(feeFigures(d).billed, u"₹0"_s);
  // Once the summary gives a count, 41 wins over the 3 invoices in the list. Its total arrives as
  // text and 1000.5 rounds up to ₹1,001.
  d.collection = Json{{"invoices", 41}, {"total_billed", "1000.5"}};
  EXPECT_EQ(feeFigures(d).footer, u"41 invoices"_s);
  EXPECT_EQ(feeFigures(d).billed, u"₹1,001"_s);
}

TEST(QuickExportRules, SectionLabelsAndRosterRows) {
  // A section's label is its class name and its own name, joined through class_id. The second
  // section points to a class that is not in the list, so it keeps only its own name, trimmed.
  const auto labels = sectionNames({Json{{"id", "c1"}, {"name", "Class 8"}}},
                                   {Json{{"id", "s1"}, {"class_id", "c1"}, {"name", "A"}},
                                    Json{{"id", "s2"}, {"class_id", "gone"}, {"name", "Rose "}}});
  EXPECT_EQ(labels.value(u"s1"_s), u"Class 8 A"_s);
  EXPECT_EQ(labels.value(u"s2"_s), u"Rose"_s);
  QuickExportData d;
  d.sectionLabels = labels;
  StudentRecord a;
  a.admissionNo = u"A1"_s, a.firstName = u"Asha"_s, a.lastName = u"Rao"_s, a.sectionId = u"s1"_s, a.status = u"active"_s;
  StudentRecord b;
  b.admissionNo = u"A2"_s, b.firstName = u"Ravi"_s, b.status = u"left"_s;
  d.students = {a, b};
  const QList<QStringList> rows = rosterRows(d);
  // Fields the record does not have become empty cells, so the columns stay aligned.
  EXPECT_EQ(rows[0], (QStringList{u"A1"_s, u"Asha Rao"_s, u"Class 8 A"_s, {}, {}, {}, u"active"_s}));
  // A student with no section gets an empty cell, not the dash used for a missing name in the fee
  // rows.
  EXPECT_EQ(rows[1][2], QString());
  // Only Asha is active; the student with status "left" is in the roster but not in this count.
  EXPECT_EQ(rosterFigures(d).active, 1);
}

// Serves the whole panel from one scripted handler. The attendance reply is a member so that a
// test can change it after the panel has loaded, and the days asked for are recorded in order.
struct QuickExportsPanel : test::WithFakePlugins {
  test::ScopedWindow sw;
  Json attendance = Json{{"date", "2026-04-01"}, {"total", 40}, {"present", 37}, {"absent", 2}, {"late", 1},
                         {"present_pct", 92.5}};
  QStringList attendanceDays;

  void SetUp() override {
    // The override hides the base SetUp, so it has to be called here for the plugin fakes to be
    // ready.
    WithFakePlugins::SetUp();
    sw.signIn(1);
    // The handler is copied before it is replaced. Paths not listed below fall through to this
    // copy, while referring to the member itself would make the new handler call itself.
    auto base = sw.fake->handler;
    sw.fake->handler = [this, base](const HttpRequest &r) -> test::Scripted {
      const QString full = test::FakeTransport::pathOf(r);
      // Matching without the query keeps the replies independent of paging parameters. The full
      // path is still needed further down for the date.
      const QString path = full.section(u'?', 0, 0);
      auto json = [](int status, const Json &j) { return test::Scripted{status, QByteArray::fromStdString(j.dump())}; };
      if (path == u"/api/payments/summary") return json(500, {{"detail", "down"}});
      if (path == u"/api/payments/invoices")
        return json(200, {{"items", Json::array({Json{{"id", "i1"}, {"title", "Term 1"}, {"amount", "1500"},
                                                      {"amount_paid", "499.50"}, {"status", "partial"}}})},
                          {"total", 1}});
      if (path == u"/api/erp/students")
        return json(200, {{"items", Json::array({Json{{"id", "st1"}, {"admission_no", "A1"}, {"first_name", "Asha"},
                                                      {"status", "active"}, {"section_id", "s1"}}})},
                          {"total", 1}});
      if (path == u"/api/erp/classes") return json(200, {{"items", Json::array({Json{{"id", "c1"}, {"name", "Class 8"}}})}});
      if (path == u"/api/erp/sections")
        return json(200, {{"items", Json::array({Json{{"id", "s1"}, {"class_id", "c1"}, {"name", "A"}}})}, {"total", 1}});
      if (path == u"/api/erp/attendance/summary") {
        // Takes what follows "date=" up to the next "&", so "?date=2025-03-05&x=1" records
        // 2025-03-05. A request without a date records an empty string.
        attendanceDays << full.section(u"date="_s, 1).section(u'&', 0, 0);
        return json(200, attendance);
      }
      if (path == u"/api/erp/hr/payroll/runs") return json(200, {{"items", Json::array()}});
      return base(r);
    };
  }

  // Connects to the loaded signal before the panel is shown, so a quick load cannot be missed. It
  // then waits at most 200 turns of settle(10). A panel that never loads fails the expectation
  // here but is still returned.
  QuickExports *open() {
    auto *panel = new QuickExports(&sw.window);
    bool done = false;
    QObject::connect(panel, &QuickExports::loaded, [&] { done = true; });
    sw.window.show();
    panel->show();
    for (int i = 0; i < 200 && !done; ++i) test::settle(10);
    EXPECT_TRUE(done);
    return panel;
  }

  static QStringList texts(QWidget *w, const char *name) {
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>(QString::fromLatin1(name))) out << l->text();
    return out;
  }
};

TEST_F(QuickExportsPanel, AFailedReadOnlyEmptiesWhatItFeeds) {
  QuickExports *panel = open();
  ASSERT_TRUE(panel->data());
  // the summary failed: zeros, but the invoice list still counts
  const FeeFigures fee = feeFigures(*panel->data());
  EXPECT_EQ(fee.billed, u"₹0"_s);
  EXPECT_EQ(fee.footer, u"1 invoices"_s);
  const QStringList footers = texts(panel, "quickExportFooter");
  // The order is fees, roster, attendance, payroll. The download buttons and the index given to
  // download() follow the same order.
  EXPECT_EQ(footers, (QStringList{u"1 invoices"_s, u"1 students"_s, u"92.5% present"_s, u"0 run(s)"_s}));
  EXPECT_TRUE(texts(panel, "quickExportNote").contains(u"No payroll has been run yet."_s));
  const auto buttons = panel->findChildren<QPushButton *>(u"quickExportDownload"_s);
  ASSERT_EQ(buttons.size(), 4);
  // Fees can be downloaded because one invoice arrived despite the failed summary. Payroll has no
  // runs, so its button is off.
  EXPECT_TRUE(buttons[0]->isEnabled());
  EXPECT_FALSE(buttons[3]->isEnabled());
  // This cell needs three replies together: the student's section_id, the section's class_id and
  // the class name.
  EXPECT_EQ(rosterRows(*panel->data())[0][2], u"Class 8 A"_s);
  // the cards fit a phone's column
  EXPECT_LE(panel->minimumSizeHint().width(), 320);
}

TEST_F(QuickExportsPanel, FilesBeginWithTheSchoolAndTheAttendanceFileCarriesItsDate) {
  QuickExports *panel = open();
  test::run(panel->download(0));
  test::run(panel->download(2));
  test::run(panel->download(3)); // no runs: nothing saved
  ASSERT_EQ(fakes.share->shared.size(), 2u);
  EXPECT_EQ(fakes.share->shared[0].fileName, u"s1-fee-collection.csv"_s);
  // The invoice's balance, 1500 - 499.50, shows that the file has its row as well as a header.
  EXPECT_TRUE(fakes.share->shared[0].bytes.contains("1000.5"));
  // No day was picked, so the date in the name is the one in the attendance reply.
  EXPECT_EQ(fakes.share->shared[1].fileName, u"s1-attendance-2026-04-01.csv"_s);
}

TEST_F(QuickExportsPanel, APickedDayReadsOnlyThatDaysAttendance) {
  QuickExports *panel = open();
  // Changed only after the panel is open. The handler reads the member when a request arrives, so
  // the next attendance read gets this empty day.
  attendance = Json{{"date", "2025-03-05"}, {"total", 0}, {"present", 0}, {"absent", 0}, {"late", 0}, {"present_pct", 0}};
  test::run(panel->setAttendanceDate(QDate(2025, 3, 5)));
  EXPECT_EQ(panel->attendanceDate(), u"2025-03-05"_s);
  EXPECT_EQ(attendanceDays.last(), u"2025-03-05"_s);
  test::settle(5); // the cards drawn before are deleted later
  EXPECT_TRUE(texts(panel, "quickExportNote").contains(u"No attendance recorded for this date."_s));
  // the button shows the day as it is kept
  QStringList dates;
  // Visibility is asked relative to the panel, which leaves out date buttons hidden on cards that
  // have no day to pick.
  for (const QPushButton *b : panel->findChildren<QPushButton *>(u"quickExportDate"_s))
    if (b->isVisibleTo(panel)) dates << b->text();
  EXPECT_EQ(dates, QStringList{u"2025-03-05"_s});
  const auto buttons = panel->findChildren<QPushButton *>(u"quickExportDownload"_s);
  // Index 2 is attendance. A total of 0 counts as nothing recorded, so there is no file to offer.
  EXPECT_FALSE(buttons[2]->isEnabled());
  // the print shows the sentence in place of the table
  test::run(panel->printAll());
  // The whole page goes out as one document, with its title as the second part of the recorded
  // pair.
  ASSERT_EQ(fakes.printing->printed.size(), 1u);
  EXPECT_EQ(fakes.printing->printed[0].second, u"Reports & Exports"_s);
}

TEST_F(QuickExportsPanel, PrintAllBeforeTheLoadDoesNothing) {
  // Never shown and never loaded, so the panel has no data when it is asked to print.
  QuickExports panel;
  test::run(panel.printAll());
  EXPECT_TRUE(fakes.printing->printed.empty());
}

} // namespace
} // namespace kavrel::home
