// What the dataset screen shows of its rows: narrowing, facet values, the tick-all box and the
// value cell's texts.
#include "core/records/dataset_view.h"

#include <gtest/gtest.h>

using namespace kavrel;

namespace {

// The rows differ on purpose: two ids are numbers, one is a text and one is absent, and the roles
// vary in case and outer spaces. The expected lists below depend on these details.
std::vector<Json> people() {
  return {Json{{"id", 1}, {"first_name", "Asha"}, {"status", "active"}, {"school_id", 7}, {"profile", {{"role", "Teacher"}}}},
          Json{{"id", 2}, {"first_name", "Ravi"}, {"status", "inactive"}, {"school_id", 8}, {"profile", {{"role", " Admin "}}}},
          Json{{"id", "3"}, {"first_name", "Meena"}, {"status", "active"}, {"school_id", 7}, {"profile", {{"role", "admin"}}}},
          Json{{"first_name", "No id"}, {"status", "active"}}};
}

// Keeps the order of the rows, so the comparisons check order as well as content. A row without an
// id shows up as "null".
QStringList idsOf(const std::vector<Json> &rows) {
  QStringList out;
  for (const Json &r : rows) out << datasetRowId(r);
  return out;
}

} // namespace

// The conditions add up. With status "active" and school "7" the last row drops out because it has
// no school, although it is active. The school is given as text and still matches the number 7.
// Search ignores case and outer spaces, so "  MEE " finds Meena.
TEST(DatasetVisible, FacetsSchoolAndSearchNarrowInTurn) {
  struct Case {
    DatasetNarrowing n;
    QStringList ids;
  } cases[] = {
      {{}, {u"1"_s, u"2"_s, u"3"_s, u"null"_s}},
      {{.facets = {{u"profile.role"_s, u"Admin"_s}}}, {u"2"_s}}, // trimmed, exact case
      {{.facets = {{u"status"_s, u"active"_s}}, .schoolId = u"7"_s}, {u"1"_s, u"3"_s}},
      {{.search = u"  MEE "_s}, {u"3"_s}},
      {{.search = u"   "_s}, {u"1"_s, u"2"_s, u"3"_s, u"null"_s}}, // spaces alone narrow nothing
      {{.search = u"zzz"_s}, {}},
  };
  for (const Case &c : cases) EXPECT_EQ(idsOf(datasetVisible(people(), c.n)), c.ids);
}

TEST(DatasetFacetValues, DistinctTrimmedByCharacterCode) {
  // Capitals sort before small letters, which puts "admin" after "Teacher" and keeps it apart from
  // "Admin". The row without a profile adds no value.
  EXPECT_EQ(datasetFacetValues(people(), u"profile.role"_s), (QStringList{u"Admin"_s, u"Teacher"_s, u"admin"_s}));
  EXPECT_TRUE(datasetFacetValues(people(), u"missing"_s).isEmpty());
}

TEST(DatasetSearchHint, FollowsTheLoadedRows) {
  // With nothing loaded the hint falls back on the title in lower case. Otherwise it gives loaded
  // and total, or a single number once they are equal.
  EXPECT_EQ(datasetSearchHint(u"Employee Search"_s, 0, 0), u"Search employee search"_s);
  EXPECT_EQ(datasetSearchHint(u"Staff"_s, 100, 250), u"Search 100 of 250…"_s);
  EXPECT_EQ(datasetSearchHint(u"Staff"_s, 250, 250), u"Search 250…"_s);
}

TEST(DatasetTickAll, OverTheVisibleRowsOnly) {
  std::vector<Json> five;
  for (int i = 1; i <= 5; ++i) five.push_back(Json{{"id", i}});
  EXPECT_EQ(datasetTickAll(five, {u"1"_s, u"2"_s, u"3"_s}), TickAll::partial);
  // The ticked "99" belongs to no visible row and is ignored, so five out of five is still all.
  EXPECT_EQ(datasetTickAll(five, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"99"_s}), TickAll::all);
  EXPECT_EQ(datasetTickAll(five, {u"99"_s}), TickAll::clear);
  // No visible rows means clear, never all, even though no row is left unticked.
  EXPECT_EQ(datasetTickAll({}, {u"1"_s}), TickAll::clear);
}

