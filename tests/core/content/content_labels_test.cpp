/*
 * Checks the wording and the choices built on top of content bank records: captions, filters,
 * subject lists and the matching of school subjects to bank offerings. Records are parsed from
 * short JSON literals and passed to free functions, so no server or screen is needed. The matching
 * tests follow one path, from suggestions through bulk acceptance and drafts to the mappings that
 * are sent.
 */
#include "core/content/content_bank.h"

#include <gtest/gtest.h>

using namespace kavrel;

namespace {
Json jContentLabels(const char *text) { return Json::parse(text); }
} // namespace

TEST(ContentBankLabels, SizesKindsAndCaptions) {
  struct Case { qint64 bytes; bool blank; const char *want; };
  // The flag decides whether a zero size is shown as nothing or as "0 B". Kilobytes are rounded to
  // whole numbers, so 1536 / 1024 = 1.5 becomes 2, and 1048575, one byte short of a megabyte,
  // still reads 1024 KB.
  const Case cases[] = {{0, true, ""},        {0, false, "0 B"},          {-3, true, ""},
                        {1023, true, "1023 B"}, {1024, true, "1 KB"},       {1536, true, "2 KB"},
                        {1048575, true, "1024 KB"}, {1048576, true, "1.0 MB"}, {5400000, true, "5.1 MB"}};
  for (const Case &c : cases) EXPECT_EQ(librarySize(c.bytes, c.blank), QString::fromUtf8(c.want)) << c.bytes;

  EXPECT_EQ(libraryKindLabel(u"sample_paper"_s), u"Sample paper"_s);
  // A kind without a label of its own is shown as it came.
  EXPECT_EQ(libraryKindLabel(u"poster"_s), u"poster"_s);
  EXPECT_EQ(librarySourceLabel(u"state"_s), u"State board"_s);

  const auto f = LibraryFile::fromJson(jContentLabels(R"({"kind":"textbook","source":"state","size_bytes":0,"audience":"teacher","title":"T"})"));
  // The zero size leaves no gap in the caption, and the restricted audience is added at the end.
  EXPECT_EQ(f.caption(), u"State board · Textbook · teachers only"_s);
  // Without a file name the title serves as the name to save under.
  EXPECT_EQ(f.saveAs(), u"T"_s);
  const auto g = LibraryFile::fromJson(jContentLabels(R"({"kind":"notes","source":"ncert","size_bytes":2048,"file_name":"n.pdf"})"));
  EXPECT_EQ(g.caption(), u"NCERT · Notes · 2 KB"_s);
  EXPECT_EQ(g.saveAs(), u"n.pdf"_s);
  EXPECT_TRUE(LibraryAdminFile::fromJson(jContentLabels(R"({"status":"retired"})")).retired());
  EXPECT_TRUE(LibraryChapterContent::fromJson(jContentLabels("{}")).isEmpty());
}

TEST(ContentBankLabels, ChaptersAndSyllabus) {
  const auto one = LibraryChapter::fromJson(jContentLabels(R"({"topics":[{"title":"a"}],"weightage":7.5})"));
  EXPECT_EQ(chapterCaption(one), u"1 topic · 7.5 marks"_s);
  EXPECT_EQ(chapterEmptyText(one), u"No notes have been published for this chapter yet."_s);
  // With no topics the caption opens with a general text instead of "0 topics". A whole weightage
  // loses its decimals, so 10.0 reads "10 marks" while 7.5 above keeps them.
  const auto bare = LibraryChapter::fromJson(jContentLabels(R"({"weightage":10.0,"periods":"12"})"));
  EXPECT_EQ(chapterCaption(bare), u"Chapter notes · 10 marks · 12 periods"_s);
  EXPECT_EQ(chapterEmptyText(bare), u"The topics and notes for this chapter haven't been written yet."_s);
  EXPECT_EQ(chapterCaption(LibraryChapter::fromJson(jContentLabels(R"({"topics":[{},{},{}],"weightage":8})"))),
            u"3 topics · 8 marks"_s);

  const auto y = LibrarySyllabus::fromJson(jContentLabels(R"({"board":{"name":"CBSE"},"subject":"Science","class_level":10,"chapters":[{}]})"));
  EXPECT_EQ(syllabusSummary(y), u"CBSE · Class 10 · Science — 1 chapters"_s);

  const auto chapters = LibrarySyllabus::fromJson(jContentLabels(R"({"chapters":[{"title":"Reflection","topics":[{"title":"Light and Shadows"}]},
      {"title":"Motion"},{"title":"Lightning"}]})")).chapters;
  // The search text is trimmed, then looked for in chapter and topic titles. "Reflection" is found
  // through its topic, "Lightning" by its own title, and "Motion" drops out. A blank search keeps
  // all three.
  const auto found = filterChapters(chapters, u"  Light "_s);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].title, u"Reflection"_s);
  EXPECT_EQ(filterChapters(chapters, u" "_s).size(), 3u);
}

