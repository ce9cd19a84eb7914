/*
 * Checks the content library and school context calls: what they send, how replies become typed
 * records, and how an upload turns into one multipart form. Readers are lenient here: unusable
 * list entries are skipped and missing values get a default, so an odd reply gives less data and
 * not an error. The upload test looks at the field list alone first, then at the request built
 * from the same LibraryUpload.
 */
#include "facade_fixture.h"

using namespace kavrel;
using namespace kavrel::test;

namespace {
class ContentBankApiTest : public FacadeTest {};
} // namespace

TEST_F(ContentBankApiTest, OperationsSendTheirRequests) {
  // A missing board is sent as "" and not left out. Ids are encoded for the place they go to:
  // "a/b" becomes a%2Fb in a path, and "ch&1" becomes ch%261 in a query. Calls that take a
  // language send lang=en when none is given.
  checkCalls({
      {"contentContext", [](KavrelApi &a) { return drop(a.contentBank.contentContext()); }, "GET", u"/api/erp/content-context"_s},
      {"contentSuggestions", [](KavrelApi &a) { return drop(a.contentBank.contentSuggestions()); }, "GET",
       u"/api/erp/content-context/suggestions"_s},
      {"setSchoolBoard null", [](KavrelApi &a) { return drop(a.contentBank.setSchoolBoard(std::nullopt)); }, "PUT",
       u"/api/erp/content-context/board"_s, j(R"({"board":""})")},
      {"setSchoolBoard", [](KavrelApi &a) { return drop(a.contentBank.setSchoolBoard(u"cbse"_s)); }, "PUT",
       u"/api/erp/content-context/board"_s, j(R"({"board":"cbse"})")},
      {"mapSubjectOfferings",
       [](KavrelApi &a) {
         // Filled by position: subject_id, offering, subject. std::nullopt leaves its key out,
         // while the empty string in the second entry is sent as "subject":"".
         return drop(a.contentBank.mapSubjectOfferings({{u"s1"_s, u"cbse-9-sci"_s, std::nullopt}, {u"s2"_s, std::nullopt, u""_s}}));
       },
       "PUT", u"/api/erp/content-context/subjects"_s,
       j(R"({"mappings":[{"subject_id":"s1","offering":"cbse-9-sci"},{"subject_id":"s2","subject":""}]})")},
      {"libraryBoards", [](KavrelApi &a) { return drop(a.contentBank.libraryBoards()); }, "GET", u"/api/content/library/boards"_s},
      {"libraryClasses with a space", [](KavrelApi &a) { return drop(a.contentBank.libraryClasses(u"state board"_s)); }, "GET",
       u"/api/content/library/boards/state%20board/classes"_s},
      {"librarySubjects", [](KavrelApi &a) { return drop(a.contentBank.librarySubjects(u"cbse"_s, 10)); }, "GET",
       u"/api/content/library/boards/cbse/classes/10/subjects?lang=en"_s},
      {"librarySyllabus", [](KavrelApi &a) { return drop(a.contentBank.librarySyllabus(u"a/b"_s)); }, "GET",
       u"/api/content/library/syllabus/a%2Fb?lang=en"_s},
      {"libraryNotes", [](KavrelApi &a) { return drop(a.contentBank.libraryNotes(u"o 1"_s, u"ch&1"_s)); }, "GET",
       u"/api/content/library/notes?offering=o%201&chapter_id=ch%261&lang=en"_s},
      {"libraryFile", [](KavrelApi &a) { return drop(a.contentBank.libraryFile(u"r1"_s)); }, "GET",
       u"/api/content/library/resources/r1/download"_s},
      {"libraryAdminFiles", [](KavrelApi &a) { return drop(a.contentBank.libraryAdminFiles()); }, "GET",
       u"/api/content/library/admin/resources"_s},
      {"libraryAdminFiles of an offering", [](KavrelApi &a) { return drop(a.contentBank.libraryAdminFiles(u"o1"_s)); }, "GET",
       u"/api/content/library/admin/resources?offering=o1"_s},
      {"libraryRetireFile", [](KavrelApi &a) { return drop(a.contentBank.libraryRetireFile(u"r1"_s)); }, "DELETE",
       u"/api/content/library/admin/resources/r1"_s},
  });
}

