// The catalogue screen's rules: what is sent of the filters, how cells and file names read,
// and the lines of a schedule and of the activity trail.
#include "core/reports/report_catalog.h"

#include <gtest/gtest.h>

namespace kavrel::reports {
namespace {

TEST(ReportCatalog, FiltersAreSentTrimmedAndBlankOnesLeftOut) {
  // The class_id value consists only of blanks, among them a no-break space and an ideographic
  // space. Trimming plain ASCII spaces would leave it looking like a real filter.
  const QMap<QString, QString> given{{u"date_from"_s, u"  2026-04-01 "_s},
                                     {u"class_id"_s, u" \u00A0\u3000 "_s},
                                     {u"exam"_s, QString()},
                                     {u"term"_s, u"Term 1"_s}};
  const QMap<QString, QString> clean = cleanReportFilters(given);
  // Both the blank and the null value lose their key too, so the server is never sent an empty
  // filter.
  EXPECT_EQ(clean, (QMap<QString, QString>{{u"date_from"_s, u"2026-04-01"_s}, {u"term"_s, u"Term 1"_s}}));
  EXPECT_EQ(given.value(u"date_from"_s), u"  2026-04-01 "_s); // the given map stays as it was
  // The compact text has its keys in sorted order, so the comparison does not depend on the order
  // in which the filters were set.
  EXPECT_EQ(filtersJson(clean).dump(), R"({"date_from":"2026-04-01","term":"Term 1"})");
}

TEST(ReportCatalog, FileBaseKeepsSafeCharactersJoinedBySingleUnderscores) {
  // Letters outside ASCII count as unsafe: in "Élèves / 2026" the first É would leave a leading
  // underscore, which is cut, è becomes one underscore, and the run " / " also shrinks to one.
  // When nothing usable is left, as with "?!…", the name falls back to "report".
  const std::vector<std::pair<QString, QString>> cases{
      {u"Fee Collection (April)"_s, u"Fee_Collection_April"_s},
      {u"  class-wise strength.v2 "_s, u"class-wise_strength.v2"_s},
      {u"Élèves / 2026"_s, u"l_ves_2026"_s},
      {u"__x__"_s, u"x"_s},
      {u"?!…"_s, u"report"_s},
      {QString(), u"report"_s},
  };
  for (const auto &[title, base] : cases) EXPECT_EQ(reportFileBase(title), base) << qPrintable(title);
}

TEST(ReportCatalog, CellsWriteWholeNumbersWithoutDecimals) {
  // 7.0 is held as a floating-point number and must still read "7", while 7.25 keeps its decimals.
  // Null gives an empty cell, not the word null.
  const std::vector<std::pair<Json, QString>> cases{
      {Json(7.0), u"7"_s},   {Json(7.25), u"7.25"_s}, {Json(12), u"12"_s}, {Json(-3.0), u"-3"_s},
      {Json(nullptr), u""_s}, {Json("Class 5"), u"Class 5"_s}, {Json(true), u"true"_s},
  };
  for (const auto &[value, text] : cases) EXPECT_EQ(catalogCell(value), text) << value.dump();
}

TEST(ReportCatalog, CellsKeepDaysCodesAndWordsAsSent) {
  // Texts that look like dates or codes are not reformatted, so a stamp keeps its time and
  // "walk_in" its underscore.
  const std::vector<std::pair<Json, QString>> cases{
      {Json("2026-12-31"), u"2026-12-31"_s},
      {Json("2026-12-31T06:00:00Z"), u"2026-12-31T06:00:00Z"_s},
      {Json("Paid in full"), u"Paid in full"_s},
      {Json("walk_in"), u"walk_in"_s},
      {Json("part_paid"), u"part_paid"_s},
      {Json(3.0), u"3"_s},
  };
  for (const auto &[value, text] : cases) EXPECT_EQ(catalogCell(value), text) << value.dump();
}

TEST(ReportCatalog, UnknownFilterKeysAreTextFiltersLabelledWithTheKey) {
  EXPECT_EQ(catalogFilter(u"payment_mode"_s).options.value(0), QString());
  EXPECT_EQ(catalogFilter(u"payment_mode"_s).kind, CatalogFilterKind::select);
  EXPECT_EQ(catalogFilter(u"date_to"_s).kind, CatalogFilterKind::date);
  EXPECT_EQ(catalogFilter(u"date_to"_s).label, u"To"_s);
  // A key the catalogue does not know still gives a usable filter, with the key itself as label
  // and free text as input.
  const CatalogFilter other = catalogFilter(u"bus_no"_s);
  EXPECT_EQ(other.label, u"bus_no"_s);
  EXPECT_EQ(other.kind, CatalogFilterKind::text);
}

TEST(ReportCatalog, ScheduleLinesLeaveOutWhatIsMissing) {
  // Parts are joined by " · ", and a missing one takes its separator with it. The next run is the
  // exception and shows a dash. The last run appears only when it has a date, with its result
  // behind it: "last 2026-04-30 failed". A null last run and an empty status leave nothing.
  const std::vector<std::pair<const char *, QString>> cases{
      {R"({"report_key":"fees","frequency":"weekly","status":"active"})", u"fees · weekly · next — · active"_s},
      {R"({"report_key":"fee_receipts","frequency":"daily","next_run_at":"2026-05-01T06:00:00Z","last_run_at":"2026-04-30T06:00:00Z",
          "last_status":"failed","status":"active"})",
       u"fee_receipts · daily · next 2026-05-01 · last 2026-04-30 failed · active"_s},
      {R"({"frequency":"monthly","next_run_at":"2026-05-01","last_run_at":null,"status":""})", u"monthly · next 2026-05-01"_s},
  };
  for (const auto &[text, line] : cases) EXPECT_EQ(scheduleLine(Json::parse(text)), line) << text;
}