TEST(ContentBankLabels, WhatATeacherCanBrowse) {
  struct Case { const char *context; const char *want; };
  // The missing board is reported first, even when a subject has an offering. Next comes a lack of
  // subjects with offerings, and the last text is for when both are in place.
  const Case cases[] = {
      {R"({"classes":[{"subjects":[{"offering":"o1"}]}]})", "Your school hasn't said"},
      {R"({"board":"cbse"})", "None of your subjects"},
      {R"({"board":"cbse","classes":[{"subjects":[{"name":"Art"}]}]})", "None of your subjects"},
      {R"({"board":"cbse","classes":[{"subjects":[{"offering":"o1"}]}]})", "The syllabus for your subjects"},
  };
  for (const Case &c : cases)
    EXPECT_TRUE(libraryNotSetUpReason(ContentContext::fromJson(jContentLabels(c.context))).startsWith(QString::fromUtf8(c.want)))
        << c.context;

  const auto ctx = ContentContext::fromJson(jContentLabels(R"({"board":"cbse","classes":[
      {"name":"10 A","subjects":[{"name":"Maths","offering":"m10"},{"name":"Art"}]},
      {"name":"10 B","subjects":[{"name":"Maths","offering":"m10"},{"name":"Science","offering":"s10"}]}]})"));
  // An offering taught in two classes is listed once, under the first of them, so m10 appears for
  // 10 A only. Art has no offering and cannot be browsed.
  EXPECT_EQ(browsableSubjects(ctx, {}), (std::vector<BrowsableSubject>{{u"10 A · Maths"_s, u"m10"_s},
                                                                     {u"10 B · Science"_s, u"s10"_s}}));
  // A non-empty list of offerings narrows the result, whereas the empty list above means no limit.
  EXPECT_EQ(browsableSubjects(ctx, {u"s10"_s}), (std::vector<BrowsableSubject>{{u"10 B · Science"_s, u"s10"_s}}));

  // Missing, zero and negative levels are dropped and repeats removed. The rest keep the order in
  // which they first appear, so 10 stays before 9.
  EXPECT_EQ(contentLevels({10, std::nullopt, 0, 9, 10, -1, 9}), (std::vector<qint64>{10, 9}));

  struct Mime { const char *name; std::optional<QString> want; };
  // The last suffix decides, in upper or lower case. A name that is only a suffix, ends in a dot,
  // has no suffix or has an unlisted one gives no type.
  const Mime mimes[] = {{"Notes.PDF", u"application/pdf"_s}, {".pdf", std::nullopt}, {"notes.", std::nullopt},
                        {"notes", std::nullopt}, {"scan.tiff", std::nullopt}, {"a.b.JPEG", u"image/jpeg"_s}};
  for (const Mime &m : mimes) EXPECT_EQ(libraryUploadMime(QString::fromUtf8(m.name)), m.want) << m.name;
}

TEST(SubjectMatching, RowStatuses) {
  struct Case { const char *subject; const char *text; RowTone tone; };
  // A stale match comes before everything else, here even before a fuzzy suggestion with a title.
  // A fuzzy one asks for a check, naming the subject if it has a title. A resolved subject shows
  // its name, and otherwise the reason picks the text.
  const Case cases[] = {
      {R"({"stale":true,"suggested":{"confidence":"fuzzy","title":"X"}})",
       "Matched to something the bank no longer has — pick another.", RowTone::warn},
      {R"({"suggested":{"confidence":"fuzzy"}})", "Looks like another subject — check this one", RowTone::warn},
      {R"({"suggested":{"confidence":"fuzzy","title":"Physics"}})", "Looks like Physics — check this one", RowTone::warn},
      {R"({"resolved":"Mathematics","suggested":{"confidence":"exact"}})", "Mathematics", RowTone::ok},
      {R"({"reason":"not_offered"})", "The board doesn't publish this subject for this class", RowTone::plain},
      {R"({"reason":"unknown_subject"})", "Not a subject the bank covers", RowTone::plain},
      {R"({})", "Not matched yet", RowTone::plain},
  };
  for (const Case &c : cases)
    EXPECT_EQ(subjectRowStatus(SuggestedSubject::fromJson(jContentLabels(c.subject))),
              (RowStatus{QString::fromUtf8(c.text), c.tone}))
        << c.subject;
}

