/*
 * Checks how values become cell text (numbers, dates, money), how date windows and column sums are
 * worked out, and whether the table of report specs is consistent. The cell helpers are plain
 * functions tried with tables of input and expected text. The spec tests walk all entries for
 * common rules, look some up by href, build file names from them and run one against an empty
 * reply.
 */
#include "core/reports/report_cells.h"
#include "core/reports/report_specs.h"
#include "report_fixture.h"

using namespace kavrel;
using namespace kavrel::reports;

TEST(ReportCells, NumCell) {
  // 0.1 + 0.2 is slightly more than 0.3 in binary floating point, and 99.999999 is just below 100;
  // rounding comes before trailing zeros are cut, so both read cleanly. 12.25 shows that two
  // decimals survive.
  const std::pair<double, const char *> cases[] = {
      {12.0, "12"},        {-3, "-3"},         {12.5, "12.5"},  {12.25, "12.25"}, {0.1 + 0.2, "0.3"},
      {100.000001, "100"}, {99.999999, "100"}, {12.10, "12.1"}, {-0.5, "-0.5"},   {0, "0"}};
  for (const auto &[x, text] : cases)
    EXPECT_EQ(numCell(x), QString::fromUtf8(text)) << x;
}

TEST(ReportCells, DateMoneyAndCell) {
  EXPECT_EQ(date(Json()), u""_s);
  EXPECT_EQ(date(u""_s), u""_s);
  EXPECT_EQ(date(u"next week"_s), u"next week"_s);
  EXPECT_EQ(date(u"2024-03-05"_s), u"05 Mar 2024"_s);
  // Stamps in UTC keep their day however late the hour is.
  EXPECT_EQ(date(u"2024-03-05T23:30:00Z"_s), u"05 Mar 2024"_s);
  // 23:30 at two hours behind UTC is 01:30 UTC on the following day, hence 6 March.
  EXPECT_EQ(date(u"2024-03-05T23:30:00-02:00"_s), u"06 Mar 2024"_s); // UTC, never local
  EXPECT_EQ(date(u"2024-12-31T23:59:00"_s), u"31 Dec 2024"_s);

  EXPECT_EQ(money(Json(1234.5)), u"₹1235"_s);
  // Halves round away from zero on both sides: 1234.5 gives 1235 and -12.5 gives -13.
  EXPECT_EQ(money(Json(-12.5)), u"₹-13"_s);
  EXPECT_EQ(money(Json(0)), u"₹0"_s);
  // 1e19 is beyond the range of a signed 64-bit integer, about 9.22e18, so rounding must not pass
  // through one.
  EXPECT_EQ(money(Json("1e19")), u"₹10000000000000000000"_s);
  EXPECT_EQ(money(-1e19), u"₹-10000000000000000000"_s);
  EXPECT_EQ(money(Json("2500")), u"₹2500"_s);
  // What is not a number gives an empty cell, to keep it apart from a true ₹0. A thousands comma
  // is refused here, although sumColumn accepts it in finished cells.
  for (const Json &bad : {Json("abc"), Json(""), Json(), Json("1,000")})
    EXPECT_EQ(money(bad), u""_s) << bad.dump();

  EXPECT_EQ(cell(Json()), u""_s);
  EXPECT_EQ(cell(Json(7)), u"7"_s);
  EXPECT_EQ(cell(Json("x")), u"x"_s);
}

TEST(ReportCells, WithinRangeOfMarch2024) {
  const QString from = u"2024-03-01"_s, to = u"2024-03-31"_s;
  // Both ends belong to the range, and the last day counts up to 23:59:59; comparing its stamps
  // with midnight of 31 March would lose them. 2024 is a leap year, so 29 February is a real day
  // just outside.
  const std::pair<const char *, bool> cases[] = {
      {"2024-03-01", true},           {"2024-03-31", true},          {"2024-02-29", false},
      {"2024-04-01", false},          {"2024-03-31T18:00:00", true}, {"2024-03-31T23:59:59Z", true},
      {"2024-04-01T00:00:00", false}, {"not a date", false},         {"", false}};
  for (const auto &[value, inside] : cases)
    EXPECT_EQ(withinRange(QString::fromUtf8(value), from, to), inside) << value;
  // With an empty start even an unreadable value passes, although the end is set.
  EXPECT_TRUE(withinRange(u"not a date"_s, u""_s, to));
  EXPECT_TRUE(withinRange(u"anything"_s, u""_s, u""_s));
  EXPECT_TRUE(withinRange(u"2030-01-01"_s, u""_s, u""_s));
  // A bound that is not a date does not apply, but an unparsable value is still outside it.
  EXPECT_TRUE(withinRange(u"2024-02-01"_s, u"soon"_s, to));
  EXPECT_FALSE(withinRange(u"?"_s, u"soon"_s, to));
}

TEST(ReportCells, SumColumnAndDateOrder) {
  // Covers finished money text with sign and comma, a text that is no number, a row too short to
  // have the column, and a number with blanks around it.
  const Rows rows = {
      {u"a"_s, u"₹1,234"_s}, {u"b"_s, u"56"_s}, {u"c"_s, u"n/a"_s}, {u"d"_s}, {u"e"_s, u" 0.5 "_s}};
  // 1234 + 56 + 0.5; the "n/a" cell and the short row add nothing and cause no failure.
  EXPECT_DOUBLE_EQ(sumColumn(rows, 1), 1290.5);

  EXPECT_EQ(endNotBeforeStart({{u"from"_s, u"2024-04-01"_s}, {u"to"_s, u"2024-03-31"_s}}),
            u"End date must be on or after the start date"_s);
  // Equal dates are allowed, as a window of one day. With only one of the two dates given there is
  // nothing to compare, so no message comes back.
  EXPECT_EQ(endNotBeforeStart({{u"from"_s, u"2024-04-01"_s}, {u"to"_s, u"2024-04-01"_s}}), std::nullopt);
  EXPECT_EQ(endNotBeforeStart({{u"from"_s, u"2024-04-01"_s}}), std::nullopt);
  EXPECT_EQ(endNotBeforeStart({{u"to"_s, u"2024-03-31"_s}}), std::nullopt);
}

