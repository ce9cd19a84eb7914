/*
 * Checks how content bank records are read from JSON whose fields may be missing, blank or of the
 * wrong type. Each test parses a small literal and looks at the fallbacks and conversions in the
 * resulting fields.
 */
#include "core/content/content_bank.h"

#include <gtest/gtest.h>

using namespace kavrel;

TEST(ContentBankRead, FilesAndNotes) {
  // A title of spaces counts as missing, so the file name takes its place, and a size sent as text
  // is still read as a number.
  const auto f = LibraryFile::fromJson(Json::parse(R"({"title":"  ","file_name":"a.pdf","size_bytes":"2048"})"));
  EXPECT_EQ(f.title, u"a.pdf"_s);
  EXPECT_EQ(f.contentType, u"application/octet-stream"_s);
  EXPECT_EQ(f.sizeBytes, 2048);
  const auto n = LibraryNote::fromJson(Json::parse(R"({"id":"n1"})"));
  EXPECT_EQ(n.id, u"n1"_s);
  EXPECT_FALSE(n.title);
  EXPECT_TRUE(n.sections.empty() && n.keyPoints.isEmpty() && n.formulas.empty());
  // Key points that are not text are turned into text, while null entries are skipped.
  const auto k = LibraryNote::fromJson(Json::parse(R"({"body":{"key_points":[3,null,"x"]}})"));
  EXPECT_EQ(k.keyPoints, (QStringList{u"3"_s, u"x"_s}));
}

TEST(ContentBankRead, NumbersAndLevels) {
  struct Case { const char *v; std::optional<qint64> n; };
  // Fractions are cut towards zero, so -7.9 gives -7. Text has to hold a whole number once
  // trimmed, and a boolean is not taken as 1.
  const Case cases[] = {{"7", 7}, {"7.9", 7}, {"-7.9", -7}, {R"(" 12 ")", 12}, {R"("1.5")", std::nullopt}, {"null", std::nullopt},
                        {"true", std::nullopt}};
  for (const auto &c : cases) EXPECT_EQ(bank::intOrNull(Json::parse(c.v)), c.n) << c.v;
  // The chapter list skips the bare 1, and the board code stands in for the missing name.
  const auto y = LibrarySyllabus::fromJson(Json::parse(R"({"board":{"code":"cbse"},"class_level":"9","chapters":[{"weightage":"7.5"},1]})"));
  EXPECT_EQ(y.boardName, u"cbse"_s);
  EXPECT_EQ(y.classLevel, 9);
  ASSERT_EQ(y.chapters.size(), 1u);
  EXPECT_EQ(y.chapters[0].weightage, 7.5);
  EXPECT_FALSE(y.chapters[0].periods);
}

TEST(ContentBankRead, SuggestionsAndMappings) {
  const auto s = ContentSuggestions::fromJson(Json::parse(
      R"({"board":" cbse ","bank":{"available":true},"counts":{"subjects":"4"},
          "school_wide":[{"id":"g1","stale":"true","suggested":{"subject":"eng","confidence":"exact"}}]})"));
  EXPECT_EQ(s.board, u"cbse"_s);
  EXPECT_TRUE(s.bankAvailable);
  EXPECT_EQ(s.subjectCount, 4);
  EXPECT_EQ(s.mappedCount, 0);
  ASSERT_EQ(s.schoolWide.size(), 1u);
  // Numbers may arrive as text, but flags may not: the string "true" leaves stale unset.
  EXPECT_FALSE(s.schoolWide[0].stale);
  EXPECT_EQ(s.schoolWide[0].suggestedSubject, u"eng"_s);
  // An empty offering is still written out, while an absent subject leaves no key at all.
  EXPECT_EQ((SubjectMapping{u"s"_s, u""_s, std::nullopt}).toJson().dump(), R"({"subject_id":"s","offering":""})");
}