// Halves round away from zero here, 12.5 to 13. Text that is not a finite number comes back
// untouched, including 1e400, which is too large for a double.
TEST(DatasetValues, ThousandsRoundToWholeNumbers) {
  const std::pair<QString, QString> cases[] = {
      {u"250000"_s, u"250,000"_s}, {u"12.5"_s, u"13"_s},   {u"1234567.5"_s, u"1,234,568"_s},
      {u"-1234"_s, u"-1,234"_s},   {u"abc"_s, u"abc"_s},   {u"n/a"_s, u"n/a"_s},
      {u"NaN"_s, u"NaN"_s},        {u"1e400"_s, u"1e400"_s}};
  for (const auto &[in, out] : cases) EXPECT_EQ(datasetThousands(in), out) << in.toStdString();
}

// A time with an offset is moved to Indian time before its day is taken: 23:00 at -02:00 is 01:00
// UTC, or 06:30 on 1 January in India. A time without an offset keeps its own day, and a date in
// another format is returned as it stands.
TEST(DatasetValues, DatesFallOnTheSchoolsDay) {
  const std::pair<QString, QString> cases[] = {
      {u"2024-11-09"_s, u"9 Nov 2024"_s},
      {u"09/11/2024"_s, u"09/11/2024"_s},
      {u"2024-03-05T10:00:00"_s, u"5 Mar 2024"_s},
      // 20:00 UTC is 01:30 the next morning in India: the Indian day, never a day early
      {u"2024-03-04T20:00:00Z"_s, u"5 Mar 2024"_s},
      {u"2024-03-05T01:00:00+05:30"_s, u"5 Mar 2024"_s},
      {u"2024-12-31T23:00:00-02:00"_s, u"1 Jan 2025"_s}};
  for (const auto &[in, out] : cases) EXPECT_EQ(datasetDate(in), out) << in.toStdString();
}

// The order is that of subtitleFields, and "note" appears although it has no entry in fields.
TEST(DatasetValues, CardLinesKeepEachSubtitleTextAsTheRecordHoldsIt) {
  DatasetConfig config;
  config.subtitleFields = {u"task_type"_s, u"due_date"_s, u"fee"_s, u"note"_s, u"missing"_s};
  config.fields = {{u"task_type"_s, u"Type"_s, u"code"_s},
                   {u"due_date"_s, u"Due"_s, u"date"_s},
                   {u"fee"_s, u"Fee"_s, u"money"_s}};
  const Json row{{"task_type", "class_work"}, {"due_date", "2027-01-05"}, {"fee", 12500}, {"note", "bring_book"}};
  // whatever kind the detail gives a field, the card keeps its text; an absent one is left out
  EXPECT_EQ(datasetSubtitleTexts(config, row),
            (QStringList{u"class_work"_s, u"2027-01-05"_s, u"12500"_s, u"bring_book"_s}));
}

TEST(DatasetValues, StatusTonesAndYes) {
  EXPECT_EQ(datasetStatusTone(u"Paid"_s), KvTone::ok);
  EXPECT_EQ(datasetStatusTone(u"draft"_s), KvTone::warn);
  EXPECT_EQ(datasetStatusTone(u"INACTIVE"_s), KvTone::danger);
  EXPECT_EQ(datasetStatusTone(u"in_progress"_s), KvTone::neutral);
  for (const Json &yes : {Json(true), Json("true"), Json("TRUE")}) EXPECT_TRUE(datasetYes(yes));
  // The number 1 and the text "1" are not a yes, and neither is null.
  for (const Json &no : {Json(false), Json("no"), Json("1"), Json(1), Json()}) EXPECT_FALSE(datasetYes(no));
}

TEST(DatasetValues, StoredFileNames) {
  EXPECT_EQ(dataUrlMime(u"data:image/png;base64,AAAA"_s), u"image/png"_s);
  // An empty type between "data:" and the semicolon falls back to the general binary type.
  EXPECT_EQ(dataUrlMime(u"data:;base64,AAAA"_s), u"application/octet-stream"_s);
  EXPECT_EQ(datasetInlineFileName(u"Birth certificate"_s, u"image/png"_s), u"Birth certificate.png"_s);
  // Dots are removed from the title before the extension is added, hence "reportpdf.pdf".
  EXPECT_EQ(datasetInlineFileName(u"report.pdf"_s, u"application/pdf"_s), u"reportpdf.pdf"_s);
  // Nothing of this title survives, so "document" takes its place, and text/plain gets the ending
  // .bin.
  EXPECT_EQ(datasetInlineFileName(u"../../"_s, u"text/plain"_s), u"document.bin"_s);
}