TEST(ReportSpecs, EveryEntryHasOneBuilderAndOpensRunningOnlyWithoutRequiredFilters) {
  const auto &specs = reportSpecs();
  // Adding or removing a report means changing this count, and the first and last entries are
  // pinned by href as well.
  ASSERT_EQ(specs.size(), 21u);
  EXPECT_EQ(specs.front().href, u"/students/hostel-report"_s);
  EXPECT_EQ(specs.back().href, u"/udise"_s);
  for (const ReportSpec &s : specs) {
    SCOPED_TRACE(s.href.toStdString());
    // Comparing the two as bools for inequality demands exactly one builder: both set fails just
    // as neither does.
    EXPECT_NE(bool(s.rowBuilder), bool(s.tableBuilder));
    // A table builder brings its own columns, so its spec lists none; a row builder relies on
    // those in the spec.
    EXPECT_EQ(s.columns.isEmpty(), bool(s.tableBuilder));
    const bool anyRequired =
        std::any_of(s.filters.begin(), s.filters.end(), [](auto &f) { return f.required; });
    // A report with a required filter cannot run before the user has filled it in, so the two
    // settings must change together.
    EXPECT_EQ(s.runOnOpen, !anyRequired);
    // A filter that depends on another has choices that change with it, which takes a loader to
    // fetch them again.
    for (const ReportFilter &f : s.filters)
      if (f.dependsOn) EXPECT_TRUE(bool(f.loader));
  }
  const ReportSpec *receipts = reportSpecFor(u"/reports/receipt-details"_s);
  ASSERT_TRUE(receipts);
  EXPECT_EQ(receipts->sheetName, u"Receipts"_s);
  EXPECT_EQ(receipts->check({{u"from"_s, u"2024-04-02"_s}, {u"to"_s, u"2024-04-01"_s}}),
            u"End date must be on or after the start date"_s);
  EXPECT_TRUE(reportSpecFor(u"/reports/receipt-pdf"_s)->printRecord);
  const ReportSpec *due = reportSpecFor(u"/reports/due-payment-detail"_s);
  ASSERT_EQ(due->filters.size(), 7);
  EXPECT_EQ(due->filters[5].key, u"prevYear"_s);
  // Initial values are texts even for a yes or no filter, so this is the word "true" and not a
  // bool.
  EXPECT_EQ(due->filters[5].initial, u"true"_s);
  EXPECT_EQ(reportSpecFor(u"/reports/due-payment"_s)->filters.back().initial, u"Only Due Payment"_s);
  EXPECT_EQ(reportSpecFor(u"/nowhere"_s), nullptr);
}

TEST(ReportSpecs, FileNamesFromServerValuesStayInTheirFolder) {
  const ReportSpec &due = *reportSpecFor(u"/reports/due-payment"_s);
  const FilterValues window = {{u"from"_s, u"2024-04-01"_s}, {u"to"_s, u"2024-04-30"_s}};
  // The name is put together from the school, the report's own base name and the two dates joined
  // by an underscore, then the extension.
  EXPECT_EQ(reportFileName(u"greenwood"_s, due, window, u"csv"_s),
            u"greenwood-due-payments-2024-04-01_2024-04-30.csv"_s);
  // An empty school and missing dates leave no stray dashes at either end.
  EXPECT_EQ(reportFileName(u""_s, due, {}, u"xlsx"_s), u"due-payments.xlsx"_s);
  // a date that is not set leaves no "_" behind
  EXPECT_EQ(reportFileName(u""_s, due, {{u"to"_s, u"2024-04-30"_s}}, u"csv"_s), u"due-payments-2024-04-30.csv"_s);
  EXPECT_EQ(reportFileName(u""_s, due, {{u"from"_s, u"2024-04-01"_s}}, u"csv"_s), u"due-payments-2024-04-01.csv"_s);
  // After C++ escapes the school name holds slashes, one backslash and a line break, none of which
  // may reach the file name.
  const QString sneaky = reportFileName(u"../../etc/x\\y\n"_s, due, {}, u"csv"_s);
  EXPECT_FALSE(sneaky.contains(u'/'));
  EXPECT_FALSE(sneaky.contains(u'\\'));
  EXPECT_FALSE(sneaky.contains(u'\n'));
}

TEST(ReportSpecs, RowReportThatFindsNothingGivesTheSpecColumnsAndNoTitle) {
  test::ReportFixture f;
  f.replies[u"/api/tenancy/activity?limit=100"_s] = Json::array();
  const ReportSpec &security = *reportSpecFor(u"/security"_s);
  // produce turns the builder's bare rows into a full table, taking the columns from the spec, so
  // an empty result still has its header. Title, facts and total row stay unset.
  const ReportTable t = test::run(security.produce(f.api, {}));
  EXPECT_EQ(t.columns, security.columns);
  EXPECT_TRUE(t.rows.isEmpty());
  EXPECT_FALSE(t.totalRow);
  EXPECT_EQ(t.title, u""_s);
  EXPECT_TRUE(t.facts.isEmpty());
}