// Delete is offered on a schedule the service lets the user remove: the principal's any, anyone
// else's only its own.
TEST(ReportCatalog, ASchedulesDeleteIsOfferedToItsMakerAndThePrincipal) {
  // The second schedule has a null maker, which must not be taken for any user.
  const Json byU1{{"id", "s1"}, {"created_by", "u1"}}, byNobody{{"id", "s2"}, {"created_by", nullptr}};
  EXPECT_TRUE(removesSchedule(byU1, u"accountant"_s, u"u1"_s));
  EXPECT_FALSE(removesSchedule(byU1, u"accountant"_s, u"u2"_s));
  EXPECT_FALSE(removesSchedule(byNobody, u"teacher"_s, u"u2"_s));
  // With no role and an empty user id, the missing maker must not count as equal to the missing
  // user.
  EXPECT_FALSE(removesSchedule(byNobody, std::nullopt, QString()));
  // The principal's role is enough by itself; the user id u9 matches no maker.
  EXPECT_TRUE(removesSchedule(byNobody, u"principal"_s, u"u9"_s));
}

TEST(ReportCatalog, AuditBadgesRecipientsAndFrequencies) {
  EXPECT_EQ(auditBadge(u"report.export_csv"_s), u"export_csv"_s);
  // The bare prefix leaves an empty badge, while an action without the prefix is shown whole.
  EXPECT_EQ(auditBadge(u"report."_s), QString());
  EXPECT_EQ(auditBadge(u"login"_s), u"login"_s);
  // Blanks around addresses are trimmed, and the empty pieces left by doubled or trailing commas
  // are dropped, so a list of only commas and blanks counts as no recipients.
  EXPECT_EQ(recipientsOf(u" a@school.in , ,b@school.in,"_s), (QStringList{u"a@school.in"_s, u"b@school.in"_s}));
  EXPECT_TRUE(recipientsOf(u" , "_s).isEmpty());
  EXPECT_EQ(frequencyLabel(u"monthly"_s), u"Monthly"_s);
  EXPECT_EQ(shownDate(u"2026-04-01"_s), u"2026-04-01"_s);
  // The day is taken from the stamp as written: 23:10 UTC stays on 1 April even where the local
  // date is already 2 April.
  EXPECT_EQ(shownDate(u"2026-04-01T23:10:00Z"_s), u"2026-04-01"_s);
  EXPECT_EQ(shownDate(u"soon"_s), u"soon"_s);
}

} // namespace
} // namespace kavrel::reports