TEST(SubjectMatching, DraftsAndMappings) {
  // The subjects cover the separate cases: a is already stored as suggested, b has an exact
  // suggestion but nothing stored, c has only a fuzzy one, and w is stored differently from its
  // exact suggestion.
  const auto sug = ContentSuggestions::fromJson(jContentLabels(R"({"classes":[
      {"class_level":10,"subjects":[
        {"id":"a","offering":"o1","suggested":{"offering":"o1","confidence":"exact"}},
        {"id":"b","suggested":{"offering":"o2","confidence":"exact"}},
        {"id":"c","suggested":{"offering":"o3","confidence":"fuzzy"}}]},
      {"class_level":9,"subjects":[]}],
    "school_wide":[{"id":"w","subject":"old","suggested":{"subject":"math","confidence":"exact"}}]})"));
  // The counts come from the counts field alone; they are not worked out from the three subjects
  // listed.
  EXPECT_EQ(sug.subjectCount, 0);
  EXPECT_FALSE(sug.bankAvailable);
  EXPECT_EQ(sug.levels(), (std::vector<qint64>{10, 9}));
  EXPECT_TRUE(sug.hasSubjects());
  EXPECT_FALSE(ContentSuggestions::fromJson(jContentLabels(R"({"classes":[{"subjects":[]}]})")).hasSubjects());

  // Only exact suggestions that differ from what is stored can be accepted in bulk. That leaves
  // out a and c and gives w first, since school-wide subjects come before the classes.
  const auto bulk = acceptableMappings(sug);
  ASSERT_EQ(bulk.size(), 2u);
  EXPECT_EQ(bulk[0].toJson(), jContentLabels(R"({"subject_id":"w","subject":"math"})"));
  EXPECT_EQ(bulk[1].toJson(), jContentLabels(R"({"subject_id":"b","offering":"o2"})"));

  const SuggestedSubject &a = sug.classes[0].subjects[0];
  // The flag picks the field: the subject for school-wide rows, the offering for rows inside a
  // class.
  EXPECT_EQ(storedMapping(a, false), u"o1"_s);
  EXPECT_EQ(storedMapping(sug.schoolWide[0], true), u"old"_s);
  MappingDrafts d = withDraft({}, u"a"_s, u"o9"_s, u"o1"_s);
  // An empty draft over a stored value is a real change, and it is sent as an empty string.
  d = withDraft(d, u"w"_s, QString(), u"old"_s);
  d = withDraft(d, u"zz"_s, u"o5"_s, QString());
  d = withDraft(d, u"a"_s, u"o1"_s, u"o1"_s); // back to what is stored: nothing to save
  std::vector<Json> sent;
  for (const SubjectMapping &m : pendingMappings(d, sug)) sent.push_back(m.toJson());
  // w is sent under "subject" because it is school-wide. zz is not among the suggestions at all
  // and goes out as an offering.
  EXPECT_EQ(sent, (std::vector<Json>{jContentLabels(R"({"subject_id":"w","subject":""})"), jContentLabels(R"({"subject_id":"zz","offering":"o5"})")}));

  EXPECT_EQ(matchedToast(1), u"1 subject matched"_s);
  EXPECT_EQ(matchedToast(0), u"0 subjects matched"_s);
}

TEST(SubjectMatching, SchoolWideChoices) {
  const auto subjects = [](const char *list) {
    std::vector<LibrarySubject> out;
    for (const Json &s : jContentLabels(list)) out.push_back(LibrarySubject::fromJson(s));
    return out;
  };
  // Math is in both classes: it keeps the place of its first appearance but takes its title from
  // class 10. Art has no title, so its code is shown.
  const auto choices = anyClassSubjects({{9, subjects(R"([{"subject":"math","title":"Maths"},{"subject":"sci","title":"Science"}])")},
                                         {10, subjects(R"([{"subject":"math","title":"Mathematics"},{"subject":"art"}])")}});
  EXPECT_EQ(choices, (std::vector<BankSubjectChoice>{{u"math"_s, u"Mathematics"_s}, {u"sci"_s, u"Science"_s},
                                                     {u"art"_s, u"art"_s}}));
}