TEST_F(ContentBankApiTest, RepliesBecomeTypedRecords) {
  // 7.0 is a whole number and reads as 7. The text "8" is not converted but dropped, so two of the
  // three entries remain.
  fake->reply("GET", u"/api/content/library/boards/cbse/classes"_s, 200, j(R"({"classes":[6,7.0,"8"]})"));
  EXPECT_EQ(run(api.contentBank.libraryClasses(u"cbse"_s)), (std::vector<qint64>{6, 7}));

  // A name of spaces counts as missing, so the code takes its place. The entry "x" is no object
  // and is skipped, leaving two boards.
  fake->reply("GET", u"/api/content/library/boards"_s, 200,
              j(R"({"boards":[{"code":"cbse","name":"  "},{"code":"icse","name":"ICSE"},"x"]})"));
  const auto boards = run(api.contentBank.libraryBoards());
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[0].name, u"cbse"_s);
  EXPECT_EQ(boards[1].name, u"ICSE"_s);

  // The reply carries no count of mapped subjects, which reads as 0.
  fake->reply("PUT", u"/api/erp/content-context/subjects"_s, 200, j(R"({"ok":true})"));
  EXPECT_EQ(run(api.contentBank.mapSubjectOfferings({})), 0);

  // An array where an object belongs gives an empty context, with no board and no classes.
  fake->reply("GET", u"/api/erp/content-context"_s, 200, j(R"([1,2])"));
  const ContentContext none = run(api.contentBank.contentContext());
  EXPECT_FALSE(none.board);
  EXPECT_TRUE(none.classes.empty());
}

TEST_F(ContentBankApiTest, UploadSendsItsFieldsAsOneForm) {
  // The chapter is empty and the description holds just spaces, so neither may appear among the
  // form fields.
  LibraryUpload u{.offering = u"o1"_s, .title = u"Ch 1"_s, .chapterId = u""_s, .description = u"   "_s,
                  .kind = u"notes"_s, .source = u"ncert"_s, .audience = u"all"_s, .bytes = "PDF",
                  .contentType = u"application/pdf"_s, .fileName = u"ch1.pdf"_s};
  const Fields f = ContentBankApi::uploadFields(u);
  QStringList keys;
  for (const auto &p : f) keys << p.first;
  // The order is compared too. The kind goes out under the name resource_kind, and the file's
  // bytes, type and name are not in this list.
  EXPECT_EQ(keys, (QStringList{u"offering"_s, u"title"_s, u"resource_kind"_s, u"source"_s, u"audience"_s}));
  u.chapterId = u"c3"_s;
  u.description = u" Intro "_s;
  // Once set, the two optional fields take places 2 and 3, right after the title and before
  // resource_kind. The description is trimmed, so " Intro " becomes "Intro".
  EXPECT_EQ(ContentBankApi::uploadFields(u)[2], (QPair<QString, QString>{u"chapter_id"_s, u"c3"_s}));
  EXPECT_EQ(ContentBankApi::uploadFields(u)[3], (QPair<QString, QString>{u"description"_s, u"Intro"_s}));

  // chapterId was set above, which is why the body check below can look for the chapter_id part.
  run(api.contentBank.libraryUpload(u));
  const HttpRequest &r = fake->requests.back();
  EXPECT_EQ(wirePath(r), u"/api/content/library/admin/resources"_s);
  EXPECT_TRUE(r.header("Content-Type").startsWith("multipart/form-data"));
  EXPECT_TRUE(r.body.contains("name=\"chapter_id\""));
  // The upload carries its own limit of 180 seconds.
  EXPECT_EQ(r.limit, std::chrono::seconds(180));
}
